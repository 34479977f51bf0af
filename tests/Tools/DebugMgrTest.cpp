// The debug manager's console switches, the quad-tree level command, the date log and the
// overlay text blocks.
#include "Tools/DebugMgr.h"

#include "Application/CommandMgr.h"
#include "Foundation/LogMgr.h"

#include "Support/CommaLocale.h"
#include "Support/TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <optional>

namespace
{

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the debug manager's console commands and its direct calls, then compares the switches and
// the captured log with what is expected. The fixture starts the log first, then the command
// manager, then the debug manager, and takes them down in the opposite order. A single table of
// names and member pointers drives the switch tests, so command names, field access and expected
// values share one index. Reading the log also empties it, so a check sees just what was logged
// since the last read. The overlay tests call static formatters and need no fixture.
const char kBoolReply[] = "This command required either 'true' or 'false' as a parameter.";

// A copy of test::LoggedLine that can be compared, which ElementsAre and EXPECT_EQ need; the
// original has no operator==.
struct Logged
{
    int channel;
    int level;
    std::string text;
    bool operator==(const Logged&) const = default;
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages, where an
// entry would otherwise appear as raw bytes.
std::ostream& operator<<(std::ostream& out, const Logged& l)
{
    return out << "{" << l.channel << ", " << l.level << ", \"" << l.text << "\"}";
}

// The entry expected for a command's reply. Comparing with it checks channel and level as well as
// the text.
Logged Console(const std::string& text)
{
    return {QF::kLogConsole, QF::kLogCommand, text};
}

// Ties the name used in a command to the field it drives: "FireText" gives Dbg_ToggleFireText and
// Dbg_SetFireText, and the member pointer reads or writes the same switch on any manager.
struct SwitchCase
{
    const char* name;
    bool VQ::DebugMgr::*field;
};

// Position i here is also position i in the vectors from Switches() and in the expected vectors. A
// row added here is picked up by the switch tests without further edits.
const SwitchCase kSwitches[] = {
    {"BoundingBoxes", &VQ::DebugMgr::BoundingBoxes}, {"EnergySystemText", &VQ::DebugMgr::EnergySystemText},
    {"FireText", &VQ::DebugMgr::FireText},           {"MemoryText", &VQ::DebugMgr::MemoryText},
    {"PathingText", &VQ::DebugMgr::PathingText},     {"PhysicsText", &VQ::DebugMgr::PhysicsText},
    {"TaskText", &VQ::DebugMgr::TaskText},           {"WeatherText", &VQ::DebugMgr::WeatherText},
    {"ActionLogging", &VQ::DebugMgr::ActionLogging}, {"DateLogging", &VQ::DebugMgr::DateLogging},
    {"RewardLogging", &VQ::DebugMgr::RewardLogging},
};

class DebugMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The log comes up before either manager, so that whatever they log while starting has
        // somewhere to go.
        log_.emplace(kRing);
        commands_ = zr::CommandMgr::AddRef();
        ASSERT_NE(commands_, nullptr);
        dbg_ = VQ::DebugMgr::AddRef();
        ASSERT_NE(dbg_, nullptr);
        // Drops the start-up entries, so that a test which expects an empty log is not upset by
        // them.
        TakeLog();
    }

    // Gives back one reference to each manager, so a test that releases the debug manager itself
    // must take a new reference before it ends. The log goes last because the managers may still
    // log while they shut down.
    void TearDown() override
    {
        VQ::DebugMgr::Release();
        zr::CommandMgr::Release();
        log_.reset();
    }

    // Entries logged since the last call, oldest first.
    std::vector<Logged> TakeLog()
    {
        std::vector<Logged> entries;
        for (const test::LoggedLine& line : log_->TakeEntries())
            entries.push_back({line.channel, line.level, line.text});
        return entries;
    }

    // Takes the whole route of a typed line: the command manager splits it, looks up the name and
    // calls the handler.
    void Run(const std::string& line) { commands_->ExecuteLine(QF::String(line.c_str())); }

    // Skips the line parser and hands over the arguments exactly as given, which lets a test pass
    // an empty string or one with a trailing space. A failed assertion here returns from this
    // helper alone, not from the calling test.
    void Call(const char* command, const std::vector<std::string>& args)
    {
        zr::CommandMgr::CommandHandler handler = commands_->FindHandler(command);
        ASSERT_NE(handler, nullptr) << command;
        zr::CommandMgr::ArgumentList list;
        for (const std::string& a : args)
            list.emplace_back(a.c_str());
        handler(list);
    }

    // The present values in the order of kSwitches. Comparing the whole vector also shows when a
    // command has touched a neighbouring switch.
    std::vector<bool> Switches() const
    {
        std::vector<bool> values;
        for (const SwitchCase& s : kSwitches)
            values.push_back(dbg_->*s.field);
        return values;
    }

    // Entries beyond this number push out the oldest, so a test must read the log before that many
    // have gathered.
    static constexpr unsigned kRing = 256;
    zr::CommandMgr* commands_ = nullptr;
    // Optional so that it starts and stops at chosen points in SetUp and TearDown rather than with
    // the fixture object.
    std::optional<test::TestLog> log_;
    VQ::DebugMgr* dbg_ = nullptr;
};

TEST_F(DebugMgrTest, EverySwitchStartsOffAndEveryCommandIsRegistered)
{
    EXPECT_EQ(Switches(), std::vector<bool>(std::size(kSwitches), false));
    // Checked apart from the loop because this command has no switch in the table.
    EXPECT_NE(commands_->FindHandler("Dbg_DrawQuadTreeLevel"), nullptr);
    for (const SwitchCase& s : kSwitches)
    {
        EXPECT_NE(commands_->FindHandler("Dbg_Toggle" + std::string(s.name)), nullptr) << s.name;
        EXPECT_NE(commands_->FindHandler("Dbg_Set" + std::string(s.name)), nullptr) << s.name;
    }
}

TEST_F(DebugMgrTest, ToggleInvertsOnlyItsOwnSwitchAndIgnoresArguments)
{
    for (std::size_t i = 0; i < std::size(kSwitches); ++i)
    {
        const std::string toggle = std::string("Dbg_Toggle") + kSwitches[i].name;
        // Starts from all off in each round, which holds because the second toggle below has put
        // the previous switch back.
        std::vector<bool> expected(std::size(kSwitches), false);

        Run(toggle);
        expected[i] = true;
        EXPECT_EQ(Switches(), expected) << toggle;

        // The second call proves two things at once: the switch goes back to off, and the extra
        // words have no effect.
        Run(toggle + " whatever 17");
        expected[i] = false;
        EXPECT_EQ(Switches(), expected) << toggle << " with arguments";
    }
    // Read once after the loop, so a single entry from any of the toggles would fail here.
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(DebugMgrTest, SetTakesExactlyOneBooleanComparedWhole)
{
    struct ValueCase
    {
        std::vector<std::string> args;
        int result; // 1 on, 0 off, -1 rejected
    };
    // The accepted spellings are lower case, capitalised and upper case, so "tRuE" is refused.
    // "10" and "true " begin like accepted values and are refused as well. Two arguments fail even
    // if both are "true".
    const ValueCase kValues[] = {
        {{"1"}, 1},      {{"true"}, 1},          {{"True"}, 1},  {{"TRUE"}, 1}, {{"0"}, 0},
        {{"false"}, 0},  {{"False"}, 0},         {{"FALSE"}, 0}, {{"yes"}, -1}, {{"tRuE"}, -1},
        {{"true "}, -1}, {{"10"}, -1},           {{""}, -1},     {{}, -1},      {{"true", "false"}, -1},
        {{"on"}, -1},    {{"true", "true"}, -1},
    };
    for (std::size_t i = 0; i < std::size(kSwitches); ++i)
    {
        const std::string set = std::string("Dbg_Set") + kSwitches[i].name;
        // Both starting values are needed. They show that a refused argument leaves the switch
        // alone and that an accepted one sets it rather than inverting it.
        for (bool start : {false, true})
            for (const ValueCase& v : kValues)
            {
                dbg_->*kSwitches[i].field = start;
                Call(set.c_str(), v.args);
                std::vector<bool> expected(std::size(kSwitches), false);
                // With start true, "yes" expects true because nothing changes, while "0" expects
                // false. With start false, "1" expects true.
                expected[i] = v.result < 0 ? start : v.result == 1;
                // The check for an empty list comes first because front() needs an element. The
                // count in the message tells an empty argument from no argument.
                const std::string where = set + " [" + (v.args.empty() ? "" : v.args.front()) + "] (" +
                                          std::to_string(v.args.size()) + " args)";
                EXPECT_EQ(Switches(), expected) << where;
                // Both branches read the log, so nothing is carried into the next case.
                if (v.result < 0)
                    EXPECT_THAT(TakeLog(), ElementsAre(Console(kBoolReply))) << where;
                else
                    EXPECT_THAT(TakeLog(), IsEmpty()) << where;
                // Puts the switch back to off, since the expected vector for the next one assumes
                // the others are off.
                dbg_->*kSwitches[i].field = false;
            }
    }
}

TEST_F(DebugMgrTest, CommandNamesIgnoreCaseAndUnknownNamesChangeNothing)
{
    Run("dbg_togglefiretext");
    Run("DBG_SETTASKTEXT 1");
    EXPECT_TRUE(dbg_->FireText);
    EXPECT_TRUE(dbg_->TaskText);
    // Clears both switches so that the loop below can expect all off after each line.
    dbg_->FireText = dbg_->TaskText = false;
    TakeLog();

    // Near misses: a bare prefix, an unknown name, a missing final letter, a letter or digit too
    // many, and a space inside the name.
    for (const char* line : {"Dbg_Toggle", "Dbg_Set true", "Dbg_ToggleNothing", "Dbg_SetBoundingBox true",
                             "Dbg_ToggleBoundingBoxesX", "Dbg_Toggle BoundingBoxes", "Dbg_SetBoundingBoxes1"})
    {
        Run(line);
        EXPECT_EQ(Switches(), std::vector<bool>(std::size(kSwitches), false)) << line;
    }
    // Unknown names may log something of their own. What must not appear is the boolean reply,
    // which would mean that a set handler had been reached.
    for (const Logged& l : TakeLog())
        EXPECT_NE(l.text, kBoolReply);
}

TEST_F(DebugMgrTest, CommandsRunAfterReleaseDoNothing)
{
    // The handlers stay registered after the manager is gone, so they have to cope with there
    // being none.
    VQ::DebugMgr::Release();
    dbg_ = nullptr;
    Run("Dbg_ToggleBoundingBoxes");
    Run("Dbg_SetWeatherText true");
    Run("Dbg_SetWeatherText maybe");
    // One reply for three lines: "maybe" is refused even without a manager, while the valid toggle
    // and set pass silently.
    EXPECT_THAT(TakeLog(), ElementsAre(Console(kBoolReply)));
    // Gives TearDown a reference to release. The new manager has both switches off, so the earlier
    // commands left nothing behind.
    dbg_ = VQ::DebugMgr::AddRef();
    EXPECT_FALSE(dbg_->BoundingBoxes);
    EXPECT_FALSE(dbg_->WeatherText);
}

TEST_F(DebugMgrTest, QuadTreeLevelWithoutAnEnvironmentChangesNothing)
{
    Run("Dbg_DrawQuadTreeLevel 3");
    Run("Dbg_DrawQuadTreeLevel");
    // The reply is the same with and without an argument, so the environment is checked before the
    // arguments are considered.
    EXPECT_THAT(TakeLog(), ElementsAre(Console("There is no active environment object!"),
                                       Console("There is no active environment object!")));
}

TEST_F(DebugMgrTest, QuadTreeLevelArguments)
{
    // start is the level before the call, deepest the limit, and level the value expected
    // afterwards; -1 stands for no output.
    struct LevelCase
    {
        std::vector<std::string> args;
        int start;
        int deepest;
        int level;
        const char* reply;
    };
    // Exactly one argument changes the level; none or two merely report it. The leading integer
    // counts, so "  5x" gives 5, "2.7" gives 2 and "abc" gives 0. The level is limited to deepest
    // but the reply shows the number before that limit: "99" stores 6 and reports 99. A number too
    // large for an int is reported as 2147483647. Negative numbers turn the output off, and so
    // does "off" in any case, even as the end of "turnOfF".
    const LevelCase kCases[] = {
        {{}, -1, 6, -1, "QuadTree output is off"},
        {{}, 3, 6, 3, "QuadTree output level is 3"},
        {{"2", "4"}, 0, 6, 0, "QuadTree output level is 0"},
        {{"2", "4"}, -1, 6, -1, "QuadTree output is off"},
        {{"3"}, -1, 6, 3, "QuadTree output level set to 3"},
        {{"6"}, -1, 6, 6, "QuadTree output level set to 6"},
        {{"99"}, -1, 6, 6, "QuadTree output level set to 99"},
        {{"0"}, 4, 6, 0, "QuadTree output level set to 0"},
        {{"abc"}, 4, 6, 0, "QuadTree output level set to 0"},
        {{"  5x"}, -1, 6, 5, "QuadTree output level set to 5"},
        {{"2.7"}, -1, 6, 2, "QuadTree output level set to 2"},
        {{"99999999999999"}, -1, 6, 6, "QuadTree output level set to 2147483647"},
        {{"off"}, 3, 6, -1, "QuadTree output is off"},
        {{"OFF"}, 3, 6, -1, "QuadTree output is off"},
        {{"turnOfF"}, 3, 6, -1, "QuadTree output is off"},
        {{"-3"}, 3, 6, -1, "QuadTree output is off"},
        {{"-99999999999999"}, 3, 6, -1, "QuadTree output is off"},
    };
    for (const LevelCase& c : kCases)
    {
        zr::CommandMgr::ArgumentList args;
        for (const std::string& a : c.args)
            args.emplace_back(a.c_str());
        int level = c.start;
        // The level goes in and comes back through the same reference, so the rules can be tested
        // without an environment.
        VQ::DebugMgr::ApplyQuadTreeLevel(args, level, c.deepest);
        const std::string where =
            (c.args.empty() ? std::string("(none)") : c.args.front()) + " from " + std::to_string(c.start);
        EXPECT_EQ(level, c.level) << where;
        EXPECT_THAT(TakeLog(), ElementsAre(Console(c.reply))) << where;
    }
}

TEST_F(DebugMgrTest, DateIsLoggedOncePerChangeAndOnlyWhileSwitchedOn)
{
    // Month, day, year, without leading zeros.
    const Logged feb1{QF::kLogObject, QF::kLogInfo, "Date: 2/1/2005"};

    dbg_->CheckDate(2005, 1, 31); // first sight of a village: a change, but logging is off
    dbg_->DateLogging = true;
    dbg_->CheckDate(2005, 1, 31);
    dbg_->CheckDate(2005, 1, 31);
    EXPECT_THAT(TakeLog(), IsEmpty());

    dbg_->CheckDate(2005, 2, 1);
    dbg_->CheckDate(2005, 2, 1);
    dbg_->CheckDate(2005, 2, 1);
    // Three calls with the same new date give one entry.
    EXPECT_THAT(TakeLog(), ElementsAre(feb1));

    dbg_->DateLogging = false;
    dbg_->CheckDate(2005, 3, 14); // stored although not logged
    dbg_->DateLogging = true;
    dbg_->CheckDate(2005, 3, 14);
    // The month and day match the stored date and only the year differs, which must still count as
    // a change.
    dbg_->CheckDate(2006, 3, 14);
    EXPECT_THAT(TakeLog(), ElementsAre(Logged{QF::kLogObject, QF::kLogInfo, "Date: 3/14/2006"}));

    dbg_->Update(); // no village yet
    EXPECT_THAT(TakeLog(), IsEmpty());
}

TEST_F(DebugMgrTest, FirstDateOfZeroIsNoChange)
{
    dbg_->DateLogging = true;
    // Equals the date a new manager starts with, so even with logging on there is nothing to
    // report. The next call shows that logging does work.
    dbg_->CheckDate(0, 0, 0);
    EXPECT_THAT(TakeLog(), IsEmpty());
    dbg_->CheckDate(1, 1, 1);
    EXPECT_THAT(TakeLog(), ElementsAre(Logged{QF::kLogObject, QF::kLogInfo, "Date: 1/1/1"}));
}

TEST(DebugMgrOverlay, BlocksFormatTheirValuesAndSitAtTheirCorners)
{
    using Text = VQ::DebugMgr::OverlayText;
    using VQ::DebugMgr;
    // These values, like the others formatted in this test, have exact binary forms, so the four
    // decimals cannot vary through rounding.
    const float pos[3] = {12.5f, -3.25f, 0.0f};
    const float vel[3] = {0.5f, 0.0f, -1.0f};
    // Padded on the left to eleven characters so that the colons line up in the block; the
    // formatter prints the names as they are.
    std::array<const char*, DebugMgr::kTaskCount> names = {
        "    GO_HOME", "        SIT", "      SLEEP", "       DROP", "  BURN_WOOD",
        "   EAT_FOOD", "DRINK_WATER", " STORE_WOOD", " STORE_FOOD", "STORE_WATER",
        "     GOSSIP", "MAKE_FRIEND", " MAKE_ENEMY", "       LOVE"};
    std::array<float, DebugMgr::kTaskCount> desires{};
    // Just entries 1 and 5 differ from -1. In the text a value that is not negative has a space
    // where the minus sign would be, as in "SIT:  0.5000".
    desires.fill(-1.0f);
    desires[1] = 0.5f;
    desires[5] = 12.25f;
    const std::array<Text, 2> task = DebugMgr::TaskBlocks("   EAT_FOOD", names, desires);

    struct BlockCase
    {
        const char* what;
        Text block;
        std::string text;
        float x;
        float y;
        std::uint32_t colour;
    };
    // Wind speed is padded with a zero, 3.5 becoming "03.5000", and temperature carries its sign,
    // 2.5 becoming "+2.5000". Wall trace states other than 0 and 1 read INVALID. The heap size is
    // in bytes: 40 * 1024 * 1024 is 41943040.
    const BlockCase kCases[] = {
        {"weather", DebugMgr::WeatherBlock(3.5f, 1.25f, -2.5f, 0.5f, 0.125f),
         "windSpeed: 03.5000  windDir: 1.2500\ntemperature: -2.5000  cloudCover: 0.5000\nsnowfall: 0.1250",
         0.125f, 0.825f, 0xFF000000u},
        {"warm weather", DebugMgr::WeatherBlock(0.0f, 0.0f, 2.5f, 0.0f, 0.0f),
         "windSpeed: 00.0000  windDir: 0.0000\ntemperature: +2.5000  cloudCover: 0.0000\nsnowfall: 0.0000",
         0.125f, 0.825f, 0xFF000000u},
        {"wall trace CW", DebugMgr::WallTraceBlock(0), "wall trace state: CW\n", 0.125f, 0.8f, 0xFF000000u},
        {"wall trace CCW", DebugMgr::WallTraceBlock(1), "wall trace state: CCW\n", 0.125f, 0.8f, 0xFF000000u},
        {"wall trace invalid", DebugMgr::WallTraceBlock(2), "wall trace state: INVALID\n", 0.125f, 0.8f,
         0xFF000000u},
        {"wall trace out of range", DebugMgr::WallTraceBlock(7), "wall trace state: INVALID\n", 0.125f, 0.8f,
         0xFF000000u},
        {"energy", DebugMgr::EnergyBlock(-5.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.125f),
         "perceivedTemp: -5.0000\nneeds.food: 0.2500  needs.water: 0.5000  needs.shelter: 0.7500\n"
         "energy.mind: 1.0000  energy.body: 0.1250",
         0.125f, 0.9f, 0xFF000000u},
        {"physics", DebugMgr::PhysicsBlock(pos, vel),
         "curPos: (12.5000, -3.2500, 0.0000)\navgVel: (0.5000, 0.0000, -1.0000)\n", 0.125f, 0.75f,
         0xFF000000u},
        {"fire", DebugMgr::FireBlock(0.75f), "fire: 0.7500\n", 0.125f, 0.7f, 0xFF000000u},
        {"task chosen", task[0], "Cur Task =    EAT_FOOD", 0.6f, 0.5f, 0xFF785050u},
        {"task desires", task[1],
         "    GO_HOME: -1.0000\n        SIT:  0.5000\n      SLEEP: -1.0000\n       DROP: -1.0000\n"
         "  BURN_WOOD: -1.0000\n   EAT_FOOD:  12.2500\nDRINK_WATER: -1.0000\n STORE_WOOD: -1.0000\n"
         " STORE_FOOD: -1.0000\nSTORE_WATER: -1.0000\n     GOSSIP: -1.0000\nMAKE_FRIEND: -1.0000\n"
         " MAKE_ENEMY: -1.0000\n       LOVE: -1.0000\n",
         0.65f, 0.55f, 0xFF785050u},
        {"memory", DebugMgr::MemoryBlock(40u * 1024u * 1024u), "     Heap Size: 41943040\n", 0.5f, 0.0f,
         0xFF000000u},
    };
    for (const BlockCase& c : kCases)
    {
        EXPECT_EQ(c.block.text, c.text) << c.what;
        // Positions such as 0.825 have no exact float form, so they are compared with a small
        // tolerance; text and colour must match exactly.
        EXPECT_FLOAT_EQ(c.block.x, c.x) << c.what;
        EXPECT_FLOAT_EQ(c.block.y, c.y) << c.what;
        EXPECT_EQ(c.block.colour, c.colour) << c.what;
    }
}

TEST(DebugMgrOverlay, BlocksUseAPointWhateverTheLocale)
{
    const locale_t comma = test::CommaLocale();
    if (comma == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no locale with a decimal comma installed";
    // uselocale changes the calling thread alone. The old locale is put back before the comma
    // locale is freed, because a locale still in use must not be freed, and before the check, so a
    // failure cannot leave it set.
    const locale_t old = uselocale(comma);
    const std::string text = VQ::DebugMgr::FireBlock(0.75f).text;
    uselocale(old);
    freelocale(comma);
    EXPECT_EQ(text, "fire: 0.7500\n");
}

TEST_F(DebugMgrTest, NoBlockWithoutItsSourceOrItsSwitch)
{
    // Everything is off here; the second call has everything on but no source, so either lack
    // alone is enough to leave the list empty.
    EXPECT_THAT(dbg_->BuildOverlayTexts(), IsEmpty());
    for (const SwitchCase& s : kSwitches)
        dbg_->*s.field = true;
    // Neither a village, a viewed villager nor the memory pool exists in this fixture.
    EXPECT_THAT(dbg_->BuildOverlayTexts(), IsEmpty());
    // Nothing is compared: the call must simply return with every switch on and nothing to draw.
    dbg_->Draw();
}

} // namespace
