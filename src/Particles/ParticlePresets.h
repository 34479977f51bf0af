#pragma once
// The game's ten particle effects. Each makes its system at once, paused and hidden until its
// owner draws it, with no particles: the system's own callbacks or its owner emit them later.
#include "Particles/ParticleSystem.h"

namespace zr
{

// The particle effects batch group 1 picks by effect index.
enum ParticleEffect
{
    kEffectImage = 1,
    kEffectImageNoFog = 2,
    kEffectAdditiveImage = 3,
    kEffectSubtractiveImage = 4,
    kEffectPointsprite = 5,
    kEffectAdditivePointsprite = 6,
    kEffectSubtractivePointsprite = 7,
    kEffectFireBillboard = 8,
    kEffectGossipBillboard = 9,
};

// The effect file of each particle effect index; index 0 has none.
inline constexpr const char* kParticleEffectFiles[] = {
    nullptr,
    "Resources\\FX Files\\Image.fxo",
    "Resources\\FX Files\\Image_NoFog.fxo",
    "Resources\\FX Files\\AdditiveImage.fxo",
    "Resources\\FX Files\\SubtractiveImage.fxo",
    "Resources\\FX Files\\Pointsprite.fxo",
    "Resources\\FX Files\\AdditivePointsprite.fxo",
    "Resources\\FX Files\\SubtractivePointsprite.fxo",
    "Resources\\FX Files\\FireBillboard.fxo",
    "Resources\\FX Files\\GossipBillboard.fxo",
};

ParticleSystemHandle CreateVillagerOscillatingParticles();
ParticleSystemHandle CreateFireParticles();
ParticleSystemHandle CreateTerrainBillboardParticles();
ParticleSystemHandle CreateTerrainPointSpriteParticles();
ParticleSystemHandle CreateEmoteIconParticles();
ParticleSystemHandle CreateVillagerEffectParticles();
ParticleSystemHandle CreateSnowfallParticles();
ParticleSystemHandle CreateDecayParticles();
ParticleSystemHandle CreateBillboardParticles();
ParticleSystemHandle CreateMenuParticles();

} // namespace zr
