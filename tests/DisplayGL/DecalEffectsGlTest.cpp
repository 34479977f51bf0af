// The ground decal effects on the GL device, through the scene queue as the terrain files them:
// each loads with a technique for the device's level, and a decal laid over lit snow changes the
// ground only inside its texture's square, in the way its kind should: a footprint shades the
// snow, dirt darkens it, an igloo's light pool brightens it; a faded decal leaves it as it was.
#include "DisplayGL/RenderDeviceTest.h"
#include "GoldenPicture.h"

#include "Display/Camera.h"
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace zr
{
namespace
{

constexpr unsigned kWidth = 160;
constexpr unsigned kHeight = 120;
constexpr int kTolerance = 3;

// The decal buffers' vertex: position, normal, colour, texture coordinates, tangent.
struct DecalVertex
{
    plat::Vec3 position;
    plat::Vec3 normal;
    std::uint32_t colour;
    float u, v;
    plat::Vec3 tangent;
};
static_assert(sizeof(DecalVertex) == 48);
constexpr std::uint32_t kDecalFvf = 0x40252;

// A flat square of ground in render space (x, height, y) from `from` to `to`, the decal's
// rectangle [lo, hi] mapped over it as the decal manager maps it: texture coordinates past the
// rectangle run outside [0, 1].
class GroundMesh : public VBRenderableGeometry
{
public:
    GroundMesh(float from, float to, float lo, float hi, std::uint32_t colour, float height = 0.0f)
    {
        std::vector<DecalVertex> v;
        auto at = [&](float x, float y)
        {
            return DecalVertex{{x, height, y},       {0, 1, 0}, colour, (x - lo) / (hi - lo),
                               (y - lo) / (hi - lo), {1, 0, 0}};
        };
        for (auto [a, b, c] : {std::array<int, 3>{0, 2, 1}, std::array<int, 3>{1, 2, 3}})
        {
            for (int corner : {a, b, c})
                v.push_back(at((corner & 1) ? to : from, (corner & 2) ? to : from));
        }
        CreateVertexBuffer(plat::PrimitiveType::TriangleList, static_cast<unsigned>(v.size()),
                           sizeof(DecalVertex), kDecalFvf);
        if (VBResource* vb = vertexBuffer_.Get())
        {
            std::memcpy(vb->Lock(0, -1, 0), v.data(), v.size() * sizeof(DecalVertex));
            vb->Unlock();
        }
    }
};

class DecalEffectsGlTest : public test::RenderDeviceTest
{
protected:
    void SetUp() override
    {
        test::RenderDeviceTest::SetUp();
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories("Resources/Textures");
        for (const char* name :
             {"FootPrintNormalMap.dds", "Tree_Dirt.tga", "IglooLight.dds", "noiseNormalMap0c.dds"})
            std::filesystem::copy_file(std::filesystem::path(GLIMRA_GAME_DIR) / "Resources/Textures" / name,
                                       std::filesystem::path("Resources/Textures") / name);
    }
    unsigned Width() const override { return kWidth; }
    unsigned Height() const override { return kHeight; }
    void ReleaseDrawables() override
    {
        textures_.clear();
        noise_ = TextureFileHandle();
    }

    static FXHandle Effect(const char* name)
    {
        return FXResourceMgr::Instance()->LoadFX(std::string("Resources\\FX Files\\") + name);
    }

    // How the ground's fog is laid. With fog the light is held below the screen's white on flat
    // ground, as the weather holds it: past it the passes clamp where one pass does not.
    enum class Fog
    {
        None,
        Clear,      // the fog on, but none of it, in the held light
        OnePass,    // the ground's sky pass lays it, as the terrain draws it
        ThreePasses // a sky pass without it, the fog pass after it
    };

    // The village ground lit by the sun under a dim sky, with the decal over it when given; a
    // marker instead draws the decal's rectangle alone in the render manager's plain effect.
    ::test::Picture Frame(const std::vector<FXHandle>& decalEffects, const char* texture,
                          std::uint32_t colour, const char* shot, bool marker = false, Fog fog = Fog::None,
                          bool night = false)
    {
        RenderMgr* render = RenderMgr::Instance();
        SceneMgr* scene = SceneMgr::Instance();
        render->SetShadows(false);
        render->SetReflections(false);
        render->SetFog(fog != Fog::None);
        render->SetUntimedFilter(FXHandle());
        render->clearColor = 0xFF9DB4CCu;
        const bool held = fog != Fog::None;
        const float sun[4] = {0.6f, 0.6f, 0.56f, 1}, sky[4] = {0.2f, 0.2f, 0.24f, 1};
        const float moon[4] = {0.05f, 0.05f, 0.08f, 1}, nightSky[4] = {0.08f, 0.08f, 0.12f, 1};
        const float* light = night ? moon : sun;
        const float* ambient = night ? nightSky : sky;
        test::SetSceneLight(
            {{-0.3f, -1.0f, 0.2f},
             {held ? light[0] : 0.8f, held ? light[1] : 0.8f, held ? light[2] : 0.75f, 1},
             {held ? ambient[0] : 0.25f, held ? ambient[1] : 0.25f, held ? ambient[2] : 0.3f, 1},
             0.45f,
             held ? 2.8f : 100.0f,
             held ? 4.5f : 200.0f,
             fog == Fog::OnePass || fog == Fog::ThreePasses ? 0.9f : 0.0f,
             {0.85f, 0.88f, 0.95f, 1}});
        if (fog == Fog::ThreePasses)
        {
            const float none = 0.0f;
            render->SetSharedParameter(kSharedFogShown, EffectParameter("", &none, sizeof none));
        }
        Camera camera;
        camera.SetPosition({2, 3.0f, 0.4f});
        camera.SetLookAt({2, 0, 2.1f});
        camera.Update();
        const plat::Viewport screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        render->SetCamera(camera);
        render->BeginScene();
        render->SetViewport(screen);
        GroundMesh ground(0.0f, 4.0f, 1.0f, 3.0f, 0xFFFFFFFFu);
        GroundMesh decal(0.0f, 4.0f, 1.0f, 3.0f, colour);
        GroundMesh square(1.0f, 3.0f, 1.0f, 3.0f, 0xFFFFFFFFu, 0.01f);
        const plat::Matrix identity;
        // The ground's coarsest noise map, as a far terrain section has it.
        if (noise_.Get() == nullptr)
            noise_ = TextureResourceMgr::Instance()->LoadTexture("Resources\\Textures\\noiseNormalMap0c.dds");
        plat::Texture* noise = noise_->GetTexture2D();
        const std::vector<EffectParameter> groundParameters = {
            EffectParameter("BumpMapTexture1", &noise, sizeof noise)};
        std::vector<FXHandle> groundEffects = {Effect("VillageSurfaceLOD2.fxo"),
                                               Effect("VillageAmbient.fxo")};
        if (fog == Fog::ThreePasses)
            groundEffects.push_back(Effect("VillageFog.fxo"));
        scene->Submit(&ground, identity, groundEffects, &groundParameters);
        const float red[4] = {1, 0, 0, 1};
        const std::vector<EffectParameter> redParameters = {EffectParameter("materialDiffuse", red, 16)};
        if (marker)
            scene->Submit(&square, identity, {render->GetStandardEffect()}, &redParameters);
        std::vector<EffectParameter> parameters;
        plat::Texture* bound = nullptr;
        if (texture != nullptr)
        {
            textures_.push_back(
                TextureResourceMgr::Instance()->LoadTexture(std::string("Resources\\Textures\\") + texture));
            bound = textures_.back()->GetTexture2D();
            parameters.push_back(EffectParameter("DecalTexture", &bound, sizeof bound));
            scene->Submit(&decal, identity, decalEffects, &parameters);
        }
        scene->Render(0.0f);
        scene->Clear();
        render->SetViewport(screen);
        render->ComposeScene();
        render->RequestScreenShot(shot);
        render->EndFrame();
        return ::test::DecodePicture(shot);
    }

    // With GLIMRA_SHOT_DIR set, the frames go there for a look.
    static void Shoot(const std::string& name, const ::test::Picture& picture)
    {
        if (const char* dir = std::getenv("GLIMRA_SHOT_DIR"); dir != nullptr)
            ::test::WritePng(std::string(dir) + "/Decal " + name + ".png", picture);
    }

    std::vector<TextureFileHandle> textures_;
    TextureFileHandle noise_;
};

TEST_F(DecalEffectsGlTest, EachDecalChangesOnlyItsSquareOfGroundAsItsKindShould)
{
    enum class Change
    {
        Shades,    // somewhere different, inside the square only
        Darkens,   // darker inside, brighter nowhere
        Brightens, // brighter inside, darker nowhere
        Nothing,
    };
    struct Case
    {
        const char* name;
        std::vector<const char*> effects;
        const char* texture;
        std::uint32_t colour;
        Change change;
    };
    const std::vector<const char*> decal = {"VillageDecal.fxo", "VillageDecalAmbient.fxo"};
    const Case cases[] = {
        {"footprint", {"FootPrints.fxo"}, "FootPrintNormalMap.dds", 0xFFFFFFFFu, Change::Shades},
        {"faded footprint", {"FootPrints.fxo"}, "FootPrintNormalMap.dds", 0x00010101u, Change::Nothing},
        {"dirt", decal, "Tree_Dirt.tga", 0xFFFFFFFFu, Change::Darkens},
        {"igloo light at night", decal, "IglooLight.dds", 0xEB010101u, Change::Brightens},
        {"igloo light by day", decal, "IglooLight.dds", 0x00010101u, Change::Nothing},
    };
    const int level = RenderMgr::Instance()->GetPixelShaderLevel();
    const ::test::Picture bare = Frame({}, nullptr, 0, "bare.png");
    ASSERT_TRUE(bare.ok);
    // Where the square lies, with a pixel of margin for its edges.
    const ::test::Picture marked = Frame({}, nullptr, 0, "marked.png", true);
    ASSERT_TRUE(marked.ok);
    Shoot("bare", bare);
    Shoot("marked", marked);
    std::vector<bool> inSquare(kWidth * kHeight, false);
    std::size_t squareArea = 0;
    for (unsigned y = 0; y < kHeight; ++y)
        for (unsigned x = 0; x < kWidth; ++x)
        {
            if (::test::ChannelDifference(marked.argb[y * kWidth + x], bare.argb[y * kWidth + x]) <=
                kTolerance)
                continue;
            ++squareArea;
            for (unsigned dy = y > 0 ? y - 1 : 0; dy <= std::min(y + 1, kHeight - 1); ++dy)
                for (unsigned dx = x > 0 ? x - 1 : 0; dx <= std::min(x + 1, kWidth - 1); ++dx)
                    inSquare[dy * kWidth + dx] = true;
        }
    ASSERT_GT(squareArea, kWidth * kHeight / 10) << "the square covers a good part of the frame";
    ASSERT_LT(squareArea, kWidth * kHeight / 2) << "and leaves ground around it";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<FXHandle> effects;
        for (const char* name : c.effects)
        {
            effects.push_back(Effect(name));
            ASSERT_NE(effects.back().Get(), nullptr) << name;
            ASSERT_NE(effects.back()->GetTechniqueForLevel(level), nullptr) << name;
        }
        const ::test::Picture with =
            Frame(effects, c.texture, c.colour, (std::string(c.name) + ".png").c_str());
        ASSERT_TRUE(with.ok);
        Shoot(c.name, with);
        std::size_t changed = 0, brighter = 0, darker = 0, outside = 0;
        for (unsigned y = 0; y < kHeight; ++y)
            for (unsigned x = 0; x < kWidth; ++x)
            {
                const std::uint32_t a = with.argb[y * kWidth + x], b = bare.argb[y * kWidth + x];
                if (::test::ChannelDifference(a, b) <= kTolerance)
                    continue;
                ++changed;
                brighter += ::test::Luma(a) > ::test::Luma(b) + kTolerance;
                darker += ::test::Luma(a) + kTolerance < ::test::Luma(b);
                outside += !inSquare[y * kWidth + x];
            }
        EXPECT_EQ(outside, 0u) << "past the texture's square the ground stays as it was";
        switch (c.change)
        {
        case Change::Nothing:
            EXPECT_EQ(changed, 0u);
            break;
        case Change::Shades:
            EXPECT_GT(changed, 50u);
            break;
        case Change::Darkens:
            EXPECT_GT(darker, 200u);
            EXPECT_EQ(brighter, 0u);
            break;
        case Change::Brightens:
            EXPECT_GT(brighter, 200u);
            EXPECT_EQ(darker, 0u);
            break;
        }
    }
}

// The ground's sky pass lays the fog in the same pass: the picture is the one a sky pass and a
// fog pass after it made, the decals' sky passes between them included, and the fog does show.
TEST_F(DecalEffectsGlTest, TheGroundsOnePassLaysTheFogAsTheFogPassDid)
{
    const std::vector<FXHandle> decal = {Effect("VillageDecal.fxo"), Effect("VillageDecalAmbient.fxo")};
    struct Case
    {
        const char* name;
        const char* texture;
        std::uint32_t colour;
        bool night;
        int tolerance;
    };
    // The passes round to the buffer's steps between them where one pass rounds once; a dirt
    // patch's own pass lays the sky and the fog with its colour, one rounding fewer again. Where
    // a light pool's middle passes the screen's white, the passes clamped it before the fog and
    // the one pass clamps after it: a few steps more there, under thin fog only.
    const Case cases[] = {{"bare ground", nullptr, 0, false, 2},
                          {"dirt", "Tree_Dirt.tga", 0xFFFFFFFFu, false, 3},
                          {"igloo light at night", "IglooLight.dds", 0xEB010101u, true, 8}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<FXHandle> effects = c.texture != nullptr ? decal : std::vector<FXHandle>{};
        const ::test::Picture clear =
            Frame(effects, c.texture, c.colour, "clear.png", false, Fog::Clear, c.night);
        const ::test::Picture three =
            Frame(effects, c.texture, c.colour, "three.png", false, Fog::ThreePasses, c.night);
        const ::test::Picture one =
            Frame(effects, c.texture, c.colour, "one.png", false, Fog::OnePass, c.night);
        ASSERT_TRUE(clear.ok && three.ok && one.ok);
        Shoot(std::string(c.name) + " in fog", one);
        std::size_t fogged = 0, off = 0;
        for (std::size_t i = 0; i < one.argb.size(); ++i)
        {
            fogged += ::test::ChannelDifference(three.argb[i], clear.argb[i]) > kTolerance;
            off += ::test::ChannelDifference(one.argb[i], three.argb[i]) > c.tolerance;
        }
        EXPECT_GT(fogged, one.argb.size() / 3) << "the fog covers a good part of the ground";
        EXPECT_EQ(off, 0u);
    }
}

} // namespace
} // namespace zr
