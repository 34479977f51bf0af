#include "Game/Objects/AppearanceMgr.h"

namespace VQ
{

AppearanceMgr::AppearanceMgr() = default;

AppearanceMgr::~AppearanceMgr() = default;

} // namespace VQ
