/*
 * Carries particles from free list to screen and back: a factory from FactoryFor takes or
 * constructs one, Init fills it from entry i of the parameter arrays, Update advances it by dt and
 * reports death with false, Render extrapolates by t and writes vertices into room reserved from
 * the batch set, and Release returns it to its list. The free lists are file-wide and linked
 * through Particle::next, the link ReleaseChain also follows, so a particle may sit in one list at
 * a time. Apart from callbacks, an empty parameter array leaves its field with whatever the
 * previous life stored.
 */
#include "Particles/Particle.h"

#include "Particles/ParticleLinks.h"
#include "Particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace zr
{
namespace
{

using plat::Vec3;

// Indexed by the enumerator's value, so the count must stay one above the highest:
// AnimatedUniformTexturesModel is 10 and kParticleClassCount 11.
std::array<Particle*, kParticleClassCount> g_freeLists{};

Particle*& FreeHead(ParticleClass c)
{
    return g_freeLists[std::size_t(c)];
}

// Tests each component, not the length: (0.00009, 0.00009, 0.00009) passes at 0.0001 although it
// is about 0.00016 long.
bool NearZero(const Vec3& v, float e)
{
    return std::fabs(v.x) <= e && std::fabs(v.y) <= e && std::fabs(v.z) <= e;
}

float LengthSq(const Vec3& v)
{
    return plat::Dot(v, v);
}

// A[i] of a particle parameters array: entry i when there is one, else entry 0, else nothing.
template <typename T> bool Pick(const std::vector<T>& array, int index, bool uniform, T* out)
{
    if (array.empty())
        return false;
    // Indices past the end do not wrap: with three entries, index 5 reads entry 0. A negative
    // index becomes a huge unsigned value and ends there too.
    const std::size_t i = std::size_t(index);
    *out = !uniform && array.size() > i ? array[i] : array[0];
    return true;
}

// Callbacks: an empty array means none, not "left as it was".
template <typename T> T PickCallback(const std::vector<T>& array, int index, bool uniform)
{
    T cb = nullptr;
    Pick(array, index, uniform, &cb);
    return cb;
}

// Without an owner no appearance bit is set, so the arrays are read per particle.
std::uint32_t AppearanceOf(const ParticleParams& params)
{
    return params.owner != nullptr ? params.owner->appearanceBits : 0;
}

bool ClassParametersSkipped(std::uint32_t bits)
{
    return (bits & (kAppearOwnerOnly | kAppearNoClassParameters | kAppearCallbacksOnly)) != 0;
}

// The texture bit makes the batch key and the subclass arrays uniform, but not position, velocity
// and the other base fields, which test kAppearUniformParameters alone.
bool ClassUniform(std::uint32_t bits)
{
    return (bits & (kAppearUniformParameters | kAppearUniformTexture)) != 0;
}

// Components run x, y, z, w. The order of the operands matters: as rotations, b acts first and a
// second.
plat::Quaternion Hamilton(const plat::Quaternion& a, const plat::Quaternion& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

void ReserveQuad(const ImageParticle& p, float t, const Vec3& right, const Vec3& up,
                 ParticleBatchSet& batches)
{
    ParticleBatchRequest request = QuadRequest(p.batchKey);
    // Without room in the batch set the quad is simply left out of this draw.
    if (!batches.Reserve(request))
        return;
    // Size scales both sides: size 2 with width 3 and height 1 gives a quad 6 wide and 2 high.
    const float s = p.SizeAt(t);
    WriteQuad(static_cast<QuadVertex*>(request.vertices), request.indices, request.baseVertex,
              p.PositionAt(t), right, up, s * p.width, s * p.height, p.ColourAt(t), p.texture);
}

// The quad kinds differ only in their axes.
template <typename T> void RenderFacing(const T& particle, float t, ParticleBatchSet& batches)
{
    // Axes is not virtual, so T must be the concrete class for its own version to run.
    Vec3 r, u;
    particle.Axes(t, &r, &u);
    particle.WriteQuad(t, r, u, batches);
}

} // namespace

void WriteQuad(QuadVertex* v, std::uint32_t* idx, int base, const Vec3& centre, const Vec3& right,
               const Vec3& up, float width, float height, std::uint32_t colour, const TextureRect& tex)
{
    // The axes are used at the length they come with. Centre 0, right (1,0,0), up (0,1,0), width 2
    // and height 4 give corners (-1,-2), (-1,2), (1,2), (1,-2); with base 8 the indices are 8, 9,
    // 10, 8, 10, 11.
    const Vec3 c0 = centre - right * (width * 0.5f) - up * (height * 0.5f);
    const Vec3 c1 = c0 + up * height;
    const Vec3 c2 = c1 + right * width;
    const Vec3 c3 = c0 + right * width;
    v[0] = {c0.x, c0.y, c0.z, colour, tex[0], tex[3]};
    v[1] = {c1.x, c1.y, c1.z, colour, tex[0], tex[1]};
    v[2] = {c2.x, c2.y, c2.z, colour, tex[2], tex[1]};
    v[3] = {c3.x, c3.y, c3.z, colour, tex[2], tex[3]};
    const std::uint32_t b = std::uint32_t(base);
    const std::uint32_t quad[6] = {b, b + 1, b + 2, b, b + 2, b + 3};
    std::copy(quad, quad + 6, idx);
}

std::uint32_t WithAlpha(std::uint32_t colour, float alpha)
{
    // The cast truncates: alpha 0.5 gives 127.5 and so 0x7f, turning 0xff102030 into 0x7f102030.
    // The clamp keeps the value within one byte.
    const std::uint32_t a = std::uint32_t(int(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
    return (colour & 0x00ffffffu) | (a << 24);
}

plat::Quaternion CombineRotations(const plat::Quaternion& first, const plat::Quaternion& second)
{
    return Hamilton(second, first);
}

Particle::Particle()
{
    // Release does not destroy the particle, so this room survives reuse and short parameter lists
    // can be copied in without allocating.
    parameters.reserve(10);
}

Particle::~Particle()
{
    flags = 0;
    userA = 0;
    userB = 0;
}

// Returns false only when the init callback marks the particle dead; the early exits for the
// appearance bits count as success.
bool Particle::Init(const ParticleParams& params, int i)
{
    owner = params.owner;
    flags = 0;
    userA = 0;
    const std::uint32_t bits = AppearanceOf(params);
    if (bits & kAppearOwnerOnly)
        return true;
    const bool uniformCallbacks = (bits & (kAppearUniformParameters | kAppearUniformCallbacks)) != 0;
    initCallback = PickCallback(params.initCallback, i, uniformCallbacks);
    // Runs while only owner, flags and userA have been set for this life. Shared fields it writes
    // are replaced below wherever the matching array has an entry.
    if (initCallback != nullptr)
        initCallback(*this, params, i);
    if (flags & kParticleDead)
        return false;
    updateCallback = PickCallback(params.updateCallback, i, uniformCallbacks);
    renderCallback = PickCallback(params.renderCallback, i, uniformCallbacks);
    deathCallback = PickCallback(params.deathCallback, i, uniformCallbacks);
    if (bits & kAppearCallbacksOnly)
        return true;
    Pick(params.batchKey, i, ClassUniform(bits), &batchKey);
    // Uniform reads take entry 0 without a test upstream; here an empty array leaves the field.
    const bool uniform = (bits & kAppearUniformParameters) != 0;
    Pick(params.position, i, uniform, &position);
    Pick(params.velocity, i, uniform, &velocity);
    Pick(params.acceleration, i, uniform, &acceleration);
    Pick(params.life, i, uniform, &life);
    Pick(params.userA, i, uniform, &userA);
    // Replaces the flags the init callback set, if there is an entry. A dead bit arriving here
    // does not refuse the particle; the next Update returns false unless its callback clears the
    // bit.
    Pick(params.flags, i, uniform, &flags);
    Pick(params.parameters, i, uniform, &parameters);
    Pick(params.userB, i, uniform, &userB);
    return true;
}

bool Particle::Update(float dt)
{
    // Goes first so that the callback can kill the particle, or change its motion, with effect in
    // this same step.
    if (updateCallback != nullptr)
        updateCallback(*this, dt);
    if (flags & kParticleDead)
        return false;
    if (flags & kParticleLifeCounts)
    {
        life -= dt;
        // Life of exactly 0 still lives: from 0.5 in steps of 0.25 the particle survives the
        // second step and dies in the third.
        if (life < 0.0f)
            return false;
    }
    if (flags & kParticleMoves)
    {
        // Position moves before velocity changes, as the formula needs the velocity at the start
        // of the step. Velocity 10, acceleration -10 and dt 0.5 move it by 5 - 1.25 = 3.75 and
        // leave velocity 5.
        position = position + velocity * dt + acceleration * (dt * dt * 0.5f);
        velocity = velocity + acceleration * dt;
    }
    if (flags & kParticleSizeIntegrated)
    {
        // Size stops at 0 but its rate runs on: size 1 at rate -3 over 0.5 would be -0.5 and
        // becomes 0, which the small test below then catches.
        size = std::max(0.0f, size + (sizeRate + sizeAcceleration * dt * 0.5f) * dt);
        sizeRate += sizeAcceleration * dt;
    }
    if (flags & kParticleAlphaIntegrated)
    {
        alpha = std::clamp(alpha + (alphaRate + alphaAcceleration * dt * 0.5f) * dt, 0.0f, 1.0f);
        alphaRate += alphaAcceleration * dt;
    }
    // These two tests do not depend on the integration flags, so a particle that starts at size 0
    // with this flag dies in its first Update.
    if ((flags & kParticleDiesWhenSmall) && size <= 0.0f)
        return false;
    if ((flags & kParticleDiesWhenClear) && alpha <= 0.0f)
        return false;
    return true;
}

// Kinds without an override, plain Image and the model kinds among them, draw only through the
// callback. The overrides in this file do not call it.
void Particle::Render(float t, ParticleBatchSet& batches)
{
    if (renderCallback != nullptr)
        renderCallback(*this, t, batches);
}

// Neither Update nor Release runs this callback; the code that removes a particle has to do it.
void Particle::OnDeath()
{
    if (deathCallback != nullptr)
        deathCallback(*this);
}

// Overwrites next, so read the link first when walking a list. The particle must not be on a free
// list already: pushing the head again would link it to itself and make every walk endless.
void Particle::Release()
{
    flags = 0;
    userA = 0;
    userB = 0;
    Particle*& head = FreeHead(GetClass());
    next = head;
    head = this;
}

void Particle::ReleaseChain()
{
    // Pushed from the last one back, so the chain keeps its order in front of the old head: the
    // chain is turned round in place first, as a snowfall drops whole chains in a frame.
    Particle* reversed = nullptr;
    for (Particle* p = this; p != nullptr;)
    {
        Particle* after = p->next;
        p->next = reversed;
        reversed = p;
        p = after;
    }
    // Chain A, B, C before old head X: reversed it is C, B, A, and pushing in that order leaves A,
    // B, C, X. Each particle goes to the list of its own class.
    for (Particle* p = reversed; p != nullptr;)
    {
        Particle* after = p->next;
        p->Release();
        p = after;
    }
}

Vec3 Particle::PositionAt(float t) const
{
    // The same quadratic as in Update, but without a look at kParticleMoves: a velocity shifts the
    // drawn place even when Update leaves the position alone.
    return position + velocity * t + acceleration * (t * t * 0.5f);
}

float Particle::SizeAt(float t) const
{
    // The floor at 0 keeps a shrinking quad from turning inside out between updates.
    return std::max(0.0f, size + sizeRate * t + sizeAcceleration * t * t * 0.5f);
}

float Particle::AlphaAt(float t) const
{
    return std::clamp(alpha + alphaRate * t + alphaAcceleration * t * t * 0.5f, 0.0f, 1.0f);
}

bool PointSpriteParticle::Init(const ParticleParams& params, int i)
{
    if (!Particle::Init(params, i))
        return false;
    const std::uint32_t bits = AppearanceOf(params);
    if (ClassParametersSkipped(bits))
        return true;
    // The width array supplies the point scale, which Render multiplies by size: scale 2 at size 3
    // draws with 6.
    Pick(params.width, i, ClassUniform(bits), &pointScale);
    Pick(params.colour, i, ClassUniform(bits), &colour);
    return true;
}

std::uint32_t PointSpriteParticle::ColourAt(float t) const
{
    return (flags & kParticleAlphaAtRender) ? WithAlpha(colour, AlphaAt(t)) : colour;
}

void PointSpriteParticle::Render(float t, ParticleBatchSet& batches)
{
    ParticleBatchRequest request = PointRequest(batchKey);
    if (!batches.Reserve(request))
        return;
    const Vec3 p = PositionAt(t);
    *static_cast<PointVertex*>(request.vertices) = {p.x, p.y, p.z, pointScale * SizeAt(t), ColourAt(t)};
}

bool ImageParticle::Init(const ParticleParams& params, int i)
{
    if (!Particle::Init(params, i))
        return false;
    const std::uint32_t bits = AppearanceOf(params);
    if (ClassParametersSkipped(bits))
        return true;
    const bool uniform = ClassUniform(bits);
    Pick(params.width, i, uniform, &width);
    Pick(params.height, i, uniform, &height);
    Pick(params.colour, i, uniform, &colour);
    Pick(params.texture, i, uniform, &texture);
    return true;
}

std::uint32_t ImageParticle::ColourAt(float t) const
{
    return (flags & kParticleAlphaAtRender) ? WithAlpha(colour, AlphaAt(t)) : colour;
}

void ImageParticle::WriteQuad(float t, const Vec3& right, const Vec3& up, ParticleBatchSet& batches) const
{
    ReserveQuad(*this, t, right, up, batches);
}

void FacingAxes(const Vec3& d, Vec3* right, Vec3* up)
{
    // Expects d of unit length. The squared length of r is then d.x² + d.z², so the fallback
    // starts within about 0.6 degrees of vertical, where d × x is already nearly unit length. For
    // d = (0,0,1) the axes are (-1,0,0) and (0,1,0).
    const Vec3 r = plat::Cross(d, Vec3{0.0f, 1.0f, 0.0f});
    *right = LengthSq(r) < 0.0001f ? plat::Cross(d, Vec3{1.0f, 0.0f, 0.0f}) : plat::Normalize(r);
    *up = plat::Cross(*right, d);
}

bool DecalImageParticle::Init(const ParticleParams& params, int i)
{
    if (!ImageParticle::Init(params, i))
        return false;
    const std::uint32_t bits = AppearanceOf(params);
    if (!ClassParametersSkipped(bits))
        Pick(params.normal, i, ClassUniform(bits), &normal);
    return true;
}

void DecalImageParticle::Axes(float, Vec3* right, Vec3* up) const
{
    // The normal goes in as stored. Its length passes into up and so into the quad's height, and a
    // zero normal gives a quad without area.
    FacingAxes(normal, right, up);
}

void DecalImageParticle::Render(float t, ParticleBatchSet& batches)
{
    RenderFacing(*this, t, batches);
}

void BillboardImageParticle::Axes(float t, Vec3* right, Vec3* up) const
{
    const Vec3 d = GetParticleLink().GetEyePosition() - PositionAt(t);
    // With the eye on the particle there is no direction to normalise, so +z stands in.
    FacingAxes(NearZero(d, 0.0001f) ? Vec3{0.0f, 0.0f, 1.0f} : plat::Normalize(d), right, up);
}

void BillboardImageParticle::Render(float t, ParticleBatchSet& batches)
{
    RenderFacing(*this, t, batches);
}

bool AxialBillboardImageParticle::Init(const ParticleParams& params, int i)
{
    if (!ImageParticle::Init(params, i))
        return false;
    const std::uint32_t bits = AppearanceOf(params);
    if (!ClassParametersSkipped(bits))
        Pick(params.axis, i, ClassUniform(bits), &axis);
    return true;
}

void AxialBillboardImageParticle::Axes(float t, Vec3* right, Vec3* up) const
{
    const Vec3& a = axis;
    Vec3 e = GetParticleLink().GetEyePosition() - PositionAt(t);
    if (NearZero(e, 0.001f))
        e = {1.0f, 0.0f, 0.0f};
    const float aa = plat::Dot(a, a);
    if (aa < 1e-12f)
    {
        // Without an axis there is no height to give: a flat billboard, never a division by 0.
        Vec3 unused;
        FacingAxes(plat::Normalize(e), right, &unused);
        *up = a;
        return;
    }
    // Removes the part of the eye direction along the axis, so the quad turns only about it.
    // Dividing by aa allows an axis of any length: a = (0,2,0) and e = (3,4,0) give (3,4,0) -
    // (0,4,0) = (3,0,0).
    Vec3 ep = e - a * (plat::Dot(e, a) / aa);
    if (NearZero(ep, 0.001f))
        ep = NearZero(a - Vec3{1.0f, 0.0f, 0.0f}, 0.001f) ? plat::Cross(a, Vec3{0.0f, 1.0f, 0.0f})
                                                          : plat::Cross(a, Vec3{1.0f, 0.0f, 0.0f});
    // Right comes out at unit length, but up keeps the axis's length, which therefore scales the
    // height: axis length 2 with height 3 at size 1 draws 6 high.
    const Vec3 n = plat::Normalize(ep);
    *right = plat::Normalize(plat::Cross(n, a));
    *up = a;
}

void AxialBillboardImageParticle::Render(float t, ParticleBatchSet& batches)
{
    RenderFacing(*this, t, batches);
}

bool VariableBillboardImageParticle::Init(const ParticleParams& params, int i)
{
    if (!ImageParticle::Init(params, i))
        return false;
    const std::uint32_t bits = AppearanceOf(params);
    if (!ClassParametersSkipped(bits))
    {
        const bool uniform = ClassUniform(bits);
        Pick(params.spin, i, uniform, &spin);
        Pick(params.startRotation, i, uniform, &startRotation);
        Pick(params.spinRate, i, uniform, &spinRate);
    }
    // Runs even when the class parameters are skipped, so orientation matches the start rotation
    // and spin the particle holds.
    UpdateOrientation();
    return true;
}

bool VariableBillboardImageParticle::Update(float dt)
{
    if (!Particle::Update(dt))
        return false;
    // Init leaves age alone, so a particle from the free list keeps its old age until something
    // sets it.
    age += dt;
    return true;
}

void VariableBillboardImageParticle::UpdateOrientation()
{
    orientation = CombineRotations(startRotation, spin);
}

plat::Quaternion VariableBillboardImageParticle::RotationAt(float t) const
{
    const plat::Quaternion& q0 = startRotation;
    plat::Quaternion q1 = orientation;
    // A quaternion and its negative are the same rotation; flipping the sign makes the turn take
    // the shorter way round.
    if (plat::Dot(q0, q1) < 0.0f)
        q1 = {-q1.x, -q1.y, -q1.z, -q1.w};
    const plat::Quaternion inverse{-q0.x, -q0.y, -q0.z, q0.w};
    // The turn that leads from the start rotation to the orientation. The conjugate serves as the
    // inverse only because the start rotation is taken to be of unit length.
    const plat::Quaternion rel = Hamilton(q1, inverse);
    const float s = std::sqrt(rel.x * rel.x + rel.y * rel.y + rel.z * rel.z);
    // No turn means no axis, and the division by s below would fail.
    if (s < 0.00001f)
        return q0;
    // Time scales the angle without a limit, so the turn carries on past the orientation. A spin
    // of 90 degrees has a half angle of 45; at rate 1 and age + t = 2 that becomes 90, a turn of
    // 180 degrees.
    const float half = std::atan2(s, rel.w) * (age + t) * spinRate;
    const float k = std::sin(half) / s;
    return Hamilton({rel.x * k, rel.y * k, rel.z * k, std::cos(half)}, q0);
}

void VariableBillboardImageParticle::Axes(float t, Vec3* right, Vec3* up) const
{
    const plat::Matrix m = plat::RotationMatrix(RotationAt(t));
    *right = {m(0, 0), m(0, 1), m(0, 2)};
    *up = {m(1, 0), m(1, 1), m(1, 2)};
    const Vec3 front{m(2, 0), m(2, 1), m(2, 2)};
    // A positive product means the front points away from the eye. Mirroring right then keeps the
    // corners in the same winding as the eye sees them.
    if (plat::Dot(front, PositionAt(t) - GetParticleLink().GetEyePosition()) > 0.0f)
        *right = -*right;
}

void VariableBillboardImageParticle::Render(float t, ParticleBatchSet& batches)
{
    RenderFacing(*this, t, batches);
}

plat::Matrix ModelParticleWorld(const Particle& particle, const Vec3& restDirection, float t)
{
    // The rest direction is not normalised here, so it must come in at unit length.
    const Vec3 forward =
        NearZero(particle.velocity, 0.0001f) ? restDirection : plat::Normalize(particle.velocity);
    Vec3 side = plat::Cross(Vec3{0.0f, 1.0f, 0.0f}, forward);
    // For nearly vertical travel the cross product with y vanishes, so a diagonal reference
    // supplies the side instead.
    if (LengthSq(side) < 0.0001f)
    {
        const Vec3 diagonal = plat::Cross(Vec3{0.5773503f, 0.5773503f, 0.5773503f}, forward);
        if (LengthSq(diagonal) >= 0.0001f)
            side = diagonal;
    }
    side = plat::Normalize(side);
    const Vec3 up = plat::Cross(forward, side);
    const Vec3 p = particle.PositionAt(t);
    plat::Matrix m;
    // Axes and origin are rows, with translation in the last one. Forward (0,0,1) gives side
    // (1,0,0) and up (0,1,0), an unrotated model.
    const Vec3 rows[4] = {side, up, forward, p};
    for (int r = 0; r < 4; ++r)
    {
        m(r, 0) = rows[r].x;
        m(r, 1) = rows[r].y;
        m(r, 2) = rows[r].z;
        m(r, 3) = r == 3 ? 1.0f : 0.0f;
    }
    return m;
}

bool AnimatedModelParticle::Update(float dt)
{
    // Time advances before the death tests, so the last step counts too. The clock is only ever
    // lowered here: with both at 1, speed -1 and dt 0.25 bring both to 0.75.
    baseTime += dt * speed;
    if (baseTime < clock)
        clock = baseTime;
    return Particle::Update(dt);
}

namespace
{
// A new class needs a case here and in FactoryFor; without one, both fall back to a plain
// Particle.
Particle* MakeParticle(ParticleClass c)
{
    switch (c)
    {
    case ParticleClass::PointSprite:
        return new PointSpriteParticle();
    case ParticleClass::Image:
        return new ImageParticle();
    case ParticleClass::DecalImage:
        return new DecalImageParticle();
    case ParticleClass::BillboardImage:
        return new BillboardImageParticle();
    case ParticleClass::AxialBillboardImage:
        return new AxialBillboardImageParticle();
    case ParticleClass::VariableBillboardImage:
        return new VariableBillboardImageParticle();
    case ParticleClass::Model:
        return new ModelParticle();
    case ParticleClass::UniformTexturesModel:
        return new UniformTexturesModelParticle();
    case ParticleClass::AnimatedModel:
        return new AnimatedModelParticle();
    case ParticleClass::AnimatedUniformTexturesModel:
        return new AnimatedUniformTexturesModelParticle();
    case ParticleClass::Base:
        break;
    }
    return new Particle();
}

template <ParticleClass C> Particle* Take()
{
    Particle*& head = FreeHead(C);
    if (head == nullptr)
        return MakeParticle(C);
    Particle* p = head;
    head = p->next;
    // Cuts the leftover link; otherwise the rest of the free list would hang on the particle and
    // ReleaseChain would walk into it.
    p->next = nullptr;
    return p;
}

} // namespace

// A ParticleFactory takes no argument, so the class is fixed in the template instance whose
// address is returned.
ParticleFactory FactoryFor(ParticleClass c)
{
    using enum ParticleClass;
    switch (c)
    {
    case ParticleClass::PointSprite:
        return &Take<PointSprite>;
    case ParticleClass::Image:
        return &Take<Image>;
    case ParticleClass::DecalImage:
        return &Take<DecalImage>;
    case ParticleClass::BillboardImage:
        return &Take<BillboardImage>;
    case ParticleClass::AxialBillboardImage:
        return &Take<AxialBillboardImage>;
    case ParticleClass::VariableBillboardImage:
        return &Take<VariableBillboardImage>;
    case ParticleClass::Model:
        return &Take<Model>;
    case ParticleClass::UniformTexturesModel:
        return &Take<UniformTexturesModel>;
    case ParticleClass::AnimatedModel:
        return &Take<AnimatedModel>;
    case ParticleClass::AnimatedUniformTexturesModel:
        return &Take<AnimatedUniformTexturesModel>;
    case ParticleClass::Base:
        break;
    }
    return &Take<Base>;
}

// Adds count more instead of topping up to count: 5 waiting and a count of 10 leave 15.
void PreallocateParticles(ParticleClass c, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        MakeParticle(c)->Release();
}

std::size_t FreeParticleCount(ParticleClass c)
{
    std::size_t n = 0;
    for (const Particle* p = g_freeLists[std::size_t(c)]; p != nullptr; p = p->next)
        ++n;
    return n;
}

const Particle* FreeListHead(ParticleClass c)
{
    return g_freeLists[std::size_t(c)];
}

void DestroyFreeParticles()
{
    for (Particle*& head : g_freeLists)
    {
        while (head != nullptr)
        {
            Particle* p = head;
            // The link is read before the delete. Each head ends up null, so a later Take
            // constructs anew; particles still in use are not touched.
            head = p->next;
            delete p;
        }
    }
}

} // namespace zr
