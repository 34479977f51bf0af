// Model resources shared by name, their containers and picks, skeletons and the animation queue.
#include "Display/RenderMgr.h"
#include "Models/ModelMgr.h"
#include "Models/TexturedModelHandle.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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

// One face of a morph model: a triangle with the given corners and one normal for all three.
std::string FaceTarget(const std::string& name, const float p[3][3], const float n[3])
{
    std::ostringstream text;
    text << "Frame " << name << " { Mesh " << name << "Shape { 3;";
    for (int i = 0; i < 3; ++i)
        text << " " << p[i][0] << ";" << p[i][1] << ";" << p[i][2] << (i < 2 ? ";," : ";;");
    text << " 1; 3;0,1,2;; MeshNormals { 3;";
    for (int i = 0; i < 3; ++i)
        text << " " << n[0] << ";" << n[1] << ";" << n[2] << (i < 2 ? ";," : ";;");
    text << " 1; 3;0,1,2;; } } }\n";
    return text.str();
}

// Three triangle targets and a quad, which does not line up with them.
std::string Face()
{
    const float p0[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const float p1[3][3] = {{0, 0, 1}, {2, 0, 0}, {0, 2, 0}};
    const float p2[3][3] = {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}};
    const float up[3] = {0, 0, 1};
    const float side[3] = {0, 1, 0};
    const float front[3] = {1, 0, 0};
    return std::string(kHeader) + "Frame Head {\n" + FaceTarget("T0", p0, up) + FaceTarget("T1", p1, side) +
           FaceTarget("T2", p2, front) +
           "Frame T3 { Mesh T3Shape { 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;; 2; 3;0,1,2;, 3;0,2,3;; } }\n}\n";
}

plat::Vec3 VertexAt(const plat::Mesh& mesh, std::uint32_t v, int offset)
{
    plat::Vec3 out;
    std::memcpy(&out, mesh.Vertices() + std::size_t(v) * mesh.GetNumBytesPerVertex() + offset, 12);
    return out;
}

class ModelsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories("Resources/Models");
        zr::ModelMgr::AddRef();
    }
    void TearDown() override
    {
        zr::ModelMgr::Release();
    }
    void Write(const std::string& name, const std::string& text)
    {
        std::ofstream("Resources/Models/" + name) << text;
    }
    test::TempDir dir_{"models", test::TempDir::kEnter};
    test::TestLog log_;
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

// Frames drawn between two steps pose ahead of the step but leave the blend where the steps put
// it: however many frames came between, the step's own pose (ahead 0) is the same.
TEST_F(ModelsTest, PosesAheadOfTheStepChangeNeitherTheBlendNorTheStepsPose)
{
    Write("rig.x", Rig());
    const auto stepPose = [&](const std::vector<float>& framesBetween)
    {
        zr::AnimatedModel model = zr::ModelMgr::Instance()->CreateAnimatedModel("rig.x");
        zr::AnimationCommandBuffer& anim = model.Animation();
        zr::AnimationCommand fade;
        fade.blendConstant = 1.0f;
        anim.Queue(fade, 1);
        anim.Advance(0.0f);
        anim.AdvanceBlend(0.25f);
        for (float ahead : framesBetween)
        {
            anim.PoseAhead(0.25f + ahead, ahead);
            EXPECT_TRUE(anim.IsBlending());
            EXPECT_EQ(anim.BlendWeight(), 0.25f) << "a frame " << ahead << " ahead moved the blend";
        }
        anim.PoseAhead(0.25f, 0.0f);
        return anim.GetFrameMatrix("B");
    };
    const plat::Matrix none = stepPose({});
    for (const std::vector<float>& frames :
         {std::vector<float>{0.1f}, std::vector<float>{0.05f, 0.1f, 0.2f}, std::vector<float>{2.0f}})
    {
        const plat::Matrix b = stepPose(frames);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(b.m[r][c], none.m[r][c]) << frames.size() << " frames between";
    }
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

namespace
{

TEST_F(ModelsTest, BlendsOfAThousandthOfASecondOrLessShowTheSourceThenTheTarget)
{
    // Walk turns bone A to 45 degrees at 0.5 s, Wave holds it at 90: the cosine tells them apart.
    Write("rig.x", Rig());
    for (const float length : {0.0f, 0.0005f, 0.001f})
    {
        SCOPED_TRACE(length);
        zr::AnimatedModel model = zr::ModelMgr::Instance()->CreateAnimatedModel("rig.x");
        zr::AnimationCommandBuffer& anim = model.Animation();
        zr::AnimationCommand fade;
        fade.blendConstant = length;
        anim.Queue(fade, 1);
        anim.Advance(0.0f);
        ASSERT_TRUE(anim.IsBlending());
        anim.Pose(0.5f, length);
        EXPECT_TRUE(anim.IsBlending());
        EXPECT_EQ(anim.BlendWeight(), 0.0f);
        EXPECT_NEAR(anim.GetFrameMatrix("A").m[0][0], std::cos(0.78539816f), 1e-5f);
        anim.Pose(0.5f, 0.0011f - length);
        EXPECT_FALSE(anim.IsBlending());
        EXPECT_EQ(anim.GetCurrentAnimation(), 1);
        EXPECT_NEAR(anim.GetFrameMatrix("A").m[0][0], 0.0f, 1e-5f);
    }
}

TEST_F(ModelsTest, MarkedMeshesTakeTheShadowLayouts)
{
    const std::string marker =
        "template ShadowMarker { <84549005-4980-1920-6786-823452789012> DWORD unused; }\n";
    Write("plain.x", std::string(kHeader) + marker +
                         "Frame F { Mesh M { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;\n"
                         " MeshTextureCoords { 3; 0;0;, 1;0;, 0;1;; } ShadowMarker { 0; } } }\n");
    // Two faces sharing vertices 0 and 2, two bones; the weights differ per vertex.
    Write("skinned.x", std::string(kHeader) + marker +
                           "Frame Root { Frame BoneA { Frame BoneB { } }\n"
                           " Mesh Body { 4; 0;0;0;, 1;0;0;, 1;2;0;, 0;2;0;; 2; 3;0,1,2;, 3;0,2,3;;\n"
                           "  XSkinMeshHeader { 2; 4; 2; }\n"
                           "  SkinWeights { \"BoneA\"; 4; 0,1,2,3; 1,0.75,0.5,0.25; "
                           "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
                           "  SkinWeights { \"BoneB\"; 3; 1,2,3; 0.25,0.5,0.75; "
                           "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;; }\n"
                           "  ShadowMarker { 0; } } }\n");
    zr::g_prepareMeshes = false;
    zr::TexturedModel plain = zr::ModelMgr::Instance()->CreateTexturedModel("plain.x");
    zr::TexturedModel skinned = zr::ModelMgr::Instance()->CreateTexturedModel("skinned.x");
    zr::g_prepareMeshes = true;
    ASSERT_NE(plain.GetResource(), nullptr);
    ASSERT_NE(skinned.GetResource(), nullptr);

    // Position and normal only: the texture coordinates are gone.
    const plat::Mesh& p = *plain.GetResource()->GetContainers()[0]->mesh;
    EXPECT_EQ(p.GetFVF(), plat::kFvfXyz | plat::kFvfNormal);
    EXPECT_EQ(p.GetNumBytesPerVertex(), 24u);

    // Every vertex's second weights are the average of the first weights over its last face.
    const plat::Mesh& s = *skinned.GetResource()->GetContainers()[0]->mesh;
    ASSERT_EQ(s.GetNumBytesPerVertex(), 72u);
    EXPECT_EQ(s.FindElement(plat::DeclUsage::BlendWeight, 1), 40);
    EXPECT_EQ(s.FindElement(plat::DeclUsage::BlendIndices, 0), 56);
    auto weights = [&](std::uint32_t v, int offset)
    {
        std::array<float, 4> w;
        std::memcpy(w.data(), s.Vertices() + std::size_t(v) * 72 + offset, 16);
        return w;
    };
    std::vector<int> lastFace(s.GetNumVertices(), -1);
    for (std::uint32_t f = 0; f < s.GetNumFaces(); ++f)
    {
        for (int k = 0; k < 3; ++k)
            lastFace[s.GetIndex(f * 3 + k)] = static_cast<int>(f);
    }
    bool differ = false;
    for (std::uint32_t v = 0; v < s.GetNumVertices(); ++v)
    {
        ASSERT_GE(lastFace[v], 0);
        std::array<float, 4> expected{};
        for (int k = 0; k < 3; ++k)
        {
            const std::array<float, 4> w = weights(s.GetIndex(lastFace[v] * 3 + k), 24);
            for (int i = 0; i < 4; ++i)
                expected[i] += w[i];
        }
        const std::array<float, 4> got = weights(v, 40);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(got[i], expected[i] * 0.33333334f, 1e-6f) << "vertex " << v << " weight " << i;
        differ = differ || weights(v, 24)[0] != weights(0, 24)[0];
    }
    EXPECT_TRUE(differ) << "the first weights should come from the file and differ per vertex";
}

struct MorphCase
{
    std::vector<float> weights;
    plat::Vec3 vertex1;
    plat::Vec3 normal;
};

TEST_F(ModelsTest, MorphBlendsTheWeightedTargetsAndRefusesOneOfAnotherSize)
{
    Write("face.x", Face());
    zr::MorphModel face = zr::ModelMgr::Instance()->CreateMorphModel("face.x");
    ASSERT_NE(face.GetResource(), nullptr);
    zr::MorphData& morph = face.Morph();
    ASSERT_EQ(morph.weights.size(), 4u);
    EXPECT_TRUE(morph.IsTarget(2));
    EXPECT_FALSE(morph.IsTarget(3));
    const std::vector<std::string> log = log_.Take(QF::kLogGraphics);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_NE(log[0].find("T3Shape"), std::string::npos) << log[0];
    EXPECT_NE(log[0].find("4 vertices"), std::string::npos) << log[0];

    const plat::Mesh& out = *morph.GetOutputMesh();
    ASSERT_EQ(out.GetNumVertices(), 3u);
    const int normalAt = out.FindElement(plat::DeclUsage::Normal);
    ASSERT_GE(normalAt, 0);
    const std::vector<MorphCase> cases = {
        {{1, 0, 0, 0}, {1, 0, 0}, {0, 0, 1}},                // the first target as it is
        {{0.5f, 0.5f, 0, 0}, {1.5f, 0, 0}, {0, 0.5f, 0.5f}}, // normals not renormalised
        {{2, 0, 0, 0}, {2, 0, 0}, {0, 0, 2}},                // weights above 1 scale the face
        {{1, 0, 1, 0}, {2, 0, 2}, {1, 0, 1}},
        {{0, 0, 0, 1}, {0, 0, 0}, {0, 0, 0}}, // the refused target adds nothing
    };
    for (const MorphCase& c : cases)
    {
        morph.weights = c.weights;
        morph.Blend(face.GetResource()->GetPositions(), face.GetResource()->GetNormals());
        const plat::Vec3 p = VertexAt(out, 1, 0);
        const plat::Vec3 n = VertexAt(out, 1, normalAt);
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_NEAR((&p.x)[i], (&c.vertex1.x)[i], 1e-6f) << c.weights[0] << "," << c.weights[1];
            EXPECT_NEAR((&n.x)[i], (&c.normal.x)[i], 1e-6f) << c.weights[0] << "," << c.weights[1];
        }
    }
    // The shared resource's own meshes and lists stay as loaded.
    EXPECT_EQ(face.GetResource()->GetPositions()[0][1], (plat::Vec3{1, 0, 0}));
    EXPECT_NE(face.GetResource()->GetContainers()[0]->mesh.get(), morph.GetOutputMesh().get());
}

TEST_F(ModelsTest, MorphBlendsOncePerFrameAndEveryCopyOwnsItsFace)
{
    Write("face.x", Face());
    zr::RenderMgr::AddRef();
    {
        zr::MorphModel face = zr::ModelMgr::Instance()->CreateMorphModel("face.x");
        ASSERT_NE(face.GetResource(), nullptr);
        zr::MorphData& morph = face.Morph();
        const auto& positions = face.GetResource()->GetPositions();
        const auto& normals = face.GetResource()->GetNormals();
        auto vertex1 = [&](const zr::MorphData& m) { return VertexAt(*m.GetOutputMesh(), 1, 0).x; };

        // Frame 0 is a frame like any other: the first blend runs.
        morph.weights = {1, 0, 0, 0};
        morph.Blend(positions, normals);
        EXPECT_EQ(vertex1(morph), 1.0f);
        morph.weights = {0, 1, 0, 0};
        morph.Blend(positions, normals); // drawn again in the same frame
        EXPECT_EQ(vertex1(morph), 1.0f);
        zr::RenderMgr::Instance()->SetFrameCounter(1);
        morph.Blend(positions, normals);
        EXPECT_EQ(vertex1(morph), 2.0f);
        morph.skip = true;
        morph.weights = {1, 0, 0, 0};
        zr::RenderMgr::Instance()->SetFrameCounter(2);
        morph.Blend(positions, normals);
        EXPECT_EQ(vertex1(morph), 2.0f);

        // A copy blends into its own mesh, with the weights and flag it was copied with.
        zr::MorphModel copy = face;
        EXPECT_EQ(face.GetResource()->GetRefCount(), 2);
        ASSERT_TRUE(copy.Morph().GetOutputMesh());
        EXPECT_NE(copy.Morph().GetOutputMesh().get(), morph.GetOutputMesh().get());
        EXPECT_EQ(copy.Morph().weights, morph.weights);
        EXPECT_TRUE(copy.Morph().skip);
        copy.Morph().skip = false;
        copy.Morph().Blend(positions, normals);
        EXPECT_EQ(vertex1(copy.Morph()), 1.0f);
        EXPECT_EQ(vertex1(morph), 2.0f);

        // Assigned from an empty model, the face lets go of the resource and draws nothing.
        copy.Assign(zr::MorphModel());
        EXPECT_EQ(copy.GetResource(), nullptr);
        EXPECT_FALSE(copy.Morph().GetOutputMesh());
        copy.Morph().Blend(positions, normals);
        EXPECT_EQ(face.GetResource()->GetRefCount(), 1);
    }
    EXPECT_EQ(zr::ModelMgr::Instance()->GetResourceCount(), 0u);
    zr::MorphModel missing = zr::ModelMgr::Instance()->CreateMorphModel("missing.x");
    EXPECT_EQ(missing.GetResource(), nullptr);
    EXPECT_TRUE(missing.Morph().weights.empty());
    zr::RenderMgr::Release();
}

TEST_F(ModelsTest, HandlesReferToAnInstanceAndAnimatedOnesPoseOnTheirOwn)
{
    Write("rig.x", Rig());
    zr::AnimatedModel model = zr::ModelMgr::Instance()->CreateAnimatedModel("rig.x");
    ASSERT_NE(model.GetResource(), nullptr);
    {
        zr::TexturedModelHandle a(&model);
        zr::TexturedModelHandle b = a;
        EXPECT_EQ(b.Get(), &model);
        EXPECT_EQ(model.zr::HandleRef<zr::TexturedModel>::GetRefCount(), 2);
        // A copied instance is not referred to by the original's handles.
        zr::TexturedModel copy = model;
        EXPECT_EQ(copy.zr::HandleRef<zr::TexturedModel>::GetRefCount(), 0);
    }
    // The last handle leaves the instance and its resource alone.
    EXPECT_EQ(model.zr::HandleRef<zr::TexturedModel>::GetRefCount(), 0);
    EXPECT_EQ(model.GetResource()->GetRefCount(), 1);

    zr::AnimatedTexturedModelHandle first(&model);
    ASSERT_EQ(first.Animation().GetAnimations().size(), 3u);
    zr::AnimatedTexturedModelHandle second = first;
    EXPECT_NE(second.Animation().GetOwnRoot(), first.Animation().GetOwnRoot());
    model.Animation().Update(0.0f);
    first.Animation().Update(0.5f);
    second.Animation().Update(0.25f);
    EXPECT_NEAR(first.Animation().GetFrameMatrix("A").m[0][0], std::cos(0.78539816f), 1e-5f);
    EXPECT_NEAR(second.Animation().GetFrameMatrix("A").m[0][0], std::cos(0.39269908f), 1e-5f);
    EXPECT_NEAR(model.Animation().GetFrameMatrix("A").m[0][0], 1.0f, 1e-6f);

    first.Refer(nullptr);
    EXPECT_EQ(first.Get(), nullptr);
    EXPECT_EQ(first.Animation().GetOwnRoot(), nullptr);
    EXPECT_EQ(model.GetResource()->GetRefCount(), 1);
}

} // namespace
