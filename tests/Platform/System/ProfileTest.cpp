#include "Platform/System/Profile.h"
#include "Support/TempDir.h"

#include <filesystem>

namespace
{

using ProfileTest = test::TempDirTest;

std::string ReadString(const char* section, const char* key, const char* def, const char* file,
                       std::size_t size = 260)
{
    char buf[260];
    const std::size_t n = plat::GetProfileString(section, key, def, buf, size, file);
    EXPECT_EQ(n, std::char_traits<char>::length(buf));
    return buf;
}

TEST_F(ProfileTest, IntegerReads)
{
    Put("Config/Default.ini", "[Numbers]\n"
                              "plain=640\n"
                              "blanks =   \t 42  \n"
                              "neg=-17\n"
                              "plus=+5\n"
                              "hex=0x1F\n"
                              "HEXUP=0XfF\n"
                              "neghex=-0x10\n"
                              "wrap=4294967288\n"
                              "wrap2=4294967297\n"
                              "trailing=12abc\n"
                              "words=TRUE\n"
                              "sign=-\n"
                              "hexnone=0xg\n"
                              "empty=\n"
                              "spaces=   \n"
                              "quoted=\"33\"\n"
                              "[Other]\n"
                              "plain=1\n");
    struct Case
    {
        const char* key;
        int expected;
    };
    const Case cases[] = {
        {"plain", 640},  {"blanks", 42}, {"neg", -17},   {"plus", 5},      {"hex", 31},     {"hexup", 255},
        {"neghex", -16}, {"wrap", -8},   {"wrap2", 1},   {"trailing", 12}, {"words", 0},    {"sign", 0},
        {"hexnone", 0},  {"empty", 99},  {"spaces", 99}, {"quoted", 33},   {"missing", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::GetProfileInt("numbers", c.key, 99, "config\\default.ini"), c.expected) << c.key;
    EXPECT_EQ(plat::GetProfileInt("Nowhere", "plain", 7, "Config\\Default.ini"), 7);
    EXPECT_EQ(plat::GetProfileInt("Numbers", "plain", 7, "Config\\Missing.ini"), 7);
    EXPECT_EQ(plat::GetProfileInt("OTHER", "PLAIN", 7, "Config\\Default.ini"), 1);
}

TEST_F(ProfileTest, StringReads)
{
    Put("p.ini", "; a comment\n"
                 "  [ UI ]  \n"
                 "Skin Name =  Default Skin  \n"
                 "dq=\"  padded  \"\n"
                 "sq='single'\n"
                 "mixed=\"open'\n"
                 "lone=\"\n"
                 "inner=a \"b\" c\n"
                 "empty=\n"
                 "eq=a=b\n"
                 "[ui]\n"
                 "late=shadowed by the first [UI]\n");
    struct Case
    {
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"skin name", "Default Skin"},
        {"dq", "  padded  "},
        {"sq", "single"},
        {"mixed", "\"open'"},
        {"lone", "\""},
        {"inner", "a \"b\" c"},
        {"empty", ""},
        {"eq", "a=b"},
        {"late", "fallback"},
        {"missing", "fallback"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReadString("ui", c.key, "fallback", "P.INI"), c.expected) << c.key;

    EXPECT_EQ(ReadString("UI", "Skin Name", "x", "p.ini", 8), "Default");
    EXPECT_EQ(ReadString("UI", "missing", "NotABool", "p.ini", 4), "Not");
    EXPECT_EQ(ReadString("UI", "missing", "x", "nofile.ini", 1), "");
    char untouched = 'q';
    EXPECT_EQ(plat::GetProfileString("UI", "dq", "", &untouched, 0, "p.ini"), 0u);
    EXPECT_EQ(untouched, 'q');
}

TEST_F(ProfileTest, CrlfFilesReadLikeLfFiles)
{
    Put("crlf.ini", "[Display]\r\nScreen Width=800\r\nSkin=\"Blue\"\r\n");
    EXPECT_EQ(plat::GetProfileInt("Display", "Screen Width", 0, "crlf.ini"), 800);
    EXPECT_EQ(ReadString("Display", "Skin", "", "crlf.ini"), "Blue");
}

TEST_F(ProfileTest, WritesCreateTheFileButNotItsFolder)
{
    EXPECT_FALSE(plat::WriteProfileString("Display", "Screen Width", "640", "config\\Default.ini"));
    EXPECT_FALSE(std::filesystem::exists("config"));

    std::filesystem::create_directory("Config");
    ASSERT_TRUE(plat::WriteProfileString("Display", "Screen Width", "640", "config\\Default.ini"));
    ASSERT_TRUE(plat::WriteProfileString("Display", "Start Windowed", "FALSE", "config\\Default.ini"));
    ASSERT_TRUE(plat::WriteProfileString("Audio", "Music Volume", "0.050000", "config\\Default.ini"));
    EXPECT_EQ(Get("Config/Default.ini"), "[Display]\n"
                                         "Screen Width=640\n"
                                         "Start Windowed=FALSE\n"
                                         "[Audio]\n"
                                         "Music Volume=0.050000\n");
    EXPECT_EQ(plat::GetProfileInt("Display", "Screen Width", 0, "Config\\Default.ini"), 640);
    EXPECT_EQ(ReadString("AUDIO", "music volume", "", "Config\\Default.ini"), "0.050000");
}

TEST_F(ProfileTest, WritesKeepForeignLinesByteForByte)
{
    const std::string before = "; hand-written notes\r\n"
                               "[Display]\r\n"
                               "  screen width = 1024  ; odd spacing\r\n"
                               "Garbage line without equals\r\n"
                               "\r\n"
                               "[Graphics]\r\n"
                               "Shadows=TRUE\r\n"
                               "\r\n"
                               "[Audio]\n"
                               "SFX Volume=1.0";
    Put("p.ini", before);

    // In place, with the caller's spelling and the line's own line break.
    ASSERT_TRUE(plat::WriteProfileString("DISPLAY", "Screen Width", "640", "p.ini"));
    std::string expected = before;
    expected.replace(expected.find("  screen width"),
                     std::string("  screen width = 1024  ; odd spacing").size(), "Screen Width=640");
    EXPECT_EQ(Get("p.ini"), expected);

    // A missing key goes after the section's last line, before the blank that separates it.
    ASSERT_TRUE(plat::WriteProfileString("graphics", "Fog", "FALSE", "p.ini"));
    expected.insert(expected.find("Shadows=TRUE\r\n") + 14, "Fog=FALSE\r\n");
    EXPECT_EQ(Get("p.ini"), expected);

    // The last line had no line break: it gets one before the new key.
    ASSERT_TRUE(plat::WriteProfileString("Audio", "Music Volume", "0.5", "p.ini"));
    expected += "\r\nMusic Volume=0.5\r\n";
    EXPECT_EQ(Get("p.ini"), expected);

    // A missing section goes at the end.
    ASSERT_TRUE(plat::WriteProfileString("UI", "Skin Name", "Default", "p.ini"));
    expected += "[UI]\r\nSkin Name=Default\r\n";
    EXPECT_EQ(Get("p.ini"), expected);

    // Writing the value it already has changes nothing else.
    ASSERT_TRUE(plat::WriteProfileString("ui", "skin name", "Default", "p.ini"));
    expected.replace(expected.find("Skin Name=Default"), 17, "skin name=Default");
    EXPECT_EQ(Get("p.ini"), expected);

    EXPECT_EQ(plat::GetProfileInt("Display", "Screen Width", 0, "p.ini"), 640);
    EXPECT_EQ(ReadString("Graphics", "Fog", "", "p.ini"), "FALSE");
    EXPECT_EQ(ReadString("Audio", "SFX Volume", "", "p.ini"), "1.0");
}

TEST_F(ProfileTest, RefusesWritesThatWouldCorruptTheFile)
{
    Put("p.ini", "[A]\nk=1\n");
    const char* bad[][3] = {
        {"A", "k", "two\nlines"}, {"A", "k=x", "1"}, {"A]", "k", "1"},
        {"", "k", "1"},           {"A", " ", "1"},   {"A", "[B]", "1"},
    };
    for (auto& b : bad)
        EXPECT_FALSE(plat::WriteProfileString(b[0], b[1], b[2], "p.ini")) << b[0] << "/" << b[1];
    EXPECT_EQ(Get("p.ini"), "[A]\nk=1\n");
    EXPECT_FALSE(plat::WriteProfileString("A", "k", "1", "Missing\\p.ini"));
}

} // namespace
