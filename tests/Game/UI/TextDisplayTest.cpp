// Text displays: what a layout makes of a text, the rectangle and layer it is drawn in while
// shown, and the texts the screen-mode and save-slot kinds write.
#include "Game/UI/TextDisplay.h"
#include "Game/UI/SaveSlotDataDisplay.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace
{

using namespace VQ::UI;
using uitest::WidgetTest;

class TextDisplayTest : public WidgetTest
{
protected:
    // The display's text after its Show and one step.
    static std::string Shown(ObjectBase& widget, TextDisplay& display)
    {
        widget.ShowWidget();
        // The text is read after a step as well as the Show, so it does not matter which of the
        // two a kind writes it in.
        widget.UpdateTree(uitest::kStep, false);
        return display.GetText().text;
    }
};

TEST_F(TextDisplayTest, BakeReadsTheFontSizeTextColourAndLayer)
{
    struct Case
    {
        const char* label;
        std::initializer_list<std::pair<int, const char*>> params;
        int font, size;
        const char* text;
        std::uint32_t colour;
        unsigned layer;
    };
    // The colour is read as hex with or without the 0x and is 0xFFFFFFFF when absent. A face name
    // must match the table as written: "COURIER NEW" is not "courier_new", so it falls back to
    // Arial.
    const Case cases[] = {
        {"defaults", {}, zr::ARIAL, 24, "", 0xFFFFFFFFu, 0},
        {"all given",
         {{kParamFont, "courier_new"},
          {kParamFontSize, "16"},
          {kParamInitialText, "Start game"},
          {kParamFontColor, "FF00FF00"},
          {kParamLayer, "3"}},
         zr::COURIER_NEW,
         16,
         "Start game",
         0xFF00FF00u,
         3},
        {"a face not in the table",
         {{kParamFont, "COURIER NEW"}, {kParamFontColor, "0x80112233"}},
         zr::ARIAL,
         24,
         "",
         0x80112233u,
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        TextDisplay display;
        // Bold is set before the Bake to show that Bake writes its own fields into the text and
        // does not start it afresh.
        display.GetText().bold = 1;
        for (const auto& [key, value] : c.params)
            display.SetParamText(key, value);
        display.Bake(uitest::kUnitScale);
        const zr::Text& text = display.GetText();
        EXPECT_EQ(text.font, c.font);
        EXPECT_EQ(text.size, c.size);
        EXPECT_EQ(text.text, c.text);
        EXPECT_EQ(text.colour, c.colour);
        EXPECT_EQ(display.GetLayer(), c.layer);
        EXPECT_EQ(text.bold, 1) << "set in code, kept";
        EXPECT_EQ(text.format, 0u);
    }
}

TEST_F(TextDisplayTest, AShownTextIsSubmittedEveryFrameInItsRectangleAndLayer)
{
    auto* display = Root<TextDisplay>({{kParamHitBoxPos, "(0.25, 0.5)"},
                                       {kParamHitBoxSize, "(0.5, 0.125)"},
                                       {kParamInitialText, "Hello"},
                                       {kParamLayer, "2"}});
    // The empty display shares layer 2, so finding one text there shows that it added none.
    auto* empty = Root<TextDisplay>({{kParamLayer, "2"}});
    display->RenderTree(0.0f);
    EXPECT_TRUE(zr::TextMgr::Instance()->GetLayerTexts(2).empty()) << "hidden: nothing";

    display->ShowWidget();
    empty->ShowWidget();
    for (int frame = 0; frame < 2; ++frame)
    {
        display->RenderTree(0.0f);
        empty->RenderTree(0.0f);
        const std::span<const zr::Text> texts = zr::TextMgr::Instance()->GetLayerTexts(2);
        ASSERT_EQ(texts.size(), 1u) << "an empty text is not submitted";
        EXPECT_EQ(texts[0].text, "Hello");
        EXPECT_FLOAT_EQ(texts[0].x, 0.25f);
        EXPECT_FLOAT_EQ(texts[0].y, 0.5f);
        // The text carries its far edges rather than its size: 0.25 + 0.5 = 0.75 and 0.5 + 0.125 =
        // 0.625.
        EXPECT_FLOAT_EQ(texts[0].right, 0.75f);
        EXPECT_FLOAT_EQ(texts[0].bottom, 0.625f);
        // Drawing the layer ends the frame. The next pass must again find one text, not two, so a
        // display submits itself anew each frame and nothing piles up.
        zr::TextMgr::Instance()->DrawLayer(2);
    }
    EXPECT_EQ(display->Clone(), nullptr);
}

TEST_F(TextDisplayTest, AScreenModeDisplayNamesItsEntryOrSaysItIsMissing)
{
    const std::vector<std::pair<int, int>>& list = zr::DisplayMgr::Instance()->GetResolutions();
    ASSERT_FALSE(list.empty());
    // Both strings are kept in locals because the cases hold only pointers into them. The entries
    // count from 0, so the list's size is the first number past the end.
    const std::string last = std::to_string(list.size() - 1), past = std::to_string(list.size());
    const std::string lastText =
        std::to_string(list.back().first) + " x " + std::to_string(list.back().second);
    const struct
    {
        const char* context;
        std::string text;
    } cases[] = {{last.c_str(), lastText}, {past.c_str(), "Not Available"}, {"-1", "Not Available"}};
    for (const auto& c : cases)
    {
        auto* display = Root<ScreenResDisplay>({{kParamContext, c.context}});
        EXPECT_EQ(Shown(*display, *display), c.text) << c.context;
    }
}

TEST_F(TextDisplayTest, SaveSlotDisplaysShowTheirSlotOrTheChosenOne)
{
    uitest::FakeChoices choices;
    // Three slots make 0 to 2 the valid ones, and of these only slot 1 is filled.
    choices.slotCount = 3;
    SaveSlotSummary& saved = choices.saves[1];
    saved.villagerName = "Alpha";
    saved.villageName = "Glimmersby";
    saved.date = "Mar. 12, 2005";
    saved.time = "10:00 AM";
    saved.male = false;
    saved.attribute = 0.456f;
    choices.saves[4] = saved; // past the slot count: not a save of this scan

    using Maker = ObjectBase* (*)();
    const struct
    {
        Maker make;
        const char* text;
    } kinds[] = {
        {&CreateWidget<SaveGameNameDisplay>, "Alpha"},
        {&CreateWidget<SaveGameVillageDisplay>, "Glimmersby"},
        {&CreateWidget<SaveGameVillageDateDisplay>, "Mar. 12, 2005"},
        {&CreateWidget<SaveGameVillageTimeDisplay>, "10:00 AM"},
        {&CreateWidget<SaveGameGenderDisplay>, "Female"},
        {&CreateWidget<SaveGameAttributeDisplay>, "Body: 45\nMind: 55"},
    };
    // A context fixes the slot and the choice is then ignored: "1" shows its save though 0 is
    // chosen, and "2" is empty though 1 is chosen. Without a context the chosen slot counts.
    const struct
    {
        const char* context; // null: absent
        int chosen;
        bool saved;
    } slots[] = {
        {"1", 0, true},   {"2", 1, false},    {"4", 0, false},
        {"-1", 0, false}, {nullptr, 1, true}, {nullptr, 2, false},
    };
    for (const auto& kind : kinds)
    {
        for (const auto& slot : slots)
        {
            SCOPED_TRACE(std::string(kind.text) + " in slot " +
                         (slot.context != nullptr ? slot.context : "chosen"));
            choices.chosen = slot.chosen;
            std::unique_ptr<ObjectBase> widget(kind.make());
            if (slot.context != nullptr)
                widget->SetParamText(kParamContext, slot.context);
            widget->Bake(uitest::kUnitScale);
            // A cast to a reference throws if a kind is not a save-slot display, so a wrong entry
            // in the table fails the test instead of giving a null to read through.
            auto& display = dynamic_cast<SaveSlotDataDisplay&>(*widget);
            EXPECT_TRUE(display.IsLive());
            // A display tied to a slot without a save reads "New..."; one that follows the choice
            // shows a single space.
            const char* expected = slot.saved ? kind.text : (slot.context != nullptr ? "New..." : " ");
            EXPECT_EQ(Shown(*widget, display), expected);
        }
    }
}

TEST_F(TextDisplayTest, TheAttributeIsSplitIntoBodyAndMind)
{
    uitest::FakeChoices choices;
    choices.slotCount = 1;
    // Body is the attribute in percent with the fraction cut off, and Mind is what is missing to
    // 100, so the two add up: 0.456 gives 45, not 46, and 55. Numbers below 10 are padded to two
    // places and 100 takes three.
    const struct
    {
        float attribute;
        const char* text;
    } cases[] = {
        {0.456f, "Body: 45\nMind: 55"},
        {0.05f, "Body:  5\nMind: 95"},
        {1.0f, "Body: 100\nMind:  0"},
        {0.0f, "Body:  0\nMind: 100"},
    };
    for (const auto& c : cases)
    {
        choices.saves[0].attribute = c.attribute;
        auto* display = Root<SaveGameAttributeDisplay>({{kParamContext, "0"}});
        EXPECT_EQ(Shown(*display, *display), c.text) << c.attribute;
    }
}

} // namespace
