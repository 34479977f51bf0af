#include "Tools/DebugMgr.h"

namespace VQ
{

DebugMgr::DebugMgr() = default;

DebugMgr::~DebugMgr() = default;

} // namespace VQ
