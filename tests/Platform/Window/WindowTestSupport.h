#pragma once
// A recording window procedure shared by the window tests.
#include <string>
#include <vector>

#include "Platform/Window/Window.h"

namespace wintest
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

} // namespace wintest
