#include "Display/RenderMgr.h"

namespace zr
{

RenderMgr::RenderMgr() = default;

RenderMgr::~RenderMgr() = default;

} // namespace zr
