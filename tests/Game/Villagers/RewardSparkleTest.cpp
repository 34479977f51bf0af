// The shower of sparks a villager gives off for a reward put in: its sparks, its gate on being
// seen, and its end.
#include "Game/Villagers/RewardSparkle.h"

#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{

// The particle manager, switched on, for as long as the test holds it.
struct HeldParticles
{
    HeldParticles() { zr::ParticleMgr::AddRef()->SetParticlesEnabled(true); }
    ~HeldParticles() { zr::ParticleMgr::Release(); }
    HeldParticles(const HeldParticles&) = delete;
    HeldParticles& operator=(const HeldParticles&) = delete;
};

TEST(RewardSparkleTest, TwoHundredFiftyGreySparksRiseAroundThePointOnlyOnceSeenAndThenGo)
{
    const HeldParticles particles;
    VQ::OBJ::RewardSparkle sparkle;
    const plat::Vec3 at{10.0f, 2.0f, 30.0f};
    ASSERT_TRUE(sparkle.GetSystem());
    EXPECT_FALSE(sparkle.WasDrawn());
    sparkle.MarkDrawn();
    EXPECT_TRUE(sparkle.WasDrawn());

    sparkle.Emit(at);
    zr::ParticleSystem& system = *sparkle.GetSystem();
    ASSERT_EQ(system.GetParticleCount(), VQ::OBJ::RewardSparkle::kSparkCount);
    bool brighter = false, darker = false;
    for (zr::Particle* p = system.particles; p != nullptr; p = p->next)
    {
        const auto* spark = static_cast<zr::BillboardImageParticle*>(p);
        EXPECT_LE(std::fabs(spark->position.x - at.x), 0.5f);
        EXPECT_LE(std::fabs(spark->position.y - at.y), 0.5f);
        EXPECT_LE(std::fabs(spark->position.z - at.z), 0.5f);
        EXPECT_LE(std::fabs(spark->velocity.x), 1.5f);
        EXPECT_TRUE(spark->velocity.y >= 0.5f && spark->velocity.y <= 4.0f) << spark->velocity.y;
        EXPECT_TRUE(spark->width >= 0.5f && spark->width <= 1.0f && spark->height == spark->width);
        const std::uint32_t grey = spark->colour & 0xFFu;
        EXPECT_EQ(spark->colour, 0xFF000000u | grey << 16 | grey << 8 | grey);
        EXPECT_TRUE(grey >= 150u && grey <= 255u) << grey;
        brighter = brighter || grey > 230u;
        darker = darker || grey < 170u;
    }
    EXPECT_TRUE(brighter && darker);

    // The sparks fly straight and are gone once their moment is over.
    for (int step = 0; step * (1.0f / 30.0f) <= VQ::OBJ::RewardSparkle::kSparkLife + 0.1f; ++step)
    {
        sparkle.MarkDrawn();
        zr::ParticleMgr::Instance()->UpdateAll(1.0f / 30.0f);
    }
    EXPECT_EQ(system.GetParticleCount(), 0);

    // With particles switched off a reward sparkles not at all.
    zr::ParticleMgr::Instance()->SetParticlesEnabled(false);
    sparkle.Emit(at);
    EXPECT_EQ(system.GetParticleCount(), 0);
}

} // namespace
