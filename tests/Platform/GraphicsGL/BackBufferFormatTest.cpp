// What the back buffer's settings do to a drawing: multisampling blends the pixels an edge runs
// through, and nothing else; a 16-bit back buffer keeps 5 or 6 bits of each channel.
#include "GlTestSupport.h"

#include <cmath>
#include <set>

using namespace gltest;
using namespace plat;

namespace
{

// The members must stay in the order and sizes that kFlatFvf describes, four position floats and
// then the colour, since Draw passes the struct's size as the stride.
struct FlatVertex
{
    float x, y, z, rhw;
    std::uint32_t color;
};
constexpr std::uint32_t kFlatFvf = kFvfXyzRhw | kFvfDiffuse;
constexpr Color kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u;

// A device of its own for each back buffer the test asks for.
class BackBufferFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in here ends SetUp at once, so no graphics system is created without a
        // window. The device is left to each test, which calls Open with its own parameters.
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        system_ = CreateGraphicsSystem(ChosenVideoBackend());
    }
    void TearDown() override
    {
        // Teardown runs against the order of creation: the device goes before the system that made
        // it, and the window goes last.
        Close();
        system_.reset();
        CloseGlWindow();
    }

    // The parameters come by value because CreateDevice takes a pointer to them. Any earlier
    // device is closed first, so the window never has two of this fixture's devices at once.
    Result Open(PresentParameters pp)
    {
        Close();
        Result r =
            system_->CreateDevice(DeviceType::Hal, window_, kCreateMixedVertexProcessing, &pp, &device_);
        KeepGlDriverLoaded();
        return r;
    }
    void Close()
    {
        if (device_ != nullptr)
        {
            // Release returns the references that remain, so a test must let go of its surfaces
            // before it calls Close.
            EXPECT_EQ(device_->Release(), 0u) << "objects still held when the device went";
        }
        device_ = nullptr;
    }

    void Draw(const FlatVertex* vertices, std::uint32_t triangles)
    {
        // A failed assertion leaves only this function; the calling test carries on with the
        // failure recorded.
        ASSERT_EQ(device_->SetFVF(kFlatFvf), kOk);
        ASSERT_EQ(
            device_->DrawPrimitiveUP(PrimitiveType::TriangleList, triangles, vertices, sizeof(FlatVertex)),
            kOk);
    }

    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
    GraphicsDevice* device_ = nullptr;
};

// The edge's height at x: from (-1, 2.3) down to (33, 19.3), through no pixel centre.
float EdgeY(float x)
{
    // At whole x the height ends in .3 or .8, as in 2.8 at x = 0 and 3.3 at x = 1. Pixel centres
    // lie at whole coordinates here, so none is ever on the edge and its coverage is never a tie.
    return 2.3f + (x + 1.0f) * 0.5f;
}

TEST_F(BackBufferFormatTest, MultisamplingBlendsOnlyThePixelsAnEdgeRunsThrough)
{
    std::uint32_t levels = 0;
    ASSERT_EQ(system_->CheckDeviceMultiSampleType(DeviceType::Hal, Format::A8R8G8B8, true, 4, &levels), kOk);
    EXPECT_EQ(levels, 1u);

    struct Case
    {
        const char* what;
        MultiSampleType type;
        bool antialias;
        bool blends;
    };
    // Blending needs both a multisampled buffer and the render state switched on, so the first and
    // third rows each lack one of the two.
    const Case cases[] = {
        {"no multisampling", 0, true, false},
        {"4 samples", 4, true, true},
        {"4 samples with antialiasing off", 4, false, false},
        {"the non-maskable type", 1, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        PresentParameters pp = TestPresentParameters(window_);
        pp.multiSampleType = c.type;
        ASSERT_EQ(Open(pp), kOk);
        GraphicsRef<Surface> back;
        ASSERT_EQ(device_->GetBackBuffer(0, back.Out()), kOk);
        EXPECT_EQ(back->GetDesc().multiSampleType, c.type);
        // The reference is dropped as soon as the type is checked, or the release count in Close
        // would not be zero.
        back.Reset();
        ASSERT_EQ(device_->BeginScene(), kOk);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0), kOk);
        device_->SetRenderState(RenderState::MultiSampleAntialias, c.antialias ? 1 : 0);
        // Everything below the edge, as two triangles whose shared side leaves no seam.
        const FlatVertex below[6] = {
            {-1.0f, EdgeY(-1.0f), 0.5f, 1.0f, kWhite}, {33.0f, EdgeY(33.0f), 0.5f, 1.0f, kWhite},
            {-1.0f, 33.0f, 0.5f, 1.0f, kWhite},        {33.0f, EdgeY(33.0f), 0.5f, 1.0f, kWhite},
            {33.0f, 33.0f, 0.5f, 1.0f, kWhite},        {-1.0f, 33.0f, 0.5f, 1.0f, kWhite}};
        Draw(below, 2);
        ASSERT_EQ(device_->EndScene(), kOk);
        ASSERT_EQ(device_->Present(), kOk);
        GraphicsRef<Surface> front = FrontBuffer(device_);
        std::vector<Color> pixels = ClientPixels(front.Get(), window_, kSize, kSize);
        front.Reset();

        std::uint32_t blended = 0;
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x)
            {
                Color p = At(pixels, x, y);
                // y grows downwards, so a positive value means that the pixel lies above the edge
                // and stays black. At x = 0 the edge is at 2.8: row 1 is 1.8 away and must be
                // black, row 4 is at -1.2 and must be white, and rows 2 and 3 may blend. With a
                // slope of one half the edge can touch a pixel only within 0.75 of its centre, so
                // a distance of 1 is surely clear of it.
                float above = EdgeY(static_cast<float>(x)) - static_cast<float>(y); // > 0: outside
                if (std::fabs(above) >= 1.0f)
                {
                    ASSERT_EQ(p, above > 0 ? kBlack : kWhite) << "away from the edge at " << x << ", " << y;
                    continue;
                }
                // A pixel near the edge may still have all its samples on one side, so a pure
                // colour is accepted here.
                if (p == kBlack || p == kWhite)
                    continue;
                ++blended;
                std::uint32_t grey = p & 0xFF;
                ASSERT_EQ(p, kBlack | grey << 16 | grey << 8 | grey)
                    << "only white and black mix, at " << x << ", " << y;
                // Each of 4 samples adds a quarter of white.
                float quarters = static_cast<float>(grey) / 63.75f;
                // 255 / 4 is 63.75, so a grey of 64 reads as 1.004 quarters and 191 as 2.996; the
                // tolerance covers the rounding to 8 bits. With two samples a half-white pixel is
                // two quarters, so the check holds for that count too.
                EXPECT_NEAR(quarters, std::round(quarters), 0.05f)
                    << std::hex << p << " at " << x << ", " << y;
            }
        if (c.blends)
            EXPECT_GE(blended, kSize / 2) << "most columns have a pixel of the edge blended";
        else
            EXPECT_EQ(blended, 0u);
        Close();
    }
}

TEST_F(BackBufferFormatTest, SixteenBitBackBuffersKeepFiveOrSixBitsOfAGradient)
{
    struct Case
    {
        Format format;
        int redBits, greenBits, blueBits;
        int redShift, greenShift, blueShift;
    };
    // The shifts place each channel in the pixel read as one integer: in R5G6B5, red starts at bit
    // 11, green at bit 5 and blue at bit 0.
    const Case cases[] = {
        {Format::A8R8G8B8, 8, 8, 8, 16, 8, 0},
        {Format::R5G6B5, 5, 6, 5, 11, 5, 0},
        {Format::X1R5G5B5, 5, 5, 5, 10, 5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.format));
        PresentParameters pp = TestPresentParameters(window_);
        pp.backBufferFormat = c.format;
        ASSERT_EQ(Open(pp), kOk);
        ASSERT_EQ(device_->BeginScene(), kOk);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0), kOk);
        // From 0 to 64 across the buffer: two 8-bit steps a pixel, so that 5 and 6 bits show.
        const Color left = 0xFF000000u, right = 0xFF404040u;
        // Pixel centres lie at whole coordinates, so edges at -0.5 and 31.5 cover exactly 32
        // pixels, and pixel x gets (x + 0.5) / 32 of the ramp. The expected value below relies on
        // this.
        const FlatVertex quad[6] = {{-0.5f, -0.5f, 0.5f, 1.0f, left},  {31.5f, -0.5f, 0.5f, 1.0f, right},
                                    {-0.5f, 31.5f, 0.5f, 1.0f, left},  {31.5f, -0.5f, 0.5f, 1.0f, right},
                                    {31.5f, 31.5f, 0.5f, 1.0f, right}, {-0.5f, 31.5f, 0.5f, 1.0f, left}};
        Draw(quad, 2);
        GraphicsRef<Surface> back;
        ASSERT_EQ(device_->GetBackBuffer(0, back.Out()), kOk);
        std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, back.Get());
        back.Reset();
        ASSERT_EQ(device_->EndScene(), kOk);

        const std::uint32_t pixelBytes = c.redBits == 8 ? 4 : 2;
        std::set<std::uint32_t> reds, greens, blues;
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            std::uint32_t p = 0;
            // Colour changes only across the buffer, so one row, number 16, stands for all. The
            // offset assumes rows packed without padding. A 16-bit pixel fills just the low two
            // bytes of p, which was zeroed for that.
            std::memcpy(&p, &bytes[std::size_t{16} * kSize * pixelBytes + x * pixelBytes], pixelBytes);
            // The colour at the pixel's centre, in the channel's own steps; a driver may round it to
            // the nearest step or cut it down to the step below (llvmpipe does).
            const float exact = (static_cast<float>(x) + 0.5f) / 32.0f * (64.0f / 255.0f);
            auto check = [&](int bits, int shift, std::set<std::uint32_t>& seen, const char* name)
            {
                // The limits are half a step up for rounding and a whole step down for cutting
                // off, each with 0.05 to spare. At x = 31 a 5-bit channel should be at 7.66 steps,
                // so 7 and 8 pass and 6 does not.
                std::uint32_t top = (1u << bits) - 1, value = (p >> shift) & top;
                float steps = exact * static_cast<float>(top);
                EXPECT_LE(static_cast<float>(value), steps + 0.55f) << name << " at " << x;
                EXPECT_GE(static_cast<float>(value), steps - 1.05f) << name << " at " << x;
                seen.insert(value);
            };
            check(c.redBits, c.redShift, reds, "red");
            check(c.greenBits, c.greenShift, greens, "green");
            check(c.blueBits, c.blueShift, blues, "blue");
        }
        // 64 of 255 spans a quarter of each channel's steps.
        EXPECT_LE(reds.size(), (1u << c.redBits) / 4 + 1);
        // Five bits have 32 steps, a quarter of which is 8, so 7 to 9 distinct values are
        // accepted; six bits allow 15 to 17. Eight bits would ask for 63, more than the 32 pixels
        // across can show, hence the cap.
        EXPECT_GE(reds.size(), std::min(32u, (1u << c.redBits) / 4 - 1));
        EXPECT_LE(greens.size(), (1u << c.greenBits) / 4 + 1);
        EXPECT_GE(greens.size(), std::min(32u, (1u << c.greenBits) / 4 - 1));
        // The gradient is grey and red and blue have equal widths in all three formats, so both
        // channels must show the same values.
        EXPECT_EQ(reds, blues);
        // Closing inside the loop reports a surface still held under the format that caused it.
        Close();
    }
}

} // namespace
