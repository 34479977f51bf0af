#pragma once
// The test's own hands and eyes on the X server the game runs on: it finds the game's windows by
// their titles, presses keys and clicks as a person would (through XTest, so the events take the
// same way as real ones), and photographs the screen.
#include "Support/Picture.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Xlib's macros (None, Status, Bool) stay out of the tests' sources.
struct _XDisplay;

namespace e2e
{

using XWindow = unsigned long;

struct ScreenRect
{
    int x = 0, y = 0, width = 0, height = 0;
};

class XDesktop
{
public:
    XDesktop();
    ~XDesktop();
    XDesktop(const XDesktop&) = delete;
    XDesktop& operator=(const XDesktop&) = delete;

    bool IsOpen() const { return display_ != nullptr; }

    // The first shown top-level window with this title.
    std::optional<XWindow> FindWindow(const std::string& title);
    // The shown pop-up menus, in stacking order (the last one is on top).
    std::vector<XWindow> PopupMenus();
    // The window's rectangle on the screen; nothing once it is gone.
    std::optional<ScreenRect> Geometry(XWindow window);

    void Focus(XWindow window);
    void Click(int x, int y);
    void MovePointer(int x, int y);
    // A key by its X name ("F10", "BackSpace"), with a modifier ("Control_L", "Alt_L") held when asked.
    void PressKey(const char* keyName, const char* modifier = nullptr);
    // Printable ASCII, the shift held where a character needs it.
    void TypeText(const std::string& text);

    test::Picture Screenshot();

private:
    void Sync();

    _XDisplay* display_ = nullptr;
};

// Polls until done() holds or the time runs out: the game runs at its own pace on a busy machine.
// The bound is one for a game or a window system that hangs (see e2e::kPatience), not a guess at
// how long the answer takes.
bool PollUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(120));

// The part of the picture inside the rectangle (clipped to the picture).
test::Picture Crop(const test::Picture& picture, const ScreenRect& rect);
// Dark writing on a light ground fills the rectangle of the picture: a window has drawn its text.
bool ShowsText(const test::Picture& picture, const ScreenRect& rect);
// The share of the pixels (0..1) that differ between two pictures of one size by more than a
// small tolerance.
double ChangedShare(const test::Picture& a, const test::Picture& b);

} // namespace e2e
