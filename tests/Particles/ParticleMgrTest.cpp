/*
 * Drives the manager through UpdateAll and DrawAll and checks when a system starts, steps, draws,
 * pauses and is dropped. Callbacks are plain function pointers, so they report through globals.
 * Two kinds of system appear: presets, whose gate pauses them while undrawn, and systems described
 * with a null preUpdateCallback, which have no gate and run on until finished.
 */
#include "ParticleFixture.h"
#include "Particles/ParticlePresets.h"
#include "Support/ConsoleLog.h"

#include <gmock/gmock.h>

namespace zr::test
{
namespace
{

std::vector<float> g_steps;
int g_kills = 0;

void RecordStep(ParticleSystem&, float dt)
{
    g_steps.push_back(dt);
}

void CountKill(ParticleSystem&)
{
    ++g_kills;
}

// A null preUpdateCallback takes the gate away, so RecordStep sees each step once the delay is
// over, without an owner marking the system drawn.
ParticleSystemDesc RecordingDesc(float delay)
{
    ParticleSystemDesc desc;
    desc.startDelay = delay;
    desc.preUpdateCallback = nullptr;
    desc.updateCallback = &RecordStep;
    desc.killCallback = &CountKill;
    return desc;
}

class ParticleMgrTest : public ParticleTest
{
protected:
    // The globals keep their values from one test to the next. g_drawOrder is not reset here, so
    // its test clears it itself.
    void SetUp() override
    {
        ParticleTest::SetUp();
        g_steps.clear();
        g_kills = 0;
    }
};

TEST_F(ParticleMgrTest, StartDelaysDecideWhenASystemFirstUpdates)
{
    struct Case
    {
        float delay;
        bool startsAtOnce;
        std::vector<float> steps; // dt each UpdateAll(0.1) hands the system, over three updates
    };
    // Delays nearer to 0 than 0.0001 start at once. Otherwise an update runs the system if the
    // delay is already below 0, and else counts it down: -0.5 runs in the first update with 0.1 +
    // 0.5 = 0.6, while 0.0001 drops to -0.0999 and runs in the second with 0.1999.
    const Case cases[] = {
        {0.00005f, true, {0.1f, 0.1f, 0.1f}},
        {-0.00005f, true, {0.1f, 0.1f, 0.1f}},
        // Waits one update (0.0001 − 0.1 < 0), then runs the step plus the overshoot.
        {0.0001f, false, {0.1f - (0.0001f - 0.1f), 0.1f}},
        {-0.5f, false, {0.6f, 0.1f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.delay);
        // Drops the systems of the case before, whose steps would otherwise mix into g_steps.
        mgr_->Reset();
        g_steps.clear();
        ParticleSystemHandle h = mgr_->CreateSystem(RecordingDesc(c.delay));
        EXPECT_EQ(mgr_->GetActiveCount(), c.startsAtOnce ? 1u : 0u);
        EXPECT_EQ(mgr_->GetPendingCount(), c.startsAtOnce ? 0u : 1u);
        for (int i = 0; i < 3; ++i)
            mgr_->UpdateAll(0.1f);
        ASSERT_EQ(g_steps.size(), c.steps.size());
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_FLOAT_EQ(g_steps[i], c.steps[i]) << i;
    }
}

TEST_F(ParticleMgrTest, AFinishedSystemIsKilledAndDroppedButItsHandleStays)
{
    ParticleSystemDesc desc = RecordingDesc(0.0f);
    desc.stateBits = kStateFinished;
    desc.renderCallback = [](ParticleSystem&, float, ParticleBatchSet&)
    { ADD_FAILURE() << "drawn after its end"; };
    ParticleSystemHandle h = mgr_->CreateSystem(desc);
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(g_kills, 1);
    EXPECT_EQ(mgr_->GetActiveCount(), 0u);
    ASSERT_TRUE(h);
    mgr_->UpdateAll(0.1f);
    mgr_->DrawAll(0.0f);
    // The one step came from the update that also killed the system; the later update and draw no
    // longer reach it.
    EXPECT_EQ(g_steps.size(), 1u);
}

TEST_F(ParticleMgrTest, SetParticlesReadsAndSwitches)
{
    struct Case
    {
        std::vector<std::string> args;
        bool before;
        bool after;
        std::vector<std::string> lines;
    };
    // Letter case counts: True switches particles on, but tRUE changes nothing. Without an
    // argument the command prints the state and keeps it.
    const Case cases[] = {
        {{}, true, true, {"Particles: 1"}}, {{}, false, false, {"Particles: 0"}},
        {{"0"}, true, false, {}},           {{"FALSE"}, true, false, {}},
        {{"True"}, false, true, {}},        {{"yes"}, true, true, {}},
        {{"tRUE"}, false, false, {}},       {{""}, false, false, {}},
    };
    ::test::TakeConsoleLines(256);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        mgr_->SetParticlesEnabled(c.before);
        CommandMgr::ArgumentList args;
        for (const std::string& a : c.args)
            args.emplace_back(a.c_str());
        CommandMgr::Instance()->FindHandler("Gfx_SetParticles")(args);
        EXPECT_EQ(mgr_->AreParticlesEnabled(), c.after);
        EXPECT_EQ(::test::TakeConsoleLines(256), c.lines);
    }
}

TEST_F(ParticleMgrTest, WhileDisabledNothingAgesOrDraws)
{
    ParticleSystemHandle h = mgr_->CreateSystem(RecordingDesc(0.25f));
    mgr_->SetParticlesEnabled(false);
    for (int i = 0; i < 10; ++i)
        mgr_->UpdateAll(0.1f);
    mgr_->SetParticlesEnabled(true);
    mgr_->UpdateAll(0.1f);
    mgr_->UpdateAll(0.1f);
    mgr_->UpdateAll(0.1f);
    // The ten disabled updates would have used up 1.0. Once enabled, the delay goes from 0.25 to
    // 0.15, 0.05 and -0.05 in three updates, and the fourth runs the system.
    EXPECT_TRUE(g_steps.empty()) << "the full delay of 0.25 must still be counting";
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(g_steps.size(), 1u);
}

std::vector<int> g_drawOrder;

// Each N makes a separate function, so a callback without captures can still tell which system it
// draws.
template <int N> void RecordDraw(ParticleSystem&, float, ParticleBatchSet&)
{
    g_drawOrder.push_back(N);
}

TEST_F(ParticleMgrTest, SortedDrawingPutsFirstPassSystemsFirstThenFarthest)
{
    mgr_->SetSortedDrawing(true);
    link_.eye = {0.0f, 0.0f, 0.0f};
    auto make = [&](SystemRenderCallback render, std::uint32_t state, float z)
    {
        ParticleSystemDesc desc;
        desc.preUpdateCallback = nullptr;
        desc.stateBits = state;
        desc.renderCallback = render;
        desc.position = {0.0f, 0.0f, z};
        return mgr_->CreateSystem(desc);
    };
    ParticleSystemHandle a = make(&RecordDraw<1>, kStateBatchable, 2.0f);
    ParticleSystemHandle b = make(&RecordDraw<2>, kStateBatchable, 9.0f);
    ParticleSystemHandle c = make(&RecordDraw<3>, kStateFirstPass, 1.0f);
    ParticleSystemHandle d = make(&RecordDraw<4>, kStateHidden, 5.0f);
    g_drawOrder.clear();
    mgr_->UpdateAll(0.1f);
    mgr_->DrawAll(0.0f);
    // System 3 leads by its first-pass bit although it is nearest; then come 2 and 1 by squared
    // distance, 81 before 4. System 4 is hidden and left out in both modes. Unsorted, the order is
    // that of creation.
    EXPECT_EQ(g_drawOrder, (std::vector<int>{3, 2, 1}));
    EXPECT_FLOAT_EQ(b->cameraDistance, 81.0f);

    mgr_->SetSortedDrawing(false);
    g_drawOrder.clear();
    mgr_->UpdateAll(0.1f);
    mgr_->DrawAll(0.0f);
    EXPECT_EQ(g_drawOrder, (std::vector<int>{1, 2, 3}));
}

TEST_F(ParticleMgrTest, AGatedSystemItsOwnerLetGoOfIsFreed)
{
    const std::size_t free = FreeParticleCount(ParticleClass::BillboardImage);
    {
        ParticleSystemHandle h = CreateBillboardParticles();
        h->Emit(h->factory());
        h->Emit(h->factory());
        // The owner keeps it: it is paused while undrawn but stays.
        mgr_->UpdateAll(0.1f);
        EXPECT_EQ(mgr_->GetActiveCount(), 1u);
    }
    // The owner's handle is gone, so this update drops the paused system and both its particles
    // return to the free list.
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(mgr_->GetActiveCount(), 0u);
    EXPECT_EQ(FreeParticleCount(ParticleClass::BillboardImage), free);

    // Without the gate a dropped system runs on until it finishes, as owners rely on.
    ParticleSystemHandle kept = mgr_->CreateSystem(RecordingDesc(0.0f));
    kept = ParticleSystemHandle();
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(mgr_->GetActiveCount(), 1u);
}

TEST_F(ParticleMgrTest, OwnersEndGatedSystemsWithFinishedAndDrawn)
{
    ParticleSystemHandle h = CreateFireParticles();
    mgr_->UpdateAll(0.1f);
    h->stateBits |= kStateFinished; // alone it stays paused for ever
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(mgr_->GetActiveCount(), 1u);
    h->stateBits |= kStateFinished | kStateDrawn;
    // kStateDrawn opens the gate for this update, which then finds the system finished.
    mgr_->UpdateAll(0.1f);
    EXPECT_EQ(mgr_->GetActiveCount(), 0u);
}

TEST_F(ParticleMgrTest, ClockFactorFollowsTheVillageClock)
{
    struct Case
    {
        VillageClock clock;
        float factor;
    };
    // The cases fit the product of the three members divided by 192: 0.5 * 4 * 96 = 192 gives 1,
    // and a zero member gives 0.
    const Case cases[] = {{{1.0f, 1, 192.0f}, 1.0f}, {{1.0f, 0, 192.0f}, 0.0f}, {{0.5f, 4, 96.0f}, 1.0f}};
    for (const Case& c : cases)
    {
        link_.clock = c.clock;
        ParticleSystemHandle h = CreateBillboardParticles();
        h->stateBits |= kStateDrawn;
        mgr_->UpdateAll(0.1f);
        EXPECT_NEAR(mgr_->GetClockFactor(), c.factor, 1e-6f);
        EXPECT_EQ(h->timeScale, mgr_->GetClockFactor());
        EXPECT_TRUE(h->stateBits & kStateVisible);
        EXPECT_FALSE(h->stateBits & (kStateHidden | kStatePaused | kStateDrawn));
        // The first update consumed kStateDrawn, so without a new mark this one hides and pauses
        // the system. Owners must set the bit again for each update.
        mgr_->UpdateAll(0.1f);
        EXPECT_FALSE(h->stateBits & kStateVisible);
        EXPECT_EQ(h->stateBits & (kStateHidden | kStatePaused), kStateHidden | kStatePaused);
        h->stateBits |= kStateFinished | kStateDrawn;
    }
}

TEST_F(ParticleMgrTest, StartUpFillsTheFreeLists)
{
    // Creating the manager in SetUp fills the lists. These are lower bounds, so a list that holds
    // more also passes.
    EXPECT_GE(FreeParticleCount(ParticleClass::PointSprite), ParticleMgr::kPointSprites);
    EXPECT_GE(FreeParticleCount(ParticleClass::BillboardImage), ParticleMgr::kBillboards);
    EXPECT_GE(FreeParticleCount(ParticleClass::AxialBillboardImage), ParticleMgr::kAxialBillboards);
    EXPECT_GE(FreeParticleCount(ParticleClass::VariableBillboardImage), ParticleMgr::kVariableBillboards);
}

} // namespace
} // namespace zr::test
