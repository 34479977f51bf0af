// The harness the other end-to-end tests stand on: a wait that cannot succeed says what it saw last
// (how the program ended or that it still ran, its last log entries), and each run of one copy
// reports its own end, never the one before it.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

TEST(GameRun, AWaitThatCannotSucceedSaysHowTheProgramEndedAndWhatItLoggedLast)
{
    struct Case
    {
        const char* name;
        const char* script;
        bool (*wait)(GameRun&);
        std::vector<std::string> told;   // on the test's standard error
        std::vector<std::string> untold; // the log's first entries are not the last ones
    };
    const Case cases[] = {
        {"the text never comes and the program ends",
         "App_Quit\n",
         [](GameRun& run) { return run.WaitForLogText("never logged"); },
         {"The program ended before its log held \"never logged\".", " ended with exit code 0.\n",
          "  Uninitialized TimeFactory\n"},
         {"  Initialized CommandMgr\n"}},
        // A wait of no time at all for a program that only ends when told to.
        {"the program outlasts the wait",
         "Echo \"waiting for nothing\"\n",
         [](GameRun& run)
         { return run.WaitForLogText("waiting for nothing") && run.Wait(std::chrono::milliseconds(0)); },
         {"The program did not end within 0 s: it is killed.", " still runs.\n", "  waiting for nothing\n"},
         {"  Initialized CommandMgr\n"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameRun run(c.script);
        ASSERT_TRUE(run.Start());
        testing::internal::CaptureStderr();
        const bool succeeded = c.wait(run);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(succeeded);
        for (const std::string& line : c.told)
            EXPECT_NE(told.find(line), std::string::npos) << "no \"" << line << "\" in:\n" << told;
        for (const std::string& line : c.untold)
            EXPECT_EQ(told.find(line), std::string::npos) << "\"" << line << "\" in:\n" << told;
    }
}

TEST(GameRun, ARunEndedByASignalHasNoExitCodeLeftFromTheRunBefore)
{
    GameRun run("App_Quit\n");
    ASSERT_TRUE(run.Run());
    ASSERT_EQ(run.ExitCode(), 0);
    EXPECT_NE(run.LastSeen().find(" ended with exit code 0.\n"), std::string::npos) << run.LastSeen();

    run.WriteFile("AutoRunScript.txt", "Echo running\n");
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLogText("running"));
    run.Signal(SIGKILL);
    ASSERT_TRUE(run.Wait());
    EXPECT_EQ(run.ExitCode(), std::nullopt);
    EXPECT_NE(run.LastSeen().find(" was ended by signal 9 "), std::string::npos) << run.LastSeen();
}

} // namespace
