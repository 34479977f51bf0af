#pragma once
// A triangle mesh kept in processor memory: vertices of one declaration, a triangle list of 16- or
// 32-bit indices, one attribute (material number) per face and the attribute table that groups
// faces of one attribute into subsets. Models load once and are rarely changed afterwards, so the
// bytes live here and a device copy is made when a subset is first drawn.
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Graphics/VertexFormat.h"
#include "Platform/Math/Matrix.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace plat
{

// Mesh options; the renderer's numbers.
inline constexpr std::uint32_t kMesh32Bit = 0x001;
inline constexpr std::uint32_t kMeshSystemMem = 0x110;
inline constexpr std::uint32_t kMeshManaged = 0x220;
inline constexpr std::uint32_t kMeshOptVertexCache = 0x04000000;
// Above this many vertices a mesh needs 32-bit indices whatever its options say.
inline constexpr std::uint32_t kMax16BitVertices = 0xFFFF;
// Limits of one mesh: far beyond the game's models, small enough that a broken count cannot
// ask for gigabytes.
inline constexpr std::uint32_t kMaxMeshVertices = 1u << 22;
inline constexpr std::uint32_t kMaxMeshFaces = 1u << 22;

struct AttributeRange
{
    std::uint32_t attribId = 0;
    std::uint32_t faceStart = 0;
    std::uint32_t faceCount = 0;
    std::uint32_t vertexStart = 0;
    std::uint32_t vertexCount = 0;
    bool operator==(const AttributeRange&) const = default;
};

class Mesh;
using MeshRef = std::shared_ptr<Mesh>;

class Mesh
{
public:
    // `declaration` ends with kDeclEnd and uses stream 0 only. Null when the counts or the
    // declaration are not acceptable. The device (may be null) is only used for drawing.
    static MeshRef Create(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                          const VertexElement* declaration, GraphicsDevice* device);
    static MeshRef CreateFVF(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                             std::uint32_t fvf, GraphicsDevice* device);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::uint32_t GetNumFaces() const { return faceCount_; }
    std::uint32_t GetNumVertices() const { return vertexCount_; }
    std::uint32_t GetNumBytesPerVertex() const { return vertexSize_; }
    std::uint32_t GetOptions() const { return options_; }
    bool Is32Bit() const { return (options_ & kMesh32Bit) != 0; }
    // 0 when the declaration has no flexible-format equivalent.
    std::uint32_t GetFVF() const { return fvf_; }
    const std::vector<VertexElement>& GetDeclaration() const { return declaration_; }
    GraphicsDevice* GetDevice() const { return device_; }

    // Raw bytes: vertexCount x vertex size; 3 indices per face (2 or 4 bytes each); one
    // attribute per face. Writing through them is allowed; the device copy follows on the next draw.
    std::uint8_t* Vertices()
    {
        MarkDirty();
        return vertices_.data();
    }
    const std::uint8_t* Vertices() const { return vertices_.data(); }
    std::uint8_t* Indices()
    {
        MarkDirty();
        return indices_.data();
    }
    const std::uint8_t* Indices() const { return indices_.data(); }
    std::uint32_t* Attributes() { return attributes_.data(); }
    const std::uint32_t* Attributes() const { return attributes_.data(); }
    std::uint32_t GetIndex(std::uint32_t i) const;
    void SetIndex(std::uint32_t i, std::uint32_t value);

    const std::vector<AttributeRange>& GetAttributeTable() const { return attributeTable_; }
    void SetAttributeTable(std::vector<AttributeRange> table) { attributeTable_ = std::move(table); }
    // Sorts the faces by attribute (stable, so faces keep their order within a subset) and
    // rebuilds the table; `faceRemap` (may be null) receives the old face of each new face.
    void SortByAttribute(std::vector<std::uint32_t>* faceRemap = nullptr);

    // A copy in another layout: elements found in both (same usage and usage index) are
    // converted, new ones are zero. Null when the declaration is not acceptable.
    MeshRef Clone(std::uint32_t options, const VertexElement* declaration, GraphicsDevice* device) const;
    MeshRef CloneFVF(std::uint32_t options, std::uint32_t fvf, GraphicsDevice* device) const;
    // Re-reads the same bytes through another declaration of the same vertex size.
    Result UpdateSemantics(const VertexElement* declaration);

    // The offset of the first element of a usage (and usage index, or any when -1), or -1.
    int FindElement(DeclUsage usage, int usageIndex = -1, const VertexElement** element = nullptr) const;

    // Draws the faces of one subset with the mesh's declaration on its device (null device:
    // kInvalidCall). A subset that the table does not list draws nothing.
    Result DrawSubset(std::uint32_t attribId);

private:
    Mesh() = default;
    void MarkDirty() { deviceDirty_ = true; }
    Result Upload();

    std::uint32_t options_ = 0;
    std::uint32_t fvf_ = 0;
    std::uint32_t faceCount_ = 0;
    std::uint32_t vertexCount_ = 0;
    std::uint32_t vertexSize_ = 0;
    std::vector<VertexElement> declaration_;
    std::vector<std::uint8_t> vertices_;
    std::vector<std::uint8_t> indices_;
    std::vector<std::uint32_t> attributes_;
    std::vector<AttributeRange> attributeTable_;
    GraphicsDevice* device_ = nullptr;
    bool deviceDirty_ = true;
    GraphicsRef<VertexBuffer> vb_;
    GraphicsRef<IndexBuffer> ib_;
    GraphicsRef<VertexDeclaration> deviceDecl_;
};

// Converts one element value between types through four floats (missing components read
// as 0, 0, 0, 1; colours as their red, green, blue, alpha in 0..1, as shaders see them).
void ConvertElement(DeclType fromType, const void* from, DeclType toType, void* to);
void ReadElement(DeclType type, const void* from, float out[4]);
void WriteElement(DeclType type, const float in[4], void* to);

// Vertex normals from the faces: each vertex gets the normalised sum of the (area-weighted)
// normals of the faces using it. Vertices are not merged (no adjacency is used); the mesh needs
// a position and a normal element.
Result ComputeNormals(Mesh* mesh);

struct IntersectInfo
{
    bool hit = false;
    std::uint32_t faceIndex = 0;
    float u = 0.0f; // barycentric weights of the second and third corner
    float v = 0.0f;
    float distance = 0.0f; // along the ray, in units of the direction's length
    std::uint32_t hitCount = 0;
};

// The nearest hit of a ray on the mesh's triangles (both sides).
Result Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction, IntersectInfo* info);

} // namespace plat
