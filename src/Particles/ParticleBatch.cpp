/*
 * Gathers the geometry of many particle renders into shared vertex and index memory and passes it
 * to the device in few draws. A reservation finds or makes the range of its key, returns pointers
 * into the batch's memory and moves the range's cursors on; the caller writes there before anyone
 * reserves again. Drawing empties the ranges but keeps their layout. Ranges move only once their
 * written geometry has been drawn, since that geometry stays where it was put.
 */
#include "Particles/ParticleBatch.h"

#include "Foundation/Log.h"

#include <algorithm>
#include <iterator>

namespace zr
{
namespace
{

// The effect tables each batch group indexes: particle effects 1 to 9 (0 is empty), static
// model appearances 0 to 97, animated 0 to 4, morph 0 to 2.
struct EffectTable
{
    int first;
    int last;
};
constexpr EffectTable kEffectTables[] = {{1, 9}, {0, 97}, {0, 4}, {0, 2}};

void LogBatchFault(const char* text)
{
    QF::LogLine(QF::kLogApplication, QF::kLogError) << text;
}

// Used whenever no real device is set, so the set's device pointer is never null.
ParticleBatchDevice g_noDevice;

} // namespace

// Groups count from 1 and the table from 0, so the group has to pass before it serves as an index.
// Key (3, 4) reads entry 2 and passes; (3, 5) and (1, 0) are refused.
bool IsValidBatchKey(const BatchKey& key)
{
    if (key.group < 1 || key.group > 4)
    {
        LogBatchFault("Invalid Particle Appearance Type.");
        return false;
    }
    const EffectTable& table = kEffectTables[key.group - 1];
    if (key.effect < table.first || key.effect > table.last)
    {
        LogBatchFault("Invalid Particle Effect Index.");
        return false;
    }
    return true;
}

ParticleBatchRequest QuadRequest(const BatchKey& key, int quads)
{
    ParticleBatchRequest r;
    r.vertexCount = 4 * quads;
    r.indexCount = 6 * quads;
    r.key = key;
    return r;
}

ParticleBatchRequest PointRequest(const BatchKey& key, int points)
{
    ParticleBatchRequest r;
    r.vertexCount = points;
    r.indexCount = 0;
    r.fvf = kPointFVF;
    r.primitiveType = kPointList;
    r.indicesPerPrimitive = 1;
    r.key = key;
    return r;
}

// A buffer the device refuses leaves its count at zero, and the memory behind it is sized from
// that count. The next ResizeBuffers then asks again for whatever the ranges need.
ParticleBatch::ParticleBatch(ParticleBatchSet& owner, std::uint32_t fvf)
    : owner_(owner), fvf_(fvf), vertexSize_(fvf == kPointFVF ? sizeof(PointVertex) : sizeof(QuadVertex))
{
    ParticleBatchDevice& device = owner_.GetDevice();
    const int indices = IsPoints() ? 1 : kInitialIndices;
    if (device.CreateVertexBuffer(*this, kInitialVertices))
        vertexCount_ = kInitialVertices;
    else
        LogBatchFault("Hardware cannot support vertex buffer count required by particle system.");
    if (device.CreateIndexBuffer(*this, unsigned(indices)))
        indexCount_ = indices;
    else
        LogBatchFault("Hardware cannot support index buffer count required by particle system.");
    vertices_.resize(std::size_t(vertexCount_) * vertexSize_);
    indices_.resize(std::size_t(indexCount_));
}

ParticleBatch::~ParticleBatch()
{
    owner_.GetDevice().ReleaseBuffers(*this);
}

// Ranges lie in key order, so the last key's range ends the layout. The end comes from the
// capacity, not the cursor: room set aside but unwritten still counts.
int ParticleBatch::VertexEnd() const
{
    if (ranges_.empty())
        return 0;
    const ParticleBatchRange& last = std::prev(ranges_.end())->second;
    return last.vertexStart + last.vertexCapacity;
}

int ParticleBatch::IndexEnd() const
{
    if (ranges_.empty())
        return 0;
    const ParticleBatchRange& last = std::prev(ranges_.end())->second;
    return last.indexStart + last.indexCapacity;
}

// Either mark is enough, and exactly 105000 vertices is not yet full. The largest sizes lie 15000
// vertices and 22500 indices higher, which leaves ranges in a full batch room to grow.
bool ParticleBatch::IsFull() const
{
    return VertexEnd() > kFullVertices || IndexEnd() > kFullIndices;
}

// Runs only for a key that no batch of this format holds yet. A batch that takes the key itself is
// drawn first, because the new range may push later ranges along while their written vertices stay
// put.
bool ParticleBatch::AddRange(ParticleBatchRequest& request)
{
    ParticleBatch* target = this;
    if (!ranges_.empty() && IsFull())
        target = owner_.CreateBatch(fvf_);
    else
        Draw();
    ParticleBatchRange range;
    range.primitiveType = request.primitiveType;
    range.indicesPerPrimitive = request.indicesPerPrimitive;
    auto placed = target->ranges_.emplace(request.key, range).first;
    if (!target->PlaceRange(placed))
        return false;
    return target->ReserveInRange(placed->second, request);
}

// Puts the new range directly behind its predecessor, or at zero when it comes first, and moves
// each later one up by its capacity. With (1, 5) starting at vertex 0, adding (1, 2) gives the
// newcomer vertices 0 to 3 and moves (1, 5) to 4.
bool ParticleBatch::PlaceRange(std::map<BatchKey, ParticleBatchRange>::iterator range)
{
    // The copy already holds the new key, which is why restoring it is followed by an erase.
    const auto saved = ranges_;
    const BatchKey key = range->first;
    ParticleBatchRange& r = range->second;
    if (r.primitiveType == kPointList)
        r.indexCapacity = 0;
    if (range != ranges_.begin())
    {
        const ParticleBatchRange& previous = std::prev(range)->second;
        r.indexStart = r.indexCursor = previous.indexStart + previous.indexCapacity;
        r.vertexStart = r.vertexCursor = previous.vertexStart + previous.vertexCapacity;
    }
    for (auto later = std::next(range); later != ranges_.end(); ++later)
    {
        later->second.indexStart += r.indexCapacity;
        later->second.indexCursor += r.indexCapacity;
        later->second.vertexStart += r.vertexCapacity;
        later->second.vertexCursor += r.vertexCapacity;
    }
    if (ResizeBuffers())
        return true;
    // The buffers could not grow: the layout goes back to what fits them, without the new key.
    ranges_ = saved;
    ranges_.erase(key);
    return false;
}

// Hands out the next free stretch of the range. The pointers hold only until the next reservation,
// which may draw, resize the memory or reuse the same stretch.
bool ParticleBatch::ReserveInRange(ParticleBatchRange& range, ParticleBatchRequest& request)
{
    // Batches that passed their threshold are drawn here rather than at that moment, because the
    // caller had not yet written its vertices. This comes before the room is measured, as drawing
    // sets cursors back.
    owner_.DrawDue();
    auto shortfalls = [&](int* dI, int* dV)
    {
        *dI = range.indexCursor + request.indexCount - (range.indexStart + range.indexCapacity);
        *dV = range.vertexCursor + request.vertexCount - (range.vertexStart + range.vertexCapacity);
        return *dI > 0 || *dV > 0;
    };
    int dI = 0;
    int dV = 0;
    if (shortfalls(&dI, &dV))
    {
        if (request.primitiveType == kPointList && IsFull())
            Draw();
        // A point list that still does not fit its emptied range grows it as any other.
        if (shortfalls(&dI, &dV))
        {
            // The range is found again by key: growing may copy the layout back.
            auto it = ranges_.find(request.key);
            if (!GrowRange(it, dI, dV))
                return false;
        }
    }
    ParticleBatchRange& r = ranges_.find(request.key)->second;
    // Never hand out room the buffers do not have, whatever the layout says.
    if (r.vertexCursor + request.vertexCount > vertexCount_ ||
        r.indexCursor + request.indexCount > indexCount_)
        return false;
    locked_ = true;
    request.vertices = vertices_.data() + std::size_t(r.vertexCursor) * vertexSize_;
    if (request.primitiveType != kPointList)
        request.indices = indices_.data() + r.indexCursor;
    request.baseVertex = r.vertexCursor;
    r.indexCursor += request.indexCount;
    r.vertexCursor += request.vertexCount;
    takenIn_ += unsigned(request.vertexCount);
    // The threshold starts at zero, so the first reservation in a new batch already marks it due.
    if (takenIn_ >= drawThreshold_)
        owner_.MarkDue(this);
    return true;
}

// The last range can take unused buffer space without a draw: starting at 400 with capacity 400
// and 100 vertices short, it needs 900 of 1200. Where later ranges must move or the buffers must
// grow, the batch is drawn first.
bool ParticleBatch::GrowRange(std::map<BatchKey, ParticleBatchRange>::iterator range, int dI, int dV)
{
    ParticleBatchRange& r = range->second;
    const auto next = std::next(range);
    if (next == ranges_.end())
    {
        if (indexCount_ >= r.indexStart + r.indexCapacity + dI &&
            vertexCount_ >= r.vertexStart + r.vertexCapacity + dV)
        {
            r.indexCapacity += dI;
            r.vertexCapacity += dV;
            return true;
        }
    }
    else if (next->second.indexStart > r.indexStart + r.indexCapacity + dI &&
             next->second.vertexStart > r.vertexStart + r.vertexCapacity + dV)
    {
        r.indexCapacity += dI;
        r.vertexCapacity += dV;
        return true;
    }
    Draw();
    // Saved after the draw, so that a restored layout has its cursors at the range starts and does
    // not draw the same geometry again.
    const auto saved = ranges_;
    r.indexCapacity += dI;
    r.vertexCapacity += dV;
    for (auto later = next; later != ranges_.end(); ++later)
    {
        later->second.indexStart += dI;
        later->second.indexCursor += dI;
        later->second.vertexStart += dV;
        later->second.vertexCursor += dV;
    }
    if (ResizeBuffers())
        return true;
    // The old buffers stay and so does the layout that fits them; the request is refused.
    ranges_ = saved;
    return false;
}

// Grows whichever buffer the layout has outgrown and never shrinks one. A count changes only after
// the device has agreed; if the index buffer is then refused, a vertex buffer already enlarged
// stays enlarged.
bool ParticleBatch::ResizeBuffers()
{
    ParticleBatchDevice& device = owner_.GetDevice();
    const int needV = VertexEnd();
    if (vertexCount_ < needV)
    {
        if (needV > kLargestVertices)
        {
            LogBatchFault("Particle system has attempted to lock too large a vertex buffer.");
            return false;
        }
        if (!device.CreateVertexBuffer(*this, unsigned(needV)))
        {
            LogBatchFault("Hardware cannot support vertex buffer count required by particle system.");
            return false;
        }
        vertexCount_ = needV;
        vertices_.resize(std::size_t(needV) * vertexSize_);
    }
    const int needI = IndexEnd();
    if (indexCount_ < needI)
    {
        if (needI > kLargestIndices)
        {
            LogBatchFault("Particle system has attempted to lock too large an index buffer.");
            return false;
        }
        if (!device.CreateIndexBuffer(*this, unsigned(needI)))
        {
            LogBatchFault("Hardware cannot support index buffer count required by particle system.");
            return false;
        }
        indexCount_ = needI;
        indices_.resize(std::size_t(needI));
    }
    return true;
}

void ParticleBatch::Draw()
{
    if (!locked_)
        return;
    locked_ = false;
    ParticleBatchDevice& device = owner_.GetDevice();
    // No limit from the device would otherwise split nothing into endless empty chunks.
    const std::uint32_t limit = device.GetMaxPrimitiveCount();
    const long long maxChunk = limit > 0 ? static_cast<long long>(limit) : (1LL << 40);
    if (std::any_of(ranges_.begin(), ranges_.end(),
                    [](const auto& range) { return range.second.vertexCursor > range.second.vertexStart; }))
        device.BeginBatch(*this);
    unsigned drawn = 0;
    for (auto& [key, r] : ranges_)
    {
        const int vertices = r.vertexCursor - r.vertexStart;
        const int primitives =
            r.primitiveType == kPointList ? vertices : (r.indexCursor - r.indexStart) / r.indicesPerPrimitive;
        if (primitives > 0)
        {
            device.BeginRange(*this, key);
            while (device.NextPass())
            {
                // Each pass goes over the whole range again. With a limit of 1000, 2500 primitives
                // go out as 1000, 1000 and 500.
                for (long long done = 0; done < primitives;)
                {
                    const long long count = std::min<long long>(maxChunk, primitives - done);
                    ParticleDrawCall call;
                    call.primitiveType = r.primitiveType;
                    call.count = int(count);
                    if (r.primitiveType == kPointList)
                        call.first = r.vertexStart + int(done);
                    else
                    {
                        call.first = r.indexStart + int(done) * r.indicesPerPrimitive;
                        call.minVertex = r.vertexStart + int(done * vertices / primitives);
                        call.vertexSpan = int(count * vertices / primitives);
                    }
                    device.Draw(*this, call);
                    done += count;
                }
            }
            device.EndRange();
        }
        drawn += unsigned(vertices);
        r.indexCursor = r.indexStart;
        r.vertexCursor = r.vertexStart;
    }
    // Sets how much the batch may take in before its next early draw from what this one held: 1500
    // stays 1500, 300 becomes 1000 and 9000 becomes 2000.
    drawThreshold_ = std::clamp(drawn, kMinThreshold, kMaxThreshold);
    takenIn_ = 0;
}

ParticleBatchSet::ParticleBatchSet() : device_(&g_noDevice) {}

ParticleBatchSet::~ParticleBatchSet()
{
    Clear();
}

void ParticleBatchSet::SetDevice(ParticleBatchDevice* device)
{
    // The batches' buffers belong to the device that made them.
    Clear();
    device_ = device != nullptr ? device : &g_noDevice;
}

// Inserting before the first greater format value keeps equal formats in creation order. Batches
// are held by pointer, so addresses in the due list survive the vector shifting.
ParticleBatch* ParticleBatchSet::CreateBatch(std::uint32_t fvf)
{
    auto at =
        std::find_if(batches_.begin(), batches_.end(), [&](const auto& b) { return b->GetFVF() > fvf; });
    return batches_.insert(at, std::make_unique<ParticleBatch>(*this, fvf))->get();
}

// Looks for a batch of the format that already has the key and otherwise uses the one whose layout
// ends lowest, the earlier on a tie. A key therefore has a range in at most one batch per format.
bool ParticleBatchSet::Reserve(ParticleBatchRequest& request)
{
    request.vertices = nullptr;
    request.indices = nullptr;
    if (!IsValidBatchKey(request.key))
        return false;
    const bool points = request.primitiveType == kPointList;
    // Draw divides by the indices per primitive, so zero must not get through.
    if (request.vertexCount <= 0 || request.indexCount < 0 || (points && request.indexCount != 0) ||
        (request.fvf != kQuadFVF && request.fvf != kPointFVF) || request.indicesPerPrimitive <= 0)
        return false;

    ParticleBatch* lowest = nullptr;
    for (const auto& batch : batches_)
    {
        if (batch->GetFVF() != request.fvf)
            continue;
        auto it = batch->ranges_.find(request.key);
        if (it != batch->ranges_.end())
            return batch->ReserveInRange(it->second, request);
        if (lowest == nullptr || batch->VertexEnd() < lowest->VertexEnd())
            lowest = batch.get();
    }
    if (lowest == nullptr)
        lowest = CreateBatch(request.fvf);
    return lowest->AddRange(request);
}

void ParticleBatchSet::MarkDue(ParticleBatch* batch)
{
    if (std::find(due_.begin(), due_.end(), batch) == due_.end())
        due_.push_back(batch);
}

void ParticleBatchSet::DrawDue()
{
    // Drawing never adds to the list, so it can be walked as it stands.
    for (ParticleBatch* batch : due_)
        batch->Draw();
    due_.clear();
}

void ParticleBatchSet::Flush()
{
    for (const auto& batch : batches_)
        batch->Draw();
    due_.clear();
}

void ParticleBatchSet::Clear()
{
    // The due list holds bare pointers to the batches, so it is emptied before they are destroyed.
    due_.clear();
    batches_.clear();
}

} // namespace zr
