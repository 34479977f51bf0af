// The display manager on a scripted headless adapter: the device it makes, its resets with live
// device resources, the commands that reach the renderer, and the screen-size queries.
#include "Display/DisplayMgr.h"
#include "Application/CommandMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "DisplayTestFixture.h"
#include "FixedScene.h"
#include "Platform/Graphics/NullDevice.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace zr
{
namespace
{

using test::CapturedLog;

// A display manager made and initialised on a headless adapter the test describes, with every
// resource manager the broadcasts reach.
class DisplayMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CapturedLog().clear();
        QF::SetLogWindowSink(&test::CaptureLog);
        CommandMgr::AddRef();
    }
    void TearDown() override
    {
        RenderMgr::Release();
        SurfaceResourceMgr::Release();
        FXResourceMgr::Release();
        TextureResourceMgr::Release();
        VBResourceMgr::Release();
        IBResourceMgr::Release();
        DisplayMgr::Release();
        CommandMgr::Release();
        QF::SetLogWindowSink(nullptr);
    }

    // 0 on success; the managers are made only once the device exists.
    int Start(plat::NullGraphicsScript script = {}, DisplaySettings settings = Windowed640())
    {
        DisplayMgr* display = DisplayMgr::AddRef();
        display->UseGraphicsSystem(std::make_unique<plat::NullGraphicsSystem>(std::move(script)));
        const int result = display->Init(nullptr, nullptr, plat::WindowHandle::None, settings, nullptr);
        if (result != 0)
            return result;
        IBResourceMgr::AddRef();
        VBResourceMgr::AddRef();
        TextureResourceMgr::AddRef();
        FXResourceMgr::AddRef();
        SurfaceResourceMgr::AddRef();
        RenderMgr::AddRef();
        return 0;
    }

    static DisplaySettings Windowed640()
    {
        DisplaySettings settings;
        settings.windowed = true;
        settings.width = 640;
        settings.height = 480;
        settings.vertexProcessing = 0;
        return settings;
    }

    DisplayMgr& Display() { return *DisplayMgr::Instance(); }
    plat::NullDevice& Device() { return *static_cast<plat::NullDevice*>(Display().GetDevice()); }

    plat::SurfaceDesc BackBufferDesc()
    {
        plat::Surface* back = nullptr;
        EXPECT_EQ(Device().GetBackBuffer(0, &back), plat::kOk);
        if (back == nullptr)
            return {};
        plat::SurfaceDesc desc = back->GetDesc();
        back->Release();
        return desc;
    }

    static void Run(const char* line) { CommandMgr::Instance()->ExecuteLine(QF::String(line)); }

    static bool Logged(const std::string& text)
    {
        for (const test::CapturedLine& line : CapturedLog())
            if (line.text == text)
                return true;
        return false;
    }
};

std::uint32_t FirstTexel(TextureRenderTargetResource* target)
{
    const std::vector<std::uint8_t> bytes = plat::NullDevice::ReadBytes(target->GetTexture2D());
    std::uint32_t c = 0;
    std::memcpy(&c, bytes.data(), 4);
    return c;
}

// Every default-pool resource lets go before the device resets (the headless device refuses a
// reset while one is alive) and comes back after it; kept render targets keep their pixels.
TEST_F(DisplayMgrTest, ResetRebuildsEveryDeviceResource)
{
    ASSERT_EQ(Start(), 0);
    TextureRenderTargetHandle kept =
        TextureResourceMgr::Instance()->CreateRenderTarget(256, 256, plat::Format::A8R8G8B8, true);
    TextureRenderTargetHandle plain =
        TextureResourceMgr::Instance()->CreateRenderTarget(128, 128, plat::Format::A8R8G8B8, false);
    DynamicVBHandle vertices = VBResourceMgr::Instance()->CreateDynamicVB(64, 16, 0x102, false);
    DynamicIBHandle indices = IBResourceMgr::Instance()->CreateDynamicIB(96, 101);
    DepthStencilHandle depth =
        SurfaceResourceMgr::Instance()->CreateDepthStencil(256, 256, plat::Format::D24S8);
    ASSERT_NE(kept.Get(), nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    ASSERT_NE(vertices.Get(), nullptr);
    ASSERT_NE(indices.Get(), nullptr);
    ASSERT_NE(depth.Get(), nullptr);
    for (TextureRenderTargetResource* target : {kept.Get(), plain.Get()})
    {
        plat::Surface* surface = nullptr;
        ASSERT_EQ(target->GetTexture2D()->GetSurfaceLevel(0, &surface), plat::kOk);
        Device().ColorFill(surface, nullptr, 0xFF336699u);
        surface->Release();
    }

    ASSERT_EQ(Display().Reset(nullptr), plat::kOk);
    const std::shared_ptr<plat::NullDeviceRecord> record = Device().GetRecord();
    EXPECT_EQ(record->resets, 1u);
    EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
    EXPECT_NE(vertices->GetBuffer(false), nullptr);
    EXPECT_NE(indices->GetBuffer(), nullptr);
    EXPECT_NE(depth->GetSurface(), nullptr);
    EXPECT_EQ(FirstTexel(kept.Get()), 0xFF336699u);
    EXPECT_NE(FirstTexel(plain.Get()), 0xFF336699u);

    // A reset whose device refuses leaves everything lost; the next one brings all of it back.
    Device().FailNextReset();
    EXPECT_TRUE(plat::Failed(Display().Reset(nullptr)));
    EXPECT_EQ(vertices->GetBuffer(false), nullptr);
    EXPECT_EQ(indices->GetBuffer(), nullptr);
    EXPECT_EQ(depth->GetSurface(), nullptr);
    ASSERT_EQ(Display().Reset(nullptr), plat::kOk);
    EXPECT_NE(vertices->GetBuffer(false), nullptr);
    EXPECT_NE(indices->GetBuffer(), nullptr);
    EXPECT_NE(depth->GetSurface(), nullptr);
    EXPECT_NE(kept->GetTexture2D(), nullptr);

    // A resource that cannot come back after the device did: none stays half rebuilt.
    Device().FailNextCreate(plat::NullCreateKind::DepthStencilSurface);
    EXPECT_TRUE(plat::Failed(Display().Reset(nullptr)));
    EXPECT_EQ(vertices->GetBuffer(false), nullptr);
    EXPECT_EQ(depth->GetSurface(), nullptr);
    ASSERT_EQ(Display().Reset(nullptr), plat::kOk);
    EXPECT_NE(vertices->GetBuffer(false), nullptr);
    EXPECT_NE(depth->GetSurface(), nullptr);
    EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
}

// A fully composed frame leaves nothing of the device held: the reset that follows it works, and
// the frame after it draws the same sequence again.
TEST_F(DisplayMgrTest, ResetAfterAComposedFrameWorksAndTheNextFrameDrawsAgain)
{
    // The game's compiled effects, in a folder of the test's own.
    const ::test::TempDir folder("display", ::test::TempDir::kEnter);
    test::CopyEffects(GLIMRA_GAME_DIR);
    ASSERT_EQ(Start(), 0);
    SceneMgr::AddRef();
    {
        std::vector<test::DrawRecord> first, second;
        test::FixedScene scene;
        scene.Record(&first);
        scene.Frame(640, 480, {});
        ASSERT_EQ(Display().Reset(nullptr), plat::kOk);
        const std::shared_ptr<plat::NullDeviceRecord> record = Device().GetRecord();
        EXPECT_EQ(record->resets, 1u);
        EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
        scene.Record(&second);
        scene.Frame(640, 480, {});
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
        EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
    }
    SceneMgr::Release();
}

TEST_F(DisplayMgrTest, SixteenBitResetsTakeTheAdaptersSixteenBitFormat)
{
    struct Case
    {
        bool offersX1R5G5B5;
        plat::Format backBuffer;
    };
    for (const Case& c : {Case{false, plat::Format::R5G6B5}, Case{true, plat::Format::A1R5G5B5}})
    {
        SCOPED_TRACE(c.offersX1R5G5B5);
        plat::NullGraphicsScript script;
        if (c.offersX1R5G5B5)
            script.modes.push_back({800, 600, 60, plat::Format::X1R5G5B5});
        ASSERT_EQ(Start(script), 0);
        EXPECT_EQ(Display().GetPresentParameters().backBufferFormat, plat::Format::X8R8G8B8);
        Run("Gfx_SetBitDepth 16");
        EXPECT_EQ(Display().GetPresentParameters().backBufferFormat, plat::Format::X8R8G8B8);
        Run("Gfx_ResetDevice");
        EXPECT_EQ(Display().GetPresentParameters().backBufferFormat, c.backBuffer);
        EXPECT_EQ(BackBufferDesc().format, c.backBuffer);
        TearDown();
        SetUp();
    }
}

// The quality choice picks among the levels the adapter offers for the type; a type it lacks
// leaves the device without multisampling.
TEST_F(DisplayMgrTest, MultisampleSettingsReachTheBackBuffer)
{
    struct Case
    {
        int type, qualityChoice;
        plat::MultiSampleType expectedType;
        std::uint32_t expectedQuality;
    };
    const Case cases[] = {
        {4, 2, 4, 0}, {3, 2, 0, 0}, {1, 0, 1, 0}, {1, 1, 1, 1}, {1, 2, 1, 2}, {1, 7, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " choice " << c.qualityChoice);
        plat::NullGraphicsScript script;
        script.multiSampleQualities = plat::MultiSampleQualities({2, 4, 8});
        DisplaySettings settings = Windowed640();
        settings.multisampleType = c.type;
        settings.multisampleQuality = c.qualityChoice;
        ASSERT_EQ(Start(script, settings), 0);
        EXPECT_EQ(Display().GetPresentParameters().multiSampleType, c.expectedType);
        EXPECT_EQ(Display().GetPresentParameters().multiSampleQuality, c.expectedQuality);
        EXPECT_EQ(BackBufferDesc().multiSampleType, c.expectedType);
        TearDown();
        SetUp();
    }
}

TEST_F(DisplayMgrTest, PixelShaderLevelNamesReachTheRendererUpToTheCardsLevel)
{
    plat::NullGraphicsScript script;
    script.caps.pixelShaderVersion = plat::PixelShaderVersion(1, 4);
    ASSERT_EQ(Start(script), 0);
    EXPECT_EQ(Display().GetPixelShaderLevel(), 4);
    RenderMgr& render = *RenderMgr::Instance();
    EXPECT_EQ(render.GetPixelShaderLevel(), 4);

    Run("Gfx_SetPSVersion ps_2_0"); // above the card: nothing changes
    EXPECT_EQ(render.GetPixelShaderLevel(), 4);
    Run("Gfx_SetPSVersion ffp");
    EXPECT_EQ(render.GetPixelShaderLevel(), 0);
    // The renderer chooses among the techniques the effects keep for the card.
    EXPECT_EQ(FXResourceMgr::Instance()->GetPixelShaderLevel(), 4);
    Run("Gfx_SetPSVersion 13");
    EXPECT_EQ(render.GetPixelShaderLevel(), 3);
    Run("Gfx_SetPSVersion Ps_1_1"); // names compare with case
    Run("Gfx_SetPSVersion ps_1_2"); // not a name at all
    EXPECT_EQ(render.GetPixelShaderLevel(), 3);
}

TEST_F(DisplayMgrTest, ScreenSizeFollowsTheBackBufferUnlessFixed)
{
    DisplaySettings settings = Windowed640();
    settings.windowed = false;
    settings.width = 1280; // 5:4 is not listed among the 4:3 modes: the closest one is taken
    settings.height = 1024;
    ASSERT_EQ(Start({}, settings), 0);
    EXPECT_EQ(Display().GetScreenWidth(), 1280);
    EXPECT_EQ(Display().GetScreenHeight(), 960);

    Display().SetFixed800x600(true);
    EXPECT_EQ(Display().GetScreenWidth(), 800);
    EXPECT_EQ(Display().GetScreenHeight(), 600);
    Display().SetFixed800x600(false); // the portrait is done: the real size again
    EXPECT_EQ(Display().GetScreenWidth(), 1280);

    const std::vector<std::pair<int, int>> expected = {
        {640, 480}, {800, 600}, {1024, 768}, {1280, 960}, {1600, 1200}};
    EXPECT_EQ(Display().GetResolutions(), expected);
}

// Whatever modes a display lists, the game starts: a window is as large as asked within the
// desktop, and full screen with no 4:3 mode takes the desktop's mode; either way the picture is
// the largest 4:3 one the window or the desktop holds (the device puts it between bars), since
// the menus and the view are laid out for that shape.
TEST_F(DisplayMgrTest, EveryDisplayShapeStartsWindowedAtTheAskedSizeAndFullScreenIn4To3)
{
    struct Case
    {
        const char* what;
        std::vector<plat::DisplayMode> modes;
        plat::DisplayMode desktop;
        bool windowed;
        int width, height;                     // asked
        std::uint32_t backWidth, backHeight;   // got
        bool onDesktop;                        // shown in the desktop's mode, between bars
        int windowWidth = 0, windowHeight = 0; // a window's client area, when not the picture's
    };
    const plat::Format x8 = plat::Format::X8R8G8B8;
    const std::vector<plat::DisplayMode> oneXvfbMode = {{1024, 768, 60, x8}};
    const std::vector<plat::DisplayMode> fiveByFour = {{1280, 1024, 60, x8}};
    const std::vector<plat::DisplayMode> wide = {{1920, 1080, 60, x8}, {1280, 720, 60, x8}};
    const plat::DisplayMode fullHd{1920, 1080, 60, x8};
    const Case cases[] = {
        {"a window smaller than the only mode",
         oneXvfbMode,
         {1024, 768, 60, x8},
         true,
         640,
         480,
         640,
         480,
         false},
        {"a window on a 5:4 display", fiveByFour, {1280, 1024, 60, x8}, true, 640, 480, 640, 480, false},
        {"a window on a wide display", wide, fullHd, true, 800, 600, 800, 600, false},
        {"a window larger than the desktop",
         wide,
         {1280, 720, 60, x8},
         true,
         1600,
         1200,
         960,
         720,
         false,
         1280,
         720},
        {"a wide window", wide, fullHd, true, 1280, 720, 960, 720, false, 1280, 720},
        {"a wide window of odd size", wide, fullHd, true, 1366, 768, 1024, 768, false, 1366, 768},
        {"a tall window", wide, fullHd, true, 600, 900, 600, 450, false, 600, 900},
        {"a window of no size at all", wide, fullHd, true, 0, -5, 1, 1, false},
        {"full screen in the only mode", oneXvfbMode, {1024, 768, 60, x8}, false, 640, 480, 1024, 768, false},
        {"full screen on a 5:4 display", fiveByFour, {1280, 1024, 60, x8}, false, 640, 480, 1280, 960, true},
        {"full screen on a wide display", wide, fullHd, false, 640, 480, 1440, 1080, true},
        {"full screen on a tall display",
         {{768, 1024, 60, x8}},
         {768, 1024, 60, x8},
         false,
         640,
         480,
         768,
         576,
         true},
    };
    for (const Case& c : cases)
    {
        plat::NullGraphicsScript script;
        script.modes = c.modes;
        script.desktop = c.desktop;
        DisplaySettings settings = Windowed640();
        settings.windowed = c.windowed;
        settings.width = c.width;
        settings.height = c.height;
        CapturedLog().clear();
        ASSERT_EQ(Start(script, settings), 0) << c.what;
        const plat::PresentParameters& p = Display().GetPresentParameters();
        EXPECT_EQ(p.windowed, c.windowed) << c.what;
        EXPECT_EQ(p.backBufferWidth, c.backWidth) << c.what;
        EXPECT_EQ(p.backBufferHeight, c.backHeight) << c.what;
        EXPECT_EQ((p.flags & plat::kPresentFlagDesktopMode) != 0, c.onDesktop) << c.what;
        EXPECT_EQ(BackBufferDesc().width, c.backWidth) << c.what;
        EXPECT_EQ(Display().GetScreenWidth(), static_cast<int>(c.backWidth)) << c.what;
        EXPECT_EQ(Logged("No 4:3 display mode is available in the display format"), c.onDesktop) << c.what;
        EXPECT_TRUE(Logged("Direct 3D Device Created")) << c.what;
        if (c.windowed)
        {
            const int w = c.windowWidth != 0 ? c.windowWidth : static_cast<int>(c.backWidth);
            const int h = c.windowHeight != 0 ? c.windowHeight : static_cast<int>(c.backHeight);
            EXPECT_EQ(Display().GetWindowSize(), std::make_pair(w, h)) << c.what;
            // The profile keeps the window's size, not the picture's.
            EXPECT_EQ(Display().GetSettings().width, w) << c.what;
            EXPECT_EQ(Display().GetSettings().height, h) << c.what;
        }
        TearDown();
        SetUp();
    }
}

} // namespace
} // namespace zr
