#pragma once
// The mind of one villager (data kind 12): its body states, its fourteen goals and its timed
// performs, a queue of requested actions served newest first, and its feelings toward the
// eight villagers. Each step it runs the perform under way, or lets the best goal queue a
// request (not for the player's villager, whose requests come from the interact menu), walks
// to the front request's target and starts the action.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Villagers/VondriPerform.h"
#include "Game/Villagers/VondriState.h"
#include "Game/Villagers/VondriTask.h"
#include "Game/World/RewardSparkle.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace VQ::OBJ
{

class PathFinderLink;

struct ActionRequest
{
    int action = 0;
    ObjectHandle target;
    // Queued so that the request behind it can run (pick the item up, go in, go out): when it is
    // refused, that one cannot run either.
    bool enables = false;
};

class VondriController : public ControllerLink
{
public:
    explicit VondriController(Object* owner);
    ~VondriController() override;

    void Update(float dt) override;
    // Drawn with its villager, the reward sparkle may show.
    void Draw(float, const Vector3&, const Quaternion&) override { rewardSparkle.MarkDrawn(); }
    bool WasRewardSparkleDrawn() const override { return rewardSparkle.WasDrawn(); }
    void EmitRewardSparkle(const Vector3& at) override { rewardSparkle.Emit({at.x, at.y, at.z}); }

    // The controller link.
    int GetIndex() const override { return index; }
    Object* GetHome() const override { return home; }
    int GetStateIndex() const override { return stateIndex; }
    bool CanLeaveState() const override;
    Attraction GetAttraction(int i) const override;
    void SetAttraction(int i, const Attraction& value) override;
    float GetFamiliarity(int i) const override;
    void SetFamiliarity(int i, float value) override;
    bool IsMale() const override { return isMale; }
    int GetCurrentPerform() const override { return currentPerform; }
    void SetUpNewVillager(int slot, Object* homeIgloo, bool male) override;
    void StopForVillageEnd() override;

    void RequestAction(int action, const ObjectHandle& target);
    void SetPerform(int perform, const ObjectHandle& target);
    ObjectHandle GetTarget() const { return performTarget; }
    VondriTask* GetTask(int task);
    VondriPerform* PerformAt(int perform);
    VondriState* StateAt(int state);
    float TaskDesire(int task);
    int ChooseTask();
    void RequestState(int state);
    void SwitchState(int state);
    void FaceObject(const Object& target);
    ObjectHandle FindClosestAwakeVondri() const;
    ObjectHandle FindCrush() const;
    // Opinion of the villager of that index: its emotional attraction until feelings are built.
    float GetOpinion(int i) const;
    float GetOpinion(const Object* villager) const;
    bool HasGossipFor(const Object*) const { return false; }
    bool EnsureOutdoors();
    bool EnsureInside(Object& place);
    bool EnsureCarrying(Object& item);
    bool ApproachTarget(Object& target, float distance);
    Vector3 GetSpeechPosition() const;
    void AddLover(int villager);
    void RemoveLover(int villager);
    void PlayAnimationAtSpeed(int animation, float value, float blend, float speed);
    void PlayAnimationThenAtSpeed(int first, int then, float value, float blend, float speed);
    // The owner's path finder stops where the owner stands.
    void Stop();
    PathFinderLink* GetPathFinder() const;
    bool IsHuman() const;

    Object* owner;
    int index = 0;
    Object* home = nullptr;
    bool isMale = true;
    std::vector<int> lovers;
    VondriStateStanding standing;
    VondriStateSitting sitting;
    VondriStateSleeping sleeping;
    int stateIndex = kStateNone;
    std::deque<ActionRequest> requestQueue;
    std::array<std::unique_ptr<VondriTask>, kTaskCount> tasks;
    int currentTask = kTaskNone;
    std::array<float, kTaskCount> desireCache{};
    std::array<bool, kTaskCount> desireCached{};
    zr::RewardSparkle rewardSparkle;
    VondriPerformGetIntoBed getIntoBed;
    VondriPerformGetOutOfBed getOutOfBed;
    VondriPerformEnterIgloo enterIgloo;
    VondriPerformExitIgloo exitIgloo;
    int currentPerform = kPerformIndexNone;
    ObjectHandle performTarget;
    Attraction attraction[kVillagerCount];
    float familiarity[kVillagerCount] = {};
    float actionCooldown = 0.0f;
    float animationSpeed = 1.0f;
    float talkTimer = 0.0f;

private:
    // Marks the request that makes the one behind it possible.
    void RequestPrerequisite(int action, const ObjectHandle& target);
    void ServeFrontRequest();
    // Drops the front request and every request it was queued to enable.
    void DropFrontRequest();
    bool insertingPrerequisite_ = false;
};

// The villager's mind; null for any other object.
VondriController* ControllerOf(const Object* object);

// The controller and the path finder stand-in into the data-kind table, and the action table
// built; call it after the object manager and the world have installed theirs. The path finder
// goes in only where no one else has given one.
void InstallVillagerComponents();

} // namespace VQ::OBJ
