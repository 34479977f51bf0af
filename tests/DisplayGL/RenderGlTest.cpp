// The whole frame on the GL device: the fixed scene through reflection, shadows, fog and the
// filter against its stored picture, each feature changing only its own part of it, and the
// screenshot formats read back to the frame's pixels.
#include "DisplayGL/RenderDeviceTest.h"
#include "GoldenPicture.h"

#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace zr
{
namespace
{

using namespace gltest;
constexpr unsigned kWidth = 320;
constexpr unsigned kHeight = 240;
using namespace zr::test;

class RenderGlTest : public zr::test::RenderDeviceTest
{
protected:
    void ReleaseDrawables() override { scene_.reset(); }

    // The frame just presented, read from the front buffer where the window shows it; the
    // screenshot files are checked against this, not against our own encoders.
    Picture Presented() const
    {
        Picture p;
        DisplayMode mode;
        GraphicsRef<Surface> front;
        if (Failed(device_->GetDisplayMode(&mode)) ||
            Failed(device_->CreateOffscreenPlainSurface(mode.width, mode.height, Format::A8R8G8B8,
                                                        Pool::SystemMem, front.Out())) ||
            Failed(device_->GetFrontBufferData(front.Get())))
            return p;
        LockedRect locked;
        if (Failed(front->LockRect(&locked, nullptr, 0)))
            return p;
        const Point origin = ClientOrigin(window_);
        p.width = kWidth;
        p.height = kHeight;
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
            {
                const long fx = origin.x + static_cast<long>(x), fy = origin.y + static_cast<long>(y);
                std::uint32_t pixel = 0;
                if (fx >= 0 && fy >= 0 && fx < static_cast<long>(mode.width) &&
                    fy < static_cast<long>(mode.height))
                    std::memcpy(&pixel,
                                static_cast<const std::uint8_t*>(locked.bits) + fy * locked.pitch + fx * 4,
                                4);
                p.argb.push_back(pixel);
            }
        front->UnlockRect();
        p.ok = true;
        return p;
    }

    // The frame as the screenshot writes it.
    Picture Render(const zr::test::SceneFeatures& features, const std::string& name = "frame.png")
    {
        if (!scene_)
            scene_ = std::make_unique<zr::test::FixedScene>();
        RenderMgr::Instance()->RequestScreenShot(name);
        scene_->Frame(kWidth, kHeight, features);
        return DecodePicture(name);
    }

    std::unique_ptr<zr::test::FixedScene> scene_;
};

constexpr int kTolerance = 6;

TEST_F(RenderGlTest, FixedSceneMatchesItsPictureAndEachFeatureOnlyItsPart)
{
    const Picture full = Render({});
    ASSERT_TRUE(full.ok);
    ASSERT_EQ(full.width, kWidth);
    ASSERT_EQ(full.height, kHeight);
    const bool update = UpdatingGoldens();
    EXPECT_TRUE(MatchesGolden(full, kGolden / "FixedScene.png", {kTolerance}));

    struct Case
    {
        const char* name;
        zr::test::SceneFeatures features;
    };
    const Case cases[] = {{"NoShadows", {false, true, true, true}},
                          {"NoReflections", {true, false, true, true}},
                          {"NoFog", {true, true, false, true}},
                          {"NoFilter", {true, true, true, false}}};
    for (const Case& c : cases)
    {
        const Picture off = Render(c.features, std::string(c.name) + ".png");
        ASSERT_TRUE(off.ok) << c.name;
        // The mask: white where turning the feature off may change the picture.
        const std::filesystem::path maskPath = kGolden / (std::string("Mask") + c.name + ".png");
        if (update)
        {
            Picture mask = off;
            for (std::size_t i = 0; i < off.argb.size(); ++i)
                mask.argb[i] = 0xFF000000u;
            for (unsigned y = 0; y < kHeight; ++y)
                for (unsigned x = 0; x < kWidth; ++x)
                    if (ChannelDifference(off.argb[y * kWidth + x], full.argb[y * kWidth + x]) > kTolerance)
                        for (int dy = -2; dy <= 2; ++dy)
                            for (int dx = -2; dx <= 2; ++dx)
                            {
                                const int mx = static_cast<int>(x) + dx, my = static_cast<int>(y) + dy;
                                if (mx >= 0 && my >= 0 && mx < static_cast<int>(kWidth) &&
                                    my < static_cast<int>(kHeight))
                                    mask.argb[static_cast<unsigned>(my) * kWidth +
                                              static_cast<unsigned>(mx)] = 0xFFFFFFFFu;
                            }
            ASSERT_TRUE(WritePng(maskPath, mask));
            ASSERT_TRUE(WritePng(kGolden / (std::string(c.name) + ".png"), off));
        }
        const Picture mask = DecodePicture(maskPath.string());
        ASSERT_TRUE(mask.ok) << c.name;
        std::size_t outside = 0, inside = 0, maskArea = 0;
        for (std::size_t i = 0; i < off.argb.size(); ++i)
        {
            const bool changed = ChannelDifference(off.argb[i], full.argb[i]) > kTolerance;
            const bool allowed = (mask.argb[i] & 0xFF) > 128;
            maskArea += allowed;
            outside += changed && !allowed;
            inside += changed && allowed;
        }
        EXPECT_EQ(outside, 0u) << c.name << ": changed outside its part";
        // The feature does show: most of its part changes (the mask's border is a margin).
        EXPECT_GT(inside * 3, maskArea) << c.name;
        EXPECT_GT(inside, 200u) << c.name;
    }
}

// Drawn straight onto the screen, the scene makes the very picture its copy through the surface
// buffer makes, with every part of the composition and without the reflection.
TEST_F(RenderGlTest, TheSceneOntoTheScreenIsTheCopysPictureExactly)
{
    for (const bool reflections : {true, false})
    {
        SCOPED_TRACE(reflections ? "with the reflection" : "without the reflection");
        SceneFeatures copied{true, reflections, true, false};
        SceneFeatures direct = copied;
        direct.ontoScreen = true;
        const Picture through = Render(copied, "copied.png");
        const Picture onto = Render(direct, "direct.png");
        ASSERT_TRUE(through.ok);
        ASSERT_TRUE(onto.ok);
        ASSERT_EQ(onto.argb.size(), through.argb.size());
        std::size_t off = 0;
        for (std::size_t i = 0; i < onto.argb.size(); ++i)
            off += ChannelDifference(onto.argb[i], through.argb[i]) > 0;
        EXPECT_EQ(off, 0u);
    }
}

// The first frame draws what every later one does (no target is read before it is written), and
// a device reset between frames, with every manager told as the display manager tells them,
// changes nothing either.
TEST_F(RenderGlTest, TheFirstFrameAndTheFrameAfterAResetMatchTheNext)
{
    auto reset = [&]
    {
        TextureResourceMgr::Instance()->OnLostDevice();
        FXResourceMgr::Instance()->OnLostDevice();
        VBResourceMgr::Instance()->OnLostDevice();
        IBResourceMgr::Instance()->OnLostDevice();
        SurfaceResourceMgr::Instance()->OnLostDevice();
        RenderMgr::Instance()->OnLostDevice();
        PresentParameters pp = TestPresentParameters(window_);
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        ASSERT_EQ(device_->Reset(&pp), kOk);
        TextureResourceMgr::Instance()->OnResetDevice();
        FXResourceMgr::Instance()->OnResetDevice();
        ASSERT_TRUE(VBResourceMgr::Instance()->OnResetDevice());
        ASSERT_TRUE(IBResourceMgr::Instance()->OnResetDevice());
        ASSERT_TRUE(SurfaceResourceMgr::Instance()->OnResetDevice());
        RenderMgr::Instance()->OnResetDevice();
    };
    auto worst = [](const Picture& a, const Picture& b)
    {
        int w = 0;
        for (std::size_t i = 0; i < a.argb.size() && i < b.argb.size(); ++i)
            w = std::max(w, ChannelDifference(a.argb[i], b.argb[i]));
        return w;
    };
    // Without the filter, whose circle would hide the horizon where a stale depth shows.
    const SceneFeatures unfiltered{true, true, true, false};
    const Picture first = Render(unfiltered, "first.png");
    const Picture second = Render(unfiltered, "second.png");
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(worst(first, second), 0) << "frame 1 against frame 2";
    ASSERT_NO_FATAL_FAILURE(reset());
    const Picture afterReset = Render(unfiltered, "reset.png");
    ASSERT_TRUE(afterReset.ok);
    EXPECT_EQ(worst(afterReset, second), 0) << "the frame after the reset against the one before";
}

// The reflection pass clears every texel its blend reads, also those beside its viewport (under
// the heads-up panel), so nothing a buffer held before shows; given an area, the blend covers
// that and the scene's own clear stays everywhere else.
TEST_F(RenderGlTest, TheReflectionBlendKeepsToItsAreaAndReadsOnlyClearedTexels)
{
    RenderMgr* render = RenderMgr::Instance();
    render->SetReflections(true);
    render->SetUntimedFilter(FXHandle());
    const TextureRenderTargetHandle& reflection = render->GetRenderBuffer(kBufferReflection);
    ASSERT_NE(reflection.Get(), nullptr);
    GraphicsRef<Surface> level;
    ASSERT_EQ(reflection->GetTexture2D()->GetSurfaceLevel(0, level.Out()), kOk);
    constexpr Color kSky = 0xFF9DB4CCu, kMirror = 0xFF20A040u, kStale = 0xFFFF00FFu;
    const Viewport screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
    // As the game draws it: at half size, beside the panel over the left fifth of the screen.
    const Viewport half{kWidth / 10, 0, kWidth / 2 - kWidth / 10, kHeight / 2, 0.0f, 1.0f};
    struct Case
    {
        const char* name;
        std::optional<Rect> area;
    };
    const Case cases[] = {{"no area: the whole screen", std::nullopt},
                          {"an area beside the panel", Rect{100, 61, 251, 200}},
                          {"an empty area: no blend", Rect{100, 61, 100, 200}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(device_->ColorFill(level.Get(), nullptr, kStale), kOk);
        if (c.area.has_value())
            render->SetReflectionArea(*c.area);
        else
            render->ClearReflectionArea();
        render->clearColor = kSky;
        render->BeginScene();
        render->SetViewport(half);
        render->clearColor = kMirror;
        render->BeginReflection();
        render->BeginScene();
        render->SetViewport(screen);
        render->ComposeScene();
        render->EndReflection();
        render->clearColor = kSky;
        render->ComposeScene();
        render->RequestScreenShot("reflection.png");
        render->EndFrame();
        const Picture p = DecodePicture("reflection.png");
        ASSERT_TRUE(p.ok);
        const Rect blended = c.area.value_or(Rect{0, 0, int(kWidth), int(kHeight)});
        std::size_t wrong = 0;
        std::string first;
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
            {
                const bool inside = int(x) >= blended.left && int(x) < blended.right &&
                                    int(y) >= blended.top && int(y) < blended.bottom;
                const Color expected = inside ? kMirror : kSky;
                if (ChannelDifference(p.At(x, y), expected) > 2 && wrong++ == 0)
                    first = std::to_string(x) + ", " + std::to_string(y) + ": " + std::to_string(p.At(x, y));
            }
        EXPECT_EQ(wrong, 0u) << "first at " << first;
    }
    render->ClearReflectionArea();
}

TEST_F(RenderGlTest, TheHeadlessDeviceDrawsTheSceneInTheSameSequence)
{
    using zr::test::DrawRecord;
    auto record = []
    {
        std::vector<DrawRecord> log;
        zr::test::FixedScene scene;
        scene.Record(&log);
        scene.Frame(kWidth, kHeight, {});
        return log;
    };
    const std::vector<DrawRecord> gl = record();
    zr::test::StopRenderManagers();

    NullGraphicsSystem headlessSystem;
    PresentParameters pp;
    pp.backBufferWidth = kWidth;
    pp.backBufferHeight = kHeight;
    pp.windowed = true;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    GraphicsDevice* headless = nullptr;
    ASSERT_EQ(headlessSystem.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing,
                                          &pp, &headless),
              kOk);
    SetDisplayDevice(headless);
    zr::test::StartRenderManagers();
    const std::vector<DrawRecord> null = record();
    zr::test::StopRenderManagers();
    SetDisplayDevice(device_);
    EXPECT_EQ(headless->Release(), 0u);
    zr::test::StartRenderManagers();

    EXPECT_EQ(gl, null);
    // The sequence holds every part of the composition, not just the plain surface pass.
    auto has = [&](RenderBufferId mode, bool reflection)
    {
        return std::any_of(gl.begin(), gl.end(),
                           [&](const DrawRecord& r)
                           { return r.mode == mode && r.reflection == reflection && r.depth > 0; });
    };
    EXPECT_TRUE(has(kBufferSurface, true)) << "the boxes into the reflection";
    EXPECT_TRUE(has(kBufferSurface, false));
    EXPECT_TRUE(has(kBufferShadow, false));
    EXPECT_TRUE(has(kBufferFog, false));
}

TEST_F(RenderGlTest, ScreenShotsReadBackToTheFramesPixelsInEveryFormat)
{
    struct Case
    {
        const char* name;
        const char* magic; // the file's first bytes
        int meanLimit;     // mean per-channel difference allowed, times 100
        int worstLimit;
    };
    // JPEG loses a little everywhere and more at the sharp box edges; the others lose nothing.
    // An ending the format does not know in that case ("Dds") is written as DDS.
    const Case cases[] = {{"a.bmp", "BM", 0, 0},      {"a.jpg", "\xFF\xD8\xFF", 150, 96},
                          {"a.tga", "", 0, 0},        {"a.dds", "DDS ", 0, 0},
                          {"a.png", "\x89PNG", 0, 0}, {"b.Dds", "DDS ", 0, 0}};
    for (const Case& c : cases)
    {
        const Picture file = Render({}, c.name);
        const Picture frame = Presented();
        ASSERT_TRUE(frame.ok) << c.name;
        ASSERT_TRUE(file.ok) << c.name;
        ASSERT_EQ(file.width, kWidth) << c.name;
        ASSERT_EQ(file.height, kHeight) << c.name;
        std::string bytes;
        ASSERT_TRUE(plat::File::ReadAll(c.name, bytes, false));
        EXPECT_EQ(bytes.compare(0, std::strlen(c.magic), c.magic), 0) << c.name;
        if (std::string_view(c.name) == "a.tga")
        {
            EXPECT_EQ(bytes[2], 2) << "uncompressed true-colour Targa";
        }
        long total = 0;
        int worst = 0;
        for (std::size_t i = 0; i < frame.argb.size(); ++i)
        {
            const int d = ChannelDifference(file.argb[i], frame.argb[i]);
            total += d;
            worst = std::max(worst, d);
        }
        EXPECT_LE(total * 100 / static_cast<long>(frame.argb.size()), c.meanLimit) << c.name;
        EXPECT_LE(worst, c.worstLimit) << c.name;
        EXPECT_GT(frame.argb[kWidth * kHeight / 2 + kWidth / 2] & 0xFFFFFF, 0u)
            << c.name << ": the frame is drawn";
    }

    // One frame, one file: the second request replaces the first name.
    RenderMgr::Instance()->RequestScreenShot("first.bmp");
    EXPECT_TRUE(Render({}, "second.bmp").ok);
    EXPECT_FALSE(std::filesystem::exists("first.bmp"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()),
              8)
        << "the six pictures, the second and the effect folder";
}

// A window as large as the desktop, standing off its top-left corner: the screenshot is the part
// of the frame the desktop shows, from the client area's first row and column, with no band of
// desktop above or beside it.
class DesktopSizedWindowGlTest : public zr::test::RenderDeviceTest
{
protected:
    unsigned Width() const override { return static_cast<unsigned>(Desktop().x); }
    unsigned Height() const override { return static_cast<unsigned>(Desktop().y); }
    // The back end's screen, which it tells once it has started.
    static Point Desktop()
    {
        static const Point size = []
        {
            Point s{0, 0};
            if (InitWindowSystem(ChosenVideoBackend()))
                s = {GetSystemMetric(SystemMetric::ScreenWidth), GetSystemMetric(SystemMetric::ScreenHeight)};
            ShutdownWindowSystem();
            return s;
        }();
        return size;
    }
    void ReleaseDrawables() override { scene_.reset(); }
    std::unique_ptr<zr::test::FixedScene> scene_;
};

TEST_F(DesktopSizedWindowGlTest, TheScreenShotStartsAtTheClientArea)
{
    scene_ = std::make_unique<zr::test::FixedScene>();
    RenderMgr::Instance()->RequestScreenShot("shot.bmp");
    scene_->Frame(Width(), Height(), {});
    const Picture file = DecodePicture("shot.bmp");
    ASSERT_TRUE(file.ok);

    DisplayMode mode;
    ASSERT_EQ(device_->GetDisplayMode(&mode), kOk);
    ASSERT_EQ(mode.width, Width()) << "the window is as large as the desktop";
    ASSERT_EQ(mode.height, Height()) << "the window is as large as the desktop";
    GraphicsRef<Surface> front;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(mode.width, mode.height, Format::A8R8G8B8, Pool::SystemMem,
                                                   front.Out()),
              kOk);
    ASSERT_EQ(device_->GetFrontBufferData(front.Get()), kOk);
    LockedRect locked;
    ASSERT_EQ(front->LockRect(&locked, nullptr, 0), kOk);
    const Point origin = ClientOrigin(window_);
    ASSERT_GT(origin.x, 0);
    ASSERT_GT(origin.y, 0);
    EXPECT_EQ(file.width, mode.width - static_cast<unsigned>(origin.x));
    EXPECT_EQ(file.height, mode.height - static_cast<unsigned>(origin.y));
    long differing = 0;
    for (unsigned y = 0; y < std::min(file.height, mode.height - origin.y); ++y)
        for (unsigned x = 0; x < std::min(file.width, mode.width - origin.x); ++x)
        {
            std::uint32_t shown = 0;
            std::memcpy(&shown,
                        static_cast<const std::uint8_t*>(locked.bits) + (y + origin.y) * locked.pitch +
                            (x + origin.x) * 4,
                        4);
            differing += ChannelDifference(file.At(x, y), shown) > 0 ? 1 : 0;
        }
    front->UnlockRect();
    EXPECT_EQ(differing, 0) << "pixels that are not the frame's where the window shows it";
}

} // namespace
} // namespace zr
