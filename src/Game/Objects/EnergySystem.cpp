/*
 * Turns game time, weather and clothing into a felt temperature and growing needs, and keeps two
 * energies that effort lowers and rest refills. Update finds the weather by climbing the owner's
 * containers, then integrates the needs in sub-steps. The energy calls ask IsTimeFlowing instead
 * of testing the tutorial step, so during the tutorial a sleeping player villager can regain
 * energy while its needs stand still. The energy ceiling is looked up afresh through the
 * controller, home igloo and bed on each restore.
 */
#include "Game/Objects/EnergySystem.h"

#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/RecordIO.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

float AtLeastZero(float value)
{
    // A NaN fails this comparison as well and comes out as 0.
    return value > 0.0f ? value : 0.0f;
}

// The effort divisor's attribute + 0.5 must stay at 0.5 or more.
float Effort(float amount, float attribute)
{
    // An effort of 0.3 costs 0.6 at attribute 0, 0.3 at 0.5 and 0.2 at 1.
    return amount / (Clamp01(attribute) + 0.5f);
}

} // namespace

float WindChill(float temperature, float windSpeed)
{
    if (temperature > 10.0f || windSpeed <= 1.34112f)
        return temperature;
    // At 0 degrees and 10 m/s, p is about 1.445 and the result about -7.0.
    const float p = std::pow(windSpeed, 0.16f);
    return ((1.278087f + p) * temperature - (p - 0.941197f) * 28.680962f) * 0.48627362f;
}

EnergySystem::EnergySystem(Object* owner) : owner_(owner) {}

void EnergySystem::Update(float dt)
{
    if (GetTutorialStep() <= kLastTutorialStep)
        return;
    // The old felt temperature is kept because the shelter rate starts from it and the change over
    // the step is measured against it.
    const float before = perceivedTemp;
    const Clothing* suit = FindComponent<Clothing>(owner_, kDataClothing);
    perceivedTemp = GetAmbientTemperature() + (suit != nullptr ? suit->GetWarmth() : 0.0f);

    const float hours = dt * kHoursPerSecond;
    // Written as a negation so that a NaN step is refused along with zero and negative ones. The
    // felt temperature has already been refreshed by then.
    if (!(hours > 0.0f))
        return;
    // The shelter need follows the cube of the felt temperature, its change over the step
    // taken as a constant acceleration.
    const float rate = -0.0001f * before * before * before;
    // The factor is the slope of the cube: three times -0.0001, times the square of the old
    // temperature. The rate above is +0.1 per hour at -10 degrees and -0.1 at +10, so warmth
    // lowers the need again.
    const float acceleration = -0.00029999999f * (perceivedTemp - before) * before * before;

    // Sub-steps end where a satiety runs out, so a need starts growing exactly then.
    float remaining = hours;
    while (remaining > 0.0f)
    {
        const float m = std::min(needs.foodSatiety, needs.waterSatiety);
        const float s = (m > 0.0f && m < remaining) ? m : remaining;
        // Growth is judged by the satiety at the start of the sub-step, so these lines must stay
        // ahead of the subtraction below; otherwise a need would grow over hours its satiety still
        // covered. Two hours without food satiety take food from 0.2 to 0.26.
        needs.food += (needs.foodSatiety <= 0.0f ? kNeedGrowthPerHour : 0.0f) * s;
        needs.water += (needs.waterSatiety <= 0.0f ? kNeedGrowthPerHour : 0.0f) * s;
        needs.shelter += rate * s + acceleration * 0.5f * s * s;
        needs.foodSatiety -= s;
        needs.waterSatiety -= s;
        needs.food = Clamp01(needs.food);
        needs.water = Clamp01(needs.water);
        needs.shelter = Clamp01(needs.shelter);
        needs.foodSatiety = AtLeastZero(needs.foodSatiety);
        needs.waterSatiety = AtLeastZero(needs.waterSatiety);
        // The loop takes at most two passes: a sub-step shorter than the remaining time brings one
        // satiety to exactly 0, and the next then takes all that is left.
        remaining -= s;
    }
}

void EnergySystem::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::EnergySystem", "Draw");
}

void EnergySystem::SetAttribute(float attribute)
{
    bodyAttribute = Clamp01(attribute);
    // The two attributes add up to 1 after this call. Load clamps each by itself and does not
    // restore that sum.
    mindAttribute = 1.0f - bodyAttribute;
}

void EnergySystem::ReduceFoodNeed(float amount)
{
    // Any surplus is lost and adds no satiety: a need of 0.1 reduced by 0.3 is 0.
    needs.food = Clamp01(needs.food - amount);
}

void EnergySystem::ReduceWaterNeed(float amount)
{
    needs.water = Clamp01(needs.water - amount);
}

void EnergySystem::SpendBodyEnergy(float amount)
{
    if (IsTimeFlowing(owner_))
        energy.body = AtLeastZero(energy.body - Effort(amount, bodyAttribute));
}

void EnergySystem::SpendMindEnergy(float amount)
{
    if (IsTimeFlowing(owner_))
        energy.mind = AtLeastZero(energy.mind - Effort(amount, mindAttribute));
}

void EnergySystem::RestoreEnergy(float amount)
{
    // The ceiling binds even when it has fallen: with 1.2 stored and a maximum of 1.0, a restore
    // lowers the energy to 1.0.
    const float most = GetMaxEnergy();
    if (IsTimeFlowing(owner_))
        energy.mind = AtLeastZero(std::min(energy.mind + amount, most));
    if (IsTimeFlowing(owner_))
        energy.body = AtLeastZero(std::min(energy.body + amount, most));
}

float EnergySystem::GetMaxEnergy() const
{
    const ControllerLink* controller = FindComponent<ControllerLink>(owner_, kDataController);
    const Object* home = controller != nullptr ? controller->GetHome() : nullptr;
    const IglooLink* igloo = FindComponent<IglooLink>(home, kDataIglooDescription);
    const Object* bed = igloo != nullptr ? igloo->GetBed() : nullptr;
    const float* quality = bed != nullptr ? bed->GetDataAs<float>(kDataBedQuality) : nullptr;
    return 1.0f + (quality != nullptr ? *quality : 0.0f);
}

float EnergySystem::GetAmbientTemperature() const
{
    // The climb starts at the container, so weather data on the owner itself is not considered.
    // The first container with either kind wins, and wind counts only for the outdoor kind.
    for (const Object* place = owner_ != nullptr ? owner_->container : nullptr; place != nullptr;
         place = place->container)
    {
        if (const OutdoorWeatherLink* outdoor = FindComponent<OutdoorWeatherLink>(place, kDataOutdoorWeather))
            return WindChill(outdoor->GetAirTemperature(), outdoor->GetWindSpeed());
        if (const IndoorWeatherLink* indoor = FindComponent<IndoorWeatherLink>(place, kDataIndoorWeather))
            return indoor->GetTemperature();
    }
    return 0.0f;
}

bool EnergySystem::Save(plat::File& file)
{
    // The reader refuses what is no number, so it is never written.
    for (float value : {energy.body, energy.mind, mindAttribute, bodyAttribute, needs.food, needs.water,
                        needs.shelter, needs.foodSatiety, needs.waterSatiety, perceivedTemp})
        if (!std::isfinite(value))
        {
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "The needs cannot be saved: they hold " << value << ", which is no finite number.";
            // This check precedes the first write, so a refused save adds no bytes to the file.
            return false;
        }
    return WriteF32(file, energy.body) && WriteF32(file, energy.mind) && WriteF32(file, mindAttribute) &&
           WriteF32(file, bodyAttribute) && WriteF32(file, needs.food) && WriteF32(file, needs.water) &&
           WriteF32(file, needs.shelter) && WriteF32(file, needs.foodSatiety) &&
           WriteF32(file, needs.waterSatiety) && WriteF32(file, perceivedTemp);
}

bool EnergySystem::Load(plat::File& file)
{
    // Everything is read into locals first, so a short or refused record leaves the members as
    // they were. Note the order: body comes before mind for the energies, but mind before body for
    // the attributes.
    Energy e;
    float mind, body, temperature;
    Needs n;
    if (!(ReadF32(file, e.body) && ReadF32(file, e.mind) && ReadF32(file, mind) && ReadF32(file, body) &&
          ReadF32(file, n.food) && ReadF32(file, n.water) && ReadF32(file, n.shelter) &&
          ReadF32(file, n.foodSatiety) && ReadF32(file, n.waterSatiety) && ReadF32(file, temperature)))
        return false;
    // The clamps below keep numbers in range; one that is no number at all has no range to keep.
    for (float value :
         {e.body, e.mind, mind, body, n.food, n.water, n.shelter, n.foodSatiety, n.waterSatiety, temperature})
        if (!std::isfinite(value))
        {
            QF::LogLine(QF::kLogObject, QF::kLogError)
                << "The energy record holds " << value << ", which is no finite number.";
            return false;
        }
    energy.body = AtLeastZero(e.body);
    energy.mind = AtLeastZero(e.mind);
    mindAttribute = Clamp01(mind);
    bodyAttribute = Clamp01(body);
    needs = n;
    perceivedTemp = temperature;
    return true;
}

Data* CreateEnergySystemData(Object* owner)
{
    return new EnergySystem(owner);
}

} // namespace VQ::OBJ
