#pragma once
// An image that shows a value from 0 to 1 by shrinking, clipping or fading its quad, and the HUD
// meters built on it, which read the viewed villager once per logic step: body and mind energy,
// the needs for food, water and shelter, the felt air, and one heart per Vondri-Kiss partner.
#include "Game/UI/Image.h"

#include <cstdint>

namespace VQ::UI
{

class Meter : public Image
{
public:
    enum Style : int
    {
        kVerticalShrink = 0,
        kHorizontalShrink = 1,
        kAlphaFade = 2,
        kVerticalClip = 3,
        kHorizontalClip = 4,
    };

    Meter();

    // Image bake, then the style from the words of "VerticalSlider".
    void Bake(const float menuScale[2]) override;
    void Show() override;

    // Held inside 0..1; the quad follows only a change.
    void SetFill(float value);
    float GetFill() const { return fill_; }
    int GetStyle() const { return style_; }
    void SetStyle(int style) { style_ = style; }

private:
    // The quad's shape for the fill; the faded tint is kept even while there is no quad.
    void Refresh();

    float fill_ = 1.0f;
    int style_ = kVerticalShrink;
};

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
