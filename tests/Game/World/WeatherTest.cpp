/*
 * These tests pin the weather to a village's name and clock, then check what follows from it:
 * light, shadow, fog, igloo flicker, snow and indoor warmth. Most build a village with the fixture
 * and read its OutdoorWeather part. Update(0.0f) works the weather out from the clock without
 * letting time pass. Other tests set fields such as windSpeed or cloudCover by hand and call
 * LightOutdoors or SnowBurst directly, since an Update would work those fields out again. The
 * object manager's village and viewed villager and the particle manager are shared state, so cases
 * that run in a loop replace or clear them between rounds.
 */
#include "Game/Objects/RecordIO.h"
#include "Game/World/ColorRamp.h"
#include "Game/World/IndoorWeather.h"
#include "Game/World/OutdoorWeather.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"
#include "WorldObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace worldtest
{
namespace
{

// One row of inputs for PlaceSeed with the sum it must return. The type is signed because
// characters above 127 pull the sum down.
struct SeedCase
{
    const char* name;
    std::uint32_t year, month, day;
    int period;
    std::int32_t seed;
};

// The date and period enter with fixed weights: the year as it is, the month times 10, the day
// times 50 and the period times 100. The empty name shows them alone: 2006 + 10 + 50 + 200 = 2266.
// For the byte 0xE9 in period 0 the date gives 2066, and 233 - 256 = -23 brings it to 2043.
// Reading characters as unsigned would give 2299 instead.
TEST(PlaceSeedTest, SumsTheNameAsSignedCharactersThenTheDateAndPeriod)
{
    const SeedCase cases[] = {
        {"ab", 2006, 1, 1, 2, 2462},
        {"", 2006, 1, 1, 2, 2266},     // an empty name leaves the date and period alone
        {"\xE9", 2006, 1, 1, 0, 2043}, // a character above 127 counts as negative (-23)
        {"aa", 2006, 12, 31, 3, 97 + 97 + 2006 + 120 + 1550 + 300},
    };
    for (const SeedCase& c : cases)
        EXPECT_EQ(PlaceSeed(c.name, std::strlen(c.name), c.year, c.month, c.day, c.period), c.seed) << c.name;
}

TEST(WeatherBlendTest, EaseAndWindDirection)
{
    // The curve is two parabolas that meet at one half: 2t² below it, so 0.25 gives 0.125, and 1 -
    // 2(1 - t)² above it, so 0.75 gives 0.875. A cubic smoothstep would give 0.15625 at 0.25 and
    // fail here.
    const float ease[][2] = {{0.0f, 0.0f}, {0.25f, 0.125f}, {0.5f, 0.5f}, {0.75f, 0.875f}, {1.0f, 1.0f}};
    for (const auto& c : ease)
        EXPECT_FLOAT_EQ(Ease(c[0]), c[1]) << c[0];

    struct Turn
    {
        float from, to, t, direction;
    };
    // The blend turns only towards growing angles and wraps at 2π. From 6.0 to 0.5 the way is 0.5
    // + 6.2832 - 6.0 = 0.7832; half of it lands on 6.3916, which wraps to 0.1084. From 2.0 to 1.0
    // the way is 5.2832, so halfway is 4.6416 and not 1.5.
    const Turn turns[] = {
        {6.0f, 0.5f, 0.5f, 0.108407f}, // across 2π, the positive way round
        {6.0f, 0.5f, 0.0f, 6.0f},      {6.0f, 0.5f, 1.0f, 0.5f},
        {1.0f, 2.0f, 0.5f, 1.5f},      {2.0f, 1.0f, 0.5f, 4.6415927f}, // backwards is the long way round
    };
    for (const Turn& c : turns)
        EXPECT_NEAR(BlendWindDirection(c.from, c.to, c.t), c.direction, 1e-4f) << c.from << " " << c.to;
}

class OutdoorWeatherTest : public WorldObjectsTest
{
protected:
    struct Sample
    {
        float windSpeed, windDirection, temperature, cloudCover, snowfall;
    };

    // Copies the readings out, so that they outlive the village they came from.
    static Sample Read(const OutdoorWeather& w)
    {
        return {w.windSpeed, w.windDirection, w.temperature, w.cloudCover, w.snowfall};
    }

    // Each call puts a new village in place of the last one, so two readings share nothing but the
    // name and time passed in. The zero step makes the component derive its weather from the clock
    // while the clock stays where it was set.
    Sample WeatherAt(const char* name, const ClockTime& at)
    {
        const ObjectHandle village = MakeVillage(name, at);
        auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
        weather.Update(0.0f);
        return Read(weather);
    }

    // Compares two readings field by field. A tolerance of 0 asks for identical values, which
    // holds when both come from the same name and clock.
    static void ExpectSame(const Sample& a, const Sample& b, float tolerance)
    {
        EXPECT_NEAR(a.windSpeed, b.windSpeed, tolerance);
        // Directions on either side of 2π are neighbours.
        const float turn = std::fabs(a.windDirection - b.windDirection);
        // Takes the shorter way round the circle. For 0.001 and 6.282 the plain difference is
        // 6.281, but 6.2832 - 6.281 is about 0.002, so the two pass as near.
        EXPECT_NEAR(std::fmin(turn, kFullCircle - turn), 0.0f, tolerance);
        EXPECT_NEAR(a.temperature, b.temperature, tolerance);
        EXPECT_NEAR(a.cloudCover, b.cloudCover, tolerance);
        EXPECT_NEAR(a.snowfall, b.snowfall, tolerance);
    }
};

TEST_F(OutdoorWeatherTest, StaysInItsRangesAndDependsOnTheVillageName)
{
    bool differs = false;
    for (std::uint32_t h = 0; h < 24 * 8; h += 1)
    {
        // Counts through eight days hour by hour: h = 0 is the 1st at 00:17:30 and h = 191 is the
        // 8th at 23:17:30. Every hour of the day is therefore met eight times, on different dates.
        const ClockTime at{2006, 2, 1 + h / 24, h % 24, 17, 30.0f};
        const Sample a = WeatherAt("ab", at);
        const Sample b = WeatherAt("ba", at);
        EXPECT_GE(a.windSpeed, 0.0f);
        EXPECT_LE(a.windSpeed, 15.0f);
        EXPECT_GE(a.windDirection, 0.0f);
        EXPECT_LE(a.windDirection, kFullCircle);
        EXPECT_GE(a.cloudCover, 0.0f);
        EXPECT_LE(a.cloudCover, 1.0f);
        EXPECT_GE(a.snowfall, 0.0f);
        EXPECT_LE(a.snowfall, 1.0f);
        // Period air between -5 and 0, warmed by 5 and cooled by up to 15.
        EXPECT_GE(a.temperature, -15.0f);
        EXPECT_LE(a.temperature, 5.0f);
        differs = differs || a.windSpeed != b.windSpeed || a.temperature != b.temperature;
    }
    EXPECT_TRUE(differs);
}

// The blend hands over from one period pair to the next, and from one day, month and year to the
// next, without a jump: the period ending now is the one the next blend starts from.
TEST_F(OutdoorWeatherTest, HasNoJumpWhereOneBlendHandsOverToTheNext)
{
    // Two clock readings a hundredth of a second apart, one on each side of a moment at which the
    // blend changes the pair it works between.
    struct Handover
    {
        ClockTime before, after;
    };
    const Handover cases[] = {
        {{2006, 3, 5, 13, 59, 59.99f}, {2006, 3, 5, 14, 0, 0.0f}},
        {{2006, 3, 5, 1, 59, 59.99f}, {2006, 3, 5, 2, 0, 0.0f}},
        {{2006, 3, 5, 7, 59, 59.99f}, {2006, 3, 5, 8, 0, 0.0f}},
        {{2006, 3, 5, 19, 59, 59.99f}, {2006, 3, 5, 20, 0, 0.0f}},
        {{2006, 12, 31, 23, 59, 59.99f}, {2007, 1, 1, 0, 0, 0.0f}},
        {{2006, 2, 28, 1, 59, 59.99f}, {2006, 2, 28, 2, 0, 0.0f}},
        {{2006, 1, 31, 23, 59, 59.99f}, {2006, 2, 1, 0, 0, 0.0f}},
    };
    for (const Handover& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.after.year << "-" << c.after.month << "-" << c.after.day << " "
                                          << c.after.hour << ":00");
        // The tolerance leaves room for what the weather may drift in 0.01 s and for rounding,
        // while a jump to another period's values would be far larger.
        ExpectSame(WeatherAt("Glimra", c.before), WeatherAt("Glimra", c.after), 2e-3f);
    }
}

// Nothing of the weather is kept: a village made again from its name and its clock's record has
// the weather it had, whatever ran in between.
TEST_F(OutdoorWeatherTest, ComesBackWithTheNameAndTheClockRecord)
{
    const test::TempDir folder("weather");
    const std::string path = (folder.Path() / "clock.bin").string();
    const ClockTime start{2006, 6, 30, 9, 12, 5.0f};

    const Sample first = WeatherAt("Snowdrift", start);
    Sample later;
    {
        const ObjectHandle village = MakeVillage("Snowdrift", start);
        objects_->SetVillageTimeScale(1.0f);
        // Steps this long carry the clock well away from the start, so the saved record differs
        // from the one the village was made with.
        for (int i = 0; i < 7; ++i)
            objects_->Update(3600.0f * 5.0f);
        // The weather is read without an Update of its own, because the manager's last step has
        // already brought it in line with the clock that is saved next. The comparison with no
        // tolerance below relies on that.
        later = Read(Part<OutdoorWeather>(village, kDataOutdoorWeather));
        auto file = plat::File::Open(path, "wb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(village->GetDataAs<Time>(kDataTime)->Save(*file));
    }
    // The manager lets go of the old village here, so the one made next cannot take anything over
    // from it.
    objects_->SetVillage({});

    // The date given here is deliberately another one: only the loaded record can bring back the
    // weather that was saved.
    const ObjectHandle again = MakeVillage("Snowdrift", {2000, 1, 1, 0, 0, 0.0f});
    {
        auto file = plat::File::Open(path, "rb");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(again->GetDataAs<Time>(kDataTime)->Load(*file));
    }
    // Loading changes the clock alone. The weather follows it only at the next Update, so the zero
    // step has to come before the reading.
    auto& weather = Part<OutdoorWeather>(again, kDataOutdoorWeather);
    weather.Update(0.0f);
    ExpectSame(Read(weather), later, 0.0f);
    ExpectSame(WeatherAt("Snowdrift", start), first, 0.0f);
}

// A time of day with the light and shadow expected for it. The fraction times 24 is the hour, so
// 0.75 is 18:00.
struct LightCase
{
    float dayFraction;
    float x; // of the light vector before it is turned round
    float shadowAmount;
};

TEST_F(OutdoorWeatherTest, SunAndMoonLightTheVillageOverTheDay)
{
    const LightCase cases[] = {
        {0.5f, 0.0f, 0.2f},                // noon
        {0.25f, 0.0f, 1.0f},               // 06:00, the middle of dawn
        {0.0f, 0.0f, 0.2f},                // midnight: the moon overhead
        {0.79166669f, 0.0f, 1.0f},         // 19:00, the middle of dusk
        {0.75f, -1.8489985f, 0.93959940f}, // 18:00
        {0.1f, -0.874317f, 0.549727f},
    };
    const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
    auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
    // LightOutdoors is called without Update, so this cover stays in force for every case instead
    // of being worked out from the clock.
    weather.cloudCover = 0.5f;
    for (const LightCase& c : cases)
    {
        SCOPED_TRACE(c.dayFraction);
        weather.LightOutdoors(c.dayFraction);
        // Before scaling, the expected direction is (-x, 1, -0.55), and dividing by this length
        // makes it a unit vector. At noon x is 0 and the length is the root of 1.3025, about
        // 1.1413, which gives y = 0.876 and z = -0.482.
        const float length = std::sqrt(c.x * c.x + 1.0f + 0.55f * 0.55f);
        EXPECT_NEAR(weather.GetLightDirection().x, -c.x / length, 1e-4f);
        EXPECT_NEAR(weather.GetLightDirection().y, 1.0f / length, 1e-4f);
        EXPECT_NEAR(weather.GetLightDirection().z, -0.55f / length, 1e-4f);
        EXPECT_NEAR(weather.GetShadowAmount(), c.shadowAmount, 1e-4f);
        // The light vector points the opposite way to the light direction; code that takes one for
        // the other would light things from below.
        EXPECT_FLOAT_EQ(weather.GetLightVector().y, -weather.GetLightDirection().y);
        EXPECT_FLOAT_EQ(weather.GetFogDensity(), 1.1f);
        EXPECT_FLOAT_EQ(weather.GetFogStart(), 5.0f);
        EXPECT_FLOAT_EQ(weather.GetFogEnd(), 32.5f);
    }
}

// A ramp 4 columns wide and 2 rows high whose texels tell where they are: red = column,
// green = row, blue = which ramp.
std::vector<std::uint8_t> Ramp(std::uint8_t which)
{
    std::vector<std::uint8_t> bgr;
    // Texels go in row by row, three bytes each in the order blue, green, red, which makes 24
    // bytes for the 4 by 2 ramp.
    for (std::uint8_t row = 0; row < 2; ++row)
        for (std::uint8_t column = 0; column < 4; ++column)
            bgr.insert(bgr.end(), {which, std::uint8_t(100 + row), std::uint8_t(200 + column)});
    return bgr;
}

TEST_F(OutdoorWeatherTest, RampsGiveLightAmbientFogAndClearColourByHourAndCloud)
{
    const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
    auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);

    weather.LightOutdoors(0.5f); // no ramps: white light, the clear colour as it was
    EXPECT_FLOAT_EQ(weather.GetLightColor().x, 1.0f);
    EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 1.0f);
    EXPECT_EQ(weather.GetClearColor(), 0xFF000000u);

    // The blue values 7 and 9 tell the two ramps apart, so the checks below show which ramp each
    // colour was taken from.
    weather.lightColorRamp.Assign(4, 2, Ramp(7));
    weather.ambientColorRamp.Assign(4, 2, Ramp(9));
    Time clock;
    struct RampCase
    {
        ClockTime at;
        float cloudCover;
        std::uint8_t column, row;
    };
    // The column is the day fraction times the width, cut to a whole number: 18:00 gives 0.75 × 4
    // = 3. The row is the cover times one less than the height, also cut, so 0.99 still reads row
    // 0 and only full cover reaches row 1.
    const RampCase cases[] = {
        {{2006, 1, 1, 0, 0, 0.0f}, 0.0f, 0, 0},
        {{2006, 1, 1, 12, 0, 0.0f}, 0.99f, 2, 0},
        {{2006, 1, 1, 18, 0, 0.0f}, 1.0f, 3, 1},
        {{2006, 1, 1, 23, 59, 59.996f}, 0.5f, 3, 0}, // a hair before midnight: still the last column
    };
    for (const RampCase& c : cases)
    {
        SetClock(clock, c.at);
        SCOPED_TRACE(clock.DayFraction());
        weather.cloudCover = c.cloudCover;
        weather.LightOutdoors(clock.DayFraction());
        EXPECT_FLOAT_EQ(weather.GetLightColor().x, float(200 + c.column) / 255.0f);
        EXPECT_FLOAT_EQ(weather.GetLightColor().y, float(100 + c.row) / 255.0f);
        EXPECT_FLOAT_EQ(weather.GetLightColor().z, 7.0f / 255.0f);
        EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 9.0f / 255.0f);
        EXPECT_FLOAT_EQ(weather.GetFogColor()[0], float(200 + c.column) / 255.0f);
        EXPECT_FLOAT_EQ(weather.GetFogColor()[3], 1.0f);
        // The clear colour is packed as alpha, red, green, blue and takes its blue from the
        // ambient ramp. At 12:00, column 2 and row 0 give 0xFFCA6409, from 202, 100 and 9.
        EXPECT_EQ(weather.GetClearColor(),
                  0xFF000000u | std::uint32_t(200 + c.column) << 16 | std::uint32_t(100 + c.row) << 8 | 9u);
    }
    EXPECT_EQ(zr::ColorRamp().Sample(1.0f, 0.0f).red, 255); // unloaded: white

    weather.pixelShaders = false; // without pixel shaders the light stays white
    weather.LightOutdoors(0.5f);
    EXPECT_FLOAT_EQ(weather.GetLightColor().x, 1.0f);
    EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 9.0f / 255.0f);
}

TEST_F(OutdoorWeatherTest, TheIglooFireFlickersInStepsThatFollowItsStrength)
{
    const StandInGame tutorial(0); // the fire keeps its strength
    struct FlickerCase
    {
        bool fireplace;
        float intensity;
        float longest;
        float highest;
    };
    // A missing fireplace must behave like one with a dead fire. A full fire shortens the longest
    // step from 95 to 65 and raises the deepest shadow from 0.3 to 0.4.
    const FlickerCase cases[] = {
        {false, 0.0f, 95.0f, 0.3f}, {true, 0.0f, 95.0f, 0.3f}, {true, 1.0f, 65.0f, 0.4f}};
    for (const FlickerCase& c : cases)
    {
        SCOPED_TRACE(c.intensity);
        const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        const ObjectHandle igloo = MakeIgloo(village, c.intensity);
        if (!c.fireplace)
            Part<IglooDescription>(igloo, kDataIglooDescription).fireplace = nullptr;
        MakeViewer(igloo);
        auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
        EXPECT_FLOAT_EQ(weather.FlickerDirection(0.0f).z, -0.5f);
        int steps = 0;
        float shortest = 1000.0f, longest = 0.0f;
        for (int i = 0; i < 2000; ++i)
        {
            // The timer is read before the update, because a relight in the update sets it anew
            // and would hide that it had run out.
            const float timer = weather.lightTimer;
            weather.Update(1.5f);
            EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 0.5f);
            EXPECT_FLOAT_EQ(weather.GetLightColor().x, 0.6f + 0.4f * c.intensity);
            EXPECT_EQ(weather.GetClearColor(), 0xFF000000u);
            EXPECT_GE(weather.GetShadowAmount(), 0.3f);
            EXPECT_LE(weather.GetShadowAmount(), c.highest + 1e-6f);
            // The update relights only when this step uses up what was left on the timer. In all
            // other rounds flickerPeriod is still the earlier value and must not be counted again.
            if (timer - 1.5f > 0.0f)
                continue;
            ++steps;
            shortest = std::fmin(shortest, weather.flickerPeriod);
            longest = std::fmax(longest, weather.flickerPeriod);
        }
        // The longest period, 95, takes 64 updates of 1.5, so 2000 updates hold at least 31 steps
        // even if every one were that long.
        EXPECT_GT(steps, 30);
        EXPECT_GE(shortest, 35.0f);
        EXPECT_LE(longest, c.longest);
        // The periods must also reach close to both ends of their range: with a full fire the
        // longest lies between 60 and 65 and the shortest between 35 and 40.
        EXPECT_GT(longest, c.longest - 5.0f);
        EXPECT_LT(shortest, 40.0f);
        // MakeViewer enters the villager in three places, and all three are cleared here so that
        // the next round does not begin with a viewer standing in the old village's igloo.
        objects_->SetViewVondri({});
        objects_->SetHumanVondri({});
        objects_->SetVillager(0, {});
    }
}

TEST_F(OutdoorWeatherTest, LeavingOrEnteringAnIglooRelightsOnThatStep)
{
    const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
    const ObjectHandle igloo = MakeIgloo(village, 0.5f);
    const ObjectHandle viewer = MakeViewer(igloo);
    auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
    for (int i = 0; i < 5; ++i)
        weather.Update(1.0f);
    // Much time is still left on the timer, so the relight after the move can only come from the
    // change of place and not from the timer running out.
    EXPECT_GT(weather.lightTimer, 10.0f); // an indoor flicker step is at least 35 s

    MoveTo(viewer, igloo, village);
    weather.Update(1.0f);
    EXPECT_FLOAT_EQ(weather.lightTimer, OutdoorWeather::kRelightPeriod);
    EXPECT_NEAR(weather.GetShadowAmount(), 0.2f, 1e-3f); // the noon sun
    EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 1.0f);
    // The second step outdoors only counts down, which shows that the change of place causes a
    // single relight and not one at every step.
    weather.Update(1.0f);
    EXPECT_FLOAT_EQ(weather.lightTimer, OutdoorWeather::kRelightPeriod - 1.0f);

    MoveTo(viewer, village, igloo);
    weather.Update(1.0f);
    EXPECT_GE(weather.lightTimer, 35.0f);
    EXPECT_FLOAT_EQ(weather.GetAmbientLightColor().z, 0.5f);
    EXPECT_FLOAT_EQ(weather.GetFogStart(), 30.0f);
}

TEST_F(OutdoorWeatherTest, SnowFallsWithTheWindAroundTheViewedVillager)
{
    struct SnowCase
    {
        const char* what;
        float windSpeed;
        bool viewer;
        bool particles;
        float sunHeight; // lightDirection.y
        std::uint32_t flakes;
        float accumulator;
    };
    // The flakes are wind speed × seconds × 2.7, so a wind of 10 gives 27 in one second. The high
    // sun multiplies that by five, to 135. These products are whole, so nothing is carried over in
    // the accumulator.
    const SnowCase cases[] = {
        {"a wind of 10 for a second", 10.0f, true, true, 0.5f, 27, 0.0f},
        {"bright sun shows more", 10.0f, true, true, 1.0f, 135, 0.0f},
        {"no wind", 0.0f, true, true, 0.5f, 0, 0.0f},
        {"no viewed villager", 10.0f, false, true, 0.5f, 0, 0.0f},
        {"particles off", 10.0f, true, false, 0.5f, 0, 0.0f},
    };
    for (const SnowCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        const ObjectHandle viewer = c.viewer ? MakeViewer(village) : ObjectHandle();
        // The last case leaves particles switched off; the fixture's HeldParticles switches them
        // on again when the next test is set up.
        zr::ParticleMgr::Instance()->SetParticlesEnabled(c.particles);
        auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
        weather.windSpeed = c.windSpeed;
        weather.lightColor = {1.0f, 1.0f, 1.0f};
        weather.lightDirection = {0.0f, c.sunHeight, 0.0f};
        ASSERT_TRUE(weather.snowfallSystem);
        weather.SnowBurst(1.0f);
        EXPECT_EQ(weather.snowfallSystem->GetParticleCount(), int(c.flakes));
        EXPECT_NEAR(weather.snowAccumulator, c.accumulator, 1e-5f);
        EXPECT_TRUE(std::isfinite(weather.snowAccumulator));
        objects_->SetViewVondri({});
        objects_->SetHumanVondri({});
        objects_->SetVillager(0, {});
    }
}

TEST_F(OutdoorWeatherTest, SnowFallsOnlyWhileItIsSeen)
{
    const ObjectHandle village = MakeVillage("Windy", {2006, 1, 1, 0, 0, 0.0f});
    MakeViewer(village);
    auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
    // The first hour of a windy day.
    Time& clock = *village->GetDataAs<Time>(kDataTime);
    // Moves the clock on hour by hour until the wind reaches 5. Stopping at day 28 means the
    // hand-made carry never has to deal with the end of a month. The zero steps recompute the
    // weather but bring no snow, since nothing has been drawn yet.
    for (weather.Update(0.0f); weather.windSpeed < 5.0f && clock.day < 28; weather.Update(0.0f))
        clock.hour == 23 ? (clock.hour = 0, ++clock.day) : ++clock.hour;
    ASSERT_GE(weather.windSpeed, 5.0f);
    const zr::ParticleSystem& snow = *weather.snowfallSystem;
    EXPECT_EQ(snow.GetParticleCount(), 0);

    // Drawing is what marks the snow as seen, so it has to come before the Update that is to make
    // flakes.
    weather.Draw(0.0f, {}, {});
    weather.Update(0.0f); // coming into view: 1.4 s of snow at once
    const int burst = snow.GetParticleCount();
    // The wind is at least 5, so the burst holds at least 1.4 × 5 × 2.7 = 18.9 flakes, cut to 18.
    // It comes although the step itself is zero.
    EXPECT_GE(burst, int(1.4f * 5.0f * 2.7f));
    StepParticles();
    weather.Draw(0.0f, {}, {});
    weather.Update(192.0f); // then one visual second a step
    EXPECT_GT(snow.GetParticleCount(), burst);
    StepParticles();
    // There has been no Draw since the last particle step, so this Update finds the snow out of
    // view.
    weather.Update(192.0f); // unseen: its flakes go and none come
    EXPECT_EQ(snow.GetParticleCount(), 0);
}

TEST_F(OutdoorWeatherTest, FlakesBlowFromUpwindInTheShadeOfTheLightAndFadeOut)
{
    struct FlakeCase
    {
        const char* what;
        float light;          // every channel of the light colour
        float windSpeed;      // speeds below 5 blow at 5
        float direction;      // radians
        std::uint32_t colour; // low byte of trunc(channel × 100 + 128) in each channel
        plat::Vec3 velocity;  // 0.6 × max(wind, 5) along the wind
    };
    // The colours follow from the light: 1.0 gives 228, or 0xE4, and 0.5 gives 178, or 0xB2. A
    // light of 1.5 gives 278, or 0x116, of which only the low byte 0x16 is kept. The breeze of 2
    // is raised to 5 and so blows at 0.6 × 5 = 3.
    const FlakeCase cases[] = {
        {"white noon light, east wind", 1.0f, 10.0f, 0.0f, 0xFFE4E4E4u, {6.0f, 0.0f, 0.0f}},
        {"dim light, a breeze to the north", 0.5f, 2.0f, 1.5707964f, 0xFFB2B2B2u, {0.0f, 0.0f, 3.0f}},
        {"a light past full wraps in its byte", 1.5f, 15.0f, 3.1415927f, 0xFF161616u, {-9.0f, 0.0f, 0.0f}},
    };
    for (const FlakeCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        const ObjectHandle viewer = MakeViewer(village, {20.0f, 30.0f, 1.0f});
        auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
        weather.windSpeed = c.windSpeed;
        weather.windDirection = c.direction;
        weather.lightColor = {c.light, c.light, c.light};
        weather.lightDirection = {0.0f, 0.5f, 0.0f}; // no sunlight boost
        weather.SnowBurst(4.0f);
        const zr::ParticleSystem& snow = *weather.snowfallSystem;
        ASSERT_GT(snow.GetParticleCount(), 0);
        // The system sits 0.8 above the viewer, in render space (x, height, ground y).
        EXPECT_FLOAT_EQ(snow.position.x, 20.0f);
        EXPECT_FLOAT_EQ(snow.position.y, 1.8f);
        EXPECT_FLOAT_EQ(snow.position.z, 30.0f);
        // Flakes start two seconds of flight upwind and 0.75 above the system, so that they drift
        // past the viewer. For the east wind that is x = 20 - 12 = 8 at height 2.55, with up to 15
        // of scatter along each ground axis.
        const plat::Vec3 upwind{20.0f - 2.0f * c.velocity.x, 1.8f + 0.75f, 30.0f - 2.0f * c.velocity.z};
        for (const zr::Particle* p = snow.particles; p != nullptr; p = p->next)
        {
            ASSERT_EQ(p->GetClass(), zr::ParticleClass::AxialBillboardImage);
            const auto& flake = static_cast<const zr::AxialBillboardImageParticle&>(*p);
            EXPECT_LE(std::fabs(flake.position.x - upwind.x), 15.0f);
            EXPECT_FLOAT_EQ(flake.position.y, upwind.y);
            EXPECT_LE(std::fabs(flake.position.z - upwind.z), 15.0f);
            EXPECT_NEAR(flake.velocity.x, c.velocity.x, 1e-5f);
            EXPECT_FLOAT_EQ(flake.velocity.y, 0.0f);
            EXPECT_NEAR(flake.velocity.z, c.velocity.z, 1e-5f);
            EXPECT_NEAR(plat::Length(flake.axis), 1.0f, 1e-5f);
            // The axis has unit length, so its product with the velocity can equal the full speed
            // only if it points exactly along the wind.
            EXPECT_NEAR(plat::Dot(flake.axis, c.velocity), plat::Length(c.velocity), 1e-4f);
            EXPECT_EQ(flake.colour, c.colour);
            EXPECT_EQ(flake.texture, (zr::TextureRect{0.25f, 0.25f, 0.5f, 0.5f}));
            ASSERT_EQ(flake.parameters.size(), 5u);
            EXPECT_FLOAT_EQ(flake.parameters[0], 2.5f);
            EXPECT_FLOAT_EQ(flake.parameters[1], 2.5f);
            EXPECT_GE(flake.parameters[2], 1.4f);
            EXPECT_LT(flake.parameters[2], 4.4f);
            EXPECT_GE(flake.parameters[3], 6.0f);
            EXPECT_LT(flake.parameters[3], 12.0f);
            EXPECT_GE(flake.parameters[4], 0.07f);
            EXPECT_LT(flake.parameters[4], 0.13f);
        }
    }

    // Seen, the flakes drift with the wind, fade in and out over five visual seconds and go.
    const ObjectHandle village = objects_->GetVillage();
    // This is still the village of the last case, so its flakes move at -9 along x.
    auto& weather = Part<OutdoorWeather>(village, kDataOutdoorWeather);
    zr::ParticleSystem& snow = *weather.snowfallSystem;
    weather.windSpeed = 0.0f; // no more flakes come
    const zr::Particle* first = snow.particles;
    const plat::Vec3 from = first->position;
    // Setting the bit by hand stands in for a Draw. The particle step takes the mark in, so it has
    // to be set again before every step.
    snow.stateBits |= zr::kStateDrawn;
    StepParticles();
    // One step lasts a thirtieth of a second, so the flake moves by -9 / 30 = -0.3. The flakes
    // keep the velocity they were made with, although the wind has been set to 0.
    EXPECT_NEAR(first->position.x - from.x, -9.0f / 30.0f, 1e-4f);
    EXPECT_GT(static_cast<const zr::ImageParticle*>(first)->width, 0.0f);
    const auto seenFor = [&snow](int steps)
    {
        for (int step = 0; step < steps; ++step)
        {
            snow.stateBits |= zr::kStateDrawn;
            StepParticles();
        }
    };
    // With the single step above this makes 121 steps, about 4.03 seconds, which is short of the
    // five a flake lives. The 60 steps that follow bring it to 6.03, past the end for all of them.
    // The pointer first must not be read after that, as its particle is gone.
    seenFor(30 * 4);
    EXPECT_GT(snow.GetParticleCount(), 0);
    seenFor(30 * 2);
    EXPECT_EQ(snow.GetParticleCount(), 0);
}

TEST_F(OutdoorWeatherTest, AnIglooIsWarmedByItsFireAboveTheAirOutside)
{
    // Keeps the fire from changing during the step below, so the warmth can be compared with the
    // strength given in the table.
    const StandInGame tutorial(0);
    struct WarmthCase
    {
        bool fireplace;
        float intensity;
        float warmth;
    };
    // The warmth is 15 for the igloo itself plus 10 times the fire's strength: 0.5 gives 20 and
    // 1.0 gives 25. Without a fireplace the 15 remain.
    for (const WarmthCase& c :
         {WarmthCase{true, 0.5f, 20.0f}, WarmthCase{true, 1.0f, 25.0f}, WarmthCase{false, 0.0f, 15.0f}})
    {
        const ObjectHandle village = MakeVillage("ab", {2006, 1, 1, 12, 0, 0.0f});
        const ObjectHandle igloo = MakeIgloo(village, c.intensity);
        if (!c.fireplace)
            Part<IglooDescription>(igloo, kDataIglooDescription).fireplace = nullptr;
        objects_->SetVillageTimeScale(1.0f);
        // The step goes through the manager so that the village's weather and the igloo's indoor
        // weather are both brought up to date before the two temperatures are compared.
        objects_->Update(1.0f);
        const float air = Part<OutdoorWeather>(village, kDataOutdoorWeather).GetAirTemperature();
        EXPECT_FLOAT_EQ(Part<IndoorWeatherLink>(igloo, kDataIndoorWeather).GetTemperature(), air + c.warmth);
    }
}

} // namespace
} // namespace worldtest
