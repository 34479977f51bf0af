// What the started game is wired with, through the program's own start-up: every data kind made by
// the class that must make it (no stand-in, no kind left without a creator), every link from the
// lower libraries upward answered by the class that provides it, and no link left after shutdown.
#include "Application/Frame/ApplicationFrame.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/Links/GameChoices.h"
#include "Game/Links/GameView.h"
#include "Game/Links/WorldPicker.h"
#include "Game/Objects/AppearanceMgr.h"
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
#include "Game/World/WorldParticles.h"
#include "InProcessGame.h"
#include "Particles/ParticleEffectSource.h"
#include "Particles/ParticleLinks.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeindex>
#include <typeinfo>

namespace
{

using namespace VQ::OBJ;

// One row of the table below: a data kind and the exact class its creator must produce.
struct KindProvider
{
    int kind;
    // A type_index can be copied and compared with ==, so a row can hold it by value; a type_info
    // cannot be copied.
    std::type_index type;
    // The class as spelled in the table. It keeps failure traces readable, since the text of
    // type_info::name() is left to the implementation.
    const char* typeName;
};

// The stringized argument gives the readable name, so the class is written once per row. Angle
// brackets do not shield commas from the preprocessor: DataType<float> passes as one argument, but
// a template with two arguments would need an alias first.
#define PROVIDER(kind, type)                                                                                 \
    KindProvider                                                                                             \
    {                                                                                                        \
        kind, std::type_index(typeid(type)), #type                                                           \
    }

// Adds nothing to the base fixture; it gives these tests a suite name of their own, and gtest
// builds a new fixture object for each test.
class GameWiringTest : public test::InProcessGameTest
{
};

TEST_F(GameWiringTest, EveryDataKindIsMadeByTheClassThatProvidesIt)
{
    // Several kinds may share a class: eight rows expect DataType<float> and three expect
    // ExteriorModel. The type alone therefore does not identify a row. A new kind needs a row
    // here, or the length check below fails.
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
    // Only the length is compared, so each kind must be listed exactly once: a repeated row would
    // make up for a forgotten one.
    ASSERT_EQ(std::size(providers), static_cast<std::size_t>(kDataKindCount));
    // Not fatal, so the loop still runs and can name the kind that has no creator.
    EXPECT_EQ(LogMissingDataKindCreators(), 0);

    for (const KindProvider& provider : providers)
    {
        // The trace shows the class only, which rows can share; the messages below add the kind
        // number.
        SCOPED_TRACE(provider.typeName);
        const DataCreator create = GetDataKindCreator(provider.kind);
        // Fatal, because the next line calls through this pointer; the kinds after a missing one
        // are then not checked in that run.
        ASSERT_NE(create, nullptr) << "kind " << provider.kind << " has no creator";
        // The test owns what the creator returns, and each object is destroyed before the next
        // kind is made.
        const std::unique_ptr<Data> made(create(nullptr));
        ASSERT_NE(made, nullptr);
        // A plain reference gives typeid a simple operand, with no smart pointer call inside it.
        const Data& data = *made;
        // Compares the dynamic type exactly, so even a class derived from the expected one fails.
        // A mismatch does not stop the loop, and one run reports every wrong kind it reaches.
        EXPECT_EQ(std::type_index(typeid(data)), provider.type)
            << "kind " << provider.kind << " is made as " << typeid(data).name();
    }
}

// What a lower library finds behind one of its links: the class of the installed object, and
// whether it is the very manager that must answer (any object of the class where the provider
// is no manager of its own).
struct LinkAnswer
{
    const char* link;
    // The dynamic class of the installed object, or the type of nullptr when the link is empty.
    std::type_index installed;
    std::type_index provider;
    bool isTheProvider;
};

// Callers spell out Link because the arguments would not deduce it alike: a manager pointer has
// its own class, and nullptr has none. Both pointers then convert to the same Link base, so
// comparing them compares object identity even where that base lies at an offset inside the
// manager.
template <typename Link>
LinkAnswer Answer(const char* link, const Link* installed, const std::type_info& provider,
                  const Link* expected)
{
    // Applying typeid to a dereferenced null pointer would throw. The type of nullptr stands in
    // for an empty link and matches no provider, so the check fails with a readable message.
    const std::type_index type = installed != nullptr ? std::type_index(typeid(*installed)) : typeid(nullptr);
    // An empty link is false whatever was expected. With an object installed, a null expected
    // accepts it, as for WorldPicker, and leaves the class comparison to decide.
    return {link, type, std::type_index(provider),
            installed != nullptr && (expected == nullptr || installed == expected)};
}

TEST_F(GameWiringTest, EveryUpwardLinkIsAnsweredByItsProviderAndNoneOutlivesTheGame)
{
    VQ::GameMgr* game = VQ::GameMgr::Instance();
    zr::VillageMgr* village = zr::VillageMgr::Instance();
    VQ::AppearanceMgr* looks = VQ::AppearanceMgr::Instance();
    // These checks must come before the table: a null manager passed as expected would mean that
    // any object will do, and village is dereferenced there.
    ASSERT_NE(game, nullptr);
    ASSERT_NE(village, nullptr);
    ASSERT_NE(looks, nullptr);
    // This getter returns a reference, so there is always an object to ask; its address is taken
    // below to fit Answer.
    const zr::ParticleLink& particles = zr::GetParticleLink();
    const LinkAnswer answers[] = {
        Answer<GameLink>("GameLink", GetGameLink(), typeid(VQ::GameMgr), game),
        Answer<VQ::UI::GameView>("GameView", VQ::UI::GetGameView(), typeid(VQ::GameMgr), game),
        Answer<VQ::UI::GameChoices>("GameChoices", VQ::UI::GetGameChoices(), typeid(VQ::GameMgr), game),
        Answer<VQ::UI::WorldPicker>("WorldPicker", VQ::UI::GetWorldPicker(), typeid(VQ::GamePicker), nullptr),
        Answer<VillageLink>("VillageLink", GetVillageLink(), typeid(zr::VillageMgr), village),
        Answer<zr::ParticleLink>("ParticleLink", &particles, typeid(zr::WorldParticleLink),
                                 &village->GetWorldParticleLink()),
        Answer<zr::ParticleEffectSource>("ParticleEffectSource", zr::GetParticleEffectSource(),
                                         typeid(VQ::AppearanceMgr), looks),
    };
    for (const LinkAnswer& answer : answers)
    {
        SCOPED_TRACE(answer.link);
        EXPECT_EQ(answer.installed, answer.provider) << "answered by " << answer.installed.name();
        EXPECT_TRUE(answer.isTheProvider);
    }

    // The answers were compared while the game was up. From here the getters are asked afresh, and
    // none of the pointers taken before the shutdown is used again.
    ShutdownApplication();
    EXPECT_EQ(GetGameLink(), nullptr);
    EXPECT_EQ(VQ::UI::GetGameView(), nullptr);
    EXPECT_EQ(VQ::UI::GetGameChoices(), nullptr);
    EXPECT_EQ(VQ::UI::GetWorldPicker(), nullptr);
    EXPECT_EQ(GetVillageLink(), nullptr);
    // This link cannot be null, so being unhooked shows in its class: exactly the ParticleLink
    // base, no longer WorldParticleLink.
    const zr::ParticleLink& left = zr::GetParticleLink();
    EXPECT_EQ(std::type_index(typeid(left)), std::type_index(typeid(zr::ParticleLink)))
        << "the defaults are back";
    EXPECT_EQ(zr::GetParticleEffectSource(), nullptr);
}

} // namespace
