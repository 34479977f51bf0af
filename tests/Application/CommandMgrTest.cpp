/*
 * Runs console lines, queued lines and script files through the command manager and checks three
 * results: what it logs, what handlers receive and how many lines stay pending. ExecuteLine acts
 * at once, while QueueCommand and the lines of an executed script wait in one queue that Update
 * works through, which the tests call through Step. Handlers leave their arguments in the global
 * g_recorded, and TakeLog empties the captured console, so each check covers what happened since
 * the last one. SetUp takes a reference to the manager and TearDown gives it back, which keeps
 * queue and wait time from leaking into the next test.
 */
#include "Application/CommandMgr.h"

#include "Foundation/LogMgr.h"

#include "Support/CommaLocale.h"
#include "Support/ConsoleLog.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Compared character for character with the log, so the spelling here has to stay equal to what
// the manager writes.
const char kSemicolon[] = "Multiple commands seperated by ;'s are not supported at this time.";

// One inner vector for each handler call, in call order. It is global because handlers are plain
// function pointers and cannot carry a pointer to the fixture.
std::vector<std::vector<std::string>> g_recorded;

void Record(const zr::CommandMgr::ArgumentList& args)
{
    std::vector<std::string> call;
    // Pointer and length are both passed, so the copy does not depend on where a terminator
    // stands.
    for (const QF::String& a : args)
        call.emplace_back(a.CStr(), a.GetLength());
    g_recorded.push_back(call);
}

void Other(const zr::CommandMgr::ArgumentList&)
{
    // The marker tells a call of this handler from a call of Record without arguments, which would
    // leave an empty vector.
    g_recorded.push_back({"other"});
}

class CommandMgrTest : public ::testing::Test
{
protected:
    // The log is in place before the manager is acquired, so it can catch messages from its start
    // as well. A null manager ends SetUp with a fatal failure, and GoogleTest then skips the test
    // body.
    void SetUp() override
    {
        g_recorded.clear();
        log_.emplace(kRing);
        mgr_ = zr::CommandMgr::AddRef();
        ASSERT_NE(mgr_, nullptr);
        mgr_->RegisterCommand("Rec", &Record);
    }

    // Takes things down in reverse: the manager goes while the log still exists. A test that calls
    // Release itself must call AddRef again, or this Release has no partner.
    void TearDown() override
    {
        zr::CommandMgr::Release();
        log_.reset();
    }

    // The console entries logged since the last call, oldest first.
    std::vector<std::string> TakeLog() { return log_->TakeConsole(); }

    // Binary mode puts "\r\n" and "\n" on disk exactly as given. An existing file is replaced, and
    // the stream closes on return, so an Exec right after it sees the whole content.
    void WriteFile(const std::string& name, const std::string& content)
    {
        std::ofstream out(dir_ / name, std::ios::binary);
        out << content;
    }

    // Sends several equal updates instead of one long one, so a test can look at a wait just
    // before and just after it runs out.
    void Step(float seconds, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            mgr_->Update(seconds);
    }

    static constexpr unsigned kRing = 512;
    // Optional so that SetUp and TearDown decide when the log starts and ends relative to the
    // manager.
    std::optional<test::TestLog> log_;
    zr::CommandMgr* mgr_ = nullptr;
    // Must be declared before dir_, whose initializer reads its path. The folder is also the
    // working directory, so the relative names in Exec lines find the files that WriteFile
    // creates.
    test::TempDir folder_{"cmd", test::TempDir::kEnter};
    fs::path dir_ = folder_.Path();
};

// One line and what ExecuteLine must do with it. An unset recordedArgs means that Record must not
// run; a set but empty one means that it runs with no arguments, as for "Rec".
struct LineCase
{
    const char* line;
    std::optional<std::vector<std::string>> recordedArgs; // set when "Rec" must be called
    std::vector<std::string> logged;
    // False when the line holds no command name. An unknown command or a usage error still gives
    // true.
    bool result;
};

TEST_F(CommandMgrTest, LinesAreTokenizedAndDispatched)
{
    const std::string three = "Could not parse command \"   \"";
    // Blanks, line breaks and ';' separate tokens, and empty tokens vanish: "Rec;a;;b" gives a and
    // b. A quote that opens a token keeps blanks and ';' inside it, yet the ';' notice is still
    // logged. A quote inside a token is plain text, and a line break ends an unclosed one: "x\ny
    // gives x and y. An empty line fails silently, while one of blanks alone logs a parse error.
    const std::vector<LineCase> cases = {
        {"Echo \"a b\" c", std::nullopt, {"a b"}, true},
        {"Echo a;b", std::nullopt, {kSemicolon, "a"}, true},
        {"   ", std::nullopt, {three}, false},
        {"", std::nullopt, {}, false},
        {"\n\t;", std::nullopt, {kSemicolon, "Could not parse command \"\n\t;\""}, false},
        {"Frobnicate 1 2", std::nullopt, {"Unknown command \"Frobnicate\""}, true},
        {"exec x.txt", std::nullopt, {"File x.txt could not be found."}, true},
        // A device never ends: reading it as a script would hang the game.
        {"Exec /dev/zero", std::nullopt, {"File /dev/zero could not be found."}, true},
        {"Exec .", std::nullopt, {"File . could not be found."}, true},
        {"Echo", std::nullopt, {""}, true},
        {"Echo first second", std::nullopt, {"first"}, true},
        {"Wait", std::nullopt, {"Proper Usage: Wait [seconds]"}, true},
        {"Exec a b", std::nullopt, {"Exec [fileName]"}, true},
        // Quotes mean nothing in the name.
        {"\"Rec\" a", std::nullopt, {"Unknown command \"\"Rec\"\""}, true},
        {"Rec", std::vector<std::string>{}, {}, true},
        {"  rEC\tA  B\n", std::vector<std::string>{"A", "B"}, {}, true},
        {"Rec \"a b\" c", std::vector<std::string>{"a b", "c"}, {}, true},
        {"Rec \"\" x", std::vector<std::string>{"x"}, {}, true},
        {"Rec a\"b c", std::vector<std::string>{"a\"b", "c"}, {}, true},
        {"Rec \"a;b\tc\" d", std::vector<std::string>{"a;b\tc", "d"}, {kSemicolon}, true},
        {"Rec \"open", std::vector<std::string>{"open"}, {}, true},
        {"Rec \"x\ny", std::vector<std::string>{"x", "y"}, {}, true},
        {"Rec;a;;b", std::vector<std::string>{"a", "b"}, {kSemicolon}, true},
    };
    for (const LineCase& c : cases)
    {
        // PrintToString escapes tabs and line breaks, so the trace shows them instead of breaking
        // up.
        SCOPED_TRACE(::testing::PrintToString(std::string(c.line)));
        // SetUp clears this once for each test, not for each case; without it a later case would
        // see earlier calls.
        g_recorded.clear();
        EXPECT_EQ(mgr_->ExecuteLine(c.line), c.result);
        EXPECT_THAT(TakeLog(), ElementsAreArray(c.logged));
        if (c.recordedArgs)
            EXPECT_THAT(g_recorded, ElementsAre(*c.recordedArgs));
        else
            EXPECT_THAT(g_recorded, IsEmpty());
    }
}

TEST_F(CommandMgrTest, HelpLogsSixLinesWhateverItsArguments)
{
    // The second spelling checks two things at once: the lower-case name is found, and the
    // argument does not narrow the output to one command.
    for (const char* line : {"Help", "help Echo"})
    {
        mgr_->ExecuteLine(line);
        EXPECT_THAT(TakeLog(),
                    ElementsAre("Tobrel's Most Amazing Glimra Console:",
                                "Enter commands followed by arguments separated by commas or whitespace",
                                "Multiple commands in the same line are delimited by semi-colons.",
                                "Use quotes to tokenize multiple words as one token.",
                                "To find the syntax for a command, type its name.  Help syntax:",
                                "CommandName [arg1] [arg2] (optional arg3) (optional arg4)"));
    }
}

TEST_F(CommandMgrTest, FirstRegistrationWinsAndLookupIgnoresCase)
{
    // Both names are taken already, "help" by the manager itself and "REC" by the "Rec" of SetUp,
    // since case does not count. The second registration must change nothing.
    mgr_->RegisterCommand("help", &Other);
    mgr_->RegisterCommand("REC", &Other);
    EXPECT_EQ(mgr_->FindHandler("rec"), &Record);
    EXPECT_NE(mgr_->FindHandler("HELP"), nullptr);
    // A registered name followed by more text is no match: lookup compares whole names.
    EXPECT_EQ(mgr_->FindHandler("Recx"), nullptr);
    EXPECT_EQ(mgr_->FindHandler(""), nullptr);

    // A handler that is not null could still be Other. Running the command settles it: six help
    // lines and no recorded marker mean that the built-in handler is still there.
    mgr_->ExecuteLine("help");
    EXPECT_EQ(TakeLog().size(), 6u);
    EXPECT_THAT(g_recorded, IsEmpty());
}

TEST_F(CommandMgrTest, CompletionReturnsFirstNameNotBelowTheText)
{
    // Registered out of alphabetical order, so the results below show that completion goes by name
    // and not by time of registration.
    for (const char* name : {"Obj_SetTimeScale", "Obj_SaveVillage", "Obj_LoadVillage"})
        mgr_->RegisterCommand(name, &Other);
    // The result is the first name, ignoring case, that does not sort before the typed text.
    // "OBJ_SE" passes over Obj_SaveVillage because "sa" sorts before "se", and lands on
    // Obj_SetTimeScale. With no such name, as for "zzz", the text comes back unchanged, and empty
    // text stays empty instead of giving the first command.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"obj_s", "Obj_SaveVillage"},
        {"OBJ_SE", "Obj_SetTimeScale"},
        {"obj_savevillage", "Obj_SaveVillage"},
        {"obj_sz", "Rec"}, // no prefix test: the next name in order
        {"e", "Echo"},
        {"zzz", "zzz"},
        {"", ""},
    };
    for (const auto& [typed, expected] : cases)
    {
        const QF::String result = mgr_->CompleteCommandName(typed.c_str());
        EXPECT_EQ(std::string(result.CStr(), result.GetLength()), expected) << typed;
    }
}

TEST_F(CommandMgrTest, WaitDelaysTheLinesBehindIt)
{
    mgr_->QueueCommand("Wait 2");
    mgr_->QueueCommand("Echo x");
    Step(0.5f); // runs the Wait
    // The step that runs the Wait takes nothing off it: the full two seconds are still ahead.
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), 2.0f);
    mgr_->QueueCommand("Echo y"); // queued while waiting: waits too
    // Three steps bring the wait from 2.0 to 0.5, so both echoes are still pending. The fourth
    // brings it to 0 and runs them in that same step.
    Step(0.5f, 3);
    EXPECT_THAT(TakeLog(), IsEmpty());
    EXPECT_EQ(mgr_->GetPendingCount(), 2u);
    Step(0.5f); // two seconds after the Wait ran
    EXPECT_THAT(TakeLog(), ElementsAre("x", "y"));
    EXPECT_EQ(mgr_->GetPendingCount(), 0u);
}

TEST_F(CommandMgrTest, WaitCountsDownOnlyWhileLinesArePending)
{
    mgr_->ExecuteLine("Wait 1");
    // Two seconds pass with an empty queue and the wait stays at 1.0. It starts to shrink once a
    // line is there to be held back: 1.0, 0.5, then 0 in the second step after queueing.
    Step(0.5f, 4);
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), 1.0f);
    mgr_->QueueCommand("Echo late");
    Step(0.5f);
    EXPECT_THAT(TakeLog(), IsEmpty());
    Step(0.5f);
    EXPECT_THAT(TakeLog(), ElementsAre("late"));
}

TEST_F(CommandMgrTest, WaitAddsToPendingTimeAndReplacesANegativeRemainder)
{
    mgr_->ExecuteLine("Wait 3");
    mgr_->ExecuteLine("Wait 1");
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), 4.0f);

    // Giving up the only reference discards the 4 seconds, so the next manager starts with no
    // wait. AddRef follows at once to keep the count right for TearDown.
    zr::CommandMgr::Release();
    mgr_ = zr::CommandMgr::AddRef();
    mgr_->ExecuteLine("Wait -1");
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), -1.0f);
    mgr_->QueueCommand("Echo now"); // a negative wait delays nothing
    Step(0.5f);
    EXPECT_THAT(TakeLog(), ElementsAre("now"));
    // The result is 2, not 2 plus the negative rest: time is added only to a wait that is still
    // running.
    mgr_->ExecuteLine("Wait 2");
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), 2.0f);

    // Text without a number adds nothing and logs nothing. The one usage line expected below comes
    // from the call with two arguments, which also leaves the wait alone.
    mgr_->ExecuteLine("Wait soon"); // no number: 0 seconds
    mgr_->ExecuteLine("Wait 1 2");
    EXPECT_THAT(TakeLog(), ElementsAre("Proper Usage: Wait [seconds]"));
    EXPECT_FLOAT_EQ(mgr_->GetWaitTime(), 2.0f);
}

TEST_F(CommandMgrTest, ScriptLinesRunInLaterStepsBehindQueuedLines)
{
    // The empty line and the line that starts with "//" are dropped. With a blank in front, "//"
    // is taken as a command name and reported as unknown. The last line has no line break and must
    // still run.
    WriteFile("s.txt", "// a comment\n"
                       "\n"
                       "Echo one\n"
                       " // not a comment\n"
                       "Wait 1\n"
                       "Echo two\n"
                       "Echo last");
    // The name differs in case from the file on disk and must still find it.
    mgr_->QueueCommand("exec S.TXT");
    mgr_->QueueCommand("Echo before");
    EXPECT_EQ(mgr_->GetPendingCount(), 2u);
    Step(0.5f);
    // Exec puts the script's lines behind "Echo before", so that one runs first. The script
    // follows in the same step until its Wait holds back the rest.
    EXPECT_THAT(TakeLog(), ElementsAre("before", "one", "Unknown command \"//\""));
    // Queued while "two" and "last" are held back, so it runs after them. The wait goes from 1.0
    // to 0.5 in the next step and to 0 in the one after.
    mgr_->QueueCommand("Echo behind");
    Step(0.5f);
    EXPECT_THAT(TakeLog(), IsEmpty());
    Step(0.5f);
    EXPECT_THAT(TakeLog(), ElementsAre("two", "last", "behind"));
}

TEST_F(CommandMgrTest, ScriptQueuesEachLineUnchanged)
{
    fs::create_directories(dir_ / "Scripts");
    WriteFile("Scripts/a.txt", "Rec \"x y\" z\nRec w\n");
    // The backslash path must reach Scripts/a.txt. Even through ExecuteLine, Exec just queues: two
    // lines are pending and none has run before the Step.
    mgr_->ExecuteLine("Exec Scripts\\a.txt");
    EXPECT_EQ(mgr_->GetPendingCount(), 2u);
    Step(0.5f);
    // "x y" arrives as one argument, so the quotes were still in the line when it left the queue.
    EXPECT_THAT(g_recorded, ElementsAre(std::vector<std::string>{"x y", "z"}, std::vector<std::string>{"w"}));

    mgr_->ExecuteLine("Exec nope.txt");
    EXPECT_THAT(TakeLog(), ElementsAre("File nope.txt could not be found."));
}

// A line that does not fit the reader's 511 characters is refused whole: cut up, its tail would
// run as a command of its own. The lines around it run as they are.
TEST_F(CommandMgrTest, OverlongScriptLineIsSkippedWholeAndTheRestRuns)
{
    // Builds a line of exactly the given length: "Echo " takes 5 characters, so 511 leaves 506 for
    // the argument. A length below 5 would wrap around, as the type is unsigned.
    const auto echo = [](std::size_t length) { return "Echo " + std::string(length - 5, 'a'); };
    struct Case
    {
        const char* name;
        std::string script;
        std::vector<std::string> logged;
    } cases[] = {
        {"511 characters fit", echo(511) + "\nEcho after\n", {std::string(506, 'a'), "after"}},
        {"511 characters at the end of the file", echo(511), {std::string(506, 'a')}},
        {"512 characters",
         "Echo before\n" + echo(512) + "\nEcho after\n",
         {"Exec long.txt: line 2 is longer than 511 characters; skipped", "before", "after"}},
        {"a tail that reads as a command",
         "Echo " + std::string(505, 'a') + " Rec tail\nEcho after\n",
         {"Exec long.txt: line 1 is longer than 511 characters; skipped", "after"}},
        {"many buffers long, no line break at the end",
         "Echo first\n" + echo(5000),
         {"Exec long.txt: line 2 is longer than 511 characters; skipped", "first"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_recorded.clear();
        WriteFile("long.txt", c.script);
        // Exec reads the whole file now and logs skipped lines while reading. The echoes come in
        // the Step, which is why the skip message stands before "before" in the expected log.
        mgr_->ExecuteLine("Exec long.txt");
        Step(0.5f);
        EXPECT_EQ(TakeLog(), c.logged);
        // Guards the tail case: "Echo " and 505 letters make 510 characters and the blank is the
        // 511th, so a reader that cut there would run "Rec tail" as a command.
        EXPECT_THAT(g_recorded, IsEmpty());
    }
}

TEST_F(CommandMgrTest, CrlfScriptBehavesLikeItsLfTwin)
{
    // Covers the places where a stray carriage return would show: after a comment, on an otherwise
    // empty line, behind a closing quote and at the end of a plain argument.
    const std::vector<std::string> lines = {"// comment", "", "Echo \"a b\" c", "Rec x \"y z\"", "Rec end"};
    std::string lf;
    std::string crlf;
    for (const std::string& l : lines)
    {
        lf += l + "\n";
        crlf += l + "\r\n";
    }
    WriteFile("lf.txt", lf);
    WriteFile("crlf.txt", crlf);

    std::vector<std::vector<std::string>> logs;
    std::vector<std::vector<std::vector<std::string>>> calls;
    for (const char* script : {"Exec lf.txt", "Exec crlf.txt"})
    {
        g_recorded.clear();
        mgr_->ExecuteLine(script);
        Step(0.5f);
        logs.push_back(TakeLog());
        calls.push_back(g_recorded);
    }
    // The LF run is checked against fixed values first. Comparing the two runs alone would also
    // pass if both did nothing.
    EXPECT_THAT(logs[0], ElementsAre("a b"));
    EXPECT_EQ(logs[1], logs[0]);
    EXPECT_THAT(calls[0], ElementsAre(std::vector<std::string>{"x", "y z"}, std::vector<std::string>{"end"}));
    EXPECT_EQ(calls[1], calls[0]);
}

TEST_F(CommandMgrTest, SelfExecutingScriptYieldsEachStep)
{
    WriteFile("self.txt", "Echo tick\nExec self.txt\n");
    mgr_->QueueCommand("Exec self.txt");
    // Each run of the script queues another Exec of itself, so the queue cannot run dry. The
    // second round shows that the next step goes on from the lines left over.
    for (int step = 0; step < 2; ++step)
    {
        Step(1.0f / 30.0f);
        const std::vector<std::string> log = TakeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_THAT(log.back(), ::testing::HasSubstr("10000"));
        EXPECT_GT(mgr_->GetPendingCount(), 0u);
    }

    // A smaller budget (a fuzzer's) holds each step to it: every other line echoes, and the step
    // ends with the line that names the budget.
    for (std::size_t budget : {1u, 7u, 200u})
    {
        SCOPED_TRACE(budget);
        mgr_->SetMaxLinesPerUpdate(budget);
        Step(1.0f / 30.0f);
        const std::vector<std::string> log = TakeLog();
        ASSERT_FALSE(log.empty());
        EXPECT_THAT(log.back(), ::testing::HasSubstr("Ran " + std::to_string(budget) + " queued"));
        const auto ticks = static_cast<std::size_t>(std::count(log.begin(), log.end(), "tick"));
        // Echo and Exec lines alternate, and a step may start with either one. A budget of 7
        // therefore gives 3 or 4 ticks, 1 gives 0 or 1, and 200 gives exactly 100.
        EXPECT_TRUE(ticks == budget / 2 || ticks == (budget + 1) / 2) << ticks;
    }
}

TEST_F(CommandMgrTest, ScriptThatExecutesItselfTwiceStopsAtTheQueueLimit)
{
    const std::string refused = "Exec self.txt: the command queue would pass 100000 lines; nothing queued";
    WriteFile("self.txt", "Exec self.txt\nExec self.txt\n");
    mgr_->QueueCommand("Exec self.txt");
    // Each line run adds two: the queue grows by one step's worth of lines, and the tenth step
    // fills it.
    const std::size_t stepsToFill = zr::CommandMgr::kMaxPendingLines / zr::CommandMgr::kMaxLinesPerUpdate;
    // The queue starts with one line and gains one for each line run: 10001 after the first step,
    // 90001 after the ninth, and in the tenth it meets the limit. The three extra steps check that
    // a queue staying near its limit still logs one refusal a step.
    for (std::size_t step = 0; step < stepsToFill + 3; ++step)
    {
        SCOPED_TRACE(step);
        Step(1.0f / 30.0f);
        EXPECT_LE(mgr_->GetPendingCount(), zr::CommandMgr::kMaxPendingLines);
        const std::vector<std::string> log = TakeLog();
        const auto refusals = std::count(log.begin(), log.end(), refused);
        EXPECT_EQ(refusals, step + 1 < stepsToFill ? 0 : 1) << "one line a step, not one per refused Exec";
    }
}

TEST_F(CommandMgrTest, FullQueueTakesNoPartOfAScriptAndNoFurtherLine)
{
    WriteFile("two.txt", "Rec a\nRec b\n");
    WriteFile("one.txt", "Rec c\n");
    // Stops one short of the limit. The two-line script must then be refused whole, while the
    // one-line script takes the last free place.
    for (std::size_t i = 0; i + 1 < zr::CommandMgr::kMaxPendingLines; ++i)
        ASSERT_TRUE(mgr_->QueueCommand("Rec"));
    mgr_->ExecuteLine("Exec two.txt");
    EXPECT_EQ(mgr_->GetPendingCount(), zr::CommandMgr::kMaxPendingLines - 1);
    mgr_->ExecuteLine("Exec one.txt");
    EXPECT_EQ(mgr_->GetPendingCount(), zr::CommandMgr::kMaxPendingLines);
    EXPECT_FALSE(mgr_->QueueCommand("Rec dropped"));
    EXPECT_EQ(mgr_->GetPendingCount(), zr::CommandMgr::kMaxPendingLines);
    EXPECT_THAT(TakeLog(),
                ElementsAre("Exec two.txt: the command queue would pass 100000 lines; nothing queued",
                            "The command queue is full (100000 lines); not queued: Rec dropped"));

    // Each step runs a limited number of lines, so emptying the queue takes several. The loop ends
    // because Rec queues nothing new.
    while (mgr_->GetPendingCount() > 0)
        Step(1.0f / 30.0f);
    // An exact count with "c" at the end shows that neither the refused script nor the dropped
    // line got in. It must hold before back() is called, which needs a non-empty vector.
    ASSERT_EQ(g_recorded.size(), zr::CommandMgr::kMaxPendingLines);
    EXPECT_THAT(g_recorded.back(), ElementsAre("c"));
}

TEST_F(CommandMgrTest, WaitReadsNumbersInTheCLocale)
{
    locale_t loc = test::CommaLocale();
    if (loc == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    locale_t old = uselocale(loc);
    // A reader that followed the locale would stop at the point and give 0.
    mgr_->ExecuteLine("Wait 0.5");
    const float wait = mgr_->GetWaitTime();
    // Leading blanks are skipped, the exponent counts and the text behind the number is ignored:
    // 1.25 times 10 is 12.5.
    const double number = zr::CommandMgr::ReadNumber(" 1.25e1x");
    // The old locale goes back before the checks, and before freelocale, since a locale must not
    // be freed while the thread uses it.
    uselocale(old);
    freelocale(loc);
    EXPECT_FLOAT_EQ(wait, 0.5f);
    EXPECT_DOUBLE_EQ(number, 12.5);
}

} // namespace
