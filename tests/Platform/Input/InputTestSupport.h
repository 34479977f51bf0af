/*
 * Opens a window for input tests and puts the input state back afterwards. StartWindow brings up
 * the window system, registers the class once and checks that the new window is active. LoseFocus
 * and GainFocus then inject the events that a change of foreground window would send.
 */
#pragma once
// A main window for the input devices to be bound to.
#include <gtest/gtest.h>

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"

namespace inputtest
{

inline plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    return plat::DefWindowProc(w, m, wp, lp);
}

class InputTest : public ::testing::Test
{
protected:
    // The backend is a parameter so that a derived fixture can override SetUp and choose another
    // one.
    void StartWindow(plat::VideoBackend backend)
    {
        ASSERT_TRUE(plat::InitWindowSystem(backend));
        // The class may still be registered from an earlier test, so it is registered only when
        // absent.
        if (!plat::IsWindowClassRegistered("Glimra"))
        {
            ASSERT_TRUE(plat::RegisterWindowClass({"Glimra", 3, &Proc, {}}));
        }
        plat::CreateParams p;
        p.className = "Glimra";
        p.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible;
        p.width = 400;
        p.height = 300;
        window = plat::CreateWindow(p);
        ASSERT_NE(window, plat::WindowHandle::None);
        ASSERT_TRUE(plat::IsWindowActive(window)) << "a shown window starts active";
    }
    void SetUp() override { StartWindow(plat::VideoBackend::Headless); }
    void TearDown() override
    {
        // Lets go of keys and buttons a test left down, while the window system is still running,
        // so they don't carry over into the next test.
        plat::ReleaseAllKeys();
        for (int b = 0; b < 8; ++b)
            plat::InjectMouseButton(b, false);
        plat::ShutdownWindowSystem();
    }

    void LoseFocus() { plat::InjectSystemEvent({plat::SystemEvent::Kind::FocusLost, window}); }
    void GainFocus() { plat::InjectSystemEvent({plat::SystemEvent::Kind::FocusGained, window}); }

    plat::WindowHandle window = plat::WindowHandle::None;
};

} // namespace inputtest
