// The program fed what a careless hand or a hostile file gives it: a profile with absurd sizes, a
// script that multiplies itself, markup in logged text, a folder it may not write.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>

namespace
{

using e2e::GameRun;

// Runs the game as a process of its own and judges it from outside, by exit code, log, profile and
// standard error. Each test hands GameRun a script, may change the game folder, and lets the
// program finish. Scripts ending in App_Quit use Run; the one that never ends is started, watched
// through its log and stopped by a signal. The two helpers count a text in a raw file, without
// overlaps and for a non-empty part only, and look for a whole log entry.
std::size_t Occurrences(const std::string& text, const std::string& part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// Compares whole entries, so a line that merely contains the text does not count.
bool HasEntry(const std::vector<std::string>& entries, const std::string& text)
{
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

TEST(BadInput, ScreenSizeNearIntMaxIsHeldToTheLargestDevice)
{
    GameRun run("App_Quit\n");
    // Both sizes lie at or just below 2147483647, where adding anything sizeable would overflow an
    // int.
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=2147483647\nScreen Height=2147483600\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_TRUE(HasEntry(entries, "Screen Width 2147483647 in the profile is too large; using 4096"));
    EXPECT_TRUE(HasEntry(entries, "Screen Height 2147483600 in the profile is too large; using 4096"));
    // The corrected sizes must also be written back to the profile. A missing file becomes empty
    // text here and fails the checks below.
    const std::string profile = run.ReadFile("Config/Default.ini").value_or("");
    EXPECT_NE(profile.find("Screen Width=4096"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Screen Height=4096"), std::string::npos) << profile;
}

// Without a limit the queue doubles until memory runs out; at the limit the game still steps and
// ends when asked.
TEST(BadInput, ScriptThatExecutesItselfTwiceIsHeldAtTheQueueLimit)
{
    // Used both to wait for the refusal and to count it, so it has to match the log entry word for
    // word.
    const std::string refused = "Exec self.txt: the command queue would pass 100000 lines; nothing queued";
    GameRun run("Exec self.txt\n");
    run.WriteFile("self.txt", "Exec self.txt\nExec self.txt\n");
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitForLogText(refused));
    // The script never quits by itself. The signal is sent only once the limit has been reached,
    // and exit code 0 shows an orderly end.
    run.Signal(SIGTERM);
    ASSERT_TRUE(run.Wait());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_TRUE(HasEntry(entries, "Uninitialized TimeFactory"));
    // One line a step, not one per refused Exec: the steps are counted in the last line.
    const auto refusals = std::count(entries.begin(), entries.end(), refused);
    const auto executed = std::find_if(entries.begin(), entries.end(),
                                       [](const std::string& e) { return e.rfind("Executed ", 0) == 0; });
    // The line below reads through this iterator, so the test must stop here if no such entry
    // exists.
    ASSERT_NE(executed, entries.end());
    // Skips the nine characters of the prefix, so the number that follows is read.
    EXPECT_LE(refusals, std::stol(executed->substr(9)));
}

TEST(BadInput, MarkupInLoggedTextIsShownNotObeyed)
{
    const std::string script = "<script>alert('x')</script>";
    const std::string table = "</table></pre> & <b>";
    GameRun run("Echo \"" + script + "\"\nEcho \"" + table + "\"\nApp_Quit\n");
    ASSERT_TRUE(run.Run());
    const std::string log = run.ReadFile("VQ.html").value_or("");
    EXPECT_EQ(log.find("<script>"), std::string::npos);
    // The echoed text holds the same tag; written raw, it would make the count 2.
    EXPECT_EQ(Occurrences(log, "</table>"), 1u) << "the footer's only";
    EXPECT_NE(log.find("<pre>&lt;script&gt;alert('x')&lt;/script&gt;</pre>"), std::string::npos);
    EXPECT_NE(log.find("<pre>&lt;/table&gt;&lt;/pre&gt; &amp; &lt;b&gt;</pre>"), std::string::npos);
    // Reading the entries back must give the original text, so escaping loses nothing.
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_TRUE(HasEntry(entries, script));
    EXPECT_TRUE(HasEntry(entries, table));
}

TEST(BadInput, UnwritableGameFolderSaysSoOnceOnStandardError)
{
    // The writable pass is the comparison: there the message must be absent and the log present.
    for (bool readOnly : {false, true})
    {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        GameRun run("App_Quit\n");
        if (readOnly)
            run.MakeFolderReadOnly();
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.ExitCode(), 0);
        const std::string errors = run.StandardError();
        // The game names its folder with links resolved, so the expected path is resolved too.
        const std::string folder = std::filesystem::canonical(run.Folder()).string();
        const std::string line = "Cannot write to the game folder " + folder +
                                 ": the log, the settings and the saves are not kept\n";
        EXPECT_EQ(Occurrences(errors, line), readOnly ? 1u : 0u) << errors;
        // Counts the shorter text as well, so a second warning with another path or ending would
        // be noticed.
        EXPECT_EQ(Occurrences(errors, "Cannot write"), readOnly ? 1u : 0u) << errors;
        EXPECT_EQ(run.ReadFile("VQ.html").has_value(), !readOnly);
    }
}

} // namespace
