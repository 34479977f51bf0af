// Buttons under the mouse: the machine from hover to click and what cancels it, the state images
// that follow every change, and the kinds that choose a screen size or open a list.
#include "Game/UI/Button.h"
#include "Game/UI/TextDisplay.h"

#include "WidgetSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace VQ::UI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::WidgetTest;

// The button covers the middle of the screen; (0.9, 0.9) is off it.
constexpr float kOn = 0.5f, kOff = 0.9f;
// The hit box spans 0.25 to 0.75 both ways, so kOn lies inside and kOff outside. The command is
// what RunQueued returns after an activation.
const std::initializer_list<std::pair<int, const char*>> kMiddle = {
    {kParamHitBoxPos, "(0.25, 0.25)"}, {kParamHitBoxSize, "(0.5, 0.5)"}, {kParamExecCommand, "Record click"}};

class ButtonTest : public WidgetTest
{
protected:
    // Builds a button over the middle of the screen and shows it. The images become its first
    // children, and a state's number is the index of its image, so fewer images leave the higher
    // states without one.
    template <typename T> T* ShownButton(int images = Button::kStateImageCount)
    {
        T* button = Root<T>(kMiddle);
        AddImages(*button, images);
        button->ShowWidget();
        return button;
    }
};

TEST_F(ButtonTest, AClickIsAPressAndAReleaseThatBothHappenOnTheButton)
{
    struct Case
    {
        const char* label;
        std::initializer_list<Move> moves;
        std::vector<int> states;
        std::vector<std::string> sent;
    };
    // Active lasts a single step: with the mouse still over the button, the next step gives
    // Normal. A press counts only if it began on the button, so dragging a held mouse onto it, or
    // back onto it after leaving, stays Normal until the release, which then gives just MouseOver
    // and sends nothing.
    const Case cases[] = {
        {"click",
         {{kOn, kOn, false}, {kOn, kOn, true}, {kOn, kOn, false}, {kOn, kOn, false}},
         {kStateMouseOver, kStateDepressed, kStateActive, kStateNormal},
         {"Record click"}},
        {"pressed elsewhere, released on it",
         {{kOff, kOff, true}, {kOn, kOn, true}, {kOn, kOn, false}},
         {kStateNormal, kStateNormal, kStateMouseOver},
         {}},
        {"left while pressed: cancelled",
         {{kOn, kOn, false}, {kOn, kOn, true}, {kOff, kOff, true}, {kOn, kOn, true}, {kOn, kOn, false}},
         {kStateMouseOver, kStateDepressed, kStateNormal, kStateNormal, kStateMouseOver},
         {}},
        {"hover and leave", {{kOn, kOn, false}, {kOff, kOff, false}}, {kStateMouseOver, kStateNormal}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Button* button = ShownButton<Button>();
        EXPECT_EQ(Drive(*button, c.moves), c.states);
        EXPECT_EQ(RunQueued(), c.sent);
        // Compared with the state at the end of the moves, so an image left over from an earlier
        // state would show up as a second entry.
        EXPECT_EQ(VisibleChildren(*button), std::vector<int>{button->GetState()}) << "the image of the state";
    }
}

TEST_F(ButtonTest, StateImagesFollowEveryChangeAndOrdinaryChildrenShowWithTheButton)
{
    Button* button = ShownButton<Button>(7);
    // Normal is state 1. Children 5 and 6 lie beyond the state images, so they are ordinary
    // children and stay visible whatever the state.
    EXPECT_THAT(VisibleChildren(*button), ElementsAre(1, 5, 6));

    button->SetState(kStateActive);
    button->SetState(kStateActive);
    EXPECT_THAT(RunQueued(), ElementsAre("Record click", "Record click")) << "Active activates every time";
    EXPECT_THAT(VisibleChildren(*button), ElementsAre(4, 5, 6));
    button->SetState(kStateDisabled);
    EXPECT_THAT(VisibleChildren(*button), ElementsAre(0, 5, 6));

    // A button with fewer images simply shows none for the missing states.
    Button* bare = ShownButton<Button>(2);
    // MouseOver is state 2, and this button has only the images 0 and 1.
    bare->SetState(kStateMouseOver);
    EXPECT_THAT(VisibleChildren(*bare), IsEmpty());
}

TEST_F(ButtonTest, AHiddenButtonKeepsItsImagesHiddenUntilItIsShown)
{
    Button* button = Root<Button>(kMiddle);
    AddImages(*button, 5);
    // The state does change while the button is hidden; only the drawing waits. Showing it then
    // brings up the image of the last state set, 2 for MouseOver, and not the one for Disabled.
    button->SetState(kStateDisabled);
    button->SetState(kStateMouseOver);
    EXPECT_THAT(VisibleChildren(*button), IsEmpty());
    EXPECT_EQ(QuadCount(), 0) << "nothing of another menu on the screen";
    button->ShowWidget();
    EXPECT_THAT(VisibleChildren(*button), ElementsAre(2));
    button->HideTree();
    // Changing the state after hiding must not bring an image back, so the count of quads stays at
    // zero.
    button->SetState(kStateNormal);
    EXPECT_EQ(QuadCount(), 0);
}

TEST_F(ButtonTest, ACopyIsAPlainButtonWithTheTextAndTheImages)
{
    auto* button = Root<ScreenResButton>({{kParamName, "Res"}});
    AddImages(*button, 5);
    button->SetButtonText("Game_SetDisplayedSaveGame SaveGame1");
    std::unique_ptr<ObjectBase> copy(button->Clone());
    auto* plain = dynamic_cast<Button*>(copy.get());
    ASSERT_NE(plain, nullptr);
    // The copy loses the derived kind and with it the choosing of a screen size; name, text and
    // children are what it keeps.
    EXPECT_EQ(dynamic_cast<ScreenResButton*>(copy.get()), nullptr);
    EXPECT_STREQ(plain->GetButtonText().CStr(), "Game_SetDisplayedSaveGame SaveGame1");
    EXPECT_STREQ(plain->GetName().CStr(), "Res Copy");
    EXPECT_EQ(plain->GetChildren().size(), 5u);
}

TEST_F(ButtonTest, AScreenSizeButtonChoosesItsEntryAndStaysLitWhileItIsConfigured)
{
    const std::vector<std::pair<int, int>>& list = zr::DisplayMgr::Instance()->GetResolutions();
    ASSERT_GE(list.size(), 2u);
    // The configuration starts out at entry 0, which makes the first button the lit one.
    config_->ScreenWidth().value = list[0].first;
    config_->ScreenHeight().value = list[0].second;
    Header menu;
    auto* first = Make<ScreenResButton>({{kParamContext, "0"}, {kParamHitBoxSize, "(0.1, 0.1)"}});
    auto* second = Make<ScreenResButton>(kMiddle);
    second->SetParamText(kParamContext, "1");
    // Bake has to follow, because a parameter set as text takes effect only when it is baked.
    second->Bake(uitest::kUnitScale);
    // The list's length is the first index past its end; together with -1 it tests both sides of
    // the range.
    const std::string past = std::to_string(list.size());
    auto* missing = Make<ScreenResButton>({{kParamContext, past.c_str()}});
    auto* negative = Make<ScreenResButton>({{kParamContext, "-1"}});
    for (ObjectBase* b : {static_cast<ObjectBase*>(first), static_cast<ObjectBase*>(second),
                          static_cast<ObjectBase*>(missing), static_cast<ObjectBase*>(negative)})
        menu.AddChild(b);
    menu.ShowWidget();

    // With the pointer off the buttons, the states after this step come from the configuration
    // alone.
    PointAt(kOff, kOff);
    Step(menu);
    EXPECT_EQ(first->GetState(), kStateActive) << "the configured size";
    EXPECT_EQ(second->GetState(), kStateNormal);
    EXPECT_EQ(missing->GetState(), kStateDisabled);
    EXPECT_EQ(negative->GetState(), kStateDisabled);

    Drive(menu, *second, {{kOn, kOn, false}, {kOn, kOn, true}, {kOn, kOn, false}});
    EXPECT_EQ(config_->ScreenWidth().value, list[1].first);
    EXPECT_EQ(config_->ScreenHeight().value, list[1].second);
    // The click changes two places: the configuration and the settings the display manager holds
    // as pending.
    EXPECT_EQ(zr::DisplayMgr::Instance()->GetPendingSettings().width, list[1].first);
    EXPECT_EQ(zr::DisplayMgr::Instance()->GetPendingSettings().height, list[1].second);
    // Two more steps without a new click. A plain button would have dropped back from Active by
    // now; this one must stay lit because its size is the configured one, and the first must go
    // out.
    Step(menu, 2);
    EXPECT_EQ(second->GetState(), kStateActive);
    EXPECT_EQ(first->GetState(), kStateNormal);
    EXPECT_EQ(missing->GetState(), kStateDisabled) << "disabled for good";
}

TEST_F(ButtonTest, ADropdownBoxOpensItsListUntilTheBoxIsClickedAgain)
{
    auto* box = Root<DropdownBox>(kMiddle);
    AddImages(*box, 5);
    // Added after the five state images, because the box finds its list by its position among the
    // children.
    box->AddChild(Make<TextDisplay>({{kParamInitialText, "Open"}, {kParamLayer, "1"}}));
    box->ShowWidget();
    ObjectBase* list = box->GetChildren()[DropdownBox::kListChild];
    EXPECT_FALSE(list->IsVisible());

    Drive(*box, {{kOn, kOn, false}, {kOn, kOn, true}, {kOn, kOn, false}});
    EXPECT_EQ(box->GetState(), kStateActive);
    EXPECT_TRUE(list->IsVisible());
    EXPECT_THAT(RunQueued(), ElementsAre("Record click"));
    // The list is a child that could be drawn with the others and again by the box itself; the
    // number of texts on its layer tells whether that happened.
    box->RenderTree(0.0f);
    EXPECT_EQ(zr::TextMgr::Instance()->GetLayerTexts(1).size(), 1u) << "the open list is drawn once";
    zr::TextMgr::Instance()->DrawLayer(1);

    EXPECT_THAT(Drive(*box, {{kOff, kOff, false}, {kOff, kOff, true}, {kOn, kOn, false}}),
                ElementsAre(kStateActive, kStateActive, kStateActive))
        << "clicks beside the box (on the list) leave it open";
    EXPECT_TRUE(list->IsVisible());

    // Opening took a press and a release, but closing happens on the press already, and it sends
    // no command.
    Drive(*box, {{kOn, kOn, true}});
    EXPECT_EQ(box->GetState(), kStateNormal);
    EXPECT_FALSE(list->IsVisible());
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(kStateNormal));
    EXPECT_THAT(RunQueued(), IsEmpty());
}

} // namespace
