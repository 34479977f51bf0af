#pragma once
// The fire of an igloo's fireplace: an intensity that burns down with game time and rises when
// wood is burnt, with flames, smoke and two fire sounds that the viewed villager hears nearby.
// The igloo's warmth and light and the quality of what is cooked or melted follow it.
#include "Audio/AudioResourceHandle.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Data.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

#include <cstdint>

namespace VQ::OBJ
{

class Fire : public FireLink
{
public:
    static constexpr float kBurnRate = -1.3888889e-05f; // per game second: 1/72000
    static constexpr float kFloor = 0.15f;
    static constexpr float kHearingRadius = 25.0f;

    explicit Fire(Object* owner);
    // Stops and lets go of both sounds and ends flames and smoke.
    ~Fire() override;

    void Update(float dt) override;
    // Marks flames and smoke as drawn.
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    // Keeps a record's intensity to 0..1 (NaN as 0), so no volume or particle count is made
    // from a value no fire can have.
    bool Load(plat::File& file) override;

    // The item's fuel value (its float of data kind 14) added, kept to 0..1; an item without one
    // adds nothing.
    static void AddFuel(const Object* item, Fire& fire);

    float GetIntensity() const override { return intensity; }
    void SetIntensity(float value) override { intensity = value; }

    // The steps of Update, each usable alone; dt in visual seconds.
    void FlameEmit(float dt);
    void SmokeEmit(float dt);
    // Where the flames rise, in render space, by the fireplace's level.
    RenderVector FlamePosition() const;
    // Within hearing of the viewed villager: near it in the same place, or in its igloo.
    bool IsHeard() const;

    float intensity = 0.0f;
    zr::ParticleSystemHandle flameSystem;
    zr::ParticleSystemHandle smokeSystem;
    zr::AudioResourceHandle weakSound;
    zr::AudioResourceHandle strongSound;
    float flameAccumulator = 0.0f;
    float smokeAccumulator = 0.0f;
    float smokeTimer = 0.0f;
    float smokePause = 0.0f;
    float smokeLift = 0.0f;
    float smokeGrow = 0.0f;
    float lastIntensity = 0.0f;
    int weakVolume = 0;
    int strongVolume = 0;
    zr::RandomTable random;

private:
    void UpdateSounds();

    Object* owner_;
};

Data* CreateFireData(Object* owner);

// The intensity of the fire of the igloo's fireplace; 0 when the object is no igloo with a
// fireplace that has a fire.
float IglooFireIntensity(const Object* igloo);

} // namespace VQ::OBJ
