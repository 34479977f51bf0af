#pragma once
// How the world's emitters (the weather's snow, the fire's flames and smoke, food decay) work
// their particle systems: the drawn and visible bits their Draw and the visibility gate leave,
// the switch and the visual clock they emit by, and the link that tells particles about the
// village.
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleSystem.h"

namespace zr
{

// Whether emitters make particles at all ("Gfx_SetParticles"); off without a particle manager.
bool ParticlesEnabled();

// Game seconds per visual second (192 × the object manager's step scale); emitters run in visual
// time, so particles keep their pace however fast the world runs. 0 without an object manager.
float VisualTimeScale();
// The most emission time one step may owe an emitter. At play speed and the usual time scales a
// step owes a fraction of a second (a system coming into view a second or two); a huge time scale
// would owe years, more particles than an int counts, and none of them would be seen.
constexpr float kMostEmissionSeconds = 10.0f;

// Drawn in a frame since the last particle step (an empty handle never is).
inline bool WasDrawn(const ParticleSystemHandle& system)
{
    return system && (system->stateBits & kStateDrawn) != 0;
}
// Drawn since the last particle step but not visible in the step before: just came into view.
inline bool CameIntoView(const ParticleSystemHandle& system)
{
    return WasDrawn(system) && (system->stateBits & kStateVisible) == 0;
}
inline void MarkDrawn(const ParticleSystemHandle& system)
{
    if (system)
        system->stateBits |= kStateDrawn;
}
inline void DropParticles(const ParticleSystemHandle& system)
{
    if (system)
        system->DropParticles();
}
// Finished alone would leave a gated system paused for ever; drawn lets the gate wake it so the
// manager can end it.
inline void EndSystem(const ParticleSystemHandle& system)
{
    if (system)
        system->stateBits |= kStateFinished | kStateDrawn;
}

// A particle of the system's class taken from its free list and put on the front of the system's
// list, with what its last life left behind cleared: no acceleration, integrators at rest, no
// callbacks, no flags. Null when the system has no class.
template <typename T> T* EmitParticle(ParticleSystem& system)
{
    if (system.factory == nullptr)
        return nullptr;
    Particle* particle = system.factory();
    particle->owner = &system;
    particle->acceleration = {};
    particle->size = particle->alpha = 1.0f;
    particle->sizeRate = particle->sizeAcceleration = 0.0f;
    particle->alphaRate = particle->alphaAcceleration = 0.0f;
    particle->flags = 0;
    particle->initCallback = nullptr;
    particle->updateCallback = nullptr;
    particle->renderCallback = nullptr;
    particle->deathCallback = nullptr;
    system.Emit(particle);
    return static_cast<T*>(particle);
}

// The village as particles see it: the viewed villager's height, the object manager's clock and
// the shared random table. The eye is the render manager's camera, as the base link gives it.
class WorldParticleLink : public ParticleLink
{
public:
    bool GetViewedVillagerHeight(float* height) const override;
    VillageClock GetVillageClock() const override;
    float GetRandomValue(std::uint32_t index) const override;
};

} // namespace zr
