#pragma once
// What a villager shows of what it feels and does: icons above its head when its feelings
// change, speech and gossip bubbles, the blown kiss and the kiss hearts, vapour from its mouth
// outdoors, sleep particles, and a face that blinks, talks and looks content or miserable. The
// particle systems emit only while the villager is on screen: the first one is drawn with it
// and never holds particles, so whether it was drawn tells whether anyone can see them.
#include "Game/Objects/ObjectMath.h"
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

#include <array>
#include <vector>

namespace VQ::OBJ
{

class Object;
struct ActionOutcome;

// A rectangle of the emote sheet, in texture coordinates.
struct IconRect
{
    float u0 = 0.0f;
    float v0 = 0.0f;
    float u1 = 0.0f;
    float v1 = 0.0f;
};

// The icon of columns x rows cells from cell (column, row) of the 8 x 8 sheet, a texel inside
// its border so that the neighbours never bleed in.
IconRect IconCell(int column, int row, int columns = 1, int rows = 1);
// The villager's face, which the portrait renderer draws into the sheet without the inset.
IconRect PortraitCell(int villager);
IconRect OutcomeKindIcon(int kind);
IconRect NewsAgeIcon(int age);
IconRect ResultIcon(int result);

struct EmoteFrame
{
    IconRect rect;
    float duration = 0.0f; // seconds
};

// The emote system's parameters for a bubble (the first frame) and its icons.
std::vector<float> EmoteIconParameters(const std::vector<EmoteFrame>& frames, float firstSize);

// The six morph weights of the face: (content or miserable) x (talking or not) x (eyes open or
// shut), condition being how well the villager is kept (0 to 1).
std::array<float, 6> FaceWeights(float condition, bool sleeping, float blinkTimer, float talkTimer);

class VondriEmotes
{
public:
    enum System : int
    {
        kMarker = 0,
        kBreath = 1,
        kSleep = 2,
        kBlownKiss = 3,
        kKissHearts = 4,
        kEmoteIcons = 5,
        kSystemCount = 6
    };
    // Game seconds: a blink keeps the eyes shut this long, a word opens and shuts the mouth once.
    static constexpr float kBlinkLength = 28.8f;
    static constexpr float kTalkCycle = 96.0f;
    static constexpr float kIconHeight = 2.0f;
    static constexpr float kBlownKissSpeed = 2.0f;

    explicit VondriEmotes(Object* owner);
    ~VondriEmotes();
    VondriEmotes(const VondriEmotes&) = delete;
    VondriEmotes& operator=(const VondriEmotes&) = delete;

    void MarkDrawn();
    // Drawn in the last frame: on screen.
    bool WasOnScreen() const;

    void ShowRelationshipChange(int villager, float change);
    // The speech bubble with the icon of the outcome kind (compliment, flirt, insult).
    void ShowSpeechBubble(int outcomeKind);
    void ShowGossipBubble(const ActionOutcome& outcome);
    // Points in render space (x, height, ground y).
    void EmitBlownKiss(const Vector3& from, const Vector3& to);
    void StartKissHearts(const Vector3& a, const Vector3& b);

    // The face and the body's playback speed; the talk timer runs down with the blink timer.
    void UpdateFace(float dt, float& talkTimer, float animationSpeed, bool sleeping);
    // Vapour, sleep particles and the icons' place, in visual time.
    void UpdateParticles(float dt, bool sleeping);

    const zr::ParticleSystemHandle& GetSystem(int system) const { return systems_[system]; }

    std::array<float, 6> face{};
    float blinkTimer = 0.0f;
    float breathTimer = 0.0f;
    float breathAccumulator = 0.0f;
    float sleepTimer = 0.0f;
    float sleepAccumulator = 0.0f;

private:
    void ShowFrames(const std::vector<EmoteFrame>& frames, float firstSize, bool sequence);
    void PositionEmoteIcons();
    void Exhale(float dv, const Vector3& mouth, const Vector3& velocity, float speed);
    void EmitSleep(float dv, const Vector3& head);

    Object* owner_;
    std::array<zr::ParticleSystemHandle, kSystemCount> systems_;
    zr::RandomTable random_;
};

} // namespace VQ::OBJ
