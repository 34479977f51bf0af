// Sliders and the save-game list: the value a press sets and the line its release sends, the knob
// that follows the press, and the list's window of items cloned from its template.
#include "Game/UI/ListBox.h"
#include "Game/UI/SliderBar.h"
#include "Game/UI/WidgetTypes.h"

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

constexpr float kEps = 1e-5f;

class SliderListTest : public WidgetTest
{
protected:
    // The knob's centre on the screen, along the slider's axis.
    static float KnobCentre(const SliderBar& slider, int axis)
    {
        // The children stand in the order of the states, so the state is also the index of the
        // image serving as knob. The slider needs an image for each state it reaches, or this
        // reads past the end.
        const ObjectBase* knob = slider.GetChildren()[static_cast<std::size_t>(slider.GetState())];
        float at[2];
        knob->GetAbsolutePosition(at);
        return at[axis] + knob->GetSize()[axis] * 0.5f;
    }

    // A save-game list at (0.1, 0.2) whose template is a button 0.3 x 0.05 at x 0.05 in the
    // 800 x 600 design of the save menus.
    SaveGameListBox* SaveList(bool withTemplate = true)
    {
        auto* list =
            Root<SaveGameListBox>({{kParamHitBoxPos, "(0.1, 0.2)"}, {kParamHitBoxSize, "(0.4, 0.6)"}});
        if (withTemplate)
        {
            // The template bakes with the design size, which turns its pixels into screen
            // fractions: 40 / 800 = 0.05 for x, 240 / 800 = 0.3 wide and 30 / 600 = 0.05 high.
            auto* itemTemplate = Make<Button>();
            itemTemplate->SetParamText(kParamName, "itemTemplate");
            itemTemplate->SetParamText(kParamHitBoxPos, "(40, 0)");
            itemTemplate->SetParamText(kParamHitBoxSize, "(240, 30)");
            itemTemplate->SetParamText(kParamExecCommand, "Record item");
            const float design[2] = {800.0f, 600.0f};
            itemTemplate->Bake(design);
            // The images go in before the template, so they keep the indices 0 to 4 that the
            // states pick and the template follows at 5.
            AddImages(*list, 5);
            list->AddChild(itemTemplate);
        }
        return list;
    }

    // Gives the y of the visible items only, in item order. Hidden ones leave no gap, so an index
    // here is not an item's index: with the list scrolled to 2 the first row is that of item 2.
    static std::vector<float> ShownItemRows(const ListBox& list)
    {
        std::vector<float> rows;
        for (const ObjectBase* item : list.GetItems())
            if (item->IsVisible())
                rows.push_back(item->GetPosition()[1]);
        return rows;
    }
};

TEST_F(SliderListTest, AReleaseOnTheBarSendsThePrefixWithTheValueInTheRange)
{
    // The pointer rests at (0.5, 0.5): a quarter of the way along a bar from 0.375 to 0.875.
    auto* slider = Root<SliderBar>({{kParamHitBoxPos, "(0.375, 0.25)"},
                                    {kParamHitBoxSize, "(0.5, 0.5)"},
                                    {kParamSliderRange, "(0, 100)"},
                                    {kParamExecCommand, "Record vol"}});
    AddImages(*slider, 5);
    slider->ShowWidget();
    Step(*slider);
    Press(true);
    Step(*slider);
    // The value is the fraction along the bar, (0.5 - 0.375) / 0.5. The range comes in with the
    // line that is sent: 0 + 0.25 * 100 = 25.
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_THAT(RunQueued(), IsEmpty()) << "nothing until the release";
    Press(false);
    Step(*slider);
    EXPECT_THAT(RunQueued(), ElementsAre("Record vol 25.000000\""));

    // Without a command the line echoes where one should have been.
    auto* unnamed = Root<SliderBar>({{kParamName, "Volume"}});
    // The fallback prefix opens a quote that it does not close. The quote at the end of a sent
    // line, seen above after 25.000000, closes it, so the echo logs text and value as one string.
    EXPECT_STREQ(unnamed->GetCommandPrefix().CStr(), "echo \"No Exec Command Parsed for object: Volume");
    EXPECT_FALSE(unnamed->IsVertical());
    EXPECT_EQ(unnamed->GetRangeStart(), 0.0f);
    EXPECT_EQ(unnamed->GetRangeEnd(), 1.0f);
    // Activate sends the line without a press, so the value is still the one the slider starts
    // with, 0.5, and the range 0 to 1 leaves it as it is.
    unnamed->Activate();
    RunQueued();
    const std::vector<std::string> log = TakeConsole();
    EXPECT_NE(std::find(log.begin(), log.end(), "No Exec Command Parsed for object: Volume 0.500000"),
              log.end());
}

TEST_F(SliderListTest, TheKnobFollowsADragAlongEitherAxis)
{
    const struct
    {
        const char* label;
        const char* vertical;
        int axis;
    } cases[] = {{"across", nullptr, 0}, {"down", "True", 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        auto* slider = Root<SliderBar>({{kParamHitBoxPos, "(0.2, 0.2)"},
                                        {kParamHitBoxSize, "(0.6, 0.6)"},
                                        {kParamExecCommand, "Record"}});
        if (c.vertical != nullptr)
        {
            slider->SetParamText(kParamVerticalSlider, c.vertical);
            slider->Bake(uitest::kUnitScale);
        }
        for (int i = 0; i < Button::kStateImageCount; ++i)
            slider->AddChild(Make<Image>({{kParamHitBoxSize, "(0.02, 0.04)"}}));
        slider->ShowWidget();
        PointAt(0.3f, 0.3f);
        Step(*slider);
        Press(true);
        for (float at : {0.3f, 0.45f, 0.7f})
        {
            PointAt(at, at);
            Step(*slider);
            EXPECT_EQ(slider->GetState(), kStateDepressed);
            // The cursor is read back from the input instead of using `at`, so the check holds
            // even if the pointer lands slightly off. At 0.45 the value is (0.45 - 0.2) / 0.6,
            // about 0.417.
            const float pointer[2] = {input_->GetCursorX(), input_->GetCursorY()};
            EXPECT_NEAR(slider->GetValue(), (pointer[c.axis] - 0.2f) / 0.6f, kEps);
            EXPECT_NEAR(KnobCentre(*slider, c.axis), pointer[c.axis], kEps)
                << "the knob sits under the pointer";
        }
        EXPECT_THAT(RunQueued(), IsEmpty());
        Press(false);
        Step(*slider);
        EXPECT_EQ(RunQueued().size(), 1u);
    }
}

TEST_F(SliderListTest, ASaveGameListShowsThreeItemsStackedFromItsTop)
{
    SaveGameListBox* list = SaveList();
    list->ShowWidget();
    ASSERT_EQ(list->GetItems().size(), 3u);
    EXPECT_EQ(list->GetShownCount(), 4);
    EXPECT_FALSE(list->FindByName("itemTemplate")->IsVisible());
    std::vector<std::string> texts;
    for (const ObjectBase* item : list->GetItems())
    {
        const auto* button = dynamic_cast<const Button*>(item);
        ASSERT_NE(button, nullptr);
        texts.push_back(button->GetButtonText().CStr());
        EXPECT_EQ(item->GetParent(), nullptr) << "items are not children";
        // Having no parent, an item carries its place on the screen itself: the list's 0.1 plus
        // the template's 0.05.
        EXPECT_NEAR(item->GetPosition()[0], 0.15f, kEps);
        EXPECT_NEAR(item->GetSize()[0], 0.3f, kEps);
    }
    EXPECT_THAT(texts,
                ElementsAre("Game_SetDisplayedSaveGame SaveGame1", "Game_SetDisplayedSaveGame SaveGame2",
                            "Game_SetDisplayedSaveGame SaveGame3"));
    const std::vector<float> rows = ShownItemRows(*list);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_NEAR(rows[i], 0.2f + 0.05f * static_cast<float>(i), kEps);

    // Shown again, the list keeps its three items in their places.
    list->HideTree();
    EXPECT_TRUE(ShownItemRows(*list).empty());
    list->ShowWidget();
    EXPECT_EQ(list->GetItems().size(), 3u);
    // The x is checked again because a second Show must not add the list's 0.1 once more, which
    // would give 0.25.
    EXPECT_NEAR(list->GetItems()[2]->GetPosition()[0], 0.15f, kEps);
    EXPECT_EQ(ShownItemRows(*list).size(), 3u);

    // The items are stepped by the list: a click on one runs its own command.
    const float x = 0.2f, y = 0.2f + 0.05f + 0.025f;
    // The point is the middle of the second row, 0.25 to 0.3. The items were all cloned with the
    // template's command, so the line tells that one item was clicked, not which.
    Drive(*list, {{x, y, false}, {x, y, true}, {x, y, false}});
    EXPECT_THAT(RunQueued(), ElementsAre("Record item"));
}

TEST_F(SliderListTest, AListWithoutATemplateLogsEachMissingItem)
{
    SaveGameListBox* list = SaveList(false);
    list->ShowWidget();
    const std::vector<std::string> log = TakeConsole();
    // Cloning is tried once for each of the three saves, and each failure logs its own line and
    // adds no item.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Listbox did not have 'itemTemplate' object!"), 3);
    EXPECT_TRUE(list->GetItems().empty());
}

TEST_F(SliderListTest, TheScrollPositionMovesTheWindowAtTheNextShow)
{
    SaveGameListBox* list = SaveList();
    list->ShowWidget();
    // Item i sits at 0.2 + 0.05 * (i - position) and shows while i - position is 0 to 3. At 2 only
    // item 2 is left, in the top row; at -1 the items take rows 1 to 3; at 5 they all lie above
    // the window.
    const struct
    {
        int position;
        std::vector<float> rows; // of the shown items, in item order
    } cases[] = {
        {2, {0.2f}},
        {-1, {0.25f, 0.3f, 0.35f}}, // the window starts before the first item
        {5, {}},
        {0, {0.2f, 0.25f, 0.3f}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.position);
        ASSERT_TRUE(SetListScrollPos(*list, c.position));
        list->HideTree();
        list->ShowWidget();
        const std::vector<float> rows = ShownItemRows(*list);
        ASSERT_EQ(rows.size(), c.rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            EXPECT_NEAR(rows[i], c.rows[i], kEps);
        Step(*list);
        list->RenderTree(0.0f);
    }
    Button* plain = Root<Button>();
    EXPECT_FALSE(SetListScrollPos(*plain, 1));
}

TEST_F(SliderListTest, AListsOwnSliderMovesButSendsNothing)
{
    SaveGameListBox* list = SaveList();
    list->SetParamText(kParamExecCommand, "Record list");
    list->Bake(uitest::kUnitScale);
    list->ShowWidget();
    EXPECT_EQ(list->GetRangeEnd(), 2.0f) << "the range runs over the items";
    // The point lies in the list, which reaches down to 0.8, but below its items, whose last row
    // ends at 0.35. So the press reaches the slider: (0.45 - 0.1) / 0.4 = 0.875.
    const float x = 0.45f, y = 0.7f;
    Drive(*list, {{x, y, false}, {x, y, true}, {x, y, false}, {x, y, false}});
    EXPECT_NEAR(list->GetValue(), (input_->GetCursorX() - 0.1f) / 0.4f, kEps);
    EXPECT_THAT(RunQueued(), IsEmpty());
}

} // namespace
