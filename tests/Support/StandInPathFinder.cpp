/*
 * Steers by the flat offset from the owner to its destination, which serves as both heading and
 * arrival test. Update ignores the destination: it moves the owner by the velocity found on its
 * body. The step goes through the movement grid when the container has one.
 */
#include "Support/StandInPathFinder.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/World/MovementGrid.h"
#include "Support/StandIns.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

Data* CreateStandInPathFinder(Object* owner)
{
    return new StandInPathFinder(owner);
}

} // namespace

void InstallStandInPathFinder()
{
    SetDataKindCreator(kDataPathFinder, &CreateStandInPathFinder);
}

void StandInPathFinder::SetDestination(const Vector3& destination)
{
    destination_ = destination;
    hasDestination_ = true;
}

Vector3 StandInPathFinder::GetTargetOffset() const
{
    if (!hasDestination_ || owner_ == nullptr)
        return {};
    return {destination_.x - owner_->position.x, destination_.y - owner_->position.y, 0.0f};
}

bool StandInPathFinder::HasArrived() const
{
    // Without a destination the offset is zero, so an idle walker counts as arrived.
    const Vector3 o = GetTargetOffset();
    return o.x * o.x + o.y * o.y < kArrivedDistance * kArrivedDistance;
}

Vector3 StandInPathFinder::GetHeading() const
{
    return GetTargetOffset();
}

void StandInPathFinder::Update(float)
{
    if (owner_ == nullptr || owner_->container == nullptr)
        return;
    auto* body = FindComponent<StandInPhysics>(owner_, kDataPhysics);
    if (body == nullptr || !body->active)
        return;
    // The velocity is a distance per call, not scaled by time, and is cleared so that one push
    // moves the owner once: (0.1, 0, 0) carries it 0.1 along x.
    const Vector3 step = body->velocity;
    body->velocity = {};
    body->startPosition = owner_->position;
    if (step.x == 0.0f && step.y == 0.0f)
        return;
    Vector3 next = owner_->position + step;
    if (!std::isfinite(next.x) || !std::isfinite(next.y))
        return;
    MovementGrid* grid = FindComponent<MovementGrid>(owner_->container, kDataMovementGrid);
    if (grid == nullptr)
    {
        owner_->position = next;
        return;
    }
    const ObjectHandle self(owner_);
    // The footprint comes off before the position changes and goes back on at the clamped,
    // grounded spot.
    grid->RemoveFootprint(self);
    next = grid->ClampToGrid(next);
    grid->SnapToGround(next);
    owner_->position = next;
    grid->AddFootprint(self);
}

} // namespace VQ::OBJ
