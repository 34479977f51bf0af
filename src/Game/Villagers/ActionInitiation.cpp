/*
 * Carries out a villager's action: HandlerFor picks the function that InitActionTable stores in a
 * row, and InitiateAction runs it on actor and target, then charges the row's energy to the actor.
 * Simple handlers only set a state or a perform on the actor's controller, while the spoken ones
 * and the gift also change feelings at once through ApplyActionEffects. That function reads the
 * target's opinion, turns it into a change of attraction by way of SocialEffectOf and OpinionBell,
 * and tells witnesses. Sounds go through PlayObjectSound, which reports to an optional listener
 * before asking the sound manager.
 */
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/ItemPerforms.h"

#include "Audio/SoundFXMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/Relationships.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/MovementGrid.h"
#include "Platform/System/Random.h"
#include "Tools/DebugMgr.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

// Falls back from the object's own name to its type's name, and to an empty string for null, so
// InitiateAction can log a missing target before refusing it.
const char* NameOf(const Object* object)
{
    if (object == nullptr)
        return "";
    if (const auto* name = object->GetDataAs<QF::String>(kDataName))
        return name->CStr();
    return ObjectTypeTable::TypeName(object->GetType());
}

void Sit(Object& actor, Object&)
{
    if (VondriController* c = ControllerOf(&actor))
        c->RequestState(kStateSitting);
}

void Stand(Object& actor, Object&)
{
    if (VondriController* c = ControllerOf(&actor))
        c->RequestState(kStateStanding);
}

// An ActionHandler is a plain function pointer and can't carry data, so the perform number is a
// template argument and each number gets its own function.
template <int Perform> void StartPerform(Object& actor, Object& target)
{
    if (VondriController* c = ControllerOf(&actor))
        c->SetPerform(Perform, ObjectHandle(&target));
}

void InsertItem(Object& actor, Object& target)
{
    Inventory* hands = FindComponent<Inventory>(&actor, kDataVillagerInventory);
    if (hands == nullptr || hands->GetCount() == 0)
        return;
    const ObjectHandle item = *hands->GetContents().begin();
    // The item leaves the hands before it is placed, so it is never held in two containers at
    // once; the handle copied above still names it for the way back.
    hands->RemoveItem(item);
    if (!PlaceItemInFreeSlot(item, target))
        hands->AddItem(item, item->orientation, item->position); // no slot: it stays in the hands
    if (IsAudible(actor))
        if (const VondriController* c = ControllerOf(&actor))
            PlayObjectSound(35, c->GetSpeechPosition());
    if (VondriController* c = ControllerOf(&actor))
    {
        c->PlayAnimationThenAtSpeed(kAnimPutDown, 8, 0.1f, 0.1f, 1.0f);
        c->SetPerform(kPerformIndexWait, ObjectHandle(&target));
    }
}

// Each sound constant is the first index of a run, male voices before female. A compliment uses 15
// and 16 for men and 17 for women; a flirt has one of each, 30 and 31.
enum : int
{
    kAnimTalk = 10,
    kSoundCompliment = 15,
    kSoundFlirt = 30,
    kSoundInsult = 75,
    kSoundGive = 99
};

// A voice chosen by gender: one draw always, then a male pair or one, a female one or pair.
int GenderedSound(const VondriController& c, int maleFirst, int maleCount, int femaleFirst, int femaleCount)
{
    // With maleFirst 75 and maleCount 2, a draw of 7 gives 75 + 7 % 2 = 76. A count of 1 ignores
    // the number drawn.
    const int r = plat::Rand();
    return c.isMale ? maleFirst + (maleCount > 1 ? r % maleCount : 0)
                    : femaleFirst + (femaleCount > 1 ? r % femaleCount : 0);
}

void Say(const VondriController& c, int sound)
{
    PlayObjectSound(sound, c.GetSpeechPosition());
}

// The words of Compliment, Flirt and Insult: facing the target, talking, then waiting for its
// answer; an idle target turns to listen.
void Speak(VondriController& actor, Object& target, int sound, int bubble)
{
    actor.emotes.ShowSpeechBubble(bubble);
    actor.FaceObject(target);
    actor.PlayAnimationThenAtSpeed(kAnimTalk, actor.IdleAnimation(), 0.1f, 0.1f, 1.0f);
    actor.SetPerform(kPerformIndexWait, ObjectHandle(&target));
    // Raises the timer to at least 192 and leaves a longer one running.
    actor.talkTimer = std::max(actor.talkTimer, 192.0f);
    // SpokenSound answers -1 for a speaker out of earshot; passing that on would make
    // PlayObjectSound log an invalid handle.
    if (sound >= 0)
        Say(actor, sound);
    VondriController* listener = ControllerOf(&target);
    // Only a listener with no perform is turned; a busy one keeps its perform, which the wait set
    // here would replace.
    if (listener != nullptr && listener->currentPerform == kPerformIndexNone)
    {
        listener->PlayAnimationAtSpeed(listener->IdleAnimation(), 0.0f, 0.1f, 1.0f);
        listener->SetPerform(kPerformIndexWait, ObjectHandle(actor.owner));
    }
}

// Pairs and triples both choose by the drawn number (a pair by its lowest bit).
int SpokenSound(const Object& actor, int maleFirst, int maleCount, int femaleFirst)
{
    const VondriController* c = ControllerOf(&actor);
    if (c == nullptr || !IsAudible(actor))
        return -1;
    return GenderedSound(*c, maleFirst, maleCount, femaleFirst, 1);
}

// The result of ApplyActionEffects can be ignored: a compliment's change is a square times 0.1, so
// it is never negative and can't be rejected.
void Compliment(Object& actor, Object& target)
{
    ApplyActionEffects(kActionCompliment, actor, target);
    if (IsTimeFlowing(&target))
    {
        EnergySystem* mine = FindComponent<EnergySystem>(&actor, kDataEnergySystem);
        // An actor with mindAttribute 1 gives 0.025 + 0.01 = 0.035, and one without an energy
        // system still gives 0.01. The sum is capped at the target's maximum.
        if (EnergySystem* theirs = FindComponent<EnergySystem>(&target, kDataEnergySystem))
            theirs->energy.mind = std::min(
                theirs->energy.mind + 0.025f * (mine != nullptr ? mine->mindAttribute : 0.0f) + 0.01f,
                theirs->GetMaxEnergy());
    }
    if (VondriController* c = ControllerOf(&actor))
        Speak(*c, target, SpokenSound(actor, kSoundCompliment, 2, kSoundCompliment + 2), kOutcomeCompliment);
}

void Flirt(Object& actor, Object& target)
{
    ApplyActionEffects(kActionFlirt, actor, target);
    if (VondriController* c = ControllerOf(&actor))
        Speak(*c, target, SpokenSound(actor, kSoundFlirt, 1, kSoundFlirt + 1), kOutcomeFlirt);
}

void Insult(Object& actor, Object& target)
{
    ApplyActionEffects(kActionInsult, actor, target);
    // A sleeping target loses no mind energy. Otherwise an actor's mindAttribute of 0.5 charges
    // the target 0.6 * 0.5 + 0.01 = 0.31, apart from the row's own cost, which the actor pays.
    if (!IsSleeping(&target))
        if (EnergySystem* theirs = FindComponent<EnergySystem>(&target, kDataEnergySystem))
        {
            const EnergySystem* mine = FindComponent<EnergySystem>(&actor, kDataEnergySystem);
            theirs->SpendMindEnergy(0.6f * (mine != nullptr ? mine->mindAttribute : 0.0f) + 0.01f);
        }
    if (VondriController* c = ControllerOf(&actor))
        Speak(*c, target, SpokenSound(actor, kSoundInsult, 2, kSoundInsult + 2), kOutcomeInsult);
}

// ApplyActionEffects has to run before the item moves, because it reads the gift's quality and
// type from the actor's hands. If the target rejects the gift, the item stays with the giver.
void GiveItem(Object& actor, Object& target)
{
    const bool accepted = ApplyActionEffects(kActionGiveItem, actor, target);
    VondriController* giver = ControllerOf(&actor);
    if (giver == nullptr)
        return;
    if (IsAudible(actor))
        Say(*giver, GenderedSound(*giver, kSoundGive, 2, kSoundGive + 2, 1));
    Inventory* hands = FindComponent<Inventory>(&actor, kDataVillagerInventory);
    if (accepted)
    {
        Inventory* theirs = FindComponent<Inventory>(&target, kDataVillagerInventory);
        // Acceptance doesn't prove there is somewhere to put the gift, since a target without a
        // controller is also reported as accepted. Both inventories are checked before the
        // removal, so the item can't leave one without entering the other.
        if (hands != nullptr && theirs != nullptr && hands->GetCount() > 0)
        {
            const ObjectHandle gift = *hands->GetContents().begin();
            hands->RemoveItem(gift);
            theirs->AddItem(gift, Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, Vector3{});
        }
        // What the receiver meant to do with empty hands no longer holds.
        if (VondriController* receiver = ControllerOf(&target))
            receiver->requestQueue.clear();
    }
    else
    {
        giver->FaceObject(target);
        if (VondriController* receiver = ControllerOf(&target))
            receiver->Reject(ObjectHandle(&actor));
    }
    giver->SetPerform(kPerformIndexWait, ObjectHandle(&target));
}

struct SocialEffect
{
    int kind = kOutcomeNone;
    float change = 0.0f; // of the target's emotional attraction toward the actor
    float familiarityCost = 0.0f;
};

// What the action does to a target whose opinion of the actor is t, before gift factors.
SocialEffect SocialEffectOf(int action, float t)
{
    // Shove, insult and gossip change attraction by a fixed amount; the rest depend on t. The
    // bells start at ever higher opinions, from 0.25 for a wave to 0.9 for a Vondri kiss, and an
    // action tried below its start does harm. A compliment at t = 0.5 gives 0.1 * 0.5 * 0.5 =
    // 0.025.
    switch (action)
    {
    case kActionShove:
        return {kOutcomeShove, -0.1f, 0.5f};
    case kActionInsult:
        return {kOutcomeInsult, -0.1f, 0.5f};
    case kActionGossip:
        return {kOutcomeNone, 0.01f, 0.5f};
    case kActionCompliment:
        return {kOutcomeCompliment, 0.1f * (1.0f - t) * (1.0f - t), 0.5f};
    case kActionWave:
        return {kOutcomeWave, OpinionBell(0.25f, 0.85f, 0.1f, t), 0.5f};
    case kActionGiveItem:
        return {kOutcomeGiveItem, OpinionBell(0.4f, 0.9f, 0.09f, t), 0.5f};
    case kActionFlirt:
        return {kOutcomeFlirt, OpinionBell(0.5f, 0.65f, 0.2f, t), 0.5f};
    case kActionHug:
        return {kOutcomeHug, OpinionBell(0.6f, 0.75f, 0.2f, t), 0.5f};
    case kActionBlowKiss:
        return {kOutcomeBlowKiss, OpinionBell(0.7f, 0.85f, 0.2f, t), 0.6f};
    case kActionKiss:
        return {kOutcomeKiss, OpinionBell(0.8f, 0.95f, 0.2f, t), 0.7f};
    case kActionVondriKiss:
        return {kOutcomeVondriKiss, OpinionBell(0.9f, 1.0f, 0.3f, t), 0.9f};
    default:
        return {};
    }
}

} // namespace

ActionHandler HandlerFor(int action)
{
    // Errand handlers win over the switch. Drop, pick up, eat, drink, the three gather actions,
    // burn, cook and melt have no case below, so their handlers can come only from here.
    if (ActionHandler errand = ErrandHandlerFor(action))
        return errand;
    switch (action)
    {
    case kActionSit:
        return &Sit;
    case kActionStand:
        return &Stand;
    case kActionInsertItem:
        return &InsertItem;
    case kActionEnter:
        return &StartPerform<kPerformIndexEnterIgloo>;
    case kActionExit:
        return &StartPerform<kPerformIndexExitIgloo>;
    case kActionSleepOn:
        return &StartPerform<kPerformIndexGetIntoBed>;
    case kActionInsult:
        return &Insult;
    case kActionCompliment:
        return &Compliment;
    case kActionGiveItem:
        return &GiveItem;
    case kActionFlirt:
        return &Flirt;
    case kActionShove:
        return &StartPerform<kPerformIndexShove>;
    case kActionGossip:
        return &StartPerform<kPerformIndexGossip>;
    case kActionWave:
        return &StartPerform<kPerformIndexWave>;
    case kActionHug:
        return &StartPerform<kPerformIndexHug>;
    case kActionBlowKiss:
        return &StartPerform<kPerformIndexBlowKiss>;
    case kActionKiss:
        return &StartPerform<kPerformIndexKiss>;
    case kActionVondriKiss:
        return &StartPerform<kPerformIndexVondriKiss>;
    default:
        return nullptr; // a row no handler serves: refused with its log line
    }
}

// Doesn't test the preconditions itself; CanPerformAction does that. An unknown action, or any
// action while the table isn't built, returns false without a log line.
bool InitiateAction(Object* target, int action, Object& actor)
{
    const ActionTableRow* row = GetActionRow(action);
    if (row == nullptr)
        return false;
    const DebugMgr* debug = DebugMgr::Instance();
    if (debug != nullptr && debug->ActionLogging)
        QF::LogLine(QF::kLogObject, QF::kLogCommand)
            << "\"" << NameOf(&actor) << "\" initiated \"" << row->name << "\" through \"" << NameOf(target)
            << "\"";
    // Handlers take the target by reference, so a null one is refused even for sit and stand,
    // which don't use it.
    if (row->handler == nullptr || target == nullptr)
    {
        // Nothing was done, so nothing is spent.
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << "Tried to initiate an unimplemented action: \"" << row->name << "\"";
        return false;
    }
    row->handler(actor, *target);
    // The cost is charged whatever came of the handler: a rejected gift still costs the giver 0.05
    // body and 0.05 mind energy. An actor without an energy system pays nothing.
    if (EnergySystem* e = FindComponent<EnergySystem>(&actor, kDataEnergySystem))
    {
        e->SpendBodyEnergy(row->bodyEnergyCost);
        e->SpendMindEnergy(row->mindEnergyCost);
    }
    return true;
}

float OpinionBell(float a, float b, float c, float t)
{
    const float m = (a + b) * 0.5f;
    if (t < a)
        return t / a - 1.0f;
    if (t < m)
        return c * (t - a) / (m - a);
    if (t < b)
        return c + (t - m) / (b - m) * -c;
    return 0.0f;
}

bool ApplyActionEffects(int action, Object& actor, Object& target)
{
    ActionOutcome outcome = MakeOutcome(&actor, kOutcomeNone, &target);
    VondriController* receiver = ControllerOf(&target);
    // A target without a controller has no opinion to change, so the action counts as accepted and
    // nothing else happens.
    if (receiver == nullptr)
        return true;
    VondriController* giver = ControllerOf(&actor);
    const int actorIndex = giver != nullptr ? giver->index : kParticipantIndexNone;
    // Read before anything below alters it, so the action is judged by how the target felt
    // beforehand.
    const float t = receiver->GetOpinion(actorIndex);
    const SocialEffect e = SocialEffectOf(action, t);
    outcome.kind = e.kind;
    float v = e.change;
    // At opinion 0.65 the bell gives its peak of 0.09, and food of quality 2 makes that 0.09 *
    // 1.25 * 2 = 0.225. The factors are positive, so they also deepen a negative change and can't
    // turn a rejection into acceptance.
    if (action == kActionGiveItem)
    {
        const Inventory* hands = FindComponent<Inventory>(&actor, kDataVillagerInventory);
        const Object* gift =
            hands != nullptr && hands->GetCount() > 0 ? hands->GetContents().begin()->Get() : nullptr;
        const unsigned* quality = gift != nullptr && ObjectTypeTable::HasKind(gift->GetType(), kDataTableRow)
                                      ? gift->GetDataAs<unsigned>(kDataTableRow)
                                      : nullptr;
        static const float kQualityFactor[5] = {1.0f, 1.1f, 1.25f, 1.5f, 2.0f};
        // Quality 0 or above 4 leaves the change as it is and keeps the lookup inside the five
        // entries.
        if (quality != nullptr && *quality >= 1 && *quality <= 4)
            v *= kQualityFactor[*quality];
        if (gift != nullptr && (gift->GetType() == kTypeFood || gift->GetType() == kTypeWater))
            v *= 2.0f;
    }
    // Familiarity is spent even when the target is asleep or goes on to reject the action.
    if (giver != nullptr)
        giver->ReduceFamiliarity(receiver->index, e.familiarityCost);
    const ActionTableRow* row = GetActionRow(action);
    bool rejected = false;
    // A negative change is a rejection only for rows with waitsForIdleTarget. A hug at opinion 0.3
    // gives 0.3 / 0.6 - 1 = -0.5 and is rejected; a flirt at 0.3 gives -0.4, which only lowers
    // attraction.
    if (row != nullptr && row->waitsForIdleTarget && v < 0.0f)
    {
        rejected = true;
        outcome.result = 1;
        receiver->Reject(ObjectHandle(&actor));
    }
    // A sleeper's feelings stay as they are. A welcome action warms both sides, an unwelcome one
    // cools only the target, and the decrease is passed as a positive amount.
    if (receiver->stateIndex != kStateSleeping)
    {
        if (v > 0.0f)
        {
            receiver->IncreaseEmotionalAttraction(actorIndex, v, true, true);
            if (giver != nullptr)
                giver->IncreaseEmotionalAttraction(receiver->index, v, true, false);
        }
        else if (v < 0.0f)
        {
            receiver->DecreaseEmotionalAttraction(actorIndex, -v, true, true);
        }
    }
    // Gossip changes attraction but has no outcome kind, so no witness is told of it here.
    if (outcome.kind != kOutcomeNone)
        WitnessOutcome(actor, outcome);
    return !rejected;
}

namespace
{
// Holds one listener at a time; setting another replaces it.
ObjectSoundListener g_soundListener = nullptr;
}

void SetObjectSoundListener(ObjectSoundListener listener)
{
    g_soundListener = listener;
}

void PlayObjectSound(int index, const Vector3& position, short volume)
{
    // Told before any check, so the listener also learns of sounds with an invalid index or
    // without a sound manager.
    if (g_soundListener != nullptr)
        g_soundListener(index, position);
    zr::SoundFXMgr* effects = zr::SoundFXMgr::Instance();
    if (effects == nullptr)
        return;
    // The range is tested first, so HasSound is asked only about indices within it.
    if (index < 0 || index >= zr::SoundFXMgr::kEffectCount || !effects->HasSound(index))
    {
        QF::LogLine(QF::kLogSound, QF::kLogWarning) << "Tried to play a sound with an invalid handle.";
        return;
    }
    // Height is the second component here but the last one for the audio manager: (3, 1, 7) is
    // passed as (3, 7, 1).
    const zr::AudioMgr::Vector at{position.x, position.z, position.y};
    effects->Play(index, kAudioPlay, &at, nullptr, volume, -1);
}

bool IsAudible(const Object& villager)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    // Without an object manager the handle stays empty, the same as having no viewed villager, and
    // every villager is then inaudible.
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    if (!viewed)
        return false;
    return IsNearObject(&villager, viewed.Get(), 25.0f) || InSameIgloo(&villager, viewed.Get());
}

} // namespace VQ::OBJ
