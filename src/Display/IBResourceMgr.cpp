#include "Display/IBResourceMgr.h"

#include "Foundation/Log.h"

namespace zr
{

IBResourceMgr::~IBResourceMgr()
{
    list_.Forget();
}

DynamicIBHandle IBResourceMgr::CreateDynamicIB(unsigned indexCount, std::uint32_t format)
{
    DynamicIBHandle handle;
    auto* resource = new DynamicIBResource(indexCount, format);
    if (plat::Failed(resource->OnCreateDevice()) || plat::Failed(resource->OnResetDevice()))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Index Buffer failed to initialize";
        delete resource;
        return handle;
    }
    list_.Add(resource);
    handle.Attach(resource);
    return handle;
}

} // namespace zr
