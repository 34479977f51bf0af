/*
 * Checks that paths written with backslashes and in any letter case reach the right files on a
 * file system that tells case apart. The fixture lays out a small tree in mixed spellings; the
 * tests then resolve, create, list and delete through other spellings and compare with the names
 * on disk. Relative names count from the working directory, which two of the tests change
 * themselves. The longest test covers the stricter rules for picture names chosen by the player.
 */
#include "Platform/System/Path.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"

#include <filesystem>
#include <unistd.h>

namespace
{

class PathTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        // Has to come first, as the files below go into the directory the base class prepares.
        TempDirTest::SetUp();
        Put("Config/Default.ini", "[Display]\n");
        Put("Resources/Models/Igloo.x", "x");
        Put("Saves/VQSave01.sav", "1");
        // The odd spelling is deliberate: it lets the wildcard test check both matching without
        // case and the order of the results.
        Put("Saves/vqsave02.SAV", "2");
        Put("Saves/VQSave03.txt", "3");
        Put("Saves/Other.sav", "4");
    }
};

TEST_F(PathTest, ResolvesEachComponentWithoutRegardToCase)
{
    struct Case
    {
        const char* game;
        const char* real;
    };
    // Resolving corrects only spelling and separators: a doubled separator becomes one, a trailing
    // one is kept, and "." and ".." stay in the result. The lookup still follows "..", so in
    // "./config/../saves" the last part is found as Saves.
    const Case cases[] = {
        {"Config\\Default.ini", "Config/Default.ini"},
        {"config\\default.INI", "Config/Default.ini"},
        {"CONFIG/Default.ini", "Config/Default.ini"},
        {"resources\\MODELS\\igloo.X", "Resources/Models/Igloo.x"},
        {"Resources\\\\Models\\Igloo.x", "Resources/Models/Igloo.x"},
        {"config\\", "Config/"},
        // The first missing component and everything after it stay as written.
        {"config\\Missing\\deeper.ini", "Config/Missing/deeper.ini"},
        {"nothing\\Config\\x", "nothing/Config/x"},
        {"./config/../saves/vqsave01.sav", "./Config/../Saves/VQSave01.sav"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ResolvePath(c.game), c.real) << c.game;
}

TEST_F(PathTest, ExactSpellingWinsOverAnotherCase)
{
    // Two folders that differ only in case, so this test needs a file system that keeps them
    // apart.
    Put("data/a.txt", "lower");
    Put("Data/a.txt", "upper");
    EXPECT_EQ(plat::ResolvePath("data\\a.txt"), "data/a.txt");
    EXPECT_EQ(plat::ResolvePath("Data\\a.txt"), "Data/a.txt");
    // Neither spelling given: the choice is stable (smallest name), not readdir's order.
    EXPECT_EQ(plat::ResolvePath("DATA\\a.txt"), "Data/a.txt");
}

TEST_F(PathTest, AbsolutePathsResolveFromTheRoot)
{
    const std::string root = dir_.string();
    EXPECT_EQ(plat::ResolvePath(root + "/config/DEFAULT.ini"), root + "/Config/Default.ini");
}

TEST_F(PathTest, AbsolutePathsNameTheFolderFromTheRootWithTheSpellingOnDisk)
{
    // The folder the game runs in, with a sibling reached through "..", as a developer's tree has.
    Put("game/x", "x");
    ASSERT_TRUE(plat::SetWorkingDirectory("game"));
    // canonical() resolves links in the temporary directory's own path, so the expected values
    // start from its real name.
    const std::string root = std::filesystem::canonical(dir_).string();
    struct Case
    {
        std::string path;
        std::string absolute;
    };
    // Unlike ResolvePath, this folds "." and ".." away. A trailing separator survives but none is
    // added, so "resources/models" ends without one although it is a folder; the empty path gives
    // the working directory with one.
    const Case cases[] = {
        {"..\\config\\", root + "/Config/"},
        {"..\\CONFIG\\default.ini", root + "/Config/Default.ini"},
        {".\\x", root + "/game/x"},
        {"", root + "/game/"},
        // Missing parts stay as written; what "." and ".." say is still folded away.
        {"..\\src\\Display\\..\\Display\\Source\\FX Files\\", root + "/src/Display/Source/FX Files/"},
        {root + "/Saves/../resources/models", root + "/Resources/Models"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::AbsolutePath(c.path), c.absolute) << c.path;
}

TEST_F(PathTest, CreatingThroughAFolderOfAnotherCaseReusesIt)
{
    // Read as "Config\\...", written as "config\\...": one file.
    {
        auto f = plat::File::Open("config\\New.ini", "w");
        ASSERT_TRUE(f);
        EXPECT_TRUE(f->WriteText("hello"));
    }
    EXPECT_EQ(Get("Config/New.ini"), "hello");
    // On a file system that tells case apart, a second folder named config would appear here if
    // the write had used the spelling as given.
    EXPECT_FALSE(std::filesystem::exists("config"));

    // Creation succeeds only when it makes a new folder, so the repeat in other letters fails
    // instead of adding a SAVES or a second slot.
    EXPECT_TRUE(plat::CreateDirectory("saves\\Slot"));
    EXPECT_TRUE(std::filesystem::is_directory("Saves/Slot"));
    EXPECT_FALSE(plat::CreateDirectory("SAVES\\slot")) << "exists already in another case";
    EXPECT_FALSE(plat::CreateDirectory("Missing\\Sub")) << "one level only";
    EXPECT_TRUE(plat::DirectoryExists("saves\\SLOT\\"));
    EXPECT_TRUE(plat::RemoveDirectory("SAVES\\SLOT"));
    EXPECT_FALSE(plat::DirectoryExists("Saves\\Slot"));
    EXPECT_FALSE(plat::RemoveDirectory("Saves")) << "not empty";
}

TEST_F(PathTest, ExistenceAndDeletion)
{
    EXPECT_TRUE(plat::FileExists("saves\\vqsave01.SAV"));
    EXPECT_FALSE(plat::FileExists("Saves")) << "a folder is no file";
    EXPECT_TRUE(plat::DirectoryExists("saves"));
    EXPECT_FALSE(plat::DirectoryExists("Saves\\VQSave01.sav"));
    EXPECT_FALSE(plat::FileExists("Saves\\Nope.sav"));

    EXPECT_FALSE(plat::DeleteFile("Saves")) << "folders are not deleted as files";
    // Deletion finds the file in any spelling, and the second attempt below fails because nothing
    // is left to delete.
    EXPECT_TRUE(plat::DeleteFile("SAVES\\VQSAVE01.SAV"));
    EXPECT_FALSE(std::filesystem::exists("Saves/VQSave01.sav"));
    EXPECT_FALSE(plat::DeleteFile("Saves\\VQSave01.sav"));
}

TEST_F(PathTest, WritableFoldersAreTold)
{
    EXPECT_TRUE(plat::CanWriteDirectory("saves"));
    EXPECT_TRUE(plat::CanWriteDirectory(plat::GetWorkingDirectory()));
    EXPECT_FALSE(plat::CanWriteDirectory("Saves\\VQSave01.sav")) << "a file is no folder";
    EXPECT_FALSE(plat::CanWriteDirectory("Missing"));
    std::filesystem::permissions("Saves", std::filesystem::perms(0555));
    // Root writes whatever the permission bits say, so for root the folder stays writable.
    EXPECT_EQ(plat::CanWriteDirectory("Saves"), ::geteuid() == 0);
    // Removing entries from a folder needs write permission on that folder, so the bits go back
    // before the tree has to be deleted.
    std::filesystem::permissions("Saves", std::filesystem::perms(0755));
}

TEST_F(PathTest, ListsByWildcardWithoutRegardToCase)
{
    struct Case
    {
        const char* pattern;
        std::vector<std::string> names;
    };
    // Results are bare names sorted by character code, which puts vqsave02.SAV after the names in
    // capitals. '*' also matches nothing, so "*.sav*" finds Other.sav, while '?' stands for
    // exactly one character, so "?" alone finds none here. Folders are listed too, and a missing
    // folder gives an empty list rather than an error.
    const Case cases[] = {
        {"Saves\\VQSave*.sav", {"VQSave01.sav", "vqsave02.SAV"}},
        {"saves\\*", {"Other.sav", "VQSave01.sav", "VQSave03.txt", "vqsave02.SAV"}},
        {"Saves\\VQSave0?.*", {"VQSave01.sav", "VQSave03.txt", "vqsave02.SAV"}},
        {"Saves\\*.sav*", {"Other.sav", "VQSave01.sav", "vqsave02.SAV"}},
        {"Saves\\*E0*.TXT", {"VQSave03.txt"}},
        {"Saves\\VQSave01.sav", {"VQSave01.sav"}},
        {"Saves\\?", {}},
        {"Missing\\*", {}},
        {"*", {"Config", "Resources", "Saves"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::ListFiles(c.pattern), c.names) << c.pattern;
}

TEST_F(PathTest, WorkingAndExecutableDirectories)
{
    // The working directory belongs to the whole process, so it is remembered here and put back
    // below.
    const std::string start = plat::GetWorkingDirectory();
    EXPECT_EQ(std::filesystem::path(start), std::filesystem::current_path());
    ASSERT_TRUE(plat::SetWorkingDirectory("saves"));
    // The name on disk shows that the folder was found through its other spelling.
    EXPECT_EQ(std::filesystem::current_path().filename(), "Saves");
    EXPECT_FALSE(plat::SetWorkingDirectory("NoSuchFolder"));
    ASSERT_TRUE(plat::SetWorkingDirectory(start));

    const std::string exe = plat::ExecutableDirectory();
    EXPECT_FALSE(exe.empty());
    // No trailing separator here, so callers must add one before appending a name.
    EXPECT_NE(exe.back(), '/');
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(exe) / "test_Platform_System"));
}

// Pictures the player names are written only where they replace nothing of the game's or the
// player's: a table of names over a small game folder with links inside and a folder beside it.
TEST_F(PathTest, PicturesAreWrittenOnlyInsideTheGameFolderOverNothingButPictures)
{
    namespace fs = std::filesystem;
    // This folder lies next to the test's own directory, where a link or ".." could lead. Its name
    // is derived from that directory's name so that tests using different directories don't share
    // it, and the test removes it itself at the end.
    const fs::path outside = dir_ / ".." / (dir_.filename().string() + "-beside");
    fs::create_directories(outside);
    Put("AutoRunScript.txt", "Echo hi\n");
    Put("Resources/UI/Default/Options_Play.mnu", "menu");
    Put("Resources/Textures/Snow.dds", "dds");
    Put("VQScreen0.jpg", "earlier");
    Put("Shots/Old.PNG", "earlier");
    fs::create_directories("Shots/Deep");
    fs::create_directory_symlink(outside, "Linked");
    fs::create_directory_symlink(dir_ / "Shots", "ShotsLink");
    fs::create_symlink(dir_ / "AutoRunScript.txt", "script.png");
    fs::create_symlink(dir_ / "VQScreen0.jpg", "again.jpg");
    // A folder whose name ends like a picture, to show that the ending alone doesn't decide.
    fs::create_directory("folder.png");
    const std::string real = fs::canonical(dir_).string() + "/";

    struct Case
    {
        const char* name;
        const char* written; // below the game folder; nullptr: refused
    };
    // The ending must be a picture's, after a dot and in any case, so "png" alone fails. An
    // earlier picture may be replaced, except below Resources, where New.dds passes but snow.dds
    // is found as Snow.dds and refused. Links are refused wherever they lead, and so are Saves,
    // Config, absolute paths, drive letters, ".." that leaves the folder, and folders that don't
    // exist.
    const Case cases[] = {
        {"new.png", "new.png"},
        {"Shot.JPG", "Shot.JPG"},
        {"a.bmp", "a.bmp"},
        {"a.tga", "a.tga"},
        {"a.Dds", "a.Dds"},
        {"VQScreen0.jpg", "VQScreen0.jpg"},  // an earlier picture
        {"shots\\old.png", "Shots/Old.PNG"}, // found in its own spelling
        {"Shots/Deep/x.png", "Shots/Deep/x.png"},
        {".\\Shots\\new.png", "Shots/new.png"},
        {"Resources\\Textures\\New.dds", "Resources/Textures/New.dds"}, // a new file only
        {"Resources\\Textures\\snow.dds", nullptr},                     // the game's own texture
        {"AutoRunScript.txt", nullptr},
        {"Resources\\UI\\Default\\Options_Play.mnu", nullptr},
        {"noending", nullptr},
        {"png", nullptr},
        {"Saves\\Shot.png", nullptr},
        {"config/Shot.png", nullptr},
        {"..\\x.png", nullptr},
        {"Shots/../../x.png", nullptr},
        {"/tmp/x.png", nullptr},
        {"C:\\x.png", nullptr},
        {"Linked/x.png", nullptr},    // a folder link leading outside
        {"ShotsLink/x.png", nullptr}, // and one leading inside
        {"script.png", nullptr},      // a link to a file
        {"again.jpg", nullptr},       // even to a picture
        {"folder.png", nullptr},
        {"Missing/x.png", nullptr},
        {"VQScreen0.jpg/x.png", nullptr},
        {"Shots/", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases)
    {
        std::string why;
        const std::string got = plat::ResolvePictureWritePath(c.name, &why);
        // A refusal shows as an empty path together with a reason; an accepted name comes back as
        // an absolute path in the spelling on disk.
        if (c.written == nullptr)
        {
            EXPECT_EQ(got, "") << c.name;
            EXPECT_NE(why, "") << c.name;
        }
        else
        {
            EXPECT_EQ(got, real + c.written) << c.name << ": " << why;
        }
    }
    // Nothing was touched on the way.
    EXPECT_EQ(Get("AutoRunScript.txt"), "Echo hi\n");
    EXPECT_TRUE(fs::is_empty(outside));
    fs::remove_all(outside);
}

// A plain TEST without the fixture, since this works on the text alone: no file is looked up, so
// letter case and ".." stay as they are.
TEST(PathNormalize, OnlyBackslashesChange)
{
    EXPECT_EQ(plat::NormalizeSlashes("Resources\\FX Files\\a.fxo"), "Resources/FX Files/a.fxo");
    EXPECT_EQ(plat::NormalizeSlashes("..\\src/x"), "../src/x");
}

} // namespace
