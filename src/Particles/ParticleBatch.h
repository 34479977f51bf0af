#pragma once
// The shared batch set every particle and system render writes into: per vertex format one or
// more batches, each a vertex and an index buffer split into one range per batch key. Ranges
// are laid out one after another in key order, grow when a reservation overflows them, and are
// drawn (one effect bind per range, draw calls split at the device's primitive limit) when the
// manager flushes or early, once a batch has taken in more than it drew last time.
//
// Indices are 32-bit: a full batch reaches past 100,000 vertices, which 16-bit indices would wrap.
#include "Foundation/Memory.h"

#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace zr
{

// (batch group, effect index), ordered by group first. Group 1 picks a particle effect (1 to 9),
// 2 a static model pass effect, 3 an animated model pass effect, 4 a morph model effect.
struct BatchKey
{
    int group = 0;
    int effect = 0;
    auto operator<=>(const BatchKey&) const = default;
};

// False, with a log line, for a group or an effect index outside its table.
bool IsValidBatchKey(const BatchKey& key);

constexpr std::uint32_t kQuadFVF = 0x142; // position, colour, one texture coordinate pair
constexpr std::uint32_t kPointFVF = 0x62; // position, point size, colour
constexpr int kTriangleList = 4;
constexpr int kPointList = 1;

struct QuadVertex
{
    float x, y, z;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(QuadVertex) == 24);

struct PointVertex
{
    float x, y, z;
    float size;
    std::uint32_t colour;
};
static_assert(sizeof(PointVertex) == 20);

struct ParticleBatchRequest
{
    // out
    void* vertices = nullptr;
    std::uint32_t* indices = nullptr; // untouched for point lists
    int baseVertex = 0;               // indices the caller writes are base vertex + local number
    // in
    int vertexCount = 0;
    int indexCount = 0;
    std::uint32_t fvf = kQuadFVF;
    int primitiveType = kTriangleList;
    int indicesPerPrimitive = 3;
    BatchKey key;
};

// The templates the particle classes reuse for one quad and one point sprite.
ParticleBatchRequest QuadRequest(const BatchKey& key, int quads = 1);
ParticleBatchRequest PointRequest(const BatchKey& key, int points = 1);

struct ParticleBatchRange
{
    int primitiveType = kTriangleList;
    int indicesPerPrimitive = 3;
    int indexCursor = 0;
    int vertexCursor = 0;
    int indexStart = 0;
    int vertexStart = 0;
    int indexCapacity = 6;
    int vertexCapacity = 4;
};

// One draw call of a range: a point list from `first` for `count` points, or an indexed triangle
// list from index `first` for `count` primitives over vertices minVertex .. minVertex + vertexSpan.
struct ParticleDrawCall
{
    int primitiveType = kTriangleList;
    int first = 0;
    int count = 0;
    int minVertex = 0;
    int vertexSpan = 0;
};

class ParticleBatch;

// What the batches need of the device and the renderer. The default makes every buffer it is
// asked for and draws nothing, as there is nothing to draw with before the renderer installs one.
class ParticleBatchDevice
{
public:
    virtual ~ParticleBatchDevice() = default;
    // Whether the device now holds a buffer of this many elements for the batch (in place of any
    // it held before); on false the batch keeps the buffer it had.
    virtual bool CreateVertexBuffer(const ParticleBatch& batch, unsigned count)
    {
        (void)batch;
        (void)count;
        return true;
    }
    virtual bool CreateIndexBuffer(const ParticleBatch& batch, unsigned count)
    {
        (void)batch;
        (void)count;
        return true;
    }
    // The batch goes: its buffers with it.
    virtual void ReleaseBuffers(const ParticleBatch& batch) { (void)batch; }
    // The device's largest primitive count per draw; 0 for no limit.
    virtual std::uint32_t GetMaxPrimitiveCount() const { return 0; }
    virtual void SetWorldIdentity() {}
    // A batch with geometry is about to draw its ranges: what they hold goes to the device.
    virtual void BeginBatch(const ParticleBatch& batch) { (void)batch; }
    // The effect of the key made current and begun; NextPass steps through its passes.
    virtual void BeginRange(const ParticleBatch& batch, const BatchKey& key)
    {
        (void)batch;
        (void)key;
    }
    virtual bool NextPass() { return false; }
    virtual void Draw(const ParticleBatch& batch, const ParticleDrawCall& call)
    {
        (void)batch;
        (void)call;
    }
    virtual void EndRange() {}
};

class ParticleBatchSet;

class ParticleBatch : public QF::PoolObject
{
public:
    static constexpr int kInitialVertices = 1200;
    static constexpr int kInitialIndices = 1800;
    static constexpr int kFullVertices = 105000;
    static constexpr int kFullIndices = 157500;
    static constexpr int kLargestVertices = 120000;
    static constexpr int kLargestIndices = 180000;
    static constexpr unsigned kMinThreshold = 1000;
    static constexpr unsigned kMaxThreshold = 2000;

    ParticleBatch(ParticleBatchSet& owner, std::uint32_t fvf);
    ~ParticleBatch();
    ParticleBatch(const ParticleBatch&) = delete;
    ParticleBatch& operator=(const ParticleBatch&) = delete;

    std::uint32_t GetFVF() const { return fvf_; }
    bool IsPoints() const { return fvf_ == kPointFVF; }
    unsigned GetVertexSize() const { return vertexSize_; }
    int GetVertexBufferCount() const { return vertexCount_; }
    int GetIndexBufferCount() const { return indexCount_; }
    bool IsLocked() const { return locked_; }
    unsigned GetDrawThreshold() const { return drawThreshold_; }
    unsigned GetTakenIn() const { return takenIn_; }
    const std::map<BatchKey, ParticleBatchRange>& GetRanges() const { return ranges_; }
    // The written geometry, for the renderer to upload and for tests to read.
    const std::byte* GetVertexData() const { return vertices_.data(); }
    const std::uint32_t* GetIndexData() const { return indices_.data(); }

    // Its last range ends beyond the full marks: new keys go to a new batch.
    bool IsFull() const;
    // Draws every range with geometry and empties them; nothing when the batch is not locked.
    void Draw();

private:
    friend class ParticleBatchSet;
    bool AddRange(ParticleBatchRequest& request);
    bool PlaceRange(std::map<BatchKey, ParticleBatchRange>::iterator range);
    bool ReserveInRange(ParticleBatchRange& range, ParticleBatchRequest& request);
    bool GrowRange(std::map<BatchKey, ParticleBatchRange>::iterator range, int dI, int dV);
    bool ResizeBuffers();
    int VertexEnd() const;
    int IndexEnd() const;

    ParticleBatchSet& owner_;
    std::uint32_t fvf_;
    unsigned vertexSize_;
    std::vector<std::byte> vertices_;
    std::vector<std::uint32_t> indices_;
    int vertexCount_ = 0;
    int indexCount_ = 0;
    std::map<BatchKey, ParticleBatchRange> ranges_;
    bool locked_ = false;
    unsigned drawThreshold_ = 0;
    unsigned takenIn_ = 0;
};

class ParticleBatchSet
{
public:
    ParticleBatchSet();
    ~ParticleBatchSet();
    ParticleBatchSet(const ParticleBatchSet&) = delete;
    ParticleBatchSet& operator=(const ParticleBatchSet&) = delete;

    // Null puts back the device that draws nothing. The batches made on the old device go.
    void SetDevice(ParticleBatchDevice* device);
    ParticleBatchDevice& GetDevice() const { return *device_; }

    // Room for the request's vertices and indices under its key. False, with nothing handed out,
    // for an invalid key or count, or when the buffers cannot hold it.
    bool Reserve(ParticleBatchRequest& request);
    // Draws every batch (point sprites first, then quads, each format in creation order).
    void Flush();
    // Destroys every batch.
    void Clear();

    std::size_t GetBatchCount() const { return batches_.size(); }
    const ParticleBatch& GetBatch(std::size_t i) const { return *batches_[i]; }
    std::size_t GetDueCount() const { return due_.size(); }

private:
    friend class ParticleBatch;
    ParticleBatch* CreateBatch(std::uint32_t fvf);
    void MarkDue(ParticleBatch* batch);
    void DrawDue();

    std::vector<std::unique_ptr<ParticleBatch>> batches_; // ascending format, then creation order
    std::vector<ParticleBatch*> due_;
    ParticleBatchDevice* device_;
};

} // namespace zr
