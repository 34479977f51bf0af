#pragma once
// Maker of the dynamic vertex buffers: lists them so that device loss releases them and a
// reset makes them again.
#include "Display/DynamicVBResource.h"
#include "Display/ResourceList.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstdint>

namespace zr
{

// The device's largest primitive count per draw, read by the particle batches.
extern std::uint32_t g_maxPrimitiveCount;

class VBResourceMgr : public QF::Singleton<VBResourceMgr>, public QF::PoolObject
{
public:
    VBResourceMgr(); // copies the device's primitive limit into g_maxPrimitiveCount
    ~VBResourceMgr() override;

    DynamicVBHandle CreateDynamicVB(unsigned vertexCount, unsigned stride, std::uint32_t fvf, bool points);

    void OnLostDevice() { list_.OnLostDevice(); }
    bool OnResetDevice() { return list_.OnResetDevice(); }
    using QF::Singleton<VBResourceMgr>::Release; // the singleton's, next to the resource one
    void Release(DynamicVBResource* resource) { list_.Release(resource); }

    std::size_t GetResourceCount() const { return list_.Size(); }

private:
    ResourceList<DynamicVBResource> list_;
};

} // namespace zr
