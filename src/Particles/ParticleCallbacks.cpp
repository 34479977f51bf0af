/*
 * Moves, emits, sets up and draws the particles and emote icons of particle systems. An emitter
 * makes particles, and its set-up function gives each one its motion, look and per-step update;
 * the renders reserve room in the batch set and write the geometry for time t. State between calls
 * lives in the parameter vectors of systems and particles, so functions that fill and read the
 * same vector must agree on its slots. The random numbers come from one shared index.
 */
#include "Particles/ParticleCallbacks.h"

#include "Foundation/Log.h"
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleMgr.h"

#include <algorithm>
#include <cmath>

namespace zr
{
namespace
{

using plat::Vec3;

// Shared by every function here that draws a random number, so adding or dropping one draw changes
// the values all later ones get.
std::uint32_t g_randomIndex = 0;

// The mask keeps the table position within 0 to 2047 while the counter runs on: after 2047 comes 0
// again.
float Random()
{
    return GetParticleLink().GetRandomValue(g_randomIndex++ & 0x7ffu);
}

// Rests on the order of the enumeration. Callers cast to ImageParticle on its word, so a class
// added between the two ends must derive from it.
bool IsImage(const Particle& p)
{
    const ParticleClass c = p.GetClass();
    return c >= ParticleClass::Image && c <= ParticleClass::VariableBillboardImage;
}

Vec3 At(const std::vector<float>& p, std::size_t i)
{
    return {p[i], p[i + 1], p[i + 2]};
}

void Store(std::vector<float>& p, std::size_t i, const Vec3& v)
{
    p[i] = v.x;
    p[i + 1] = v.y;
    p[i + 2] = v.z;
}

// Every particle of the system as a quad, in one reservation. Particles of another class than
// the render expects draw nothing rather than be read as what they are not.
template <typename T>
void RenderQuadSystem(ParticleSystem& system, float t, ParticleBatchSet& batches, ParticleClass expected)
{
    if (system.particles == nullptr || system.particleCount <= 0 || system.particles->GetClass() != expected)
        return;
    ParticleBatchRequest request = QuadRequest(system.batchKey, system.particleCount);
    if (!batches.Reserve(request))
        return;
    auto* v = static_cast<QuadVertex*>(request.vertices);
    int i = 0;
    // Never more quads than were reserved, whatever the list holds beyond the count.
    for (const Particle* p = system.particles; p != nullptr && i < system.particleCount; p = p->next, ++i)
    {
        const T& q = static_cast<const T&>(*p);
        Vec3 r, u;
        q.Axes(t, &r, &u);
        const float s = q.SizeAt(t);
        WriteQuad(v + 4 * i, request.indices + 6 * i, request.baseVertex + 4 * i, q.PositionAt(t), r, u,
                  s * q.width, s * q.height, q.ColourAt(t), q.texture);
    }
}

void LogIconFault()
{
    QF::LogLine(QF::kLogApplication, QF::kLogError) << "Invalid Emote Icon Index.";
}

// The icon sequence's parameters hold what their counts promise; a broken sequence ends.
bool ValidIcons(ParticleSystem& system, bool single)
{
    std::vector<float>& p = system.parameters;
    // Empty parameters mean the sequence has ended, which is no fault and is not logged.
    if (p.empty())
        return false;
    const int count = single ? 1 : (p.size() > 6 ? int(p[6]) : 0);
    const int current = single ? 0 : (p.size() > 7 ? int(p[7]) : -1);
    if (count < 1 || current < 0 || current >= count ||
        p.size() < kIconFirst + kIconStride * std::size_t(count))
    {
        LogIconFault();
        // Clearing ends the sequence, so the fault is logged once and not on each later call.
        p.clear();
        return false;
    }
    return true;
}

// Steps through the phases: the bubble timer in slot 5 runs down to half of slot 4, stands still
// while the icons take their turns, then runs to zero. With slot 4 at 2, appearing stops at 1 and
// disappearing uses up the other 1.
void IconUpdate(ParticleSystem& system, float dt, bool single)
{
    if (!ValidIcons(system, single))
        return;
    std::vector<float>& p = system.parameters;
    const int phase = int(p[8]);
    if (phase == kEmoteAppearing)
    {
        p[5] -= dt;
        if (p[5] <= p[4] * 0.5f)
        {
            // Set to exactly half, so that a long step does not shorten the disappearing phase.
            p[5] = p[4] * 0.5f;
            p[8] = float(kEmoteShowing);
        }
    }
    else if (phase == kEmoteDisappearing)
    {
        p[5] -= dt;
        if (p[5] <= 0.0f)
            p.clear();
    }
    else if (phase == kEmoteShowing)
    {
        const int c = single ? 0 : int(p[7]);
        float& timer = p[kIconFirst + kIconStride * std::size_t(c) + 5];
        timer -= dt;
        if (timer < 0.0f)
        {
            if (!single && c + 1 < int(p[6]))
                p[7] += 1.0f;
            else
                p[8] = float(kEmoteDisappearing);
        }
    }
}

void IconRender(ParticleSystem& system, float t, ParticleBatchSet& batches, bool single)
{
    if (!ValidIcons(system, single))
        return;
    const std::vector<float>& p = system.parameters;
    const bool showing = int(p[8]) == kEmoteShowing;
    const int c = single ? 0 : int(p[7]);
    const std::size_t icon = kIconFirst + kIconStride * std::size_t(c);

    const Vec3 centre = system.position + system.velocity * t;
    const Vec3 dir = GetParticleLink().GetEyePosition() - centre;
    const float distance = plat::Length(dir);
    const Vec3 n = distance > 0.0f ? dir * (1.0f / distance) : Vec3{0.0f, 0.0f, 1.0f};
    // Up to a distance of 5 the scale is 1; beyond that it grows with distance, 2 at 10, so the
    // bubble does not shrink further on screen.
    const float scale = std::max(1.0f, 0.2f * distance);

    const int quads = showing ? 2 : 1;
    ParticleBatchRequest request = QuadRequest(system.batchKey, quads);
    if (!batches.Reserve(request))
        return;
    auto* v = static_cast<QuadVertex*>(request.vertices);
    Vec3 r, u;
    FacingAxes(n, &r, &u);
    const float bubble = scale * p[9];
    const TextureRect bubbleRect{p[0], p[1], p[2], p[3]};
    WriteIconQuad(v, n, WithAlpha(0xffffffffu, EmoteFade(p[5], p[4])), request.indices,
                  centre + u * (scale - 1.0f), bubble, bubble, bubbleRect, request.baseVertex);
    if (!showing)
        return;
    const TextureRect iconRect{p[icon], p[icon + 1], p[icon + 2], p[icon + 3]};
    // The small step along n brings the icon in front of the bubble, which lies in a parallel
    // plane. The vertex, index and base offsets skip the bubble's quad.
    WriteIconQuad(v + 4, n, WithAlpha(0xffffffffu, EmoteFade(p[icon + 5], p[icon + 4])), request.indices + 6,
                  centre + n * 0.01f + u * (0.07f * bubble + scale - 1.0f), 0.4f * bubble, 0.4f * bubble,
                  iconRect, request.baseVertex + 4);
}

// Rodrigues' rotation formula, which needs k at unit length. A quarter turn of (1, 0, 0) about (0,
// -1, 0) gives (0, 0, 1).
Vec3 RotateAbout(const Vec3& v, const Vec3& k, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    return v * c + plat::Cross(k, v) * s + k * (plat::Dot(k, v) * (1.0f - c));
}

} // namespace

void SetCallbackRandomIndex(std::uint32_t index)
{
    g_randomIndex = index;
}

// Here e counts down. The first sixth of the time fades in, the last sixth fades out, and between
// them the result is 1: with time 6, e of 5.5 gives 0.5, 3 gives 1 and 0.25 gives 0.25.
float EmoteFade(float e, float time)
{
    const float d = time / 6.0f;
    if (e > 5.0f * d)
        return (time - e) / d;
    if (e > d)
        return 1.0f;
    return d > 0.0f ? e / d : 0.0f;
}

// Drops particles that sink to one unit below the viewed villager's height. Without such a height
// nothing moves or ages in this step.
void TerrainParticleUpdate(ParticleSystem& system, float dt)
{
    float height = 0.0f;
    if (!GetParticleLink().GetViewedVillagerHeight(&height))
        return;
    const float floor = height - 1.0f;
    const bool age = (system.stateBits & kStateAgeParticles) != 0;
    Particle* previous = nullptr;
    for (Particle* p = system.particles; p != nullptr;)
    {
        p->position = p->position + p->velocity * dt;
        if (p->position.y <= floor)
        {
            // The loop goes on from the particle returned, and previous stays, as it now precedes
            // that one.
            p = system.ReleaseParticle(previous, p);
            continue;
        }
        std::vector<float>& q = p->parameters;
        if (q.size() >= 2)
        {
            // Slot 1 counts down to the next sideways push and slot 0 is the interval. Adding the
            // interval keeps the overshoot: with 0.5, a timer at -0.1 goes to 0.4.
            if (q[1] < 0.0f)
            {
                const float r = GetParticleLink().GetRandomValue(g_randomIndex & 0x7ffu);
                g_randomIndex += 3;
                p->velocity = p->velocity + g_terrainJitter * (r - 0.5f);
                q[1] += q[0];
            }
            else
                q[1] -= dt;
        }
        if (age && p->GetClass() == ParticleClass::VariableBillboardImage)
            static_cast<VariableBillboardImageParticle*>(p)->age += dt;
        previous = p;
        p = p->next;
    }
}

void SnowfallSystemUpdate(ParticleSystem& system, float dt)
{
    // Maps the eye's height onto 0 to 1: 0 at 6.5 or lower, 0.5 at 10.75 and 1 from 15 up.
    const float h = std::clamp((GetParticleLink().GetEyePosition().y - 6.5f) / (15.0f - 6.5f), 0.0f, 1.0f);
    if (system.particleCallback.step == nullptr)
        return;
    for (Particle* p = system.particles; p != nullptr; p = p->next)
        system.particleCallback.step(*p, dt, h, 1.0f - h);
}

// Slot 0 runs down past zero to minus slot 1, and d peaks at 1 as it crosses zero. With slot 1 at
// 2, values of 1, 0 and -1 give 0.5, 1 and 0.5; at -2 the particle is marked dead.
void SnowfallParticleFade(Particle& particle, float dt, float h, float oneMinusH)
{
    std::vector<float>& p = particle.parameters;
    if (p.size() < 5)
        return;
    p[0] -= dt;
    if (p[0] <= -p[1])
    {
        particle.flags |= kParticleDead;
        return;
    }
    const float d = 1.0f - std::fabs(p[0]) / p[1];
    // A low eye makes the particle up to 1.4 times as opaque; a high one, further down, makes it
    // up to twice as wide.
    particle.alpha = p[4] * (1.0f + 0.4f * oneMinusH) * d;
    if (!IsImage(particle))
        return;
    auto& image = static_cast<ImageParticle&>(particle);
    image.height = d * p[3];
    image.width = d * (1.0f + h) * p[2];
}

void MenuParticleUpdate(ParticleSystem& system, float dt)
{
    const float ground =
        system.parameters.size() > kMenuGroundHeight ? system.parameters[kMenuGroundHeight] : 0.0f;
    Particle* previous = nullptr;
    for (Particle* p = system.particles; p != nullptr;)
    {
        // The position uses the velocity from before the step, so it has to be advanced before the
        // velocity changes.
        p->position = p->position + p->velocity * dt + p->acceleration * (dt * dt * 0.5f);
        p->velocity = p->velocity + p->acceleration * dt;
        if (p->position.y < ground)
        {
            p = system.ReleaseParticle(previous, p);
            continue;
        }
        if (p->GetClass() == ParticleClass::VariableBillboardImage)
            static_cast<VariableBillboardImageParticle*>(p)->age += dt;
        previous = p;
        p = p->next;
    }
}

void EmoteIconSequenceUpdate(ParticleSystem& system, float dt)
{
    IconUpdate(system, dt, false);
}

void EmoteIconSingleUpdate(ParticleSystem& system, float dt)
{
    IconUpdate(system, dt, true);
}

// Emits on a circle of radius slot 3 around the centre in slots 0 to 2. Slot 8 gathers time, slot
// 4 turns it into a count, and slot 5 is the time each particle costs. With 10 and 0.1 in those
// two, 0.25 gathered gives two particles and leaves 0.05.
void EmoteParticleEmitter(ParticleSystem& system, float dt)
{
    const ParticleMgr* mgr = ParticleMgr::Instance();
    if (mgr != nullptr && !mgr->AreParticlesEnabled())
        return;
    std::vector<float>& p = system.parameters;
    if (p.size() < kEmitterParameters)
        return;
    // Slot 6 at 1 gives the emitter a lifetime in slot 7. When that runs out only the emit
    // callback goes; particles already in the system are not touched.
    if (p[6] == 1.0f)
    {
        p[7] -= dt;
        if (p[7] <= 0.0f)
        {
            system.emitCallback = nullptr;
            return;
        }
    }
    // A particle that costs nothing would leave the accumulator growing without end.
    if (p[4] == 0.0f || p[5] <= 0.0f)
        return;
    p[8] += dt;
    const int n = int(p[8] * p[4]);
    ParticleParams block;
    block.owner = &system;
    block.parameters.push_back({p[0], p[1], p[2], p[9]});
    const Vec3 centre = At(p, 0);
    for (int i = 0; i < n && system.factory != nullptr; ++i)
    {
        const plat::Matrix turn = plat::RotationYMatrix(Random() * 6.28f);
        const Vec3 offset = plat::TransformCoord(Vec3{p[3], 0.0f, 0.0f}, turn);
        Particle* particle = system.factory();
        // SetUpVillagerOscillatingParticle and SetUpDecayParticle leave the position alone, so it
        // is set here.
        particle->position = centre + offset;
        if (system.particleCallback.setUp != nullptr)
            system.particleCallback.setUp(*particle, block, i);
        system.Emit(particle);
    }
    p[8] -= p[5] * float(n);
}

void RenderPointSpriteSystem(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    if (system.particles == nullptr || system.particleCount <= 0 ||
        system.particles->GetClass() != ParticleClass::PointSprite)
        return;
    ParticleBatchRequest request = PointRequest(system.batchKey, system.particleCount);
    if (!batches.Reserve(request))
        return;
    auto* v = static_cast<PointVertex*>(request.vertices);
    int i = 0;
    for (const Particle* p = system.particles; p != nullptr && i < system.particleCount; p = p->next, ++i)
    {
        const auto& s = static_cast<const PointSpriteParticle&>(*p);
        const Vec3 at = s.PositionAt(t);
        v[i] = {at.x, at.y, at.z, s.pointScale * s.SizeAt(t), s.ColourAt(t)};
    }
}

void RenderBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    RenderQuadSystem<BillboardImageParticle>(system, t, batches, ParticleClass::BillboardImage);
}

void RenderAxialBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    RenderQuadSystem<AxialBillboardImageParticle>(system, t, batches, ParticleClass::AxialBillboardImage);
}

void RenderVariableBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    RenderQuadSystem<VariableBillboardImageParticle>(system, t, batches,
                                                     ParticleClass::VariableBillboardImage);
}

void RenderEmoteIconSequence(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    IconRender(system, t, batches, false);
}

void RenderEmoteIconSingle(ParticleSystem& system, float t, ParticleBatchSet& batches)
{
    IconRender(system, t, batches, true);
}

void WriteIconQuad(QuadVertex* vertices, const Vec3& n, std::uint32_t colour, std::uint32_t* indices,
                   const Vec3& centre, float width, float height, const TextureRect& texture, int base)
{
    Vec3 r, u;
    FacingAxes(n, &r, &u);
    WriteQuad(vertices, indices, base, centre, r, u, width, height, colour, texture);
}

void SetUpVillagerOscillatingParticle(Particle& particle, const ParticleParams& block, int)
{
    if (block.parameters.empty() || block.parameters[0].size() < 3 ||
        particle.GetClass() != ParticleClass::VariableBillboardImage)
        return;
    auto& v = static_cast<VariableBillboardImageParticle&>(particle);
    const Vec3 centre = At(block.parameters[0], 0);
    float r[8];
    for (int i = 1; i <= 7; ++i)
        r[i] = Random();
    v.deathCallback = nullptr;
    v.velocity = {0.0f, 2.5f * r[1] + 0.5f, 0.0f};
    v.acceleration = {};
    v.updateCallback = &OscillatingBallisticParticleUpdate;
    v.colour = 0xffff0000u;
    v.width = v.height = 0.22f;
    v.texture = {0.75f, 0.25f, 1.0f, 0.5f};
    // This is the layout OscillatingBallisticParticleUpdate reads: centre in 0 to 2, axis in 3 to
    // 5, the centre's velocity in 6 to 8, turning speed in 9.
    v.parameters.assign(10, 0.0f);
    Store(v.parameters, 0, centre);
    Store(v.parameters, 3, Vec3{0.0f, -1.0f, 0.0f});
    Store(v.parameters, 6, v.velocity);
    // A random value of 0.5 gives no turning, while 0 and 1 give 1.413 one way or the other.
    v.parameters[9] = 2.826f * r[2] - 1.413f;
    Vec3 axis{2.0f * r[5] - 1.0f, 2.0f * r[4] - 1.0f, 2.0f * r[3] - 1.0f};
    // An axis this close to zero has no dependable direction to normalise, so a diagonal replaces
    // it.
    if (plat::Dot(axis, axis) < 0.001f)
        axis = {1.0f, 1.0f, 1.0f};
    axis = plat::Normalize(axis);
    v.startRotation = plat::RotationAxisQuaternion(axis, r[6] * 6.2831855f);
    v.spin = plat::RotationAxisQuaternion(axis, 2.0f * 0.7853981f);
    v.UpdateOrientation();
    v.age = 0.0f;
    v.spinRate = (r[7] + 0.4f) * 0.6366198f;
    v.size = 0.2f;
    v.sizeRate = 0.2f;
    v.sizeAcceleration = 0.0f;
    v.alpha = 0.0f;
    v.alphaRate = 1.5f;
    v.alphaAcceleration = -1.0f;
    v.flags |= 0xe8u;
}

// The fourth block number, s, scales the effect: at 0 the upward speed is 0.5 and the side 0.33,
// and at 1 they reach 5 and 0.88 for random values of 1. It also makes the turning up to three
// times as fast at 1.
void SetUpDecayParticle(Particle& particle, const ParticleParams& block, int)
{
    if (block.parameters.empty() || block.parameters[0].size() < 4 || !IsImage(particle))
        return;
    auto& b = static_cast<ImageParticle&>(particle);
    const Vec3 centre = At(block.parameters[0], 0);
    const float s = block.parameters[0][3];
    float r[5];
    for (int i = 1; i <= 4; ++i)
        r[i] = Random();
    b.deathCallback = nullptr;
    b.velocity = {0.0f, 4.5f * r[1] * s + 0.5f, 0.0f};
    b.acceleration = {};
    b.updateCallback = &OscillatingBallisticParticleUpdate;
    b.colour = 0xffe1e100u;
    b.width = b.height = 0.55f * r[2] * s + 0.33f;
    b.texture = {0.25f, 0.0f, 0.5f, 0.25f};
    b.parameters.assign(10, 0.0f);
    Store(b.parameters, 0, centre);
    Store(b.parameters, 3, Vec3{0.0f, -1.0f, 0.0f});
    Store(b.parameters, 6, b.velocity);
    b.parameters[9] = (2.826f * r[3] - 1.413f) * (2.0f * s + 1.0f);
    b.size = 0.4f;
    b.sizeRate = -0.2f;
    b.sizeAcceleration = 0.0f;
    b.alpha = 0.0f;
    b.alphaRate = 1.5f;
    b.alphaAcceleration = -2.5f - (0.5f * r[4] + 0.5f) * s * 3.0f;
    b.flags |= 0xe8u;
}

void LinearParticleUpdate(Particle& particle, float dt)
{
    particle.position = particle.position + particle.velocity * dt;
}

// With velocity 10, acceleration -10 and a step of 0.1, the position moves 0.95 and the velocity
// becomes 9.
void BallisticParticleUpdate(Particle& particle, float dt)
{
    particle.position = particle.position + particle.velocity * dt + particle.acceleration * (dt * dt * 0.5f);
    particle.velocity = particle.velocity + particle.acceleration * dt;
}

// Carries the particle round a moving centre. The step uses the velocity left by the call before,
// then turns the offset from the centre by dt times slot 9 and sets a velocity aimed at the
// resulting point.
void OscillatingBallisticParticleUpdate(Particle& particle, float dt)
{
    std::vector<float>& p = particle.parameters;
    if (p.size() < 10)
        return;
    const Vec3 half = particle.acceleration * (dt * dt * 0.5f);
    const Vec3 moved = particle.position + particle.velocity * dt + half;
    particle.position = moved;
    // A zero step would divide by zero below; the next step with time in it works the velocity out
    // again.
    if (dt == 0.0f)
        particle.velocity = {};
    else
    {
        const Vec3 centre = At(p, 0);
        const Vec3 turned = RotateAbout(moved - centre, At(p, 3), dt * p[9]);
        const Vec3 target = centre + turned + At(p, 6) * dt + half;
        particle.velocity = (target - moved) * (1.0f / dt);
    }
    // The centre moves last, since the target above is worked out from where it was.
    const Vec3 centreVelocity = At(p, 6) + particle.acceleration * dt;
    Store(p, 6, centreVelocity);
    Store(p, 0, At(p, 0) + centreVelocity * dt + half);
}

void FlameParticleUpdate(Particle& particle, float dt)
{
    static constexpr TextureRect kFrames[4] = {{0.0f, 0.0f, 0.25f, 1.0f},
                                               {0.25f, 0.0f, 0.5f, 1.0f},
                                               {0.5f, 0.0f, 0.75f, 1.0f},
                                               {0.75f, 0.0f, 1.0f, 1.0f}};
    particle.position = particle.position + particle.velocity * dt;
    std::vector<float>& p = particle.parameters;
    if (p.size() < 3)
        return;
    p[1] -= dt;
    if (p[1] < 0.0f)
    {
        // The second remainder keeps a negative stored frame within 0 to 3: -6 gives -5, then -1,
        // then 3. Frame 3 is followed by 0.
        const int frame = ((int(p[2]) + 1) % 4 + 4) % 4;
        p[2] = float(frame);
        if (IsImage(particle))
            static_cast<ImageParticle&>(particle).texture = kFrames[frame];
        p[1] += p[0];
    }
}

void ShapeFlame(BillboardImageParticle& flame, const std::array<float, 7>& t, float strength, float frame)
{
    const float i = strength;
    flame.velocity = {(t[4] - 0.5f) * 0.03f * i, 0.1f * i, (t[3] - 0.5f) * 0.03f * i};
    flame.updateCallback = &FlameParticleUpdate;
    flame.width = (t[5] * 0.06f + 0.325f) * i;
    // Stronger flames are slimmer as well as larger: the height is 1.75 widths at strength 1 and
    // 2.5 at strength 2.
    flame.height = (0.75f * i + 1.0f) * flame.width;
    flame.colour = 0xFFFFFFFFu;
    flame.texture = {0.0f, 0.0f, 0.25f, 1.0f};
    flame.flags |= 0xE8u;
    flame.sizeAcceleration = -0.75f;
    // It flares up and dies once it has faded back out.
    flame.alpha = 0.0f;
    flame.alphaRate = 2.0f;
    flame.alphaAcceleration = -0.4f;
    const float period = t[6] * 0.02f + 0.08f;
    // FlameParticleUpdate reads these as the interval between frames, the countdown and the
    // current frame.
    flame.parameters.assign({period, period, frame});
}

void ShapeSmoke(BillboardImageParticle& puff, const std::array<float, 7>& t, const plat::Vec3& origin,
                float strength, float lift, float grow)
{
    const float i = strength;
    puff.position = {origin.x + (t[1] - 0.5f) * 0.3f, origin.y - 0.4f * i, origin.z + (t[0] - 0.5f) * 0.3f};
    puff.velocity = {(t[4] - 0.5f) * 0.125f, (t[3] * 0.5f + 1.0f) * i + lift, (t[2] - 0.5f) * 0.125f};
    puff.updateCallback = &SmokeParticleUpdate;
    // A strong fire makes more dark smoke.
    puff.colour = t[5] > 0.6f * i ? 0xFF666666u : 0xFF222222u;
    puff.width = puff.height = (t[6] * 0.5f + 0.5f) * i + grow;
    puff.texture = {0.25f, 0.0f, 0.5f, 0.25f};
    puff.flags |= 0x68u;
    puff.sizeRate = 0.4f;
    // It thickens to its peak, then thins out at its own pace and goes.
    puff.alpha = 0.0f;
    puff.alphaRate = 0.125f;
    // SmokeParticleUpdate reads these as the fading rate, the peak and the mark that the peak was
    // reached. At strength 1, alpha rises at 0.125 to 0.4, then falls at 0.375.
    puff.parameters.assign({-0.375f * i, 0.4f * i, 0.0f});
}

void SmokeParticleUpdate(Particle& particle, float dt)
{
    particle.position = particle.position + particle.velocity * dt;
    std::vector<float>& p = particle.parameters;
    if (p.size() < 3)
        return;
    if (particle.alpha >= p[1])
    {
        particle.alphaRate = p[0];
        p[2] = 1.0f;
    }
    // The mark tells the end of the fade from the start, when alpha is also zero; without it a new
    // puff could die on its first step.
    if (particle.alpha <= 0.0f && p[2] == 1.0f)
        particle.flags |= kParticleDead;
}

// The class decides the cast; a particle that is neither a point sprite nor an image gives 0.
std::uint32_t ParticleRenderColour(const Particle& particle, float t)
{
    if (particle.GetClass() == ParticleClass::PointSprite)
        return static_cast<const PointSpriteParticle&>(particle).ColourAt(t);
    if (IsImage(particle))
        return static_cast<const ImageParticle&>(particle).ColourAt(t);
    return 0;
}

} // namespace zr
