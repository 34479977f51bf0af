#pragma once
// The freshness of a perishable item (fish, food, water): it falls from 1 to 0 over its
// lifetime while the item lies out in the village, and stays while the item is carried, stored
// or kept indoors. Spoilt items shrink when drawn and go once nothing is left.
#include "Game/Objects/Data.h"
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

namespace VQ::OBJ
{

class Object;

class Decay : public ClassComponent
{
public:
    static constexpr float kLifetime = 1920.0f; // game seconds
    static constexpr float kThreshold = 0.001f;

    explicit Decay(Object* owner);
    // Ends the decay particles.
    ~Decay() override;

    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    bool Save(plat::File& file) override;
    // Freshness kept to 0..1 and lifetime to 0 or more (NaN as 0), whatever the file says.
    bool Load(plat::File& file) override;

    float GetFreshness() const { return freshness; }

    float freshness = 1.0f;
    float lifetime = kLifetime;
    zr::ParticleSystemHandle decaySystem;
    zr::RandomTable random;

private:
    Object* owner_;
};

Data* CreateDecayData(Object* owner);

} // namespace VQ::OBJ
