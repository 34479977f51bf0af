#pragma once
// Every textured rectangle of the interface is a screen quad: pre-transformed vertices owned by
// its widget through a QuadHandle. The quad manager keeps all live quads in their 2D layers,
// packs them into one dynamic vertex buffer and one dynamic index buffer, rewrites only the
// layers that changed, and draws a layer as one indexed draw per run of quads sharing a texture.
#include "Display/DynamicIBResource.h"
#include "Display/DynamicVBResource.h"
#include "Display/FXResource.h"
#include "Display/TextureResource.h"
#include "Foundation/CountedHandle.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <array>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

namespace zr
{

struct ScreenQuadVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f, rhw = 1.0f;
    std::uint32_t colour = 0xFFFFFFFFu;
    float u = 0.0f, v = 0.0f;
};
static_assert(sizeof(ScreenQuadVertex) == 28);

struct QuadPoint
{
    float x = 0.0f, y = 0.0f;
};

class Quad : public HandleRef<Quad>, public QF::PoolObject
{
public:
    static constexpr int kPlain = 0;
    static constexpr int kBorderInside = 1;
    static constexpr int kBorderOutside = 2;

    explicit Quad(int borderMode);
    Quad(const Quad&) = delete;
    Quad& operator=(const Quad&) = delete;

    // The texture is cut into equal thirds for the nine-slice modes.
    void SetTextureCoords(QuadPoint uvTopLeft, QuadPoint uvBottomRight);
    // Normalised screen points (0 to 1, y down); border is a fraction of the screen width.
    void SetRect(QuadPoint topLeft, QuadPoint bottomRight, float border);
    void SetColor(std::uint32_t argb);
    void SetTexture(const TextureFileHandle& texture);

    int GetBorderMode() const { return borderMode_; }
    bool IsNineSlice() const { return borderMode_ != kPlain; }
    int GetLayer() const { return layer_; }
    unsigned GetVertexCount() const { return IsNineSlice() ? 16u : 4u; }
    unsigned GetIndexCount() const { return IsNineSlice() ? 54u : 6u; }
    const std::array<ScreenQuadVertex, 16>& GetVertices() const { return vertices_; }
    const TextureFileHandle& GetTexture() const { return texture_; }
    QuadPoint GetTopLeft() const { return topLeft_; }
    QuadPoint GetBottomRight() const { return bottomRight_; }
    float GetBorder() const { return border_; }

private:
    void MarkDirty() const;
    void WriteTextureCoords(QuadPoint uvTopLeft, QuadPoint uvBottomRight);

    int borderMode_;
    int layer_ = 0;
    std::array<ScreenQuadVertex, 16> vertices_;
    TextureFileHandle texture_;
    float border_ = 0.0f;
    QuadPoint topLeft_;
    QuadPoint bottomRight_;

    friend class QuadMgr;
};

class QuadHandle final : public Handle<Quad>
{
public:
    QuadHandle() = default;
    QuadHandle(const QuadHandle& other) : Handle(other) {}
    QuadHandle& operator=(const QuadHandle& other)
    {
        Assign(other);
        return *this;
    }
    ~QuadHandle() override { ReleaseObject(); }

protected:
    void OnLastReference() override; // QuadMgr::ReleaseQuad
};

struct QuadBatch
{
    TextureFileHandle texture;
    unsigned firstIndex = 0, indexCount = 0;
    unsigned firstVertex = 0, vertexCount = 0;
};

struct QuadLayer
{
    bool dirty = false;
    unsigned firstIndex = 0, indexCount = 0;
    unsigned firstVertex = 0, vertexCount = 0;
    std::list<Quad*> quads; // in creation order
    std::vector<QuadBatch> batches;
};

class QuadMgr : public QF::Singleton<QuadMgr>, public QF::PoolObject
{
public:
    static constexpr const char* kQuadFx = "Resources\\FX Files\\Quad.fxo";
    static constexpr std::uint32_t kFvf = 0x144; // screen position, colour, one texture coordinate
    static constexpr unsigned kStride = sizeof(ScreenQuadVertex);
    // The buffers hold exactly this many nine-slice quads.
    static constexpr int MAX_QUADS = 64;
    static constexpr unsigned kVertexCapacity = MAX_QUADS * 16;
    static constexpr unsigned kIndexCapacity = MAX_QUADS * 54;

    QuadMgr();
    ~QuadMgr() override;
    QuadMgr(const QuadMgr&) = delete;
    QuadMgr& operator=(const QuadMgr&) = delete;

    // Empty when the limit is reached or the layer is not one of the 2D layers.
    QuadHandle CreateQuad(int layer, int borderMode);
    void ReleaseQuad(Quad* quad);

    // The frame's refresh, driven by the game manager: the whole buffer when so marked, else
    // only the layers that changed.
    int GetDirtyLayerCount() const { return dirtyLayers_; }
    bool IsRebuildRequested() const { return rebuildAll_; }
    // Marks the whole buffer for rewriting and forgets the dirty layers it covers.
    void RequestRebuild()
    {
        rebuildAll_ = true;
        dirtyLayers_ = 0;
    }
    void Rebuild();
    void UpdateDirtyLayers();

    void DrawLayer(int layer);
    // The screen may have a new size: every quad takes its pixels from its rectangle again.
    void OnResetDevice();

    int GetQuadCount() const { return quadCount_; }
    unsigned GetTotalVertexCount() const { return totalVertices_; }
    unsigned GetTotalIndexCount() const { return totalIndices_; }
    // Null for a layer that has never held a quad.
    const QuadLayer* GetLayer(int layer) const;
    const DynamicVBHandle& GetVertexBuffer() const { return vertexBuffer_; }
    const DynamicIBHandle& GetIndexBuffer() const { return indexBuffer_; }

    // A setter's notice: the layer is rewritten at the next refresh.
    void MarkLayerDirty(int layer);

private:
    // Writes the layer from its own start into the locked ranges.
    void FillLayer(QuadLayer& layer, std::uint16_t* indices, ScreenQuadVertex* vertices);

    FXHandle effect_;
    bool rebuildAll_ = true;
    int dirtyLayers_ = 0;
    unsigned totalVertices_ = 0;
    unsigned totalIndices_ = 0;
    int quadCount_ = 0;
    std::vector<QuadLayer> layers_;
    std::set<int> refusedLayers_; // logged once each
    DynamicVBHandle vertexBuffer_;
    DynamicIBHandle indexBuffer_;
};

} // namespace zr
