// Glyphs of a font file through FreeType, sized as the game's fonts are: a positive height is
// the whole cell (the face's Windows ascent plus descent), a negative one the em square.
#include "Platform/Text/GlyphSource.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace plat
{

namespace
{

int Round26_6(FT_Pos value)
{
    return static_cast<int>((value + 32) >> 6);
}

// Open must succeed before the other methods are used. It sets the size once, which is why
// advances_ can keep its values. Load fills the face's single glyph slot, so Advance and Render
// overwrite each other's glyph and must read the slot right after their own load.
class FreeTypeGlyphs final : public GlyphSource
{
public:
    ~FreeTypeGlyphs() override
    {
        // The face goes first: FT_Done_FreeType also frees the library's faces, so releasing the
        // face after it would free it twice.
        if (face_ != nullptr)
            FT_Done_Face(face_);
        if (library_ != nullptr)
            FT_Done_FreeType(library_);
    }

    bool Open(const std::string& path, int faceIndex, const FontDesc& desc, std::string* error)
    {
        if (FT_Init_FreeType(&library_) != 0)
            return Fail(error, "FreeType did not start");
        if (FT_New_Face(library_, path.c_str(), faceIndex, &face_) != 0)
            return Fail(error, "cannot read the font file " + path);
        if (!FT_IS_SCALABLE(face_))
            return Fail(error, "the font file " + path + " has no outlines");
        // A style is made up only where the file lacks it, so a bold file is not thickened a
        // second time.
        emboldenWanted_ = IsBoldWeight(desc.weight) && (face_->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        slantWanted_ = desc.italic && (face_->style_flags & FT_STYLE_FLAG_ITALIC) == 0;

        double upem = face_->units_per_EM;
        // FreeType gives the descender as a negative number below the baseline, so it is negated
        // to add up with the ascent. These values stand when the OS/2 table is absent or marked
        // invalid by version 0xFFFF, or when its two Windows values are zero.
        double ascentUnits = face_->ascender, descentUnits = -face_->descender;
        double averageUnits = 0;
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
            os2 != nullptr && os2->version != 0xFFFF)
        {
            if (os2->usWinAscent + os2->usWinDescent > 0)
            {
                ascentUnits = os2->usWinAscent;
                descentUnits = os2->usWinDescent;
            }
            averageUnits = os2->xAvgCharWidth;
        }
        if (ascentUnits + descentUnits <= 0)
            return Fail(error, "the font file " + path + " has no line metrics");

        double ppem = 0;
        // With 1000 units to the em, 900 up and 300 down, a height of -20 gives 20 pixels per em,
        // ascent 18, descent 6 and a line of 24. A height of 24 reaches the same numbers from the
        // cell side.
        if (desc.height < 0)
        {
            ppem = -desc.height;
            metrics_.ascent = static_cast<int>(std::lround(ascentUnits * ppem / upem));
            metrics_.descent = static_cast<int>(std::lround(descentUnits * ppem / upem));
            metrics_.height = metrics_.ascent + metrics_.descent;
        }
        else
        {
            int cell = CellHeightOf(desc);
            ppem = cell * upem / (ascentUnits + descentUnits);
            metrics_.height = cell;
            metrics_.ascent =
                static_cast<int>(std::lround(cell * ascentUnits / (ascentUnits + descentUnits)));
            // The remainder, not a rounding of its own, so that ascent and descent add up to the
            // cell exactly.
            metrics_.descent = cell - metrics_.ascent;
        }
        double xppem = ppem;
        // Width changes only the horizontal scale: a width of 10 with an average of 500 units in
        // an em of 1000 gives 20 pixels per em across.
        if (desc.width != 0 && averageUnits > 0)
            xppem = desc.width * upem / averageUnits;
        // At 72 dpi a point is one pixel, so pixel sizes go in directly, in 64ths.
        if (FT_Set_Char_Size(face_, static_cast<FT_F26Dot6>(std::lround(xppem * 64)),
                             static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72) != 0)
            return Fail(error, "the font file " + path + " cannot be sized");
        // Must follow the sizing, as Advance loads its glyph at the face's current size and caches
        // the result.
        metrics_.averageWidth =
            averageUnits > 0 ? static_cast<int>(std::lround(averageUnits * xppem / upem)) : Advance(U'x');
        if (metrics_.averageWidth <= 0)
            metrics_.averageWidth = 1;
        return true;
    }

    const FontMetrics& Metrics() const override { return metrics_; }

    int Advance(char32_t code) override
    {
        auto it = advances_.find(code);
        if (it != advances_.end())
            return it->second;
        int advance = Load(code) ? Round26_6(face_->glyph->advance.x) : 0;
        advances_.emplace(code, advance);
        return advance;
    }

    bool Render(char32_t code, GlyphImage* image) override
    {
        *image = GlyphImage{};
        if (!Load(code) || FT_Render_Glyph(face_->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        const FT_Bitmap& bitmap = face_->glyph->bitmap;
        if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
            return false;
        image->left = face_->glyph->bitmap_left;
        image->top = face_->glyph->bitmap_top;
        image->width = static_cast<int>(bitmap.width);
        image->height = static_cast<int>(bitmap.rows);
        image->coverage.resize(static_cast<std::size_t>(image->width) * image->height);
        // Copied row by row, as the bitmap's pitch may differ from the image's width.
        for (int y = 0; y < image->height; ++y)
            std::memcpy(&image->coverage[static_cast<std::size_t>(y) * image->width],
                        bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch, bitmap.width);
        return true;
    }

private:
    static bool Fail(std::string* error, const std::string& why)
    {
        if (error != nullptr)
            *error = why;
        return false;
    }

    bool Load(char32_t code)
    {
        // Embedded bitmaps are refused so that the slot holds an outline, which the made-up styles
        // and the grey rendering work from. A character missing from the face's character map
        // loads glyph 0, the missing-glyph shape.
        if (FT_Load_Char(face_, code, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
            return false;
        // Made-up styles widen and slant the outline, so the advance grows with it.
        if (emboldenWanted_)
            FT_GlyphSlot_Embolden(face_->glyph);
        if (slantWanted_)
            FT_GlyphSlot_Oblique(face_->glyph);
        return true;
    }

    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    FontMetrics metrics_;
    bool emboldenWanted_ = false;
    bool slantWanted_ = false;
    std::unordered_map<char32_t, int> advances_;
};

} // namespace

std::unique_ptr<GlyphSource> OpenFreeTypeGlyphs(const std::string& path, int faceIndex, const FontDesc& desc,
                                                std::string* error)
{
    auto glyphs = std::make_unique<FreeTypeGlyphs>();
    if (!glyphs->Open(path, faceIndex, desc, error))
        return nullptr;
    return glyphs;
}

} // namespace plat
