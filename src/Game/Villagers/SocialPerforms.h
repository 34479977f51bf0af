#pragma once
// The social actions a villager does at a distance: waving, shoving, blowing a kiss and telling
// news. The actor stops, turns to the target and gestures; an idle target waits facing it; the
// action's effects apply once, at the start; one voice line plays where the player can hear it;
// then the actor holds still a while before it decides again. The building blocks are shared
// with the close-contact performs.
#include "Game/Villagers/VondriPerform.h"

namespace VQ::OBJ
{

class VondriController;

enum SocialPerformId : int
{
    kPerformIndexWave = 15,
    kPerformIndexShove = 16,
    kPerformIndexBlowKiss = 17,
    kPerformIndexHug = 18,
    kPerformIndexKiss = 19,
    kPerformIndexVondriKiss = 20
};

// Game seconds a social actor holds still after its perform.
constexpr float kSocialCooldown = 384.0f;

// The villager stops walking where it stands.
void StopWalking(Object& villager);
// The gesture once, then the villager's idle animation, at the ordinary speed.
void PlayGesture(Object& villager, int gesture);
// An idle target turns to the actor and waits; one that is performing is left alone.
void MakeTargetWait(Object& actor, Object* target);
// The voice line at the speaker's mouth, when the player can hear it.
void Voice(const Object& speaker, int sound);
// The update that first carried the progress from below t to t or past it (even when the same
// step carried it past the end as well).
inline bool CrossesThreshold(float before, float after, float t)
{
    return before < t && after >= t;
}
// What tells a wave from a blown kiss: the action whose effects apply, the gesture, the share of
// the progress at which the one word is said, the voice line of the word (drawn only when the
// player can hear it), and whether a kiss flies to the target.
struct GestureKind
{
    int action;
    int gesture;
    float voiceAt;
    int (*voice)(const Object& actor);
    bool blowsKiss;
};

class VondriGesturePerform : public VondriPerform
{
public:
    static constexpr float kDuration = 192.0f;
    VondriGesturePerform(Object* owner, const GestureKind& kind) : VondriPerform(owner), kind_(kind) {}
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;

private:
    GestureKind kind_;
};

class VondriPerformWave : public VondriGesturePerform
{
public:
    explicit VondriPerformWave(Object* owner);
};

class VondriPerformBlowKiss : public VondriGesturePerform
{
public:
    explicit VondriPerformBlowKiss(Object* owner);
};

class VondriPerformShove : public VondriPerform
{
public:
    static constexpr float kDuration = 192.0f;
    static constexpr float kPushAt = 0.5f;
    using VondriPerform::VondriPerform;
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;
};

// Telling the target a piece of news it has not heard: everyone standing by hears it too.
class VondriPerformGossip : public VondriPerform
{
public:
    static constexpr float kDuration = 1075.2f;
    using VondriPerform::VondriPerform;
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;
};

} // namespace VQ::OBJ
