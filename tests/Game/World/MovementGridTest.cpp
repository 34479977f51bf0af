// The movement grid over the object manager's tables and stand-ins: its sizes, its height tree,
// the ground under a point, the cells an object covers, the per-step update with its pick-ups,
// the culled drawing and the save record.
#include "Game/World/MovementGrid.h"
#include "Display/Camera.h"
#include "Game/Objects/ObjectsTestSupport.h"
#include "Game/Objects/StandInObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

using namespace objtest;

class GridTest : public StandInObjectsTest
{
protected:
    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        SetDataKindCreator(kDataMovementGrid, &CreateMovementGridData);
        village_ = MakeVillage();
        grid_ = &Part<MovementGrid>(village_, kDataMovementGrid);
    }

    void TearDown() override
    {
        village_.Reset();
        StandInObjectsTest::TearDown();
    }

    // A 4 x 4 cell area of side 8 (cells of 2 units) on heights from the function.
    template <typename Height> void Small(Height height)
    {
        grid_->Allocate(2, 2, 8.0f);
        for (int j = 0; j < 5; ++j)
            for (int i = 0; i < 5; ++i)
                grid_->GetHeights()[i + j * 5] = height(i, j);
        grid_->BuildHeightTree();
    }

    static ObjectHandle Item(int type, const Vector3& min, const Vector3& max)
    {
        ObjectHandle item = Make(type);
        item->bounds = {min, max};
        return item;
    }

    ObjectHandle village_;
    MovementGrid* grid_ = nullptr;
};

TEST_F(GridTest, AllocateLogsItsSizesAndSizingAgainReplacesTheArrays)
{
    struct Case
    {
        int g, c;
        float size;
        unsigned verts, cells, nodes;
    };
    const Case cases[] = {
        {7, 4, 150.0f, 16641, 256, 21845}, {2, 2, 16.0f, 25, 16, 21}, {2, 2, 7.13f, 25, 16, 21}};
    for (const Case& c : cases)
    {
        LogCapture log;
        // The second sizing of the same grid (asan: the first arrays are not stranded).
        grid_->Allocate(c.g, c.c, c.size);
        std::vector<std::string> lines;
        for (const LoggedLine& line : log.lines())
            if (line.channel == QF::kLogObject && line.level == QF::kLogCommand)
                lines.push_back(line.text);
        EXPECT_EQ(lines,
                  (std::vector<std::string>{"Allocating " + std::to_string(c.verts) + " geometry verts.",
                                            "Allocating " + std::to_string(c.cells) + " object cells.",
                                            "Allocating " + std::to_string(c.nodes) + " quad tree nodes."}));
        EXPECT_EQ(grid_->GetHeightNodeCount(), c.nodes);
        EXPECT_EQ(grid_->GetVertsPerSide() * grid_->GetVertsPerSide(), int(c.verts));
        EXPECT_FLOAT_EQ(grid_->GetObjectCellSize(), c.size / float(1 << c.c));
    }
    EXPECT_FLOAT_EQ(grid_->GetObjectCellSize(), 7.13f / 4.0f);
}

TEST_F(GridTest, HeightTreeHoldsTheRangeOfEachSquare)
{
    Small([](int i, int j) { return float(i * 10 + j) - 20.0f; });
    // Leaf (1, 2): corners (1, 2), (2, 2), (1, 3), (2, 3).
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(2, 1, 2).min, -8.0f);
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(2, 1, 2).max, 3.0f);
    // Level 1 node (1, 0) covers height cells 2..3 by 0..1: vertices i 2..4, j 0..2.
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(1, 1, 0).min, 0.0f);
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(1, 1, 0).max, 22.0f);
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(0, 0, 0).min, -20.0f);
    EXPECT_FLOAT_EQ(grid_->GetHeightNode(0, 0, 0).max, 24.0f);
}

TEST_F(GridTest, GroundQueriesFollowTheTrianglesAndStayAboveZero)
{
    // A plane rising along x and y: every triangle lies in it.
    Small([](int i, int j) { return 1.0f + 0.5f * float(i) + 0.25f * float(j); });
    const auto plane = [](float x, float y) { return 1.0f + 0.25f * x + 0.125f * y; };
    struct Case
    {
        Vector3 point;
        Vector3 correction;
    };
    const Case cases[] = {
        {{3.0f, 5.0f, 0.0f}, {0.0f, 0.0f, plane(3.0f, 5.0f)}},
        {{3.0f, 5.0f, 9.0f}, {0.0f, 0.0f, plane(3.0f, 5.0f) - 9.0f}},    // above: down onto it
        {{-2.0f, 1.0f, 0.0f}, {2.0f, 0.0f, plane(0.0f, 1.0f)}},          // back to x = 0
        {{9.0f, 10.0f, 1.0f}, {-1.0f, -2.0f, plane(8.0f, 8.0f) - 1.0f}}, // far edges use the last cell
    };
    for (const Case& c : cases)
    {
        const Vector3 v = grid_->GroundPenetration(c.point);
        EXPECT_FLOAT_EQ(v.x, c.correction.x) << c.point.x << ", " << c.point.y;
        EXPECT_FLOAT_EQ(v.y, c.correction.y) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(v.z, c.correction.z, 1e-5f) << c.point.x << ", " << c.point.y;
    }

    // Below zero the ground counts as zero, for snapping and for corrections alike.
    Small([](int, int) { return -2.0f; });
    Vector3 p{4.0f, 4.0f, 3.0f};
    grid_->SnapToGround(p);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
    EXPECT_FLOAT_EQ(grid_->GroundPenetration({4.0f, 4.0f, 5.0f}).z, -5.0f);
    EXPECT_FLOAT_EQ(grid_->GroundPenetration({4.0f, 4.0f, -1.0f}).z, 1.0f);
}

TEST_F(GridTest, GroundNormalTakesTheUpperTriangleOnTheDiagonalAndPointsBackInOutside)
{
    // Only vertex (0, 0) is raised: the lower triangle of cell (0, 0) tilts, the upper is flat.
    Small([](int i, int j) { return i == 0 && j == 0 ? 2.0f : 0.0f; });
    struct Case
    {
        Vector3 point;
        Vector3 normal;
    };
    const float s = 1.0f / std::sqrt(2.0f);
    const Case cases[] = {
        {{1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // on the diagonal
        {{1.5f, 1.5f, 0.0f}, {0.0f, 0.0f, 1.0f}},  // above it
        {{-3.0f, 4.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, // outside, left
        {{9.0f, 9.0f, 0.0f}, {-s, -s, 0.0f}},      // outside, far corner
    };
    for (const Case& c : cases)
    {
        const Vector3 n = grid_->GroundNormal(c.point);
        EXPECT_NEAR(n.x, c.normal.x, 1e-6f) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(n.y, c.normal.y, 1e-6f) << c.point.x << ", " << c.point.y;
        EXPECT_NEAR(n.z, c.normal.z, 1e-6f) << c.point.x << ", " << c.point.y;
    }
    // Below the diagonal the raised corner tilts the normal towards +x and +y.
    const Vector3 lower = grid_->GroundNormal({0.5f, 0.5f, 0.0f});
    EXPECT_GT(lower.x, 0.0f);
    EXPECT_FLOAT_EQ(lower.x, lower.y);
}

TEST_F(GridTest, FootprintPenetrationTakesTheLargestPushAndLift)
{
    Small([](int i, int) { return float(i); }); // height = x / 2
    // A box from x = -1 to 3 standing at height 0.5: the left sample is pushed by 1, the right
    // one lifted most (ground 1.5 under x = 3, the sample at mid height 1).
    const Vector3 v = grid_->FootprintPenetration({{-1.0f, 2.0f, 0.5f}, {3.0f, 4.0f, 1.5f}});
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.5f);
}

TEST_F(GridTest, CellRangesClampAndAreEmptyForPositionsThatAreNoNumbers)
{
    grid_->Allocate(7, 4, 150.0f); // cells of 9.375
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const BoundingBox unit{{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f}};
    struct Case
    {
        Vector3 position;
        MovementGrid::CellSpan span;
    };
    const Case cases[] = {
        {{10.0f, 20.0f, 0.0f}, {1, 2, 2, 3}},
        {{9.375f, 9.375f, 0.0f}, {0, 0, 2, 2}},    // on a cell corner: four cells
        {{-40.0f, 3.0f, 0.0f}, {0, 0, 1, 1}},      // left of the square: the border cells
        {{1e30f, 200.0f, 0.0f}, {15, 15, 16, 16}}, // far beyond it
        {{nan, 20.0f, 0.0f}, {0, 0, 0, 0}},
        {{inf, 20.0f, 0.0f}, {0, 0, 0, 0}},
        {{20.0f, -inf, 0.0f}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        const MovementGrid::CellSpan s = grid_->CellRange(c.position, unit);
        EXPECT_EQ(s.firstX, c.span.firstX) << c.position.x << ", " << c.position.y;
        EXPECT_EQ(s.firstY, c.span.firstY) << c.position.x << ", " << c.position.y;
        EXPECT_EQ(s.lastX, c.span.lastX) << c.position.x << ", " << c.position.y;
        EXPECT_EQ(s.lastY, c.span.lastY) << c.position.x << ", " << c.position.y;
    }

    // An object at a position that is no finite point would sit in no cell: it is refused with a
    // line and the area takes no hold of it, on no list either.
    for (const Vector3& at : {Vector3{nan, 1.0f, 0.0f}, Vector3{1.0f, inf, 0.0f}, Vector3{1.0f, 1.0f, -inf}})
    {
        const ObjectHandle lost = Item(kTypeWood, unit.min, unit.max);
        LogCapture log;
        grid_->PlaceObject(lost, at, {});
        ASSERT_EQ(log.lines().size(), 1u) << at.x << ", " << at.y << ", " << at.z;
        EXPECT_EQ(log.lines()[0].level, QF::kLogError);
        EXPECT_NE(log.lines()[0].text.find("Cannot place a \"Wood\""), std::string::npos)
            << log.lines()[0].text;
        EXPECT_FALSE(grid_->FindObjectOfType(kTypeWood));
        EXPECT_EQ(lost->container, nullptr);
        EXPECT_TRUE(grid_->GetPhysicsList().IsEmpty());
        EXPECT_TRUE(grid_->GetUpdateList().IsEmpty());
        grid_->RemoveObject(lost);
        EXPECT_EQ(lost->container, nullptr);
    }
    const ObjectHandle found = Item(kTypeWood, unit.min, unit.max);
    grid_->PlaceObject(found, {1.0f, 1.0f, 0.0f}, {});
    EXPECT_EQ(grid_->FindObjectOfType(kTypeWood), found);
    EXPECT_EQ(found->container, village_.Get());
}

TEST_F(GridTest, AFootprintOverFourCellsIsListedInEachSavedOnceAndRemovedFromAll)
{
    grid_->Allocate(7, 4, 150.0f);
    const ObjectHandle wood = Item(kTypeWood, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    grid_->PlaceObject(wood, {9.375f, 18.75f, 0.0f}, {0.0f, 0.0f, 0.6f, 0.8f});
    for (int y : {1, 2})
        for (int x : {0, 1})
            EXPECT_TRUE(grid_->GetCell(x, y)->Contains(wood.Get())) << x << ", " << y;
    EXPECT_FALSE(grid_->GetCell(2, 2)->Contains(wood.Get()));
    EXPECT_TRUE(grid_->GetPhysicsList().Contains(wood.Get()));
    EXPECT_TRUE(grid_->GetUpdateList().Contains(wood.Get()));
    EXPECT_EQ(grid_->FindObjectOfType(kTypeWood), wood);

    // An igloo on the same cells is made again by the village, so the record skips it.
    const ObjectHandle igloo = Item(kTypeIgloo, {-2.0f, -2.0f, 0.0f}, {2.0f, 2.0f, 3.0f});
    grid_->PlaceObject(igloo, {9.375f, 18.75f, 0.0f}, {});
    const std::string path = TempFile("four-cells.grid");
    {
        auto file = OpenFile(path, "wb");
        ASSERT_TRUE(grid_->Save(*file));
    }
    const std::string bytes = ReadBytes(path);
    ASSERT_GE(bytes.size(), 8u);
    EXPECT_EQ(bytes.substr(0, 8), U32Bytes(1) + U32Bytes(kTypeWood));

    // Read into another village's grid, the wood stands where it stood, in the same cells.
    const ObjectHandle other = Make(kTypeVillage);
    auto& copy = Part<MovementGrid>(other, kDataMovementGrid);
    copy.Allocate(7, 4, 150.0f);
    {
        auto file = OpenFile(path, "rb");
        ASSERT_TRUE(copy.Load(*file));
    }
    const ObjectHandle back = copy.FindObjectOfType(kTypeWood);
    ASSERT_TRUE(back);
    EXPECT_FLOAT_EQ(back->position.y, 18.75f);
    EXPECT_FLOAT_EQ(back->orientation.z, 0.6f);
    EXPECT_EQ(back->container, other.Get());
    EXPECT_TRUE(copy.GetCell(0, 1)->Contains(back.Get()));
    EXPECT_TRUE(copy.GetCell(1, 2)->Contains(back.Get()));

    grid_->RemoveObject(wood);
    for (int y : {1, 2})
        for (int x : {0, 1})
            EXPECT_FALSE(grid_->GetCell(x, y)->Contains(wood.Get())) << x << ", " << y;
    EXPECT_FALSE(grid_->GetPhysicsList().Contains(wood.Get()));
    EXPECT_FALSE(grid_->GetUpdateList().Contains(wood.Get()));
    EXPECT_EQ(wood->container, nullptr);
    EXPECT_EQ(igloo->container, village_.Get());
}

TEST_F(GridTest, LoadRefusesRecordsCutShortAndTypesThatDoNotExist)
{
    grid_->Allocate(2, 2, 16.0f);
    const std::string wood = [&]
    {
        const ObjectHandle item = Make(kTypeWood);
        item->position = {3.0f, 4.0f, 0.0f};
        const std::string path = TempFile("wood.rec");
        {
            auto file = OpenFile(path, "wb");
            EXPECT_TRUE(item->Save(*file));
        }
        return ReadBytes(path);
    }();
    // Igloos on floors of igloos: each record an empty name, its floor's record, then its two
    // entrances and its occupants.
    const auto nested = [](int depth)
    {
        const std::string pose = std::string(52, '\0');
        const std::string entrancesAndOccupants = std::string(2 * 40 + 4, '\0');
        std::string record = U32Bytes(0);
        for (int k = 0; k < depth; ++k)
            record = U32Bytes(1) + U32Bytes(kTypeIgloo) + U32Bytes(kTypeIgloo) + pose + U32Bytes(0) + record +
                     entrancesAndOccupants;
        return record;
    };
    struct Case
    {
        const char* name;
        std::string bytes;
        bool loads;
        std::size_t placed;
    };
    const Case cases[] = {
        {"empty", "", false, 0},
        {"no objects", U32Bytes(0), true, 0},
        {"one wood", U32Bytes(1) + U32Bytes(kTypeWood) + wood, true, 1},
        {"type 22", U32Bytes(1) + U32Bytes(22), false, 0},
        {"type far out", U32Bytes(1) + U32Bytes(0xFFFFFFFFu), false, 0},
        {"count cut short", U32Bytes(1).substr(0, 3), false, 0},
        {"type missing", U32Bytes(2) + U32Bytes(kTypeWood) + wood, false, 1},
        {"object cut short", U32Bytes(1) + U32Bytes(kTypeWood) + wood.substr(0, 20), false, 0},
        {"a million announced", U32Bytes(1000000) + U32Bytes(kTypeWood) + wood, false, 1},
        {"igloos three deep", nested(3), true, 1},
        {"igloos nine deep", nested(9), false, 0},
    };
    for (const Case& c : cases)
    {
        const ObjectHandle area = Make(kTypeVillage);
        auto& grid = Part<MovementGrid>(area, kDataMovementGrid);
        grid.Allocate(2, 2, 16.0f);
        const std::string path = TempFile("load.rec");
        WriteBytes(path, c.bytes);
        LogCapture log;
        auto file = OpenFile(path, "rb");
        EXPECT_EQ(grid.Load(*file), c.loads) << c.name;
        EXPECT_EQ(grid.GetUpdateList().Size(), c.placed) << c.name;
        if (!c.loads)
        {
            bool logged = false;
            for (const LoggedLine& line : log.lines())
                logged = logged || (line.channel == QF::kLogObject && line.level == QF::kLogError);
            EXPECT_TRUE(logged) << c.name;
        }
    }
}

TEST_F(GridTest, UpdateDropsPerishedItemsAndUpdatesTheRest)
{
    grid_->Allocate(2, 2, 16.0f);
    const ObjectHandle first = Make(kTypeFish);
    const ObjectHandle rotten = Make(kTypeFish);
    const ObjectHandle last = Make(kTypeFish);
    for (const ObjectHandle& fish : {first, rotten, last})
        grid_->PlaceObject(fish, {2.0f, 2.0f, 0.0f}, {});
    Part<StandInDecay>(rotten, kDataDecay).freshness = 0.0f;
    SetLogicFrame(7);
    grid_->Update(1.0f);
    EXPECT_EQ(first->updateStamp, 7u);
    EXPECT_EQ(last->updateStamp, 7u);
    EXPECT_NE(rotten->updateStamp, 7u);
    EXPECT_EQ(rotten->container, nullptr);
    EXPECT_FALSE(grid_->GetUpdateList().Contains(rotten.Get()));
    EXPECT_FALSE(grid_->GetCell(0, 0)->Contains(rotten.Get()));
    EXPECT_EQ(grid_->GetUpdateList().Size(), 2u);
}

TEST_F(GridTest, APickUpSwapsWhatTheTakerCarriesAndStaleLinksAreDropped)
{
    grid_->Allocate(2, 2, 16.0f);
    const ObjectHandle alpha = MakeVillager("Alpha", 0, village_);
    auto& hands = Part<Inventory>(alpha, kDataVillagerInventory);
    const ObjectHandle fish = Make(kTypeFish);
    hands.AddItem(fish, {}, {});
    const ObjectHandle wood = Make(kTypeWood);
    grid_->PlaceObject(wood, {5.0f, 6.0f, 0.0f}, {0.0f, 0.0f, 1.0f, 0.0f});

    grid_->LinkObjects(wood, alpha);
    // A second taker in the same step sees the claim and gives up.
    EXPECT_EQ(grid_->FindLinkedObject(wood.Get()), alpha);
    EXPECT_FALSE(grid_->FindLinkedObject(fish.Get()));
    grid_->Update(0.1f);
    EXPECT_EQ(grid_->GetLinkCount(), 0u);
    EXPECT_EQ(wood->container, alpha.Get());
    EXPECT_TRUE(hands.GetContents().Contains(wood.Get()));
    EXPECT_FALSE(hands.GetContents().Contains(fish.Get()));
    EXPECT_EQ(fish->container, village_.Get());
    EXPECT_FLOAT_EQ(fish->position.x, 5.0f);
    EXPECT_FLOAT_EQ(fish->orientation.z, 1.0f);
    EXPECT_TRUE(grid_->GetCell(1, 1)->Contains(fish.Get()));

    // The fish is claimed, then perishes before the step ends: the claim comes to nothing.
    grid_->LinkObjects(fish, alpha);
    Part<StandInDecay>(fish, kDataDecay).freshness = 0.0f;
    grid_->Update(0.1f);
    EXPECT_EQ(fish->container, nullptr);
    EXPECT_TRUE(hands.GetContents().Contains(wood.Get()));
    EXPECT_FALSE(hands.GetContents().Contains(fish.Get()));
    EXPECT_EQ(grid_->GetLinkCount(), 0u);
}

TEST_F(GridTest, BumpPushesEveryBodyOnTheArea)
{
    grid_->Allocate(2, 2, 16.0f);
    const ObjectHandle wood = Make(kTypeWood);
    grid_->PlaceObject(wood, {1.0f, 1.0f, 0.0f}, {});
    grid_->BumpObjects({0.0f, 0.0f, 3.0f});
    EXPECT_FLOAT_EQ(Part<StandInPhysics>(wood, kDataPhysics).velocity.z, 3.0f);
}

TEST_F(GridTest, DrawSkipsWhatLiesBeyondTheFrustumOnceEachAndTheTreeLevelShowsItsBoxes)
{
    grid_->Allocate(7, 4, 150.0f);
    grid_->BuildHeightTree();
    const ObjectHandle near = Item(kTypeWood, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    const ObjectHandle far = Item(kTypeWood, {-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    grid_->PlaceObject(near, {9.375f, 9.375f, 0.0f}, {}); // four cells, drawn once
    grid_->PlaceObject(far, {140.0f, 140.0f, 0.0f}, {});

    // Everything with x > 50 is outside.
    zr::CameraFrustum frustum;
    for (plat::Plane& plane : frustum.planes)
        plane = {0.0f, 0.0f, 0.0f, -1.0f};
    frustum.planes[0] = {1.0f, 0.0f, 0.0f, -50.0f};
    {
        StandInGame view;
        view.view.frustum = &frustum;
        grid_->Draw(0.0f, {}, {});
        EXPECT_EQ(grid_->GetLastDrawnObjects(), (std::vector<const Object*>{near.Get()}));
        EXPECT_TRUE(grid_->GetLastDrawnBoxes().empty());
    }
    // A low light stretches the far object's shadow back into view.
    {
        StandInGame view;
        view.view = {&frustum, {-1.0f, -0.01f, 0.0f}, {}};
        grid_->Draw(0.0f, {}, {});
        EXPECT_EQ(grid_->GetLastDrawnObjects().size(), 2u);
    }
    // Without a camera nothing is culled.
    grid_->SetQuadTreeDrawLevel(0);
    grid_->Draw(0.0f, {}, {});
    EXPECT_EQ(grid_->GetLastDrawnObjects().size(), 2u);
    ASSERT_EQ(grid_->GetLastDrawnBoxes().size(), 2u);
    EXPECT_FLOAT_EQ(grid_->GetLastDrawnBoxes()[0].box.max.x, 150.0f);
    EXPECT_FLOAT_EQ(grid_->GetLastDrawnBoxes()[0].box.max.z, 10.0f);
    grid_->SetQuadTreeDrawLevel(2);
    grid_->Draw(0.0f, {}, {});
    EXPECT_EQ(grid_->GetLastDrawnBoxes().size(), 32u);
}

TEST(ShadowBounds, StretchesTheBoxAlongTheLightDownToTheGround)
{
    const BoundingBox box{{0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 2.0f}};
    struct Case
    {
        Vector3 light;
        BoundingBox expected;
    };
    const Case cases[] = {
        {{0.5f, 0.0005f, 0.5f}, box}, // light along the ground: unchanged
        {{1.0f, -1.0f, 0.0f}, {{0.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 2.0f}}},
        {{-1.0f, -2.0f, -1.0f}, {{-1.0f, -1.0f, 0.0f}, {1.0f, 1.0f, 2.0f}}},
    };
    for (const Case& c : cases)
    {
        const BoundingBox b = MovementGrid::ShadowBounds(box, c.light);
        EXPECT_FLOAT_EQ(b.min.x, c.expected.min.x);
        EXPECT_FLOAT_EQ(b.min.y, c.expected.min.y);
        EXPECT_FLOAT_EQ(b.min.z, c.expected.min.z);
        EXPECT_FLOAT_EQ(b.max.x, c.expected.max.x);
        EXPECT_FLOAT_EQ(b.max.y, c.expected.max.y);
        EXPECT_FLOAT_EQ(b.max.z, c.expected.max.z);
    }
}

} // namespace
