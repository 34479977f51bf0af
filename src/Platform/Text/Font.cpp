/*
 * Turns characters into textured quads by packing rendered glyphs onto square atlas pages and
 * handing pieces of those pages to a sprite. DrawText lays the text out, then asks GlyphOf for the
 * glyph of a placed character; on the first request GlyphOf renders it through the glyph source,
 * and Place packs and uploads the image. A page keeps its coverage bytes beside the texture, which
 * lets MakeTexture refill it after a device reset. While lost_ is set, DrawText still measures but
 * draws nothing, until OnResetDevice succeeds.
 */
#include "Platform/Text/Font.h"

#include "Platform/Text/FontFaces.h"
#include "Platform/Text/Sprite.h"

#include <algorithm>
#include <cstring>

namespace plat
{

namespace
{

constexpr int kGap = 1; // empty texels around each glyph, so that filtering takes nothing of a neighbour
constexpr int kMaxPageSize = 2048;

// White at every coverage, with the coverage as alpha: 128 gives 0x80FFFFFF. As the colour does
// not darken towards the edges, linear filtering changes only the opacity there.
Color TexelOf(std::uint8_t coverage)
{
    return static_cast<Color>(coverage) << 24 | 0x00FFFFFFu;
}

} // namespace

Font::Font(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<GlyphSource> glyphs)
    : device_(device), desc_(desc), glyphs_(std::move(glyphs))
{
    // Room for four lines of glyphs on a page.
    int line = glyphs_->Metrics().height + kGap;
    // The side doubles from 256: a height of 100 makes a line of 101 texels, four of them need
    // 404, so the page is 512. For very tall fonts the cap wins and a page holds fewer than four
    // lines.
    while (pageSize_ < 4 * line && pageSize_ < kMaxPageSize)
        pageSize_ *= 2;
}

Font::~Font() = default;

Result Font::Create(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<Font>* font,
                    std::string* error)
{
    if (device == nullptr || font == nullptr)
        return kInvalidCall;
    const FaceFamily* entry = FindFaceFamily(desc.faceName);
    // A heavy face asks for the bold file whatever weight the caller gave. desc itself goes on
    // unchanged, so this does not make the glyph source embolden the outlines.
    const bool bold = IsBoldWeight(desc.weight) || (entry != nullptr && entry->heavy);
    FontFile file;
    if (!CurrentFontResolver().Resolve(FamilyForFace(desc.faceName), bold, desc.italic, &file))
    {
        if (error != nullptr)
            *error = "no font file for the face \"" + desc.faceName + "\"";
        return kNotFound;
    }
    // A family of ours that is not installed: the face's fallback, always installed, stands in
    // rather than whatever fontconfig would pick, and the caller hears of it.
    std::string fallbackNote;
    if (entry != nullptr && !file.ofFamily && entry->fallback != entry->family)
    {
        FontFile standIn;
        if (CurrentFontResolver().Resolve(entry->fallback, bold, desc.italic, &standIn))
            file = standIn;
        fallbackNote = "the face " + desc.faceName + " wants " + std::string(entry->family) +
                       ", which is not installed: " + std::string(entry->fallback) + " stands in";
    }
    std::unique_ptr<GlyphSource> glyphs = OpenFreeTypeGlyphs(file.path, file.index, desc, error);
    if (glyphs == nullptr)
        return kFail;
    const Result made = Create(device, desc, std::move(glyphs), font);
    if (*font != nullptr)
        (*font)->fallbackNote_ = std::move(fallbackNote);
    return made;
}

Result Font::Create(GraphicsDevice* device, const FontDesc& desc, std::unique_ptr<GlyphSource> glyphs,
                    std::unique_ptr<Font>* font)
{
    if (device == nullptr || glyphs == nullptr || font == nullptr)
        return kInvalidCall;
    font->reset(new Font(device, desc, std::move(glyphs)));
    return kOk;
}

Result Font::MakeTexture(Page& page)
{
    auto side = static_cast<std::uint32_t>(pageSize_);
    Result r = device_->CreateTexture(side, side, 1, kUsageDynamic, Format::A8R8G8B8, Pool::Default,
                                      page.texture.Out());
    if (Failed(r))
        return r;
    // The whole page goes up from the kept coverage: zeros for a new page, the packed glyphs after
    // a reset.
    return Upload(page, {0, 0, pageSize_, pageSize_});
}

Result Font::Upload(Page& page, const Rect& area)
{
    if (!page.texture)
        return kFail;
    LockedRect locked;
    Result r = page.texture->LockRect(0, &locked, &area, 0);
    if (Failed(r))
        return r;
    for (int y = area.top; y < area.bottom; ++y)
    {
        // The locked bits start at the area's corner, so rows count from area.top, while the
        // coverage is addressed from the page's corner. The pitch is in bytes and may exceed the
        // row, hence the byte pointer.
        auto* row = reinterpret_cast<Color*>(static_cast<std::uint8_t*>(locked.bits) +
                                             static_cast<std::ptrdiff_t>(y - area.top) * locked.pitch);
        const std::uint8_t* coverage = &page.coverage[static_cast<std::size_t>(y) * pageSize_ + area.left];
        for (int x = 0; x < area.right - area.left; ++x)
            row[x] = TexelOf(coverage[x]);
    }
    return page.texture->UnlockRect(0);
}

// Glyphs fill a shelf from left to right, and the shelf grows to its tallest glyph plus the gap.
// Glyphs go to the last page only; room left on earlier pages stays unused. On false the glyph
// keeps page -1.
bool Font::Place(const GlyphImage& image, Glyph* glyph)
{
    int w = image.width + kGap, h = image.height + kGap;
    if (w > pageSize_ || h > pageSize_)
        return false;
    if (pages_.empty())
        pages_.emplace_back();
    Page* page = &pages_.back();
    if (page->shelfX + w > pageSize_)
    {
        page->shelfY += page->shelfHeight;
        page->shelfX = 0;
        page->shelfHeight = 0;
    }
    if (page->shelfY + h > pageSize_)
    {
        pages_.emplace_back();
        page = &pages_.back();
    }
    if (page->coverage.empty())
    {
        page->coverage.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
        if (Failed(MakeTexture(*page)))
            return false;
    }
    Rect area{page->shelfX, page->shelfY, page->shelfX + image.width, page->shelfY + image.height};
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&page->coverage[static_cast<std::size_t>(area.top + y) * pageSize_ + area.left],
                    &image.coverage[static_cast<std::size_t>(y) * image.width], image.width);
    if (Failed(Upload(*page, area)))
        return false;
    // The gap moves the shelf position but is not part of the glyph's source, so the empty column
    // and row are never inside the drawn quad.
    page->shelfX += w;
    page->shelfHeight = std::max(page->shelfHeight, h);
    glyph->page = static_cast<int>(pages_.size() - 1);
    glyph->source = area;
    glyph->left = image.left;
    glyph->top = image.top;
    return true;
}

// Blanks are cached too, with page -1, so they are not rendered again. The returned reference
// survives later insertions, as unordered_map does not move its elements when it grows.
const Font::Glyph& Font::GlyphOf(char32_t code)
{
    auto it = glyphMap_.find(code);
    if (it != glyphMap_.end())
        return it->second;
    Glyph glyph;
    GlyphImage image;
    if (glyphs_->Render(code, &image) && image.width > 0 && image.height > 0)
        Place(image, &glyph);
    return glyphMap_.emplace(code, glyph).first->second;
}

int Font::DrawText(Sprite* sprite, std::string_view text, Rect* rect, std::uint32_t format, Color color)
{
    Rect area;
    if (rect != nullptr)
        area = *rect;
    else
        format |= kDtNoClip;
    TextLayout& layout = layout_;
    LayoutText(*glyphs_, text, area, format, &layout);
    if ((format & kDtCalcRect) != 0)
    {
        if (rect != nullptr)
            *rect = layout.bounds;
        return layout.height;
    }
    if (lost_ || layout.glyphs.empty())
        return lost_ ? 0 : layout.height;

    bool own = sprite == nullptr;
    if (own)
    {
        if (ownSprite_ == nullptr && Failed(Sprite::Create(device_, &ownSprite_)))
            return 0;
        sprite = ownSprite_.get();
        if (Failed(sprite->Begin(kSpriteAlphaBlend | kSpriteSortTexture)))
            return 0;
    }
    bool clip = (format & kDtNoClip) == 0;
    bool drawn = true;
    for (const PlacedGlyph& placed : layout.glyphs)
    {
        // GlyphOf may add a page, so pages_ is indexed only after it has returned.
        const Glyph& glyph = GlyphOf(placed.code);
        if (glyph.page < 0)
            continue;
        Rect source = glyph.source;
        int x = placed.x + glyph.left, y = placed.baseline - glyph.top;
        if (clip)
        {
            // With area.left 10 and a glyph at x 7, cutLeft is 3: the source loses three texels on
            // the left and x moves to 10, so the visible part stays in place. A glyph wholly
            // outside ends with an empty or inverted source and is skipped.
            int cutLeft = std::max(0, area.left - x), cutTop = std::max(0, area.top - y);
            int cutRight = std::max(0, x + source.Width() - area.right);
            int cutBottom = std::max(0, y + (source.bottom - source.top) - area.bottom);
            source = {source.left + cutLeft, source.top + cutTop, source.right - cutRight,
                      source.bottom - cutBottom};
            if (source.right <= source.left || source.bottom <= source.top)
                continue;
            x += cutLeft;
            y += cutTop;
        }
        Vec3 position{static_cast<float>(x), static_cast<float>(y), 0.0f};
        if (Failed(sprite->Draw(pages_[glyph.page].texture.Get(), &source, nullptr, &position, color)))
            drawn = false;
    }
    if (own && Failed(sprite->End()))
        drawn = false;
    return drawn ? layout.height : 0;
}

Result Font::OnLostDevice()
{
    if (ownSprite_ != nullptr)
        ownSprite_->OnLostDevice();
    for (Page& page : pages_)
        page.texture.Reset();
    lost_ = true;
    return kOk;
}

Result Font::OnResetDevice()
{
    if (!lost_)
        return kOk;
    if (ownSprite_ != nullptr)
    {
        Result r = ownSprite_->OnResetDevice();
        if (Failed(r))
            return r;
    }
    for (Page& page : pages_)
    {
        // A failure leaves lost_ set, so the next call goes through the pages from the start.
        Result r = MakeTexture(page);
        if (Failed(r))
            return r;
    }
    lost_ = false;
    return kOk;
}

} // namespace plat
