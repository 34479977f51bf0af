#pragma once
// What the tests that draw particles with real effects share: the nine particle effects of batch
// group 1, loaded as the appearance manager lists them (the effect manager must exist), and a
// particle emitted with its integrators at rest.
#include "Display/FXResourceMgr.h"
#include "Particles/ParticleEffectSource.h"
#include "Particles/ParticlePresets.h"
#include "Particles/ParticleSystem.h"

#include <algorithm>
#include <array>
#include <vector>

namespace zr::test
{

class TestEffectSource : public ParticleEffectSource
{
public:
    TestEffectSource()
    {
        for (int i = 1; i < 10; ++i)
            lists_[std::size_t(i)].push_back(FXResourceMgr::Instance()->LoadFX(kParticleEffectFiles[i]));
    }
    const std::vector<FXHandle>* GetBatchEffects(const BatchKey& key) const override
    {
        if (key.group != 1 || key.effect < 1 || key.effect > 9)
            return nullptr;
        return &lists_[std::size_t(key.effect)];
    }
    bool AllLoaded() const
    {
        return std::all_of(lists_.begin() + 1, lists_.end(),
                           [](const auto& list) { return list.front().Get() != nullptr; });
    }

private:
    std::array<std::vector<FXHandle>, 10> lists_;
};

// A particle of the system's class on the front of its list, fully opaque at size 1, still, with
// no flags and no update callback; the caller sets the rest.
template <typename T> T* EmitTestParticle(ParticleSystem& system)
{
    auto* p = static_cast<T*>(system.factory());
    p->owner = &system;
    p->velocity = p->acceleration = {};
    p->size = 1.0f;
    p->alpha = 1.0f;
    p->sizeRate = p->sizeAcceleration = p->alphaRate = p->alphaAcceleration = 0.0f;
    p->flags = 0;
    p->updateCallback = nullptr;
    system.Emit(p);
    return p;
}

} // namespace zr::test
