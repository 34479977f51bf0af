// The actions of the interact menu started by the player with the mouse, offscreen: a new game
// with the tutorial skipped, where the player's villager sits and stands, uses what its igloo
// holds at the fire, goes out to gather, drops what it gathered, brings fish and snow home to the
// shelf and goes to bed; another where it makes every gesture towards a neighbour and gossips;
// and one game with all of that, a night between. Each lit button does what its action says (its
// initiation line in the log, and the item, need or posture it changes); grey buttons show their
// reason in the tool tip. The camera's wheel zoom, middle-button turn and the hover glow are seen
// in the pictures; they and some of the menus are kept where the test runs as
// InteractActions-<name>.png (scripts/gallery-actions runs it in docs/gallery/actions/).
#include "GameRun.h"
#include "Player.h"
#include "Support/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using e2e::Answer;
using e2e::GameRun;
using e2e::Number;
using e2e::Player;

constexpr const char* kPlayerName = "Aska";

const char* const kScript = "Game_SetNewVillageName Glimmersby\n"
                            "Game_SetNewVillagerName Aska\n"
                            "Game_SetState NewGame\n"
                            "Game_FinishTutorial\n"
                            "Dbg_SetActionLogging 1\n";

test::Picture Shot(GameRun& run, Player& player, const std::string& name)
{
    const std::string file = "InteractActions-" + name + ".png";
    if (!player.Screenshot(file))
        return {};
    test::Picture picture = test::DecodePicture((run.Folder() / file).string());
    test::WritePng(file, picture);
    return picture;
}

class ActionGame
{
public:
    explicit ActionGame(GameRun& run) : run_(run), player_(run) { player_.SetLabel("InteractActions"); }

    Player& player() { return player_; }

    // Clicks the action on the target and waits for its initiation line; the check then sees
    // the state the action left.
    bool Do(const std::string& selector, const std::string& action,
            const std::function<bool(const Answer&)>& done = nullptr, const std::string& what = "")
    {
        const std::size_t before = run_.LogEntries().size();
        if (!player_.OpenMenuOf(selector, Walks(selector)))
            return false;
        if (shots_.count(action) != 0)
            Shot(run_, player_, shots_.at(action));
        if (!player_.ClickWidget(action) ||
            !player_.WaitForState("the menu to close after " + action,
                                  [](const Answer& state) { return state.at("menu") == "0"; }))
            return false;
        std::string line = std::string(1, '"');
        line.append(actor_).append("\" initiated \"").append(action).append(1, '"');
        if (!player_.WaitForState(
                "the initiation of " + action,
                [&](const Answer&)
                {
                    const std::vector<std::string> log = run_.LogEntries();
                    return std::any_of(log.begin() + static_cast<long>(std::min(before, log.size())),
                                       log.end(),
                                       [&](const std::string& entry) { return entry.rfind(line, 0) == 0; });
                }))
            return false;
        started_.insert(action);
        if (done != nullptr && !player_.WaitForState(what.empty() ? action + " to be done" : what, done))
            return false;
        if (scenes_.count(action) != 0 && player_.WaitSteps(12))
            Shot(run_, player_, scenes_.at(action));
        return true;
    }

    bool Walk(const std::string& selector) { return player_.WalkToward(selector); }

    // Hovers over the grey button until its tool tip shows, and compares the tip's text.
    bool GreyWithReason(const std::string& selector, const std::string& action, const std::string& reason)
    {
        if (!player_.OpenMenuOf(selector, Walks(selector)))
            return false;
        Answer button;
        if (!player_.Ask("Test_WidgetPos " + action, &button) || button["found"] != "1")
            return player_.Fail("no button " + action);
        if (button["state"] != "0")
            return player_.Fail(action + " is lit");
        player_.Move(static_cast<float>(Number(button, "x")), static_cast<float>(Number(button, "y")));
        Answer tip;
        const bool shown =
            player_.WaitForState("the tool tip of " + action, [&](const Answer&)
                                 { return player_.Ask("Test_ToolTip", &tip) && tip["shown"] == "1"; });
        if (!shown)
            return false;
        if (tip["text"] != reason)
            return player_.Fail("the tool tip of " + action + " says \"" + tip["text"] + "\", not \"" +
                                reason + "\"");
        return Close();
    }

    bool Close() { return player_.CloseMenu(); }

    const std::set<std::string>& Started() const { return started_; }
    // Whose initiation lines the actions look for: the villager the player controls.
    void SetActor(const std::string& name) { actor_ = name; }

    // Villagers walk on while the player comes up to them.
    static bool Walks(const std::string& selector)
    {
        return selector.rfind("villager:", 0) == 0 || selector == "neighbour";
    }

private:
    GameRun& run_;
    Player player_;
    std::set<std::string> started_;
    std::string actor_ = kPlayerName;
    // The menus kept as pictures, by the action clicked in them.
    const std::map<std::string, std::string> shots_ = {
        {"Sit", "menu-self"},           {"Eat", "menu-self-food"},       {"Burn Wood", "menu-fireplace"},
        {"Gather Wood", "menu-forest"}, {"Give Item", "menu-neighbour"}, {"Sleep On", "menu-bed"},
        {"Gossip", "menu-gossip"}};
    // The actions under way kept as pictures, a moment after they began.
    const std::map<std::string, std::string> scenes_ = {
        {"Blow Kiss", "blow-kiss"}, {"Hug", "hug"}, {"Gossip", "gossip"}};
};

const auto Hands = [](const char* held) { return [=](const Answer& s) { return s.at("hands") == held; }; };
// Back from a gathering visit with the item, doing nothing.
const auto Back = [](const char* held)
{ return [=](const Answer& s) { return s.at("hands") == held && s.at("perform") == "23"; }; };

// Each pixel's channel difference between the two inside the rectangle (screen units), folded
// into one figure; -1 where the pictures do not compare or the rectangle holds no pixel.
template <typename Fold>
double OverRectangle(const test::Picture& a, const test::Picture& b, float x0, float y0, float x1, float y1,
                     Fold fold)
{
    if (!a.ok || !b.ok || a.argb.size() != b.argb.size())
        return -1.0;
    double sum = 0.0;
    std::size_t counted = 0;
    for (std::size_t i = 0; i < a.argb.size(); ++i)
    {
        const float x = static_cast<float>(i % a.width) / static_cast<float>(a.width);
        const float y = static_cast<float>(i / a.width) / static_cast<float>(a.height);
        if (x < x0 || x >= x1 || y < y0 || y >= y1)
            continue;
        ++counted;
        sum += fold(test::ChannelDifference(a.argb[i], b.argb[i]));
    }
    return counted == 0 ? -1.0 : sum / static_cast<double>(counted);
}

// The share of the pixels in the rectangle that differ between the two.
double ChangedIn(const test::Picture& a, const test::Picture& b, float x0, float y0, float x1, float y1)
{
    return OverRectangle(a, b, x0, y0, x1, y1, [](auto difference) { return difference > 16 ? 1.0 : 0.0; });
}

// The mean difference of the channels in the rectangle: a glow that pales a white igloo on white
// snow moves many pixels a little.
double MeanDifferenceIn(const test::Picture& a, const test::Picture& b, float x0, float y0, float x1,
                        float y1)
{
    return OverRectangle(a, b, x0, y0, x1, y1,
                         [](auto difference) { return static_cast<double>(difference); });
}

// The same over the view, right of the heads-up panel.
double Changed(const test::Picture& a, const test::Picture& b)
{
    return ChangedIn(a, b, 0.2f, 0.0f, 1.0f, 1.0f);
}

// A villager met outdoors, by its slot, as the game reports it.
struct Neighbour
{
    std::string selector; // "villager:<slot>"
    std::string name;
    double x = 0.0, y = 0.0;
};

// The first villager outdoors, awake, idle and not yet taken that the check
// accepts, held where it stands; the village lives on meanwhile, so a villager that set off
// between the look and the hold is let go again.
bool HoldOneOutdoors(Player& player, const std::set<std::string>& taken,
                     const std::function<bool(const Answer&)>& accept, Neighbour* found)
{
    return player.WaitForState(
        "a villager outdoors to hold",
        [&](const Answer& me)
        {
            for (int slot = 0; slot < 8; ++slot)
            {
                const std::string selector = "villager:" + std::to_string(slot);
                Answer state, where;
                const auto ready = [&]
                {
                    return player.Ask("Test_State " + selector, &state) && state["game"] == "1" &&
                           state["place"] == "outdoors" && state["state"] != "2" && state["perform"] == "23";
                };
                if (taken.count(selector) != 0 || !ready() || state["slot"] == me.at("slot") ||
                    !accept(state))
                    continue;
                player.Send("console Test_Hold " + selector + " 1");
                if (!ready() || !player.Ask("Test_ScreenPos " + selector, &where) || where["found"] != "1")
                {
                    player.Send("console Test_Hold " + selector + " 0");
                    continue;
                }
                *found = {selector, where["name"], Number(state, "x"), Number(state, "y")};
                return true;
            }
            return false;
        });
}

// Whether the player's villager has come to a stop: a point aimed at on the screen while it
// walks lands where the camera following it has since moved on from.
bool StandStill(Player& player)
{
    return player.WaitForState("the player's villager to stand still",
                               [&](const Answer& s)
                               {
                                   Answer later;
                                   return s.at("perform") == "23" && player.WaitSteps(10) &&
                                          player.Ask("Test_State", &later) && later["x"] == s.at("x") &&
                                          later["y"] == s.at("y");
                               });
}

// Walks the player's villager by a left click onto bare ground just beside the other one, close
// enough to touch: an approach of its own would aim at the other's middle and could end against
// whoever stands there. A step that falls short (a passer-by in the way) is taken again.
bool StepBeside(Player& player, const std::string& selector)
{
    Answer them, me;
    for (int attempt = 0;; ++attempt)
    {
        if (!StandStill(player) || !player.Ask("Test_ScreenPos " + selector, &them) ||
            !player.Ask("Test_ScreenPos player", &me))
            return false;
        if (Number(them, "distance", 9.0) < 2.0)
            return true;
        if (attempt == 4)
            return player.Fail("the steps beside the " + selector + " fell short: " + them["distance"] +
                               " apart");
        const double x = Number(them, "x"), y = Number(them, "y");
        // Screen units to the world's, from how far apart the two are on both.
        const double apart = std::hypot(x - Number(me, "x"), y - Number(me, "y"));
        const double offset = apart > 1e-3 ? 0.6 * apart / std::max(Number(them, "distance"), 0.1) : 0.02;
        // The nearest bare ground first: the other's own box takes the clicks close around it.
        const auto bare = [&](double* px, double* py)
        {
            for (const double scale : {1.5, 2.5})
                for (const auto& [dx, dy] :
                     {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.7, 0.7}, {-0.7, 0.7}})
                {
                    Answer pick;
                    *px = x + dx * scale * offset, *py = y + dy * scale * offset;
                    if (player.Ask("Test_Pick " + std::to_string(*px) + " " + std::to_string(*py), &pick) &&
                        pick["name"] == "-" && pick["widget"] == "-")
                        return true;
                }
            return false;
        };
        double px = 0.0, py = 0.0;
        if (!bare(&px, &py))
            return player.Fail("no bare ground beside the " + selector + ": " + them["x"] + "," + them["y"]);
        player.Click(static_cast<float>(px), static_cast<float>(py));
        // The walk has begun once the click is through.
        if (!player.WaitSteps(10))
            return false;
    }
}

// The neighbour's feelings for the villager the player controls, once the game has them.
double Likes(Player& player, const Neighbour& neighbour)
{
    Answer state;
    return player.Ask("Test_State " + neighbour.selector, &state) ? Number(state, "likes") : -1.0;
}

// A gesture pleases a neighbour whose opinion of the actor lies on the rising side of the
// gesture's bell, from `low` to `peak`; a rude one displeases at any opinion.
struct Gesture
{
    const char* action;
    double low, peak;
    bool rude;
};

// Sets the neighbour's opinion of the actor where the gesture pleases it (or, for a rude one,
// anywhere), starts the gesture by the mouse and sees the neighbour's feelings rise (or fall).
void Make(ActionGame& game, const Neighbour& neighbour, const std::string& actor, const Gesture& gesture)
{
    Player& player = game.player();
    // Of the other gender, the opinion is the mean of the looks, which the neighbour sees for
    // itself, and the feelings, which are set.
    Answer them;
    ASSERT_TRUE(player.Ask("Test_State " + neighbour.selector, &them)) << player.Why();
    const double looks = Number(them, "looks");
    double feelings = 0.5;
    if (!gesture.rude)
    {
        const double opinion =
            std::min(gesture.low + 0.6 * (gesture.peak - gesture.low), (looks + 1.0) / 2.0 - 0.002);
        ASSERT_GT(opinion, gesture.low + 0.001)
            << gesture.action << ": with looks of " << looks << " no feelings please the neighbour";
        feelings = std::max(0.0, 2.0 * opinion - looks);
    }
    player.Send("console Obj_SetAttraction " + neighbour.name + " " + actor + " " + std::to_string(looks) +
                " " + std::to_string(feelings));
    const double before = Likes(player, neighbour);
    ASSERT_NEAR(before, feelings, 1e-3) << gesture.action;
    const int change = gesture.rude ? -1 : 1;
    ASSERT_TRUE(game.Walk(neighbour.selector)) << gesture.action << ": " << player.Why();
    ASSERT_TRUE(game.Do(
        neighbour.selector, gesture.action,
        [&](const Answer&) { return (Likes(player, neighbour) - before) * change > 1e-3; },
        std::string("the neighbour's feelings to ") + (gesture.rude ? "fall" : "rise")))
        << "looks " << looks << ", feelings " << feelings << ": " << player.Why();
}

// The snow from the shelf melted at the fire; on the way, the bed is refused to full hands.
void MeltSnow(ActionGame& game)
{
    Player& player = game.player();
    ASSERT_TRUE(game.Do("shelf:Snow", "Pick Up", Hands("Snow"))) << player.Why();
    ASSERT_TRUE(game.GreyWithReason("bed", "Sleep On", "You can't sleep while carrying an item."))
        << player.Why();
    ASSERT_TRUE(game.Do("fireplace", "Melt Snow", Hands("Water"))) << player.Why();
}

void DrinkWater(ActionGame& game)
{
    Player& player = game.player();
    Answer state;
    ASSERT_TRUE(player.Ask("Test_State", &state)) << player.Why();
    const double water = Number(state, "water");
    ASSERT_TRUE(game.Do(
        "player", "Drink",
        [&](const Answer& s) { return s.at("hands") == "-" && Number(s, "water") < water; },
        "the water drunk"))
        << player.Why();
}

// At home in a new game: sitting and standing, then what the shelf holds, used at the fire, and
// out of the door. Without the drink the water goes out in the hands, a gift for a neighbour.
void AtHome(ActionGame& game, bool drink)
{
    Player& player = game.player();
    ASSERT_TRUE(game.GreyWithReason("player", "Stand", "You are not sitting.")) << player.Why();
    ASSERT_TRUE(game.Do(
        "player", "Sit", [](const Answer& s) { return s.at("state") == "1"; }, "sitting"))
        << player.Why();
    ASSERT_TRUE(game.Do(
        "player", "Stand", [](const Answer& s) { return s.at("state") == "0"; }, "standing"))
        << player.Why();
    ASSERT_TRUE(game.Do("shelf:Wood", "Pick Up", Hands("Wood"))) << player.Why();
    ASSERT_TRUE(game.Do("fireplace", "Burn Wood", Hands("-"))) << player.Why();
    ASSERT_TRUE(game.Do("shelf:Fish", "Pick Up", Hands("Fish"))) << player.Why();
    ASSERT_TRUE(game.Do("fireplace", "Cook Fish", Hands("Food"))) << player.Why();
    Answer state;
    ASSERT_TRUE(player.Ask("Test_State", &state)) << player.Why();
    const double food = Number(state, "food");
    ASSERT_TRUE(game.Do(
        "player", "Eat", [&](const Answer& s) { return s.at("hands") == "-" && Number(s, "food") < food; },
        "the food eaten"))
        << player.Why();
    ASSERT_NO_FATAL_FAILURE(MeltSnow(game));
    if (drink)
    {
        ASSERT_NO_FATAL_FAILURE(DrinkWater(game));
    }
    ASSERT_TRUE(game.Do(
        "exit", "Exit", [](const Answer& s) { return s.at("place") == "outdoors"; }, "outdoors"))
        << player.Why();
}

// Outdoors, the camera: the wheel, the middle button, the glow under the pointer.
void LookAround(GameRun& run, Player& player)
{
    ASSERT_TRUE(player.WaitSteps(30)) << player.Why();
    player.Move(0.3f, 0.1f);
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    const test::Picture high = Shot(run, player, "outdoors-high");
    player.Send("0:wheel:10");
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    const test::Picture low = Shot(run, player, "outdoors-low");
    ASSERT_TRUE(player.WaitSteps(10)) << player.Why();
    // What the falling snow and the hour change by themselves, against which the zoom and the turn are
    // measured.
    const test::Picture still = Shot(run, player, "outdoors-still");
    player.Send("0:move:0.5:0.1,2:middle:10,4:move:0.6:0.1,7:move:0.7:0.1");
    ASSERT_TRUE(player.WaitSteps(16)) << player.Why();
    const test::Picture turned = Shot(run, player, "outdoors-turned");
    const double itself = Changed(low, still);
    EXPECT_GT(Changed(high, low), 3.0 * itself + 0.01) << "the wheel did not zoom";
    EXPECT_GT(Changed(low, turned), 3.0 * itself + 0.01) << "the middle button did not turn the view";
    // Back to the high view as it was, for the walks.
    player.Send("0:wheel:-10,0:move:0.5:0.1,2:middle:10,4:move:0.4:0.1,7:move:0.3:0.1");
    ASSERT_TRUE(player.WaitSteps(16)) << player.Why();
    Answer home;
    ASSERT_TRUE(player.Ask("Test_ScreenPos home", &home)) << player.Why();
    ASSERT_EQ(home["hit"], "1") << "the igloo just left is out of reach: " << player.Why();
    player.Move(0.3f, 0.1f);
    ASSERT_TRUE(player.WaitSteps(6)) << player.Why();
    const test::Picture plain = Shot(run, player, "igloo");
    player.Move(static_cast<float>(Number(home, "hx")), static_cast<float>(Number(home, "hy")));
    ASSERT_TRUE(player.WaitSteps(6)) << player.Why();
    const test::Picture glowing = Shot(run, player, "igloo-glow");
    // The igloo under the pointer changes far more than the view around it.
    const float x = static_cast<float>(Number(home, "hx")), y = static_cast<float>(Number(home, "hy"));
    const double glow = MeanDifferenceIn(plain, glowing, x - 0.05f, y - 0.05f, x + 0.05f, y + 0.05f);
    const double around = MeanDifferenceIn(plain, glowing, 0.2f, 0.0f, 1.0f, 1.0f);
    EXPECT_GT(glow, 3.0 * around + 1.0) << "no glow under the pointer: " << glow << " against " << around;
}

// From outdoors: wood gathered and dropped a few steps from the trees, then fish and snow
// gathered and brought home to the shelf, one trip each; it ends at home.
// A few steps towards the camera, out of the way of what stands behind the villager.
void StepBack(Player& player)
{
    Answer me;
    ASSERT_TRUE(player.Ask("Test_ScreenPos player", &me)) << player.Why();
    player.Click(static_cast<float>(Number(me, "x")), static_cast<float>(Number(me, "y") + 0.25));
    ASSERT_TRUE(player.WaitSteps(90)) << player.Why();
}

void GatherAndStore(ActionGame& game)
{
    Player& player = game.player();
    ASSERT_TRUE(game.Walk("forest")) << player.Why();
    ASSERT_TRUE(game.Do("forest", "Gather Wood", Back("Wood"))) << player.Why();
    // Nothing can be dropped into the trees.
    ASSERT_NO_FATAL_FAILURE(StepBack(player));
    ASSERT_TRUE(game.Do("player", "Drop", Hands("-"))) << player.Why();
    for (const auto& [place, gather, item] :
         {std::tuple{"hut", "Gather Fish", "Fish"}, {"mine", "Gather Snow", "Snow"}})
    {
        ASSERT_TRUE(game.Walk(place)) << player.Why();
        ASSERT_TRUE(game.Do(place, gather, Back(item))) << player.Why();
        ASSERT_TRUE(game.Walk("home")) << player.Why();
        ASSERT_TRUE(game.Do(
            "home", "Enter", [](const Answer& s) { return s.at("place") == "home"; }, "at home"))
            << player.Why();
        ASSERT_TRUE(game.Do("shelf", "Insert Item", Hands("-"))) << player.Why();
        if (std::string(item) == "Fish")
        {
            ASSERT_TRUE(game.Do("exit", "Exit", [](const Answer& s) { return s.at("place") == "outdoors"; }))
                << player.Why();
        }
    }
}

void GoToBed(ActionGame& game)
{
    ASSERT_TRUE(game.Do(
        "bed", "Sleep On", [](const Answer& s) { return s.at("state") == "2"; }, "asleep"))
        << game.player().Why();
}

// The player's villager wears the best suit: its looks are its condition squared and the suit's
// bonus, and the kisses want an opinion of it that a plain suit reaches only while the villager is
// at its best; on a busy machine the day runs on between the clicks and the condition falls.
std::string SuitedScript()
{
    return std::string(kScript) + "Dbg_SetRewardLogging 1\n"
                                  "Obj_GiveReward Aska Suit 4\n";
}

// One game on the offscreen back ends, with the tutorial skipped and, where asked, the player's
// villager in the best suit.
class ActionRun
{
public:
    explicit ActionRun(bool suited)
        : run(suited ? SuitedScript() : std::string(kScript)), game(run), suited_(suited)
    {
        run.UseOffscreenBackEnds();
    }

    // Starts the run and waits for its new game, and for the suit where the script gave it.
    void Start()
    {
        Player& player = game.player();
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(player.WaitForState("the new game", [](const Answer& s) { return s.at("game") == "1"; }))
            << player.Why();
        if (!suited_)
            return;
        ASSERT_TRUE(player.WaitForState(
            "the best suit on",
            [&](const Answer&)
            {
                const std::vector<std::string> log = run.LogEntries();
                return std::any_of(log.begin(), log.end(),
                                   [](const std::string& entry) {
                                       return entry.find("Aska receved a level 4 suit.") != std::string::npos;
                                   });
            }))
            << player.Why();
    }

    void Quit()
    {
        game.player().Send("console App_Quit");
        EXPECT_TRUE(run.Wait()) << run.LastSeen();
    }

    GameRun run;
    ActionGame game;

private:
    bool suited_;
};

// The gestures towards a neighbour held outdoors, and Gossip, from outdoors with the gift in the
// hands. Gossip needs news of two others: the player's villager is held beside the neighbour
// while the player takes a second villager over, who insults the neighbour before its eyes; then
// the player comes back and tells a third, who saw nothing. The rude gestures fall to the second
// villager because the player's own has spent its strength on the rest by then (one that runs
// out collapses where it stands); it shoves the player's villager, which may then sleep where it
// fell until it is rested. The villagers held are let go at the end.
void TowardsNeighbours(ActionGame& game)
{
    Player& player = game.player();
    Answer me;
    ASSERT_TRUE(player.Ask("Test_State", &me)) << player.Why();
    const std::string self = "villager:" + me["slot"];
    const std::string male = me["male"];
    // The neighbour is of the other gender, so that every gesture is offered, with its hands
    // free for the gift and the strength to take an insult and a shove awake; the second
    // villager has the strength to give them; the listener stands well away from them.
    const auto strong = [](const Answer& s, double body, double mind)
    { return Number(s, "body") > body && Number(s, "mind") > mind; };
    std::set<std::string> taken;
    Neighbour neighbour, shover, listener;
    ASSERT_TRUE(HoldOneOutdoors(
        player, taken,
        [&](const Answer& s) { return s.at("male") != male && s.at("hands") == "-" && strong(s, 0.7, 0.8); },
        &neighbour))
        << player.Why();
    taken.insert(neighbour.selector);
    ASSERT_TRUE(HoldOneOutdoors(
        player, taken, [&](const Answer& s) { return strong(s, 0.5, 0.5); }, &shover))
        << player.Why();
    taken.insert(shover.selector);
    ASSERT_TRUE(HoldOneOutdoors(
        player, taken,
        [&](const Answer& s)
        { return std::hypot(Number(s, "x") - neighbour.x, Number(s, "y") - neighbour.y) > 8.0; },
        &listener))
        << player.Why();

    ASSERT_TRUE(game.Walk(neighbour.selector)) << player.Why();
    // A player who has seen nothing pass between two others has nothing to tell, and the
    // button says so (one who happened to see something may tell it).
    ASSERT_TRUE(player.OpenMenuOf(neighbour.selector, true)) << player.Why();
    Answer gossip;
    ASSERT_TRUE(player.Ask("Test_WidgetPos Gossip", &gossip)) << player.Why();
    ASSERT_TRUE(player.CloseMenu()) << player.Why();
    if (gossip["state"] == "0")
    {
        ASSERT_TRUE(
            game.GreyWithReason(neighbour.selector, "Gossip", "You don't have anything to tell that person."))
            << player.Why();
    }

    // The gift first, then the most demanding while the meal still shows.
    for (const Gesture& gesture : {Gesture{"Give Item", 0.4, 0.65, false},
                                   {"Vondri Kiss", 0.9, 0.95, false},
                                   {"Kiss", 0.8, 0.875, false},
                                   {"Blow Kiss", 0.7, 0.775, false},
                                   {"Hug", 0.6, 0.675, false},
                                   {"Flirt", 0.5, 0.575, false},
                                   {"Wave", 0.25, 0.55, false},
                                   {"Compliment", 0.4, 0.6, false}})
    {
        ASSERT_NO_FATAL_FAILURE(Make(game, neighbour, kPlayerName, gesture));
        if (std::string(gesture.action) == "Give Item")
        {
            Answer them;
            ASSERT_TRUE(player.Ask("Test_State " + neighbour.selector, &them)) << player.Why();
            EXPECT_EQ(them["hands"], "Water");
            ASSERT_TRUE(player.WaitForState("empty hands", Hands("-"))) << player.Why();
        }
    }

    // The player's villager stays beside the neighbour while the player, as the other, steps up
    // beside it, insults the neighbour before its eyes and then shoves it.
    Answer seen;
    ASSERT_TRUE(player.Ask("Test_State " + self, &seen)) << player.Why();
    const double news = Number(seen, "news");
    player.Send("console Test_Hold " + self + " 1");
    player.Send("console Obj_SetHumanVondri " + shover.name);
    player.Send("console Obj_SetViewVondri " + shover.name);
    game.SetActor(shover.name);
    const Neighbour own{self, kPlayerName};
    // The camera moves over to the other villager first.
    ASSERT_TRUE(player.WaitSteps(60)) << player.Why();
    ASSERT_TRUE(game.Walk(self)) << player.Why();
    ASSERT_TRUE(StepBeside(player, self)) << player.Why();
    ASSERT_NO_FATAL_FAILURE(Make(game, neighbour, shover.name, {"Insult", 0.0, 0.0, true}));
    ASSERT_TRUE(player.WaitForState(
        "the insult to be seen", [&](const Answer&)
        { return player.Ask("Test_State " + self, &seen) && Number(seen, "news") > news; }))
        << player.Why();
    ASSERT_NO_FATAL_FAILURE(Make(game, own, shover.name, {"Shove", 0.0, 0.0, true}));
    player.Send("console Obj_SetHumanVondri " + std::string(kPlayerName));
    player.Send("console Obj_SetViewVondri " + std::string(kPlayerName));
    player.Send("console Test_Hold " + self + " 0");
    game.SetActor(kPlayerName);
    // Spent to nothing, the player's villager collapses once idle and sleeps where it fell until it
    // is rested; the gossip waits for it on its feet with strength left.
    ASSERT_TRUE(player.WaitForState("the player's villager up and idle with strength left after the shove",
                                    [](const Answer& s)
                                    {
                                        return s.at("state") == "0" && s.at("perform") == "23" &&
                                               std::min(Number(s, "body"), Number(s, "mind")) > 0.02;
                                    }))
        << player.Why();

    // Told, the listener carries the news too. A villager passing by may have told it the same
    // news meanwhile: then it hears it again from the player without holding it twice.
    Answer heard;
    ASSERT_TRUE(player.Ask("Test_State " + listener.selector, &heard)) << player.Why();
    const double known = Number(heard, "heard");
    ASSERT_TRUE(game.Walk(listener.selector)) << player.Why();
    ASSERT_TRUE(game.Do(
        listener.selector, "Gossip",
        [&](const Answer&)
        { return player.Ask("Test_State " + listener.selector, &heard) && Number(heard, "heard") > known; },
        "the listener to hear the news from the player"))
        << player.Why();
    for (const Neighbour* held : {&neighbour, &shover, &listener})
        player.Send("console Test_Hold " + held->selector + " 0");
}

TEST(InteractActionsRun, EachActionOnThingsAndSelfIsStartedByTheMouseAndDoesWhatItSays)
{
    ActionRun a(false);
    ASSERT_NO_FATAL_FAILURE(a.Start());
    ASSERT_NO_FATAL_FAILURE(AtHome(a.game, true));
    ASSERT_NO_FATAL_FAILURE(LookAround(a.run, a.game.player()));
    ASSERT_NO_FATAL_FAILURE(GatherAndStore(a.game));
    ASSERT_NO_FATAL_FAILURE(GoToBed(a.game));
    a.Quit();
}

TEST(InteractActionsRun, EveryGestureTowardsANeighbourAndGossipAreStartedByTheMouse)
{
    ActionRun a(true);
    ASSERT_NO_FATAL_FAILURE(a.Start());
    // Fed at home first, the player's villager looks its best.
    ASSERT_NO_FATAL_FAILURE(AtHome(a.game, false));
    ASSERT_NO_FATAL_FAILURE(TowardsNeighbours(a.game));
    a.Quit();
}

// Every action of the interact menu in one game. The order follows the villager's strength: each
// action spends body and mind energy (1.0 each when rested; standing costs 0.0125 and 0.00625 an
// hour more, walking more), and one spent to nothing collapses. The gestures cost the body 0.825
// and the mind 0.8, so they come first, fed and fresh, with the water as the gift: about 0.14 and
// 0.15 are left, and the shove (0.6 of the shover's strength and 0.01) mostly takes the rest. The
// gathering trips cost 0.1 each and their walks as much again, which a villager that has just
// slept off a collapse could pay, but one that was not shoved down could not. So home after the
// gossip, to bed, and the night passes (a sleep in bed ends at six in the morning once rested);
// rested, the villager gathers, brings the snow home and melts it for the drink the gift went
// without.
// Off in CI for its length (the other two runs start each of its actions); scripts/gallery-actions
// runs it with --gtest_also_run_disabled_tests.
TEST(InteractActionsRun, DISABLED_EveryActionOfTheInteractMenuIsStartedByTheMouseInOneGame)
{
    ActionRun a(true);
    ActionGame& game = a.game;
    Player& player = game.player();
    ASSERT_NO_FATAL_FAILURE(a.Start());
    ASSERT_NO_FATAL_FAILURE(AtHome(game, false));
    ASSERT_NO_FATAL_FAILURE(LookAround(a.run, player));
    ASSERT_NO_FATAL_FAILURE(TowardsNeighbours(game));

    ASSERT_TRUE(game.Walk("home")) << player.Why();
    ASSERT_TRUE(game.Do(
        "home", "Enter", [](const Answer& s) { return s.at("place") == "home"; }, "at home"))
        << player.Why();
    ASSERT_NO_FATAL_FAILURE(GoToBed(game));
    // Up again in the morning: a sleep in bed ends once rested and the next six o'clock has come.
    Answer morning;
    ASSERT_TRUE(player.WaitForState(
        "the player's villager to get up", [](const Answer& s) { return s.at("state") == "0"; }, &morning))
        << player.Why();
    EXPECT_GT(Number(morning, "body"), 0.95) << "up unrested: " << player.Why();
    EXPECT_GT(Number(morning, "mind"), 0.95) << "up unrested: " << player.Why();
    ASSERT_TRUE(game.Do(
        "exit", "Exit", [](const Answer& s) { return s.at("place") == "outdoors"; }, "outdoors"))
        << player.Why();
    ASSERT_NO_FATAL_FAILURE(GatherAndStore(game));
    // Just back at the shelf with the snow, the villager stands in front of it.
    ASSERT_NO_FATAL_FAILURE(StepBack(player));
    ASSERT_NO_FATAL_FAILURE(MeltSnow(game));
    ASSERT_NO_FATAL_FAILURE(DrinkWater(game));

    for (const char* action :
         {"Sit",       "Stand",     "Drop",        "Pick Up",     "Eat",         "Drink",      "Insert Item",
          "Enter",     "Exit",      "Gather Wood", "Gather Fish", "Gather Snow", "Sleep On",   "Burn Wood",
          "Cook Fish", "Melt Snow", "Shove",       "Insult",      "Gossip",      "Compliment", "Wave",
          "Give Item", "Flirt",     "Hug",         "Blow Kiss",   "Kiss",        "Vondri Kiss"})
        EXPECT_EQ(game.Started().count(action), 1u) << action << " was never started";
    a.Quit();
}

} // namespace
