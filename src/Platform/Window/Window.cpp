/*
 * Keeps the window tree of the platform layer: classes, handles, geometry, show state, activation,
 * focus, capture, timers and menus. Calls look up a record in one shared state, change it, pass
 * the change to the SDL layer or the observer, and then report it to the window's procedure
 * through SendMessage. Creation, showing, moving and destruction are built from the same small
 * helpers for frame size, limits and messages. InitWindowSystem selects a back end and
 * ShutdownWindowSystem destroys the remaining windows before SDL stops. Without SDL the same
 * bookkeeping runs against a fixed screen size.
 */
#include "Platform/Window/Window.h"

#include <algorithm>
#include <cctype>

#include "Platform/System/Clock.h"
#include "Platform/Window/WindowInternal.h"
#include "Platform/Window/WindowState.h"

namespace plat
{

namespace detail
{

namespace
{

// Fixed frame metrics, the same in every back end: the SDL window is the client area, so what
// the game computes with AdjustWindowRect always comes back as the client size it asked for.
constexpr int kCaptionHeight = 22;
constexpr int kMenuBarHeight = 20;
constexpr int kFixedFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kBorder = 1;
constexpr int kClientEdge = 2;
constexpr int kScrollBar = 17;
// Reported as the screen size while no SDL back end is running, so headless geometry, including
// maximised windows, is the same on each machine.
constexpr int kHeadlessScreenWidth = 1920;
constexpr int kHeadlessScreenHeight = 1080;

} // namespace

// Orders strings without regard to case, so "Frame" and "FRAME" count as the same key because
// neither sorts before the other. "abC" sorts before "ABd", since c comes before d once both are
// lowered.
bool CaseLess::operator()(std::string_view a, std::string_view b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) {
                                            // The cast to unsigned char is required: std::tolower
                                            // has undefined behaviour for negative values, which a
                                            // plain char above 127 can have.
                                            return std::tolower(static_cast<unsigned char>(x)) <
                                                   std::tolower(static_cast<unsigned char>(y));
                                        });
}

WindowState& State()
{
    // Allocated on first use and never deleted, so destructors of static objects that run at
    // program exit can still call into the window system.
    static WindowState* state = new WindowState;
    return *state;
}

// Returns null for a handle with no record. The pointer stays good until FinalDestroy erases the
// record, and a window procedure can cause that during any SendMessage. Code that sends a message
// therefore has to call Find again before it touches the record.
WindowRecord* Find(WindowHandle window)
{
    auto& windows = State().windows;
    auto it = windows.find(static_cast<std::uint32_t>(window));
    return it == windows.end() ? nullptr : it->second.get();
}

bool IsSdlBackend()
{
    return State().backend != VideoBackend::Headless;
}

// Gives the thickness of the frame on each side. The border styles are tried from thickest to
// thinnest and one of them counts; the client edge is then added on all four sides. With a sizing
// frame, caption and menu, the sides and bottom are 4 and the top is 4 + 22 + 20 = 46.
Rect FrameInsets(std::uint32_t style, std::uint32_t exStyle, bool hasMenu)
{
    int side = 0;
    if (style & kWsThickFrame)
        side = kSizingFrame;
    else if (style & kWsDlgFrame)
        side = kFixedFrame;
    else if (style & kWsBorder)
        side = kBorder;
    if (exStyle & kWsExClientEdge)
        side += kClientEdge;
    Rect insets{side, side, side, side};
    // The whole mask is compared because kWsCaption may span several bits; a style that has just
    // some of them gets no caption height.
    if ((style & kWsCaption) == kWsCaption)
        insets.top += kCaptionHeight;
    if (hasMenu)
        insets.top += kMenuBarHeight;
    return insets;
}

// Refreshes the cached client size from the outer rectangle, and must run after a change to the
// rectangle or menu. An outer size of 648 x 530 with a sizing frame, caption and menu gives 640 x
// 480. Scroll bars come off the client area too, and a window smaller than its frame gets 0, not a
// negative size.
void ComputeClient(WindowRecord& record)
{
    Rect in = FrameInsets(record.style, record.exStyle, record.menu.has_value());
    int width = record.rect.Width() - in.left - in.right;
    int height = record.rect.Height() - in.top - in.bottom;
    if (record.style & kWsVScroll)
        width -= kScrollBar;
    if (record.style & kWsHScroll)
        height -= kScrollBar;
    record.clientWidth = std::max(width, 0);
    record.clientHeight = std::max(height, 0);
}

namespace
{

// A window without the child style counts as top-level even if it has a parent. Its rectangle is
// then in screen coordinates and it can be activated on its own, though it is still destroyed
// along with that parent.
bool IsTopLevel(const WindowRecord& record)
{
    return (record.style & kWsChild) == 0 || record.parent == WindowHandle::None;
}

// Outer size minus client size: what the frame, menu and scroll bars take.
Point FrameSize(const WindowRecord& record)
{
    Rect in = FrameInsets(record.style, record.exStyle, record.menu.has_value());
    Point size{in.left + in.right, in.top + in.bottom};
    if (record.style & kWsVScroll)
        size.x += kScrollBar;
    if (record.style & kWsHScroll)
        size.y += kScrollBar;
    return size;
}

// Limits that follow from the frame and the current screen. On a 1920 x 1080 screen a sizing frame
// of 4 gives a maximised size of 1928 x 1084 at (-4, -4). The smallest outer size is the frame
// itself, which leaves a client area of zero.
MinMaxInfo DefaultLimits(const WindowRecord& record)
{
    Rect in = FrameInsets(record.style, record.exStyle, record.menu.has_value());
    MinMaxInfo info;
    int screenW = GetSystemMetric(SystemMetric::ScreenWidth);
    int screenH = GetSystemMetric(SystemMetric::ScreenHeight);
    // Maximised, the side frames hang off the screen and the caption stays on it.
    info.maxSize = {screenW + in.left + in.right, screenH + in.bottom};
    info.maxPosition = {-in.left, -in.bottom};
    Point frame = FrameSize(record);
    info.minTrackSize = frame;
    info.maxTrackSize = {kLargestTrackSize, kLargestTrackSize};
    return info;
}

// Fits an outer size, frame included, into the track limits. If the limits contradict each other,
// say maximum 80 and minimum 100, a width of 90 is first cut to 80 and then raised to 100.
Point ClampOuter(const MinMaxInfo& limits, Point size)
{
    // As the desktop does it: the maximum first, then the minimum wins.
    size.x = std::max(std::min(size.x, limits.maxTrackSize.x), limits.minTrackSize.x);
    size.y = std::max(std::min(size.y, limits.maxTrackSize.y), limits.minTrackSize.y);
    return size;
}

// Sends the client size with the show state as wParam. A minimised window reports size 0, although
// its record keeps the last rectangle and client size.
void SendSize(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    WParam kind = static_cast<WParam>(record->show);
    LParam size =
        record->show == ShowState::Minimized ? 0 : MakeLParam(record->clientWidth, record->clientHeight);
    SendMessage(window, kMsgSize, kind, size);
}

// Top left of the client area in the same coordinates as record.rect: the screen for a top-level
// window, the parent's client area for a child. ClientOrigin turns this into screen coordinates.
Point ClientOriginLocal(const WindowRecord& record)
{
    Rect in = FrameInsets(record.style, record.exStyle, record.menu.has_value());
    return {record.rect.left + in.left, record.rect.top + in.top};
}

void SendMove(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    Point origin = ClientOriginLocal(*record);
    SendMessage(window, kMsgMove, 0, MakeLParam(origin.x, origin.y));
}

WindowHandle TopLevelOf(WindowHandle window)
{
    WindowRecord* record = Find(window);
    while (record && !IsTopLevel(*record))
        record = Find(record->parent);
    return record ? record->handle : WindowHandle::None;
}

// Appends parents before their children, so DestroyWindow sends its destroy messages from the top
// of the tree down. It walks a copy of each child list.
void CollectDescendants(WindowHandle window, std::vector<WindowHandle>& out)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    for (WindowHandle child : std::vector<WindowHandle>(record->children))
    {
        out.push_back(child);
        CollectDescendants(child, out);
    }
}

// Second half of destruction: removes the window and its descendants for good, children first, so
// a child's last message arrives while its parent still exists. The child list is copied because
// each child erases itself from it. The observer is told while the record can still be looked up.
void FinalDestroy(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return;
    for (WindowHandle child : std::vector<WindowHandle>(record->children))
        FinalDestroy(child);
    if (WindowObserver* observer = State().observer; observer && !record->sdl)
        observer->WindowDestroyed(window);
    SendMessage(window, kMsgNcDestroy, 0, 0);
    // The handler of the last message may have removed the window itself, in which case the
    // clean-up below has already been done.
    record = Find(window);
    if (!record)
        return;
    WindowState& state = State();
    if (WindowRecord* parent = Find(record->parent))
        std::erase(parent->children, window);
    std::erase(state.topLevel, window);
    // Lowers the count that CreateWindow raised. UnregisterWindowClass refuses to drop a class
    // until this count is back to zero.
    auto cls = state.classes.find(record->className);
    if (cls != state.classes.end())
        cls->second.windows--;
    SdlDestroyWindow(*record);
    // Queued messages and timers go with the window, and so do the shared references below, so
    // none of them keeps a handle without a record. Capture is cleared here without a
    // capture-changed message.
    std::erase_if(state.queue, [window](const Message& m) { return m.window == window; });
    std::erase_if(state.timers, [window](const TimerRecord& t) { return t.window == window; });
    if (state.capture == window)
        state.capture = WindowHandle::None;
    if (state.active == window)
        state.active = WindowHandle::None;
    if (state.focus == window)
        state.focus = WindowHandle::None;
    if (state.main == window)
        state.main = WindowHandle::None;
    state.windows.erase(static_cast<std::uint32_t>(window));
}

} // namespace

// Reports a change to the observer for windows that have no SDL window of their own. Windows being
// destroyed are left out; the observer hears of those through WindowDestroyed.
void ObserveChange(const WindowRecord& record)
{
    if (WindowObserver* observer = State().observer; observer && !record.sdl && !record.destroying)
        observer->WindowChanged(record.handle);
}

// Queues a tick for each timer whose period has passed. Missed periods are dropped, not made up:
// with a period of 100 last fired at 1000, a call at 1350 queues one tick and the next is due at
// 1450. Nothing is sent from here, so no window procedure can alter the timer list during the
// loop.
void PostDueTimers()
{
    WindowState& state = State();
    if (state.timers.empty())
        return;
    const std::uint32_t now = Milliseconds();
    for (TimerRecord& timer : state.timers)
    {
        if (now - timer.lastMs < timer.periodMs)
            continue;
        timer.lastMs = now;
        // One pending tick per timer, as a late pump would otherwise pile them up.
        bool queued =
            std::any_of(state.queue.begin(), state.queue.end(),
                        [&](const Message& m) {
                            return m.window == timer.window && m.message == kMsgTimer && m.wParam == timer.id;
                        });
        if (!queued)
            state.queue.push_back({timer.window, kMsgTimer, timer.id, 0});
    }
}

// Limits are kept as outer sizes, so the frame is added before clamping and taken off again
// afterwards. With a sizing frame and caption the frame takes 8 x 30; a request for 1000 x 700
// under a maximum of 800 x 600 becomes 1008 x 730, then 800 x 600, and returns 792 x 570.
Point ClampClientSize(const WindowRecord& record, Point client)
{
    Point frame = FrameSize(record);
    Point outer = ClampOuter(record.limits, {client.x + frame.x, client.y + frame.y});
    return {std::max(outer.x - frame.x, 0), std::max(outer.y - frame.y, 0)};
}

// Lets the window procedure adjust its limits by writing through the pointer in lParam. The
// maximised size and position are worked out afresh for each query, because the screen, style or
// menu may have changed. The track sizes start from the stored ones, so values from
// SetWindowSizeLimits or an earlier handler carry over.
MinMaxInfo QueryMinMax(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return {};
    MinMaxInfo info = record->limits;
    MinMaxInfo defaults = DefaultLimits(*record);
    info.maxSize = defaults.maxSize;
    info.maxPosition = defaults.maxPosition;
    SendMessage(window, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&info));
    record = Find(window);
    if (!record)
        return info;
    record->limits = info;
    SdlSyncLimits(*record);
    return info;
}

// Makes the top-level window that contains this one active; does nothing if it already is. The
// shared state changes before the messages go out, so handlers that ask for the active window see
// the new one. The old window hears first, and each message carries the other window's handle.
void Activate(WindowHandle window)
{
    WindowState& state = State();
    WindowHandle top = TopLevelOf(window);
    if (top == WindowHandle::None || state.active == top)
        return;
    WindowHandle old = state.active;
    state.active = top;
    if (WindowRecord* previous = Find(old))
    {
        previous->deactivations++;
        SendMessage(old, kMsgActivate, kActivateInactive, static_cast<LParam>(top));
    }
    SendMessage(top, kMsgActivate, kActivateActive, static_cast<LParam>(old));
}

// Leaves no window active, and drops the focus if it lies inside the window being deactivated.
// State is cleared before the message, so a nested call for the same window returns at once.
void Deactivate(WindowHandle window)
{
    WindowState& state = State();
    WindowHandle top = TopLevelOf(window);
    if (top == WindowHandle::None || state.active != top)
        return;
    state.active = WindowHandle::None;
    if (state.focus != WindowHandle::None && TopLevelOf(state.focus) == top)
        state.focus = WindowHandle::None;
    if (WindowRecord* record = Find(top))
        record->deactivations++;
    SendMessage(top, kMsgActivate, kActivateInactive, 0);
}

// Two readings that differ show that the window lost activation in between, even if it is active
// again by the second one. A window that no longer exists gives UINT32_MAX.
std::uint32_t DeactivationCount(WindowHandle window)
{
    WindowRecord* record = Find(TopLevelOf(window));
    return record ? record->deactivations : UINT32_MAX;
}

} // namespace detail

using namespace detail;

int GetSystemMetric(SystemMetric metric)
{
    switch (metric)
    {
    case SystemMetric::CaptionHeight:
        return kCaptionHeight;
    case SystemMetric::MenuBarHeight:
        return kMenuBarHeight;
    case SystemMetric::FixedFrameWidth:
        return kFixedFrame;
    case SystemMetric::SizingFrameWidth:
        return kSizingFrame;
    case SystemMetric::BorderWidth:
        return kBorder;
    case SystemMetric::ClientEdgeWidth:
        return kClientEdge;
    case SystemMetric::VScrollBarWidth:
    case SystemMetric::HScrollBarHeight:
        return kScrollBar;
    // Screen sizes leave the switch because they depend on the back end; the frame metrics above
    // are constants.
    case SystemMetric::ScreenWidth:
    case SystemMetric::ScreenHeight:
        break;
    }
    Point screen{kHeadlessScreenWidth, kHeadlessScreenHeight};
    if (IsSdlBackend())
        screen = SdlScreenSize();
    return metric == SystemMetric::ScreenWidth ? screen.x : screen.y;
}

// Refuses an empty name, a missing procedure and a name that is already registered; an existing
// class is never overwritten.
bool RegisterWindowClass(const WindowClass& windowClass)
{
    if (windowClass.name.empty() || !windowClass.proc)
        return false;
    auto& classes = State().classes;
    if (classes.count(windowClass.name))
        return false;
    classes.emplace(windowClass.name, ClassRecord{windowClass, 0});
    return true;
}

bool UnregisterWindowClass(std::string_view name)
{
    auto& classes = State().classes;
    auto it = classes.find(name);
    if (it == classes.end() || it->second.windows > 0)
        return false;
    classes.erase(it);
    return true;
}

bool IsWindowClassRegistered(std::string_view name)
{
    return State().classes.count(name) != 0;
}

// Records the window first, so it can be found by handle from its very first message, then runs
// the creation messages in order: limits, non-client create, create, size, move. Handlers may
// destroy the window at each of these steps, hence the repeated lookups, and the caller then gets
// None.
WindowHandle CreateWindow(const CreateParams& params)
{
    WindowState& state = State();
    auto cls = state.classes.find(params.className);
    if (cls == state.classes.end())
        return WindowHandle::None;
    bool child = (params.style & kWsChild) != 0;
    if (child && !Find(params.parent))
        return WindowHandle::None;
    // A parent is optional for a window without the child style, but if one is given it has to
    // exist.
    if (params.parent != WindowHandle::None && !Find(params.parent))
        return WindowHandle::None;

    auto owned = std::make_unique<WindowRecord>();
    WindowRecord& record = *owned;
    record.handle = static_cast<WindowHandle>(state.nextHandle++);
    record.className = cls->second.windowClass.name;
    record.proc = cls->second.windowClass.proc;
    record.title = params.title;
    // Visibility lives in the record's visible flag, not in the stored style. GetWindowStyle
    // merges it back in, and the window stays hidden until ShowWindow runs at the end of creation.
    record.style = params.style & ~kWsVisible;
    record.exStyle = params.exStyle;
    record.parent = params.parent;
    record.childId = child ? params.childId : 0;
    if (!child && !cls->second.windowClass.menu.Empty())
        record.menu = cls->second.windowClass.menu;
    record.rect = {params.x, params.y, params.x + std::max(params.width, 0),
                   params.y + std::max(params.height, 0)};
    record.limits = DefaultLimits(record);
    WindowHandle handle = record.handle;
    cls->second.windows++;
    state.windows.emplace(static_cast<std::uint32_t>(handle), std::move(owned));
    if (WindowRecord* parent = Find(params.parent))
        parent->children.push_back(handle);
    if (!child)
    {
        state.topLevel.push_back(handle);
        // The first top-level window created while there is no main window takes that role, and it
        // is the one that gets an SDL window below.
        if (state.main == WindowHandle::None)
            state.main = handle;
    }

    // Carries the values as the caller asked for them, before clamping and with the visible bit
    // still in the style. The title and class name point into params, so they are good only while
    // this call runs.
    CreateStruct cs;
    cs.createParam = params.createParam;
    cs.parent = params.parent;
    cs.childId = record.childId;
    cs.x = params.x;
    cs.y = params.y;
    cs.width = params.width;
    cs.height = params.height;
    cs.style = params.style;
    cs.exStyle = params.exStyle;
    cs.title = params.title.c_str();
    cs.className = params.className.c_str();

    if (!child)
    {
        // The first message a top-level window sees, before its non-client create.
        MinMaxInfo limits = QueryMinMax(handle);
        WindowRecord* r = Find(handle);
        if (!r)
            return WindowHandle::None;
        Point size = ClampOuter(limits, {r->rect.Width(), r->rect.Height()});
        r->rect.right = r->rect.left + size.x;
        r->rect.bottom = r->rect.top + size.y;
    }
    // The client size has to be settled before SdlCreateWindow, and the restore rectangle must be
    // set before a first show that maximises or minimises.
    if (WindowRecord* r = Find(handle))
    {
        ComputeClient(*r);
        r->restoreRect = r->rect;
        if (!child && state.main == handle)
            SdlCreateWindow(*r);
    }

    // A result of 0 refuses the window. It is removed without a destroy message, since it never
    // got as far as its create message.
    if (SendMessage(handle, kMsgNcCreate, 0, reinterpret_cast<LParam>(&cs)) == 0 || !Find(handle))
    {
        FinalDestroy(handle);
        return WindowHandle::None;
    }
    // Here -1 means failure, and 0, the default procedure's answer, means success. The window goes
    // through the full DestroyWindow sequence this time.
    if (SendMessage(handle, kMsgCreate, 0, reinterpret_cast<LParam>(&cs)) == -1 || !Find(handle))
    {
        DestroyWindow(handle);
        return WindowHandle::None;
    }
    SendSize(handle);
    SendMove(handle);
    if (!Find(handle))
        return WindowHandle::None;
    if (WindowObserver* observer = state.observer; observer && !Find(handle)->sdl)
        observer->WindowCreated(handle);
    if (!Find(handle))
        return WindowHandle::None;
    if (params.style & kWsVisible)
        ShowWindow(handle, kSwShow);
    return Find(handle) ? handle : WindowHandle::None;
}

// Works in two passes: destroy messages from the parent down while the whole tree still exists,
// then FinalDestroy from the children up. It returns false for an unknown window or one already on
// its way out.
bool DestroyWindow(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record || record->destroying)
        return false;
    std::vector<WindowHandle> doomed{window};
    CollectDescendants(window, doomed);
    // The whole tree is marked before the first message goes out, so a handler that calls
    // DestroyWindow on one of these windows gets false instead of starting a second destruction.
    for (WindowHandle h : doomed)
    {
        if (WindowRecord* r = Find(h))
        {
            r->destroying = true;
            r->visible = false;
        }
    }
    Deactivate(window);
    for (WindowHandle h : doomed)
        SendMessage(h, kMsgDestroy, 0, 0);
    FinalDestroy(window);
    return true;
}

bool IsWindow(WindowHandle window)
{
    return Find(window) != nullptr;
}

// Changes visibility and show state and returns whether the window was visible before, not whether
// the call worked. State, SDL and observer are updated first; activation, move and size messages
// follow.
bool ShowWindow(WindowHandle window, int showCommand)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    bool wasVisible = record->visible;
    bool top = IsTopLevel(*record);
    ShowState before = record->show;
    Rect beforeRect = record->rect;
    int beforeW = record->clientWidth;
    int beforeH = record->clientHeight;

    switch (showCommand)
    {
    case kSwHide:
        record->visible = false;
        SdlSyncShow(*record, showCommand);
        ObserveChange(*record);
        Deactivate(window);
        return wasVisible;
    case kSwShowMinimized:
    case kSwMinimize:
    case kSwShowMinNoActive:
        // The rectangle is saved only when leaving the normal state. Going from maximised to
        // minimised therefore keeps the original normal rectangle, and a later restore returns to
        // it.
        if (record->show == ShowState::Normal)
            record->restoreRect = record->rect;
        record->show = ShowState::Minimized;
        break;
    case kSwMaximize:
    {
        if (record->show == ShowState::Normal)
            record->restoreRect = record->rect;
        record->show = ShowState::Maximized;
        if (top)
        {
            // Handlers of this query already see the window as maximised. The size they choose is
            // still held to the track limits. A child window skips this and keeps its rectangle.
            MinMaxInfo info = QueryMinMax(window);
            record = Find(window);
            if (!record)
                return wasVisible;
            Point size = ClampOuter(info, info.maxSize);
            record->rect = {info.maxPosition.x, info.maxPosition.y, info.maxPosition.x + size.x,
                            info.maxPosition.y + size.y};
        }
        break;
    }
    case kSwShowNormal:
    case kSwRestore:
    case kSwShowDefault:
        if (record->show != ShowState::Normal)
            record->rect = record->restoreRect;
        record->show = ShowState::Normal;
        break;
    // A plain show leaves the state alone, so a minimised window stays minimised.
    default: // show, show without activating
        break;
    }
    record->visible = true;
    ComputeClient(*record);
    SdlSyncShow(*record, showCommand);
    ObserveChange(*record);

    bool activates = top && showCommand != kSwShowNoActivate && showCommand != kSwShowMinNoActive &&
                     showCommand != kSwShowNa && showCommand != kSwMinimize;
    if (record->show == ShowState::Minimized)
        Deactivate(window);
    else if (activates)
        Activate(window);

    record = Find(window);
    if (!record)
        return wasVisible;
    bool moved = record->rect.left != beforeRect.left || record->rect.top != beforeRect.top;
    // Minimising keeps the rectangle, so the client size usually does not change; the comparison
    // of show states is what makes a size message go out then.
    bool resized = record->clientWidth != beforeW || record->clientHeight != beforeH;
    if (moved)
        SendMove(window);
    if (resized || record->show != before)
        SendSize(window);
    return wasVisible;
}

bool IsWindowVisible(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record && record->visible;
}

ShowState GetShowState(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->show : ShowState::Normal;
}

// Works out the target rectangle, stores it, and then sends move and size messages for what really
// changed. Negative sizes become 0, and top-level windows are also held to their limits, after
// their procedure has been asked.
bool SetWindowPos(WindowHandle window, int x, int y, int width, int height, std::uint32_t flags)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    Rect target = record->rect;
    if (!(flags & kSwpNoMove))
    {
        // Right and bottom must be set before left and top, because the width and height are read
        // from the rectangle being changed. Moving 10..110 to x = 50 gives right = 50 + 100 = 150.
        target.right = x + target.Width();
        target.bottom = y + target.Height();
        target.left = x;
        target.top = y;
    }
    if (!(flags & kSwpNoSize))
    {
        Point size{std::max(width, 0), std::max(height, 0)};
        if (IsTopLevel(*record))
        {
            MinMaxInfo limits = QueryMinMax(window);
            record = Find(window);
            if (!record)
                return false;
            size = ClampOuter(limits, size);
        }
        target.right = target.left + size.x;
        target.bottom = target.top + size.y;
    }
    Point beforeOrigin = ClientOriginLocal(*record);
    int beforeW = record->clientWidth;
    int beforeH = record->clientHeight;
    record->rect = target;
    // A minimised or maximised window keeps its old restore rectangle, so moving it in that state
    // does not change where it goes on restore.
    if (record->show == ShowState::Normal)
        record->restoreRect = target;
    ComputeClient(*record);
    SdlSyncGeometry(*record);
    ObserveChange(*record);

    if (flags & kSwpHideWindow)
        ShowWindow(window, kSwHide);
    else if (flags & kSwpShowWindow)
        ShowWindow(window, (flags & kSwpNoActivate) ? kSwShowNa : kSwShow);

    record = Find(window);
    if (!record)
        return true;
    Point origin = ClientOriginLocal(*record);
    if (origin != beforeOrigin)
        SendMove(window);
    record = Find(window);
    if (record && (record->clientWidth != beforeW || record->clientHeight != beforeH))
        SendSize(window);
    return true;
}

bool MoveWindow(WindowHandle window, int x, int y, int width, int height)
{
    return SetWindowPos(window, x, y, width, height, kSwpNoZOrder);
}

// Adds up the origins along the chain of parents until it reaches a top-level window. With a
// sizing frame and caption at (100, 100) the client origin is (104, 126), so a frameless child at
// (10, 20) starts at (114, 146).
Point ClientOrigin(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return {};
    Point origin = ClientOriginLocal(*record);
    if (!IsTopLevel(*record))
    {
        Point parent = ClientOrigin(record->parent);
        origin.x += parent.x;
        origin.y += parent.y;
    }
    return origin;
}

Rect GetWindowRect(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return {};
    Rect rect = record->rect;
    if (!IsTopLevel(*record))
    {
        Point parent = ClientOrigin(record->parent);
        rect = {rect.left + parent.x, rect.top + parent.y, rect.right + parent.x, rect.bottom + parent.y};
    }
    return rect;
}

Rect GetClientRect(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return {};
    return {0, 0, record->clientWidth, record->clientHeight};
}

// Grows a client rectangle to the outer one with the same insets ComputeClient takes off, so the
// two cancel out. Scroll bars are not included; a caller whose style has them must add their size.
void AdjustWindowRect(Rect& rect, std::uint32_t style, bool hasMenu, std::uint32_t exStyle)
{
    Rect in = FrameInsets(style, exStyle, hasMenu);
    rect.left -= in.left;
    rect.top -= in.top;
    rect.right += in.right;
    rect.bottom += in.bottom;
}

bool SetWindowTitle(WindowHandle window, std::string_view title)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    record->title = title;
    SdlSyncTitle(*record);
    ObserveChange(*record);
    return true;
}

std::string GetWindowTitle(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->title : std::string();
}

std::string GetWindowClassName(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->className : std::string();
}

// The cached client size is left as it is. The new frame enters it when ComputeClient next runs,
// for instance through SetWindowPos.
bool SetWindowStyle(WindowHandle window, std::uint32_t style)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    // Visibility and childhood are not changed through the style here.
    record->style = (style & ~(kWsVisible | kWsChild)) | (record->style & kWsChild);
    SdlSyncStyle(*record);
    return true;
}

std::uint32_t GetWindowStyle(WindowHandle window)
{
    WindowRecord* record = Find(window);
    if (!record)
        return 0;
    return record->style | (record->visible ? kWsVisible : 0);
}

bool SetWindowExStyle(WindowHandle window, std::uint32_t exStyle)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    record->exStyle = exStyle;
    return true;
}

std::uint32_t GetWindowExStyle(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->exStyle : 0;
}

WindowHandle GetParent(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->parent : WindowHandle::None;
}

std::vector<WindowHandle> GetChildren(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->children : std::vector<WindowHandle>();
}

std::intptr_t GetChildId(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->childId : 0;
}

// Returns a copy, so a caller can create or destroy windows while walking the list.
std::vector<WindowHandle> GetTopLevelWindows()
{
    return State().topLevel;
}

bool SetWindowUserData(WindowHandle window, void* data)
{
    WindowRecord* record = Find(window);
    if (!record)
        return false;
    record->userData = data;
    return true;
}

void* GetWindowUserData(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->userData : nullptr;
}

// Sizes are outer sizes with the frame included, and a minimum above the maximum is refused. The
// current rectangle is not changed; the limits apply from the next sizing. Equal values fix the
// size.
bool SetWindowSizeLimits(WindowHandle window, Point minTrackSize, Point maxTrackSize)
{
    WindowRecord* record = Find(window);
    if (!record || minTrackSize.x > maxTrackSize.x || minTrackSize.y > maxTrackSize.y)
        return false;
    record->limits.minTrackSize = minTrackSize;
    record->limits.maxTrackSize = maxTrackSize;
    SdlSyncLimits(*record);
    return true;
}

MinMaxInfo GetWindowSizeLimits(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record ? record->limits : MinMaxInfo{};
}

// Only top-level windows can have a menu. The outer rectangle stays the same, so adding a menu
// makes the client area 20 lower and sends a size message.
bool SetMenu(WindowHandle window, std::optional<Menu> menu)
{
    WindowRecord* record = Find(window);
    if (!record || !IsTopLevel(*record))
        return false;
    // An empty menu is stored as none, so HasMenu and the frame height agree that there is no menu
    // bar.
    if (menu && menu->Empty())
        menu.reset();
    int beforeW = record->clientWidth;
    int beforeH = record->clientHeight;
    record->menu = std::move(menu);
    ComputeClient(*record);
    SdlSyncGeometry(*record);
    ObserveChange(*record);
    if (record->clientWidth != beforeW || record->clientHeight != beforeH)
        SendSize(window);
    return true;
}

// The pointer leads into the window's record, so it must not be kept past a SetMenu call or the
// window's destruction.
const Menu* GetMenu(WindowHandle window)
{
    WindowRecord* record = Find(window);
    return record && record->menu ? &*record->menu : nullptr;
}

bool HasMenu(WindowHandle window)
{
    return GetMenu(window) != nullptr;
}

// Accepts only ids found in the window's menu. The command is posted, so it is handled when the
// queue is next processed and not inside this call.
bool PostMenuCommand(WindowHandle window, std::uint32_t id)
{
    const Menu* menu = GetMenu(window);
    if (!menu || !FindMenuItem(*menu, id))
        return false;
    return PostMessage(window, kMsgCommand, MakeWParam(static_cast<int>(id), 0), 0);
}

void SetMenuPopupHandler(MenuPopupHandler handler)
{
    State().menuPopup = handler;
}

namespace
{
// Outside the window state: the input layer listens once, across restarts of the window system.
struct MenuLoop
{
    bool active = false;
    MenuLoopListener listener = nullptr;
};
MenuLoop& TheMenuLoop()
{
    static MenuLoop loop;
    return loop;
}
} // namespace

// The listener runs on real changes only, and after the flag is set, so it can read the new value
// with InMenuLoop.
void SetMenuLoop(bool active)
{
    MenuLoop& loop = TheMenuLoop();
    if (loop.active == active)
        return;
    loop.active = active;
    if (loop.listener)
        loop.listener();
}

bool InMenuLoop()
{
    return TheMenuLoop().active;
}

void SetMenuLoopListener(MenuLoopListener listener)
{
    TheMenuLoop().listener = listener;
}

void SetWindowObserver(WindowObserver* observer)
{
    State().observer = observer;
}

void SetEventPump(EventPump pump)
{
    State().pump = pump;
}

// Setting a timer with the same window and id replaces the old one and starts its period again
// from now.
bool SetTimer(WindowHandle window, std::uintptr_t id, std::uint32_t periodMs)
{
    if (!Find(window))
        return false;
    auto& timers = State().timers;
    std::erase_if(timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    timers.push_back({window, id, periodMs, Milliseconds()});
    return true;
}

// Stops further ticks and returns whether there was such a timer. A tick already in the queue
// stays there.
bool KillTimer(WindowHandle window, std::uintptr_t id)
{
    auto& timers = State().timers;
    return std::erase_if(timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; }) > 0;
}

// Returns the previous holder in every case. An unknown window changes nothing, and setting the
// same window again sends no message. The new holder is in place before the old one is told.
WindowHandle SetCapture(WindowHandle window)
{
    WindowState& state = State();
    const WindowHandle old = state.capture;
    if (!Find(window) || old == window)
        return old;
    state.capture = window;
    if (old != WindowHandle::None)
        SendMessage(old, kMsgCaptureChanged, 0, static_cast<LParam>(window));
    return old;
}

bool ReleaseCapture()
{
    WindowState& state = State();
    const WindowHandle old = state.capture;
    if (old == WindowHandle::None)
        return false;
    state.capture = WindowHandle::None;
    SendMessage(old, kMsgCaptureChanged, 0, 0);
    return true;
}

WindowHandle GetCapture()
{
    return State().capture;
}

WindowHandle GetActiveWindow()
{
    return State().active;
}
WindowHandle GetForegroundWindow()
{
    return State().active;
}

// Activates the containing top-level window first. Its handlers may destroy the window, so the
// focus is set only if it still exists. No focus message is sent from here.
bool SetFocus(WindowHandle window)
{
    if (!Find(window))
        return false;
    Activate(window);
    if (!Find(window))
        return false;
    State().focus = window;
    return true;
}

WindowHandle GetFocus()
{
    return State().focus;
}

bool IsWindowActive(WindowHandle window)
{
    WindowHandle top = TopLevelOf(window);
    return top != WindowHandle::None && State().active == top;
}

WindowHandle GetMainWindow()
{
    return State().main;
}

LResult DefWindowProc(WindowHandle window, std::uint32_t message, WParam wParam, LParam lParam)
{
    switch (message)
    {
    // CreateWindow takes 0 as a refusal, so a procedure that passes this message on must get a
    // non-zero answer here.
    case kMsgNcCreate:
        return 1;
    case kMsgClose:
        DestroyWindow(window);
        return 0;
    case kMsgButtonClick:
        // A button tells its parent, with its id and itself, that it was clicked.
        if (WindowHandle parent = GetParent(window); parent != WindowHandle::None)
            SendMessage(parent, kMsgCommand, MakeWParam(static_cast<int>(GetChildId(window)), 0),
                        static_cast<LParam>(window));
        return 0;
    case kMsgSysKeyDown:
        // Alt+F4 in a child closes the top-level window around it, and that window's procedure can
        // handle the close itself. F10 opens the menu only if a popup handler is set and the
        // window has a menu.
        if (wParam == kVkF4 && (lParam & kKeyAltDownBit))
        {
            WindowHandle top = TopLevelOf(window);
            if (top != WindowHandle::None)
                SendMessage(top, kMsgClose, 0, 0);
        }
        else if (wParam == kVkF10 && State().menuPopup && HasMenu(TopLevelOf(window)))
        {
            State().menuPopup(TopLevelOf(window));
        }
        return 0;
    default:
        return 0;
    }
}

// Shuts down first, so it can be called again to switch back ends. The back end is recorded only
// after SDL has started; on failure the system stays headless.
bool InitWindowSystem(VideoBackend backend)
{
    ShutdownWindowSystem();
    if (backend == VideoBackend::Headless)
        return true;
    if (!SdlStart(backend))
        return false;
    State().backend = backend;
    return true;
}

// Destroys windows from the newest top-level one back, then empties the queue and the timers, and
// stops SDL last, when its windows are gone. Registered classes, the observer, the event pump and
// the menu handler stay set for the next start.
void ShutdownWindowSystem()
{
    WindowState& state = State();
    // Children go with their parents; what is left at the end are top-level windows.
    while (!state.topLevel.empty())
    {
        WindowHandle window = state.topLevel.back();
        // DestroyWindow refuses a window that is already being destroyed, as when a destroy
        // handler calls this function. Taking it off the list keeps the loop from running forever.
        if (!DestroyWindow(window))
            std::erase(state.topLevel, window);
    }
    while (!state.windows.empty())
        FinalDestroy(static_cast<WindowHandle>(state.windows.begin()->first));
    ClearMessageQueue();
    state.timers.clear();
    state.active = state.focus = state.main = state.capture = WindowHandle::None;
    if (state.backend != VideoBackend::Headless)
        SdlStop();
    state.backend = VideoBackend::Headless;
}

VideoBackend CurrentWindowBackend()
{
    return State().backend;
}

} // namespace plat
