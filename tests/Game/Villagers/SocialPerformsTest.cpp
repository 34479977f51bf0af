// Waving, shoving, blowing a kiss and telling news: how long each takes, when it speaks, what
// the target does meanwhile and what is left of it afterwards.
#include "Support/StandInPathFinder.h"
#include "Particles/ParticleCallbacks.h"
#include "Platform/System/Random.h"
#include "SocialFixture.h"

namespace minds
{
namespace
{

using SocialPerformsTest = SocialTest;

struct GestureCase
{
    int action;
    int perform;
    float duration;
    float voiceAt; // share of the duration at which the voice line comes
    int gesture;   // -1: the actor plays none at the start
    int maleSound;
    float talk; // game seconds of talking at least
};

const GestureCase kGestures[] = {
    {kActionWave, kPerformIndexWave, 192.0f, 0.3f, 13, 96, 96.0f},
    {kActionShove, kPerformIndexShove, 192.0f, 0.5f, 5, 86, 0.0f},
    {kActionBlowKiss, kPerformIndexBlowKiss, 192.0f, 0.05f, 0, 9, 96.0f},
    {kActionGossip, kPerformIndexGossip, 1075.2f, 0.0f, -1, 58, 1075.2f},
};

class Gestures : public SocialPerformsTest, public ::testing::WithParamInterface<GestureCase>
{
};

TEST_P(Gestures, RunTheirTimeSpeakOnceAndLeaveACooldown)
{
    const GestureCase& g = GetParam();
    VondriController& a = Mind(alpha_);
    VondriController& b = Mind(beta_);
    a.actionCooldown = 0.0f;
    // News about two others that Alpha holds for Beta.
    GossipItem news;
    news.outcome.actorType = kTypeVondri;
    news.outcome.actorIndex = 2;
    news.outcome.kind = kOutcomeWave;
    news.outcome.targetType = kTypeVondri;
    news.outcome.targetIndex = 3;
    a.gossip.push_back(news);
    // The gossip's three voices go by the number drawn.
    plat::SRand(7);
    const int drawn = plat::Rand();
    plat::SRand(7);
    const int maleSound = g.action == kActionGossip ? g.maleSound + drawn % 3 : g.maleSound;

    InitiateAction(beta_.Get(), g.action, *alpha_.Get());
    ASSERT_EQ(a.currentPerform, g.perform);
    EXPECT_EQ(b.currentPerform, kPerformIndexWait);
    EXPECT_EQ(b.GetTarget(), alpha_);
    if (g.gesture >= 0)
    {
        EXPECT_EQ(Model(alpha_).playing, g.gesture);
        EXPECT_EQ(Model(alpha_).next, a.IdleAnimation());
    }
    // A step a thirteenth of the way at a time (a little more, so rounding never asks for a
    // fourteenth): the voice comes in the step that reaches its share, never twice, and the
    // last step ends it.
    const float dt = g.duration / 13.0f * 1.0001f;
    std::vector<int> heardAt;
    int updates = 0;
    for (std::size_t before = Sounds().size(); a.currentPerform != kPerformIndexNone && updates < 100;
         ++updates)
    {
        if (a.PerformAt(a.currentPerform)->Update(dt, a.GetTarget()))
            a.currentPerform = kPerformIndexNone;
        for (; before < Sounds().size(); ++before)
            heardAt.push_back(updates + 1);
    }
    EXPECT_EQ(updates, 13);
    EXPECT_FLOAT_EQ(a.actionCooldown, kSocialCooldown);
    EXPECT_GE(a.talkTimer, g.talk);
    ASSERT_EQ(Sounds().size(), 1u);
    EXPECT_EQ(Sounds()[0], maleSound);
    // Gossip speaks as it begins, before any update.
    const int expectedAt = g.voiceAt == 0.0f ? 0 : int(std::ceil(g.voiceAt * 13.0f));
    EXPECT_EQ(heardAt.empty() ? 0 : heardAt[0], expectedAt);
    // The target turned to face the actor, who stands on its -x side; the actor faces +x.
    EXPECT_NEAR(Rotate(b.standing.facingTarget, Vector3{0.0f, -1.0f, 0.0f}).x, -1.0f, 1e-5f);
    EXPECT_NEAR(Rotate(a.standing.facingTarget, Vector3{0.0f, -1.0f, 0.0f}).x, 1.0f, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Social, Gestures, ::testing::ValuesIn(kGestures));

TEST_F(SocialPerformsTest, AWaveInOneLongStepSpeaksAndEnds)
{
    VondriController& a = Mind(alpha_);
    a.SetPerform(kPerformIndexWave, beta_);
    EXPECT_TRUE(a.social.wave.Update(VondriPerformWave::kDuration, beta_));
    EXPECT_EQ(Sounds(), std::vector<int>{96});
    EXPECT_FLOAT_EQ(a.talkTimer, 96.0f);
}

TEST_F(SocialPerformsTest, AWaveNobodyHearsStillChangesFeelingsButDrawsNoVoice)
{
    // The camera is on a villager far off in the village, in no igloo Alpha shares.
    const ObjectHandle gamma = Villager(2, Make(kTypeIgloo), "Gamma", true);
    PutOutside(gamma, {80.0f, 80.0f, 0.0f});
    objects_->SetViewVondri(gamma);
    Mind(alpha_).familiarity[1] = 1.0f;
    const std::uint32_t seed = plat::GetRandState();
    InitiateAction(beta_.Get(), kActionWave, *alpha_.Get());
    EXPECT_EQ(RunPerform(alpha_, 64.0f), 3);
    EXPECT_TRUE(Sounds().empty());
    EXPECT_EQ(plat::GetRandState(), seed);
    EXPECT_FLOAT_EQ(Mind(alpha_).talkTimer, 96.0f);
    EXPECT_FLOAT_EQ(Mind(alpha_).familiarity[1], 0.5f);
    EXPECT_EQ(Model(alpha_).playing, 13);
}

TEST_F(SocialPerformsTest, AWomanWavesWithEitherOfHerTwoVoices)
{
    for (std::uint32_t seed : {1u, 2u, 3u, 4u})
    {
        plat::SRand(seed);
        const int expected = 97 + (plat::Rand() & 1);
        plat::SRand(seed);
        Sounds().clear();
        Mind(beta_).SetPerform(kPerformIndexWave, alpha_);
        RunPerform(beta_, 100.0f);
        EXPECT_EQ(Sounds(), std::vector<int>{expected}) << seed;
    }
}

TEST_F(SocialPerformsTest, WavingAtSomeoneBusyLeavesItsPerformAndAnimationAlone)
{
    Mind(beta_).SetPerform(kPerformIndexBlowKiss, alpha_);
    ASSERT_EQ(Model(beta_).playing, 0);
    Mind(alpha_).SetPerform(kPerformIndexWave, beta_);
    EXPECT_EQ(Mind(beta_).currentPerform, kPerformIndexBlowKiss);
    EXPECT_EQ(Model(beta_).playing, 0);
}

struct ShoveCase
{
    const char* what;
    bool asleep;
    float energy; // both of the target's energies
    Vector3 at;   // the target's position; Alpha stands at (20, 20)
    int state;    // the target's state after the push
    float spent;  // of its body energy
    Vector3 push; // direction of the force, Alpha's body attribute 0.5
};

TEST_F(SocialPerformsTest, AShoveWakesPushesAndTires)
{
    const ShoveCase cases[] = {
        {"awake", false, 0.8f, {21.0f, 20.0f, 0.0f}, kStateStanding, 0.31f, {1.0f, 0.0f, 0.0f}},
        {"asleep and rested", true, 0.5f, {20.0f, 21.0f, 0.0f}, kStateStanding, 0.0f, {0.0f, 1.0f, 0.0f}},
        {"asleep and tired", true, 0.4f, {20.0f, 19.0f, 0.0f}, kStateSleeping, 0.0f, {0.0f, -1.0f, 0.0f}},
        {"on the same spot", false, 0.8f, {20.005f, 20.0f, 0.0f}, kStateStanding, 0.31f, {1.0f, 0.0f, 0.0f}},
    };
    for (const ShoveCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        VondriController& b = Mind(beta_);
        b.currentPerform = kPerformIndexNone;
        PutOutside(beta_, c.at);
        Body(beta_).energy.body = Body(beta_).energy.mind = c.energy;
        Body(alpha_).bodyAttribute = 0.5f;
        b.SwitchState(c.asleep ? kStateSleeping : kStateStanding);
        Model(beta_).playing = 18;
        Physics(beta_).appliedForce = {};
        Part<StandInPathFinder>(beta_, kDataPathFinder).SetDestination({30.0f, 30.0f, 0.0f});

        Mind(alpha_).SetPerform(kPerformIndexShove, beta_);
        EXPECT_EQ(Model(alpha_).playing, 5);
        EXPECT_EQ(b.currentPerform, kPerformIndexWait);
        // A sleeper does not stir until the push.
        EXPECT_EQ(Model(beta_).playing, c.asleep ? 18 : 8);
        // What the push should cost, measured on the target itself.
        float expectedSpent = 0.0f;
        if (c.spent > 0.0f)
        {
            Body(beta_).SpendBodyEnergy(c.spent);
            expectedSpent = c.energy - Body(beta_).energy.body;
            Body(beta_).energy.body = c.energy;
        }
        const float before = Body(beta_).energy.body;
        Mind(alpha_).social.shove.Update(95.0f, beta_);
        EXPECT_FLOAT_EQ(Physics(beta_).appliedForce.x, 0.0f);
        Mind(alpha_).social.shove.Update(1.0f, beta_);
        EXPECT_EQ(b.stateIndex, c.state);
        EXPECT_NEAR(before - Body(beta_).energy.body, expectedSpent, 1e-6f);
        const float strength = 0.5f * 0.5f + 0.1f;
        EXPECT_NEAR(Physics(beta_).appliedForce.x, c.push.x * strength, 1e-5f);
        EXPECT_NEAR(Physics(beta_).appliedForce.y, c.push.y * strength, 1e-5f);
        EXPECT_FALSE(Part<StandInPathFinder>(beta_, kDataPathFinder).IsSteering());
        EXPECT_FALSE(Mind(alpha_).social.shove.Update(95.0f, beta_));
        EXPECT_TRUE(Mind(alpha_).social.shove.Update(1.0f, beta_));
        Mind(alpha_).currentPerform = kPerformIndexNone;
    }
}

class GossipTest : public SocialPerformsTest
{
protected:
    void SetUp() override
    {
        SocialPerformsTest::SetUp();
        gamma_ = Villager(2, Make(kTypeIgloo), "Gamma", true);
        PutOutside(gamma_, {20.0f, 22.0f, 0.0f});
        Mind(gamma_).actionCooldown = 1e9f;
        delta_ = Villager(3, Make(kTypeIgloo), "Delta", false);
        PutOutside(delta_, {60.0f, 60.0f, 0.0f});
        // Alpha saw Delta wave at someone the others like.
        GossipItem item;
        item.outcome = MakeOutcome(delta_.Get(), kOutcomeWave, nullptr);
        item.heardFrom = 1u << 0;
        Mind(alpha_).gossip.push_back(item);
    }
    void TearDown() override
    {
        gamma_.Reset();
        delta_.Reset();
        SocialPerformsTest::TearDown();
    }
    ObjectHandle gamma_;
    ObjectHandle delta_;
};

TEST_F(GossipTest, TheListenerAndBystandersLearnTheNewsFromTheTeller)
{
    VondriController& a = Mind(alpha_);
    a.actionCooldown = 0.0f;
    InitiateAction(beta_.Get(), kActionGossip, *alpha_.Get());
    ASSERT_EQ(a.currentPerform, kPerformIndexGossip);
    EXPECT_EQ(a.gossip[0].toldTo, 1u << 1);
    for (const ObjectHandle& v : {beta_, gamma_})
    {
        const VondriController& m = Mind(v);
        ASSERT_EQ(m.gossip.size(), 1u);
        EXPECT_EQ(m.gossip[0].heardFrom, 1u << 0);
        EXPECT_EQ(m.gossip[0].outcome.actorIndex, 3);
    }
    EXPECT_TRUE(Mind(delta_).gossip.empty()); // too far off to hear it
    // Told to Beta, it is no news for Beta any more; Alpha does not know that Gamma overheard.
    EXPECT_EQ(a.HasGossipFor(beta_.Get()), nullptr);
    EXPECT_EQ(a.HasGossipFor(gamma_.Get()), &a.gossip[0]);

    // The bubble spells the news out: today, Delta, accepted, a wave, and no target.
    const zr::ParticleSystem& icons = *a.emotes.GetSystem(VondriEmotes::kEmoteIcons);
    const std::vector<float> expected = EmoteIconParameters({{IconCell(6, 0, 2, 2), 0.3f},
                                                             {NewsAgeIcon(0), 1.0f},
                                                             {PortraitCell(3), 1.0f},
                                                             {ResultIcon(0), 1.0f},
                                                             {OutcomeKindIcon(kOutcomeWave), 1.0f}},
                                                            0.0f);
    EXPECT_EQ(icons.parameters, expected);
    EXPECT_EQ(icons.updateCallback, &zr::EmoteIconSequenceUpdate);

    // Talking all along: the talk animation is asked for at every update and played once.
    Model(alpha_).playing = 8;
    EXPECT_EQ(RunPerform(alpha_, 1075.2f / 8.0f), 8);
    EXPECT_EQ(Model(alpha_).playing, 10);
    EXPECT_FLOAT_EQ(a.actionCooldown, kSocialCooldown);
}

TEST_F(GossipTest, NewsTheListenerHadFromAnotherIsHeardAgainNotHeldTwice)
{
    // Gamma tells Beta first (Alpha, beside them, only learns that Gamma knows too); Alpha cannot
    // know that and tells Beta the same news. Beta holds one copy, heard from both; Alpha's talk
    // ends in its time all the same.
    VondriController& a = Mind(alpha_);
    VondriController& b = Mind(beta_);
    VondriController& g = Mind(gamma_);
    g.gossip.push_back(a.gossip[0]);
    g.gossip[0].heardFrom = 1u << 2;
    g.actionCooldown = 0.0f;
    InitiateAction(beta_.Get(), kActionGossip, *gamma_.Get());
    ASSERT_EQ(g.currentPerform, kPerformIndexGossip);
    EXPECT_EQ(RunPerform(gamma_, 1075.2f / 8.0f), 8);
    RunPerform(beta_, 1075.2f / 8.0f);
    ASSERT_EQ(b.gossip.size(), 1u);
    EXPECT_EQ(b.gossip[0].heardFrom, 1u << 2);
    EXPECT_EQ(a.gossip[0].heardFrom, (1u << 0) | (1u << 2));
    ASSERT_EQ(a.HasGossipFor(beta_.Get()), &a.gossip[0]);

    a.actionCooldown = 0.0f;
    InitiateAction(beta_.Get(), kActionGossip, *alpha_.Get());
    ASSERT_EQ(a.currentPerform, kPerformIndexGossip);
    ASSERT_EQ(b.gossip.size(), 1u);
    EXPECT_EQ(b.gossip[0].heardFrom, (1u << 2) | (1u << 0));
    EXPECT_EQ(a.gossip[0].toldTo & (1u << 1), 1u << 1);
    EXPECT_EQ(a.HasGossipFor(beta_.Get()), nullptr);
    EXPECT_EQ(RunPerform(alpha_, 1075.2f / 8.0f), 8);
    EXPECT_EQ(a.currentPerform, kPerformIndexNone);
}

TEST_F(SocialPerformsTest, AWaitWithoutSomeoneToFaceOrAsleepNeverTurns)
{
    VondriController& b = Mind(beta_);
    for (bool asleep : {false, true})
    {
        b.SwitchState(asleep ? kStateSleeping : kStateStanding);
        const Quaternion facing = b.standing.facingTarget;
        b.SetPerform(kPerformIndexWait, asleep ? alpha_ : ObjectHandle());
        RunPerform(beta_, 100.0f);
        EXPECT_FLOAT_EQ(b.standing.facingTarget.z, facing.z);
        EXPECT_FLOAT_EQ(b.standing.facingTarget.w, facing.w);
        EXPECT_EQ(b.stateIndex, asleep ? kStateSleeping : kStateStanding);
    }
}

} // namespace
} // namespace minds
