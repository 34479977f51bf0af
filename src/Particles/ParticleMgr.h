#pragma once
// Particle systems of every particle kind and the free lists of their particles. While particles
// are switched off the game's emitters emit nothing; start-up switches them on.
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
