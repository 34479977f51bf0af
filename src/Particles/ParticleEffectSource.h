#pragma once
// Where batch keys find the effects they draw with. The appearance manager owns every effect
// list of the game; the game's wiring installs it while it lives. Without a source nothing has
// an effect and the batches draw nothing.
#include "Display/FXResource.h"
#include "Particles/ParticleBatch.h"

#include <vector>

namespace zr
{

class ParticleEffectSource
{
public:
    virtual ~ParticleEffectSource() = default;
    // The effect list of a key, its first effect the one that draws; null when it has none.
    virtual const std::vector<FXHandle>* GetBatchEffects(const BatchKey& key) const = 0;
};

// Null removes the source.
void SetParticleEffectSource(ParticleEffectSource* source);
ParticleEffectSource* GetParticleEffectSource();

} // namespace zr
