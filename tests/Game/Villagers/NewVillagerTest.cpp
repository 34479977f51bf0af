// A villager as a new village makes it: standing with nothing under way, whatever state its
// controller was built in, and its reward sparkle, which shows only once the villager is seen.
#include "MindsFixture.h"
#include "Particles/ParticleMgr.h"

#include <cmath>

namespace minds
{
namespace
{

// The particle manager comes before the villagers and goes after them, as in the game.
class NewVillagerTest : public MindsTest
{
protected:
    void SetUp() override
    {
        zr::ParticleMgr::AddRef()->SetParticlesEnabled(true);
        MindsTest::SetUp();
    }
    void TearDown() override
    {
        MindsTest::TearDown();
        zr::ParticleMgr::Release();
    }
};

TEST_F(NewVillagerTest, StartsStandingWithNothingUnderWay)
{
    // A controller is built in no state at all; the factory enters standing without leaving
    // the state that never was.
    const ObjectHandle fresh = Make(kTypeVondri);
    EXPECT_EQ(Mind(fresh).stateIndex, kStateNone);
    for (const ObjectHandle& v : {alpha_, Villager(1, Make(kTypeIgloo), "Bravo", false)})
    {
        const VondriController& mind = Mind(v);
        EXPECT_EQ(mind.stateIndex, kStateStanding);
        EXPECT_EQ(mind.currentPerform, kPerformIndexNone);
        EXPECT_FLOAT_EQ(mind.animationSpeed, 1.0f);
        EXPECT_GE(mind.actionCooldown, 0.0f);
    }
}

TEST_F(NewVillagerTest, ARewardSparklesOnlyOnceTheVillagerHasBeenDrawn)
{
    VondriController& mind = Mind(alpha_);
    const zr::ParticleSystem& sparks = *mind.rewardSparkle.GetSystem();
    // An object updates once a logic step.
    const auto nextStep = [this]
    {
        SetLogicFrame(CurrentLogicFrame() + 1);
        igloo_->Update(1.0f);
    };
    Home(igloo_).QueueReward(kRewardFireplace, 1);
    nextStep();
    ASSERT_STREQ(Home(igloo_).fireplace->GetDataAs<QF::String>(kDataName)->CStr(), "Grill");
    EXPECT_EQ(sparks.GetParticleCount(), 0);

    mind.Draw(0.0f, {}, {});
    EXPECT_TRUE(mind.WasRewardSparkleDrawn());
    Home(igloo_).QueueReward(kRewardShelf, 2);
    nextStep();
    ASSERT_EQ(sparks.GetParticleCount(), VQ::OBJ::RewardSparkle::kSparkCount);
    // Around the new shelf, in render space: its ground y is the sparks' third axis.
    const Object* shelf = Home(igloo_).shelf;
    for (const zr::Particle* p = sparks.particles; p != nullptr; p = p->next)
    {
        EXPECT_LE(std::fabs(p->position.x - shelf->position.x), 0.5f);
        EXPECT_LE(std::fabs(p->position.z - shelf->position.y), 0.5f);
    }
}

} // namespace
} // namespace minds
