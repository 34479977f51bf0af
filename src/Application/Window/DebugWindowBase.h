#pragma once
// What every developer window offers the debug window manager, which lists, opens, closes and saves
// them through the one program-wide list of debug windows.
#include <string>

#include "Foundation/AutoList.h"
#include "Application/Window/Win32_Window.h"
#include "Platform/Window/Messages.h"

class DebugWindowBase : public TAutoList<DebugWindowBase>
{
public:
    ~DebugWindowBase() override;

    // Opens the native window; (client width, client height, x, y).
    virtual bool Create(int clientWidth, int clientHeight, int x, int y) = 0;
    virtual void SetTitle(QF::InstanceHandle instance, const char* title) = 0;
    // Closes the native window; the object stays and can open it again.
    virtual void Destroy() = 0;
    virtual int GetWindowWidth() const = 0;
    virtual int GetWindowHeight() const = 0;
    virtual int GetClientWidth() const = 0;
    virtual int GetClientHeight() const = 0;
    virtual int GetX() const = 0;
    virtual int GetY() const = 0;
    virtual std::string GetClassName() const = 0;
    virtual std::string GetTitle() const = 0;
    virtual plat::WindowHandle GetHwnd() const = 0; // None while closed
    // False until the window first opens: its placement getters give zeros that are nobody's.
    virtual bool WasOpened() const = 0;

protected:
    DebugWindowBase() = default;
};
