#pragma once
// The single owner of particle systems: makes them from descriptors, advances them once per
// logic step, drops the finished ones, decides each step which are drawn and in which order, and
// draws them once per frame through the shared batch set. It owns the particle free lists and
// the switch that turns all particle work on and off ("Gfx_SetParticles"). Made on a display (the
// device and the buffer makers exist, as the frame makes them before it), it draws there; else
// its batches draw nothing until a device is set on them.
#include "Application/CommandMgr.h"
#include "Foundation/Memory.h"
#include "Foundation/NodeAllocator.h"
#include "Foundation/Singleton.h"
#include "Particles/ParticleBatch.h"
#include "Particles/ParticleDisplayDevice.h"
#include "Particles/ParticleSystem.h"

#include <list>

namespace zr
{

class ParticleMgr : public QF::Singleton<ParticleMgr>, public QF::PoolObject
{
public:
    // Made in advance so that the first effects of a game do not allocate.
    static constexpr std::size_t kPointSprites = 4000;
    static constexpr std::size_t kBillboards = 1000;
    static constexpr std::size_t kAxialBillboards = 1000;
    static constexpr std::size_t kVariableBillboards = 2000;

    ParticleMgr();
    ~ParticleMgr() override;
    ParticleMgr(const ParticleMgr&) = delete;
    ParticleMgr& operator=(const ParticleMgr&) = delete;

    void Reset();
    ParticleSystemHandle CreateSystem(const ParticleSystemDesc& desc);
    void UpdateAll(float dt);
    void DrawAll(float t);
    void BuildDrawLists();

    static void CmdSetParticles(const CommandMgr::ArgumentList& args);

    bool AreParticlesEnabled() const { return particlesEnabled_; }
    void SetParticlesEnabled(bool enabled) { particlesEnabled_ = enabled; }
    bool IsSortedDrawing() const { return sortedDrawing_; }
    void SetSortedDrawing(bool sorted) { sortedDrawing_ = sorted; }
    float GetClockFactor() const { return clockFactor_; }
    ParticleBatchSet& GetBatchSet() { return batches_; }
    // The display device of the batches; installed only when the manager was made on a display.
    const ParticleDisplayDevice& GetDisplay() const { return display_; }

    std::size_t GetActiveCount() const { return active_.size(); }
    std::size_t GetPendingCount() const { return pending_.size(); }
    template <typename F> void ForEachDrawn(F f) const
    {
        for (const ParticleSystemHandle& h : firstPass_)
            f(*h.Get(), true);
        for (const ParticleSystemHandle& h : main_)
            f(*h.Get(), false);
    }

private:
    struct Pending
    {
        ParticleSystemHandle system;
        float delay;
    };
    using SystemList = std::list<ParticleSystemHandle, QF::NodeAllocator<ParticleSystemHandle>>;

    std::list<Pending, QF::NodeAllocator<Pending>> pending_;
    SystemList active_;
    SystemList main_;
    SystemList firstPass_;
    bool sortedDrawing_ = false;
    ParticleDisplayDevice display_; // outlives the batches, which give their buffers back to it
    ParticleBatchSet batches_;
    bool particlesEnabled_ = true;
    float clockFactor_ = 1.0f;
};

} // namespace zr
