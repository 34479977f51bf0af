#include "Display/QuadMgr.h"

namespace zr
{

QuadMgr::QuadMgr() = default;

QuadMgr::~QuadMgr() = default;

} // namespace zr
