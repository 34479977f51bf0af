/*
 * Keeps one program-wide pointer to the installed source, which it neither owns nor deletes.
 */
#include "Particles/ParticleEffectSource.h"

namespace zr
{
namespace
{
ParticleEffectSource* g_source = nullptr;
}

void SetParticleEffectSource(ParticleEffectSource* source)
{
    g_source = source;
}

ParticleEffectSource* GetParticleEffectSource()
{
    return g_source;
}

} // namespace zr
