/*
 * Maps a fill between 0 and 1 onto the look of an image's quad. Bake picks a style from the layout
 * text, and SetFill and Show both end in Refresh, which works the quad out afresh from the fill
 * and the image's own position, size, source rectangle and tint. Nothing accumulates from one
 * refresh to the next.
 */
#include "Game/UI/Meter.h"

#include "Game/UI/TextMatch.h"

#include <algorithm>
#include <string_view>

namespace VQ::UI
{

Meter::Meter()
{
    // UpdateTree passes over subtrees without a live widget during text entry, so this keeps the
    // meter updated then.
    SetLive(true);
}

void Meter::Bake(const float menuScale[2])
{
    Image::Bake(menuScale);
    // Without the parameter the style stays as it was, vertical shrink unless SetStyle changed it.
    if (!HasParam(kParamVerticalSlider))
        return;
    const std::string_view words = View(GetParamText(kParamVerticalSlider));
    const bool vertical = ContainsNoCase(words, "Vertical");
    // "Shrink" is tested before "Clip" and wins when both occur; text with neither word fades.
    if (ContainsNoCase(words, "Shrink"))
        style_ = vertical ? kVerticalShrink : kHorizontalShrink;
    else if (ContainsNoCase(words, "Clip"))
        style_ = vertical ? kVerticalClip : kHorizontalClip;
    else
        style_ = kAlphaFade;
}

void Meter::Show()
{
    Image::Show();
    Refresh();
}

void Meter::SetFill(float value)
{
    // A NaN from a broken component reads as empty rather than poisoning the quad.
    const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
    if (clamped == fill_)
        return;
    fill_ = clamped;
    Refresh();
}

void Meter::Refresh()
{
    float at[2];
    GetAbsolutePosition(at);
    const float x = at[0], y = at[1];
    const float w = GetSize()[0], h = GetSize()[1];
    const float u = sourcePosition_[0], v = sourcePosition_[1];
    const float su = sourceSize_[0], sv = sourceSize_[1];
    const float f = fill_;
    switch (style_)
    {
    case kVerticalShrink:
        // The bottom edge stays put: with y 0.2, h 0.4 and a fill of 0.25, the top drops to 0.5
        // and the bottom remains 0.6.
        PlaceQuad(x, y + h * (1.0f - f), x + w, y + h);
        break;
    case kHorizontalShrink:
        PlaceQuad(x, y, x + w * f, y + h);
        break;
    case kAlphaFade:
    {
        // The cast truncates, so a fill of 0.5 gives 127, which replaces the tint's top byte and
        // leaves its colour alone.
        const int alpha = std::clamp(static_cast<int>(f * 255.0f), 0, 255);
        SetTint((tint_ & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24));
        break;
    }
    case kVerticalClip:
        PlaceQuad(x, y + h * (1.0f - f), x + w, y + h);
        // The source is cut by the same share as the quad, so the picture is cropped rather than
        // squashed.
        if (quad_.Get() != nullptr)
            quad_->SetTextureCoords({u, v + sv * (1.0f - f)}, {u + su, v + sv});
        break;
    case kHorizontalClip:
        PlaceQuad(x, y, x + w * f, y + h);
        if (quad_.Get() != nullptr)
            quad_->SetTextureCoords({u, v}, {u + su * f, v + sv});
        break;
    default:
        break;
    }
}

} // namespace VQ::UI
