#pragma once
// What particles learn from the layers above them: the camera's eye, the viewed villager, the
// village clock and the shared random table. The game's wiring installs the village's link;
// without it particles run on the defaults below, so they can be driven without the rest of the
// game.
#include "Platform/Math/Vector.h"

#include <cstdint>

namespace zr
{

// The inputs of the particles' visual clock.
struct VillageClock
{
    float stepScale = 1.0f;
    int stepCount = 1;
    float villageTimeScale = 192.0f;
};

class ParticleLink
{
public:
    virtual ~ParticleLink() = default;
    // The active camera's eye in the render frame (y up): the render manager's camera, the
    // origin without one.
    virtual plat::Vec3 GetEyePosition() const;
    // The viewed villager's height (render y); false without one.
    virtual bool GetViewedVillagerHeight(float* height) const
    {
        (void)height;
        return false;
    }
    virtual VillageClock GetVillageClock() const { return {}; }
    // The shared table of 2048 values in [0, 1), at index & 0x7ff.
    virtual float GetRandomValue(std::uint32_t index) const
    {
        (void)index;
        return 0.5f;
    }
};

// Null puts the defaults back.
void SetParticleLink(ParticleLink* link);
const ParticleLink& GetParticleLink();

// The terrain emitter writes it with every emission; terrain flakes drift by it.
extern plat::Vec3 g_terrainJitter;

} // namespace zr
