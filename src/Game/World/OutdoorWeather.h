#pragma once
// The village's weather and the light of the scene. The weather is not simulated: every step it
// is worked out again from the village name, the date and the day period, so a village has the
// same weather at the same hour on every machine and after every load. Indoors the same
// component lights the igloo by its fire instead.
#include "Audio/AudioResourceHandle.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/World/ColorRamp.h"
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

#include <cstddef>
#include <cstdint>

namespace VQ::OBJ
{

class Time;

// 2x² up to 0.5, then 1 − 2(1 − x)²: values linger near the ends and pass the middle quickly.
float Ease(float x);

// The seed of a place and time: the characters of the name as signed bytes c₁ … cₙ (c₀ = 0)
// summed as cᵢ × i − cᵢ₋₁, plus year + 10 month + 50 day + 100 period, in wrapping 32-bit sums.
std::int32_t PlaceSeed(const char* name, std::size_t length, std::uint32_t year, std::uint32_t month,
                       std::uint32_t day, int period);

// The four draws of one period's weather.
struct PeriodWeather
{
    float a = 0.0f;         // moisture, 0 to 1
    float b = 0.0f;         // storm, 0 to 1
    float wind = 0.0f;      // 0 to 15
    float direction = 0.0f; // radians, 0 to 2π
};
PeriodWeather RandomWeather(std::int32_t seed);
// From one wind direction toward the next by t, always turning the positive way round.
float BlendWindDirection(float from, float to, float t);

// Air temperature of each day period before moisture and storm cool it.
inline constexpr float PeriodTemperature[4] = {-4.0f, 0.0f, -2.0f, -5.0f};
inline constexpr float kFullCircle = 6.2831855f;

// Three floats in render space (x, height, ground y).
struct RenderVector
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

class OutdoorWeather : public OutdoorWeatherLink
{
public:
    static constexpr const char* kLightColorFile = "Resources\\Textures\\lightColor.dds";
    static constexpr const char* kAmbientColorFile = "Resources\\Textures\\ambientLightColor.dds";
    // Game seconds between two outdoor relights.
    static constexpr float kRelightPeriod = 10.0f;

    explicit OutdoorWeather(Object* owner);
    // Stops and lets go of both wind sounds and ends the snowfall.
    ~OutdoorWeather() override;

    void Update(float dt) override;
    // Marks the snowfall as on screen, so it keeps falling only while it is seen.
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;

    float GetAirTemperature() const override { return temperature; }
    float GetWindSpeed() const override { return windSpeed; }
    float GetWindDirection() const override { return windDirection; }
    float GetSnowfall() const { return snowfall; }
    float GetCloudCover() const { return cloudCover; }

    // The values every effect shares, and the render manager's clear colour and light vector.
    const RenderVector& GetLightDirection() const { return lightDirection; }
    const RenderVector& GetLightColor() const { return lightColor; }
    const RenderVector& GetAmbientLightColor() const { return ambientLightColor; }
    const float* GetFogColor() const { return fogColor; }
    float GetShadowAmount() const { return shadowAmount; }
    float GetFogDensity() const { return fogDensity; }
    float GetFogStart() const { return fogStart; }
    float GetFogEnd() const { return fogEnd; }
    std::uint32_t GetClearColor() const { return clearColor; }
    RenderVector GetLightVector() const { return {-lightDirection.x, -lightDirection.y, -lightDirection.z}; }
    // The most light flat ground may take from sun and sky together, in the effects' units.
    static constexpr float kBrightestGroundLight = 0.85f;
    // What the effects' sun and sky colours are scaled by so that flat ground under the light
    // travelling along *travel* takes no more than kBrightestGroundLight (1 for dimmer light).
    static float ScreenLightScale(const RenderVector& sun, const RenderVector& sky,
                                  const RenderVector& travel);

    // The steps of Update, each usable alone.
    // Wind, temperature, cloud cover and snowfall of the clock's hour in the named village.
    void BlendWeather(const Time& clock, const char* name, std::size_t length);
    // dt visual seconds of snowfall around the viewed villager, into the snowfall system.
    void SnowBurst(float dt);
    void LightOutdoors(float dayFraction);
    // f: the intensity of the igloo's fire, 0 without one.
    void LightIndoors(float f);
    // The light of this step goes to every effect, the render manager's clear colour and the
    // light vector the culling extends shadows along.
    void PublishLighting() const;
    RenderVector FlickerDirection(float f);

    float windSpeed = 0.0f;
    float windDirection = 0.0f;
    bool wasOutdoors = true;
    float moisture = 0.0f;
    float storm = 0.0f;
    float temperature = 0.0f;
    float cloudCover = 0.0f;
    float snowfall = 0.0f;
    RenderVector lightDirection{0.0f, 1.0f, 0.0f};
    RenderVector lightColor{1.0f, 1.0f, 1.0f};
    RenderVector ambientLightColor{1.0f, 1.0f, 1.0f};
    float fogColor[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shadowAmount = 0.0f;
    float fogDensity = 0.0f;
    float fogStart = 0.0f;
    float fogEnd = 0.0f;
    zr::AudioResourceHandle weakWind;
    zr::AudioResourceHandle strongWind;
    zr::ColorRamp lightColorRamp;
    zr::ColorRamp ambientColorRamp;
    float lightTimer = 0.0f;
    float flickerPeriod = 0.0f;
    float flickerFrom = 0.3f;
    float flickerTo = 0.3f;
    RenderVector flickerDirFrom{0.2f, 1.0f, -0.5f};
    RenderVector flickerDirTo{0.2f, 1.0f, -0.5f};
    zr::ParticleSystemHandle snowfallSystem;
    float snowAccumulator = 0.0f;

    std::uint32_t clearColor = 0xFF000000u;
    // Until the render manager says whether the card runs pixel shaders, they are taken as there.
    bool pixelShaders = true;
    int weakWindVolume = 0;
    int strongWindVolume = 0;
    zr::RandomTable random;

private:
    void UpdateWindSounds(bool outdoors);
    // The position of the viewed villager in render space; false when there is none.
    bool ViewedPosition(RenderVector& out) const;

    Object* owner_;
};

Data* CreateOutdoorWeatherData(Object* owner);

} // namespace VQ::OBJ
