// GPU skinning against a skinner written here: a bent tube on a chain of 40 bones (more than one
// palette of 26) posed by its animation, drawn by the model code through the skinning effects'
// own SkinVertex. The skinned positions are read back from a float target: each vertex becomes
// one point at the pixel of its index, carrying its skinned position and its source vertex.
#include "ModelScene.h"
#include "XFile.h"

#include <cmath>
#include <fstream>

namespace zr::modeltest
{
namespace
{

using plat::Matrix;
using plat::Vec3;

constexpr int kBones = 40;
constexpr int kRingSides = 6;
constexpr float kSpacing = 0.25f;
constexpr unsigned kTargetWidth = 64;
constexpr unsigned kTargetHeight = 32;

std::string BoneName(int b)
{
    return "Bone" + std::to_string(b);
}

// Rings of vertices along x, one at every bone and one halfway; each vertex leans on one to four
// bones around it, so that faces reach across several bones and the palettes must split.
contentgen::XMesh Tube()
{
    contentgen::XMesh mesh;
    mesh.name = "Tube";
    mesh.materials.push_back({});
    mesh.bones.resize(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        mesh.bones[b].name = BoneName(b);
        mesh.bones[b].offset = plat::TranslationMatrix(-kSpacing * static_cast<float>(b), 0, 0);
    }
    const int rings = 2 * kBones - 1;
    for (int r = 0; r < rings; ++r)
    {
        const int bone = r / 2;
        for (int s = 0; s < kRingSides; ++s)
        {
            const float angle = 6.2831853f * static_cast<float>(s) / kRingSides;
            const Vec3 n{0, std::cos(angle), std::sin(angle)};
            const Vec3 p{kSpacing * 0.5f * static_cast<float>(r), 0.1f * n.y, 0.1f * n.z};
            const std::uint32_t v = mesh.AddVertex(p, n, {static_cast<float>(mesh.positions.size() + 1), 0});
            // 1 to 4 influences, by the vertex: the strongest on its own bone, the rest on its
            // neighbours.
            const int influences = 1 + (r + s) % 4;
            const float shares[4][4] = {
                {1, 0, 0, 0}, {0.7f, 0.3f, 0, 0}, {0.5f, 0.3f, 0.2f, 0}, {0.4f, 0.3f, 0.2f, 0.1f}};
            const int neighbours[4] = {0, 1, -1, 2};
            for (int i = 0; i < influences; ++i)
            {
                const int b = std::clamp(bone + neighbours[i], 0, kBones - 1);
                contentgen::XBone& target = mesh.bones[b];
                if (!target.vertices.empty() && target.vertices.back() == v)
                    target.weights.back() += shares[influences - 1][i];
                else
                {
                    target.vertices.push_back(v);
                    target.weights.push_back(shares[influences - 1][i]);
                }
            }
        }
    }
    for (int r = 0; r + 1 < rings; ++r)
        for (int s = 0; s < kRingSides; ++s)
        {
            const auto at = [&](int ring, int side)
            { return static_cast<std::uint32_t>(ring * kRingSides + (side % kRingSides)); };
            mesh.AddTriangle(at(r, s), at(r + 1, s), at(r + 1, s + 1), 0);
            mesh.AddTriangle(at(r, s), at(r + 1, s + 1), at(r, s + 1), 0);
        }
    return mesh;
}

// The chain of bones under the root, the tube at the root, and one animation that bends the
// chain about two axes from its first key to its second.
std::string RigFile(contentgen::XMesh* tube)
{
    *tube = Tube();
    contentgen::XFrame root{"Rig", Matrix(), {*tube}, {}};
    contentgen::XFrame* parent = &root;
    contentgen::XAnimationSet bend{"Bend", {}};
    for (int b = 0; b < kBones; ++b)
    {
        const float step = b == 0 ? 0.0f : kSpacing;
        parent->children.push_back({BoneName(b), plat::TranslationMatrix(step, 0, 0), {}, {}});
        parent = &parent->children.back();
        const float turn = 0.02f + 0.004f * static_cast<float>(b % 7);
        bend.tracks.push_back({BoneName(b),
                               {{0, plat::TranslationMatrix(step, 0, 0)},
                                {4800, plat::RotationZMatrix(turn * 3.0f) * plat::RotationYMatrix(-turn) *
                                           plat::TranslationMatrix(step, 0, 0)}}});
    }
    return contentgen::WriteXFile({root}, {bend});
}

// The skinned vertex of SkinVertex, set at the pixel of its index in a kTargetWidth-wide target,
// with its source vertex (texture u) in w. Points at the pixel centres, as the device counts them,
// of the device's own point size: the pass does not name one.
const char* const kReadBack = R"(
vertex SkinnedPositionVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_BLENDWEIGHT) in vec4 weights;
    layout(location = GLIMRA_BLENDINDICES) in vec4 packedIndices;
    layout(location = GLIMRA_NORMAL) in vec3 normal;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec4 vValue;
    void main()
    {
        vec3 p, n;
        SkinVertex(position.xyz, normal, weights, packedIndices, p, n);
        vValue = vec4(p, uv.x);
        float x = float(gl_VertexID % 64), y = float(gl_VertexID / 64);
        gl_Position = vec4(x * 2.0 / 64.0 - 1.0, 1.0 - y * 2.0 / 32.0, 0.5, 1.0);
    }
}
fragment SkinnedPositionPS
{
    in vec4 vValue;
    void main() { glimra_Color = vValue; }
}
technique SkinnedPositions
{
    pass P0
    {
        VertexProgram = SkinnedPositionVS; FragmentProgram = SkinnedPositionPS;
        FillMode = Point; CullMode = None; ZEnable = false; ZWriteEnable = false; AlphaBlendEnable = false;
    }
}
)";

class SkinningGlTest : public ModelSceneTest
{
protected:
    void ReleaseModels() override { rig_ = AnimatedModel(); }
    AnimatedModel rig_;
};

TEST_F(SkinningGlTest, FortyBonesOnTheGpuMatchTheReferenceSkinner)
{
    contentgen::XMesh tube;
    std::filesystem::create_directories("Rigs");
    std::ofstream("Rigs/Rig.x") << RigFile(&tube);
    ModelMgr::Instance()->SetBasePath("Rigs\\");
    rig_ = ModelMgr::Instance()->CreateAnimatedModel("Rig.x");
    ModelResource* resource = rig_.GetResource();
    ASSERT_NE(resource, nullptr);
    ASSERT_EQ(resource->GetContainers().size(), 1u);
    auto* skinned = dynamic_cast<SkinnedMeshContainer*>(resource->GetContainers()[0]);
    ASSERT_NE(skinned, nullptr);
    EXPECT_GT(skinned->boneCombinations.size(), 1u) << "the palettes must split";
    EXPECT_EQ(skinned->maxInfluences, 4u);
    ASSERT_LE(skinned->mesh->GetNumVertices(), kTargetWidth * kTargetHeight);

    // The effect: the compiled Skinning effect, which holds SkinVertex, with the read-back pass.
    std::string text;
    ASSERT_TRUE(plat::File::ReadAll("Resources/FX Files/Skinning.fxo", text, false));
    // Its own technique goes: the first technique of the level is the one drawn.
    const std::size_t technique = text.find("\ntechnique ");
    ASSERT_NE(technique, std::string::npos);
    std::ofstream("Resources/FX Files/SkinnedPositions.fxo") << text.substr(0, technique) << kReadBack;
    const FXHandle effect = Effect("SkinnedPositions.fxo");
    ASSERT_NE(effect.Get(), nullptr);

    ASSERT_NO_FATAL_FAILURE(PoseAt(rig_.Animation(), "Bend", 0.37f));
    const Matrix world = plat::ScalingMatrix(0.8f, 0.8f, 0.8f) * plat::RotationYMatrix(0.6f) *
                         plat::TranslationMatrix(1.5f, -0.25f, 2.0f);

    gltest::GraphicsRef<gltest::Texture> target;
    ASSERT_EQ(device_->CreateTexture(kTargetWidth, kTargetHeight, 1, plat::kUsageRenderTarget,
                                     plat::Format::A32B32G32R32F, plat::Pool::Default, target.Out()),
              plat::kOk);
    gltest::GraphicsRef<gltest::Surface> surface, back;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.Out()), plat::kOk);
    ASSERT_EQ(device_->GetRenderTarget(0, back.Out()), plat::kOk);
    RenderMgr* render = RenderMgr::Instance();
    ASSERT_EQ(device_->BeginScene(), plat::kOk);
    device_->SetRenderTarget(0, surface.Get());
    device_->Clear(plat::kClearTarget, 0, 1.0f, 0);
    render->SetWorld(world);
    render->SetEffect(effect);
    render->BeginEffect(nullptr, false);
    while (render->NextPass())
        rig_.Draw(0);
    render->EndEffect();
    device_->SetRenderTarget(0, back.Get());
    device_->EndScene();
    const std::vector<std::uint8_t> bytes = gltest::ReadTargetBytes(device_, surface.Get());
    ASSERT_EQ(bytes.size(), std::size_t{kTargetWidth} * kTargetHeight * 16);

    // The reference: every source vertex through its weighted bones, offset then posed bone,
    // the posed bones read from the frames the draw posed under the world matrix.
    std::vector<std::array<double, 3>> expected(tube.positions.size(), {0, 0, 0});
    for (const contentgen::XBone& bone : tube.bones)
    {
        const ModelFrame* frame = resource->FindFrame(bone.name);
        ASSERT_NE(frame, nullptr) << bone.name;
        const Matrix m = bone.offset * frame->combined;
        for (std::size_t i = 0; i < bone.vertices.size(); ++i)
        {
            const Vec3& p = tube.positions[bone.vertices[i]];
            for (int k = 0; k < 3; ++k)
                expected[bone.vertices[i]][k] +=
                    bone.weights[i] *
                    (double{p.x} * m.m[0][k] + double{p.y} * m.m[1][k] + double{p.z} * m.m[2][k] + m.m[3][k]);
        }
    }
    std::vector<int> seen(tube.positions.size(), 0);
    double worst = 0.0;
    for (std::uint32_t v = 0; v < skinned->mesh->GetNumVertices(); ++v)
    {
        float value[4];
        std::memcpy(value, &bytes[std::size_t{v} * 16], sizeof value);
        const long source = std::lround(value[3]) - 1;
        ASSERT_GE(source, 0) << "vertex " << v << " was not drawn";
        ASSERT_LT(source, static_cast<long>(expected.size()));
        ++seen[static_cast<std::size_t>(source)];
        for (int k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(value[k] - expected[static_cast<std::size_t>(source)][k]));
    }
    EXPECT_LE(worst, 1e-4);
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 0), 0) << "every source vertex is drawn";
    // The pose does bend the tube: its far end has left the straight line.
    EXPECT_GT(std::abs(expected.back()[1] - expected.front()[1]), 0.5);
}

} // namespace
} // namespace zr::modeltest
