#include "Game/World/Decay.h"

#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"
#include "Game/World/WorldParticles.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticlePresets.h"

#include <cfloat>

namespace VQ::OBJ
{

Decay::Decay(Object* owner) : decaySystem(zr::CreateDecayParticles()), owner_(owner) {}

Decay::~Decay()
{
    zr::EndSystem(decaySystem);
}

void Decay::Update(float dt)
{
    // Only what lies out in the snow spoils; carried, stored and indoor items keep.
    if (owner_ != nullptr && owner_->container != nullptr && owner_->container->GetType() == kTypeVillage)
    {
        if (lifetime > kThreshold)
        {
            freshness -= dt / lifetime;
            if (freshness < 0.0f)
                freshness = 0.0f;
        }
        else
        {
            freshness = 0.0f;
        }
    }
    // An emitter put on the system (the emote emitter's layout) glows wider and narrower.
    const float k = zr::VisualTimeScale();
    if (k != 0.0f && zr::WasDrawn(decaySystem))
    {
        std::vector<float>& p = decaySystem->parameters;
        if (p.size() == zr::kEmitterParameters)
            p[3] = (random.Next() + 1.0f) * 0.165f;
    }
    else if (!zr::WasDrawn(decaySystem) && decaySystem)
    {
        decaySystem->DropParticles();
        decaySystem->parameters.clear();
        decaySystem->emitCallback = nullptr;
    }
}

void Decay::Draw(float, const Vector3&, const Quaternion&)
{
    zr::MarkDrawn(decaySystem);
}

bool Decay::Save(plat::File& file)
{
    return WriteF32(file, freshness) && WriteF32(file, lifetime);
}

bool Decay::Load(plat::File& file)
{
    float f, l;
    if (!(ReadF32(file, f) && ReadF32(file, l)))
        return false;
    // A freshness outside 0..1 would draw an item larger than new or keep a spoilt one alive; a
    // negative or NaN lifetime would make food fresher over time.
    freshness = Clamp01(f);
    lifetime = l > 0.0f ? (l < FLT_MAX ? l : FLT_MAX) : 0.0f;
    return true;
}

Data* CreateDecayData(Object* owner)
{
    return new Decay(owner);
}

} // namespace VQ::OBJ
