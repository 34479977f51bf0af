/*
 * Runs one villager: its feelings, its tasks, the queue of actions it means to do, the perform
 * under way and its body state. Update first refreshes feelings, then either advances the current
 * perform or lets a task be chosen and serves the front request, and last updates state, notices
 * and face. A request may push prerequisites in front of itself, such as leaving an igloo, and
 * waits in the queue until they are done. SetPerform and SwitchState are the usual ways to change
 * perform and state, since they cancel or leave the old one. Village end and loading set the
 * fields directly.
 */
#include "Game/Villagers/VondriController.h"

#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Objects/RecordIO.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/WorldParticles.h"
#include "Platform/System/File.h"
#include "Platform/System/Random.h"

#include <algorithm>
#include <array>

namespace VQ::OBJ
{
namespace
{

constexpr int kAnimIdle = 8;
constexpr int kAnimReject = 19;

bool ValidIndex(int i)
{
    // Guards the per-villager arrays, and also the shift by index that makes the gossip bits.
    return i >= 0 && i < ControllerLink::kVillagerCount;
}

Data* CreateController(Object* owner)
{
    return new VondriController(owner);
}

// The position of the object's outermost container below the village (its own when it stands
// in the village).
Vector3 OutermostPosition(const Object& object)
{
    const Object* o = &object;
    while (o->container != nullptr && o->container->GetType() != kTypeVillage)
        o = o->container;
    return o->position;
}

} // namespace

VondriController* ControllerOf(const Object* object)
{
    return FindComponent<VondriController>(object, kDataController);
}

void InstallVillagerComponents()
{
    SetDataKindCreator(kDataController, &CreateController);
    InitActionTable();
}

VondriController::VondriController(Object* owner)
    : owner(owner), standing(owner), sleeping(owner), emotes(owner), getIntoBed(owner), social(owner),
      sitting(owner), getOutOfBed(owner), enterIgloo(owner), exitIgloo(owner), wait(owner)
{
    // A task's place in the array is its id; GetTask, the desire cache and ChooseTask all count on
    // that.
    for (int t = 0; t < kTaskCount; ++t)
        tasks[std::size_t(t)] = std::make_unique<VondriTask>(owner, t);
}

VondriController::~VondriController() = default;

bool VondriController::CanLeaveState() const
{
    const VondriState* state = const_cast<VondriController*>(this)->StateAt(stateIndex);
    return state != nullptr && state->CanLeave();
}

Attraction VondriController::GetAttraction(int i) const
{
    // An index out of range reads as a default value, which Reject relies on when its actor has no
    // controller and it asks for -1.
    return ValidIndex(i) ? attraction[i] : Attraction{};
}

void VondriController::SetAttraction(int i, const Attraction& value)
{
    if (ValidIndex(i))
        attraction[i] = value;
}

float VondriController::GetFamiliarity(int i) const
{
    return ValidIndex(i) ? familiarity[i] : 0.0f;
}

void VondriController::SetFamiliarity(int i, float value)
{
    if (ValidIndex(i))
        familiarity[i] = value;
}

void VondriController::SetUpNewVillager(int slot, Object* homeIgloo, bool male)
{
    index = slot;
    home = homeIgloo;
    isMale = male;
    animationSpeed = 1.0f;
    // A cooldown counts down past zero; the leftover is cleared while a running one is kept.
    actionCooldown = std::max(actionCooldown, 0.0f);
    // A fresh controller is in no state: standing is entered without leaving anything.
    if (StateAt(stateIndex) == nullptr)
    {
        const int previous = stateIndex;
        stateIndex = kStateStanding;
        standing.Enter(previous);
    }
    else
    {
        SwitchState(kStateStanding);
    }
}

void VondriController::StopForVillageEnd()
{
    // Requests and task go before the perform and the state, so no goal is left to ask for
    // anything more.
    requestQueue.clear();
    if (VondriTask* task = GetTask(currentTask))
        task->End();
    currentTask = kTaskNone;
    // The perform goes first, and the state is left with "none" as the next one, so leaving
    // sleep starts no getting up (and no morning reward) in a village that is going.
    if (VondriPerform* running = PerformAt(currentPerform))
        running->Cancel();
    currentPerform = kPerformIndexNone;
    performTarget.Reset();
    if (VondriState* state = StateAt(stateIndex))
    {
        stateIndex = kStateNone;
        state->Exit(kStateNone);
    }
    // Cleared a second time because leaving a state can itself start a perform.
    currentPerform = kPerformIndexNone;
    performTarget.Reset();
}

bool VondriController::Save(plat::File& file)
{
    const unsigned char male = isMale ? 1 : 0;
    // Load reads in this same order, so a field added or moved here must change there too. Tasks,
    // queued requests, waiting notices and the current perform are not written.
    if (!(WriteU32(file, std::uint32_t(index)) && file.Write(&male, 1) == 1 &&
          WriteF32(file, animationSpeed) && WriteU32(file, std::uint32_t(lovers.size()))))
        return false;
    for (int lover : lovers)
        if (!WriteU32(file, std::uint32_t(lover)))
            return false;
    if (!(standing.Save(file) && sitting.Save(file) && sleeping.Save(file) &&
          WriteU32(file, std::uint32_t(stateIndex)) && WriteF32(file, actionCooldown)))
        return false;
    for (int i = 0; i < kVillagerCount; ++i)
        if (!(WriteF32(file, attraction[i].visual) && WriteF32(file, attraction[i].emotional) &&
              WriteF32(file, familiarity[i])))
            return false;
    if (!WriteU32(file, std::uint32_t(gossip.size())))
        return false;
    for (const GossipItem& item : gossip)
        if (!item.Save(file))
            return false;
    return true;
}

bool VondriController::Load(plat::File& file)
{
    // Read into a scratch record first: a refused or short record leaves this villager as it was.
    std::uint32_t slot = 0, loverCount = 0, state = 0, newsCount = 0;
    unsigned char male = 0;
    float speed = 0.0f, cooldown = 0.0f;
    if (!(ReadU32(file, slot) && file.Read(&male, 1) == 1 && ReadF32(file, speed) &&
          ReadU32(file, loverCount)))
        return false;
    // Each villager kisses each other one at most once before the morning forgets them.
    if (!ValidIndex(int(slot)) || loverCount > std::uint32_t(kVillagerCount))
        return false;
    std::vector<int> readLovers;
    for (std::uint32_t k = 0; k < loverCount; ++k)
    {
        std::uint32_t lover = 0;
        if (!ReadU32(file, lover) || !ValidIndex(int(lover)))
            return false;
        readLovers.push_back(int(lover));
    }
    VondriStateStanding readStanding(owner);
    VondriStateSleeping readSleeping(owner);
    if (!(readStanding.Load(file) && sitting.Load(file) && readSleeping.Load(file) && ReadU32(file, state) &&
          ReadF32(file, cooldown)))
        return false;
    // A villager in no known state would be skipped by Update from then on, so such a record is
    // refused.
    if (StateAt(int(state)) == nullptr)
        return false;
    Attraction feelings[kVillagerCount];
    float familiar[kVillagerCount];
    for (int i = 0; i < kVillagerCount; ++i)
        if (!(ReadF32(file, feelings[i].visual) && ReadF32(file, feelings[i].emotional) &&
              ReadF32(file, familiar[i])))
            return false;
    // Checked before the vector is sized, so a damaged count cannot ask for a huge block of
    // memory.
    if (!ReadU32(file, newsCount) || newsCount > kGossipLimit)
        return false;
    std::vector<GossipItem> news(newsCount);
    for (GossipItem& item : news)
        if (!item.Load(file))
            return false;
    index = int(slot);
    isMale = male != 0;
    animationSpeed = speed;
    lovers = std::move(readLovers);
    standing.facingTarget = readStanding.facingTarget;
    sleeping.startDay = readSleeping.startDay;
    sleeping.startHour = readSleeping.startHour;
    sleeping.savedBounds = readSleeping.savedBounds;
    // The body is in that state already, as saved: nothing is entered or left.
    stateIndex = int(state);
    actionCooldown = cooldown;
    for (int i = 0; i < kVillagerCount; ++i)
    {
        attraction[i] = feelings[i];
        familiarity[i] = familiar[i];
    }
    // Taken over in the saved order without sorting again; HasGossipFor and ApplyOutcome need it
    // to be falling by score already.
    gossip = std::move(news);
    return true;
}

void VondriController::ResumeWalkOut(Object& igloo)
{
    const IglooDescription* d = FindComponent<IglooDescription>(&igloo, kDataIglooDescription);
    if (d == nullptr || d->exit == nullptr)
        return;
    SetPerform(kPerformIndexExitIgloo, ObjectHandle(d->exit));
    // SetPerform has run Begin by now; the doorway step is added only if the exit is still the
    // current perform.
    if (currentPerform == kPerformIndexExitIgloo)
        exitIgloo.ResumeInDoorway(igloo);
}

VondriTask* VondriController::GetTask(int task)
{
    return task >= 0 && task < kTaskCount ? tasks[std::size_t(task)].get() : nullptr;
}

VondriPerform* VondriController::PerformAt(int perform)
{
    // The three groups are asked first and then the performs held here. An id unknown to them all
    // gives null, which SetPerform accepts only for the id that means none.
    if (VondriPerform* item = items.At(perform))
        return item;
    if (VondriPerform* gather = gathering.At(perform))
        return gather;
    if (VondriPerform* p = social.At(perform))
        return p;
    switch (perform)
    {
    case kPerformIndexGetIntoBed:
        return &getIntoBed;
    case kPerformIndexGetOutOfBed:
        return &getOutOfBed;
    case kPerformIndexEnterIgloo:
        return &enterIgloo;
    case kPerformIndexExitIgloo:
        return &exitIgloo;
    case kPerformIndexWait:
        return &wait;
    default:
        return nullptr;
    }
}

VondriState* VondriController::StateAt(int state)
{
    switch (state)
    {
    case kStateStanding:
        return &standing;
    case kStateSitting:
        return &sitting;
    case kStateSleeping:
        return &sleeping;
    default:
        return nullptr;
    }
}

void VondriController::RequestAction(int action, const ObjectHandle& target)
{
    // The same action on the same target is queued once, so a goal or prerequisite asking again at
    // each update does not fill the queue.
    for (const ActionRequest& r : requestQueue)
        if (r.action == action && r.target == target)
            return;
    // New requests go to the front, so a prerequisite is served before the request that needs it.
    // With a hug waiting, asking for the exit makes the order exit, hug, and the exit is marked as
    // enabling what follows.
    requestQueue.push_front({action, target, insertingPrerequisite_});
}

void VondriController::Hold(bool on)
{
    // While this is set Update chooses and runs no task. Requests queued afterwards are still
    // served.
    held_ = on;
    if (!on)
        return;
    // What its goal had queued would still walk it off.
    requestQueue.clear();
    if (VondriTask* task = GetTask(currentTask))
        task->End();
    currentTask = kTaskNone;
    Stop();
}

void VondriController::RequestPrerequisite(int action, const ObjectHandle& target)
{
    // The flag is read by RequestAction and must be reset straight after, or ordinary requests
    // would be marked as enabling the one behind them.
    insertingPrerequisite_ = true;
    RequestAction(action, target);
    insertingPrerequisite_ = false;
}

void VondriController::SetPerform(int perform, const ObjectHandle& target)
{
    // The target changes even when the perform stays the same; in that case Begin does not run
    // again.
    performTarget = target;
    if (perform == currentPerform)
        return;
    VondriPerform* p = PerformAt(perform);
    if (p == nullptr && perform != kPerformIndexNone)
        return;
    // The one under way is cut short: a body it moved by hand goes back to the physics step.
    if (VondriPerform* old = PerformAt(currentPerform))
        old->Cancel();
    // Set before Begin, so code called from there already finds the new perform in place.
    currentPerform = perform;
    if (p != nullptr)
        p->Begin(target);
}

float VondriController::TaskDesire(int task)
{
    VondriTask* t = GetTask(task);
    if (t == nullptr)
        return -1.0f;
    const std::size_t i = std::size_t(task);
    // Each desire is worked out at most once per decision; Update clears the flags before it
    // chooses.
    if (!desireCached[i])
    {
        desireCache[i] = t->Desire();
        desireCached[i] = true;
    }
    return desireCache[i];
}

int VondriController::ChooseTask()
{
    int best = kTaskNone;
    float bestDesire = 0.0f;
    for (int t = 0; t < kTaskCount; ++t)
    {
        const float d = TaskDesire(t);
        // Strictly greater, so a desire of 0 or less is not chosen and a tie goes to the lower id:
        // 0.4, 0.7, 0.7 picks task 1.
        if (d > bestDesire)
        {
            bestDesire = d;
            best = t;
        }
    }
    return best;
}

void VondriController::RequestState(int state)
{
    VondriState* current = StateAt(stateIndex);
    if (current == nullptr)
        return;
    // The current state answers a request with the state to go to. If it answers with itself,
    // SwitchState does nothing.
    SwitchState(current->RequestState(state));
}

void VondriController::SwitchState(int state)
{
    if (state == stateIndex)
        return;
    const int previous = stateIndex;
    VondriState* old = StateAt(previous);
    VondriState* next = StateAt(state);
    if (next == nullptr)
        return;
    // The index moves before the old state is left: an Exit that starts a perform or asks for a
    // state sees the body in its new state, so it can never be left a second time.
    stateIndex = state;
    if (old != nullptr)
        old->Exit(state);
    if (stateIndex != state)
        return; // the Exit moved on already
    next->Enter(previous);
}

void VondriController::FaceObject(const Object& target)
{
    RequestState(kStateStanding);
    if (owner == nullptr || owner->container == nullptr)
        return;
    // A position counts from its container, so the target's is carried outward, turned and shifted
    // at each level, until it is in the owner's own container. If that container is not met on the
    // way, the villager does not turn.
    Vector3 p = target.position;
    const Object* c = target.container;
    while (c != nullptr && c != owner->container)
    {
        p = Rotate(c->orientation, p) + c->position;
        c = c->container;
    }
    if (c == owner->container)
        standing.FaceTowards(p);
}

ObjectHandle VondriController::FindClosestAwakeVondri() const
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr || owner == nullptr)
        return {};
    // Outermost positions make villagers inside different igloos comparable, since all of them
    // then count from the village.
    const Vector3 me = OutermostPosition(*owner);
    ObjectHandle best;
    float bestDistance = 0.0f;
    for (int i = 0; i < ObjectMgr::kVillagerSlots; ++i)
    {
        ObjectHandle v = objects->GetVillager(i);
        if (!v || v.Get() == owner || v->container == nullptr)
            continue;
        const ControllerLink* c = FindComponent<ControllerLink>(v.Get(), kDataController);
        if (c == nullptr || c->GetStateIndex() == kStateSleeping)
            continue;
        const Vector3 d = OutermostPosition(*v.Get()) - me;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Squared distances are enough for comparing. On a tie the lower slot stays.
        if (!best || d2 < bestDistance)
        {
            best = v;
            bestDistance = d2;
        }
    }
    return best;
}

float VondriController::GetOpinion(int i) const
{
    if (!ValidIndex(i))
        return 0.0f;
    if (i == index)
        return attraction[i].emotional;
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ControllerLink* other =
        objects != nullptr ? FindComponent<ControllerLink>(objects->GetVillager(i).Get(), kDataController)
                           : nullptr;
    // Looks count only between a man and a woman, and then for half: visual 0.8 and emotional 0.4
    // give 0.6. With the same sex, or nobody in that slot, the answer is 0.4.
    if (other == nullptr || other->IsMale() == isMale)
        return attraction[i].emotional;
    return (attraction[i].visual + attraction[i].emotional) * 0.5f;
}

void VondriController::IncreaseEmotionalAttraction(int i, float amount, bool direct, bool audible)
{
    if (!ValidIndex(i))
        return;
    attraction[i].emotional = std::clamp(attraction[i].emotional + amount, 0.0f, 1.0f);
    // The amount asked for decides, not what the clamp let through.
    if (amount > 0.05f)
        QueueRelationshipChange(i, amount, direct, false, audible);
}

void VondriController::DecreaseEmotionalAttraction(int i, float amount, bool direct, bool audible)
{
    if (!ValidIndex(i))
        return;
    const float before = attraction[i].emotional;
    attraction[i].emotional = std::clamp(before - amount, 0.0f, 1.0f);
    // A fall is judged by what really changed, unlike a rise. From 0.03, a loss of 0.4 stops at 0
    // and changes only 0.03, so no notice is queued.
    const float change = attraction[i].emotional - before;
    if (change < -0.05f)
        QueueRelationshipChange(i, change, direct, false, audible);
}

void VondriController::ReduceFamiliarity(int i, float amount)
{
    if (ValidIndex(i))
        familiarity[i] = std::clamp(familiarity[i] - amount, 0.0f, 1.0f);
}

void VondriController::QueueRelationshipChange(int i, float change, bool direct, bool visual, bool audible)
{
    if (IsHuman())
        return;
    // The wait starts with the first notice; later ones join the queue without starting it again.
    if (noticeQueue.empty())
        noticeTimer = kNoticeInterval;
    noticeQueue.push_back({i, change, direct, visual, audible});
}

GossipItem* VondriController::HasGossipFor(const Object* listener)
{
    const VondriController* l = ControllerOf(listener);
    if (l == nullptr || !ValidIndex(l->index))
        return nullptr;
    const std::uint16_t bit = std::uint16_t(1u << l->index);
    // The list falls by score, so the first match is the most important piece. Left out are items
    // this listener gave the teller, items already told to it, and those CaresAbout turns down.
    for (GossipItem& item : gossip)
        if ((item.heardFrom & bit) == 0 && (item.toldTo & bit) == 0 &&
            CaresAbout(listener, item.outcome, *this))
            return &item;
    return nullptr;
}

const GossipItem* VondriController::HasGossipFor(const Object* listener) const
{
    return const_cast<VondriController*>(this)->HasGossipFor(listener);
}

void VondriController::UpdateFeelings(float dt, bool timeFlows)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr)
        return;
    static const float kSuitBonus[Clothing::kLevelCount] = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f};
    for (int i = 0; i < kVillagerCount; ++i)
    {
        if (i == index)
            continue;
        // Familiarity with everyone else grows from 0 to 1 in 72000 game seconds, near or far; a
        // step of 720 adds 0.01.
        if (timeFlows)
            familiarity[i] = std::clamp(familiarity[i] + dt * (1.0f / 72000.0f), 0.0f, 1.0f);
        const Object* other = objects->GetVillager(i).Get();
        const VondriController* c = ControllerOf(other);
        // From here on the villager must be able to see the other: awake itself and in the same
        // container. That test also makes the two positions comparable.
        if (c == nullptr || stateIndex == kStateSleeping || other->container != owner->container ||
            other->container == nullptr)
            continue;
        const Vector3 d = other->position - owner->position;
        // The limit is a distance of 5, squared.
        if (d.x * d.x + d.y * d.y + d.z * d.z >= 25.0f || IsBusyPerforming(owner) || IsBusyPerforming(other))
            continue;
        // Reached at each update while the sleeper is in view; ApplyOutcome recognises the deed as
        // long as it is remembered at the same age.
        if (c->stateIndex == kStateSleeping && other->container->GetType() != kTypeBedding)
            ApplyOutcome(*this, MakeOutcome(other, kOutcomeSleepingOutside, nullptr), index);
        if (c->isMale == isMale)
            continue;
        const Clothing* suit = FindComponent<Clothing>(other, kDataClothing);
        const int level = suit != nullptr ? std::clamp(suit->GetLevel(), 0, Clothing::kLevelCount - 1) : 0;
        const float condition = Condition(other);
        // Condition is squared, so neglect costs more than it seems: 0.8 counts as 0.64, and a
        // suit of level 2 adds 0.1 for 0.74.
        const float looks = std::clamp(condition * condition + kSuitBonus[level], 0.0f, 1.0f);
        const float change = looks - attraction[i].visual;
        // Worth a notice only when looks are very good or very bad and have just jumped there:
        // from 0.6 to 0.85 shows, from 0.5 to 0.7 does not. The stored value follows each time, so
        // slow change passes unnoticed.
        if ((looks >= 0.8f && change >= 0.15f) || (looks <= 0.2f && change <= -0.15f))
            QueueRelationshipChange(i, change, false, true, true);
        attraction[i].visual = looks;
    }
}

void VondriController::UpdateNotices(float dt)
{
    if (noticeQueue.empty())
        return;
    noticeTimer -= dt;
    // The timer keeps running during gossip, so a notice that falls due then appears as soon as
    // the talk is over.
    if (noticeTimer > 0.0f || currentPerform == kPerformIndexGossip)
        return;
    noticeTimer = kNoticeInterval;
    const RelationshipChange notice = noticeQueue.front();
    noticeQueue.pop_front();
    emotes.ShowRelationshipChange(notice.villager, notice.change);
    if (!notice.audible || !IsAudible(*owner))
        return;
    const int r = plat::Rand();
    const bool fell = notice.change < 0.0f;
    int sound = 0;
    // A change in looks decides first, then whether the feeling fell and whether it was direct.
    // The random number only varies the line within a group, as 64 to 66 for a woman who directly
    // likes someone more.
    if (notice.visual)
        sound = fell ? (isMale ? 18 : 19) : (isMale ? 7 : 8);
    else if (notice.direct && fell)
        sound = isMale ? 0 + (r & 1) : 2 + (r & 1);
    else if (fell)
        sound = isMale ? 4 + (r & 1) : 6;
    else if (notice.direct)
        sound = isMale ? 62 + (r & 1) : 64 + r % 3;
    else
        sound = isMale ? 67 : 68;
    PlayObjectSound(sound, GetSpeechPosition());
}

void VondriController::Reject(const ObjectHandle& actor)
{
    const VondriController* a = ControllerOf(actor.Get());
    PlayAnimationThenAtSpeed(kAnimReject, IdleAnimation(), 0.1f, 0.1f, 1.0f);
    // A villager already performing keeps its perform, although the rejecting animation plays
    // either way.
    if (currentPerform == kPerformIndexNone)
        SetPerform(kPerformIndexWait, actor);
    if (!IsAudible(*owner))
        return;
    const int r = plat::Rand();
    const int i = a != nullptr ? a->index : -1;
    const Attraction toward = GetAttraction(i);
    int sound = 0;
    // Feelings lower than looks pick one group of lines, feelings equal or higher the other.
    if (toward.emotional < toward.visual)
        sound = isMale ? 79 : 80 + r % 3;
    else
        sound = isMale ? 83 : 84 + (r & 1);
    PlayObjectSound(sound, GetSpeechPosition());
}

int VondriController::IdleAnimation() const
{
    const Inventory* hands = FindComponent<Inventory>(owner, kDataVillagerInventory);
    return hands != nullptr && hands->GetCount() > 0 ? int(kAnimIdleCarrying) : kAnimIdle;
}

float VondriController::GetOpinion(const Object* villager) const
{
    const ControllerLink* c = FindComponent<ControllerLink>(villager, kDataController);
    return c != nullptr ? GetOpinion(c->GetIndex()) : 0.0f;
}

ObjectHandle VondriController::FindCrush() const
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr)
        return {};
    ObjectHandle best;
    float bestOpinion = 0.0f;
    for (int i = 0; i < ObjectMgr::kVillagerSlots; ++i)
    {
        ObjectHandle v = objects->GetVillager(i);
        const ControllerLink* c = FindComponent<ControllerLink>(v.Get(), kDataController);
        if (c == nullptr || v.Get() == owner || c->IsMale() == isMale)
            continue;
        const float o = GetOpinion(c->GetIndex());
        // Only the other sex counts and the opinion must be above 0, so a villager that likes
        // nobody has no crush. On a tie the lower slot stays.
        if (o > bestOpinion)
        {
            best = v;
            bestOpinion = o;
        }
    }
    return best;
}

bool VondriController::EnsureOutdoors()
{
    if (owner->container != nullptr && owner->container->GetType() == kTypeVillage)
        return true;
    const IglooDescription* igloo = FindComponent<IglooDescription>(owner->container, kDataIglooDescription);
    // The caller waits: false means the exit was put in front and the request behind it is tried
    // again later. Inside something that is not an igloo the target is empty, and
    // ServeFrontRequest drops such a request with the one it enables.
    RequestPrerequisite(kActionExit, ObjectHandle(igloo != nullptr ? igloo->exit : nullptr));
    return false;
}

bool VondriController::EnsureInside(Object& place)
{
    if (owner->container == &place)
        return true;
    RequestPrerequisite(kActionEnter, ObjectHandle(&place));
    return false;
}

bool VondriController::EnsureCarrying(Object& item)
{
    if (item.container == owner)
        return true;
    RequestPrerequisite(kActionPickUp, ObjectHandle(&item));
    return false;
}

bool VondriController::ApproachTarget(Object& target, float distance)
{
    outOfReach = false;
    // Near is not enough; a villager sitting within reach must stand up before this is true.
    if (IsNearObject(owner, &target, distance) && stateIndex == kStateStanding)
    {
        reAimedTarget = nullptr;
        return true;
    }
    RequestState(kStateStanding);
    if (stateIndex != kStateStanding)
        return false;
    // The path finder needs a point in the owner's container. The cases below either convert the
    // target's position or first bring the villager to where the target is.
    Vector3 destination = target.position;
    Object* t = target.container;
    Object* a = owner->container;
    // The target lies in furniture or is held by a villager in this same room, so its position
    // counts from that holder and is turned and shifted into the room.
    if (t != nullptr && t->container == a &&
        (ObjectTypeTable::HasKind(t->GetType(), kDataFurnitureInventory) ||
         ObjectTypeTable::HasKind(t->GetType(), kDataVillagerInventory)))
    {
        destination = t->position + Rotate(t->orientation, target.position);
    }
    else if (t != nullptr && t->GetType() == kTypeVillage && a != t)
    {
        const VondriController* other = ControllerOf(&target);
        // A target already coming in to this villager is not followed out, so no exit is queued.
        const bool comingIn =
            other != nullptr && other->currentPerform == kPerformIndexEnterIgloo && other->performTarget == a;
        if (!comingIn && !EnsureOutdoors())
            return false;
    }
    else if (t != a)
    {
        const VondriController* other = ControllerOf(&target);
        // The target is in furniture inside another place, such as an igloo: the villager enters
        // the place that holds the furniture, not the furniture.
        if (t != nullptr && ObjectTypeTable::HasKind(t->GetType(), kDataFurnitureInventory) &&
            t->container != nullptr && ObjectTypeTable::HasKind(t->container->GetType(), kDataMovementGrid))
        {
            if (!EnsureInside(*t->container))
                return false;
        }
        else if (other != nullptr && other->currentPerform == kPerformIndexExitIgloo && t != nullptr)
        {
            // A target on its way out of an igloo is met by walking to the igloo, not by going in.
            if (!ApproachTarget(*t, distance))
                return false;
        }
        else if (t == nullptr || !EnsureInside(*t))
        {
            return false;
        }
    }
    else if (const Entrance* door = FindEntrance(&target, kDataOutsideEntrance))
    {
        // Something with an entrance is approached at its door rather than its centre.
        destination = destination + door->offset;
    }
    PathFinderLink* path = GetPathFinder();
    if (path == nullptr)
        return false;
    // Boxed in, it tried every way there and got no nearer.
    if (path->HasGivenUp())
    {
        outOfReach = true;
        return false;
    }
    // Come to a stop beside the target, within the path finder's tolerance of that aim yet out
    // of reach: what held the target's own place may have gone, so that is tried again.
    if (reAimedTarget == &target && path->HasArrived())
        reAimedTarget = nullptr;
    if (reAimedTarget != &target)
    {
        path->SetDestination(destination);
        // The path finder moves the aim off whatever stands on it; beside a neighbour of the
        // target that can leave it where the villager already stands, still out of reach.
        // Walking there brings it no nearer: from now on it aims at a free side of the target.
        if (t != a || !path->HasArrived())
            return false;
        reAimedTarget = &target;
    }
    // When no aim at its side works, the target is out of reach, and ServeFrontRequest refuses the
    // request for that reason.
    outOfReach = !AimBeside(*path, target, destination, distance);
    return false;
}

bool VondriController::AimBeside(PathFinderLink& path, const Object& target, const Vector3& centre,
                                 float distance)
{
    // Each side and corner of the target, just within reach, for the target's footprint and for
    // a door's point; the nearest to the villager whose aim, once moved off what stands there,
    // is still within reach wins.
    const auto half = [](const BoundingBox& b) {
        // The largest extent from the object's origin in the ground plane, so the square it stands
        // for covers the body whichever way it faces along the axes.
        return std::max({-b.min.x, b.max.x, -b.min.y, b.max.y, 0.0f});
    };
    const float own = half(owner->bounds);
    // Half the reach leaves room for the path finder to move the aim a little and still end close
    // enough.
    const float gap = distance * 0.5f;
    struct Aim
    {
        Vector3 at;
        float distanceSquared;
    };
    // Asked again at every step while the villager waits beside the target: no heap.
    std::array<Aim, 16> aims;
    std::size_t count = 0;
    // Two distances with eight directions each fill the 16 places exactly; adding a distance needs
    // a larger array. With own 0.5, a target of 1.0 and a gap of 0.5 they are 2.0 and 1.0.
    for (float r : {own + half(target.bounds) + gap, own + gap})
        for (int k = 0; k < 9; ++k)
        {
            if (k == 4)
                continue; // the centre itself
            // Splits k into a column and a row from -1 to 1: k 0 is the corner (-1, -1) and k 5
            // the side (1, 0).
            const float dx = float(k % 3 - 1), dy = float(k / 3 - 1);
            const Vector3 at{centre.x + dx * r, centre.y + dy * r, owner->position.z};
            const Vector3 d = at - owner->position;
            aims[count++] = {at, d.x * d.x + d.y * d.y};
        }
    // Stable, so equally distant sides keep the order they were built in and the choice repeats
    // from step to step.
    std::stable_sort(aims.begin(), aims.end(),
                     [](const Aim& x, const Aim& y) { return x.distanceSquared < y.distanceSquared; });
    for (const Aim& aim : aims)
    {
        // The winning aim stays set as the destination. After a failure the last one tried stays,
        // and ServeFrontRequest stops the villager.
        path.SetDestination(aim.at);
        const Vector3 o = path.GetTargetOffset();
        const Vector3 at{owner->position.x + o.x, owner->position.y + o.y, owner->position.z};
        if (IsNearObjectFrom(owner, at, &target, distance))
            return true;
    }
    return false;
}

Vector3 VondriController::GetSpeechPosition() const
{
    Vector3 p = owner->position;
    p.z += 1.0f;
    // The height is added in the villager's own container and the point then carried outward to
    // the village, so sounds from inside an igloo are placed where the igloo stands.
    for (const Object* c = owner->container; c != nullptr && c->GetType() != kTypeVillage; c = c->container)
        p = Rotate(c->orientation, p) + c->position;
    return p;
}

void VondriController::AddLover(int villager)
{
    if (std::find(lovers.begin(), lovers.end(), villager) == lovers.end())
        lovers.push_back(villager);
}

void VondriController::RemoveLover(int villager)
{
    lovers.erase(std::remove(lovers.begin(), lovers.end(), villager), lovers.end());
}

void VondriController::PlayAnimationAtSpeed(int animation, float value, float blend, float speed)
{
    if (BodyModelLink* body = FindComponent<BodyModelLink>(owner, kDataBodyModel))
        body->PlayAnimation(animation, value, blend, speed);
    // Kept even without a body model, because it is saved and also passed to the face update.
    animationSpeed = speed;
}

void VondriController::PlayAnimationThenAtSpeed(int first, int then, float value, float blend, float speed)
{
    if (BodyModelLink* body = FindComponent<BodyModelLink>(owner, kDataBodyModel))
        body->PlayAnimationThen(first, then, value, blend, speed);
    animationSpeed = speed;
}

PathFinderLink* VondriController::GetPathFinder() const
{
    return FindComponent<PathFinderLink>(owner, kDataPathFinder);
}

void VondriController::Stop()
{
    // Aiming at its own place ends the walk without switching the path finder off.
    if (PathFinderLink* path = GetPathFinder())
        path->SetDestination(owner->position);
}

bool VondriController::IsHuman() const
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    return objects != nullptr && objects->GetHumanVondri() == owner;
}

void VondriController::DropFrontRequest()
{
    bool enables = true;
    // Goes on as long as the request just removed was there to enable the next. For exit, hug,
    // wave with the exit marked, both exit and hug go and the wave stays.
    while (enables && !requestQueue.empty())
    {
        enables = requestQueue.front().enables;
        requestQueue.pop_front();
    }
}

void VondriController::ServeFrontRequest()
{
    // A copy, because the checks below can push new requests to the front and the pop would
    // destroy the original.
    ActionRequest request = requestQueue.front();
    Object* target = request.target.Get();
    if (target == nullptr || target->container == nullptr)
    {
        DropFrontRequest();
        return;
    }
    const ActionTableRow* row = GetActionRow(request.action);
    if (row == nullptr)
    {
        DropFrontRequest();
        return;
    }
    // A posture is taken where the villager is. Walking up to itself would first stand it up,
    // and Stand, refused then as "not sitting", could never be started.
    const bool posture = row->isSelfAction && target == owner;
    // False usually means still on the way: the request stays in the queue and is tried again at
    // the next update.
    if (!posture && !ApproachTarget(*target, row->interactionDistance))
    {
        if (outOfReach)
        {
            Stop();
            RefuseFrontRequest(*row, "It is out of reach.");
        }
        return;
    }
    // Checked only once within reach, and the pick-up goes in front of this request.
    if (row->mustCarryTarget && !EnsureCarrying(*target))
        return;
    if (const char* message = CanPerformAction(request.action, owner, target))
    {
        RefuseFrontRequest(*row, message);
        return;
    }
    if (row->waitsForIdleTarget)
    {
        const ControllerLink* other = FindComponent<ControllerLink>(target, kDataController);
        // The request is kept and waits for the target to finish, without a refusal or a cooldown.
        if (other != nullptr && other->GetCurrentPerform() != kPerformIndexNone)
            return;
    }
    Stop();
    // Taken out before the attempt, so that after a failure DropFrontRequest starts with the
    // request this one was to enable.
    requestQueue.pop_front();
    if (!InitiateAction(target, request.action, *owner))
    {
        // Refused as surely as by a precondition: what it was queued to enable goes too.
        if (request.enables)
            DropFrontRequest();
        HoldAfterRefusal();
    }
}

void VondriController::RefuseFrontRequest(const ActionTableRow& row, const char* message)
{
    QF::LogLine(QF::kLogObject, QF::kLogWarning)
        << "Tried to initiate \"" << row.name << "\" but failed due to \"" << message << "\"";
    DropFrontRequest();
    HoldAfterRefusal();
}

void VondriController::HoldAfterRefusal()
{
    // The goal that asked would ask for the same thing again at its next decision, that is at
    // once: a refused villager stands a while first, so it tries again only now and then.
    if (!IsHuman())
        actionCooldown = std::max(actionCooldown, kRefusalCooldown);
}

void VondriController::Update(float dt)
{
    if (owner == nullptr || StateAt(stateIndex) == nullptr)
        return;
    const bool timeFlows = IsTimeFlowing(owner);
    const bool human = IsHuman();
    if (actionCooldown > 0.0f)
        actionCooldown -= dt;
    UpdateFeelings(dt, timeFlows);

    // During a perform no task is chosen and no request is served; both wait until it reports that
    // it is over.
    if (currentPerform != kPerformIndexNone)
    {
        VondriPerform* p = PerformAt(currentPerform);
        if (p == nullptr || p->Update(dt, performTarget))
        {
            currentPerform = kPerformIndexNone;
            performTarget.Reset();
        }
    }
    else
    {
        // The player's villager chooses no tasks but still serves its requests. A stopped clock, a
        // hold or a running cooldown also suspends choosing.
        if (timeFlows && !human && !held_ && actionCooldown <= 0.0f)
        {
            desireCached.fill(false);
            const int best = ChooseTask();
            if (best != currentTask)
            {
                if (VondriTask* old = GetTask(currentTask))
                    old->End();
                // The requests belonged to the old task. They are cleared before the new one
                // begins, so whatever Begin queues survives.
                requestQueue.clear();
                currentTask = best;
                if (VondriTask* now = GetTask(currentTask))
                    now->Begin();
            }
            if (VondriTask* now = GetTask(currentTask))
                now->Update(dt);
        }
        if (!requestQueue.empty())
            ServeFrontRequest();
    }
    // Repeated for the whole cooldown, so a destination set meanwhile does not get the villager
    // walking.
    if (!human && actionCooldown > 0.0f)
        Stop();
    // A state's Update returns the state to be in next; returning the current one changes nothing.
    if (VondriState* state = StateAt(stateIndex))
        SwitchState(state->Update(dt));
    UpdateNotices(dt);
    emotes.UpdateFace(dt, talkTimer, animationSpeed, stateIndex == kStateSleeping);
    // Sparks of a villager that was not on screen are thrown away rather than kept for when it
    // comes back into view.
    if (!emotes.WasOnScreen())
        zr::DropParticles(rewardSparkle.GetSystem());
    emotes.UpdateParticles(dt, stateIndex == kStateSleeping);
}

} // namespace VQ::OBJ
