// A small generated village drawn on the GL device the way the game draws it: the appearances
// loaded, the village built and populated, the lake submitted first, then the object manager's
// draw (terrain, igloos, trees, rocks, villagers) through the scene queue.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/IBResourceMgr.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/StandIns.h"
#include "Game/World/Terrain.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/WorldComponents.h"
#include "ModelsGL/ModelScene.h"
#include "Particles/ParticleMgr.h"
#include "Platform/System/MessageBox.h"

#include <algorithm>
#include <set>

namespace zr::modeltest
{
namespace
{

using namespace VQ::OBJ;

const std::filesystem::path kGolden =
    std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden" / "SmallVillage.png";
constexpr int kTolerance = 6;

class VillageGlTest : public ModelSceneTest
{
protected:
    unsigned Width() const override { return 400; }
    unsigned Height() const override { return 300; }

    void SetUp() override
    {
        ModelSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directory_symlink(
            std::filesystem::path(GLIMRA_GAME_DIR) / "Resources/Textures", "Resources/Textures");
        // Effects the game does not ship yet cost a box each; nobody is there to answer them.
        plat::SetMessageBoxResponder([](std::string_view, std::string_view, plat::MessageBoxButtons)
                                     { return plat::kIdOk; });
        // The sections keep their triangles in index buffers.
        IBResourceMgr::AddRef();
        CommandMgr::AddRef();
        ConfigurationMgr::AddRef();
        VQ::AppearanceMgr::AddRef();
        ParticleMgr::AddRef();
        VillageMgr::AddRef();
        ObjectMgr::AddRef();
        InstallWorldComponents();
        VillageMgr::InstallComponents();
        InstallModelComponents();
        InstallStandIns();
    }

    void ReleaseModels() override
    {
        if (ObjectMgr* objects = ObjectMgr::Instance())
        {
            objects->DestroyVillage();
            ObjectMgr::Release();
        }
        if (VillageMgr::Instance() != nullptr)
        {
            VillageMgr::Release();
            ParticleMgr::Release();
            VQ::AppearanceMgr::Release();
            ConfigurationMgr::Release();
            CommandMgr::Release();
            IBResourceMgr::Release();
        }
        plat::SetMessageBoxResponder({});
    }

    // The village of that name seen from the south of its centre, drawn as the game's frame
    // draws it (the lake first, then the objects) under a fog that starts well away.
    ::test::Picture DrawVillage(const char* name)
    {
        ObjectMgr* objects = ObjectMgr::Instance();
        objects->NewVillage(QF::String(name), QF::String("Alpha"), 0.5f, true);
        const ObjectHandle village = objects->GetVillage();
        EXPECT_TRUE(village);
        // New villagers wake in their igloos; the one we watch steps out into the village.
        const ObjectHandle viewer = objects->GetViewVondri();
        if (auto* inside = FindComponent<GridLink>(viewer->container, kDataMovementGrid))
            inside->RemoveObject(viewer);
        if (auto* outside = FindComponent<GridLink>(village.Get(), kDataMovementGrid))
            outside->PlaceObject(viewer, {75.0f, 62.0f, 1.0f}, {});
        EXPECT_EQ(objects->GetActiveEnvironment().Get(), village.Get());

        RenderMgr* render = RenderMgr::Instance();
        SceneMgr* scene = SceneMgr::Instance();
        render->SetShadows(false);
        render->SetReflections(false);
        render->SetFog(true);
        render->SetUntimedFilter(FXHandle());
        render->clearColor = 0xFF9DB4CCu;
        render->SetFrameCounter(++frame_);
        // ModelSceneTest's sun, with the fog starting well away.
        zr::test::SetSceneLight({{0.5f, -0.7f, 0.6f},
                                 {0.85f, 0.82f, 0.75f, 1},
                                 {0.35f, 0.37f, 0.42f, 1},
                                 0.45f,
                                 25.0f,
                                 60.0f,
                                 0.5f,
                                 {0.85f, 0.88f, 0.95f, 1}});
        Camera camera;
        camera.SetPosition({75.0f, 9.0f, 50.0f});
        camera.SetLookAt({75.0f, 0.0f, 72.0f});
        camera.Update();
        const std::string file = std::string(name) + ".png";
        const plat::Viewport screen{0, 0, Width(), Height(), 0.0f, 1.0f};
        render->RequestScreenShot(file);
        render->SetCamera(camera);
        render->SetViewport(screen);
        render->BeginScene();
        if (auto* terrain = FindComponent<Terrain>(village.Get(), kDataTerrain))
            terrain->Submit();
        objects->Draw(0.0f);
        scene->Render(0.0f);
        scene->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        render->EndFrame();
        return ::test::DecodePicture(file);
    }
};

TEST_F(VillageGlTest, ASmallVillageShowsItsGroundItsLakeAndItsObjects)
{
    const ::test::Picture frame = DrawVillage("Glimra");
    ASSERT_TRUE(frame.ok);
    ASSERT_EQ(frame.width, Width());
    if (::test::UpdatingGoldens())
    {
        ASSERT_TRUE(::test::WritePng(kGolden, frame));
    }
    // The same village name makes the same picture.
    const ::test::Picture golden = ::test::DecodePicture(kGolden.string());
    ASSERT_TRUE(golden.ok);
    ASSERT_EQ(golden.argb.size(), frame.argb.size());
    int worst = 0;
    for (std::size_t i = 0; i < frame.argb.size(); ++i)
        worst = std::max(worst, ::test::ChannelDifference(frame.argb[i], golden.argb[i]));
    EXPECT_LE(worst, kTolerance);
    // Sky above the horizon, ground below it, bright igloos on the ground, many shades.
    std::set<std::uint32_t> colours;
    std::size_t covered = 0, snow = 0;
    for (std::uint32_t argb : frame.argb)
    {
        colours.insert(argb);
        covered += ::test::ChannelDifference(argb, 0xFF9DB4CCu) > 16;
        snow += (argb & 0xFFu) > 200 && ((argb >> 8) & 0xFFu) > 200 && ((argb >> 16) & 0xFFu) > 200;
    }
    EXPECT_GT(covered, frame.argb.size() / 2);
    EXPECT_GT(snow, frame.argb.size() / 50);
    EXPECT_GT(colours.size(), 200u);
    for (unsigned x = 0; x < frame.width; x += 40)
    {
        EXPECT_LE(::test::ChannelDifference(frame.argb[x], 0xFF9DB4CCu), 16) << "sky at " << x;
        EXPECT_GT(::test::ChannelDifference(frame.argb[(frame.height - 1) * frame.width + x], 0xFF9DB4CCu),
                  16)
            << "ground at " << x;
    }
}

} // namespace
} // namespace zr::modeltest
