#pragma once
// The body of an object that moves by itself or can be pushed: villagers, yetis and the portable
// items. The area it stands on moves it in its physics step (MovementGrid::StepPhysics): forces
// and an impulse integrated over the step, contacts rewound and bounced, and the height taken
// from the ground at the end. There is no gravity.
#include "Game/Objects/ComponentLinks.h"

namespace VQ::OBJ
{

class MovementGrid;

class Physics : public PhysicsLink
{
public:
    static constexpr float kDragFactor = 0.075f;
    static constexpr float kWindFactor = 0.0001f;
    static constexpr float kSpeedCap = 5.0f;
    static constexpr float kContactPush = 0.0001f;
    static constexpr float kZeroSnap = 1e-10f;
    // Below this squared speed a body comes to rest.
    static constexpr float kRestingSpeedSquared = 0.0001f;
    // Bytes of the save record.
    static constexpr int kRecordSize = 84;

    explicit Physics(Object* owner);

    // The area's step moves the body; the object's passes never reach it.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    // A mass of 0 or an inverse mass that is no finite number is refused with a warning: the body
    // keeps the mass it had, so nothing divides by zero later. A loaded body is active.
    bool Load(plat::File& file) override;

    float GetMass() const override { return Mass; }
    bool IsActive() const override { return Active != 0; }
    void Reset() override;
    Vector3 GetStartPosition() const override { return StartPosition; }
    void SetStartPosition(const Vector3& position) override { StartPosition = position; }
    void AddVelocity(const Vector3& velocity) override { Velocity = Velocity + velocity; }
    void AddForce(const Vector3& force) override { AppliedForce = AppliedForce + force; }
    void ActivateWithMass(float mass) override;
    // A mass that is not a positive number is refused and the body keeps the one it had.
    void SetMass(float mass);
    void SetActive(bool active) override { Active = active ? 1 : 0; }

    // Drag, and wind outdoors for anything that is not a villager.
    Vector3 ComputeForces(const MovementGrid& grid, const Vector3& velocity) const;
    Vector3 ComputeAcceleration(const MovementGrid& grid, const Vector3& position,
                                const Vector3& velocity) const;
    // Position and velocity at time t of the step, from the state at StepTime.
    void Integrate(const MovementGrid& grid, float t, Vector3& position, Vector3& velocity) const;
    // Moves the object to where it is at time t, starting from where it stands now.
    void Advance(MovementGrid& grid, const ObjectHandle& object, float t);
    // Back to the state at StepTime, footprint included.
    void Rewind(MovementGrid& grid, const ObjectHandle& object);
    // Where the object is at time t: integrated for a body, its position for anything else.
    static Vector3 PositionAt(const MovementGrid& grid, const Object& object, float t);

    Object* GetOwner() const { return owner_; }

    float StepTime = 0.0f;
    unsigned char Active = 1;
    Vector3 StartPosition;
    Vector3 StartVelocity;
    Vector3 Velocity;
    Vector3 AppliedForce;
    Vector3 ExtraForce;
    Vector3 Impulse;
    float Mass = 0.0f;
    float InverseMass = 0.0f;
    Vector3 MeasuredVelocity;
    // Where the step found the body, before any contact moved StartPosition on; the measured
    // velocity covers the whole step.
    Vector3 StepStartPosition;
    // What the step's contacts moved the body by, to tell one squeezed back and forth.
    Vector3 StepSeparation;

private:
    Object* owner_;
};

// Each component within (-1e-10, 1e-10) becomes 0.
float Snapped(float value);
Vector3 Snapped(const Vector3& v);

// The creator the data-kind table holds for the body.
Data* CreatePhysicsData(Object* owner);

} // namespace VQ::OBJ
