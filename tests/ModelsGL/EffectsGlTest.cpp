// Every object effect the models are drawn with, on the GL device: each loads, has a technique
// for the device's level, and does its part to a content model drawn through the scene queue:
// surface effects draw it, ambient and glow passes only brighten it, fog pulls it toward the
// fog colour, the skinned shadow volume darkens the ground behind the villager.
#include "ModelScene.h"

namespace zr::modeltest
{
namespace
{

enum class Part
{
    Draws,     // the model appears against the sky
    Overlays,  // drawn over the composed scene, the model appears against the sky
    Brightens, // over the base passes: brighter somewhere, darker nowhere
    Fogs,      // over the base passes: closer to the fog colour
    Shades,    // over the base passes, shadows on: darker somewhere, brighter nowhere
};

struct Case
{
    const char* effect;
    const char* model;
    std::vector<const char*> base; // drawn with and without the effect
    Part part;
};

constexpr std::uint32_t kSky = 0xFF9DB4CCu;
constexpr std::uint32_t kFogColour = 0xFFD8E0F2u;

int Distance(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8)
        sum += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
    return sum;
}

class EffectsGlTest : public ModelSceneTest
{
protected:
    void ReleaseModels() override
    {
        model_ = AnimatedModel();
        shadow_ = AnimatedModel();
    }

    AnimatedModel model_;
    AnimatedModel shadow_;
};

TEST_F(EffectsGlTest, EachObjectEffectDoesItsPartToAModel)
{
    const Case cases[] = {
        {"TextureSurfaceDiffuseSpecular.fxo", "Items\\Wood_3.x", {}, Part::Draws},
        {"MaterialSurfaceDiffuseSpecular.fxo", "Interior\\TrophyCase.x", {}, Part::Draws},
        {"NormalMapping.fxo", "Exterior\\igloo.X", {}, Part::Draws},
        {"Skinning.fxo", "Animated\\Human.x", {}, Part::Draws},
        {"SimpleNoLightFFP.fxo", "Items\\Wood_3.x", {}, Part::Overlays},
        {"SimpleNoLigthWireFrameFFP.fxo", "Items\\Wood_3.x", {}, Part::Overlays},
        {"TextureAmbient.fxo", "Items\\Wood_3.x", {"TextureSurfaceDiffuseSpecular.fxo"}, Part::Brightens},
        {"NormalMappingAmbient.fxo", "Exterior\\igloo.X", {"NormalMapping.fxo"}, Part::Brightens},
        {"SkinningAmbient.fxo", "Animated\\Human.x", {"Skinning.fxo"}, Part::Brightens},
        {"Static_Glow.fxo", "Items\\Wood_3.x", {"TextureSurfaceDiffuseSpecular.fxo"}, Part::Brightens},
        {"Skinned_Glow.fxo", "Animated\\Human.x", {"Skinning.fxo"}, Part::Brightens},
        {"Fog.fxo", "Exterior\\igloo.X", {"NormalMapping.fxo"}, Part::Fogs},
        {"SkinningFog.fxo", "Animated\\Human.x", {"Skinning.fxo"}, Part::Fogs},
        {"SkinnedShadowVolume.fxo", "Animated\\Human.x", {"Skinning.fxo"}, Part::Shades},
    };
    // The ground the shadow falls on, drawn with the render manager's own effect.
    std::vector<zr::test::SceneVertex> groundVertices;
    zr::test::AddQuad(&groundVertices, {-6, 0, -6}, {6, 0, -6}, {6, 0, 6}, {-6, 0, 6}, {0, 1, 0});
    zr::test::SceneMesh ground(groundVertices);
    const float groundColour[4] = {0.9f, 0.92f, 0.96f, 1};
    const std::vector<EffectParameter> groundParameters = {
        EffectParameter("materialDiffuse", groundColour, 16)};
    const FXHandle standard = RenderMgr::Instance()->GetStandardEffect();

    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.effect);
        const FXHandle effect = Effect(c.effect);
        ASSERT_NE(effect.Get(), nullptr);
        ASSERT_NE(effect->GetTechniqueForLevel(RenderMgr::Instance()->GetPixelShaderLevel()), nullptr);
        model_ = ModelMgr::Instance()->CreateAnimatedModel(c.model);
        AnimatedModel& model = model_;
        ASSERT_NE(model.GetResource(), nullptr) << c.model;
        const bool skinned = !model.Animation().GetAnimations().empty();
        if (skinned)
        {
            ASSERT_NO_FATAL_FAILURE(PoseAt(model.Animation(), "Wave", 0.25f));
        }
        ModelGeometry geometry(&model);
        // The villager's shadow twin follows the villager's skeleton.
        ModelGeometry shadowGeometry;
        if (c.part == Part::Shades)
        {
            g_prepareMeshes = false;
            shadow_ = ModelMgr::Instance()->CreateAnimatedModel("Animated\\Human_Shadow.x");
            g_prepareMeshes = true;
            ASSERT_NE(shadow_.GetResource(), nullptr);
            shadowGeometry.SetModel(&shadow_);
            shadowGeometry.SetPoseFrom(&model.Animation());
        }

        // The fog cases stand far enough for the fog to show.
        const Camera camera = FramingCamera(*model.GetResource(), c.part == Part::Fogs ? 6.0f : 2.0f,
                                            static_cast<float>(kWidth) / kHeight);

        const plat::Matrix world = plat::ScalingMatrix(kModelScale, kModelScale, kModelScale);
        auto frame = [&](bool withEffect)
        {
            std::vector<FXHandle> effects;
            for (const char* name : c.base)
                effects.push_back(Effect(name));
            if (withEffect && c.part != Part::Shades && c.part != Part::Overlays)
                effects.push_back(effect);
            std::vector<SceneItem> items = {{&geometry, world, effects}};
            if (c.part == Part::Shades)
            {
                items.push_back({&ground, plat::Matrix(), {standard}, &groundParameters});
                if (withEffect)
                    items.push_back({&shadowGeometry, world, {effect}});
            }
            if (c.part == Part::Overlays)
                return Frame(camera, {}, false, {{&geometry, world, {effect}}});
            return Frame(camera, items, c.part == Part::Shades);
        };
        const ::test::Picture with = frame(true);
        ASSERT_TRUE(with.ok);
        std::size_t changed = 0, brighter = 0, darker = 0, fogged = 0, unfogged = 0;
        if (c.part == Part::Draws || c.part == Part::Overlays)
        {
            for (std::uint32_t p : with.argb)
                changed += ::test::ChannelDifference(p, kSky) > 12;
            EXPECT_GT(changed, with.argb.size() / 20) << "the model covers its part of the frame";
            continue;
        }
        const ::test::Picture without = frame(false);
        ASSERT_TRUE(without.ok);
        for (std::size_t i = 0; i < with.argb.size(); ++i)
        {
            const std::uint32_t a = with.argb[i], b = without.argb[i];
            if (::test::ChannelDifference(a, b) <= 3)
                continue;
            ++changed;
            brighter += ::test::Luma(a) > ::test::Luma(b);
            darker += ::test::Luma(a) < ::test::Luma(b);
            fogged += Distance(a, kFogColour) < Distance(b, kFogColour);
            unfogged += Distance(a, kFogColour) > Distance(b, kFogColour);
        }
        // The fogged models stand far off and cover less of the frame.
        EXPECT_GT(changed, with.argb.size() / (c.part == Part::Fogs ? 200 : 50));
        switch (c.part)
        {
        case Part::Brightens:
            EXPECT_EQ(darker, 0u);
            break;
        case Part::Fogs:
            EXPECT_EQ(unfogged, 0u);
            EXPECT_GT(fogged, 0u);
            break;
        case Part::Shades:
            EXPECT_EQ(brighter, 0u);
            break;
        case Part::Draws:
        case Part::Overlays:
            break;
        }
    }
}

} // namespace
} // namespace zr::modeltest
