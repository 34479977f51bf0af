/*
 * Exercises the inventory held by furniture and villagers: adding and removing, nested mass,
 * capacity, updating, drawing, and saving and loading. The fixture swaps the decay and exterior
 * model parts for probes that write to one shared trace, so a test can read back which items the
 * inventory updated and where it drew them. The probes are registered before a test makes its
 * objects, and the trace is emptied at each set-up. Tests reach an inventory through its holder,
 * act on it, then check the trace, the item's container link and placement, or the saved bytes.
 */
#include "Game/Objects/RecordIO.h"
#include "ObjectsTestSupport.h"
#include "StandInObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using namespace VQ::OBJ;
using objtest::Part;

// Stands in for an item's decay (updated) and its model (drawn): the update runs a script, the
// draw records the pose it was handed.
struct Trace
{
    std::vector<std::string> updates;
    std::vector<Vector3> drawnAt;
};
// Global because the factory builds the probes and gives them no route to the running test.
Trace g_trace;

class ScriptedItem : public StandInComponent
{
public:
    void Update(float) override
    {
        // Recorded before the script runs, so an item that removes itself still appears in the
        // frame in which it acted. No member is touched after the script, which may let go of the
        // last outside handle to this item.
        g_trace.updates.push_back(name);
        if (script)
            script();
    }
    std::string name;
    std::function<void()> script;
};

class DrawProbe : public StandInComponent
{
public:
    void Draw(float, const Vector3& parentPosition, const Quaternion&) override
    {
        g_trace.drawnAt.push_back(parentPosition);
    }
};

// Matches the creator signature; the owner passed in is ignored because neither probe needs it.
template <typename T> Data* Create(Object*)
{
    return new T();
}

void ExpectAt(const Vector3& v, float x, float y, float z)
{
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
}

class InventoryTest : public objtest::StandInObjectsTest
{
protected:
    // The base set-up comes first and the probe creators follow it, before any object is made, so
    // that later items are built with the probes. The igloo needs the village to exist.
    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        SetDataKindCreator(kDataDecay, &Create<ScriptedItem>);
        SetDataKindCreator(kDataExteriorModel, &Create<DrawProbe>);
        g_trace = {};
        village_ = MakeVillage();
        igloo_ = MakeIgloo(village_);
    }

    // The item type must carry a decay part, since that is where the name is stored.
    ObjectHandle Named(int type, const char* name, float mass = 1.0f)
    {
        ObjectHandle item = MakeItem(type, mass);
        Part<ScriptedItem>(item, kDataDecay).name = name;
        return item;
    }

    ObjectHandle Shelf(int capacity)
    {
        ObjectHandle shelf = Make(kTypeItemShelf);
        Part<Inventory>(shelf, kDataFurnitureInventory).SetCapacity(capacity);
        return shelf;
    }

    // Villagers and furniture keep their inventory under different data kinds, so the kind follows
    // from the holder's type. Anything that isn't a villager is taken to be furniture.
    static Inventory& Held(const ObjectHandle& holder)
    {
        const int kind = holder->GetType() == kTypeVondri ? kDataVillagerInventory : kDataFurnitureInventory;
        return Part<Inventory>(holder, kind);
    }

    std::string SaveRecord(Inventory& inventory)
    {
        // The inner block ends the file object's life before the bytes are read back, so the read
        // doesn't run while the writer is still open.
        const std::string path = objtest::TempFile("inventory.rec");
        {
            auto file = objtest::OpenFile(path, "wb");
            EXPECT_TRUE(inventory.Save(*file));
        }
        return objtest::ReadBytes(path);
    }

    bool LoadRecord(Inventory& inventory, const std::string& bytes)
    {
        const std::string path = objtest::TempFile("inventory_in.rec");
        objtest::WriteBytes(path, bytes);
        auto file = objtest::OpenFile(path, "rb");
        return inventory.Load(*file);
    }

    ObjectHandle village_;
    ObjectHandle igloo_;
};

TEST_F(InventoryTest, EmptyContainerHoldsNothing)
{
    const ObjectHandle holder = Shelf(5);
    Inventory& shelf = Held(holder);
    EXPECT_FALSE(shelf.FindItemOfType(kTypeFish));
    EXPECT_EQ(shelf.CountItemsOfType(kTypeFish), 0);
    EXPECT_EQ(shelf.GetTotalMass(), 0.0f);
    EXPECT_EQ(shelf.GetCapacity(), 5);
}

TEST_F(InventoryTest, TotalMassReachesIntoNestedHolders)
{
    const ObjectHandle bed = Make(kTypeBedding);
    const ObjectHandle sleeper = MakeVillager("Alpha", 0);
    const ObjectHandle fish = MakeItem(kTypeFish, 1.5f);
    Held(sleeper).AddItem(fish, {}, {});
    Held(bed).AddItem(sleeper, {}, {});
    // The fish's 1.5 counts although it is two levels down: bed, sleeper, fish. The other 20 comes
    // from the sleeper.
    EXPECT_EQ(Held(bed).GetTotalMass(), 21.5f);
    EXPECT_TRUE(sleeper->container == bed.Get());
    EXPECT_TRUE(fish->container == sleeper.Get());

    const ObjectHandle shelf = Shelf(5);
    const ObjectHandle first = MakeItem(kTypeFish, 1.0f);
    const ObjectHandle wood = MakeItem(kTypeWood, 3.0f);
    const ObjectHandle second = MakeItem(kTypeFish, 2.0f);
    for (const ObjectHandle& item : {first, wood, second})
        Held(shelf).AddItem(item, {}, {});
    EXPECT_EQ(Held(shelf).GetTotalMass(), 6.0f);
    EXPECT_EQ(Held(shelf).CountItemsOfType(kTypeFish), 2);
    // Two fish are held, and the search gives the one added first.
    EXPECT_TRUE(Held(shelf).FindItemOfType(kTypeFish) == first);
    EXPECT_TRUE(Held(shelf).FindItemOfType(kTypeWood) == wood);
}

TEST_F(InventoryTest, AddingPlacesAndSettlesTheBodyRemovingLetsGo)
{
    const ObjectHandle shelf = Shelf(5);
    const ObjectHandle active = MakeItem(kTypeFish);
    const ObjectHandle resting = MakeItem(kTypeFish);
    auto& activeBody = Part<StandInPhysics>(active, kDataPhysics);
    auto& restingBody = Part<StandInPhysics>(resting, kDataPhysics);
    // An inactive body must not be reset when it is shelved, though its start position still has
    // to follow the new placement. The active body beside it shows the other path: one reset and
    // its velocity cleared.
    restingBody.active = false;
    activeBody.velocity = {1.0f, 1.0f, 1.0f};
    // A turn of 45 degrees about z: the sine and cosine of 22.5 degrees.
    const Quaternion turned{0.0f, 0.0f, 0.38268343f, 0.9238795f};
    Held(shelf).AddItem(active, turned, {0.6f, 0.0f, 1.0f});
    Held(shelf).AddItem(resting, {}, {-0.6f, 0.0f, 1.0f});
    EXPECT_EQ(activeBody.resets, 1);
    ExpectAt(activeBody.velocity, 0.0f, 0.0f, 0.0f);
    ExpectAt(activeBody.startPosition, 0.6f, 0.0f, 1.0f);
    EXPECT_EQ(restingBody.resets, 0);
    ExpectAt(restingBody.startPosition, -0.6f, 0.0f, 1.0f);
    EXPECT_EQ(active->orientation.z, turned.z);

    // A second entry of the same item goes with the first.
    Held(shelf).AddItem(active, turned, {0.6f, 0.0f, 1.0f});
    // Adding doesn't reject a duplicate: two entries for one item and one for the other make
    // three. Removal then takes both matching entries and leaves one.
    EXPECT_EQ(Held(shelf).GetCount(), 3u);
    Held(shelf).RemoveItem(active);
    EXPECT_EQ(Held(shelf).GetCount(), 1u);
    EXPECT_EQ(active->container, nullptr);
    // Removal clears the container link but leaves the position the item had on the shelf.
    ExpectAt(active->position, 0.6f, 0.0f, 1.0f);

    // An item that has moved on to another holder keeps that holder's link.
    const ObjectHandle villager = MakeVillager("Alpha", 0);
    // Adding to the villager doesn't take the item off the shelf, so for a moment both list it
    // while its link names the villager. The shelf may clear the link only if it still points to
    // the shelf.
    Held(villager).AddItem(resting, {}, {});
    Held(shelf).RemoveItem(resting);
    EXPECT_TRUE(resting->container == villager.Get());
}

TEST_F(InventoryTest, UpdateSurvivesItemsLeavingDuringIt)
{
    struct Case
    {
        const char* label;
        int actor; // whose update acts: 0 = A .. 3 = D
        std::function<void(Inventory&, std::vector<ObjectHandle>&)> act;
        // The names updated in the frame in which the actor acts, in order. Items removed before
        // their turn are missing; those already updated stay.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"A drops the next one",
         0,
         [](Inventory& shelf, std::vector<ObjectHandle>& items) { shelf.RemoveItem(items[1]); },
         {"A", "C", "D"}},
        {"A eats the next one, its last handle going",
         0,
         [](Inventory& shelf, std::vector<ObjectHandle>& items)
         {
             // The local handle outlasts the reset of the test's own, so the item can still be
             // passed to the removal. It goes when the lambda returns, in the middle of the
             // inventory's update.
             const ObjectHandle eaten = items[1];
             items[1].Reset();
             shelf.RemoveItem(eaten);
         },
         {"A", "C", "D"}},
        {"B leaves itself",
         1,
         [](Inventory& shelf, std::vector<ObjectHandle>& items) { shelf.RemoveItem(items[1]); },
         {"A", "B", "C", "D"}},
        {"B destroys itself",
         1,
         [](Inventory& shelf, std::vector<ObjectHandle>& items)
         {
             // The running script is stored inside the item being let go, and it still sets its
             // flag after this returns. The update therefore has to keep the item alive until the
             // item's own update ends.
             const ObjectHandle self = items[1];
             items[1].Reset();
             shelf.RemoveItem(self);
         },
         {"A", "B", "C", "D"}},
        {"C drops an earlier one",
         2,
         [](Inventory& shelf, std::vector<ObjectHandle>& items) { shelf.RemoveItem(items[0]); },
         {"A", "B", "C", "D"}},
        {"C drops the rest",
         2,
         [](Inventory& shelf, std::vector<ObjectHandle>& items)
         {
             // D is removed before its turn and is never updated. C has already been recorded, so
             // removing itself last doesn't take it off the list.
             shelf.RemoveItem(items[3]);
             shelf.RemoveItem(items[2]);
         },
         {"A", "B", "C"}},
        {"D leaves and comes back",
         3,
         [](Inventory& shelf, std::vector<ObjectHandle>& items)
         {
             // The handle in the list keeps D alive between the two calls. D is expected once: the
             // entry added during the frame must not earn it a second update.
             shelf.RemoveItem(items[3]);
             shelf.AddItem(items[3], {}, {});
         },
         {"A", "B", "C", "D"}},
    };
    int frame = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ObjectHandle shelf = Shelf(7);
        std::vector<ObjectHandle> items;
        for (const char* name : {"A", "B", "C", "D"})
        {
            items.push_back(Named(kTypeFish, name));
            Held(shelf).AddItem(items.back(), {}, {});
        }
        Inventory& inventory = Held(shelf);
        bool done = false;
        // The script runs again in the second frame, so the flag limits the act to the first.
        // Everything is captured by reference and has to outlive both updates.
        Part<ScriptedItem>(items[c.actor], kDataDecay).script = [&]
        {
            if (!done)
                c.act(inventory, items);
            done = true;
        };
        g_trace.updates.clear();
        // Each update gets a frame number of its own, so none is mistaken for a repeat of an
        // earlier frame.
        SetLogicFrame(std::uint32_t(++frame));
        inventory.Update(1.0f);
        EXPECT_EQ(g_trace.updates, c.expected);

        // The next frame sees exactly what is still held, once each.
        g_trace.updates.clear();
        SetLogicFrame(std::uint32_t(++frame));
        inventory.Update(1.0f);
        // The expected names come from the inventory's contents, so this holds for each case
        // whatever its act removed. After A drops B, for example, it is A, C, D.
        std::vector<std::string> held;
        for (const ObjectHandle& item : inventory.GetContents())
            held.push_back(Part<ScriptedItem>(item, kDataDecay).name);
        EXPECT_EQ(g_trace.updates, held);
    }
}

TEST_F(InventoryTest, ItemsOutliveTheirHolderWhereItStood)
{
    ObjectHandle shelf = Shelf(3);
    Part<GridLink>(igloo_, kDataMovementGrid)
        .PlaceObject(shelf, {3.5f, 6.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});
    const ObjectHandle fish = MakeItem(kTypeFish);
    Held(shelf).AddItem(fish, {}, {0.6f, 0.0f, 1.0f});
    // The floor has to let go of the shelf first, or the reset below would not release the last
    // handle.
    Part<GridLink>(igloo_, kDataMovementGrid).RemoveObject(shelf);
    // Kept only to compare addresses; it must not be dereferenced once the shelf is gone.
    Object* gone = shelf.Get();
    shelf.Reset(); // the shelf's last handle

    EXPECT_NE(fish->container, gone);
    EXPECT_EQ(fish->container, nullptr);
    // The offset (0.6, 0, 1) becomes (-0.6, 0, 1) under the half turn, and adding the shelf's
    // (3.5, 6, 0) gives (2.9, 6, 1).
    ExpectAt(fish->position, 2.9f, 6.0f, 1.0f); // turned half round about z
    EXPECT_NEAR(fish->orientation.z, 1.0f, 1e-6f);
    ExpectAt(Part<StandInPhysics>(fish, kDataPhysics).startPosition, 2.9f, 6.0f, 1.0f);
}

TEST_F(InventoryTest, SmallerCapacityPutsTheSurplusDownBesideTheHolder)
{
    const ObjectHandle shelf = Shelf(5);
    Part<GridLink>(igloo_, kDataMovementGrid).PlaceObject(shelf, {3.5f, 6.0f, 0.0f}, {});
    shelf->bounds = {{-1.0f, -0.4f, 0.0f}, {1.0f, 0.4f, 3.0f}};
    std::vector<ObjectHandle> items;
    for (const char* name : {"A", "B", "C", "D", "E"})
    {
        items.push_back(Named(kTypeFish, name));
        Held(shelf).AddItem(items.back(), {}, {});
    }
    // Copied before the list is cleared, so the test keeps handles to A, B and C only. D and E
    // then live on through the floor alone.
    const std::vector<ObjectHandle> kept(items.begin(), items.begin() + 3);
    Held(shelf).SetCapacity(3);
    items.clear();

    EXPECT_EQ(Held(shelf).GetCapacity(), 3);
    std::vector<ObjectHandle> held(Held(shelf).GetContents().begin(), Held(shelf).GetContents().end());
    EXPECT_TRUE(held == kept);
    const auto& floor = Part<StandInGrid>(igloo_, kDataMovementGrid).GetObjects();
    std::vector<Object*> dropped;
    // The shelf stands on the same floor, so the list is narrowed to fish.
    for (const ObjectHandle& object : floor)
        if (object->GetType() == kTypeFish)
            dropped.push_back(object.Get());
    ASSERT_EQ(dropped.size(), 2u);
    EXPECT_EQ(Part<ScriptedItem>(ObjectHandle(dropped[0]), kDataDecay).name, "D");
    EXPECT_EQ(Part<ScriptedItem>(ObjectHandle(dropped[1]), kDataDecay).name, "E");
    EXPECT_TRUE(dropped[0]->container == igloo_.Get());
    // The last entries added are the ones put down, in their order: D at x 2.9 and E 0.6 further
    // along, both one unit in front of the shelf's y of 6.
    ExpectAt(dropped[0]->position, 2.9f, 5.0f, 0.0f); // in front of the shelf, side by side
    ExpectAt(dropped[1]->position, 3.5f, 5.0f, 0.0f);

    // A holder standing on no floor keeps what it has.
    const ObjectHandle loose = Shelf(5);
    for (int i = 0; i < 3; ++i)
        Held(loose).AddItem(MakeItem(kTypeFish), {}, {});
    Held(loose).SetCapacity(1);
    // With nowhere to put the surplus, all three items stay although the capacity asked for is 1.
    EXPECT_EQ(Held(loose).GetCount(), 3u);
}

TEST_F(InventoryTest, HandsShowWhatTheyHoldOnlyWhileStandingWithACarryAnimation)
{
    // State and animation are both needed: the standing rows vary the animation, and the last two
    // rows pair a carrying animation with other states.
    struct Case
    {
        int state;
        int animation;
        bool shown;
    };
    const Case cases[] = {
        {kStateStanding, kAnimIdleCarrying, true},
        {kStateStanding, kAnimWalkCarrying, true},
        {kStateStanding, kAnimPutDown, true},
        {kStateStanding, kAnimEatOrDrink, true},
        {kStateStanding, kAnimPickUp, true},
        {kStateStanding, 8, false},
        {kStateStanding, 11, false},
        {kStateSitting, kAnimIdleCarrying, false},
        {kStateSleeping, kAnimIdleCarrying, false},
    };
    const ObjectHandle villager = MakeVillager("Alpha", 0);
    Held(villager).AddItem(MakeItem(kTypeFish), {}, {});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.state << " " << c.animation);
        Part<StandInController>(villager, kDataController).stateIndex = c.state;
        Part<StandInBodyModel>(villager, kDataBodyModel).playing = c.animation;
        g_trace.drawnAt.clear();
        Held(villager).Draw(0.0f, {}, {});
        EXPECT_EQ(g_trace.drawnAt.size(), c.shown ? 1u : 0u);
    }

    // A shelf has no such gate.
    const ObjectHandle shelf = Shelf(3);
    Held(shelf).AddItem(MakeItem(kTypeFish), {}, {});
    g_trace.drawnAt.clear();
    Held(shelf).Draw(0.0f, {}, {});
    EXPECT_EQ(g_trace.drawnAt.size(), 1u);
}

TEST_F(InventoryTest, CarriedItemsAreDrawnAtTheHandsOfTheInterpolatedHolder)
{
    const ObjectHandle villager = MakeVillager("Alpha", 0);
    villager->position = {2.0f, 0.0f, 0.0f};
    Part<StandInPhysics>(villager, kDataPhysics).startPosition = {1.0f, 0.0f, 0.0f};
    auto& body = Part<StandInBodyModel>(villager, kDataBodyModel);
    // The fourth column of a hand matrix is its translation. The left hand is at (0, 0, 1) and the
    // right at (0.5, 0, 2), so their midpoint is (0.25, 0, 1.5).
    body.leftHand.m[2][3] = 1.0f;
    body.rightHand.m[2][3] = 2.0f;
    body.rightHand.m[0][3] = 0.5f;
    Held(villager).AddItem(MakeItem(kTypeFish), {}, {});

    // Half a step after the last one: 1/60 s of real time is 3.2 game seconds at 192x.
    objects_->SetVillageTimeScale(192.0f);
    Held(villager).Draw(3.2f, {}, {});
    // Paused: the holder stands where it is.
    objects_->SetVillageTimeScale(0.0f);
    Held(villager).Draw(0.0f, {}, {});
    // Turned a quarter about z, the hands' midpoint turns with it.
    villager->orientation = {0.0f, 0.0f, 0.70710677f, 0.70710677f};
    Held(villager).Draw(0.0f, {}, {});

    ASSERT_EQ(g_trace.drawnAt.size(), 3u);
    // Halfway between the start at x 1 and the position at x 2 is 1.5, and the hands add 0.25.
    // Paused, the full x of 2 is used, giving 2.25. The quarter turn moves the 0.25 from x to y.
    ExpectAt(g_trace.drawnAt[0], 1.75f, 0.0f, 1.5f);
    ExpectAt(g_trace.drawnAt[1], 2.25f, 0.0f, 1.5f);
    ExpectAt(g_trace.drawnAt[2], 2.0f, 0.25f, 1.5f);
}

TEST_F(InventoryTest, RecordCountsEverythingButVillagers)
{
    const ObjectHandle bed = Make(kTypeBedding);
    Held(bed).SetCapacity(1);
    Held(bed).AddItem(MakeVillager("Alpha", 0), {}, {});
    // The record starts with the capacity, then the number of entries. The villager is left out of
    // the count as well as the entries, or a reader would look for an entry that isn't there.
    EXPECT_EQ(SaveRecord(Held(bed)), objtest::U32Bytes(1) + objtest::U32Bytes(0));

    const ObjectHandle shelf = Shelf(5);
    const ObjectHandle first = MakeItem(kTypeFish);
    *first->GetDataAs<float>(kDataFishQuality) = 0.75f;
    *first->GetDataAs<QF::String>(kDataName) = "Bass (good)";
    Held(shelf).AddItem(first, {}, {-0.6f, 0.0f, 1.0f});
    Held(shelf).AddItem(MakeItem(kTypeFish), {0.0f, 0.0f, 0.38268343f, 0.9238795f}, {0.0f, 0.0f, 1.0f});
    const std::string record = SaveRecord(Held(shelf));
    EXPECT_EQ(record.substr(0, 12),
              objtest::U32Bytes(5) + objtest::U32Bytes(2) + objtest::U32Bytes(kTypeFish));

    // Starts at capacity 0, so the 5 checked below can only come from the record.
    const ObjectHandle copy = Shelf(0);
    ASSERT_TRUE(LoadRecord(Held(copy), record));
    EXPECT_EQ(Held(copy).GetCapacity(), 5);
    ASSERT_EQ(Held(copy).GetCount(), 2u);
    const ObjectHandle loaded = *Held(copy).GetContents().begin();
    EXPECT_TRUE(loaded->container == copy.Get());
    ExpectAt(loaded->position, -0.6f, 0.0f, 1.0f);
    EXPECT_EQ(*loaded->GetDataAs<float>(kDataFishQuality), 0.75f);
    EXPECT_STREQ(loaded->GetDataAs<QF::String>(kDataName)->CStr(), "Bass (good)");
    // Saving the copy must give the same bytes, which also covers the second fish and its rotation
    // without checking each field.
    EXPECT_EQ(SaveRecord(Held(copy)), record);
}

TEST_F(InventoryTest, LoadRefusesRecordsThatDoNotFit)
{
    // Shelves on shelves: each one's record holds the next.
    const auto nested = [this](int depth)
    {
        // The outermost shelf counts as the first level, so the loop adds one fewer than the
        // depth. Each inner shelf is kept alive by the inventory it was added to.
        ObjectHandle outer = Shelf(1);
        ObjectHandle inner = outer;
        for (int i = 1; i < depth; ++i)
        {
            const ObjectHandle next = Shelf(1);
            Held(inner).AddItem(next, {}, {});
            inner = next;
        }
        return SaveRecord(Held(outer));
    };
    // Capacity 1, one entry, and that entry's type, with nothing after it.
    const std::string fish = objtest::U32Bytes(1) + objtest::U32Bytes(1) + objtest::U32Bytes(kTypeFish);
    struct Case
    {
        const char* label;
        std::string bytes;
        const char* line;
    };
    // The type 0xFFFFFFF0 would be -16 as a signed number, yet the message gives -1, so types out
    // of range are not reported by their raw value. The count of a million has no entries behind
    // it and must end as a short record.
    const Case cases[] = {
        {"negative capacity", objtest::U32Bytes(0xFFFFFFFFu) + objtest::U32Bytes(0),
         "An inventory record holds the negative capacity -1."},
        {"unknown type", objtest::U32Bytes(1) + objtest::U32Bytes(1) + objtest::U32Bytes(99),
         "Cannot build an object of unknown type 99."},
        {"huge type", objtest::U32Bytes(1) + objtest::U32Bytes(1) + objtest::U32Bytes(0xFFFFFFF0u),
         "Cannot build an object of unknown type -1."},
        {"count beyond the entries", objtest::U32Bytes(1) + objtest::U32Bytes(1000000),
         "The record of an inventory ends early."},
        {"entry cut short", fish + objtest::U32Bytes(kTypeFish), "The record of a Fish object ends early."},
        {"nine containers deep", nested(9), "An inventory record nests containers deeper than 8."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        const ObjectHandle shelf = Shelf(0);
        // Capture starts after the shelf is made, so the first line comes from the load. Only that
        // line is compared; outer levels may add more after it.
        objtest::LogCapture log;
        EXPECT_FALSE(LoadRecord(Held(shelf), c.bytes));
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines()[0].text, c.line);
    }
    const ObjectHandle shelf = Shelf(0);
    // Eight levels is the deepest nesting accepted, and nine is refused above. Saving has no such
    // limit, which is how the nine-level record can be made.
    EXPECT_TRUE(LoadRecord(Held(shelf), nested(8)));
}

} // namespace
