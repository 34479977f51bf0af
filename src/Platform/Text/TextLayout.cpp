#include "Platform/Text/TextLayout.h"

#include <algorithm>

namespace plat
{

char32_t DecodeWestern(unsigned char c)
{
    // 0x80 to 0x9F hold punctuation and a few letters; the rest is Latin-1.
    static constexpr char32_t kHigh[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,
                                           0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<char32_t>(c);
}

namespace
{

struct Line
{
    std::vector<PlacedGlyph> glyphs; // x from the line's start, no baseline yet
    int width = 0;
};

class LineBuilder
{
public:
    LineBuilder(GlyphSource& glyphs, std::uint32_t format, int limit)
        : glyphs_(glyphs), format_(format), limit_(limit),
          tabStop_(std::max(1, glyphs.Metrics().averageWidth * 8))
    {
    }

    void Paragraph(const std::u32string& text)
    {
        lines_.emplace_back();
        std::size_t i = 0;
        while (i < text.size())
        {
            std::size_t end = i;
            bool blank = IsBlank(text[i]);
            while (end < text.size() && IsBlank(text[end]) == blank)
                ++end;
            if (blank)
                pendingBlanks_.assign(text.begin() + i, text.begin() + end);
            else
                Word(std::u32string_view(text).substr(i, end - i));
            i = end;
        }
        // Blanks that end a paragraph belong to its line; those at a wrap do not.
        Line& line = lines_.back();
        line.width = PlaceBlanks(line.width);
        pendingBlanks_.clear();
        lineHasWord_ = false;
    }

    std::vector<Line>& Lines() { return lines_; }

private:
    static bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

    int BlankAdvance(char32_t c, int pen)
    {
        if (c == U'\t')
            return (format_ & kDtExpandTabs) != 0 ? (pen / tabStop_ + 1) * tabStop_ - pen : 0;
        return glyphs_.Advance(c);
    }
    int PlaceBlanks(int pen)
    {
        for (char32_t c : pendingBlanks_)
            pen += BlankAdvance(c, pen);
        return pen;
    }

    void Word(std::u32string_view word)
    {
        Line* line = &lines_.back();
        int start = PlaceBlanks(line->width);
        int wordWidth = 0;
        for (char32_t c : word)
            wordWidth += glyphs_.Advance(c);
        bool wrap = (format_ & kDtWordBreak) != 0 && (format_ & kDtSingleLine) == 0;
        if (wrap && lineHasWord_ && start + wordWidth > limit_)
        {
            lines_.emplace_back();
            line = &lines_.back();
            start = 0;
        }
        pendingBlanks_.clear();
        int pen = start;
        for (char32_t c : word)
        {
            line->glyphs.push_back({c, pen, 0});
            pen += glyphs_.Advance(c);
        }
        line->width = pen;
        lineHasWord_ = true;
    }

    GlyphSource& glyphs_;
    std::uint32_t format_;
    int limit_;
    int tabStop_;
    std::vector<Line> lines_;
    std::u32string pendingBlanks_;
    bool lineHasWord_ = false;
};

// Paragraphs at CR, LF or CR LF; one line that drops the breaks when the text is single-line. A
// break that ends the text opens no further line.
std::vector<std::u32string> Paragraphs(std::string_view text, bool singleLine)
{
    std::vector<std::u32string> paragraphs(1);
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            if (!singleLine && i + 1 < text.size())
                paragraphs.emplace_back();
            continue;
        }
        paragraphs.back().push_back(DecodeWestern(static_cast<unsigned char>(c)));
    }
    return paragraphs;
}

} // namespace

TextLayout LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format)
{
    TextLayout layout;
    layout.bounds = {rect.left, rect.top, rect.left, rect.top};
    if (text.empty())
        return layout;
    LineBuilder builder(glyphs, format, rect.right - rect.left);
    for (const std::u32string& paragraph : Paragraphs(text, (format & kDtSingleLine) != 0))
        builder.Paragraph(paragraph);

    const FontMetrics& metrics = glyphs.Metrics();
    std::vector<Line>& lines = builder.Lines();
    layout.lineCount = static_cast<int>(lines.size());
    layout.height = layout.lineCount * metrics.height;
    for (const Line& line : lines)
        layout.width = std::max(layout.width, line.width);
    layout.bounds.right = rect.left + layout.width;
    layout.bounds.bottom = rect.top + layout.height;

    int top = rect.top;
    if ((format & kDtBottom) != 0)
        top = rect.bottom - layout.height;
    else if ((format & kDtVCenter) != 0)
        top = rect.top + (rect.bottom - rect.top - layout.height) / 2;
    for (std::size_t n = 0; n < lines.size(); ++n)
    {
        const Line& line = lines[n];
        int x = rect.left;
        if ((format & kDtCenter) != 0)
            x = rect.left + (rect.right - rect.left - line.width) / 2;
        else if ((format & kDtRight) != 0)
            x = rect.right - line.width;
        int baseline = top + static_cast<int>(n) * metrics.height + metrics.ascent;
        for (const PlacedGlyph& g : line.glyphs)
            layout.glyphs.push_back({g.code, x + g.x, baseline});
    }
    return layout;
}

} // namespace plat
