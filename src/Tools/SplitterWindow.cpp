/*
 * Implements a splitter window that divides its area among up to four panes with one vertical and
 * one horizontal bar. Messages to Proc change the State kept in the window's user data, and Layout
 * then places the panes and tells the parent. A mouse drag runs from ButtonDown through MouseMove
 * to CaptureChanged, and the bars move only at that last step. State exists from kMsgCreate to
 * kMsgNcDestroy; outside that time messages get default handling.
 */
#include "Tools/SplitterWindow.h"

#include <algorithm>
#include <array>

namespace splitter
{

namespace
{

struct State
{
    // Indexed 0 top left, 1 top right, 2 bottom left, 3 bottom right. The handles are not owned: a
    // replaced pane is hidden, not destroyed.
    std::array<plat::WindowHandle, 4> panes{};
    int vx = -1; // vertical bar x, -1 none
    int hy = -1; // horizontal bar y, -1 none
    int vw = 3;
    int hh = 3;
    // The minimums are in pixels and never negative. They limit dragging only; Layout does not
    // look at them.
    int minLeft = 0;
    int minRight = 0;
    int minTop = 0;
    int minBottom = 0;
    // Where a dragged bar would land, -1 when that bar is not being dragged. Both are set when the
    // press hits the crossing of the bars.
    int dragX = -1;
    int dragY = -1;
    // Set when the button is released during a drag, so that CaptureChanged can tell a drop from a
    // lost capture.
    bool drop = false;
};

State* StateOf(plat::WindowHandle window)
{
    return static_cast<State*>(plat::GetWindowUserData(window));
}

struct Span
{
    int first = 0; // the bar's first pixel
    int last = 0;  // one past its last
};

// A bar at 100 covers 100 to 102 with thickness 3, and 99 to 103 with thickness 5.
Span BarSpan(int at, int thickness)
{
    const int first = at - thickness / 2 + 1;
    return {first, first + thickness};
}

// Pane rectangles in splitter coordinates; false when the pane has no place.
bool PaneRect(const State& s, int pane, int width, int height, plat::Rect& rect)
{
    // The spans are worked out even for a missing bar, so v and h decide whether they count. In a
    // 200 by 100 client with vx 80, vw 3 and no horizontal bar, pane 0 spans x 0 to 80 and pane 1
    // 83 to 200, both at full height; panes 2 and 3 have no place. On false the rectangle may
    // still have been written and must be ignored.
    const bool v = s.vx != -1;
    const bool h = s.hy != -1;
    const Span vs = BarSpan(s.vx, s.vw);
    const Span hs = BarSpan(s.hy, s.hh);
    const int right0 = v ? vs.first : width;
    const int bottom0 = h ? hs.first : height;
    switch (pane)
    {
    case 0:
        rect = {0, 0, right0, bottom0};
        return true;
    case 1:
        rect = {vs.last, 0, width, bottom0};
        return v;
    case 2:
        rect = {0, hs.last, right0, height};
        return h;
    case 3:
        rect = {vs.last, hs.last, width, height};
        return v && h;
    default:
        return false;
    }
}

void NotifyParent(plat::WindowHandle window, int code, int a, int b)
{
    // The structure lives on this stack frame, so a parent that needs the values later must copy
    // them while handling the message.
    Notify notify;
    notify.header = {window, plat::GetChildId(window), code};
    notify.a = a;
    notify.b = b;
    plat::SendMessage(plat::GetParent(window), plat::kMsgNotify, static_cast<plat::WParam>(notify.header.id),
                      reinterpret_cast<plat::LParam>(&notify));
}

void Layout(plat::WindowHandle window, State& s)
{
    const plat::Rect client = plat::GetClientRect(window);
    // Panes are the splitter's siblings: their places are in the parent's client coordinates.
    const plat::Point parent = plat::ClientOrigin(plat::GetParent(window));
    const plat::Point origin = plat::ClientOrigin(window);
    const int dx = origin.x - parent.x;
    const int dy = origin.y - parent.y;
    for (int i = 0; i < 4; ++i)
    {
        const plat::WindowHandle pane = s.panes[static_cast<std::size_t>(i)];
        // An unset slot or a pane destroyed meanwhile is skipped; its share of the area stays
        // empty and the other panes do not grow into it.
        if (!plat::IsWindow(pane))
            continue;
        plat::Rect r;
        if (PaneRect(s, i, client.Width(), client.Height(), r))
            plat::SetWindowPos(pane, r.left + dx, r.top + dy, r.Width(), r.Height(),
                               plat::kSwpNoZOrder | plat::kSwpNoActivate | plat::kSwpShowWindow);
        else
            plat::ShowWindow(pane, plat::kSwHide);
    }
    NotifyParent(window, kNotifyLayout, s.vx, s.hy);
}

// One bar's descriptor applied; extent is the client width (vertical) or height (horizontal).
void Apply(const SplitDescriptor& d, int extent, int& position, int& thickness, int& minBefore, int& minAfter)
{
    // Pixels win when both flags are set. A percentage is turned into pixels once, so the bar does
    // not keep its proportion when the window is resized later: 50 percent of 200 stays at 100.
    if (d.mask & kPosPixels)
        position = d.position;
    else if (d.mask & kPosPercent)
        position = d.position * extent / 100;
    // Zero or less removes the bar, also when a percentage rounds down to it: 1 percent of 50
    // gives 0, hence -1. Without a position flag the bar stays where it is.
    if (d.mask & (kPosPixels | kPosPercent))
        position = position <= 0 ? -1 : position;
    if (d.mask & kThickness)
        thickness = std::max(d.thickness, 3);
    if (d.mask & kMinBeforePixels)
        minBefore = d.minBefore;
    else if (d.mask & kMinBeforePercent)
        minBefore = d.minBefore * extent / 100;
    if (d.mask & kMinAfterPixels)
        minAfter = d.minAfter;
    else if (d.mask & kMinAfterPercent)
        minAfter = d.minAfter * extent / 100;
    minBefore = std::max(minBefore, 0);
    minAfter = std::max(minAfter, 0);
}

plat::LResult SetSplit(plat::WindowHandle window, State& s, const SplitDescriptor* v,
                       const SplitDescriptor* h)
{
    // Both sizes are checked before either bar is touched, so a bad descriptor changes nothing. A
    // null descriptor leaves its bar as it was.
    if ((v && v->size != 24) || (h && h->size != 24))
        return 0;
    const plat::Rect client = plat::GetClientRect(window);
    if (v)
        Apply(*v, client.Width(), s.vx, s.vw, s.minLeft, s.minRight);
    if (h)
        Apply(*h, client.Height(), s.hy, s.hh, s.minTop, s.minBottom);
    Layout(window, s);
    NotifyParent(window, kNotifyBars, s.vx != -1, s.hy != -1);
    return 1;
}

void Fill(SplitDescriptor& d, int position, int thickness, int minBefore, int minAfter)
{
    // The mask marks all values as pixels, so a filled descriptor can go back through SetSplit
    // unchanged; a missing bar's -1 removes it again there.
    d.mask = kPosPixels | kMinBeforePixels | kMinAfterPixels | kThickness;
    d.position = position;
    d.thickness = thickness;
    d.minBefore = minBefore;
    d.minAfter = minAfter;
}

plat::LResult ButtonDown(plat::WindowHandle window, State& s, int x, int y)
{
    const Span vs = BarSpan(s.vx, s.vw);
    const Span hs = BarSpan(s.hy, s.hh);
    const bool onV = s.vx != -1 && x >= vs.first && x < vs.last;
    const bool onH = s.hy != -1 && y >= hs.first && y < hs.last;
    if (!onV && !onH)
        return 0;
    s.dragX = onV ? s.vx : -1;
    s.dragY = onH ? s.hy : -1;
    s.drop = false;
    // With the capture, moves and the release still arrive when the mouse leaves the narrow bar.
    plat::SetCapture(window);
    return 0;
}

plat::LResult MouseMove(plat::WindowHandle window, State& s, int x, int y)
{
    if (s.dragX == -1 && s.dragY == -1)
        return 0;
    const plat::Rect client = plat::GetClientRect(window);
    // With width 200, minLeft 30 and minRight 50, x 190 becomes 150 and x 5 becomes 30. The inner
    // max keeps the upper bound from falling below the lower, which std::clamp requires: at width
    // 60 both are 30. As the minimums are never negative, the result cannot be mistaken for -1.
    if (s.dragX != -1)
        s.dragX = std::clamp(x, s.minLeft, std::max(s.minLeft, client.Width() - s.minRight));
    if (s.dragY != -1)
        s.dragY = std::clamp(y, s.minTop, std::max(s.minTop, client.Height() - s.minBottom));
    return 0;
}

plat::LResult CaptureChanged(plat::WindowHandle window, State& s)
{
    if (s.dragX == -1 && s.dragY == -1)
        return 0;
    const int dragX = s.dragX;
    const int dragY = s.dragY;
    // Cleared before Layout, which sends to the parent: its handler may send messages back here
    // and must not find a drag still open.
    s.dragX = s.dragY = -1;
    if (!s.drop)
        return 0; // the capture went elsewhere: the bars stay
    s.drop = false;
    const plat::Rect client = plat::GetClientRect(window);
    bool removed = false;
    if (dragX != -1)
    {
        // Dropping a bar on the edge removes it: in a width of 200, 0 and 200 give -1 while 150
        // moves the bar. A left minimum above zero keeps a drag from reaching 0.
        s.vx = dragX <= 0 || dragX >= client.Width() ? -1 : dragX;
        removed |= s.vx == -1;
    }
    if (dragY != -1)
    {
        s.hy = dragY <= 0 || dragY >= client.Height() ? -1 : dragY;
        removed |= s.hy == -1;
    }
    Layout(window, s);
    if (removed)
        NotifyParent(window, kNotifyBars, s.vx != -1, s.hy != -1);
    return 0;
}

plat::LResult Proc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam, plat::LParam lParam)
{
    if (message == plat::kMsgCreate)
    {
        plat::SetWindowUserData(window, new State);
        return 0;
    }
    State* s = StateOf(window);
    if (message == plat::kMsgNcDestroy)
    {
        delete s;
        plat::SetWindowUserData(window, nullptr);
        return 0;
    }
    // Covers messages that arrive before kMsgCreate has made the State or after kMsgNcDestroy has
    // deleted it.
    if (!s)
        return plat::DefWindowProc(window, message, wParam, lParam);
    // Only the mouse cases use these. They are signed because a captured mouse can be left of or
    // above the client area.
    const int x = plat::LoSigned(lParam);
    const int y = plat::HiSigned(lParam);
    switch (message)
    {
    case kMsgSetSplit:
        return SetSplit(window, *s, reinterpret_cast<const SplitDescriptor*>(wParam),
                        reinterpret_cast<const SplitDescriptor*>(lParam));
    case kMsgSetPane:
    {
        const auto pane = static_cast<plat::WindowHandle>(static_cast<std::uint32_t>(lParam));
        if (wParam > 3 || (pane != plat::WindowHandle::None && !plat::IsWindow(pane)))
            return 0;
        plat::WindowHandle& slot = s->panes[wParam];
        // Layout no longer reaches a handle that has left its slot, so the old pane must be hidden
        // here or it would stay on screen.
        if (plat::IsWindow(slot) && slot != pane)
            plat::ShowWindow(slot, plat::kSwHide);
        slot = pane;
        Layout(window, *s);
        return 1;
    }
    case kMsgGetSplit:
    {
        auto* v = reinterpret_cast<SplitDescriptor*>(wParam);
        auto* h = reinterpret_cast<SplitDescriptor*>(lParam);
        if ((v && v->size != 24) || (h && h->size != 24))
            return 0;
        if (v)
            Fill(*v, s->vx, s->vw, s->minLeft, s->minRight);
        if (h)
            Fill(*h, s->hy, s->hh, s->minTop, s->minBottom);
        return 1;
    }
    case kMsgGetPane:
        return wParam > 3 ? 0 : static_cast<plat::LResult>(s->panes[wParam]);
    case kMsgGetPaneRect:
    {
        const plat::Rect client = plat::GetClientRect(window);
        plat::Rect r;
        // The rectangle is in the splitter's own coordinates, without the offset that Layout adds
        // for the parent.
        if (!lParam || !PaneRect(*s, static_cast<int>(wParam), client.Width(), client.Height(), r))
            return 0;
        *reinterpret_cast<plat::Rect*>(lParam) = r;
        return 1;
    }
    case plat::kMsgSize:
        Layout(window, *s);
        return 0;
    case plat::kMsgLButtonDown:
        return ButtonDown(window, *s, x, y);
    case plat::kMsgMouseMove:
        return MouseMove(window, *s, x, y);
    case plat::kMsgLButtonUp:
        if (s->dragX != -1 || s->dragY != -1)
        {
            // Must come before the release: losing the capture brings kMsgCaptureChanged, and
            // without the mark CaptureChanged would discard the drag.
            s->drop = true;
            plat::ReleaseCapture();
        }
        return 0;
    case plat::kMsgCaptureChanged:
        return CaptureChanged(window, *s);
    default:
        return plat::DefWindowProc(window, message, wParam, lParam);
    }
}

} // namespace

void RegisterSplitterClass()
{
    // The check makes repeated calls harmless: the class is registered once.
    if (!plat::IsWindowClassRegistered(kClassName))
        plat::RegisterWindowClass({kClassName, 0, &Proc, {}});
}

} // namespace splitter
