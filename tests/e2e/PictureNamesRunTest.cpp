// Pictures named at the console land in the game folder and replace nothing but earlier
// pictures: a table of screenshot and border-texture names run through the real program, with
// links and a folder beside the game folder set up first.
#include "GameRun.h"
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using e2e::GameRun;

struct Name
{
    std::string command; // "Gfx_SaveScreenShot" or "Vil_SaveBorderTexture"
    std::string name;
    std::string target; // what a refused name would have written over, from the game folder
    bool written;
};

bool DecodesAsPicture(const std::optional<std::string>& bytes)
{
    plat::ImageData image;
    return bytes &&
           plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size(), &image) &&
           image.info.width > 0;
}

TEST(PictureNamesRun, GoodNamesAreWrittenAndEveryOtherIsRefusedLeavingItsTargetAsItWas)
{
    GameRun run("");
    const fs::path game = run.Folder();
    // The folder beside the game's, which no name may reach.
    const std::string outside = "../outside/";
    const fs::path beside = game.parent_path() / "outside";
    const std::vector<Name> names = {
        {"Gfx_SaveScreenShot", "good.png", "good.png", true},
        {"Gfx_SaveScreenShot", "Shots\\good.bmp", "Shots/good.bmp", true},
        {"Gfx_SaveScreenShot", "earlier.jpg", "earlier.jpg", true}, // an earlier picture
        {"Gfx_SaveScreenShot", "good.tga", "good.tga", true},
        {"Gfx_SaveScreenShot", "AutoRunScript.txt", "AutoRunScript.txt", false},
        {"Gfx_SaveScreenShot", "Resources\\UI\\Default\\Options_Play.mnu",
         "Resources/UI/Default/Options_Play.mnu", false},
        {"Gfx_SaveScreenShot", "..\\x.png", "../x.png", false},
        {"Gfx_SaveScreenShot", (beside / "absolute.png").string(), outside + "absolute.png", false},
        {"Gfx_SaveScreenShot", "Linked\\x.png", outside + "x.png", false}, // a folder link
        {"Gfx_SaveScreenShot", "link.png", outside + "target.png", false}, // a link to a file
        {"Gfx_SaveScreenShot", "noending", "noending", false},
        {"Gfx_SaveScreenShot", "Saves\\x.png", "Saves/x.png", false},
        {"Gfx_SaveScreenShot", "Config\\x.png", "Config/x.png", false},
        {"Vil_SaveBorderTexture", "border.dds", "border.dds", true},
        {"Vil_SaveBorderTexture", "AutoRunScript.txt", "AutoRunScript.txt", false},
        {"Vil_SaveBorderTexture", "Linked\\border.dds", outside + "border.dds", false},
    };
    // One name a frame or more apart: a screenshot is taken at the end of the frame it was asked in.
    std::string script = "Vil_SetName Vondria\nVil_Recreate\nWait 0.3\n";
    for (const Name& n : names)
        script += n.command + " " + n.name + "\nWait 0.2\n";
    script += "Echo done\nApp_Quit\n";
    run.WriteFile("AutoRunScript.txt", script);

    fs::create_directories(beside);
    fs::create_directories(game / "Shots");
    fs::create_directories(game / "Saves");
    run.WriteFile("earlier.jpg", "an earlier picture");
    run.WriteFile(outside + "target.png", "not the game's");
    fs::create_directory_symlink(beside, game / "Linked");
    fs::create_symlink(beside / "target.png", game / "link.png");

    std::vector<std::optional<std::string>> before;
    for (const Name& n : names)
        before.push_back(run.ReadFile(n.target));

    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    ASSERT_NE(std::find(entries.begin(), entries.end(), "done"), entries.end()) << "the script did not run";

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const Name& n = names[i];
        SCOPED_TRACE(n.command + " " + n.name);
        const std::string refusal = n.command == "Gfx_SaveScreenShot"
                                        ? "Render Mgr: screenshot name refused: " + n.name + " ("
                                        : "SaveBorderTexture: file name refused";
        const bool refused = std::any_of(entries.begin(), entries.end(),
                                         [&](const std::string& e) { return e.rfind(refusal, 0) == 0; });
        const std::optional<std::string> after = run.ReadFile(n.target);
        if (n.written)
        {
            EXPECT_FALSE(refused && n.command == "Gfx_SaveScreenShot");
            EXPECT_TRUE(DecodesAsPicture(after)) << n.target;
        }
        else
        {
            EXPECT_TRUE(refused) << "no line: " << refusal;
            EXPECT_TRUE(after == before[i]) << n.target << " changed"; // not printed: it may be a picture
        }
    }
    // Nothing else came to be beside the game folder.
    std::vector<std::string> besideNow;
    for (const fs::directory_entry& e : fs::directory_iterator(beside))
        besideNow.push_back(e.path().filename().string());
    EXPECT_EQ(besideNow, (std::vector<std::string>{"target.png"}));
}

// A name the file system cannot hold passes every rule of the game's and still cannot be
// written: the player is told the picture was not saved, rather than finding nothing later.
TEST(PictureNamesRun, APictureThatCannotBeWrittenSaysSo)
{
    const std::string tooLong = std::string(300, 'a');
    GameRun run("Vil_SetName Vondria\nVil_Recreate\nWait 0.3\n"
                "Gfx_SaveScreenShot " +
                tooLong +
                ".png\nWait 0.2\n"
                "Vil_SaveBorderTexture " +
                tooLong +
                ".dds\nWait 0.2\n"
                "Echo done\nApp_Quit\n");
    run.UseHeadlessBackEnds();
    ASSERT_TRUE(run.Run()) << run.LastSeen();
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    const std::vector<std::string> wanted = {"Render Mgr: screenshot not written: " + tooLong + ".png",
                                             "SaveBorderTexture: not written: " + tooLong + ".dds", "done"};
    EXPECT_EQ(e2e::CheckInOrder(entries, wanted), "") << run.LastSeen();
}

} // namespace
