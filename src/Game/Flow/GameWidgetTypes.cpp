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

const WidgetType kGameWidgetTypes[] = {
    {"GossipButton", &CreateWidget<GossipButton>},
    {"PhysicalMeter", &CreateWidget<PhysicalMeter>},
    {"MentalMeter", &CreateWidget<MentalMeter>},
    {"FoodNeedMeter", &CreateWidget<FoodNeedMeter>},
    {"ShelterNeedMeter", &CreateWidget<ShelterNeedMeter>},
    {"WaterNeedMeter", &CreateWidget<WaterNeedMeter>},
    {"HeartIcon", &CreateWidget<HeartIcon>},
    {"VillageTimeDisplay", &CreateWidget<VillageTimeDisplay>},
    {"VillageDateDisplay", &CreateWidget<VillageDateDisplay>},
    {"SaveSlotButton", &CreateWidget<SaveSlotButton>},
    {"TemperatureMeter", &CreateWidget<TemperatureMeter>},
    {"Radar", &CreateWidget<Radar>},
};

} // namespace

void RegisterGameWidgetTypes(MenuMgr& menus)
{
    for (const WidgetType& type : kGameWidgetTypes)
        menus.RegisterWidgetType(type.name, type.create);
}

} // namespace VQ::UI
