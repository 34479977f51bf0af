#pragma once
// A visit to the forest, the snow mine or the ice fishing hut: the villager walks to the door,
// in along the entrance, stays a while, and comes out carrying one new item whose grade is drawn
// as it arrives inside, fish by the time of day, wood and snow by the day's weather. The body is
// out of the physics step for the whole visit and placed by hand.
#include "Game/Villagers/VondriPerform.h"

#include <array>

namespace VQ::OBJ
{

class Time;

enum GatheringPerformId : int
{
    kPerformIndexGatherWood = 4,
    kPerformIndexGatherFish = 5,
    kPerformIndexGatherSnow = 6
};

// Chances of the five grades, worst to best; they sum to 1.
using GradeOdds = std::array<float, 5>;

// Fish by the day period's blend of the clock.
GradeOdds FishOdds(const Time& clock);
// Wood and snow by the day's moisture m and storm s, both 0 to 1.
GradeOdds WoodOdds(float m, float s);
GradeOdds SnowOdds(float m, float s);
// The first grade whose chance r (0 to 1) falls into, the earlier ones' taken off.
int DrawGrade(const GradeOdds& odds, float r);
// The three yields draw from the shared random table, each at its own running index; a new
// run of the program starts them at 0, and so does this.
void ResetGatheringDraws();

class VondriPerformGather : public VondriMovingPerform
{
public:
    static constexpr float kDuration = 1536.0f;
    // Game units per game second of the walk to the door.
    static constexpr float kApproachSpeed = 0.025f;

    using Yield = void (*)(VondriPerformGather& perform, Object& place);
    VondriPerformGather(Object* owner, float walkSpeed, Yield yield)
        : VondriMovingPerform(owner), walkSpeed_(walkSpeed), yield_(yield)
    {
    }
    void Begin(ObjectHandle) override
    {
        BeginMoving();
        out_.Reset();
    }
    bool Update(float dt, ObjectHandle place) override;

private:
    // The walk animation (or the idle one inside), carrying or not.
    void Animate(int empty, int carrying, float blend, float speed);

    float walkSpeed_;
    Yield yield_;
    DoorwayExit out_;
};

void GatherWoodYield(VondriPerformGather& perform, Object& forest);
void GatherFishYield(VondriPerformGather& perform, Object& fishingHut);
void GatherSnowYield(VondriPerformGather& perform, Object& snowMine);

class VondriPerformGatherWood : public VondriPerformGather
{
public:
    explicit VondriPerformGatherWood(Object* owner) : VondriPerformGather(owner, 1.875f, &GatherWoodYield) {}
};

class VondriPerformGatherFish : public VondriPerformGather
{
public:
    explicit VondriPerformGatherFish(Object* owner) : VondriPerformGather(owner, 1.25f, &GatherFishYield) {}
};

class VondriPerformGatherSnow : public VondriPerformGather
{
public:
    explicit VondriPerformGatherSnow(Object* owner) : VondriPerformGather(owner, 1.5f, &GatherSnowYield) {}
};

// The three gatherings of one villager, embedded in its controller.
struct GatheringPerforms
{
    explicit GatheringPerforms(Object* owner) : wood(owner), fish(owner), snow(owner) {}
    // Null for any other index.
    VondriPerform* At(int perform);

    VondriPerformGatherWood wood;
    VondriPerformGatherFish fish;
    VondriPerformGatherSnow snow;
};

} // namespace VQ::OBJ
