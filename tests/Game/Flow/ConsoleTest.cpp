// The console the menu manager owns, inside the whole program: the grave key's open and close,
// typing without limits, the history of ten lines, completion, the debug lock on what is sent,
// the log lines and the caret mark it draws.
#include "Game/UI/Console.h"

#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Foundation/Log.h"
#include "GameUiSupport.h"

#include <gmock/gmock.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

using VQ::UI::Console;
namespace scan = plat::scan;

class ConsoleTest : public test::GameUiTest
{
protected:
    void SetUp() override
    {
        GameUiTest::SetUp();
        console_ = dynamic_cast<Console*>(menus_->GetConsole());
        ASSERT_NE(console_, nullptr);
    }
    // Grave down for a step, then up for another.
    void PressGrave()
    {
        Key(scan::Grave, true);
        Step();
        Key(scan::Grave, false);
        Step();
    }
    void Open()
    {
        PressGrave();
        ASSERT_TRUE(console_->IsOpen());
    }
    // Escape, and a step for the grave key to be seen up again after text mode.
    void Close()
    {
        Tap(scan::Escape);
        Step(2);
        ASSERT_FALSE(console_->IsOpen());
    }
    // Typed and sent, one step.
    void Enter(const std::string& line)
    {
        Type(line);
        Tap(scan::Return);
        Step();
    }
    // What the console drew on its layer this frame.
    std::vector<std::string> Drawn()
    {
        zr::TextMgr* texts = zr::TextMgr::Instance();
        menus_->Render(0.0f);
        std::vector<std::string> drawn;
        for (const zr::Text& text : texts->GetLayerTexts(Console::kLayer))
            drawn.push_back(text.text);
        texts->DrawAllLayers();
        return drawn;
    }

    Console* console_ = nullptr;
};

TEST_F(ConsoleTest, TheGraveKeyOpensOncePerPressAndTheInputOutlivesClosing)
{
    EXPECT_FALSE(console_->IsOpen());
    EXPECT_FALSE(console_->HasBackground());
    Key(scan::Grave, true);
    Step(3);
    EXPECT_TRUE(console_->IsOpen()) << "held, it opens once";
    EXPECT_TRUE(input_->IsTextMode());
    ASSERT_TRUE(console_->HasBackground());
    const zr::Quad& panel = *console_->GetBackgroundQuad().Get();
    EXPECT_EQ(panel.GetLayer(), Console::kLayer);
    EXPECT_EQ(panel.GetBorderMode(), zr::Quad::kBorderInside);
    EXPECT_EQ(panel.GetBottomRight().y, Console::kBackgroundHeight);
    EXPECT_EQ(panel.GetVertices()[0].colour, Console::kBackgroundTint);
    Key(scan::Grave, false);
    Step();
    EXPECT_TRUE(console_->IsOpen());

    Type("a,b.c-D");
    Step();
    EXPECT_EQ(console_->GetInput(), "a,b.c-D") << "no filter";
    PressGrave();
    EXPECT_FALSE(console_->IsOpen()) << "the second press closes";
    EXPECT_FALSE(input_->IsTextMode());
    EXPECT_FALSE(console_->HasBackground());
    EXPECT_TRUE(Drawn().empty()) << "closed, it draws nothing";

    PressGrave();
    EXPECT_TRUE(console_->IsOpen()) << "the third opens again";
    EXPECT_EQ(console_->GetInput(), "a,b.c-D");
    Tap(scan::Escape);
    Step();
    EXPECT_FALSE(console_->IsOpen());
}

TEST_F(ConsoleTest, UpAndDownWalkTheLastTenLinesNewestFirst)
{
    Open();
    Tap(scan::Up);
    Step();
    EXPECT_EQ(console_->GetInput(), "") << "a line never written is empty";
    for (int i = 0; i < 12; ++i)
        Tap(scan::Up);
    Step();
    EXPECT_EQ(console_->GetHistoryPosition(), 10) << "ten back at most";
    Tap(scan::Return);
    Step();
    for (const char* line : {"one", "two", "three"})
        Enter(line);
    struct Case
    {
        std::uint8_t key;
        const char* input;
        int position;
    } cases[] = {
        {scan::Up, "three", 1},
        {scan::Up, "two", 2},
        {scan::Down, "three", 1},
        {scan::Down, "three", 1},
    };
    for (const Case& c : cases)
    {
        Tap(c.key);
        Step();
        EXPECT_EQ(console_->GetInput(), c.input);
        EXPECT_EQ(console_->GetHistoryPosition(), c.position);
        EXPECT_EQ(console_->GetCaret(), static_cast<int>(console_->GetInput().size()));
    }

    // Eleven more lines: the oldest ones go, ten steps back is the oldest kept.
    Close();
    Open();
    for (int i = 0; i < 11; ++i)
        Enter("line" + std::to_string(i));
    for (int i = 0; i < 10; ++i)
        Tap(scan::Up);
    Step();
    EXPECT_EQ(console_->GetInput(), "line1");
}

TEST_F(ConsoleTest, TabStepsThroughTheCommandNamesOnlyWithTheLockOff)
{
    Open();
    Tap(scan::Tab);
    Step();
    EXPECT_EQ(console_->GetInput(), "") << "locked: no completion";

    Run("Tsk_Oprafe");
    const std::string first = commands_->CompleteCommandName(QF::String("A")).CStr();
    const std::string second = commands_->CompleteCommandName(QF::String((first + " ").c_str())).CStr();
    ASSERT_LT(first, second);
    Tap(scan::Tab);
    Step();
    EXPECT_EQ(console_->GetInput(), first + " ");
    Tap(scan::Tab);
    Step();
    EXPECT_EQ(console_->GetInput(), second + " ");
    EXPECT_EQ(console_->GetCaret(), static_cast<int>(second.size() + 1));

    // A partial name goes to the first name at or after it.
    Close();
    Open();
    for (int i = 0; i < 20; ++i)
        Tap(scan::Back);
    Step();
    Type("game_setnewvillageN");
    Tap(scan::Tab);
    Step();
    EXPECT_EQ(console_->GetInput(), "Game_SetNewVillageName ");
}

TEST_F(ConsoleTest, WhileLockedOnlyTheUnlockLineIsSentButEveryLineIsLoggedAndKept)
{
    Open();
    TakeLog();
    Enter("Help");
    EXPECT_THAT(TakeLog(), testing::ElementsAre(">Help"));
    EXPECT_EQ(commands_->GetPendingCount(), 0u);
    Step();
    EXPECT_THAT(TakeLog(), testing::IsEmpty()) << "Help never ran";
    Tap(scan::Up);
    Step();
    EXPECT_EQ(console_->GetInput(), "Help") << "kept in the history all the same";
    for (int i = 0; i < 4; ++i)
        Tap(scan::Back);
    Step();

    // The unlock line in any case goes through and runs in the next step.
    Enter("tsk_OPRAFE");
    EXPECT_TRUE(game_->IsDebugLocked());
    Step();
    EXPECT_FALSE(game_->IsDebugLocked());
    // Unlocked, Dbg_Lock is sent; locked again, a second one is refused.
    Enter("Dbg_Lock");
    Step();
    EXPECT_TRUE(game_->IsDebugLocked());
    Enter("Dbg_Lock");
    EXPECT_EQ(commands_->GetPendingCount(), 0u);

    // An empty line sends nothing and keeps nothing, but is logged.
    TakeLog();
    Tap(scan::Return);
    Step();
    EXPECT_THAT(TakeLog(), testing::ElementsAre(">"));
    Tap(scan::Up);
    Step();
    EXPECT_EQ(console_->GetInput(), "Dbg_Lock");
}

TEST_F(ConsoleTest, OpenItDrawsTheNineNewestEntriesNumberedAndTheInputWithItsCaretMark)
{
    test::StillClock clock;
    plat::SetClock(&clock);
    Open();
    for (int i = 0; i < 12; ++i)
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Loaded " << i;
    Type("Obj");
    Tap(scan::Left);
    Step();

    // The first frame starts the blink cycle; the next, a little later, shows no mark.
    clock.now += 2000;
    Drawn();
    clock.now += 100;
    std::vector<std::string> drawn = Drawn();
    ASSERT_EQ(drawn.size(), 10u) << "nine log lines and the input";
    const std::regex numbered(R"(\[\d{5}\] Loaded (\d+))");
    for (int line = 0; line < 9; ++line)
    {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(drawn[static_cast<std::size_t>(line)], m, numbered))
            << drawn[static_cast<std::size_t>(line)];
        EXPECT_EQ(m[1], std::to_string(11 - line)) << "line 0 the newest";
        EXPECT_FLOAT_EQ(console_->GetLogLine(line).y, 0.28f - static_cast<float>(line + 1) * 0.03f);
    }
    EXPECT_EQ(drawn.back(), "Obj");
    clock.now += 600;
    EXPECT_EQ(Drawn().back(), "Ob|j");
    EXPECT_EQ(console_->GetDisplay().font, zr::COURIER_NEW);

    // A new entry moves every line down by one.
    QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Loaded 12";
    drawn = Drawn();
    EXPECT_THAT(drawn[0], testing::EndsWith("Loaded 12"));
    EXPECT_THAT(drawn[8], testing::EndsWith("Loaded 4"));
}

} // namespace
