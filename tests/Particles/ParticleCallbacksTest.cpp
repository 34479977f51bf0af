/*
 * Runs the particle callbacks and the preset factories with chosen parameters and step lengths.
 * Most tests call a callback directly on a system or a single particle, so the manager's gate
 * plays no part. The others that step a system go through UpdateAll, where a preset stays paused
 * until its owner sets kStateDrawn. Parameters are plain float vectors read by slot, so the tables
 * here must keep the slot order the callbacks use.
 */
#include "Particles/ParticleCallbacks.h"
#include "ParticleFixture.h"
#include "Particles/ParticlePresets.h"

#include <cmath>

namespace zr::test
{
namespace
{

using ParticleCallbacksTest = ParticleTest;

// Builds the parameters of a sequence that has not started: slots 7 (current icon) and 8 (phase)
// stay 0, slot 6 holds the icon count, and each icon adds six floats from kIconFirst on, the last
// two both its duration. kIconFirst must be at least 10, since slot 9 is written before an icon is
// added.
std::vector<float> IconSequence(float T, std::vector<float> durations)
{
    std::vector<float> p(kIconFirst, 0.0f);
    p[3] = p[2] = 1.0f;
    p[4] = T;
    p[5] = T;
    p[6] = float(durations.size());
    p[9] = 1.0f;
    for (float d : durations)
        p.insert(p.end(), {0.0f, 0.0f, 0.5f, 0.5f, d, d});
    return p;
}

TEST_F(ParticleCallbacksTest, AnIconSequenceAppearsShowsEachIconAndEnds)
{
    ParticleSystemHandle h = CreateEmoteIconParticles();
    h->parameters = IconSequence(0.5f, {1.0f, 1.0f});
    struct Step
    {
        float dt;
        int phase;
        int icon;
    };
    // With T = 0.5 the first phase ends after two steps of 0.125, half of T. Each 1.25 step
    // outlasts an icon's 1.0: the first moves on to icon 1, the second to phase 2, which takes two
    // more steps of 0.125. Eighths are exact in floating point, so rounding cannot shift a
    // boundary.
    const Step steps[] = {{0.125f, 0, 0}, {0.125f, 1, 0}, {1.25f, 1, 1}, {1.25f, 2, 1}, {0.125f, 2, 1}};
    for (const Step& s : steps)
    {
        EmoteIconSequenceUpdate(*h, s.dt);
        // An ended sequence empties its parameters, so slots 7 and 8 may only be read after this
        // check.
        ASSERT_FALSE(h->parameters.empty());
        EXPECT_EQ(int(h->parameters[8]), s.phase);
        EXPECT_EQ(int(h->parameters[7]), s.icon);
    }
    EmoteIconSequenceUpdate(*h, 0.125f);
    EXPECT_TRUE(h->parameters.empty());
    // Both bits are needed to end a preset: the manager does not act on the finish of a system
    // paused by its gate, so kStateFinished alone would leave it active.
    h->stateBits |= kStateFinished | kStateDrawn;
}

TEST_F(ParticleCallbacksTest, IconsGrowWithDistanceAndBadIndicesAreRefused)
{
    ParticleSystemHandle h = CreateEmoteIconParticles();
    struct Case
    {
        float distance;
        float expectedHeight; // of the bubble, whose size is 1
        float raise;          // of its centre along U
    };
    // At distance 3 the bubble spans -0.5 to 0.5 in y. At 10 it is twice as tall with its centre
    // raised by 1, so it spans 0 to 2.
    const Case cases[] = {{3.0f, 1.0f, 0.0f}, {10.0f, 2.0f, 1.0f}};
    for (const Case& c : cases)
    {
        link_.eye = {0.0f, 0.0f, c.distance};
        h->parameters = IconSequence(0.3f, {1.0f});
        ParticleBatchSet& set = mgr_->GetBatchSet();
        set.Clear();
        RenderEmoteIconSingle(*h, 0.0f, set);
        ASSERT_EQ(set.GetBatchCount(), 1u);
        const auto* v = reinterpret_cast<const QuadVertex*>(set.GetBatch(0).GetVertexData());
        EXPECT_NEAR(v[1].y - v[0].y, c.expectedHeight, 1e-5f);
        EXPECT_NEAR((v[1].y + v[0].y) * 0.5f, c.raise, 1e-5f);
    }
    BatchLog().clear();
    h->parameters = IconSequence(0.3f, {1.0f});
    // The sequence has one icon, so only index 0 is valid; the entry for 3 would lie past the end
    // of the parameters.
    h->parameters[7] = 3.0f;
    EmoteIconSequenceUpdate(*h, 0.1f);
    EXPECT_EQ(LogCount("Invalid Emote Icon Index."), 1u);
    EXPECT_TRUE(h->parameters.empty());
    h->stateBits |= kStateFinished | kStateDrawn;
}

TEST_F(ParticleCallbacksTest, TheEmoteEmitterEmitsByRateAndCost)
{
    struct Case
    {
        float rate;
        float cost;
        int particles;
        float accumulator;
    };
    const Case cases[] = {
        {20.0f, 0.05f, 2, 0.0f}, {20.0f, 0.0f, 0, 0.0f}, {20.0f, -1.0f, 0, 0.0f}, {0.0f, 0.05f, 0, 0.0f}};
    for (const Case& c : cases)
    {
        ParticleSystemHandle h = CreateVillagerOscillatingParticles();
        // Slots 0 to 2 are the centre and slot 3 the radius, so particles must start 0.5 away from
        // x = 1, z = 3. At rate 20 the step of 0.1 yields 20 * 0.1 = 2 of them and leaves nothing
        // in the accumulator, slot 8.
        h->parameters = {1.0f, 2.0f, 3.0f, 0.5f, c.rate, c.cost, 0.0f, 0.0f, 0.0f, 1.0f};
        EmoteParticleEmitter(*h, 0.1f);
        EXPECT_EQ(h->particleCount, c.particles) << c.rate << " " << c.cost;
        EXPECT_NEAR(h->parameters[8], c.accumulator, 1e-6f);
        for (Particle* p = h->particles; p != nullptr; p = p->next)
        {
            EXPECT_NEAR(std::hypot(p->position.x - 1.0f, p->position.z - 3.0f), 0.5f, 1e-5f);
            EXPECT_EQ(p->updateCallback, &OscillatingBallisticParticleUpdate);
        }
        h->stateBits |= kStateFinished | kStateDrawn;
    }
}

TEST_F(ParticleCallbacksTest, TheTimedEmitterSwitchesItselfOff)
{
    ParticleSystemHandle h = CreateVillagerOscillatingParticles();
    h->emitCallback = &EmoteParticleEmitter;
    // Slot 6 is 1 and slot 7 is 0.05 here, while both were 0 in the test before. The step of 0.1
    // overruns the 0.05, so the emitter clears its own callback and emits nothing, despite the
    // rate of 250.
    h->parameters = {0, 0, 0, 1.0f, 250.0f, 0.004f, 1.0f, 0.05f, 0.0f, 0.0f};
    EmoteParticleEmitter(*h, 0.1f);
    EXPECT_EQ(h->emitCallback, nullptr);
    EXPECT_EQ(h->particleCount, 0);
    h->stateBits |= kStateFinished | kStateDrawn;
}

TEST_F(ParticleCallbacksTest, FlamesCycleTheirFramesAndSmokeDiesAfterItsPeak)
{
    BillboardImageParticle flame;
    flame.parameters = {0.1f, 0.05f, 0.0f};
    // Each step moves on by one frame, a quarter of the texture, and wraps from 0.75 to 0.
    // Quarters are exact, so the comparison can be too.
    const float expectedU0[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
    for (float u0 : expectedU0)
    {
        FlameParticleUpdate(flame, 0.1f);
        EXPECT_EQ(flame.texture[0], u0);
    }

    BillboardImageParticle smoke;
    smoke.parameters = {-1.0f, 0.5f, 0.0f};
    smoke.alpha = 0.0f;
    SmokeParticleUpdate(smoke, 0.1f);
    EXPECT_FALSE(smoke.flags & kParticleDead) << "clear before the peak is no death";
    // Passing the peak of 0.5 in slot 1 turns the fade round: alphaRate takes the -1 from slot 0,
    // and from then on an alpha of 0 means death.
    smoke.alpha = 0.6f;
    SmokeParticleUpdate(smoke, 0.1f);
    EXPECT_EQ(smoke.alphaRate, -1.0f);
    smoke.alpha = 0.0f;
    SmokeParticleUpdate(smoke, 0.1f);
    EXPECT_TRUE(smoke.flags & kParticleDead);
}

TEST_F(ParticleCallbacksTest, SnowfallFadesByEyeHeight)
{
    struct Case
    {
        float eye;
        float width;
        float alpha;
    };
    // Timer 0.5 of half life 1 after the step: d = 0.5.
    const Case cases[] = {{6.5f, 0.5f, 0.7f}, {0.0f, 0.5f, 0.7f}, {15.0f, 1.0f, 0.5f}, {30.0f, 1.0f, 0.5f}};
    for (const Case& c : cases)
    {
        link_.eye = {0.0f, c.eye, 0.0f};
        ParticleSystemHandle h = CreateSnowfallParticles();
        Particle* p = h->factory();
        p->parameters = {0.6f, 1.0f, 1.0f, 1.0f, 1.0f};
        h->Emit(p);
        SnowfallSystemUpdate(*h, 0.1f);
        EXPECT_NEAR(static_cast<ImageParticle*>(p)->width, c.width, 1e-5f) << c.eye;
        EXPECT_NEAR(p->alpha, c.alpha, 1e-5f) << c.eye;
        // -0.95 less the step of 0.1 is -1.05, past the end of life at minus the half life of 1.
        p->parameters[0] = -0.95f;
        SnowfallSystemUpdate(*h, 0.1f);
        EXPECT_TRUE(p->flags & kParticleDead);
        h->stateBits |= kStateFinished | kStateDrawn;
    }
}

TEST_F(ParticleCallbacksTest, OscillationRestsAtAZeroStep)
{
    Particle p;
    p.velocity = {0.0f, 1.0f, 0.0f};
    p.parameters = {0, 0, 0, 0, -1, 0, 0, 0, 0, 1.0f};
    p.position = {1.0f, 0.0f, 0.0f};
    // A zero step clears the old upward velocity. The next step of 0.1 moves by that zero velocity
    // and stays put, but leaves a new one behind for the step after it.
    OscillatingBallisticParticleUpdate(p, 0.0f);
    EXPECT_EQ(p.velocity, (plat::Vec3{}));
    EXPECT_EQ(p.position, (plat::Vec3{1.0f, 0.0f, 0.0f}));
    OscillatingBallisticParticleUpdate(p, 0.1f);
    EXPECT_EQ(p.position, (plat::Vec3{1.0f, 0.0f, 0.0f}));
    // It now circles the centre line at 1 radian per second.
    OscillatingBallisticParticleUpdate(p, 0.1f);
    EXPECT_NEAR(plat::Length(p.position), 1.0f, 1e-5f);
    // A turn of 0.1 radian at radius 1 gives a z of about 0.0998 in size.
    EXPECT_GT(std::fabs(p.position.z), 0.05f);
}

TEST_F(ParticleCallbacksTest, MenuSnowBelowTheGroundGoes)
{
    ParticleSystemHandle h = CreateMenuParticles();
    ASSERT_EQ(h->parameters.size(), 17u);
    h->parameters[kMenuGroundHeight] = 0.0f;
    // After 0.1 at speed 1 the flakes are at 0.9 and -0.05, so only the second is below the ground
    // at 0 and returns to the free list.
    for (float y : {1.0f, 0.05f})
    {
        Particle* p = h->factory();
        p->position = {0.0f, y, 0.0f};
        p->velocity = {0.0f, -1.0f, 0.0f};
        p->acceleration = {};
        h->Emit(p);
    }
    const std::size_t free = FreeParticleCount(ParticleClass::VariableBillboardImage);
    h->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(h->particleCount, 1);
    EXPECT_EQ(FreeParticleCount(ParticleClass::VariableBillboardImage), free + 1);
    h->stateBits |= kStateFinished | kStateDrawn;
}

TEST_F(ParticleCallbacksTest, TerrainFlakesFallToTheViewedVillager)
{
    link_.hasVillager = true;
    link_.villagerHeight = 2.0f;
    ParticleSystemHandle h = CreateTerrainBillboardParticles();
    // The step takes these flakes to 0.95 and 2.9. With the villager at height 2 the lower one
    // goes and the upper one stays.
    for (float y : {1.05f, 3.0f})
    {
        Particle* p = h->factory();
        p->position = {0.0f, y, 0.0f};
        p->velocity = {0.0f, -1.0f, 0.0f};
        p->parameters = {0.5f, 0.2f};
        static_cast<VariableBillboardImageParticle*>(p)->age = 0.0f;
        h->Emit(p);
    }
    TerrainParticleUpdate(*h, 0.1f);
    ASSERT_EQ(h->particleCount, 1);
    EXPECT_FLOAT_EQ(h->particles->position.y, 2.9f);
    EXPECT_FLOAT_EQ(h->particles->parameters[1], 0.1f);
    EXPECT_FLOAT_EQ(static_cast<VariableBillboardImageParticle*>(h->particles)->age, 0.1f);
    h->stateBits |= kStateFinished | kStateDrawn;
}

TEST_F(ParticleCallbacksTest, PresetsAsTheirTableGivesThem)
{
    struct Case
    {
        ParticleSystemHandle (*create)();
        ParticleClass particles;
        std::uint32_t state;
        int effect;
        bool renders;
    };
    const Case cases[] = {
        {&CreateVillagerOscillatingParticles, ParticleClass::VariableBillboardImage, 0x318, 1, true},
        {&CreateFireParticles, ParticleClass::BillboardImage, 0x318, 8, true},
        {&CreateTerrainBillboardParticles, ParticleClass::VariableBillboardImage, 0x80000378u, 1, true},
        {&CreateTerrainPointSpriteParticles, ParticleClass::PointSprite, 0x378, 5, true},
        {&CreateEmoteIconParticles, ParticleClass::AxialBillboardImage, 0x358, 9, false},
        {&CreateVillagerEffectParticles, ParticleClass::VariableBillboardImage, 0x318, 1, true},
        {&CreateSnowfallParticles, ParticleClass::AxialBillboardImage, 0x318, 1, true},
        {&CreateDecayParticles, ParticleClass::BillboardImage, 0x318, 3, true},
        {&CreateBillboardParticles, ParticleClass::BillboardImage, 0x318, 1, true},
        {&CreateMenuParticles, ParticleClass::VariableBillboardImage, 0x370, 2, true},
    };
    for (const Case& c : cases)
    {
        ParticleSystemHandle h = c.create();
        ASSERT_TRUE(h);
        EXPECT_EQ(h->stateBits, c.state);
        EXPECT_EQ(h->batchKey, (BatchKey{1, c.effect}));
        EXPECT_EQ(h->renderCallback != nullptr, c.renders);
        EXPECT_EQ(h->particleCount, 0);
        Particle* p = h->factory();
        EXPECT_EQ(p->GetClass(), c.particles);
        // The particle was never emitted, so no system owns it and the test must give it back.
        p->Release();
        h->stateBits |= kStateFinished | kStateDrawn;
    }
}

TEST_F(ParticleCallbacksTest, APresetNeverDrawnShowsNothingAndNeverMoves)
{
    ParticleSystemHandle h = CreateBillboardParticles();
    Particle* p = h->factory();
    p->flags = kParticleMoves;
    p->position = {};
    p->velocity = {1.0f, 0.0f, 0.0f};
    p->acceleration = {};
    p->updateCallback = nullptr;
    p->batchKey = {1, 1};
    h->Emit(p);
    for (int i = 0; i < 3; ++i)
    {
        mgr_->UpdateAll(0.1f);
        mgr_->DrawAll(0.0f);
    }
    // Three steps past the gate would have moved it to 0.3.
    EXPECT_EQ(p->position.x, 0.0f);
    EXPECT_TRUE(device_.calls.empty());

    // Drawn, it wakes in the next step and its quad reaches the device.
    h->stateBits |= kStateDrawn;
    mgr_->UpdateAll(0.1f);
    mgr_->DrawAll(0.0f);
    ASSERT_EQ(device_.calls.size(), 1u);
    EXPECT_EQ(device_.calls[0].key, (BatchKey{1, 1}));
    EXPECT_EQ(device_.calls[0].call.count, 2);
    h->stateBits |= kStateFinished | kStateDrawn;
}

} // namespace
} // namespace zr::test
