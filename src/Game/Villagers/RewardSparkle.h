#pragma once
// The shower of grey sparks a villager gives off when one of its rewards is put in: a billboard
// system of its own, which the villager marks drawn whenever it is drawn itself, so that a
// reward given off screen sparkles for nobody and emits nothing.
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

namespace VQ::OBJ
{

class RewardSparkle
{
public:
    static constexpr int kSparkCount = 250;
    // How long a spark flies; the shower is a moment's, not a fountain that never stops.
    static constexpr float kSparkLife = 1.5f;

    RewardSparkle();
    ~RewardSparkle();
    RewardSparkle(const RewardSparkle&) = delete;
    RewardSparkle& operator=(const RewardSparkle&) = delete;

    bool WasDrawn() const;
    void MarkDrawn();
    // The sparks around the point (render space: x, height, ground y), rising and spreading;
    // nothing while particles are switched off.
    void Emit(const plat::Vec3& at);

    const zr::ParticleSystemHandle& GetSystem() const { return system_; }

private:
    zr::ParticleSystemHandle system_;
    zr::RandomTable random_;
};

} // namespace VQ::OBJ
