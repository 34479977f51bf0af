#pragma once
// The mind of one villager (data kind 12): its body states, its fourteen goals and its timed
// performs, a queue of requested actions served newest first, and its feelings toward the
// eight villagers. Each step it runs the perform under way, or lets the best goal queue a
// request (not for the player's villager, whose requests come from the interact menu), walks
// to the front request's target and starts the action.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Villagers/ContactPerforms.h"
#include "Game/Villagers/GatheringPerforms.h"
#include "Game/Villagers/ItemPerforms.h"
#include "Game/Villagers/Relationships.h"
#include "Game/Villagers/RewardSparkle.h"
#include "Game/Villagers/VondriEmotes.h"
#include "Game/Villagers/VondriPerform.h"
#include "Game/Villagers/VondriState.h"
#include "Game/Villagers/VondriTask.h"

#include <array>
#include <deque>
#include <memory>
#include <vector>

namespace VQ::OBJ
{

class PathFinderLink;
struct ActionTableRow;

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
    // Game seconds a villager other than the player's stands still after a refused request.
    static constexpr float kRefusalCooldown = 384.0f;
    static constexpr std::size_t kGossipLimit = 20;
    // Game seconds between two notices of changed feelings.
    static constexpr float kNoticeInterval = 288.0f;

    explicit VondriController(Object* owner);
    ~VondriController() override;

    void Update(float dt) override;
    // Drawn with its villager, the reward sparkle may show.
    void Draw(float, const Vector3&, const Quaternion&) override
    {
        emotes.MarkDrawn();
        rewardSparkle.MarkDrawn();
    }
    bool WasRewardSparkleDrawn() const override { return rewardSparkle.WasDrawn(); }
    void EmitRewardSparkle(const Vector3& at) override { rewardSparkle.Emit({at.x, at.y, at.z}); }
    // The villager's own record: who it is, its lovers, its body, its feelings and its news.
    // What it is doing right now (task, perform, requests) is not kept: it decides afresh.
    bool Save(plat::File& file) override;
    // A record that does not hold together (counts or indices out of range) is refused.
    bool Load(plat::File& file) override;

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
    void SetHome(Object* igloo) override { home = igloo; }
    void ResumePerform(int perform, const ObjectHandle& target) override { SetPerform(perform, target); }
    void ResumeWalkOut(Object& igloo) override;
    void StopForVillageEnd() override;

    void RequestAction(int action, const ObjectHandle& target);
    // Held, the mind starts no task of its own and the villager stays where it stands; it still
    // finishes what it is doing and answers what others do to it. Tests set up a scene with it.
    void Hold(bool on);
    bool IsHeld() const { return held_; }
    void SetPerform(int perform, const ObjectHandle& target) override;
    int GetKissPartnerCount() const override { return static_cast<int>(lovers.size()); }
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
    // Toward the same gender how much it likes them; toward the other, looks count half.
    float GetOpinion(int i) const;
    float GetOpinion(const Object* villager) const;
    void IncreaseEmotionalAttraction(int i, float amount, bool direct, bool audible);
    void DecreaseEmotionalAttraction(int i, float amount, bool direct, bool audible);
    void ReduceFamiliarity(int i, float amount);
    void QueueRelationshipChange(int i, float change, bool direct, bool visual, bool audible);
    // The first news neither heard from nor told to the listener that is about neither of them.
    GossipItem* HasGossipFor(const Object* listener);
    const GossipItem* HasGossipFor(const Object* listener) const;
    // The rejection reaction toward the actor.
    void Reject(const ObjectHandle& actor);
    bool EnsureOutdoors();
    bool EnsureInside(Object& place);
    bool EnsureCarrying(Object& item);
    bool ApproachTarget(Object& target, float distance);
    Vector3 GetSpeechPosition() const;
    void AddLover(int villager);
    void RemoveLover(int villager);
    // 9 while the hands hold something, else 8.
    int IdleAnimation() const;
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
    VondriStateSleeping sleeping;
    int stateIndex = kStateNone;
    std::deque<ActionRequest> requestQueue;
    int currentTask = kTaskNone;
    std::array<float, kTaskCount> desireCache{};
    std::array<bool, kTaskCount> desireCached{};
    VondriEmotes emotes;
    RewardSparkle rewardSparkle;
    VondriPerformGetIntoBed getIntoBed;
    SocialPerformSet social;
    int currentPerform = kPerformIndexNone;
    ObjectHandle performTarget;
    Attraction attraction[kVillagerCount];
    float familiarity[kVillagerCount] = {};
    float actionCooldown = 0.0f;
    float animationSpeed = 1.0f;
    float talkTimer = 0.0f;
    std::vector<GossipItem> gossip; // highest score first
    std::deque<RelationshipChange> noticeQueue;

private:
    // Only the controller's own code reaches these: it switches the states, asks the goals and
    // runs the performs.
    VondriStateSitting sitting;
    std::array<std::unique_ptr<VondriTask>, kTaskCount> tasks;
    ItemPerforms items{owner};
    GatheringPerforms gathering{owner};
    VondriPerformGetOutOfBed getOutOfBed;
    VondriPerformEnterIgloo enterIgloo;
    VondriPerformExitIgloo exitIgloo;
    VondriPerformWait wait;
    float noticeTimer = 0.0f;
    // The target whose own place the path finder could not bring within reach, so that the
    // approach aims beside it instead; only compared, never followed.
    const Object* reAimedTarget = nullptr;
    // No place beside the target is within reach: the request is given up.
    bool outOfReach = false;

    // Familiarity recovering, looks noticed, sleepers seen lying outside.
    void UpdateFeelings(float dt, bool timeFlows);
    // One notice of changed feelings now and then, voiced where the player can hear it.
    void UpdateNotices(float dt);
    // Marks the request that makes the one behind it possible.
    void RequestPrerequisite(int action, const ObjectHandle& target);
    void ServeFrontRequest();
    // Drops the front request and every request it was queued to enable.
    void DropFrontRequest();
    void HoldAfterRefusal();
    // Logs why the front request cannot be served, drops it and holds the villager a while.
    void RefuseFrontRequest(const ActionTableRow& row, const char* message);
    // Sets the path finder on the nearest place around the centre from which the target is
    // within reach; false when there is none.
    bool AimBeside(PathFinderLink& path, const Object& target, const Vector3& centre, float distance);
    bool insertingPrerequisite_ = false;
    bool held_ = false;
};

// The villager's mind; null for any other object.
VondriController* ControllerOf(const Object* object);

// The controller into the data-kind table, and the action table built; call it after the object
// manager has filled the table. The walkers' path finder is the world's.
void InstallVillagerComponents();

} // namespace VQ::OBJ
