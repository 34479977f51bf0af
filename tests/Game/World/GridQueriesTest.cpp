// What an area answers about footprints and rays: fits at its border, shared edges, rays that
// start inside boxes, the headroom above the terrain, items on shelves, rays along the ground
// from inside a footprint, hits behind the origin; and the quad-tree casts against a brute-force
// test of every object and every terrain triangle.
#include "GridBodies.h"
#include "BruteForceRays.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/World/CursorPick.h"

#include <cmath>
#include <random>

namespace
{

using namespace worldtest;
using Ray = MovementGrid::PickRay;
using bruteforce::Box;
using bruteforce::Triangle;

class GridQueriesTest : public GridBodiesTest
{
};

TEST_F(GridQueriesTest, AFootprintMayLieOnTheBorderAndSharedEdgesOverlap)
{
    const ObjectHandle rock = Put(kTypeRock, 4.0f, 4.0f, 2.0f); // 3..5
    const ObjectHandle wood = Make(kTypeWood);
    wood->bounds = {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}};
    struct Case
    {
        Vector3 at;
        bool blocked;
        bool overlapsRock;
    };
    const Case cases[] = {
        {{15.5f, 8.0f, 0.0f}, false, false},                                   // ends exactly at x = size
        {{16.5f, 8.0f, 0.0f}, true, false},                                    // one unit further
        {{0.5f, 0.5f, 0.0f}, false, false},                                    // on the corner
        {{-0.01f, 8.0f, 0.0f}, true, false}, {{5.5f, 4.0f, 0.0f}, true, true}, // shares the rock's edge x = 5
        {{5.51f, 4.0f, 0.0f}, false, false}, {{4.0f, 5.5f, 0.0f}, true, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(grid_->IsFootprintBlocked(c.at, *wood.Get()), c.blocked) << c.at.x << ", " << c.at.y;
        EXPECT_EQ(grid_->FindOverlappingObject(*wood.Get(), c.at) == rock, c.overlapsRock)
            << c.at.x << ", " << c.at.y;
    }
    // The object asking is never its own obstacle.
    EXPECT_FALSE(grid_->FindOverlappingObject(*rock.Get(), rock->position));
}

TEST_F(GridQueriesTest, AnItemGoesDownAheadFirstThenBesideAndOnlyWhereTheGroundIsFree)
{
    const float quarter = std::sin(0.78539819f);
    struct Case
    {
        const char* name;
        Quaternion turn; // of the carrier at (8, 8)
        Vector3 blocker; // a rock of side 1; far away when x < 0
        float blockerSide;
        bool found;
        float x, y; // where the wood goes
    };
    const Case cases[] = {
        // Unturned, a villager faces -y: the wood goes 0.825 ahead of it.
        {"ahead", {}, {-50.0f, 0.0f, 0.0f}, 1.0f, true, 8.0f, 7.175f},
        {"turned to +x", {0.0f, 0.0f, quarter, quarter}, {-50.0f, 0.0f, 0.0f}, 1.0f, true, 8.825f, 8.0f},
        // Ahead blocked: the next sector counter-clockwise, a diagonal.
        {"ahead blocked", {}, {8.0f, 6.5f, 0.0f}, 1.0f, true, 8.825f, 7.175f},
        {"surrounded", {}, {8.0f, 8.0f, 0.0f}, 3.5f, false, 0.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ObjectHandle carrier = Put(kTypeVondri, 8.0f, 8.0f);
        carrier->orientation = c.turn;
        const ObjectHandle wood = Make(kTypeWood);
        wood->bounds = {{-0.25f, -0.25f, 0.0f}, {0.25f, 0.25f, 0.5f}};
        const Quaternion own = {0.0f, 0.0f, 0.6f, 0.8f};
        wood->orientation = own;
        auto& hands = Part<Inventory>(carrier, kDataVillagerInventory);
        hands.SetCapacity(1);
        hands.AddItem(wood, own, {});
        const ObjectHandle rock =
            c.blocker.x >= 0.0f ? Put(kTypeRock, c.blocker.x, c.blocker.y, c.blockerSide) : ObjectHandle();

        Quaternion turn;
        Vector3 at;
        ASSERT_EQ(FindDropPlacement(*wood.Get(), *carrier.Get(), *grid_, turn, at), c.found);
        EXPECT_EQ(CanDropHere(carrier.Get(), wood.Get()), c.found);
        if (c.found)
        {
            EXPECT_NEAR(at.x, c.x, 1e-5f);
            EXPECT_NEAR(at.y, c.y, 1e-5f);
            const Quaternion both = Multiply(own, c.turn);
            EXPECT_FLOAT_EQ(turn.z, both.z);
            EXPECT_FLOAT_EQ(turn.w, both.w);
        }
        // Asking moves nothing.
        EXPECT_EQ(wood->container, carrier.Get());
        EXPECT_FLOAT_EQ(wood->orientation.z, own.z);
        grid_->RemoveObject(carrier);
        if (rock)
            grid_->RemoveObject(rock);
    }

    // Only the carrier may drop, and only onto a ground: not from the air, not from a bed.
    const ObjectHandle wood = Make(kTypeWood);
    const ObjectHandle stranger = Put(kTypeVondri, 4.0f, 12.0f);
    EXPECT_FALSE(CanDropHere(stranger.Get(), wood.Get()));
    const ObjectHandle floating = Make(kTypeVondri);
    Part<Inventory>(floating, kDataVillagerInventory).SetCapacity(1);
    Part<Inventory>(floating, kDataVillagerInventory).AddItem(wood, {}, {});
    EXPECT_FALSE(CanDropHere(floating.Get(), wood.Get()));
    const ObjectHandle bed = Put(kTypeBedding, 12.0f, 12.0f, 2.0f);
    Part<Inventory>(bed, kDataFurnitureInventory).SetCapacity(1);
    Part<Inventory>(bed, kDataFurnitureInventory).AddItem(floating, {}, {});
    EXPECT_FALSE(CanDropHere(floating.Get(), wood.Get()));
    EXPECT_FALSE(CanDropHere(nullptr, wood.Get()));
}

TEST_F(GridQueriesTest, ARayFromInsideABoxPicksWhatLiesBehindIt)
{
    const ObjectHandle near = Put(kTypeRock, 4.0f, 8.0f, 2.0f);
    const ObjectHandle far = Put(kTypeRock, 10.0f, 8.0f, 2.0f);
    struct Case
    {
        Vector3 origin;
        ObjectHandle expected;
        float t;
    };
    const Case cases[] = {
        {{0.0f, 8.0f, 1.0f}, near, 3.0f},
        {{4.0f, 8.0f, 1.0f}, far, 5.0f},  // inside the near rock
        {{12.0f, 8.0f, 1.0f}, {}, -7.0f}, // past both, looking away
    };
    for (const Case& c : cases)
    {
        ObjectHandle hit;
        float t = -7.0f;
        grid_->PickObject(hit, t, {c.origin, {1.0f, 0.0f, 0.0f}});
        EXPECT_EQ(hit, c.expected) << c.origin.x;
        EXPECT_FLOAT_EQ(t, c.t) << c.origin.x;
    }
}

TEST_F(GridQueriesTest, ObjectsAboveTheHeadroomOverTheTerrainAreNotFound)
{
    // Ground at 1, so node boxes reach up to 11.
    Flat(16.0f, 1.0f);
    const ObjectHandle pole = Put(kTypeTree, 8.0f, 8.0f, 1.0f, 20.0f);
    struct Case
    {
        float height;
        bool found;
    };
    const Case cases[] = {{10.9f, true}, {11.1f, false}, {2.0f, true}};
    for (const Case& c : cases)
    {
        ObjectHandle hit;
        float t = 0.0f;
        grid_->PickObject(hit, t, {{0.0f, 8.0f, c.height}, {1.0f, 0.0f, 0.0f}});
        EXPECT_EQ(bool(hit), c.found) << c.height;
    }
}

TEST_F(GridQueriesTest, ItemsOnAShelfArePickedWhenNearerAndOnlyThroughTheShelfsBox)
{
    const ObjectHandle shelf = Put(kTypeItemShelf, 8.0f, 8.0f, 2.0f, 1.0f);
    auto& stored = Part<Inventory>(shelf, kDataFurnitureInventory);
    stored.SetCapacity(3);
    // A fish on top, partly above the shelf's box, at the shelf's +x end: the shelf is turned
    // by half a turn, so the item's place (-0.6, 0, 0.9) lands at x = 8.6.
    const ObjectHandle fish = Make(kTypeFish);
    fish->bounds = {{-0.2f, -0.2f, 0.0f}, {0.2f, 0.2f, 0.4f}};
    shelf->orientation = {0.0f, 0.0f, 1.0f, 0.0f};
    stored.AddItem(fish, {}, {-0.6f, 0.0f, 0.9f});
    struct Case
    {
        const char* name;
        Ray ray;
        ObjectHandle expected;
    };
    const Case cases[] = {
        // Coming down steeply from +x: the fish's top (1.3) is met before the shelf's side.
        {"fish first", {{9.5f, 8.0f, 2.2f}, {-1.0f, 0.0f, -1.0f}}, fish},
        {"shelf first", {{12.0f, 8.0f, 0.5f}, {-1.0f, 0.0f, 0.0f}}, shelf},
        // Through the fish only, above the shelf's box: the shelf's box is the gate.
        {"above the shelf", {{12.0f, 8.0f, 1.2f}, {-1.0f, 0.0f, 0.0f}}, {}},
    };
    for (const Case& c : cases)
    {
        ObjectHandle hit;
        float t = 0.0f;
        grid_->PickObject(hit, t, c.ray);
        EXPECT_EQ(hit, c.expected) << c.name;
    }
}

TEST_F(GridQueriesTest, AFootprintRayFromInsideAFootprintFindsTheNextOne)
{
    const ObjectHandle home = Put(kTypeRock, 4.0f, 4.0f, 2.0f);
    const ObjectHandle next = Put(kTypeRock, 8.0f, 4.0f, 2.0f);
    const ObjectHandle beyond = Put(kTypeRock, 12.0f, 4.0f, 2.0f);
    struct Case
    {
        float maxT;
        ObjectHandle expected;
        float t;
    };
    const Case cases[] = {{10.0f, next, 3.0f}, {3.0f, {}, 99.0f}, {3.01f, next, 3.0f}};
    for (const Case& c : cases)
    {
        ObjectHandle hit;
        float t = 99.0f;
        grid_->CastFootprintRay(t, hit, {4.0f, 4.0f, 1.0f, 0.0f}, c.maxT);
        EXPECT_EQ(hit, c.expected) << c.maxT;
        EXPECT_FLOAT_EQ(t, c.t) << c.maxT;
    }
}

TEST_F(GridQueriesTest, PickGroundTakesOnlyRaysFromAboveAndNothingBehindTheOrigin)
{
    // A slope rising 1 per unit along x: the ground under x = 3 is at 3.
    grid_->Allocate(2, 2, 8.0f);
    for (int j = 0; j < 5; ++j)
        for (int i = 0; i < 5; ++i)
            grid_->GetHeights()[i + j * 5] = 2.0f * float(i);
    grid_->BuildHeightTree();
    struct Case
    {
        const char* name;
        Ray ray;
        bool hits;
        float t;
    };
    const Case cases[] = {
        {"down from above", {{3.0f, 3.0f, 5.0f}, {0.0f, 0.0f, -1.0f}}, true, 2.0f},
        {"down from under the ground", {{3.0f, 3.0f, 2.0f}, {0.0f, 0.0f, -1.0f}}, false, 0.0f},
        {"up from under the ground", {{3.0f, 3.0f, 2.0f}, {0.0f, 0.0f, 1.0f}}, false, 0.0f},
        {"a segment, as a fraction", {{3.0f, 3.0f, 13.0f}, {0.0f, 0.0f, -20.0f}}, true, 0.5f},
    };
    for (const Case& c : cases)
    {
        float t = 0.0f;
        EXPECT_EQ(grid_->PickGround(t, c.ray), c.hits) << c.name;
        if (c.hits)
        {
            EXPECT_FLOAT_EQ(t, c.t) << c.name;
        }
    }
}

TEST_F(GridQueriesTest, TheCursorTakesWhicheverTheRayMeetsFirst)
{
    const ObjectHandle rock = Put(kTypeRock, 8.0f, 8.0f, 2.0f);
    struct Case
    {
        const char* name;
        Ray ray;
        ObjectHandle object;
        bool ground;
    };
    const Case cases[] = {
        {"the rock", {{8.0f, 8.0f, 10.0f}, {0.0f, 0.0f, -1.0f}}, rock, true},
        {"the ground beside it", {{3.0f, 3.0f, 10.0f}, {0.0f, 0.0f, -1.0f}}, {}, true},
        {"the sky", {{3.0f, 3.0f, 10.0f}, {0.0f, 0.0f, 1.0f}}, {}, false},
    };
    for (const Case& c : cases)
    {
        const CursorPick pick = PickUnderCursor(*grid_, c.ray);
        EXPECT_EQ(pick.object, c.object) << c.name;
        EXPECT_EQ(pick.hitGround, c.ground) << c.name;
        EXPECT_EQ(pick.PicksObject(), bool(c.object)) << c.name;
    }
    // The render ray (x, height, depth) turns into the ground's axes.
    const Ray ground = GroundRay({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f});
    EXPECT_EQ(ground.origin.y, 3.0f);
    EXPECT_EQ(ground.direction.z, 5.0f);
}

TEST_F(GridQueriesTest, TenThousandRandomRaysFindWhatABruteForceSearchFinds)
{
    grid_->Allocate(7, 4, 150.0f);
    const int verts = grid_->GetVertsPerSide();
    for (int j = 0; j < verts; ++j)
        for (int i = 0; i < verts; ++i)
            grid_->GetHeights()[i + j * verts] = 2.0f + 1.5f * std::sin(float(i) * 0.21f) +
                                                 1.0f * std::cos(float(j) * 0.17f + float(i) * 0.05f);
    grid_->BuildHeightTree();

    std::mt19937 random(24);
    std::uniform_real_distribution<float> across(0.0f, 150.0f);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Every footprint inside the area: the tree covers nothing beyond it.
    std::uniform_real_distribution<float> inside(3.0f, 147.0f);
    std::vector<ObjectHandle> objects;
    for (int k = 0; k < 300; ++k)
    {
        const float x = inside(random), y = inside(random);
        Vector3 at{x, y, 0.0f};
        grid_->SnapToGround(at);
        const ObjectHandle o = Make(k % 2 == 0 ? kTypeRock : kTypeTree);
        const float w = 0.3f + 2.5f * unit(random), d = 0.3f + 2.5f * unit(random);
        o->bounds = {{-w, -d, 0.0f}, {w, d, 0.5f + 4.0f * unit(random)}};
        grid_->PlaceObject(o, at, {});
        objects.push_back(o);
    }

    const float cs = grid_->GetHeightCellSize();
    int groundHits = 0, objectHits = 0;
    for (int r = 0; r < 10000; ++r)
    {
        const Vector3 origin{-20.0f + 190.0f * unit(random), -20.0f + 190.0f * unit(random),
                             8.0f + 30.0f * unit(random)};
        const Vector3 aim{across(random), across(random), 6.0f * unit(random)};
        const Ray ray{origin, aim - origin};

        bool ground = false;
        float groundT = 0.0f;
        // Every ray comes down: the part of it between a cell's lowest and highest corner
        // spans a ground rectangle, and a cell that rectangle misses by a wide margin cannot be
        // hit. That keeps the search over all 32,768 triangles quick, with no tree of any kind.
        ASSERT_LT(ray.direction.z, 0.0f);
        for (int j = 0; j + 1 < verts; ++j)
            for (int i = 0; i + 1 < verts; ++i)
            {
                const float x0 = float(i) * cs, y0 = float(j) * cs;
                const float h00 = grid_->GetHeight(i, j), h10 = grid_->GetHeight(i + 1, j);
                const float h01 = grid_->GetHeight(i, j + 1), h11 = grid_->GetHeight(i + 1, j + 1);
                const float top = std::max(std::max(h00, h10), std::max(h01, h11));
                const float bottom = std::min(std::min(h00, h10), std::min(h01, h11));
                const float t0 = (top - origin.z) / ray.direction.z,
                            t1 = (bottom - origin.z) / ray.direction.z;
                const float xa = origin.x + ray.direction.x * t0, xb = origin.x + ray.direction.x * t1;
                const float ya = origin.y + ray.direction.y * t0, yb = origin.y + ray.direction.y * t1;
                constexpr float margin = 0.1f;
                if (std::max(xa, xb) < x0 - margin || std::min(xa, xb) > x0 + cs + margin ||
                    std::max(ya, yb) < y0 - margin || std::min(ya, yb) > y0 + cs + margin)
                    continue;
                const Vector3 v00{x0, y0, h00}, v10{x0 + cs, y0, h10};
                const Vector3 v01{x0, y0 + cs, h01}, v11{x0 + cs, y0 + cs, h11};
                float t;
                if (Triangle(ray, v00, v10, v01, t) && (!ground || t < groundT))
                    ground = true, groundT = t;
                if (Triangle(ray, v11, v01, v10, t) && (!ground || t < groundT))
                    ground = true, groundT = t;
            }
        ObjectHandle nearest;
        float nearestT = 0.0f;
        for (const ObjectHandle& o : objects)
        {
            float t;
            if (Box(ray, {o->position + o->bounds.min, o->position + o->bounds.max}, t) &&
                (!nearest || t < nearestT))
                nearest = o, nearestT = t;
        }

        float t = 0.0f;
        const bool picked = grid_->PickGround(t, ray);
        ASSERT_EQ(picked, ground) << "ray " << r;
        if (ground)
        {
            EXPECT_NEAR(t, groundT, 1e-5f) << "ray " << r;
            ++groundHits;
        }
        ObjectHandle hit;
        float objectT = 0.0f;
        grid_->PickObject(hit, objectT, ray);
        ASSERT_EQ(bool(hit), bool(nearest)) << "ray " << r;
        if (nearest)
        {
            // Two boxes entered at the same t may come in either order.
            EXPECT_TRUE(hit == nearest || std::fabs(objectT - nearestT) < 1e-6f) << "ray " << r;
            EXPECT_NEAR(objectT, nearestT, 1e-5f) << "ray " << r;
            ++objectHits;
        }
    }
    // Enough of both kinds to mean something.
    EXPECT_GT(groundHits, 8000);
    EXPECT_GT(objectHits, 500);
}

} // namespace
