/*
 * Makes dynamic index buffers through a shared resource list, handing it the new resource and the
 * message for a failure.
 */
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
    return list_.Create<DynamicIBHandle>(new DynamicIBResource(indexCount, format),
                                         "Index Buffer failed to initialize");
}

} // namespace zr
