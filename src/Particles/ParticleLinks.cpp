/*
 * Holds the installed link behind a pointer that is never null: passing null selects the built-in
 * default, so GetParticleLink can return a reference without a check.
 */
#include "Particles/ParticleLinks.h"

#include "Display/RenderMgr.h"

namespace zr
{
namespace
{
const ParticleLink kDefaultLink;
const ParticleLink* g_link = &kDefaultLink;
} // namespace

plat::Vec3 g_terrainJitter;

plat::Vec3 ParticleLink::GetEyePosition() const
{
    const RenderMgr* render = RenderMgr::Instance();
    return render != nullptr ? render->GetEyePosition() : plat::Vec3{};
}

void SetParticleLink(ParticleLink* link)
{
    g_link = link != nullptr ? link : &kDefaultLink;
}

const ParticleLink& GetParticleLink()
{
    return *g_link;
}

} // namespace zr
