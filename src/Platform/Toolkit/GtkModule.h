#pragma once
// Private to src/Platform/Toolkit: the GTK back end lives in a module of its own (glimra-gtk.so,
// beside the program), loaded only when the GTK toolkit is asked for, so that a run without tool
// windows never loads GTK and the sixty libraries it pulls in. The module reaches the window layer
// only through the table of functions the program hands it (the program exports nothing), and
// hands back the toolkit and the test hooks of GtkToolkit.h.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Toolkit/GtkToolkit.h"
#include "Platform/Toolkit/ToolkitEvents.h"

namespace plat::gtk
{

// Both sides are built together; a module of another build is refused rather than trusted.
inline constexpr std::uint32_t kModuleVersion = 1;
inline constexpr const char* kModuleFile = "glimra-gtk.so";
inline constexpr const char* kModuleEntry = "glimra_gtk_module";

// X(namespace, name, return type, parameters, arguments): what the module calls in the program.
#define GLIMRA_GTK_IMPORTS(X)                                                                                \
    X(plat, GetChildren, std::vector<WindowHandle>, (WindowHandle w), (w))                                   \
    X(plat, SendMessage, LResult, (WindowHandle w, std::uint32_t m, WParam wp, LParam lp), (w, m, wp, lp))   \
    X(plat, SetMenuLoop, void, (bool active), (active))                                                      \
    X(plat, ClientOrigin, Point, (WindowHandle w), (w))                                                      \
    X(plat, GetClientRect, Rect, (WindowHandle w), (w))                                                      \
    X(plat, GetWindowRect, Rect, (WindowHandle w), (w))                                                      \
    X(plat, GetWindowStyle, std::uint32_t, (WindowHandle w), (w))                                            \
    X(plat, GetWindowTitle, std::string, (WindowHandle w), (w))                                              \
    X(plat, IsWindowVisible, bool, (WindowHandle w), (w))                                                    \
    X(plat, ClampScrollPosition, int, (const ScrollInfo& info, int position), (info, position))              \
    X(plat, GetMenu, const Menu*, (WindowHandle w), (w))                                                     \
    X(plat, HasMenu, bool, (WindowHandle w), (w))                                                            \
    X(plat, GetParent, WindowHandle, (WindowHandle w), (w))                                                  \
    X(plat::toolkit, UserClosed, void, (WindowHandle w), (w))                                                \
    X(plat::toolkit, UserPlaced, void, (WindowHandle w, int l, int t, int cw, int ch), (w, l, t, cw, ch))    \
    X(plat::toolkit, UserClicked, void, (WindowHandle w), (w))                                               \
    X(plat::toolkit, UserDoubleClicked, void, (WindowHandle w), (w))                                         \
    X(plat::toolkit, TextChanged, void, (WindowHandle w), (w))                                               \
    X(plat::toolkit, KeyInText, bool, (WindowHandle w, WParam key), (w, key))                                \
    X(plat::toolkit, MenuChosen, void, (WindowHandle w, std::uint32_t id), (w, id))                          \
    X(plat::toolkit, Mouse, void, (WindowHandle w, std::uint32_t m, int x, int y), (w, m, x, y))             \
    X(plat::toolkit, FindAction, void, (FindReplace & record, std::uint32_t flags), (record, flags))         \
    X(plat::toolkit, KindOf, toolkit::ControlKind, (WindowHandle w), (w))                                    \
    X(plat::toolkit, IsToolWindow, bool, (WindowHandle w), (w))

// X(name, return type, parameters, arguments): the hooks of GtkToolkit.h the module answers.
#define GLIMRA_GTK_HOOKS(X)                                                                                  \
    X(PopupMenuOpen, bool, (), ())                                                                           \
    X(ChoosePopupMenuItem, bool, (std::uint32_t id), (id))                                                   \
    X(SaveScreenshot, bool, (const std::string& pngPath), (pngPath))                                         \
    X(IsNativelyShown, bool, (WindowHandle w), (w))                                                          \
    X(GetNativeBounds, std::optional<Rect>, (WindowHandle w), (w))                                           \
    X(GetNativePixel, std::optional<std::uint32_t>, (WindowHandle w, int x, int y), (w, x, y))               \
    X(ClickNatively, bool, (WindowHandle w), (w))                                                            \
    X(MoveNatively, bool, (WindowHandle w, int x, int y), (w, x, y))                                         \
    X(ScrollNatively, bool, (WindowHandle w, int request, int position), (w, request, position))             \
    X(GetNativeScrollBar, std::optional<NativeScrollBar>, (WindowHandle w), (w))

#define GLIMRA_GTK_MEMBER(ns, name, result, parameters, arguments) result(*name) parameters = nullptr;
#define GLIMRA_GTK_HOOK_MEMBER(name, result, parameters, arguments) result(*name) parameters = nullptr;

struct ModuleImports
{
    std::uint32_t version = kModuleVersion;
    GLIMRA_GTK_IMPORTS(GLIMRA_GTK_MEMBER)
};

struct ModuleExports
{
    std::uint32_t version = kModuleVersion;
    std::unique_ptr<Toolkit> (*create)() = nullptr;
    GLIMRA_GTK_HOOKS(GLIMRA_GTK_HOOK_MEMBER)
};

// The module's one exported symbol: nullptr when the imports are not of its version.
using ModuleEntry = const ModuleExports* (*)(const ModuleImports* imports);

} // namespace plat::gtk
