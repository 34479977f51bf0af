#pragma once
// A debug window on the window base: a class name and a title that also name its section in the
// debug window settings, a close box that records the window as closed, and its placement.
#include <string>

#include "Application/Window/DebugWindowBase.h"
#include "Application/Window/Win32_Window.h"

class Win32DebugWindow : public DebugWindowBase, public QF::Win32_Window
{
public:
    Win32DebugWindow();
    ~Win32DebugWindow() override;

    // Always true: a window whose native window cannot be made (its class name is taken by another
    // open window) simply stays closed.
    bool Create(int clientWidth, int clientHeight, int x, int y) override;
    // Class name "MyClassName": plain debug windows share it, so only one of them is open at a time.
    void SetTitle(QF::InstanceHandle instance, const char* title) override;
    // Records the window as closed with its placement, then closes the native window.
    void Destroy() override;
    int GetWindowWidth() const override;
    int GetWindowHeight() const override;
    int GetClientWidth() const override;
    int GetClientHeight() const override;
    int GetX() const override;
    int GetY() const override;
    std::string GetClassName() const override;
    std::string GetTitle() const override;
    plat::WindowHandle GetHwnd() const override;
    bool WasOpened() const override;
    // Runs on the close box before Destroy; editor windows ask to save here.
    virtual void BeforeClose();

    // Where Destroy records the placement: the debug window manager enters its SaveWindowSettings
    // here (window, write the open state, closing). Kept as a hook so this layer does not depend on
    // the manager; nullptr records nothing.
    using SaveSettingsHook = void (*)(DebugWindowBase* window, bool writeOpenState, bool closing);
    static void SetSaveSettingsHook(SaveSettingsHook hook);
    static SaveSettingsHook GetSaveSettingsHook();

    QF::InstanceHandle GetInstance() const { return instance_; }

protected:
    // The creation record of a debug window: sizing frame, no limits, no menu, shown at once.
    void FillWindowDesc(QF::Win32_Window::WindowDesc& desc, int clientWidth, int clientHeight, int x,
                        int y) const;

    std::string className_;
    std::string title_;
    QF::InstanceHandle instance_ = nullptr;

private:
    static plat::LResult OnClose(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
};
