/*
 * Turns single-byte text into glyphs with pen positions and baselines, in two passes over one
 * layout. The first decodes the text into paragraphs and has a line builder append glyphs and line
 * spans, with each x counted from the start of its line. Only then are the line count and widths
 * known, so the second pass can align the block and each line in the rectangle, adding the line's
 * offset to every x and filling in the baselines.
 */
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
    // Bytes outside 0x80 to 0x9F are their own code points. 0x95 reads entry 21, the bullet
    // 0x2022; the five unassigned bytes give the replacement character 0xFFFD.
    return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : static_cast<char32_t>(c);
}

namespace
{

// Lines into the layout's glyphs, x from each line's start and no baseline yet.
class LineBuilder
{
public:
    // The tab stop is at least 1 because BlankAdvance divides by it, and an average width of 0
    // would otherwise make it 0.
    LineBuilder(GlyphSource& glyphs, std::uint32_t format, int limit, TextLayout& layout)
        : glyphs_(glyphs), format_(format), limit_(limit),
          tabStop_(std::max(1, glyphs.Metrics().averageWidth * 8)), layout_(layout)
    {
    }

    // Splits the text into alternating runs of blanks and words. Blanks are held back until the
    // next word shows whether they stay on the line. An empty paragraph still adds its line, of
    // width 0.
    void Paragraph(std::u32string_view text)
    {
        NewLine();
        std::size_t i = 0;
        while (i < text.size())
        {
            std::size_t end = i;
            bool blank = IsBlank(text[i]);
            while (end < text.size() && IsBlank(text[end]) == blank)
                ++end;
            if (blank)
                pendingBlanks_ = text.substr(i, end - i);
            else
                Word(text.substr(i, end - i));
            i = end;
        }
        // Blanks that end a paragraph belong to its line; those at a wrap do not.
        TextLayout::LineSpan& line = layout_.lines.back();
        line.width = PlaceBlanks(line.width);
        // The pending blanks are a view into the caller's buffer, which is reused for the next
        // paragraph, so they must not outlive this call.
        pendingBlanks_ = {};
        lineHasWord_ = false;
    }

private:
    static bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

    void NewLine() { layout_.lines.push_back({layout_.glyphs.size(), 0}); }

    int BlankAdvance(char32_t c, int pen)
    {
        // A tab goes to the next stop strictly after the pen: with stops every 40, a pen at 50
        // advances 30 and one at 40 advances a full 40. Without the flag a tab takes no room.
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
        // Measures the whole word before placing any of it. With a limit of 100, a line at 70 and
        // a blank of 5, a word of 25 ends at 100 and stays, while one of 30 wraps and drops the
        // blank.
        int start = PlaceBlanks(layout_.lines.back().width);
        int wordWidth = 0;
        for (char32_t c : word)
            wordWidth += glyphs_.Advance(c);
        bool wrap = (format_ & kDtWordBreak) != 0 && (format_ & kDtSingleLine) == 0;
        // The first word of a line is never wrapped, so a word wider than the limit overflows its
        // line instead of leaving an empty one above it.
        if (wrap && lineHasWord_ && start + wordWidth > limit_)
        {
            NewLine();
            start = 0;
        }
        pendingBlanks_ = {};
        int pen = start;
        for (char32_t c : word)
        {
            layout_.glyphs.push_back({c, pen, 0});
            pen += glyphs_.Advance(c);
        }
        layout_.lines.back().width = pen;
        lineHasWord_ = true;
    }

    GlyphSource& glyphs_;
    std::uint32_t format_;
    int limit_;
    int tabStop_;
    TextLayout& layout_;
    std::u32string_view pendingBlanks_;
    bool lineHasWord_ = false;
};

} // namespace

TextLayout LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format)
{
    TextLayout layout;
    LayoutText(glyphs, text, rect, format, &layout);
    return layout;
}

void LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format,
                TextLayout* out)
{
    TextLayout& layout = *out;
    // Clearing keeps the vectors' capacity for reuse. Empty text returns with no lines and with
    // bounds of no size at the top-left corner.
    layout.glyphs.clear();
    layout.lines.clear();
    layout.lineCount = 0;
    layout.width = 0;
    layout.height = 0;
    layout.bounds = {rect.left, rect.top, rect.left, rect.top};
    if (text.empty())
        return;
    // Paragraphs at CR, LF or CR LF; one line that drops the breaks when the text is single-line.
    // A break that ends the text opens no further line.
    LineBuilder builder(glyphs, format, rect.right - rect.left, layout);
    const bool singleLine = (format & kDtSingleLine) != 0;
    std::u32string& paragraph = layout.paragraph;
    paragraph.clear();
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '\r' || c == '\n')
        {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            // A final break falls through to the last Paragraph call, so "a\n" is one line and
            // "a\n\nb" is three. In single-line text the break leaves no blank behind: "a\nb"
            // becomes "ab".
            if (!singleLine && i + 1 < text.size())
            {
                builder.Paragraph(paragraph);
                paragraph.clear();
            }
            continue;
        }
        paragraph.push_back(DecodeWestern(static_cast<unsigned char>(c)));
    }
    builder.Paragraph(paragraph);

    const FontMetrics& metrics = glyphs.Metrics();
    layout.lineCount = static_cast<int>(layout.lines.size());
    layout.height = layout.lineCount * metrics.height;
    for (const TextLayout::LineSpan& line : layout.lines)
        layout.width = std::max(layout.width, line.width);
    layout.bounds.right = rect.left + layout.width;
    layout.bounds.bottom = rect.top + layout.height;

    int top = rect.top;
    // Bottom wins over vertical centre when both are set. Text taller than the rectangle then
    // starts above its top.
    if ((format & kDtBottom) != 0)
        top = rect.bottom - layout.height;
    else if ((format & kDtVCenter) != 0)
        top = rect.top + (rect.bottom - rect.top - layout.height) / 2;
    for (std::size_t n = 0; n < layout.lines.size(); ++n)
    {
        const TextLayout::LineSpan& line = layout.lines[n];
        // A line's glyphs run up to the next line's first; for an empty line the two are equal and
        // nothing is moved.
        const std::size_t end =
            n + 1 < layout.lines.size() ? layout.lines[n + 1].first : layout.glyphs.size();
        int x = rect.left;
        if ((format & kDtCenter) != 0)
            x = rect.left + (rect.right - rect.left - line.width) / 2;
        else if ((format & kDtRight) != 0)
            x = rect.right - line.width;
        // With top 10, height 16 and ascent 12, the second line's baseline is 10 + 16 + 12 = 38.
        int baseline = top + static_cast<int>(n) * metrics.height + metrics.ascent;
        for (std::size_t g = line.first; g < end; ++g)
        {
            layout.glyphs[g].x += x;
            layout.glyphs[g].baseline = baseline;
        }
    }
}

} // namespace plat
