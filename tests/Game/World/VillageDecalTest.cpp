// Ground decals: which terrain vertices a decal takes and how its texture lies over them, how
// footprints fade and go and igloo light follows the clock, and the manager's totals, buffers and
// batches over a generated village.
#include "Game/World/VillageDecalMgr.h"
#include "VillageMgrFixture.h"

#include "Display/DisplayDevice.h"
#include "Display/IBResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/VBResourceMgr.h"
#include "Game/Objects/Time.h"
#include "Platform/Graphics/NullDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace
{

using zr::DecalGround;
using zr::DecalVertex;
using zr::VillageDecal;

constexpr float kCell = 1.171875f; // 150 / 128

// The square's corners in the order the game gives them.
struct Square
{
    float corners[4][2];
    Square(float minX, float minY, float maxX, float maxY)
        : corners{{minX, minY}, {minX, maxY}, {maxX, minY}, {maxX, maxY}}
    {
    }
};

// A terrain whose height at vertex (i, j) is i + 100 j and whose normal names the vertex too.
class DecalGroundTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        grid_.Allocate(7, 4, 150.0f);
        for (int j = 0; j < 129; ++j)
            for (int i = 0; i < 129; ++i)
            {
                grid_.GetHeights()[i + j * 129] = float(i + 100 * j);
                normals_.push_back({float(i), 1.0f, float(j)});
            }
        ground_.grid = &grid_;
        ground_.normals = &normals_;
    }

    VQ::OBJ::MovementGrid grid_{nullptr};
    std::vector<TerrainNormal> normals_;
    DecalGround ground_;
};

TEST_F(DecalGroundTest, ADecalTakesTheVerticesUnderItsRectangle)
{
    struct Case
    {
        const char* what;
        Square square;
        int firstColumn, columns, firstRow, rows;
    };
    const Case cases[] = {
        {"a print inside one cell", {9.45f, 9.45f, 10.45f, 10.45f}, 8, 2, 8, 2},
        {"a print over a corner of four cells", {9.0f, 9.0f, 10.0f, 10.0f}, 7, 3, 7, 3},
        {"a maximum on a vertex takes one more", {8.5f, 20.0f, 8 * kCell, 21.0f}, 7, 3, 17, 2},
        {"turned corners give their bounding rectangle", {12.0f, 5.0f, 11.0f, 4.0f}, 9, 3, 3, 3},
        {"a sliver just past zero", {-0.5f, 1.5f, 0.5f, 2.0f}, 0, 2, 1, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VillageDecal decal;
        decal.Build(c.square.corners, 0.0f, 1.0f, ground_);
        ASSERT_EQ(decal.vertices.size(), std::size_t(c.columns * c.rows));
        EXPECT_EQ(decal.indices.size(), std::size_t((c.columns - 1) * (c.rows - 1) * 6));
        // Rows of the grid, y ascending, each x ascending, with the terrain's heights and normals.
        for (int r = 0; r < c.rows; ++r)
            for (int q = 0; q < c.columns; ++q)
            {
                const DecalVertex& v = decal.vertices[std::size_t(r * c.columns + q)];
                const int i = c.firstColumn + q, j = c.firstRow + r;
                EXPECT_FLOAT_EQ(v.position[0], float(i) * kCell);
                EXPECT_FLOAT_EQ(v.position[1], float(i + 100 * j));
                EXPECT_FLOAT_EQ(v.position[2], float(j) * kCell);
                EXPECT_EQ(v.normal[0], float(i));
                EXPECT_EQ(v.normal[2], float(j));
                EXPECT_EQ(v.colour, 0xFFFFFFFFu);
            }
        for (std::uint16_t index : decal.indices)
            EXPECT_LT(index, decal.vertices.size());
    }
    // Two triangles per cell, the cell's lower left corner first.
    VillageDecal one;
    one.Build(cases[0].square.corners, 0.0f, 1.0f, ground_);
    EXPECT_EQ(one.indices, (std::vector<std::uint16_t>{0, 2, 1, 1, 2, 3}));
}

// A faded print is built again where the next one falls: from one cell to four, it keeps the
// lists it had rather than growing them in the middle of a walk.
TEST_F(DecalGroundTest, ARebuiltPrintKeepsItsStorageWhateverCellsItFallsAcross)
{
    const Square oneCell{9.45f, 9.45f, 10.45f, 10.45f}, twoCells{9.0f, 20.2f, 10.0f, 21.2f},
        fourCells{9.0f, 9.0f, 10.0f, 10.0f};
    VillageDecal decal;
    decal.Build(oneCell.corners, 0.0f, 0.7f, ground_);
    ASSERT_EQ(decal.vertices.size(), 4u);
    const DecalVertex* vertices = decal.vertices.data();
    const std::uint16_t* indices = decal.indices.data();
    for (const Square* s : {&twoCells, &fourCells, &oneCell, &fourCells})
    {
        decal.Build(s->corners, 1.0f, 0.7f, ground_);
        EXPECT_EQ(decal.vertices.data(), vertices) << decal.vertices.size() << " vertices";
        EXPECT_EQ(decal.indices.data(), indices) << decal.indices.size() << " indices";
    }
    EXPECT_EQ(decal.vertices.size(), 9u);
}

TEST_F(DecalGroundTest, ADecalPastTheTerrainHasNoGeometry)
{
    const Square cases[] = {
        {149.5f, 10.0f, 150.5f, 11.0f}, // reaches vertex 129
        {10.0f, 149.0f, 11.0f, 151.0f},
        {-2.0f, 10.0f, -1.0f, 11.0f}, // starts at vertex -1
        {10.0f, -3.0f, 11.0f, -1.5f},
    };
    for (const Square& s : cases)
    {
        VillageDecal decal;
        decal.Build(s.corners, 0.0f, 1.0f, ground_);
        EXPECT_TRUE(decal.vertices.empty()) << s.corners[0][0] << "," << s.corners[0][1];
        EXPECT_TRUE(decal.indices.empty());
    }
}

// The rectangle from vertex 8 to vertex 10 on both axes: its vertices 8, 9, 10 and 11 sit at
// 0, 0.5, 1 and 1.5 of it.
TEST_F(DecalGroundTest, TheTextureIsScaledAndTurnedAboutTheRectanglesMiddle)
{
    const Square square{8 * kCell, 8 * kCell, 10 * kCell, 10 * kCell};
    const float at[4] = {0.0f, 0.5f, 1.0f, 1.5f};
    struct Case
    {
        const char* what;
        float angle, scale;
        // u and v of a vertex from its place (x, y) across the rectangle.
        float (*u)(float x, float y);
        float (*v)(float x, float y);
        float tangent[3]; // along increasing u, render order (x, height, y), on flat ground
    };
    const Case cases[] = {
        {"as it is",
         0.0f,
         1.0f,
         [](float x, float) { return x; },
         [](float, float y) { return y; },
         {1, 0, 0}},
        {"scaled to 0.7",
         0.0f,
         0.7f,
         [](float x, float) { return (x - 0.5f) / 0.7f + 0.5f; },
         [](float, float y) { return (y - 0.5f) / 0.7f + 0.5f; },
         {1, 0, 0}},
        {"half a turn mirrors both",
         3.1415927f,
         1.0f,
         [](float x, float) { return 1.0f - x; },
         [](float, float y) { return 1.0f - y; },
         {-1, 0, 0}},
        {"a quarter turn",
         1.5707964f,
         1.0f,
         [](float, float y) { return 1.0f - y; },
         [](float x, float) { return x; },
         {0, 0, -1}},
    };
    grid_.SetAllHeights(2.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        VillageDecal decal;
        decal.Build(square.corners, c.angle, c.scale, ground_);
        ASSERT_EQ(decal.vertices.size(), 16u);
        for (int r = 0; r < 4; ++r)
            for (int q = 0; q < 4; ++q)
            {
                const DecalVertex& v = decal.vertices[std::size_t(r * 4 + q)];
                EXPECT_NEAR(v.u, c.u(at[q], at[r]), 1e-5f) << q << "," << r;
                EXPECT_NEAR(v.v, c.v(at[q], at[r]), 1e-5f) << q << "," << r;
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(v.tangent[k], c.tangent[k], 1e-5f) << q << "," << r << " component " << k;
            }
    }
}

TEST(VillageDecalFade, AFootprintKeepsItsColourForHalfItsLifeThenFadesByItsAlpha)
{
    struct Case
    {
        float age;
        std::uint32_t colour;
    };
    const Case cases[] = {{0.0f, 0xFFFFFFFFu}, {4.9f, 0xFFFFFFFFu},  {5.0f, 0xFF010101u},
                          {7.5f, 0x7F010101u}, {10.0f, 0x00010101u}, {12.0f, 0x00010101u}};
    for (const Case& c : cases)
    {
        VillageDecal print;
        print.vertices.resize(4);
        for (DecalVertex& v : print.vertices)
            v.colour = 0xFFFFFFFFu;
        print.life = zr::VillageDecalMgr::kFootprintLife;
        print.fade = true;
        print.Update(c.age);
        EXPECT_FLOAT_EQ(print.age, c.age);
        for (const DecalVertex& v : print.vertices)
            EXPECT_EQ(v.colour, c.colour) << "age " << c.age;
    }
    // A decal that does not fade neither ages nor changes.
    VillageDecal dirt;
    dirt.vertices.resize(1);
    dirt.vertices[0].colour = 0xFFFFFFFFu;
    dirt.Update(100.0f);
    EXPECT_EQ(dirt.age, 0.0f);
    EXPECT_EQ(dirt.vertices[0].colour, 0xFFFFFFFFu);
}

TEST(VillageDecalFade, IglooLightIsBrightAtNightAndGoneByDay)
{
    struct Case
    {
        int hour, minute;
        std::uint32_t alpha;
    };
    const Case cases[] = {{0, 0, 235}, {2, 30, 117},  {5, 0, 0},    {12, 0, 0},
                          {17, 0, 0},  {20, 30, 117}, {23, 59, 234}};
    for (const Case& c : cases)
        EXPECT_EQ(zr::IglooLightDecal::AlphaAt(float(c.hour * 3600 + c.minute * 60) * 0.000011574074f),
                  c.alpha)
            << c.hour << ":" << c.minute;
}

// A generated village on a headless device: the population lays its decals through the manager,
// which keeps them in the shared buffers.
class VillageDecalMgrTest : public objtest::VillageDeviceTest
{
protected:
    void SetUp() override
    {
        objtest::VillageDeviceTest::SetUp();
        zr::IBResourceMgr::AddRef();
        zr::VBResourceMgr::AddRef();
        decals_ = zr::VillageDecalMgr::AddRef();
    }
    void TearDown() override
    {
        // The sections hold index buffers: the village goes before the buffer managers.
        objects_->DestroyVillage();
        villages_->ReleaseVillage();
        zr::VillageDecalMgr::Release();
        zr::VBResourceMgr::Release();
        zr::IBResourceMgr::Release();
        objtest::VillageDeviceTest::TearDown();
    }

    std::size_t Count(int kind) const { return decals_->GetDecals().count(kind); }

    // The room the lying decals' lists hold.
    std::pair<int, int> Held() const
    {
        std::pair<int, int> held;
        for (const auto& entry : decals_->GetDecals())
        {
            held.first += int(entry.second->vertices.capacity());
            held.second += int(entry.second->indices.capacity());
        }
        return held;
    }

    // A footprint at the village's middle, on its grid.
    void Step(float x = 75.0f, float y = 75.0f)
    {
        const Square s{x - 0.5f, y - 0.5f, x + 0.5f, y + 0.5f};
        decals_->AddDecal(zr::kDecalFootprint, s.corners, 0.0f, 0.7f);
    }

    zr::VillageDecalMgr* decals_ = nullptr;
};

TEST_F(VillageDecalMgrTest, ThePopulationLaysItsDecalsAndReleasingTheVillageTakesThemAll)
{
    Generate("Glimmersby");
    EXPECT_EQ(Count(zr::kDecalIglooLight), 8u) << "one light pool per igloo";
    std::size_t dirt = 0;
    for (const zr::GroundDecal& d : villages_->GetDecals())
        dirt += d.kind == zr::kDecalDirt;
    EXPECT_EQ(Count(zr::kDecalDirt), dirt);
    EXPECT_GT(dirt, 0u);
    int vertices = 0, indices = 0;
    for (const auto& [kind, decal] : decals_->GetDecals())
    {
        EXPECT_FALSE(decal->vertices.empty()) << "kind " << kind;
        vertices += int(decal->vertices.size());
        indices += int(decal->indices.size());
    }
    EXPECT_EQ(decals_->GetVertexTotal(), vertices);
    EXPECT_EQ(decals_->GetIndexTotal(), indices);
    EXPECT_LT(vertices, decals_->GetVertexCapacity());
    EXPECT_LT(indices, decals_->GetIndexCapacity());

    Step();
    villages_->ReleaseVillage();
    EXPECT_TRUE(decals_->GetDecals().empty());
    EXPECT_EQ(decals_->GetVertexTotal(), 0);
    EXPECT_EQ(decals_->GetIndexTotal(), 0);
    // Counted from nothing again.
    Generate("Glimmersby");
    EXPECT_EQ(decals_->GetVertexTotal(), vertices);
}

TEST_F(VillageDecalMgrTest, FootprintsAgeWithTheVillagesTimeAndGoOnceFaded)
{
    Generate("Glimmersby");
    const int lasting = decals_->GetVertexTotal();
    Step();
    const int print = decals_->GetVertexTotal() - lasting;
    EXPECT_EQ(print, 9) << "a 1 x 1 print over the middle's corner takes 3 x 3 vertices";

    // Paused, nothing ages.
    const float scale = objects_->GetVillageTimeScale();
    objects_->SetVillageTimeScale(0.0f);
    for (int i = 0; i < 400; ++i)
        decals_->UpdateDecals(1.0f / 30.0f);
    EXPECT_EQ(Count(zr::kDecalFootprint), 1u);
    EXPECT_EQ(decals_->GetDecals().find(zr::kDecalFootprint)->second->age, 0.0f);

    // At the play scale a step's decal time is its real time: gone just after ten seconds.
    objects_->SetVillageTimeScale(VQ::OBJ::ObjectMgr::kPlayTimeScale);
    decals_->UpdateDecals(10.0f);
    EXPECT_EQ(Count(zr::kDecalFootprint), 1u) << "ten seconds old is not yet past its life";
    decals_->UpdateDecals(0.01f);
    EXPECT_EQ(Count(zr::kDecalFootprint), 0u);
    EXPECT_EQ(decals_->GetVertexTotal(), lasting);
    EXPECT_EQ(Count(zr::kDecalIglooLight), 8u) << "light and dirt stay";
    objects_->SetVillageTimeScale(scale);
}

TEST_F(VillageDecalMgrTest, BuffersDoubleWhenTheRoomTheDecalsHoldReachesThem)
{
    Generate("Glimmersby");
    ASSERT_GE(decals_->GetVertexCapacity(), zr::VillageDecalMgr::kFirstVertexCapacity);
    ASSERT_GE(decals_->GetIndexCapacity(), zr::VillageDecalMgr::kFirstIndexCapacity);
    decals_->ClearAll();
    // Capacities never shrink; prints fill them until each one's room reaches its own.
    const int vertices = decals_->GetVertexCapacity(), indices = decals_->GetIndexCapacity();
    while (Held().first < vertices)
    {
        EXPECT_EQ(decals_->GetVertexCapacity(), vertices);
        Step(20.0f + float(decals_->GetDecals().size() % 100), 75.0f);
        if (Held().second < indices)
        {
            EXPECT_EQ(decals_->GetIndexCapacity(), indices) << "the indices grow on their own";
        }
    }
    EXPECT_EQ(decals_->GetVertexCapacity(), vertices * 2);
    while (Held().second < indices)
        Step();
    EXPECT_EQ(decals_->GetIndexCapacity(), indices * 2);
    EXPECT_GT(decals_->GetVertexCapacity(), decals_->GetVertexTotal());
    EXPECT_GT(decals_->GetIndexCapacity(), decals_->GetIndexTotal());
}

// Prints inside a cell fade and as many fall across cell corners, more than twice their
// vertices: the walk reuses the faded prints, and the buffers that held the first ones hold these.
TEST_F(VillageDecalMgrTest, AWalkOverFadedPrintsNeverGrowsTheBuffers)
{
    Generate("Glimmersby");
    decals_->ClearAll();
    const int prints = decals_->GetVertexCapacity() / 8; // 4 each fit, 9 each do not
    const float inCell = 64.5f * kCell, onCorner = 64.0f * kCell;
    for (int i = 0; i < prints; ++i)
        Step(inCell, inCell);
    ASSERT_EQ(decals_->GetVertexTotal(), prints * 4);
    const int vertices = decals_->GetVertexCapacity(), indices = decals_->GetIndexCapacity();
    const float scale = objects_->GetVillageTimeScale();
    objects_->SetVillageTimeScale(VQ::OBJ::ObjectMgr::kPlayTimeScale);
    decals_->UpdateDecals(zr::VillageDecalMgr::kFootprintLife + 0.01f);
    objects_->SetVillageTimeScale(scale);
    ASSERT_EQ(Count(zr::kDecalFootprint), 0u);
    for (int i = 0; i < prints; ++i)
        Step(onCorner, onCorner);
    ASSERT_EQ(decals_->GetVertexTotal(), prints * 9);
    EXPECT_EQ(decals_->GetVertexCapacity(), vertices);
    EXPECT_EQ(decals_->GetIndexCapacity(), indices);
    EXPECT_GT(vertices, decals_->GetVertexTotal());
    EXPECT_GT(indices, decals_->GetIndexTotal());
}

TEST_F(VillageDecalMgrTest, EachKindIsWrittenBehindTheOneBeforeIt)
{
    Generate("Glimmersby");
    // No footprints: the dirt starts the frame's buffers and discards what they held.
    int vertex = -1, index = -1;
    decals_->Draw(zr::kDecalFootprint, 0, 0, &vertex, &index);
    EXPECT_EQ(vertex, 0);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(decals_->GetGeometry(zr::kDecalFootprint).primitiveCount, 0);
    decals_->Draw(zr::kDecalDirt, vertex, index, &vertex, &index);
    int dirtVertices = 0, dirtIndices = 0;
    for (auto [it, end] = decals_->GetDecals().equal_range(zr::kDecalDirt); it != end; ++it)
    {
        dirtVertices += int(it->second->vertices.size());
        dirtIndices += int(it->second->indices.size());
    }
    EXPECT_EQ(vertex, dirtVertices);
    EXPECT_EQ(index, dirtIndices);
    const zr::DecalRenderableGeometry& dirt = decals_->GetGeometry(zr::kDecalDirt);
    EXPECT_EQ(dirt.startIndex, 0);
    EXPECT_EQ(dirt.primitiveCount, dirtIndices / 3);
    EXPECT_EQ(dirt.vertexBuffer->GetLastLockFlags(), 0x2000u);

    const int lightStart = vertex, lightIndexStart = index;
    decals_->Draw(zr::kDecalIglooLight, vertex, index, &vertex, &index);
    EXPECT_EQ(vertex, decals_->GetVertexTotal());
    EXPECT_EQ(index, decals_->GetIndexTotal());
    const zr::DecalRenderableGeometry& light = decals_->GetGeometry(zr::kDecalIglooLight);
    EXPECT_EQ(light.startIndex, lightIndexStart);
    EXPECT_EQ(light.vertexBuffer->GetLastLockFlags(), 0x1000u) << "behind the dirt, nothing overwritten";

    // The first light's vertices follow the dirt's, and its indices point at them.
    const VillageDecal& first = *decals_->GetDecals().find(zr::kDecalIglooLight)->second;
    auto* vertices = static_cast<const DecalVertex*>(light.vertexBuffer->Lock(0, 0x10, -1));
    ASSERT_NE(vertices, nullptr);
    EXPECT_EQ(std::memcmp(&vertices[lightStart], first.vertices.data(), sizeof(DecalVertex)), 0);
    light.vertexBuffer->Unlock();
    auto* indices = static_cast<const std::uint16_t*>(light.indexBuffer->Lock(0, 0x10, -1));
    ASSERT_NE(indices, nullptr);
    for (std::size_t k = 0; k < first.indices.size(); ++k)
        EXPECT_EQ(indices[std::size_t(lightIndexStart) + k], first.indices[k] + lightStart);
    light.indexBuffer->Unlock();
}

// The decals lie in the buffers from frame to frame: a kind is written again only when one of its
// decals came, went or changed colour, when the kinds before it moved it, or when the buffers
// were made again. Each frame still draws every kind.
TEST_F(VillageDecalMgrTest, AKindIsWrittenAgainOnlyWhenItChangedOrMoved)
{
    Generate("Glimmersby");
    const std::shared_ptr<plat::NullDeviceRecord> record = device_->GetRecord();
    // The starts of the vertex locks of one frame's kinds, each after its own.
    auto frame = [&]
    {
        const std::size_t mark = record->calls.size();
        int vertex = 0, index = 0;
        for (int kind = 0; kind < zr::kDecalKindCount; ++kind)
            decals_->Draw(kind, vertex, index, &vertex, &index);
        EXPECT_EQ(vertex, decals_->GetVertexTotal());
        std::vector<std::uint64_t> starts;
        for (std::size_t i = mark; i < record->calls.size(); ++i)
            if (record->calls[i].name == "VertexBuffer::Lock")
                starts.push_back(record->calls[i].args.at(1) / sizeof(DecalVertex));
        return starts;
    };
    auto vertices = [&](int kind)
    {
        std::uint64_t n = 0;
        for (auto [it, end] = decals_->GetDecals().equal_range(kind); it != end; ++it)
            n += it->second->vertices.size();
        return n;
    };
    decals_->UpdateDecals(0.0f); // the lights take the clock's colour
    EXPECT_EQ(frame(), (std::vector<std::uint64_t>{0, vertices(zr::kDecalDirt)})) << "the dirt and the lights";
    const int dirtPrimitives = decals_->GetGeometry(zr::kDecalDirt).primitiveCount;
    EXPECT_TRUE(frame().empty());
    EXPECT_EQ(decals_->GetGeometry(zr::kDecalDirt).primitiveCount, dirtPrimitives) << "drawn all the same";

    // A footprint comes first: every kind behind it moves.
    Step();
    const std::vector<std::uint64_t> all{0, 9, 9 + vertices(zr::kDecalDirt)};
    EXPECT_EQ(frame(), all);
    EXPECT_TRUE(frame().empty());

    // Past half its life the print fades, and only it is written.
    const float scale = objects_->GetVillageTimeScale();
    objects_->SetVillageTimeScale(VQ::OBJ::ObjectMgr::kPlayTimeScale);
    decals_->UpdateDecals(4.0f);
    EXPECT_TRUE(frame().empty()) << "still at full colour";
    decals_->UpdateDecals(2.0f);
    EXPECT_EQ(frame(), (std::vector<std::uint64_t>{0}));
    objects_->SetVillageTimeScale(scale);

    // Buffers made again hold nothing.
    zr::DynamicVBResource& buffer = *decals_->GetGeometry(zr::kDecalDirt).vertexBuffer.Get();
    ASSERT_EQ(buffer.OnLostDevice(), plat::kOk);
    ASSERT_EQ(buffer.OnResetDevice(), plat::kOk);
    EXPECT_EQ(frame(), all);
    EXPECT_TRUE(frame().empty());
}

} // namespace
