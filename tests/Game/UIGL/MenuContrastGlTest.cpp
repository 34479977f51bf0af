// The game's own menus, read from the staged game folder and drawn at 800 x 600, each text read
// back against what lies behind it: over white (the intro's clear colour, and a menu snowflake,
// which is drawn under the menus and can sit behind any label) and over the menus' dark blue,
// every text's letters stand out from the pixels around them by a contrast ratio of at least
// 4.5 (relative luminance, as the web's accessibility rules measure it); the tool tip too, over
// a menu's button and the bare background beside it.
#include "MenuFrameFixture.h"

#include "Display/TextMgr.h"
#include "Game/Flow/GameWidgetTypes.h"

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

constexpr double kLeastContrast = 4.5;
// Behind the menus, in the game: the intro's clear colour and the menus' own.
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kMenuBlue = 0xFF004080u;

double Channel(std::uint32_t value)
{
    const double c = static_cast<double>(value & 0xFFu) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(std::uint32_t argb)
{
    return 0.2126 * Channel(argb >> 16) + 0.7152 * Channel(argb >> 8) + 0.0722 * Channel(argb);
}

double Contrast(std::uint32_t a, std::uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Measure
{
    bool seen = false;       // some of its pixels have the text's colour
    double letters = 0.0;    // the share of the text's area in the text's colour
    double contrast = 0.0;   // against the least distinct twentieth of the pixels around its letters
    std::uint32_t worst = 0; // a pixel of that twentieth
};

// The text's letters are the pixels of its colour inside its rectangle; what lies behind them is
// every other pixel of the letters' own box that is more than two pixels from a letter.
Measure MeasureText(const Picture& frame, const zr::Text& text)
{
    const auto clampX = [&](float f)
    { return std::clamp(static_cast<int>(f * frame.width), 0, int(frame.width)); };
    const auto clampY = [&](float f)
    { return std::clamp(static_cast<int>(f * frame.height), 0, int(frame.height)); };
    const int left = clampX(text.x), top = clampY(text.y), right = clampX(text.right),
              bottom = clampY(text.bottom);
    const std::uint32_t colour = text.colour | 0xFF000000u;
    const int w = static_cast<int>(frame.width), h = static_cast<int>(frame.height);
    std::vector<std::uint8_t> letter(static_cast<std::size_t>(w) * h, 0);
    int x0 = w, y0 = h, x1 = -1, y1 = -1;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (ChannelDifference(frame.At(x, y), colour) < 40)
            {
                letter[static_cast<std::size_t>(y) * w + x] = 1;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    Measure m;
    if (x1 < 0)
        return m;
    m.seen = true;
    x0 = std::max(0, x0 - 3), y0 = std::max(0, y0 - 3), x1 = std::min(w - 1, x1 + 3),
    y1 = std::min(h - 1, y1 + 3);
    const auto nearLetter = [&](int x, int y)
    {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int u = x + dx, v = y + dy;
                if (u >= 0 && v >= 0 && u < w && v < h && letter[static_cast<std::size_t>(v) * w + u] != 0)
                    return true;
            }
        return false;
    };
    int letters = 0, area = 0;
    std::vector<std::pair<double, std::uint32_t>> around;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
        {
            ++area;
            letters += letter[static_cast<std::size_t>(y) * w + x];
            if (!nearLetter(x, y))
                around.emplace_back(Contrast(colour, frame.At(x, y)), frame.At(x, y));
        }
    m.letters = static_cast<double>(letters) / area;
    if (around.empty())
        return m;
    std::sort(around.begin(), around.end());
    const auto& twentieth = around[around.size() / 20];
    m.contrast = twentieth.first;
    m.worst = twentieth.second;
    return m;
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
            const Measure m = MeasureText(frame, text);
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

} // namespace
