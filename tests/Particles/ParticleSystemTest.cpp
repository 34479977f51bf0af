/*
 * Checks particle systems and single particles with small inputs whose results can be worked out
 * by hand. The system tests start from a description made by Plain, change a few fields, call
 * Initialize and then drive Update or take particles from the system's factory, whose class
 * follows the appearance bits. The later tests build particles directly and call their
 * integrators, quad axes or rotation with no system around them. The axis tests place the eye
 * through the fixture's link_ before they ask for Axes.
 */
#include "ParticleFixture.h"

#include <cmath>

namespace zr::test
{
namespace
{

using ParticleSystemTest = ParticleTest;

// Clears the pre-update callback, so a system made from this description runs none unless the test
// sets its own.
ParticleSystemDesc Plain(std::uint32_t state, std::uint32_t appearance = kAppearBillboard)
{
    ParticleSystemDesc desc;
    desc.preUpdateCallback = nullptr;
    desc.stateBits = state;
    desc.appearanceBits = appearance;
    return desc;
}

TEST_F(ParticleSystemTest, LifeAndEmptinessEndASystem)
{
    struct Case
    {
        std::uint32_t state;
        float life;
        std::vector<bool> alive; // per Update(0.25)
    };
    // Life counts down only with the timed bit: the last row also has life 0 but no state bits,
    // and survives all three updates.
    const Case cases[] = {
        {kStateTimed, 0.5f, {true, true, false}}, // 0.25, exactly 0 still lives, then below 0
        {kStateDieWhenEmpty, 0.0f, {false}},
        {kStateFinished, 0.0f, {false}},
        {0, 0.0f, {true, true, true}},
    };
    for (const Case& c : cases)
    {
        ParticleSystemDesc desc = Plain(c.state);
        desc.life = c.life;
        ParticleSystem system;
        system.Initialize(desc);
        for (std::size_t i = 0; i < c.alive.size(); ++i)
            EXPECT_EQ(system.Update(0.25f), c.alive[i]) << c.state << " step " << i;
    }
}

TEST_F(ParticleSystemTest, AnEmitterKeepsADieWhenEmptySystemAlive)
{
    ParticleSystemDesc desc = Plain(kStateDieWhenEmpty);
    // Without this callback the same empty system ends on its first Update, as the test above
    // shows. Here one particle is emitted during that Update, which returns true.
    desc.emitCallback = [](ParticleSystem& s, float) { s.Emit(s.factory()); };
    ParticleSystem system;
    system.Initialize(desc);
    EXPECT_TRUE(system.Update(0.1f));
    EXPECT_EQ(system.particleCount, 1);
}

TEST_F(ParticleSystemTest, PausedSystemsRunOnlyTheirPreUpdateButUpdateParticlesMovesThem)
{
    ParticleSystemDesc desc = Plain(kStatePaused);
    desc.preUpdateCallback = [](ParticleSystem& s) { s.spare += 1; };
    desc.updateCallback = [](ParticleSystem&, float) { ADD_FAILURE() << "paused"; };
    ParticleSystem system;
    system.Initialize(desc);
    system.updateCallback = nullptr;
    Particle* p = system.factory();
    // The test sets the fields that motion reads, so the result does not hang on what the factory
    // leaves in a particle.
    p->flags = kParticleMoves;
    p->position = {};
    p->velocity = {1.0f, 0.0f, 0.0f};
    p->acceleration = {};
    p->updateCallback = nullptr;
    system.Emit(p);
    EXPECT_TRUE(system.Update(0.5f));
    EXPECT_EQ(system.spare, 1u);
    EXPECT_EQ(p->position.x, 0.0f);
    // The direct call ignores the pause: x goes from 0 to 0 + 1 × 0.5 = 0.5, where Update with the
    // same step left it at 0.
    system.UpdateParticles(0.5f);
    EXPECT_FLOAT_EQ(p->position.x, 0.5f);
}

TEST_F(ParticleSystemTest, AppearanceBitsPickTheParticleClass)
{
    struct Case
    {
        std::uint32_t bits;
        ParticleClass expected;
    };
    // The rows with two bits fix which one wins: point sprite over variable, and variable over
    // model. No bits at all give the base class.
    const Case cases[] = {
        {kAppearBillboard | kAppearImage, ParticleClass::Image},
        {kAppearPointSprite | kAppearVariable, ParticleClass::PointSprite},
        {kAppearVariable | kAppearModel, ParticleClass::VariableBillboardImage},
        {kAppearAnimatedUniformModel, ParticleClass::AnimatedUniformTexturesModel},
        {0, ParticleClass::Base},
    };
    for (const Case& c : cases)
    {
        ParticleSystem system;
        system.Initialize(Plain(0, c.bits));
        Particle* p = system.factory();
        EXPECT_EQ(p->GetClass(), c.expected) << c.bits;
        // The particle was never emitted, so the system's list does not hold it and the test has
        // to hand it back itself.
        p->Release();
    }
}

TEST_F(ParticleSystemTest, InitialParticlesTakeTheirEntryOrEntryZero)
{
    ParticleSystemDesc desc = Plain(0);
    desc.initialCount = 3;
    // Two positions for three particles: the first takes x = 1, the second x = 2, and the third
    // has no entry of its own.
    desc.particleParams.position = {{1, 0, 0}, {2, 0, 0}};
    desc.particleParams.colour = {0xff102030u};
    desc.particleParams.initCallback = {
        nullptr, nullptr, [](Particle& p, const ParticleParams&, int) { p.flags |= kParticleDead; }};
    ParticleSystem system;
    system.Initialize(desc);
    // The third refused itself; the list is newest first.
    ASSERT_EQ(system.particleCount, 2);
    EXPECT_EQ(system.particles->position.x, 2.0f);
    EXPECT_EQ(system.particles->next->position.x, 1.0f);
    // The head is the second particle made; with a single colour in the list it falls back to
    // entry 0.
    EXPECT_EQ(static_cast<ImageParticle*>(system.particles)->colour, 0xff102030u);
    EXPECT_EQ(system.particles->owner, &system);

    // With uniform parameters entry 0 serves every particle, so the second now gets x = 1 instead
    // of 2. The callbacks are cleared, so none is refused and the count is 3.
    desc.appearanceBits |= kAppearUniformParameters;
    desc.particleParams.initCallback.clear();
    ParticleSystem uniform;
    uniform.Initialize(desc);
    ASSERT_EQ(uniform.particleCount, 3);
    for (Particle* p = uniform.particles; p != nullptr; p = p->next)
        EXPECT_EQ(p->position.x, 1.0f);
}

TEST_F(ParticleSystemTest, ParticleIntegratorsAtTheirEdges)
{
    Particle p;
    p.flags = kParticleLifeCounts;
    p.life = 0.0f;
    EXPECT_TRUE(p.Update(0.0f)) << "life exactly 0 survives";
    EXPECT_FALSE(p.Update(0.01f));

    Particle shrink;
    shrink.flags = kParticleSizeIntegrated | kParticleDiesWhenSmall;
    shrink.size = 0.1f;
    shrink.sizeRate = -1.0f;
    // The size would become 0.1 − 1 × 0.5 = −0.4. With the dies-when-small flag that ends the
    // particle; without it, below, the size stops at 0 and the particle lives.
    EXPECT_FALSE(shrink.Update(0.5f));
    shrink.flags = kParticleSizeIntegrated;
    shrink.size = 0.1f;
    shrink.sizeRate = -1.0f;
    EXPECT_TRUE(shrink.Update(0.5f));
    EXPECT_EQ(shrink.size, 0.0f);

    ImageParticle fade;
    fade.flags = kParticleAlphaAtRender;
    fade.colour = 0xff112233u;
    fade.alpha = 1.0f;
    fade.alphaRate = -1.0f;
    // Alpha is worked out for the asked time without an Update: 1 − 1 × 0.5 = 0.5, and 0.5 × 255 =
    // 127.5 is cut to 127, or 0x7f. The other three bytes stay as they were.
    EXPECT_EQ(fade.ColourAt(0.5f), 0x7f112233u);
}

TEST_F(ParticleSystemTest, BillboardAxesAtTheEye)
{
    struct Case
    {
        plat::Vec3 position;
        plat::Vec3 right;
        plat::Vec3 up;
    };
    link_.eye = {0.0f, 5.0f, 0.0f};
    const Case cases[] = {
        // At the eye it faces along +z: R = z × y = −x, U = R × z = y.
        {{0.0f, 5.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        // Straight below: D = +y, R = D × x unnormalised = (0, 0, −1).
        {{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {1.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        BillboardImageParticle p;
        p.position = c.position;
        plat::Vec3 r, u;
        p.Axes(0.0f, &r, &u);
        EXPECT_EQ(r, c.right);
        // For the second row U = R × D = (0, 0, −1) × (0, 1, 0) = (1, 0, 0).
        EXPECT_EQ(u, c.up);
    }
}

TEST_F(ParticleSystemTest, AxialQuadsStayFinite)
{
    link_.eye = {0.0f, 0.0f, 0.0f};
    const plat::Vec3 axes[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    // Together with the axes these cover the cases where a cross product vanishes: a zero axis, a
    // particle at the eye, and axis (1, 0, 0) seen from along itself at (3, 0, 0).
    const plat::Vec3 positions[] = {{0, 0, 0}, {3, 0, 0}, {0, 0, 4}};
    for (const plat::Vec3& a : axes)
        for (const plat::Vec3& pos : positions)
        {
            AxialBillboardImageParticle p;
            p.axis = a;
            p.position = pos;
            plat::Vec3 r, u;
            p.Axes(0.0f, &r, &u);
            for (float v : {r.x, r.y, r.z, u.x, u.y, u.z})
                EXPECT_TRUE(std::isfinite(v)) << a.x << a.y << a.z << " at " << pos.x << pos.y << pos.z;
            // Up is the axis as given, not normalised: (0, 2, 0) keeps its length of 2.
            EXPECT_EQ(u, a);
        }
}

TEST_F(ParticleSystemTest, ReleaseChainKeepsTheOrderOnTheFreeList)
{
    const ParticleFactory take = FactoryFor(ParticleClass::Image);
    Particle* a = take();
    Particle* b = take();
    Particle* c = take();
    a->next = b;
    b->next = c;
    c->next = nullptr;
    for (Particle* p : {a, b, c})
        p->flags = 0xff;
    a->ReleaseChain();
    // The chain goes onto the list as a whole with its head in front; pushing the particles one by
    // one from a would leave c at the head.
    EXPECT_EQ(FreeListHead(ParticleClass::Image), a);
    EXPECT_EQ(a->next, b);
    EXPECT_EQ(b->next, c);
    for (Particle* p : {a, b, c})
        EXPECT_EQ(p->flags, 0u);
}

TEST_F(ParticleSystemTest, VariableBillboardsTurnBySpinRatePastTheOrientation)
{
    VariableBillboardImageParticle p;
    p.startRotation = {};
    p.spin = plat::RotationAxisQuaternion({0, 0, 1}, 0.5f);
    // Runs before spinRate and age are set, so the turn by rate checked below comes from
    // RotationAt, which adds its argument to the age.
    p.UpdateOrientation();
    p.spinRate = 2.0f;
    p.age = 0.5f;
    // k = (0.5 + 0.5) × 2 = 2: twice the spin, about the same axis.
    const plat::Quaternion q = p.RotationAt(0.5f);
    const plat::Quaternion expected = plat::RotationAxisQuaternion({0, 0, 1}, 1.0f);
    EXPECT_NEAR(q.z, expected.z, 1e-5f);
    EXPECT_NEAR(q.w, expected.w, 1e-5f);
}

} // namespace
} // namespace zr::test
