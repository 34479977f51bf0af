/*
 * Works out an igloo's temperature afresh on each update from the weather of its container and its
 * own fire.
 */
#include "Game/World/IndoorWeather.h"

#include "Game/Objects/DataKind.h"
#include "Game/World/Fire.h"

namespace VQ::OBJ
{

void IndoorWeather::Update(float)
{
    const OutdoorWeatherLink* outside =
        owner_ != nullptr ? FindComponent<OutdoorWeatherLink>(owner_->container, kDataOutdoorWeather)
                          : nullptr;
    // With air at -20 and a fire of 0.5 the igloo has 5 - 20 + 15 = 0.
    const float air = outside != nullptr ? outside->GetAirTemperature() : 0.0f;
    temperature = 10.0f * IglooFireIntensity(owner_) + air + 15.0f;
}

void IndoorWeather::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::IndoorWeather", "Draw");
}

Data* CreateIndoorWeatherData(Object* owner)
{
    return new IndoorWeather(owner);
}

} // namespace VQ::OBJ
