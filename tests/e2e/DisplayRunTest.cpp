// The display as an unattended run sees it: the device on the offscreen and headless back ends,
// the display commands and what they leave in the profile, the questions the display manager
// asks when the card falls short, and how often each back end draws.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

namespace
{

using e2e::CheckInOrder;
using e2e::GameRun;

const char* const kUnwatchedBackEnds[] = {"offscreen", "headless"};

// The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell the
// blocks Mesa keeps from ours; the headless runs of the same scripts check ours.
void UseBackEnd(GameRun& run, const char* backEnd)
{
    run.SetEnv("GLIMRA_VIDEO", backEnd);
    if (std::string(backEnd) == "offscreen")
        run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
}

bool Has(const std::vector<std::string>& entries, const std::string& text)
{
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

// The counts of the loop's closing line.
std::pair<long, long> FrameCounts(const std::vector<std::string>& entries)
{
    static const std::regex closing(R"(^Executed (\d+) Logic Frames and (\d+) Rendering Frames\.$)");
    for (const std::string& entry : entries)
    {
        std::smatch m;
        if (std::regex_match(entry, m, closing))
            return {std::stol(m[1]), std::stol(m[2])};
    }
    return {-1, -1};
}

TEST(DisplayRun, CommandsEditThePendingSettingsUntilTheDeviceIsReset)
{
    for (const char* backEnd : kUnwatchedBackEnds)
    {
        SCOPED_TRACE(backEnd);
        GameRun run("Gfx_SetResolution\n"
                    "Gfx_SetResolution 1024\n"
                    "Gfx_SetResolution 1024 768\n"
                    "Gfx_SetResolution\n"
                    "Gfx_ResetDevice\n"
                    "Gfx_SetResolution\n"
                    "Gfx_SetVsync True\n"
                    "Gfx_SetBitDepth\n"
                    "Gfx_SetBitDepth 16\n"
                    "Gfx_SetBitDepth\n"
                    "Gfx_ResetDevice\n"
                    "Gfx_SetBitDepth\n"
                    "App_Quit\n");
        UseBackEnd(run, backEnd);
        run.WriteFile("Config/Default.ini", "[Display]\nVSync=TRUE\n");
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.ExitCode(), 0);

        const std::vector<std::string> entries = run.LogEntries();
        EXPECT_EQ(CheckInOrder(entries, {"Initialized DisplayMgr", "D3D Object Created",
                                         "Direct 3D Device Created", "Initialized AudioMgr"}),
                  "");
        // The single-argument call and the one after the edit still see the running size; the
        // bit depth changes only with the reset.
        EXPECT_EQ(CheckInOrder(entries,
                               {"Resolution: 640x480", "Resolution: 640x480", "Resolution: 640x480",
                                "Resolution: 1024x768", "Bit Depth: 32", "Bit Depth: 32", "Bit Depth: 16"}),
                  "");
        const std::string profile = run.ReadFile("Config/Default.ini").value_or("");
        EXPECT_NE(profile.find("Screen Width=1024\n"), std::string::npos) << profile;
        EXPECT_NE(profile.find("Screen Height=768\n"), std::string::npos);
        EXPECT_NE(profile.find("VSync=FALSE\n"), std::string::npos) << "\"True\" is no truth here";
        EXPECT_NE(profile.find("Color Depth=16\n"), std::string::npos);

        // The next start reads the size but never the colour depth.
        run.WriteFile("AutoRunScript.txt", "Gfx_SetBitDepth\nGfx_SetResolution\nApp_Quit\n");
        ASSERT_TRUE(run.Run());
        EXPECT_EQ(run.ExitCode(), 0);
        const std::vector<std::string> again = run.LogEntries();
        EXPECT_EQ(CheckInOrder(again, {"Bit Depth: 32", "Resolution: 1024x768"}), "");
    }
}

TEST(DisplayRun, OffscreenDrawsEveryPassAndHeadlessOncePerStep)
{
    for (const char* backEnd : kUnwatchedBackEnds)
    {
        SCOPED_TRACE(backEnd);
        // Slow steps leave room for passes between them however slowly a busy machine draws.
        GameRun run("App_SetLogicFPS 2\nWait 2\nApp_Quit\n");
        UseBackEnd(run, backEnd);
        ASSERT_TRUE(run.Run());
        const auto [logic, rendered] = FrameCounts(run.LogEntries());
        ASSERT_GT(logic, 3);
        if (std::string(backEnd) == "headless")
            EXPECT_EQ(rendered, logic);
        else
            EXPECT_GT(rendered, logic);
    }
}

// A card without shaders asks whether to go on; a refused device says so and stops.
TEST(DisplayRun, StartUpStopsWhenTheDeviceFailsOrTheUserDeclines)
{
    struct Case
    {
        const char* variable;
        const char* answer;
        bool starts;
    };
    const Case cases[] = {
        {"GLIMRA_TEST_NO_SHADERS", "No", false},
        {"GLIMRA_TEST_NO_SHADERS", "Yes", true},
        {"GLIMRA_TEST_DEVICE_FAIL", "OK", false},
    };
    for (const Case& c : cases)
        for (const char* backEnd : kUnwatchedBackEnds)
        {
            SCOPED_TRACE(std::string(c.variable) + " " + c.answer + " " + backEnd);
            GameRun run("App_Quit\n");
            UseBackEnd(run, backEnd);
            run.SetEnv(c.variable, "1");
            run.SetEnv("GLIMRA_MESSAGEBOX_ANSWER", c.answer);
            ASSERT_TRUE(run.Run());
            const std::vector<std::string> entries = run.LogEntries();
            const std::string boxes = run.StandardError();
            EXPECT_TRUE(Has(entries, "D3D Object Created"));
            EXPECT_EQ(Has(entries, "Direct 3D Device Created"), c.starts);
            EXPECT_EQ(Has(entries, "Initialized GameMgr"), c.starts);
            EXPECT_EQ(FrameCounts(entries).first >= 0, c.starts) << "the main loop ran";
            EXPECT_EQ(run.ExitCode().value_or(-1) == 0, c.starts);
            if (std::string(c.variable) == "GLIMRA_TEST_NO_SHADERS")
                EXPECT_NE(
                    boxes.find("Your graphics card does not meet the minimum requirements. Would you like "
                               "to continue anyways? Behavior will be undefined."),
                    std::string::npos);
            else
                EXPECT_NE(boxes.find("Could not initialize Direct3D. You may"), std::string::npos);
        }
}

} // namespace
