// The villager drawn through the scene queue on the GL device: lit, textured and skinned in the
// middle of its walk, against its stored picture.
#include "ModelScene.h"
#include "Support/Golden.h"

namespace zr::modeltest
{
namespace
{

const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";
constexpr int kTolerance = 6;

class VillagerGlTest : public ModelSceneTest
{
protected:
    void ReleaseModels() override { villager_ = AnimatedModel(); }

    AnimatedModel villager_;
};

TEST_F(VillagerGlTest, WalkingVillagerMatchesItsPicture)
{
    villager_ = ModelMgr::Instance()->CreateAnimatedModel("Animated\\Human.x");
    ASSERT_NE(villager_.GetResource(), nullptr);
    ASSERT_NO_FATAL_FAILURE(PoseAt(villager_.Animation(), "Walk", 0.3f));
    ModelGeometry geometry(&villager_);
    Camera camera;
    camera.SetPosition({0.7f, 0.85f, -1.45f});
    camera.SetLookAt({0, 0.6f, 0});
    camera.Update();
    const plat::Matrix world = plat::ScalingMatrix(kModelScale, kModelScale, kModelScale);
    const ::test::Picture frame =
        Frame(camera, {{&geometry,
                        world,
                        {Effect("Skinning.fxo"), Effect("SkinningAmbient.fxo"), Effect("SkinningFog.fxo")}}});
    ASSERT_TRUE(frame.ok);
    ASSERT_EQ(frame.width, kWidth);
    EXPECT_TRUE(::test::MatchesGolden(frame, kGolden / "WalkingVillager.png", {kTolerance}));
    std::size_t figure = 0;
    for (std::size_t i = 0; i < frame.argb.size(); ++i)
        figure += ::test::ChannelDifference(frame.argb[i], 0xFF9DB4CCu) > 16;
    // A stored blank picture would pass the comparison: the figure must cover its part.
    EXPECT_GT(figure, std::size_t{kWidth * kHeight / 40});
}

} // namespace
} // namespace zr::modeltest
