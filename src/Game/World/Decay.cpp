#include "Game/World/Decay.h"

#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/RecordIO.h"

#include <cfloat>

namespace VQ::OBJ
{

Decay::Decay(Object* owner) : owner_(owner) {}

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
    const float k = zr::VisualTimeScale();
    if (k != 0.0f && decayDrawn.WasDrawn())
        glow = (random.Next() + 1.0f) * 0.165f;
    else if (!decayDrawn.WasDrawn())
        glow = 0.0f;
    decayDrawn.Pass();
}

void Decay::Draw(float, const Vector3&, const Quaternion&)
{
    decayDrawn.MarkDrawn();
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
