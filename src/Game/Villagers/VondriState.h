#pragma once
// The three states of a villager's body: standing (and walking), sitting and sleeping. The state
// walks the body along the path finder's heading, turns it, spends and restores its energy,
// lets it collapse from exhaustion and wakes it; actions only ask for a state.
#include "Audio/AudioResourceHandle.h"
#include "Game/Objects/ObjectMath.h"

#include <cstdint>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Object;

enum BodyStateRequest : int
{
    kRequestStand = 0,
    kRequestSit = 1,
    kRequestSleep = 2,
    kRequestWake = 3
};

class VondriState
{
public:
    explicit VondriState(Object* owner) : owner(owner) {}
    virtual ~VondriState() = default;
    virtual void Enter(int previous) = 0;
    virtual void Exit(int next) = 0;
    virtual int Update(float dt) = 0;
    virtual int RequestState(int requested) = 0;
    virtual bool CanLeave() const = 0;
    // The state's part of the controller's record; a state that keeps nothing writes nothing.
    virtual bool Save(plat::File&) const { return true; }
    virtual bool Load(plat::File&) { return true; }

    Object* owner;
};

class VondriStateStanding : public VondriState
{
public:
    static constexpr float kStepSpeed = 0.04f;
    static constexpr float kSlowDownRadiusSquared = 2.25f;
    static constexpr float kIdleSpeed = 0.007999999f;
    static constexpr float kFirstStep = 0.8625f;
    static constexpr float kSecondStep = 0.3625f;

    using VondriState::VondriState;
    void Enter(int previous) override;
    void Exit(int) override {}
    int Update(float dt) override;
    int RequestState(int requested) override;
    bool CanLeave() const override { return false; }
    bool Save(plat::File& file) const override;
    bool Load(plat::File& file) override;

    void FaceDirection(float dx, float dy);
    void FaceTowards(const Vector3& point);
    // The walking speed toward a destination d² away, before the snow drag.
    static float StepSpeed(float distanceSquared);
    // How much of the step the outdoor snowfall (0 to 1) leaves.
    static float SnowDrag(float snowfall);
    // True when the walk animation's progress x makes a footstep; keeps the detection's state.
    bool DetectStep(float x);

    Quaternion facingTarget;
    float stepThreshold = 0.0f;
    bool wrapped = false;
    float previousWalkProgress = 0.0f;
    int footsteps = 0; // each one outdoors leaves a footprint decal
};

class VondriStateSitting : public VondriState
{
public:
    using VondriState::VondriState;
    void Enter(int previous) override;
    void Exit(int) override {}
    int Update(float dt) override;
    int RequestState(int requested) override;
    bool CanLeave() const override { return stayTimer <= 0.0f; }

    float stayTimer = 0.0f;
};

class VondriStateSleeping : public VondriState
{
public:
    using VondriState::VondriState;
    void Enter(int previous) override;
    void Exit(int next) override;
    int Update(float dt) override;
    int RequestState(int requested) override;
    bool CanLeave() const override { return stayTimer <= 0.0f; }
    bool Save(plat::File& file) const override;
    bool Load(plat::File& file) override;
    // The waking rule for the hour and day of the clock.
    bool MayWake(bool inBed, std::uint32_t day, std::uint32_t hour) const;

    std::uint32_t startDay = 0;
    std::uint32_t startHour = 0;
    float stayTimer = 0.0f;
    BoundingBox savedBounds;
    zr::AudioResourceHandle snore;
};

// The energy a standing body spends over dt game seconds at walking speed s with that mass
// carried.
void SpendStandingEnergy(Object& villager, float dt, float speed);

} // namespace VQ::OBJ
