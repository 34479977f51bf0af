/*
 * Runs a villager's needs, energy and suit through single steps and checks the resulting numbers.
 * Update first uses up satiety and then lets food and water needs grow, works out the felt
 * temperature from weather and suit, and moves the shelter need by it; spending and resting change
 * energy separately. The tests write the fields of the component directly, call one operation and
 * read the fields back, so the state set before a call matters as much as the call. The last tests
 * cover the saved record and the clamping of the suit level.
 */
#include "Game/Objects/Clothing.h"
#include "Game/Objects/RecordIO.h"
#include "ObjectsTestSupport.h"
#include "StandInObjects.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace
{

using namespace VQ::OBJ;
using objtest::Part;

constexpr float kHour = 3600.0f; // game seconds

class EnergySystemTest : public objtest::AlphaTest
{
protected:
    // Looks the component up on each call and answers a reference, so what a test writes through
    // it is the villager's real state.
    EnergySystem& Needs() { return Part<EnergySystem>(alpha_, kDataEnergySystem); }
};

TEST_F(EnergySystemTest, SatietySplitsTheStepWhereItRunsOut)
{
    struct Case
    {
        const char* label;
        float foodSatiety, waterSatiety, hours;
        float foodGrowth, waterGrowth, foodSatietyAfter, waterSatietyAfter;
    };
    // A need grows by 0.03 an hour once its satiety is gone. In the first case food's 2 hours
    // split the step of 3, so only the last hour counts: 0.03, with water at 5 - 3 = 2. In the
    // second, water is out from the start, so the 3 hours are taken in one piece: water grows by
    // 0.09, and food doesn't grow although its satiety ends after an hour.
    const Case cases[] = {
        {"food runs out first", 2.0f, 5.0f, 3.0f, 0.03f, 0.0f, 0.0f, 2.0f},
        {"water already out: taken whole", 1.0f, 0.0f, 3.0f, 0.0f, 0.09f, 0.0f, 0.0f},
        {"both out", 0.0f, 0.0f, 1.0f, 0.03f, 0.03f, 0.0f, 0.0f},
        {"both last the step", 10.0f, 4.0f, 3.0f, 0.0f, 0.0f, 7.0f, 1.0f},
        // Once food's satiety is out the rest is taken whole, so water does not start growing
        // inside this step although its satiety runs out in it.
        {"both run out inside the step", 1.0f, 2.0f, 4.0f, 0.09f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        EnergySystem& e = Needs();
        // Puts the needs back to their defaults, 0.2 for food and water, so that no case inherits
        // from the one before.
        e.needs = {};
        e.needs.foodSatiety = c.foodSatiety;
        e.needs.waterSatiety = c.waterSatiety;
        e.Update(c.hours * kHour);
        EXPECT_NEAR(e.needs.food, 0.2f + c.foodGrowth, 1e-5f);
        EXPECT_NEAR(e.needs.water, 0.2f + c.waterGrowth, 1e-5f);
        EXPECT_NEAR(e.needs.foodSatiety, c.foodSatietyAfter, 1e-4f);
        EXPECT_NEAR(e.needs.waterSatiety, c.waterSatietyAfter, 1e-4f);
    }
}

TEST_F(EnergySystemTest, NeedsStayInsideTheirRanges)
{
    EnergySystem& e = Needs();
    e.needs.food = 0.99f;
    e.needs.water = 0.5f;
    e.needs.waterSatiety = 0.5f;
    // Ten hours are worth up to 0.3 of growth, far more than the 0.01 left to the maximum, and
    // more time than the water satiety lasts.
    e.Update(10.0f * kHour);
    EXPECT_EQ(e.needs.food, 1.0f);
    EXPECT_EQ(e.needs.waterSatiety, 0.0f);

    e.ReduceFoodNeed(1.0f);
    // A negative amount raises the need, and the result is held at 1 just as a reduction is held
    // at 0.
    e.ReduceWaterNeed(-5.0f);
    EXPECT_EQ(e.needs.food, 0.0f);
    EXPECT_EQ(e.needs.water, 1.0f);
}

TEST_F(EnergySystemTest, FeltTemperatureComesFromTheNearestWeatherAndTheSuit)
{
    const ObjectHandle bed = Make(kTypeBedding);
    Part<GridLink>(igloo_, kDataMovementGrid).PlaceObject(bed, {}, {});
    const ObjectHandle loose = MakeVillager("Loose", 1);
    struct Case
    {
        const char* label;
        ObjectHandle where; // the area the villager stands in, or the bed
        float air, wind, indoor;
        int suit;
        float felt;
    };
    // The suit is added last: 2.5 degrees at level 0, 5 at level 1, 15 at level 4. Wind only
    // counts above the threshold and in the cold: at exactly 1.34112 the air stays at -10 and the
    // suit makes it -5, and at 11 degrees even a wind of 20 takes nothing off. In the bed case the
    // weather is that of the igloo around the bed.
    const Case cases[] = {
        {"indoors", igloo_, 0.0f, 0.0f, 20.0f, 0, 22.5f},
        {"indoors, best suit", igloo_, 0.0f, 0.0f, 20.0f, 4, 35.0f},
        {"in a bed of the igloo", bed, 0.0f, 0.0f, 20.0f, 0, 22.5f},
        {"outdoors, light wind", village_, -10.0f, 1.0f, 0.0f, 0, -7.5f},
        {"outdoors, wind chill", village_, -10.0f, 5.0f, 0.0f, 0, -17.422f + 2.5f},
        {"outdoors, wind at the threshold", village_, -10.0f, 1.34112f, 0.0f, 1, -5.0f},
        {"outdoors, too warm for wind chill", village_, 11.0f, 20.0f, 0.0f, 0, 13.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Both weathers are set in each case, also the one that should not be felt, so that
        // reading the wrong one gives a different number.
        Part<StandInOutdoorWeather>(village_, kDataOutdoorWeather).airTemperature = c.air;
        Part<StandInOutdoorWeather>(village_, kDataOutdoorWeather).windSpeed = c.wind;
        Part<StandInIndoorWeather>(igloo_, kDataIndoorWeather).temperature = c.indoor;
        // A bed holds its sleeper as an item of its inventory, while areas hold objects on their
        // grid, so the way in differs.
        if (c.where == bed)
            Part<Inventory>(bed, kDataFurnitureInventory).AddItem(alpha_, {}, {});
        else
            Part<GridLink>(c.where, kDataMovementGrid).PlaceObject(alpha_, {}, {});
        Part<Clothing>(alpha_, kDataClothing).SetSuitLevel(c.suit);
        // One second is enough to work out the temperature anew.
        Needs().Update(1.0f);
        EXPECT_NEAR(Needs().perceivedTemp, c.felt, 1e-3f);
    }
    // Nowhere: no weather to feel, only the suit.
    Part<EnergySystem>(loose, kDataEnergySystem).Update(1.0f);
    EXPECT_EQ(Part<EnergySystem>(loose, kDataEnergySystem).perceivedTemp, 2.5f);
}

// In one hour the need moves against the cube of the felt temperature divided by 10000: 22.5 gives
// about -1.14 and -10 gives +0.1.
TEST_F(EnergySystemTest, ShelterFollowsTheCubeOfTheFeltTemperature)
{
    // Warm: the need falls by about 1.1 an hour and stops at 0.
    EnergySystem& e = Needs();
    e.perceivedTemp = 22.5f;
    e.needs.shelter = 0.5f;
    e.Update(kHour);
    EXPECT_EQ(e.needs.shelter, 0.0f);

    // Feeling -10 degrees for an hour raises it by 0.1.
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(alpha_, {}, {});
    // With the 2.5 of the plain suit this air is felt as -10, the same value stored below, so the
    // result is the same whether the step uses the old temperature or the new one.
    Part<StandInOutdoorWeather>(village_, kDataOutdoorWeather).airTemperature = -12.5f;
    e.perceivedTemp = -10.0f;
    e.Update(kHour);
    EXPECT_NEAR(e.needs.shelter, 0.1f, 1e-5f);
}

TEST_F(EnergySystemTest, EffortDependsOnTheAttributeHeldInsideItsRange)
{
    struct Case
    {
        float attribute;
        float spend;
        float bodyAfter;
    };
    // The amount lowered is the spend divided by the attribute plus 0.5: 1.0 / 1.5 = 0.6667 for an
    // attribute of 1, and 0.25 / 0.5 = 0.5 for 0. NAN is taken as 0, and 7 as 1, which gives 0.75
    // / 1.5 = 0.5.
    const Case cases[] = {
        {0.5f, 1.0f, 0.0f},                          // lowered by 1.0
        {1.0f, 1.0f, 0.33333f},                      // lowered by 0.6667
        {0.0f, 0.25f, 0.5f},                         // lowered by 0.5
        {-0.5f, 0.25f, 0.5f},                        // would divide by zero: taken as 0
        {NAN, 0.25f, 0.5f},     {7.0f, 0.75f, 0.5f}, // taken as 1
        {0.5f, 5.0f, 0.0f},                          // never below 0
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        EnergySystem& e = Needs();
        e.energy = {};
        e.bodyAttribute = c.attribute;
        e.SpendBodyEnergy(c.spend);
        EXPECT_NEAR(e.energy.body, c.bodyAfter, 1e-5f);
        // Body effort leaves the mind's energy full; the mind is then spent from that same start.
        EXPECT_EQ(e.energy.mind, 1.0f);

        e.mindAttribute = c.attribute;
        e.SpendMindEnergy(c.spend);
        EXPECT_NEAR(e.energy.mind, c.bodyAfter, 1e-5f);
    }

    // The argument is the body's attribute, clamped first, and the mind gets the rest up to 1.
    Needs().SetAttribute(-0.5f);
    EXPECT_EQ(Needs().bodyAttribute, 0.0f);
    EXPECT_EQ(Needs().mindAttribute, 1.0f);
    Needs().SetAttribute(0.25f);
    EXPECT_EQ(Needs().bodyAttribute, 0.25f);
    EXPECT_EQ(Needs().mindAttribute, 0.75f);
}

TEST_F(EnergySystemTest, RestingFillsUpToOnePlusTheHomeBedsQuality)
{
    EnergySystem& e = Needs();
    e.energy = {0.2f, 0.9f};
    e.RestoreEnergy(5.0f);
    EXPECT_EQ(e.energy.body, 1.0f); // no home igloo: the plain maximum
    EXPECT_EQ(e.energy.mind, 1.0f);

    const ObjectHandle bed = Make(kTypeBedding);
    *bed->GetDataAs<float>(kDataBedQuality) = 0.5f;
    // The maximum is found along a chain: the controller's home, that igloo's description, its bed
    // and the bed's quality. Here it comes to 1 + 0.5.
    Part<IglooDescription>(igloo_, kDataIglooDescription).bed = bed.Get();
    Part<StandInController>(alpha_, kDataController).home = igloo_.Get();
    EXPECT_EQ(e.GetMaxEnergy(), 1.5f);
    e.RestoreEnergy(5.0f);
    EXPECT_EQ(e.energy.body, 1.5f);
    EXPECT_EQ(e.energy.mind, 1.5f);

    // Restoring a negative amount lowers the energy, but not below 0.
    e.RestoreEnergy(-9.0f);
    EXPECT_EQ(e.energy.body, 0.0f);
    EXPECT_EQ(e.energy.mind, 0.0f);
}

TEST_F(EnergySystemTest, TutorialFreezesNeedsAndLetsEnergyMoveOnlyForThePlayerAsleep)
{
    const ObjectHandle other = MakeVillager("Beta", 1, igloo_);
    objects_->SetHumanVondri(alpha_);
    const StandInGame tutorial(24);
    EnergySystem& e = Needs();
    e.perceivedTemp = -3.0f;
    e.needs.shelter = 0.4f;
    const EnergySystem::Needs before = e.needs;
    // Fifty hours would be plenty to fill the food need, so an unchanged value means the step was
    // skipped, the felt temperature included.
    e.Update(50.0f * kHour);
    EXPECT_EQ(e.perceivedTemp, -3.0f);
    EXPECT_EQ(e.needs.food, before.food);
    EXPECT_EQ(e.needs.shelter, before.shelter);

    e.energy = {0.5f, 0.5f};
    e.SpendBodyEnergy(0.25f);
    e.RestoreEnergy(0.25f);
    EXPECT_EQ(e.energy.body, 0.5f);
    EXPECT_EQ(e.energy.mind, 0.5f);
    EXPECT_FALSE(IsTimeFlowing(nullptr));

    // The player's villager asleep: time flows for it (and for the clocks), not for others.
    Part<StandInController>(alpha_, kDataController).stateIndex = kStateSleeping;
    EXPECT_TRUE(IsTimeFlowing(nullptr));
    EXPECT_TRUE(IsTimeFlowing(alpha_.Get()));
    EXPECT_FALSE(IsTimeFlowing(other.Get()));
    e.RestoreEnergy(0.25f);
    EXPECT_EQ(e.energy.body, 0.75f);
    auto& beta = Part<EnergySystem>(other, kDataEnergySystem);
    // Beta is not the player's villager, so even a restore that would lower its energy is ignored.
    beta.RestoreEnergy(-0.25f);
    EXPECT_EQ(beta.energy.body, 1.0f);
    e.Update(50.0f * kHour); // needs still stand still
    EXPECT_EQ(e.needs.food, before.food);
}

// The bits of the float as they lie in memory, not its text: these records are binary.
std::string F32(float v)
{
    return objtest::U32Bytes(std::bit_cast<std::uint32_t>(v));
}

TEST_F(EnergySystemTest, RecordIsFortyBytesAndLoadsInsideTheRanges)
{
    EnergySystem& e = Needs();
    e.energy = {0.75f, 0.5f};
    e.SetAttribute(0.25f);
    e.needs = {0.1f, 0.2f, 0.3f, 4.0f, 5.0f};
    e.perceivedTemp = -6.5f;
    const std::string path = objtest::TempFile("energy.rec");
    {
        auto file = objtest::OpenFile(path, "wb");
        ASSERT_TRUE(e.Save(*file));
    }
    // Ten floats of four bytes. The mind's attribute comes before the body's, which is why 0.75
    // precedes 0.25 although 0.25 was the argument of SetAttribute.
    const std::string expected = F32(0.75f) + F32(0.5f) + F32(0.75f) + F32(0.25f) + F32(0.1f) + F32(0.2f) +
                                 F32(0.3f) + F32(4.0f) + F32(5.0f) + F32(-6.5f);
    EXPECT_EQ(objtest::ReadBytes(path), expected);

    // Out of range on disk: attributes clamped, energies raised to 0, needs taken as they are.
    const std::string odd = F32(-1.0f) + F32(0.5f) + F32(1.5f) + F32(-0.5f) + F32(2.0f) + F32(0.2f) +
                            F32(0.3f) + F32(0.0f) + F32(0.0f) + F32(1.0f);
    objtest::WriteBytes(path, odd);
    {
        auto file = objtest::OpenFile(path, "rb");
        ASSERT_TRUE(e.Load(*file));
    }
    EXPECT_EQ(e.energy.body, 0.0f);
    EXPECT_EQ(e.mindAttribute, 1.0f);
    EXPECT_EQ(e.bodyAttribute, 0.0f);
    EXPECT_EQ(e.needs.food, 2.0f);
    // Had the attribute stayed at -0.5, this would divide 0 by 0 and leave an energy that is not a
    // number.
    e.SpendBodyEnergy(0.0f);
    EXPECT_EQ(e.energy.body, 0.0f);

    // Nine of the ten floats: the felt temperature at the end is missing.
    objtest::WriteBytes(path, expected.substr(0, 36));
    auto file = objtest::OpenFile(path, "rb");
    EXPECT_FALSE(e.Load(*file));
    EXPECT_EQ(e.perceivedTemp, 1.0f); // a short record changes nothing
}

TEST_F(EnergySystemTest, SuitLevelStaysInsideTheTable)
{
    Clothing& suit = Part<Clothing>(alpha_, kDataClothing);
    auto& body = Part<StandInBodyModel>(alpha_, kDataBodyModel);
    for (auto [level, stored] : {std::pair{3, 3}, {9, 4}, {-2, 0}})
    {
        suit.SetSuitLevel(level);
        EXPECT_EQ(suit.GetLevel(), stored) << level;
    }
    // One texture change for each call, also where the level was clamped.
    EXPECT_EQ(body.textureChanges, 3);

    const std::string path = objtest::TempFile("suit.rec");
    // The stored word is read as a signed level: 0xFFFFFFFE is -2 and becomes 0, while 7 becomes
    // 4. The warmth is then looked up with the clamped level.
    for (auto [onDisk, loaded] : {std::pair{2u, 2}, {7u, 4}, {0xFFFFFFFEu, 0}})
    {
        objtest::WriteBytes(path, objtest::U32Bytes(onDisk));
        auto file = objtest::OpenFile(path, "rb");
        ASSERT_TRUE(suit.Load(*file));
        EXPECT_EQ(suit.GetLevel(), loaded) << onDisk;
        EXPECT_EQ(suit.GetWarmth(), Clothing::kSuitWarmth[loaded]);
    }

    objtest::LogCapture log;
    suit.Update(1.0f);
    suit.Draw(0.0f, {}, {});
    Needs().Draw(0.0f, {}, {});
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "VQ::OBJ::Clothing::Update should never get called.");
    EXPECT_EQ(log.lines()[1].text, "VQ::OBJ::Clothing::Draw should never get called.");
    EXPECT_EQ(log.lines()[2].text, "VQ::OBJ::EnergySystem::Draw should never get called.");
}

} // namespace
