#include "Particles/ParticleLinks.h"

namespace zr
{
namespace
{
const ParticleLink kDefaultLink;
const ParticleLink* g_link = &kDefaultLink;
} // namespace

plat::Vec3 g_terrainJitter;

void SetParticleLink(ParticleLink* link)
{
    g_link = link != nullptr ? link : &kDefaultLink;
}

const ParticleLink& GetParticleLink()
{
    return *g_link;
}

} // namespace zr
