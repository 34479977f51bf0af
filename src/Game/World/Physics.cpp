/*
 * Carries a body through a step, from a stored start state to a time t. Integrate works out
 * position and velocity from StartPosition, StartVelocity and StepTime without changing the body.
 * Advance first refreshes the start position and velocity from the present ones and then writes
 * the result back; Rewind returns to them. PositionAt runs the same integration and moves nothing.
 * Advance and Rewind take the footprint off the grid before they touch the position and put it
 * back after.
 */
#include "Game/World/Physics.h"

#include "Foundation/Log.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"
#include "Game/World/MovementGrid.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

float LengthSquared(const Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

bool WriteVector(plat::File& file, const Vector3& v)
{
    return WriteF32(file, v.x) && WriteF32(file, v.y) && WriteF32(file, v.z);
}

bool ReadVector(plat::File& file, Vector3& v)
{
    return ReadF32(file, v.x) && ReadF32(file, v.y) && ReadF32(file, v.z);
}

} // namespace

float Snapped(float value)
{
    // Both bounds are exclusive, and a value that is no number fails both comparisons and comes
    // back unchanged.
    return value > -Physics::kZeroSnap && value < Physics::kZeroSnap ? 0.0f : value;
}

Vector3 Snapped(const Vector3& v)
{
    return {Snapped(v.x), Snapped(v.y), Snapped(v.z)};
}

Physics::Physics(Object* owner) : owner_(owner) {}

void Physics::Update(float)
{
    LogShouldNeverGetCalled("VQ::OBJ::Physics", "Update");
}

void Physics::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::Physics", "Draw");
}

void Physics::Reset()
{
    // Mass, StepTime and Active survive a reset; without an owner the two start positions do too.
    StartVelocity = Velocity = AppliedForce = ExtraForce = Impulse = MeasuredVelocity = {};
    if (owner_ != nullptr)
        StartPosition = StepStartPosition = owner_->position;
}

void Physics::SetMass(float mass)
{
    // Written as a negated comparison so that a mass that is no number is refused as well.
    if (!(mass > 0.0f) || !std::isfinite(mass))
        return;
    Mass = mass;
    InverseMass = 1.0f / mass;
}

void Physics::ActivateWithMass(float mass)
{
    // A refused mass still leaves the body active and reset, with its former mass.
    SetActive(true);
    SetMass(mass);
    Reset();
}

bool Physics::Save(plat::File& file)
{
    // One float, six vectors and two floats make the 84 bytes of kRecordSize. Load reads in this
    // same order, so the two must change together.
    return WriteF32(file, StepTime) && WriteVector(file, StartPosition) && WriteVector(file, StartVelocity) &&
           WriteVector(file, Velocity) && WriteVector(file, AppliedForce) && WriteVector(file, ExtraForce) &&
           WriteVector(file, Impulse) && WriteF32(file, Mass) && WriteF32(file, InverseMass);
}

bool Physics::Load(plat::File& file)
{
    // The masses are read into locals, so a record that is refused further down leaves the body's
    // mass as it was.
    float mass = 0.0f, inverseMass = 0.0f;
    if (!(ReadF32(file, StepTime) && ReadVector(file, StartPosition) && ReadVector(file, StartVelocity) &&
          ReadVector(file, Velocity) && ReadVector(file, AppliedForce) && ReadVector(file, ExtraForce) &&
          ReadVector(file, Impulse) && ReadF32(file, mass) && ReadF32(file, inverseMass)))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError) << "The physics record ends early.";
        return false;
    }
    // A motion that is no number would carry its owner nowhere, and every body it meets with it.
    const auto finite = [](const Vector3& v)
    { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
    if (!std::isfinite(StepTime) || !finite(StartPosition) || !finite(StartVelocity) || !finite(Velocity) ||
        !finite(AppliedForce) || !finite(ExtraForce) || !finite(Impulse))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The physics record holds a motion that is no finite number.";
        return false;
    }
    if (mass == 0.0f || !std::isfinite(inverseMass))
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << "The physics record holds a mass of " << mass << " and an inverse mass of " << inverseMass
            << "; the body keeps its mass.";
    else
    {
        Mass = mass;
        InverseMass = inverseMass;
    }
    // The record has no active flag, so loading sets it.
    Active = 1;
    return true;
}

Vector3 Physics::ComputeForces(const MovementGrid& grid, const Vector3& velocity) const
{
    // Drag slows every body alike, whatever its mass.
    Vector3 force = velocity * (-kDragFactor * Mass);
    // Wind is not multiplied by mass as drag is, so ComputeAcceleration makes it push light bodies
    // harder. At mass 2 and speed 4 the drag force is -0.6, which becomes an acceleration of -0.3.
    const bool villager = owner_ != nullptr && ObjectTypeTable::HasKind(owner_->GetType(), kDataController);
    if (!villager)
        if (const OutdoorWeatherLink* weather =
                FindComponent<OutdoorWeatherLink>(grid.GetOwner(), kDataOutdoorWeather))
        {
            const float s = weather->GetWindSpeed() * kWindFactor;
            const float a = weather->GetWindDirection();
            force = force + Vector3{s * std::cos(a), s * std::sin(a), 0.0f};
        }
    return force;
}

Vector3 Physics::ComputeAcceleration(const MovementGrid& grid, const Vector3&, const Vector3& velocity) const
{
    return (ComputeForces(grid, velocity) + AppliedForce + ExtraForce) * InverseMass;
}

void Physics::Integrate(const MovementGrid& grid, float t, Vector3& p, Vector3& v) const
{
    p = StartPosition;
    v = StartVelocity;
    // Before StepTime the answer is the start state itself, without the impulse.
    if (t < StepTime)
        return;
    // The impulse is a change of velocity, applied whole: neither the length of the step nor the
    // mass scales it.
    v = Snapped(v + Impulse);
    // The world's steps are split down to a resting sub-step at 384 times at most, but only so far:
    // at a huge time scale a step would integrate years, and the terms overflow to no number that
    // carries the body off its grid. A body moves no longer in one step than that sub-step.
    constexpr float kLongestMotion = ObjectMgr::kLongestWorldStep * ObjectMgr::kRestingStepScale;
    const float h = std::min(Snapped(t - StepTime), kLongestMotion);
    const Vector3 a = Snapped(ComputeAcceleration(grid, p, v));
    // Position comes first because it needs the velocity from before the acceleration. With v = 2,
    // a = -0.15 and h = 0.1 the body moves 0.2 - 0.00075 and leaves at 1.985.
    p = p + v * h + a * (h * h / 2.0f);
    v = Snapped(v + a * h);
    const float speedSquared = LengthSquared(v);
    // The cap shortens the outgoing velocity and keeps its direction; the position above has
    // already used the uncapped one.
    if (speedSquared > kSpeedCap * kSpeedCap)
        v = Snapped(v * (kSpeedCap / std::sqrt(speedSquared)));
}

void Physics::Advance(MovementGrid& grid, const ObjectHandle& object, float t)
{
    grid.RemoveFootprint(object);
    // This is the state Rewind returns to, so it must be stored before the object moves.
    StartPosition = object->position;
    StartVelocity = Velocity;
    Vector3 p, v;
    Integrate(grid, t, p, v);
    object->position = p;
    // A speed under 0.01 becomes exactly zero, though the distance covered in this call stands.
    Velocity = LengthSquared(v) < kRestingSpeedSquared ? Vector3{} : v;
    grid.AddFootprint(object);
}

void Physics::Rewind(MovementGrid& grid, const ObjectHandle& object)
{
    grid.RemoveFootprint(object);
    object->position = StartPosition;
    Velocity = StartVelocity;
    grid.AddFootprint(object);
}

Vector3 Physics::PositionAt(const MovementGrid& grid, const Object& object, float t)
{
    // A body is integrated from its own StartPosition, not from object.position, so the two can
    // differ once it has been advanced.
    const Physics* body = FindComponent<Physics>(&object, kDataPhysics);
    if (body == nullptr)
        return object.position;
    Vector3 p, v;
    body->Integrate(grid, t, p, v);
    return p;
}

Data* CreatePhysicsData(Object* owner)
{
    return new Physics(owner);
}

} // namespace VQ::OBJ
