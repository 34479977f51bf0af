// The editor's text rules on plain strings: comments and strings, the word around the caret, the
// tokens of a recolour, searches and the line a build message names.
#include <gtest/gtest.h>

#include "Tools/EditorText.h"

namespace
{

using editor::Range;

TEST(EditorText, CommentRangesRespectStringsAndUnclosedEnds)
{
    struct Case
    {
        const char* text;
        std::vector<Range> comments;
    };
    const Case cases[] = {
        {"a // b\nc", {{2, 6}}},
        {"x\"//\" y", {}},              // a "//" inside a string is no comment
        {"/* a */ \"b // c", {{0, 7}}}, // an unclosed string ends the scan, earlier ranges stay
        {"/*/ float", {{0, 3}}},        // the opening's asterisk closes it too
        {"/* open", {{0, 7}}},          // no closing pair: to the end of the text
        {"/**/ //x\r//y", {{0, 4}, {5, 8}, {9, 12}}},
        {"a / b * c", {}},
        {"/\"s\"/ z", {{0, 7}}}, // the character before a string is still the previous one
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::FindCommentRanges(c.text), c.comments) << c.text;
}

TEST(EditorText, WordsAndTokensBreakWhereEachSetSays)
{
    struct Case
    {
        const char* text;
        Range selection;
        Range word;
    };
    const Case cases[] = {
        {"float", {5, 5}, {0, 5}}, {"x = float4(", {9, 9}, {4, 10}},
        {"a<b", {3, 3}, {2, 3}},   // "<" ends a word
        {"!done", {5, 5}, {0, 5}}, // "!" does not
        {"a (", {3, 3}, {3, 3}},   // right after a break: no word
        {"ab cd", {1, 4}, {0, 5}}, // a selection widens at both ends
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::WordAround(c.text, c.selection), c.word) << c.text;

    EXPECT_EQ(editor::Tokens("a<b !c~d"), (std::vector<Range>{{0, 3}, {5, 6}, {7, 8}}));
    EXPECT_TRUE(editor::IsListed({"#define", "float", "float"}, "float"));
    EXPECT_FALSE(editor::IsListed({"float", "tex2D"}, "Tex2D"));
}

TEST(EditorText, FindHonoursBoundsCaseAndWholeWords)
{
    const std::string text = "Float floats float";
    EXPECT_EQ(editor::FindText(text, "float", 0, 18, false, false), (Range{0, 5}));
    EXPECT_EQ(editor::FindText(text, "float", 0, 18, true, false), (Range{6, 11}));
    EXPECT_EQ(editor::FindText(text, "float", 0, 18, true, true), (Range{13, 18}));
    EXPECT_EQ(editor::FindText(text, "float", 1, 10, false, false), std::nullopt); // not wholly inside
    EXPECT_EQ(editor::FindText(text, "", 0, 18, false, false), std::nullopt);
    EXPECT_EQ(editor::FindText(text, "float", 40, 90, false, false), std::nullopt);
}

TEST(EditorText, MessageLinesNameTheirLineAndTheCaretGoesToItsEnd)
{
    struct Case
    {
        const char* message;
        std::optional<int> line;
    };
    const Case cases[] = {
        {"(3): error X3000: syntax error", 3},
        {"(12,5): unexpected token", 12},
        {"error (3)", std::nullopt},
        {"()", std::nullopt},
        {"(", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(editor::MessageLineNumber(c.message), c.line) << c.message;

    const std::string text = "a\nbb\nc\nd";
    EXPECT_EQ(editor::EndOfLine(text, 1), 1);
    EXPECT_EQ(editor::EndOfLine(text, 3), 6);
    EXPECT_EQ(editor::EndOfLine(text, 4), std::nullopt); // the last line has no line end
    EXPECT_EQ(editor::EndOfLine(text, 0), std::nullopt);
}

} // namespace
