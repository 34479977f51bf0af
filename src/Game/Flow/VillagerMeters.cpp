/*
 * Feeds the meters and heart icons from the villager being viewed. Each update finds that villager
 * again, reads one value from its components and hands it to SetFill, and a missing villager or
 * component reads as zero.
 */
#include "Game/Flow/VillagerMeters.h"

#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"

namespace VQ::UI
{

namespace
{

using VQ::OBJ::FindComponent;

// Read once per step; empty without an object manager or a viewed villager.
VQ::OBJ::ObjectHandle ViewedVillager()
{
    const VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    return objects != nullptr ? objects->GetViewVondri() : VQ::OBJ::ObjectHandle();
}

// Energies are divided by the villager's maximum to give a share. Needs are passed on by Read as
// they stand.
float MaxEnergyShare(const VQ::OBJ::EnergySystem& energy, float value)
{
    return value / energy.GetMaxEnergy();
}

// The air as the thermometer reads it, without the wind: the nearest weather outward.
float AirAround(const VQ::OBJ::Object& villager)
{
    // Starts at the villager's container and climbs outward, so indoor air is found before the
    // weather outside. Without any weather on the way the result is 0 degrees.
    for (const VQ::OBJ::Object* place = villager.container; place != nullptr; place = place->container)
    {
        if (const auto* outdoor =
                FindComponent<VQ::OBJ::OutdoorWeatherLink>(place, VQ::OBJ::kDataOutdoorWeather))
            return outdoor->GetAirTemperature();
        if (const auto* indoor =
                FindComponent<VQ::OBJ::IndoorWeatherLink>(place, VQ::OBJ::kDataIndoorWeather))
            return indoor->GetTemperature();
    }
    return 0.0f;
}

float Read(VillagerReading reading, const VQ::OBJ::Object* villager)
{
    if (villager == nullptr)
        return 0.0f;
    // Maps -20 to an empty meter and 10 to a full one, so -5 gives 0.5. Handled before the energy
    // lookup because it needs no energy system.
    if (reading == VillagerReading::kAir)
        return (AirAround(*villager) + 20.0f) / 30.0f;
    const auto* energy = FindComponent<VQ::OBJ::EnergySystem>(villager, VQ::OBJ::kDataEnergySystem);
    if (energy == nullptr)
        return 0.0f;
    switch (reading)
    {
    case VillagerReading::kBody:
        return MaxEnergyShare(*energy, energy->energy.body);
    case VillagerReading::kMind:
        return FindComponent<VQ::OBJ::ControllerLink>(villager, VQ::OBJ::kDataController) != nullptr
                   ? MaxEnergyShare(*energy, energy->energy.mind)
                   : 0.0f;
    case VillagerReading::kFood:
        return energy->needs.food;
    case VillagerReading::kWater:
        return energy->needs.water;
    case VillagerReading::kShelter:
        return energy->needs.shelter;
    case VillagerReading::kAir:
        break;
    }
    return 0.0f;
}

} // namespace

void VillagerMeter::Update(float)
{
    SetFill(Read(reading_, ViewedVillager().Get()));
}

void HeartIcon::Bake(const float menuScale[2])
{
    Meter::Bake(menuScale);
    // Set before the parameter is read, so baking again cannot keep an earlier number.
    heartNumber_ = kMissingHeartNumber;
    if (!GetParamUnsigned(kParamContext, heartNumber_))
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "Heart Icon Object did not have a heart number specified!";
}

void HeartIcon::Update(float)
{
    const VQ::OBJ::ControllerLink* controller =
        FindComponent<VQ::OBJ::ControllerLink>(ViewedVillager().Get(), VQ::OBJ::kDataController);
    const int partners = controller != nullptr ? controller->GetKissPartnerCount() : 0;
    // Hearts count from 0: two partners fill hearts 0 and 1. The test above zero comes first
    // because a negative count would turn into a huge unsigned number.
    SetFill(partners > 0 && heartNumber_ < static_cast<std::uint32_t>(partners) ? 1.0f : 0.0f);
}

} // namespace VQ::UI
