// Hugs and kisses: accepted, the actor glides up to the target out of the physics step and
// turns to it; refused, it only walks up; a Vondri Kiss moves the two hearts.
#include "Support/StandInPathFinder.h"
#include "SocialFixture.h"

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

TEST_F(ContactPerformsTest, AHugOnTheVerySpotOfTheTargetStaysPut)
{
    // Two bodies never share a place in play; if they did, the actor would stay where it is
    // instead of being sent to a point divided by nothing.
    PutOutside(beta_, alpha_->position);
    Mind(beta_).attraction[0] = {0.675f, 0.675f};
    Mind(alpha_).SetPerform(kPerformIndexHug, beta_);
    ASSERT_TRUE(Mind(alpha_).social.hug.accepted);
    RunPerform(alpha_, kTenth);
    EXPECT_FLOAT_EQ(alpha_->position.x, 20.0f);
    EXPECT_FLOAT_EQ(alpha_->position.y, 20.0f);
    EXPECT_TRUE(std::isfinite(alpha_->orientation.w));
    EXPECT_TRUE(Physics(alpha_).active);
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

TEST_F(ContactPerformsTest, TwoVillagersKissAndHugStepByStep)
{
    // The player's Alpha asks for a hug and then a kiss from Beta, who thinks well of him: the
    // newest request goes first, the hug waits for Beta to be done waiting, and both are welcome.
    objects_->SetHumanVondri(alpha_);
    PutOutside(beta_, {21.6f, 20.0f, 0.0f});
    EnergySystem& her = Body(beta_);
    her.needs.food = her.needs.water = her.needs.shelter = 0.0f;
    Mind(beta_).attraction[0] = {1.0f, 0.75f};
    VondriController& a = Mind(alpha_);
    a.RequestAction(kActionHug, beta_);
    a.RequestAction(kActionKiss, beta_);
    objects_->SetVillageTimeScale(192.0f);
    TakeObjectLog();
    std::vector<int> alphaDid, betaDid;
    const auto note = [](std::vector<int>& did, int perform)
    {
        if (perform != kPerformIndexNone && (did.empty() || did.back() != perform))
            did.push_back(perform);
    };
    for (int step = 0;
         step < 600 && (step < 10 || a.currentPerform != kPerformIndexNone || !a.requestQueue.empty());
         ++step)
    {
        objects_->Update(1.0f / 30.0f);
        note(alphaDid, a.currentPerform);
        note(betaDid, Mind(beta_).currentPerform);
    }
    EXPECT_EQ(alphaDid, (std::vector<int>{kPerformIndexKiss, kPerformIndexHug}));
    EXPECT_EQ(betaDid, (std::vector<int>{kPerformIndexWait}));
    EXPECT_TRUE(a.requestQueue.empty());
    EXPECT_TRUE(a.social.kiss.accepted);
    EXPECT_TRUE(a.social.hug.accepted);
    EXPECT_NEAR(Mind(beta_).attraction[0].emotional, 0.95f, 1e-4f);
    EXPECT_TRUE(Physics(alpha_).active);
    EXPECT_NEAR(GroundDistance(alpha_, beta_), 0.8f, 1e-3f);
    // The kiss, Beta's happy word about it a notice's interval later, and the hug.
    ASSERT_EQ(Sounds().size(), 3u);
    EXPECT_EQ(Sounds()[0], 78);
    EXPECT_TRUE(Sounds()[1] >= 64 && Sounds()[1] <= 66) << Sounds()[1];
    EXPECT_EQ(Sounds()[2], 69);
    EXPECT_TRUE(TakeObjectLog().empty());
}

} // namespace
} // namespace minds
