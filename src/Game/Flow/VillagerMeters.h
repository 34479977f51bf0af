#pragma once
// The HUD's meters, which read the viewed villager once per logic step: body and mind energy,
// the needs for food, water and shelter, the felt air, and one heart per Vondri-Kiss partner.
// The game flow registers them with the menu manager; without the game the layouts cannot name
// them.
#include "Game/UI/Meter.h"

#include <cstdint>

namespace VQ::UI
{

// Body energy over its maximum.
class PhysicalMeter : public Meter
{
public:
    void Update(float dt) override;
};

// Mind energy over its maximum, for a villager with a mind (a controller).
class MentalMeter : public Meter
{
public:
    void Update(float dt) override;
};

class FoodNeedMeter : public Meter
{
public:
    void Update(float dt) override;
};

class WaterNeedMeter : public Meter
{
public:
    void Update(float dt) override;
};

class ShelterNeedMeter : public Meter
{
public:
    void Update(float dt) override;
};

// The air around the villager: -20 degrees empty, +10 full.
class TemperatureMeter : public Meter
{
public:
    void Update(float dt) override;
};

// Full while the villager has more Vondri-Kiss partners than the heart's number.
class HeartIcon : public Meter
{
public:
    static constexpr std::uint32_t kMissingHeartNumber = 10;

    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    std::uint32_t GetHeartNumber() const { return heartNumber_; }

private:
    std::uint32_t heartNumber_ = kMissingHeartNumber;
};

} // namespace VQ::UI
