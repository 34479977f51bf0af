// The text manager on the headless device: the font table, the font cache by style, what a
// failed font or a wrong layer does, and the lists a frame empties.
#include "Display/TextMgr.h"
#include "Display/DisplayTestFixture.h"
#include "Display/TwoDimensionalMgr.h"
#include "Platform/Text/PinnedFonts.h"
#include "Support/TempDir.h"

#include <cmath>
#include <fstream>
#include <limits>

namespace zr
{
namespace
{

// Pinned fonts that can be told to find nothing, as a machine without the families would.
class SwitchableFonts final : public plat::FontResolver
{
public:
    // Installs itself for as long as it lives, so holding the object is all a test has to do. The
    // destructor sets the resolver back to null.
    SwitchableFonts() { plat::SetFontResolver(this); }
    ~SwitchableFonts() override { plat::SetFontResolver(nullptr); }
    bool Resolve(std::string_view family, bool bold, bool italic, plat::FontFile* file) override
    {
        ++asked;
        if (missing)
            return false;
        // An empty path means that no pinned font fits the style, which is reported as not found.
        file->path = texttest::PinnedFontPath(family, bold, italic);
        return !file->path.empty();
    }
    bool missing = false;
    int asked = 0;
};

class TextMgrTest : public test::DisplayTest
{
protected:
    void MakeManagers(int layerCount)
    {
        // The 2D manager takes its layers from a file with one ENUM_TAG line per layer: a count of
        // 3 writes L0, L1 and L2, and a count of 0 leaves the file empty.
        const std::string file = (dir_.Path() / "layers.txt").string();
        std::ofstream out(file);
        for (int i = 0; i < layerCount; ++i)
            out << "ENUM_TAG(L" << i << ")\n";
        // Closing flushes the lines to disk before the file's name is handed to the 2D manager.
        out.close();
        TwoDimensionalMgr::AddRef(file);
        TextMgr::AddRef();
    }
    void TearDown() override
    {
        // The checks let a test end without having called MakeManagers. The text manager goes
        // first, the reverse of the order in which the two were made.
        if (TextMgr::Instance() != nullptr)
            TextMgr::Release();
        if (TwoDimensionalMgr::Instance() != nullptr)
            TwoDimensionalMgr::Release();
        test::DisplayTest::TearDown();
    }
    static TextMgr& Texts() { return *TextMgr::Instance(); }

    ::test::TempDir dir_{"textmgr"};
    // As a member it outlives TearDown, so the resolver is still installed while the managers are
    // released.
    SwitchableFonts fonts_;
};

// Names are looked up with underscores but face names come back with spaces, so a face name cannot
// be fed back into the lookup: COURIER NEW with a space gives 0, the same as an unknown or empty
// name.
TEST(TextFontTable, NamesMatchWithoutCaseButOnlyWithUnderscores)
{
    const struct
    {
        const char* name;
        int index;
    } kCases[] = {
        {"courier_new", 6},        {"COURIER_NEW", 6}, {"COURIER NEW", 0}, {"Wingdings", 0}, {"", 0},
        {"palatino_linotype", 12}, {"Times", 1},       {"courier", 5}};
    for (const auto& c : kCases)
        EXPECT_EQ(TextMgr::GetFontIndex(c.name), c.index) << c.name;
    EXPECT_EQ(TextMgr::GetFaceName(COURIER_NEW), "COURIER NEW");
    EXPECT_EQ(TextMgr::GetFaceName(BOOKMAN_OLD_STYLE), "BOOKMAN OLD STYLE");
}

TEST_F(TextMgrTest, DefaultTextSitsOnTheTopmostLayer)
{
    MakeManagers(3);
    // Built only after the managers, because the default layer depends on the layer count: with 3
    // layers the topmost is 2.
    const Text text;
    EXPECT_EQ(text.font, ARIAL);
    EXPECT_EQ(text.size, 12);
    EXPECT_EQ(text.layer, 2);
    EXPECT_EQ(text.text, "NONE");
    EXPECT_EQ(text.colour, 0xFF000000u);
    EXPECT_EQ(text.right, 1.0f);
    EXPECT_EQ(text.bottom, 1.0f);
    EXPECT_EQ(Texts().GetLayerCount(), 3);
}

TEST_F(TextMgrTest, FontsAreSharedByStyleNotByColour)
{
    MakeManagers(1);
    Text black;
    Text red = black;
    red.colour = 0xFFFF0000u;
    Text bold = black;
    bold.bold = 1;
    plat::Font* a = Texts().GetFont(black);
    ASSERT_NE(a, nullptr);
    // Colour takes no part in the match, so the red text gets the very font made for the black
    // one.
    EXPECT_EQ(Texts().GetFont(red), a);
    plat::Font* b = Texts().GetFont(bold);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a);
    EXPECT_EQ(Texts().GetFontCount(), 2u);
    // The last argument is the bold flag, which is why this finds b. Size 13 was never requested
    // through GetFont, so the next lookup finds nothing.
    EXPECT_EQ(Texts().FindFont(ARIAL, 12, 0, 1), b);
    EXPECT_EQ(Texts().FindFont(ARIAL, 13, 0, 0), nullptr);
    // Without the fixed-size display the height follows the back buffer's 480 lines: 12 units.
    EXPECT_EQ(a->GetDesc().height,
              static_cast<int>(12.0f * static_cast<float>(params_.backBufferHeight) * 0.0020833334f));
    EXPECT_EQ(b->GetDesc().weight, plat::kFontWeightBold);
}

TEST_F(TextMgrTest, AFailedFontIsTriedAgainAndLoggedOncePerStyle)
{
    MakeManagers(1);
    fonts_.missing = true;
    Text plain;
    Text italic;
    italic.italic = 1;
    // Three requests fail but only two styles are involved. The repeated plain request adds no
    // second line, hence 2 failures in the log.
    EXPECT_EQ(Texts().GetFont(plain), nullptr);
    EXPECT_EQ(Texts().GetFont(plain), nullptr);
    EXPECT_EQ(Texts().GetFont(italic), nullptr);
    std::size_t failures = 0;
    for (const test::CapturedLine& line : test::CapturedLog())
        failures += line.text.starts_with("Could not create font ARIAL");
    EXPECT_EQ(failures, 2u);

    fonts_.missing = false;
    // A failure is not remembered as a final answer: once the family can be found, the same style
    // gets its font. The count of 1 shows that the failed attempts left no entries in the cache.
    EXPECT_NE(Texts().GetFont(plain), nullptr);
    EXPECT_EQ(Texts().GetFontCount(), 1u);
}

TEST_F(TextMgrTest, TextsOnAWrongLayerAreDroppedWithOneLinePerLayer)
{
    MakeManagers(2);
    // With two layers the valid numbers are 0 and 1, so -1 and 2 lie just outside. Five texts are
    // dropped but they name three different layers, which gives 3 lines.
    for (int layer : {-1, 2, 2, 7, -1})
    {
        Text text;
        text.layer = layer;
        text.Submit();
    }
    std::size_t lines = 0;
    for (const test::CapturedLine& line : test::CapturedLog())
        lines += line.text.starts_with("Text on layer ");
    EXPECT_EQ(lines, 3u);
    EXPECT_TRUE(Texts().GetLayerTexts(0).empty());
    EXPECT_TRUE(Texts().GetLayerTexts(1).empty());
}

TEST_F(TextMgrTest, WithoutLayersEvenTheDefaultTextIsDropped)
{
    MakeManagers(0);
    Text text;
    EXPECT_EQ(text.layer, TwoDimensionalMgr::kNoLayer);
    text.Submit();
    EXPECT_EQ(CountLines("Text on layer -1 dropped: there are 0 2D layers"), 1u);
}

TEST_F(TextMgrTest, DrawingALayerEmptiesOnlyThatList)
{
    MakeManagers(2);
    Text low;
    low.layer = 0;
    low.Submit();
    low.Submit();
    // A default text goes to the topmost layer, here 1, so it must survive the drawing of layer 0.
    Text().Submit();
    ASSERT_EQ(Texts().GetLayerTexts(0).size(), 2u);
    ASSERT_EQ(device_->BeginScene(), plat::kOk);
    Texts().DrawLayer(0);
    EXPECT_TRUE(Texts().GetLayerTexts(0).empty());
    EXPECT_EQ(Texts().GetLayerTexts(1).size(), 1u);
    Texts().DrawAllLayers();
    EXPECT_TRUE(Texts().GetLayerTexts(1).empty());
    device_->EndScene();
}

TEST_F(TextMgrTest, WorldTextsAtAnImpossiblePlaceAreDropped)
{
    MakeManagers(1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One finite place, then one bad coordinate on each axis in turn, so that a check that skipped
    // an axis would let a text through.
    const float places[][3] = {{1, 2, 3}, {nan, 0, 0}, {0, inf, 0}, {0, 0, -inf}};
    for (const auto& at : places)
        Texts().SubmitWorldText(at, Text());
    EXPECT_EQ(Texts().GetWorldTextCount(), 1u);
    Texts().DrawWorldTexts();
    EXPECT_EQ(Texts().GetWorldTextCount(), 0u);
}

TEST_F(TextMgrTest, LosingTheDeviceEmptiesTheCache)
{
    MakeManagers(1);
    ASSERT_NE(Texts().GetFont(Text()), nullptr);
    EXPECT_EQ(LoseAndReset(&Texts()), plat::kOk);
    // The reset does not rebuild the fonts. The cache stays empty until the next GetFont makes the
    // font again.
    EXPECT_EQ(Texts().GetFontCount(), 0u);
    EXPECT_NE(Texts().GetFont(Text()), nullptr);
}

} // namespace
} // namespace zr
