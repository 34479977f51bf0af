/*
 * Shows a villager's feelings and doings through particle effects and face weights. Six particle
 * systems are created with the object and ended with it. Bubbles and kisses start with a single
 * call, while the face, the breath, the sleep particles and the place of the icons advance through
 * repeated updates. MarkDrawn has to be called for a villager that is drawn, because
 * UpdateParticles drops the particles and the bubble of one that was not. Places are worked out in
 * game axes, z up, and swapped to render axes, y up, on their way into a system; kiss points
 * already arrive in render axes.
 */
#include "Game/Villagers/VondriEmotes.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Villagers/Relationships.h"
#include "Game/Villagers/VondriTask.h"
#include "Game/World/Physics.h"
#include "Game/World/WorldParticles.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticlePresets.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

constexpr float kCell = 0.125f;
constexpr float kInset = 1.0f / 256.0f;
// The bubble of the first frame is drawn at this size; the second size value rides along.
constexpr float kBubbleSize = 1.8f;

// Indexed by outcome kind, each pair giving column and row on the sheet: kind 3 holds {2, 3}, so
// its icon lies in column 2, row 3.
constexpr int kOutcomeIcons[12][2] = {{1, 1}, {0, 0}, {0, 1}, {2, 3}, {2, 2}, {3, 3},
                                      {3, 0}, {3, 2}, {0, 2}, {2, 1}, {3, 1}, {2, 0}};
constexpr int kNewsAgeIcons[7][2] = {{5, 2}, {6, 2}, {7, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 3}};

// Takes one of the System values. The marker, the breath and the sleep system fall to the default
// and get plain billboards.
zr::ParticleSystemHandle Create(int system)
{
    switch (system)
    {
    case VondriEmotes::kBlownKiss:
        return zr::CreateVillagerEffectParticles();
    case VondriEmotes::kKissHearts:
        return zr::CreateVillagerOscillatingParticles();
    case VondriEmotes::kEmoteIcons:
        return zr::CreateEmoteIconParticles();
    default:
        return zr::CreateBillboardParticles();
    }
}

// The last two components change places, so the game point (1, 2, 3) becomes (1, 3, 2) for
// rendering.
plat::Vec3 ToRender(const Vector3& v)
{
    return {v.x, v.z, v.y};
}

// The villager's position composed through its containers up to the village.
Vector3 VillagePosition(const Object& villager, Vector3 local)
{
    // Works from the innermost container outwards, turning the point by each container before
    // adding that container's position. The village ends the walk, since its axes are the ones
    // wanted.
    for (const Object* c = villager.container; c != nullptr && c->GetType() != kTypeVillage; c = c->container)
        local = Rotate(c->orientation, local) + c->position;
    return local;
}

// Game seconds of the world per second of the body's own motion.
float MotionScale()
{
    // Without an object manager the scale is zero, and BodyVelocity then reports a body at rest.
    const ObjectMgr* objects = ObjectMgr::Instance();
    return objects != nullptr ? objects->GetVillageTimeScale() * objects->GetStepScale() : 0.0f;
}

Vector3 BodyVelocity(const Object& villager)
{
    const Physics* body = FindComponent<Physics>(&villager, kDataPhysics);
    return body != nullptr ? body->Velocity * MotionScale() : Vector3{};
}

struct HeadPose
{
    Vector3 position; // game axes, in the village
    Vector3 axis;     // the head bone's third axis
};

// Takes the head bone's place and axis in the body's axes, turns both by the villager's
// orientation and then carries the position out through the containers to the village.
HeadPose HeadOf(Object& villager)
{
    // Without a model the head is taken where a villager's head stands, facing forward.
    Vector3 local{0.0f, 0.0f, 1.6f};
    Vector3 axis{0.0f, -1.0f, 0.0f};
    AnimatedModel* body = FindComponent<AnimatedModel>(&villager, kDataBodyModel);
    if (body != nullptr && body->GetModel().GetResource() != nullptr)
    {
        BoneMatrix bone;
        body->BoneAt("Vondri_Head", bone, 0.0f);
        local = bone.Translation();
        // The third column of the bone matrix is the bone's third axis, still in the body's own
        // axes.
        axis = {bone.m[0][2], bone.m[1][2], bone.m[2][2]};
    }
    HeadPose head;
    head.position = villager.position + Rotate(villager.orientation, local);
    // The containers below turn only the position. The axis is read only for the breath, which
    // needs the village itself as the container, so there is no further turn to apply.
    head.axis = Rotate(villager.orientation, axis);
    // In bed the body lies in the bed's inventory, placed relative to the bed.
    const Object* place = villager.container;
    if (place != nullptr && place->GetType() == kTypeBedding)
    {
        // A plain sum, without the bed's rotation, matches how VondriPerformGetIntoBed stores the
        // place: the villager's position minus the bed's.
        head.position = head.position + place->position;
        place = place->container;
    }
    for (const Object* c = place; c != nullptr && c->GetType() != kTypeVillage; c = c->container)
        head.position = Rotate(c->orientation, head.position) + c->position;
    return head;
}

// Packs an opaque-to-clear grey with alpha in the top byte: level 235 and alpha 96 give
// 0x60EBEBEB. The clamp keeps a value from spilling into the next channel, and fractions are cut
// off.
std::uint32_t Grey(float level, float alpha)
{
    const auto g = std::uint32_t(std::clamp(level, 0.0f, 255.0f));
    const auto a = std::uint32_t(std::clamp(alpha, 0.0f, 255.0f));
    return a << 24 | g << 16 | g << 8 | g;
}

} // namespace

// Both edges move inwards by kInset. For column 1 and one cell, u0 is 0.125 + 0.00390625 and u1 is
// 0.25 - 0.00390625, which is why the width loses the inset twice.
IconRect IconCell(int column, int row, int columns, int rows)
{
    const float u = float(column) * kCell + kInset;
    const float v = float(row) * kCell + kInset;
    return {u, v, u + float(columns) * kCell - 2.0f * kInset, v + float(rows) * kCell - 2.0f * kInset};
}

IconRect PortraitCell(int villager)
{
    const int i = std::clamp(villager, 0, ControllerLink::kVillagerCount - 1);
    const float u = float(i / 4) * kCell;
    const float v = float(4 + i % 4) * kCell;
    return {u, v, u + kCell, v + kCell};
}

// A kind outside 0 to 11 takes the nearest end of the table instead of reading past it.
IconRect OutcomeKindIcon(int kind)
{
    const int k = std::clamp(kind, 0, 11);
    return IconCell(kOutcomeIcons[k][0], kOutcomeIcons[k][1]);
}

// Ages above 6 keep the last icon, and negative ones take the first.
IconRect NewsAgeIcon(int age)
{
    const int a = std::clamp(age, 0, 6);
    return IconCell(kNewsAgeIcons[a][0], kNewsAgeIcons[a][1]);
}

// Results other than zero all share one icon.
IconRect ResultIcon(int result)
{
    return result == 0 ? IconCell(1, 3) : IconCell(1, 2);
}

// Lays out a header of kIconFirst floats for the bubble, then six floats for each icon: its
// rectangle and its duration twice. A bubble and two icons give a count of 2 in p[6] and
// kIconFirst + 12 floats in all. With fewer than two frames there is no icon to show, and the
// result is empty.
std::vector<float> EmoteIconParameters(const std::vector<EmoteFrame>& frames, float firstSize)
{
    if (frames.size() < 2)
        return {};
    const EmoteFrame& bubble = frames.front();
    std::vector<float> p(zr::kIconFirst, 0.0f);
    p[0] = bubble.rect.u0;
    p[1] = bubble.rect.v0;
    p[2] = bubble.rect.u1;
    p[3] = bubble.rect.v1;
    p[4] = p[5] = bubble.duration;
    p[6] = float(frames.size() - 1);
    p[7] = 0.0f;
    p[8] = float(zr::kEmoteAppearing);
    p[9] = kBubbleSize;
    p[10] = firstSize;
    for (std::size_t i = 1; i < frames.size(); ++i)
    {
        const EmoteFrame& f = frames[i];
        p.insert(p.end(), {f.rect.u0, f.rect.v0, f.rect.u1, f.rect.v1, f.duration, f.duration});
    }
    return p;
}

// The weights add up to 1: content and miserable share what talking leaves over, and the eyes
// split each of the three into shut (even index) and open (odd index). Awake, silent and with open
// eyes, a condition of 0.5 squares to 0.25 and gives weight 1 the value 0.75 and weight 3 the
// value 0.25. A sleeper's eyes stay shut and its mouth still, whatever the timers say.
std::array<float, 6> FaceWeights(float condition, bool sleeping, float blinkTimer, float talkTimer)
{
    const float q = condition * condition;
    // The blink is the last stretch of the countdown: the eyes shut once no more than kBlinkLength
    // is left, and open when UpdateFace reloads the timer.
    const float open = !sleeping && blinkTimer > VondriEmotes::kBlinkLength ? 1.0f : 0.0f;
    const float closed = 1.0f - open;
    float talk = 0.0f;
    // A triangle wave over each kTalkCycle of 96: the mouth is shut at 96 left, half open at 72,
    // fully open at 48 and shut again towards 0.
    if (!sleeping && talkTimer > 0.0f)
        talk = 1.0f -
               std::fabs(2.0f *
                         (std::fmod(talkTimer, VondriEmotes::kTalkCycle) / VondriEmotes::kTalkCycle - 0.5f));
    const float quiet = 1.0f - talk;
    return {(1.0f - q) * quiet * closed,
            (1.0f - q) * quiet * open,
            q * quiet * closed,
            q * quiet * open,
            talk * closed,
            talk * open};
}

VondriEmotes::VondriEmotes(Object* owner) : owner_(owner)
{
    for (int s = 0; s < kSystemCount; ++s)
        systems_[std::size_t(s)] = Create(s);
    // Both cycles begin at a random point, awake or asleep, so the first breath or sleep particle
    // need not come at once.
    breathTimer = 1.5f - 3.0f * random_.Next();
    sleepTimer = 1.0f - 2.0f * random_.Next();
}

VondriEmotes::~VondriEmotes()
{
    for (const zr::ParticleSystemHandle& system : systems_)
        zr::EndSystem(system);
}

// Marks all the systems, although WasOnScreen asks only the marker.
void VondriEmotes::MarkDrawn()
{
    for (const zr::ParticleSystemHandle& system : systems_)
        zr::MarkDrawn(system);
}

bool VondriEmotes::WasOnScreen() const
{
    return zr::WasDrawn(systems_[kMarker]);
}

// Replaces whatever bubble is showing, since the parameters are overwritten as a whole. The update
// and render callbacks must be of the same kind, both for a sequence or both for a single display.
void VondriEmotes::ShowFrames(const std::vector<EmoteFrame>& frames, float firstSize, bool sequence)
{
    // Placed at once, so the new bubble does not start where the icons were last left.
    PositionEmoteIcons();
    const zr::ParticleSystemHandle& icons = systems_[kEmoteIcons];
    if (!icons)
        return;
    icons->parameters = EmoteIconParameters(frames, firstSize);
    icons->updateCallback = sequence ? &zr::EmoteIconSequenceUpdate : &zr::EmoteIconSingleUpdate;
    icons->renderCallback = sequence ? &zr::RenderEmoteIconSequence : &zr::RenderEmoteIconSingle;
}

// A change of exactly zero counts as a good one. The feeling and the other villager's portrait are
// passed for the single display, not as a sequence.
void VondriEmotes::ShowRelationshipChange(int villager, float change)
{
    const IconRect feeling = change < 0.0f ? IconCell(1, 0) : IconCell(0, 3);
    ShowFrames({{IconCell(4, 4, 4, 3), 0.3f}, {feeling, 1.3f}, {PortraitCell(villager), 1.3f}}, 2.0f, false);
}

void VondriEmotes::ShowSpeechBubble(int outcomeKind)
{
    ShowFrames({{IconCell(6, 0, 2, 2), 0.3f}, {OutcomeKindIcon(outcomeKind), 0.7f}}, 1.0f, true);
}

// The icons tell the story in order: how old the news is, who acted, how it went, what was done
// and, if there was one, to whom. That makes four icons, or five with a target.
void VondriEmotes::ShowGossipBubble(const ActionOutcome& outcome)
{
    std::vector<EmoteFrame> frames{{IconCell(6, 0, 2, 2), 0.3f},
                                   {NewsAgeIcon(NewsAge(outcome)), 1.0f},
                                   {PortraitCell(outcome.actorIndex), 1.0f},
                                   {ResultIcon(outcome.result), 1.0f},
                                   {OutcomeKindIcon(outcome.kind), 1.0f}};
    if (outcome.targetType != kParticipantNone)
        frames.push_back({PortraitCell(outcome.targetIndex), 1.0f});
    ShowFrames(frames, 0.0f, true);
}

void VondriEmotes::EmitBlownKiss(const Vector3& from, const Vector3& to)
{
    const zr::ParticleSystemHandle& system = systems_[kBlownKiss];
    if (!zr::ParticlesEnabled() || !system)
        return;
    const plat::Vec3 a{from.x, from.y, from.z};
    const plat::Vec3 b{to.x, to.y, to.z};
    const float distance = plat::Length(b - a);
    // Two equal points give no direction and would divide by zero, so an arbitrary axis stands in;
    // the life then comes out as zero.
    const plat::Vec3 dir = distance > 0.0f ? (b - a) * (1.0f / distance) : plat::Vec3{1.0f, 0.0f, 0.0f};
    auto* kiss = zr::EmitParticle<zr::VariableBillboardImageParticle>(*system);
    if (kiss == nullptr)
        return;
    const auto r = random_.NextValues<4>();
    kiss->position = a + dir * 0.2f;
    kiss->velocity = dir * kBlownKissSpeed;
    kiss->updateCallback = &zr::LinearParticleUpdate;
    kiss->width = kiss->height = 0.3f;
    kiss->colour = 0xffff3060u;
    kiss->texture = {0.75f, 0.25f, 1.0f, 0.5f};
    // It flies until it reaches the other.
    kiss->life = std::max(distance - 0.2f, 0.0f) / kBlownKissSpeed;
    kiss->flags |= zr::kParticleLifeCounts;
    plat::Vec3 axis{2.0f * r[0] - 1.0f, 2.0f * r[1] - 1.0f, 2.0f * r[2] - 1.0f};
    // A random axis close to zero length cannot be normalised, so a fixed diagonal replaces it.
    if (plat::Dot(axis, axis) < 0.001f)
        axis = {1.0f, 1.0f, 1.0f};
    axis = plat::Normalize(axis);
    kiss->startRotation = plat::RotationAxisQuaternion(axis, r[3] * 6.2831855f);
    // A quarter turn about the same axis; spinRate below is the reciprocal of that angle, 1 /
    // 1.5707963.
    kiss->spin = plat::RotationAxisQuaternion(axis, 2.0f * 0.7853981f);
    kiss->UpdateOrientation();
    kiss->age = 0.0f;
    kiss->spinRate = 0.6366198f;
}

void VondriEmotes::StartKissHearts(const Vector3& a, const Vector3& b)
{
    const zr::ParticleSystemHandle& system = systems_[kKissHearts];
    if (!zr::ParticlesEnabled() || !system)
        return;
    // Hearts left from an earlier kiss go first, so the new ones do not mix with them.
    system->DropParticles();
    const Vector3 centre = (a + b) * 0.5f;
    const Vector3 d = b - a;
    // Half the distance between the two plus 0.7, so the circle reaches past both: for villagers 1
    // apart the radius is 1.2.
    const float radius = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) * 0.5f + 0.7f;
    system->parameters = {centre.x, centre.y, centre.z, radius, 250.0f, 0.004f, 1.0f, 0.5f, 0.0f, 0.0f};
    system->emitCallback = &zr::EmoteParticleEmitter;
}

// Slows the viewed villager when time runs fast, counts down the blink and talk timers, then turns
// them into morph weights. The talk timer belongs to the caller and is changed in place.
void VondriEmotes::UpdateFace(float dt, float& talkTimer, float animationSpeed, bool sleeping)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const float k = objects != nullptr ? float(objects->GetStepCount()) * objects->GetStepScale() *
                                             objects->GetVillageTimeScale()
                                       : 0.0f;
    float f = 1.0f;
    // While the world runs fast for a sleeper, the viewed villager still moves at the
    // ordinary pace.
    if (objects != nullptr && objects->GetViewVondri().Get() == owner_ && k > 192.0f)
        f = 192.0f / k;
    AnimatedModel* body = FindComponent<AnimatedModel>(owner_, kDataBodyModel);
    if (body != nullptr && body->GetModel().GetResource() != nullptr)
        body->GetModel().Animation().speed = f * animationSpeed;
    blinkTimer -= f * dt;
    if (talkTimer > 0.0f)
        talkTimer -= f * dt;
    // The timer starts at zero, so the first update already draws an interval. Each one is at
    // least 384, far longer than the blink at its end.
    if (blinkTimer <= 0.0f)
        blinkTimer = 576.0f * random_.Next() + 384.0f;
    face = FaceWeights(Condition(owner_), sleeping, blinkTimer, talkTimer);
    if (MorphModel* morph = FindComponent<MorphModel>(owner_, kDataFaceModel))
    {
        std::vector<float>& weights = morph->GetModel().Morph().weights;
        // Stops at the shorter of the two lists, so a model with fewer morphs is not overrun and
        // extra morphs keep their weights.
        for (std::size_t i = 0; i < weights.size() && i < face.size(); ++i)
            weights[i] = face[i];
    }
}

// The height is added in the villager's own container before the point is carried out to the
// village.
void VondriEmotes::PositionEmoteIcons()
{
    const zr::ParticleSystemHandle& icons = systems_[kEmoteIcons];
    if (!icons || owner_ == nullptr)
        return;
    Vector3 above = owner_->position;
    above.z += kIconHeight;
    icons->position = ToRender(VillagePosition(*owner_, above));
    icons->velocity = ToRender(BodyVelocity(*owner_));
}

void VondriEmotes::Exhale(float dv, const Vector3& mouth, const Vector3& velocity, float speed)
{
    const zr::ParticleSystemHandle& system = systems_[kBreath];
    if (!system)
        return;
    breathAccumulator += dv * 100.0f * 1.5f;
    const int count = int(breathAccumulator);
    breathAccumulator -= float(count);
    float windSpeed = 0.0f, windDirection = 0.0f;
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    if (const auto* weather = FindComponent<OutdoorWeatherLink>(village.Get(), kDataOutdoorWeather))
    {
        windSpeed = weather->GetWindSpeed();
        windDirection = weather->GetWindDirection();
    }
    const Vector3 wind{std::cos(windDirection) * windSpeed * 0.05f,
                       std::sin(windDirection) * windSpeed * 0.05f, 0.0f};
    // Walking fast, the breath trails behind instead of hanging before the face.
    const Vector3 carried = speed > 0.25f ? velocity * 0.5f : Vector3{};
    for (int i = 0; i < count; ++i)
    {
        auto* puff = zr::EmitParticle<zr::BillboardImageParticle>(*system);
        // The count has already left the accumulator, so puffs that find no room are lost and not
        // made up later.
        if (puff == nullptr)
            return;
        const auto r = random_.NextValues<5>();
        const Vector3 drift =
            wind + carried + Vector3{(r[0] - 0.5f) * 0.1f, (r[1] - 0.5f) * 0.1f, r[2] * 0.1f + 0.05f};
        puff->position = ToRender(mouth);
        puff->velocity = ToRender(drift);
        puff->updateCallback = &zr::LinearParticleUpdate;
        puff->width = puff->height = 0.05f + r[3] * 0.05f;
        puff->sizeRate = 0.25f;
        puff->alpha = 0.5f;
        // From 0.5 at this rate the puff has faded out just as its life of 1 ends, so it does not
        // vanish abruptly.
        puff->alphaRate = -0.5f;
        puff->colour = Grey(235.0f + r[4] * 20.0f, 96.0f);
        puff->texture = {0.0f, 0.0f, 0.25f, 0.25f};
        puff->life = 1.0f;
        puff->flags |= zr::kParticleLifeCounts | zr::kParticleSizeIntegrated | zr::kParticleAlphaIntegrated;
    }
}

void VondriEmotes::EmitSleep(float dv, const Vector3& head)
{
    const zr::ParticleSystemHandle& system = systems_[kSleep];
    if (!system)
        return;
    const float due = dv + sleepAccumulator;
    const int count = int(due * 0.4f);
    sleepAccumulator = due - float(count) / 0.4f;
    for (int i = 0; i < count; ++i)
    {
        auto* z = zr::EmitParticle<zr::BillboardImageParticle>(*system);
        if (z == nullptr)
            return;
        const auto r = random_.NextValues<2>();
        z->position = ToRender(head);
        // Written directly in render axes, where y is the height, so the particle rises.
        z->velocity = {0.0f, 0.15f + r[0] * 0.15f, 0.0f};
        z->updateCallback = &zr::LinearParticleUpdate;
        z->width = z->height = 0.1f + r[1] * 0.1f;
        z->colour = 0xffffffffu;
        z->texture = {0.25f, 0.25f, 0.5f, 0.5f};
        z->life = 2.5f;
        z->flags |= zr::kParticleLifeCounts;
    }
}

void VondriEmotes::UpdateParticles(float dt, bool sleeping)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const float stepScale = objects != nullptr ? objects->GetStepScale() : 0.0f;
    // Returning here on a zero step scale also keeps the division below from dividing by zero.
    if (stepScale == 0.0f || owner_ == nullptr)
        return;
    const float dv = dt / (192.0f * stepScale);
    // The breath and sleep timers stand still while nobody looks, and the head pose is not worked
    // out at all.
    if (!WasOnScreen())
    {
        // Nobody sees it: what would be shown is dropped rather than kept for later.
        if (systems_[kKissHearts])
            systems_[kKissHearts]->UpdateParticles(dt);
        for (const zr::ParticleSystemHandle& system : systems_)
            zr::DropParticles(system);
        // Without its parameters a bubble begun out of sight does not carry on when the villager
        // comes into view.
        if (systems_[kEmoteIcons])
            systems_[kEmoteIcons]->parameters.clear();
        return;
    }
    const HeadPose head = HeadOf(*owner_);
    const Vector3 velocity = BodyVelocity(*owner_);
    const float speed =
        std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    const bool outdoors = owner_->container != nullptr && owner_->container->GetType() == kTypeVillage;
    if (outdoors && !sleeping)
    {
        breathTimer -= dv;
        if (breathTimer > 0.0f)
            Exhale(dv, head.position + head.axis * 0.45f, velocity, speed);
        // After the random start the cycle lasts 2.1 units: breath for 0.6, then a pause of 1.5.
        if (breathTimer <= -1.5f)
            breathTimer = 0.6f;
    }
    if (sleeping)
    {
        sleepTimer -= dv;
        if (sleepTimer > 0.0f)
            EmitSleep(dv, head.position);
        // Sleep particles come for 2 units and pause for 1.
        if (sleepTimer <= -1.0f)
            sleepTimer = 2.0f;
    }
    PositionEmoteIcons();
}

} // namespace VQ::OBJ
