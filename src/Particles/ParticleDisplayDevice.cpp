#include "Particles/ParticleDisplayDevice.h"

#include "Display/DisplayDevice.h"
#include "Display/IBResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Display/VBResourceMgr.h"
#include "Particles/ParticleEffectSource.h"

#include <cstring>
#include <string>

namespace zr
{
namespace
{

constexpr std::uint32_t kIndex32 = 102;

// The point-sprite effects size their sprites in pixels from the target's height.
const std::string kViewportHeight = "g_viewportHeight";

// Elements first .. end of a range into the buffer from `from`; false when the lock failed. The
// first lock of a batch's draw discards, the rest only add to it.
template <typename Buffer>
bool WriteRange(Buffer& buffer, int first, int end, const void* from, std::size_t size, std::uint32_t* flags)
{
    void* to = buffer.Lock(unsigned(first), *flags, end - first);
    if (to == nullptr)
        return false;
    std::memcpy(to, from, std::size_t(end - first) * size);
    buffer.Unlock();
    *flags = plat::kLockNoOverwrite;
    return true;
}

} // namespace

bool ParticleDisplayDevice::IsDisplayReady()
{
    return GetDisplayDevice() != nullptr && VBResourceMgr::Instance() != nullptr &&
           IBResourceMgr::Instance() != nullptr;
}

bool ParticleDisplayDevice::CreateVertexBuffer(const ParticleBatch& batch, unsigned count)
{
    VBResourceMgr* maker = VBResourceMgr::Instance();
    if (maker == nullptr)
        return false;
    DynamicVBHandle made =
        maker->CreateDynamicVB(count, batch.GetVertexSize(), batch.GetFVF(), batch.IsPoints());
    if (made.Get() == nullptr)
        return false;
    buffers_[&batch].vertices = made;
    return true;
}

bool ParticleDisplayDevice::CreateIndexBuffer(const ParticleBatch& batch, unsigned count)
{
    // Point lists draw without indices: their one-index buffer is never made.
    if (batch.IsPoints())
        return true;
    IBResourceMgr* maker = IBResourceMgr::Instance();
    if (maker == nullptr)
        return false;
    DynamicIBHandle made = maker->CreateDynamicIB(count, kIndex32);
    if (made.Get() == nullptr)
        return false;
    buffers_[&batch].indices = made;
    return true;
}

void ParticleDisplayDevice::ReleaseBuffers(const ParticleBatch& batch)
{
    buffers_.erase(&batch);
}

std::uint32_t ParticleDisplayDevice::GetMaxPrimitiveCount() const
{
    return g_maxPrimitiveCount;
}

void ParticleDisplayDevice::SetWorldIdentity()
{
    if (RenderMgr* render = RenderMgr::Instance())
        render->SetWorld(plat::Matrix());
}

void ParticleDisplayDevice::BeginBatch(const ParticleBatch& batch)
{
    auto it = buffers_.find(&batch);
    if (it == buffers_.end())
        return;
    Buffers& b = it->second;
    b.filled = false;
    DynamicVBResource* vb = b.vertices.Get();
    DynamicIBResource* ib = b.indices.Get();
    if (vb == nullptr || (!batch.IsPoints() && ib == nullptr))
        return;
    // Only what the ranges hold goes to the device, each range's part locked on its own: the
    // room between them and behind their cursors is not drawn from.
    const std::size_t stride = batch.GetVertexSize();
    const unsigned vertexRoom = vb->GetVertexCount();
    const unsigned indexRoom = ib != nullptr ? ib->GetIndexCount() : 0;
    std::uint32_t vertexFlags = plat::kLockDiscard, indexFlags = plat::kLockDiscard;
    bool written = true;
    for (const auto& [key, r] : batch.GetRanges())
    {
        (void)key;
        // The batch never lays out past its buffers; a device buffer that did not grow with it
        // (a failed remake) takes only what fits.
        if (unsigned(r.vertexCursor) <= vertexRoom && r.vertexCursor > r.vertexStart)
            written &=
                WriteRange(*vb, r.vertexStart, r.vertexCursor,
                           batch.GetVertexData() + std::size_t(r.vertexStart) * stride, stride, &vertexFlags);
        if (!batch.IsPoints() && unsigned(r.indexCursor) <= indexRoom && r.indexCursor > r.indexStart)
            written &= WriteRange(*ib, r.indexStart, r.indexCursor, batch.GetIndexData() + r.indexStart,
                                  sizeof(std::uint32_t), &indexFlags);
    }
    b.filled = written && vertexRoom >= unsigned(batch.GetVertexBufferCount()) &&
               (batch.IsPoints() || indexRoom >= unsigned(batch.GetIndexBufferCount()));
}

FXHandle ParticleDisplayDevice::EffectFor(const BatchKey& key)
{
    const ParticleEffectSource* source = GetParticleEffectSource();
    const std::vector<FXHandle>* list = source != nullptr ? source->GetBatchEffects(key) : nullptr;
    return list != nullptr && !list->empty() ? list->front() : FXHandle();
}

void ParticleDisplayDevice::BeginRange(const ParticleBatch& batch, const BatchKey& key)
{
    begun_ = false;
    effect_ = EffectFor(key);
    RenderMgr* render = RenderMgr::Instance();
    DeviceRef device;
    auto it = buffers_.find(&batch);
    if (effect_.Get() == nullptr || render == nullptr || !device || it == buffers_.end() ||
        !it->second.filled)
        return;
    render->SetEffect(effect_);
    const bool software = render->BeginEffect(nullptr, true);
    begun_ = true;
    // Particles come after the scene is composed, onto the picture: they are hidden by what the
    // scene drew in front of them through the scene's own depth.
    if (const DepthStencilSurfaceResource* depth = render->GetDepthSurface().Get();
        depth != nullptr && depth->GetSurface() != nullptr)
    {
        keptDepth_.Reset();
        device->GetDepthStencilSurface(keptDepth_.Out());
        device->SetDepthStencilSurface(depth->GetSurface());
        depthBound_ = true;
    }
    if (batch.IsPoints())
    {
        plat::Viewport viewport;
        const EffectHandle h = effect_->GetParameter(kViewportHeight);
        if (h >= 0 && plat::Succeeded(device->GetViewport(&viewport)))
        {
            const float height = float(viewport.height);
            effect_->GetEffect()->SetValue(h, &height, sizeof height);
        }
    }
    // Bound at every range: what drew between two ranges (a model particle, a flush) may have
    // bound its own stream.
    DynamicVBResource* vb = it->second.vertices.Get();
    device->SetFVF(batch.GetFVF());
    device->SetStreamSource(0, vb->GetBuffer(software), 0, vb->GetStride());
    if (!batch.IsPoints())
        device->SetIndices(it->second.indices->GetBuffer());
}

bool ParticleDisplayDevice::NextPass()
{
    RenderMgr* render = RenderMgr::Instance();
    return begun_ && render != nullptr && render->NextPass();
}

void ParticleDisplayDevice::Draw(const ParticleBatch& batch, const ParticleDrawCall& call)
{
    DeviceRef device;
    if (!begun_ || !device || call.count <= 0)
        return;
    (void)batch;
    if (plat::Effect* fx = effect_->GetEffect())
        fx->CommitChanges();
    if (call.primitiveType == kPointList)
        device->DrawPrimitive(plat::PrimitiveType::PointList, std::uint32_t(call.first),
                              std::uint32_t(call.count));
    else
        device->DrawIndexedPrimitive(plat::PrimitiveType::TriangleList, 0, std::uint32_t(call.minVertex),
                                     std::uint32_t(call.vertexSpan), std::uint32_t(call.first),
                                     std::uint32_t(call.count));
    ++draws_;
}

void ParticleDisplayDevice::EndRange()
{
    if (begun_)
        if (RenderMgr* render = RenderMgr::Instance())
            render->EndEffect();
    begun_ = false;
    if (depthBound_)
        if (DeviceRef device; device)
            device->SetDepthStencilSurface(keptDepth_.Get());
    depthBound_ = false;
    keptDepth_.Reset();
}

} // namespace zr
