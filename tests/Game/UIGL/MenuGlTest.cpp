// A menu read from its layout file and drawn through the 2D overlay at 800 x 600: design units
// land on the right pixels, children sit inside their parents, hiding a menu takes its quads
// away, and the tooltip's words lie over their shadow on a dark plate in the lower right corner.
#include "MenuFrameFixture.h"

#include "Game/UI/ObjectBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

using namespace zr::test;
using VQ::UI::ObjectBase;

// A coloured rectangle over the widget's own: a screen quad while shown, on its "Layer", in its
// "ImageTintColor".
class Swatch : public ObjectBase
{
public:
    Swatch() : ObjectBase(true) {}
    void Update(float) override {}
    void Render(float) override {}
    void Show() override
    {
        std::uint32_t layer = 0;
        GetParamUnsigned(VQ::UI::kParamLayer, layer);
        std::uint32_t colour = 0xFFFFFFFFu;
        GetParamUnsigned(VQ::UI::kParamImageTintColor, colour, 16);
        quad_ = zr::QuadMgr::Instance()->CreateQuad(static_cast<int>(layer), zr::Quad::kPlain);
        quad_->SetColor(colour);
        Place();
        ShowChildren();
    }
    void Hide() override { quad_ = zr::QuadHandle(); }
    void Relayout() override
    {
        Place();
        ObjectBase::Relayout();
    }

private:
    void Place()
    {
        if (quad_.Get() == nullptr)
            return;
        float at[2];
        GetAbsolutePosition(at);
        quad_->SetRect({at[0], at[1]}, {at[0] + GetSize()[0], at[1] + GetSize()[1]}, 0.0f);
    }
    zr::QuadHandle quad_;
};

// Its "InitialText" over its rectangle, every frame while shown.
class Caption : public ObjectBase
{
public:
    Caption() : ObjectBase(true) {}
    void Update(float) override {}
    void Render(float) override
    {
        float at[2];
        GetAbsolutePosition(at);
        std::uint32_t layer = 0;
        GetParamUnsigned(VQ::UI::kParamLayer, layer);
        zr::Text text(zr::ARIAL, at[0] + GetSize()[0], at[1] + GetSize()[1],
                      GetParamText(VQ::UI::kParamInitialText).CStr(), 20, 0xFFFFFFFFu, at[0], at[1], 0, 1,
                      plat::kDtCenter | plat::kDtVCenter | plat::kDtSingleLine, static_cast<int>(layer));
        text.Submit();
    }
    void Show() override {}
    void Hide() override {}
};

const char kMenu[] = "A small menu: a panel, a button inside it and its caption.\n"
                     "<Header\n"
                     "    MenuScale = (800, 600)\n"
                     ">\n"
                     "<Swatch\n"
                     "    Name = Panel\n"
                     "    HitBoxPos = (200, 150)\n"
                     "    HitBoxSize = (400, 300)\n"
                     "    ImageTintColor = 0xFF30507A\n"
                     "    <Swatch\n"
                     "        Name = Start\n"
                     "        HitBoxPos = (100, 40)\n"
                     "        HitBoxSize = (200, 60)\n"
                     "        ImageTintColor = 0xFFE0A040\n"
                     "        Layer = 1\n"
                     "        <Caption\n"
                     "            HitBoxSize = (200, 60)\n"
                     "            InitialText = Start game\n"
                     "            Layer = 1\n"
                     "        >\n"
                     "    >\n"
                     ">\n";

class MenuGlTest : public MenuFrameFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(Start(12));
        menus_->RegisterWidgetType("Swatch", &VQ::UI::CreateWidget<Swatch>);
        menus_->RegisterWidgetType("Caption", &VQ::UI::CreateWidget<Caption>);
        Put("Resources/UI/Default/Small.mnu", kMenu);
        Put("Resources/UI/Default/Empty.mnu", "<Header\nMenuScale = (800, 600)\n>\n");
    }
};

TEST_F(MenuGlTest, ASmallMenuDrawsWhereItsFileSays)
{
    commands_->ExecuteLine(QF::String("UI_SetMenu Small"));
    menus_->SetToolTipText("Warm yourself by the fire");
    menus_->PlaceToolTip(0.9f, 0.95f);
    menus_->SetToolTipVisible(true);
    const Picture frame = Frame();
    ASSERT_TRUE(frame.ok);
    Keep(frame, "SmallMenu.png");

    // The panel covers (200, 150) to (600, 450); the button (300, 190) to (500, 250).
    EXPECT_EQ(At(frame, 200, 150), 0xFF30507Au);
    EXPECT_EQ(At(frame, 599, 449), 0xFF30507Au);
    EXPECT_EQ(At(frame, 199, 300), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 600, 300), 0xFFFFFFFFu);
    EXPECT_EQ(At(frame, 301, 191), 0xFFE0A040u);
    EXPECT_EQ(At(frame, 499, 249), 0xFFE0A040u);
    EXPECT_EQ(At(frame, 310, 260), 0xFF30507Au);
    // The caption's white letters lie on the button.
    int letters = 0;
    for (unsigned y = 190; y < 250; ++y)
        for (unsigned x = 300; x < 500; ++x)
            letters += ChannelDifference(At(frame, x, y), 0xFFFFFFFFu) < 40;
    EXPECT_GT(letters, 50);
    // The tooltip is kept on the screen: from (558, 508), over its black shadow.
    int tipLight = 0;
    int tipDark = 0;
    for (unsigned y = 500; y < 600; ++y)
        for (unsigned x = 540; x < 800; ++x)
        {
            tipLight +=
                ChannelDifference(At(frame, x, y), 0xFFFFFF80u) < 40 && At(frame, x, y) != 0xFFFFFFFFu;
            tipDark += ChannelDifference(At(frame, x, y), 0xFF000000u) < 60;
        }
    EXPECT_GT(tipDark, 50);
    EXPECT_GT(tipLight, 20);
    for (unsigned y = 0; y < 500; ++y)
        ASSERT_NE(At(frame, 700, y), 0xFF000000u) << "no shadow above the tooltip's box, at " << y;

    ExpectGolden(frame, "SmallMenu.png");

    // Another menu hides this one: its quads go, and nothing of it is drawn.
    commands_->ExecuteLine(QF::String("UI_SetMenu Empty"));
    menus_->SetToolTipVisible(false);
    const Picture after = Frame();
    EXPECT_EQ(At(after, 400, 300), 0xFFFFFFFFu);
    EXPECT_EQ(At(after, 310, 200), 0xFFFFFFFFu);
    EXPECT_EQ(At(after, 700, 560), 0xFFFFFFFFu);
}

} // namespace
