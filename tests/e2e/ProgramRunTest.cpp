// The program run as a player or a script runs it: start-up, the first logic step's script,
// the quit paths and the files it leaves behind.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{

using e2e::CheckInOrder;
using e2e::GameRun;

// Start-up up to the display manager, which may refuse the device.
const std::vector<std::string> kStartupToDisplay = {
    "Initialized CommandMgr",
    "Initialized InputMgr",
    "Initialized DisplayMgr",
};

// Everything after a working device.
const std::vector<std::string> kStartupAfterDisplay = {
    "Initialized AudioMgr",
    "Initialized IBResourceMgr",
    "Initialized VBResourceMgr",
    "Initialized TextureResourceMgr",
    "Initialized FXResourceMgr",
    "Initialized SurfaceResourceMgr",
    "Initialized RenderMgr",
    "Initialized TwoDimensionalMgr",
    "Initialized QuadMgr",
    "Initialized TextMgr",
    "Initialized ParticleMgr",
    "Initialized ModelMgr",
    "Initialized SceneMgr",
    "Initialized SoundFXMgr",
    "Initialized MusicMgr",
    "Initialized DebugMgr",
    // The game manager's own, before the frame's line for it.
    "Initialized MenuMgr",
    "Initialized AppearanceMgr",
    "Initialized Village Mgr",
    "Initialized VillageDecal Mgr",
    "Initialized ObjectMgr",
    "Initialized GameMgr",
};

// The game manager lets its managers go before the frame's line for it.
const std::vector<std::string> kGameShutdown = {
    "Uninitialized ObjectMgr",
    "Uninitialized VillageDecalMgr",
    "Uninitialized VillageMgr",
    "Uninitialized AppearanceMgr",
};

const std::vector<std::string> kShutdown = {
    "Uninitialized GameMgr",       "Uninitialized DebugMgr",
    "Uninitialized SceneMgr",      "Uninitialized MusicMgr",
    "Uninitialized SoundFXMgr",    "Uninitialized ModelMgr",
    "Uninitialized ParticleMgr",   "Uninitialized QuadMgr",
    "Uninitialized TextMgr",       "Uninitialized TwoDimensionalMgr",
    "Uninitialized RenderMgr",     "Uninitialized SurfaceResourceMgr",
    "Uninitialized FXResourceMgr", "Uninitialized TextureResourceMgr",
    "Uninitialized VBResourceMgr", "Uninitialized IBResourceMgr",
    "Uninitialized AudioMgr",      "Uninitialized DisplayMgr",
    "Uninitialized InputMgr",      "Uninitialized CommandMgr",
    "Uninitialized LogWindowMgr",  "Uninitialized DebugWindowManager",
    "Uninitialized Mediator",      "Uninitialized ConfigurationMgr",
    "Uninitialized TimeFactory",
};

const char* const kSettingKeys[16] = {
    "Screen Width",   "Screen Height", "Color Depth",  "Village LOD", "Refresh Rate",
    "Start Windowed", "VSync",         "Shadows",      "Fog",         "Reflections",
    "Specular",       "FPS",           "Music Volume", "SFX Volume",  "DerivedImplementation",
    "Skin Name",
};

// asctime's layout: "Sat Dec 19 03:28:30 2026" followed by a line break.
const std::regex
    kLocalTime(R"(^(Sun|Mon|Tue|Wed|Thu|Fri|Sat) [A-Z][a-z]{2} [ 0-9]\d \d\d:\d\d:\d\d \d{4}\n)");

std::vector<std::string> Concat(std::initializer_list<const std::vector<std::string>*> parts)
{
    std::vector<std::string> all;
    for (const auto* part : parts)
        all.insert(all.end(), part->begin(), part->end());
    return all;
}

// The entries that start with the prefix, in order.
std::vector<std::string> WithPrefix(const std::vector<std::string>& entries, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& entry : entries)
        if (entry.rfind(prefix, 0) == 0)
            found.push_back(entry);
    return found;
}

void ExpectLogFooter(const GameRun& run)
{
    const std::string log = run.ReadFile("VQ.html").value_or("");
    EXPECT_NE(log.rfind("</html>"), std::string::npos) << "the log was not closed";
    EXPECT_GT(log.rfind("</html>"), log.rfind("Uninitialized TimeFactory"));
}

void ExpectAllSettings(const GameRun& run)
{
    const auto profile = run.ReadFile("Config/Default.ini");
    ASSERT_TRUE(profile.has_value()) << "the configuration was not saved";
    for (const char* key : kSettingKeys)
        EXPECT_NE(profile->find(std::string("\n") + key + "="), std::string::npos) << key;
}

TEST(ProgramRun, StatsThenQuitLogsTheWholeLifeInOrder)
{
    GameRun run("App_GetStats\nApp_Quit\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);

    const std::vector<std::string> entries = run.LogEntries();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(std::regex_search(entries.front() + "\n", kLocalTime)) << entries.front();
    const std::vector<std::string> loop = {
        "Logic Frames: 0 Rendered Frames: 0",
        "Shutting down application from console.",
        "Executed 1 Logic Frames and 1 Rendering Frames.",
    };
    EXPECT_EQ(CheckInOrder(entries, Concat({&kStartupToDisplay, &kStartupAfterDisplay, &loop, &kGameShutdown,
                                            &kShutdown})),
              "");
    // Every manager is made and let go exactly once.
    EXPECT_EQ(WithPrefix(entries, "Initialized "), Concat({&kStartupToDisplay, &kStartupAfterDisplay}));
    EXPECT_EQ(WithPrefix(entries, "Uninitialized "), Concat({&kGameShutdown, &kShutdown}));
    ExpectLogFooter(run);

    const std::string dump = run.ReadFile("Final_Mem_Dump.txt").value_or("");
    EXPECT_TRUE(std::regex_search(dump, kLocalTime)) << dump.substr(0, 40);
    EXPECT_NE(dump.find("  Heap Size: 41943040"), std::string::npos);
    ExpectAllSettings(run);
}

TEST(ProgramRun, RefusedDeviceSkipsTheLoopButShutsDownFully)
{
    GameRun run("Echo the script ran\nApp_Quit\n");
    run.SetEnv("GLIMRA_TEST_DEVICE_FAIL", "1");
    ASSERT_TRUE(run.Run());
    // Whoever started the game learns that it could not.
    EXPECT_NE(run.ExitCode().value_or(0), 0);

    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_EQ(CheckInOrder(entries, Concat({&kStartupToDisplay, &kShutdown})), "");
    EXPECT_EQ(WithPrefix(entries, "Initialized "), kStartupToDisplay);
    EXPECT_EQ(WithPrefix(entries, "Uninitialized "), kShutdown);
    // Nothing between the display manager's own line and the first release.
    const auto display = std::find(entries.begin(), entries.end(), "Initialized DisplayMgr");
    ASSERT_NE(display, entries.end());
    ASSERT_GE(entries.end() - display, 3);
    EXPECT_EQ(*(display + 1), "D3D Object Created");
    EXPECT_EQ(*(display + 2), "Uninitialized GameMgr");
    for (const std::string& entry : entries)
    {
        EXPECT_EQ(entry.find("the script ran"), std::string::npos);
        EXPECT_EQ(entry.find("Executed "), std::string::npos);
    }
    ExpectLogFooter(run);
    EXPECT_TRUE(run.ReadFile("Final_Mem_Dump.txt").has_value());
}

TEST(ProgramRun, MissingConfigFolderRunsOnDefaultsAndWritesThem)
{
    GameRun run("App_Quit\n");
    run.RemoveFile("Config");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    ExpectAllSettings(run);
    const std::string profile = run.ReadFile("Config/Default.ini").value_or("");
    EXPECT_NE(profile.find("Screen Width=640"), std::string::npos);
    EXPECT_NE(profile.find("Screen Height=480"), std::string::npos);
}

TEST(ProgramRun, QuitAliasEndsTheRunToo)
{
    GameRun run("Quit\n");
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(CheckInOrder(run.LogEntries(), {"Shutting down application from console.",
                                              "Executed 1 Logic Frames and 1 Rendering Frames."}),
              "");
}

// The tool windows' toolkit is loaded only when it is asked for, from beside the program; when it
// cannot start, the game runs on without tool windows and its log says why. A display name
// nobody serves makes the program ask for GTK without an X server.
TEST(ProgramRun, AToolkitThatCannotStartIsNamedInTheLogAndTheGameRunsOn)
{
    struct Case
    {
        bool removeModule;
        std::string why;
    } const cases[] = {
        {false, "(GTK could not open the display)"},
        {true, "(the GTK module could not be loaded: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.why);
        GameRun run("App_Quit\n");
        run.UseHeadlessBackEnds();
        run.SetEnv("GLIMRA_TOOLKIT", "gtk");
        run.SetEnv("DISPLAY", ":4093");
        run.SetEnv("WAYLAND_DISPLAY", "");
        if (c.removeModule)
            run.RemoveFile("glimra-gtk.so");
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.ExitCode(), 0);
        const std::vector<std::string> entries = run.LogEntries();
        const auto warning = std::find_if(
            entries.begin(), entries.end(),
            [](const std::string& e) { return e.rfind("The tool-window toolkit could not start", 0) == 0; });
        ASSERT_NE(warning, entries.end()) << run.LastSeen();
        EXPECT_NE(warning->find(c.why), std::string::npos) << *warning;
        EXPECT_EQ(CheckInOrder(entries, {"Initialized GameMgr", "Shutting down application from console."}),
                  "");
    }
}

// An interrupt, a polite kill or the closing of the terminal it was started from goes through the
// normal shutdown: the profile is saved and the log closed.
TEST(ProgramRun, TerminationSignalsShutDownNormally)
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
    {
        SCOPED_TRACE(signal);
        GameRun run("Echo running\n");
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(run.WaitForLogText("running"));
        run.Signal(signal);
        ASSERT_TRUE(run.Wait());
        EXPECT_EQ(run.ExitCode(), 0);
        const std::vector<std::string> entries = run.LogEntries();
        EXPECT_EQ(CheckInOrder(entries, kShutdown), "");
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(),
                                [](const std::string& e) { return e.rfind("Executed ", 0) == 0; }));
        ExpectLogFooter(run);
        ExpectAllSettings(run);
        EXPECT_TRUE(run.ReadFile("Final_Mem_Dump.txt").has_value());
    }
}

// A log that can take no more (a full disk, a file-size limit) is cut short, and the player who
// opens it to see what went wrong is told so, once, where the program's own messages go.
TEST(ProgramRun, ALogCutShortSaysSoOnStandardError)
{
    GameRun run("Game_SetNewVillageName Glimmersby\n"
                "Game_SetState NewGame\n"
                "Wait 1\n"
                "App_Quit\n");
    run.UseHeadlessBackEnds();
    run.LimitFileSize(16 * 1024);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0) << run.LastSeen();
    const std::string said = run.StandardError();
    const std::string lost = "The log VQ.html could not be written";
    const std::size_t at = said.find(lost);
    ASSERT_NE(at, std::string::npos) << said;
    EXPECT_EQ(said.find(lost, at + 1), std::string::npos) << said;
}

} // namespace
