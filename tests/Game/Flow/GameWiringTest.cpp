// What the started game is wired with: every data kind made by the class that must make it (no
// stand-in, no kind left without a creator), and every link from the lower libraries upward
// answered by the manager that provides it.
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/Time.h"
#include "Game/UI/GameChoices.h"
#include "Game/UI/GameView.h"
#include "Game/UI/WorldPicker.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "Game/World/IndoorWeather.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/PathFinder.h"
#include "Game/World/Physics.h"
#include "Game/World/Terrain.h"
#include "Game/World/VillageMgr.h"
#include "InProcessGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace
{

using namespace VQ::OBJ;

struct KindProvider
{
    int kind;
    std::type_index type;
    const char* typeName;
};

#define PROVIDER(kind, type) KindProvider{kind, std::type_index(typeid(type)), #type}

class GameWiringTest : public test::InProcessGameTest
{
};

TEST_F(GameWiringTest, EveryDataKindIsMadeByTheClassThatProvidesIt)
{
    const KindProvider providers[] = {
        PROVIDER(kDataTime, Time),
        PROVIDER(kDataOutdoorWeather, OutdoorWeather),
        PROVIDER(kDataIndoorWeather, IndoorWeather),
        PROVIDER(kDataClothing, Clothing),
        PROVIDER(kDataTableRow, DataType<unsigned int>),
        PROVIDER(kDataPhysics, Physics),
        PROVIDER(kDataName, DataType<QF::String>),
        PROVIDER(kDataEnergySystem, EnergySystem),
        PROVIDER(kDataFurnitureInventory, Inventory),
        PROVIDER(kDataVillagerInventory, Inventory),
        PROVIDER(kDataMovementGrid, MovementGrid),
        PROVIDER(kDataPathFinder, PathFinder),
        PROVIDER(kDataController, VondriController),
        PROVIDER(kDataBedQuality, DataType<float>),
        PROVIDER(kDataFuelValue, DataType<float>),
        PROVIDER(kDataFire, Fire),
        PROVIDER(kDataFishQuality, DataType<float>),
        PROVIDER(kDataSnowQuality, DataType<float>),
        PROVIDER(kDataFoodQuality, DataType<float>),
        PROVIDER(kDataWaterQuality, DataType<float>),
        PROVIDER(kDataCookingFactor, DataType<float>),
        PROVIDER(kDataMeltingFactor, DataType<float>),
        PROVIDER(kDataInteriorEntrance, Entrance),
        PROVIDER(kDataOutsideEntrance, Entrance),
        PROVIDER(kDataVillageDescription, VillageDescription),
        PROVIDER(kDataIglooDescription, IglooDescription),
        PROVIDER(kDataTerrain, Terrain),
        PROVIDER(kDataInteriorModel, InteriorModel),
        PROVIDER(kDataExteriorModel, ExteriorModel),
        PROVIDER(kDataSpareExteriorModel, ExteriorModel),
        PROVIDER(kDataShadowModel, ExteriorModel),
        PROVIDER(kDataVillagerShadowModel, AnimatedModel),
        PROVIDER(kDataBodyModel, AnimatedModel),
        PROVIDER(kDataFaceModel, MorphModel),
        PROVIDER(kDataDecay, Decay),
    };
    ASSERT_EQ(std::size(providers), static_cast<std::size_t>(kDataKindCount));
    EXPECT_EQ(LogMissingDataKindCreators(), 0);

    for (const KindProvider& provider : providers)
    {
        SCOPED_TRACE(provider.typeName);
        const DataCreator create = GetDataKindCreator(provider.kind);
        ASSERT_NE(create, nullptr) << "kind " << provider.kind << " has no creator";
        const std::unique_ptr<Data> made(create(nullptr));
        ASSERT_NE(made, nullptr);
        const Data& data = *made;
        EXPECT_EQ(std::type_index(typeid(data)), provider.type)
            << "kind " << provider.kind << " is made as " << typeid(data).name();
    }
}

TEST_F(GameWiringTest, EveryUpwardLinkIsAnsweredByItsManager)
{
    VQ::GameMgr* game = VQ::GameMgr::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(GetGameLink(), static_cast<GameLink*>(game));
    EXPECT_EQ(VQ::UI::GetGameView(), static_cast<VQ::UI::GameView*>(game));
    EXPECT_EQ(VQ::UI::GetGameChoices(), static_cast<VQ::UI::GameChoices*>(game));
    EXPECT_NE(VQ::UI::GetWorldPicker(), nullptr);
    zr::VillageMgr* village = zr::VillageMgr::Instance();
    ASSERT_NE(village, nullptr);
    EXPECT_EQ(GetVillageLink(), static_cast<VillageLink*>(village));
}

} // namespace
