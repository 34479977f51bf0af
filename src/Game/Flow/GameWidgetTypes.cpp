/*
 * Pairs the widget type names that layouts write with the functions that create them, and passes
 * each pair to the menu manager it is given.
 */
#include "Game/Flow/GameWidgetTypes.h"

#include "Game/Flow/GameButtons.h"
#include "Game/Flow/Radar.h"
#include "Game/Flow/VillageClockDisplay.h"
#include "Game/Flow/VillagerMeters.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/WidgetTypes.h"

namespace VQ::UI
{

namespace
{

// The meters share one function template and differ only in the reading given as its argument, so
// a further meter needs a row with its own reading.
const WidgetType kGameWidgetTypes[] = {
    {"GossipButton", &CreateWidget<GossipButton>},
    {"PhysicalMeter", &CreateVillagerMeter<VillagerReading::kBody>},
    {"MentalMeter", &CreateVillagerMeter<VillagerReading::kMind>},
    {"FoodNeedMeter", &CreateVillagerMeter<VillagerReading::kFood>},
    {"ShelterNeedMeter", &CreateVillagerMeter<VillagerReading::kShelter>},
    {"WaterNeedMeter", &CreateVillagerMeter<VillagerReading::kWater>},
    {"HeartIcon", &CreateWidget<HeartIcon>},
    {"VillageTimeDisplay", &CreateWidget<VillageTimeDisplay>},
    {"VillageDateDisplay", &CreateWidget<VillageDateDisplay>},
    {"SaveSlotButton", &CreateWidget<SaveSlotButton>},
    {"TemperatureMeter", &CreateVillagerMeter<VillagerReading::kAir>},
    {"Radar", &CreateWidget<Radar>},
};

} // namespace

void RegisterGameWidgetTypes(MenuMgr& menus)
{
    // The names and function pointers come from a table that lasts as long as the program.
    for (const WidgetType& type : kGameWidgetTypes)
        menus.RegisterWidgetType(type.name, type.create);
}

} // namespace VQ::UI
