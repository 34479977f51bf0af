#pragma once
// Base of every native window of the game: the main window and the debug windows. It registers one
// window class per window from its description, keeps the object in the window's user data, tracks
// placement, activation and size limits itself, and then hands each message to the handler that
// the window's message map holds for it. The static pump drains the queue once per main-loop pass.
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Platform/Window/Menu.h"
#include "Platform/Window/Messages.h"
#include "Platform/Window/Window.h"

namespace QF
{

// The module that owns a window class. Nothing on this platform reads it; it travels with the
// descriptions so that windows are described as the game has always described them.
using InstanceHandle = void*;

// Resources named by descriptions (recorded with the window; the desktop's defaults are shown).
inline constexpr int kAppIconResource = 32512;
inline constexpr int kArrowCursor = 32512;
inline constexpr int kWhiteBrush = 0;

class Win32_Window
{
public:
    struct WindowDesc
    {
        int x = 0;
        int y = 0;
        int clientWidth = 0;
        int clientHeight = 0;
        bool sizeLimitsOn = false;
        int minClientWidth = 0;
        int minClientHeight = 0;
        int maxClientWidth = 0;
        int maxClientHeight = 0;
        bool quitOnDestroy = false; // destroying the window posts the quit message (code 0)
        InstanceHandle instance = nullptr;
        std::string className;
        std::uint32_t classStyle = 0;
        int icon = 0;
        int cursor = 0;
        int background = 0;
        plat::Menu menu; // empty for none
        int smallIcon = 0;
        std::string title;
        std::uint32_t style = 0;
        std::uint32_t exStyle = 0;
        int showCommand = plat::kSwShowNormal;
    };

    // The window object arrives as the first argument; derived windows cast it back to themselves.
    using MessageHandler = plat::LResult (*)(Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    using MessageMap = std::map<std::uint32_t, MessageHandler>;

    Win32_Window();
    // Closes the native window without running the message map (derived parts are already gone).
    virtual ~Win32_Window();
    Win32_Window(const Win32_Window&) = delete;
    Win32_Window& operator=(const Win32_Window&) = delete;

    // Replaces a native window that already exists. False when the class cannot be registered (its
    // name is taken by another live window) or the window cannot be made; no window exists then.
    bool Create(const WindowDesc& desc, Win32_Window* parent = nullptr);
    // Hides and destroys the native window and unregisters its class.
    void Destroy();

    void UpdateRects();
    void SetClientSize(int width, int height);
    void SetSizeLimits(const int minimum[2], const int maximum[2]);
    void ApplySizeLimits();

    // Drains the queue without ever waiting. On the quit message every window is destroyed and the
    // result is false; true otherwise.
    static bool PumpMessages();
    static void DestroyAllWindows();

    // Enters or replaces the handler for a message number; nullptr removes it.
    void SetMessageHandler(std::uint32_t message, MessageHandler handler);
    const MessageMap& GetMessageMap() const { return messageMap_; }

    // The display switch (window <-> full screen) raises this guard while it restyles and resizes the
    // window. Some window managers answer a window that suddenly covers the screen with a maximise;
    // the main window's size handler must not take that as a request to switch again. The guard
    // stays up after EndDisplaySwitch until a pump at least kDisplaySwitchSettleMs later has drained
    // the queue, since the desktop's answer arrives with a later pump, not during the switch.
    void BeginDisplaySwitch();
    void EndDisplaySwitch();
    bool IsDisplaySwitching() const { return displaySwitching_; }
    static constexpr std::uint32_t kDisplaySwitchSettleMs = 500;

    plat::WindowHandle GetHandle() const { return handle_; }
    bool HasNativeWindow() const { return handle_ != plat::WindowHandle::None; }
    const WindowDesc& GetDesc() const { return desc_; }
    int GetShowState() const { return showState_; } // 0 normal, 1 minimised, 2 maximised
    bool IsActive() const { return active_; }
    bool HasMenu() const { return hasMenu_; }
    // The rectangle the native window had last; zeros, of no window, until one first opens.
    const plat::Rect& GetWindowRect() const { return windowRect_; }
    bool HasRecordedRect() const { return rectRecorded_; }
    int GetClientWidth() const { return clientWidth_; }
    int GetClientHeight() const { return clientHeight_; }
    Win32_Window* GetParent() const { return parent_; }
    const std::set<Win32_Window*>& GetChildren() const { return children_; }

    // Every constructed window, in address order.
    static const std::set<Win32_Window*>& Registry();

protected:
    // Built-in handling, run by the window procedure before the message map.
    void OnActivate(plat::WParam wParam);
    void OnSize(plat::WParam wParam);
    void OnGetMinMaxInfo(plat::MinMaxInfo& info);
    void OnNcDestroy();

private:
    static plat::LResult WindowProc(plat::WindowHandle window, std::uint32_t message, plat::WParam wParam,
                                    plat::LParam lParam);
    static std::set<Win32_Window*>& MutableRegistry();
    // The native window's own hide, destroy and class release, shared by Destroy and DestroyAllWindows.
    void DestroyNative();
    // Outer size for a client size with the window's present frame (style, menu, scroll bars).
    plat::Point WindowSizeFor(int clientWidth, int clientHeight) const;
    void SettleDisplaySwitch(std::uint32_t now);

    WindowDesc desc_;
    plat::WindowHandle handle_ = plat::WindowHandle::None;
    int showState_ = 0;
    bool active_ = false;
    bool hasMenu_ = false;
    plat::Rect windowRect_;
    bool rectRecorded_ = false;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
    std::set<Win32_Window*> children_;
    Win32_Window* parent_ = nullptr;
    MessageMap messageMap_;
    std::string registeredClass_; // the class this object registered and still holds; empty for none
    bool displaySwitching_ = false;
    bool displaySwitchEnded_ = false;
    std::uint32_t displaySwitchEndedAt_ = 0;
};

} // namespace QF
