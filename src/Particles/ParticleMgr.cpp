#include "Particles/ParticleMgr.h"

namespace zr
{

ParticleMgr::ParticleMgr() = default;

ParticleMgr::~ParticleMgr() = default;

} // namespace zr
