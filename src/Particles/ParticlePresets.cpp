/*
 * Builds empty particle systems from small constant recipes. Each public function fills a Preset
 * and hands it to Create, which turns it into a ParticleSystemDesc, asks the manager for a system
 * and then sets the remaining fields straight on the result. The handle comes back empty when
 * there is no manager or the manager yields no system, so callers test it before use. The
 * visibility gate comes from the desc's constructor, which is why no preset names it.
 */
#include "Particles/ParticlePresets.h"

#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleMgr.h"

namespace zr
{
namespace
{

// Paused, hidden, system renders, scaled time; then with batchable, with system updates, and
// the last without scaled time.
constexpr std::uint32_t kGated = 0x318;
constexpr std::uint32_t kGatedBatchable = 0x358;
constexpr std::uint32_t kGatedSelfUpdating = 0x378;
constexpr std::uint32_t kGatedSelfUpdatingRealTime = 0x370;

// The presets fill this by position, so moving a field shifts the values in all of them; the last
// two fields can be left out.
struct Preset
{
    std::uint32_t appearance;
    std::uint32_t state;
    SystemRenderCallback render;
    SystemUpdateCallback update;
    int effect;
    SystemParticleCallback particleCallback;
    std::size_t parameters = 0;
    std::uint32_t extraState = 0;
};

ParticleSystemHandle Create(const Preset& preset)
{
    ParticleSystemHandle handle;
    ParticleMgr* mgr = ParticleMgr::Instance();
    if (mgr == nullptr)
        return handle;
    ParticleSystemDesc desc;
    desc.initialCount = 0;
    desc.stateBits = preset.state;
    desc.appearanceBits = preset.appearance;
    desc.renderCallback = preset.render;
    desc.updateCallback = preset.update;
    handle = mgr->CreateSystem(desc);
    ParticleSystem* system = handle.Get();
    if (system == nullptr)
        return handle;
    // These go onto the system after CreateSystem has returned, so creation from the desc cannot
    // overwrite them.
    system->particleCallback = preset.particleCallback;
    if (preset.parameters > 0)
        system->parameters.resize(preset.parameters, 0.0f);
    // Batch group 1 with the effect index: kEffectFireBillboard gives {1, 8}.
    system->batchKey = {1, preset.effect};
    system->stateBits |= preset.extraState;
    return handle;
}

} // namespace

ParticleSystemHandle CreateVillagerOscillatingParticles()
{
    return Create({kAppearVariable,
                   kGated,
                   &RenderVariableBillboardSystem,
                   nullptr,
                   kEffectImage,
                   {&SetUpVillagerOscillatingParticle, nullptr}});
}

ParticleSystemHandle CreateFireParticles()
{
    return Create({kAppearBillboard, kGated, &RenderBillboardSystem, nullptr, kEffectFireBillboard, {}});
}

ParticleSystemHandle CreateTerrainBillboardParticles()
{
    return Create({kAppearVariable,
                   kGatedSelfUpdating,
                   &RenderVariableBillboardSystem,
                   &TerrainParticleUpdate,
                   kEffectImage,
                   {},
                   0,
                   kStateAgeParticles});
}

ParticleSystemHandle CreateTerrainPointSpriteParticles()
{
    return Create({kAppearPointSprite,
                   kGatedSelfUpdating,
                   &RenderPointSpriteSystem,
                   &TerrainParticleUpdate,
                   kEffectPointsprite,
                   {}});
}

ParticleSystemHandle CreateEmoteIconParticles()
{
    // There is no render callback, and the system-renders bit in 0x358 stops
    // ParticleSystem::Render from drawing the particles one by one, so Render itself submits
    // nothing here.
    return Create({kAppearAxial, kGatedBatchable, nullptr, nullptr, kEffectGossipBillboard, {}});
}

ParticleSystemHandle CreateVillagerEffectParticles()
{
    return Create({kAppearVariable, kGated, &RenderVariableBillboardSystem, nullptr, kEffectImage, {}});
}

ParticleSystemHandle CreateSnowfallParticles()
{
    // The system-updates bit is clear, so a step runs SnowfallSystemUpdate and then the particles'
    // own updates as well.
    return Create({kAppearAxial,
                   kGated,
                   &RenderAxialBillboardSystem,
                   &SnowfallSystemUpdate,
                   kEffectImage,
                   {nullptr, &SnowfallParticleFade}});
}

ParticleSystemHandle CreateDecayParticles()
{
    return Create({kAppearBillboard,
                   kGated,
                   &RenderBillboardSystem,
                   nullptr,
                   kEffectAdditiveImage,
                   {&SetUpDecayParticle, nullptr}});
}

ParticleSystemHandle CreateBillboardParticles()
{
    return Create({kAppearBillboard, kGated, &RenderBillboardSystem, nullptr, kEffectImage, {}});
}

ParticleSystemHandle CreateMenuParticles()
{
    // 0x370 lacks the scaled-time bit, so the clock factor the gate stores in timeScale leaves dt
    // alone. The 17 parameters start at zero.
    return Create({kAppearVariable,
                   kGatedSelfUpdatingRealTime,
                   &RenderVariableBillboardSystem,
                   &MenuParticleUpdate,
                   kEffectImageNoFog,
                   {},
                   17});
}

} // namespace zr
