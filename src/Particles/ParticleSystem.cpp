/*
 * Runs one emitter through its life: Initialize copies a desc and makes the first particles,
 * Update steps it, Render draws it, and KillAll or the destructor empties it. The state bits
 * decide how much of a step happens, and callbacks may change them on the way, so the order inside
 * Update matters. Particles hang on a singly linked list whose head and count are changed
 * together, by Emit and Unlink one at a time and by the bulk drops at once.
 */
#include "Particles/ParticleSystem.h"

#include "Particles/ParticleMgr.h"

namespace zr
{
namespace
{

// The first match in table order wins, not the lowest bit: 0x8400 holds billboard and model and
// gives BillboardImage. No class bit gives Base.
ParticleClass ClassOf(std::uint32_t bits)
{
    using enum ParticleClass;
    constexpr std::pair<std::uint32_t, ParticleClass> kOrder[] = {
        {kAppearPointSprite, PointSprite},
        {kAppearImage, Image},
        {kAppearDecal, DecalImage},
        {kAppearBillboard, BillboardImage},
        {kAppearAxial, AxialBillboardImage},
        {kAppearVariable, VariableBillboardImage},
        {kAppearModel, Model},
        {kAppearUniformModel, UniformTexturesModel},
        {kAppearAnimatedModel, AnimatedModel},
        {kAppearAnimatedUniformModel, AnimatedUniformTexturesModel},
    };
    for (const auto& [bit, c] : kOrder)
        if (bits & bit)
            return c;
    return Base;
}

} // namespace

ParticleSystemDesc::ParticleSystemDesc() : preUpdateCallback(&ParticleVisibilityGate) {}

// The drawn bit lasts one step and must be set again to stay awake. A preset's 0x318 with drawn
// set is 0x718 and becomes 0x818; the next step without a draw brings it back to 0x318.
void ParticleVisibilityGate(ParticleSystem& system)
{
    if (system.stateBits & kStateDrawn)
    {
        const ParticleMgr* mgr = ParticleMgr::Instance();
        system.timeScale = mgr != nullptr ? mgr->GetClockFactor() : 1.0f;
        system.stateBits |= kStateVisible;
        system.stateBits &= ~(kStateHidden | kStatePaused | kStateDrawn);
    }
    else
    {
        system.stateBits &= ~kStateVisible;
        system.stateBits |= kStateHidden | kStatePaused;
    }
}

ParticleSystem::~ParticleSystem()
{
    if (particles != nullptr)
        particles->ReleaseChain();
    particles = nullptr;
    particleCount = 0;
}

bool ParticleSystem::Initialize(const ParticleSystemDesc& desc)
{
    appearanceBits = desc.appearanceBits;
    stateBits = desc.stateBits;
    if (appearanceBits & kAppearBitsOnly)
        return true;
    // Runs before the fields below are copied, so what it writes to them is lost; its changes to
    // the two bit fields stay.
    if (desc.initCallback != nullptr)
        desc.initCallback(*this, desc);
    initCallback = desc.initCallback;
    updateCallback = desc.updateCallback;
    preUpdateCallback = desc.preUpdateCallback;
    emitCallback = desc.emitCallback;
    renderCallback = desc.renderCallback;
    killCallback = desc.killCallback;
    position = desc.position;
    velocity = desc.velocity;
    thirdVector = desc.thirdVector;
    life = desc.life;
    spare = desc.spare;
    fourthVector = desc.fourthVector;
    timeScale = desc.timeScale;
    particleCallback = desc.particleCallback;
    parameters = desc.parameters;
    batchKey = desc.batchKey;
    // Chosen before the early return, so a system without initial particles can still emit later.
    factory = FactoryFor(ClassOf(appearanceBits));
    if (appearanceBits & kAppearNoInitialParticles)
        return true;
    desc.particleParams.owner = this;
    for (unsigned i = 0; i < desc.initialCount; ++i)
    {
        Particle* p = factory();
        // A refused particle never joins the list, and later ones keep their own index into the
        // parameter arrays.
        if (p->Init(desc.particleParams, int(i)))
            Emit(p);
        else
            delete p;
    }
    return true;
}

void ParticleSystem::Emit(Particle* particle)
{
    particle->next = particles;
    particles = particle;
    ++particleCount;
}

// `previous` must be the direct predecessor, as nothing here searches for it.
Particle* ParticleSystem::Unlink(Particle* previous, Particle* particle)
{
    Particle* after = particle->next;
    if (previous != nullptr)
        previous->next = after;
    else
        particles = after;
    particle->next = nullptr;
    --particleCount;
    return after;
}

Particle* ParticleSystem::ReleaseParticle(Particle* previous, Particle* particle)
{
    Particle* after = Unlink(previous, particle);
    particle->Release();
    return after;
}

void ParticleSystem::DropParticles()
{
    if (particles != nullptr)
        particles->ReleaseChain();
    particles = nullptr;
    particleCount = 0;
}

void ParticleSystem::UpdateEachParticle(float dt)
{
    Particle* previous = nullptr;
    for (Particle* p = particles; p != nullptr;)
    {
        if (p->Update(dt))
        {
            previous = p;
            p = p->next;
            continue;
        }
        p->OnDeath();
        // `previous` stays put: when B dies in A, B, C, A now leads to C.
        p = ReleaseParticle(previous, p);
    }
}

bool ParticleSystem::Update(float dt)
{
    // Runs even while paused, since the gate is what clears the paused bit, and before the scaling
    // below, since it sets timeScale.
    if (preUpdateCallback != nullptr)
        preUpdateCallback(*this);
    if (stateBits & kStatePaused)
        return true;
    if (stateBits & kStateScaledTime)
        dt *= timeScale;
    if (updateCallback != nullptr)
        updateCallback(*this, dt);
    if (stateBits & kStateFinished)
        return false;
    if (stateBits & kStateTimed)
    {
        life -= dt;
        // Exactly zero still lives: 0.5 with steps of 0.25 ends on the third.
        if (life < 0.0f)
            return false;
    }
    // Emission comes first, so new particles are advanced in this same step too.
    if (emitCallback != nullptr)
        emitCallback(*this, dt);
    if (!(stateBits & kStateSystemUpdates))
        UpdateEachParticle(dt);
    return !(particleCount == 0 && (stateBits & kStateDieWhenEmpty));
}

// Skips the gate and does not look at the finished, timed or die-when-empty bits.
void ParticleSystem::UpdateParticles(float dt)
{
    if (updateCallback != nullptr)
        updateCallback(*this, dt);
    if (emitCallback != nullptr)
        emitCallback(*this, dt);
    if (!(stateBits & kStateSystemUpdates))
        UpdateEachParticle(dt);
}

void ParticleSystem::Render(float t, ParticleBatchSet& batches)
{
    if (stateBits & kStateHidden)
        return;
    if (stateBits & kStateScaledTime)
        t *= timeScale;
    if (renderCallback != nullptr)
        renderCallback(*this, t, batches);
    if (!(stateBits & kStateSystemRenders))
        for (Particle* p = particles; p != nullptr; p = p->next)
            p->Render(t, batches);
}

void ParticleSystem::KillAll()
{
    // Called while the list is still whole.
    if (killCallback != nullptr)
        killCallback(*this);
    while (particles != nullptr)
    {
        Particle* p = particles;
        p->OnDeath();
        ReleaseParticle(nullptr, p);
    }
}

} // namespace zr
