#pragma once
// One emitter: an intrusive list of particles of one class, state bits, the callbacks that give
// it its behaviour and the parameters they read. Built only by ParticleMgr::CreateSystem; owners
// steer it through its fields and emit into it through its particle factory.
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Foundation/String.h"
#include "Particles/Particle.h"

#include <cstdint>
#include <vector>

namespace zr
{

class ParticleSystem;
struct ParticleSystemDesc;

// Appearance bits: the particle class (first set bit in this order) and set-up rules.
constexpr std::uint32_t kAppearPointSprite = 0x100;
constexpr std::uint32_t kAppearImage = 0x200;
constexpr std::uint32_t kAppearDecal = 0x4000;
constexpr std::uint32_t kAppearBillboard = 0x8000;
constexpr std::uint32_t kAppearAxial = 0x10000;
constexpr std::uint32_t kAppearVariable = 0x20000;
constexpr std::uint32_t kAppearModel = 0x400;
constexpr std::uint32_t kAppearUniformModel = 0x800;
constexpr std::uint32_t kAppearAnimatedModel = 0x1000;
constexpr std::uint32_t kAppearAnimatedUniformModel = 0x2000;
constexpr std::uint32_t kAppearNoInitialParticles = 0x01;
constexpr std::uint32_t kAppearBitsOnly = 0x02;
constexpr std::uint32_t kAppearUniformParameters = 0x04;
constexpr std::uint32_t kAppearUniformCallbacks = 0x08;
constexpr std::uint32_t kAppearUniformTexture = 0x10;
constexpr std::uint32_t kAppearOwnerOnly = 0x20;
constexpr std::uint32_t kAppearCallbacksOnly = 0x40;
constexpr std::uint32_t kAppearNoClassParameters = 0x80;

// State bits.
constexpr std::uint32_t kStateFinished = 0x01;
constexpr std::uint32_t kStateTimed = 0x02;
constexpr std::uint32_t kStateDieWhenEmpty = 0x04;
constexpr std::uint32_t kStateScaledTime = 0x08;
constexpr std::uint32_t kStateSystemRenders = 0x10;
constexpr std::uint32_t kStateSystemUpdates = 0x20;
constexpr std::uint32_t kStateBatchable = 0x40;
constexpr std::uint32_t kStateFirstPass = 0x80;
constexpr std::uint32_t kStateHidden = 0x100;
constexpr std::uint32_t kStatePaused = 0x200;
constexpr std::uint32_t kStateDrawn = 0x400;
constexpr std::uint32_t kStateVisible = 0x800;
constexpr std::uint32_t kStateAgeParticles = 0x80000000u;

using SystemInitCallback = void (*)(ParticleSystem& system, const ParticleSystemDesc& desc);
using SystemUpdateCallback = void (*)(ParticleSystem& system, float dt);
using SystemPreUpdateCallback = void (*)(ParticleSystem& system);
using SystemRenderCallback = void (*)(ParticleSystem& system, float t, ParticleBatchSet& batches);
using SystemKillCallback = void (*)(ParticleSystem& system);

// The system's per-particle routine, called by its own callbacks: a set-up of emitted particles
// (emitters) or a per-step adjustment (snowfall). Each caller uses its own kind; an empty one is
// never called.
using ParticleSetUpCallback = void (*)(Particle& particle, const ParticleParams& block, int index);
using ParticleStepCallback = void (*)(Particle& particle, float dt, float h, float oneMinusH);
struct SystemParticleCallback
{
    ParticleSetUpCallback setUp = nullptr;
    ParticleStepCallback step = nullptr;
};

// What particle Init reads: one array per field, entry i for particle i (entry 0 when the array
// is shorter, the field untouched when it is empty), and the system being initialised.
struct ParticleParams
{
    std::vector<float> life;
    std::vector<plat::Vec3> position;
    std::vector<plat::Vec3> velocity;
    std::vector<plat::Vec3> acceleration;
    std::vector<std::uint32_t> userA;
    std::vector<std::uint32_t> flags;
    std::vector<std::uint32_t> userB;
    std::vector<std::vector<float>> parameters;
    std::vector<ParticleInitCallback> initCallback;
    std::vector<ParticleUpdateCallback> updateCallback;
    std::vector<ParticleRenderCallback> renderCallback;
    std::vector<ParticleDeathCallback> deathCallback;
    std::vector<BatchKey> batchKey;
    std::vector<float> width; // the point scale of point sprites
    std::vector<float> height;
    std::vector<std::uint32_t> colour;
    std::vector<TextureRect> texture;
    std::vector<plat::Vec3> normal;
    std::vector<plat::Vec3> axis;
    std::vector<plat::Quaternion> spin;
    std::vector<plat::Quaternion> startRotation;
    std::vector<float> spinRate;
    mutable ParticleSystem* owner = nullptr;
};

struct ParticleSystemDesc
{
    float startDelay = 0.0f;
    std::uint32_t reserved = 0;
    unsigned initialCount = 0;
    float life = 0.0f;
    plat::Vec3 position;
    plat::Vec3 velocity;
    plat::Vec3 thirdVector;
    std::uint32_t spare = 0;
    plat::Vec3 fourthVector;
    BatchKey batchKey;
    float timeScale = 1.0f;
    std::uint32_t appearanceBits = 0;
    std::uint32_t stateBits = 0;
    SystemParticleCallback particleCallback;
    std::vector<float> parameters;
    SystemInitCallback initCallback = nullptr;
    SystemUpdateCallback updateCallback = nullptr;
    SystemPreUpdateCallback preUpdateCallback; // the visibility gate
    SystemUpdateCallback emitCallback = nullptr;
    SystemRenderCallback renderCallback = nullptr;
    SystemKillCallback killCallback = nullptr;
    ParticleParams particleParams;

    ParticleSystemDesc();
};

// The default pre-update: a system drawn since the last step wakes with the village clock, one
// that was not is hidden and paused.
void ParticleVisibilityGate(ParticleSystem& system);

class ParticleSystem : public HandleRef<ParticleSystem>, public QF::PoolObject
{
public:
    ParticleSystem() = default;
    ~ParticleSystem() override; // particles back to their free lists, no death callbacks
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    virtual bool IsFirstPass() const { return (stateBits & kStateFirstPass) != 0; }
    virtual bool IsBatchable() const { return (stateBits & kStateBatchable) != 0; }
    virtual int GetParticleCount() const { return particleCount; }
    virtual bool Initialize(const ParticleSystemDesc& desc);
    // False once the system is finished.
    virtual bool Update(float dt);
    virtual void Render(float t, ParticleBatchSet& batches);
    // Every particle dies (death callbacks run) after the kill callback.
    virtual void KillAll();

    // For owners that advance the system outside the manager's cycle: the update and emit
    // callbacks and the particles with the raw dt, whatever the paused and time bits say.
    void UpdateParticles(float dt);

    // Pushes an emitted particle on the front of the list.
    void Emit(Particle* particle);
    // Drops every particle at once, without death callbacks.
    void DropParticles();
    // Unlinks `particle` (after `previous`, null for the head) and returns the one after it.
    Particle* Unlink(Particle* previous, Particle* particle);
    // Unlinks and releases to the free list, without the death callback.
    Particle* ReleaseParticle(Particle* previous, Particle* particle);

    Particle* particles = nullptr;
    int particleCount = 0;
    plat::Vec3 position;
    plat::Vec3 velocity;
    plat::Vec3 thirdVector;
    float life = 0.0f;
    std::uint32_t appearanceBits = 0;
    std::uint32_t stateBits = 0;
    std::uint32_t spare = 0;
    plat::Vec3 fourthVector;
    float timeScale = 1.0f;
    SystemInitCallback initCallback = nullptr;
    SystemUpdateCallback updateCallback = nullptr;
    SystemPreUpdateCallback preUpdateCallback = nullptr;
    SystemUpdateCallback emitCallback = nullptr;
    SystemRenderCallback renderCallback = nullptr;
    SystemKillCallback killCallback = nullptr;
    SystemParticleCallback particleCallback;
    std::vector<float> parameters;
    BatchKey batchKey;
    float cameraDistance = 0.0f;
    QF::String name;
    ParticleFactory factory = nullptr;

private:
    void UpdateEachParticle(float dt);
};

class ParticleSystemHandle final : public Handle<ParticleSystem>
{
public:
    ParticleSystemHandle() = default;
    ParticleSystemHandle(const ParticleSystemHandle& other) : Handle(other) {}
    ParticleSystemHandle& operator=(const ParticleSystemHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~ParticleSystemHandle() override { ReleaseObject(); }
    explicit operator bool() const { return object_ != nullptr; }
    ParticleSystem& operator*() const { return *object_; }

protected:
    void OnLastReference() override { delete object_; }
};

} // namespace zr
