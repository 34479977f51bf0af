// The words of the game's panels measured in the face the game draws them in, at the three
// screens a player picks from. Every tutorial step: each line broken by hand stays one line (no
// word wraps alone onto a line of its own), the lines fit the height of their box, the box lies
// inside the panel and the panel on the screen, clear of the needs and bars down the left side.
// Every interact panel: each action's name ends inside its button, and each title (a type's name
// or a villager's) inside its panel, before the hearts where a panel shows them.
#include "Game/Flow/InteractMenu.h"
#include "Game/Flow/Tutorial.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/VillagerNames.h"

#include "Display/TextMgr.h"
#include "Platform/Text/FontFaces.h"
#include "Platform/Text/GlyphSource.h"
#include "Platform/Text/PinnedFonts.h"
#include "Platform/Text/TextLayout.h"
#include "Platform/Text/TextTypes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace
{

struct Screen
{
    int width, height;
};
constexpr Screen kScreens[] = {{640, 480}, {800, 600}, {1024, 768}};

// The left fifth of the screen holds the needs, the bars and the radar.
constexpr float kLeftColumn = 0.2f;

int HardLines(std::string_view text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// The first line that wraps, for the failure message.
std::string FirstWrappedLine(plat::GlyphSource& glyphs, std::string_view text, int width)
{
    std::size_t start = 0;
    while (start <= text.size())
    {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const plat::TextLayout one = plat::LayoutText(glyphs, line, {0, 0, width, 1000}, plat::kDtWordBreak);
        if (one.lineCount > 1)
            return std::string(line) + " (" + std::to_string(one.width) + " px)";
        start = end + 1;
    }
    return "none";
}

// The game's first face, bold, as the panels draw it.
std::string BoldFacePath()
{
    const std::string family(plat::FamilyForFace(zr::TextMgr::GetFaceName(zr::ARIAL)));
    return texttest::PinnedFontPath(family, true, false);
}

// A text's size made pixels, the way the text manager makes them.
std::unique_ptr<plat::GlyphSource> BoldGlyphs(int size, const Screen& screen)
{
    plat::FontDesc desc;
    desc.height =
        static_cast<int>(static_cast<float>(size) * static_cast<float>(screen.height) * 0.0020833334f);
    desc.weight = plat::kFontWeightBold;
    std::string error;
    std::unique_ptr<plat::GlyphSource> glyphs = plat::OpenFreeTypeGlyphs(BoldFacePath(), 0, desc, &error);
    EXPECT_NE(glyphs, nullptr) << error;
    return glyphs;
}

TEST(PanelWordsTest, EveryTutorialStepFitsItsPanelOnEveryScreen)
{
    const std::string path = BoldFacePath();
    ASSERT_FALSE(path.empty());
    for (const Screen& screen : kScreens)
        for (std::uint32_t n = 0; n < VQ::kTutorialStepCount; ++n)
        {
            SCOPED_TRACE("step " + std::to_string(n) + " at " + std::to_string(screen.width) + " x " +
                         std::to_string(screen.height));
            const VQ::TutorialStep& step = VQ::GetTutorialStepRecord(n);
            const VQ::TutorialWords words = VQ::GetTutorialWords(step);
            EXPECT_GE(step.left, kLeftColumn);
            EXPECT_GE(step.top, 0.0f);
            EXPECT_LE(step.right, 1.0f);
            EXPECT_LE(step.bottom, 1.0f);
            EXPECT_GE(words.left, step.left);
            EXPECT_GE(words.top, step.top);
            EXPECT_LE(words.right, step.right);
            EXPECT_LE(words.bottom, step.bottom);

            // Sized and placed the way the text manager sizes and places a text.
            plat::FontDesc desc;
            desc.height = static_cast<int>(static_cast<float>(words.size) *
                                           static_cast<float>(screen.height) * 0.0020833334f);
            desc.weight = plat::kFontWeightBold;
            std::string error;
            const std::unique_ptr<plat::GlyphSource> glyphs = plat::OpenFreeTypeGlyphs(path, 0, desc, &error);
            ASSERT_NE(glyphs, nullptr) << error;
            const plat::Rect box{static_cast<int>(static_cast<float>(screen.width) * words.left),
                                 static_cast<int>(static_cast<float>(screen.height) * words.top),
                                 static_cast<int>(static_cast<float>(screen.width) * words.right),
                                 static_cast<int>(static_cast<float>(screen.height) * words.bottom)};
            const plat::TextLayout layout = plat::LayoutText(*glyphs, step.text, box, plat::kDtWordBreak);
            EXPECT_EQ(layout.lineCount, HardLines(step.text))
                << "wraps: " << FirstWrappedLine(*glyphs, step.text, box.right - box.left);
            EXPECT_LE(layout.height, box.bottom - box.top);
            // Not so small that the lines are hard to read.
            EXPECT_GE(glyphs->Metrics().height, 10);
        }
}

TEST(PanelWordsTest, EveryActionAndTitleFitsTheInteractPanelOnEveryScreen)
{
    namespace im = VQ::interact;
    std::vector<std::string> actions, titles;
    for (int action = 0; action < VQ::OBJ::kActionCount; ++action)
        actions.emplace_back(VQ::OBJ::ActionName(action));
    for (int type = 0; type < VQ::OBJ::kObjectTypeCount; ++type)
        titles.emplace_back(VQ::OBJ::ObjectTypeTable::TypeName(type));
    for (const char* name : ::MaleFirstNames)
        titles.emplace_back(name);
    for (const char* name : ::FemaleFirstNames)
        titles.emplace_back(name);
    // The texts' size when the panel leaves it as made.
    const int size = zr::Text().size;
    for (const Screen& screen : kScreens)
    {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        const std::unique_ptr<plat::GlyphSource> glyphs = BoldGlyphs(size, screen);
        ASSERT_NE(glyphs, nullptr);
        const auto pixels = [&](float fraction)
        { return static_cast<int>(fraction * static_cast<float>(screen.width)); };
        const auto widthOf = [&](const std::string& text) {
            return plat::LayoutText(*glyphs, text, {0, 0, 10000, 1000}, 0).width;
        };
        EXPECT_LE(glyphs->Metrics().height,
                  static_cast<int>(im::kButtonHeight * static_cast<float>(screen.height)));
        for (const std::string& action : actions)
            EXPECT_LE(widthOf(action), pixels(im::kButtonWidth - im::kLabelOffsetX)) << action;
        for (const std::string& title : titles)
            EXPECT_LE(widthOf(title), pixels(im::kHeartsX - im::kMargin)) << title;
    }
}

} // namespace
