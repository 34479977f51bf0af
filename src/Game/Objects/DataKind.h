#pragma once
// The 35 data kinds: which component class an object gets for each, and whether the object's
// update and draw passes call it.
namespace VQ::OBJ
{

class Data;
class Object;

enum DataKind : int
{
    kDataTime = 0,
    kDataOutdoorWeather = 1,
    kDataIndoorWeather = 2,
    kDataClothing = 3,
    kDataTableRow = 4, // row of the item or furniture table the object was made from
    kDataPhysics = 5,
    kDataName = 6,
    kDataEnergySystem = 7,
    kDataFurnitureInventory = 8,
    kDataVillagerInventory = 9,
    kDataMovementGrid = 10,
    kDataPathFinder = 11,
    kDataController = 12,
    kDataBedQuality = 13,
    kDataFuelValue = 14,
    kDataFire = 15,
    kDataFishQuality = 16,
    kDataSnowQuality = 17,
    kDataFoodQuality = 18,
    kDataWaterQuality = 19,
    kDataCookingFactor = 20,
    kDataMeltingFactor = 21,
    kDataInteriorEntrance = 22,
    kDataOutsideEntrance = 23,
    kDataVillageDescription = 24,
    kDataIglooDescription = 25,
    kDataTerrain = 26,
    kDataInteriorModel = 27,
    kDataExteriorModel = 28,
    kDataSpareExteriorModel = 29, // no type carries it
    kDataShadowModel = 30,
    kDataVillagerShadowModel = 31,
    kDataBodyModel = 32,
    kDataFaceModel = 33,
    kDataDecay = 34,
    kDataKindCount = 35
};

using DataCreator = Data* (*)(Object* owner);

// Fills the creators; called first by the object manager's constructor. Kinds whose component
// classes are not part of the build yet keep no creator.
void InitDataKindTable();

// Hands in the creator of a kind whose class another subsystem builds (call it after
// InitDataKindTable, before objects of such types are made); null takes it out again.
void SetDataKindCreator(int kind, DataCreator creator);

// Null for a kind without a creator or outside 0..34.
DataCreator GetDataKindCreator(int kind);
// Logs an error naming each kind that has no creator once every subsystem has handed in its
// own; objects of such kinds could not be made. Returns how many there are.
int LogMissingDataKindCreators();
bool DataKindNeedsUpdate(int kind);
bool DataKindNeedsDraw(int kind);
// The component class of a kind, for messages ("VQ::OBJ::Time"); "" outside 0..34.
const char* DataKindClassName(int kind);

} // namespace VQ::OBJ
