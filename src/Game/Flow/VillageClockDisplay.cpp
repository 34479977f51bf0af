/*
 * Turns the village clock into the two lines of text for date and time. Each display looks the
 * clock up again at every update and shows dashes while there is none, so neither holds a pointer
 * to a village that may go away.
 */
#include "Game/Flow/VillageClockDisplay.h"

#include "Foundation/Calendar.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Time.h"
#include "Platform/System/Text.h"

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
    // The clock counts months from 1 and the name lookup from 0, so March, month 3, is passed as
    // 2.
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
    // Hours 0 and 12 both leave remainder 0 and show as 12, while 13 shows as 1.
    const int shown = hour % 12 == 0 ? 12 : hour % 12;
    SetText(plat::FormatC("%2d:%02d %s", shown, static_cast<int>(clock->minute), hour > 11 ? "PM" : "AM")
                .c_str());
}

} // namespace VQ::UI
