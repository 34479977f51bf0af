#pragma once
// Where the glyphs of a DrawText call go: lines split at line breaks and, with word break, between
// words; each line aligned in the rectangle; tabs expanded to stops eight average characters
// apart. Text is in the game's single-byte Western code page.
#include "Platform/Text/GlyphSource.h"
#include "Platform/Window/Messages.h"

#include <cstdint>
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
};

// The code point of a character of the game's code page.
char32_t DecodeWestern(unsigned char c);

TextLayout LayoutText(GlyphSource& glyphs, std::string_view text, const Rect& rect, std::uint32_t format);

} // namespace plat
