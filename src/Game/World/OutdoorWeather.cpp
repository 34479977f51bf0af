#include "Game/World/OutdoorWeather.h"

#include "Audio/SoundEffectId.h"
#include "Display/RenderMgr.h"
#include "Foundation/String.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Time.h"
#include "Game/World/Fire.h"
#include "Game/World/LoopSound.h"
#include "Game/World/MultiplyWithCarryRNG.h"
#include "Game/World/WorldParticles.h"
#include "Game/World/WorldTextures.h"
#include "Particles/ParticlePresets.h"

#include <algorithm>
#include <cmath>

namespace VQ::OBJ
{
namespace
{

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

RenderVector Normalise(const RenderVector& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f))
        return v;
    return {v.x / length, v.y / length, v.z / length};
}

RenderVector FromRamp(const zr::RampColor& c)
{
    return {float(c.red) / 255.0f, float(c.green) / 255.0f, float(c.blue) / 255.0f};
}

// The sun by day and the moon by night: where the light comes from across the sky and how
// strong the shadows are, with dawn and dusk swinging it across in full shadow.
void SunAndMoon(float d, float& x, float& shadow)
{
    float f;
    if (d <= 0.22874999f)
    {
        f = d * 4.371585f;
        x = -2.0f * f;
        shadow = 0.2f + 0.8f * f;
    }
    else if (d <= 0.27125f)
    {
        f = (d - 0.22874999f) * 23.529402f;
        x = -2.0f + 4.0f * f;
        shadow = 1.0f;
    }
    else if (d <= 0.5f)
    {
        f = (d - 0.27125f) * 4.371585f;
        x = 2.0f * (1.0f - f);
        shadow = 1.0f - 0.8f * f;
    }
    else if (d < 0.7704167f)
    {
        f = (d - 0.5f) * 3.6979969f;
        x = -2.0f * f;
        shadow = 0.2f + 0.8f * f;
    }
    else if (d < 0.8129167f)
    {
        f = (d - 0.7704167f) * 23.529402f;
        x = -2.0f + 4.0f * f;
        shadow = 1.0f;
    }
    else
    {
        f = (d - 0.8129167f) * 5.3452125f;
        x = 2.0f * (1.0f - f);
        shadow = 1.0f - 0.8f * f;
    }
}

// trunc for a volume that is at most a few hundred: the low byte goes to the audio manager.
int Volume(float value)
{
    return int(value);
}

} // namespace

float Ease(float x)
{
    if (x <= 0.5f)
        return 2.0f * x * x;
    const float r = 1.0f - x;
    return 1.0f - 2.0f * r * r;
}

std::int32_t PlaceSeed(const char* name, std::size_t length, std::uint32_t year, std::uint32_t month,
                       std::uint32_t day, int period)
{
    // Wrapping unsigned sums, the two's-complement result of the 32-bit arithmetic.
    std::uint32_t sum = 0;
    std::uint32_t previous = 0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const std::uint32_t c = std::uint32_t(std::int32_t(static_cast<signed char>(name[i])));
        sum += c * std::uint32_t(i + 1) - previous;
        previous = c;
    }
    sum += year + 10u * month + 50u * day + 100u * std::uint32_t(period);
    return std::int32_t(sum);
}

PeriodWeather RandomWeather(std::int32_t seed)
{
    zr::MultiplyWithCarryRNG rng{std::uint32_t(seed)};
    PeriodWeather w;
    w.a = float(rng.Next() % 10000u) * 0.0001f;
    w.b = float(rng.Next() % 10000u) * 0.0001f;
    w.wind = float(rng.Next() % 10000u) * 0.0015f;
    w.direction = float(rng.Next() % 10000u) * kFullCircle * 0.0001f;
    return w;
}

float BlendWindDirection(float from, float to, float t)
{
    if (to - from >= 0.0f)
        return from + (to - from) * t;
    const float direction = from + (to + kFullCircle - from) * t;
    return direction > kFullCircle ? direction - kFullCircle : direction;
}

OutdoorWeather::OutdoorWeather(Object* owner) : snowfallSystem(zr::CreateSnowfallParticles()), owner_(owner)
{
    LoadColorRamp(kLightColorFile, lightColorRamp);
    LoadColorRamp(kAmbientColorFile, ambientColorRamp);
}

OutdoorWeather::~OutdoorWeather()
{
    zr::EndSystem(snowfallSystem);
    ReleaseLoopSound(weakWind);
    ReleaseLoopSound(strongWind);
}

void OutdoorWeather::BlendWeather(const Time& clock, const char* name, std::size_t length)
{
    int from, to;
    clock.BlendPeriods(from, to);
    const float t = clock.BlendFraction();
    const CalendarDate start = clock.BlendStartDate();
    const CalendarDate end = clock.BlendEndDate();
    const PeriodWeather e = RandomWeather(PlaceSeed(name, length, end.year, end.month, end.day, to));
    const PeriodWeather s = RandomWeather(PlaceSeed(name, length, start.year, start.month, start.day, from));

    const float wind = Lerp(15.0f * Ease(s.wind / 15.0f), 15.0f * Ease(e.wind / 15.0f), t);
    windSpeed = 15.0f * Ease(wind / 15.0f);
    windDirection = BlendWindDirection(s.direction, e.direction, t);
    moisture = Ease(Lerp(Ease(s.a), Ease(e.a), t));
    storm = Ease(Lerp(Ease(s.b), Ease(e.b), t));
    temperature =
        Lerp(PeriodTemperature[from], PeriodTemperature[to], t) + 5.0f - 5.0f * moisture - 10.0f * storm;
    cloudCover = 0.1f * moisture + storm * (0.7f + 0.2f * moisture);
    snowfall = 0.2f * moisture + storm * (0.6f + 0.2f * moisture);
}

void OutdoorWeather::Update(float dt)
{
    lightTimer -= dt;
    const Time* clock = owner_ != nullptr ? owner_->GetDataAs<Time>(kDataTime) : nullptr;
    if (clock != nullptr)
    {
        const QF::String* name = owner_->GetDataAs<QF::String>(kDataName);
        BlendWeather(*clock, name != nullptr ? name->CStr() : "", name != nullptr ? name->GetLength() : 0);
    }

    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    UpdateWindSounds(viewed && owner_ != nullptr && viewed->container == owner_);

    if (zr::CameIntoView(snowfallSystem))
        SnowBurst(1.4f);
    const float k = zr::VisualTimeScale();
    if (k != 0.0f && zr::WasDrawn(snowfallSystem))
        SnowBurst(dt / k);
    else if (!zr::WasDrawn(snowfallSystem))
        zr::DropParticles(snowfallSystem); // an unseen snowfall keeps no flakes

    const ObjectHandle environment = objects != nullptr ? objects->GetActiveEnvironment() : ObjectHandle();
    const bool outdoors = !environment || environment.Get() == owner_;
    const float f = outdoors ? 0.0f : IglooFireIntensity(environment.Get());
    if (outdoors != wasOutdoors)
    {
        // A new place starts with its own light at once, not after the old one's timer.
        lightTimer = 0.0f;
        flickerFrom = flickerTo = f * random.Next() * 0.1f + 0.3f;
        flickerDirFrom = flickerDirTo = FlickerDirection(f);
        wasOutdoors = outdoors;
    }

    if (outdoors)
    {
        if (lightTimer <= 0.0f)
        {
            flickerPeriod = lightTimer = kRelightPeriod;
            LightOutdoors(clock != nullptr ? clock->DayFraction() : 0.5f);
        }
    }
    else
    {
        LightIndoors(f);
    }
    PublishLighting();
}

float OutdoorWeather::ScreenLightScale(const RenderVector& sun, const RenderVector& sky,
                                       const RenderVector& travel)
{
    // Snow under the full sun and the whole sky at once is brighter than a screen shows: from
    // mid-morning to mid-afternoon the ground came out flat white with the igloos as outlines,
    // and a strong fire did the same to the igloo's floor. The light on flat ground is held
    // below the screen's white, sun and sky in proportion, so the shading, the shadows and the
    // light's colour stay; dim light (dawn, dusk, night, a low fire) is under the bound as it is.
    const float facing = std::max(-travel.y, 0.0f);
    const float brightest =
        std::max({sun.x * facing + sky.x, sun.y * facing + sky.y, sun.z * facing + sky.z});
    return brightest > kBrightestGroundLight ? kBrightestGroundLight / brightest : 1.0f;
}

void OutdoorWeather::PublishLighting() const
{
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    if (render == nullptr)
        return;
    render->clearColor = clearColor;
    const RenderVector light = GetLightVector();
    render->sceneLightDirection = {light.x, light.y, light.z};
    // The index names the value: a name copied into the parameter at every step would be a heap
    // string each time for nothing.
    const auto set = [render](int index, const void* value, int bytes)
    { render->SetSharedParameter(index, zr::EffectParameter({}, value, bytes)); };
    // Our effects take the way the light travels, the weather keeps the way to the light.
    set(zr::kSharedLightDirection, &light, sizeof light);
    const float k = ScreenLightScale(lightColor, ambientLightColor, light);
    const RenderVector sun{lightColor.x * k, lightColor.y * k, lightColor.z * k};
    const RenderVector sky{ambientLightColor.x * k, ambientLightColor.y * k, ambientLightColor.z * k};
    set(zr::kSharedLightColor, &sun, sizeof sun);
    set(zr::kSharedAmbientLightColor, &sky, sizeof sky);
    set(zr::kSharedShadowAmount, &shadowAmount, sizeof shadowAmount);
    set(zr::kSharedFogDensity, &fogDensity, sizeof fogDensity);
    set(zr::kSharedFogStart, &fogStart, sizeof fogStart);
    set(zr::kSharedFogEnd, &fogEnd, sizeof fogEnd);
    set(zr::kSharedFogColor, fogColor, sizeof fogColor);
}

void OutdoorWeather::Draw(float, const Vector3&, const Quaternion&)
{
    zr::MarkDrawn(snowfallSystem);
}

void OutdoorWeather::UpdateWindSounds(bool outdoors)
{
    if (!KeepLoopSounds(outdoors, weakWind, SFX_WIND_WEAK, strongWind, SFX_WIND_STRONG))
    {
        weakWindVolume = strongWindVolume = 0;
        return;
    }
    const float s = std::clamp(windSpeed / 15.0f, 0.0f, 1.0f);
    const float v = EffectsVolumeSetting();
    weakWindVolume = s > 0.4f ? Volume((s - 0.4f) * 2.5f * v * 40.0f) : 0;
    strongWindVolume = s > 0.75f ? Volume((s - 0.75f) * 1.3333334f * v * 30.0f) : 0;
    SetLoopVolume(weakWind, weakWindVolume);
    SetLoopVolume(strongWind, strongWindVolume);
}

bool OutdoorWeather::ViewedPosition(RenderVector& out) const
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    if (!viewed)
        return false;
    out = {viewed->position.x, viewed->position.z, viewed->position.y};
    return true;
}

void OutdoorWeather::SnowBurst(float dt)
{
    RenderVector o;
    // No one to snow around, or no wind to carry the flakes: nothing falls and nothing is owed,
    // so a returning wind does not bring a storm of stored-up flakes.
    if (!zr::ParticlesEnabled() || !snowfallSystem || !ViewedPosition(o) || !(windSpeed > 0.0f))
        return;
    o.y += 0.8f;
    zr::ParticleSystem& system = *snowfallSystem;
    system.position = {o.x, o.y, o.z};

    snowAccumulator = std::min(snowAccumulator + dt, zr::kMostEmissionSeconds);
    const int n = int(snowAccumulator * windSpeed * 2.7f);
    if (n > 0)
        snowAccumulator -= float(n) * (15.0f / windSpeed) * 0.024691358f;

    // Flakes start upwind, so they blow across the view.
    const float u = std::max(windSpeed, 5.0f);
    const plat::Vec3 velocity{std::cos(windDirection) * u * 0.6f, 0.0f, std::sin(windDirection) * u * 0.6f};
    o.x -= 2.0f * velocity.x;
    o.z -= 2.0f * velocity.z;
    const plat::Vec3 axis = plat::Normalize(velocity);

    // Bright sun shows more of the flakes.
    float g = lightColor.x >= 0.4f ? lightDirection.y : 0.0f;
    g = (g - 0.65f) / 0.35f;
    if (g < 0.0f || lightColor.z < 0.7f)
        g = 0.0f;
    const auto shade = [](float channel) { return std::uint32_t(int(channel * 100.0f + 128.0f)) & 0xFFu; };
    const std::uint32_t colour =
        0xFF000000u | shade(lightColor.x) << 16 | shade(lightColor.y) << 8 | shade(lightColor.z);
    const int count = int((g * 4.0f + 1.0f) * float(n));
    for (int i = 0; i < count; ++i)
    {
        auto* flake = zr::EmitParticle<zr::AxialBillboardImageParticle>(system);
        if (flake == nullptr)
            break;
        const auto r = random.NextValues<5>();
        flake->position = {o.x + (r[0] - 0.5f) * 30.0f, o.y + 0.75f, o.z + (r[1] - 0.5f) * 30.0f};
        flake->velocity = velocity;
        flake->axis = axis;
        // The fade sets its alpha, width and height each step; nothing else moves it.
        flake->flags = zr::kParticleMoves | zr::kParticleAlphaAtRender;
        flake->colour = colour;
        flake->width = flake->height = 0.0f;
        flake->texture = {0.25f, 0.25f, 0.5f, 0.5f};
        flake->parameters.assign(
            {2.5f, 2.5f, r[2] * 3.0f + 1.4f, (r[3] + 1.0f) * 6.0f, r[4] * 0.06f + 0.07f});
    }
}

void OutdoorWeather::LightOutdoors(float dayFraction)
{
    if (ambientColorRamp.IsLoaded())
    {
        const zr::RampColor c = ambientColorRamp.Sample(dayFraction, cloudCover);
        ambientLightColor = FromRamp(c);
        clearColor = 0xFF000000u | std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
    }
    else
    {
        ambientLightColor = {1.0f, 1.0f, 1.0f};
    }
    if (lightColorRamp.IsLoaded() && pixelShaders)
        lightColor = FromRamp(lightColorRamp.Sample(dayFraction, cloudCover));
    else
        lightColor = {1.0f, 1.0f, 1.0f};

    float x, shadow;
    SunAndMoon(dayFraction, x, shadow);
    shadowAmount = shadow;
    const RenderVector l{x, -1.0f, 0.2f + 0.35f};
    lightDirection = Normalise({-l.x, -l.y, -l.z});

    fogDensity = cloudCover + 0.6f;
    fogStart = (1.0f - cloudCover) * 10.0f;
    fogEnd = (1.0f - cloudCover) * 25.0f + 20.0f;
    fogColor[0] = ambientLightColor.x;
    fogColor[1] = ambientLightColor.y;
    fogColor[2] = ambientLightColor.z;
    fogColor[3] = 1.0f;
}

RenderVector OutdoorWeather::FlickerDirection(float f)
{
    const float t0 = random.Next();
    const float t1 = random.Next();
    const float t2 = random.Next();
    return {0.2f - 0.2f * f * (t2 - 0.5f), 1.0f - 0.3f * f * (t1 - 0.5f), -0.5f - 0.3f * f * (t0 - 0.5f)};
}

void OutdoorWeather::LightIndoors(float f)
{
    if (lightTimer <= 0.0f)
    {
        flickerFrom = flickerTo;
        flickerPeriod = lightTimer = ((1.0f - f) + 1.0f) * 30.0f * random.Next() + 35.0f;
        flickerTo = f * random.Next() * 0.1f + 0.3f;
        flickerDirFrom = flickerDirTo;
        flickerDirTo = FlickerDirection(f);
    }
    const float w = flickerPeriod <= 0.001f ? 1.0f : 1.0f - lightTimer / flickerPeriod;
    shadowAmount = Lerp(flickerFrom, flickerTo, w);
    lightDirection =
        Normalise({Lerp(flickerDirFrom.x, flickerDirTo.x, w), Lerp(flickerDirFrom.y, flickerDirTo.y, w),
                   Lerp(flickerDirFrom.z, flickerDirTo.z, w)});
    const float glow = pixelShaders ? 0.6f + 0.4f * f : 1.0f;
    lightColor = {glow, glow, glow};
    ambientLightColor = {0.4f, 0.4f, 0.5f};
    fogDensity = 0.0f;
    fogStart = 30.0f;
    fogEnd = 40.0f;
    fogColor[0] = fogColor[1] = fogColor[2] = 0.5f;
    fogColor[3] = 1.0f;
    clearColor = 0xFF000000u;
}

Data* CreateOutdoorWeatherData(Object* owner)
{
    return new OutdoorWeather(owner);
}

} // namespace VQ::OBJ
