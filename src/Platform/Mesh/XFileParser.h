#pragma once
// The text X-file reader behind LoadMeshHierarchyFromX: it reads the whole file into plain
// records first and checks every count and index, so that nothing is handed to the caller's
// allocator from a file that turns out to be broken.
#include "Platform/Math/Matrix.h"
#include "Platform/Mesh/Keyframes.h"
#include "Platform/Mesh/MeshHierarchy.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace plat::xfile
{

struct XMesh
{
    std::string name;
    std::vector<Vec3> positions;
    std::vector<std::vector<std::uint32_t>> polygons;
    std::vector<Vec3> normals;
    std::vector<std::vector<std::uint32_t>> polygonNormals; // corner -> normal index, per polygon
    std::vector<Vec2> texCoords;                            // per position
    std::vector<std::uint32_t> colors;                      // per position, 0xAARRGGBB
    bool hasColors = false;
    std::vector<std::uint32_t> polygonMaterials; // per polygon
    std::vector<ExtendedMaterial> materials;
    std::vector<SkinInfo::Bone> bones; // vertex numbers of the positions
    std::vector<XFileData> userData;
};

struct XFrame
{
    std::string name;
    Matrix transformation;
    std::vector<XMesh> meshes;
    std::vector<XFrame> children;
    std::vector<XFileData> userData;
};

struct XDocument
{
    std::vector<XFrame> frames; // top level, a lone mesh wrapped in an unnamed frame
    std::vector<KeyframedAnimationSet> animationSets;
    std::vector<XFileData> userData;
    double ticksPerSecond = kDefaultTicksPerSecond;
};

// False with one line in `error` when the file is not a text X file or breaks a rule or limit.
bool ParseXFile(const char* data, std::size_t size, const XFileLimits& limits, XDocument* out,
                std::string* error);

} // namespace plat::xfile
