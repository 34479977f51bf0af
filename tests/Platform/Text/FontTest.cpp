// Fonts and the sprite on the headless device: what reaches the device per text, clipping,
// measuring, batching by texture, the states put back, and the device-pool resources across a
// lost device.
#include "Platform/Text/PinnedFonts.h"

#include "Platform/Graphics/NullDevice.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace plat
{
namespace
{

// Every test starts with a headless device inside an open scene and reads what happened from the
// device's record, a log of calls, a primitive count and a list of violations. Font and sprite are
// made by the test itself, as some tests need only one of them or a font from a file.
class FontTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        params_.backBufferWidth = 800;
        params_.backBufferHeight = 600;
        GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing,
                                       &params_, &device),
                  kOk);
        device_ = static_cast<NullDevice*>(device);
        record_ = device_->GetRecord();
        ASSERT_EQ(device_->BeginScene(), kOk);
    }
    void TearDown() override
    {
        // Font and sprite must go before the device, as the Release below has to drop the last
        // reference and return 0.
        font_.reset();
        sprite_.reset();
        if (device_ != nullptr)
        {
            // Closes the scene SetUp began. A test that ends the scene itself, as a reset
            // requires, has to begin another before it returns.
            device_->EndScene();
            EXPECT_EQ(device_->Release(), 0u);
        }
        // The record is shared, so it can still be read after the device is gone. A test that
        // provokes violations on purpose must clear them first, or it fails here.
        EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
    }

    // A font with fixed metrics: 10 pixels a character, lines 20 high.
    void MakeFixedFont()
    {
        // The glyphs are generated rather than read from a font file, so expected sizes follow
        // from the text alone: "abcd" measures 40 by 20.
        FontDesc desc;
        desc.height = 20;
        ASSERT_EQ(Font::Create(device_, desc, MakeFixedGlyphs(desc), &font_), kOk);
        ASSERT_EQ(Sprite::Create(device_, &sprite_), kOk);
    }
    // A running total since the device was made, so later checks take a difference. Each glyph
    // quad adds two triangles.
    std::uint64_t Primitives() const { return record_->primitivesDrawn; }
    // The arguments of every call of that name since `from`.
    std::vector<std::vector<std::uint64_t>> Calls(std::string_view name, std::size_t from = 0) const
    {
        // To look at one stretch only, a test notes the size of the call log beforehand and passes
        // it as `from`. The arguments are copied, so the result stays valid while the log grows.
        std::vector<std::vector<std::uint64_t>> out;
        for (std::size_t i = from; i < record_->calls.size(); ++i)
            if (record_->calls[i].name == name)
                out.push_back(record_->calls[i].args);
        return out;
    }

    NullGraphicsSystem system_;
    // Kept for the whole test because Reset is given the same parameters again.
    PresentParameters params_;
    NullDevice* device_ = nullptr;
    std::shared_ptr<NullDeviceRecord> record_;
    std::unique_ptr<Font> font_;
    std::unique_ptr<Sprite> sprite_;
};

// With 10 pixels a character and a right edge at 25, a and b fit, c spans 20 to 30 and is cut, and
// d starts at 30 and is dropped. That leaves 3 quads, or 6 primitives.
TEST_F(FontTest, ClippingCutsGlyphsAtTheRectangleAndNoClipDrawsThemAll)
{
    MakeFixedFont();
    struct Case
    {
        const char* text;
        Rect rect;
        std::uint32_t format;
        std::uint64_t quads;
    };
    const Case kCases[] = {
        {"abcd", {0, 0, 25, 20}, 0, 3},         // c is cut, d lies outside
        {"abcd", {0, 0, 25, 20}, kDtNoClip, 4}, //
        {"ab cd", {0, 0, 100, 10}, 0, 4},       // cut at the bottom, all show
        {"ab\ncd", {0, 0, 100, 20}, 0, 2},      // the second line lies below
        {"abcd", {0, 0, 100, 20}, kDtRight | kDtBottom, 4},
        {"a  b", {0, 0, 100, 20}, 0, 2},          // blanks draw nothing
        {"abcd", {0, 0, 25, 20}, kDtCalcRect, 0}, // measuring draws nothing
    };
    for (const Case& c : kCases)
    {
        std::uint64_t before = Primitives();
        // DrawText may write to the rectangle, so it gets a copy and c.rect stays as the reference
        // for the comparison below.
        Rect rect = c.rect;
        ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend | kSpriteSortTexture), kOk);
        int height = font_->DrawText(sprite_.get(), c.text, &rect, c.format, 0xFF000000);
        ASSERT_EQ(sprite_->End(), kOk);
        EXPECT_EQ(Primitives() - before, 2 * c.quads) << c.text << " format " << c.format;
        // The returned height is that of the laid-out text, not of the part that shows: "ab\ncd"
        // gives 40 although its second line is clipped away, and "ab cd" gives 20 in a rectangle
        // 10 high.
        EXPECT_EQ(height, std::string_view(c.text).find('\n') != std::string_view::npos ? 40 : 20) << c.text;
        // Measuring shrinks or grows the rectangle to the text: four characters make the right
        // edge 40 where it was 25.
        Rect expected = (c.format & kDtCalcRect) != 0 ? Rect{0, 0, 40, 20} : c.rect;
        EXPECT_EQ(rect, expected) << c.text << ": only measuring changes the rectangle";
    }
}

TEST_F(FontTest, WithoutASpriteOrRectangleTheFontDrawsAtOnceFromTheOrigin)
{
    MakeFixedFont();
    EXPECT_EQ(font_->DrawText(nullptr, "abc", nullptr, 0, 0xFFFFFFFF), 20);
    // Three glyphs at two triangles each. The count must still be 6 at the end, which shows that
    // neither the empty text nor the refused call drew anything.
    EXPECT_EQ(Primitives(), 6u);
    EXPECT_EQ(font_->DrawText(nullptr, "", nullptr, 0, 0xFFFFFFFF), 0);
    // Through a sprite outside its batch nothing can be drawn.
    Rect rect{0, 0, 100, 100};
    EXPECT_EQ(font_->DrawText(sprite_.get(), "abc", &rect, 0, 0xFFFFFFFF), 0);
    EXPECT_EQ(Primitives(), 6u);
}

TEST_F(FontTest, GlyphsAreDrawnOnceIntoTheAtlasAsWhiteTexelsWithCoverageInAlpha)
{
    MakeFixedFont();
    ASSERT_EQ(font_->DrawText(nullptr, "aab", nullptr, 0, 0xFF000000), 20);
    ASSERT_EQ(font_->GetPageCount(), 1u);
    Texture* page = font_->GetPageTexture(0);
    SurfaceDesc desc;
    ASSERT_EQ(page->GetLevelDesc(0, &desc), kOk);
    // Default-pool textures have to be released before a device reset, which is why the font needs
    // its lost and reset calls.
    EXPECT_EQ(desc.pool, Pool::Default);
    EXPECT_EQ(desc.format, Format::A8R8G8B8);
    LockedRect locked;
    ASSERT_EQ(page->LockRect(0, &locked, nullptr, kLockReadOnly), kOk);
    // Rows are found by the pitch in bytes, which may exceed the width times 4, the size of one
    // A8R8G8B8 texel.
    auto texel = [&](int x, int y)
    {
        return *reinterpret_cast<const Color*>(static_cast<const std::uint8_t*>(locked.bits) +
                                               y * locked.pitch + x * 4);
    };
    // Glyph boxes are 9 x 15 with a gap of one texel: "a" then "b", the second "a" shares the first.
    EXPECT_EQ(texel(0, 0), 0xFFFFFFFFu);
    // The last texel of the first box, whose columns run 0 to 8 and rows 0 to 14. Column 9 is the
    // gap, "b" fills columns 10 to 18, and row 15 lies below the box. Empty texels keep white with
    // zero alpha, and solid ones are white although the text was drawn in black.
    EXPECT_EQ(texel(8, 14), 0xFFFFFFFFu);
    EXPECT_EQ(texel(9, 0), 0x00FFFFFFu);
    EXPECT_EQ(texel(10, 0), 0xFFFFFFFFu);
    EXPECT_EQ(texel(19, 0), 0x00FFFFFFu);
    EXPECT_EQ(texel(0, 15), 0x00FFFFFFu);
    page->UnlockRect(0);
}

TEST_F(FontTest, TheSpriteDrawsOneCallPerRunOfATextureAndSortsByFirstUse)
{
    GraphicsRef<Texture> t1, t2;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, t1.Out()), kOk);
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed, t2.Out()), kOk);
    ASSERT_EQ(Sprite::Create(device_, &sprite_), kOk);
    // The same three draws, t1, t2, t1, run once sorted and once in the order given.
    for (bool sorted : {true, false})
    {
        std::size_t from = record_->calls.size();
        ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend | (sorted ? kSpriteSortTexture : 0)), kOk);
        for (Texture* t : {t1.Get(), t2.Get(), t1.Get()})
            ASSERT_EQ(sprite_->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFF), kOk);
        ASSERT_EQ(sprite_->End(), kOk);
        std::vector<std::uint64_t> primitives;
        // Argument 5 is the primitive count of the draw; for SetTexture below, argument 1 is the
        // texture, after the stage.
        for (const auto& args : Calls("DrawIndexedPrimitive", from))
            primitives.push_back(args[5]);
        std::vector<std::uint64_t> textures;
        for (const auto& args : Calls("SetTexture", from))
            textures.push_back(args[1]);
        if (sorted)
        {
            // Sorting joins both uses of t1 into one draw of two quads, 4 primitives, ahead of t2
            // with 2. The three texture calls are t1, t2 and the final unbinding.
            EXPECT_EQ(primitives, (std::vector<std::uint64_t>{4, 2}));
            ASSERT_EQ(textures.size(), 3u);
            EXPECT_NE(textures[0], textures[1]);
        }
        else
        {
            // Unsorted, t1 comes up again after t2 and needs a draw of its own, so there are three
            // draws and four texture calls with the unbinding.
            EXPECT_EQ(primitives, (std::vector<std::uint64_t>{2, 2, 2}));
            ASSERT_EQ(textures.size(), 4u);
            EXPECT_EQ(textures[0], textures[2]);
        }
        EXPECT_EQ(textures.back(), 0u) << "no texture stays bound";
    }
    // Larger batches than one buffer fill take several.
    std::size_t from = record_->calls.size();
    ASSERT_EQ(sprite_->Begin(0), kOk);
    // One texture throughout, so only the buffer's capacity can split the batch: a full fill
    // first, then the 3 quads left over as 6 primitives.
    for (std::uint32_t i = 0; i < Sprite::kQuadsPerFill + 3; ++i)
        ASSERT_EQ(sprite_->Draw(t1.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    auto draws = Calls("DrawIndexedPrimitive", from);
    ASSERT_EQ(draws.size(), 2u);
    EXPECT_EQ(draws[0][5], 2u * Sprite::kQuadsPerFill);
    EXPECT_EQ(draws[1][5], 6u);
}

TEST_F(FontTest, TheSpritePutsBackTheStatesItChangedAndKeepsTheRulesOfItsBatch)
{
    GraphicsRef<Texture> t;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed, t.Out()), kOk);
    ASSERT_EQ(Sprite::Create(device_, &sprite_), kOk);
    EXPECT_EQ(sprite_->Draw(t.Get(), nullptr, nullptr, nullptr, 0), kInvalidCall);
    EXPECT_EQ(sprite_->End(), kInvalidCall);
    // These values differ from what the sprite sets for itself, culling off and blending on, so a
    // state that was not put back would show after End.
    device_->SetRenderState(RenderState::CullMode, kCullCcw);
    device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
    device_->SetSamplerState(0, SamplerState::MagFilter, kFilterPoint);

    std::size_t from = record_->calls.size();
    ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend), kOk);
    // A refused second Begin must leave the open batch intact: the Draw and End that follow still
    // succeed.
    EXPECT_EQ(sprite_->Begin(kSpriteAlphaBlend), kInvalidCall);
    EXPECT_EQ(sprite_->Draw(nullptr, nullptr, nullptr, nullptr, 0), kInvalidCall);
    ASSERT_EQ(sprite_->Draw(t.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    // Blending was on for the draw, and screen-space vertices were used.
    bool blended = false;
    // Walks the log in order and keeps the last blend value set, so each draw is checked against
    // the state in force at that moment. The device's state after End could not show this, as it
    // has been put back by then.
    for (std::size_t i = from; i < record_->calls.size(); ++i)
    {
        const NullDeviceCall& call = record_->calls[i];
        if (call.name == "SetRenderState" && call.args[0] == 27)
            blended = call.args[1] == 1;
        if (call.name == "DrawIndexedPrimitive")
        {
            EXPECT_TRUE(blended);
        }
    }
    EXPECT_EQ(Calls("SetFVF", from).front()[0], kFvfXyzRhw | kFvfDiffuse | kFvfTex1);
    EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullCcw);
    EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 0u);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MagFilter), kFilterPoint);

    // Object space takes untransformed vertices; without saving, the sprite's states stay.
    from = record_->calls.size();
    ASSERT_EQ(sprite_->Begin(kSpriteObjectSpace | kSpriteAlphaBlend | kSpriteDoNotSaveState), kOk);
    ASSERT_EQ(sprite_->Draw(t.Get(), nullptr, nullptr, nullptr, 0xFFFFFFFF), kOk);
    ASSERT_EQ(sprite_->End(), kOk);
    EXPECT_EQ(Calls("SetFVF", from).front()[0], kFvfXyz | kFvfDiffuse | kFvfTex1);
    // The first batch left kCullCcw and 0 here, so these values can only come from the second
    // batch, which did not save the states.
    EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullNone);
    EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 1u);
}

TEST_F(FontTest, FontsAndTheSpriteLetTheirDevicePoolGoWhenLostAndMakeItAgainOnReset)
{
    MakeFixedFont();
    ASSERT_EQ(font_->DrawText(sprite_.get(), "a", nullptr, 0, 0), 0) << "outside a batch";
    ASSERT_EQ(font_->DrawText(nullptr, "ab", nullptr, 0, 0xFF000000), 20);
    Rect rect{0, 0, 100, 100};
    ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend), kOk);
    font_->DrawText(sprite_.get(), "abc", &rect, 0, 0xFF000000);
    ASSERT_EQ(sprite_->End(), kOk);
    // The scene is closed before the device is reset and opened again afterwards.
    ASSERT_EQ(device_->EndScene(), kOk);

    font_->OnLostDevice();
    sprite_->OnLostDevice();
    EXPECT_EQ(sprite_->Begin(0), kInvalidCall);
    EXPECT_EQ(font_->DrawText(nullptr, "ab", &rect, 0, 0xFF000000), 0) << "nothing draws while lost";
    Rect measured = rect;
    // Measuring needs only the glyph metrics and no device resource. The two characters bring the
    // right and bottom edges from 100 down to 20.
    EXPECT_EQ(font_->DrawText(nullptr, "ab", &measured, kDtCalcRect, 0), 20) << "measuring still works";
    EXPECT_EQ(measured, (Rect{0, 0, 20, 20}));
    // Succeeds only because font and sprite have both let go of their default-pool resources; the
    // second half of the test shows the refusal otherwise. Their OnResetDevice calls must come
    // after it.
    ASSERT_EQ(device_->Reset(&params_), kOk);
    ASSERT_EQ(font_->OnResetDevice(), kOk);
    ASSERT_EQ(sprite_->OnResetDevice(), kOk);

    // The atlas comes back with the glyphs drawn before the loss.
    LockedRect locked;
    ASSERT_EQ(font_->GetPageTexture(0)->LockRect(0, &locked, nullptr, kLockReadOnly), kOk);
    // The first texel belongs to "a". No text has been drawn since the reset, so the font must
    // have refilled the page by itself.
    EXPECT_EQ(*static_cast<const Color*>(locked.bits), 0xFFFFFFFFu);
    font_->GetPageTexture(0)->UnlockRect(0);
    ASSERT_EQ(device_->BeginScene(), kOk);
    std::uint64_t before = Primitives();
    const std::size_t from = record_->calls.size();
    ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend), kOk);
    EXPECT_EQ(font_->DrawText(sprite_.get(), "abc", &rect, 0, 0xFF000000), 20);
    ASSERT_EQ(sprite_->End(), kOk);
    EXPECT_EQ(Primitives() - before, 6u);
    EXPECT_EQ(Calls("VertexBuffer::Lock", from).size(), 1u)
        << "the new buffer holds nothing of the text before";
    ASSERT_EQ(device_->EndScene(), kOk);

    // Held through a reset, they are what the device refuses it for.
    EXPECT_EQ(device_->Reset(&params_), kInvalidCall);
    // The atlas page and the buffers of the font's own sprite and of ours.
    EXPECT_EQ(record_->CountViolations(GraphicsViolationKind::ResetWithLiveDefaultPool), 5u);
    // These violations were intended; TearDown expects an empty list.
    record_->violations.clear();
    font_->OnLostDevice();
    sprite_->OnLostDevice();
    ASSERT_EQ(device_->Reset(&params_), kOk);
    // Gives TearDown a scene to end. Font and sprite stay in their lost state and are destroyed
    // that way.
    ASSERT_EQ(device_->BeginScene(), kOk);
}

TEST_F(FontTest, PinnedFilesGiveCellHeightsStylesAndFixedPitch)
{
    // Must be in place before the first font is made, since Font::Create finds its file through
    // the installed resolver.
    texttest::PinnedFonts pinned;
    auto make = [&](const char* face, int height, std::uint32_t weight, bool italic)
    {
        FontDesc desc;
        desc.height = height;
        desc.weight = weight;
        desc.italic = italic;
        desc.faceName = face;
        std::unique_ptr<Font> font;
        std::string error;
        // A fatal assertion cannot be used in a lambda that returns a value, so a failure is noted
        // here and the font comes back as it is.
        EXPECT_EQ(Font::Create(device_, desc, &font, &error), kOk) << error;
        return font;
    };
    auto width = [](Font& font, const char* text)
    {
        // Starting from an empty rectangle, the right edge after measuring is the text's width.
        Rect rect{0, 0, 0, 0};
        font.DrawText(nullptr, text, &rect, kDtCalcRect, 0);
        return rect.right;
    };
    std::unique_ptr<Font> arial = make("ARIAL", 15, kFontWeightNormal, false);
    ASSERT_NE(arial, nullptr);
    EXPECT_EQ(arial->GetMetrics().height, 15);
    // A positive height asks for the whole cell, so ascent and descent share exactly 15 pixels.
    EXPECT_EQ(arial->GetMetrics().ascent + arial->GetMetrics().descent, 15);
    EXPECT_GT(arial->GetMetrics().ascent, 2 * arial->GetMetrics().descent);
    std::unique_ptr<Font> bold = make("ARIAL", 15, kFontWeightBold, false);
    EXPECT_GT(width(*bold, "bbbbbbbb"), width(*arial, "bbbbbbbb"));
    EXPECT_GT(width(*arial, "WWW"), width(*arial, "iii"));
    // An em height counts without the line's extra room.
    std::unique_ptr<Font> em = make("ARIAL", -15, kFontWeightNormal, false);
    // A negative height gives the em 15 pixels, and the cell around it comes out taller.
    EXPECT_GT(em->GetMetrics().height, 15);

    std::unique_ptr<Font> courier = make("COURIER NEW", 26, kFontWeightNormal, true);
    EXPECT_EQ(width(*courier, "iiiii"), width(*courier, "WWWWW"));
    // Five equal advances add up to a multiple of 5.
    EXPECT_EQ(width(*courier, "iiiii") % 5, 0);

    FontDesc missing;
    missing.height = 12;
    // The name belongs to no known face, so it is looked up as a family. The pinned resolver has
    // no path for it and returns false, which Create reports as kNotFound.
    missing.faceName = "NO SUCH FACE";
    std::unique_ptr<Font> none;
    std::string error;
    EXPECT_EQ(Font::Create(device_, missing, &none, &error), kNotFound);
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(error.find("NO SUCH FACE"), std::string::npos);
}

// The pinned files, less the families the resolver is told are missing: for those it answers
// with a file of another family, as fontconfig does.
class MissingFamilies final : public FontResolver
{
public:
    // Installs itself, and the destructor clears the resolver instead of restoring an earlier one,
    // so its lifetime must not overlap that of another resolver.
    explicit MissingFamilies(std::vector<std::string> missing) : missing_(std::move(missing))
    {
        SetFontResolver(this);
    }
    ~MissingFamilies() override { SetFontResolver(nullptr); }
    bool Resolve(std::string_view family, bool bold, bool italic, FontFile* file) override
    {
        const bool missing = std::find(missing_.begin(), missing_.end(), family) != missing_.end();
        file->path = texttest::PinnedFontPath(missing ? "DejaVu Sans" : family, bold, italic);
        file->index = 0;
        // A missing family still resolves successfully, to DejaVu Sans in the style asked for.
        // This flag alone tells the caller that the file is another family's.
        file->ofFamily = !missing;
        asked.emplace_back(family);
        return !file->path.empty();
    }
    // Each family requested, in order, so the test can count the lookups.
    std::vector<std::string> asked;

private:
    std::vector<std::string> missing_;
};

TEST_F(FontTest, AFaceWhoseFamilyIsMissingFallsBackAndSaysSo)
{
    struct Case
    {
        const char* face;
        std::uint32_t weight;
        // The family reported missing, not the face name: for GARAMOND that is "EB Garamond".
        const char* missing;
        std::string expectedFile; // empty: the face's own family draws it
    };
    const Case cases[] = {
        // The poster face has one weight: the bold cut, asked for plain or bold.
        {"IMPACT", kFontWeightNormal, "", texttest::PinnedFontPath("Liberation Sans Narrow", true, false)},
        {"IMPACT", kFontWeightNormal, "Liberation Sans Narrow",
         texttest::PinnedFontPath("DejaVu Sans Condensed", true, false)},
        {"GARAMOND", kFontWeightBold, "EB Garamond",
         texttest::PinnedFontPath("Liberation Serif", true, false)},
        {"PALATINO LINOTYPE", kFontWeightNormal, "", texttest::PinnedFontPath("P052", false, false)},
        // A name of no face of ours is fontconfig's to answer: no fallback, no note.
        {"NO SUCH FACE", kFontWeightNormal, "NO SUCH FACE",
         texttest::PinnedFontPath("DejaVu Sans", false, false)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.face) + " without " + c.missing);
        // A new resolver for each case, installed before Create, so its list of requests starts
        // out empty.
        MissingFamilies resolver({c.missing});
        FontDesc desc;
        desc.height = 16;
        desc.weight = c.weight;
        desc.faceName = c.face;
        std::unique_ptr<Font> font;
        std::string error;
        ASSERT_EQ(Font::Create(device_, desc, &font, &error), kOk) << error;
        // An unknown face has no fallback to turn to. It keeps the file of another family that the
        // resolver returned, without a note.
        const bool fellBack = std::string(c.missing) != "" && std::string(c.face) != "NO SUCH FACE";
        EXPECT_EQ(font->GetFallbackNote().empty(), !fellBack) << font->GetFallbackNote();
        if (fellBack)
        {
            EXPECT_NE(font->GetFallbackNote().find(c.face), std::string::npos);
            EXPECT_NE(font->GetFallbackNote().find(c.missing), std::string::npos);
        }
        // The file asked for last is the one that draws; its glyphs are the expected file's.
        std::string lastError;
        // Opened directly with the same description, so its metrics can be compared with the
        // font's. Equal ascent and average width serve as the sign that the same file was used.
        const auto expected = OpenFreeTypeGlyphs(c.expectedFile, 0, desc, &lastError);
        ASSERT_NE(expected, nullptr) << lastError;
        EXPECT_EQ(font->GetMetrics().ascent, expected->Metrics().ascent);
        EXPECT_EQ(font->GetMetrics().averageWidth, expected->Metrics().averageWidth);
        // With GARAMOND, the first request is for "EB Garamond" and comes back as another
        // family's, so a second one goes out for "Liberation Serif". Without a fallback there is
        // just the first.
        EXPECT_EQ(resolver.asked.size(), fellBack ? 2u : 1u);
    }
}

} // namespace
} // namespace plat
