// Images and meters on the headless overlay: what the layout parameters make of an image, the
// quad it holds exactly while shown, its copies, and the shape a meter's fill gives the quad.
#include "Game/UI/Image.h"
#include "Game/UI/Meter.h"

#include "WidgetSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace VQ::UI;
using uitest::ExpectShape;
using uitest::kEps;
using uitest::QuadShape;
using uitest::WidgetTest;

class ImageTest : public WidgetTest
{
protected:
    // The folders must exist before the pictures can be written. One picture lies in the skin's
    // image folder and one elsewhere, for the two ways of finding a texture. A failed ASSERT in
    // SetUp keeps the test body from running.
    void SetUp() override
    {
        WidgetTest::SetUp();
        std::filesystem::create_directories("Resources/UI/Default/Images");
        std::filesystem::create_directories("Resources/Textures");
        ASSERT_TRUE(zr::test::WriteSolidPng("Resources/UI/Default/Images/button.png", 0xFF20A040));
        ASSERT_TRUE(zr::test::WriteSolidPng("Resources/Textures/x.png", 0xFFA02040));
    }
};

TEST_F(ImageTest, BakeReadsStyleSourceAndEdgeInTheMenusUnits)
{
    struct Case
    {
        const char* label;
        // A null text leaves its parameter unset, which is not the same as setting it to something
        // unreadable.
        const char* style; // null: absent
        const char* imageSize;
        const char* srcPos;
        const char* srcSize;
        int scaleStyle;
        float edge, u, v, su, sv;
    };
    // Design units of 800 x 600: the edge is divided by the height.
    const Case cases[] = {
        {"lower half in texels", nullptr, "(256, 256)", "(0, 128)", "(256, 128)", 0, 0.0f, 0.0f, 0.5f, 1.0f,
         0.5f},
        {"texture coordinates without a size", "GRID9", nullptr, "(0.25, 0)", "(0.5, 1)", 1, 0.02f, 0.25f,
         0.0f, 0.5f, 1.0f},
        {"border outside", "invgrid9", nullptr, nullptr, nullptr, 2, 0.02f, 0.0f, 0.0f, 1.0f, 1.0f},
        {"other words stretch", "Stretched", nullptr, "(1 1)", nullptr, 0, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f},
    };
    const float scale[2] = {800.0f, 600.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Image image;
        // Every case sets an edge of 12, yet only the two border styles keep it, as 12 / 600 =
        // 0.02; a stretched image ends up with 0.
        image.SetParamText(kParamImageEdgeSize, "12");
        if (c.style != nullptr)
            image.SetParamText(kParamImageScaleStyle, c.style);
        if (c.imageSize != nullptr)
            image.SetParamText(kParamImageSize, c.imageSize);
        if (c.srcPos != nullptr)
            image.SetParamText(kParamImageSrcPos, c.srcPos);
        if (c.srcSize != nullptr)
            image.SetParamText(kParamImageSrcSize, c.srcSize);
        image.Bake(scale);
        EXPECT_EQ(image.GetScaleStyle(), c.scaleStyle);
        EXPECT_NEAR(image.GetEdgeSize(), c.edge, kEps);
        EXPECT_NEAR(image.GetSourcePosition()[0], c.u, kEps);
        EXPECT_NEAR(image.GetSourcePosition()[1], c.v, kEps);
        EXPECT_NEAR(image.GetSourceSize()[0], c.su, kEps);
        EXPECT_NEAR(image.GetSourceSize()[1], c.sv, kEps);
        EXPECT_EQ(image.GetLayer(), 0u);
        EXPECT_EQ(image.GetTint(), 0xFFFFFFFFu);
    }
}

TEST_F(ImageTest, TexturesComeFromTheirOwnPathOrTheSkinsImageFolder)
{
    // A name with folders in it is used as a path, backslashes included; a bare name such as
    // button.png is looked up in the skin's image folder.
    Image* own = Root<Image>({{kParamImageFileName, "Resources\\Textures\\x.png"}});
    Image* skin = Root<Image>({{kParamImageFileName, "button.png"}});
    ASSERT_NE(own->GetTexture().Get(), nullptr);
    ASSERT_NE(skin->GetTexture().Get(), nullptr);
    EXPECT_NE(own->GetTexture().Get(), skin->GetTexture().Get());
    EXPECT_EQ(Root<Image>({{kParamImageFileName, "button.png"}})->GetTexture().Get(),
              skin->GetTexture().Get())
        << "one texture for every image of the same file";
    // Nothing may be logged up to here, so the line looked for below can only come from the
    // missing file.
    EXPECT_TRUE(TakeConsole().empty());

    // A missing file is logged; the image still gets a quad, drawn without texture.
    Image* missing = Root<Image>({{kParamImageFileName, "nothere.png"}});
    const std::vector<std::string> log = TakeConsole();
    EXPECT_NE(std::find(log.begin(), log.end(), "Could not find: nothere.png"), log.end());
    missing->ShowWidget();
    ASSERT_NE(missing->GetQuad().Get(), nullptr);
    // Either form counts as untextured: no texture resource at all, or a resource that holds no
    // texture.
    const zr::TextureFileResource* drawn = missing->GetQuad()->GetTexture().Get();
    EXPECT_TRUE(drawn == nullptr || drawn->GetTexture() == nullptr);
}

TEST_F(ImageTest, AQuadLivesExactlyWhileTheImageIsShownAndFollowsItsPlace)
{
    Image* panel = Root<Image>({{kParamHitBoxPos, "(0.5, 0.5)"},
                                {kParamHitBoxSize, "(0.25, 0.125)"},
                                {kParamLayer, "2"},
                                {kParamImageTintColor, "80FF0000"},
                                {kParamImageFileName, "button.png"}});
    Image* child = Make<Image>({{kParamHitBoxPos, "(0.125, 0)"}, {kParamHitBoxSize, "(0.0625, 0.0625)"}});
    panel->AddChild(child);
    // Building and baking take no quads; only showing does.
    EXPECT_EQ(QuadCount(), 0);

    panel->ShowWidget();
    EXPECT_EQ(QuadCount(), 2);
    ASSERT_NE(panel->GetQuad().Get(), nullptr);
    EXPECT_EQ(panel->GetQuad()->GetLayer(), 2);
    EXPECT_EQ(panel->GetQuad()->GetTexture().Get(), panel->GetTexture().Get());
    // The numbers are left, top, right, bottom, the same four for the texture, and the tint. Right
    // is 0.5 + 0.25 and bottom 0.5 + 0.125. The child's place counts from its parent's corner, so
    // its left edge is 0.5 + 0.125 = 0.625.
    ExpectShape(*panel->GetQuad().Get(), {0.5f, 0.5f, 0.75f, 0.625f, 0.0f, 0.0f, 1.0f, 1.0f, 0x80FF0000u});
    ExpectShape(*child->GetQuad().Get(),
                {0.625f, 0.5f, 0.6875f, 0.5625f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu});

    const float moved[2] = {0.25f, 0.0f};
    panel->SetPosition(moved);
    // The quads on screen move at once, without another ShowWidget: the child keeps its offset,
    // 0.25 + 0.125 = 0.375.
    EXPECT_NEAR(panel->GetQuad()->GetTopLeft().x, 0.25f, kEps);
    EXPECT_NEAR(child->GetQuad()->GetTopLeft().x, 0.375f, kEps) << "the child is relaid out with it";

    panel->HideTree();
    EXPECT_EQ(QuadCount(), 0);
    EXPECT_EQ(panel->GetQuad().Get(), nullptr);
    EXPECT_EQ(child->GetQuad().Get(), nullptr);
}

TEST_F(ImageTest, WithoutAFreeQuadAnImageAndItsChildrenShowNothing)
{
    // Holding the handles keeps the quads in use, so the manager has none left when the panel asks
    // for one.
    std::vector<zr::QuadHandle> taken;
    for (int i = 0; i < zr::QuadMgr::MAX_QUADS; ++i)
        taken.push_back(zr::QuadMgr::Instance()->CreateQuad(0, zr::Quad::kPlain));
    Image* panel = Root<Image>();
    Image* child = Make<Image>();
    panel->AddChild(child);
    panel->ShowWidget();
    EXPECT_EQ(panel->GetQuad().Get(), nullptr);
    // The child is not shown either: a parent that gets no quad stops the showing there.
    EXPECT_FALSE(child->IsVisible());

    // Dropping one handle frees exactly one quad. The panel has to be hidden and shown again,
    // since it asks for a quad when it is shown.
    taken.pop_back();
    panel->HideTree();
    panel->ShowWidget();
    EXPECT_NE(panel->GetQuad().Get(), nullptr) << "the next Show finds the freed quad";
    // The parent takes its quad before its children, so the single free one is gone by the time
    // the child asks.
    EXPECT_EQ(child->GetQuad().Get(), nullptr);
}

TEST_F(ImageTest, ACopySharesTheTextureAndIsOnScreenWhenItsSourceIs)
{
    Image* source = Root<Image>({{kParamName, "OK"},
                                 {kParamHitBoxSize, "(0.5, 0.5)"},
                                 {kParamImageFileName, "button.png"},
                                 {kParamImageScaleStyle, "GRID9"},
                                 {kParamImageEdgeSize, "0.05"},
                                 {kParamLayer, "1"}});
    source->AddChild(Make<Image>({{kParamName, "Inner"}}));
    // Set after baking, so the copy can have this tint only if it takes over the present values
    // and not just the parameters.
    source->SetTint(0xFF102030);

    std::unique_ptr<ObjectBase> hidden(source->Clone());
    auto* copy = dynamic_cast<Image*>(hidden.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName().CStr(), "OK Copy");
    EXPECT_EQ(copy->GetTexture().Get(), source->GetTexture().Get());
    EXPECT_EQ(copy->GetScaleStyle(), Image::kGrid9);
    EXPECT_EQ(copy->GetLayer(), 1u);
    EXPECT_EQ(copy->GetTint(), 0xFF102030u);
    EXPECT_NEAR(copy->GetEdgeSize(), 0.05f, kEps);
    ASSERT_EQ(copy->GetChildren().size(), 1u);
    // A copy of a hidden image holds no quad, so this first copy adds nothing to the count further
    // down.
    EXPECT_EQ(copy->GetQuad().Get(), nullptr);

    source->ShowWidget();
    // Copied while the source is on screen, so the copy and its child get their quads straight
    // away, without a ShowWidget of their own.
    std::unique_ptr<ObjectBase> shown(source->Clone());
    auto* live = static_cast<Image*>(shown.get());
    ASSERT_NE(live->GetQuad().Get(), nullptr);
    EXPECT_NE(live->GetQuad().Get(), source->GetQuad().Get()) << "a quad of its own";
    // GRID9 has to reach the quad itself, not just the copied style value.
    EXPECT_TRUE(live->GetQuad()->IsNineSlice());
    EXPECT_EQ(QuadCount(), 4) << "source, its child, the copy and the copy's child";

    // A meter is copied as a plain image.
    Meter* meter = Root<Meter>();
    std::unique_ptr<ObjectBase> plain(meter->Clone());
    EXPECT_EQ(dynamic_cast<Meter*>(plain.get()), nullptr);
    EXPECT_NE(dynamic_cast<Image*>(plain.get()), nullptr);
}

TEST_F(ImageTest, TheMeterStyleComesFromTheWordsOfVerticalSlider)
{
    const struct
    {
        const char* words;
        int style;
    } cases[] = {
        {nullptr, Meter::kVerticalShrink},
        {"Shrink Vertical", Meter::kVerticalShrink},
        {"shrink", Meter::kHorizontalShrink},
        {"CLIP VERTICAL", Meter::kVerticalClip},
        {"Clip", Meter::kHorizontalClip},
        {"Vertical", Meter::kAlphaFade},
        {"", Meter::kAlphaFade},
    };
    for (const auto& c : cases)
    {
        Meter meter;
        if (c.words != nullptr)
            meter.SetParamText(kParamVerticalSlider, c.words);
        meter.Bake(uitest::kUnitScale);
        EXPECT_EQ(meter.GetStyle(), c.style) << (c.words != nullptr ? c.words : "absent");
    }
}

TEST_F(ImageTest, TheFillShrinksClipsOrFadesTheQuad)
{
    // A meter at (0.2, 0.4) of 0.4 x 0.2 showing the texels (0.1, 0.2) to (0.5, 0.6).
    struct Case
    {
        int style;
        QuadShape shape; // at fill 0.25
    };
    // The vertical styles keep the bottom edge: a quarter of the height 0.2 is 0.05, so the top
    // moves to 0.55. The horizontal ones keep the left edge, and the right one becomes 0.2 + 0.1 =
    // 0.3. Shrinking squeezes the whole source into that; clipping cuts the source as well, so v
    // starts at 0.6 - 0.1 = 0.5 or u ends at 0.2. The fade keeps the shape and scales alpha: 255 x
    // 0.25 = 63.75, cut to 0x3F.
    const Case cases[] = {
        {Meter::kVerticalShrink, {0.2f, 0.55f, 0.6f, 0.6f, 0.1f, 0.2f, 0.5f, 0.6f, 0xFF00FF00u}},
        {Meter::kHorizontalShrink, {0.2f, 0.4f, 0.3f, 0.6f, 0.1f, 0.2f, 0.5f, 0.6f, 0xFF00FF00u}},
        {Meter::kAlphaFade, {0.2f, 0.4f, 0.6f, 0.6f, 0.1f, 0.2f, 0.5f, 0.6f, 0x3F00FF00u}},
        {Meter::kVerticalClip, {0.2f, 0.55f, 0.6f, 0.6f, 0.1f, 0.5f, 0.5f, 0.6f, 0xFF00FF00u}},
        {Meter::kHorizontalClip, {0.2f, 0.4f, 0.3f, 0.6f, 0.1f, 0.2f, 0.2f, 0.6f, 0xFF00FF00u}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.style);
        Meter meter;
        meter.SetParamText(kParamHitBoxPos, "(0.2, 0.4)");
        meter.SetParamText(kParamHitBoxSize, "(0.4, 0.2)");
        meter.SetParamText(kParamImageSrcPos, "(0.1, 0.2)");
        meter.SetParamText(kParamImageSrcSize, "(0.4, 0.4)");
        meter.SetParamText(kParamImageTintColor, "FF00FF00");
        meter.Bake(uitest::kUnitScale);
        // After Bake, which sets the style from the parameter's words and would overwrite this
        // one.
        meter.SetStyle(c.style);
        // The fill is set while there is no quad, so the meter must remember it and apply it when
        // it is shown.
        meter.SetFill(0.25f);
        EXPECT_EQ(meter.GetQuad().Get(), nullptr);
        meter.ShowWidget();
        ASSERT_NE(meter.GetQuad().Get(), nullptr);
        ExpectShape(*meter.GetQuad().Get(), c.shape);
    }
}

TEST_F(ImageTest, FillsAreHeldInsideZeroToOneAndAFadeKeepsItsColour)
{
    Meter* fade = Root<Meter>({{kParamImageTintColor, "FF00FF00"}, {kParamVerticalSlider, "fade"}});
    fade->ShowWidget();
    const struct
    {
        float value, fill;
        std::uint32_t tint;
    } cases[] = {
        {0.5f, 0.5f, 0x7F00FF00u},
        {-3.0f, 0.0f, 0x0000FF00u},
        {7.0f, 1.0f, 0xFF00FF00u},
        {0.999f, 0.999f, 0xFE00FF00u},
    };
    for (const auto& c : cases)
    {
        fade->SetFill(c.value);
        EXPECT_FLOAT_EQ(fade->GetFill(), c.fill) << c.value;
        EXPECT_EQ(fade->GetTint(), c.tint) << c.value;
        // The quad already on screen must take the new colour with SetFill alone.
        EXPECT_EQ(fade->GetQuad()->GetVertices()[0].colour, c.tint) << c.value;
    }
}

} // namespace
