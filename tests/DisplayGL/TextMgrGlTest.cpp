// The text manager on the GL device at the game's fixed 800 x 600: the default text lands in the
// top-left corner, opaque black, in a 15-pixel ARIAL.
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Platform/Text/PinnedFonts.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"
#include "Display/TextMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace zr
{
namespace
{

using namespace gltest;
constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

class TextMgrGlTest : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        original_ = std::filesystem::current_path();
        ::test::TempDirTest::SetUp();
        std::ofstream("layers.txt") << "ENUM_TAG(UNDER)\nENUM_TAG(TOP)\n";
        ASSERT_NO_FATAL_FAILURE(OpenGlDevice(kWidth, kHeight, &window_, &system_, &device_));
        SetDisplayDevice(device_);
        TwoDimensionalMgr::AddRef("layers.txt");
        TextMgr::AddRef();
        ASSERT_EQ(device_->GetBackBuffer(0, back_.Out()), kOk);
        ASSERT_EQ(device_->BeginScene(), kOk);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0), kOk);
    }
    void TearDown() override
    {
        if (device_ != nullptr)
            device_->EndScene();
        back_.Reset();
        if (TextMgr::Instance() != nullptr)
            TextMgr::Release();
        if (TwoDimensionalMgr::Instance() != nullptr)
            TwoDimensionalMgr::Release();
        SetDisplayDevice(nullptr);
        if (device_ != nullptr)
        {
            EXPECT_EQ(device_->Release(), 0u);
        }
        system_.reset();
        if (window_ != WindowHandle::None)
            DestroyWindow(window_);
        ShutdownWindowSystem();
        UnregisterWindowClass("GlTest");
        ::test::TempDirTest::TearDown();
    }

    // The back buffer, also written beside the test's build folder for a look.
    std::vector<std::uint32_t> Rendered(const char* name)
    {
        std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, back_.Get());
        std::vector<std::uint32_t> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        plat::ImageData image;
        image.info.width = kWidth;
        image.info.height = kHeight;
        image.info.format = plat::Format::A8R8G8B8;
        image.levels.emplace_back(bytes);
        std::vector<std::uint8_t> png;
        if (plat::EncodeImage(plat::ImageFileFormat::Png, image, &png))
            plat::File::WriteAllAtomic((original_ / name).string(), std::string(png.begin(), png.end()));
        return pixels;
    }

    std::filesystem::path original_;
    texttest::PinnedFonts pinned_;
    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
    GraphicsDevice* device_ = nullptr;
    GraphicsRef<Surface> back_;
};

TEST_F(TextMgrGlTest, TheDefaultTextDrawsNoneInBlackFromTheTopLeft)
{
    const Text text;
    ASSERT_EQ(text.layer, 1);
    text.Submit();
    TextMgr::Instance()->DrawLayer(1);
    EXPECT_TRUE(TextMgr::Instance()->GetLayerTexts(1).empty());
    std::vector<std::uint32_t> pixels = Rendered("default_text.png");

    const plat::Font* font = TextMgr::Instance()->FindFont(ARIAL, 12, 0, 0);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetDesc().height, 15);

    // Every touched pixel lies in one 15-pixel line at the corner; ink is grey over white (black
    // blended by coverage, alpha too) and its darkest pixels are black.
    unsigned right = 0, bottom = 0, darkest = 0xFF;
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
        {
            const std::uint32_t p = pixels[y * kWidth + x];
            if (p == 0xFFFFFFFFu)
                continue;
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            const unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            EXPECT_TRUE(r == g && g == b) << std::hex << p;
            darkest = std::min(darkest, r);
        }
    EXPECT_LT(bottom, 15u);
    EXPECT_GT(bottom, 8u);
    EXPECT_GT(right, 25u); // four capitals
    EXPECT_LT(right, 60u);
    EXPECT_LT(darkest, 0x20u);
    EXPECT_EQ(pixels[0], 0xFFFFFFFFu) << "a capital N keeps its left bearing";
}

} // namespace
} // namespace zr
