/*
 * Turns one intensity value into everything a player notices of a fire: flames, smoke and two
 * sound loops. Each update burns the intensity down, then sets the sounds from the new value, then
 * emits particles if the last draw marked the systems as seen. Time left over from emission is
 * carried between steps, so particle rates do not depend on the frame rate. The intensity at the
 * end of each update is remembered, so a rise in between shows up as a gust of smoke.
 */
#include "Game/World/Fire.h"

#include "Audio/AudioMgr.h"
#include "Audio/SoundEffectId.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/RecordIO.h"
#include "Game/World/LoopSound.h"
#include "Game/World/WorldParticles.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticlePresets.h"
#include "Platform/System/Random.h"

#include <algorithm>

namespace VQ::OBJ
{
namespace
{

// The nearest igloo up the object's container chain; null when it is in none.
const Object* EnclosingIgloo(const Object* object)
{
    // The walk starts at the container, so an igloo passed in is not its own answer.
    for (const Object* place = object != nullptr ? object->container : nullptr; place != nullptr;
         place = place->container)
        if (place->GetType() == kTypeIgloo)
            return place;
    return nullptr;
}

// The gap between the two boxes, axis by axis, is within the radius.
bool BoxesWithinRange(const Object& a, const Object& b, float radius)
{
    // Zero when the spans touch or overlap: 0..1 against 4..5 leaves 3, against 0.5..2 nothing.
    const auto gap = [](float loA, float hiA, float loB, float hiB)
    {
        if (loA > hiB)
            return loA - hiB;
        if (loB > hiA)
            return loB - hiA;
        return 0.0f;
    };
    const float x = gap(a.position.x + a.bounds.min.x, a.position.x + a.bounds.max.x,
                        b.position.x + b.bounds.min.x, b.position.x + b.bounds.max.x);
    const float y = gap(a.position.y + a.bounds.min.y, a.position.y + a.bounds.max.y,
                        b.position.y + b.bounds.min.y, b.position.y + b.bounds.max.y);
    const float z = gap(a.position.z + a.bounds.min.z, a.position.z + a.bounds.max.z,
                        b.position.z + b.bounds.min.z, b.position.z + b.bounds.max.z);
    // Squares are compared, which saves the root; a gap of exactly the radius still counts.
    return x * x + y * y + z * z <= radius * radius;
}

// A draw of the program's generator as 0 to 0.999.
float Jitter()
{
    return float(plat::Rand() % 1000) * 0.001f;
}

} // namespace

Fire::Fire(Object* owner)
    : flameSystem(zr::CreateFireParticles()), smokeSystem(zr::CreateBillboardParticles()), owner_(owner)
{
}

// The loops do not run out by themselves, so both are stopped along with the particle systems.
Fire::~Fire()
{
    zr::EndSystem(flameSystem);
    zr::EndSystem(smokeSystem);
    ReleaseLoopSound(weakSound);
    ReleaseLoopSound(strongSound);
}

void Fire::Update(float dt)
{
    // The tutorial's fire keeps its strength, even while the player's villager sleeps.
    if (IsTimeFlowing(owner_))
    {
        // The rate is negative. From 1 down to the floor of 0.15 takes 0.85 × 72000 = 61200 game
        // seconds.
        intensity += dt * kBurnRate;
        if (intensity <= kFloor)
            intensity = kFloor;
    }
    UpdateSounds();

    // The flags still tell of the draw before this update, and the flame system's flags decide for
    // the smoke as well, since Draw marks both together.
    if (zr::CameIntoView(flameSystem))
    {
        // About two seconds of fire at once, so it does not start from nothing when it comes into view.
        for (float c = 0.0f; c < 60.60606f; c += 1.0f)
        {
            // 61 steps of 0.033 make 2.013 visual seconds. The particles are moved on after each
            // emission, so they end up spread over their ages and not all newborn.
            FlameEmit(0.033f);
            SmokeEmit(0.033f);
            flameSystem->UpdateParticles(0.033f);
            if (smokeSystem)
                smokeSystem->UpdateParticles(0.033f);
        }
    }
    // The step comes in game seconds and emission wants visual ones: a step of 9.6 at a scale of
    // 192 is 0.05. The test for zero keeps the division defined.
    const float k = zr::VisualTimeScale();
    if (k != 0.0f && zr::WasDrawn(flameSystem))
    {
        FlameEmit(dt / k);
        SmokeEmit(dt / k);
    }
    else if (!zr::WasDrawn(flameSystem))
    {
        // Out of view the particles are let go; the catch-up loop above fills the fire again when
        // it returns to view.
        zr::DropParticles(flameSystem);
        zr::DropParticles(smokeSystem);
    }
    // Set last, so that SmokeEmit can see what was added since the previous update. Fuel burnt
    // while the fire is out of view is forgotten here and gives no gust later.
    lastIntensity = intensity;
}

void Fire::Draw(float, const Vector3&, const Quaternion&)
{
    zr::MarkDrawn(flameSystem);
    zr::MarkDrawn(smokeSystem);
}

bool Fire::IsHeard() const
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    if (!viewed || owner_ == nullptr)
        return false;
    // Inside one igloo the distance does not matter. Otherwise both must lie directly in the same
    // container, one with a movement grid, and be within the radius box to box.
    const Object* igloo = EnclosingIgloo(owner_);
    if (igloo != nullptr && igloo == EnclosingIgloo(viewed.Get()))
        return true;
    const Object* place = viewed->container;
    return place != nullptr && place == owner_->container &&
           ObjectTypeTable::HasKind(place->GetType(), kDataMovementGrid) &&
           BoxesWithinRange(*viewed.Get(), *owner_, kHearingRadius);
}

void Fire::UpdateSounds()
{
    // A true answer also means that owner_ is set, because IsHeard refuses a fire without an
    // owner; the position below relies on it.
    if (!KeepLoopSounds(IsHeard(), weakSound, SFX_FIRE_WEAK, strongSound, SFX_FIRE_STRONG))
    {
        weakVolume = strongVolume = 0;
        return;
    }
    if (zr::AudioMgr* audio = zr::AudioMgr::Instance())
    {
        // Render axes: the game's height z goes second and its y third.
        const zr::AudioMgr::Vector at{owner_->position.x, owner_->position.z, owner_->position.y};
        const zr::AudioMgr::Vector still{0.0f, 0.0f, 0.0f};
        if (!weakSound.IsEmpty())
            audio->Set3DAttributes(weakSound, &at, &still);
        if (!strongSound.IsEmpty())
            audio->Set3DAttributes(strongSound, &at, &still);
    }
    const float v = EffectsVolumeSetting();
    // Stretches 0.15..1 to 0..1; the factor is 1 / 0.85. At full effects volume an intensity of
    // 0.7875 gives s = 0.75 and a strong volume of 127, while 0.575 or less leaves the strong
    // sound silent.
    const float s = std::clamp((intensity - kFloor) * 1.1764706f, 0.0f, 1.0f);
    weakVolume = int(v * 255.0f);
    // The roar joins only in the upper half of the fire's range.
    strongVolume = s > 0.5f ? int((2.0f * s - 1.0f) * v * 255.0f) & 0xFF : 0;
    SetLoopVolume(weakSound, weakVolume);
    SetLoopVolume(strongSound, strongVolume);
}

RenderVector Fire::FlamePosition() const
{
    if (owner_ == nullptr)
        return {};
    const std::uint32_t* level = owner_->GetDataAs<std::uint32_t>(kDataTableRow);
    // Offsets in game axes (x, y, height), the hearth of each fireplace model.
    Vector3 offset;
    // A fireplace without a level row takes the default branch, as an unlisted level does.
    switch (level != nullptr ? *level : 0xFFFFFFFFu)
    {
    case 0:
    case 1:
        offset = {0.0f, 0.0f, 0.135f};
        break;
    case 2:
    case 3:
        offset = {-0.5f, 0.0f, 0.135f};
        break;
    case 4:
        offset = {-0.3f, -0.1f, 0.8f};
        break;
    default:
        break;
    }
    const Vector3 p = owner_->position + offset;
    return {p.x, p.z, p.y};
}

void Fire::FlameEmit(float dt)
{
    if (!zr::ParticlesEnabled() || !flameSystem)
        return;
    const RenderVector at = FlamePosition();
    const plat::Vec3 o{at.x, at.y, at.z};
    flameSystem->position = o;
    const float i = intensity;
    const float q = 1.0f - i;
    // A weak fire emits more flames: 35 a second at intensity 1, 120 at 0.15.
    const float rate = q * 100.0f + 35.0f;
    // The cap bounds how many particles one long step can ask for.
    flameAccumulator = std::min(flameAccumulator + dt, zr::kMostEmissionSeconds);
    const int n = int(flameAccumulator * rate);
    // Only the time of whole particles is spent. At 35 a second a step of 0.033 gives one flame
    // and keeps 0.033 - 1/35, about 0.0044, for the next step.
    flameAccumulator -= float(n) / rate;
    for (int p = 0; p < n; ++p)
    {
        auto* flame = zr::EmitParticle<zr::BillboardImageParticle>(*flameSystem);
        // The time for the whole batch is already spent, so flames that find no room are dropped
        // and not owed.
        if (flame == nullptr)
            return;
        const auto t = random.NextValues<7>();
        // One of four edges of the hearth; a weaker fire spreads wider.
        const float spread = q * 0.15f;
        float x, z;
        if (t[0] <= 0.25f)
        {
            x = o.x + 0.13f + (t[2] - 0.5f) * spread;
            z = o.z + (t[1] - 0.5f) * 0.13f + (Jitter() - 0.5f) * spread;
        }
        else if (t[0] <= 0.5f)
        {
            x = o.x + (t[2] - 0.5f) * 0.06f - 0.08f * i + (Jitter() - 0.5f) * spread;
            z = o.z + (t[1] - 0.5f) * 0.13f + (Jitter() - 0.5f) * spread;
        }
        else if (t[0] <= 0.75f)
        {
            x = o.x + (t[2] - 0.5f) * 0.06f + (Jitter() - 0.5f) * spread;
            z = o.z - 0.13f + (t[1] - 0.5f) * spread;
        }
        else
        {
            x = o.x + i * t[2] * 0.075f + (Jitter() - 0.5f) * spread;
            z = o.z + 0.13f + (t[1] - 0.5f) * spread;
        }
        flame->position = {x, o.y, z};
        zr::ShapeFlame(*flame, t, i, float(plat::Rand() & 3));
    }
}

// Smoke comes in puffs steered by one timer: above zero it smokes, from zero down to minus the
// pause it rests, and below that a new puff and pause are drawn. At intensity 1 each puff lasts
// 0.2 seconds; a weaker fire has room for longer ones.
void Fire::SmokeEmit(float dt)
{
    if (!zr::ParticlesEnabled() || !smokeSystem)
        return;
    const RenderVector at = FlamePosition();
    const plat::Vec3 o{at.x, at.y, at.z};
    smokeSystem->position = o;
    const float i = intensity;
    if (intensity > lastIntensity)
    {
        // Fresh fuel: a gust of thicker, faster smoke that holds the next puff back.
        const float d = intensity - lastIntensity;
        // A rise from 0.4 to 0.6 gives a lift of 0.4 and a growth of 0.12, which last until the
        // next puff is drawn.
        smokeLift = 2.0f * d;
        smokeGrow = 0.6f * d;
        // Without a pause the timer passes from this puff straight into the next draw, with no
        // rest between.
        smokePause = 0.0f;
        smokeTimer += (random.Next() + 1.0f) * 0.3f;
    }
    smokeTimer -= dt;
    if (smokeTimer <= -smokePause)
    {
        smokePause = (random.Next() + 0.1f) * i;
        smokeLift = smokeGrow = 0.0f;
        smokeTimer = random.Next() * 1.55f * (1.0f - i * i) + 0.2f;
    }
    else if (smokeTimer <= 0.0f)
    {
        return;
    }
    // A fire without strength makes no smoke and owes none; one particle is 1 / (50 i) seconds.
    if (!(i > 0.0f))
        return;
    // At intensity 0.5 the rate is 25 a second, so each particle costs 0.04 seconds of the saved
    // time.
    smokeAccumulator = std::min(smokeAccumulator + dt, zr::kMostEmissionSeconds);
    const int n = int(smokeAccumulator * i * 50.0f);
    if (n <= 0)
        return;
    smokeAccumulator -= float(n) * (1.0f / i) * 0.02f;
    for (int p = 0; p < n; ++p)
    {
        auto* puff = zr::EmitParticle<zr::BillboardImageParticle>(*smokeSystem);
        if (puff == nullptr)
            return;
        const auto t = random.NextValues<7>();
        zr::ShapeSmoke(*puff, t, o, i, smokeLift, smokeGrow);
    }
}

bool Fire::Save(plat::File& file)
{
    return WriteF32(file, intensity);
}

bool Fire::Load(plat::File& file)
{
    float value;
    // A failed read leaves the intensity as it was.
    if (!ReadF32(file, value))
        return false;
    intensity = Clamp01(value);
    return true;
}

// Only the intensity changes here; the next update finds it above the remembered one and makes the
// gust. At 0.9, fuel of 0.3 stops at 1.
void Fire::AddFuel(const Object* item, Fire& fire)
{
    const float* fuel = item != nullptr ? item->GetDataAs<float>(kDataFuelValue) : nullptr;
    if (fuel == nullptr)
        return;
    fire.intensity = Clamp01(fire.intensity + *fuel);
}

Data* CreateFireData(Object* owner)
{
    return new Fire(owner);
}

// Goes from the igloo to its description, to the fireplace named there, to that object's fire; a
// gap at any step gives 0.
float IglooFireIntensity(const Object* igloo)
{
    const IglooLink* description = FindComponent<IglooLink>(igloo, kDataIglooDescription);
    const Fire* fire =
        description != nullptr ? FindComponent<Fire>(description->GetFireplace(), kDataFire) : nullptr;
    return fire != nullptr ? fire->intensity : 0.0f;
}

} // namespace VQ::OBJ
