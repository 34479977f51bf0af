/*
 * Carries out waving, blowing a kiss, shoving and gossiping as performs with a Begin and an
 * Update. Begin resets the progress, stops the actor, applies the action's effects and usually
 * makes the target wait; Update adds to the progress and hands the ending to FinishWithCooldown.
 * VondriController runs both: SetPerform calls Begin, and its own Update calls Update until that
 * returns true. Wave and blown kiss share one class and differ by a GestureKind, while shove and
 * gossip add their own steps to the shared helpers. Targets are handles looked up afresh in each
 * call, so a null target has to be expected throughout.
 */
#include "Game/Villagers/SocialPerforms.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/VondriController.h"
#include "Platform/System/Random.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

enum : int
{
    kAnimBlowKiss = 0,
    kAnimShove = 5,
    kAnimTalk = 10,
    kAnimWave = 13
};

enum : int
{
    kSoundBlowKiss = 9,
    kSoundGossipMale = 58,
    kSoundGossipFemale = 61,
    kSoundShoveMale = 86,
    kSoundShoveFemale = 87,
    kSoundWaveMale = 96,
    kSoundWaveFemale = 97
};

// A word is said for this long at least, in game seconds.
constexpr float kWordTime = 96.0f;

void Face(Object& actor, const Object* target)
{
    VondriController* c = ControllerOf(&actor);
    if (c != nullptr && target != nullptr)
        c->FaceObject(*target);
}

void Effects(int action, Object& actor, Object* target)
{
    if (target != nullptr)
        ApplyActionEffects(action, actor, *target);
}

// The point a kiss flies from or to: a head's height above the villager, in render axes.
Vector3 KissPoint(const Object& villager)
{
    return {villager.position.x, villager.position.z + 1.0f, villager.position.y};
}

void RaiseTalk(Object& actor, float seconds)
{
    // The longer time wins, so a short word does not cut off talking already under way.
    if (VondriController* c = ControllerOf(&actor))
        c->talkTimer = std::max(c->talkTimer, seconds);
}

bool IsMale(const Object& villager)
{
    const VondriController* c = ControllerOf(&villager);
    // A villager without a controller counts as male, so a voice can still be picked.
    return c == nullptr || c->isMale;
}

// How a wave or a blown kiss begins: the actor stops, the effects apply, it gestures and turns
// to the target, which waits for it.
void BeginGesture(VondriPerform& perform, Object* target, int action, int gesture)
{
    perform.progress = 0.0f;
    StopWalking(*perform.owner);
    Effects(action, *perform.owner, target);
    PlayGesture(*perform.owner, gesture);
    Face(*perform.owner, target);
    MakeTargetWait(*perform.owner, target);
}

// Still facing the target, the progress moves on; true in the update that carries it over the
// share.
bool Advance(VondriPerform& perform, float dt, float duration, Object* target, float share)
{
    Face(*perform.owner, target);
    const float before = perform.progress;
    // The duration is the time from 0 to 1: with 192 seconds, a step of 96 adds 0.5. A wave's
    // voice at 0.3 therefore comes after 57.6 seconds.
    perform.progress += dt * (1.0f / duration);
    return CrossesThreshold(before, perform.progress, share);
}

int WaveVoice(const Object& actor)
{
    const int r = plat::Rand();
    // Women have two lines, 97 and 98, picked by the lowest random bit.
    return IsMale(actor) ? int(kSoundWaveMale) : kSoundWaveFemale + (r & 1);
}

int BlowKissVoice(const Object&)
{
    return kSoundBlowKiss;
}

constexpr GestureKind kWave{kActionWave, kAnimWave, 0.3f, &WaveVoice, false};
constexpr GestureKind kBlowKiss{kActionBlowKiss, kAnimBlowKiss, 0.05f, &BlowKissVoice, true};

} // namespace

void StopWalking(Object& villager)
{
    if (VondriController* c = ControllerOf(&villager))
        c->Stop();
}

void PlayGesture(Object& villager, int gesture)
{
    if (VondriController* c = ControllerOf(&villager))
        c->PlayAnimationThenAtSpeed(gesture, c->IdleAnimation(), 0.1f, 0.1f, 1.0f);
}

void MakeTargetWait(Object& actor, Object* target)
{
    VondriController* t = ControllerOf(target);
    // Only an idle target is taken over; setting a perform on a busy one would cancel what it is
    // doing.
    if (t == nullptr || t->currentPerform != kPerformIndexNone)
        return;
    t->PlayAnimationAtSpeed(t->IdleAnimation(), 0.0f, 0.1f, 1.0f);
    t->SetPerform(kPerformIndexWait, ObjectHandle(&actor));
}

void Voice(const Object& speaker, int sound)
{
    if (const VondriController* c = ControllerOf(&speaker))
        PlayObjectSound(sound, c->GetSpeechPosition());
}

VondriPerformWave::VondriPerformWave(Object* owner) : VondriGesturePerform(owner, kWave) {}
VondriPerformBlowKiss::VondriPerformBlowKiss(Object* owner) : VondriGesturePerform(owner, kBlowKiss) {}

void VondriGesturePerform::Begin(ObjectHandle target)
{
    BeginGesture(*this, target.Get(), kind_.action, kind_.gesture);
    VondriController* c = ControllerOf(owner);
    // KissPoint dereferences the target, so the handle has to be tested before the kiss is sent
    // off.
    if (kind_.blowsKiss && c != nullptr && target)
        c->emotes.EmitBlownKiss(KissPoint(*owner), KissPoint(*target.Get()));
}

bool VondriGesturePerform::Update(float dt, ObjectHandle target)
{
    if (Advance(*this, dt, kDuration, target.Get(), kind_.voiceAt))
    {
        RaiseTalk(*owner, kWordTime);
        if (IsAudible(*owner))
            Voice(*owner, kind_.voice(*owner));
    }
    return FinishWithCooldown(*this, kSocialCooldown);
}

void VondriPerformShove::Begin(ObjectHandle target)
{
    progress = 0.0f;
    StopWalking(*owner);
    PlayGesture(*owner, kAnimShove);
    Effects(kActionShove, *owner, target.Get());
    Face(*owner, target.Get());
    // Shoving has no preconditions: the target may be asleep, and then it does not stir.
    VondriController* t = ControllerOf(target.Get());
    if (t != nullptr && t->currentPerform == kPerformIndexNone)
    {
        // The idle animation is skipped for a sleeper so that it stays lying, but it still gets
        // the wait perform.
        if (t->stateIndex != kStateSleeping)
            t->PlayAnimationAtSpeed(t->IdleAnimation(), 0.0f, 0.1f, 1.0f);
        t->SetPerform(kPerformIndexWait, ObjectHandle(owner));
    }
}

bool VondriPerformShove::Update(float dt, ObjectHandle target)
{
    Object* victim = target.Get();
    // Advance stands first because it also moves the progress on; testing the victim first would
    // leave a shove without a target stuck at 0.
    if (Advance(*this, dt, kDuration, victim, kPushAt) && victim != nullptr)
    {
        if (IsAudible(*owner))
            Voice(*owner, IsMale(*owner) ? kSoundShoveMale : kSoundShoveFemale);
        const EnergySystem* mine = FindComponent<EnergySystem>(owner, kDataEnergySystem);
        // Strength sets both the energy the victim loses and the force. At 0.5 these are 0.6 * 0.5
        // + 0.01 = 0.31 and 0.5 * 0.5 + 0.1 = 0.35; without an energy system the small constants
        // remain.
        const float strength = mine != nullptr ? mine->bodyAttribute : 0.0f;
        VondriController* t = ControllerOf(victim);
        // Judged before the wake request below: a victim asleep at the push loses no energy, and
        // after the request it might already count as awake.
        if (t != nullptr && t->stateIndex != kStateSleeping)
            if (EnergySystem* theirs = FindComponent<EnergySystem>(victim, kDataEnergySystem))
                theirs->SpendBodyEnergy(0.6f * strength + 0.01f);
        if (t != nullptr)
            t->RequestState(kRequestWake);
        const Vector3 d = victim->position - owner->position;
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Two bodies at almost the same place give no usable direction and would divide by nearly
        // zero, so the push then goes along x.
        const Vector3 n = d2 < 0.0001f ? Vector3{1.0f, 0.0f, 0.0f} : d * (1.0f / std::sqrt(d2));
        if (PhysicsLink* body = FindComponent<PhysicsLink>(victim, kDataPhysics))
            body->AddForce(n * (0.5f * strength + 0.1f));
        if (PathFinderLink* path = FindComponent<PathFinderLink>(victim, kDataPathFinder))
            path->Deactivate();
    }
    return FinishWithCooldown(*this, kSocialCooldown);
}

void VondriPerformGossip::Begin(ObjectHandle target)
{
    progress = 0.0f;
    StopWalking(*owner);
    Object* listener = target.Get();
    Effects(kActionGossip, *owner, listener);
    VondriController* c = ControllerOf(owner);
    const VondriController* l = ControllerOf(listener);
    // A null item means there is no news for this listener. The perform still runs its course, but
    // nothing spreads and no bubble shows.
    GossipItem* item = c != nullptr ? c->HasGossipFor(listener) : nullptr;
    if (item != nullptr && l != nullptr)
    {
        // Marked before spreading, so HasGossipFor does not offer this item for the same listener
        // again. The shift is in range because HasGossipFor returns an item only for a valid
        // listener index.
        item->toldTo = std::uint16_t(item->toldTo | (1u << l->index));
        // The item lives in the teller's memory; what the others learn is a copy.
        const ActionOutcome news = item->outcome;
        // Bystanders learn the news without a mark in toldTo, so the teller may still tell it to
        // them in person later.
        SpreadGossip(*owner, news);
        c->emotes.ShowGossipBubble(news);
    }
    Face(*owner, listener);
    MakeTargetWait(*owner, listener);
    // Talking covers the whole perform, unlike the single word of a gesture.
    RaiseTalk(*owner, kDuration);
    if (IsAudible(*owner))
    {
        const int r = plat::Rand();
        Voice(*owner, IsMale(*owner) ? kSoundGossipMale + r % 3 : int(kSoundGossipFemale));
    }
}

bool VondriPerformGossip::Update(float dt, ObjectHandle target)
{
    // Asked for again in each update, so the talking pose replaces whatever else was set in
    // between.
    if (VondriController* c = ControllerOf(owner))
        c->PlayAnimationAtSpeed(kAnimTalk, 0.0f, 1.0f, 1.0f);
    progress += dt * (1.0f / kDuration);
    Face(*owner, target.Get());
    return FinishWithCooldown(*this, kSocialCooldown);
}

} // namespace VQ::OBJ
