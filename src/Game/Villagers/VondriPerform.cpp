/*
 * Carries out actions that move a villager by hand, such as walking through an igloo door or
 * getting in and out of bed, and pays the morning reward. A moving action starts with BeginMoving,
 * which saves the pose and switches physics off, and runs through repeated Update calls that raise
 * progress from 0 to 1 and return true when done. Each way out goes through EndMoving, which hands
 * the body back to physics. Positions are relative to the villager's container, so they change
 * frame when it passes from the village grid to the igloo's or into a bed's inventory.
 */
#include "Game/Villagers/VondriPerform.h"

#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/MovementGrid.h"
#include "Platform/System/Random.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

constexpr float kPi = 3.1415927f;

// For a unit quaternion this is the inverse, the same turn backwards.
Quaternion Conjugate(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// Reverses ToRotationVector: the vector is the axis times half the angle, so (0, 0, pi / 2) gives
// (0, 0, 1, 0), a half turn about z. Very short vectors skip the division by their length, as
// sin(l) / l and cos(l) are both practically 1 there.
Quaternion FromRotationVector(const Vector3& v)
{
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    if (l2 <= 1e-5f)
        return {v.x, v.y, v.z, 1.0f};
    const float l = std::sqrt(l2);
    const float s = std::sin(l) / l;
    return {v.x * s, v.y * s, v.z * s, std::cos(l)};
}

// Half the rotation angle times the axis.
Vector3 ToRotationVector(const Quaternion& q)
{
    // Rounding can push w slightly past 1, where acos has no result. A w of 1 or -1 means no turn
    // at all, so the zero vector is right for both.
    if (std::fabs(q.w) >= 1.0f)
        return {};
    const float half = std::acos(q.w);
    const float s = std::sin(half);
    if (s < 1e-5f)
        return {};
    return {q.x / s * half, q.y / s * half, q.z / s * half};
}

bool Carrying(const Object& v)
{
    const Inventory* hands = FindComponent<Inventory>(&v, kDataVillagerInventory);
    return hands != nullptr && hands->GetCount() > 0;
}

// An empty-handed villager walks with animation 11, one with anything in its hands with the
// carrying walk.
void PlayWalk(Object& v)
{
    if (VondriController* c = ControllerOf(&v))
        c->PlayAnimationAtSpeed(Carrying(v) ? int(kAnimWalkCarrying) : 11, 0.0f, 0.25f, 1.25f);
}

MovementGrid* GridOf(const Object* area)
{
    return FindComponent<MovementGrid>(area, kDataMovementGrid);
}

// Without a grid there is no ground to snap to, and the point comes back unchanged.
Vector3 Snapped(const Object* area, Vector3 p)
{
    if (const MovementGrid* grid = GridOf(area))
        grid->SnapToGround(p);
    return p;
}

Vector3 Lerp(const Vector3& a, const Vector3& b, float t)
{
    return a + (b - a) * t;
}

void StartCircleTransition(const Object& v)
{
    // The full-screen transition is drawn by the display; without it there is nothing to start.
    (void)v;
}

// An item that is missing or has no level counts as level 0.
unsigned ItemLevel(const Object* item)
{
    const auto* level = item != nullptr ? item->GetDataAs<unsigned>(kDataTableRow) : nullptr;
    return level != nullptr ? *level : 0u;
}

} // namespace

// Turns by a fraction of the way, 0 giving q and 1 the target. The difference r is taken in q's
// own axes, shortened as a rotation vector and applied to q again: for a target 90 degrees away
// about z, a fraction of 0.5 turns by 45 degrees.
Quaternion TurnToward(const Quaternion& q, const Quaternion& target, float fraction)
{
    Quaternion t = target;
    // A quaternion and its negative are the same rotation. Flipping the sign when the dot product
    // is negative makes the turn go the short way round.
    if (q.x * t.x + q.y * t.y + q.z * t.z + q.w * t.w < 0.0f)
        t = {-t.x, -t.y, -t.z, -t.w};
    const Quaternion r = Multiply(Conjugate(q), t);
    const Vector3 v = ToRotationVector(r) * fraction;
    return Multiply(q, FromRotationVector(v));
}

// Doubles the half-angle vector to the full angle, adds half a turn about z and halves it again. A
// heading of 90 degrees becomes 270, and no turn at all becomes (0, 0, 1, 0). The sum is an exact
// half turn for rotations about z, as for a body standing upright.
Quaternion TurnedAround(const Quaternion& q)
{
    Vector3 v = ToRotationVector(q) * 2.0f;
    v.z += kPi;
    return FromRotationVector(v * 0.5f);
}

// The saved pose is what the later updates interpolate from. Physics is switched off so that it
// does not move the body while the action places it by hand.
void VondriMovingPerform::BeginMoving()
{
    progress = 0.0f;
    startPosition = owner->position;
    startOrientation = owner->orientation;
    if (PhysicsLink* body = FindComponent<PhysicsLink>(owner, kDataPhysics))
        body->SetActive(false);
}

void VondriMovingPerform::EndMoving()
{
    if (VondriController* c = ControllerOf(owner))
        c->Stop();
    ResumePhysics(*owner);
}

void VondriMovingPerform::MoveTo(Vector3 position, const Quaternion& orientation)
{
    PlaceBodyByHand(*owner, position, orientation);
}

// The footprint leaves the grid while the body still has its old pose and returns once it has the
// new one, so the grid's record moves along with the body. A container without a grid just gets
// the new pose.
void PlaceBodyByHand(Object& villager, const Vector3& position, const Quaternion& orientation)
{
    MovementGrid* grid = GridOf(villager.container);
    const ObjectHandle self(&villager);
    if (grid != nullptr)
        grid->RemoveFootprint(self);
    villager.position = position;
    villager.orientation = orientation;
    if (grid != nullptr)
        grid->AddFootprint(self);
}

void ResumePhysics(Object& villager)
{
    if (PhysicsLink* body = FindComponent<PhysicsLink>(&villager, kDataPhysics))
    {
        // Asked before the body is switched on, because Reset is meant only for a body that was
        // off; one already running is left undisturbed.
        const bool wasInactive = !body->IsActive();
        body->SetActive(true);
        if (wasInactive)
            body->Reset();
    }
}

bool FinishWithCooldown(const VondriPerform& perform, float cooldown)
{
    if (perform.progress < 1.0f)
        return false;
    // Keeps the longer of the two cooldowns: 5 remaining and 3 asked for leaves 5.
    if (VondriController* c = ControllerOf(perform.owner))
        c->actionCooldown = std::max(c->actionCooldown, cooldown);
    return true;
}

void VondriPerformWait::FaceTarget(const ObjectHandle& target)
{
    VondriController* c = ControllerOf(owner);
    // The target must itself have a controller, so the villager turns only to other villagers and
    // not to objects. A sleeper is not turned.
    if (c != nullptr && ControllerOf(target.Get()) != nullptr && c->stateIndex != kStateSleeping)
        c->FaceObject(*target.Get());
}

void VondriPerformWait::Begin(ObjectHandle target)
{
    progress = 0.0f;
    if (VondriController* c = ControllerOf(owner))
        c->Stop();
    FaceTarget(target);
}

// Faces the target on each update, so the waiting villager follows one that moves about. At
// kDuration of summed dt the progress reaches 1 and the cooldown is set.
bool VondriPerformWait::Update(float dt, ObjectHandle target)
{
    progress += dt * (1.0f / kDuration);
    FaceTarget(target);
    return FinishWithCooldown(*this, kCooldown);
}

namespace
{
// Only villagers count here; a doorway overlapped by something else is not treated as held.
bool HeldByAVillager(Object& villager, MovementGrid& grid, const Vector3& spot)
{
    const ObjectHandle holder = grid.FindOverlappingObject(villager, spot);
    return holder && holder->GetType() == kTypeVondri;
}
} // namespace

// Looks for a place beside the door when another villager stands in it. The places lie across the
// exit direction, one body width to either side, then two. For a villager 0.8 wide and a direction
// of (0, 1), x shifts by -0.88, 0.88, -1.76 and 1.76. If none will do, the answer is the door
// itself.
Vector3 SpotOutsideDoor(Object& villager, MovementGrid* grid, const Vector3& door, const Vector3& direction)
{
    if (grid == nullptr || !HeldByAVillager(villager, *grid, door))
        return door;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y);
    // Written as a negation so that a NaN length is caught as well as zero; either would spoil the
    // division below.
    if (!(length > 0.0f) || !std::isfinite(length))
        return door;
    const Vector3 across{-direction.y / length, direction.x / length, 0.0f};
    const float width = std::max(villager.bounds.max.x - villager.bounds.min.x,
                                 villager.bounds.max.y - villager.bounds.min.y) *
                        1.1f;
    // The lowest and highest bounds over both axes serve for x and y alike, which keeps the margin
    // to the grid's edge on the cautious side.
    const float low = std::min(villager.bounds.min.x, villager.bounds.min.y);
    const float high = std::max(villager.bounds.max.x, villager.bounds.max.y);
    for (const float step : {1.0f, -1.0f, 2.0f, -2.0f})
    {
        const Vector3 spot = door + across * (width * step);
        if (spot.x + low < 0.0f || spot.y + low < 0.0f || spot.x + high > grid->GetSize() ||
            spot.y + high > grid->GetSize())
            continue;
        // Stricter than the test at the door: a place to the side must be free of any object, not
        // just of villagers.
        if (!grid->FindOverlappingObject(villager, {spot.x, spot.y, door.z}))
            return {spot.x, spot.y, door.z};
    }
    return door;
}

// Keeps the chosen spot from one update to the next, so the walk has a steady goal. It is chosen
// again only when a villager has come to stand on it.
Vector3 DoorwayExit::Spot(Object& villager, MovementGrid* grid, const Vector3& door, const Vector3& direction)
{
    if (chosen_ && grid != nullptr && HeldByAVillager(villager, *grid, spot_))
        chosen_ = false;
    if (!chosen_)
        spot_ = SpotOutsideDoor(villager, grid, door, direction);
    chosen_ = true;
    return spot_;
}

// Takes the villager off its old grid before placing it on the igloo's, just inside the interior
// entrance. The occupant count raised here is lowered by MoveOutOfIgloo, so each entry needs its
// matching exit.
void MoveIntoIgloo(Object& villager, Object& igloo)
{
    const ObjectHandle self(&villager);
    if (GridLink* from = FindComponent<GridLink>(villager.container, kDataMovementGrid))
        from->RemoveObject(self);
    const Entrance* in = FindEntrance(&igloo, kDataInteriorEntrance);
    if (GridLink* to = FindComponent<GridLink>(&igloo, kDataMovementGrid))
        to->PlaceObject(self, in != nullptr ? in->offset : Vector3{},
                        in != nullptr ? in->orientation : Quaternion{});
    if (IglooDescription* d = FindComponent<IglooDescription>(&igloo, kDataIglooDescription))
        ++d->occupants;
}

void MoveOutOfIgloo(Object& villager)
{
    Object* igloo = villager.container;
    if (igloo == nullptr || igloo->container == nullptr)
        return;
    const Entrance* e = FindEntrance(igloo, kDataOutsideEntrance);
    // The entrance direction points into the igloo, so this is the point behind the door where the
    // second half of the walk out begins. The orientation faces inwards too and is turned around
    // for leaving.
    const Vector3 at = igloo->position + (e != nullptr ? e->offset + e->direction : Vector3{});
    const Quaternion facing = TurnedAround(e != nullptr ? e->orientation : Quaternion{});
    const ObjectHandle self(&villager);
    // The village, like the igloo, is reached through the containers, so it is read before the
    // villager is taken off the igloo's grid.
    Object* village = igloo->container;
    if (GridLink* from = FindComponent<GridLink>(igloo, kDataMovementGrid))
        from->RemoveObject(self);
    if (GridLink* to = FindComponent<GridLink>(village, kDataMovementGrid))
        to->PlaceObject(self, at, facing);
    if (IglooDescription* d = FindComponent<IglooDescription>(igloo, kDataIglooDescription))
        --d->occupants;
}

// Approaches the door first, if need be, then spends half the progress walking in from the village
// and half walking on from the interior entrance. MoveIntoIgloo lies between the halves and runs
// once, as progress never falls back below 0.5.
bool VondriPerformEnterIgloo::Update(float dt, ObjectHandle target)
{
    Object* igloo = target.Get();
    if (igloo == nullptr)
    {
        EndMoving();
        return true;
    }
    PlayWalk(*owner);
    if (progress < 0.5f)
    {
        const Entrance* e = FindEntrance(igloo, kDataOutsideEntrance);
        const Vector3 door = igloo->position + (e != nullptr ? e->offset : Vector3{});
        const Vector3 inside = door + (e != nullptr ? e->direction : Vector3{});
        const Quaternion facing = e != nullptr ? e->orientation : Quaternion{};
        const float dx = door.x - owner->position.x;
        const float dy = door.y - owner->position.y;
        const float d2 = dx * dx + dy * dy;
        // Further than 0.1 from the door the villager just walks towards it, by 0.025 per unit of
        // dt, and progress stays at zero. A dt of 20 moves it by 0.5, or onto the door if that is
        // nearer.
        if (progress == 0.0f && d2 > 0.010000001f)
        {
            const float step = dt * 0.025f;
            const float d = std::sqrt(d2);
            Vector3 next = d <= step ? door : owner->position + Vector3{dx / d * step, dy / d * step, 0.0f};
            MoveTo(Snapped(owner->container, next), owner->orientation);
            // The start pose moves along with the approach, so the walk in begins where the
            // approach ends instead of jumping back.
            startPosition = owner->position;
            startOrientation = owner->orientation;
            return false;
        }
        if (progress == 0.0f)
            StartCircleTransition(*owner);
        const float t = 2.0f * progress;
        MoveTo(Snapped(owner->container, Lerp(startPosition, inside, t)),
               TurnToward(startOrientation, facing, std::min(1.0f, 2.0f * t)));
        progress += dt * (1.0f / kDuration);
        if (progress < 0.5f)
            return false;
        // From here the same update goes on into the second half, so the villager gets its indoor
        // pose in the call that moves it inside.
        MoveIntoIgloo(*owner, *igloo);
    }
    const Entrance* ie = FindEntrance(igloo, kDataInteriorEntrance);
    const float u = (progress - 0.5f) * 2.0f;
    // Inside, the igloo is the container, so its position in the village is not added any more.
    if (ie != nullptr)
        MoveTo(Snapped(owner->container, ie->offset + ie->direction * u), ie->orientation);
    progress += dt * (1.0f / kDuration);
    if (progress < 1.0f)
        return false;
    EndMoving();
    return true;
}

void VondriPerformExitIgloo::Begin(ObjectHandle)
{
    BeginMoving();
    out_.Reset();
    StartCircleTransition(*owner);
}

// Has to come after Begin, which sets progress back to zero. With a place 0.25 along, progress
// becomes 0.5 + 0.5 * 0.75 = 0.875, and Update then finds u = 0.75 and the same place. Starting
// past the half also skips the indoor walk and the move between grids. Away from the doorway,
// progress stays as it is.
void VondriPerformExitIgloo::ResumeInDoorway(const Object& igloo)
{
    // The walk out's second half puts the villager at door + direction * (1 - u).
    DoorwayPlace place;
    if (PlaceInDoorway(igloo, owner->position, &place))
        progress = 0.5f + 0.5f * (1.0f - std::clamp(place.along, 0.0f, 1.0f));
}

// The target is the exit object inside the igloo, and the igloo is its container. The first half
// walks to the interior entrance while turning around; the second walks out in the village.
bool VondriPerformExitIgloo::Update(float dt, ObjectHandle target)
{
    Object* exit = target.Get();
    Object* igloo = exit != nullptr ? exit->container : nullptr;
    if (igloo == nullptr || igloo->GetType() != kTypeIgloo)
    {
        EndMoving();
        return true;
    }
    PlayWalk(*owner);
    if (progress < 0.5f)
    {
        const float t = 2.0f * progress;
        const Entrance* ie = FindEntrance(igloo, kDataInteriorEntrance);
        const Vector3 to = ie != nullptr ? ie->offset : owner->position;
        const Quaternion facing = TurnedAround(ie != nullptr ? ie->orientation : Quaternion{});
        MoveTo(Snapped(owner->container, Lerp(startPosition, to, t)),
               TurnToward(startOrientation, facing, t));
        progress += dt * (1.0f / kDuration);
        if (progress < 0.5f)
            return false;
        // Only a villager still inside is moved, so the occupant count is not lowered twice.
        if (owner->container == igloo)
            MoveOutOfIgloo(*owner);
    }
    const Object* village = igloo->container;
    if (owner->container == village && village != nullptr)
    {
        const float u = (progress - 0.5f) * 2.0f;
        const Entrance* e = FindEntrance(igloo, kDataOutsideEntrance);
        const Vector3 door = igloo->position + (e != nullptr ? e->offset : Vector3{});
        const Vector3 direction = e != nullptr ? e->direction : Vector3{};
        const Vector3 spot =
            out_.Spot(*owner, FindComponent<MovementGrid>(village, kDataMovementGrid), door, direction);
        // Runs from door + direction at u = 0 to the chosen spot at u = 1. With the door free, the
        // spot is the door and the path is straight; otherwise it slants gradually to the side.
        const Vector3 out = spot + (door + direction - spot) * (1.0f - u);
        MoveTo(Snapped(village, out), TurnedAround(e != nullptr ? e->orientation : Quaternion{}));
    }
    progress += dt * (1.0f / kDuration);
    if (progress < 1.0f)
        return false;
    EndMoving();
    return true;
}

// The first third walks to the bedside, the rest plays the lying down at that point. Only at the
// end does the villager leave the floor's grid for the bed's inventory.
bool VondriPerformGetIntoBed::Update(float dt, ObjectHandle target)
{
    Object* bed = target.Get();
    VondriController* c = ControllerOf(owner);
    if (bed == nullptr || c == nullptr)
    {
        EndMoving();
        return true;
    }
    const Entrance* e = FindEntrance(bed, kDataOutsideEntrance);
    const Vector3 point = bed->position + (e != nullptr ? e->offset : Vector3{});
    const Quaternion facing = e != nullptr ? e->orientation : Quaternion{};
    if (progress < 0.33333334f)
    {
        // A villager already in this bed has nothing left to do, and walking would place it with
        // floor coordinates inside the bed.
        if (owner->container == bed)
        {
            EndMoving();
            return true;
        }
        const float t = progress * 3.0f;
        MoveTo(Lerp(startPosition, point, t), TurnToward(startOrientation, facing, t));
        const float dx = point.x - owner->position.x;
        const float dy = point.y - owner->position.y;
        // Measured after the move: while more than 0.1 remains the villager walks, closer than
        // that it already changes to animation 8.
        if (dx * dx + dy * dy >= 0.010000001f)
            c->PlayAnimationAtSpeed(11, 0.0f, 0.25f, 1.25f);
        else
            c->PlayAnimationAtSpeed(8, 0.0f, 0.25f, 1.0f);
        progress += dt * (1.0f / kDuration);
        return false;
    }
    MoveTo(point, facing);
    progress += dt * (1.0f / kDuration);
    c->PlayAnimationAtSpeed(17, 0.0f, 0.75f, 1.0f);
    if (progress < 1.0f)
        return false;
    // Into the bed's inventory, asleep there.
    const ObjectHandle self(owner);
    Inventory* bedding = FindComponent<Inventory>(bed, kDataFurnitureInventory);
    if (bedding != nullptr)
    {
        if (GridLink* from = FindComponent<GridLink>(owner->container, kDataMovementGrid))
            from->RemoveObject(self);
        // The place is stored as a plain offset from the bed. HeadOf in the emotes relies on this
        // when it adds the bed's position back.
        bedding->AddItem(self, owner->orientation, owner->position - bed->position);
    }
    c->RequestState(kStateSleeping);
    EndMoving();
    return true;
}

// The reward is paid here and not in Update, so it comes once per rising.
void VondriPerformGetOutOfBed::Begin(ObjectHandle)
{
    BeginMoving();
    MorningReward(*owner);
}

bool VondriPerformGetOutOfBed::Update(float dt, ObjectHandle)
{
    VondriController* c = ControllerOf(owner);
    if (c != nullptr)
        c->PlayAnimationAtSpeed(16, 0.0f, 0.75f, 1.0f);
    progress += dt * (1.0f / kDuration);
    if (progress < 1.0f)
        return false;
    Object* bed = owner->container;
    Object* igloo = bed != nullptr ? bed->container : nullptr;
    Inventory* bedding = FindComponent<Inventory>(bed, kDataFurnitureInventory);
    GridLink* floor = FindComponent<GridLink>(igloo, kDataMovementGrid);
    // Both sides are needed for the move. If either is missing the villager stays where it is, yet
    // the action still ends.
    if (bedding != nullptr && floor != nullptr)
    {
        const Entrance* e = FindEntrance(bed, kDataOutsideEntrance);
        Quaternion facing = e != nullptr ? Conjugate(e->orientation) : Quaternion{};
        const float n =
            std::sqrt(facing.x * facing.x + facing.y * facing.y + facing.z * facing.z + facing.w * facing.w);
        // Brings the quaternion to unit length; one of length zero is left alone, as it cannot be
        // divided.
        if (n > 0.0f)
            facing = {facing.x / n, facing.y / n, facing.z / n, facing.w / n};
        const ObjectHandle self(owner);
        bedding->RemoveItem(self);
        floor->PlaceObject(self, bed->position + (e != nullptr ? e->offset : Vector3{}), facing);
        if (c != nullptr)
        {
            c->Stop();
            // The standing state and the path finder each keep a heading of their own. Both get
            // the new one, so neither starts from the heading the villager had in bed.
            c->standing.facingTarget = facing;
            if (PathFinderLink* path = c->GetPathFinder())
                path->SyncHeading(facing);
        }
    }
    if (BodyModelLink* body = FindComponent<BodyModelLink>(owner, kDataBodyModel))
        body->PlayAnimation(8, 0.0f, 0.0f, 1.0f);
    if (c != nullptr)
        c->animationSpeed = 1.0f;
    EndMoving();
    return true;
}

// The number of lovers, n, is the level on offer. The suit and the furniture below that level are
// candidates, and one of them is queued at level n. With two lovers, a suit of level 0 can be
// replaced by one of level 2.
void MorningReward(Object& villager)
{
    VondriController* c = ControllerOf(&villager);
    if (c == nullptr)
        return;
    const int n = int(c->lovers.size());
    const IglooDescription* home = FindComponent<IglooDescription>(c->home, kDataIglooDescription);
    const Clothing* suit = FindComponent<Clothing>(&villager, kDataClothing);
    // Slot 3 names nothing and is always passed over.
    const Object* furniture[5] = {nullptr, home != nullptr ? home->bed : nullptr,
                                  home != nullptr ? home->fireplace : nullptr, nullptr,
                                  home != nullptr ? home->shelf : nullptr};
    const char* names[5] = {"suit", "bed", "fireplace", "", "item shelf"};
    const int types[5] = {kRewardSuit, kRewardBed, kRewardFireplace, -1, kRewardShelf};
    bool below[5] = {};
    int count = 0;
    for (int w : {0, 1, 2, 4})
    {
        int level = 0;
        if (w == 0)
        {
            // A villager without a suit is given level n, which is not below n, so no suit is
            // offered.
            level = suit != nullptr ? suit->GetLevel() : n;
        }
        else if (furniture[w] != nullptr)
        {
            level = int(ItemLevel(furniture[w]));
        }
        else
        {
            if (n > 0)
                QF::LogLine(QF::kLogObject, QF::kLogWarning)
                    << "No morning reward for the " << names[w] << ": the villager's home has none.";
            continue;
        }
        below[w] = level < n;
        count += below[w] ? 1 : 0;
    }
    if (count == 0)
        return;
    // A level past the table, or a villager without a home, gets nothing, and the lovers are still
    // cleared so the refusal does not repeat the next morning.
    if (n >= kRewardLevelCount || home == nullptr)
    {
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << "A morning reward of level " << n << " is refused: reward levels run from 0 to 4.";
        c->lovers.clear();
        return;
    }
    // The search starts at slot s and takes the first candidate from there. With only the suit (0)
    // and the shelf (4) below the level, count is 2: s = 0 takes the suit, s = 1 passes slots 1 to
    // 3 and takes the shelf. Five steps visit each slot, and count is above zero, so one is found.
    const int s = plat::Rand() % count;
    for (int i = 0; i < 5; ++i)
    {
        const int w = (s + i) % 5;
        if (w == 3 || !below[w])
            continue;
        if (IglooLink* link = FindComponent<IglooLink>(c->home, kDataIglooDescription))
            link->QueueReward(types[w], n);
        break;
    }
    // Spent lovers do not count towards the next morning.
    c->lovers.clear();
}

} // namespace VQ::OBJ
