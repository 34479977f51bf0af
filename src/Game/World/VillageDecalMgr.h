#pragma once
// Ground decals over the village terrain: footprints that fade away, dirt under trees and
// shrubs, and igloo light pools that follow the clock. A decal copies the terrain vertices under
// the bounding rectangle of its corners and maps its texture over that rectangle; all decals of
// one kind lie in one shared dynamic vertex and index buffer and are drawn as one batch every
// frame, written again only when a decal of the kind came, went or changed its colour, or the
// kinds before it moved it. Decals are never saved: a village's population lays its own again.
#include "Display/DynamicIBResource.h"
#include "Display/DynamicVBResource.h"
#include "Display/FXResource.h"
#include "Display/RenderableGeometry.h"
#include "Display/TextureResource.h"
#include "Foundation/Singleton.h"
#include "Game/World/TerrainNormals.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace VQ::OBJ
{
class MovementGrid;
}

namespace zr
{

enum VillageDecalKind : int
{
    kDecalFootprint = 0,
    kDecalDirt = 1,
    kDecalIglooLight = 2,
    kDecalKindCount = 3
};

// The decal buffers' vertex: position and normal in render space (x, height, y), colour, the
// texture coordinates and the tangent along increasing u.
struct DecalVertex
{
    float position[3];
    float normal[3];
    std::uint32_t colour;
    float u, v;
    float tangent[3];
};
static_assert(sizeof(DecalVertex) == 48);
inline constexpr std::uint32_t kDecalVertexFormat = 0x40252;

// What a decal is built on: the terrain's vertex grid, its heights and its normals.
struct DecalGround
{
    int verticesPerSide = 129;
    float cellSize = 1.171875f;
    const VQ::OBJ::MovementGrid* grid = nullptr;         // heights; none reads 0
    const std::vector<TerrainNormal>* normals = nullptr; // none reads (0, 0, 0)
};

class VillageDecal
{
public:
    VillageDecal() = default;
    VillageDecal(const VillageDecal&) = delete;
    VillageDecal& operator=(const VillageDecal&) = delete;
    virtual ~VillageDecal() = default;

    // Fills the vertices and indices from the terrain under the corners' bounding rectangle;
    // one that reaches past the terrain's vertices gets none.
    virtual void Build(const float corners[4][2], float angle, float textureScale, const DecalGround& ground);
    // Ages a fading decal: full colour for the first half of its life, then the alpha falls to 0.
    virtual void Update(float dt);

    // True once after the colours changed (see SetAlpha).
    bool TakeChanged() { return std::exchange(changed_, false); }

    float age = 0.0f;
    float life = 0.0f;
    std::vector<std::uint16_t> indices;
    std::vector<DecalVertex> vertices;
    bool fade = false;

protected:
    void SetAlpha(std::uint32_t alpha);

private:
    bool changed_ = false;

    void BuildIndices(int rows, int columns);
    void BuildTangents();
};

// A pool of light before an igloo's door: bright at night, gone by day.
class IglooLightDecal final : public VillageDecal
{
public:
    // The alpha from the village clock; dt is not used.
    void Update(float dt) override;
    // The alpha at this fraction of the day (0 at midnight).
    static std::uint32_t AlphaAt(float dayFraction);
};

// One kind's batch in the shared buffers.
class DecalRenderableGeometry final : public RenderableGeometry
{
public:
    void Bind(bool softwareProcessing, int passFlags) override;
    void Draw(float sinceLastStep, int passFlags) override;
    void Unbind() override;

    DynamicVBHandle vertexBuffer;
    DynamicIBHandle indexBuffer;
    TextureFileHandle texture; // stays empty: the texture reaches the effect as "DecalTexture"
    int startIndex = 0;
    int primitiveCount = 0;
};

class VillageDecalMgr : public QF::Singleton<VillageDecalMgr>
{
public:
    static constexpr float kFootprintLife = 10.0f;
    static constexpr int kFirstVertexCapacity = 256;
    static constexpr int kFirstIndexCapacity = 768;
    // Appearance kinds of the footprints' and the other decals' effect lists.
    static constexpr int kFootprintAppearance = 60;
    static constexpr int kDecalAppearance = 61;

    VillageDecalMgr();
    ~VillageDecalMgr() override;
    VillageDecalMgr(const VillageDecalMgr&) = delete;
    VillageDecalMgr& operator=(const VillageDecalMgr&) = delete;

    // Builds and keeps one decal; with no grid, on the village's.
    void AddDecal(int kind, const float corners[4][2], float angle, float textureScale,
                  const VQ::OBJ::MovementGrid* grid = nullptr);
    // dt: the real length of the logic step. Ages every decal by the village's time and drops
    // the faded footprints.
    void UpdateDecals(float dt);
    // Writes the kind's decals into the shared buffers from the starts on and queues the batch;
    // the next kind starts where this one ended.
    void Draw(int kind, int vertexStart, int indexStart, int* nextVertex, int* nextIndex);
    void ClearAll();
    void GrowVertexBuffer(int capacity);
    void GrowIndexBuffer(int capacity);

    // The ground a decal is built on: the village manager's terrain with the grid's heights.
    static DecalGround VillageGround(const VQ::OBJ::MovementGrid* grid);

    const std::multimap<int, std::unique_ptr<VillageDecal>>& GetDecals() const { return decals_; }
    int GetVertexTotal() const { return vertexTotal_; }
    int GetIndexTotal() const { return indexTotal_; }
    int GetVertexCapacity() const;
    int GetIndexCapacity() const;
    const DecalRenderableGeometry& GetGeometry(int kind) const { return geometries_[kind]; }

private:
    using DecalMap = std::multimap<int, std::unique_ptr<VillageDecal>>;
    // Where a kind's batch was last written, and from what.
    struct Written
    {
        int vertexStart = -1, indexStart = -1;
        int vertexCount = 0, indexCount = 0; // what was written and drawn from the starts
        unsigned version = 0;                // the kind's, as it was then
        unsigned vertexBuffersMade = 0, indexBuffersMade = 0;
        bool valid = false;
    };
    bool IsKept(const Written& written, int kind, int vertexStart, int indexStart) const;
    // Writes the kind's decals from the starts with the lock flags; false when a lock failed.
    bool Write(int kind, int vertexStart, int indexStart, std::uint32_t flags, Written* written);
    void Changed(int kind) { ++versions_[kind]; }

    DecalMap decals_;
    // Faded footprints, kept with their storage for the next ones: a walk lays one every step.
    std::vector<DecalMap::node_type> spare_;
    unsigned versions_[kDecalKindCount] = {};
    Written written_[kDecalKindCount];
    DecalRenderableGeometry geometries_[kDecalKindCount];
    TextureFileHandle textures_[kDecalKindCount];
    plat::Texture* boundTextures_[kDecalKindCount] = {}; // where each "DecalTexture" value lives
    std::vector<FXHandle> effects_[kDecalKindCount];
    std::vector<EffectParameter> parameters_[kDecalKindCount];
    DynamicIBHandle indexBuffer_;
    DynamicVBHandle vertexBuffer_;
    int vertexTotal_ = 0;
    int indexTotal_ = 0;
    // The room of every kept decal's lists, faded prints' included.
    int heldVertices_ = 0;
    int heldIndices_ = 0;
};

} // namespace zr
