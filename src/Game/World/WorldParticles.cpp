/*
 * Answers what emitters and particles ask about the running village. The managers are looked up
 * again at each call and nothing is kept here between calls. A missing manager becomes a neutral
 * answer: no particles, zero time, a default clock or no viewed villager.
 */
#include "Game/World/WorldParticles.h"

#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/RandomTable.h"
#include "Particles/ParticleMgr.h"

namespace zr
{

bool ParticlesEnabled()
{
    const ParticleMgr* particles = ParticleMgr::Instance();
    return particles != nullptr && particles->AreParticlesEnabled();
}

float VisualTimeScale()
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    return objects != nullptr ? objects->GetStepScale() * VQ::OBJ::ObjectMgr::kPlayTimeScale : 0.0f;
}

bool WorldParticleLink::GetViewedVillagerHeight(float* height) const
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle viewed =
        objects != nullptr ? objects->GetViewVondri() : VQ::OBJ::ObjectHandle();
    // The height is written only on success, so a caller must test the result before reading it.
    if (!viewed)
        return false;
    *height = viewed->position.z;
    return true;
}

VillageClock WorldParticleLink::GetVillageClock() const
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    if (objects == nullptr)
        return {};
    return {objects->GetStepScale(), objects->GetStepCount(), objects->GetVillageTimeScale()};
}

float WorldParticleLink::GetRandomValue(std::uint32_t index) const
{
    return RandomTable::Value(index);
}

} // namespace zr
