// The 2D overlay on the GL device at 800 x 600: nine-slice quads keep their corners texel for
// pixel at any size, a tint's alpha fades a textured quad, a centred, word-broken paragraph
// matches its stored picture, and a layer's quads lie under its texts.
#include "OverlayFixture.h"

#include <algorithm>
#include <cmath>

namespace zr
{
namespace
{

using namespace gltest;
using namespace zr::test;
// Used for the stored pictures alone; the corner, tint and line checks below carry their own
// limits.
constexpr int kTolerance = 8;

// 12 x 12 texels cut into 4 x 4 cells: every corner texel differs from its neighbours, the edges
// and the centre are plain.
std::uint32_t Texel(unsigned x, unsigned y)
{
    // Cell indices run from 0 to 2, so a corner is a cell where neither index is 1.
    const unsigned cx = x / 4, cy = y / 4;
    if (cx == 1 && cy == 1)
        return 0xFFF0E0A0u;
    if (cx == 1 || cy == 1)
        return 0xFF3050B0u;
    // Numbers the corners 0 to 3, left to right and then top to bottom. Red tells the corner,
    // green the column in it and blue the row, so a swapped, mirrored or shifted corner shows.
    // Texel(9, 2) lies in corner 1 and gives red 90, green 80, blue 140: 0xFF5A508C.
    const unsigned corner = (cy / 2) * 2 + cx / 2;
    return 0xFF000000u | ((40u + 50u * corner) << 16) | ((x % 4) * 60u + 20u) << 8 | ((y % 4) * 60u + 20u);
}

// A test fills quads_ or submits a text, then calls Overlay to draw and read the frame.
class OverlayGlTest : public OverlayFixture
{
protected:
    // Two layers are the fewest that serve these tests, which draw on layers 0 and 1.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Open(kWidth, kHeight, 2)); }
    void TearDown() override
    {
        // The quad handles go while their manager still stands; the base teardown stops the
        // managers and closes the device.
        quads_.clear();
        OverlayFixture::TearDown();
    }

    // One overlay over white, read back from the back buffer.
    Picture Overlay()
    {
        EXPECT_EQ(device_->BeginScene(), kOk);
        EXPECT_EQ(device_->Clear(kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0), kOk);
        // The quads are rebuilt after the tests have set their rectangles and colours and before
        // the draw that shows them.
        QuadMgr::Instance()->Rebuild();
        TwoDimensionalMgr::Instance()->Draw();
        // Read before the scene ends and without presenting, so the picture comes from the back
        // buffer and not from the window.
        const Picture p = BackBuffer();
        device_->EndScene();
        return p;
    }

    // A nine-slice quad whose borders are 4 pixels, over the whole pixel rectangle given.
    void Panel(const TextureFileHandle& texture, unsigned left, unsigned top, unsigned width, unsigned height)
    {
        quads_.push_back(QuadMgr::Instance()->CreateQuad(0, Quad::kBorderInside));
        quads_.back()->SetTexture(texture);
        // Rectangles are fractions of the screen, the border a fraction of its width: a left of 20
        // becomes 0.025 and 4 pixels become 0.005.
        quads_.back()->SetRect(
            {static_cast<float>(left) / kWidth, static_cast<float>(top) / kHeight},
            {static_cast<float>(left + width) / kWidth, static_cast<float>(top + height) / kHeight},
            4.0f / kWidth);
    }

    // Compares the picture's rectangle with golden/<name>, or stores it when asked to.
    void MatchesGolden(const Picture& full, const char* name, unsigned left, unsigned top, unsigned width,
                       unsigned height)
    {
        // The crop is copied row by row with the full picture's stride of kWidth, so the rectangle
        // must lie within the frame.
        Picture crop;
        crop.width = width;
        crop.height = height;
        for (unsigned y = top; y < top + height; ++y)
            for (unsigned x = left; x < left + width; ++x)
                crop.argb.push_back(full.argb[y * kWidth + x]);
        crop.ok = true;
        Keep(crop, name);
        // The qualified name reaches the free function; unqualified, it would find this method.
        EXPECT_TRUE(::test::MatchesGolden(crop, kGolden / name, {kTolerance}));
    }

    std::vector<QuadHandle> quads_;
};

TEST_F(OverlayGlTest, NineSliceCornersStayPixelExactAtEverySize)
{
    std::vector<std::uint32_t> texels;
    for (unsigned y = 0; y < 12; ++y)
        for (unsigned x = 0; x < 12; ++x)
            texels.push_back(Texel(x, y));
    ASSERT_TRUE(WritePng("panel.png", 12, 12, texels));
    const TextureFileHandle texture = TextureResourceMgr::Instance()->LoadTexture("panel.png");
    ASSERT_NE(texture.Get(), nullptr);

    struct Size
    {
        unsigned left, top, width, height;
    };
    // The first size is the texture's own, the other two stretch it. They stand apart on the
    // screen, so the white pixels checked around one are not covered by another.
    const Size sizes[] = {{20, 20, 12, 12}, {60, 20, 120, 40}, {20, 80, 300, 150}};
    for (const Size& s : sizes)
        Panel(texture, s.left, s.top, s.width, s.height);
    const Picture frame = Overlay();

    for (const Size& s : sizes)
    {
        SCOPED_TRACE(::testing::Message() << s.width << " x " << s.height);
        int wrong = 0;
        for (unsigned j = 0; j < 4; ++j)
            for (unsigned i = 0; i < 4; ++i)
            {
                // Left and right column for offset i, counted from the rectangle's two sides: a
                // left of 60 and a width of 120 with i = 1 give 61 and 177.
                const unsigned xs[2] = {s.left + i, s.left + s.width - 4 + i};
                const unsigned ys[2] = {s.top + j, s.top + s.height - 4 + j};
                for (int cy = 0; cy < 2; ++cy)
                    for (int cx = 0; cx < 2; ++cx)
                    {
                        // The far corner cells start at texel 8, so column 177 of that example
                        // must show texel column 9.
                        const std::uint32_t want = Texel(cx * 8 + i, cy * 8 + j);
                        const std::uint32_t got = frame.argb[ys[cy] * kWidth + xs[cx]];
                        wrong += got != want;
                        EXPECT_EQ(got, want) << std::hex << "at " << std::dec << xs[cx] << "," << ys[cy];
                    }
            }
        // Each mismatch has been reported by now; this ends the test at the first bad size, before
        // the stored picture is compared.
        ASSERT_EQ(wrong, 0);
        // Nothing spills past the rectangle.
        EXPECT_EQ(frame.argb[(s.top - 1) * kWidth + s.left], 0xFFFFFFFFu);
        // Right and bottom are exclusive: a left of 20 and a width of 12 fill columns 20 to 31,
        // and column 32 stays white.
        EXPECT_EQ(frame.argb[s.top * kWidth + s.left + s.width], 0xFFFFFFFFu);
        EXPECT_EQ(frame.argb[(s.top + s.height) * kWidth + s.left + s.width - 1], 0xFFFFFFFFu);
    }
    MatchesGolden(frame, "NineSlice.png", 0, 0, 340, 250);
}

TEST_F(OverlayGlTest, ATintsAlphaFadesATexturedQuadOverWhatLiesBelow)
{
    const std::uint32_t texel = 0xFF3050B0u;
    // One colour throughout, so texture filtering cannot alter the expected value.
    ASSERT_TRUE(WritePng("plain.png", 4, 4, std::vector<std::uint32_t>(16, texel)));
    const TextureFileHandle texture = TextureResourceMgr::Instance()->LoadTexture("plain.png");
    ASSERT_NE(texture.Get(), nullptr);
    struct Tinted
    {
        std::uint32_t tint;
        unsigned left;
    };
    // The console's blue, see-through panel, and an opaque white tint that leaves the texture.
    const Tinted tints[] = {{0xB00080FFu, 20}, {0xFFFFFFFFu, 120}, {0x80FFFFFFu, 220}};
    for (const Tinted& t : tints)
    {
        quads_.push_back(QuadMgr::Instance()->CreateQuad(0, Quad::kPlain));
        quads_.back()->SetTexture(texture);
        quads_.back()->SetColor(t.tint);
        quads_.back()->SetRect({static_cast<float>(t.left) / kWidth, 20.0f / kHeight},
                               {static_cast<float>(t.left + 80) / kWidth, 100.0f / kHeight}, 0.0f);
    }
    const Picture frame = Overlay();
    Keep(frame, "TintedQuads.png");
    for (const Tinted& t : tints)
    {
        // The tint multiplies the texel, then its alpha blends the product over white. For
        // 0xB00080FF, blue is 176 * 255 / 255 = 176, and 176 * 176 / 255 + 79 rounds to 200; the
        // whole result is 0xFF4F6BC8.
        const double alpha = static_cast<double>(t.tint >> 24) / 255.0;
        std::uint32_t want = 0xFF000000u;
        for (int shift : {0, 8, 16})
        {
            const double colour = static_cast<double>((texel >> shift) & 0xFF) *
                                  static_cast<double>((t.tint >> shift) & 0xFF) / 255.0;
            want |= static_cast<std::uint32_t>(std::lround(colour * alpha + 255.0 * (1.0 - alpha))) << shift;
        }
        // The middle of the 80 x 80 quad, away from its edges.
        const std::uint32_t got = frame.argb[60 * kWidth + t.left + 40];
        // The back buffer's own alpha is left out by forcing it opaque, and 2 steps are allowed
        // for rounding.
        EXPECT_LE(ChannelDifference(got | 0xFF000000u, want), 2)
            << std::hex << "tint " << t.tint << ": got " << got << ", want " << want;
    }
}

TEST_F(OverlayGlTest, ACentredParagraphWithWordBreakMatchesItsPicture)
{
    Text paragraph(ARIAL, 0.55f, 0.45f,
                   "The snow fell all night on the village. By morning the igloos were round white "
                   "hills, and only the smoke of the fires told where the villagers slept.",
                   12, 0xFF203050u, 0.15f, 0.1f, 0, 0, plat::kDtCenter | plat::kDtWordBreak, 1);
    // Submitted before the quad below exists, so the text must come out on top by the layer's rule
    // and not by the order of creation.
    paragraph.Submit();
    // A quad on the same layer lies under the text.
    quads_.push_back(QuadMgr::Instance()->CreateQuad(1, Quad::kPlain));
    // In pixels this is 120 to 440 across and 60 to 270 down, the bounds of the scan below.
    quads_.back()->SetRect({0.15f, 0.1f}, {0.55f, 0.45f}, 0.0f);
    quads_.back()->SetColor(0xFFD8E4F0u);
    const Picture frame = Overlay();
    // Drawing empties the layer's list of texts, so a submitted text lasts for one frame.
    EXPECT_TRUE(TextMgr::Instance()->GetLayerTexts(1).empty());
    MatchesGolden(frame, "Paragraph.png", 110, 50, 340, 230);

    // Three lines, each centred between the rectangle's sides (120 to 440).
    int lines = 0;
    // A start of kWidth and an end of 0 mean that no line is open.
    unsigned lineFirst = kWidth, lineLast = 0;
    // Runs one row past the panel: row 270 skips the inner loop and counts as blank, which closes
    // a line that reaches the bottom. Lines are told apart by at least one blank row between them.
    for (unsigned y = 60; y < 271; ++y)
    {
        unsigned first = kWidth, last = 0;
        // Pixels within 64 of the panel's colour count as panel, which keeps faint glyph edges out
        // of the measured width.
        for (unsigned x = 120; x < 440 && y < 270; ++x)
            if (ChannelDifference(frame.argb[y * kWidth + x], 0xFFD8E4F0u) > 64)
                first = std::min(first, x), last = std::max(last, x);
        // Columns start at 120, so a last of 0 can only mean a row without ink.
        if (last != 0)
        {
            // A line's extent is the widest over all its rows, since a single row may miss its
            // outermost letters.
            lineFirst = std::min(lineFirst, first);
            lineLast = std::max(lineLast, last);
        }
        else if (lineLast != 0)
        {
            ++lines;
            // The panel's outer columns 120 and 439 add up to 559, and so do the ends of a centred
            // line, such as 130 and 429. A sum off by 4 is a shift of 2 pixels.
            EXPECT_LE(std::abs(static_cast<int>(lineFirst + lineLast) - 559), 4) << "line ending at " << y;
            lineFirst = kWidth;
            lineLast = 0;
        }
    }
    EXPECT_EQ(lines, 3);
    // Row 45 is 15 rows above the panel's top, in a column the panel spans.
    EXPECT_EQ(frame.argb[45 * kWidth + 300], 0xFFFFFFFFu) << "the panel ends at its rectangle";
}

} // namespace
} // namespace zr
