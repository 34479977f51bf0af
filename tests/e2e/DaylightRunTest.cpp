// The light a player sees through a day, offscreen: a new game's igloo by its fire, then the
// villager led out by the mouse (as in the interact-menu run) and the village clock run fast
// through a day, a picture at each chosen hour. In every picture the igloos, the villager and
// the fir stand out from the snow around them, and the snow is not burnt out to white, neither
// outdoors under the midday sun nor on the igloo's floor by the fire. The pictures are kept
// beside the test as DaylightRun-<name>.png.
#include "GameRun.h"
#include "Support/Picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using e2e::GameRun;

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

struct Box
{
    unsigned left, top, right, bottom;
};

struct BoxStats
{
    double luminance = 0.0; // mean of red, green and blue added up
    double white = 0.0;     // share of pixels clipped to pure white
};

BoxStats Measure(const test::Picture& p, const Box& b)
{
    BoxStats s;
    double count = 0.0;
    for (unsigned y = b.top; y < b.bottom; ++y)
        for (unsigned x = b.left; x < b.right; ++x)
        {
            const std::uint32_t c = p.At(x, y);
            s.luminance += test::Luma(c);
            s.white += (c & 0xFFFFFF) == 0xFFFFFF ? 1.0 : 0.0;
            count += 1.0;
        }
    s.luminance /= count;
    s.white /= count;
    return s;
}

// Outside, from the low view after the wheel's five notches, the camera on the villager at the
// door of its igloo: each object's box and snow of the same light beside it.
struct Subject
{
    const char* what;
    Box inside;
    Box ground;
};
const Subject kSubjects[] = {
    {"the villager", {465, 285, 495, 330}, {420, 345, 540, 420}},
    {"its igloo", {400, 135, 565, 215}, {575, 140, 640, 260}},
    {"the next igloo", {660, 35, 770, 95}, {600, 110, 800, 170}},
    {"the fir", {165, 0, 210, 100}, {220, 0, 300, 120}},
};
// Open snow: the view below the villager.
const Box kSnow{170, 360, 800, 600};
// The igloo's floor between the bed, the villager and the fire, seen before the first click.
const Box kFloor{340, 320, 640, 420};

// The clock runs an hour a second from 10:30, when the villager stands outside.
struct Hour
{
    const char* name;
    const char* wait; // seconds of steps since the picture before
};
// (Later the villager goes about its day and leaves the camera's boxes.)
const Hour kHours[] = {{"1030", "0"}, {"1215", "1.75"}, {"1430", "2.25"},
                       {"1730", "3"}, {"2200", "4.5"},  {"0600", "8"}};

std::string Script()
{
    std::string script = "Game_SetNewVillageName Glimmersby\n"
                         "Game_SetState NewGame\n"
                         "Game_FinishTutorial\n"
                         "Wait 0.5\n"
                         "Gfx_SaveScreenShot Floor.png\n"
                         "Wait 9.5\n"
                         "Obj_SetTimeScale 3600\n";
    for (const Hour& h : kHours)
        script += std::string("Wait ") + h.wait + "\nGfx_SaveScreenShot " + h.name + ".png\n";
    return script + "Wait 0.2\nApp_Quit\n";
}

// An offscreen run at 800 x 600 whose villager goes out: the exit mat's right click, its "Exit"
// button, the wheel outside (see the interact-menu run).
void GoOutdoors(GameRun& run)
{
    run.UseOffscreenBackEnds();
    run.SetEnv("GLIMRA_TEST_MOUSE", "30:move:0.6:0.915,35:right,40:move:0.7125:0.943,45:left,240:wheel:5");
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
}

TEST(DaylightRun, ObjectsStandOutFromTheSnowAtEveryHourAndNoLightBurnsItWhite)
{
    GameRun run(Script());
    GoOutdoors(run);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);

    const auto load = [&](const std::string& name)
    {
        test::Picture p = test::DecodePicture((run.Folder() / (name + ".png")).string());
        if (p.ok)
            test::WritePng("DaylightRun-" + name + ".png", p);
        EXPECT_TRUE(p.ok && p.width == kWidth && p.height == kHeight) << name << " is missing or unreadable";
        return p;
    };

    const test::Picture floor = load("Floor");
    if (floor.ok)
    {
        EXPECT_LE(Measure(floor, kFloor).white, 0.05) << "the fire burns the igloo's floor white";
    }
    for (const Hour& h : kHours)
    {
        SCOPED_TRACE(h.name);
        const test::Picture p = load(h.name);
        if (!p.ok)
            continue;
        EXPECT_LE(Measure(p, kSnow).white, 0.05) << "the snow is burnt white";
        for (const Subject& s : kSubjects)
        {
            const double inside = Measure(p, s.inside).luminance, ground = Measure(p, s.ground).luminance;
            EXPECT_GE(std::fabs(inside - ground), 0.1 * ground)
                << s.what << " does not stand out: " << inside / 3 << " against the snow's " << ground / 3;
        }
    }
}

// At five in the afternoon, the sun low in the west: the igloo's shadow falls on the snow left of
// it, and the fog greys the far snow at the top of the view. Each switch is turned a step before
// its picture (a command in the picture's own step would already count for it).
TEST(DaylightRun, TheIgloosShadowDarkensTheSnowAndTheFogTheDistance)
{
    GameRun run("Game_SetNewVillageName Glimmersby\n"
                "Game_SetState NewGame\n"
                "Game_FinishTutorial\n"
                "Wait 10\n"
                "Obj_SetTimeScale 3600\n"
                "Wait 6.5\n"
                "Obj_SetTimeScale 192\n"
                "Wait 0.5\n"
                "Gfx_SaveScreenShot Shadows.png\n"
                "Wait 0.1\n"
                "Gfx_SetShadows 0\n"
                "Wait 0.1\n"
                "Gfx_SaveScreenShot NoShadows.png\n"
                "Wait 0.1\n"
                "Gfx_SetFog 0\n"
                "Wait 0.1\n"
                "Gfx_SaveScreenShot NoFog.png\n"
                "Wait 0.2\n"
                "App_Quit\n");
    GoOutdoors(run);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0);
    std::vector<test::Picture> shots;
    for (const char* name : {"Shadows", "NoShadows", "NoFog"})
    {
        shots.push_back(test::DecodePicture((run.Folder() / (std::string(name) + ".png")).string()));
        ASSERT_TRUE(shots.back().ok && shots.back().width == kWidth) << name << " is missing or unreadable";
        test::WritePng(std::string("DaylightRun-") + name + ".png", shots.back());
    }
    const Box shade{340, 160, 400, 240}, far{600, 0, 800, 20}, near{420, 345, 540, 420};
    const double shaded = Measure(shots[0], shade).luminance, open = Measure(shots[1], shade).luminance;
    EXPECT_LT(shaded, 0.92 * open) << "the igloo's shadow: " << shaded / 3 << " against " << open / 3
                                   << " with shadows off";
    // The fog thickens with the distance: the far snow changes much more than the near.
    const double farChange = std::fabs(Measure(shots[1], far).luminance - Measure(shots[2], far).luminance);
    const double nearChange =
        std::fabs(Measure(shots[1], near).luminance - Measure(shots[2], near).luminance);
    EXPECT_GT(farChange, 2 * nearChange + 3 * 10.0)
        << "the fog changes the far snow by " << farChange / 3 << ", the near by " << nearChange / 3;
}

} // namespace
