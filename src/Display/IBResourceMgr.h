#pragma once
// Maker of the dynamic index buffers: lists them so that device loss releases them and a reset
// makes them again.
#include "Display/DynamicIBResource.h"
#include "Display/ResourceList.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

#include <cstdint>

namespace zr
{

class IBResourceMgr : public QF::Singleton<IBResourceMgr>, public QF::PoolObject
{
public:
    IBResourceMgr() = default;
    ~IBResourceMgr() override;

    // format 101 for 16-bit, 102 for 32-bit indices.
    DynamicIBHandle CreateDynamicIB(unsigned indexCount, std::uint32_t format);

    void OnLostDevice() { list_.OnLostDevice(); }
    bool OnResetDevice() { return list_.OnResetDevice(); }
    using QF::Singleton<IBResourceMgr>::Release; // the singleton's, next to the resource one
    void Release(DynamicIBResource* resource) { list_.Release(resource); }

    std::size_t GetResourceCount() const { return list_.Size(); }

private:
    ResourceList<DynamicIBResource> list_;
};

} // namespace zr
