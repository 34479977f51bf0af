// The splitter over the headless window back end: descriptors, panes, the bars dragged by the mouse,
// and the notices its parent gets.
#include <gtest/gtest.h>

#include <vector>

#include "Tools/SplitterWindow.h"

namespace
{

using namespace splitter;

// Drives the splitter purely through messages and judges it by the descriptors, pane rectangles
// and notices that come back. The fixture builds a 400 by 300 parent holding a splitter with child
// id 9 and four panes, and the parent's window procedure appends each notice to one static list.
// Tests set bars through Split, read them with Current and drag them with Mouse. The list outlives
// a test, so SetUp empties it last, and a test that wants only later notices must empty it again.
std::vector<Notify>& Notices()
{
    static std::vector<Notify> notices;
    return notices;
}

// Copies the notice while the message is being handled, so no pointer into the sender's memory is
// kept. The cast takes any notify message to carry a splitter Notify.
plat::LResult ParentProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::kMsgNotify)
        Notices().push_back(*reinterpret_cast<const Notify*>(lp));
    return plat::DefWindowProc(w, m, wp, lp);
}

class SplitterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetUp also runs inside a test's loop with no TearDown between, so windows of the round
        // before must go first.
        plat::ShutdownWindowSystem();
        RegisterSplitterClass();
        if (!plat::IsWindowClassRegistered("split.parent"))
            plat::RegisterWindowClass({"split.parent", 0, &ParentProc, {}});
        parent_ = Make("split.parent", plat::WindowHandle::None, 0, 0, 400, 300);
        splitter_ = Make(kClassName, parent_, 0, 0, 400, 300, 9);
        // The panes are siblings of the splitter, not its children; it learns of them only through
        // kMsgSetPane, by index 0 to 3.
        for (auto& pane : panes_)
            pane = Make("split.parent", parent_, 0, 0, 10, 10);
        for (int i = 0; i < 4; ++i)
            plat::SendMessage(splitter_, kMsgSetPane, static_cast<plat::WParam>(i),
                              static_cast<plat::LParam>(panes_[i]));
        // Drops whatever the set-up itself caused, so a test can count notices from index 0.
        Notices().clear();
    }
    void TearDown() override { plat::ShutdownWindowSystem(); }

    static plat::WindowHandle Make(const char* cls, plat::WindowHandle parent, int x, int y, int w, int h,
                                   int id = 0)
    {
        plat::CreateParams p;
        p.className = cls;
        p.style = (parent == plat::WindowHandle::None ? 0 : plat::kWsChild) | plat::kWsVisible;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        p.parent = parent;
        p.childId = id;
        return plat::CreateWindow(p);
    }
    plat::LResult Split(const SplitDescriptor* v, const SplitDescriptor* h)
    {
        return plat::SendMessage(splitter_, kMsgSetSplit, reinterpret_cast<plat::WParam>(v),
                                 reinterpret_cast<plat::LParam>(h));
    }
    // Always fetches both descriptors and picks one: true gives the vertical bar, sent in the
    // first parameter, false the horizontal one.
    SplitDescriptor Current(bool vertical)
    {
        SplitDescriptor v, h;
        plat::SendMessage(splitter_, kMsgGetSplit, reinterpret_cast<plat::WParam>(&v),
                          reinterpret_cast<plat::LParam>(&h));
        return vertical ? v : h;
    }
    void Mouse(std::uint32_t message, int x, int y)
    {
        plat::SendMessage(splitter_, message, 0, plat::MakeLParam(x, y));
    }

    plat::WindowHandle parent_{}, splitter_{};
    plat::WindowHandle panes_[4]{};
};

} // namespace

TEST_F(SplitterTest, DescriptorsAreReadAsTheirMaskSays)
{
    // Each row is a descriptor and what must be read back. A position of -1 means there is no bar.
    // Percentages are taken of the height 300, so minimums of 80 and 20 become 240 and 60, and a
    // minimum of -5 is raised to 0.
    struct Case
    {
        SplitDescriptor d;
        int position, thickness, minBefore, minAfter;
    } cases[] = {
        {{24, kPosPixels, 300, 0, 0, 0}, 300, 3, 0, 0},
        {{24, kPosPixels | kPosPercent, 120, 0, 0, 0}, 120, 3, 0, 0}, // the pixel form wins
        {{24, kPosPercent, 50, 0, 0, 0}, 150, 3, 0, 0},               // of the height 300
        {{24, kPosPixels | kThickness, 0, 1, 0, 0}, -1, 3, 0, 0},     // no bar; thickness at least 3
        {{24, kMinBeforePercent | kMinAfterPercent, 0, 0, 80, 20}, -1, 3, 240, 60},
        {{24, kMinBeforePixels | kThickness, 0, 7, -5, 0}, -1, 7, 0, 0},
    };
    for (const Case& c : cases)
    {
        // A new splitter for each row; otherwise a field left out of the mask could show the value
        // of the row before.
        SetUp();
        EXPECT_EQ(Split(nullptr, &c.d), 1);
        const SplitDescriptor got = Current(false);
        EXPECT_EQ(got.position, c.position);
        EXPECT_EQ(got.thickness, c.thickness);
        EXPECT_EQ(got.minBefore, c.minBefore);
        EXPECT_EQ(got.minAfter, c.minAfter);
    }
    // The first field must be 24. With 20 the call returns 0, although the mask and position are
    // otherwise good.
    SplitDescriptor wrong{20, kPosPixels, 100, 0, 0, 0};
    EXPECT_EQ(Split(&wrong, nullptr), 0);
    EXPECT_EQ(Current(true).position, -1) << "a refused descriptor changes nothing";
}

TEST_F(SplitterTest, PanesGoAroundTheBarsAndTheParentHearsOfEachLayout)
{
    SplitDescriptor v{24, kPosPixels, 200, 0, 0, 0};
    // A bar of thickness 3 starts at its position, 200; one of thickness 5 starts a pixel before
    // it, at 99.
    SplitDescriptor h{24, kPosPixels | kThickness, 100, 5, 0, 0};
    ASSERT_EQ(Split(&v, &h), 1);
    // vertical bar [200, 203), horizontal bar [99, 104)
    EXPECT_EQ(plat::GetWindowRect(panes_[0]), (plat::Rect{0, 0, 200, 99}));
    EXPECT_EQ(plat::GetWindowRect(panes_[1]), (plat::Rect{203, 0, 400, 99}));
    EXPECT_EQ(plat::GetWindowRect(panes_[2]), (plat::Rect{0, 104, 200, 300}));
    EXPECT_EQ(plat::GetWindowRect(panes_[3]), (plat::Rect{203, 104, 400, 300}));
    // One call that sets both bars sends two notices, the layout first and then which bars exist;
    // the indexes below rely on that order.
    ASSERT_EQ(Notices().size(), 2u);
    EXPECT_EQ(Notices()[0].header.code, kNotifyLayout);
    EXPECT_EQ(Notices()[0].header.from, splitter_) << "told apart from other controls' notices";
    EXPECT_EQ(Notices()[0].header.id, 9);
    EXPECT_EQ(Notices()[0].a, 200);
    EXPECT_EQ(Notices()[1].header.code, kNotifyBars);
    EXPECT_EQ(Notices()[1].a, 1);
    EXPECT_EQ(Notices()[1].b, 1);

    EXPECT_EQ(plat::SendMessage(splitter_, kMsgSetPane, 4, static_cast<plat::LParam>(panes_[0])), 0);
    EXPECT_EQ(plat::SendMessage(splitter_, kMsgSetPane, 1, 0x7FFFFF), 0) << "not a window";
    plat::Rect r;
    // The rectangle of pane 3 can still be asked for after the two refused calls.
    EXPECT_EQ(plat::SendMessage(splitter_, kMsgGetPaneRect, 3, reinterpret_cast<plat::LParam>(&r)), 1);
    EXPECT_EQ(r, (plat::Rect{203, 104, 400, 300}));
}

TEST_F(SplitterTest, DraggingABarToTheEdgeRemovesItAndALostCaptureKeepsIt)
{
    SplitDescriptor h{24, kPosPixels, 150, 0, 0, 0};
    Split(nullptr, &h);
    // The capture taken by someone else mid-drag: the bar stays where it was.
    Mouse(plat::kMsgLButtonDown, 50, 150);
    // Only a drag under way: without a button release the move to 40 is not kept.
    Mouse(plat::kMsgMouseMove, 50, 40);
    plat::ReleaseCapture();
    EXPECT_EQ(Current(false).position, 150);

    Notices().clear();
    Mouse(plat::kMsgLButtonDown, 50, 150);
    Mouse(plat::kMsgMouseMove, 50, -30); // clamped to the top minimum, 0
    Mouse(plat::kMsgLButtonUp, 50, 0);
    EXPECT_EQ(Current(false).position, -1);
    // With a single horizontal bar, pane 2 lies below it. Once the bar is gone it is hidden and
    // pane 0 takes the whole 400 by 300.
    EXPECT_FALSE(plat::IsWindowVisible(panes_[2]));
    EXPECT_EQ(plat::GetWindowRect(panes_[0]), (plat::Rect{0, 0, 400, 300}));
    ASSERT_FALSE(Notices().empty());
    // Looks at the last notice, since others may come before it; 0 and 0 say that neither bar is
    // left.
    EXPECT_EQ(Notices().back().header.code, kNotifyBars);
    EXPECT_EQ(Notices().back().a, 0);
    EXPECT_EQ(Notices().back().b, 0);
}
