#include "Display/FXResourceMgr.h"

namespace zr
{

FXResourceMgr::FXResourceMgr() = default;

FXResourceMgr::~FXResourceMgr() = default;

} // namespace zr
