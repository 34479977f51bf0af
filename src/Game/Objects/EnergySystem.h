#pragma once
// A villager's body: the physical and mental energy that actions spend and rest restores, the
// food, water and shelter needs that grow with time, and the temperature it feels.
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class Object;

// The felt temperature in the wind (degrees Celsius, metres per second): the 2001 North
// American wind-chill index, which applies at 10 degrees and below and in more than 3 mph.
float WindChill(float temperature, float windSpeed);

class EnergySystem : public ClassComponent
{
public:
    // Game seconds to game hours.
    static constexpr float kHoursPerSecond = 0.00027777778f;
    // Food and water grow this much per game hour once their satiety has run out.
    static constexpr float kNeedGrowthPerHour = 0.03f;

    struct Energy
    {
        float body = 1.0f;
        float mind = 1.0f;
    };
    // Clamped and saved as one record.
    struct Needs
    {
        float food = 0.2f;         // 0 sated .. 1 starving
        float water = 0.2f;        // 0 .. 1
        float shelter = 0.0f;      // 0 .. 1, rises in the cold
        float foodSatiety = 0.0f;  // game hours in which food does not grow
        float waterSatiety = 0.0f; // game hours in which water does not grow
    };

    explicit EnergySystem(Object* owner);

    // The needs step: felt temperature, then food, water and shelter over dt game seconds.
    // Nothing changes while the tutorial runs.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // 40 bytes: body, mind, mind attribute, body attribute, the five needs, felt temperature.
    bool Save(plat::File& file) override;
    // Attributes outside 0..1 are clamped into it and energies below 0 raised to 0, so no later
    // division or meter reading goes wrong; the needs are taken as they are.
    bool Load(plat::File& file) override;

    // Body attribute a and mind attribute 1 - a, with a clamped into 0..1.
    void SetAttribute(float attribute);

    void ReduceFoodNeed(float amount);
    void ReduceWaterNeed(float amount);
    // Effort divided by the attribute + 0.5 (the attribute held inside 0..1), only while time
    // flows for the owner; energies never drop below 0.
    void SpendBodyEnergy(float amount);
    void SpendMindEnergy(float amount);
    // Both energies up by the amount, held inside 0..GetMaxEnergy, each only while time flows
    // for the owner.
    void RestoreEnergy(float amount);
    // 1 + the quality of the bed in the owner's home igloo; 1 without one.
    float GetMaxEnergy() const;
    // The air the owner's nearest enclosing weather gives: the village's in the wind, or an
    // igloo's; 0 with neither.
    float GetAmbientTemperature() const;

    Energy energy;
    float mindAttribute = 0.5f;
    float bodyAttribute = 0.5f;
    Needs needs;
    float perceivedTemp = 0.0f;

private:
    Object* owner_;
};

Data* CreateEnergySystemData(Object* owner);

} // namespace VQ::OBJ
