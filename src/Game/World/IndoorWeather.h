#pragma once
// An igloo's climate: the air outside warmed by the igloo's walls and by its fire.
#include "Game/Objects/ComponentLinks.h"

namespace VQ::OBJ
{

class IndoorWeather : public IndoorWeatherLink
{
public:
    explicit IndoorWeather(Object* owner) : owner_(owner) {}

    // 10 × the fire's intensity + the village's air temperature + 15.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    float GetTemperature() const override { return temperature; }

    float temperature = 0.0f;

private:
    Object* owner_;
};

Data* CreateIndoorWeatherData(Object* owner);

} // namespace VQ::OBJ
