// Putting down, picking up, eating, drinking and the work at the fire: what ends up in the hands,
// on the ground and in the fire, and when.
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "MindsFixture.h"

#include <cmath>

namespace minds
{
namespace
{

class ItemsTest : public MindsTest
{
protected:
    void SetUp() override
    {
        MindsTest::SetUp();
        // Real fires and real decay for what these tests make from here on.
        SetDataKindCreator(kDataFire, &CreateFireData);
        SetDataKindCreator(kDataDecay, &CreateDecayData);
        objects_->SetHumanVondri(alpha_); // no goals of its own get in the way
    }

    Inventory& Hands(const ObjectHandle& v) { return Part<Inventory>(v, kDataVillagerInventory); }

    ObjectHandle Hold(const ObjectHandle& v, const ObjectHandle& item)
    {
        Hands(v).AddItem(item, {}, {});
        return item;
    }

    // A fire place of the grade on the home igloo's floor, its fire at the intensity.
    ObjectHandle FirePlace(int row, float intensity)
    {
        ObjectHandle fire = CreateFirePlace(row);
        Part<Fire>(fire, kDataFire).intensity = intensity;
        Part<GridLink>(igloo_, kDataMovementGrid).PlaceObject(fire, {1.0f, 3.0f, 0.0f}, {});
        return fire;
    }

    // Runs the perform from its beginning in steps of dt; the number of steps it took.
    int Run(int perform, const ObjectHandle& target, float dt, int most = 100)
    {
        VondriController& c = Mind(alpha_);
        c.SetPerform(perform, target);
        VondriPerform* p = c.PerformAt(perform);
        int steps = 0;
        while (steps < most && !p->Update(dt, target))
            ++steps;
        c.SetPerform(kPerformIndexNone, {});
        return steps + 1;
    }
};

TEST(QualityRows, NearestRowWithMidpointsComparedInDouble)
{
    struct Row
    {
        float q;
        int expected;
    };
    const Row rows[] = {
        {1.0000001f, 4}, {0.90000004f, 4}, {0.9f, 3}, // the float nearest 0.9 lies below the midpoint
        {0.8f, 3},       {0.7f, 2},        {0.45f, 1}, {0.43333337f, 1}, {0.2f, 0}, {0.15f, 0}, {0.0f, 0},
    };
    for (const Row& r : rows)
    {
        EXPECT_EQ(NearestQualityRow(kTableFood, r.q), r.expected) << r.q;
        EXPECT_EQ(NearestQualityRow(kTableWater, r.q), r.expected) << r.q;
    }
}

TEST_F(ItemsTest, CookingAndMeltingMakeTheGradeOfFireFirePlaceAndItem)
{
    struct Row
    {
        int perform;
        ObjectHandle (*raw)(int);
        int rawRow;
        int firePlaceRow;
        float intensity;
        int madeType;
        const char* name;
        int madeRow;
    };
    const Row rows[] = {
        {kPerformIndexCook, &CreateFish, 4, 4, 1.0f, kTypeFood, "Perfect Fish (best)", 4}, // trout, stove
        {kPerformIndexCook, &CreateFish, 0, 0, 0.15f, kTypeFood, "Scraps (worst)", 0},     // rotten, spit
        {kPerformIndexCook, &CreateFish, 2, 0, 0.5f, kTypeFood, "Leftovers (poor)", 1},    // carp, spit
        {kPerformIndexMelt, &CreateSnow, 4, 3, 0.6f, kTypeWater, "Clean Water (good)", 3}, // pure, brick
        {kPerformIndexMelt, &CreateSnow, 0, 4, 1.0f, kTypeWater, "Murky Water (fair)", 2},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.name);
        const ObjectHandle raw = Hold(alpha_, r.raw(r.rawRow));
        const ObjectHandle fire = FirePlace(r.firePlaceRow, r.intensity);
        Run(r.perform, fire, 16.0f);
        EXPECT_EQ(raw->container, nullptr); // used up
        ASSERT_EQ(Hands(alpha_).GetCount(), 1u);
        const ObjectHandle made = *Hands(alpha_).GetContents().begin();
        EXPECT_EQ(made->GetType(), r.madeType);
        EXPECT_STREQ(made->GetDataAs<QF::String>(kDataName)->CStr(), r.name);
        EXPECT_EQ(*made->GetDataAs<unsigned>(kDataTableRow), unsigned(r.madeRow));
        EXPECT_TRUE(Part<StandInPhysics>(made, kDataPhysics).active);
        Hands(alpha_).RemoveItem(made);
    }
}

TEST_F(ItemsTest, HalfWayWorkRunsOnceInTheStepThatReachesTheHalf)
{
    struct Row
    {
        float dt;
        int eatenAfter; // steps
        int doneAfter;
    };
    // 96 game seconds is exactly half of 192; a step of 192 or more does both at once.
    const Row rows[] = {{50.0f, 2, 4}, {96.0f, 1, 2}, {100.0f, 1, 2}, {192.0f, 1, 1}, {1000.0f, 1, 1}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.dt);
        const ObjectHandle food = Hold(alpha_, Make(kTypeFood));
        VondriController& c = Mind(alpha_);
        c.SetPerform(kPerformIndexEat, food);
        int eatenAt = 0, step = 0;
        bool done = false;
        while (!done && step < 10)
        {
            Body(alpha_).needs.food = 0.5f;
            done = c.PerformAt(kPerformIndexEat)->Update(r.dt, food);
            ++step;
            if (Body(alpha_).needs.food == 0.0f)
            {
                EXPECT_EQ(eatenAt, 0) << "eaten twice";
                eatenAt = step;
            }
        }
        EXPECT_EQ(eatenAt, r.eatenAfter);
        EXPECT_EQ(step, r.doneAfter);
        EXPECT_EQ(Hands(alpha_).GetCount(), 0u);
        c.SetPerform(kPerformIndexNone, {});
    }
}

TEST_F(ItemsTest, EatingAndDrinkingEndTheNeedAndHoldItOffByQuality)
{
    struct Row
    {
        int type;
        float quality;
        float satietyBefore;
        float satietyAfter; // game hours
    };
    const Row rows[] = {
        {kTypeFood, 0.1f, 0.0f, 0.5f}, // scraps
        {kTypeFood, 0.1f, 5.0f, 5.0f}, // already sated longer
        {kTypeFood, 1.0f, 2.0f, 5.0f}, {kTypeWater, 0.6f, 0.0f, 3.0f}, {kTypeWater, 0.3f, 4.0f, 4.0f},
    };
    for (const Row& r : rows)
    {
        const bool food = r.type == kTypeFood;
        SCOPED_TRACE(std::string(food ? "food " : "water ") + std::to_string(r.quality));
        const ObjectHandle item = Hold(alpha_, Make(r.type));
        *item->GetDataAs<float>(food ? kDataFoodQuality : kDataWaterQuality) = r.quality;
        EnergySystem& e = Body(alpha_);
        e.needs.food = e.needs.water = 0.9f;
        e.needs.foodSatiety = e.needs.waterSatiety = r.satietyBefore;
        Run(food ? kPerformIndexEat : kPerformIndexDrink, item, 16.0f);
        EXPECT_EQ(food ? e.needs.food : e.needs.water, 0.0f);
        EXPECT_EQ(food ? e.needs.water : e.needs.food, 0.9f); // the other need is left alone
        EXPECT_FLOAT_EQ(food ? e.needs.foodSatiety : e.needs.waterSatiety, r.satietyAfter);
        EXPECT_EQ(item->container, nullptr);
        EXPECT_EQ(Hands(alpha_).GetCount(), 0u);
        EXPECT_GE(Mind(alpha_).talkTimer, 96.0f);
    }
}

TEST_F(ItemsTest, BurningFeedsTheFireUpToFull)
{
    struct Row
    {
        int woodRow; // -1: the hands are empty by the half-way point
        float before;
        float after;
    };
    const Row rows[] = {{4, 0.5f, 1.0f}, {1, 0.5f, 0.7f}, {0, 0.15f, 0.25f}, {-1, 0.5f, 0.5f}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.woodRow);
        const ObjectHandle fire = FirePlace(2, r.before);
        const ObjectHandle wood = r.woodRow >= 0 ? Hold(alpha_, CreateWood(r.woodRow)) : ObjectHandle();
        Run(kPerformIndexBurn, fire, 16.0f);
        EXPECT_FLOAT_EQ(Part<Fire>(fire, kDataFire).intensity, r.after);
        EXPECT_EQ(Hands(alpha_).GetCount(), 0u);
        if (wood)
        {
            EXPECT_EQ(wood->container, nullptr);
        }
    }
}

TEST_F(ItemsTest, TwoTakersOfOneItemInOneStepLeaveItWithTheFirst)
{
    const ObjectHandle otherIgloo = Make(kTypeIgloo);
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(otherIgloo, {30.0f, 10.0f, 0.0f}, {});
    const ObjectHandle beta = Villager(1, otherIgloo, "Beta", false);
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    PutOutside(beta, {21.0f, 20.0f, 0.0f});
    const ObjectHandle fish = Make(kTypeFish);
    PutOutside(fish, {20.5f, 20.0f, 0.0f});
    VondriController& a = Mind(alpha_);
    VondriController& b = Mind(beta);
    a.SetPerform(kPerformIndexPickUp, fish);
    b.SetPerform(kPerformIndexPickUp, fish);
    // Both reach the half in the same step: the one updated first claims the fish, the other
    // finds it claimed and gives up before its half.
    EXPECT_FALSE(a.PerformAt(kPerformIndexPickUp)->Update(100.0f, fish));
    EXPECT_TRUE(b.PerformAt(kPerformIndexPickUp)->Update(100.0f, fish));
    EXPECT_LT(b.PerformAt(kPerformIndexPickUp)->progress, 0.5f);
    EXPECT_TRUE(a.PerformAt(kPerformIndexPickUp)->Update(100.0f, fish));
    EXPECT_EQ(fish->container, alpha_.Get());
    EXPECT_EQ(Hands(beta).GetCount(), 0u);
    // A taker that comes to it later, with the fish in another's hands, gives up at once.
    b.SetPerform(kPerformIndexNone, {});
    b.SetPerform(kPerformIndexPickUp, fish);
    EXPECT_TRUE(b.PerformAt(kPerformIndexPickUp)->Update(10.0f, fish));
    EXPECT_EQ(fish->container, alpha_.Get());
}

TEST_F(ItemsTest, APickedUpItemIsFreshAgain)
{
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    const ObjectHandle fish = CreateFish(2);
    Part<Decay>(fish, kDataDecay).freshness = 0.5f;
    PutOutside(fish, {20.5f, 20.0f, 0.0f});
    Run(kPerformIndexPickUp, fish, 16.0f);
    EXPECT_EQ(fish->container, alpha_.Get());
    EXPECT_EQ(Part<Decay>(fish, kDataDecay).freshness, 1.0f);
}

TEST_F(ItemsTest, DropGoesAheadFirstAndBehindWhenEverythingIsTaken)
{
    struct Row
    {
        float areaSize; // 0: an area without edges
        float aheadY;   // where the item's centre lands, from the villager's
    };
    // Facing +y; with room all round the item goes ahead, in a square too small for any of
    // the eight places it still goes down, behind.
    const Row rows[] = {{0.0f, 1.0f}, {0.6f, -1.0f}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.areaSize);
        GridLink& area = Part<GridLink>(village_, kDataMovementGrid);
        area.Allocate(0, 0, r.areaSize);
        PutOutside(alpha_, {0.3f, 0.3f, 0.0f});
        alpha_->orientation = {0.0f, 0.0f, 1.0f, 0.0f}; // half a turn: forward (0, -1) becomes +y
        const ObjectHandle wood = Hold(alpha_, CreateWood(1));
        Run(kPerformIndexDrop, wood, 16.0f);
        EXPECT_EQ(wood->container, village_.Get());
        EXPECT_EQ(Hands(alpha_).GetCount(), 0u);
        const float span =
            ((wood->bounds.max.y - wood->bounds.min.y) + (alpha_->bounds.max.y - alpha_->bounds.min.y)) *
            0.5f * 1.1f;
        const float centre = (alpha_->bounds.min.y + alpha_->bounds.max.y) * 0.5f;
        EXPECT_NEAR(wood->position.y, alpha_->position.y + centre + r.aheadY * span, 1e-5f);
        EXPECT_NEAR(wood->position.x,
                    alpha_->position.x + (alpha_->bounds.min.x + alpha_->bounds.max.x) * 0.5f, 1e-5f);
    }
}

TEST_F(ItemsTest, RefusalsAreLoggedOnceAndLeaveTheHandsAlone)
{
    const ObjectHandle forest = Make(kTypeForest);
    PutOutside(forest, {40.0f, 40.0f, 0.0f});
    struct Row
    {
        int action;
        bool outdoors;
        ObjectHandle (*held)(int);
        const char* message;
    };
    const Row rows[] = {
        {kActionDrop, false, &CreateWood, "You cannot drop items in an igloo."},
        {kActionBurnWood, false, &CreateFish, "You are not carrying wood."},
        {kActionCookFish, false, &CreateSnow, "You are not carrying fish."},
        {kActionMeltSnow, false, &CreateWood, "You are not carrying snow."},
        {kActionGatherWood, true, &CreateFish, "You are already carrying an item."},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.message);
        if (r.outdoors)
            PutOutside(alpha_, {40.0f, 38.0f, 0.0f});
        const ObjectHandle item = Hold(alpha_, r.held(1));
        VondriController& c = Mind(alpha_);
        const ObjectHandle target = r.action == kActionDrop         ? item
                                    : r.action == kActionGatherWood ? forest
                                                                    : ObjectHandle(Home(igloo_).fireplace);
        TakeObjectLog();
        c.RequestAction(r.action, target);
        for (int step = 0; step < 2000 && !c.requestQueue.empty(); ++step)
            alpha_->Update(1.0f), SetLogicFrame(CurrentLogicFrame() + 1);
        EXPECT_TRUE(c.requestQueue.empty());
        EXPECT_EQ(c.currentPerform, kPerformIndexNone);
        EXPECT_EQ(TakeObjectLog(),
                  std::vector<std::string>{"Tried to initiate \"" + std::string(ActionName(r.action)) +
                                           "\" but failed due to \"" + r.message + "\""});
        EXPECT_EQ(item->container, alpha_.Get());
        Hands(alpha_).RemoveItem(item);
    }
}

} // namespace
} // namespace minds
