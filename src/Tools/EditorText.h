#pragma once
// The text rules of the text editor, kept apart from its window: which characters end a token or a
// word, where comments are, where a search matches and which line a build message names. Positions
// are character positions in the text as the editor control hands it out, one "\n" per line break.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor
{

struct Range
{
    int start = 0;
    int end = 0; // one past the last character
    bool operator==(const Range&) const = default;
};

// Sorted lists compared byte for byte; duplicates do no harm.
bool IsListed(const std::vector<std::string>& sorted, std::string_view word);

// Tokens for the full recolour: the text cut at blanks, operators and brackets.
std::vector<Range> Tokens(std::string_view text);

// The word around a selection for the colouring after a keystroke. Its breaks are not quite the
// token delimiters: "!" and "~" belong to a word here, "<" and ">" end it.
Range WordAround(std::string_view text, Range selection);

// Line comments ("//" to the line end) and block comments ("/*" to "*/", or to the end of the
// text); a double-quoted string hides what is in it, and one never closed ends the scan.
std::vector<Range> FindCommentRanges(std::string_view text);

// The first match of `what` that lies wholly inside [from, to); nothing for an empty `what`.
std::optional<Range> FindText(std::string_view text, std::string_view what, int from, int to, bool matchCase,
                              bool wholeWord);

// The line number a build message starts with: "(12,5): ..." names line 12.
std::optional<int> MessageLineNumber(std::string_view message);

// Where the caret goes for a message about line n: the n-th line feed, the end of that line.
// Nothing when the text has fewer line feeds or n is below 1.
std::optional<int> EndOfLine(std::string_view text, int line);

} // namespace editor
