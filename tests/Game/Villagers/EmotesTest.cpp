// What a villager shows: the face by its needs, blinks and words; the icons of changed feelings,
// speech and news; vapour, sleep particles and kisses only while it is on screen.
#include "Particles/ParticleCallbacks.h"
#include "SocialFixture.h"

namespace minds
{
namespace
{

using EmotesTest = SocialTest;

TEST(FaceWeightsTest, NeedsEyesAndMouthMixTheSixFaces)
{
    struct Case
    {
        const char* what;
        float condition;
        bool sleeping;
        float blink;
        float talk;
        std::array<float, 6> weights;
    };
    const Case cases[] = {
        {"content, eyes open, quiet", 1.0f, false, 100.0f, 0.0f, {0, 0, 0, 1, 0, 0}},
        {"miserable, blinking", 0.0f, false, 28.8f, 0.0f, {1, 0, 0, 0, 0, 0}},
        {"halfway kept", 0.5f, false, 100.0f, 0.0f, {0, 0.75f, 0, 0.25f, 0, 0}},
        // A word rises and falls over 96 game seconds: fully open at its middle.
        {"mid-word", 1.0f, false, 100.0f, 48.0f, {0, 0, 0, 0, 0, 1}},
        {"a quarter into a word", 1.0f, false, 100.0f, 24.0f, {0, 0, 0, 0.5f, 0, 0.5f}},
        // Asleep the eyes stay shut and the mouth still, whatever the timers say.
        {"asleep", 1.0f, true, 100.0f, 48.0f, {0, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const std::array<float, 6> w = FaceWeights(c.condition, c.sleeping, c.blink, c.talk);
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.weights[i], 1e-5f) << c.what << " target " << i;
    }
}

TEST(EmoteSheetTest, IconsSitATexelInsideTheirCellsPortraitsDoNot)
{
    const float e = 1.0f / 256.0f;
    struct Case
    {
        IconRect rect;
        IconRect expected;
    };
    const Case cases[] = {
        {IconCell(6, 0, 2, 2), {0.75f + e, e, 1.0f - e, 0.25f - e}},        // speech bubble
        {IconCell(4, 4, 4, 3), {0.5f + e, 0.5f + e, 1.0f - e, 0.875f - e}}, // feeling frame
        {OutcomeKindIcon(kOutcomeKiss), {0.25f + e, 0.125f + e, 0.375f - e, 0.25f - e}},
        {NewsAgeIcon(3), {0.5f + e, 0.375f + e, 0.625f - e, 0.5f - e}},
        {ResultIcon(1), {0.125f + e, 0.25f + e, 0.25f - e, 0.375f - e}},
        {PortraitCell(5), {0.125f, 0.625f, 0.25f, 0.75f}},
    };
    for (const Case& c : cases)
    {
        EXPECT_FLOAT_EQ(c.rect.u0, c.expected.u0);
        EXPECT_FLOAT_EQ(c.rect.v0, c.expected.v0);
        EXPECT_FLOAT_EQ(c.rect.u1, c.expected.u1);
        EXPECT_FLOAT_EQ(c.rect.v1, c.expected.v1);
    }
}

TEST_F(EmotesTest, BubblesBuildTheirFramesAndReplaceWhatWasShowing)
{
    VondriEmotes& e = Mind(alpha_).emotes;
    const zr::ParticleSystem& icons = *e.GetSystem(VondriEmotes::kEmoteIcons);
    struct Case
    {
        const char* what;
        void (*show)(VondriEmotes&);
        std::size_t icons;
        float first; // the bubble's time
        float each;  // every icon's
        float size;  // the second size value of the bubble
        bool sequence;
    };
    const Case cases[] = {
        {"feeling", [](VondriEmotes& v) { v.ShowRelationshipChange(1, -0.2f); }, 2, 0.3f, 1.3f, 2.0f, false},
        {"compliment", [](VondriEmotes& v) { v.ShowSpeechBubble(kOutcomeCompliment); }, 1, 0.3f, 0.7f, 1.0f,
         true},
        {"news without a target",
         [](VondriEmotes& v) { v.ShowGossipBubble(MakeOutcome(nullptr, kOutcomeHug, nullptr)); }, 4, 0.3f,
         1.0f, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        c.show(e);
        const std::vector<float>& p = icons.parameters;
        ASSERT_EQ(p.size(), zr::kIconFirst + zr::kIconStride * c.icons) << c.what;
        EXPECT_FLOAT_EQ(p[4], c.first) << c.what;
        EXPECT_FLOAT_EQ(p[9], 1.8f) << c.what;
        EXPECT_FLOAT_EQ(p[10], c.size) << c.what;
        for (std::size_t i = 0; i < c.icons; ++i)
            EXPECT_FLOAT_EQ(p[zr::kIconFirst + zr::kIconStride * i + 4], c.each) << c.what;
        EXPECT_EQ(icons.updateCallback,
                  c.sequence ? &zr::EmoteIconSequenceUpdate : &zr::EmoteIconSingleUpdate);
    }
    // The feeling's icon is the fall when the change is below 0, and the portrait follows.
    e.ShowRelationshipChange(6, -0.2f);
    EXPECT_FLOAT_EQ(icons.parameters[zr::kIconFirst], IconCell(1, 0).u0);
    EXPECT_FLOAT_EQ(icons.parameters[zr::kIconFirst + zr::kIconStride], PortraitCell(6).u0);
    // Above the head, in render axes.
    EXPECT_FLOAT_EQ(icons.position.y, alpha_->position.z + 2.0f);
    EXPECT_FLOAT_EQ(icons.position.z, alpha_->position.y);
}

TEST_F(EmotesTest, NoticesComeOneAtATimeAndAManSaysHeIsTaken)
{
    // Alpha, not the player's, sees Beta at her best for the first time; then likes her more.
    VondriController& a = Mind(alpha_);
    a.attraction[1].visual = 0.5f;
    EnergySystem& her = Body(beta_);
    her.needs.food = her.needs.water = her.needs.shelter = 0.0f;
    a.Draw(0.0f, {}, {});
    const zr::ParticleSystem& icons = *a.emotes.GetSystem(VondriEmotes::kEmoteIcons);
    a.Update(1.0f); // the look is noticed
    a.IncreaseEmotionalAttraction(1, 0.2f, true, true);
    ASSERT_EQ(a.noticeQueue.size(), 2u);
    a.Update(286.0f);
    EXPECT_TRUE(icons.parameters.empty());
    EXPECT_TRUE(Sounds().empty());
    a.Update(1.0f);
    ASSERT_FALSE(icons.parameters.empty());
    EXPECT_EQ(Sounds(), std::vector<int>{7}); // "SFX_ATTRACTION_M_01"
    EXPECT_EQ(a.noticeQueue.size(), 1u);
    a.Update(287.0f);
    EXPECT_EQ(a.noticeQueue.size(), 1u);
    a.Update(1.0f);
    EXPECT_TRUE(a.noticeQueue.empty());
    ASSERT_EQ(Sounds().size(), 2u);
    EXPECT_TRUE(Sounds()[1] == 62 || Sounds()[1] == 63); // happy, said to his face
}

TEST_F(EmotesTest, OnlyAVillagerOnScreenBreathesSleepsAndShowsIcons)
{
    VondriController& a = Mind(alpha_);
    VondriEmotes& e = a.emotes;
    const zr::ParticleSystem& breath = *e.GetSystem(VondriEmotes::kBreath);
    const zr::ParticleSystem& sleep = *e.GetSystem(VondriEmotes::kSleep);
    const zr::ParticleSystem& icons = *e.GetSystem(VondriEmotes::kEmoteIcons);
    // An eighth of a visual second, breathing out: 150 puffs a second.
    const float dv = 0.125f;
    e.breathTimer = 1.0f;
    e.ShowSpeechBubble(kOutcomeFlirt);
    e.UpdateParticles(dv * 192.0f * objects_->GetStepScale(), false);
    EXPECT_EQ(breath.GetParticleCount(), 0);
    EXPECT_TRUE(icons.parameters.empty());

    a.Draw(0.0f, {}, {});
    e.breathAccumulator = 0.0f;
    e.UpdateParticles(dv * 192.0f * objects_->GetStepScale(), false);
    EXPECT_EQ(breath.GetParticleCount(), 18);
    EXPECT_FLOAT_EQ(e.breathTimer, 0.875f);
    // Out of breath for a while: from -1.5 the next breath is 0.6 long.
    e.breathTimer = -1.45f;
    e.UpdateParticles(dv * 192.0f * objects_->GetStepScale(), false);
    EXPECT_EQ(breath.GetParticleCount(), 18);
    EXPECT_FLOAT_EQ(e.breathTimer, 0.6f);

    // Asleep: one sleep particle every 2.5 visual seconds, and no vapour.
    e.sleepTimer = 3.0f;
    e.sleepAccumulator = 0.0f;
    e.UpdateParticles(2.5f * 192.0f * objects_->GetStepScale(), true);
    EXPECT_EQ(sleep.GetParticleCount(), 1);
    EXPECT_EQ(breath.GetParticleCount(), 18);
}

TEST_F(EmotesTest, ABlinkIsBriefAndComesEveryTwoToFiveSeconds)
{
    // At the time scale of 192 a real second is 192 game seconds.
    VondriEmotes& e = Mind(alpha_).emotes;
    float talk = 0.0f;
    for (int i = 0; i < 50; ++i)
    {
        e.blinkTimer = 0.0f;
        e.UpdateFace(0.0f, talk, 1.0f, false);
        EXPECT_GE(e.blinkTimer, 384.0f);
        EXPECT_LE(e.blinkTimer, 960.0f);
    }
    e.blinkTimer = 28.8f + 1.0f;
    e.UpdateFace(0.5f, talk, 1.0f, false);
    EXPECT_FLOAT_EQ(e.face[1] + e.face[3], 1.0f); // still open
    e.UpdateFace(0.6f, talk, 1.0f, false);
    EXPECT_FLOAT_EQ(e.face[0] + e.face[2], 1.0f); // shut for the last 28.8 game seconds
}

TEST_F(EmotesTest, WhileTheWorldRunsFastForASleeperItsFaceKeepsTheOrdinaryPace)
{
    // Alpha, watched, sleeps past his minimum stay: 15 sub-steps of 2.5 times the game step.
    objects_->SetVillageTimeScale(192.0f);
    Mind(alpha_).SwitchState(kStateSleeping);
    Mind(alpha_).sleeping.stayTimer = 0.0f;
    ASSERT_EQ(objects_->GetStepCount(), 15);
    const float f = 192.0f / (15.0f * 2.5f * 192.0f);
    for (const ObjectHandle& v : {alpha_, beta_})
    {
        VondriEmotes& e = Mind(v).emotes;
        float talk = 500.0f;
        e.blinkTimer = 500.0f;
        e.UpdateFace(75.0f, talk, 1.0f, false);
        const float expected = v == alpha_ ? 75.0f * f : 75.0f;
        EXPECT_NEAR(500.0f - talk, expected, 1e-3f);
        EXPECT_NEAR(500.0f - e.blinkTimer, expected, 1e-3f);
    }
}

TEST_F(EmotesTest, ABlownKissFliesFromTheActorToTheTarget)
{
    Mind(beta_).attraction[0] = {0.775f, 0.775f};
    Mind(alpha_).SetPerform(kPerformIndexBlowKiss, beta_);
    const zr::ParticleSystem& kisses = *Mind(alpha_).emotes.GetSystem(VondriEmotes::kBlownKiss);
    ASSERT_EQ(kisses.GetParticleCount(), 1);
    const zr::Particle& kiss = *kisses.particles;
    // From a head's height above Alpha, a fifth of a unit on its way toward Beta, at speed 2.
    EXPECT_NEAR(kiss.position.x, 20.2f, 1e-5f);
    EXPECT_NEAR(kiss.position.y, 1.0f, 1e-5f);
    EXPECT_NEAR(kiss.velocity.x, 2.0f, 1e-5f);
    EXPECT_NEAR(kiss.life, 0.4f, 1e-5f);
    // Particles switched off, nothing is blown.
    zr::ParticleMgr::Instance()->SetParticlesEnabled(false);
    Mind(alpha_).currentPerform = kPerformIndexNone;
    Mind(alpha_).SetPerform(kPerformIndexBlowKiss, beta_);
    EXPECT_EQ(kisses.GetParticleCount(), 1);
}

} // namespace
} // namespace minds
