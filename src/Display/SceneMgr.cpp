#include "Display/SceneMgr.h"

namespace zr
{

SceneMgr::SceneMgr() = default;

SceneMgr::~SceneMgr() = default;

} // namespace zr
