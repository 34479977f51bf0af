/*
 * Checks how zr::MacroFile picks ENUM_TAG and DATA_TAG rows out of a text, by writing small files
 * into a temporary folder and reading them back. The fixture writes the files and drains a reader
 * through one of its two read calls until that call returns false. A table of texts pins down the
 * grammar, and the remaining tests cover pairing the two kinds of row, a missing file, and
 * Windows-style paths and line ends.
 */
#include "Foundation/MacroFile.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

using Rows = std::vector<std::vector<std::string>>;

class MacroFileTest : public ::testing::Test
{
protected:
    std::string Write(const std::string& text)
    {
        const std::string path = dir_ + "/map" + std::to_string(files_++) + ".mcr";
        // Binary mode keeps "\r\n", "\n" and zero bytes exactly as given. The unnamed stream
        // closes at the end of this statement, so the file is complete before a reader opens it.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Every name row, each as the one-element list the reader gives.
    static Rows AllNames(zr::MacroFile& file)
    {
        Rows rows;
        // The filler makes the emptiness check below count even for a text with no rows, where the
        // first call already returns false and must clear the list itself.
        std::vector<std::string> names{"stale"};
        while (file.ReadEnum(names))
            rows.push_back(names);
        EXPECT_TRUE(names.empty());
        EXPECT_FALSE(file.ReadEnum(names)); // stays at the end
        return rows;
    }
    static Rows AllData(zr::MacroFile& file)
    {
        Rows rows;
        std::vector<std::string> tokens{"stale"};
        while (file.ReadData(tokens))
            rows.push_back(tokens);
        EXPECT_TRUE(tokens.empty());
        EXPECT_FALSE(file.ReadData(tokens));
        return rows;
    }

    // Must stay declared before dir_, which is initialised from it.
    test::TempDir folder_{"macro"};
    std::string dir_ = folder_.Path().string();
    int files_ = 0;
};

TEST_F(MacroFileTest, Grammar)
{
    struct Case
    {
        const char* what;
        std::string text;
        Rows names;
        // {} expects no row at all, {{}} one row without tokens, and {{""}} one row holding an
        // empty token.
        Rows data;
    };
    const std::string longName(600, 'x');
    // Tags are found in the raw text, even inside quotes or another row. After
    // "ENUM_TAG(ENUM_TAG(B)" yields "ENUM_TAG(B", the search goes on within that row and yields
    // "B" as well. In data rows the quotes delimit tokens, not the commas. The last text needs its
    // explicit length, 11 + 1 + 11 = 23, or the string would stop at the zero byte.
    const Case cases[] = {
        {"empty file", "", {}, {}},
        {"plain rows",
         "ENUM_TAG(SFX_A)\nDATA_TAG(\"a.wav\", \"3D\", \"looping\")\n",
         {{"SFX_A"}},
         {{"a.wav", "3D", "looping"}}},
        {"name spacing", "ENUM_TAG(A) ENUM_TAG(   A   ) ENUM_TAG(\n\tA\n)", {{"A"}, {"A"}, {"A"}}, {}},
        {"row of blanks", "ENUM_TAG(   )", {{""}}, {}},
        {"two words: the first", "ENUM_TAG(first second)", {{"first"}}, {}},
        {"not tags", "enum_tag(A) ENUM_TAG (B) data_tag(\"x\") DATA_TAG (\"y\")", {}, {}},
        {"rows anywhere",
         "junk ENUM_TAG(A)junk DATA_TAG(\"a\")ENUM_TAG(B)\r\nxxDATA_TAG(\"b\")",
         {{"A"}, {"B"}},
         {{"a"}, {"b"}}},
        {"quoted parenthesis and blanks",
         "DATA_TAG(\"a (1).wav\", \"x,y\nz\")",
         {},
         {{"a (1).wav", "x,y\nz"}}},
        {"empty tokens", "DATA_TAG(\"\") DATA_TAG() DATA_TAG(  ,  )", {}, {{""}, {}, {}}},
        {"bare words skipped", "DATA_TAG(\"a\"bare\"b\" more)", {}, {{"a", "b"}}},
        {"tag inside a token", "DATA_TAG(\"ENUM_TAG(hidden)\")", {{"hidden"}}, {{"ENUM_TAG(hidden)"}}},
        {"tag inside a name row", "ENUM_TAG(ENUM_TAG(B)", {{"ENUM_TAG(B"}, {"B"}}, {}},
        {"comments are no rows", "COMMENTS(ENUM_TAG(C) DATA_TAG(\"c\"))", {{"C"}}, {{"c"}}},
        {"unclosed data row at the end", "DATA_TAG(\"a\", \"b\"", {}, {{"a", "b"}}},
        {"unclosed token at the end", "DATA_TAG(\"a\", \"open", {}, {{"a", "open"}}},
        {"tag then nothing", "ENUM_TAG(   \n", {{""}}, {}},
        {"tag at the very end", "DATA_TAG(", {}, {{}}},
        {"long name is cut",
         "ENUM_TAG(" + longName + ")",
         {{longName.substr(0, zr::MacroFile::kMaxName)}},
         {}},
        {"text ends at a zero", std::string("ENUM_TAG(A)\0ENUM_TAG(B)", 23), {{"A"}}, {}},
    };
    for (const Case& c : cases)
    {
        const std::string path = Write(c.text);
        zr::MacroFile names(path);
        EXPECT_EQ(AllNames(names), c.names) << c.what;
        zr::MacroFile data(path);
        EXPECT_EQ(AllData(data), c.data) << c.what;
    }
}

TEST_F(MacroFileTest, NameAndDataRowsPairByCountHoweverLaidOut)
{
    const char* layouts[] = {
        // interleaved on one line
        "DATA_TAG(\"a.wav\")ENUM_TAG(A) DATA_TAG(\"b.wav\", \"3D\") ENUM_TAG(B) "
        "DATA_TAG(\"c.ogg\")ENUM_TAG(C)",
        // alternating lines, names first
        "ENUM_TAG( A )\nDATA_TAG( \"a.wav\" )\nENUM_TAG( B )\nDATA_TAG( \"b.wav\" , \"3D\" )\n"
        "ENUM_TAG( C )\nDATA_TAG( \"c.ogg\" )\n",
        // two blocks
        "COMMENTS(names)\nENUM_TAG(A)\nENUM_TAG(B)\nENUM_TAG(C)\n\nCOMMENTS(files)\n"
        "DATA_TAG(\"a.wav\")\nDATA_TAG(\"b.wav\", \"3D\")\nDATA_TAG(\"c.ogg\")\n",
    };
    for (const char* text : layouts)
    {
        // One reader serves both calls, so each kind of row needs its own position: in the
        // two-block layout the first ReadData passes all the names, yet ReadEnum must still return
        // A.
        zr::MacroFile file(Write(text));
        std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
        std::vector<std::string> data, names;
        // The sound managers' order: one data row, then one name row.
        while (file.ReadData(data) && file.ReadEnum(names))
            pairs.emplace_back(names.at(0), data);
        const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
            {"A", {"a.wav"}}, {"B", {"b.wav", "3D"}}, {"C", {"c.ogg"}}};
        EXPECT_EQ(pairs, expected) << text;
    }
}

TEST_F(MacroFileTest, MissingFileReadsAsEmptyText)
{
    zr::MacroFile file(dir_ + "/no such file.mcr");
    std::vector<std::string> rows{"stale"};
    EXPECT_FALSE(file.ReadEnum(rows));
    EXPECT_TRUE(rows.empty());
    // Refilled because the failed ReadEnum has just emptied it; otherwise the last check would
    // hold even if ReadData left the list alone.
    rows = {"stale"};
    EXPECT_FALSE(file.ReadData(rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(MacroFileTest, GamePathsAndLineEndings)
{
    // Maps are named the Windows way and may have been saved with CRLF line ends.
    std::filesystem::create_directories(dir_ + "/Resources/Sounds");
    std::ofstream(dir_ + "/Resources/Sounds/soundfxmap.mcr", std::ios::binary)
        << "ENUM_TAG(SFX_A\r\n)\r\nDATA_TAG(\"two\r\nlines\")\r\n";
    // Differs from the path on disk in letter case and in its separators, and must still open that
    // file.
    zr::MacroFile file(dir_ + "/resources\\sounds\\SoundFXMap.mcr");
    std::vector<std::string> rows;
    ASSERT_TRUE(file.ReadEnum(rows));
    EXPECT_EQ(rows, std::vector<std::string>{"SFX_A"});
    // The list still holds SFX_A here, so the check below also shows that a read replaces the old
    // contents.
    ASSERT_TRUE(file.ReadData(rows));
    // The line break inside the quotes is two bytes in the file and comes back as a single "\n".
    EXPECT_EQ(rows, std::vector<std::string>{"two\nlines"});
}

} // namespace
