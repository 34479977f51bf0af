/*
 * Collects a frame's texts in one list per 2D layer and one list for the world, then draws and
 * empties those lists. Both paths take their fonts from one cache, filled on first use, and draw
 * through a single sprite made with the manager. The number of layers is read once, in the
 * constructor, so the 2D layer manager has to exist by then; without it there are no layers and
 * Submit drops each text. Device loss empties the font cache, and later requests fill it again for
 * the screen size of that moment.
 */
#include "Display/TextMgr.h"

#include "Display/DisplayDevice.h"
#include "Display/RenderMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Foundation/Log.h"
#include "Platform/System/Text.h"

#include <cmath>

namespace zr
{
namespace
{

// The order must match the Font enum, whose values index this table. Names are also the source of
// the face names: entry 6, COURIER_NEW, becomes "COURIER NEW" in GetFaceName.
constexpr const char* kFontNames[kFontCount] = {
    "ARIAL",    "TIMES",   "SANS_SERIF",    "IMPACT", "BOOKMAN_OLD_STYLE", "COURIER",          "COURIER_NEW",
    "GARAMOND", "GEORGIA", "LETTER_GOTHIC", "TAHOMA", "VERDANA",           "PALATINO_LINOTYPE"};

bool IsFinite(const plat::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Without a layer manager the result is a layer that TextMgr::Submit refuses, so such a text is
// never drawn in 2D unless its layer is set later.
int Text::DefaultLayer()
{
    const TwoDimensionalMgr* layers = TwoDimensionalMgr::Instance();
    return layers != nullptr ? layers->GetLastLayer() : TwoDimensionalMgr::kNoLayer;
}

Text::Text() : layer(DefaultLayer()) {}

Text::Text(int font_, std::string text_) : font(font_), layer(DefaultLayer()), text(std::move(text_)) {}

Text::Text(int font_, float right_, float bottom_, std::string text_, int size_, std::uint32_t colour_,
           float x_, float y_, std::uint8_t italic_, std::uint8_t bold_, std::uint32_t format_, int layer_)
    : font(font_), size(size_), italic(italic_), bold(bold_), layer(layer_), text(std::move(text_)),
      colour(colour_), x(x_), y(y_), format(format_), right(right_), bottom(bottom_)
{
}

void Text::Submit() const
{
    if (TextMgr* texts = TextMgr::Instance())
        texts->Submit(*this);
}

// The new position is stored in the text itself, so a later plain Submit uses it too.
void Text::SubmitAt(float atX, float atY)
{
    x = atX;
    y = atY;
    Submit();
}

TextMgr::TextMgr()
{
    const TwoDimensionalMgr* layers = TwoDimensionalMgr::Instance();
    layers_.resize(layers != nullptr ? static_cast<std::size_t>(layers->GetLayerCount()) : 0);
    // The sprite is made only here. Without a device, or on failure, it stays null, and DrawLayer
    // and DrawWorldTexts then just empty their lists.
    if (DeviceRef device; device)
        if (plat::Failed(plat::Sprite::Create(device.Get(), &sprite_)))
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Could not create the text sprite";
    // A half turn about z: the sprite's y runs down the screen, the world's up.
    flip_ =
        plat::RotationAxisMatrix({1, 0, 0}, 3.14159265f) * plat::RotationAxisMatrix({0, 1, 0}, 3.14159265f);
}

TextMgr::~TextMgr() = default;

int TextMgr::GetFontIndex(std::string_view name)
{
    for (int i = 0; i < kFontCount; ++i)
        if (plat::EqualNoCase(name, kFontNames[i]))
            return i;
    return ARIAL;
}

std::string TextMgr::GetFaceName(int font)
{
    if (font < 0 || font >= kFontCount)
        return {};
    std::string face = kFontNames[font];
    for (char& c : face)
        if (c == '_')
            c = ' ';
    return face;
}

plat::Font* TextMgr::FindFont(int font, int size, std::uint8_t italic, std::uint8_t bold) const
{
    const auto it = fonts_.find(Key(font, size, italic, bold));
    return it == fonts_.end() ? nullptr : it->second.get();
}

// The cache owns the font. A caller must not keep the pointer across a device loss, because
// OnLostDevice destroys the cached fonts.
plat::Font* TextMgr::GetFont(const Text& text)
{
    // The style bytes enter the key as they are: bold 1 and bold 2 look the same but make two
    // fonts.
    const Key key(text.font, text.size, text.italic, text.bold);
    if (const auto it = fonts_.find(key); it != fonts_.end())
        return it->second.get();

    unsigned w = 0, h = 0;
    RenderMgr::GetScreenSize(&w, &h);
    plat::FontDesc desc;
    // The factor is 1/480, and the cast cuts the fraction: size 12 on a 768-line screen gives
    // 19.2, so 19 pixels.
    desc.height = static_cast<int>(static_cast<float>(text.size) * static_cast<float>(h) * 0.0020833334f);
    desc.weight = text.bold ? plat::kFontWeightBold : plat::kFontWeightNormal;
    desc.italic = text.italic != 0;
    desc.faceName = GetFaceName(text.font);

    // A failure is not remembered as "no font": a face installed later, or a device back from
    // loss, answers the next request. The log hears of each style once.
    std::unique_ptr<plat::Font> made;
    std::string error;
    DeviceRef device;
    if (!device || plat::Failed(plat::Font::Create(device.Get(), desc, &made, &error)) || made == nullptr)
    {
        if (failedStyles_.insert(key).second)
            QF::LogLine(QF::kLogGraphics, QF::kLogError)
                << "Could not create font " << (desc.faceName.empty() ? "?" : desc.faceName.c_str()) << " "
                << desc.height << (text.bold ? " bold" : "") << (text.italic ? " italic" : "") << ": "
                << error.c_str();
        return nullptr;
    }
    // Shares its set with the errors above, so a style that failed once does not report a fallback
    // when it is made later.
    if (!made->GetFallbackNote().empty() && failedStyles_.insert(key).second)
        QF::LogLine(QF::kLogGraphics, QF::kLogWarning) << "Font: " << made->GetFallbackNote().c_str();
    return fonts_.emplace(key, std::move(made)).first->second.get();
}

void TextMgr::Submit(const Text& text)
{
    // A layer outside the list would be written past it; such a text is dropped, and the log
    // names each wrong layer once.
    if (text.layer < 0 || text.layer >= GetLayerCount())
    {
        if (refusedLayers_.insert(text.layer).second)
            QF::LogLine(QF::kLogGraphics, QF::kLogError)
                << "Text on layer " << text.layer << " dropped: there are " << GetLayerCount()
                << " 2D layers";
        return;
    }
    layers_[static_cast<std::size_t>(text.layer)].Add() = text;
}

// Layer, x and y of a world text play no part in drawing; the anchor places it, and right only
// limits its line width.
void TextMgr::SubmitWorldText(const float position[3], const Text& text)
{
    const plat::Vec3 at{position[0], position[1], position[2]};
    // A garbage anchor would put the text anywhere, or turn its basis into NaNs.
    if (!IsFinite(at))
        return;
    WorldText& item = world_.Add();
    item.position = at;
    item.text = text;
}

bool TextMgr::MeasureText(const Text& text, float* right, float* bottom)
{
    unsigned w = 0, h = 0;
    RenderMgr::GetScreenSize(&w, &h);
    plat::Font* font = GetFont(text);
    // Also keeps the divisions below from a zero screen size. On false the caller's right and
    // bottom are left as they were.
    if (font == nullptr || w == 0 || h == 0)
        return false;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    plat::Rect rect{static_cast<int>(fw * text.x), static_cast<int>(fh * text.y),
                    static_cast<int>(fw * text.right), static_cast<int>(fh * text.bottom)};
    // The calc flag makes this call adjust the rectangle instead of drawing. If it ends at pixel
    // 600 on an 800-wide screen, right becomes 0.75.
    font->DrawText(sprite_.get(), text.text, &rect, text.format | plat::kDtCalcRect, text.colour);
    *right = static_cast<float>(rect.right) / fw;
    *bottom = static_cast<float>(rect.bottom) / fh;
    return true;
}

void TextMgr::DrawText(const Text& text)
{
    plat::Font* font = GetFont(text);
    DeviceRef device;
    if (font == nullptr || !device)
        return;
    // Fractions count from the viewport's corner, not the screen's: with a viewport at x 160 and
    // 640 wide, a text at 0.25 starts at pixel 320.
    plat::Viewport vp;
    device->GetViewport(&vp);
    const float vx = static_cast<float>(vp.x), vy = static_cast<float>(vp.y);
    const float vw = static_cast<float>(vp.width), vh = static_cast<float>(vp.height);
    plat::Rect rect;
    rect.left = static_cast<int>(vx + vw * text.x);
    rect.top = static_cast<int>(vy + vh * text.y);
    rect.right = static_cast<int>(vx + vw * text.right);
    rect.bottom = static_cast<int>(vy + vh * text.bottom);
    font->DrawText(sprite_.get(), text.text, &rect, text.format, text.colour);
}

void TextMgr::DrawLayer(int layer)
{
    if (layer < 0 || layer >= GetLayerCount())
        return;
    FrameList<Text>& list = layers_[static_cast<std::size_t>(layer)];
    if (list.Items().empty())
        return;
    if (sprite_ != nullptr &&
        plat::Succeeded(sprite_->Begin(plat::kSpriteAlphaBlend | plat::kSpriteSortTexture)))
    {
        for (const Text& text : list.Items())
            DrawText(text);
        sprite_->End();
    }
    // Emptied even when the sprite could not begin, or the texts would pile up and appear again
    // with the next frame's.
    list.Clear();
}

void TextMgr::DrawAllLayers()
{
    // Higher layers are drawn later and so land on top of lower ones.
    for (int layer = 0; layer < GetLayerCount(); ++layer)
        DrawLayer(layer);
}

void TextMgr::DrawWorldTexts()
{
    DeviceRef device;
    RenderMgr* render = RenderMgr::Instance();
    if (world_.Items().empty() || !device || render == nullptr || sprite_ == nullptr)
    {
        world_.Clear();
        return;
    }
    unsigned w = 0, h = 0;
    RenderMgr::GetScreenSize(&w, &h);
    plat::Viewport view3d;
    // The 3D view leaves out the left fifth of the screen: at 1280 wide it starts at 256 and is
    // 1024 wide.
    view3d.x = static_cast<std::uint32_t>(static_cast<float>(w) * 0.2f);
    view3d.width = w - view3d.x;
    view3d.height = h;
    device->SetViewport(view3d);
    device->SetRenderState(plat::RenderState::ZEnable, 0);

    const plat::Matrix& view = render->GetView();
    plat::Matrix camera;
    plat::Inverse(view, &camera);
    // Row 3 of the inverted view matrix is the camera's position in the world.
    const plat::Vec3 eye{camera(3, 0), camera(3, 1), camera(3, 2)};
    // The first column of the view matrix is the camera's right axis; r is its opposite, and flip_
    // turns the text's x back to the right.
    const plat::Vec3 r{-view(0, 0), -view(1, 0), -view(2, 0)};

    for (const WorldText& item : world_.Items())
    {
        plat::Font* font = GetFont(item.text);
        if (font == nullptr)
            continue;
        plat::Rect measured{0, 0, static_cast<int>(static_cast<float>(w) * item.text.right), 0};
        font->DrawText(sprite_.get(), item.text.text, &measured, plat::kDtCalcRect, item.text.colour);
        const float width = static_cast<float>(measured.right - measured.left);

        const plat::Vec3 d = eye - item.position;
        // Taking out the part of d along r leaves v square to r, so r, up and v form a proper
        // basis and the text turns towards the eye only about r.
        const plat::Vec3 v = plat::Normalize(d - r * plat::Dot(d, r));
        const plat::Vec3 up = plat::Cross(v, r);
        plat::Matrix basis;
        const plat::Vec3 rows[3] = {r, up, v};
        for (int i = 0; i < 3; ++i)
        {
            basis(i, 0) = rows[i].x;
            basis(i, 1) = rows[i].y;
            basis(i, 2) = rows[i].z;
        }
        plat::Matrix world = flip_ * basis;
        // Only the 3x3 part is scaled; the position goes in afterwards, in world units.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                world(i, j) *= kWorldTextScale;
        // The text starts at its left edge, so it is moved back by half its width to centre it on
        // the anchor: 200 pixels give 0.5 * 200 * 0.002 = 0.2 units.
        const plat::Vec3 at = item.position + r * (0.5f * width * kWorldTextScale);
        world(3, 0) = at.x;
        world(3, 1) = at.y;
        world(3, 2) = at.z;
        // An object-space sprite draws through the world matrix, so the matrix is set before Begin
        // and each text needs its own Begin and End.
        render->SetWorld(world);
        if (plat::Succeeded(sprite_->Begin(plat::kSpriteObjectSpace | plat::kSpriteAlphaBlend)))
        {
            font->DrawText(sprite_.get(), item.text.text, &measured, item.text.format | plat::kDtCenter,
                           item.text.colour);
            sprite_->End();
        }
    }
    world_.Clear();
    // Depth testing is switched on and the viewport set to the full screen whatever they were on
    // entry; a caller that needs other values must set them again.
    device->SetRenderState(plat::RenderState::ZEnable, 1);
    plat::Viewport full;
    full.width = w;
    full.height = h;
    device->SetViewport(full);
}

void TextMgr::OnLostDevice()
{
    if (sprite_ != nullptr)
        sprite_->OnLostDevice();
    for (auto& [key, font] : fonts_)
        font->OnLostDevice();
    // Heights follow the screen, which a reset may change: the fonts are made again on first use.
    fonts_.clear();
}

void TextMgr::OnResetDevice()
{
    if (sprite_ != nullptr)
        sprite_->OnResetDevice();
    // After a loss the cache is empty, so this reaches only fonts made since then, or kept through
    // a reset that had no loss before it.
    for (auto& [key, font] : fonts_)
        font->OnResetDevice();
}

} // namespace zr
