// The terrain component: what village building puts in it, the culled sections and lake in the
// scene queue with the effects of the pass, and the falling snow over the drawn sections.
#include "Game/World/Terrain.h"
#include "Display/Camera.h"
#include "Display/RenderMgr.h"
#include "Display/SceneMgr.h"
#include "Game/Objects/AppearanceFixture.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "Particles/ParticleEffectSource.h"
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleMgr.h"
#include "Platform/Effects/Effect.h"
#include "Support/StandInGame.h"
#include "Support/StandIns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace objtest
{
namespace
{

// 150 / 8. GetSectionSize returns the whole number 18, so positions are worked out from this value
// instead.
constexpr float kS = 18.75f; // the sections' side

// The game manager's culling camera: a frustum of the planes given (the rest never cull) and
// an eye.
class Culling
{
public:
    // The eye's height is in y here, while objects in the village carry theirs in z. Viewers
    // placed at z = 0 are therefore 12 below the eye.
    Culling() { game_.view.eye = {0, 12, 0}; }
    void Cull(std::initializer_list<plat::Plane> planes)
    {
        int i = 0;
        // A point is out when its distance to a plane is positive. This plane gives -1 everywhere,
        // so it culls nothing; {1, 0, 0, -80} gives x - 80 and culls what lies beyond 80.
        // Resetting all planes first also clears those of an earlier call. The list may not be
        // longer than the frustum's own array.
        for (plat::Plane& p : frustum_.planes)
            p = {0, 0, 0, -1};
        for (const plat::Plane& p : planes)
            frustum_.planes[i++] = p;
        // The view keeps a pointer to the member, so this object must stay alive while anything is
        // drawn.
        game_.view.frustum = &frustum_;
    }
    // Without a frustum nothing is culled.
    void Off() { game_.view.frustum = nullptr; }
    Vector3& Eye() { return game_.view.eye; }

private:
    StandInGame game_;
    zr::CameraFrustum frustum_;
};

class TerrainTest : public AppearanceTest
{
protected:
    // The managers, links and component installers come before NewVillage, because building the
    // village is what creates the terrain, its snow systems and the weather part looked up
    // afterwards. terrain_ and weather_ are plain pointers into that village and end with it.
    void SetUp() override
    {
        AppearanceTest::SetUp();
        zr::SetParticleEffectSource(VQ::AppearanceMgr::AddRef());
        zr::ParticleMgr::AddRef();
        villages_ = zr::VillageMgr::AddRef();
        objects_ = ObjectMgr::AddRef();
        SetVillageLink(villages_);
        zr::SetParticleLink(&villages_->GetWorldParticleLink());
        InstallWorldComponents();
        zr::VillageMgr::InstallComponents();
        InstallStandIns();
        objects_->NewVillage(QF::String("Terrain"), QF::String("Alpha"), 0.5f, true);
        village_ = objects_->GetVillage();
        ASSERT_TRUE(village_);
        terrain_ = &Part<Terrain>(village_, kDataTerrain);
        weather_ = &Part<OutdoorWeather>(village_, kDataOutdoorWeather);
        scene_ = zr::SceneMgr::Instance();
    }

    // The queue holds pointers to the terrain's sections and lake, so it is emptied before the
    // village goes. The handle is dropped next, and the object, village and particle managers are
    // released in the reverse of the order they were taken.
    void TearDown() override
    {
        scene_->Clear();
        village_.Reset();
        objects_->DestroyVillage();
        ObjectMgr::Release();
        zr::VillageMgr::Release();
        zr::ParticleMgr::Release();
        AppearanceTest::TearDown();
    }

    // The indices of the queued sections, in queue order; the lake as -1.
    std::vector<int> Queued() const
    {
        std::vector<int> queued;
        for (std::size_t i = 0; i < scene_->GetItemCount(); ++i)
        {
            const RenderableGeometry* g = scene_->GetItem(i).geometry;
            if (g == &terrain_->GetLake())
                queued.push_back(-1);
            else
                queued.push_back(int(static_cast<const zr::VillageSection*>(g) - terrain_->GetSections()));
        }
        return queued;
    }

    // Counts the items waiting under one effect, which shows the pass and detail level they were
    // queued for.
    std::size_t FiledUnder(const char* effect) const { return scene_->GetBucketItems(Effect(effect)).size(); }

    void PlaceViewer(float x, float y, float z)
    {
        // z is the height here; the snow is measured between it and the eye's y.
        const ObjectHandle viewer = objects_->GetViewVondri();
        ASSERT_TRUE(viewer);
        viewer->position = {x, y, z};
    }

    // Constructed before SetUp runs, so the eye is already at 12 when the village is built, and
    // shared by the whole test.
    Culling culling_;
    zr::VillageMgr* villages_ = nullptr;
    ObjectMgr* objects_ = nullptr;
    zr::SceneMgr* scene_ = nullptr;
    ObjectHandle village_;
    Terrain* terrain_ = nullptr;
    OutdoorWeather* weather_ = nullptr;
};

TEST_F(TerrainTest, VillageBuildingFillsTheTerrain)
{
    ASSERT_NE(terrain_->GetSections(), nullptr);
    EXPECT_EQ(villages_->GetSections(), terrain_->GetSections());
    EXPECT_EQ(terrain_->GetSectionCount(), 64u);
    EXPECT_EQ(terrain_->GetWorldSize(), 150);
    EXPECT_EQ(terrain_->GetSectionSize(), 18);
    EXPECT_EQ(terrain_->GetSectionsPerSide(), 8);
    const BoundingBox& lake = terrain_->GetLakeBounds();
    EXPECT_LT(lake.min.x, lake.max.x);
    EXPECT_LT(lake.min.y, lake.max.y);
    EXPECT_EQ(lake.min.z, 0.0f);
    EXPECT_EQ(lake.max.z, 1.0f);
    EXPECT_NE(terrain_->GetLake().GetVertexBuffer().Get(), nullptr);

    ASSERT_EQ(terrain_->GetSnowSystems().size(), 64u);
    // Collecting the rectangles in a set proves that no two sections share a column and row: a
    // repeat would leave fewer than 64.
    std::set<std::vector<float>> rects;
    for (int i = 0; i < 64; ++i)
    {
        const zr::VillageSection& section = terrain_->GetSections()[i];
        const auto& pair = terrain_->GetSnowSystems()[std::size_t(i)];
        ASSERT_TRUE(pair.pointSprites && pair.billboards);
        const float c = float(section.GetColumn()), r = float(section.GetRow());
        // The snow systems stand in section order, and their parameters are the section's two
        // corners followed by an empty accumulator. Column 2, row 1 gives 37.5, 18.75, 56.25,
        // 37.5, 0.
        const std::vector<float> rect{c * kS, r * kS, (c + 1) * kS, (r + 1) * kS, 0.0f};
        EXPECT_EQ(pair.pointSprites->parameters, rect);
        EXPECT_EQ(pair.billboards->parameters, rect);
        rects.insert(rect);
    }
    EXPECT_EQ(rects.size(), 64u);
}

TEST_F(TerrainTest, SectionsAndLakeAreCulledByTheirBoxes)
{
    // Level 3 of the height tree has 8 x 8 nodes, one for each section, so a node's max is the top
    // of that section's box.
    const auto& grid = Part<MovementGrid>(village_, kDataMovementGrid);
    float highest = -1e9f;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            highest = std::max(highest, grid.GetHeightNode(3, c, r).max);
    // Slightly above the first section's top, so that section itself falls under the limit and at
    // least one is culled.
    const float k = grid.GetHeightNode(3, 0, 0).max + 0.001f;
    std::size_t below = 0;
    for (int i = 0; i < 64; ++i)
    {
        const zr::VillageSection& s = terrain_->GetSections()[i];
        // Adds 1 for each section that lies wholly under k. The plane in the case below gives k -
        // z, which stays positive for such a box even at its top.
        below += grid.GetHeightNode(3, s.GetColumn(), s.GetRow()).max < k;
    }
    const BoundingBox& lake = terrain_->GetLakeBounds();
    struct Case
    {
        const char* what;
        std::vector<plat::Plane> planes;
        std::size_t sections;
        bool lake;
    };
    // Column 4 starts at 75 and column 5 at 93.75, so five columns of eight sections stay for x =
    // 80. For x = 75 the distance is exactly 0, which does not count as out, and the number is
    // still 40.
    const Case cases[] = {
        {"nothing culled", {}, 64, true},
        {"x beyond 80: columns 5 to 7 out", {{1, 0, 0, -80}}, 40, lake.min.x <= 80.0f},
        {"x beyond 75 exactly: column 4 touches it", {{1, 0, 0, -75}}, 40, lake.min.x <= 75.0f},
        {"below the first section's top: by the height tree", {{0, 0, -1, k}}, 64 - below, false},
        {"above everything", {{0, 0, 1, -(highest + 1.0f)}}, 64, true},
        {"everything", {{0, 0, 1, 1000}}, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts from no frustum, so the case without planes does not inherit those of the case
        // before it.
        culling_.Off();
        if (!c.planes.empty())
            culling_.Cull({c.planes.front()});
        terrain_->Draw(0.0f, {}, {});
        std::vector<int> queued = Queued();
        // The lake is queued after the sections, so it can only be the last entry; it is taken off
        // before the sections are compared.
        const bool lakeQueued = !queued.empty() && queued.back() == -1;
        if (lakeQueued)
            queued.pop_back();
        EXPECT_EQ(queued.size(), c.sections);
        EXPECT_EQ(queued, terrain_->GetVisibleSections());
        EXPECT_TRUE(std::is_sorted(queued.begin(), queued.end()));
        EXPECT_EQ(lakeQueued, c.lake);
        // IsInView answers for the lake alone: it must be false in the height case although
        // sections may still be drawn.
        EXPECT_EQ(terrain_->IsInView(), c.lake);
        // The next case counts what is in the queue, so this one's items must not remain.
        scene_->Clear();
    }
}

TEST_F(TerrainTest, TheDetailSettingPicksTheSurfaceButReflectionsUseTheFirst)
{
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    for (long level : {0L, 1L, 2L})
    {
        SCOPED_TRACE(level);
        villages_->SetVillageLOD(level);
        // The position in this array is the detail level, which lets the loop below demand 64
        // sections under one effect and none under the others.
        const char* surfaces[] = {"VillageSurfaceLOD0.fxo", "VillageSurfaceLOD1.fxo",
                                  "VillageSurfaceLOD2.fxo"};
        terrain_->Draw(0.0f, {}, {});
        for (long other = 0; other < 3; ++other)
            EXPECT_EQ(FiledUnder(surfaces[other]), other == level ? 64u : 0u) << surfaces[other];
        // The lake's scene pass goes with the sections; its main pass waits for Submit.
        EXPECT_EQ(FiledUnder("LakeAmbient.fxo"), 1u);
        EXPECT_EQ(FiledUnder("Lake.fxo"), 0u);
        // Emptied so that the counts after the reflection come from that pass alone.
        scene_->Clear();

        render->BeginScene();
        render->BeginReflection();
        ASSERT_TRUE(render->IsReflectionPass());
        terrain_->Draw(0.0f, {}, {});
        render->EndReflection();
        render->EndFrame();
        // At level 0 both passes use the same effect, so it is levels 1 and 2 that show the
        // reflection ignoring the setting.
        EXPECT_EQ(FiledUnder(surfaces[0]), 64u);
        EXPECT_EQ(FiledUnder(surfaces[1]) + FiledUnder(surfaces[2]), 0u);
        scene_->Clear();
    }
    // The queue was cleared at the end of the loop, so the single lake found here comes from
    // Submit, which queues no sections.
    terrain_->Submit();
    EXPECT_EQ(Queued(), std::vector<int>{-1});
    EXPECT_EQ(FiledUnder("Lake.fxo"), 1u);
    EXPECT_EQ(FiledUnder("LakeAmbient.fxo"), 0u);
}

TEST_F(TerrainTest, EachSectionDrawsWithItsOwnBumpMaps)
{
    villages_->SetVillageLOD(0);
    // Column 1 and row 1 begin at 18.75, beyond the planes at 17.75, so only the section at column
    // 0, row 0 remains. With one section drawn, the textures left in the effect after rendering
    // can only be its own.
    culling_.Cull({{1, 0, 0, -(kS - 1.0f)}, {0, 1, 0, -(kS - 1.0f)}}); // section 0 alone
    terrain_->Draw(0.0f, {}, {});
    ASSERT_EQ(terrain_->GetVisibleSections(), std::vector<int>{0});
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    render->BeginScene();
    scene_->Render(0.0f);
    render->EndFrame();
    const zr::VillageSection& section = terrain_->GetSections()[0];
    const plat::Effect* fx = Effect("VillageSurfaceLOD0.fxo").Get()->GetEffect();
    ASSERT_NE(fx, nullptr);
    for (int slot = 0; slot < zr::VillageSection::kNoiseMapCount; ++slot)
    {
        const zr::TextureFileResource* map = section.GetNoiseMap(slot).Get();
        ASSERT_NE(map, nullptr) << slot;
        ASSERT_NE(*map->GetTextureAddress(), nullptr) << slot;
        // The effect numbers its bump maps from 1, so slot 0 is BumpMapTexture1. What is compared
        // is the texture stored at the address, not the address.
        EXPECT_EQ(fx->GetTexture(fx->GetParameterByName("BumpMapTexture" + std::to_string(slot + 1))),
                  *map->GetTextureAddress())
            << slot;
    }
}

TEST_F(TerrainTest, SnowFallsOnlyOverDrawnSectionsNearTheViewer)
{
    PlaceViewer(10.0f, 10.0f, 0.0f);
    weather_->snowfall = 1.0f;
    weather_->windSpeed = 3.0f;
    culling_.Cull({{1, 0, 0, -80}}); // columns 0 to 4 drawn
    // Draw settles which sections are visible and Update lets snow fall over those, so Update must
    // follow it.
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    for (int i = 0; i < 64; ++i)
    {
        const zr::VillageSection& s = terrain_->GetSections()[i];
        const auto& pair = terrain_->GetSnowSystems()[std::size_t(i)];
        const float cx = (float(s.GetColumn()) + 0.5f) * kS, cy = (float(s.GetRow()) + 0.5f) * kS;
        // Distance on the ground from the viewer to the section's middle. Column 4, row 0 is 74
        // away and must have snow; column 4, row 7 is drawn but 150.3 away and must have none.
        // Between 100 and 150, as for column 4, row 5 at 119, nothing is asserted.
        const float d = std::hypot(cx - 10.0f, cy - 10.0f);
        SCOPED_TRACE(testing::Message() << "section " << s.GetColumn() << "," << s.GetRow());
        if (s.GetColumn() <= 4 && d < 100.0f)
        {
            // Just come into view: a whole box of snow at once.
            EXPECT_GT(pair.pointSprites->particleCount, 0);
            EXPECT_GT(pair.billboards->particleCount, 0);
        }
        else if (s.GetColumn() > 4 || d >= 150.0f)
        {
            EXPECT_EQ(pair.pointSprites->particleCount, 0);
            EXPECT_EQ(pair.billboards->particleCount, 0);
        }
    }
}

TEST_F(TerrainTest, ASectionComingIntoViewIsEmptiedAndFilledAtOnce)
{
    PlaceViewer(10.0f, 10.0f, 0.0f);
    weather_->snowfall = 0.5f;
    const auto& pair = terrain_->GetSnowSystems()[0];
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    const int primed = pair.pointSprites->particleCount;
    // Large enough that the fifths and halves of it used below are still useful whole numbers.
    ASSERT_GT(primed, 10);
    // Seen in the previous step as well: only the step's share falls.
    pair.pointSprites->stateBits |= zr::kStateVisible;
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    const int stepped = pair.pointSprites->particleCount - primed;
    EXPECT_GE(stepped, 0);
    EXPECT_LT(stepped, primed / 5);
    // Out of view and back: the old flakes go, a fresh box comes.
    pair.pointSprites->stateBits &= ~zr::kStateVisible;
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    // Tells a refill from an addition. With 100 primed and 10 stepped the limit is 160; keeping
    // the old flakes under a fresh box would give about 210.
    EXPECT_LT(pair.pointSprites->particleCount, primed + stepped + primed / 2);
    EXPECT_GT(pair.pointSprites->particleCount, primed / 2);
}

TEST_F(TerrainTest, AnEyeLevelWithTheViewerLetsNoSnowFall)
{
    // Viewer and eye are both at height 12, so the box of snow between them has no height. The
    // accumulator must stay at 0, because an infinity or NaN stored there would survive every
    // later addition.
    PlaceViewer(10.0f, 10.0f, 12.0f);
    weather_->snowfall = 1.0f;
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    const auto& pair = terrain_->GetSnowSystems()[0];
    EXPECT_EQ(pair.pointSprites->particleCount, 0);
    EXPECT_EQ(pair.pointSprites->parameters[4], 0.0f);
    // Once the eye rises again the snow comes, from sound accumulators.
    culling_.Eye().y = 20.0f;
    terrain_->Draw(0.0f, {}, {});
    terrain_->Update(192.0f / 30.0f);
    EXPECT_GT(pair.pointSprites->particleCount, 0);
    EXPECT_TRUE(std::isfinite(pair.pointSprites->parameters[4]));
}

TEST_F(TerrainTest, EmissionFollowsSnowfallIntensityAndWind)
{
    const auto& pair = terrain_->GetSnowSystems()[0];
    struct Case
    {
        float snowfall;
        float intensity;
        float wind;
        bool flakes;
        float jitter; // of x and depth; -1: left as it was
    };
    // The jitter grows from 0.4 in still air to 2.0 at a wind of 15 and stays there: 7.5 lies
    // halfway at 1.2, and 20 gives no more than 15.
    const Case cases[] = {
        {0.0f, 1.0f, 5.0f, false, -1.0f}, {1.0f, 0.0f, 5.0f, false, -1.0f}, {1.0f, 1.0f, 0.0f, true, 0.4f},
        {1.0f, 1.0f, 7.5f, true, 1.2f},   {1.0f, 1.0f, 15.0f, true, 2.0f},  {1.0f, 1.0f, 20.0f, true, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.snowfall << " " << c.intensity << " " << c.wind);
        // All cases share one pair of systems, so old flakes and accumulators are cleared first.
        // The jitter is set to -1, a value EmitSnow does not produce here, to show whether it was
        // written.
        zr::DropParticles(pair.pointSprites);
        zr::DropParticles(pair.billboards);
        pair.pointSprites->parameters[4] = pair.billboards->parameters[4] = 0.0f;
        zr::g_terrainJitter = {-1.0f, -1.0f, -1.0f};
        Terrain::SnowInputs in;
        // The box reaches 6 up and down from a centre at 6, so from 0 to 12. EmitSnow is called
        // directly, which leaves visibility and distance out of the test.
        in.centreHeight = 6.0f;
        in.extent = 12.0f;
        in.lead = 0.5f;
        in.rate = 0.5f;
        in.windSpeed = c.wind;
        in.wind = {1.0f, 0.0f, 0.0f};
        in.snowfall = c.snowfall;
        in.intensity = c.intensity;
        terrain_->EmitSnow(pair, in);
        EXPECT_EQ(pair.pointSprites->particleCount > 0, c.flakes);
        EXPECT_EQ(pair.billboards->particleCount > 0, c.flakes);
        if (!c.flakes)
        {
            // Nothing falls, but the accumulators still grow by the rate.
            EXPECT_FLOAT_EQ(pair.billboards->parameters[4], 0.5f * 0.4f);
            EXPECT_FLOAT_EQ(pair.pointSprites->parameters[4], 0.5f * 0.6f);
            EXPECT_EQ(zr::g_terrainJitter.x, -1.0f);
            continue;
        }
        EXPECT_NEAR(zr::g_terrainJitter.x, c.jitter, 1e-5f);
        EXPECT_EQ(zr::g_terrainJitter.y, 0.0f);
        EXPECT_NEAR(zr::g_terrainJitter.z, c.jitter, 1e-5f);
        // Counts: the box volume times accumulator, snowfall, intensity and 0.45.
        const float V = kS * kS * 12.0f;
        EXPECT_EQ(pair.billboards->particleCount, int(V * 0.2f * 0.45f));
        EXPECT_EQ(pair.pointSprites->particleCount, int(V * 0.3f * 0.45f));
        // Every flake starts in the box moved upwind by half a second of wind and falls.
        for (const zr::Particle* p = pair.pointSprites->particles; p != nullptr; p = p->next)
        {
            // The lead of 0.5 moves the box against the wind, so for a wind of 20 the flakes start
            // between -10 and 8.75. They then drift at 0.6 of the wind and fall faster as it
            // grows: 1.5 at a wind of 15.
            ASSERT_GE(p->position.x, -0.5f * c.wind - 1e-3f);
            ASSERT_LE(p->position.x, kS - 0.5f * c.wind + 1e-3f);
            ASSERT_GE(p->position.y, 0.0f);
            ASSERT_LE(p->position.y, 12.0f);
            ASSERT_NEAR(p->velocity.y, -(1.0f + c.wind / 30.0f), 1e-5f);
            ASSERT_NEAR(p->velocity.x, c.wind * 0.6f, 1e-5f);
        }
    }
}

TEST_F(TerrainTest, TheSnowSystemsEndWithTheVillage)
{
    // The handles are copied out first, because the terrain's own list goes with the village while
    // the systems must still be readable afterwards.
    std::vector<zr::ParticleSystemHandle> systems;
    for (const auto& pair : terrain_->GetSnowSystems())
        systems.insert(systems.end(), {pair.pointSprites, pair.billboards});
    terrain_ = nullptr;
    village_.Reset();
    objects_->DestroyVillage();
    ASSERT_EQ(systems.size(), 128u);
    for (const auto& system : systems)
        EXPECT_EQ(system->stateBits & (zr::kStateFinished | zr::kStateDrawn),
                  zr::kStateFinished | zr::kStateDrawn);
}

} // namespace
} // namespace objtest
