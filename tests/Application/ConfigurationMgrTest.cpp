/*
 * Starts, changes, saves and reloads the game's settings in an empty temporary folder, and checks
 * both the values in memory and the text of the profile on disk. The first AddRef reads
 * Config/Default.ini or falls back to defaults, and the last Release writes it; Load and Save do
 * the same for a named profile in between. ReadProfile parses the written file on its own, so a
 * mistake shared by the manager's reader and writer would still show. Tests may end with
 * references open, because TearDown releases what is left.
 */
#include "Application/ConfigurationMgr.h"

#include "Foundation/Log.h"
#include "Platform/System/File.h"
#include "Support/CommaLocale.h"
#include "Support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <locale.h>
#include <sstream>
#include <string>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using Entry = std::tuple<std::string, std::string, std::string>; // section, key, value

class ConfigurationMgrTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Covers tests that keep their reference and tests that stop early at a failed ASSERT. The
        // last Release still writes a profile, which lands in the temporary folder because that
        // outlives TearDown.
        while (zr::ConfigurationMgr::UserCount() > 0)
            zr::ConfigurationMgr::Release();
    }

    void WriteFile(const fs::path& name, const std::string& content)
    {
        // Creates the folders in the name as well, so "Config/Size.ini" works before the manager
        // has made Config. For a bare name the parent is the temporary folder itself.
        fs::create_directories((dir_ / name).parent_path());
        std::ofstream out(dir_ / name, std::ios::binary);
        out << content;
    }

    // The profile's keys in file order, blank lines dropped.
    static std::vector<Entry> ReadProfile(const fs::path& file)
    {
        std::ifstream in(file);
        std::vector<Entry> entries;
        std::string section;
        std::string line;
        while (std::getline(in, line))
        {
            // Skipped so that the comparisons do not depend on how the writer spaces its sections.
            if (line.empty())
                continue;
            if (line.front() == '[')
            {
                // The closing bracket's index minus one is the length of the name: in "[Display]"
                // it stands at 8, which gives the 7 letters from index 1.
                section = line.substr(1, line.find(']') - 1);
                continue;
            }
            // Splits at the first '=', so a value may contain more of them. Nothing is trimmed:
            // stray blanks or a carriage return in the file would make a comparison fail. A line
            // without '=' becomes a key with an empty value.
            const std::size_t eq = line.find('=');
            entries.emplace_back(section, line.substr(0, eq),
                                 eq == std::string::npos ? "" : line.substr(eq + 1));
        }
        return entries;
    }

    // Lists the working directory, which is the temporary folder because of kEnter. Directory
    // order is unspecified, so the result suits checks that expect no entry or a single one.
    static std::vector<std::string> FolderNames()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator("."))
            names.push_back(e.path().filename().string());
        return names;
    }

    // Declared before dir_, which takes its path from it.
    test::TempDir folder_{"config", test::TempDir::kEnter};
    fs::path dir_ = folder_.Path();
};

// The full text of a profile with untouched settings. Order counts, since ReadProfile keeps file
// order and the tests compare with ==. Volumes are written with six decimals and switches as
// upper-case words, so a change of format fails here too.
const std::vector<Entry> kDefaultProfile = {
    {"Display", "Screen Width", "640"},
    {"Display", "Screen Height", "480"},
    {"Display", "Color Depth", "32"},
    {"Display", "Refresh Rate", "0"},
    {"Display", "Start Windowed", "FALSE"},
    {"Display", "VSync", "FALSE"},
    {"Display", "FPS", "FALSE"},
    {"Graphics", "Village LOD", "1"},
    {"Graphics", "Shadows", "TRUE"},
    {"Graphics", "Fog", "TRUE"},
    {"Graphics", "Reflections", "TRUE"},
    {"Graphics", "Specular", "FALSE"},
    {"Audio", "Music Volume", "0.050000"},
    {"Audio", "SFX Volume", "1.000000"},
    {"Audio", "DerivedImplementation", "fMod"},
    {"UI", "Skin Name", "Default"},
};

TEST_F(ConfigurationMgrTest, FirstRunUsesDefaultsAndWritesEveryKeyAtExit)
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(config->ScreenWidth().value, 640);
    EXPECT_EQ(config->ScreenHeight().value, 480);
    EXPECT_EQ(config->ColorDepth().value, 32);
    EXPECT_EQ(config->VillageLOD().value, 1);
    EXPECT_EQ(config->RefreshRate().value, 0);
    EXPECT_FALSE(config->StartWindowed().value);
    EXPECT_TRUE(config->Shadows().value);
    EXPECT_FALSE(config->Specular().value);
    EXPECT_FLOAT_EQ(config->MusicVolume().value, 0.05f);
    EXPECT_FLOAT_EQ(config->SFXVolume().value, 1.0f);
    EXPECT_STREQ(config->DerivedImplementation().GetValue(), "fMod");
    EXPECT_STREQ(config->SkinName().GetValue(), "Default");
    EXPECT_THAT(FolderNames(), ::testing::IsEmpty()) << "nothing is written before exit";

    // The only reference goes, and that is what writes the profile; no test code calls Save here.
    zr::ConfigurationMgr::Release();
    EXPECT_THAT(FolderNames(), ElementsAre("Config"));
    EXPECT_EQ(ReadProfile(dir_ / "Config" / "Default.ini"), kDefaultProfile);
}

TEST_F(ConfigurationMgrTest, ChangesMadeDuringTheRunAreReadBackByTheNextStart)
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    // The settings are changed in place through the references that the accessors return. Nothing
    // reaches the disk until the Release below.
    config->ScreenWidth().value = 1024;
    config->StartWindowed().value = true;
    config->Shadows().value = false;
    // The division is done in float and gives exactly 1.0, the top of a 0 to 255 scale.
    config->MusicVolume().value = 255 / 255.0f;
    config->SFXVolume().value = 0.25f;
    config->SkinName().SetValue("Frost");
    zr::ConfigurationMgr::Release();

    // The old pointer is of no use after the last Release, so it is fetched again. This start has
    // nothing but the file to take the values from.
    config = zr::ConfigurationMgr::AddRef();
    EXPECT_EQ(config->ScreenWidth().value, 1024);
    EXPECT_TRUE(config->StartWindowed().value);
    EXPECT_FALSE(config->Shadows().value);
    EXPECT_FLOAT_EQ(config->MusicVolume().value, 1.0f);
    EXPECT_FLOAT_EQ(config->SFXVolume().value, 0.25f);
    EXPECT_STREQ(config->SkinName().GetValue(), "Frost");
    // Not changed above: the default was written along with the rest and reads back as itself.
    EXPECT_EQ(config->ScreenHeight().value, 480);
}

TEST_F(ConfigurationMgrTest, ExistingLowerCaseFolderIsReused)
{
    // Folder, file, section and key are all in lower case, and each must still match the manager's
    // own spelling.
    WriteFile("config/default.ini", "[display]\nscreen width=800\n");
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    EXPECT_EQ(config->ScreenWidth().value, 800);
    zr::ConfigurationMgr::Release();

    // On a file system that tells case apart, a writer using its own spelling would leave a second
    // folder here.
    EXPECT_THAT(FolderNames(), ElementsAre("config"));
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator("config"))
        files.push_back(e.path().filename().string());
    EXPECT_THAT(files, ElementsAre("default.ini"));
    const std::vector<Entry> profile = ReadProfile(dir_ / "config" / "default.ini");
    // One key went in and the full set comes out, with the user's 800 kept. The size is asserted
    // first because the next line indexes the vector.
    ASSERT_EQ(profile.size(), 16u);
    EXPECT_EQ(std::get<2>(profile[0]), "800");
}

TEST_F(ConfigurationMgrTest, ValuesAreParsedByKind)
{
    // One value for each odd form of its kind. DerivedImplementation is left out on purpose of the
    // check below: a missing key takes its default.
    WriteFile("Config/Default.ini", "[Display]\r\n"
                                    "Screen Width=  1024\r\n"
                                    "Screen Height=100\r\n"
                                    "Color Depth=abc\r\n"
                                    "Refresh Rate=0x3C\r\n"
                                    "Start Windowed=True\r\n"
                                    "VSync=TRUE\r\n"
                                    "FPS=FALSE but TRUE\r\n"
                                    "[Graphics]\r\n"
                                    "Village LOD=\r\n"
                                    "Shadows=xTRUEx\r\n"
                                    "Fog=false\r\n"
                                    "Reflections=FALSE\r\n"
                                    "Specular=1\r\n"
                                    "[Audio]\r\n"
                                    "Music Volume=0.25\r\n"
                                    "SFX Volume=loud\r\n"
                                    "[UI]\r\n"
                                    "Skin Name=abcdefghijklmnopqrstuvwxy\r\n");
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    // Blanks in front of a number are skipped.
    EXPECT_EQ(config->ScreenWidth().value, 1024);
    EXPECT_EQ(config->ScreenHeight().value, 240) << "raised to the smallest usable window";
    // Text that is no number reads as 0, not as the default of 32. An empty value is different:
    // Village LOD below keeps its default of 1.
    EXPECT_EQ(config->ColorDepth().value, 0);
    // Hexadecimal is accepted: 0x3C is 3 * 16 + 12 = 60.
    EXPECT_EQ(config->RefreshRate().value, 60);
    EXPECT_FALSE(config->StartWindowed().value) << "only upper-case TRUE counts";
    EXPECT_TRUE(config->VSync().value);
    EXPECT_TRUE(config->FPS().value) << "TRUE is looked for first";
    EXPECT_EQ(config->VillageLOD().value, 1);
    // The word counts anywhere in the value, so letters around it do not matter.
    EXPECT_TRUE(config->Shadows().value);
    EXPECT_TRUE(config->Fog().value) << "lower-case false keeps the default";
    EXPECT_FALSE(config->Reflections().value);
    // "1" holds neither TRUE nor FALSE, so the default stays, which is false for this setting.
    EXPECT_FALSE(config->Specular().value);
    EXPECT_FLOAT_EQ(config->MusicVolume().value, 0.25f);
    // As with whole numbers, unreadable text gives 0 and not the default, which would be 1.0.
    EXPECT_FLOAT_EQ(config->SFXVolume().value, 0.0f);
    EXPECT_STREQ(config->DerivedImplementation().GetValue(), "fMod");
    // The file holds 25 letters, a to y; the first 20 are kept, up to t.
    EXPECT_STREQ(config->SkinName().GetValue(), "abcdefghijklmnopqrst");
}

TEST_F(ConfigurationMgrTest, ScreenSizesAreKeptBetweenTheSmallestWindowAndTheLargestDevice)
{
    struct Case
    {
        const char* width;
        const char* height;
        int keptWidth;
        int keptHeight;
    };
    // Width and height are limited separately, width to 320..4096 and height to 240..4096. The
    // rows take values just outside each limit, values right on it and both ends of the int range,
    // so "4097" becomes 4096 and "239" becomes 240.
    const Case cases[] = {
        {"-5", "239", 320, 240},
        {"320", "240", 320, 240},
        {"4096", "4096", 4096, 4096},
        {"4097", "2147483647", 4096, 4096},
        {"2147483647", "-2147483648", 4096, 240},
    };
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        WriteFile("Config/Size.ini",
                  std::string("[Display]\nScreen Width=") + c.width + "\nScreen Height=" + c.height + "\n");
        // Load takes the bare name and finds Config/Size.ini from it. The same manager serves each
        // row, so a row also shows that the values of the one before are replaced.
        EXPECT_TRUE(config->Load("Size"));
        EXPECT_EQ(config->ScreenWidth().value, c.keptWidth);
        EXPECT_EQ(config->ScreenHeight().value, c.keptHeight);
    }
}

// "nan" and "inf" are no numbers to the C runtime the profile is written for: a volume of
// either reads as text that is no number does, and the next save writes a number back, not the
// same broken text for good.
TEST_F(ConfigurationMgrTest, VolumesThatAreNoNumberReadAsZeroAndAreWrittenBackAsNumbers)
{
    // The last text has only digits and an exponent, but it is beyond the range of a double and
    // would turn into infinity when converted.
    const char* const texts[] = {"nan", "-nan", "NAN", "inf", "-Infinity", "1e999"};
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        WriteFile("Config/Odd.ini",
                  std::string("[Audio]\nMusic Volume=") + text + "\nSFX Volume=" + text + "\n");
        EXPECT_TRUE(config->Load("Odd"));
        // An exact comparison catches NaN too, since NaN equals nothing. Zero also differs from
        // both defaults, 0.05 and 1.0, so a fallback to them would fail.
        EXPECT_EQ(config->MusicVolume().value, 0.0f);
        EXPECT_EQ(config->SFXVolume().value, 0.0f);
        // Writes over the file just read. Its lines must now hold plain numbers, so the next load
        // meets no odd text.
        EXPECT_TRUE(config->Save("Odd"));
        const std::vector<Entry> saved = ReadProfile(dir_ / "Config/Odd.ini");
        EXPECT_THAT(saved, ::testing::Contains(Entry{"Audio", "Music Volume", "0.000000"}));
        EXPECT_THAT(saved, ::testing::Contains(Entry{"Audio", "SFX Volume", "0.000000"}));
    }
}

TEST_F(ConfigurationMgrTest, TextSettingsKeepTwentyCharacters)
{
    zr::ConfigurationMgr::TextSetting setting("UI", "Skin Name", "a default longer than twenty");
    // Twenty characters and the terminator. The value is cut to fit, while GetDefault still
    // returns the full text.
    EXPECT_EQ(setting.GetCapacity(), 21u);
    EXPECT_STREQ(setting.GetValue(), "a default longer tha");
    EXPECT_STREQ(setting.GetDefault(), "a default longer than twenty");
    setting.SetValue("Short");
    EXPECT_STREQ(setting.GetValue(), "Short");
    // Null empties the value; it does not bring back the default.
    setting.SetValue(nullptr);
    EXPECT_STREQ(setting.GetValue(), "");
}

TEST_F(ConfigurationMgrTest, MissingNameAndUnwritableProfileAreReported)
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    // A null name is refused by both calls, and Save refuses an empty one too, before any profile
    // could be written under it.
    EXPECT_FALSE(config->Load(nullptr));
    EXPECT_FALSE(config->Save(nullptr));
    EXPECT_FALSE(config->Save(""));

    // A file where the folder should be: nothing can be written.
    WriteFile("Config", "not a folder");
    // Config is a plain file at this point, so the folder cannot be made. The failure is reported
    // and the settings stay in memory: once the file is gone, the same manager saves the full
    // profile.
    EXPECT_FALSE(config->Save("Default"));
    fs::remove(dir_ / "Config");
    EXPECT_TRUE(config->Save("Default"));
    EXPECT_EQ(ReadProfile(dir_ / "Config" / "Default.ini"), kDefaultProfile);
}

TEST_F(ConfigurationMgrTest, SaveReplacesTheProfileOnce)
{
    // Static so that the lambda can reach it without a capture.
    static int replaces = 0;
    plat::File::SetBeforeReplaceHook([](const std::string&) { ++replaces; });
    zr::ConfigurationMgr::AddRef();
    zr::ConfigurationMgr::Release();
    // The hook is not tied to a manager, so it would also fire for the saves of later tests if it
    // stayed.
    plat::File::SetBeforeReplaceHook(nullptr);
    // Starting writes nothing, and the save at exit swaps the file in once for the whole set of
    // keys, not once for each key.
    EXPECT_EQ(replaces, 1);
    EXPECT_EQ(ReadProfile(dir_ / "Config" / "Default.ini"), kDefaultProfile);
}

TEST_F(ConfigurationMgrTest, ReadOnlyProfileIsLeftAsItIsAndLinkedProfileIsWrittenThrough)
{
    WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\n");
    // Takes away write permission for everyone, the owner included.
    fs::permissions(dir_ / "Config" / "Default.ini", fs::perms::owner_read | fs::perms::group_read);
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    EXPECT_EQ(config->ScreenWidth().value, 800);
    config->ScreenWidth().value = 1024;
    // Static for the lambda below, which captures nothing, and cleared because a static outlives
    // one run of the test.
    static std::vector<std::string> log;
    log.clear();
    QF::SetLogWindowSink([](const QF::LogEntry& entry) { log.emplace_back(entry.GetCStr()); });
    EXPECT_FALSE(config->Save("Default"));
    // The sink is removed before the checks, so nothing logged afterwards reaches this vector.
    QF::SetLogWindowSink(nullptr);
    EXPECT_THAT(log, ElementsAre("The configuration could not be written to config\\Default.ini (the file is "
                                 "read-only); the settings of this run are lost"));
    std::ifstream in(dir_ / "Config" / "Default.ini");
    // Compares the raw bytes: the refused save has neither rewritten nor emptied the file. The
    // permissions are checked next, as a save could also have swapped in a new file with other
    // rights.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Display]\nScreen Width=800\n");
    EXPECT_EQ(fs::status(dir_ / "Config" / "Default.ini").permissions(),
              fs::perms::owner_read | fs::perms::group_read);

    // A profile kept elsewhere through a link: the link stays, the file it names changes.
    fs::remove(dir_ / "Config" / "Default.ini");
    WriteFile("Elsewhere/Shared.ini", "[Display]\nScreen Width=800\n");
    // The target is relative to the folder that holds the link, Config, hence the step up.
    fs::create_symlink("../Elsewhere/Shared.ini", dir_ / "Config" / "Default.ini");
    EXPECT_TRUE(config->Save("Default"));
    // A save that simply renamed its new file over this name would have put a regular file in
    // place of the link.
    EXPECT_TRUE(fs::is_symlink(dir_ / "Config" / "Default.ini"));
    const std::vector<Entry> shared = ReadProfile(dir_ / "Elsewhere" / "Shared.ini");
    ASSERT_EQ(shared.size(), kDefaultProfile.size());
    // 1024 was set before the refused save, so that failure did not undo the change in memory.
    EXPECT_EQ(shared[0], (Entry{"Display", "Screen Width", "1024"}));
}

using ConfigurationMgrDeathTest = ConfigurationMgrTest;

// GoogleTest runs suites whose names end in DeathTest ahead of the others.
TEST_F(ConfigurationMgrDeathTest, AKilledSaveLeavesTheOldProfileAndTheNextStartClearsUp)
{
    WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\n");
    // These two look much like a save's temporary file: one has the profile's name with another
    // ending, the other has such an ending on another name. The clean-up must leave both alone.
    WriteFile("Config/.Default.ini.bak", "the user's own");
    WriteFile("Config/.Other.ini.a1b2c3", "another file's");
    // The block runs in a child process, so its reference, its changed width and its hook do not
    // exist in this one. The kill comes just before the replacement, when the new text is already
    // in a temporary file and the old profile is still in place.
    EXPECT_EXIT(
        {
            zr::ConfigurationMgr::AddRef()->ScreenWidth().value = 1024;
            plat::File::SetBeforeReplaceHook([](const std::string&) { std::raise(SIGKILL); });
            zr::ConfigurationMgr::Release();
        },
        ::testing::KilledBySignal(SIGKILL), "");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_ / "Config"))
        left.push_back(e.path().filename().string());
    // The profile, the two look-alikes and the temporary file.
    EXPECT_EQ(left.size(), 4u) << "the killed save's temporary file is there";

    // The first reference in this process, so it is a real start: it reads the old 800 and removes
    // the leftover temporary file.
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    EXPECT_EQ(config->ScreenWidth().value, 800);
    left.clear();
    for (const auto& e : fs::directory_iterator(dir_ / "Config"))
        left.push_back(e.path().filename().string());
    // Unordered, as a directory may list its entries in any order.
    EXPECT_THAT(left,
                ::testing::UnorderedElementsAre("Default.ini", ".Default.ini.bak", ".Other.ini.a1b2c3"));
}

TEST_F(ConfigurationMgrTest, ProfileReadsAndWritesTheSameInAnyLocale)
{
    locale_t loc = test::CommaLocale();
    if (loc == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    locale_t old = uselocale(loc);
    // A start and an exit with no changes write the defaults while the comma locale is active. The
    // text is read into a variable before the next line replaces the file.
    zr::ConfigurationMgr::AddRef();
    zr::ConfigurationMgr::Release();
    const std::vector<Entry> written = ReadProfile(dir_ / "Config" / "Default.ini");

    WriteFile("Config/Default.ini", "[Audio]\nMusic Volume=0.75\n");
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    // Values are copied out while the manager exists. The checks wait until the old locale is
    // back, so a failure cannot leave the thread with the comma locale.
    const float music = config->MusicVolume().value;
    const float sfx = config->SFXVolume().value;
    zr::ConfigurationMgr::Release();
    uselocale(old);
    // Freed after the switch back, because a locale in use by the thread must not be freed.
    freelocale(loc);

    // A writer that followed the locale would give "0,050000" here, and a reader that did would
    // take 0.75 as 0.
    EXPECT_EQ(written, kDefaultProfile);
    EXPECT_FLOAT_EQ(music, 0.75f);
    EXPECT_FLOAT_EQ(sfx, 1.0f) << "the default's text must read back as the default";
}

} // namespace
