/*
 * Supplies the cell height rule for font descriptions and a glyph source computed from the
 * description alone, with no font file. FixedGlyphs works out its metrics once in the constructor,
 * and Render builds its boxes from the same numbers.
 */
#include "Platform/Text/GlyphSource.h"

#include <algorithm>
#include <cstdlib>

namespace plat
{

int CellHeightOf(const FontDesc& desc)
{
    return desc.height == 0 ? 12 : std::abs(desc.height);
}

namespace
{

bool IsBlank(char32_t code)
{
    return code == U' ' || code == U'\t' || code == 0xA0;
}

class FixedGlyphs final : public GlyphSource
{
public:
    explicit FixedGlyphs(const FontDesc& desc)
    {
        // Without a width, a height of 16 gives ascent 12, descent 4, advance 8 and boxes 7 by 12.
        metrics_.height = CellHeightOf(desc);
        metrics_.ascent = metrics_.height * 3 / 4;
        metrics_.descent = metrics_.height - metrics_.ascent;
        advance_ = desc.width != 0 ? static_cast<int>(desc.width) : std::max(1, metrics_.height / 2);
        metrics_.averageWidth = advance_;
    }
    const FontMetrics& Metrics() const override { return metrics_; }
    int Advance(char32_t) override { return advance_; }
    bool Render(char32_t code, GlyphImage* image) override
    {
        *image = GlyphImage{};
        // The image stays empty, yet the pen still moves, as Advance does not look at the
        // character.
        if (IsBlank(code))
            return true;
        image->width = std::max(1, advance_ - 1);
        image->height = metrics_.ascent;
        image->top = metrics_.ascent;
        image->coverage.assign(static_cast<std::size_t>(image->width) * image->height, 255);
        return true;
    }

private:
    FontMetrics metrics_;
    int advance_ = 1;
};

} // namespace

std::unique_ptr<GlyphSource> MakeFixedGlyphs(const FontDesc& desc)
{
    return std::make_unique<FixedGlyphs>(desc);
}

} // namespace plat
