// The console as a player at the keyboard meets it, in an offscreen run of a new game: the grave
// key opens the panel over the top of the frame, a line typed while the debug lock is on is only
// echoed, the unlock line typed in small letters opens the lock, the next line runs, and Escape
// takes the panel away again.
#include "GameRun.h"
#include "Support/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
// The panel covers the top 0.32 of the screen; its last rows may blend with the frame.
constexpr unsigned kPanelRows = 180;

// No waits in the script: a line sent from the console queues behind the script's own.
const char* const kScript = "Game_SetNewVillageName Glimmersby\n"
                            "Game_SetState NewGame\n";

// What a player types, one key a step: the codes of small letters, the blank, the dot and the
// underscore (the minus with the left shift); "\n" is Enter, "`" the grave key, "\x1b" Escape.
std::vector<std::vector<int>> Codes(const std::string& text)
{
    const std::string rows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
    const int starts[] = {16, 30, 44};
    std::vector<std::vector<int>> codes;
    for (char c : text)
    {
        std::vector<int> key;
        for (int row = 0; row < 3; ++row)
            if (const auto at = rows[row].find(c); at != std::string::npos)
                key = {starts[row] + static_cast<int>(at)};
        if (c == ' ')
            key = {57};
        else if (c == '.')
            key = {52};
        else if (c == '_')
            key = {42, 12};
        else if (c == '\n')
            key = {28};
        else if (c == '`')
            key = {41};
        else if (c == '\x1b')
            key = {1};
        EXPECT_FALSE(key.empty()) << "no key for " << c;
        codes.push_back(key);
    }
    return codes;
}

// One key a step from `step` on; the next free step comes back.
unsigned Press(const std::string& text, unsigned step, std::string* keys)
{
    for (const std::vector<int>& key : Codes(text))
    {
        for (int code : key)
            *keys += std::to_string(step) + ":" + std::to_string(code) + ",";
        ++step;
    }
    return step;
}

// F2 takes the frame before (step 20); the console opens in step 30, takes a line while locked,
// is unlocked, takes a line that runs and a picture of itself open (drawn after the step that
// runs it), and is closed; F2 takes the frame after; the console opens again to quit.
std::string Keys()
{
    std::string keys = "20:60,";
    unsigned step = Press("`help\ntsk_oprafe\necho open\ngfx_savescreenshot open.png\n", 30, &keys);
    step = Press("\x1b", step + 5, &keys);
    keys += std::to_string(step + 10) + ":60,";
    Press("`app_quit\n", step + 20, &keys);
    return keys;
}

// The share of the panel's pixels that differ from the other picture's by more than a little.
double ChangedShare(const test::Picture& a, const test::Picture& b)
{
    unsigned changed = 0;
    for (unsigned y = 0; y < kPanelRows; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
            changed += test::ChannelDifference(a.At(x, y), b.At(x, y)) > 24;
    return static_cast<double>(changed) / (kPanelRows * kWidth);
}

TEST(ConsoleRun, TheGraveKeyOpensThePanelAndOnlyTheUnlockLineGetsThroughTheLock)
{
    GameRun run(kScript);
    run.SetEnv("GLIMRA_VIDEO", "offscreen");
    run.SetEnv("GLIMRA_TEST_KEYS", Keys());
    run.SetEnv("LSAN_OPTIONS", "detect_leaks=0"); // Mesa's blocks, see DisplayRunTest
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);

    const std::vector<std::string> log = run.LogEntries();
    EXPECT_EQ(e2e::CheckInOrder(log, {">help", ">tsk_oprafe", ">echo open", "open", ">app_quit"}), "");
    EXPECT_EQ(std::count(log.begin(), log.end(), "Tobrel's Most Amazing Glimra Console:"), 0)
        << "the locked console sent no help";

    const test::Picture before = test::DecodePicture((run.Folder() / "VQScreen0.jpg").string());
    const test::Picture open = test::DecodePicture((run.Folder() / "open.png").string());
    const test::Picture closed = test::DecodePicture((run.Folder() / "VQScreen1.jpg").string());
    ASSERT_TRUE(before.ok && open.ok && closed.ok) << "a screenshot is missing";
    ASSERT_EQ(open.width, kWidth);
    ASSERT_EQ(open.height, kHeight);
    EXPECT_GT(ChangedShare(open, before), 0.9) << "the panel over the frame";
    EXPECT_LT(ChangedShare(closed, before), 0.05) << "closed, the frame again";
    // The panel is blue.
    EXPECT_GT(open.At(400, 100) & 0xFF, (open.At(400, 100) >> 16) & 0xFF);
}

} // namespace
