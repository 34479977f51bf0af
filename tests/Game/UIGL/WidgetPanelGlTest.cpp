// A settings panel of the real widget kinds read from its layout file and drawn through the 2D
// overlay at 800 x 600: a nine-slice panel, a button with its caption, a clipped meter, a slider
// with its knob, a save-game list of three items and a ticked check box, against their stored
// picture.
#include "MenuFrameFixture.h"

#include "Game/UI/Checkbox.h"
#include "Game/UI/ListBox.h"
#include "Game/UI/Meter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace zr::test;

constexpr std::uint32_t kFrame = 0xFF203050u;
constexpr std::uint32_t kFill = 0xFFD8E0E8u;
constexpr std::uint32_t kGreen = 0xFF3C8C50u;
constexpr std::uint32_t kOrange = 0xFFE08030u;
constexpr std::uint32_t kTrough = 0xFF9098A0u;
constexpr std::uint32_t kKnob = 0xFF283848u;
constexpr std::uint32_t kItem = 0xFF6A7FB0u;
constexpr std::uint32_t kBox = 0xFFF8F8F0u;

const char kPanel[] = R"(The settings panel: every kind once.
<Header
    MenuScale = (800, 600)
    Descriptor = Bases
>
<Image
    Name = Panel
    HitBoxPos = (100, 60)
    HitBoxSize = (600, 480)
    ImageFileName = frame.png
    ImageScaleStyle = GRID9
    ImageEdgeSize = 12
    <TextDisplay
        HitBoxPos = (30, 16)
        HitBoxSize = (540, 40)
        InitialText = Settings
        FontSize = 28
        FontColor = FF203050
        Layer = 2
    >
    <Button
        Name = Start
        HitBoxPos = (30, 80)
        HitBoxSize = (240, 50)
        <Image : StateImage
            ImageTintColor = FF808080
        >
        <Image : StateImage
        >
        <Image : StateImage
        >
        <Image : StateImage
        >
        <Image : StateImage
        >
        <TextDisplay
            HitBoxPos = (14, 10)
            HitBoxSize = (220, 40)
            InitialText = Start game
            Layer = 2
        >
    >
    <Image
        HitBoxPos = (330, 80)
        HitBoxSize = (240, 50)
        ImageFileName = trough.png
        Layer = 1
    >
    <Meter
        Name = Food
        HitBoxPos = (330, 80)
        HitBoxSize = (240, 50)
        ImageFileName = fill.png
        VerticalSlider = Clip
        Layer = 2
    >
    <SliderBar
        Name = Volume
        HitBoxPos = (30, 170)
        HitBoxSize = (540, 30)
        SliderRange = (0, 255)
        ExecCommand = Snd_SetMusicVolume
        <Image : Knob
        >
        <Image : Knob
        >
        <Image : Knob
        >
        <Image : Knob
        >
        <Image : Knob
        >
        <Image
            HitBoxPos = (0, 12)
            HitBoxSize = (540, 6)
            ImageFileName = trough.png
            Layer = 1
        >
    >
    <SaveGameListBox
        Name = Saves
        HitBoxPos = (30, 230)
        HitBoxSize = (300, 180)
        <Button
            Name = itemTemplate
            HitBoxSize = (300, 50)
            <Image : ItemImage
            >
            <Image : ItemImage
            >
        >
    >
    <Checkbox
        Name = Fog
        HitBoxPos = (360, 230)
        HitBoxSize = (40, 40)
        <Image : BoxImage
        >
        <Image : BoxImage
            ImageFileName = box.png
        >
        <Image : BoxImage
        >
        <Image : BoxImage
        >
        <Image : BoxImage
            ImageFileName = ticked.png
        >
        <Image : BoxImage
        >
        <Image : BoxImage
        >
        <TextDisplay
            HitBoxPos = (56, 4)
            HitBoxSize = (160, 40)
            InitialText = Fog
            FontColor = FF203050
            Layer = 2
        >
    >
>
)";

// The bases the panel's widgets copy from.
const char kBases[] = R"(<Header
    MenuScale = (800, 600)
>
<Image
    Name = StateImage
    HitBoxSize = (240, 50)
    ImageFileName = green.png
    Layer = 1
>
<Image
    Name = Knob
    HitBoxSize = (20, 30)
    ImageFileName = knob.png
    Layer = 2
>
<Image
    Name = ItemImage
    HitBoxSize = (300, 44)
    ImageFileName = item.png
    Layer = 1
>
<Image
    Name = BoxImage
    HitBoxSize = (40, 40)
    ImageFileName = box.png
    Layer = 1
>
)";

// A square of `size` texels in the colour, framed by a border of `border` texels in another,
// with a cross of it when asked.
std::vector<std::uint32_t> Framed(unsigned size, unsigned border, std::uint32_t inside, std::uint32_t edge,
                                  bool cross)
{
    std::vector<std::uint32_t> texels(size * size, inside);
    for (unsigned y = 0; y < size; ++y)
        for (unsigned x = 0; x < size; ++x)
        {
            const bool onEdge = x < border || y < border || x >= size - border || y >= size - border;
            const bool onCross = cross && (x == y || x + 1 == size - y || x == y + 1 || x + 2 == size - y);
            if (onEdge || onCross)
                texels[y * size + x] = edge;
        }
    return texels;
}

class WidgetPanelGlTest : public MenuFrameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(4));
        // The kit's own meter, which layouts cannot name: the game's meters derive from it.
        menus_->RegisterWidgetType("Meter", &VQ::UI::CreateWidget<VQ::UI::Meter>);
        Put("Resources/UI/Default/Panel.mnu", kPanel);
        Put("Resources/UI/Default/Bases.dsc", kBases);
        const std::string images = "Resources/UI/Default/Images/";
        std::filesystem::create_directories(images);
        // Texel for pixel where it counts: the panel's 16-pixel border cells hold a line of 6 and
        // the fill, so the stretched cells do not blur the line inward; the box is 40 pixels.
        ASSERT_TRUE(WritePng(images + "frame.png", 48, 48, Framed(48, 6, kFill, kFrame, false)));
        ASSERT_TRUE(WritePng(images + "box.png", 40, 40, Framed(40, 3, kBox, kFrame, false)));
        ASSERT_TRUE(WritePng(images + "ticked.png", 40, 40, Framed(40, 3, kBox, kFrame, true)));
        ASSERT_TRUE(WriteSolidPng(images + "green.png", kGreen));
        ASSERT_TRUE(WriteSolidPng(images + "fill.png", kOrange));
        ASSERT_TRUE(WriteSolidPng(images + "trough.png", kTrough));
        ASSERT_TRUE(WriteSolidPng(images + "knob.png", kKnob));
        ASSERT_TRUE(WriteSolidPng(images + "item.png", kItem));
    }
};

TEST_F(WidgetPanelGlTest, ThePanelOfEveryKindDrawsAsItsFileSays)
{
    commands_->ExecuteLine(QF::String("UI_SetMenu Panel"));
    ASSERT_EQ(menus_->FindMenu("Panel"), 0);
    // One step places the slider's knob at its value (no pointer: nothing is pressed); then the
    // tests' own values.
    menus_->Update(1.0f / 30.0f);
    auto* food = dynamic_cast<VQ::UI::Meter*>(menus_->FindObject("Food"));
    auto* fog = dynamic_cast<VQ::UI::Checkbox*>(menus_->FindObject("Fog"));
    auto* saves = dynamic_cast<VQ::UI::ListBox*>(menus_->FindObject("Saves"));
    ASSERT_NE(food, nullptr);
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(saves, nullptr);
    food->SetFill(0.6f);
    fog->SetTicked(true);
    fog->SetState(VQ::UI::kStateNormal);
    EXPECT_EQ(saves->GetItems().size(), 3u);

    const Picture frame = Frame();
    ASSERT_TRUE(frame.ok);
    Keep(frame, "WidgetPanel.png");

    // The panel: the line of its 12-unit border at the corners, its fill inside.
    EXPECT_EQ(At(frame, 102, 62), kFrame);
    EXPECT_EQ(At(frame, 697, 537), kFrame);
    EXPECT_EQ(At(frame, 120, 520), kFill);
    EXPECT_EQ(At(frame, 110, 300), kFill);
    EXPECT_EQ(At(frame, 99, 300), 0xFFFFFFFFu);
    // The button's Normal image at (130, 140) to (370, 190), its white caption on it.
    EXPECT_EQ(At(frame, 132, 142), kGreen);
    EXPECT_EQ(At(frame, 368, 188), kGreen);
    int caption = 0;
    for (unsigned y = 140; y < 190; ++y)
        for (unsigned x = 130; x < 370; ++x)
            caption += ChannelDifference(At(frame, x, y), 0xFFFFFFFFu) < 60;
    EXPECT_GT(caption, 100);
    // The meter is clipped at 60 % of its width, (430, 140) to (574, 190), over its trough.
    EXPECT_EQ(At(frame, 432, 160), kOrange);
    EXPECT_EQ(At(frame, 572, 160), kOrange);
    EXPECT_EQ(At(frame, 577, 160), kTrough);
    EXPECT_EQ(At(frame, 668, 188), kTrough);
    // The knob sits at the middle of the slider, (390, 230) to (410, 260), on the track.
    EXPECT_EQ(At(frame, 400, 245), kKnob);
    EXPECT_EQ(At(frame, 300, 245), kTrough);
    EXPECT_EQ(At(frame, 300, 236), kFill);
    // Three items stacked from the list's top at (130, 290), 50 units apart, with gaps.
    for (unsigned row = 0; row < 3; ++row)
    {
        EXPECT_EQ(At(frame, 200, 292 + 50 * row), kItem) << row;
        EXPECT_EQ(At(frame, 200, 336 + 50 * row), kFill) << row;
    }
    EXPECT_EQ(At(frame, 200, 445), kFill) << "no fourth item";
    // The ticked box at (460, 290): its frame and its cross.
    EXPECT_EQ(At(frame, 461, 291), kFrame);
    EXPECT_EQ(At(frame, 480, 310), kFrame);
    EXPECT_EQ(At(frame, 464, 310), kBox);

    ExpectGolden(frame, "WidgetPanel.png");
}

} // namespace
