// Item factories, the queries over objects, entrances, the new-village interior and villager,
// and the rewards an igloo puts in.
#include "Game/Objects/Clothing.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Objects/PathFinderLink.h"
#include "ObjectsTestSupport.h"
#include "StandInObjects.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace objtest
{
namespace
{

// An object without a name component goes by the name of its type. The object itself must not be
// null.
std::string NameOf(const Object* object)
{
    const QF::String* name = object->GetDataAs<QF::String>(kDataName);
    return name != nullptr ? name->CStr() : ObjectTypeTable::TypeName(object->GetType());
}

// Ask only for a kind the object carries as a float: the pointer is used without a check.
float Value(const ObjectHandle& object, int kind)
{
    return *object->GetDataAs<float>(kind);
}

// One line on the object channel that contains the text is enough; lines of other channels don't
// count, even with the same words.
bool Warned(const LogCapture& log, const std::string& part)
{
    for (const LoggedLine& line : log.lines())
        if (line.channel == QF::kLogObject && line.text.find(part) != std::string::npos)
            return true;
    return false;
}

// The texts of the object channel, in order.
std::vector<std::string> ObjectLines(const LogCapture& log)
{
    std::vector<std::string> lines;
    for (const LoggedLine& line : log.lines())
        if (line.channel == QF::kLogObject)
            lines.push_back(line.text);
    return lines;
}

// The names come in the order in which the inventory lists its contents, so comparing them also
// checks the order. The holder must have a furniture inventory.
std::vector<std::string> NamesHeld(Object* holder)
{
    std::vector<std::string> names;
    for (const ObjectHandle& item :
         Part<Inventory>(ObjectHandle(holder), kDataFurnitureInventory).GetContents())
        names.push_back(NameOf(item.Get()));
    return names;
}

// Counts what stands on the area's own grid. Things lying on a shelf or in a bed there are held by
// that piece and are not included.
int CountOnFloor(const ObjectHandle& area, int type)
{
    // Each comparison adds 0 or 1.
    int count = 0;
    for (const ObjectHandle& object : Part<StandInGrid>(area, kDataMovementGrid).GetObjects())
        count += object->GetType() == type;
    return count;
}

using FactoryTest = StandInObjectsTest;

TEST_F(FactoryTest, EachGradeGivesItsRowAndGradesOutsideTheTablesAreRefused)
{
    struct Case
    {
        // The factories share one signature, so a single loop can run them all.
        ObjectHandle (*factory)(int);
        int row;
        const char* name;
        int valueKind;
        float value;
        float mass; // 0: no body
        int model, shadow;
    };
    // The row picks the model: wood runs from 9 at row 0 to 12 at row 3. The carried items can
    // share one shadow, as both woods do with 14, while a fireplace's or a bed's shadow moves with
    // its row: 65 and 70 for the spit, 69 and 74 for the stove. A value kind of -1 marks the
    // shelf, which has no quality of its own to check.
    const Case cases[] = {
        {&CreateWood, 3, "Pine Wood (good)", kDataFuelValue, 0.6f, 10.0f, 12, 14},
        {&CreateWood, 0, "Rotten Wood (worst)", kDataFuelValue, 0.1f, 2.0f, 9, 14},
        {&CreateFish, 4, "Rainbow Trout (best)", kDataFishQuality, 1.0f, 7.0f, 28, 33},
        {&CreateSnow, 1, "Acid Snow (poor)", kDataSnowQuality, 0.3f, 2.0f, 42, 46},
        {&CreateFood, 0, "Scraps (worst)", kDataFoodQuality, 0.1f, 1.0f, 34, 39}, // the one shadow of its own
        {&CreateFood, 3, "Fancy Fish (good)", kDataFoodQuality, 0.8f, 5.0f, 37, 40},
        {&CreateWater, 4, "Enriched Water (best)", kDataWaterQuality, 1.0f, 7.0f, 51, 52},
        {&CreateFirePlace, 0, "Spit", kDataCookingFactor, 0.2f, 0.0f, 65, 70},
        {&CreateFirePlace, 4, "Stove", kDataMeltingFactor, 1.0f, 0.0f, 69, 74},
        {&CreateBedding, 0, "Old Bed", kDataBedQuality, 0.0f, 0.0f, 77, 82},
        {&CreateBedding, 4, "Satin Bed", kDataBedQuality, 0.8f, 0.0f, 81, 86},
        {&CreateItemShelf, 2, "Medium Shelf", -1, 0.0f, 0.0f, 89, 94},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ObjectHandle object = c.factory(c.row);
        ASSERT_TRUE(object);
        EXPECT_EQ(NameOf(object.Get()), c.name);
        EXPECT_EQ(*object->GetDataAs<unsigned int>(kDataTableRow), unsigned(c.row));
        // A factory leaves the new object in no container; placing it is up to the caller.
        EXPECT_EQ(object->container, nullptr);
        if (c.valueKind >= 0)
        {
            EXPECT_FLOAT_EQ(Value(object, c.valueKind), c.value);
        }
        // The body is only looked up where the case names a mass, since Part answers a reference
        // and furniture has none to give.
        if (c.mass > 0.0f)
        {
            const auto& body = Part<StandInPhysics>(object, kDataPhysics);
            EXPECT_TRUE(body.active);
            EXPECT_FLOAT_EQ(body.mass, c.mass);
            // The inverse is stored beside the mass and has to match it: 0.1 for the good wood's
            // mass of 10.
            EXPECT_FLOAT_EQ(body.inverseMass, 1.0f / c.mass);
        }
        EXPECT_EQ(Part<StandInModel>(object, kDataExteriorModel).GetAppearance(), c.model);
        EXPECT_EQ(Part<StandInModel>(object, kDataShadowModel).GetAppearance(), c.shadow);
    }

    // A fireplace carries two factors, for cooking and for melting. The table above can name only
    // one for each case, so both are checked here for the spit.
    const ObjectHandle spit = CreateFirePlace(0);
    EXPECT_FLOAT_EQ(Part<StandInFire>(spit, kDataFire).intensity, 0.5f);
    EXPECT_FLOAT_EQ(Value(spit, kDataCookingFactor), 0.2f);
    EXPECT_FLOAT_EQ(Value(spit, kDataMeltingFactor), 0.2f);
    // The temporary handle holds the shelf until the whole expression is done, and the capacity is
    // copied out as a plain number.
    EXPECT_EQ(Part<Inventory>(CreateItemShelf(4), kDataFurnitureInventory).GetCapacity(), 7);

    // The old bed holds one sleeper, who gets in 1.5 from its centre along +x, facing the bed.
    const ObjectHandle bed = CreateBedding(0);
    EXPECT_EQ(Part<Inventory>(bed, kDataFurnitureInventory).GetCapacity(), 1);
    const Entrance& side = Part<Entrance>(bed, kDataOutsideEntrance);
    EXPECT_FLOAT_EQ(side.offset.x, 1.5f);
    EXPECT_FLOAT_EQ(side.offset.y, 0.0f);

    // The rows next to both ends of the table, and one so large that an offset computed from it
    // would not fit in an int.
    for (int row : {-1, 5, 1 << 30})
    {
        LogCapture log;
        EXPECT_FALSE(CreateWood(row)) << row;
        EXPECT_FALSE(CreateItemShelf(row)) << row;
        // Both factories are called before the log is searched, so this shows that at least one of
        // them gave the range.
        EXPECT_TRUE(Warned(log, "grades run from 0 to 4")) << row;
    }
}

// The orientation turns +y onto the opposite of the direction, whatever the direction's length. A
// direction of -0.2 along x sends +y to +x, and (1, 1, 0) sends it to -0.7071 on both axes.
TEST(FacingTest, DirectionsTurnTheLocalYAxisOntoTheWayBackAndNoDirectionTurnsNothing)
{
    struct Case
    {
        const char* name;
        Vector3 direction;
        Vector3 localY; // where +y ends up
    };
    const float nan = std::nanf("");
    // A direction along +y asks for a half turn, where +y and its goal are exactly opposite and
    // the turning axis doesn't follow from them. The last two cases have no length to divide by,
    // or one that is not a number, and must give the turn that changes nothing.
    const Case cases[] = {
        {"bed side", {-0.2f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {"igloo way in", {0.0f, 3.5f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {"hut door", {0.0f, 3.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        {"facing +y", {0.0f, -2.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"diagonal", {1.0f, 1.0f, 0.0f}, {-0.70710677f, -0.70710677f, 0.0f}},
        {"two objects at one point", {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
        {"not a number", {nan, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Entrance entrance;
        // Filled in beforehand, so that a call that touched the offset would be seen below.
        entrance.offset = {1.0f, 2.0f, 3.0f};
        OrientationFromDirection(c.direction, entrance);
        const Quaternion& q = entrance.orientation;
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
        // The turn must have length 1; a longer or shorter one would scale what it rotates.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-5f);
        const Vector3 y = Rotate(q, {0.0f, 1.0f, 0.0f});
        EXPECT_NEAR(y.x, c.localY.x, 1e-5f);
        EXPECT_NEAR(y.y, c.localY.y, 1e-5f);
        EXPECT_NEAR(y.z, c.localY.z, 1e-5f);
        // The offset is the entrance's own: setting the turn leaves it.
        EXPECT_FLOAT_EQ(entrance.offset.y, 2.0f);
    }
}

TEST(EntranceRecordTest, FortyBytesReadBackAsWritten)
{
    Entrance saved;
    saved.offset = {0.0f, -4.3f, 0.0f};
    OrientationFromDirection({0.0f, 2.0f, 0.0f}, saved);
    const std::string path = TempFile("entrance.rec");
    {
        auto file = OpenFile(path, "wb");
        ASSERT_TRUE(saved.Save(*file));
    }
    // Three floats of offset, four of orientation and three of direction make ten, four bytes
    // each.
    EXPECT_EQ(ReadBytes(path).size(), 40u);
    Entrance loaded;
    auto file = OpenFile(path, "rb");
    ASSERT_TRUE(loaded.Load(*file));
    // Compares the bits and not nearly equal values: the floats are stored in binary, so nothing
    // may be lost on the way.
    EXPECT_EQ(std::memcmp(&loaded.offset, &saved.offset, sizeof saved.offset), 0);
    EXPECT_EQ(std::memcmp(&loaded.orientation, &saved.orientation, sizeof saved.orientation), 0);
    EXPECT_EQ(std::memcmp(&loaded.direction, &saved.direction, sizeof saved.direction), 0);
    Entrance cut;
    auto shortFile = OpenFile(path, "rb");
    char skip[30];
    // Skipping 30 of the 40 bytes leaves 10, which runs out within the first vector, so this Load
    // has to fail.
    ASSERT_EQ(shortFile->Read(skip, sizeof skip), sizeof skip);
    EXPECT_FALSE(cut.Load(*shortFile));
}

// Keeps the destinations it was given.
class DestinationLog : public PathFinderLink
{
public:
    void Update(float) override {}
    void Draw(float, const Vector3&, const Quaternion&) override {}
    // Each call is added to the end, so a test can check how many destinations were set as well as
    // where they lead.
    void SetDestination(const Vector3& destination) override { destinations.push_back(destination); }
    // With this answer nothing that waits for the villager to get somewhere is held up.
    bool HasArrived() const override { return true; }
    Vector3 GetHeading() const override { return {}; }
    Vector3 GetTargetOffset() const override { return {}; }
    void SyncHeading(const Quaternion&) override {}

    std::vector<Vector3> destinations;
};

// Has the form the kind table asks of a creator. The caller owns the result, and the object it
// belongs to is not needed here.
Data* CreateDestinationLog(Object*)
{
    return new DestinationLog();
}

// Two igloos in a village, each furnished as a new village furnishes it, with its villager.
class NewVillageTest : public StandInObjectsTest
{
protected:
    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        // Set before any villager is made, because its components come from the creators in the
        // table at that moment. The base SetUp goes first, so that it can't put another creator
        // back over this one.
        SetDataKindCreator(kDataPathFinder, &CreateDestinationLog);
        village_ = MakeVillage();
        // Slot 4 is Alpha, male, in an igloo at x = 20, and slot 5 is Bravo at x = 50. The
        // distance of 30 between the igloos is used by the query test.
        for (int slot : {4, 5})
        {
            ObjectHandle igloo = Make(kTypeIgloo);
            Part<GridLink>(village_, kDataMovementGrid)
                .PlaceObject(igloo, {20.0f + 30.0f * float(slot - 4), 40.0f, 0.0f}, {});
            // Passed in empty; the call below puts the new villager into it.
            ObjectHandle villager;
            CreateNewVillageObjects(villager, igloo, slot, QF::String(slot == 4 ? "Alpha" : "Bravo"),
                                    slot == 4, 0.3f, nullptr);
            igloos_[slot] = igloo;
            villagers_[slot] = villager;
        }
    }

    // The igloo's update of a new logic step.
    void NextStep(const ObjectHandle& igloo)
    {
        // The frame number moves on before the update, so that the update falls in a step of its
        // own.
        SetLogicFrame(CurrentLogicFrame() + 1);
        igloo->Update(1.0f);
    }

    // Answers the component itself: a test that changes a field changes the igloo. Only slots 4
    // and 5 have one.
    IglooDescription& Description(int slot)
    {
        return Part<IglooDescription>(igloos_[slot], kDataIglooDescription);
    }

    ObjectHandle village_;
    std::map<int, ObjectHandle> igloos_;
    std::map<int, ObjectHandle> villagers_;
};

TEST_F(NewVillageTest, EveryIglooIsFurnishedAndItsVillagerStandsInTheMiddle)
{
    const ObjectHandle& igloo = igloos_[4];
    const auto& floor = Part<StandInGrid>(igloo, kDataMovementGrid);
    // The floor is 7.13 wide, so its middle lies at 3.565, the number that returns in the checks
    // below.
    EXPECT_FLOAT_EQ(floor.GetSize(), 7.13f);
    EXPECT_FLOAT_EQ(floor.GetHeight(), 0.05f);
    std::map<std::string, int> counts;
    for (const ObjectHandle& object : floor.GetObjects())
        ++counts[NameOf(object.Get())];
    // Comparing the whole map also rules out anything extra on the floor. The wood, the fish and
    // the snow are missing from it because they lie on the shelf.
    EXPECT_EQ(
        counts,
        (std::map<std::string, int>{
            {"Invisible", 4}, {"Exit", 1}, {"Old Bed", 1}, {"Spit", 1}, {"Tiny Shelf", 1}, {"Alpha", 1}}));
    IglooDescription& description = Description(4);
    // Stops here if there is no shelf, since the following lines look inside it.
    ASSERT_NE(description.shelf, nullptr);
    const Inventory& shelf = Part<Inventory>(ObjectHandle(description.shelf), kDataFurnitureInventory);
    EXPECT_EQ(NamesHeld(description.shelf),
              (std::vector<std::string>{"Pine Wood (good)", "Bass (good)", "Salty Snow (good)"}));
    // An item's position is relative to the piece that holds it: the first one lies 0.6 to the
    // left of the shelf's centre.
    EXPECT_NEAR(shelf.GetContents().begin()->Get()->position.x, -0.6f, 1e-6f);

    EXPECT_EQ(NameOf(igloo.Get()), "Alpha's Igloo");
    EXPECT_EQ(NameOf(description.bed), "Old Bed");
    EXPECT_EQ(NameOf(description.fireplace), "Spit");
    EXPECT_EQ(description.exit->GetType(), kTypeExit);
    EXPECT_EQ(description.resident, villagers_[4].Get());
    EXPECT_EQ(description.occupants, 1);
    EXPECT_EQ(Part<StandInModel>(igloo, kDataInteriorModel).GetAppearance(), 15);
    EXPECT_FLOAT_EQ(Part<Entrance>(igloo, kDataInteriorEntrance).offset.x, 3.565f);
    // The bed stands 1.0 from the low x wall, the fireplace 1.0 from the high x wall, and the
    // shelf 0.4 from the high y wall.
    EXPECT_FLOAT_EQ(description.bed->position.x, 1.0f);
    EXPECT_FLOAT_EQ(description.fireplace->position.x, 7.13f - 1.0f);
    EXPECT_FLOAT_EQ(description.shelf->position.y, 7.13f - 0.4f);

    const ObjectHandle& alpha = villagers_[4];
    EXPECT_EQ(alpha->container, igloo.Get());
    EXPECT_FLOAT_EQ(alpha->position.x, 3.565f);
    EXPECT_FLOAT_EQ(alpha->position.y, 3.565f);
    // The new villager is also registered with the manager, under the slot it was made for.
    EXPECT_EQ(objects_->GetVillager(4), alpha);
    const EnergySystem& needs = Part<EnergySystem>(alpha, kDataEnergySystem);
    EXPECT_FLOAT_EQ(needs.needs.food, 0.2f);
    EXPECT_FLOAT_EQ(needs.needs.water, 0.2f);
    EXPECT_FLOAT_EQ(needs.needs.shelter, 0.0f);
    EXPECT_FLOAT_EQ(needs.energy.body, 1.0f);
    EXPECT_FLOAT_EQ(needs.bodyAttribute, 0.3f);
    // Only the body's 0.3 was given; the mind gets what is left up to 1.
    EXPECT_FLOAT_EQ(needs.mindAttribute, 0.7f);
    EXPECT_EQ(Part<StandInBodyModel>(alpha, kDataBodyModel).GetAppearance(), 1);
    EXPECT_EQ(Part<StandInModel>(alpha, kDataFaceModel).GetAppearance(), 2);
    EXPECT_EQ(Part<StandInModel>(villagers_[5], kDataFaceModel).GetAppearance(), 1);
    // The shadow has to point at this villager's own body model, so the addresses are compared.
    EXPECT_EQ(Part<StandInModel>(alpha, kDataVillagerShadowModel).follows,
              &Part<StandInBodyModel>(alpha, kDataBodyModel));
    EXPECT_FLOAT_EQ(Part<StandInPhysics>(alpha, kDataPhysics).mass, 20.0f);
    EXPECT_EQ(Part<Inventory>(alpha, kDataVillagerInventory).GetCapacity(), 1);
    // It has nowhere to go yet: its one destination is where it stands.
    const std::vector<Vector3>& destinations = Part<DestinationLog>(alpha, kDataPathFinder).destinations;
    ASSERT_EQ(destinations.size(), 1u);
    EXPECT_FLOAT_EQ(destinations[0].x, 3.565f);
    EXPECT_FLOAT_EQ(destinations[0].y, 3.565f);

    // Looks at the second villager, which came when the first was already there, so that its table
    // has an entry for itself, for a neighbour and for empty slots.
    const auto& controller = Part<StandInController>(villagers_[5], kDataController);
    EXPECT_EQ(controller.index, 5);
    EXPECT_EQ(controller.home, igloos_[5].Get());
    EXPECT_FALSE(controller.isMale);
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        const Attraction a = controller.attraction[i];
        // Towards itself the three values are 1. Towards slot 4 they are 0.8, 0.8 and 0.2, and
        // towards a slot without a villager, such as 0, they are 0.75, 0.5 and 0.
        const float visual = i == 5 ? 1.0f : (i == 4 ? 0.8f : 0.75f);
        const float emotional = i == 5 ? 1.0f : (i == 4 ? 0.8f : 0.5f);
        const float familiarity = i == 5 ? 1.0f : (i == 4 ? 0.2f : 0.0f);
        EXPECT_FLOAT_EQ(a.visual, visual);
        EXPECT_FLOAT_EQ(a.emotional, emotional);
        EXPECT_FLOAT_EQ(controller.familiarity[i], familiarity);
    }
}

TEST_F(NewVillageTest, SlotsOutsideTheTablesAreRefusedAndNoStateIsLeftThatWasNeverEntered)
{
    for (int slot : {-1, 8, 1000})
    {
        LogCapture log;
        ObjectHandle igloo = Make(kTypeIgloo);
        ObjectHandle villager;
        // A slot that is refused must leave no traces: the villager handle stays empty and no
        // piece of furniture has been put on the floor.
        CreateNewVillageObjects(villager, igloo, slot, QF::String("Zulu"), true, 0.5f, nullptr);
        EXPECT_FALSE(villager) << slot;
        EXPECT_TRUE(Warned(log, "villager slots run from 0 to 7")) << slot;
        EXPECT_TRUE(Part<StandInGrid>(igloo, kDataMovementGrid).GetObjects().IsEmpty()) << slot;
    }
    // Whatever names the slot, the manager's eight slots are not written past.
    for (int slot : {-1, 8})
    {
        LogCapture log;
        // The manager checks the slot by itself and doesn't rely on its callers. Slot 8 is the
        // first one past its eight.
        objects_->SetVillager(slot, villagers_[4]);
        EXPECT_TRUE(Warned(log, "villager slots run from 0 to 7")) << slot;
    }
    // After the refused calls only the two villagers from SetUp may be there.
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(bool(objects_->GetVillager(slot)), slot == 4 || slot == 5) << slot;

    // A fresh controller is in no state: it is switched to standing without leaving one.
    struct Case
    {
        int state;
        std::vector<int> exited;
    };
    // Only a state that was really entered is left: sleeping is exited once, while none and
    // standing exit nothing. All three end up standing.
    const Case cases[] = {{kStateNone, {}}, {kStateStanding, {}}, {kStateSleeping, {kStateSleeping}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.state);
        StandInController controller;
        controller.stateIndex = c.state;
        controller.SetUpNewVillager(2, nullptr, true);
        EXPECT_EQ(controller.stateIndex, kStateStanding);
        EXPECT_EQ(controller.exitedStates, c.exited);
    }
}

TEST_F(NewVillageTest, QueriesMeasureAcrossIgloosAndKnowWhoMayTakeWhat)
{
    Object* alpha = villagers_[4].Get();
    Object* bravo = villagers_[5].Get();
    // Villagers in different igloos count at their igloos' places (30 apart).
    EXPECT_FLOAT_EQ(ObjectDistanceSquared(alpha, bravo), 900.0f);
    EXPECT_FALSE(InSameIgloo(alpha, bravo));
    EXPECT_TRUE(InSameIgloo(alpha, Description(4).bed));

    // Touching boxes are within range 0, boxes a hair apart are not.
    const BoundingBox unit = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    EXPECT_TRUE(BoxesWithinRange({0.0f, 0.0f, 0.0f}, unit, {1.0f, 0.0f, 0.0f}, unit, 0.0f));
    EXPECT_FALSE(BoxesWithinRange({0.0f, 0.0f, 0.0f}, unit, {1.01f, 0.0f, 0.0f}, unit, 0.0f));
    // The range is measured between the nearest sides and not the centres: unit boxes placed 4 and
    // 5 apart leave gaps of 3 and 4, and so a distance of exactly 5, which still counts as within.
    EXPECT_TRUE(BoxesWithinRange({0.0f, 0.0f, 0.0f}, unit, {4.0f, 5.0f, 0.0f}, unit, 5.0f));

    // Alone in the igloo: no company; a second villager entering gives both company.
    EXPECT_FALSE(HasIglooCompany(alpha));
    // The query goes by this counter, so raising it by hand stands for a second villager without
    // making one.
    ++Description(4).occupants;
    EXPECT_TRUE(HasIglooCompany(alpha));
    // Stands on the village's ground, so it has no igloo in which to have company.
    const ObjectHandle outside = MakeVillager("Charlie", 2, village_);
    EXPECT_FALSE(HasIglooCompany(outside.Get()));

    // An item on another villager's shelf may not be taken; on one's own it may.
    Object* shelfItem = Part<Inventory>(ObjectHandle(Description(5).shelf), kDataFurnitureInventory)
                            .GetContents()
                            .begin()
                            ->Get();
    EXPECT_FALSE(MayTakeItem(alpha, shelfItem));
    EXPECT_TRUE(MayTakeItem(bravo, shelfItem));
    // A new fish lies in no container, so it belongs to nobody and anyone may take it. Once it is
    // in Bravo's hands, Alpha may not.
    const ObjectHandle loose = CreateFish(1);
    EXPECT_TRUE(MayTakeItem(alpha, loose.Get()));
    Part<Inventory>(villagers_[5], kDataVillagerInventory).AddItem(loose, {}, {});
    EXPECT_FALSE(MayTakeItem(alpha, loose.Get()));

    // The bed is reached at its side, the shelf's items at the shelf.
    EXPECT_TRUE(IsNearObject(alpha, Description(4).bed, 1.5f));
    EXPECT_FALSE(IsNearObject(alpha, Description(4).bed, 0.3f));
    Object* ownItem = Part<Inventory>(ObjectHandle(Description(4).shelf), kDataFurnitureInventory)
                          .GetContents()
                          .begin()
                          ->Get();
    EXPECT_TRUE(IsNearObject(alpha, ownItem, 3.0f));
    // The range of 100 is larger than the distance between the igloos, so it is the other igloo
    // that makes the answer false.
    EXPECT_FALSE(IsNearObject(alpha, shelfItem, 100.0f));

    EXPECT_FALSE(IsSameGender(alpha, bravo));
    EXPECT_TRUE(IsSameGender(alpha, alpha));
    EXPECT_FALSE(IsContainerEmpty(Description(4).shelf));
    // The smallest shelf has room for three, which is what a new village puts on it.
    EXPECT_TRUE(IsContainerFull(Description(4).shelf));
    EXPECT_TRUE(IsContainerEmpty(Description(4).bed));
    EXPECT_FALSE(IsContainerFull(Description(4).bed));
    // The exit is answered as full, so a caller looking for room passes it by.
    EXPECT_TRUE(IsContainerFull(Description(4).exit));

    auto& controller = Part<StandInController>(villagers_[4], kDataController);
    // The numbers 0 to 6 count as being busy; 7 and the value for no performance do not.
    for (int perform : {0, 3, 6, 7, int(kPerformNone)})
    {
        controller.perform = perform;
        EXPECT_EQ(IsBusyPerforming(alpha), perform <= 6) << perform;
    }
}

TEST_F(NewVillageTest, QueuedRewardsArePutInTogetherInOrderAndKeepWhatTheOldPiecesHeld)
{
    IglooDescription& description = Description(4);
    const ObjectHandle& alpha = villagers_[4];
    auto& needs = Part<EnergySystem>(alpha, kDataEnergySystem);
    needs.energy.body = 0.5f;
    // Alpha sleeps in the old bed.
    auto& floor = Part<GridLink>(igloos_[4], kDataMovementGrid);
    // Taken off the floor first, so that Alpha isn't listed both on the grid and in the bed.
    floor.RemoveObject(alpha);
    Part<Inventory>(ObjectHandle(description.bed), kDataFurnitureInventory)
        .AddItem(alpha, {}, {0.1f, 0.2f, 0.3f});
    // Alpha is on screen: each reward sparkles, in render space (x, height, ground y).
    auto& controller = Part<StandInController>(alpha, kDataController);
    controller.sparkleDrawn = true;
    // Takes a point in game space and swaps its last two parts for the comparison. The ASSERT
    // inside leaves only this lambda, not the test, which is why the number of sparkles is also
    // asserted outside.
    const auto sparkledAt = [&controller](std::size_t i, Vector3 p)
    {
        ASSERT_GT(controller.sparkles.size(), i);
        EXPECT_NEAR(controller.sparkles[i].x, p.x, 1e-5f) << i;
        EXPECT_NEAR(controller.sparkles[i].y, p.z, 1e-5f) << i;
        EXPECT_NEAR(controller.sparkles[i].z, p.y, 1e-5f) << i;
    };

    {
        // Reward logging is on only inside this block; the cases at the end depend on it being off
        // again.
        StandInGame logging;
        logging.rewardLogging = true;
        LogCapture log;
        // Both wait in the queue until the igloo's next update, and one update works through them
        // in the order they were queued.
        description.QueueReward(kRewardBed, 4);
        description.QueueReward(kRewardSuit, 2);
        NextStep(igloos_[4]);
        EXPECT_EQ(ObjectLines(log), (std::vector<std::string>{"Alpha receved a level 4 bed.",
                                                              "Alpha receved a level 2 suit."}));
    }
    EXPECT_TRUE(description.pendingRewards.empty());
    // The description now points at the new bed. Alpha has been moved into it and keeps the
    // position it had in the old one.
    EXPECT_EQ(NameOf(description.bed), "Satin Bed");
    EXPECT_EQ(alpha->container, description.bed);
    EXPECT_FLOAT_EQ(alpha->position.z, 0.3f);
    // Half the old maximum 1.0 is half the new 1.8.
    EXPECT_FLOAT_EQ(needs.energy.body, 0.9f);
    EXPECT_EQ(Part<Clothing>(alpha, kDataClothing).GetLevel(), 2);
    // The old bed is gone from the floor, not left standing beside the new one.
    EXPECT_EQ(CountOnFloor(igloos_[4], kTypeBedding), 1);
    // Beside the new bed, then on the sleeper: its place in the bed plus the bed's.
    ASSERT_EQ(controller.sparkles.size(), 2u);
    // The bed stands at x = 1.0, y = 3.565, so its sparkle appears 0.5 further along x and 1.0
    // back along y.
    sparkledAt(0, {1.5f, 3.565f - 1.0f, 0.0f});
    sparkledAt(1, {1.1f, 3.765f, 0.3f});

    // A bigger shelf shows the items in the old order; a smaller one puts what does not fit
    // on the floor.
    description.QueueReward(kRewardShelf, 4);
    NextStep(igloos_[4]);
    ASSERT_EQ(NameOf(description.shelf), "Huge Shelf");
    EXPECT_EQ(NamesHeld(description.shelf),
              (std::vector<std::string>{"Pine Wood (good)", "Bass (good)", "Salty Snow (good)"}));
    // The fourth item goes on last. The huge shelf has room for seven, but the tiny one that
    // follows takes three, so this wood is the item that ends up on the floor.
    Part<Inventory>(ObjectHandle(description.shelf), kDataFurnitureInventory)
        .AddItem(CreateWood(0), {}, {5, 5, 5});
    description.QueueReward(kRewardShelf, 0);
    NextStep(igloos_[4]);
    EXPECT_EQ(Part<Inventory>(ObjectHandle(description.shelf), kDataFurnitureInventory).GetCount(), 3u);
    EXPECT_EQ(CountOnFloor(igloos_[4], kTypeWood), 1);

    description.QueueReward(kRewardFireplace, 3);
    NextStep(igloos_[4]);
    EXPECT_EQ(NameOf(description.fireplace), "Brick Fireplace");
    // One for each reward so far: the bed, the suit, the two shelves and the fireplace. The checks
    // below pick the first shelf at index 2 and the fireplace at index 4.
    ASSERT_EQ(controller.sparkles.size(), 5u);
    sparkledAt(2, {3.5f, 7.13f - 0.4f, 0.0f});
    sparkledAt(4, {7.13f - 1.0f - 0.5f, 3.565f - 0.7f, 0.0f});
    // Off screen, rewards go in without a sparkle.
    controller.sparkleDrawn = false;

    // With the switch off a valid reward says nothing; a wrong type or level always does and
    // changes nothing.
    struct Case
    {
        int type, level;
        const char* logged; // null: nothing
    };
    const Case cases[] = {
        {kRewardSuit, 1, nullptr},
        {7, 1, "Alpha's Igloo receved an INVALID reward type."},
        {-1, 1, "Alpha's Igloo receved an INVALID reward type."},
        {kRewardBed, 5, "Alpha's Igloo receved an INVALID reward level 5."},
        {kRewardShelf, -1, "Alpha's Igloo receved an INVALID reward level -1."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type * 10 + c.level);
        LogCapture log;
        // Remembered before the step, because a replaced bed would be a different object even if
        // it had the same name.
        Object* bed = description.bed;
        description.QueueReward(c.type, c.level);
        NextStep(igloos_[4]);
        // A refused reward is reported under the igloo's name, while an accepted one was logged
        // under the villager's.
        EXPECT_EQ(ObjectLines(log),
                  c.logged ? std::vector<std::string>{c.logged} : std::vector<std::string>{});
        EXPECT_EQ(description.bed, bed);
    }
    // The valid suit reward took effect although it is lower than the level 2 worn before: a
    // reward sets the level and doesn't keep the better one.
    EXPECT_EQ(Part<Clothing>(alpha, kDataClothing).GetLevel(), 1);
    // Still the five from before: neither the suit put on off screen nor the refused rewards added
    // one.
    EXPECT_EQ(controller.sparkles.size(), 5u);
}

} // namespace
} // namespace objtest
