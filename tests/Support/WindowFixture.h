#pragma once
// What the tests of windows and of what hangs on them share: a recording window procedure, and a
// fixture that starts each test with no window, an empty record and nothing held down, and ends
// it with every window, the classes it registered and every injected key and button gone.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"

namespace test
{

struct Seen
{
    plat::WindowHandle window;
    std::uint32_t message;
    plat::WParam wParam;
    plat::LParam lParam;
    bool hadUserData; // whether the window's user data was set when the message arrived
};

// What the procedure does beyond recording.
struct Behaviour
{
    bool limitsOn = false;
    plat::Point minTrack;
    plat::Point maxTrack;
    bool quitOnNcDestroy = false;
    plat::LResult ncCreateResult = -2; // -2: as the default procedure
    plat::LResult createResult = 0;
};

inline std::vector<Seen>& Log()
{
    static std::vector<Seen> log;
    return log;
}

inline Behaviour& Behave()
{
    static Behaviour behaviour;
    return behaviour;
}

// Works as the game's window base does: the object arrives with the non-client create and is kept
// in the user data; without it, a message goes to the default procedure.
inline plat::LResult RecordingProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::kMsgNcCreate)
        plat::SetWindowUserData(w, reinterpret_cast<plat::CreateStruct*>(lp)->createParam);
    void* object = plat::GetWindowUserData(w);
    Log().push_back({w, m, wp, lp, object != nullptr});
    if (!object)
        return plat::DefWindowProc(w, m, wp, lp);
    Behaviour& b = Behave();
    switch (m)
    {
    case plat::kMsgNcCreate:
        return b.ncCreateResult == -2 ? plat::DefWindowProc(w, m, wp, lp) : b.ncCreateResult;
    case plat::kMsgCreate:
        return b.createResult;
    case plat::kMsgGetMinMaxInfo:
        if (b.limitsOn)
        {
            auto* info = reinterpret_cast<plat::MinMaxInfo*>(lp);
            info->minTrackSize = b.minTrack;
            info->maxTrackSize = b.maxTrack;
        }
        return 0;
    case plat::kMsgNcDestroy:
        if (b.quitOnNcDestroy)
            plat::PostQuitMessage(0);
        return 0;
    default:
        return plat::DefWindowProc(w, m, wp, lp);
    }
}

inline std::vector<std::uint32_t> MessagesOf(plat::WindowHandle w)
{
    std::vector<std::uint32_t> out;
    for (const Seen& s : Log())
        if (s.window == w)
            out.push_back(s.message);
    return out;
}

inline std::vector<Seen> Only(std::uint32_t message)
{
    std::vector<Seen> out;
    for (const Seen& s : Log())
        if (s.message == message)
            out.push_back(s);
    return out;
}

// Dispatches everything queued; false when the quit message came.
inline bool Pump()
{
    plat::Message msg;
    while (plat::PeekMessage(msg, plat::PeekMode::NoRemove))
    {
        if (plat::GetMessage(msg) <= 0)
            return false;
        plat::DispatchMessage(msg);
    }
    return true;
}

inline int g_object = 0; // stands in for the window object kept in the user data

inline plat::WindowHandle MakeWindow(const std::string& cls, std::uint32_t style, plat::Rect clientRect,
                                     bool hasMenu = false,
                                     plat::WindowHandle parent = plat::WindowHandle::None)
{
    plat::Rect r = clientRect;
    plat::AdjustWindowRect(r, style, hasMenu, 0);
    plat::CreateParams p;
    p.className = cls;
    p.title = "Glimra";
    p.style = style;
    p.x = r.left;
    p.y = r.top;
    p.width = r.Width();
    p.height = r.Height();
    p.parent = parent;
    p.createParam = &g_object;
    return plat::CreateWindow(p);
}

inline plat::LResult DefaultProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    return plat::DefWindowProc(w, m, wp, lp);
}

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::ShutdownWindowSystem();
        Log().clear();
        Behave() = {};
    }
    void TearDown() override
    {
        plat::ReleaseAllKeys();
        for (int b = 0; b < 8; ++b)
            plat::InjectMouseButton(b, false);
        plat::ShutdownWindowSystem();
        for (const std::string& name : classes_)
            plat::UnregisterWindowClass(name);
        classes_.clear();
    }

    // A class of this test's own, unregistered after it.
    void AddClass(const std::string& name, plat::WindowProc proc = &RecordingProc, plat::Menu menu = {})
    {
        ASSERT_TRUE(plat::RegisterWindowClass({name, 3, proc, std::move(menu)})) << name;
        classes_.push_back(name);
    }

    // A shown main window of 400 by 300 on `backend`, for devices to be bound to.
    void StartMainWindow(plat::VideoBackend backend, const std::string& className = "Glimra",
                         plat::WindowProc proc = &DefaultProc)
    {
        ASSERT_TRUE(plat::InitWindowSystem(backend));
        if (!plat::IsWindowClassRegistered(className))
        {
            ASSERT_NO_FATAL_FAILURE(AddClass(className, proc));
        }
        plat::CreateParams p;
        p.className = className;
        p.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible;
        p.width = 400;
        p.height = 300;
        window = plat::CreateWindow(p);
        ASSERT_NE(window, plat::WindowHandle::None);
        ASSERT_TRUE(plat::IsWindowActive(window)) << "a shown window starts active";
    }

    void LoseFocus() { plat::InjectSystemEvent({plat::SystemEvent::Kind::FocusLost, window}); }
    void GainFocus() { plat::InjectSystemEvent({plat::SystemEvent::Kind::FocusGained, window}); }

    plat::WindowHandle window = plat::WindowHandle::None;

private:
    std::vector<std::string> classes_;
};

// The main window on the headless back end for every test.
class MainWindowTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        StartMainWindow(plat::VideoBackend::Headless);
    }
};

} // namespace test
