#include "Display/TwoDimensionalMgr.h"

namespace zr
{

TwoDimensionalMgr::TwoDimensionalMgr() = default;

TwoDimensionalMgr::~TwoDimensionalMgr() = default;

} // namespace zr
