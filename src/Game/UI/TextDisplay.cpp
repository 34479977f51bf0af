/*
 * Reads a text's font, size, colour and layer from the layout in Bake, places it in Show and
 * submits it in Render. The resolution kind adds a mode number at Bake and writes its own text
 * each time it is shown.
 */
#include "Game/UI/TextDisplay.h"

#include "Game/UI/DisplayModes.h"
#include "Platform/System/Text.h"

#include <utility>

namespace VQ::UI
{

TextDisplay::TextDisplay() : ObjectBase(true) {}

void TextDisplay::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    text_.font =
        HasParam(kParamFont) ? zr::TextMgr::GetFontIndex(GetParamText(kParamFont).CStr()) : zr::ARIAL;
    // The defaults here and below are set before each lookup because the lookups' results are not
    // checked.
    std::int32_t size = 24;
    GetParamInt(kParamFontSize, size);
    text_.size = size;
    text_.text = HasParam(kParamInitialText) ? GetParamText(kParamInitialText).CStr() : "";
    text_.colour = 0xFFFFFFFFu;
    GetParamUnsigned(kParamFontColor, text_.colour, 16);
    layer_ = 0;
    GetParamUnsigned(kParamLayer, layer_);
}

void TextDisplay::Update(float) {}

void TextDisplay::Render(float)
{
    if (!text_.text.empty())
        text_.Submit();
}

void TextDisplay::Show()
{
    // Position, rectangle and layer are copied into the text here and Update does not refresh
    // them, so a later SetLayer takes effect at the next Show.
    float at[2];
    GetAbsolutePosition(at);
    text_.x = at[0];
    text_.y = at[1];
    text_.right = at[0] + GetSize()[0];
    text_.bottom = at[1] + GetSize()[1];
    text_.layer = static_cast<int>(layer_);
    ShowChildren();
}

void TextDisplay::Hide() {}

ScreenResDisplay::ScreenResDisplay()
{
    SetLive(true);
}

void ScreenResDisplay::Bake(const float menuScale[2])
{
    TextDisplay::Bake(menuScale);
    mode_ = 0;
    GetParamInt(kParamContext, mode_);
}

void ScreenResDisplay::Show()
{
    TextDisplay::Show();
    if (const std::pair<int, int>* entry = ResolutionAt(mode_))
    {
        SetText(plat::FormatC("%d x %d", entry->first, entry->second).c_str());
    }
    else
    {
        SetText("Not Available");
    }
}

} // namespace VQ::UI
