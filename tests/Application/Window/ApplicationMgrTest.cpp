// The application frame in-process: the fixed-step loop under a clock the test moves, the
// logic-rate command, the main window built from the configuration and its menu commands.
#include "Application/Window/ApplicationMgr.h"
#include "Application/CommandMgr.h"
#include "Application/Frame/ApplicationFrame.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "Foundation/LogMgr.h"
#include "Foundation/TimeFactory.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/System/Clock.h"
#include "Platform/System/MessageBox.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Tools/DebugWindowManager.h"

#include "Support/ManualClock.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

// One host callback. A single list holds both kinds in the order they came, so a test can check
// that a render follows its update and not just how many of each there were.
struct Call
{
    char kind; // 'U' update, 'R' render
    // In seconds. For an update this is the length of the step, for a render the time still left
    // over after the pass's step.
    float time;
    std::uint32_t stamp; // the render manager's frame number at the call
};

// Each pass moves the clock by the next amount of the script; the loop ends when it runs out.
class RecordingHost : public MainLoopHost
{
public:
    // The clock is kept by reference and no host sets it back, so a second host in the same test
    // goes on from the time the first one reached.
    RecordingHost(test::ManualClock& clock, std::vector<std::uint32_t> passes)
        : clock_(clock), passes_(std::move(passes))
    {
    }

    bool PumpMessages() override
    {
        // Tested before the clock moves: a script of n entries gives n full passes, and the call
        // that ends the loop adds no time. An empty script ends the loop at the first call.
        if (pass_ == passes_.size())
            return false;
        clock_.now += passes_[pass_++];
        return true;
    }
    bool IsWindowActive() override { return active; }
    void Update(float step) override
    {
        // Recorded before the hook runs, so the entry shows the step as the loop started it,
        // whatever the hook then changes.
        calls.push_back({'U', step, Stamp()});
        // The hook gets a number counted from zero. The counter moves only while a hook is set, so
        // without one Count('U') is the number to use.
        if (onUpdate)
            onUpdate(updates++);
    }
    void Render(float t) override { calls.push_back({'R', t, Stamp()}); }

    int Count(char kind) const
    {
        int n = 0;
        for (const Call& c : calls)
            n += c.kind == kind;
        return n;
    }

    // The answer the loop gets about the window. While it is false the loop renders only in passes
    // that ran a step; set it before RunMainLoop to get a render in every pass.
    bool active = false;
    std::vector<Call> calls;
    std::function<void(int)> onUpdate;
    int updates = 0;

private:
    // Uses the render manager without a null check, so a host may only be called while the fixture
    // holds its reference.
    static std::uint32_t Stamp() { return zr::RenderMgr::Instance()->GetFrameCounter(); }

    test::ManualClock& clock_;
    std::vector<std::uint32_t> passes_;
    std::size_t pass_ = 0;
};

// The text of the newest log entry.
std::string NewestLogText()
{
    std::string text;
    // The callback captures nothing and gets the string through the user pointer. Returning false
    // stops the walk after the first entry visited, which the tests rely on being the newest. With
    // no entry at all the text stays empty.
    LogMgr::Instance()->ForEachRecentEntry(
        [](std::uint16_t, const QF::LogEntry& entry, void* user)
        {
            *static_cast<std::string*>(user) = entry.GetCStr();
            return false;
        },
        &text);
    return text;
}

// Runs the loop against a recording host without InitializeApplication, so there is no native
// window and no device, just the managers the loop needs. The logic rate is 30 steps per second
// unless a test sets another.
class MainLoopTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first so that the managers made below start on the test's time and not on the real
        // clock.
        plat::SetClock(&clock_);
        log_.emplace(50);
        TimeFactory::AddRef();
        zr::CommandMgr::AddRef();
        zr::RenderMgr::AddRef();
        app_ = ApplicationMgr::AddRef();
    }
    void TearDown() override
    {
        // The reverse of SetUp. The log goes after the managers, so it is still there for whatever
        // they write while they go.
        ApplicationMgr::Release();
        zr::RenderMgr::Release();
        zr::CommandMgr::Release();
        TimeFactory::Release();
        log_.reset();
        // clock_ dies with the fixture, so leaving it installed would give the next test a
        // dangling pointer.
        plat::SetClock(nullptr);
    }

    test::ManualClock clock_;
    std::optional<test::TestLog> log_;
    ApplicationMgr* app_ = nullptr;
};

TEST_F(MainLoopTest, RemainderBeyondOneStepIsDroppedButOneStepExactlyIsKept)
{
    // At 4 steps per second a step is 0.25 s, which the float arithmetic holds exactly.
    ASSERT_TRUE(app_->SetLogicRate(4.0f));
    {
        // The 500 ms pass inside the first PumpMessages, so the loop must take its starting time
        // before it pumps or the first pass would see no time at all.
        RecordingHost host(clock_, {500, 0});
        RunMainLoop(*app_, &host);
        // 0.5 s: one step, 0.25 s carried; the carried step runs on the next pass at once.
        ASSERT_EQ(host.calls.size(), 4u);
        EXPECT_EQ(host.calls[0].kind, 'U');
        EXPECT_FLOAT_EQ(host.calls[0].time, 0.25f);
        EXPECT_EQ(host.calls[1].kind, 'R');
        // A render gets the time left over in seconds, not as a fraction of a step: one whole step
        // is left here, which would be 1.0 as a fraction.
        EXPECT_FLOAT_EQ(host.calls[1].time, 0.25f);
        EXPECT_EQ(host.calls[2].kind, 'U');
        EXPECT_EQ(host.calls[3].kind, 'R');
        EXPECT_FLOAT_EQ(host.calls[3].time, 0.0f);
    }
    {
        // The two passes of 0 ms prove the drop. After the step 0.251 s are left; had they been
        // carried, the second pass would have stepped again and the list would hold more than two
        // calls.
        RecordingHost host(clock_, {501, 0, 0});
        RunMainLoop(*app_, &host);
        // 0.501 s leaves more than a step over: it is dropped, never caught up.
        ASSERT_EQ(host.calls.size(), 2u);
        EXPECT_EQ(host.calls[0].kind, 'U');
        EXPECT_EQ(host.calls[1].kind, 'R');
        EXPECT_FLOAT_EQ(host.calls[1].time, 0.0f);
    }
}

TEST_F(MainLoopTest, InactiveWindowRendersOncePerStepActiveOneRendersEveryPass)
{
    const std::vector<std::uint32_t> passes(30, 10); // 300 ms in 10 ms passes at 30 steps per second
    RecordingHost inactive(clock_, passes);
    RunMainLoop(*app_, &inactive);
    // The steps are 33.3 ms long, so the ninth falls due right at 300 ms. Rounding may push it
    // past the last pass, hence at least 8 and not exactly 9.
    EXPECT_GE(inactive.Count('U'), 8);
    EXPECT_EQ(inactive.Count('R'), inactive.Count('U'));
    // Equal counts alone would also allow two updates followed by two renders, so the pairs are
    // checked one by one.
    for (std::size_t i = 0; i + 1 < inactive.calls.size(); i += 2)
    {
        EXPECT_EQ(inactive.calls[i].kind, 'U');
        EXPECT_EQ(inactive.calls[i + 1].kind, 'R');
    }

    RecordingHost active(clock_, passes);
    active.active = true;
    RunMainLoop(*app_, &active);
    EXPECT_EQ(active.Count('R'), 30); // one render per pass, stepped or not
    // Every render sees its own frame number, counted over both runs.
    std::uint32_t previous = inactive.calls.back().stamp;
    for (const Call& call : active.calls)
        if (call.kind == 'R')
        {
            // A gap of exactly one shows that the frame number moves once per render and has
            // already moved when Render is called.
            EXPECT_EQ(call.stamp, previous + 1);
            previous = call.stamp;
        }
    EXPECT_EQ(app_->GetRenderedFrames(), previous);
    // The application's totals run on over both calls of RunMainLoop; starting a loop does not
    // reset them.
    EXPECT_EQ(app_->GetLogicFrames(), static_cast<std::uint32_t>(inactive.Count('U') + active.Count('U')));
}

TEST_F(MainLoopTest, AHostThatStartsWithAStepRunsItOnTheFirstPass)
{
    // Differs from RecordingHost in this one answer, so the extra step at the start can come from
    // nothing else.
    struct StartingHost : RecordingHost
    {
        using RecordingHost::RecordingHost;
        bool StartsWithAStep() override { return true; }
    };
    // 10 ms passes at 30 steps per second: the first step comes at once, the next a step later.
    StartingHost host(clock_, std::vector<std::uint32_t>(5, 10));
    RunMainLoop(*app_, &host);
    // Five passes cover 50 ms: one step at once and a second about 33 ms later, with no time for a
    // third. An inactive window renders only with a step, which makes two pairs of calls.
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].kind, 'U');
    EXPECT_EQ(host.calls[1].kind, 'R');
    EXPECT_FLOAT_EQ(host.calls[1].time, 0.0f);
    EXPECT_EQ(host.calls[2].kind, 'U');
    EXPECT_EQ(host.calls[3].kind, 'R');

    // Without the early start the first step waits for 33.3 ms and runs in the pass at 40 ms. The
    // second would be due at 66.7 ms, after the script has ended.
    RecordingHost waiting(clock_, std::vector<std::uint32_t>(5, 10));
    RunMainLoop(*app_, &waiting);
    EXPECT_EQ(waiting.Count('U'), 1);
}

TEST_F(MainLoopTest, NewLogicRateTakesEffectOnTheNextPass)
{
    RecordingHost host(clock_, {40, 20});
    // The rate changes in the middle of a step, from inside the update. RunMainLoop has registered
    // the command by then, so the line finds its handler.
    host.onUpdate = [](int n)
    {
        if (n == 0)
            zr::CommandMgr::Instance()->ExecuteLine(QF::String("App_SetLogicFPS 60"));
    };
    RunMainLoop(*app_, &host);
    // The first pass has 40 ms, runs a 33.3 ms step and keeps 6.7 ms. The second brings that to
    // 26.7 ms, enough for a step of 16.7 ms but not for one at the old rate, so the second update
    // itself proves the change.
    ASSERT_EQ(host.Count('U'), 2);
    EXPECT_FLOAT_EQ(host.calls[0].time, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(host.calls[2].time, 1.0f / 60.0f);
    EXPECT_FLOAT_EQ(app_->GetLogicRate(), 60.0f);
}

TEST_F(MainLoopTest, LogicRateCommandRefusesUnusableRates)
{
    RecordingHost host(clock_, {});
    RunMainLoop(*app_, &host); // registers the command
    zr::CommandMgr* commands = zr::CommandMgr::Instance();

    struct Case
    {
        const char* line;
        float rate; // afterwards
        bool usage; // whether the usage is logged
    };
    // Three outcomes: a rate from 1 to 1000, both ends included, is taken silently; an unusable
    // one keeps the old rate and logs the usage; a wrong number of arguments is ignored without a
    // word. The nan row matters because comparisons with it are false, so a check that merely
    // rejects too small and too large would let it through.
    const Case cases[] = {
        {"App_SetLogicFPS 0", 30.0f, true},       {"App_SetLogicFPS -5", 30.0f, true},
        {"App_SetLogicFPS 1000.5", 30.0f, true},  {"App_SetLogicFPS fast", 30.0f, true},
        {"App_SetLogicFPS nan", 30.0f, true},     {"App_SetLogicFPS inf", 30.0f, true},
        {"App_SetLogicFPS", 30.0f, false},        {"App_SetLogicFPS 60 70", 30.0f, false},
        {"App_SetLogicFPS 1000", 1000.0f, false}, {"App_SetLogicFPS 0.5", 30.0f, true},
        {"App_SetLogicFPS 1e-45", 30.0f, true},   {"App_SetLogicFPS 0.999", 30.0f, true},
        {"App_SetLogicFPS 1", 1.0f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Puts back the rate the last case may have changed; 30 in the table therefore means that
        // the command left it alone.
        app_->SetLogicRate(30.0f);
        // A known entry just before the command: if the command logs nothing this stays the
        // newest, and an old usage line from the case before cannot be mistaken for a new one.
        commands->ExecuteLine(QF::String("Echo mark"));
        commands->ExecuteLine(QF::String(c.line));
        EXPECT_FLOAT_EQ(app_->GetLogicRate(), c.rate);
        const std::string newest = NewestLogText();
        if (c.usage)
            EXPECT_EQ(newest.rfind("Usage: App_SetLogicFPS", 0), 0u) << newest;
        else
            EXPECT_EQ(newest, "mark");
    }
}

TEST_F(MainLoopTest, ObjectsSeeTheNumberOfTheStepThatRunsThem)
{
    // The frame number is shared by the whole process, so it is set to zero here and again at the
    // end to keep tests independent of their order.
    VQ::OBJ::SetLogicFrame(0);
    std::vector<std::uint32_t> seen;
    // A pass of 40 ms is longer than the 33.3 ms step, so each of the twelve runs one.
    RecordingHost host(clock_, std::vector<std::uint32_t>(12, 40));
    host.onUpdate = [&](int) { seen.push_back(VQ::OBJ::CurrentLogicFrame()); };
    RunMainLoop(*app_, &host);
    ASSERT_GE(seen.size(), 3u);
    // The first step is 1, never the 0 that a new object is stamped with.
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], i + 1);
    EXPECT_EQ(VQ::OBJ::CurrentLogicFrame(), app_->GetLogicFrames());
    VQ::OBJ::SetLogicFrame(0);
}

TEST_F(MainLoopTest, StatsCommandLogsBothCounters)
{
    // An active window with 1 ms passes renders far more often than it steps, about 6 steps to 200
    // renders, so swapped counters would show in the text.
    std::vector<std::uint32_t> passes(200, 1);
    RecordingHost host(clock_, passes);
    host.active = true;
    RunMainLoop(*app_, &host);
    ApplicationMgr::CmdGetStats({});
    EXPECT_EQ(NewestLogText(), "Logic Frames: " + std::to_string(host.Count('U')) +
                                   " Rendered Frames: " + std::to_string(host.Count('R')));
    EXPECT_EQ(host.Count('R'), 200);
}

// The whole start-up in a folder of its own, with the headless window back end.
class StartupTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The responder holds this fixture's pointer, so TearDown has to take it out before the
        // fixture is gone. It answers Ok whatever buttons were offered.
        plat::SetMessageBoxResponder(
            [this](std::string_view title, std::string_view text, plat::MessageBoxButtons)
            {
                // This folder holds no content: the appearances name each missing file in a box
                // of their own, which these tests do not count.
                if (title != "File Not Found Error")
                    boxes_.emplace_back(text);
                return static_cast<int>(plat::kIdOk);
            });
    }
    void TearDown() override
    {
        // Runs while the responder is still set, because shutting down can itself raise a box. A
        // test that has already stopped the application comes through here a second time.
        Stop();
        ::unsetenv(zr::DisplayMgr::kFailDeviceVariable);
        plat::SetMessageBoxResponder({});
        TempDirTest::TearDown();
    }

    // Pass false where the start-up is meant to fail. The result is checked with EXPECT because a
    // function that returns a value cannot use ASSERT. The reference is good until Stop.
    ApplicationMgr& Start(bool expectDevice = true)
    {
        app_ = ApplicationMgr::AddRef();
        EXPECT_EQ(InitializeApplication(*app_, plat::kSwShowNoActivate, nullptr), expectDevice);
        return *app_;
    }
    void Stop()
    {
        ShutdownApplication();
        ApplicationMgr::Release();
        // Messages left over from this window must not reach the next one, since a test may start
        // the application several times.
        plat::ClearMessageQueue();
        app_ = nullptr;
    }

    // The record of the device the display manager made; it outlives the device.
    static std::shared_ptr<plat::NullDeviceRecord> DeviceRecord()
    {
        // The way to the record leads through the display manager, so fetch it before Stop. The
        // result is null when there is no display manager or its graphics system is not the null
        // one.
        zr::DisplayMgr* display = zr::DisplayMgr::Instance();
        auto* system = display != nullptr
                           ? dynamic_cast<plat::NullGraphicsSystem*>(display->GetGraphicsSystem())
                           : nullptr;
        return system != nullptr ? system->GetLastDeviceRecord() : nullptr;
    }

    ApplicationMgr* app_ = nullptr;
    std::vector<std::string> boxes_;
};

TEST_F(StartupTest, WithoutConfigurationTheWindowIsSixFortyByFourEighty)
{
    QF::Win32_Window& window = Start().GetMainWindow();
    ASSERT_TRUE(window.HasNativeWindow());
    EXPECT_EQ(window.GetClientWidth(), 640);
    EXPECT_EQ(window.GetClientHeight(), 480);
    EXPECT_EQ(plat::GetWindowTitle(window.GetHandle()), "Glimra");
    EXPECT_EQ(plat::GetWindowClassName(window.GetHandle()), "Glimra");
    const plat::Menu* menu = plat::GetMenu(window.GetHandle());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->popups.size(), 2u);
    EXPECT_EQ(menu->popups[0].text, "File");
    EXPECT_EQ(menu->popups[1].text, "&Window");
    // Fatal, because the next line dereferences the result.
    ASSERT_NE(plat::FindMenuItem(*menu, 40001), nullptr);
    EXPECT_EQ(plat::FindMenuItem(*menu, 40001)->text, "Exit");
    ASSERT_NE(plat::FindMenuItem(*menu, 40002), nullptr);
    EXPECT_EQ(plat::FindMenuItem(*menu, 40002)->text, "&Open Window Mgr");
    EXPECT_EQ(plat::GetWindowStyle(window.GetHandle()) & plat::kWsThickFrame, 0u);
}

TEST_F(StartupTest, ConfiguredSizeReachesTheWindowAndItsLimits)
{
    Put("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    QF::Win32_Window& window = Start().GetMainWindow();
    EXPECT_EQ(window.GetClientWidth(), 800);
    EXPECT_EQ(window.GetClientHeight(), 600);
    const QF::Win32_Window::WindowDesc& desc = window.GetDesc();
    EXPECT_TRUE(desc.sizeLimitsOn);
    // Equal lower and upper limits on both axes leave the window exactly one size.
    EXPECT_EQ(desc.minClientWidth, 800);
    EXPECT_EQ(desc.maxClientWidth, 800);
    EXPECT_EQ(desc.minClientHeight, 600);
    EXPECT_EQ(desc.maxClientHeight, 600);
    // Dragging the frame cannot resize it.
    plat::SystemEvent drag;
    drag.kind = plat::SystemEvent::Kind::Resized;
    drag.window = window.GetHandle();
    drag.a = 1024;
    drag.b = 700;
    plat::InjectSystemEvent(drag);
    // The injected event waits in a queue until it is pumped; without this the size checks below
    // would pass without having tested anything.
    QF::Win32_Window::PumpMessages();
    EXPECT_EQ(window.GetClientWidth(), 800);
    EXPECT_EQ(window.GetClientHeight(), 600);
}

TEST_F(StartupTest, StartupLeavesTheGameReadyForItsFirstStep)
{
    Start();
    ASSERT_NE(VQ::GameMgr::Instance(), nullptr);
    EXPECT_TRUE(VQ::GameMgr::Instance()->IsDebugLocked());
    zr::CommandMgr* commands = zr::CommandMgr::Instance();
    ASSERT_NE(commands, nullptr);
    EXPECT_NE(commands->FindHandler("App_Quit"), nullptr);
    // A second name for the same handler. The check above has ruled out that two missing handlers
    // compare equal as null.
    EXPECT_EQ(commands->FindHandler("Quit"), commands->FindHandler("App_Quit"));
    EXPECT_NE(commands->FindHandler("App_GetStats"), nullptr);
    EXPECT_EQ(commands->GetPendingCount(), 1u); // "Gfx_SetSpecular 0", before the autorun script
}

TEST_F(StartupTest, ResourceManagersMakeTheirResourcesOnTheDisplayManagersDevice)
{
    Start();
    zr::DisplayMgr* display = zr::DisplayMgr::Instance();
    ASSERT_NE(display, nullptr);
    ASSERT_TRUE(display->HasDevice());
    EXPECT_EQ(zr::GetDisplayDevice(), display->GetDevice());
    EXPECT_EQ(zr::g_maxPrimitiveCount, display->GetCaps().maxPrimitiveCount);
    const std::shared_ptr<plat::NullDeviceRecord> record = DeviceRecord();
    ASSERT_NE(record, nullptr);
    {
        // The render manager made its own buffers and depth surface at start; count from here.
        const std::size_t ibBefore = record->CountCalls("CreateIndexBuffer");
        const std::size_t vbBefore = record->CountCalls("CreateVertexBuffer");
        const std::size_t depthBefore = record->CountCalls("CreateDepthStencilSurface");
        // The handles end with this block and give their resources back before Stop; one still
        // alive at that point would hold a device object beyond the device.
        zr::DynamicIBHandle indices = zr::IBResourceMgr::Instance()->CreateDynamicIB(60, 101);
        zr::DynamicVBHandle vertices = zr::VBResourceMgr::Instance()->CreateDynamicVB(40, 24, 0x142, false);
        zr::DepthStencilHandle depth =
            zr::SurfaceResourceMgr::Instance()->CreateDepthStencil(512, 512, plat::Format::D24S8);
        ASSERT_TRUE(indices.Get() && vertices.Get() && depth.Get());
        EXPECT_NE(depth->GetSurface(), nullptr);
        EXPECT_EQ(record->CountCalls("CreateIndexBuffer") - ibBefore, 1u);
        EXPECT_EQ(record->CountCalls("CreateVertexBuffer") - vbBefore,
                  2u); // the buffer and its software copy
        EXPECT_EQ(record->CountCalls("CreateDepthStencilSurface") - depthBefore, 1u);
    }

    Stop();
    // The managers went first, so the device found nothing still held when it went.
    EXPECT_EQ(zr::GetDisplayDevice(), nullptr);
    EXPECT_EQ(record->CountCalls("Release"), 1u);
    EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(StartupTest, AnObjectStillHeldWhenTheDeviceGoesIsReported)
{
    Start();
    // Made on the device directly, past the resource managers, so no manager gives it back at
    // shutdown.
    plat::VertexBuffer* forgotten = nullptr;
    ASSERT_EQ(zr::GetDisplayDevice()->CreateVertexBuffer(64, 0, 0, plat::Pool::Managed, &forgotten),
              plat::kOk);
    const std::shared_ptr<plat::NullDeviceRecord> record = DeviceRecord();
    Stop();
    EXPECT_EQ(record->CountViolations(plat::GraphicsViolationKind::LeakedObject), 1u);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("A D3D object has a non-zero reference\n", 0), 0u) << boxes_[0];
    // The test still owns its reference after the report and has to give it back itself.
    forgotten->Release();
}

// The size written back is that of the display mode chosen among the adapter's 4:3 modes, and
// the window is held to it; a window of another shape draws the largest 4:3 picture it holds.
TEST_F(StartupTest, TheChosenDisplayModeSizesTheWindow)
{
    struct Case
    {
        const char* display; // the "Display" section
        bool windowed;
        int width, height;
        std::uint32_t refreshRate; // presented at
        // Follows the window's width unless a row gives its own. Just the 640 x 400 window needs
        // one: 400 * 4 / 3 is 533 in whole pixels, narrower than the window.
        int pictureWidth = width;    // the back buffer's
    };
    // Full screen, 1280 x 1024 is not 4:3 and becomes 1280 x 960; as a window the same request is
    // cut to the desktop. A wish for 72 Hz is presented at 75, while a window presents at 0
    // whatever was asked.
    const Case cases[] = {
        {"", false, 640, 480, 0},
        {"Screen Width=1024\nScreen Height=768\n", false, 1024, 768, 0},
        {"Screen Width=1280\nScreen Height=1024\n", false, 1280, 960, 0},
        {"Screen Width=800\nScreen Height=600\nRefresh Rate=72\n", false, 800, 600, 75},
        {"Start Windowed=TRUE\nScreen Width=800\nScreen Height=600\nRefresh Rate=72\n", true, 800, 600, 0},
        // A window takes the size asked for whatever the modes, within the desktop (1024 x 768).
        {"Start Windowed=TRUE\nScreen Width=640\nScreen Height=400\n", true, 640, 400, 0, 533},
        {"Start Windowed=TRUE\nScreen Width=1280\nScreen Height=1024\n", true, 1024, 768, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.display);
        // Written anew for each case, because shutting down stores settings in the same file and
        // they would leak into the next start.
        Put("Config/Default.ini", std::string("[Display]\n") + c.display);
        QF::Win32_Window& window = Start().GetMainWindow();
        zr::DisplayMgr* display = zr::DisplayMgr::Instance();
        ASSERT_TRUE(display != nullptr && display->HasDevice());
        // A reference into the display manager, like the window above it; neither may be used
        // after the Stop that ends the case.
        const plat::PresentParameters& present = display->GetPresentParameters();
        EXPECT_EQ(present.windowed, c.windowed);
        EXPECT_EQ(present.backBufferWidth, static_cast<std::uint32_t>(c.pictureWidth));
        EXPECT_EQ(present.backBufferHeight, static_cast<std::uint32_t>(c.height));
        EXPECT_EQ(present.fullScreenRefreshRate, c.refreshRate);
        EXPECT_EQ(present.backBufferFormat, plat::Format::X8R8G8B8);
        EXPECT_TRUE(present.enableAutoDepthStencil);
        EXPECT_EQ(present.autoDepthStencilFormat, plat::Format::D24S8);
        EXPECT_EQ(display->GetSettings().width, c.width);
        EXPECT_EQ(display->GetSettings().height, c.height);
        EXPECT_EQ(window.GetDesc().minClientWidth, c.width);
        EXPECT_EQ(window.GetDesc().maxClientHeight, c.height);
        EXPECT_EQ(window.GetClientWidth(), c.width);
        EXPECT_EQ(window.GetClientHeight(), c.height);
        Stop();
    }
}

TEST_F(StartupTest, RefusedDeviceEndsStartUpRightAfterTheDisplayManager)
{
    ::setenv(zr::DisplayMgr::kFailDeviceVariable, "1", 1);
    // The variable has to be set before this call, which is where the device is made; TearDown
    // removes it again for the tests that follow.
    Start(false);
    zr::DisplayMgr* display = zr::DisplayMgr::Instance();
    ASSERT_NE(display, nullptr);
    EXPECT_FALSE(display->HasDevice());
    EXPECT_EQ(zr::GetDisplayDevice(), nullptr);
    // The graphics system itself refused: the player is told why the game does not start.
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Could not initialize Direct3D. You may\n", 0), 0u) << boxes_[0];
    // Nothing that comes after the display manager exists. The command manager is already there
    // but holds no command, where a full start-up leaves one waiting.
    EXPECT_EQ(zr::IBResourceMgr::Instance(), nullptr);
    EXPECT_EQ(VQ::GameMgr::Instance(), nullptr);
    EXPECT_EQ(zr::CommandMgr::Instance()->GetPendingCount(), 0u);
}

TEST_F(StartupTest, ExitInTheMenuEndsTheLoopOpenWindowMgrIsLockedOut)
{
    ApplicationMgr& app = Start();
    const plat::WindowHandle window = app.GetMainWindow().GetHandle();
    const std::size_t windows = plat::GetTopLevelWindows().size();

    DebugWindowManager* manager = DebugWindowManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetTitle(), "Debug Window Mgr");

    // Locked, the command changes nothing and the loop goes on to the Exit that follows it.
    ASSERT_TRUE(plat::PostMenuCommand(window, kCmdOpenWindowMgr));
    ASSERT_TRUE(plat::PostMenuCommand(window, kCmdFileExit));
    // Returns because the Exit command destroys the main window; the command posted before it is
    // handled in the same loop.
    RunMainLoop(app);
    EXPECT_FALSE(manager->HasNativeWindow());
    // Exactly one fewer: had the locked command opened its window, that one would make up for the
    // closed main window and the count would be unchanged.
    EXPECT_EQ(plat::GetTopLevelWindows().size(), windows - 1);
    EXPECT_FALSE(plat::IsWindow(window));
    EXPECT_FALSE(app.GetMainWindow().HasNativeWindow());
}

TEST_F(StartupTest, OpenWindowMgrOpensTheManagerOnceUnlocked)
{
    ApplicationMgr& app = Start();
    // Start-up leaves the debug lock on, and with it the same menu command does nothing.
    VQ::GameMgr::Instance()->SetDebugLock(false);
    ASSERT_TRUE(plat::PostMenuCommand(app.GetMainWindow().GetHandle(), kCmdOpenWindowMgr));
    QF::Win32_Window::PumpMessages();
    DebugWindowManager* manager = DebugWindowManager::Instance();
    ASSERT_TRUE(manager->HasNativeWindow());
    EXPECT_EQ(manager->GetClientWidth(), 400);
    EXPECT_EQ(manager->GetClientHeight(), 600);
    EXPECT_EQ(plat::GetWindowTitle(manager->GetHwnd()), "Debug Window Mgr");
}

} // namespace
