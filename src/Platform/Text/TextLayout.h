#pragma once
// Where the glyphs of a DrawText call go: lines split at line breaks and, with word break, between
// words; each line aligned in the rectangle; tabs expanded to stops eight average characters
// apart. Text is in the game's single-byte Western code page.
#include "Platform/Text/GlyphSource.h"
#include "Platform/Window/Messages.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat
{

struct PlacedGlyph
{
    char32_t code = 0;
    int x = 0;        // pen position
    int baseline = 0; // y of the baseline
};

struct TextLayout
{
    std::vector<PlacedGlyph> glyphs; // blanks and tabs are not placed
    int lineCount = 0;
    int width = 0;  // of the widest line
    int height = 0; // lineCount lines of the font's height
    Rect bounds;    // the rectangle the measuring flag gives back: from the top-left corner given

    // Where each line's glyphs start in `glyphs`, its width, and the paragraph being laid out:
    // kept with the layout so that laying text out again into it allocates nothing.
    struct LineSpan
    {
        std::size_t first = 0;
        int width = 0;
    };
    std::vector<LineSpan> lines;
    std::u32string paragraph;
};

// The code point of a character of the game's code page.
char32_t DecodeWestern(unsigned char c);

TextLayout LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format);
// The same into a layout whose room is reused.
void LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format,
                TextLayout* layout);

} // namespace plat
