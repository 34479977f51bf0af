// A small generated village drawn on the GL device the way the game draws it: the appearances
// loaded, the village built and populated, the lake submitted first, then the object manager's
// draw (terrain, igloos, trees, rocks, villagers) through the scene queue; and footprints on its
// snow.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/QuadSupport.h"
#include "Display/TextureResourceMgr.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/Terrain.h"
#include "Game/World/VillageDecalMgr.h"
#include "Game/World/VillageMgr.h"
#include "Game/World/VillagerPortrait.h"
#include "Game/World/WorldComponents.h"
#include "ModelsGL/ModelScene.h"
#include "Particles/ParticleEffectSource.h"
#include "Particles/ParticleLinks.h"
#include "Particles/ParticleMgr.h"
#include "Platform/System/MessageBox.h"
#include "Support/Golden.h"
#include "Support/StandIns.h"

#include <algorithm>
#include <cstdlib>
#include <set>

namespace zr::modeltest
{
namespace
{

using namespace VQ::OBJ;

const std::filesystem::path kGolden =
    std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden" / "SmallVillage.png";
const std::filesystem::path kPortraitsGolden =
    std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden" / "Portraits.png";

constexpr int kTolerance = 6;

// The picture against its stored one (renewed first when goldens are being renewed).
void ExpectLikeGolden(const ::test::Picture& picture, const std::filesystem::path& file)
{
    EXPECT_TRUE(::test::MatchesGolden(picture, file, {kTolerance}));
}

// Level 0 of a texture as the processor reads it.
::test::Picture ReadLevel0(const TextureFileHandle& texture)
{
    ::test::Picture p;
    plat::Texture* t = texture.Get() != nullptr ? texture->GetTexture2D() : nullptr;
    plat::SurfaceDesc desc;
    plat::LockedRect locked;
    if (t == nullptr || plat::Failed(t->GetLevelDesc(0, &desc)) ||
        plat::Failed(t->LockRect(0, &locked, nullptr, plat::kLockReadOnly)))
        return p;
    p.width = desc.width;
    p.height = desc.height;
    p.ok = plat::ToArgb(desc.format, static_cast<const std::uint8_t*>(locked.bits), p.width, p.height,
                        static_cast<std::uint32_t>(locked.pitch), &p.argb);
    t->UnlockRect(0);
    return p;
}

// The part of the sheet that holds the portraits: columns 0 and 1, rows 4 to 7.
::test::Picture PortraitColumns(const ::test::Picture& sheet)
{
    ::test::Picture p;
    p.width = 128;
    p.height = 256;
    p.ok = sheet.ok;
    for (unsigned y = 0; y < p.height; ++y)
        for (unsigned x = 0; x < p.width; ++x)
            p.argb.push_back(sheet.At(x, 256 + y));
    return p;
}

bool InPortraitColumns(unsigned x, unsigned y)
{
    return x < 128 && y >= 256;
}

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
        SetParticleEffectSource(VQ::AppearanceMgr::AddRef());
        ParticleMgr::AddRef();
        VillageMgr* villages = VillageMgr::AddRef();
        ObjectMgr::AddRef();
        SetVillageLink(villages);
        SetParticleLink(&villages->GetWorldParticleLink());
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
        MakeVillage(name);
        return DrawFrame(std::string(name) + ".png");
    }

    void MakeVillage(const char* name)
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
    }

    ::test::Picture DrawFrame(const std::string& file)
    {
        ObjectMgr* objects = ObjectMgr::Instance();
        const ObjectHandle village = objects->GetVillage();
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
    // The same village name makes the same picture.
    ExpectLikeGolden(frame, kGolden);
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

// Footprints left by a walk toward the camera's view over the snow west of the village's middle:
// fresh ones shade the snow, half-faded ones less, and faded-out ones not at all, while the
// population's dirt and light pools are drawn with them.
TEST_F(VillageGlTest, FootprintsShadeTheSnowAndFadeAway)
{
    struct DecalsOn
    {
        DecalsOn() { VillageDecalMgr::AddRef(); }
        ~DecalsOn() { VillageDecalMgr::Release(); }
    } on;
    VillageDecalMgr* decals = VillageDecalMgr::Instance();
    ASSERT_NE(decals, nullptr);
    MakeVillage("Glimra");
    ASSERT_GT(decals->GetDecals().count(kDecalIglooLight), 0u);
    ObjectMgr::Instance()->SetVillageTimeScale(ObjectMgr::kPlayTimeScale);
    // The light pools as bright as the village's hour makes them.
    decals->UpdateDecals(0.0f);
    const ::test::Picture bare = DrawFrame("bare.png");
    ASSERT_TRUE(bare.ok);

    // A walk north, the feet apart, one print every 0.7; each print's age as given.
    const auto walk = [&](float age)
    {
        decals->UpdateDecals(1000.0f); // the last walk's prints are gone
        for (int i = 0; i < 12; ++i)
        {
            const float x = 73.0f + (i % 2 == 0 ? -0.2f : 0.2f), y = 56.0f + 0.7f * float(i);
            const float corners[4][2] = {
                {x - 0.5f, y - 0.5f}, {x - 0.5f, y + 0.5f}, {x + 0.5f, y - 0.5f}, {x + 0.5f, y + 0.5f}};
            decals->AddDecal(kDecalFootprint, corners, 6.28f - 1.5707964f, 0.7f);
        }
        for (auto [it, end] = decals->GetDecals().equal_range(kDecalFootprint); it != end; ++it)
            it->second->Update(age);
    };
    // How much the prints change the picture: the sum of the changed pixels' differences.
    const auto change = [&](const ::test::Picture& with)
    {
        long total = 0;
        for (std::size_t i = 0; i < with.argb.size(); ++i)
        {
            const int d = ::test::ChannelDifference(with.argb[i], bare.argb[i]);
            total += d > 2 ? d : 0;
        }
        return total;
    };
    walk(0.0f);
    const ::test::Picture fresh = DrawFrame("footprints.png");
    walk(7.5f);
    const ::test::Picture half = DrawFrame("half.png");
    walk(10.0f);
    const ::test::Picture gone = DrawFrame("gone.png");
    ASSERT_TRUE(fresh.ok && half.ok && gone.ok);
    if (const char* dir = std::getenv("GLIMRA_SHOT_DIR"); dir != nullptr)
        ::test::WritePng(std::string(dir) + "/Footprints on snow.png", fresh);
    EXPECT_GT(change(fresh), 2000);
    EXPECT_GT(change(half), 0);
    EXPECT_LT(change(half), change(fresh));
    EXPECT_EQ(change(gone), 0);
}

// A new village's eight portraits in their cells of the gossip icon sheet: each villager's figure
// over a white band with its name in its gender's colour, every other icon as the file has it,
// nothing written for a slot past the eight cells or without a villager, and the sheet kept
// through a device reset.
TEST_F(VillageGlTest, NewVillagersPortraitsFillTheirCellsOfTheGossipSheet)
{
    // The names are texts of the overlay's topmost layer.
    struct TextsOn
    {
        TextsOn()
        {
            zr::test::WriteLayerFile("Layers.txt", 1);
            zr::test::StartOverlayLayers("Layers.txt");
        }
        ~TextsOn() { zr::test::StopOverlayLayers(); }
    } texts;
    const TextureFileHandle sheet = TextureResourceMgr::Instance()->LoadTexture(kGossipIconsFile);
    const ::test::Picture file = ReadLevel0(sheet);
    ASSERT_TRUE(file.ok);
    ASSERT_EQ(file.width, 512u);
    MakeVillage("Glimra");
    ASSERT_EQ(VillageMgr::Instance()->GetGossipIcons().Get(), sheet.Get());
    const ::test::Picture drawn = ReadLevel0(sheet);
    ASSERT_TRUE(drawn.ok);

    const ::test::Picture portraits = PortraitColumns(drawn);
    ExpectLikeGolden(portraits, kPortraitsGolden);

    std::set<std::vector<std::uint32_t>> distinct;
    for (int slot = 0; slot < kPortraitSlotCount; ++slot)
    {
        SCOPED_TRACE(slot);
        const PortraitOrigin at = PortraitCellOrigin(slot);
        const bool male = slot % 2 == 0; // the player is male, the neighbours alternate
        int white = 0, named = 0, figure = 0;
        std::vector<std::uint32_t> cell;
        for (int y = at.y; y < at.y + kPortraitSize; ++y)
            for (int x = at.x; x < at.x + kPortraitSize; ++x)
            {
                const std::uint32_t c = drawn.At(unsigned(x), unsigned(y));
                cell.push_back(c);
                const int r = int(c >> 16 & 0xFF), g = int(c >> 8 & 0xFF), b = int(c & 0xFF);
                if (y >= at.y + 44)
                {
                    white += r > 240 && g > 240 && b > 240;
                    named += male ? b > r + 60 : (r > g + 60 && b > g + 60);
                }
                else
                {
                    figure += ::test::ChannelDifference(c, 0xFFFFFFFFu) > 40;
                }
            }
        EXPECT_GT(white, 58 * 14 / 2) << "the band";
        EXPECT_GT(named, 4) << "the name";
        EXPECT_GT(figure, 150) << "the villager";
        distinct.insert(cell);
    }
    EXPECT_EQ(distinct.size(), std::size_t(kPortraitSlotCount)) << "every villager looks like itself";
    for (unsigned y = 0; y < 512; ++y)
        for (unsigned x = 0; x < 512; ++x)
            if (!InPortraitColumns(x, y))
            {
                ASSERT_EQ(drawn.At(x, y), file.At(x, y)) << x << ", " << y;
            }

    // Past the eight cells lie the other icons: nothing is drawn there.
    const ObjectHandle viewer = ObjectMgr::Instance()->GetViewVondri();
    RenderVillagerPortrait(kPortraitSlotCount, viewer, sheet);
    RenderVillagerPortrait(-1, viewer, sheet);
    // A slot whose villager could not be made keeps what its cell held.
    RenderVillagerPortrait(3, ObjectHandle(), sheet);
    EXPECT_EQ(ReadLevel0(sheet).argb, drawn.argb);

    // The portraits are the sheet's own texels: a device reset does not load the file again.
    RenderMgr::Instance()->OnLostDevice();
    TextureResourceMgr::Instance()->OnLostDevice();
    TextureResourceMgr::Instance()->OnResetDevice();
    RenderMgr::Instance()->OnResetDevice();
    EXPECT_EQ(ReadLevel0(sheet).argb, drawn.argb);
}

} // namespace
} // namespace zr::modeltest
