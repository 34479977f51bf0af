#pragma once
// The library of behaviours the presets and the emitters of the world, the villagers and the
// menu combine: system callbacks (update, emit, render), particle callbacks (update, set-up) and
// the emote icon bubble. Positions are in the render frame (y up).
#include "Particles/ParticleSystem.h"

#include <array>

namespace zr
{

// Emote icon parameters: 0-3 bubble rectangle, 4 phase time T, 5 phase timer, 6 icon count,
// 7 current icon, 8 phase, 9 bubble size, then from 12 six floats per icon (rectangle, duration,
// timer).
constexpr std::size_t kIconFirst = 12;
constexpr std::size_t kIconStride = 6;
enum EmotePhase
{
    kEmoteAppearing = 0,
    kEmoteShowing = 1,
    kEmoteDisappearing = 2,
};
// Emote emitter parameters: 0-2 centre, 3 radius, 4 rate, 5 cost per particle, 6 timed flag,
// 7 time left, 8 accumulator, 9 strength.
constexpr std::size_t kEmitterParameters = 10;
// The menu system's ground height.
constexpr std::size_t kMenuGroundHeight = 16;

void TerrainParticleUpdate(ParticleSystem& system, float dt);
void SnowfallSystemUpdate(ParticleSystem& system, float dt);
void SnowfallParticleFade(Particle& particle, float dt, float h, float oneMinusH);
void MenuParticleUpdate(ParticleSystem& system, float dt);
void EmoteIconSequenceUpdate(ParticleSystem& system, float dt);
void EmoteIconSingleUpdate(ParticleSystem& system, float dt);
void EmoteParticleEmitter(ParticleSystem& system, float dt);

void RenderPointSpriteSystem(ParticleSystem& system, float t, ParticleBatchSet& batches);
void RenderBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches);
void RenderAxialBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches);
void RenderVariableBillboardSystem(ParticleSystem& system, float t, ParticleBatchSet& batches);
void RenderEmoteIconSequence(ParticleSystem& system, float t, ParticleBatchSet& batches);
void RenderEmoteIconSingle(ParticleSystem& system, float t, ParticleBatchSet& batches);

void SetUpVillagerOscillatingParticle(Particle& particle, const ParticleParams& block, int index);
void SetUpDecayParticle(Particle& particle, const ParticleParams& block, int index);

void LinearParticleUpdate(Particle& particle, float dt);
void BallisticParticleUpdate(Particle& particle, float dt);
void OscillatingBallisticParticleUpdate(Particle& particle, float dt);
void FlameParticleUpdate(Particle& particle, float dt);
void SmokeParticleUpdate(Particle& particle, float dt);

// A hearth's flame and smoke puff as they leave the fire, drawn from seven random values t and
// the fire's strength (1 at full); the flame's place is the caller's, its first frame is `frame`.
// Smoke rises from below `origin`, `lift` faster and `grow` wider after fresh fuel.
void ShapeFlame(BillboardImageParticle& flame, const std::array<float, 7>& t, float strength, float frame);
void ShapeSmoke(BillboardImageParticle& puff, const std::array<float, 7>& t, const plat::Vec3& origin,
                float strength, float lift, float grow);

std::uint32_t ParticleRenderColour(const Particle& particle, float t);
// A quad facing along n, as the emote bubbles are drawn.
void WriteIconQuad(QuadVertex* vertices, const plat::Vec3& n, std::uint32_t colour, std::uint32_t* indices,
                   const plat::Vec3& centre, float width, float height, const TextureRect& texture, int base);
// The bubble's (or an icon's) fade for its timer e over its time T: in over the first sixth, out
// over the last.
float EmoteFade(float timer, float time);

// Where the callbacks of this module stand in the shared random table.
void SetCallbackRandomIndex(std::uint32_t index);

} // namespace zr
