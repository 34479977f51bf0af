#include "Game/UI/TextDisplay.h"

#include "Foundation/Calendar.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Time.h"
#include "Game/UI/DisplayModes.h"
#include "Platform/System/Text.h"

#include <utility>

namespace VQ::UI
{

namespace
{

// The village clock; null before there is a village.
const VQ::OBJ::Time* VillageClock()
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle village =
        objects != nullptr ? objects->GetVillage() : VQ::OBJ::ObjectHandle();
    return village ? village->GetDataAs<VQ::OBJ::Time>(VQ::OBJ::kDataTime) : nullptr;
}

} // namespace

TextDisplay::TextDisplay() : ObjectBase(true) {}

void TextDisplay::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    text_.font =
        HasParam(kParamFont) ? zr::TextMgr::GetFontIndex(GetParamText(kParamFont).CStr()) : zr::ARIAL;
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

VillageDateDisplay::VillageDateDisplay()
{
    SetLive(true);
}

void VillageDateDisplay::Update(float)
{
    const VQ::OBJ::Time* clock = VillageClock();
    if (clock == nullptr)
    {
        SetText("---. --, ----");
        return;
    }
    SetText(plat::FormatC("%s. %d, %4d", GetMonthAbbreviation(static_cast<int>(clock->month) - 1),
                          static_cast<int>(clock->day), static_cast<int>(clock->year))
                .c_str());
}

VillageTimeDisplay::VillageTimeDisplay()
{
    SetLive(true);
}

void VillageTimeDisplay::Update(float)
{
    const VQ::OBJ::Time* clock = VillageClock();
    if (clock == nullptr)
    {
        SetText("--:-- --");
        return;
    }
    const int hour = static_cast<int>(clock->hour);
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    SetText(plat::FormatC("%2d:%02d %s", shown, static_cast<int>(clock->minute), hour > 11 ? "PM" : "AM")
                .c_str());
}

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
