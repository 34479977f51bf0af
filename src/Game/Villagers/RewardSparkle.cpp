/*
 * Owns one billboard particle system for as long as the object lives and fills it with a burst of
 * sparks on Emit. The drawn mark is kept by the particle system itself, so WasDrawn and MarkDrawn
 * merely pass it on.
 */
#include "Game/Villagers/RewardSparkle.h"

#include "Game/World/WorldParticles.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticlePresets.h"

namespace VQ::OBJ
{

using namespace zr;

RewardSparkle::RewardSparkle() : system_(CreateBillboardParticles()) {}

RewardSparkle::~RewardSparkle()
{
    EndSystem(system_);
}

bool RewardSparkle::WasDrawn() const
{
    return zr::WasDrawn(system_);
}

void RewardSparkle::MarkDrawn()
{
    zr::MarkDrawn(system_);
}

void RewardSparkle::Emit(const plat::Vec3& at)
{
    if (!ParticlesEnabled() || !system_)
        return;
    for (int i = 0; i < kSparkCount; ++i)
    {
        auto* spark = EmitParticle<BillboardImageParticle>(*system_);
        // No particle to be had ends the burst early; the sparks already emitted stay.
        if (spark == nullptr)
            return;
        const auto r = random_.NextValues<8>();
        spark->position = {at.x + (r[0] - 0.5f), at.y + (r[1] - 0.5f), at.z + (r[2] - 0.5f)};
        spark->velocity = {(r[3] - 0.5f) * 3.0f, r[4] * 3.5f + 0.5f, (r[5] - 0.5f) * 3.0f};
        spark->updateCallback = &LinearParticleUpdate;
        spark->width = spark->height = (r[6] + 1.0f) * 0.5f;
        // For a random value from 0 to 1 this runs from 150 to 255, so it fits the eight bits of
        // each colour channel.
        const auto grey = std::uint32_t(150.0f + r[7] * 105.0f);
        spark->colour = 0xFF000000u | grey << 16 | grey << 8 | grey;
        spark->texture = {0.0f, 0.0f, 0.25f, 0.25f};
        spark->life = kSparkLife;
        spark->flags |= kParticleLifeCounts;
    }
}

} // namespace VQ::OBJ
