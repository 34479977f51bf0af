// The interact menu over a new game: what a right click on each kind of object offers and where
// its panel goes, why a button is refused, and how the game cursor's clicks walk the villager or
// open the menu, or are ignored.
#include "Game/Flow/InteractMenu.h"
#include "Game/Flow/Tutorial.h"
#include "GameInPlay.h"

#include "Display/Camera.h"
#include "Game/Flow/ActionButton.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/UI/Header.h"
#include "Game/UI/Image.h"
#include "Game/UI/Meter.h"
#include "Game/UI/TextDisplay.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriPerform.h"

#include <string>
#include <vector>

namespace
{

using flowtest::GameInPlay;
using VQ::InteractMenuPlan;
using VQ::OBJ::Object;
using VQ::OBJ::ObjectHandle;
using namespace VQ::OBJ;
namespace im = VQ::interact;

// Tests click at one fixed screen point and turn the camera instead, so that the chosen object or
// spot lies under that point. The player's request queue is how they tell a click that was acted
// on from one that was ignored.
class InteractMenuTest : public GameInPlay
{
protected:
    // The main camera above and behind the object, looking at its box's centre, which then lies
    // under the middle of the view, (0.6, 0.5) of the screen.
    void AimAt(const Object& object) const
    {
        // The bounds are relative to the object's position, so their midpoint has to be added to
        // it. A box from 0 to 2 in height gives a point 1 above the position.
        AimAt(object.position + (object.bounds.min + object.bounds.max) * 0.5f);
    }
    void AimAt(const Vector3& c) const
    {
        // The camera swaps the last two axes: an object's z, its height, is the camera's y. The
        // eye therefore sits 2.5 above the point and 1.5 back along the object's y. Without the
        // swap the view would miss the object.
        zr::Camera& camera = game_->GetMainCamera();
        camera.SetPosition({c.x, c.z + 2.5f, c.y - 1.5f});
        camera.SetLookAt({c.x, c.z, c.y});
        camera.Update();
    }
    // The left fifth of the screen belongs to the heads-up panel, so the view runs from 0.2 to 1.0
    // across and its middle is 0.6, not 0.5.
    static constexpr plat::Vec2 kViewMiddle{0.6f, 0.5f};
    // A reference to the live queue, so a test can put requests in before a click and see what the
    // click leaves of them.
    std::deque<ActionRequest>& Requests() const { return Mind(Player()).requestQueue; }
};

// The panel height a test expects: one pitch for each row, the space above the first row, the
// margin below and, with hearts, the shift that makes room for them. Two rows without hearts come
// to 2 * kRowPitch + kFirstRow + kMargin.
float Height(int rows, bool hearts)
{
    return static_cast<float>(rows) * im::kRowPitch + (hearts ? im::kHeartsShift : 0.0f) + im::kFirstRow +
           im::kMargin;
}

// The tutorial is not finished here, yet the full lists are expected: a plan says what a type
// offers, and whether an action is refused is decided apart from it by ActionRefusal.
TEST_F(InteractMenuTest, PlansOfferTheTypesActionsWithPostureOnlyOnThePlayer)
{
    Object* sameGender = OtherVillager(true);
    Object* otherGender = OtherVillager(false);
    ASSERT_NE(sameGender, nullptr);
    ASSERT_NE(otherGender, nullptr);
    // The feeling is read from the target's mind at the player's index, so it is the other
    // villager's liking for the player and not the reverse. Of the two numbers stored, the second
    // is the one the hearts show: {0.1, 0.6} gives 0.6.
    const int me = Mind(Player()).index;
    Mind(otherGender).attraction[me] = {0.1f, 0.6f};
    // The same feeling as the other gender has, so that the missing hearts in the same-gender case
    // can only come from the gender.
    Mind(sameGender).attraction[me] = {0.1f, 0.6f};
    // The order counts, since the whole lists are compared and the buttons are laid out in this
    // order.
    const std::vector<int> social = {kActionShove,    kActionInsult,   kActionGossip,    kActionCompliment,
                                     kActionWave,     kActionGiveItem, kActionFlirt,     kActionHug,
                                     kActionBlowKiss, kActionKiss,     kActionVondriKiss};

    struct Case
    {
        const char* what;
        const Object* target;
        std::vector<int> actions;
        float hearts;
    };
    const Case cases[] = {
        {"own villager", Player(), {kActionSit, kActionStand}, im::kNoHearts},
        {"the other gender", otherGender, social, 0.6f},
        {"the same gender", sameGender, social, im::kNoHearts},
        {"the exit", Exit(), {kActionExit}, im::kNoHearts},
        {"the shelf", Shelf(), {kActionInsertItem}, im::kNoHearts},
        {"the igloo", Igloo(), {kActionEnter}, im::kNoHearts},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        InteractMenuPlan plan;
        ASSERT_TRUE(VQ::PlanInteractMenu(*Player(), *c.target, {0.3f, 0.2f}, &plan));
        EXPECT_EQ(plan.actions, c.actions);
        EXPECT_FLOAT_EQ(plan.hearts, c.hearts);
        // Zero or more in the hearts field means hearts are shown and makes the panel taller by
        // their shift. A negative value, kNoHearts included, leaves the height at rows alone.
        EXPECT_FLOAT_EQ(plan.height, Height(static_cast<int>(c.actions.size()), c.hearts >= 0.0f));
        EXPECT_EQ(plan.position, (plat::Vec2{0.3f, 0.2f}));
        EXPECT_FALSE(plan.item);
    }

    // A feeling below zero shows no hearts.
    Mind(otherGender).attraction[me] = {0.5f, -0.1f};
    InteractMenuPlan plan;
    ASSERT_TRUE(VQ::PlanInteractMenu(*Player(), *otherGender, {0.3f, 0.2f}, &plan));
    // The plan still carries the raw feeling of -0.1. Only the height shows that no room is kept
    // for hearts, so a reader of the plan must test the sign and not just compare with kNoHearts.
    EXPECT_FLOAT_EQ(plan.hearts, -0.1f);
    EXPECT_FLOAT_EQ(plan.height, Height(11, false));

    // A rock offers nothing: no panel at all.
    const ObjectHandle rock(Object::Create(kTypeRock));
    EXPECT_FALSE(VQ::PlanInteractMenu(*Player(), *rock.Get(), {0.3f, 0.2f}, &plan));
}

TEST_F(InteractMenuTest, WhatThePlayerCarriesGetsASecondPanelAndTheMenuStaysOnTheScreen)
{
    const ObjectHandle wood = TakeFromShelf(kTypeWood);
    ASSERT_TRUE(wood);
    InteractMenuPlan plan;
    ASSERT_TRUE(VQ::PlanInteractMenu(*Player(), *Player(), {0.3f, 0.2f}, &plan));
    EXPECT_EQ(plan.item.Get(), wood.Get());
    // The item's actions are kept apart from the player's own. Both are listed although the wood
    // is already carried, because the list does not depend on whether an action can be done now.
    EXPECT_EQ(plan.itemActions, (std::vector<int>{kActionDrop, kActionPickUp}));
    EXPECT_FLOAT_EQ(plan.itemHeight, Height(2, false));

    struct Case
    {
        const Object* target;
        plat::Vec2 point;
        plat::Vec2 expected;
    };
    const float exitHeight = Height(1, false);
    // The points hold only for a panel width above 0.2 and at most 0.225. From 0.6, two panels
    // would pass the right edge, and opened to the left they would start below 0.2, inside the
    // heads-up panel. From 0.5 they still fit. The exit's point at 1 - exitHeight ends exactly on
    // the bottom edge and must not be moved.
    const Case cases[] = {
        // Two panels side by side: twice the width, lifted by the taller one's whole height, so
        // that its last button stays on the screen; at the right edge they open to the left.
        {Player(), {0.9f, 0.95f}, {0.9f - 2.0f * im::kPanelWidth, 1.0f - Height(2, false)}},
        {Player(), {0.5f, 0.5f}, {0.5f, 0.5f}},
        // No room on the left either without reaching the heads-up panel: against the edge.
        {Player(), {0.6f, 0.5f}, {1.0f - 2.0f * im::kPanelWidth, 0.5f}},
        {Exit(), {0.9f, 0.95f}, {0.9f - im::kPanelWidth, 1.0f - exitHeight}},
        {Exit(), {0.775f, 1.0f - exitHeight}, {0.775f, 1.0f - exitHeight}},
        {Exit(), {0.3f, 0.5f}, {0.3f, 0.5f}},
    };
    for (const Case& c : cases)
    {
        // The same plan is filled again for each case. The exit's cases follow the player's while
        // the wood is still carried, and must be placed by one panel's width: the second panel
        // belongs to the player's own menu only.
        ASSERT_TRUE(VQ::PlanInteractMenu(*Player(), *c.target, c.point, &plan));
        EXPECT_FLOAT_EQ(plan.position.x, c.expected.x);
        EXPECT_FLOAT_EQ(plan.position.y, c.expected.y);
    }
}

TEST_F(InteractMenuTest, TheTutorialRefusesFirstThenThePreconditionsDecide)
{
    Object* wood = OnShelf().FindItemOfType(kTypeWood).Get();
    ASSERT_EQ(game_->GetTutorialStep(), 0u);
    // A refusal is the message to show, and null means the action is allowed.
    EXPECT_STREQ(VQ::ActionRefusal(*Player(), kActionExit, Exit()), VQ::kTutorialRefusal);
    // The first tutorial step lets this action through, so the answer is whatever the precondition
    // check alone gives for the wood.
    EXPECT_EQ(VQ::ActionRefusal(*Player(), kActionPickUp, wood),
              CanPerformAction(kActionPickUp, Player(), wood));
    // Both rules refuse Stand here, as the player is not sitting. The tutorial's message wins
    // because it is asked first; once the tutorial is finished the same call gives the
    // precondition's message.
    EXPECT_STREQ(VQ::ActionRefusal(*Player(), kActionStand, Player()), VQ::kTutorialRefusal);
    Run("Game_FinishTutorial");
    EXPECT_EQ(VQ::ActionRefusal(*Player(), kActionExit, Exit()), nullptr);
    EXPECT_STREQ(VQ::ActionRefusal(*Player(), kActionStand, Player()), "You are not sitting.");
}

TEST_F(InteractMenuTest, ClicksWalkOnTheGroundOpenOnObjectsAndStayOffThePanel)
{
    Run("Game_FinishTutorial");
    Step();
    AimAt(*Exit());

    // Over the heads-up panel nothing happens, and the hover target goes.
    game_->SetHoverTarget(ObjectHandle(Exit()));
    // 0.19 is just left of the view's edge at 0.2. The target was set by hand beforehand, so an
    // empty one afterwards shows it was cleared and not merely never set.
    VQ::UpdateHoverTarget(*game_, {0.19f, 0.5f});
    EXPECT_FALSE(game_->GetHoverTarget());
    // A left click that walked would empty the queue, as the floor click further down does. This
    // request surviving both clicks shows that neither got through.
    Requests().push_back({kActionSit, ObjectHandle(Player())});
    VQ::HandleWorldClick(*game_, {0.19f, 0.5f}, false);
    VQ::HandleWorldClick(*game_, {0.19f, 0.5f}, true);
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_FALSE(game_->IsInteractMenuOpen());

    VQ::UpdateHoverTarget(*game_, kViewMiddle);
    EXPECT_EQ(game_->GetHoverTarget().Get(), Exit());

    // A right click on it opens its menu and pauses; a second click first closes the first.
    VQ::HandleWorldClick(*game_, kViewMiddle, true);
    EXPECT_TRUE(game_->IsInteractMenuOpen());
    EXPECT_EQ(game_->GetPauseCount(), 1);
    VQ::HandleWorldClick(*game_, kViewMiddle, true);
    // If the second click left the first menu's pause in place, the count would be 2 and closing
    // the menu once would not start the game again.
    EXPECT_EQ(game_->GetPauseCount(), 1);

    // A left click on the mat means the ground under it: the menu closes, the pause goes.
    VQ::HandleWorldClick(*game_, kViewMiddle, false);
    EXPECT_FALSE(game_->IsInteractMenuOpen());
    EXPECT_EQ(game_->GetPauseCount(), 0);

    // On bare floor a left click walks there, and whatever was asked for before is gone; a right
    // click there does nothing.
    const Vector3 floor = Exit()->position + Vector3{0.0f, 2.0f, 0.05f};
    // This aims at the point itself, without a box, so the middle of the view is the very spot the
    // walk should end at.
    AimAt(floor);
    Requests().push_back({kActionSit, ObjectHandle(Player())});
    VQ::HandleWorldClick(*game_, kViewMiddle, false);
    EXPECT_TRUE(Requests().empty());
    auto* walker = FindComponent<PathFinderLink>(Player(), kDataPathFinder);
    // The path finder holds its goal as an offset from the villager, so the position is added to
    // get a place in the world. No step runs between the click and this line, so the villager has
    // not moved since the offset was set.
    const Vector3 to = Player()->position + walker->GetTargetOffset();
    EXPECT_NEAR(to.x, floor.x, 0.01f);
    EXPECT_NEAR(to.y, floor.y, 0.01f);
    VQ::HandleWorldClick(*game_, kViewMiddle, true);
    EXPECT_FALSE(game_->IsInteractMenuOpen());
    EXPECT_EQ(game_->GetPauseCount(), 0);
}

TEST_F(InteractMenuTest, ClicksAreIgnoredThroughDoorsAndBedsAndWhileAsleep)
{
    Run("Game_FinishTutorial");
    Step();
    AimAt(*Exit());
    // The fields are written straight into the live mind, and no step runs during the checks, so
    // the game has no turn in which to change them back.
    VondriController& mind = Mind(Player());
    for (int perform :
         {kPerformIndexGetIntoBed, kPerformIndexGetOutOfBed, kPerformIndexEnterIgloo, kPerformIndexExitIgloo})
    {
        mind.currentPerform = perform;
        VQ::HandleWorldClick(*game_, kViewMiddle, true);
        EXPECT_FALSE(game_->IsInteractMenuOpen()) << "perform " << perform;
    }
    // Back to a perform that lets clicks through, so that sleep alone can be the cause of the next
    // refusal.
    mind.currentPerform = kPerformIndexWait;
    const int state = mind.stateIndex;
    mind.stateIndex = kStateSleeping;
    VQ::HandleWorldClick(*game_, kViewMiddle, true);
    EXPECT_FALSE(game_->IsInteractMenuOpen()) << "asleep";
    mind.stateIndex = state;
    // The same click at the same point now opens the menu, which shows that the camera was on the
    // exit all along and the earlier clicks were refused because of the villager's state.
    VQ::HandleWorldClick(*game_, kViewMiddle, true);
    EXPECT_TRUE(game_->IsInteractMenuOpen());

    // A close asked for is carried out at the start of the next step.
    game_->RequestCloseInteractMenu();
    EXPECT_TRUE(game_->IsInteractMenuOpen());
    Step();
    EXPECT_FALSE(game_->IsInteractMenuOpen());
    EXPECT_EQ(game_->GetPauseCount(), 0);
    EXPECT_EQ(objects_->GetVillageTimeScale(), VQ::GameMgr::kRunningTimeScale);
}

// ---- the panels in the in-game menu ----

// The panels that a right click opened, as the menu holds them.
class InteractPanelTest : public InteractMenuTest
{
protected:
    void SetUp() override
    {
        // The base must go first, as it starts the game whose menu is looked up next. A failed
        // assertion in SetUp keeps the test body from running, so the tests can use the menu
        // without checking it.
        InteractMenuTest::SetUp();
        ASSERT_NE(VQ::FindInGameMenu(), nullptr) << "the game's menus are read from the game folder";
    }
    // Looks the panel up afresh at each call and gives null when there is none. Closing the menu
    // removes the panel, so a pointer from here must not be used after a close.
    static VQ::UI::ObjectBase* Panel(const char* name = "InteractMenu_BGImg")
    {
        return VQ::FindInGameMenu()->FindByName(name);
    }
    // Only direct children count, in the order they were added. Labels and the hearts are passed
    // over, and so are the buttons of the item's panel, which is itself a child of the main one.
    static std::vector<VQ::UI::ActionButton*> Buttons(VQ::UI::ObjectBase& panel)
    {
        std::vector<VQ::UI::ActionButton*> buttons;
        for (VQ::UI::ObjectBase* child : panel.GetChildren())
            if (auto* button = dynamic_cast<VQ::UI::ActionButton*>(child))
                buttons.push_back(button);
        return buttons;
    }
    void Open(const Object* target, plat::Vec2 at = {0.3f, 0.2f}) const
    {
        VQ::OpenInteractMenu(*game_, at, ObjectHandle(const_cast<Object*>(target)));
    }
};

TEST_F(InteractPanelTest, ThePlayersOwnPanelHasPosturesAndItsItemsPanelBesideIt)
{
    // Otherwise the tutorial's refusal would hide the precondition's message that is checked on
    // the Stand button.
    Run("Game_FinishTutorial");
    const ObjectHandle wood = TakeFromShelf(kTypeWood);
    Open(Player());
    ASSERT_TRUE(game_->IsInteractMenuOpen());
    VQ::UI::ObjectBase* panel = Panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_FLOAT_EQ(panel->GetPosition()[0], 0.3f);
    EXPECT_FLOAT_EQ(panel->GetSize()[1], Height(2, false));
    const auto postures = Buttons(*panel);
    ASSERT_EQ(postures.size(), 2u);
    EXPECT_EQ(postures[0]->GetAction(), kActionSit);
    EXPECT_EQ(postures[1]->GetAction(), kActionStand);
    // Standing: Sit is open, Stand is not, and says why.
    EXPECT_EQ(postures[0]->GetState(), VQ::UI::kStateNormal);
    EXPECT_EQ(postures[1]->GetState(), VQ::UI::kStateDisabled);
    QF::String tip;
    ASSERT_TRUE(postures[1]->FindToolTip(tip));
    EXPECT_STREQ(tip.CStr(), "You are not sitting.");
    // The second button is one pitch below the first: row 1 * kRowPitch + kFirstRow.
    EXPECT_FLOAT_EQ(postures[1]->GetPosition()[1], im::kRowPitch + im::kFirstRow);
    // Each button's label beside it, with the action's name.
    const auto* label = dynamic_cast<const VQ::UI::TextDisplay*>(panel->FindByName("IM_Btn_Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText().text, "Sit");
    EXPECT_FLOAT_EQ(label->GetPosition()[0], im::kMargin + im::kLabelOffsetX);

    VQ::UI::ObjectBase* items = panel->FindByName("InteractMenu_Inven_BGImg");
    ASSERT_NE(items, nullptr);
    // The item's panel is a child of the main one, so its position is relative to it: one panel
    // width across and zero down is flush with the right side and level with the top.
    EXPECT_EQ(items->GetParent(), panel);
    EXPECT_FLOAT_EQ(items->GetPosition()[0], im::kPanelWidth);
    EXPECT_FLOAT_EQ(items->GetPosition()[1], 0.0f);
    const auto itemButtons = Buttons(*items);
    ASSERT_EQ(itemButtons.size(), 2u);
    EXPECT_EQ(itemButtons[0]->GetAction(), kActionDrop);
    // These buttons act on the wood and not on the player whose menu was opened.
    EXPECT_EQ(itemButtons[0]->GetTarget().Get(), wood.Get());

    game_->CloseInteractMenu();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_EQ(game_->GetPauseCount(), 0);
}

TEST_F(InteractPanelTest, HeartsShowForTheOtherGenderAndPushTheButtonsDown)
{
    const int me = Mind(Player()).index;
    struct Case
    {
        const char* what;
        Object* target;
        float feeling;
        bool hearts;
    };
    const Case cases[] = {
        {"the other gender", OtherVillager(false), 0.4f, true},
        {"the other gender, no liking", OtherVillager(false), -0.2f, false},
        {"the same gender", OtherVillager(true), 0.4f, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.target, nullptr);
        // The first two cases share one villager, so the feeling is written anew on each pass
        // before the panel is built from it.
        Mind(c.target).attraction[me] = {0.0f, c.feeling};
        Open(c.target);
        VQ::UI::ObjectBase* panel = Panel();
        ASSERT_NE(panel, nullptr);
        const VQ::UI::Meter* meter = nullptr;
        for (VQ::UI::ObjectBase* child : panel->GetChildren())
            if (auto* m = dynamic_cast<const VQ::UI::Meter*>(child))
                meter = m;
        EXPECT_EQ(meter != nullptr, c.hearts);
        if (meter != nullptr)
        {
            EXPECT_FLOAT_EQ(meter->GetFill(), c.feeling);
            EXPECT_EQ(meter->GetStyle(), VQ::UI::Meter::kVerticalClip);
        }
        const auto buttons = Buttons(*panel);
        ASSERT_FALSE(buttons.empty());
        EXPECT_FLOAT_EQ(buttons[0]->GetPosition()[1], im::kFirstRow + (c.hearts ? im::kHeartsShift : 0.0f));
        // During the tutorial every one of them is refused with its message.
        QF::String tip;
        ASSERT_TRUE(buttons[0]->FindToolTip(tip));
        EXPECT_STREQ(tip.CStr(), VQ::kTutorialRefusal);
        // Closed before the next case, so that the lookup by name finds the new panel and not this
        // one.
        game_->CloseInteractMenu();
    }
}

TEST_F(InteractPanelTest, AClickLeavesOneRequestAndTheMenuClosesAtTheNextStep)
{
    Run("Game_FinishTutorial");
    Step();
    Open(Exit());
    ASSERT_NE(Panel(), nullptr);
    const auto buttons = Buttons(*Panel());
    ASSERT_EQ(buttons.size(), 1u);
    ASSERT_EQ(buttons[0]->GetState(), VQ::UI::kStateNormal);
    Requests().clear();
    // Two older requests are waiting, so exactly one left after the click shows that it replaces
    // the queue and does not add to it.
    Requests().push_back({kActionSit, ObjectHandle(Player())});
    Requests().push_back({kActionEnter, ObjectHandle(Igloo())});
    // Making the button active is the click itself. The request is there as soon as this returns,
    // without a step.
    buttons[0]->SetState(VQ::UI::kStateActive);
    ASSERT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Requests().front().action, kActionExit);
    EXPECT_EQ(Requests().front().target.Get(), Exit());
    // Still open (and paused) until the next step starts.
    EXPECT_NE(Panel(), nullptr);
    EXPECT_EQ(game_->GetPauseCount(), 1);
    Step();
    EXPECT_EQ(Panel(), nullptr);
    EXPECT_FALSE(game_->IsInteractMenuOpen());
    EXPECT_EQ(game_->GetPauseCount(), 0);
}

TEST_F(InteractPanelTest, EachTutorialStepShowsItsPanelAboveOrBelowAndFinishingRemovesIt)
{
    for (std::uint32_t step = 0; step < VQ::kTutorialStepCount; ++step)
    {
        SCOPED_TRACE("step " + std::to_string(step));
        game_->SetTutorialStep(step);
        game_->RefreshTutorialMenu();
        const auto* panel = dynamic_cast<const VQ::UI::Image*>(Panel("TutorialMenu"));
        ASSERT_NE(panel, nullptr);
        // These four steps have their panel along the top, from 0 to about 0.29. The others have
        // one of the same height along the bottom, from about 0.71 to 1.
        const bool upper = step == 8 || step == 12 || step == 16 || step == 24;
        EXPECT_FLOAT_EQ(panel->GetPosition()[1], upper ? 0.0f : 0.70833337f);
        EXPECT_FLOAT_EQ(panel->GetSize()[1], upper ? 0.29166666f : 1.0f - 0.70833337f);
        EXPECT_FALSE(panel->IsHitTestable()) << "the pointer reaches the view under it";
        ASSERT_EQ(panel->GetChildren().size(), 1u);
        const auto* text = dynamic_cast<const VQ::UI::TextDisplay*>(panel->GetChildren()[0]);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetText().text, VQ::GetTutorialStepRecord(step).text);
        // One panel at a time.
        int panels = 0;
        // The lookup by name gives one panel only, so one left behind by an earlier step would go
        // unseen. Counting the children by name finds it.
        for (const VQ::UI::ObjectBase* child : VQ::FindInGameMenu()->GetChildren())
            panels += std::string(child->GetName().CStr()) == "TutorialMenu" ? 1 : 0;
        EXPECT_EQ(panels, 1);
    }
    Run("Game_FinishTutorial");
    EXPECT_EQ(Panel("TutorialMenu"), nullptr);
}

} // namespace

namespace
{

// However a game is left with its interact menu open (and the pause menu over it or not), the
// pauses end with it: the next game's interact menu stops game time again.
TEST_F(InteractPanelTest, EveryWayOutOfAGameEndsItsPauses)
{
    const struct
    {
        const char* way;
        bool pauseMenu;
    } cases[] = {
        {"Game_SetState NewGame", false}, {"Game_SetState NewGame", true}, {"Game_SetState LoadGame", false},
        {"Game_SetState LoadGame", true}, {"Game_SetState Menu", false},   {"Game_SetState Menu", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.way) + (c.pauseMenu ? " from the pause menu" : ""));
        // Leaving to the main menu leaves no village, so the case after it has to start a game of
        // its own.
        if (!objects_->GetVillage())
            Run("Game_SetState NewGame");
        Run("Game_FinishTutorial");
        Step();
        Open(Exit());
        ASSERT_TRUE(game_->IsInteractMenuOpen());
        if (c.pauseMenu)
            Run("Game_Pause");
        // Each open menu holds one pause: the interact menu alone makes 1, with the pause menu
        // over it 2. Leaving must bring either count to 0.
        ASSERT_EQ(game_->GetPauseCount(), c.pauseMenu ? 2 : 1);
        Run(c.way);
        EXPECT_EQ(game_->GetPauseCount(), 0);
        EXPECT_FALSE(game_->IsInteractMenuOpen());
        // With no game running after the way out there is no next interact menu to try.
        if (!objects_->GetVillage())
            continue;
        Run("Game_FinishTutorial");
        Step();
        Open(Exit());
        ASSERT_TRUE(game_->IsInteractMenuOpen());
        // A pause carried over from the game before would make this 2 or more.
        EXPECT_EQ(game_->GetPauseCount(), 1);
        EXPECT_EQ(objects_->GetVillageTimeScale(), 0.0f) << "the interact menu stops game time";
        game_->CloseInteractMenu();
        EXPECT_EQ(game_->GetPauseCount(), 0);
    }
}

} // namespace
