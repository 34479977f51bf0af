/*
 * Runs the performs in which one villager walks up to another and touches it. Begin works out
 * where to stand, sends the path finder there and lets ApplyActionEffects decide whether the
 * target accepts. That answer, kept in accepted, governs the rest: only then does Update place the
 * body by hand, and only then has Cancel physics to resume. Progress runs from 0 to 1 either way,
 * so a refused contact lasts as long as an accepted one.
 */
#include "Game/Villagers/ContactPerforms.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriController.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

// The values are the action, the gesture both villagers play, the actor's sound, and whether
// hearts are shared.
constexpr ContactKind kHug{kActionHug, 21, 69, false};
constexpr ContactKind kKiss{kActionKiss, 20, 78, false};
constexpr ContactKind kVondriKiss{kActionVondriKiss, 22, 24, true};

// Swaps y and z, so (1, 2, 3) becomes (1, 3, 2); the kiss hearts take their positions in this
// order.
Vector3 RenderAxes(const Vector3& v)
{
    return {v.x, v.z, v.y};
}

// Each of the two holds the other's heart, and nobody else holds either.
void ShareHearts(Object& actor, Object& target)
{
    VondriController* a = ControllerOf(&actor);
    VondriController* t = ControllerOf(&target);
    if (a == nullptr || t == nullptr)
        return;
    // The sweep covers every villager slot, the two themselves included, so it has to finish
    // before the hearts are added below; the other way round it would take them away again.
    if (const ObjectMgr* objects = ObjectMgr::Instance())
        for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
            if (VondriController* v = ControllerOf(objects->GetVillager(slot).Get()))
            {
                v->RemoveLover(t->index);
                v->RemoveLover(a->index);
            }
    a->AddLover(t->index);
    t->AddLover(a->index);
}

} // namespace

Quaternion TurnTowardDirection(const Quaternion& current, float dx, float dy, float share)
{
    // A direction shorter than 0.001 on both axes cannot be normalised, so +x stands in for it.
    float nx = 1.0f, ny = 0.0f;
    if (std::fabs(dx) >= 0.001f || std::fabs(dy) >= 0.001f)
    {
        const float l = std::sqrt(dx * dx + dy * dy);
        nx = dx / l;
        ny = dy / l;
    }
    // The model faces its local -y: the turn by theta about z with cos theta = -ny and
    // sin theta = nx brings its face round to (nx, ny).
    const float half = std::atan2(nx, -ny) * 0.5f;
    // Facing (1, 0) gives a turn of 90 degrees, a half angle of 45, and so z and w of about 0.707
    // each.
    const Quaternion desired{0.0f, 0.0f, std::sin(half), std::cos(half)};
    return TurnToward(current, desired, share);
}

VondriPerformHug::VondriPerformHug(Object* owner) : VondriContactPerform(owner, kHug) {}
VondriPerformKiss::VondriPerformKiss(Object* owner) : VondriContactPerform(owner, kKiss) {}
VondriPerformVondriKiss::VondriPerformVondriKiss(Object* owner) : VondriContactPerform(owner, kVondriKiss) {}

void VondriContactPerform::Begin(ObjectHandle target)
{
    progress = 0.0f;
    accepted = false;
    startPosition = owner->position;
    approachPoint = owner->position;
    Object* other = target.Get();
    if (other == nullptr)
        return;
    // The stand-off is measured back from the target along the line between them. At distance 2
    // the factor is 0.8 / 2 = 0.4, which leaves 0.8 to go; at distance 0.4 it is 2, and the point
    // lies 0.4 behind the actor, which then backs away.
    const Vector3 d = other->position - owner->position;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Two bodies never stand in one place; should they, the actor stays where it is rather
    // than divide by nothing.
    if (distance > 0.0f)
        approachPoint = other->position - d * (kStandOff / distance);
    // The destination is set before the answer is known, so a refused actor walks there as well.
    VondriController* c = ControllerOf(owner);
    if (c != nullptr)
        if (PathFinderLink* path = c->GetPathFinder())
            path->SetDestination(approachPoint);
    accepted = ApplyActionEffects(kind_.action, *owner, *other);
    if (!accepted)
        return;
    if (kind_.sharesHearts)
        ShareHearts(*owner, *other);
    // With the body active, the physics step would compete with the positions Update sets.
    // Update's end and Cancel both undo this.
    if (PhysicsLink* body = FindComponent<PhysicsLink>(owner, kDataPhysics))
        body->SetActive(false);
    PlayGesture(*owner, kind_.gesture);
    PlayGesture(*other, kind_.gesture);
    VondriController* t = ControllerOf(other);
    // Only a target with no perform of its own is made to wait; a busy one keeps what it is doing.
    if (t != nullptr && t->currentPerform == kPerformIndexNone)
        t->SetPerform(kPerformIndexWait, ObjectHandle(owner));
    if (kind_.sharesHearts && c != nullptr)
        c->emotes.StartKissHearts(RenderAxes(owner->position), RenderAxes(other->position));
}

bool VondriContactPerform::Update(float dt, ObjectHandle target)
{
    const float before = progress;
    progress += dt * (1.0f / kDuration);
    const Object* other = target.Get();
    if (accepted)
    {
        if (CrossesThreshold(before, progress, kVoiceAt) && IsAudible(*owner))
            Voice(*owner, kind_.sound);
        // The glide takes the first half of the perform: at progress 0.25 the actor is half way,
        // and from 0.5 on it stands at the approach point.
        const Vector3 position = progress < 0.5f
                                     ? startPosition + (approachPoint - startPosition) * (2.0f * progress)
                                     : approachPoint;
        // Should the target vanish, the actor keeps its present orientation and the perform still
        // runs to its end.
        Quaternion orientation = owner->orientation;
        if (other != nullptr)
            orientation = TurnTowardDirection(owner->orientation, other->position.x - owner->position.x,
                                              other->position.y - owner->position.y, kTurnShare);
        PlaceBodyByHand(*owner, position, orientation);
    }
    if (progress < 1.0f)
        return false;
    ResumePhysics(*owner);
    return FinishWithCooldown(*this, kSocialCooldown);
}

void VondriContactPerform::Cancel()
{
    // A refused contact never took the body out of physics, so there is nothing to give back.
    if (accepted)
        ResumePhysics(*owner);
}

VondriPerform* SocialPerformSet::At(int perform)
{
    switch (perform)
    {
    case kPerformIndexGossip:
        return &gossip;
    case kPerformIndexWave:
        return &wave;
    case kPerformIndexShove:
        return &shove;
    case kPerformIndexBlowKiss:
        return &blowKiss;
    case kPerformIndexHug:
        return &hug;
    case kPerformIndexKiss:
        return &kiss;
    case kPerformIndexVondriKiss:
        return &vondriKiss;
    default:
        return nullptr;
    }
}

} // namespace VQ::OBJ
