// Model resources shared by name, their containers and picks, skeletons and the animation queue.
#include "Models/ModelMgr.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace
{

const char* const kHeader = "xof 0303txt 0032\n";

std::string Triangle(const std::string& name, int materials)
{
    std::string text = "Mesh " + name + " { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n";
    if (materials > 0)
    {
        text += " MeshMaterialList { " + std::to_string(materials) + "; 1; 0;;\n";
        for (int i = 0; i < materials; ++i)
            text += "  Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; }\n";
        text += " }\n";
    }
    return text + "}\n";
}

// Two bones turning about z; "Walk" keys bone A from 0 to 90 degrees over 1 s, "Wave" holds it
// at 90; "Still" has no rotation keys.
std::string Rig()
{
    return std::string(kHeader) +
           "Frame Root { Frame A { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1;; }\n"
           "  Frame B { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,2,0,1;; } } }\n" +
           Triangle("Body", 1) +
           "}\n"
           "AnimationSet Walk { Animation { {A} AnimationKey { 0; 2; 0;4;1,0,0,0;;, "
           "4800;4;0.70710678,0,0,-0.70710678;;; }\n"
           "  AnimationKey { 2; 1; 0;3;1,0,0;;; } } }\n"
           "AnimationSet Wave { Animation { {A} AnimationKey { 0; 2; 0;4;0.70710678,0,0,-0.70710678;;, "
           "2400;4;0.70710678,0,0,-0.70710678;;; }\n"
           "  AnimationKey { 2; 1; 0;3;1,0,0;;; } } }\n"
           "AnimationSet Still { Animation { {Nowhere} AnimationKey { 2; 1; 0;3;0,0,0;;; } } }\n";
}

class ModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("Resources/Models");
        zr::ModelMgr::AddRef();
    }
    void TearDown() override { zr::ModelMgr::Release(); }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream("Resources/Models/" + name) << text;
    }
    test::TempDir dir_{"models", test::TempDir::kEnter};
};

TEST_F(ModelsTest, ResourcesAreSharedByNameAndGoWithTheirLastInstance)
{
    Write("two.x", std::string(kHeader) + "Frame F { " + Triangle("First", 3) + " Frame G { " +
                       Triangle("", 2) + " } }\n");
    zr::ModelMgr& mgr = *zr::ModelMgr::Instance();
    {
        zr::TexturedModel a = mgr.CreateTexturedModel("two.x");
        zr::TexturedModel b = mgr.CreateTexturedModel("two.x");
        ASSERT_NE(a.GetResource(), nullptr);
        EXPECT_EQ(a.GetResource(), b.GetResource());
        EXPECT_EQ(a.GetResource()->GetRefCount(), 2);
        EXPECT_EQ(mgr.GetResourceCount(), 1u);
        // Three and two materials: five overrides, the second container's first is slot 3.
        EXPECT_EQ(a.Textures().size(), 5u);
        EXPECT_EQ(a.TextureSlot(1, 0), 3u);
        const std::vector<zr::MeshContainer*>& containers = a.GetResource()->GetContainers();
        ASSERT_EQ(containers.size(), 2u);
        EXPECT_EQ(containers[0]->name, "First");
        EXPECT_EQ(containers[1]->name.rfind("NoName", 0), 0u);
        // Prepared meshes: the 60-byte layout, white where the file gave no colour.
        EXPECT_EQ(containers[0]->mesh->GetNumBytesPerVertex(), 60u);
        std::uint32_t colour;
        std::memcpy(&colour, containers[0]->mesh->Vertices() + 24, 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu);

        zr::TexturedModel c;
        c.Textures().resize(1);
        c.Assign(a);
        EXPECT_EQ(c.Textures().size(), 5u);
        EXPECT_EQ(a.GetResource()->GetRefCount(), 3);
    }
    EXPECT_EQ(mgr.GetResourceCount(), 0u);
    EXPECT_EQ(mgr.CreateTexturedModel("missing.x").GetResource(), nullptr);
    EXPECT_EQ(mgr.GetResourceCount(), 0u);
}

TEST_F(ModelsTest, NamelessFramesAndMeshesShareOneCounter)
{
    const std::string first = zr::AllocateHierarchy::NameOrNumber(nullptr);
    const std::string second = zr::AllocateHierarchy::NameOrNumber(nullptr);
    EXPECT_EQ(first.rfind("NoName", 0), 0u);
    EXPECT_EQ(std::stoi(second.substr(6)), std::stoi(first.substr(6)) + 1);
    EXPECT_EQ(zr::AllocateHierarchy::NameOrNumber("Bone"), "Bone");
}

TEST_F(ModelsTest, PicksHitWhereTheModelIsDrawn)
{
    // The mesh hangs at a frame moved by (10, 0, 0): it is baked there, and a ray given in model
    // space must hit it there, once.
    Write("moved.x", std::string(kHeader) +
                         "Frame F { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1;; }\n" +
                         Triangle("T", 0) + "}\n");
    zr::TexturedModel m = zr::ModelMgr::Instance()->CreateTexturedModel("moved.x");
    ASSERT_NE(m.GetResource(), nullptr);
    EXPECT_FLOAT_EQ(m.GetResource()->IntersectRay({10.2f, 0.2f, -3}, {0, 0, 1}), 3.0f);
    EXPECT_EQ(m.GetResource()->IntersectRay({0.2f, 0.2f, -3}, {0, 0, 1}), -1.0f);
    EXPECT_EQ(m.GetResource()->GetPositions()[0][1], (plat::Vec3{11, 0, 0}));
    // Without materials: one grey material.
    ASSERT_EQ(m.GetResource()->GetContainers()[0]->materials.size(), 1u);
    EXPECT_EQ(m.GetResource()->GetContainers()[0]->materials[0].material.diffuse,
              (plat::ColorValue{0.5f, 0.5f, 0.5f, 0}));
}

TEST_F(ModelsTest, SkeletonPosesCrossFadesAndQueues)
{
    Write("rig.x", Rig());
    zr::AnimatedModel model = zr::ModelMgr::Instance()->CreateAnimatedModel("rig.x");
    ASSERT_NE(model.GetResource(), nullptr);
    zr::AnimationCommandBuffer& anim = model.Animation();
    ASSERT_EQ(anim.GetAnimations().size(), 3u);
    EXPECT_EQ(anim.GetAnimations()[0].name, "Walk"); // the file's first set is animation 0
    EXPECT_FLOAT_EQ(anim.GetAnimations()[0].period, 1.0f);
    EXPECT_EQ(anim.GetAnimations()[2].period, 0.0f);

    // Walk at 0.5 s: bone A at 45 degrees about z, B 2 units up A's y axis.
    anim.Update(0.5f);
    const plat::Matrix b = anim.GetFrameMatrix("B");
    EXPECT_NEAR(b.m[0][3], 1.0f - 2.0f * std::sin(0.78539816f), 1e-5f);
    EXPECT_NEAR(b.m[1][3], 2.0f * std::cos(0.78539816f), 1e-5f);
    EXPECT_FLOAT_EQ(anim.GetAnimationProgress(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(anim.GetAnimationProgress(-0.25f), 0.75f); // before the start wraps forward

    // A cross-fade over 1 s to Wave: weights 0, 0.5 and 1 exactly.
    zr::AnimationCommand fade;
    fade.blendConstant = 1.0f;
    EXPECT_EQ(anim.Queue(fade, 1), 1u);
    EXPECT_TRUE(anim.IsPlaying(1));
    anim.Advance(0.0f);
    EXPECT_TRUE(anim.IsBlending());
    EXPECT_EQ(anim.BlendWeight(), 0.0f);
    anim.Pose(0.5f, 0.5f);
    EXPECT_EQ(anim.BlendWeight(), 0.5f);
    anim.Pose(1.0f, 0.5f);
    EXPECT_EQ(anim.BlendWeight(), 1.0f);
    anim.Pose(1.5f, 0.5f);
    EXPECT_FALSE(anim.IsBlending());
    EXPECT_EQ(anim.GetCurrentAnimation(), 1);

    // Out of range is refused; period 0 holds its pose instead of looping forever.
    EXPECT_EQ(anim.Queue(fade, 7), 0u);
    anim.Queue(zr::AnimationCommand{}, 2);
    anim.Advance(0.0f);
    anim.Pose(5.0f, 1.0f);
    EXPECT_EQ(anim.GetCurrentAnimation(), 2);
    anim.Pose(1e9f, 1.0f);

    // A chained request with b = 0.25: M starts at 75 % of N's period and fades over 25 %.
    zr::AnimationCommand first;
    first.flush = true;
    zr::AnimationCommand then;
    then.sourceDelayFactor = 0.75f;
    then.sourceBlendFactor = 0.25f;
    anim.Queue(first, 0);
    anim.Queue(then, 1);
    ASSERT_EQ(anim.GetQueue().size(), 2u);
    EXPECT_FLOAT_EQ(anim.GetQueue()[1].startDelay, 0.75f);
    EXPECT_FLOAT_EQ(anim.GetQueue()[1].blendLength, 0.25f);
    // Two commands due together start on two calls.
    anim.Advance(1.0f);
    EXPECT_EQ(anim.GetQueue().size(), 1u);
    anim.Advance(0.0f);
    EXPECT_EQ(anim.GetQueue().size(), 0u);
}

TEST_F(ModelsTest, BindPoseRoundTripGivesTheFileMatrices)
{
    // Keys equal to the frames' own transforms pose the tree exactly as loaded.
    Write("rig.x", Rig());
    zr::AnimatedModel model = zr::ModelMgr::Instance()->CreateAnimatedModel("rig.x");
    zr::AnimationCommandBuffer& anim = model.Animation();
    anim.Update(0.0f);
    const plat::Matrix a = anim.GetFrameMatrix("A");
    const plat::Matrix expected = plat::Transpose(plat::TranslationMatrix(1, 0, 0));
    for (int r = 0; r < 4; ++r)
    {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a.m[r][c], expected.m[r][c], 1e-6f);
    }
    // A copied instance poses on its own.
    zr::AnimatedModel copy = model;
    copy.Animation().Update(0.5f);
    EXPECT_NE(copy.Animation().GetFrameMatrix("B"), anim.GetFrameMatrix("B"));
    EXPECT_EQ(model.GetResource()->GetRefCount(), 2);
}

} // namespace
