// Text drawn on the GL device with the pinned fonts: a centred, word-broken paragraph against a
// stored image, colours that reach the screen exactly where glyphs are solid, and a frame's texts
// that reach the device only where they changed.
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Platform/Text/PinnedFonts.h"
#include "Support/Golden.h"

#include "Platform/Graphics/GlSystem.h"
#include "Platform/Image/ImageData.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/Sprite.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace gltest;
using namespace plat;

namespace
{

// The size of the target. The pixel scans, the written PNG and the golden picture all use it, so
// it must match the stored image too.
constexpr std::uint32_t kWidth = 256;
constexpr std::uint32_t kHeight = 128;

// Points the device at a white texture of its own for each test and puts the device's surfaces
// back afterwards. Tests draw through sprite_ with fonts from MakeFont and read the pixels back
// from surface_.
class TextGlTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so without this check the code
        // below would go on with a device that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, kUsageRenderTarget, Format::A8R8G8B8,
                                         Pool::Default, target_.Out()),
                  kOk);
        ASSERT_EQ(target_->GetSurfaceLevel(0, surface_.Out()), kOk);
        // The device's depth surface is the back buffer's size, smaller than the target.
        ASSERT_EQ(device_->GetDepthStencilSurface(depth_.Out()), kOk);
        // Detached only after depth_ has taken hold of it, so that TearDown can attach it again.
        ASSERT_EQ(device_->SetDepthStencilSurface(nullptr), kOk);
        ASSERT_EQ(device_->SetRenderTarget(0, surface_.Get()), kOk);
        // White is the ground for all the tests here: they take every pixel other than 0xFFFFFFFF
        // for ink.
        ASSERT_EQ(device_->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
        ASSERT_EQ(Sprite::Create(device_, &sprite_), kOk);
    }
    // Fonts and sprite were made on the device, so they go before the base tears it down. The
    // device's surfaces are bound again before the references to the target are dropped.
    void TearDown() override
    {
        fonts_.clear();
        sprite_.reset();
        // SetUp may have stopped early, and this runs all the same.
        if (device_ != nullptr)
        {
            device_->SetRenderTarget(0, back_.Get());
            device_->SetDepthStencilSurface(depth_.Get());
        }
        depth_.Reset();
        surface_.Reset();
        target_.Reset();
        GlDeviceTest::TearDown();
    }

    // Makes a font that lives until TearDown. The vector holds pointers, so a returned reference
    // stays good when later fonts make it grow.
    Font& MakeFont(const char* face, int height, std::uint32_t weight = kFontWeightNormal)
    {
        FontDesc desc;
        desc.height = height;
        desc.weight = weight;
        desc.faceName = face;
        std::unique_ptr<Font> font;
        std::string error;
        // EXPECT, since gtest's ASSERT macros need a function that returns void.
        EXPECT_EQ(Font::Create(device_, desc, &font, &error), kOk) << error;
        fonts_.push_back(std::move(font));
        return *fonts_.back();
    }

    // Writes the image next to the test, for a look, and returns it.
    std::vector<Color> Rendered(const char* name)
    {
        std::vector<Color> pixels = Read(surface_.Get());
        WritePng(name, pixels);
        return pixels;
    }
    // Takes the size from kWidth and kHeight and not from the vector, so pixels must hold exactly
    // kWidth * kHeight entries.
    static void WritePng(const std::filesystem::path& path, const std::vector<Color>& pixels)
    {
        ImageData image;
        image.info.width = kWidth;
        image.info.height = kHeight;
        image.info.format = Format::A8R8G8B8;
        // The level is built from a range of bytes that runs from the first pixel to one past the
        // last.
        image.levels.emplace_back(reinterpret_cast<const std::uint8_t*>(pixels.data()),
                                  reinterpret_cast<const std::uint8_t*>(pixels.data() + pixels.size()));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeImage(ImageFileFormat::Png, image, &bytes));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Built together with the fixture, so it is in place before SetUp and before any font is made.
    texttest::PinnedFonts pinned_;
    GraphicsRef<Texture> target_;
    GraphicsRef<Surface> surface_;
    // The device's own depth surface, held only to be given back in TearDown.
    GraphicsRef<Surface> depth_;
    std::unique_ptr<Sprite> sprite_;
    std::vector<std::unique_ptr<Font>> fonts_;
};

constexpr const char* kParagraph =
    "Snow fell on the village all night, and by morning the igloos wore tall white caps.";

// Measures the paragraph, draws it, and checks the ink against the measured block before comparing
// with the stored image. The checks by hand say where the text went wrong; the image catches the
// rest.
TEST_F(TextGlTest, ACentredWordBrokenParagraphMatchesItsStoredImage)
{
    Font& font = MakeFont("ARIAL", 15);
    Rect rect{16, 12, 240, 116};
    Rect measured = rect;
    // Only measures: there is no sprite, and kDtCalcRect writes the block's size into measured.
    // The later drawing must return the same height.
    int height = font.DrawText(nullptr, kParagraph, &measured, kDtWordBreak | kDtCalcRect, 0);
    ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend | kSpriteSortTexture), kOk);
    // DrawText takes a pointer to its rectangle, so each call gets a copy and rect stays as it is
    // for the checks below.
    Rect drawn = rect;
    EXPECT_EQ(font.DrawText(sprite_.get(), kParagraph, &drawn, kDtWordBreak | kDtCenter, 0xFF000000), height);
    ASSERT_EQ(sprite_->End(), kOk);
    std::vector<Color> pixels = Rendered("paragraph.png");

    // Ink only inside the measured block, centred in the rectangle (bearings may reach a pixel or
    // two past the advances), and on every line.
    ASSERT_EQ(height % 15, 0);
    ASSERT_GE(height / 15, 3);
    // The rectangle is 224 wide, so a block 200 wide would leave 24 and start at 16 + 12 = 28.
    int blockLeft = rect.left + (rect.Width() - measured.Width()) / 2;
    std::vector<int> inkPerLine(static_cast<std::size_t>(height / 15), 0);
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x)
        {
            // Even the faintest edge pixel counts as ink.
            if (At(pixels, x, y, kWidth) == 0xFFFFFFFFu)
                continue;
            int ix = static_cast<int>(x), iy = static_cast<int>(y);
            // ASSERT stops at the first stray pixel instead of reporting each one. It also keeps
            // the index below in range: only rows from rect.top up to rect.top + height get past
            // it.
            ASSERT_TRUE(ix >= blockLeft - 2 && ix < blockLeft + measured.Width() + 2 && iy >= rect.top &&
                        iy < rect.top + height)
                << "ink at " << x << ", " << y;
            ++inkPerLine[static_cast<std::size_t>((iy - rect.top) / 15)];
        }
    for (int ink : inkPerLine)
        EXPECT_GT(ink, 50);

    // Glyph edges may land a little differently from one FreeType to the next: a few stray pixels.
    const ::test::Picture picture{kWidth, kHeight, {pixels.begin(), pixels.end()}, true};
    // The last number comes to 163: 256 * 128 = 32768 pixels divided by 200.
    EXPECT_TRUE(::test::MatchesGolden(
        picture, std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden" / "paragraph.png",
        {24, pixels.size() / 200}));
}

// Large bold letters have stems wide enough for many fully covered pixels, which must show the
// text colour exactly, and enough outline for blended ones.
TEST_F(TextGlTest, SolidGlyphsShowTheTextColourAndEdgesBlendIntoTheBackground)
{
    Font& font = MakeFont("ARIAL", 64, kFontWeightBold);
    Rect rect{0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight)};
    ASSERT_EQ(sprite_->Begin(kSpriteAlphaBlend | kSpriteSortTexture), kOk);
    font.DrawText(sprite_.get(), "IM", &rect, kDtCenter | kDtVCenter | kDtSingleLine, 0xFFE01020);
    ASSERT_EQ(sprite_->End(), kOk);
    std::vector<Color> pixels = Rendered("colour.png");
    int solid = 0, edge = 0;
    for (Color c : pixels)
    {
        if (c == 0xFFE01020u)
            ++solid;
        else if (c != 0xFFFFFFFFu)
        {
            ++edge;
            // Between the colour and white.
            int r = static_cast<int>(c >> 16 & 0xFF), g = static_cast<int>(c >> 8 & 0xFF),
                b = static_cast<int>(c & 0xFF);
            // Blending towards white only raises the channels. Half covered, 0xE01020 gives about
            // 239, 135 and 143: red never falls below 0xE0, and green, which starts below blue,
            // meets it only at white.
            ASSERT_GE(r, 0xE0);
            ASSERT_LE(g, b);
        }
    }
    // Without these lower limits a blank target would pass, as the loop would find nothing to
    // check.
    EXPECT_GT(solid, 500);
    EXPECT_GT(edge, 20);
}

// Each text is a batch of its own, as the screen's layers and the labels over villagers are; the
// two lines are the same length, so their vertices take the same room.
TEST_F(TextGlTest, TextsDrawnAgainAreNotSentAgainAndAChangedOneSendsWhatChanged)
{
    Font& font = MakeFont("ARIAL", 15);
    using Texts = std::array<const char*, 3>;
    // Draws each text between its own Begin and End. The sprite is a parameter because the same
    // frame is drawn by the lasting sprite and by a fresh one.
    const auto draw = [&](Sprite& sprite, const Texts& texts)
    {
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            ASSERT_EQ(sprite.Begin(kSpriteAlphaBlend | kSpriteSortTexture), kOk);
            // Boxes 28 high at 8, 38 and 68: they do not overlap, and the last ends at 96, inside
            // the target.
            Rect rect{8, 8 + 30 * static_cast<int>(i), 240, 36 + 30 * static_cast<int>(i)};
            font.DrawText(&sprite, texts[i], &rect, 0, 0xFF000000);
            ASSERT_EQ(sprite.End(), kOk);
        }
    };
    // 112 bytes, the most that one changed digit at the end of the last line may send.
    constexpr std::uint64_t kQuadBytes = 4 * 28;
    // The expected uploads count from what sprite_ kept of the row before, so the rows cannot be
    // reordered or run alone.
    struct Frame
    {
        const char* what;
        Texts texts;
        std::uint64_t uploads, mostBytes; // mostBytes 0: not checked
    };
    const Frame frames[] = {
        {"the first frame", {"Day 3", "Wood 12", "Fish 40"}, 3, 0},
        {"the same texts again", {"Day 3", "Wood 12", "Fish 40"}, 0, 0},
        {"a digit of the last line changed", {"Day 3", "Wood 12", "Fish 41"}, 1, kQuadBytes},
        {"the changed texts again", {"Day 3", "Wood 12", "Fish 41"}, 0, 0},
        {"a digit of the first line changed", {"Day 4", "Wood 12", "Fish 41"}, 1, 0},
        {"a line grown longer", {"Day 4", "Wood 120", "Fish 41"}, 1, 0},
        {"those again", {"Day 4", "Wood 120", "Fish 41"}, 0, 0},
    };
    for (const Frame& frame : frames)
    {
        SCOPED_TRACE(frame.what);
        ASSERT_EQ(device_->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
        // The counters keep running, so only differences mean anything. Both are read right around
        // the drawing, which leaves out the clears, the reading back and the fresh sprite's
        // uploads.
        const GlCallCounts before = GlCalls();
        draw(*sprite_, frame.texts);
        const GlCallCounts after = GlCalls();
        EXPECT_EQ(after.uploads - before.uploads, frame.uploads);
        if (frame.mostBytes != 0)
        {
            EXPECT_LE(after.uploadBytes - before.uploadBytes, frame.mostBytes);
        }
        // Read before the next Clear, since both drawings use the same target.
        const std::vector<Color> drawn = Read(surface_.Get());

        // What a sprite that holds nothing yet draws of the same texts.
        ASSERT_EQ(device_->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), kOk);
        // Skipping uploads must not change the picture: a sprite with no history has to draw the
        // same pixels.
        std::unique_ptr<Sprite> fresh;
        ASSERT_EQ(Sprite::Create(device_, &fresh), kOk);
        draw(*fresh, frame.texts);
        const std::vector<Color> expected = Read(surface_.Get());
        // Guards the comparison below, which two blank pictures would pass.
        ASSERT_NE(std::count(expected.begin(), expected.end(), 0xFFFFFFFFu),
                  static_cast<std::ptrdiff_t>(expected.size()));
        EXPECT_TRUE(drawn == expected);
    }
}

} // namespace
