// The debug manager's overlay texts drawn over a whole frame on the GL device: the console's
// toggle of an overlay switch brings its block into the screenshot, the second toggle takes it
// out again, and nothing else of the frame changes.
#include "OverlayFixture.h"

#include "Application/CommandMgr.h"
#include "Foundation/MemoryMgr.h"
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
            left = std::min(left, x);
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            ink += (on.argb[i] & 0xFFFFFF) < 0x404040u;
        }
    EXPECT_EQ(changedAfter, 0u) << "the second toggle leaves the bare frame";
    EXPECT_GT(ink, 40u);
    EXPECT_GE(left, 440u) << "five blanks before \"Heap Size\"";
    EXPECT_LT(left, 470u);
    EXPECT_GT(right, 560u);
    EXPECT_LT(bottom, 16u);
}

} // namespace
} // namespace zr
