#include "Models/ModelMgr.h"

namespace zr
{

ModelMgr::ModelMgr() = default;

ModelMgr::~ModelMgr() = default;

} // namespace zr
