// Hugs and kisses: accepted, the actor glides up to the target out of the physics step and
// turns to it; refused, it only walks up; a Vondri Kiss moves the two hearts.
#include "Game/Villagers/StandInPathFinder.h"
#include "SocialWorld.h"

#include <algorithm>
#include <cmath>

namespace minds
{
namespace
{

using ContactPerformsTest = SocialTest;

// A tenth of a close contact, a hair more so that ten of them surely reach the end.
constexpr float kTenth = 28.8f * 1.0001f;

struct ContactCase
{
    int action;
    int perform;
    int gesture;
    int sound;
    float opinion; // Beta's of Alpha: the top of the action's bell
    bool hearts;
};

const ContactCase kContacts[] = {
    {kActionHug, kPerformIndexHug, 21, 69, 0.675f, false},
    {kActionKiss, kPerformIndexKiss, 20, 78, 0.875f, false},
    {kActionVondriKiss, kPerformIndexVondriKiss, 22, 24, 0.95f, true},
};

class Contacts : public ContactPerformsTest, public ::testing::WithParamInterface<ContactCase>
{
};

TEST_P(Contacts, AnAcceptedOneGlidesTheActorUpAndTurnsIt)
{
    const ContactCase& c = GetParam();
    VondriController& a = Mind(alpha_);
    a.actionCooldown = 0.0f;
    Mind(beta_).attraction[0] = {c.opinion, c.opinion};
    const int resets = Physics(alpha_).resets;
    InitiateAction(beta_.Get(), c.action, *alpha_.Get());
    ASSERT_EQ(a.currentPerform, c.perform);
    const auto& perform = static_cast<const VondriContactPerform&>(*a.PerformAt(c.perform));
    ASSERT_TRUE(perform.accepted);
    EXPECT_FALSE(Physics(alpha_).active);
    EXPECT_EQ(Model(alpha_).playing, c.gesture);
    EXPECT_EQ(Model(beta_).playing, c.gesture);
    EXPECT_EQ(Mind(beta_).currentPerform, kPerformIndexWait);
    EXPECT_NEAR(perform.approachPoint.x, 20.2f, 1e-5f);
    EXPECT_NEAR(Part<StandInPathFinder>(alpha_, kDataPathFinder).GetDestination().x, 20.2f, 1e-5f);
    const zr::ParticleSystem& hearts = *a.emotes.GetSystem(VondriEmotes::kKissHearts);
    EXPECT_EQ(hearts.emitCallback != nullptr, c.hearts);
    if (c.hearts)
    {
        // Between the two, in render axes, reaching a little past each.
        EXPECT_NEAR(hearts.parameters[0], 20.5f, 1e-5f);
        EXPECT_NEAR(hearts.parameters[2], 20.0f, 1e-5f);
        EXPECT_NEAR(hearts.parameters[3], 1.2f, 1e-5f);
    }

    // The first update already covers its share of the way; half way through the actor stands
    // 0.8 short of the target, turning toward it 30 % of the way at each update.
    a.PerformAt(c.perform)->Update(kTenth, beta_);
    EXPECT_NEAR(alpha_->position.x, 20.0f + 0.2f * 0.2f, 1e-5f);
    for (int i = 1; i < 5; ++i)
        a.PerformAt(c.perform)->Update(kTenth, beta_);
    EXPECT_NEAR(GroundDistance(alpha_, beta_), 0.8f, 1e-4f);
    EXPECT_NEAR(Facing(alpha_).x, std::cos(std::pow(0.7f, 5.0f) * 1.5707964f), 1e-3f);
    EXPECT_EQ(Sounds(), std::vector<int>{c.sound});
    EXPECT_FALSE(Physics(alpha_).active);

    EXPECT_EQ(RunPerform(alpha_, kTenth), 5);
    EXPECT_NEAR(GroundDistance(alpha_, beta_), 0.8f, 1e-4f);
    EXPECT_GT(Facing(alpha_).x, 0.999f);
    EXPECT_TRUE(Physics(alpha_).active);
    EXPECT_EQ(Physics(alpha_).resets, resets + 1);
    EXPECT_FLOAT_EQ(a.actionCooldown, kSocialCooldown);
    EXPECT_EQ(Sounds().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Close, Contacts, ::testing::ValuesIn(kContacts));

TEST_F(ContactPerformsTest, ARefusedKissOnlyWalksUpAndStillTakesItsTime)
{
    VondriController& a = Mind(alpha_);
    a.actionCooldown = 0.0f;
    Mind(beta_).attraction[0] = {0.1f, 0.1f};
    InitiateAction(beta_.Get(), kActionKiss, *alpha_.Get());
    ASSERT_EQ(a.currentPerform, kPerformIndexKiss);
    EXPECT_FALSE(a.social.kiss.accepted);
    // The rejection is the target's: it turns away and waits facing the actor.
    EXPECT_EQ(Model(beta_).playing, 19);
    EXPECT_EQ(Mind(beta_).currentPerform, kPerformIndexWait);
    EXPECT_NE(Model(alpha_).playing, 20);
    EXPECT_TRUE(Physics(alpha_).active);
    EXPECT_NEAR(Part<StandInPathFinder>(alpha_, kDataPathFinder).GetDestination().x, 20.2f, 1e-5f);
    const Vector3 before = alpha_->position;
    EXPECT_EQ(RunPerform(alpha_, kTenth), 10);
    EXPECT_FLOAT_EQ(alpha_->position.x, before.x);
    EXPECT_TRUE(std::find(Sounds().begin(), Sounds().end(), 78) == Sounds().end());
    EXPECT_FLOAT_EQ(a.actionCooldown, kSocialCooldown);
    EXPECT_TRUE(Physics(alpha_).active);
}

TEST_F(ContactPerformsTest, AVondriKissTakesBothHeartsFromEveryoneElse)
{
    const ObjectHandle gamma = Villager(2, Make(kTypeIgloo), "Gamma", false);
    struct Case
    {
        std::vector<int> alpha, beta, gamma; // lovers before
        std::vector<int> alphaAfter, betaAfter, gammaAfter;
    };
    const Case cases[] = {
        // Gamma held Alpha's heart and loses it; Alpha keeps the others it held.
        {{3}, {}, {0}, {3, 1}, {0}, {}},
        // Already each other's: the partner moves to the end of each list.
        {{1, 3}, {0, 2}, {}, {3, 1}, {2, 0}, {}},
    };
    for (const Case& c : cases)
    {
        Mind(alpha_).lovers = c.alpha;
        Mind(beta_).lovers = c.beta;
        Mind(gamma).lovers = c.gamma;
        Mind(alpha_).currentPerform = Mind(beta_).currentPerform = kPerformIndexNone;
        Mind(beta_).attraction[0] = {0.95f, 0.95f};
        Mind(alpha_).SetPerform(kPerformIndexVondriKiss, beta_);
        ASSERT_TRUE(Mind(alpha_).social.vondriKiss.accepted);
        EXPECT_EQ(Mind(alpha_).lovers, c.alphaAfter);
        EXPECT_EQ(Mind(beta_).lovers, c.betaAfter);
        EXPECT_EQ(Mind(gamma).lovers, c.gammaAfter);
        Mind(alpha_).PerformAt(kPerformIndexVondriKiss)->Cancel();
    }
}

TEST_F(ContactPerformsTest, ACutShortHugPutsTheBodyBackInThePhysicsStep)
{
    Mind(beta_).attraction[0] = {0.675f, 0.675f};
    for (bool villageEnds : {false, true})
    {
        Mind(alpha_).currentPerform = Mind(beta_).currentPerform = kPerformIndexNone;
        Mind(alpha_).SetPerform(kPerformIndexHug, beta_);
        Mind(alpha_).social.hug.Update(kTenth, beta_);
        ASSERT_FALSE(Physics(alpha_).active);
        if (villageEnds)
            Mind(alpha_).StopForVillageEnd();
        else
            Mind(alpha_).SetPerform(kPerformIndexWave, beta_);
        EXPECT_TRUE(Physics(alpha_).active) << villageEnds;
    }
}

TEST_F(ContactPerformsTest, AHugWaitsForTheTargetsWaveButAWaveWaitsForNoHug)
{
    objects_->SetHumanVondri(alpha_);
    VondriController& a = Mind(alpha_);
    VondriController& b = Mind(beta_);
    b.attraction[0] = {0.675f, 0.675f};
    b.SetPerform(kPerformIndexWave, ObjectHandle());
    a.RequestAction(kActionHug, beta_);
    a.Update(1.0f);
    EXPECT_EQ(a.currentPerform, kPerformIndexNone);
    EXPECT_EQ(a.requestQueue.size(), 1u);
    RunPerform(beta_, 50.0f);
    a.Update(1.0f);
    EXPECT_EQ(a.currentPerform, kPerformIndexHug);
    EXPECT_TRUE(a.requestQueue.empty());

    // Now Beta hugs Alpha back (Alpha's hug is still on): Alpha waves at once.
    RunPerform(alpha_, 300.0f);
    a.actionCooldown = 0.0f;
    b.currentPerform = kPerformIndexNone;
    b.SetPerform(kPerformIndexHug, alpha_);
    a.currentPerform = kPerformIndexNone;
    a.RequestAction(kActionWave, beta_);
    a.Update(1.0f);
    EXPECT_EQ(a.currentPerform, kPerformIndexWave);
    b.PerformAt(kPerformIndexHug)->Cancel();
}

} // namespace
} // namespace minds
