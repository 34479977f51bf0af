/*
 * Enters the creator function of each world component under its data kind, creating no component
 * itself, so a new kind of world component needs its header and one more registration in this
 * list.
 */
#include "Game/World/WorldComponents.h"

#include "Game/Objects/DataKind.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "Game/World/IndoorWeather.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/PathFinder.h"
#include "Game/World/Physics.h"

namespace VQ::OBJ
{

void InstallWorldComponents()
{
    SetDataKindCreator(kDataOutdoorWeather, &CreateOutdoorWeatherData);
    SetDataKindCreator(kDataIndoorWeather, &CreateIndoorWeatherData);
    SetDataKindCreator(kDataFire, &CreateFireData);
    SetDataKindCreator(kDataDecay, &CreateDecayData);
    SetDataKindCreator(kDataPhysics, &CreatePhysicsData);
    SetDataKindCreator(kDataPathFinder, &CreatePathFinderData);
}

} // namespace VQ::OBJ
