#pragma once
// A font as the game uses it: made from a face name, height, weight and slant; draws text with
// the DrawText format flags into a rectangle through a sprite, or measures it.
//
// Glyphs are drawn once into atlas pages, textures of the device's default pool. OnLostDevice
// lets the textures go (the rendered glyphs stay in memory) and OnResetDevice makes them again.
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Text/GlyphSource.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Text/TextTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat
{

class Sprite;

class Font
{
public:
    // The face through the current font resolver (see FontFaces.h). kNotFound when no file
    // answers the face, kFail when the file cannot be read.
    static Result Create(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<Font>* font,
                         std::string* error = nullptr);
    // The glyphs from a source of the caller's (a pinned file, fixed metrics).
    static Result Create(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<GlyphSource> glyphs,
                         std::unique_ptr<Font>* font);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const FontDesc& GetDesc() const { return desc_; }
    // Empty, or why another family than the face's own draws it (that family is not installed).
    const std::string& GetFallbackNote() const { return fallbackNote_; }
    const FontMetrics& GetMetrics() const { return glyphs_->Metrics(); }
    GraphicsDevice* GetDevice() const { return device_; }

    // Draws `text` in `rect` (null: from the origin, unclipped) with `format` and `color` through
    // `sprite`, inside its batch; a null sprite draws through the font's own, at once. With
    // kDtCalcRect nothing is drawn and `rect` takes the bounds of the text. Returns the height
    // of the text, 0 when nothing could be drawn.
    int DrawText(Sprite* sprite, std::string_view text, Rect* rect, std::uint32_t format, Color color);

    Result OnLostDevice();
    Result OnResetDevice();

    // For tests and diagnostics: the atlas pages made so far, and the side of each.
    std::size_t GetPageCount() const { return pages_.size(); }
    Texture* GetPageTexture(std::size_t page) const { return pages_[page].texture.Get(); }
    int GetPageSize() const { return pageSize_; }

private:
    struct Page
    {
        GraphicsRef<Texture> texture;
        std::vector<std::uint8_t> coverage; // pageSize_ squared, kept to fill a new texture
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    struct Glyph
    {
        int page = -1; // -1: nothing to draw
        Rect source;
        int left = 0, top = 0;
    };

    Font(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<GlyphSource> glyphs);
    const Glyph& GlyphOf(char32_t code);
    bool Place(const GlyphImage& image, Glyph* glyph);
    Result MakeTexture(Page& page);
    Result Upload(Page& page, const Rect& area);

    GraphicsDevice* device_;
    FontDesc desc_;
    std::string fallbackNote_;
    std::unique_ptr<GlyphSource> glyphs_;
    int pageSize_ = 256;
    std::vector<Page> pages_;
    std::unordered_map<char32_t, Glyph> glyphMap_;
    TextLayout layout_; // the last DrawText's, kept for its room
    std::unique_ptr<Sprite> ownSprite_;
    bool lost_ = false;
};

} // namespace plat
