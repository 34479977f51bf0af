// The pointer widgets in a menu of the whole program: the image they show by the style under
// them and the left button, the tooltip, and the game cursor's picks against a fake picker.
#include "Game/UI/Cursor.h"
#include "Game/Links/WorldPicker.h"

#include "GameUiSupport.h"

#include <gmock/gmock.h>

#include <string>
#include <vector>

namespace
{

using test::Object;
using VQ::UI::Cursor;

// Six images, or the first `count` of them, 0.02 by 0.03 each.
std::string CursorObject(const char* type, int count = 6)
{
    std::string images;
    for (int i = 0; i < count; ++i)
        images += Object("Plain", "Name = Image" + std::to_string(i) + "\nHitBoxSize = (0.02, 0.03)\n");
    return Object(type, "Name = Pointer\n", images);
}

// Over empty space at the top left; a button of the interact style in the middle, a text field's
// style at the right, and a panel with a tooltip around a button of its own below.
const std::string kWidgets =
    Object("Plain",
           "Name = Quit\nHitBoxPos = (0.4, 0.4)\nHitBoxSize = (0.2, 0.2)\nCursorStyle = Interact\n") +
    Object("Plain", "Name = Field\nHitBoxPos = (0.7, 0.4)\nHitBoxSize = (0.2, 0.2)\nCursorStyle = Text\n") +
    Object("Plain",
           "Name = Panel\nHitBoxPos = (0.4, 0.7)\nHitBoxSize = (0.3, 0.2)\nToolTip = Quit the game\n",
           Object("Plain", "Name = Inner\nHitBoxPos = (0.05, 0.05)\nHitBoxSize = (0.1, 0.1)\n"));

constexpr float kEmpty[2] = {0.1f, 0.1f};
constexpr float kOverQuit[2] = {0.5f, 0.5f};
constexpr float kOverField[2] = {0.8f, 0.5f};
constexpr float kOverInner[2] = {0.5f, 0.8f};

class CursorTest : public test::GameUiTest
{
protected:
    Cursor& MakeMenu(const char* type, int images = 6)
    {
        VQ::UI::ObjectBase* root = ShowMenu("Pointers", kWidgets + CursorObject(type, images));
        auto* cursor = root != nullptr ? dynamic_cast<Cursor*>(root->FindByName("Pointer")) : nullptr;
        EXPECT_NE(cursor, nullptr);
        return *cursor;
    }
    // The one image shown, -1 for none, -2 for more than one.
    static int ShownImage(const Cursor& cursor)
    {
        int shown = -1;
        for (std::size_t i = 0; i < cursor.GetChildren().size(); ++i)
            if (cursor.GetChildren()[i]->IsVisible())
                shown = shown == -1 ? static_cast<int>(i) : -2;
        return shown;
    }
};

TEST_F(CursorTest, TheImageFollowsTheStyleUnderThePointerAndTheLeftButton)
{
    struct Case
    {
        const char* name;
        int images;
        const float* at;
        bool down;
        int shown;
    } cases[] = {
        {"empty space", 6, kEmpty, false, 0},
        {"empty space, pressed", 6, kEmpty, true, 1},
        {"interact", 6, kOverQuit, false, 2},
        {"interact, pressed", 6, kOverQuit, true, 3},
        {"text", 6, kOverField, false, 4},
        {"text, pressed", 6, kOverField, true, 5},
        {"text with two images", 2, kOverField, false, 1},
        {"interact with one image, pressed", 1, kOverQuit, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Cursor& cursor = MakeMenu("Cursor", c.images);
        ASSERT_EQ(ShownImage(cursor), 0) << "shown with the first image";
        PointAt(c.at[0], c.at[1]);
        Button(plat::kMouseLeft, c.down);
        Step();
        EXPECT_EQ(ShownImage(cursor), c.shown);
        EXPECT_EQ(cursor.GetImageIndex(), c.shown);
        // The cursor sits on the pointer, and its images move with it.
        EXPECT_EQ(cursor.GetPosition()[0], input_->GetCursorX());
        EXPECT_EQ(cursor.GetPosition()[1], input_->GetCursorY());
        float image[2];
        cursor.GetChildren()[0]->GetAbsolutePosition(image);
        EXPECT_EQ(image[0], input_->GetCursorX());
        Button(plat::kMouseLeft, false);
        Run("UI_ClearMenus");
    }
}

TEST_F(CursorTest, ACursorWithoutImagesHidesItself)
{
    VQ::UI::ObjectBase* root = ShowMenu("Bare", Object("Cursor", "Name = Pointer\n"));
    ASSERT_NE(root, nullptr);
    EXPECT_FALSE(root->FindByName("Pointer")->IsVisible());
    Step();
}

TEST_F(CursorTest, TheTooltipOfAnAncestorShowsUnderThePointerImageUntilThePointerMovesOff)
{
    MakeMenu("Cursor");
    PointAt(kOverInner[0], kOverInner[1]);
    Step();
    ASSERT_TRUE(menus_->IsToolTipVisible());
    EXPECT_EQ(menus_->GetToolTipText().text, "Quit the game");
    EXPECT_FLOAT_EQ(menus_->GetToolTipText().x, input_->GetCursorX());
    EXPECT_FLOAT_EQ(menus_->GetToolTipText().y, input_->GetCursorY() + 0.03f + Cursor::kToolTipGap);

    // Resting or moving over the panel keeps it, placed again under the pointer.
    Step(3);
    EXPECT_TRUE(menus_->IsToolTipVisible());
    plat::InjectMouseMotion(10, 0);
    Step();
    EXPECT_TRUE(menus_->IsToolTipVisible());
    EXPECT_FLOAT_EQ(menus_->GetToolTipText().x, input_->GetCursorX());

    // Off it, the first move takes it away; over a widget without one it stays away.
    PointAt(kOverQuit[0], kOverQuit[1]);
    Step();
    EXPECT_FALSE(menus_->IsToolTipVisible());
    Step(2);
    EXPECT_FALSE(menus_->IsToolTipVisible());
}

// Writes down every pick.
class FakePicker : public VQ::UI::WorldPicker
{
public:
    void UpdateHoverTarget(float x, float y) override
    {
        picks.push_back("hover " + std::to_string(x) + " " + std::to_string(y));
    }
    void HandleWorldClick(float x, float y, bool rightButton) override
    {
        picks.push_back(std::string(rightButton ? "right " : "left ") + std::to_string(x) + " " +
                        std::to_string(y));
    }
    std::vector<std::string> picks;
};

class CursorPickTest : public CursorTest
{
protected:
    void SetUp() override
    {
        CursorTest::SetUp();
        previous_ = VQ::UI::GetWorldPicker();
        VQ::UI::SetWorldPicker(&picker_);
    }
    void TearDown() override
    {
        VQ::UI::SetWorldPicker(previous_);
        CursorTest::TearDown();
    }
    std::string At() const
    {
        return std::to_string(input_->GetCursorX()) + " " + std::to_string(input_->GetCursorY());
    }

    FakePicker picker_;
    VQ::UI::WorldPicker* previous_ = nullptr;
};

TEST_F(CursorPickTest, TheGameCursorPicksTheWorldOnlyWhereNoWidgetTakesThePointer)
{
    using testing::ElementsAre;
    using testing::IsEmpty;
    Cursor& cursor = MakeMenu("GameCursor");

    PointAt(kEmpty[0], kEmpty[1]);
    Step();
    EXPECT_THAT(picker_.picks, ElementsAre("hover " + At())) << "no button: the hover pick alone";

    // A held left button clicks in every step it stays down.
    picker_.picks.clear();
    Button(plat::kMouseLeft, true);
    Step(2);
    EXPECT_THAT(picker_.picks, ElementsAre("hover " + At(), "left " + At(), "hover " + At(), "left " + At()));

    // Over a widget the left button is the widget's.
    Button(plat::kMouseLeft, false);
    PointAt(kOverQuit[0], kOverQuit[1]);
    Step();
    Button(plat::kMouseLeft, true);
    Step();
    Button(plat::kMouseLeft, false);
    picker_.picks.clear();
    Step();
    EXPECT_THAT(picker_.picks, IsEmpty());
    EXPECT_EQ(cursor.GetStyle(), VQ::UI::kCursorInteract);

    // The right button goes to the game even over a widget, in the plain style.
    Button(plat::kMouseRight, true);
    Step();
    EXPECT_THAT(picker_.picks, ElementsAre("hover " + At(), "right " + At()));
    EXPECT_EQ(cursor.GetStyle(), VQ::UI::kCursorPlain);
    EXPECT_EQ(ShownImage(cursor), 0);
}

TEST_F(CursorPickTest, AMenusPlainCursorNeverPicks)
{
    MakeMenu("Cursor");
    PointAt(kEmpty[0], kEmpty[1]);
    Button(plat::kMouseRight, true);
    Button(plat::kMouseLeft, true);
    Step(2);
    EXPECT_TRUE(picker_.picks.empty());
}

} // namespace
