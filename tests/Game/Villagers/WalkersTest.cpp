// Villagers of the generated village walking where they were sent, where walkers are apt to
// block each other: two walkers meeting head on at the forest's corner, a walker sent up to a
// villager with a neighbour beside him, a gatherer coming out of a door where another stands,
// two walkers meeting at an igloo's or the forest's edge, no room for one between it and the
// other, and a walker boxed in a pocket outdoors or at the shelf indoors.
#include "Game/Objects/Entrance.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/MovementGrid.h"
#include "MindedVillage.h"
#include "MindsFixture.h"
#include "Support/StandInGame.h"

#include <cmath>
#include <sstream>

namespace minds
{
namespace
{

constexpr float kFrame = 1.0f / 30.0f;
// Four game hours at 384 times: a walk across the whole village takes well under one.
constexpr int kMostFrames = 4 * 3600 * 30 / 384;

class WalkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objects_ = &world_.Objects();
        objects_->SetVillageTimeScale(384.0f);
        grid_ = FindComponent<MovementGrid>(objects_->GetVillage().Get(), kDataMovementGrid);
        ASSERT_NE(grid_, nullptr);
    }

    ObjectHandle Villager(int slot) { return objects_->GetVillager(slot); }
    VondriController& Mind(int slot) { return *ControllerOf(Villager(slot).Get()); }

    // The villager stands outdoors at (x, y), turned to face (dx, dy), its walk forgotten.
    void PlaceOutdoors(int slot, float x, float y, float dx, float dy) { Place(*grid_, slot, x, y, dx, dy); }

    // The same on the given floor, outdoors or in an igloo.
    void Place(MovementGrid& floor, int slot, float x, float y, float dx, float dy)
    {
        const ObjectHandle v = Villager(slot);
        if (auto* from = FindComponent<MovementGrid>(v->container, kDataMovementGrid))
            from->RemoveObject(v);
        const float yaw = std::atan2(dx, -dy); // heading (sin yaw, -cos yaw)
        floor.PlaceObject(v, {x, y, 0.0f}, {0.0f, 0.0f, std::sin(yaw / 2.0f), std::cos(yaw / 2.0f)});
        Mind(slot).SwitchState(kStateStanding);
        Mind(slot).requestQueue.clear();
        Mind(slot).Stop();
    }

    // What a villager standing at the ground point would overlap.
    ObjectHandle ObjectAt(float x, float y)
    {
        return grid_->FindOverlappingObject(*Villager(1).Get(), {x, y, 0.0f});
    }

    struct Errand
    {
        int slot;
        int action;
        ObjectHandle target;
        int reachedAt = -1;   // the frame it first came within the action's reach
        bool dropped = false; // the request left the queue without that
    };

    // Runs the village until every villager has come within reach of its errand's target or
    // given the errand up, or for the bound; the villagers' own minds are held (no game time
    // flows in the tutorial), so the requests are theirs alone.
    void Run(std::vector<Errand>& errands)
    {
        for (Errand& e : errands)
            Mind(e.slot).RequestAction(e.action, e.target);
        for (int frame = 0; frame < kMostFrames; ++frame)
        {
            objects_->Update(kFrame);
            bool all = true;
            for (Errand& e : errands)
            {
                if (e.reachedAt >= 0 || e.dropped)
                    continue;
                if (IsNearObject(Villager(e.slot).Get(), e.target.Get(),
                                 GetActionRow(e.action)->interactionDistance))
                    e.reachedAt = frame;
                else if (Mind(e.slot).requestQueue.empty())
                    e.dropped = true;
                else
                    all = false;
            }
            if (all)
                return;
        }
    }

    std::string Where(const Errand& e)
    {
        std::ostringstream s;
        const Object& v = *Villager(e.slot).Get();
        s << "villager " << e.slot << " stands at " << v.position.x << ", " << v.position.y << " with "
          << Mind(e.slot).requestQueue.size() << " requests, its target at " << e.target->position.x << ", "
          << e.target->position.y;
        return s.str();
    }

    MindedVillage world_{200};
    const StandInGame game_{0};
    ObjectMgr* objects_ = nullptr;
    MovementGrid* grid_ = nullptr;
};

TEST_F(WalkersTest, TwoWalkersMeetingHeadOnAtTheForestsCornerBothGetPast)
{
    const ObjectHandle forest = ObjectAt(87.45f, 33.8f);
    ASSERT_TRUE(forest);
    ASSERT_EQ(forest->GetType(), kTypeForest);
    ASSERT_NE(Mind(7).home, nullptr);
    // One heads east along the forest's south side to gather wood, the other west along it to
    // round the corner on its way home: at the corner each stands in the other's way.
    PlaceOutdoors(0, 78.6f, 27.4f, 1.0f, 0.0f);
    PlaceOutdoors(7, 80.4f, 26.1f, -1.0f, 0.2f);
    std::vector<Errand> errands = {{0, kActionGatherWood, forest},
                                   {7, kActionEnter, ObjectHandle(Mind(7).home)}};
    Run(errands);
    for (const Errand& e : errands)
        EXPECT_GE(e.reachedAt, 0) << Where(e);
}

TEST_F(WalkersTest, AWalkerSentUpToAVillagerWithANeighbourBesideHimComesWithinReachOrGivesUp)
{
    struct Case
    {
        const char* name;
        Vector3 target, neighbour; // where the one to be shoved and his neighbour stand
        bool reaches;
    };
    // The walker comes from beyond the neighbour: the place the path finder makes of the
    // target's own, moved off the target and then off the neighbour, lies beyond him as well.
    const Case cases[] = {
        {"in the open", {50.0f, 40.0f, 0.0f}, {51.0f, 40.0f, 0.0f}, true},
        {"deep in the forest", {87.45f, 33.8f, 0.0f}, {88.45f, 33.8f, 0.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PlaceOutdoors(3, c.target.x, c.target.y, 1.0f, 0.0f);
        PlaceOutdoors(4, c.neighbour.x, c.neighbour.y, -1.0f, 0.0f);
        if (!c.reaches) // among the trees, as a gatherer stands there
            for (int slot : {3, 4})
                FindComponent<PhysicsLink>(Villager(slot).Get(), kDataPhysics)->SetActive(false);
        PlaceOutdoors(2, c.target.x + 5.0f, c.target.y - (c.reaches ? 0.0f : 10.0f), -1.0f, 0.0f);
        world_.Log().TakeEntries();
        std::vector<Errand> errands = {{2, kActionShove, Villager(3)}};
        Run(errands);
        const Errand& e = errands.front();
        EXPECT_EQ(e.reachedAt >= 0, c.reaches) << Where(e);
        EXPECT_EQ(e.dropped, !c.reaches) << Where(e);
        bool told = false;
        for (const test::LoggedLine& line : world_.Log().TakeEntries())
            told =
                told || line.text == "Tried to initiate \"Shove\" but failed due to \"It is out of reach.\"";
        EXPECT_EQ(told, !c.reaches);
    }
}

TEST_F(WalkersTest, AVillagerComingOutOfADoorWhereAnotherStandsAndHeBothWalkOn)
{
    const auto& village =
        *FindComponent<VillageDescription>(objects_->GetVillage().Get(), kDataVillageDescription);
    const ObjectHandle home1(Mind(1).home);
    ASSERT_TRUE(home1);
    ASSERT_EQ(Villager(1)->container, home1.Get());
    struct Case
    {
        const char* name;
        ObjectHandle place; // whose door it is
        int action, perform;
        ObjectHandle target;
        int comingOut, stander;
        int standsFrom; // the frame of the perform the other comes to stand on the door point at
    };
    // Frames at 384 times: the gather's walk out starts about 100 frames in, the igloo exit's 30.
    const Case cases[] = {
        {"the snow mine, before the walk out", village.snowMine, kActionGatherSnow, kPerformIndexGatherSnow,
         village.snowMine, 2, 5, 40},
        {"the snow mine, on the way out", village.snowMine, kActionGatherSnow, kPerformIndexGatherSnow,
         village.snowMine, 4, 7, 110},
        {"the fishing hut, before the walk out", village.fishingHut, kActionGatherFish,
         kPerformIndexGatherFish, village.fishingHut, 3, 6, 40},
        {"an igloo, on the way out", home1, kActionExit, kPerformIndexExitIgloo,
         ObjectHandle(FindComponent<IglooDescription>(home1.Get(), kDataIglooDescription)->exit), 1, 0, 45},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.place);
        ASSERT_TRUE(c.target);
        const Entrance* e = FindEntrance(c.place.Get(), kDataOutsideEntrance);
        ASSERT_NE(e, nullptr);
        const Vector3 door = c.place->position + e->offset;
        if (c.perform != kPerformIndexExitIgloo)
            PlaceOutdoors(c.comingOut, door.x - 2.0f * e->direction.x, door.y - 2.0f * e->direction.y,
                          e->direction.x, e->direction.y);
        Mind(c.comingOut).RequestAction(c.action, c.target);
        int frame = 0;
        for (; frame < kMostFrames && Mind(c.comingOut).currentPerform != c.perform; ++frame)
            objects_->Update(kFrame);
        ASSERT_EQ(Mind(c.comingOut).currentPerform, c.perform);
        for (int k = 0; k < c.standsFrom; ++k, ++frame)
            objects_->Update(kFrame);
        ASSERT_EQ(Mind(c.comingOut).currentPerform, c.perform);
        PlaceOutdoors(c.stander, door.x, door.y, -e->direction.x, -e->direction.y);
        for (; frame < kMostFrames && Mind(c.comingOut).currentPerform == c.perform; ++frame)
            objects_->Update(kFrame);
        ASSERT_NE(Mind(c.comingOut).currentPerform, c.perform);
        // Both head off to igloos away from this door.
        ObjectHandle away[2];
        for (int n = 0; n < 2; ++n)
        {
            const int slot = n == 0 ? c.comingOut : c.stander;
            away[n] =
                ObjectHandle(Mind(slot).home == c.place.Get() ? Mind((slot + 1) % 8).home : Mind(slot).home);
            ASSERT_TRUE(away[n]);
        }
        std::vector<Errand> errands = {{c.comingOut, kActionEnter, away[0]},
                                       {c.stander, kActionEnter, away[1]}};
        Run(errands);
        for (const Errand& r : errands)
            EXPECT_GE(r.reachedAt, 0) << Where(r);
        // Out of the next case's way, whether they got home or not.
        for (const int slot : {c.comingOut, c.stander})
            PlaceOutdoors(slot, 44.0f + 1.5f * float(slot), 40.0f, 1.0f, 0.0f);
    }
}

TEST_F(WalkersTest, TwoWalkersMeetingAtAnIgloosEdgeBothGetPast)
{
    struct Walker
    {
        int slot;
        Vector3 at, facing;
        int action;
        Vector3 place; // a point of the igloo or forest it is on its way to
    };
    struct Case
    {
        const char* name;
        Walker a, b;
    };
    const Case cases[] = {
        {"head on along an igloo's back",
         {3, {65.37f, 78.56f, 0.0f}, {-1.0f, 0.0f, 0.0f}, kActionEnter, {55.70f, 74.99f, 0.0f}},
         {5, {63.11f, 78.25f, 0.0f}, {1.0f, 0.0f, 0.0f}, kActionEnter, {95.14f, 74.18f, 0.0f}}},
        {"one beside the door, the other going round the igloo",
         {0, {79.03f, 51.45f, 0.0f}, {0.0f, -1.0f, 0.0f}, kActionEnter, {75.39f, 55.00f, 0.0f}},
         {2, {77.48f, 50.11f, 0.0f}, {-0.16f, 0.99f, 0.0f}, kActionEnter, {75.82f, 65.00f, 0.0f}}},
        {"one under the forest's corner, the other beside it",
         {0, {78.67f, 28.39f, 0.0f}, {0.68f, -0.73f, 0.0f}, kActionGatherWood, {87.45f, 33.80f, 0.0f}},
         {3, {79.71f, 27.02f, 0.0f}, {1.0f, 0.0f, 0.0f}, kActionEnter, {55.70f, 74.99f, 0.0f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Errand> errands;
        for (const Walker* w : {&c.a, &c.b})
        {
            PlaceOutdoors(w->slot, w->at.x, w->at.y, w->facing.x, w->facing.y);
            const ObjectHandle place = ObjectAt(w->place.x, w->place.y);
            ASSERT_TRUE(place);
            ASSERT_EQ(place->GetType(), w->action == kActionEnter ? kTypeIgloo : kTypeForest);
            errands.push_back({w->slot, w->action, place});
        }
        Run(errands);
        for (const Errand& e : errands)
            EXPECT_GE(e.reachedAt, 0) << Where(e);
        for (const Errand& e : errands)
            PlaceOutdoors(e.slot, 44.0f + 1.5f * float(e.slot), 40.0f, 1.0f, 0.0f);
    }
}

TEST_F(WalkersTest, AWalkerWaitingBesideAHeldDoorGoesInOnceItIsFree)
{
    const ObjectHandle home(Mind(3).home);
    ASSERT_TRUE(home);
    const Entrance* e = FindEntrance(home.Get(), kDataOutsideEntrance);
    ASSERT_NE(e, nullptr);
    const Vector3 door = home->position + e->offset;
    PlaceOutdoors(5, door.x, door.y, -e->direction.x, -e->direction.y);
    PlaceOutdoors(3, door.x - 3.0f * e->direction.x, door.y - 3.0f * e->direction.y, e->direction.x,
                  e->direction.y);
    // The holder stands on the door point until the walker has come to a stop beside it.
    Mind(3).RequestAction(kActionEnter, home);
    Vector3 last = Villager(3)->position;
    int still = 0;
    for (int frame = 0; frame < kMostFrames && still < 60; ++frame)
    {
        objects_->Update(kFrame);
        const Vector3 d = Villager(3)->position - last;
        still = d.x * d.x + d.y * d.y < 1e-6f ? still + 1 : 0;
        last = Villager(3)->position;
    }
    ASSERT_EQ(still, 60);
    ASSERT_EQ(Villager(3)->container, objects_->GetVillage().Get());
    PlaceOutdoors(5, 44.0f, 40.0f, 1.0f, 0.0f);
    std::vector<Errand> errands = {{3, kActionEnter, home}};
    Run(errands);
    EXPECT_GE(errands.front().reachedAt, 0) << Where(errands.front());
}

// The player's villager stands in a pocket: an igloo's wall just east, two villagers held
// to the north and the north-west, open only to the south; the listener it is sent to gossip with
// lies far to the north. Its footprint overlaps both the wall's and the west neighbour's: each
// pushed it back onto the other, so it went to and fro on the spot and never walked again.
TEST_F(WalkersTest, APlayerSentToGossipFromAPocketBetweenAWallAndHeldVillagersGetsOut)
{
    objects_->SetHumanVondri(Villager(0));
    PlaceOutdoors(0, 92.702f, 72.790f, 0.0f, 1.0f);
    PlaceOutdoors(1, 92.696f, 74.120f, 0.0f, -1.0f);
    PlaceOutdoors(4, 91.776f, 73.117f, 1.0f, 0.0f);
    PlaceOutdoors(5, 97.577f, 91.062f, 1.0f, 0.0f);
    ASSERT_EQ(ObjectAt(93.702f, 72.790f)->GetType(), kTypeIgloo);
    for (int slot : {1, 4, 5})
        Mind(slot).Hold(true);
    std::vector<Errand> errands = {{0, kActionGossip, Villager(5)}};
    Run(errands);
    EXPECT_GE(errands.front().reachedAt, 0) << Where(errands.front());
}

// Indoors the player's villager stands at the shelf against the igloo's back wall, a visitor
// held against it from the south (she came up to kiss it); sent to the bed, it was squeezed
// between the wall and her for good, and once out of that it followed the bed's edge into the
// corner behind the bed and stayed there.
TEST_F(WalkersTest, APlayerSentToBedFromTheShelfWithAVisitorAgainstItGetsThere)
{
    const ObjectHandle home(Mind(0).home);
    ASSERT_TRUE(home);
    auto* floor = FindComponent<MovementGrid>(home.Get(), kDataMovementGrid);
    ASSERT_NE(floor, nullptr);
    ObjectHandle bed, shelf;
    const int cells = int(std::ceil(floor->GetSize()));
    for (int x = 0; x < cells; ++x)
        for (int y = 0; y < cells; ++y)
            if (const ObjectList* cell = floor->GetCell(x, y))
                for (const ObjectHandle& o : *cell)
                {
                    if (o->GetType() == kTypeBedding)
                        bed = o;
                    if (o->GetType() == kTypeItemShelf)
                        shelf = o;
                }
    ASSERT_TRUE(bed && shelf);
    objects_->SetHumanVondri(Villager(0));
    Place(*floor, 0, 3.373f, 5.630f, 0.0f, 1.0f);
    Place(*floor, 1, 3.373f, 5.030f, 0.0f, 1.0f);
    ASSERT_LT(shelf->position.y - Villager(0)->position.y, 1.2f);
    Mind(1).Hold(true);
    std::vector<Errand> errands = {{0, kActionSleepOn, bed}};
    Run(errands);
    EXPECT_GE(errands.front().reachedAt, 0) << Where(errands.front());
}

} // namespace
} // namespace minds
