#pragma once
// What a font knows of its glyphs: line metrics, advances and coverage images. One source reads
// a font file through FreeType; the fixed one gives every character the same box, so that
// layout can be checked by hand.
#include "Platform/Text/TextTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat
{

struct FontMetrics
{
    int height = 0; // one line: ascent plus descent
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0; // tab stops are eight of these apart
};

struct GlyphImage
{
    int left = 0; // from the pen to the image's left edge
    int top = 0;  // from the baseline up to the image's top edge
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> coverage; // width x height, row by row, 0 to 255
};

class GlyphSource
{
public:
    virtual ~GlyphSource() = default;
    virtual const FontMetrics& Metrics() const = 0;
    // Whole pixels, as the text is laid out on the pixel grid.
    virtual int Advance(char32_t code) = 0;
    // False when the glyph cannot be made; an empty image (a blank) is a success.
    virtual bool Render(char32_t code, GlyphImage* image) = 0;
};

// The cell height of a description: its height, or 12 pixels when that is 0.
int CellHeightOf(const FontDesc& desc);

// Every character the same advance (the description's width, else half the cell height), drawn
// as a solid box one pixel narrower than the advance from the baseline to the ascent; blanks
// draw nothing. Ascent is three quarters of the cell height, rounded down.
std::unique_ptr<GlyphSource> MakeFixedGlyphs(const FontDesc& desc);

// A face of a font file at the description's size, weight and slant (made bold or slanted when
// the face is not). Null with a reason in `error` when the file cannot be read.
std::unique_ptr<GlyphSource> OpenFreeTypeGlyphs(const std::string& path, int faceIndex, const FontDesc& desc,
                                                std::string* error);

} // namespace plat
