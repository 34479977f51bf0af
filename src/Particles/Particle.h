#pragma once
// The eleven particle classes. A particle lives in one system's intrusive list and, when it dies,
// goes back to the free list of its class, fully constructed: whoever takes it again sets every
// field it relies on (only the flags and the two user words come back cleared).
#include "Foundation/Memory.h"
#include "Particles/ParticleBatch.h"
#include "Platform/Math/Matrix.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr
{

class Particle;
class ParticleSystem;
struct ParticleParams;

using ParticleInitCallback = void (*)(Particle& particle, const ParticleParams& params, int index);
using ParticleUpdateCallback = void (*)(Particle& particle, float dt);
using ParticleRenderCallback = void (*)(Particle& particle, float t, ParticleBatchSet& batches);
using ParticleDeathCallback = void (*)(Particle& particle);

enum class ParticleClass
{
    Base,
    PointSprite,
    Image,
    DecalImage,
    BillboardImage,
    AxialBillboardImage,
    VariableBillboardImage,
    Model,
    UniformTexturesModel,
    AnimatedModel,
    AnimatedUniformTexturesModel,
};
constexpr std::size_t kParticleClassCount = 11;

// Particle flags.
constexpr std::uint32_t kParticleDead = 0x01;
constexpr std::uint32_t kParticleLifeCounts = 0x02;
constexpr std::uint32_t kParticleMoves = 0x04;
constexpr std::uint32_t kParticleSizeIntegrated = 0x08;
constexpr std::uint32_t kParticleDiesWhenSmall = 0x10;
constexpr std::uint32_t kParticleAlphaIntegrated = 0x20;
constexpr std::uint32_t kParticleAlphaAtRender = 0x40;
constexpr std::uint32_t kParticleDiesWhenClear = 0x80;

using TextureRect = std::array<float, 4>; // u0, v0, u1, v1

class Particle : public QF::PoolObject
{
public:
    Particle();
    virtual ~Particle();
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;

    virtual ParticleClass GetClass() const { return ParticleClass::Base; }
    // Fills the particle from a descriptor's particle parameters; false refuses it.
    virtual bool Init(const ParticleParams& params, int index);
    // False once the particle is dead.
    virtual bool Update(float dt);
    virtual void Render(float t, ParticleBatchSet& batches);
    void OnDeath();
    // Onto the front of its class free list, flags and user words cleared.
    void Release();
    // This particle and every one linked after it, keeping their order.
    void ReleaseChain();

    // Extrapolated by t seconds without changing the particle.
    plat::Vec3 PositionAt(float t) const;
    float SizeAt(float t) const;
    float AlphaAt(float t) const;

    plat::Vec3 position;
    plat::Vec3 velocity;
    plat::Vec3 acceleration;
    float size = 0.0f;
    float sizeRate = 0.0f;
    float sizeAcceleration = 0.0f;
    float alpha = 0.0f;
    float alphaRate = 0.0f;
    float alphaAcceleration = 0.0f;
    float life = 0.0f;
    ParticleSystem* owner = nullptr;
    std::uint32_t userA = 0;
    std::uint32_t flags = 0;
    BatchKey batchKey;
    std::uint32_t userB = 0;
    std::vector<float> parameters;
    ParticleInitCallback initCallback = nullptr;
    ParticleUpdateCallback updateCallback = nullptr;
    ParticleRenderCallback renderCallback = nullptr;
    ParticleDeathCallback deathCallback = nullptr;
    Particle* next = nullptr;
};

class PointSpriteParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::PointSprite; }
    bool Init(const ParticleParams& params, int index) override;
    void Render(float t, ParticleBatchSet& batches) override;
    std::uint32_t ColourAt(float t) const;

    float pointScale = 0.0f;
    std::uint32_t colour = 0;
};

class ImageParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::Image; }
    bool Init(const ParticleParams& params, int index) override;
    // The stored colour, or with flag 0x40 its alpha byte from the extrapolated alpha.
    std::uint32_t ColourAt(float t) const;
    // One quad of this particle's size at t on the axes R (width) and U (height).
    void WriteQuad(float t, const plat::Vec3& right, const plat::Vec3& up, ParticleBatchSet& batches) const;

    float width = 0.0f;
    float height = 0.0f;
    std::uint32_t colour = 0;
    TextureRect texture{};
};

class DecalImageParticle : public ImageParticle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::DecalImage; }
    bool Init(const ParticleParams& params, int index) override;
    void Render(float t, ParticleBatchSet& batches) override;
    void Axes(float t, plat::Vec3* right, plat::Vec3* up) const;

    plat::Vec3 normal;
};

class BillboardImageParticle : public ImageParticle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::BillboardImage; }
    void Render(float t, ParticleBatchSet& batches) override;
    void Axes(float t, plat::Vec3* right, plat::Vec3* up) const;
};

class AxialBillboardImageParticle : public ImageParticle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::AxialBillboardImage; }
    bool Init(const ParticleParams& params, int index) override;
    void Render(float t, ParticleBatchSet& batches) override;
    void Axes(float t, plat::Vec3* right, plat::Vec3* up) const;

    plat::Vec3 axis;
};

class VariableBillboardImageParticle : public ImageParticle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::VariableBillboardImage; }
    bool Init(const ParticleParams& params, int index) override;
    bool Update(float dt) override;
    void Render(float t, ParticleBatchSet& batches) override;
    void Axes(float t, plat::Vec3* right, plat::Vec3* up) const;
    // Orientation = start rotation, then spin.
    void UpdateOrientation();
    // The rotation at t: from the start rotation toward the orientation by (age + t) × spin rate.
    plat::Quaternion RotationAt(float t) const;

    plat::Quaternion startRotation;
    plat::Quaternion orientation;
    plat::Quaternion spin;
    float spinRate = 0.0f;
    float age = 0.0f;
};

// The world matrix a model particle draws with: it faces along its velocity (the rest direction
// while it stands still), origin at its position at t.
plat::Matrix ModelParticleWorld(const Particle& particle, const plat::Vec3& restDirection, float t);

// The model kinds move as every particle does; their drawing waits for the model instances.
class ModelParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::Model; }
    plat::Vec3 restDirection{0.0f, 0.0f, 1.0f};
};

class UniformTexturesModelParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::UniformTexturesModel; }
};

class AnimatedModelParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::AnimatedModel; }
    // Runs the model's animation clock, then moves as every particle does.
    bool Update(float dt) override;
    plat::Vec3 restDirection{0.0f, 0.0f, 1.0f};
    float baseTime = 0.0f;
    float clock = 0.0f;
    float speed = 1.0f;
};

class AnimatedUniformTexturesModelParticle : public Particle
{
public:
    ParticleClass GetClass() const override { return ParticleClass::AnimatedUniformTexturesModel; }
};

using ParticleFactory = Particle* (*)();

// The factory of a class: takes a particle from its free list, or makes one when it is empty.
ParticleFactory FactoryFor(ParticleClass c);

// Makes `count` particles of the class onto its free list in advance.
void PreallocateParticles(ParticleClass c, std::size_t count);
std::size_t FreeParticleCount(ParticleClass c);
const Particle* FreeListHead(ParticleClass c);
// Destroys every particle waiting on a free list (shutdown).
void DestroyFreeParticles();

} // namespace zr

namespace zr
{

// Four corners c0 = centre − R·w/2 − U·h/2, c1 = c0 + U·h, c2 = c1 + R·w, c3 = c0 + R·w with
// texture (u0, v1), (u0, v0), (u1, v0), (u1, v1), and the two triangles (b, b+1, b+2, b, b+2, b+3).
void WriteQuad(QuadVertex* vertices, std::uint32_t* indices, int base, const plat::Vec3& centre,
               const plat::Vec3& right, const plat::Vec3& up, float width, float height, std::uint32_t colour,
               const TextureRect& texture);
// The axes of a quad facing along d: R = normalised (d × up), or d × x unnormalised when d is
// (nearly) vertical; U = R × d.
void FacingAxes(const plat::Vec3& d, plat::Vec3* right, plat::Vec3* up);
// The colour with its alpha byte replaced by int(clamp(alpha, 0, 1) × 255).
std::uint32_t WithAlpha(std::uint32_t colour, float alpha);
// Quaternion product in the renderer's order: the rotation `first`, then `second`.
plat::Quaternion CombineRotations(const plat::Quaternion& first, const plat::Quaternion& second);

} // namespace zr
