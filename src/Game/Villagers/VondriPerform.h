#pragma once
// The timed, visible part of an action: the controller runs one perform at a time, step by step,
// until it reports done. Here the framework and the performs that move a villager between the
// village, an igloo and a bed, with the morning reward of getting up.
#include "Game/Objects/ObjectHandle.h"
#include "Game/Objects/ObjectMath.h"

namespace VQ::OBJ
{

class Object;

enum VondriPerformId : int
{
    kPerformIndexGetIntoBed = 0,
    kPerformIndexGetOutOfBed = 1,
    kPerformIndexEnterIgloo = 2,
    kPerformIndexExitIgloo = 3,
    kPerformIndexGossip = 14,
    kPerformIndexWait = 21,
    kPerformCount = 22,
    kPerformIndexNone = 23
};

class VondriPerform
{
public:
    explicit VondriPerform(Object* owner) : owner(owner) {}
    virtual ~VondriPerform() = default;
    virtual void Begin(ObjectHandle target) = 0;
    // True when done.
    virtual bool Update(float dt, ObjectHandle target) = 0;
    // Another perform takes over, or the village goes, before this one is done.
    virtual void Cancel() {}

    Object* owner;
    float progress = 0.0f;
};

// Done once the progress has reached 1: the actor then holds still for at least the cooldown.
bool FinishWithCooldown(const VondriPerform& perform, float cooldown);

// The layout of the performs that move the body by hand while its physics is off.
class VondriMovingPerform : public VondriPerform
{
public:
    using VondriPerform::VondriPerform;
    // Progress 0, the pose remembered, the body out of the physics step.
    void BeginMoving();
    // Stopped, the body back in the physics step (started afresh when it was out of it).
    void EndMoving();
    void Cancel() override { EndMoving(); }
    // The pose written by hand, on the ground of the area and in its cells.
    void MoveTo(Vector3 position, const Quaternion& orientation);

    Vector3 startPosition;
    Quaternion startOrientation;
};

// Where a villager coming out through a door at that point, walking against the entrance's
// direction, comes to stand: the door point, or, where another villager holds it, the nearest
// free spot beside it across the doorway (two bodies on one spot hold each other for hours).
// The door point when the grid is missing or nothing beside it is free.
class MovementGrid;
Vector3 SpotOutsideDoor(Object& villager, MovementGrid* grid, const Vector3& door, const Vector3& direction);

// The end of a walk out through a door, kept while it stays free: out of the physics step on the
// way, the one coming out is no obstacle to a walker, who may take the spot meanwhile.
class DoorwayExit
{
public:
    void Reset() { chosen_ = false; }
    Vector3 Spot(Object& villager, MovementGrid* grid, const Vector3& door, const Vector3& direction);

private:
    Vector3 spot_;
    bool chosen_ = false;
};

class VondriPerformGetIntoBed : public VondriMovingPerform
{
public:
    static constexpr float kDuration = 576.0f;
    using VondriMovingPerform::VondriMovingPerform;
    void Begin(ObjectHandle) override { BeginMoving(); }
    bool Update(float dt, ObjectHandle target) override;
};

class VondriPerformGetOutOfBed : public VondriMovingPerform
{
public:
    static constexpr float kDuration = 384.0f;
    using VondriMovingPerform::VondriMovingPerform;
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;
};

class VondriPerformEnterIgloo : public VondriMovingPerform
{
public:
    static constexpr float kDuration = 768.0f;
    using VondriMovingPerform::VondriMovingPerform;
    void Begin(ObjectHandle) override { BeginMoving(); }
    bool Update(float dt, ObjectHandle target) override;
};

class VondriPerformExitIgloo : public VondriMovingPerform
{
public:
    static constexpr float kDuration = 768.0f;
    using VondriMovingPerform::VondriMovingPerform;
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;
    // Begun where a loaded villager stands in the igloo's doorway, outside: it walks on from
    // there to the door as it would have, had the game not been saved and loaded on the way.
    void ResumeInDoorway(const Object& igloo);

private:
    DoorwayExit out_;
};

// The target of a social action stands facing the villager that started it (the target handle,
// possibly empty) for a while, then holds still a little longer before it decides again.
class VondriPerformWait : public VondriPerform
{
public:
    static constexpr float kDuration = 288.0f;
    static constexpr float kCooldown = 768.0f;
    using VondriPerform::VondriPerform;
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;

private:
    void FaceTarget(const ObjectHandle& target);
};

// The pose written by hand, the footprint kept registered in the grid of the villager's area.
void PlaceBodyByHand(Object& villager, const Vector3& position, const Quaternion& orientation);
// The body back in the physics step, started afresh when it was out of it.
void ResumePhysics(Object& villager);

void MoveIntoIgloo(Object& villager, Object& igloo);
void MoveOutOfIgloo(Object& villager);
// A reward for the lovers gathered, queued at the home igloo; the lovers are forgotten.
void MorningReward(Object& villager);

// q turned toward target by the fraction along the shorter arc.
Quaternion TurnToward(const Quaternion& q, const Quaternion& target, float fraction);
// q turned by pi about the vertical axis.
Quaternion TurnedAround(const Quaternion& q);

} // namespace VQ::OBJ
