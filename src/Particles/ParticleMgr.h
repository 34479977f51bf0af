#pragma once
// A stand-in until particles are built: made and released in order, it holds no particle systems.
// It keeps the particles switch already, off until start-up switches it on.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"

namespace zr
{

class ParticleMgr : public QF::Singleton<ParticleMgr>, public QF::PoolObject
{
public:
    ParticleMgr();
    ~ParticleMgr() override;
    ParticleMgr(const ParticleMgr&) = delete;
    ParticleMgr& operator=(const ParticleMgr&) = delete;

    bool AreParticlesEnabled() const { return particlesEnabled_; }
    void SetParticlesEnabled(bool enabled) { particlesEnabled_ = enabled; }

private:
    bool particlesEnabled_ = false;
};

} // namespace zr
