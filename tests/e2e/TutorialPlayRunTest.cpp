// The tutorial played as a player plays it, offscreen, with the mouse and keys only: the intro's
// key, the first save slot, the new-character screen (typed names, a gender, the slider), then
// each of the 25 steps the way its panel asks, every click aimed where the game says the object
// or button is on the screen. A step that cannot be done from the screen fails the run with the
// step's number and a screenshot. Then the pause menu, "Main Menu" (which saves) and "Quit"; a
// second start loads the slot, and the game is where it was left.
// At each step's start the player looks at the screen as it is: the panel's words stand out from
// the panel behind them and lie inside it, and the object the step asks to click, when the click
// comes, shows outside the panel. With GLIMRA_TUTORIAL_SHOTS naming a folder, each step's picture
// is kept there (scripts/gallery-tutorial renews docs/gallery/tutorial/ that way).
#include "GameRun.h"
#include "Player.h"
#include "Support/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace
{

using e2e::Answer;
using e2e::GameRun;
using e2e::Number;
using e2e::Player;

constexpr int kEscape = 0x01;
constexpr int kSpace = 0x39;
constexpr unsigned kWidth = 800, kHeight = 600;

// A widget's box, in fractions of the screen.
struct Box
{
    double left = 0.0, top = 0.0, right = 0.0, bottom = 0.0;

    bool Holds(double x, double y) const { return x >= left && x < right && y >= top && y < bottom; }
};

bool BoxOf(Player& player, const std::string& widget, Box* box)
{
    Answer found;
    if (!player.Ask("Test_WidgetPos " + widget, &found))
        return false;
    if (found["found"] != "1")
        return player.Fail("no " + widget + " on the screen");
    const double x = Number(found, "x"), y = Number(found, "y"), w = Number(found, "w"),
                 h = Number(found, "h");
    *box = {x - w / 2.0, y - h / 2.0, x + w / 2.0, y + h / 2.0};
    return true;
}

// The screen now, kept in GLIMRA_TUTORIAL_SHOTS too when that names a folder.
test::Picture Look(Player& player, GameRun& run, const std::string& name)
{
    if (!player.Screenshot(name))
    {
        ADD_FAILURE() << "no screenshot " << name << ": " << run.LastSeen();
        return {};
    }
    if (const char* keep = std::getenv("GLIMRA_TUTORIAL_SHOTS"))
    {
        std::error_code error;
        std::filesystem::create_directories(keep, error);
        std::filesystem::copy_file(run.Folder() / name, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing, error);
        EXPECT_FALSE(error) << "cannot keep " << name << " in " << keep << ": " << error.message();
    }
    test::Picture frame = test::DecodePicture((run.Folder() / name).string());
    EXPECT_TRUE(frame.ok && frame.width == kWidth && frame.height == kHeight)
        << name << " is no " << kWidth << " x " << kHeight << " picture";
    return frame;
}

std::string PictureName(int step)
{
    char name[32];
    std::snprintf(name, sizeof name, "tutorial-%02d.png", step);
    return name;
}

// The step's picture as the player sees it, its panel's words read off it.
void LookAtTheStep(Player& player, GameRun& run, int n, Box* panel)
{
    const std::string name = PictureName(n);
    Box words;
    ASSERT_TRUE(BoxOf(player, "TutorialMenu", panel) && BoxOf(player, "TutorialText", &words))
        << player.Why();
    // The pointer waits in the panel's corner, clear of the words.
    player.Move(static_cast<float>(panel->right - 0.01), static_cast<float>(panel->bottom - 0.015));
    ASSERT_TRUE(player.WaitSteps(3)) << player.Why();
    const test::Picture frame = Look(player, run, name);
    ASSERT_TRUE(frame.ok && frame.width == kWidth && frame.height == kHeight);
    const auto px = [](double f, unsigned size) { return static_cast<int>(f * size); };
    const test::TextMeasure m =
        test::MeasureText(frame, px(words.left, kWidth), px(words.top, kHeight), px(words.right, kWidth),
                          px(words.bottom, kHeight), 0xFFFFFFFFu);
    ASSERT_TRUE(m.seen) << "no words in " << name;
    EXPECT_LT(m.letters, 0.6) << "a box of the words' colour in " << name;
    EXPECT_GE(m.contrast, test::kLeastContrast) << "white over " << std::hex << m.worst << " in " << name;
    // Inside the panel's border, and not cut off at the foot of their box.
    EXPECT_GE(m.x0, px(panel->left, kWidth) + 4) << name;
    EXPECT_LE(m.x1, px(panel->right, kWidth) - 4) << name;
    EXPECT_GE(m.y0, px(panel->top, kHeight) + 4) << name;
    EXPECT_LE(m.y1, px(panel->bottom, kHeight) - 4) << name;
    EXPECT_LT(m.y1, px(words.bottom, kHeight) - 1) << "the last line is cut off in " << name;
}

// The object a step asks to click shows on the screen where a right click reaches it (a villager
// walking in may take a while), and the point aimed at lies clear of the step's panel.
bool InSight(Player& player, const std::string& selector, const Box& panel)
{
    Answer where;
    if (!player.WaitForState(
            "the " + selector + " to show where a right click reaches it", [&](const Answer&)
            { return player.Ask("Test_ScreenPos " + selector, &where) && where["hit"] == "1"; }))
        return false;
    if (panel.Holds(Number(where, "hx"), Number(where, "hy")))
        return player.Fail("the " + selector + " is aimed at under the tutorial's panel, at " + where["hx"] +
                           " " + where["hy"]);
    return true;
}

bool Outdoors(Player& player, const Box& panel, const std::string& selector, const std::string& action)
{
    return player.WalkToward(selector) && InSight(player, selector, panel) && player.Choose(selector, action);
}

// The camera play the snow mine's panel suggests: the wheel zooms in, the middle button turns.
bool PlayWithTheCamera(Player& player)
{
    player.Send("0:wheel:3");
    player.Send("0:move:0.6:0.5,2:middle:12,4:move:0.7:0.5,8:move:0.8:0.5");
    Answer state;
    return player.Ask("Test_State", &state);
}

struct Step
{
    const char* what;
    std::function<bool(Player&, const Box& panel)> play;
};

std::vector<Step> Steps()
{
    const auto choose = [](const char* selector, const char* action)
    {
        return [=](Player& p, const Box& panel)
        { return InSight(p, selector, panel) && p.Choose(selector, action); };
    };
    const auto outdoors = [](const char* selector, const char* action)
    { return [=](Player& p, const Box& panel) { return Outdoors(p, panel, selector, action); }; };
    return {
        {"pick up the wood", choose("shelf:Wood", "Pick Up")},
        {"burn the wood", choose("fireplace", "Burn Wood")},
        {"pick up the fish", choose("shelf:Fish", "Pick Up")},
        {"cook the fish", choose("fireplace", "Cook Fish")},
        {"eat the food", choose("player", "Eat")},
        {"pick up the snow", choose("shelf:Snow", "Pick Up")},
        {"melt the snow", choose("fireplace", "Melt Snow")},
        {"drink the water", choose("player", "Drink")},
        {"leave the igloo", choose("exit", "Exit")},
        {"gather wood", outdoors("forest", "Gather Wood")},
        {"go home", outdoors("home", "Enter")},
        {"shelve the wood", choose("shelf", "Insert Item")},
        {"leave the igloo", choose("exit", "Exit")},
        {"gather fish", outdoors("hut", "Gather Fish")},
        {"go home", outdoors("home", "Enter")},
        {"shelve the fish", choose("shelf", "Insert Item")},
        {"leave the igloo", choose("exit", "Exit")},
        {"gather snow", [](Player& p, const Box& panel)
         { return PlayWithTheCamera(p) && Outdoors(p, panel, "mine", "Gather Snow"); }},
        {"go home", outdoors("home", "Enter")},
        {"shelve the snow", choose("shelf", "Insert Item")},
        {"wave to the neighbour", choose("neighbour", "Wave")},
        {"hug the neighbour", choose("neighbour", "Hug")},
        {"kiss the neighbour", choose("neighbour", "Vondri Kiss")},
        {"sleep", choose("bed", "Sleep On")},
        {"wake and go out",
         [](Player& p, const Box& panel)
         {
             return p.WaitForState("the villager to wake",
                                   [](const Answer& s) { return s.at("state") != "2"; }) &&
                    InSight(p, "exit", panel) && p.Choose("exit", "Exit");
         }},
    };
}

// The tutorial's step, as the game reports it.
int StepOf(const Answer& state)
{
    return static_cast<int>(Number(state, "step"));
}

// The intro waits for a key; it takes one once its words are up.
bool PassTheIntro(Player& player)
{
    if (!player.WaitForState("the intro",
                             [&](const Answer&)
                             {
                                 Answer intro;
                                 return player.Ask("Test_WidgetPos IntroPress", &intro) &&
                                        intro["found"] == "1";
                             }))
        return false;
    player.Press(kSpace);
    return true;
}

// Plays the step the way its panel asks, and waits for the tutorial to go past it.
void PlayStep(Player& player, int n, const Box& panel, Answer* state)
{
    const Step step = Steps().at(static_cast<std::size_t>(n));
    ASSERT_TRUE(step.play(player, panel)) << "step " << n << " (" << step.what << "): " << player.Why();
    ASSERT_TRUE(player.WaitForState(
        "tutorial step " + std::to_string(n + 1), [n](const Answer& s) { return StepOf(s) > n; }, state))
        << "step " << n << " (" << step.what << "): " << player.Why();
}

bool Near(const Answer& a, const Answer& b, const char* field, double tolerance)
{
    return std::fabs(Number(a, field) - Number(b, field)) <= tolerance;
}

// Offscreen at 800 x 600, where the steps' pictures are measured.
void StartOffscreen(GameRun& run, Player& player, const std::string& label)
{
    run.UseOffscreenBackEnds();
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    player.SetLabel(label);
    ASSERT_TRUE(run.Start()) << run.LastSeen();
}

// The pause menu, its "Main Menu" (which saves) and the main menu's "Quit"; the state is the
// one the pause menu froze.
void LeaveByTheMainMenu(GameRun& run, Player& player, Answer* left)
{
    player.Press(kEscape);
    ASSERT_TRUE(player.WaitForState(
        "the pause menu", [](const Answer& s) { return s.at("pauses") != "0"; }, left))
        << player.Why();
    ASSERT_TRUE(player.ClickWidget("Main Menu")) << player.Why();
    // The pause menu has a "Quit" of its own, where the main menu has none.
    ASSERT_TRUE(player.WaitUntilGone("Main Menu")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Quit")) << player.Why();
    ASSERT_TRUE(run.Wait()) << run.LastSeen();
    ASSERT_EQ(run.ExitCode(), 0);
    ASSERT_TRUE(run.ReadFile("Saves/VQSave00.sav").has_value());
}

// A new start, the intro, the first slot and "Play".
void LoadTheFirstSlot(GameRun& run, Player& player, Answer* loaded)
{
    player.Restart();
    ASSERT_TRUE(run.Start()) << run.LastSeen();
    ASSERT_TRUE(PassTheIntro(player)) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Slot0")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Play")) << player.Why();
    ASSERT_TRUE(player.WaitForState(
        "the loaded game", [](const Answer& s) { return s.at("game") == "1"; }, loaded))
        << player.Why();
}

TEST(TutorialPlayRun, ThePlayerGoesThroughEveryStepByMouseAndKeysAndTheLoadGoesOnWhereItLeft)
{
    GameRun run("");
    Player player(run);
    ASSERT_NO_FATAL_FAILURE(StartOffscreen(run, player, "TutorialPlayRun"));

    // The intro waits for a key; the first slot is empty, so it leads to a new villager.
    ASSERT_TRUE(PassTheIntro(player)) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Slot0")) << player.Why();
    ASSERT_TRUE(player.TypeInto("VillageField", "Frostvik")) << player.Why();
    ASSERT_TRUE(player.TypeInto("VillagerField", "Tova Lind")) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Female")) << player.Why();
    ASSERT_TRUE(player.WaitSteps(6)) << player.Why();
    Answer slider;
    ASSERT_TRUE(player.Ask("Test_WidgetPos AttributeSlider", &slider)) << player.Why();
    // A quarter of the way along, towards "Body".
    const float sliderLeft = static_cast<float>(Number(slider, "x") - Number(slider, "w") / 2.0);
    player.Click(sliderLeft + static_cast<float>(Number(slider, "w")) * 0.25f,
                 static_cast<float>(Number(slider, "y")));
    ASSERT_TRUE(player.WaitSteps(8)) << player.Why();
    ASSERT_TRUE(player.ClickWidget("Start")) << player.Why();
    Answer state;
    ASSERT_TRUE(player.WaitForState(
        "the new game", [](const Answer& s) { return s.at("game") == "1"; }, &state))
        << player.Why();
    const std::vector<std::string> log = run.LogEntries();
    const auto logged = [&](const std::string& text)
    { return std::find(log.begin(), log.end(), text) != log.end(); };
    EXPECT_TRUE(logged("Setting Village Name to Frostvik"));
    EXPECT_TRUE(logged("Setting Villager Name to Tova Lind"));
    EXPECT_TRUE(logged("New Human Villager will be Female"));
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const std::string& entry)
                            { return entry.rfind("Setting Villager Attributes to 0.7", 0) == 0; }));

    for (int n = 0; n < static_cast<int>(Steps().size()); ++n)
    {
        ASSERT_EQ(StepOf(state), n) << "the tutorial is not where the player is";
        Box panel;
        ASSERT_NO_FATAL_FAILURE(LookAtTheStep(player, run, n, &panel)) << "step " << n;
        ASSERT_NO_FATAL_FAILURE(PlayStep(player, n, panel, &state));
    }
    ASSERT_EQ(StepOf(state), 25);
    ASSERT_EQ(state["place"], "outdoors");
    // Done: the village, with no panel left over it.
    ASSERT_TRUE(player.WaitUntilGone("TutorialMenu")) << player.Why();
    EXPECT_TRUE(Look(player, run, PictureName(25)).ok);

    // Once the villager stands outside its door, the pause menu; paused, the game stands still,
    // so what the save holds is what the player saw last.
    Answer before = state;
    ASSERT_TRUE(player.WaitForState("the villager to stand still",
                                    [&](const Answer& now)
                                    {
                                        const bool still =
                                            Near(now, before, "x", 0.001) && Near(now, before, "y", 0.001);
                                        before = now;
                                        return still && player.WaitSteps(10);
                                    }))
        << player.Why();
    Answer left, loaded;
    ASSERT_NO_FATAL_FAILURE(LeaveByTheMainMenu(run, player, &left));
    ASSERT_NO_FATAL_FAILURE(LoadTheFirstSlot(run, player, &loaded));
    EXPECT_EQ(loaded["step"], left["step"]);
    EXPECT_EQ(loaded["place"], left["place"]);
    EXPECT_TRUE(Near(loaded, left, "x", 0.05) && Near(loaded, left, "y", 0.05))
        << "left at " << left["x"] << " " << left["y"] << ", loaded at " << loaded["x"] << " " << loaded["y"];
    EXPECT_EQ(loaded["hands"], left["hands"]);
    EXPECT_EQ(loaded["shelf"], left["shelf"]);
    for (const char* need : {"body", "mind", "food", "water", "shelter"})
        EXPECT_TRUE(Near(loaded, left, need, 0.02)) << need << ": " << left[need] << " then " << loaded[need];
    EXPECT_EQ(loaded["date"], left["date"]);
    EXPECT_EQ(loaded["time"].substr(0, 2), left["time"].substr(0, 2));
    player.Send("console App_Quit");
    EXPECT_TRUE(run.Wait()) << run.LastSeen();
}

} // namespace

namespace
{

// A new game's first step: its panel lies over the foot of the igloo's view, where the exit mat
// is. A right click through the panel still reaches the mat, but the player cannot see it there,
// so the game tells the player no place to aim at; the wood on the shelf above shows.
TEST(TutorialPlayRun, AnObjectUnderTheStepsPanelIsNoPlaceToAimAt)
{
    GameRun run("Game_SetNewVillageName Glimmersby\nGame_SetState NewGame\n");
    run.UseOffscreenBackEnds();
    run.WriteFile("Config/Default.ini", "[Display]\nScreen Width=800\nScreen Height=600\n");
    Player player(run);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(player.WaitForState("the new game", [](const Answer& s) { return s.at("game") == "1"; }))
        << player.Why();
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    Box panel;
    ASSERT_TRUE(BoxOf(player, "TutorialMenu", &panel)) << player.Why();
    Answer exit, wood, through;
    ASSERT_TRUE(player.Ask("Test_ScreenPos exit", &exit) && player.Ask("Test_ScreenPos shelf:Wood", &wood))
        << player.Why();
    ASSERT_EQ(exit["found"], "1") << player.Why();
    EXPECT_EQ(exit["hit"], "0") << "the mat under the panel is aimed at, at " << exit["hx"] << " "
                                << exit["hy"];
    ASSERT_TRUE(player.Ask("Test_Pick " + exit["x"] + " " + exit["y"], &through)) << player.Why();
    EXPECT_EQ(through["name"], "Exit") << "the mat lies elsewhere than under the panel";
    EXPECT_TRUE(panel.Holds(Number(exit, "x"), Number(exit, "y")));
    EXPECT_EQ(wood["hit"], "1");
    EXPECT_FALSE(panel.Holds(Number(wood, "hx"), Number(wood, "hy")));
    player.Send("console App_Quit");
    EXPECT_TRUE(run.Wait()) << run.LastSeen();
}

// Left half way: three steps done, the pause menu's "Main Menu" (which saves) and "Quit". The
// load comes back at the fourth step with its panel up, and the tutorial goes on from there.
TEST(TutorialPlayRun, ATutorialLeftHalfWayGoesOnAfterTheLoad)
{
    GameRun run("Game_SetNewVillageName Glimmersby\nGame_SetNewVillagerName Aska\nGame_SetState NewGame\n");
    Player player(run);
    ASSERT_NO_FATAL_FAILURE(StartOffscreen(run, player, "TutorialPlayRun-halfway"));
    Answer state;
    ASSERT_TRUE(player.WaitForState(
        "the new game", [](const Answer& s) { return s.at("game") == "1"; }, &state))
        << player.Why();
    const auto play = [&](int n)
    {
        Box panel;
        ASSERT_TRUE(BoxOf(player, "TutorialMenu", &panel)) << "step " << n << ": " << player.Why();
        ASSERT_NO_FATAL_FAILURE(PlayStep(player, n, panel, &state));
    };
    ASSERT_EQ(StepOf(state), 0);
    for (int n = 0; n < 3; ++n)
        ASSERT_NO_FATAL_FAILURE(play(n));
    Answer left;
    ASSERT_NO_FATAL_FAILURE(LeaveByTheMainMenu(run, player, &left));
    // The second start is the player's own, with no new game made for it.
    run.WriteFile("AutoRunScript.txt", "");
    ASSERT_NO_FATAL_FAILURE(LoadTheFirstSlot(run, player, &state));
    EXPECT_EQ(StepOf(state), 3);
    EXPECT_EQ(state["hands"], "Fish");
    EXPECT_EQ(state["pauses"], "0");
    for (int n = 3; n < 5; ++n)
        ASSERT_NO_FATAL_FAILURE(play(n));
    player.Send("console App_Quit");
    EXPECT_TRUE(run.Wait()) << run.LastSeen();
}

} // namespace
