#pragma once
// Whether an emitter's particle system was on screen, as its drawn flags will tell once the
// particle systems exist: set by the owner's Draw, and moved on by the owner after each update
// that read them (the particle manager's per-frame pass will take that over).
#include "Game/Objects/ObjectMgr.h"
#include "Particles/ParticleMgr.h"

namespace zr
{

// Whether emitters make particles at all ("Gfx_SetParticles"); off without a particle manager.
inline bool ParticlesEnabled()
{
    const ParticleMgr* particles = ParticleMgr::Instance();
    return particles != nullptr && particles->AreParticlesEnabled();
}

// Game seconds per visual second (192 × the object manager's step scale); emitters run in visual
// time, so particles keep their pace however fast the world runs. 0 without an object manager.
inline float VisualTimeScale()
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    return objects != nullptr ? objects->GetStepScale() * VQ::OBJ::ObjectMgr::kPlayTimeScale : 0.0f;
}

class DrawnFlags
{
public:
    void MarkDrawn() { drawn_ = true; }
    // Drawn since the last update.
    bool WasDrawn() const { return drawn_; }
    // Drawn since the last update but not before it: it has just come into view.
    bool CameIntoView() const { return drawn_ && !drawnBefore_; }
    // After the update: what was drawn becomes the frame before.
    void Pass()
    {
        drawnBefore_ = drawn_;
        drawn_ = false;
    }

private:
    bool drawn_ = false;
    bool drawnBefore_ = false;
};

} // namespace zr
