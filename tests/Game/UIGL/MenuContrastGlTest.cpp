// The game's own menus, read from the staged game folder and drawn at 800 x 600, each text read
// back against what lies behind it: over white (the intro's clear colour, and a menu snowflake,
// which is drawn under the menus and can sit behind any label) and over the menus' dark blue,
// every text's letters stand out from the pixels around them by a contrast ratio of at least
// 4.5 (relative luminance, as the web's accessibility rules measure it); the tool tip too, over
// a menu's button and the bare background beside it.
#include "MenuFrameFixture.h"

#include "Display/TextMgr.h"
#include "Game/Flow/GameWidgetTypes.h"
#include "Support/Contrast.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace zr::test;

// Behind the menus, in the game: the intro's clear colour and the menus' own.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kMenuBlue = 0xFF004080u;

using ::test::kLeastContrast;

::test::TextMeasure MeasureText(const Picture& frame, const zr::Text& text)
{
    const auto px = [](float f, unsigned size) { return static_cast<int>(f * static_cast<float>(size)); };
    return ::test::MeasureText(frame, px(text.x, frame.width), px(text.y, frame.height),
                               px(text.right, frame.width), px(text.bottom, frame.height), text.colour);
}

// A text drawn a few pixels off under the same words on a lower layer is that text's shadow,
// read with it.
bool IsShadow(const zr::Text& text, const std::vector<zr::Text>& all)
{
    return std::any_of(all.begin(), all.end(),
                       [&](const zr::Text& other)
                       {
                           return other.layer > text.layer && other.text == text.text &&
                                  std::abs(other.x - text.x) < 0.005f && std::abs(other.y - text.y) < 0.005f;
                       });
}

class MenuContrastGlTest : public MenuFrameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(12));
        // The game's menus name the game's own kinds (save slots, meters) beside the kit's.
        VQ::UI::RegisterGameWidgetTypes(*menus_);
        std::filesystem::copy(std::filesystem::path(GLIMRA_GAME_DIR) / "Resources" / "UI", "Resources/UI",
                              std::filesystem::copy_options::recursive);
    }

    // One frame of the menus over the colour, and the texts it drew. As in the game, the quads
    // are sent before the menus draw.
    Picture FrameOver(std::uint32_t clear, std::vector<zr::Text>* texts)
    {
        EXPECT_EQ(device_->BeginScene(), gltest::kOk);
        EXPECT_EQ(device_->Clear(gltest::kClearTarget | gltest::kClearZBuffer, clear, 1.0f, 0), gltest::kOk);
        zr::QuadMgr::Instance()->Rebuild();
        menus_->Render(0.0f);
        const zr::TextMgr* textMgr = zr::TextMgr::Instance();
        for (int layer = 0; layer < textMgr->GetLayerCount(); ++layer)
            for (const zr::Text& text : textMgr->GetLayerTexts(layer))
                texts->push_back(text);
        zr::TwoDimensionalMgr::Instance()->Draw();
        const Picture p = BackBuffer();
        device_->EndScene();
        return p;
    }

    // Every text of the frame that is not a shadow, with what it failed.
    // `only`, when given, picks the one text to read.
    void ExpectLegible(const std::string& menu, std::uint32_t clear, const std::string& only = {})
    {
        std::vector<zr::Text> texts;
        const Picture frame = FrameOver(clear, &texts);
        ASSERT_TRUE(frame.ok);
        std::ostringstream name;
        name << "Contrast_" << menu << "_" << std::hex << clear << ".png";
        Keep(frame, name.str());
        int measured = 0;
        for (const zr::Text& text : texts)
        {
            if (text.text.empty() || IsShadow(text, texts) || (!only.empty() && text.text != only))
                continue;
            SCOPED_TRACE(menu + ": \"" + text.text + "\"");
            const ::test::TextMeasure m = MeasureText(frame, text);
            ++measured;
            ASSERT_TRUE(m.seen) << "no pixel of its colour " << std::hex << text.colour;
            // Letters fill a small part of their box; a box of their colour is no text to read.
            EXPECT_LT(m.letters, 0.6) << "in " << name.str();
            EXPECT_GE(m.contrast, kLeastContrast)
                << "colour " << std::hex << text.colour << " over " << m.worst << " in " << name.str();
        }
        EXPECT_GT(measured, 0) << menu << " drew no text";
    }
};

TEST_F(MenuContrastGlTest, EveryTextOfEveryMenuStandsOutFromWhatIsBehindIt)
{
    const char* const kMenus[] = {"Intro", "Options_Play", "NewCharacter", "Options", "InGame_Options"};
    for (const char* menu : kMenus)
        for (const std::uint32_t clear : {kWhite, kMenuBlue})
        {
            commands_->ExecuteLine(QF::String((std::string("UI_SetMenu ") + menu).c_str()));
            ExpectLegible(menu, clear);
        }
}

TEST_F(MenuContrastGlTest, TheToolTipStandsOutOverAnyMenu)
{
    commands_->ExecuteLine(QF::String("UI_SetMenu Options_Play"));
    const char* const kTip = "Warm yourself by the fire";
    menus_->SetToolTipText(kTip);
    // Over the top of a save slot's button and over the bare background at once.
    menus_->PlaceToolTip(0.55f, 0.22f);
    menus_->SetToolTipVisible(true);
    for (const std::uint32_t clear : {kWhite, kMenuBlue})
        ExpectLegible("ToolTip", clear, kTip);

    // A widget whose tip is blank shows neither words nor a plate; a tip gone takes its plate
    // with it in the same frame.
    std::vector<zr::Text> texts;
    menus_->SetToolTipVisible(false);
    const Picture without = FrameOver(kWhite, &texts);
    commands_->ExecuteLine(QF::String("UI_SetMenu Options_Play"));
    menus_->SetToolTipVisible(true);
    FrameOver(kWhite, &texts);
    commands_->ExecuteLine(QF::String("UI_SetMenu Options_Play"));
    EXPECT_TRUE(FrameOver(kWhite, &texts).argb == without.argb) << "a plate left by the tip";
    menus_->SetToolTipText("  ");
    menus_->SetToolTipVisible(true);
    const Picture blank = FrameOver(kWhite, &texts);
    ASSERT_TRUE(without.ok && blank.ok);
    EXPECT_TRUE(without.argb == blank.argb);
}

// The title of each full-screen menu (its largest words) stands in the middle of the screen, over
// the middle of its panel, as the player reads it: its letters, not its box, which the layout
// places by hand for the face it was drawn with.
TEST_F(MenuContrastGlTest, EachMenuTitleStandsInTheMiddle)
{
    for (const char* menu : {"Intro", "Options_Play", "NewCharacter", "Options"})
    {
        commands_->ExecuteLine(QF::String((std::string("UI_SetMenu ") + menu).c_str()));
        std::vector<zr::Text> texts;
        const Picture frame = FrameOver(kMenuBlue, &texts);
        ASSERT_TRUE(frame.ok);
        const auto title = std::max_element(
            texts.begin(), texts.end(), [](const zr::Text& a, const zr::Text& b) { return a.size < b.size; });
        ASSERT_NE(title, texts.end()) << menu;
        // The columns where its letters show; a column of its colour from top to bottom of the
        // box is a panel's edge passing through, no letter.
        const auto px = [](float f, unsigned size) { return static_cast<int>(f * static_cast<float>(size)); };
        const int left = px(title->x, frame.width), right = std::min(px(title->right, frame.width), 800);
        const int top = px(title->y, frame.height), bottom = std::min(px(title->bottom, frame.height), 600);
        int x0 = right, x1 = left - 1;
        for (int x = left; x < right; ++x)
        {
            int rows = 0;
            for (int y = top; y < bottom; ++y)
                rows += ::test::ChannelDifference(At(frame, x, y), title->colour) <= 24 ? 1 : 0;
            if (rows > 0 && rows < bottom - top)
                x0 = std::min(x0, x), x1 = std::max(x1, x);
        }
        ASSERT_LE(x0, x1) << menu << ": \"" << title->text << "\" shows no letter";
        EXPECT_NEAR((x0 + x1) / 2.0, (frame.width - 1) / 2.0, 4.0)
            << menu << ": \"" << title->text << "\" spans " << x0 << " to " << x1;
    }
}

} // namespace
