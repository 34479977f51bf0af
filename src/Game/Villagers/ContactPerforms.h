#pragma once
// The social actions in which the actor touches the target: hug, kiss and the Vondri Kiss. The
// target may refuse; then the actor only walks up under its own steam. Accepted, both gesture,
// and the actor leaves the physics step while the perform glides it to a point short of the
// target and turns it to face it. A Vondri Kiss also gives each of the two the other's heart,
// and takes both hearts from everyone else.
#include "Game/Villagers/SocialPerforms.h"

namespace VQ::OBJ
{

// What tells the three apart.
struct ContactKind
{
    int action;
    int gesture;
    int sound;
    bool sharesHearts;
};

class VondriContactPerform : public VondriPerform
{
public:
    static constexpr float kDuration = 288.0f;
    static constexpr float kVoiceAt = 0.3f;
    // How far short of the target the actor comes to stand.
    static constexpr float kStandOff = 0.8f;
    // Of the way to the facing direction, per update.
    static constexpr float kTurnShare = 0.3f;

    VondriContactPerform(Object* owner, const ContactKind& kind) : VondriPerform(owner), kind_(kind) {}
    void Begin(ObjectHandle target) override;
    bool Update(float dt, ObjectHandle target) override;
    // Cut short, the body goes back to the physics step it was taken out of.
    void Cancel() override;

    Vector3 startPosition;
    Vector3 approachPoint;
    bool accepted = false;

private:
    ContactKind kind_;
};

class VondriPerformHug : public VondriContactPerform
{
public:
    explicit VondriPerformHug(Object* owner);
};

class VondriPerformKiss : public VondriContactPerform
{
public:
    explicit VondriPerformKiss(Object* owner);
};

class VondriPerformVondriKiss : public VondriContactPerform
{
public:
    explicit VondriPerformVondriKiss(Object* owner);
};

// The orientation turned toward the target by the share, about the vertical axis, from the
// ground direction (dx, dy) it should face.
Quaternion TurnTowardDirection(const Quaternion& current, float dx, float dy, float share);

// Every social perform of one villager, so its controller holds them as one.
struct SocialPerformSet
{
    explicit SocialPerformSet(Object* owner)
        : gossip(owner), wave(owner), shove(owner), blowKiss(owner), hug(owner), kiss(owner),
          vondriKiss(owner)
    {
    }
    // Null for a perform index that is not social.
    VondriPerform* At(int perform);

    VondriPerformGossip gossip;
    VondriPerformWave wave;
    VondriPerformShove shove;
    VondriPerformBlowKiss blowKiss;
    VondriPerformHug hug;
    VondriPerformKiss kiss;
    VondriPerformVondriKiss vondriKiss;
};

} // namespace VQ::OBJ
