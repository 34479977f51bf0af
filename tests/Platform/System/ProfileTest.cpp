/*
 * Checks reading and writing of INI files in two ways: through functions that work on the named
 * file at every call, and through plat::Profile, which collects writes in memory until Flush. Both
 * must leave the same bytes, so one test sends the same writes down both ways and compares the
 * files. Names are matched without regard to case, and the first section of a name hides later
 * ones. Write tests compare whole files, because lines that were not addressed have to survive
 * unchanged.
 */
#include "Platform/System/Profile.h"
#include "Support/TempDir.h"

#include <filesystem>

namespace
{

using ProfileTest = test::TempDirTest;

// The returned count leaves out the terminator, so it must equal the length of the text even when
// that was cut short. The size may be 1 to 260: more would overrun buf, and 0 would leave it unset
// for the length check, which is why that case is tested without this helper.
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
    // The default of 99 appears only when the key is missing or its value is empty or blank. Text
    // without leading digits gives 0, so "TRUE" is 0, while "12abc" stops at 12. Large numbers
    // wrap at 2^32: 4294967288 is 8 below it and gives -8, and 4294967297 is one above and gives
    // 1.
    const Case cases[] = {
        {"plain", 640},  {"blanks", 42}, {"neg", -17},   {"plus", 5},      {"hex", 31},     {"hexup", 255},
        {"neghex", -16}, {"wrap", -8},   {"wrap2", 1},   {"trailing", 12}, {"words", 0},    {"sign", 0},
        {"hexnone", 0},  {"empty", 99},  {"spaces", 99}, {"quoted", 33},   {"missing", 99},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plat::GetProfileInt("numbers", c.key, 99, "config\\default.ini"), c.expected) << c.key;
    EXPECT_EQ(plat::GetProfileInt("Nowhere", "plain", 7, "Config\\Default.ini"), 7);
    EXPECT_EQ(plat::GetProfileInt("Numbers", "plain", 7, "Config\\Missing.ini"), 7);
    // The same key exists in both sections, so a 1 shows that the search stayed within [Other].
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
    // Blanks around a value go first, then one pair of matching quotes, so padding inside quotes
    // survives. A lone or mismatched quote is ordinary text, and only the first '=' splits the
    // line. An empty value is returned as empty, unlike the integer read, which falls back to its
    // default. "late" stands in a second [ui], which is never searched.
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

    // A size of 8 leaves room for seven characters, so "Default Skin" is cut to "Default". The
    // next line shows the fallback text being cut in the same way.
    EXPECT_EQ(ReadString("UI", "Skin Name", "x", "p.ini", 8), "Default");
    EXPECT_EQ(ReadString("UI", "missing", "NotABool", "p.ini", 4), "Not");
    EXPECT_EQ(ReadString("UI", "missing", "x", "nofile.ini", 1), "");
    char untouched = 'q';
    // With a size of 0 there is no room even for the terminator, so the buffer must not be
    // touched.
    EXPECT_EQ(plat::GetProfileString("UI", "dq", "", &untouched, 0, "p.ini"), 0u);
    EXPECT_EQ(untouched, 'q');
}

TEST_F(ProfileTest, CrlfFilesReadLikeLfFiles)
{
    // The '\r' has to go before the quotes are looked at; otherwise "Blue" would not end in a
    // quote and would keep both.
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
    // A new key joins the end of its section and a new section the end of the file, with no blank
    // line between them. A file without line breaks to follow gets plain '\n'.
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
    // The file mixes both kinds of line break, and its last line has none.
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
    // This copy gets the same edit by hand after each write, so every comparison also covers all
    // the bytes the write should have left alone.
    std::string expected = before;
    // The whole line is replaced, including its indent and the "; odd spacing", which is part of
    // the value and not a comment. The "\r\n" after it is not part of the replaced text.
    expected.replace(expected.find("  screen width"),
                     std::string("  screen width = 1024  ; odd spacing").size(), "Screen Width=640");
    EXPECT_EQ(Get("p.ini"), expected);

    // A missing key goes after the section's last line, before the blank that separates it.
    ASSERT_TRUE(plat::WriteProfileString("graphics", "Fog", "FALSE", "p.ini"));
    // 14 is the length of "Shadows=TRUE\r\n", so the new line lands right after it and before the
    // blank one.
    expected.insert(expected.find("Shadows=TRUE\r\n") + 14, "Fog=FALSE\r\n");
    EXPECT_EQ(Get("p.ini"), expected);

    // The last line had no line break: it gets one before the new key.
    ASSERT_TRUE(plat::WriteProfileString("Audio", "Music Volume", "0.5", "p.ini"));
    // The added breaks are "\r\n" although the [Audio] heading itself ends in a bare '\n'.
    expected += "\r\nMusic Volume=0.5\r\n";
    EXPECT_EQ(Get("p.ini"), expected);

    // A missing section goes at the end.
    ASSERT_TRUE(plat::WriteProfileString("UI", "Skin Name", "Default", "p.ini"));
    expected += "[UI]\r\nSkin Name=Default\r\n";
    EXPECT_EQ(Get("p.ini"), expected);

    // Writing the value it already has changes nothing else.
    ASSERT_TRUE(plat::WriteProfileString("ui", "skin name", "Default", "p.ini"));
    // 17 is the length of "Skin Name=Default". The key takes the caller's spelling even when the
    // value is the same, while the heading stays [UI].
    expected.replace(expected.find("Skin Name=Default"), 17, "skin name=Default");
    EXPECT_EQ(Get("p.ini"), expected);

    EXPECT_EQ(plat::GetProfileInt("Display", "Screen Width", 0, "p.ini"), 640);
    EXPECT_EQ(ReadString("Graphics", "Fog", "", "p.ini"), "FALSE");
    EXPECT_EQ(ReadString("Audio", "SFX Volume", "", "p.ini"), "1.0");
}

TEST_F(ProfileTest, RefusesWritesThatWouldCorruptTheFile)
{
    Put("p.ini", "[A]\nk=1\n");
    // Each triple is section, key and value, and each would read back as something else: a line
    // break starts another line, '=' in a key moves the split, ']' ends the heading early, and a
    // key starting with '[' looks like a heading. Empty or blank names can't be found again.
    const char* bad[][3] = {
        {"A", "k", "two\nlines"}, {"A", "k=x", "1"}, {"A]", "k", "1"},
        {"", "k", "1"},           {"A", " ", "1"},   {"A", "[B]", "1"},
    };
    for (auto& b : bad)
        EXPECT_FALSE(plat::WriteProfileString(b[0], b[1], b[2], "p.ini")) << b[0] << "/" << b[1];
    EXPECT_EQ(Get("p.ini"), "[A]\nk=1\n");
    EXPECT_FALSE(plat::WriteProfileString("A", "k", "1", "Missing\\p.ini"));
}

TEST_F(ProfileTest, OneFlushLeavesWhatTheWritesOneByOneLeave)
{
    // Files where the place of a new line depends on what is around it.
    const char* files[] = {
        "",
        "[A]\nk=1\n",
        "[A]\r\nk=1\r\n\r\n[B]\r\nx=0\r\n",
        "[A]\nk=1",
        "[A]\r",
        "\r",
        "loose text",
        "k=0\n[a]\n; note\n\n\n[B]\n[A]\nk=shadowed\nnew=shadowed\n",
        "[A]\nk=1\nk=2\n[ c ]\n\n",
        "[]\n=empty\n[A]\n  K  =  \"q\"  \n\n;tail",
    };
    // The order matters, since later writes meet lines made by earlier ones: k in [A] is written
    // as 10 and then 11, [C] is created and then addressed as "c", and NEW meets the earlier
    // "new".
    const char* writes[][3] = {
        {"A", "k", "10"}, {"A", "new", "n"},  {"B", "x", "1"},     {"C", "y", "2"}, {"c", "z", "3"},
        {"A", "k", "11"}, {"A", "k ", "pad"}, {"D", "w", "\"q\""}, {"B", "x", ""},  {"A", "NEW", "N"},
    };
    for (const char* before : files)
    {
        // PrintToString escapes the line breaks, so a failure names the starting contents on one
        // line.
        SCOPED_TRACE(testing::PrintToString(std::string(before)));
        Put("one.ini", before);
        Put("batch.ini", before);
        plat::Profile batch("batch.ini");
        for (auto& w : writes)
        {
            // This call changes its file at once, while the batch only gathers its changes, so any
            // difference in where lines are placed shows after the flush.
            ASSERT_TRUE(plat::WriteProfileString(w[0], w[1], w[2], "one.ini"));
            ASSERT_TRUE(batch.WriteString(w[0], w[1], w[2]));
        }
        EXPECT_EQ(Get("batch.ini"), before) << "nothing reaches the file before the flush";
        ASSERT_TRUE(batch.Flush());
        EXPECT_EQ(Get("batch.ini"), Get("one.ini"));

        // What the profile answers after its flush is what the file says.
        const plat::Profile reread("batch.ini");
        for (auto& w : writes)
            for (const char* key : {w[1], "k", "missing"})
            {
                char a[64];
                char b[64];
                batch.GetString(w[0], key, "-", a, sizeof a);
                reread.GetString(w[0], key, "-", b, sizeof b);
                EXPECT_STREQ(a, b) << w[0] << "/" << key;
                EXPECT_EQ(batch.GetInt(w[0], key, 7), reread.GetInt(w[0], key, 7));
            }
    }
}

TEST_F(ProfileTest, ReadsSeeWritesBeforeTheFlush)
{
    Put("p.ini", "[A]\nk=\"1\"\n[B]\nj=2\n");
    plat::Profile profile("P.INI");
    EXPECT_FALSE(profile.HasChanges());
    // With no changes there is nothing to save, and that counts as success.
    EXPECT_TRUE(profile.Flush()) << "nothing to write";

    ASSERT_TRUE(profile.WriteString("a", "K", "'5'"));
    ASSERT_TRUE(profile.WriteString("B", "new", "x"));
    ASSERT_TRUE(profile.WriteString("Fresh", "n", "-8"));
    EXPECT_TRUE(profile.HasChanges());
    char buf[16];
    // Pending writes are read by the same rules as file contents: the quotes around 5 are removed,
    // and the length is 1.
    EXPECT_EQ(profile.GetString("A", "k", "", buf, sizeof buf), 1u);
    EXPECT_STREQ(buf, "5");
    // The key exists but "x" holds no number, so the answer is 0 and not the default 3.
    EXPECT_EQ(profile.GetInt("b", "NEW", 3), 0);
    EXPECT_EQ(profile.GetInt("B", "j", 3), 2);
    EXPECT_EQ(profile.GetInt("fresh", "N", 3), -8);
    EXPECT_EQ(Get("p.ini"), "[A]\nk=\"1\"\n[B]\nj=2\n");

    // Refused names change nothing and say why.
    EXPECT_FALSE(profile.WriteString("A", "k=x", "1"));
    EXPECT_FALSE(profile.GetError().empty());
    // The refused write doesn't block the accepted ones from being saved.
    ASSERT_TRUE(profile.Flush());
    EXPECT_FALSE(profile.HasChanges());
    // The replaced line takes the caller's K and keeps the single quotes, which are removed only
    // on reading.
    EXPECT_EQ(Get("p.ini"), "[A]\nK='5'\n[B]\nj=2\nnew=x\n[Fresh]\nn=-8\n");

    // A flush that fails keeps the changes for another try.
    std::filesystem::create_directory("dir.ini");
    // A folder holds the name, yet loading and changing the profile still work; the failure comes
    // only with the flush.
    plat::Profile folder("dir.ini");
    ASSERT_TRUE(folder.WriteString("A", "k", "1"));
    EXPECT_FALSE(folder.Flush());
    EXPECT_EQ(folder.GetError(), "it is not a file");
    EXPECT_TRUE(folder.HasChanges());
    // The value is still answered from memory although it never reached the disk.
    EXPECT_EQ(folder.GetInt("A", "k", 0), 1);
}

} // namespace
