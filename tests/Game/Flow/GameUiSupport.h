#pragma once
// What the tests of the pointer, text, radar and console widgets share: the whole program started
// in process on the headless back ends, with its menu manager, and logic steps in the game's order
// for the widgets (input, queued lines, the menus, the typed keys emptied). The pointer is put
// where a test wants it and the keyboard typed into as the devices deliver them.
#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Application/Window/Win32_Window.h"
#include "Game/Flow/GameMgr.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/ObjectBase.h"
#include "InProcessGame.h"
#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/Input/ScanCodes.h"
#include "Platform/System/Clock.h"
#include "Platform/Window/Window.h"
#include "Support/ConsoleLog.h"
#include "Support/PointerInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test
{

// A widget that does nothing of its own; it can be copied, so radar templates can be made of it.
class Plain : public VQ::UI::ObjectBase
{
public:
    explicit Plain(bool hitTestable = true) : ObjectBase(hitTestable) {}
    Plain(const Plain& other) : ObjectBase(other) {}
    ObjectBase* Clone() const override
    {
        auto* copy = new Plain(*this);
        CloneChildrenInto(*copy);
        return copy;
    }
    void Update(float) override {}
    void Render(float) override {}
    void Show() override { ShowChildren(); }
    void Hide() override {}
};

// A layout object: its type and its parameter lines.
inline std::string Object(const std::string& type, const std::string& lines, const std::string& children = "")
{
    return "<" + type + "\n" + lines + children + ">\n";
}

// A clock only the test moves, in whole milliseconds: what the blinking caret marks count.
class StillClock : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000000; }
    std::uint64_t PerformanceCounter() override { return now * 1000; }
    std::uint32_t Milliseconds() override { return static_cast<std::uint32_t>(now); }
    void Sleep(std::uint32_t ms) override { now += ms; }

    std::uint64_t now = 5000;
};

class GameUiTest : public InProcessGameTest
{
protected:
    static constexpr float kStep = 1.0f / 30.0f;
    static constexpr unsigned kRing = 512;

    // The console and the tooltip draw on layers 10 and 11.
    std::string Layers() const override
    {
        std::string layers;
        for (int i = 0; i < 12; ++i)
            layers += "ENUM_TAG(LAYER_" + std::to_string(i) + ")\n";
        return layers;
    }

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InProcessGameTest::SetUp());
        game_ = VQ::GameMgr::Instance();
        input_ = zr::InputMgr::Instance();
        commands_ = zr::CommandMgr::Instance();
        menus_ = VQ::UI::MenuMgr::AddRef();
        ASSERT_NE(game_, nullptr);
        ASSERT_NE(input_, nullptr);
        ASSERT_NE(menus_, nullptr);
        menus_->RegisterWidgetType("Plain", &VQ::UI::CreateWidget<Plain>);
        // The keyboard reads only for the window in front.
        plat::SetFocus(app_->GetMainWindow().GetHandle());
        QF::Win32_Window::PumpMessages();
        // The first read acquires the devices, and what came before it is lost.
        input_->Update();
        // The program owns the log, as it does when it runs: the test only keeps a longer ring.
        LogMgr::Instance()->SetHistorySize(kRing);
        TakeLog();
    }
    void TearDown() override
    {
        for (int button : {plat::kMouseLeft, plat::kMouseRight})
            plat::InjectMouseButton(button, false);
        VQ::UI::MenuMgr::Release();
        plat::SetClock(nullptr);
        InProcessGameTest::TearDown();
    }

    // The console lines logged since the last call.
    static std::vector<std::string> TakeLog() { return TakeConsoleLines(kRing); }
    void Run(const char* line) { commands_->ExecuteLine(QF::String(line)); }

    // One logic step as the game manager orders it for the widgets.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            input_->Update();
            input_->SnapshotState();
            commands_->Update(kStep);
            menus_->Update(kStep);
            input_->ClearQueue();
            input_->ClearMovement();
        }
    }

    void PointAt(float x, float y) { test::PointAt(*input_, x, y); }
    void Button(int button, bool down) { plat::InjectMouseButton(button, down); }
    static void Key(std::uint8_t code, bool down) { plat::InjectKey(code, down); }
    // A press and release between two steps.
    static void Tap(std::uint8_t code)
    {
        Key(code, true);
        Key(code, false);
    }
    // As typed on a US keyboard: capitals and the upper marks with the left shift.
    static void Type(const std::string& text)
    {
        for (char c : text)
        {
            bool shifted = false;
            const std::uint8_t code = CodeOf(c, &shifted);
            if (shifted)
                Key(plat::scan::LeftShift, true);
            Tap(code);
            if (shifted)
                Key(plat::scan::LeftShift, false);
        }
    }
    static std::uint8_t CodeOf(char c, bool* shifted)
    {
        static const std::string plain[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
        static const std::string upper[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "ZXCVBNM<>?"};
        static const std::uint8_t starts[] = {plat::scan::D1, plat::scan::Q, plat::scan::A, plat::scan::Z};
        *shifted = false;
        if (c == ' ')
            return plat::scan::Space;
        for (int row = 0; row < 4; ++row)
        {
            if (const auto at = plain[row].find(c); at != std::string::npos)
                return static_cast<std::uint8_t>(starts[row] + at);
            if (const auto at = upper[row].find(c); at != std::string::npos)
            {
                *shifted = true;
                return static_cast<std::uint8_t>(starts[row] + at);
            }
        }
        ADD_FAILURE() << "no key for " << c;
        return 0;
    }

    // A menu file of the default skin, loaded and made current; its root.
    VQ::UI::ObjectBase* ShowMenu(const std::string& name, const std::string& text,
                                 const std::string& scale = "(1, 1)")
    {
        Put("Resources/UI/Default/" + name + ".mnu", "<Header\nMenuScale = " + scale + "\n>\n" + text);
        Run(("UI_SetMenu " + name).c_str());
        return menus_->GetCurrentMenuRoot();
    }

    VQ::GameMgr* game_ = nullptr;
    zr::InputMgr* input_ = nullptr;
    zr::CommandMgr* commands_ = nullptr;
    VQ::UI::MenuMgr* menus_ = nullptr;
};

} // namespace test
