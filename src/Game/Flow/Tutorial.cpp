/*
 * Runs the tutorial from one table, in which each record joins an optional enter action, a
 * completion test, a permission test, a panel rectangle and a text. GameMgr::UpdateTutorial polls
 * the current record's completion test, moves to the next step when it passes, rebuilds the panel
 * and then runs the new step's enter action. TutorialPermits answers from the same table which
 * actions the player may start meanwhile. The tests remember nothing: they look up the player's
 * villager, its home and the inventories afresh at each call. Enter actions write energies, needs,
 * the hour and the neighbour's feeling straight into the live objects.
 */
#include "Game/Flow/Tutorial.h"

#include "Game/Flow/GameMgr.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/Objects/Time.h"
#include "Game/UI/Header.h"
#include "Game/UI/Image.h"
#include "Game/UI/TextDisplay.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriController.h"

namespace VQ
{

namespace
{

using OBJ::Object;
using OBJ::ObjectHandle;

constexpr unsigned kTutorialLayer = 4;
constexpr float kTutorialEdge = 0.0525f;
// The steps' lines are broken by hand for one width: the words are drawn small enough, and the
// border kept thin enough, that every line of the longest step fits whole on a 4:3 screen of any
// size, and the panel's height holds the step of most lines with a little to spare.
constexpr float kTutorialInsetX = 0.025f;
// Taken off both the top and the bottom. A panel 0.2917 of the screen high keeps 0.2317 for its
// words, about 111 lines of a 480-line screen.
constexpr float kTutorialInsetY = 0.03f;
constexpr int kTutorialTextSize = 11;
constexpr std::uint32_t kWordBreak = 16;

// The controller's performs of the three gestures the tutorial waits for.
constexpr int kPerformWave = 15;
constexpr int kPerformHug = 18;
constexpr int kPerformVondriKiss = 20;

// ---- what the steps ask about the player's villager ----

Object* Player()
{
    // There may be no object manager, and the handle may be empty, so callers have to expect null.
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    return objects != nullptr ? objects->GetHumanVondri().Get() : nullptr;
}

OBJ::ControllerLink* MindOf(const Object* villager)
{
    return OBJ::FindComponent<OBJ::ControllerLink>(villager, OBJ::kDataController);
}

// The igloo is the home that the player's controller names, wherever the player stands. Outdoors
// and InsideOwnIgloo depend on this to compare the player's place with it.
Object* OwnIgloo()
{
    const OBJ::ControllerLink* controller = MindOf(Player());
    return controller != nullptr ? controller->GetHome() : nullptr;
}

OBJ::IglooDescription* OwnIglooDescription()
{
    return OBJ::FindComponent<OBJ::IglooDescription>(OwnIgloo(), OBJ::kDataIglooDescription);
}

// Found through the description of the player's own igloo, so a shelf in another igloo never
// matches.
Object* OwnShelf()
{
    const OBJ::IglooDescription* igloo = OwnIglooDescription();
    return igloo != nullptr ? igloo->shelf : nullptr;
}

Object* OwnBed()
{
    const OBJ::IglooDescription* igloo = OwnIglooDescription();
    return igloo != nullptr ? igloo->bed : nullptr;
}

// The kind selects which component is read: Carries asks for the villager's inventory and
// OnOwnShelf for the furniture's, both through the same Inventory type. When no inventory is found
// the answer is false, which UsedUp and Stored then negate for the carried item.
bool Holds(const Object* holder, int kind, int type)
{
    const auto* inventory = OBJ::FindComponent<OBJ::Inventory>(holder, kind);
    return inventory != nullptr && inventory->FindItemOfType(type);
}

bool Carries(int type)
{
    return Holds(Player(), OBJ::kDataVillagerInventory, type);
}

bool OnOwnShelf(int type)
{
    return Holds(OwnShelf(), OBJ::kDataFurnitureInventory, type);
}

bool Outdoors()
{
    const Object* player = Player();
    const Object* igloo = OwnIgloo();
    // Outdoors means sharing the igloo's container, not merely being out of the igloo. A player
    // inside someone else's igloo therefore passes neither this test nor InsideOwnIgloo.
    return player != nullptr && igloo != nullptr && player->container == igloo->container;
}

bool InsideOwnIgloo()
{
    const Object* player = Player();
    const Object* igloo = OwnIgloo();
    return player != nullptr && igloo != nullptr && player->container == igloo;
}

// Compares only with the perform current at the moment of the call. UpdateTutorial polls it, so a
// gesture ends its step while it is being performed, not after it.
bool Performs(int perform)
{
    const OBJ::ControllerLink* controller = MindOf(Player());
    return controller != nullptr && controller->GetCurrentPerform() == perform;
}

OBJ::EnergySystem* Energy()
{
    return OBJ::FindComponent<OBJ::EnergySystem>(Player(), OBJ::kDataEnergySystem);
}

// What a step sets as it starts, each assigned as it stands whatever the villager felt before;
// a field left negative keeps its value.
struct Energies
{
    // The negative defaults let a step name only the fields it changes in its designated
    // initialiser.
    float body = -1.0f, mind = -1.0f, food = -1.0f, water = -1.0f, shelter = -1.0f;
};

// Body and mind are remaining energy, where more is better, while food, water and shelter are
// needs, where more is worse. They live in two different members of the energy system.
void SetEnergies(const Energies& values)
{
    OBJ::EnergySystem* energy = Energy();
    if (energy == nullptr)
        return;
    const auto set = [](float& field, float value)
    {
        // Zero has to pass this test: EnterHourWarm sets the shelter need to 0.0 to clear it,
        // while an unnamed field arrives as -1 and is skipped.
        if (value >= 0.0f)
            field = value;
    };
    set(energy->energy.body, values.body);
    set(energy->energy.mind, values.mind);
    set(energy->needs.food, values.food);
    set(energy->needs.water, values.water);
    set(energy->needs.shelter, values.shelter);
}

// Writes the hour alone. Minutes and date stay as they are, so a clock that had already passed the
// given hour goes back on the same day.
void SetHour(std::uint32_t hour)
{
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    if (village)
        if (auto* clock = village->GetDataAs<OBJ::Time>(OBJ::kDataTime))
            clock->hour = hour;
}

// The neighbour's feeling for the player, written directly: the tutorial does not wait for it
// to grow.
void SetNeighbourAttraction(float value)
{
    // The feeling is stored in the neighbour's controller under the player's index. Swapping the
    // two controllers would change what the player feels instead.
    const ObjectHandle neighbour = FindTutorialNeighbour();
    OBJ::ControllerLink* theirs = MindOf(neighbour.Get());
    const OBJ::ControllerLink* mine = MindOf(Player());
    if (theirs == nullptr || mine == nullptr)
        return;
    // The whole record is read, changed in one field and written back, so that the other parts of
    // the attraction keep their values.
    OBJ::Attraction attraction = theirs->GetAttraction(mine->GetIndex());
    attraction.emotional = value;
    theirs->SetAttraction(mine->GetIndex(), attraction);
}

// Null counts as no match, so callers can pass a container unchecked and may read the target's
// members once this has returned true.
bool IsType(const Object* target, int type)
{
    return target != nullptr && target->GetType() == type;
}

// ---- enter actions ----

void EnterFoodAndWater()
{
    SetEnergies({.food = 0.25f, .water = 0.25f});
}

// Food is a need, so 0.75 makes the villager much hungrier than the 0.25 set two steps earlier,
// and the step then asks the player to eat. Mind drops a little to 0.9, matching the next texts
// about mental effort.
void EnterHungry()
{
    SetEnergies({.mind = 0.9f, .food = 0.75f});
}

void EnterThirsty()
{
    SetEnergies({.mind = 0.8f, .water = 0.75f});
}

void EnterOutdoorsChill()
{
    SetEnergies({.shelter = 0.2f});
}

// The level is a whole percentage so that the table can name it as a template argument:
// EnterBody<90> sets body to 0.9. The three trips for wood, fish and snow end with 90, 80 and 70.
template <int BodyPercent> void EnterBody()
{
    SetEnergies({.body = static_cast<float>(BodyPercent) / 100.0f});
}

// Used as the player comes home from each trip, with hours 13, 17 and 21, so the day advances by
// the steps and not by the time the player took. The shelter need is cleared at the same time.
template <std::uint32_t Hour> void EnterHourWarm()
{
    SetHour(Hour);
    SetEnergies({.shelter = 0.0f});
}

void EnterNeighbourCalled()
{
    const ObjectHandle neighbour = FindTutorialNeighbour();
    // The call needs both a neighbour and a home. The attraction below is set either way, and
    // SetNeighbourAttraction makes its own checks.
    if (Object* igloo = OwnIgloo(); neighbour && igloo != nullptr)
        CallVillagerToIgloo(*neighbour.Get(), *igloo);
    SetNeighbourAttraction(0.7f);
}

// The three steps with the neighbour set its feeling to 0.7, 0.8 and then 1.0, in step with the
// wave, the hug and the kiss, while body and mind run down towards bedtime.
void EnterAcquainted()
{
    SetNeighbourAttraction(0.8f);
    SetEnergies({.body = 0.6f, .mind = 0.7f});
}

void EnterInLove()
{
    SetNeighbourAttraction(1.0f);
    SetEnergies({.body = 0.5f, .mind = 0.6f});
}

void EnterBedtime()
{
    const ObjectHandle neighbour = FindTutorialNeighbour();
    // Sends the neighbour back to its own home, using the same call that brought it over. A
    // neighbour without a controller or a home stays where it is.
    if (const OBJ::ControllerLink* theirs = MindOf(neighbour.Get()))
        if (Object* home = theirs->GetHome())
            CallVillagerToIgloo(*neighbour.Get(), *home);
    // Both energies are brought low, though not to zero, just before the step that asks the player
    // to sleep.
    SetEnergies({.body = 0.15f, .mind = 0.25f});
}

// ---- completion tests ----

template <int Type> bool CarriesType()
{
    return Carries(Type);
}

// Used up: neither carried nor put back on the shelf.
template <int Type> bool UsedUp()
{
    // The shelf is checked too, because otherwise putting the item back would end the step without
    // its having been burnt, eaten or drunk. It also means that a second item of the type on the
    // shelf keeps the step open.
    return !Carries(Type) && !OnOwnShelf(Type);
}

// Put away: no longer carried, and on the shelf.
template <int Type> bool Stored()
{
    // Both halves matter: the shelf may already hold an item of this type while the player still
    // carries the new one.
    return !Carries(Type) && OnOwnShelf(Type);
}

template <int Perform> bool PerformsNow()
{
    return Performs(Perform);
}

// Reads the controller's state rather than its perform, unlike the gesture steps.
bool Asleep()
{
    const OBJ::ControllerLink* controller = MindOf(Player());
    return controller != nullptr && controller->GetStateIndex() == OBJ::kStateSleeping;
}

// ---- permission tests ----

template <int Type> bool PickUpFromShelf(int action, const Object* target)
{
    const Object* shelf = OwnShelf();
    // The target is the item itself and must lie directly on the player's shelf, so the same kind
    // of item found elsewhere is refused. The null test keeps an item without a container from
    // matching a missing shelf.
    return action == OBJ::kActionPickUp && IsType(target, Type) && shelf != nullptr &&
           target->container == shelf;
}

template <int Action, int Carried> bool AtFireCarrying(int action, const Object* target)
{
    // The fireplace is checked by type only, not by whose igloo it stands in. Carrying the right
    // item is part of the permission, so the action is refused with empty hands.
    return action == Action && IsType(target, OBJ::kTypeFirePlace) && Carries(Carried);
}

template <int Action, int Type> bool OwnCarried(int action, const Object* target)
{
    const Object* player = Player();
    // The target here is the carried food or water, not the villager, although the text tells the
    // player to click on themselves. Its container must be the player.
    return action == Action && IsType(target, Type) && player != nullptr && target->container == player;
}

bool ExitAnIgloo(int action, const Object* target)
{
    // The target's container is read only after IsType has ruled out a null target. Any igloo's
    // exit will do, so a player who is inside another igloo can still get out.
    return action == OBJ::kActionExit && IsType(target, OBJ::kTypeExit) &&
           IsType(target->container, OBJ::kTypeIgloo);
}

// Accepts every object of the type, so any forest, fishing hut or snow mine serves the step.
template <int Action, int Type> bool OnType(int action, const Object* target)
{
    return action == Action && IsType(target, Type);
}

bool EnterOwnIgloo(int action, const Object* target)
{
    // OwnIgloo may return null, and two nulls would compare equal, so the target is tested first.
    // OnNeighbour and SleepOnOwnBed need the same test for the same reason.
    return action == OBJ::kActionEnter && target != nullptr && target == OwnIgloo();
}

bool InsertOnOwnShelf(int action, const Object* target)
{
    const Object* igloo = OwnIgloo();
    // The target is the shelf, not the item being put down, and it must stand directly in the
    // player's igloo.
    return action == OBJ::kActionInsertItem && IsType(target, OBJ::kTypeItemShelf) && igloo != nullptr &&
           target->container == igloo;
}

template <int Action> bool OnNeighbour(int action, const Object* target)
{
    return action == Action && target != nullptr && target == FindTutorialNeighbour().Get();
}

bool SleepOnOwnBed(int action, const Object* target)
{
    return action == OBJ::kActionSleepOn && target != nullptr && target == OwnBed();
}

// Serves the last step, where the player is free to act but the step still ends only when Outdoors
// holds.
bool Anything(int, const Object*)
{
    return true;
}

// On a 640 by 480 screen these edges fall at x 129, y 340 and y 140, so the lower and the upper
// panel are both 140 lines high and reach the right border.
constexpr float kLeft = 0.2015625f;
constexpr float kLowerTop = 0.70833337f;
constexpr float kUpperBottom = 0.29166666f;

// Each macro fills four fields of a record at once, so its values must keep the order left, top,
// right, bottom of TutorialStep. The four steps that end with Outdoors use the upper panel, the
// others the lower one.
#define TUTORIAL_LOWER kLeft, kLowerTop, 1.0f, 1.0f
#define TUTORIAL_UPPER kLeft, 0.0f, 1.0f, kUpperBottom

// The texts are kept in the game's code page: \x92 is its right single quotation mark.
const TutorialStep kSteps[kTutorialStepCount] = {
    {nullptr, &CarriesType<OBJ::kTypeWood>, &PickUpFromShelf<OBJ::kTypeWood>, TUTORIAL_LOWER,
     "Welcome to your new home!\n\nYou will be controlling your character with the mouse, so lay back and "
     "ignore that confusing\nkeyboard.  Use the left mouse button to walk around, and the right mouse button "
     "to interact\nwith objects.\n\nFor our first step, right click the wood on your shelf to pick it up.  "
     "It's on the northern\nwall of your igloo.  Be sure to click the item sitting on top of the shelf."},
    {nullptr, &UsedUp<OBJ::kTypeWood>, &AtFireCarrying<OBJ::kActionBurnWood, OBJ::kTypeWood>, TUTORIAL_LOWER,
     "Good Job!\n\nBy adding wood to the fire, it will help make high quality food and water in addition "
     "to\nkeeping you warm on cold days.\n\nRight click your fireplace to burn the wood you are holding.  "
     "It's the on the eastern wall\nof your igloo."},
    {&EnterFoodAndWater, &CarriesType<OBJ::kTypeFish>, &PickUpFromShelf<OBJ::kTypeFish>, TUTORIAL_LOWER,
     "Now that we have a fire burning, we can make some food and water.  Make sure to always\nbuild a "
     "strong fire before trying to cook.\n\nBy eating and drinking, you will be able to reduce your needs "
     "shown to the left.  If your\nneeds get high, you will become sad and unattractive.\n\nRight click the "
     "fish on your shelf to pick it up."},
    {nullptr, &CarriesType<OBJ::kTypeFood>, &AtFireCarrying<OBJ::kActionCookFish, OBJ::kTypeFish>,
     TUTORIAL_LOWER,
     "In addition to having a strong fire, high quality fish will help make high quality food.\n\nBetter "
     "food will keep your needs fulfilled for longer periods of time.\n\nRight click your fireplace to "
     "cook the fish."},
    {&EnterHungry, &UsedUp<OBJ::kTypeFood>, &OwnCarried<OBJ::kActionEat, OBJ::kTypeFood>, TUTORIAL_LOWER,
     "Well done!  You have taken your first steps to becoming a master chef.\n\nIt looks like your need "
     "for food has grown.  You better eat up if you want keep your\npopularity.\n\nRight click yourself to "
     "eat the food."},
    {nullptr, &CarriesType<OBJ::kTypeSnow>, &PickUpFromShelf<OBJ::kTypeSnow>, TUTORIAL_LOWER,
     "I hope that tasted as good as it looked.\n\nNow that you've got some food in you, it's time to make "
     "some water to wash it down with.\n\nRight click the snow on your shelf to pick it up."},
    {nullptr, &CarriesType<OBJ::kTypeWater>, &AtFireCarrying<OBJ::kActionMeltSnow, OBJ::kTypeSnow>,
     TUTORIAL_LOWER,
     "While you have been working at the fireplace, you have also been working your mind.\nAlways be sure "
     "to watch your remaining mental and physical energy bars above your\nneeds.\n\nRight click your "
     "fireplace to melt the snow."},
    {&EnterThirsty, &UsedUp<OBJ::kTypeWater>, &OwnCarried<OBJ::kActionDrink, OBJ::kTypeWater>, TUTORIAL_LOWER,
     "You can now reduce your need for water and get back your cute smile.  Don't forget that a\nbig smile "
     "will always help attract others.\n\nRight click yourself to drink the water."},
    {nullptr, &Outdoors, &ExitAnIgloo, TUTORIAL_UPPER,
     "It looks like you used up all of your items.  Given the helpless state you are in, I may as\nwell "
     "teach you how to get more.\n\nRight click your exit mat to leave your igloo.  It's the mat at the "
     "southern end of your \nigloo with the word EXIT on it."},
    {&EnterOutdoorsChill, &CarriesType<OBJ::kTypeWood>, &OnType<OBJ::kActionGatherWood, OBJ::kTypeForest>,
     TUTORIAL_LOWER,
     "It's about time you got some fresh air.  It's just not healthy to sit inside all day.\n\nUse the "
     "radar above your energy bars to find the forest.  Look for the tree icon and move\nin that direction.  "
     "Your radar cost a lot of money and I would appreciate it if you didn't\nput it to waste.\n\nWhen you "
     "reach the forest, right click it to gather wood."},
    {&EnterBody<90>, &InsideOwnIgloo, &EnterOwnIgloo, TUTORIAL_LOWER,
     "Everyone in town needs to gather resources to survive, but some days are better than others\nfor the "
     "task.  You will be able to gather the highest quality wood on clear days with little\nsnowfall.\n\n"
     "Stroll on back to your igloo so you can put away your wood.  Your igloo is marked by the\nlarge igloo "
     "icon on your radar.  When you arrive, right click your igloo to enter it."},
    {&EnterHourWarm<13>, &Stored<OBJ::kTypeWood>, &InsertOnOwnShelf, TUTORIAL_LOWER,
     "Great job!  You made it all the way back.\n\nI hope you haven't forgotten to keep an eye on those "
     "energy bars because gathering resources\ncosts a good deal of physical effort.\n\nRight click your "
     "shelf to place the wood on it."},
    {nullptr, &Outdoors, &ExitAnIgloo, TUTORIAL_UPPER,
     "By storing items on your shelf, you will be able to keep them safe.  If you drop items\noutside they "
     "will rot and disappear so if you have anything important, you had better keep\nit here.\n\nIt's time "
     "to go back outside and find some fish.  Right click your exit mat to leave your\nigloo."},
    {&EnterOutdoorsChill, &CarriesType<OBJ::kTypeFish>,
     &OnType<OBJ::kActionGatherFish, OBJ::kTypeIceFishingHut>, TUTORIAL_LOWER,
     "While you might think it's fun to go outside and play in the snow, it can get cold.\n\nYou can use "
     "the thermometer on the left to gauge how fast your need for shelter will rise\nwhen outside.  And "
     "before you forget, a frozen villager is an unhappy villager.\n\nFollow the fish icon on your radar to "
     "find the fishing hut.  When you reach it, right click\nto gather fish."},
    {&EnterBody<80>, &InsideOwnIgloo, &EnterOwnIgloo, TUTORIAL_LOWER,
     "You are doing fantastic!\n\nIf you want to gather the best fish for cooking, I would recommend doing "
     "your fishing in the\nearly morning.\n\nHead on back your igloo so you can get rid of that fish.  Just "
     "right click your igloo to\nenter it."},
    {&EnterHourWarm<17>, &Stored<OBJ::kTypeFish>, &InsertOnOwnShelf, TUTORIAL_LOWER,
     "You might find that in addition to gathering items for personal use, you will want to make\ngifts for "
     "your fellow villagers.  Gifts are just one of many ways to help you get back on\nsomeone's good "
     "side.\n\nPlace your fish next to your wood by right clicking the shelf."},
    {nullptr, &Outdoors, &ExitAnIgloo, TUTORIAL_UPPER,
     "It's time to get you some snow and complete the collection.\n\nUsing your simplistic mind, you might "
     "have thought you could just go grab some snow off\nthe ground.  All I can say is that I hope you never "
     "have such a ridiculous thought again.\nYou will be marching over to snow mine to get your snow from "
     "now on.\n\nYou know the drill.  Right click the exit mat to go outside."},
    {&EnterOutdoorsChill, &CarriesType<OBJ::kTypeSnow>, &OnType<OBJ::kActionGatherSnow, OBJ::kTypeSnowMine>,
     TUTORIAL_LOWER,
     "I think you are starting to get a hang of the controls, so I'm going to teach you\nsomething a bit "
     "more advanced.\n\nWhen outside, you can zoom in by scrolling mouse wheel and you can rotate your view "
     "by\nholding down the mouse wheel button and dragging to the left or right.\n\nWhile you have fun with "
     "camera, head on over to the snow mine and get some snow.  It's\nmarked as the snowflake on your "
     "radar."},
    {&EnterBody<70>, &InsideOwnIgloo, &EnterOwnIgloo, TUTORIAL_LOWER,
     "Well done!  I didn't even have to remind you that right clicking objects lets you interact\nwith "
     "them.\n\nWhile most people can figure this out, I should tell you that the best snow can be found "
     "on\ncold and snowy days.\n\nHead on back to your igloo so you can drop off the snow and I can start "
     "teaching you more\nimportant things."},
    {&EnterHourWarm<21>, &Stored<OBJ::kTypeSnow>, &InsertOnOwnShelf, TUTORIAL_LOWER,
     "Before you put the snow on the shelf, I have another tip.  If you store food and water on\nyour "
     "shelf, it will never go bad.  I assume it's due to the cold temperature.\n\nPut the snow on the shelf "
     "with the rest of your items while I invite one of your neighbors\nover."},
    {&EnterNeighbourCalled, &PerformsNow<kPerformWave>, &OnNeighbour<OBJ::kActionWave>, TUTORIAL_LOWER,
     "Your neighbor will be arriving momentarily.\n\nKnowing how to build a strong relationship is very "
     "important if you want to live a happy\nlife.  When you right click villagers of the opposite gender, "
     "you will see a heart meter\nrepresenting how emotionally attracted they are to you.\n\nStart off by "
     "right clicking your neighbor to wave."},
    {&EnterAcquainted, &PerformsNow<kPerformHug>, &OnNeighbour<OBJ::kActionHug>, TUTORIAL_LOWER,
     "Well done!  You are off to a good start.\n\nAlways keep an eye on your needs before trying to gain "
     "someone\x92s love.  Even if the person\nis emotionally attracted to you, an unhappy face will make "
     "them turn away.\n\nGive your new friend a hug now that you are more acquainted."},
    {&EnterInLove, &PerformsNow<kPerformVondriKiss>, &OnNeighbour<OBJ::kActionVondriKiss>, TUTORIAL_LOWER,
     "All of your relationships will lead towards an Vondri Kiss.  When Vondri Kissing someone,\nyou will "
     "gain their love and one of the hearts next to your energy bars will be filled.\nEven though your love "
     "has reached its peak, you are still going to want to maintain the\nattraction.  If someone else "
     "steals your relationship, you will lose the heart you worked\nso hard for.\n\nVondri Kiss your lover "
     "and get your first heart."},
    {&EnterBedtime, &Asleep, &SleepOnOwnBed, TUTORIAL_LOWER,
     "Now that you have a heart, I should teach you about their importance.\n\nWhen you go to sleep, your "
     "hearts will be traded in for a reward.  The more hearts you have\nto trade in, the better the reward.  "
     "If you don\x92t have enough hearts for a new gift, you\nwill get to keep them for the next day.\n\n"
     "Right click your bed to sleep and get your reward.  You should also always get to bed before\none of "
     "your energy bars runs out or you will faint, which people find very offensive."},
    {nullptr, &Outdoors, &Anything, TUTORIAL_UPPER,
     "Your energy will be replenished by the time you wake up.\n\nThere is one more thing I should tell you "
     "before I leave.  The villagers here love to gossip.\nIf you try having a secret affair and someone "
     "notices or you get rejected, it might reach your\nlover\x92s ears.  Be careful and if you get into "
     "deep "
     "trouble, complimenting always helps out.\n\nHead outside when you are ready, and if you ever get stuck "
     "just open up the manual that\ninstalled with the game."},
};

#undef TUTORIAL_LOWER
#undef TUTORIAL_UPPER

} // namespace

const TutorialStep& GetTutorialStepRecord(std::uint32_t step)
{
    // A step of 25 or more is clamped to index 24, so the returned reference is valid for any
    // number.
    return kSteps[step < kTutorialStepCount ? step : kTutorialStepCount - 1];
}

// Stays in screen fractions. For the lower panel the words run from 0.2266 to 0.975 across and
// from about 0.738 to 0.97 down.
TutorialWords GetTutorialWords(const TutorialStep& step)
{
    return {step.left + kTutorialInsetX, step.top + kTutorialInsetY, step.right - kTutorialInsetX,
            step.bottom - kTutorialInsetY, kTutorialTextSize};
}

bool TutorialPermits(std::uint32_t step, int action, const Object* target)
{
    // This test must come before the table is indexed, as a finished tutorial has a step number
    // past its end.
    if (step >= kTutorialStepCount)
        return true;
    return kSteps[step].permits(action, target);
}

// The choice is worked out anew at each call and stored nowhere. It can change between steps, for
// example when a villager's opinion of the player rises above zero.
ObjectHandle FindTutorialNeighbour()
{
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const Object* player = Player();
    const OBJ::ControllerLink* mine = MindOf(player);
    // From here on the player's controller is known to exist, which the search relies on for
    // gender and index.
    if (objects == nullptr || mine == nullptr)
        return {};
    const auto choose = [&](bool otherGenderOnly)
    {
        ObjectHandle choice;
        for (int slot = 0; slot < OBJ::ObjectMgr::kVillagerSlots; ++slot)
        {
            const ObjectHandle villager = objects->GetVillager(slot);
            const auto* theirs = OBJ::ControllerOf(villager.Get());
            // The controller test comes first, so slots without a villager or a controller are
            // skipped before anything is read through the pointer.
            if (theirs == nullptr || villager.Get() == player ||
                (otherGenderOnly && theirs->IsMale() == mine->IsMale()))
                continue;
            // The first candidate is taken whatever it thinks, and each later one with a positive
            // opinion replaces it. With opinions 0, 0.6, 0.2 and -0.1 in slot order the third is
            // chosen: the last positive one, not the highest.
            if (!choice || theirs->GetOpinion(mine->GetIndex()) > 0.0f)
                choice = villager;
        }
        return choice;
    };
    // A village of one gender still has neighbours: without one, the last steps could never end.
    const ObjectHandle choice = choose(true);
    return choice ? choice : choose(false);
}

void CallVillagerToIgloo(Object& villager, Object& igloo)
{
    // A villager elsewhere is only asked to enter, through its controller. The request is made and
    // the function returns without waiting for the arrival.
    if (villager.container != &igloo)
    {
        if (auto* controller = OBJ::ControllerOf(&villager))
            controller->RequestAction(OBJ::kActionEnter, ObjectHandle(&igloo));
        return;
    }
    // Already inside: to the door, where the player will meet it.
    const OBJ::Entrance* entrance = OBJ::FindEntrance(&igloo, OBJ::kDataInteriorEntrance);
    // The destination lies one length of the entrance's direction beyond its offset, not on the
    // offset itself.
    if (auto* walker = OBJ::FindComponent<OBJ::PathFinderLink>(&villager, OBJ::kDataPathFinder);
        walker != nullptr && entrance != nullptr)
        walker->SetDestination(entrance->offset + entrance->direction);
    // Only an inactive body is activated and reset, so a villager whose body is already active is
    // not disturbed.
    if (auto* body = OBJ::FindComponent<OBJ::PhysicsLink>(&villager, OBJ::kDataPhysics);
        body != nullptr && !body->IsActive())
    {
        body->SetActive(true);
        body->Reset();
    }
}

// ---- the game manager's part ----

void GameMgr::RefreshTutorialMenu()
{
    UI::Header* menu = FindInGameMenu();
    // The old panel goes before the step is checked. Calling this after the last step therefore
    // just clears the panel, and repeated calls never stack two of them.
    if (menu != nullptr)
        menu->RemoveChild(kTutorialPanelName);
    if (tutorialStep_ > kLastTutorialStep || menu == nullptr)
        return;
    // Indexing is in range only because of the return above.
    const TutorialStep& step = kSteps[tutorialStep_];
    // Over the 3D view: the pointer passes through to the objects under it.
    auto* panel = new UI::Image();
    panel->SetName(kTutorialPanelName);
    panel->SetHitTestable(false);
    panel->SetPositionXY(step.left, step.top);
    const float w = step.right - step.left, h = step.bottom - step.top;
    panel->SetSize(w, h);
    panel->SetLayer(kTutorialLayer);
    panel->SetScaleStyle(UI::Image::kGrid9);
    panel->SetEdgeSize(kTutorialEdge);
    panel->SetTexture(LoadSkinImage("Border.tga"));
    // The same function gives the words' box to other callers, so a change to the insets belongs
    // there and not here.
    const TutorialWords box = GetTutorialWords(step);
    auto* text = new UI::TextDisplay();
    text->SetName(kTutorialTextName);
    // The words cover most of the panel, so they have to let the pointer through as well.
    text->SetHitTestable(false);
    // The box is in screen fractions but the text is a child of the panel, so the panel's corner
    // is subtracted. What remains is the inset, 0.025 across and 0.03 down.
    text->SetPositionXY(box.left - step.left, box.top - step.top);
    text->SetSize(box.right - box.left, box.bottom - box.top);
    // A reference to the display's own text record, so the assignments below take effect without a
    // setter.
    zr::Text& words = text->GetText();
    words.text = step.text;
    words.colour = 0xFFFFFFFFu;
    words.size = box.size;
    words.bold = 1;
    words.format = kWordBreak;
    text->SetLayer(kTutorialLayer);
    panel->AddChild(text);
    AttachPanel(*menu, panel);
}

void GameMgr::UpdateTutorial()
{
    if (tutorialStep_ > kLastTutorialStep)
        return;
    // Covers a step that begins without the previous one having just ended. The flag is cleared
    // after enter has run, so the values are set once and not at every update.
    if (tutorialStepEnterPending_)
    {
        RefreshTutorialMenu();
        if (const auto enter = kSteps[tutorialStep_].enter)
            enter();
        tutorialStepEnterPending_ = false;
    }
    // Reached in the same update as a pending start, so a step whose test already holds ends at
    // once.
    if (!kSteps[tutorialStep_].isDone())
        return;
    // The number has to change before the refresh, which draws whatever step is current. After the
    // last step this leads to the panel being removed and nothing put in its place.
    ++tutorialStep_;
    RefreshTutorialMenu();
    // The new step's enter runs here directly, without the pending flag. Its completion test waits
    // for the next update, so one call finishes at most one step.
    if (tutorialStep_ <= kLastTutorialStep)
        if (const auto enter = kSteps[tutorialStep_].enter)
            enter();
}

} // namespace VQ
