#pragma once
// The HUD's meters, which read the viewed villager once per logic step: body and mind energy,
// the needs for food, water and shelter, the felt air, and one heart per Vondri-Kiss partner.
// The game flow registers them with the menu manager; without the game the layouts cannot name
// them.
#include "Game/UI/Meter.h"

#include <cstdint>

namespace VQ::UI
{

// What a meter shows of the viewed villager, each 0 to 1: body energy over its maximum; mind
// energy over its maximum, for a villager with a mind (a controller); the needs for food, water
// and shelter; the air around the villager, -20 degrees empty and +10 full.
enum class VillagerReading
{
    kBody,
    kMind,
    kFood,
    kWater,
    kShelter,
    kAir,
};

// Every meter but the hearts: one kind per reading, each registered under its own name.
class VillagerMeter : public Meter
{
public:
    explicit VillagerMeter(VillagerReading reading) : reading_(reading) {}
    void Update(float dt) override;
    VillagerReading GetReading() const { return reading_; }

private:
    VillagerReading reading_;
};

// A creator for the widget table: the meter of one reading.
template <VillagerReading R> ObjectBase* CreateVillagerMeter()
{
    return new VillagerMeter(R);
}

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
