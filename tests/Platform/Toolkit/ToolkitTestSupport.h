/*
 * Runs tool windows and controls without a desktop and keeps every message they get. Fixture
 * installs a FakeToolkit and registers the classes with Proc, which writes to Log() and then
 * answers or passes the message on. The log and the notify answer are shared by the whole program,
 * so each Fixture resets them.
 */
#pragma once
// A tool window with controls on the fake toolkit, and a parent that records what its children
// tell it.
#include <memory>
#include <vector>

#include "Platform/Toolkit/FakeToolkit.h"
#include "Platform/Window/Window.h"

namespace tktest
{

// Proc fills this by position, so the order of the members counts.
struct Heard
{
    plat::WindowHandle window;
    std::uint32_t message;
    plat::WParam wParam;
    plat::LParam lParam;
};

inline std::vector<Heard>& Log()
{
    static std::vector<Heard> log;
    return log;
}

// Answers kMsgNotify with this (0 lets a filtered key through).
inline plat::LResult& NotifyAnswer()
{
    static plat::LResult answer = 0;
    return answer;
}

// Logs before handling, so messages sent from within the default procedure come after the one that
// caused them.
inline plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    Log().push_back({w, m, wp, lp});
    if (m == plat::kMsgNotify)
        return NotifyAnswer();
    return plat::DefWindowProc(w, m, wp, lp);
}

class Fixture
{
public:
    Fixture()
    {
        // Windows left from before must go before the toolkit is exchanged.
        plat::ShutdownWindowSystem();
        auto fake = std::make_unique<plat::FakeToolkit>();
        // Taken before the move, which leaves fake empty.
        toolkit = fake.get();
        plat::InstallToolkit(std::move(fake));
        for (const char* cls : {"tk.window", plat::kListBoxClass, plat::kButtonClass, plat::kRichEditClass})
            if (!plat::IsWindowClassRegistered(cls))
                plat::RegisterWindowClass({cls, 0, &Proc, {}});
        // The first top-level window is the game's main window, which the toolkit leaves alone.
        main = Window(0, 0, 640, 480);
        // Creating the main window was logged too; tests start with an empty log.
        Log().clear();
        NotifyAnswer() = 0;
    }
    ~Fixture()
    {
        // Windows go first, while the toolkit that shows them still exists.
        plat::ShutdownWindowSystem();
        plat::StopToolkit();
    }

    plat::WindowHandle Window(int x = 100, int y = 100, int w = 300, int h = 200)
    {
        plat::CreateParams p;
        p.className = "tk.window";
        p.title = "Tool";
        p.style = plat::kWsOverlappedWindow | plat::kWsVisible;
        p.x = x;
        p.y = y;
        p.width = w;
        p.height = h;
        return plat::CreateWindow(p);
    }

    plat::WindowHandle Child(plat::WindowHandle parent, const char* cls, std::uint32_t style, int id,
                             const char* title = "")
    {
        plat::CreateParams p;
        p.className = cls;
        p.title = title;
        p.style = plat::kWsChild | plat::kWsVisible | style;
        p.width = 50;
        p.height = 20;
        p.parent = parent;
        p.childId = id;
        return plat::CreateWindow(p);
    }

    // Not owned: valid until the toolkit is stopped or replaced.
    plat::FakeToolkit* toolkit = nullptr;
    plat::WindowHandle main = plat::WindowHandle::None;
};

} // namespace tktest
