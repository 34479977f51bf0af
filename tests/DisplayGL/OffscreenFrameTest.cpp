// A frame drawn through the display manager's GL device offscreen and read back from the front
// buffer, as a screenshot of an unattended run sees it.
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Support/TempDir.h"

#include "Display/DisplayMgr.h"
#include "Platform/Image/TextureLoader.h"

#include <filesystem>

namespace zr
{
namespace
{

using namespace gltest;

constexpr std::uint32_t kWidth = 640, kHeight = 480;
constexpr Color kClearColor = 0xFF203040u;

struct GradientVertex
{
    float x, y, z, rhw;
    std::uint32_t color;
};

class OffscreenFrameTest : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        ::test::TempDirTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        DisplaySettings settings;
        settings.windowed = true;
        settings.width = static_cast<int>(kWidth);
        settings.height = static_cast<int>(kHeight);
        settings.vertexProcessing = 0;
        ASSERT_EQ(DisplayMgr::AddRef()->Init(nullptr, nullptr, window_, settings, nullptr), 0);
        KeepGlDriverLoaded();
        device_ = DisplayMgr::Instance()->GetDevice();
    }
    void TearDown() override
    {
        DisplayMgr::Release();
        CloseGlWindow();
        ::test::TempDirTest::TearDown();
    }

    // The presented frame under the window, saved as `png` (copied into GLIMRA_TEST_SHOTS when
    // that folder is given, to be looked at).
    std::vector<Color> ReadFront(const std::string& png)
    {
        GraphicsRef<Surface> front = FrontBuffer(device_);
        Rect client = ClientRect(window_, kWidth, kHeight);
        EXPECT_EQ(SaveSurfaceToFile(png, ImageFileFormat::Png, front.Get(), &client), kOk);
        if (std::string shots = GetEnv("GLIMRA_TEST_SHOTS"); !shots.empty())
            std::filesystem::copy_file(png, std::filesystem::path(shots) / png,
                                       std::filesystem::copy_options::overwrite_existing);
        return ClientPixels(front.Get(), window_, kWidth, kHeight);
    }

    WindowHandle window_ = WindowHandle::None;
    GraphicsDevice* device_ = nullptr;
};

// The depth buffer is cleared with the target, and the device's default states (depth test on,
// lighting on) must not hide a pre-transformed triangle.
TEST_F(OffscreenFrameTest, APreTransformedGradientShowsAfterClearingTargetAndDepth)
{
    ASSERT_EQ(device_->BeginScene(), kOk);
    ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kClearColor, 1.0f, 0), kOk);
    const GradientVertex triangle[3] = {{40.0f, 40.0f, 0.5f, 1.0f, 0xFFFF0000u},
                                        {600.0f, 40.0f, 0.5f, 1.0f, 0xFF00FF00u},
                                        {40.0f, 440.0f, 0.5f, 1.0f, 0xFF0000FFu}};
    ASSERT_EQ(device_->SetFVF(kFvfXyzRhw | kFvfDiffuse), kOk);
    ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, triangle, sizeof(GradientVertex)),
              kOk);
    ASSERT_EQ(device_->EndScene(), kOk);
    ASSERT_EQ(device_->Present(), kOk);

    std::vector<Color> pixels = ReadFront("offscreen-frame.png");
    EXPECT_EQ(pixels[20 * kWidth + 20], kClearColor) << "outside the triangle";
    EXPECT_EQ(pixels[460 * kWidth + 620], kClearColor) << "outside the triangle";
    auto channel = [](Color c, int shift) { return (c >> shift) & 0xFFu; };
    Color red = pixels[42 * kWidth + 42], green = pixels[42 * kWidth + 590], blue = pixels[430 * kWidth + 42];
    EXPECT_GT(channel(red, 16), 0xF0u) << std::hex << red;
    EXPECT_GT(channel(green, 8), 0xE0u) << std::hex << green;
    EXPECT_GT(channel(blue, 0), 0xE0u) << std::hex << blue;
    Color middle = pixels[150 * kWidth + 200];
    EXPECT_GT(channel(middle, 16), 0x40u) << std::hex << middle << ": all three corners blend inside";
    EXPECT_GT(channel(middle, 8), 0x40u) << std::hex << middle;
    EXPECT_GT(channel(middle, 0), 0x40u) << std::hex << middle;
}

} // namespace
} // namespace zr
