#pragma once
// Private to src/Platform/Toolkit: the GTK 3 back end, built without showing GTK to anyone else.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Toolkit/Toolkit.h"

namespace plat::gtk
{

// nullptr when the GTK module cannot be loaded or GTK cannot open the display; CreateProblem
// says which, "" after a toolkit was made.
std::unique_ptr<Toolkit> CreateGtkToolkit();
const std::string& CreateProblem();

} // namespace plat::gtk

namespace plat::gtk
{

// For tests under a virtual X server: what a person would see and do.
bool PopupMenuOpen();
bool ChoosePopupMenuItem(std::uint32_t id);      // activates the open popup's item as a click does
bool SaveScreenshot(const std::string& pngPath); // the whole X screen
bool IsNativelyShown(WindowHandle window);       // its GTK widget is mapped
// Where GTK put the mapped widget and how large it made it, in its window's client area.
std::optional<Rect> GetNativeBounds(WindowHandle window);
// A pixel of the window's client area as drawn (0xRRGGBB).
std::optional<std::uint32_t> GetNativePixel(WindowHandle window, int x, int y);
bool ClickNatively(WindowHandle button);              // as the mouse clicks it
bool MoveNatively(WindowHandle window, int x, int y); // as the desktop moves it
// The window's vertical bar asked as the mouse or keys would (a kSb request; the thumb track
// drags it to `position`); false when the bar is missing or cannot be used.
bool ScrollNatively(WindowHandle window, int request, int position = 0);
struct NativeScrollBar
{
    bool shown = false;
    bool usable = false;
    int value = 0;
    int page = 0;
    int end = 0; // one past the last position
    int width = 0;
};
std::optional<NativeScrollBar> GetNativeScrollBar(WindowHandle window);

} // namespace plat::gtk
