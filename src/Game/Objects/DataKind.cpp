/*
 * Two arrays indexed by data kind answer what the rest of the game asks about a component: one
 * fixed, with its class name and pass flags, and one filled at run time, with the function that
 * makes it. InitDataKindTable must run first because it wipes the creators before setting its own;
 * other subsystems then add theirs through SetDataKindCreator. The missing-creator check makes
 * sense only after that.
 */
#include "Game/Objects/DataKind.h"

#include "Game/Objects/Clothing.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Time.h"

#include "Foundation/Log.h"

#include <initializer_list>

namespace VQ::OBJ
{
namespace
{

// A row belongs to the kind whose enum value equals its position, so row 25 describes
// kDataIglooDescription. Inserting or dropping a row shifts every later kind onto the wrong flags,
// and a table one row short still compiles, leaving the last kind with a null name.
struct KindRow
{
    const char* className;
    bool needsUpdate;
    bool needsDraw;
};

// The flags are fixed; the object type table builds each type's update and draw lists from them.
constexpr KindRow kKindRows[kDataKindCount] = {
    {"VQ::OBJ::Time", true, false},
    {"VQ::OBJ::OutdoorWeather", true, true},
    {"VQ::OBJ::IndoorWeather", true, false},
    {"VQ::OBJ::Clothing", false, false},
    {"VQ::OBJ::DataType<unsigned int>", false, false},
    {"VQ::OBJ::Physics", false, false},
    {"VQ::OBJ::DataType<class QF::String<char,0> >", false, false},
    {"VQ::OBJ::EnergySystem", true, false},
    {"VQ::OBJ::Inventory", true, true},
    {"VQ::OBJ::Inventory", true, true},
    {"VQ::OBJ::MovementGrid", true, true},
    {"VQ::OBJ::PathFinder", true, false},
    {"VQ::OBJ::VondriController", true, true},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::Fire", true, true},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::DataType<float>", false, false},
    {"VQ::OBJ::Entrance", false, false},
    {"VQ::OBJ::Entrance", false, false},
    {"VQ::OBJ::VillageDescription", false, false},
    {"VQ::OBJ::IglooDescription", true, false},
    {"VQ::OBJ::Terrain", true, true},
    {"VQ::OBJ::InteriorModel", false, true},
    {"VQ::OBJ::ExteriorModel", false, true},
    {"VQ::OBJ::ExteriorModel", false, true},
    {"VQ::OBJ::ExteriorModel", false, true},
    {"VQ::OBJ::AnimatedModel", true, true},
    {"VQ::OBJ::AnimatedModel", true, true},
    {"VQ::OBJ::MorphModel", true, true},
    {"VQ::OBJ::Decay", true, true},
};

// Null means the kind has no creator, which is also the state of every entry before
// InitDataKindTable runs.
DataCreator g_creators[kDataKindCount] = {};

// Guards the array accesses of the public functions that take a kind: -1 and 35 both fail, 0 and
// 34 pass.
bool IsKind(int kind)
{
    return kind >= 0 && kind < kDataKindCount;
}

} // namespace

void InitDataKindTable()
{
    // Clearing first means that a second call also drops whatever SetDataKindCreator had stored.
    for (DataCreator& creator : g_creators)
        creator = nullptr;
    g_creators[kDataTime] = &CreateTimeData;
    g_creators[kDataClothing] = &CreateClothingData;
    g_creators[kDataEnergySystem] = &CreateEnergySystemData;
    g_creators[kDataFurnitureInventory] = &CreateInventoryData;
    g_creators[kDataVillagerInventory] = &CreateInventoryData;
    g_creators[kDataTableRow] = &CreateUnsignedData;
    g_creators[kDataName] = &CreateStringData;
    g_creators[kDataInteriorEntrance] = &CreateEntranceData;
    g_creators[kDataOutsideEntrance] = &CreateEntranceData;
    g_creators[kDataVillageDescription] = &CreateVillageDescriptionData;
    g_creators[kDataIglooDescription] = &CreateIglooDescriptionData;
    // These eight kinds share one creator because each holds a single float; which quality or
    // factor it means is known only from the kind.
    for (int kind : {kDataBedQuality, kDataFuelValue, kDataFishQuality, kDataSnowQuality, kDataFoodQuality,
                     kDataWaterQuality, kDataCookingFactor, kDataMeltingFactor})
        g_creators[kind] = &CreateFloatData;
}

// A later call replaces an earlier creator without a message, and a kind out of range is ignored.
void SetDataKindCreator(int kind, DataCreator creator)
{
    if (IsKind(kind))
        g_creators[kind] = creator;
}

DataCreator GetDataKindCreator(int kind)
{
    return IsKind(kind) ? g_creators[kind] : nullptr;
}

int LogMissingDataKindCreators()
{
    int missing = 0;
    // Goes through every kind, so even the spare exterior model counts as missing until it gets a
    // creator.
    for (int kind = 0; kind < kDataKindCount; ++kind)
        if (g_creators[kind] == nullptr)
        {
            ++missing;
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "No component creator for data kind " << kind << " (" << kKindRows[kind].className << ")";
        }
    return missing;
}

bool DataKindNeedsUpdate(int kind)
{
    return IsKind(kind) && kKindRows[kind].needsUpdate;
}

bool DataKindNeedsDraw(int kind)
{
    return IsKind(kind) && kKindRows[kind].needsDraw;
}

const char* DataKindClassName(int kind)
{
    return IsKind(kind) ? kKindRows[kind].className : "";
}

} // namespace VQ::OBJ
