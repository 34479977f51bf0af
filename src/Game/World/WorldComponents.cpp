#include "Game/World/WorldComponents.h"

#include "Game/Objects/DataKind.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "Game/World/IndoorWeather.h"
#include "Game/World/OutdoorWeather.h"

namespace VQ::OBJ
{

void InstallWorldComponents()
{
    SetDataKindCreator(kDataOutdoorWeather, &CreateOutdoorWeatherData);
    SetDataKindCreator(kDataIndoorWeather, &CreateIndoorWeatherData);
    SetDataKindCreator(kDataFire, &CreateFireData);
    SetDataKindCreator(kDataDecay, &CreateDecayData);
}

} // namespace VQ::OBJ
