// The text manager on the GL device at the game's fixed 800 x 600: the default text lands in the
// top-left corner, opaque black, in a 15-pixel ARIAL.
#include "OverlayFixture.h"

#include <algorithm>

namespace zr
{
namespace
{

using namespace gltest;

class TextMgrGlTest : public test::OverlayFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight, 2));
        ASSERT_EQ(device_->BeginScene(), kOk);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0), kOk);
    }
    void TearDown() override
    {
        if (device_ != nullptr)
            device_->EndScene();
        test::OverlayFixture::TearDown();
    }

    // The back buffer, also written beside the test's build folder for a look.
    std::vector<std::uint32_t> Rendered(const char* name)
    {
        const test::Picture picture = BackBuffer();
        Keep(picture, name);
        return picture.argb;
    }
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
