#pragma once
// Skin information of one mesh: its bones by frame name, each with the offset matrix that takes
// the mesh from its bind pose into the bone's space and the vertices it moves with their weights.
// ConvertToIndexedBlendedMesh makes the mesh a vertex shader skins with a palette of bone matrices.
#include "Platform/Math/Matrix.h"
#include "Platform/Mesh/Mesh.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat
{

inline constexpr std::uint32_t kNoBone = 0xFFFFFFFFu;
// A vertex keeps at most this many influences (the strongest ones).
inline constexpr std::uint32_t kMaxVertexInfluences = 4;
inline constexpr std::uint32_t kMaxBones = 4096;

// One subset of an indexed blended mesh: its faces and vertices, drawn with the palette whose
// slot i holds bone boneIds[i] (kNoBone: unused slot).
struct BoneCombination
{
    std::uint32_t attribId = 0; // the source mesh's attribute (material) of these faces
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
    std::vector<std::uint32_t> boneIds; // palette size entries
};

struct BlendedMesh
{
    MeshRef mesh;                        // subset g is bone combination g
    std::uint32_t maxFaceInfluences = 0; // influences per vertex the shader blends (1 to 4)
    std::vector<BoneCombination> combinations;
};

class SkinInfo
{
public:
    struct Bone
    {
        std::string name;
        Matrix offset;
        std::vector<std::uint32_t> vertices;
        std::vector<float> weights;
    };

    SkinInfo(std::uint32_t vertexCount, std::vector<Bone> bones)
        : vertexCount_(vertexCount), bones_(std::move(bones))
    {
    }

    std::uint32_t GetNumBones() const { return static_cast<std::uint32_t>(bones_.size()); }
    std::uint32_t GetNumVertices() const { return vertexCount_; }
    const Bone& GetBone(std::uint32_t i) const { return bones_[i]; }
    const char* GetBoneName(std::uint32_t i) const
    {
        return i < bones_.size() ? bones_[i].name.c_str() : nullptr;
    }
    const Matrix* GetBoneOffsetMatrix(std::uint32_t i) const
    {
        return i < bones_.size() ? &bones_[i].offset : nullptr;
    }
    // The most influences any vertex has.
    std::uint32_t GetMaxVertexInfluences() const;

    // Splits the mesh's faces, per attribute in order, into groups that need at most
    // `paletteSize` bones, and gives every vertex its strongest (at most 4) weights, renormalised,
    // with palette slots as indices: position, weights but the last, UBYTE4 indices, then the
    // source's other elements. Vertices shared by two groups are duplicated. Fails (kInvalidCall)
    // when the mesh has another vertex count than the skin, or a face needs more bones than the
    // palette has.
    Result ConvertToIndexedBlendedMesh(const Mesh& mesh, std::uint32_t options, std::uint32_t paletteSize,
                                       BlendedMesh* out) const;

private:
    std::uint32_t vertexCount_;
    std::vector<Bone> bones_;
};

using SkinInfoRef = std::shared_ptr<SkinInfo>;

} // namespace plat
