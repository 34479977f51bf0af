/*
 * Stateless scans over a text that the caller keeps, with results as half-open ranges or
 * positions. Tokens and WordAround cut the text at two different delimiter sets, and IsListed
 * looks a word up in a sorted list. MessageLineNumber yields the number that EndOfLine turns into
 * a caret position.
 */
#include "Tools/EditorText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace editor
{

namespace
{

constexpr std::string_view kTokenDelimiters = " ,\n\t();/*+-|&%![]^~?.{}=\r\v";
constexpr std::string_view kWordBreaks = "\t\n\v\r %&()*+,-./;<=>?[]^{|}";

bool In(std::string_view set, char c)
{
    return set.find(c) != std::string_view::npos;
}

bool IsLineEnd(char c)
{
    return c == '\n' || c == '\v' || c == '\r';
}

bool IsWordCharacter(char c)
{
    // The cast matters: a negative char passed to isalnum is undefined behaviour.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool SameCharacter(char a, char b, bool matchCase)
{
    if (matchCase)
        return a == b;
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

int Size(std::string_view text)
{
    return static_cast<int>(text.size());
}

} // namespace

bool IsListed(const std::vector<std::string>& sorted, std::string_view word)
{
    // The list must be in the order this comparison uses, or the binary search can miss words that
    // are there.
    return std::binary_search(sorted.begin(), sorted.end(), word,
                              [](std::string_view a, std::string_view b) { return a < b; });
}

std::vector<Range> Tokens(std::string_view text)
{
    std::vector<Range> tokens;
    int start = 0;
    // Runs one step past the last character so that a token ending the text is closed too: "a+bc"
    // gives {0, 1} and {2, 4}.
    for (int i = 0; i <= Size(text); ++i)
    {
        if (i < Size(text) && !In(kTokenDelimiters, text[static_cast<std::size_t>(i)]))
            continue;
        if (i > start)
            tokens.push_back({start, i});
        start = i + 1;
    }
    return tokens;
}

Range WordAround(std::string_view text, Range selection)
{
    const int size = Size(text);
    int start = std::clamp(selection.start, 0, size);
    // Clamped from start, so a reversed selection becomes an empty one at its start.
    int end = std::clamp(selection.end, start, size);
    // Both ends only move outwards: in "a foo b" the empty selection {3, 3} grows to {2, 5}.
    while (start > 0 && !In(kWordBreaks, text[static_cast<std::size_t>(start - 1)]))
        --start;
    while (end < size && !In(kWordBreaks, text[static_cast<std::size_t>(end)]))
        ++end;
    return {start, end};
}

std::vector<Range> FindCommentRanges(std::string_view text)
{
    std::vector<Range> ranges;
    const int size = Size(text);
    char previous = 0;
    int previousAt = -1;
    int i = 0;
    while (i < size)
    {
        const char c = text[static_cast<std::size_t>(i)];
        if (c == '"')
        {
            const std::size_t close = text.find('"', static_cast<std::size_t>(i) + 1);
            if (close == std::string_view::npos)
                return ranges;
            // The string is skipped whole: what stood before it still counts as the previous one.
            i = static_cast<int>(close) + 1;
            continue;
        }
        // A comment is recognised at its second character, so its range begins at previousAt:
        // "a//b" before a line feed at 4 gives {1, 4}.
        if (previous == '/' && (c == '/' || c == '*'))
        {
            int end = size;
            if (c == '/')
            {
                end = i;
                while (end < size && !IsLineEnd(text[static_cast<std::size_t>(end)]))
                    ++end;
            }
            else if (std::size_t close = text.find("*/", static_cast<std::size_t>(i));
                     close != std::string_view::npos)
                end = static_cast<int>(close) + 2;
            ranges.push_back({previousAt, end});
            previous = 0;
            previousAt = -1;
            i = end;
            continue;
        }
        previous = c;
        previousAt = i;
        ++i;
    }
    return ranges;
}

std::optional<Range> FindText(std::string_view text, std::string_view what, int from, int to, bool matchCase,
                              bool wholeWord)
{
    const int length = Size(what);
    from = std::clamp(from, 0, Size(text));
    to = std::clamp(to, from, Size(text));
    if (length == 0)
        return std::nullopt;
    for (int at = from; at + length <= to; ++at)
    {
        bool same = true;
        for (int k = 0; k < length && same; ++k)
            same = SameCharacter(text[static_cast<std::size_t>(at + k)], what[static_cast<std::size_t>(k)],
                                 matchCase);
        if (!same)
            continue;
        // The neighbours are taken from the whole text, not just from [from, to), so a word cut by
        // the bounds does not match. Searching "int" in "print int" skips 2 and gives {6, 9}.
        if (wholeWord &&
            ((at > 0 && IsWordCharacter(text[static_cast<std::size_t>(at - 1)])) ||
             (at + length < Size(text) && IsWordCharacter(text[static_cast<std::size_t>(at + length)]))))
            continue;
        return Range{at, at + length};
    }
    return std::nullopt;
}

std::optional<int> MessageLineNumber(std::string_view message)
{
    if (message.size() < 2 || message[0] != '(')
        return std::nullopt;
    std::size_t digits = 1;
    if (message[digits] == '-' || message[digits] == '+')
        ++digits;
    const std::size_t first = digits;
    // Nine digits at most, so the value always fits an int for atoi. For "(12,5)" the scan stops
    // at index 3 and "12" is converted; a sign is kept, and EndOfLine refuses a negative line.
    while (digits < message.size() && digits - first < 9 &&
           std::isdigit(static_cast<unsigned char>(message[digits])))
        ++digits;
    if (digits == first)
        return std::nullopt;
    return std::atoi(std::string(message.substr(1, digits - 1)).c_str());
}

std::optional<int> EndOfLine(std::string_view text, int line)
{
    if (line < 1)
        return std::nullopt;
    int count = 0;
    for (int i = 0; i < Size(text); ++i)
        if (text[static_cast<std::size_t>(i)] == '\n' && ++count == line)
            return i;
    return std::nullopt;
}

} // namespace editor
