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

const VQ::OBJ::EnergySystem* ViewedEnergy()
{
    return FindComponent<VQ::OBJ::EnergySystem>(ViewedVillager().Get(), VQ::OBJ::kDataEnergySystem);
}

float MaxEnergyShare(const VQ::OBJ::EnergySystem& energy, float value)
{
    return value / energy.GetMaxEnergy();
}

} // namespace

void PhysicalMeter::Update(float)
{
    const VQ::OBJ::EnergySystem* energy = ViewedEnergy();
    SetFill(energy != nullptr ? MaxEnergyShare(*energy, energy->energy.body) : 0.0f);
}

void MentalMeter::Update(float)
{
    const VQ::OBJ::ObjectHandle villager = ViewedVillager();
    const VQ::OBJ::EnergySystem* energy =
        FindComponent<VQ::OBJ::EnergySystem>(villager.Get(), VQ::OBJ::kDataEnergySystem);
    const bool hasMind =
        FindComponent<VQ::OBJ::ControllerLink>(villager.Get(), VQ::OBJ::kDataController) != nullptr;
    SetFill(energy != nullptr && hasMind ? MaxEnergyShare(*energy, energy->energy.mind) : 0.0f);
}

void FoodNeedMeter::Update(float)
{
    const VQ::OBJ::EnergySystem* energy = ViewedEnergy();
    SetFill(energy != nullptr ? energy->needs.food : 0.0f);
}

void WaterNeedMeter::Update(float)
{
    const VQ::OBJ::EnergySystem* energy = ViewedEnergy();
    SetFill(energy != nullptr ? energy->needs.water : 0.0f);
}

void ShelterNeedMeter::Update(float)
{
    const VQ::OBJ::EnergySystem* energy = ViewedEnergy();
    SetFill(energy != nullptr ? energy->needs.shelter : 0.0f);
}

void TemperatureMeter::Update(float)
{
    const VQ::OBJ::ObjectHandle villager = ViewedVillager();
    if (!villager)
    {
        SetFill(0.0f);
        return;
    }
    // The air as the thermometer reads it, without the wind: the nearest weather outward.
    float temperature = 0.0f;
    for (const VQ::OBJ::Object* place = villager->container; place != nullptr; place = place->container)
    {
        if (const auto* outdoor =
                FindComponent<VQ::OBJ::OutdoorWeatherLink>(place, VQ::OBJ::kDataOutdoorWeather))
        {
            temperature = outdoor->GetAirTemperature();
            break;
        }
        if (const auto* indoor =
                FindComponent<VQ::OBJ::IndoorWeatherLink>(place, VQ::OBJ::kDataIndoorWeather))
        {
            temperature = indoor->GetTemperature();
            break;
        }
    }
    SetFill((temperature + 20.0f) / 30.0f);
}

void HeartIcon::Bake(const float menuScale[2])
{
    Meter::Bake(menuScale);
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
    SetFill(partners > 0 && heartNumber_ < static_cast<std::uint32_t>(partners) ? 1.0f : 0.0f);
}

} // namespace VQ::UI
