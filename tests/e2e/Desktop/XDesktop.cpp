/*
 * Drives an X server from a test through Xlib and XTest: it finds shown top-level windows, fakes
 * keys and clicks, and copies the root window into a picture, while the free functions at the end
 * wait for a condition and judge such pictures. All members share the connection the constructor
 * opens and use it without a check, so the test fixture asks IsOpen() before anything else. Input
 * calls end in a sync, which covers the server but not the program's reaction; that is what
 * PollUntil waits for.
 */
#include "XDesktop.h"

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace e2e
{

namespace
{

// The window's title as the desktop shows it: the UTF-8 name where there is one.
std::string TitleOf(Display* display, Window window)
{
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    // The length counts 32-bit units, so up to 4096 bytes of title are read. A property of another
    // type comes back with that type and no data, hence the check on it.
    if (XGetWindowProperty(display, window, netName, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && type == utf8)
        title.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr)
        XFree(data);
    // Without a UTF-8 name the older WM_NAME is read; a window with neither has an empty title.
    if (title.empty())
    {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name != nullptr)
            title = name;
        if (name != nullptr)
            XFree(name);
    }
    return title;
}

bool IsShown(Display* display, Window window)
{
    XWindowAttributes attributes;
    // IsViewable needs the window and its ancestors mapped. For a window that is gone the first
    // call returns zero and the unfilled attributes are not read.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

bool IsPopupMenu(Display* display, Window window)
{
    const Atom typeAtom = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool menu = false;
    if (XGetWindowProperty(display, window, typeAtom, 0, 16, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32)
    {
        // Xlib hands out format 32 data as an array of C longs, 8 bytes each on 64-bit Linux, so
        // the items are read as Atom and not as 32-bit integers.
        const Atom* kinds = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            menu = menu || kinds[i] == XInternAtom(display, "_NET_WM_WINDOW_TYPE_POPUP_MENU", False) ||
                   kinds[i] == XInternAtom(display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", False);
    }
    if (data != nullptr)
        XFree(data);
    return menu;
}

// The root's direct children, lowest in the stacking order first, so FindWindow returns the lowest
// of several windows with the same title. A failed query gives an empty list.
std::vector<Window> TopLevels(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        windows.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    return windows;
}

// A window that goes away between the listing and the question is no failure of the test.
int IgnoreErrors(Display*, XErrorEvent*)
{
    // Xlib's default handler would end the test process. With this one the failed request only
    // makes its call return zero, which the callers check.
    return 0;
}

} // namespace

XDesktop::XDesktop()
{
    int event = 0, error = 0, major = 0, minor = 0;
    display_ = XOpenDisplay(nullptr);
    // A server without XTest is treated like no server: closing the connection leaves one null
    // pointer to test for.
    if (display_ != nullptr && !XTestQueryExtension(display_, &event, &error, &major, &minor))
    {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    // The handler belongs to the whole process, not to this connection.
    XSetErrorHandler(&IgnoreErrors);
}

XDesktop::~XDesktop()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

void XDesktop::Sync()
{
    // Waits until the server has handled the requests sent so far; False keeps events that have
    // arrived in the queue.
    XSync(display_, False);
}

std::optional<XWindow> XDesktop::FindWindow(const std::string& title)
{
    for (Window window : TopLevels(display_))
        if (IsShown(display_, window) && TitleOf(display_, window) == title)
            return window;
    return std::nullopt;
}

std::vector<XWindow> XDesktop::PopupMenus()
{
    std::vector<XWindow> menus;
    for (Window window : TopLevels(display_))
        if (IsShown(display_, window) && IsPopupMenu(display_, window))
            menus.push_back(window);
    return menus;
}

std::optional<ScreenRect> XDesktop::Geometry(XWindow window)
{
    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    // The attributes give a position relative to the parent window, so the window's own 0,0 is
    // translated to root coordinates instead. Width and height leave out the border.
    if (!XGetWindowAttributes(display_, window, &attributes) ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child))
        return std::nullopt;
    return ScreenRect{x, y, attributes.width, attributes.height};
}

void XDesktop::Focus(XWindow window)
{
    XRaiseWindow(display_, window);
    // Faked keys go to the window with the focus, so this comes before PressKey or TypeText.
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    Sync();
}

void XDesktop::MovePointer(int x, int y)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    Sync();
}

void XDesktop::Click(int x, int y)
{
    // A faked button event carries no position and lands where the pointer is, so the move comes
    // first.
    MovePointer(x, y);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    Sync();
}

void XDesktop::PressKey(const char* keyName, const char* modifier)
{
    const KeyCode key = XKeysymToKeycode(display_, XStringToKeysym(keyName));
    // Keycode 0 belongs to no key and stands for "no modifier" here. The modifier goes down before
    // the key and up after it, so it neither misses the key nor stays held for the next one.
    const KeyCode held = modifier ? XKeysymToKeycode(display_, XStringToKeysym(modifier)) : 0;
    if (held != 0)
        XTestFakeKeyEvent(display_, held, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, True, CurrentTime);
    XTestFakeKeyEvent(display_, key, False, CurrentTime);
    if (held != 0)
        XTestFakeKeyEvent(display_, held, False, CurrentTime);
    Sync();
}

void XDesktop::TypeText(const std::string& text)
{
    // A printable character's keysym is its own code; the ones on a key's upper level (capitals,
    // brackets, '*') are typed with the shift held, as a person types them.
    const KeyCode shift = XKeysymToKeycode(display_, XK_Shift_L);
    for (char c : text)
    {
        // Through unsigned char, a character above 127 keeps its Latin-1 code where char is
        // signed.
        const KeySym sym = static_cast<unsigned char>(c);
        const KeyCode key = XKeysymToKeycode(display_, sym);
        // A character that no key of the current layout produces is left out of the typed text.
        if (key == 0)
            continue;
        // For 'A' the key's lowest level gives 'a', which differs, so shift is held; for 'a' it
        // matches and the key is pressed alone.
        const bool upper = XkbKeycodeToKeysym(display_, key, 0, 0) != sym;
        if (upper)
            XTestFakeKeyEvent(display_, shift, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, True, CurrentTime);
        XTestFakeKeyEvent(display_, key, False, CurrentTime);
        if (upper)
            XTestFakeKeyEvent(display_, shift, False, CurrentTime);
        Sync();
    }
}

// On failure the picture is returned empty, before ok is set.
test::Picture XDesktop::Screenshot()
{
    test::Picture picture;
    const Window root = DefaultRootWindow(display_);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, root, &attributes))
        return picture;
    XImage* image = XGetImage(display_, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.argb.resize(std::size_t{picture.width} * picture.height);
    for (unsigned y = 0; y < picture.height; ++y)
        for (unsigned x = 0; x < picture.width; ++x)
        {
            const unsigned long pixel = XGetPixel(image, static_cast<int>(x), static_cast<int>(y));
            // Shifts the channel down until its mask starts at bit 0: with mask 0xFF0000, pixel
            // 0x123456 becomes 0x120000 and after 16 steps 0x12. The test for a zero mask keeps
            // the loop from running forever.
            const auto channel = [pixel](unsigned long mask)
            {
                unsigned long value = pixel & mask;
                while (mask != 0 && (mask & 1) == 0)
                {
                    mask >>= 1;
                    value >>= 1;
                }
                return static_cast<std::uint32_t>(value & 0xFF);
            };
            // Alpha is set to opaque, so pixels compare directly with constants such as 0xFF000000
            // for black.
            picture.argb[std::size_t{y} * picture.width + x] = 0xFF000000u | channel(image->red_mask) << 16 |
                                                               channel(image->green_mask) << 8 |
                                                               channel(image->blue_mask);
        }
    XDestroyImage(image);
    picture.ok = true;
    return picture;
}

// The condition is asked before the clock, so it runs at least once even with a zero timeout.
// Whatever its last call stored in captured variables is there for the caller, also after a
// timeout.
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

test::Picture Crop(const test::Picture& picture, const ScreenRect& rect)
{
    test::Picture part;
    const int left = std::clamp(rect.x, 0, static_cast<int>(picture.width));
    const int top = std::clamp(rect.y, 0, static_cast<int>(picture.height));
    // Clamping from left upwards keeps the width from going negative. In a picture 800 wide, x -10
    // with width 30 gives columns 0 to 19, and x 900 gives an empty part.
    const int right = std::clamp(rect.x + rect.width, left, static_cast<int>(picture.width));
    const int bottom = std::clamp(rect.y + rect.height, top, static_cast<int>(picture.height));
    part.width = static_cast<unsigned>(right - left);
    part.height = static_cast<unsigned>(bottom - top);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            part.argb.push_back(picture.At(static_cast<unsigned>(x), static_cast<unsigned>(y)));
    part.ok = picture.ok;
    return part;
}

// Looks for dark writing on a light ground: of a 100 x 20 box, more than 1000 pixels must be near
// white and more than 50 near black. An empty crop is never text.
bool ShowsText(const test::Picture& picture, const ScreenRect& rect)
{
    const test::Picture part = Crop(picture, rect);
    std::size_t light = 0, dark = 0;
    for (std::uint32_t pixel : part.argb)
    {
        light += test::ChannelDifference(pixel, 0xFFFFFFFFu) < 40 ? 1 : 0;
        dark += test::ChannelDifference(pixel, 0xFF000000u) < 80 ? 1 : 0;
    }
    return light > part.argb.size() / 2 && dark > 50;
}

double ChangedShare(const test::Picture& a, const test::Picture& b)
{
    // Pictures of different size count as wholly changed, and so do empty ones, which also avoids
    // dividing by zero.
    if (a.argb.size() != b.argb.size() || a.argb.empty())
        return 1.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i)
        changed += test::ChannelDifference(a.argb[i], b.argb[i]) > 8 ? 1 : 0;
    return static_cast<double>(changed) / static_cast<double>(a.argb.size());
}

} // namespace e2e
