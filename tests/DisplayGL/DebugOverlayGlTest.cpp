// The debug manager's overlay texts drawn over a whole frame on the GL device: the console's
// toggle of an overlay switch brings its block into the screenshot, the second toggle takes it
// out again, and nothing else of the frame changes.
#include "OverlayFixture.h"

#include "Application/CommandMgr.h"
#include "Foundation/MemoryMgr.h"
#include "Support/Contrast.h"
#include "Tools/DebugMgr.h"

namespace zr
{
namespace
{

using namespace gltest;
using namespace zr::test;

class DebugOverlayGlTest : public OverlayFixture
{
protected:
    void SetUp() override
    {
        MemoryMgr::AddRef(1024u * 1024u); // the memory block shows its pool
        ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight, 3));
        CommandMgr::AddRef();
        VQ::DebugMgr::AddRef();
    }
    void TearDown() override
    {
        scene_.reset();
        if (VQ::DebugMgr::Instance() != nullptr)
        {
            VQ::DebugMgr::Release();
            CommandMgr::Release();
        }
        OverlayFixture::TearDown();
        MemoryMgr::Release();
    }

    // One frame as the game manager draws it: the debug texts submitted in the main pass, the
    // overlay over the composed scene; the screenshot it writes, read back.
    Picture Frame(const char* name)
    {
        if (!scene_)
            scene_ = std::make_unique<FixedScene>();
        VQ::DebugMgr::Instance()->Draw();
        RenderMgr::Instance()->RequestScreenShot(name);
        scene_->Frame(kWidth, kHeight, {true, true, true, false},
                      []
                      {
                          QuadMgr::Instance()->Rebuild();
                          TwoDimensionalMgr::Instance()->Draw();
                      });
        Picture p = DecodePicture(name);
        Keep(p, name);
        return p;
    }

    static void Run(const char* line) { CommandMgr::Instance()->ExecuteLine(QF::String(line)); }

    std::unique_ptr<FixedScene> scene_;
};

TEST_F(DebugOverlayGlTest, ToggledMemoryTextAppearsInTheFrameAndGoesAgain)
{
    // The first frame still makes its render targets; the pictures compared come after it.
    Frame("overlay_first.png");
    const Picture before = Frame("overlay_before.png");
    ASSERT_TRUE(before.ok);
    Run("Dbg_ToggleMemoryText");
    ASSERT_TRUE(VQ::DebugMgr::Instance()->MemoryText);
    const Picture on = Frame("overlay_on.png");
    Run("Dbg_ToggleMemoryText");
    const Picture after = Frame("overlay_after.png");
    ASSERT_TRUE(on.ok && after.ok);
    ASSERT_EQ(on.argb.size(), before.argb.size());

    // The block starts at half the width on the top line, in black 15-pixel Courier: its ink
    // lies in the first line right of the middle, and nowhere else does the frame change.
    unsigned ink = 0, left = kWidth, right = 0, bottom = 0, changedAfter = 0;
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
        {
            const std::size_t i = y * kWidth + x;
            changedAfter += ChannelDifference(after.argb[i], before.argb[i]) > 2;
            if (ChannelDifference(on.argb[i], before.argb[i]) <= 2)
                continue;
            if ((on.argb[i] & 0xFFFFFF) >= 0x404040u)
                continue; // the plate under the words
            ++ink;
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
        }
    EXPECT_EQ(changedAfter, 0u) << "the second toggle leaves the bare frame";
    EXPECT_GT(ink, 40u);
    EXPECT_GE(left, 440u) << "five blanks before \"Heap Size\"";
    EXPECT_LT(left, 470u);
    EXPECT_GT(right, 560u);
    EXPECT_LT(bottom, 16u);
}

// Black words on whatever the frame holds there could not be read on the dark intro or at night:
// each block stands on a pale plate of its own, and reads over a night sky as over snow.
TEST_F(DebugOverlayGlTest, TheMemoryTextReadsOverDarkAndLightAlike)
{
    Frame("overlay_first.png");
    Run("Dbg_SetMemoryText true");
    for (const std::uint32_t backdrop : {0xFF101A30u, 0xFFFFFFFFu})
    {
        // Over the whole scene, under every text: the dark intro's sky, or snow.
        QuadHandle behind = QuadMgr::Instance()->CreateQuad(0, Quad::kPlain);
        ASSERT_NE(behind.Get(), nullptr);
        behind->SetColor(backdrop);
        behind->SetRect({0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
        Frame("overlay_backdrop.png");
        const Picture frame = Frame("overlay_backdrop.png");
        ASSERT_TRUE(frame.ok);
        const ::test::TextMeasure m = ::test::MeasureText(frame, kWidth / 2, 0, kWidth, 40,
                                                                   VQ::DebugMgr::MemoryBlock(0).colour);
        ASSERT_TRUE(m.seen) << std::hex << backdrop;
        EXPECT_GE(m.contrast, ::test::kLeastContrast)
            << "over " << std::hex << backdrop << ", around it " << m.worst;
    }
    // Switched off, its plate goes with it.
    Run("Dbg_SetMemoryText false");
    QuadHandle behind = QuadMgr::Instance()->CreateQuad(0, Quad::kPlain);
    behind->SetColor(0xFF101A30u);
    behind->SetRect({0.0f, 0.0f}, {1.0f, 1.0f}, 0.0f);
    Frame("overlay_off.png");
    const Picture off = Frame("overlay_off.png");
    ASSERT_TRUE(off.ok);
    for (unsigned y = 0; y < 40; ++y)
        for (unsigned x = kWidth / 2; x < kWidth; ++x)
            ASSERT_LE(ChannelDifference(off.At(x, y), 0xFF101A30u), 8) << x << "," << y;
}

} // namespace
} // namespace zr
