// The GL device against the conventions the renderer and its content were made for: origin,
// pixel grid, channel order, defaults, clears, culling, depth, blending, stencil, point sprites.
#include "GlTestSupport.h"

#include "Platform/Math/Matrix.h"

#include <array>
#include <cmath>

using namespace gltest;
using namespace plat;

namespace
{

// Tests draw small known shapes through the fixture's device, read the pixels back on the CPU and
// compare them with values worked out from the inputs. The usual path is to set states, clear,
// draw with DrawScreenQuad or DrawPrimitiveUP, call ReadBack and look pixels up with At; one test
// only queries states. Device state lives in the shared device_ and carries over from one step of
// a test to the next, so loops clear or reset what an earlier case changed. Opaque black is the
// background against which a stray or missing pixel shows. Literals such as 31.5 and 32 rely on
// kSize being 32.
constexpr Color kBlack = 0xFF000000u;

// Builds a 4 by 4 image in row order, so the texel at x, y sits at index y * 4 + x. Red depends on
// the column, green on the row and blue on both, so a flip, a transposition or a swap of channels
// changes the result. For example x = 1, y = 2 gives red 70, green 140 and blue 135, which is
// 0x80468C87. The half alpha shows whether alpha survives a copy too.
std::vector<Color> DistinctTexels()
{
    std::vector<Color> texels;
    for (std::uint32_t y = 0; y < 4; ++y)
        for (std::uint32_t x = 0; x < 4; ++x)
            texels.push_back(0x80000000u | (x * 60 + 10) << 16 | (y * 60 + 20) << 8 | (x + 4 * y) * 15);
    return texels;
}

} // namespace

// Copies the image twice, first into a render target and then onto the back buffer. A vertical
// flip in only one of the two passes would leave one of the comparisons wrong, and two flips that
// cancel out are still caught by the check between the passes.
TEST_F(GlDeviceTest, TextureThroughRenderTargetOntoBackBufferReadsBackExactly)
{
    std::vector<Color> texels = DistinctTexels();
    GraphicsRef<Texture> source = MakeTexture(4, 4, texels);
    GraphicsRef<Texture> target;
    ASSERT_EQ(
        device_->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, target.Out()),
        kOk);
    GraphicsRef<Surface> targetSurface;
    ASSERT_EQ(target->GetSurfaceLevel(0, targetSurface.Out()), kOk);

    // Linear filtering blurs any texel that is not sampled at its centre.
    for (std::uint32_t s = 0; s < 1; ++s)
    {
        device_->SetSamplerState(s, SamplerState::MinFilter, kFilterLinear);
        device_->SetSamplerState(s, SamplerState::MagFilter, kFilterLinear);
    }
    // The viewport is read straight after this call, before anything else can set it. The 4 by 4
    // quad below depends on it: with the back buffer's larger viewport still in force, the
    // vertices would map to the wrong pixels.
    ASSERT_EQ(device_->SetRenderTarget(0, targetSurface.Get()), kOk);
    Viewport v;
    ASSERT_EQ(device_->GetViewport(&v), kOk);
    EXPECT_EQ(v, (Viewport{0, 0, 4, 4, 0.0f, 1.0f})) << "a new render target brings its own viewport";
    device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    device_->SetTexture(0, source.Get());
    // Integer coordinates are pixel centres here, so the edges at -0.5 and 3.5 enclose pixels 0 to
    // 3. Pixel 0 lies half a pixel in from the left edge of a quad four pixels wide, which is u =
    // 0.5 / 4, the centre of texel 0.
    DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFFu);
    EXPECT_EQ(Read(targetSurface.Get()), texels);

    // The target has to stop being the render target before it is bound as a texture, because
    // drawing from a texture into itself is undefined.
    ASSERT_EQ(device_->SetRenderTarget(0, back_.Get()), kOk);
    device_->Clear(kClearTarget, kBlack, 1.0f, 0);
    device_->SetTexture(0, target.Get());
    // Starts at 7.5, 5.5 and is four pixels wide and high, so it covers columns 8 to 11 and rows 6
    // to 9. The offsets differ, and the block is off centre, so a mirrored or swapped placement
    // misses it.
    DrawScreenQuad(7.5f, 5.5f, 11.5f, 9.5f, 0xFFFFFFFFu);
    device_->SetTexture(0, nullptr);
    std::vector<Color> back = ReadBack();
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            bool inside = x >= 8 && x < 12 && y >= 6 && y < 10;
            Color expected = inside ? texels[(y - 6) * 4 + (x - 8)] : kBlack;
            ASSERT_EQ(At(back, x, y), expected) << "at " << x << ", " << y;
        }

    // The presented frame reads back from the front buffer where the window's client area is.
    ASSERT_EQ(device_->EndScene(), kOk);
    ASSERT_EQ(device_->Present(), kOk);
    ASSERT_EQ(device_->BeginScene(), kOk);
    GraphicsRef<Surface> front = FrontBuffer(device_);
    std::vector<Color> shown = ClientPixels(front.Get(), window_, kSize, kSize);
    // The front buffer is compared with alpha forced to 0xFF, whereas the back buffer above kept
    // the texels' own 0x80.
    for (std::uint32_t y = 6; y < 10; ++y)
        for (std::uint32_t x = 8; x < 12; ++x)
            EXPECT_EQ(At(shown, x, y), texels[(y - 6) * 4 + (x - 8)] | 0xFF000000u)
                << "front at " << x << ", " << y;
    EXPECT_EQ(At(shown, 0, 0), kBlack);
}

// Fills the whole target with red, then clears to blue through a smaller viewport. The viewport
// spans columns 4 to 13 and rows 6 to 13; with the origin at the bottom, as in OpenGL, the blue
// block would land on rows 18 to 25 instead.
TEST_F(GlDeviceTest, ClearStaysInsideTheViewport)
{
    ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFFFF0000u, 1.0f, 0), kOk);
    Viewport v{4, 6, 10, 8, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(v), kOk);
    ASSERT_EQ(device_->Clear(kClearTarget, 0xFF0000FFu, 1.0f, 0), kOk);
    std::vector<Color> back = ReadBack();
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            bool inside = x >= 4 && x < 14 && y >= 6 && y < 14;
            ASSERT_EQ(At(back, x, y), inside ? 0xFF0000FFu : 0xFFFF0000u) << "at " << x << ", " << y;
        }
}

// The scissor rectangle bounds clears (cut with the viewport) and draws while its test is on, and
// nothing while it is off; a clear between two draws does not lose the draws' rectangle.
TEST_F(GlDeviceTest, ClearsAndDrawsKeepToTheScissorRectangleWhileItsTestIsOn)
{
    struct Case
    {
        const char* name;
        bool draw; // a quad over the whole target, else a clear
        bool on;
        // Right and bottom are exclusive, unlike the viewport's third and fourth values, which are
        // a width and a height.
        Rect expected;
    };
    const Rect scissor{5, 3, 20, 12};
    const Viewport viewport{10, 0, 22, 32, 0.0f, 1.0f};
    // The second case is the intersection of both rectangles: the viewport covers columns 10 to 31
    // and the scissor 5 to 19, leaving 10 to 19, while the rows come from the scissor alone, 3 to
    // 11. The draw cases keep the full viewport, so there the scissor is the only limit.
    const Case cases[] = {
        {"clear, test off: the viewport", false, false, {10, 0, 32, 32}},
        {"clear, test on: viewport and scissor", false, true, {10, 3, 20, 12}},
        {"draw, test off: everything", true, false, {0, 0, 32, 32}},
        {"draw, test on: the scissor", true, true, {5, 3, 20, 12}},
    };
    // Queried before any SetScissorRect call, because it checks the initial rectangle, which spans
    // the full target.
    Rect whole;
    ASSERT_EQ(device_->GetScissorRect(&whole), kOk);
    EXPECT_EQ(whole.right, int(kSize));
    EXPECT_EQ(whole.bottom, int(kSize));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The previous case may have left the scissor test on and the viewport narrowed. Both are
        // undone before the black clear, which would otherwise leave that case's colour in part of
        // the target.
        ASSERT_EQ(device_->SetRenderState(RenderState::ScissorTestEnable, 0), kOk);
        ASSERT_EQ(device_->SetViewport({0, 0, kSize, kSize, 0.0f, 1.0f}), kOk);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0), kOk);
        ASSERT_EQ(device_->SetScissorRect(scissor), kOk);
        ASSERT_EQ(device_->SetRenderState(RenderState::ScissorTestEnable, c.on ? 1 : 0), kOk);
        if (c.draw)
        {
            DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFF123456u);
            // A clear of its own rectangle in between: the next draw still keeps to the scissor.
            ASSERT_EQ(device_->Clear(kClearZBuffer, 0, 1.0f, 0), kOk);
            // Drawn after a depth clear to 1, so depth 0.25 passes the test. If the clear had left
            // a wider rectangle behind, this quad would paint outside the scissor and show against
            // the black.
            DrawScreenQuad(-0.5f, -0.5f, kSize - 0.5f, kSize - 0.5f, 0xFF123456u, 0.25f);
        }
        else
        {
            ASSERT_EQ(device_->SetViewport(viewport), kOk);
            ASSERT_EQ(device_->Clear(kClearTarget, 0xFF123456u, 1.0f, 0), kOk);
        }
        const std::vector<Color> back = ReadBack();
        for (std::uint32_t y = 0; y < kSize; ++y)
            for (std::uint32_t x = 0; x < kSize; ++x)
            {
                const bool inside = int(x) >= c.expected.left && int(x) < c.expected.right &&
                                    int(y) >= c.expected.top && int(y) < c.expected.bottom;
                ASSERT_EQ(At(back, x, y), inside ? 0xFF123456u : kBlack) << "at " << x << ", " << y;
            }
    }
    ASSERT_EQ(device_->SetRenderState(RenderState::ScissorTestEnable, 0), kOk);
}

// In OpenGL a texture whose minification filter expects mipmap levels it does not have is
// incomplete and samples as black. A texture with one level and untouched sampler states is where
// that would appear, so this test sets no filter.
TEST_F(GlDeviceTest, SingleLevelRenderTargetSampledWithDefaultStatesIsNotBlack)
{
    GraphicsRef<Texture> target;
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, target.Out()),
        kOk);
    GraphicsRef<Surface> surface;
    ASSERT_EQ(target->GetSurfaceLevel(0, surface.Out()), kOk);
    // The null rectangle fills the whole surface. Filling it without a draw keeps the later
    // sampling the only textured step under test.
    ASSERT_EQ(device_->ColorFill(surface.Get(), nullptr, 0xFF20C040u), kOk);
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    device_->SetTexture(0, target.Get());
    DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFFFFFFu);
    device_->SetTexture(0, nullptr);
    std::vector<Color> back = ReadBack();
    EXPECT_EQ(At(back, 0, 0), 0xFF20C040u);
    EXPECT_EQ(At(back, 31, 31), 0xFF20C040u);
}

// Reads the states before the test sets any, so it depends on the fixture leaving those listed
// here alone. Other tests lean on these values, such as the less-or-equal depth function.
TEST_F(GlDeviceTest, DefaultStatesAreTheDirect3DOnes)
{
    struct Case
    {
        RenderState state;
        std::uint32_t value;
    };
    const Case cases[] = {{RenderState::ZEnable, kZBufferTrue}, {RenderState::ZFunc, kCmpLessEqual},
                          {RenderState::CullMode, kCullCcw},    {RenderState::FillMode, kFillSolid},
                          {RenderState::AlphaBlendEnable, 0},   {RenderState::StencilEnable, 0},
                          {RenderState::ColorWriteEnable, 0xF}};
    for (const Case& c : cases)
        EXPECT_EQ(device_->GetRenderState(c.state), c.value) << static_cast<int>(c.state);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MinFilter), kFilterPoint);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MipFilter), kFilterNone);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::AddressU), kAddressWrap);
}

// Runs each cull mode against both windings, once with screen-space vertices and once with
// vertices that go through the transforms. The two routes treat the y axis differently, so a
// winding that is right on one can be reversed on the other.
TEST_F(GlDeviceTest, CullModesAgainstBothWindings)
{
    struct Case
    {
        std::uint32_t cull;
        bool clockwise; // on the screen
        bool pretransformed;
        bool drawn;
    };
    const Case cases[] = {
        {kCullNone, true, true, true},  {kCullNone, false, true, true},  {kCullCw, true, true, false},
        {kCullCw, false, true, true},   {kCullCcw, true, true, true},    {kCullCcw, false, true, false},
        {kCullNone, true, false, true}, {kCullNone, false, false, true}, {kCullCw, true, false, false},
        {kCullCw, false, false, true},  {kCullCcw, true, false, true},   {kCullCcw, false, false, false},
    };
    for (const Case& c : cases)
    {
        device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
        device_->SetRenderState(RenderState::CullMode, c.cull);
        if (c.pretransformed)
        {
            // Top left, top right, bottom left: clockwise on a screen whose y runs down.
            ScreenVertex v[3] = {{2, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {30, 2, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                                 {2, 30, 0.5f, 1, 0xFFFFFFFFu, 0, 0}};
            // Swapping two corners reverses the winding but covers the same area, so pixel 6, 6 is
            // inside the triangle in both variants and only culling can leave it black.
            if (!c.clockwise)
                std::swap(v[1], v[2]);
            device_->SetFVF(kScreenFvf);
            ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]), kOk);
        }
        else
        {
            // Clip space with y up: the same triangle, top left, top right, bottom left.
            ColorVertex v[3] = {{-0.9f, 0.9f, 0.5f, 0xFFFFFFFFu},
                                {0.9f, 0.9f, 0.5f, 0xFFFFFFFFu},
                                {-0.9f, -0.9f, 0.5f, 0xFFFFFFFFu}};
            if (!c.clockwise)
                std::swap(v[1], v[2]);
            // These vertices carry a colour but no normal, and lighting would compute a colour of
            // its own in place of the white that the check looks for.
            device_->SetRenderState(RenderState::Lighting, 0);
            device_->SetFVF(kColorFvf);
            ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof v[0]), kOk);
        }
        std::vector<Color> back = ReadBack();
        EXPECT_EQ(At(back, 6, 6) == 0xFFFFFFFFu, c.drawn)
            << "cull " << c.cull << (c.clockwise ? " clockwise" : " counter-clockwise")
            << (c.pretransformed ? " pre-transformed" : " transformed");
    }
}

TEST_F(GlDeviceTest, DepthTestIsLessOrEqualAndFollowsTheViewportRange)
{
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    // The three quads overlap so that each sampled pixel tells one thing. Pixel 2, 2 is under all
    // of them and must be green; 20, 2 is under red and the farther blue and stays red; 20, 20 is
    // under red alone.
    DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFFFF0000u, 0.5f);
    DrawScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0xFF00FF00u, 0.5f);  // equal depth passes
    DrawScreenQuad(-0.5f, -0.5f, 31.5f, 15.5f, 0xFF0000FFu, 0.75f); // behind: hidden
    std::vector<Color> back = ReadBack();
    EXPECT_EQ(At(back, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(At(back, 20, 2), 0xFFFF0000u);
    EXPECT_EQ(At(back, 20, 20), 0xFFFF0000u);

    // Transformed geometry at depth 0 lands on the viewport's MinZ.
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    // The depth buffer is cleared to 0.5 and the geometry has z = 0, so its depth is MinZ itself:
    // 0.4 passes and 0.6 is rejected. If z = 0 were taken as the middle of OpenGL's -1 to 1 range,
    // MinZ 0.4 would give 0.4 + 0.5 * 0.6 = 0.7 and the quad would wrongly vanish.
    for (float minZ : {0.4f, 0.6f})
    {
        device_->SetViewport({0, 0, kSize, kSize, 0.0f, 1.0f});
        device_->Clear(kClearTarget | kClearZBuffer, kBlack, 0.5f, 0);
        device_->SetViewport({0, 0, kSize, kSize, minZ, 1.0f});
        ColorVertex v[4] = {{-1, 1, 0, 0xFFFFFFFFu},
                            {1, 1, 0, 0xFFFFFFFFu},
                            {-1, -1, 0, 0xFFFFFFFFu},
                            {1, -1, 0, 0xFFFFFFFFu}};
        device_->SetFVF(kColorFvf);
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof v[0]), kOk);
        EXPECT_EQ(At(ReadBack(), 16, 16), minZ < 0.5f ? 0xFFFFFFFFu : kBlack) << "MinZ " << minZ;
    }
}

TEST_F(GlDeviceTest, BlendFactorsAndOperationsGiveTheExactBytes)
{
    struct Case
    {
        std::uint32_t src, dst, op;
        Color expected;
    };
    // Destination 0xFF604020, source 0x80 alpha (128/255) over 0x40A0C0.
    const Color dst = 0xFF604020u, src = 0x8040A0C0u;
    // Clamps before rounding, as an 8-bit target does: sums above 255 saturate and negative
    // differences become 0.
    auto channel = [](double s, double d)
    { return static_cast<std::uint32_t>(std::lround(std::clamp(s + d, 0.0, 255.0))); };
    // Computes the expected colour channel by channel, alpha included, with the same factors
    // throughout. A negative sign gives destination minus source. With both factors one, adding
    // yields 0xFFA0E0E0, where alpha 128 + 255 saturates, and the reverse subtraction yields
    // 0x7F200000, where green 64 - 160 and blue 32 - 192 stop at 0.
    auto mix = [&](double sf, double df, int sign)
    {
        Color out = 0;
        for (int shift : {0, 8, 16, 24})
        {
            double s = static_cast<double>((src >> shift) & 0xFF),
                   d = static_cast<double>((dst >> shift) & 0xFF);
            out |= (sign > 0 ? channel(s * sf, d * df) : channel(-s * sf, d * df)) << shift;
        }
        return out;
    };
    const double a = 128.0 / 255.0;
    const Case cases[] = {
        {kBlendOne, kBlendOne, kBlendOpAdd, mix(1, 1, 1)},
        {kBlendSrcAlpha, kBlendSrcAlpha, kBlendOpAdd, mix(a, a, 1)},
        {kBlendSrcAlpha, kBlendInvSrcAlpha, kBlendOpAdd, mix(a, 1 - a, 1)},
        {kBlendOne, kBlendOne, kBlendOpRevSubtract, mix(1, 1, -1)},
    };
    device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    for (const Case& c : cases)
    {
        device_->SetRenderState(RenderState::AlphaBlendEnable, 0);
        // Restores the destination for every case, since the draw of the case before has blended
        // over it.
        device_->Clear(kClearTarget, dst, 1.0f, 0);
        device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device_->SetRenderState(RenderState::SrcBlend, c.src);
        device_->SetRenderState(RenderState::DestBlend, c.dst);
        device_->SetRenderState(RenderState::BlendOp, c.op);
        DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, src);
        Color got = At(ReadBack(), 10, 10);
        // The tolerance of one leaves room for rounding that differs between the blending hardware
        // and the floating-point sum here.
        EXPECT_TRUE(Near(got, c.expected, 1)) << std::hex << "src " << c.src << " dst " << c.dst << " op "
                                              << c.op << ": got " << got << ", expected " << c.expected;
    }
}

// The alpha a stage produces is made visible by blending: source alpha weights the drawn colour
// against a known background, so a wrong alpha shifts red, green and blue. In the second case red
// is 64 * 128/255 + 32 * 127/255, about 48, and the whole result is 0x307090.
TEST_F(GlDeviceTest, TextureStageStatesCombineTextureAndTintOverTheBackground)
{
    struct StageCase
    {
        const char* what;
        std::vector<std::pair<TextureStageState, std::uint32_t>> states;
        Color tint;
        Color texel;
        double alpha; // of the drawn colour
        Color colour; // its red, green and blue
    };
    const Color background = 0xFF000000u | 0x204060u, texel = 0xFF40A0C0u, halfTexel = 0x8040A0C0u;
    const double half = 128.0 / 255.0;
    // The tints used where the texture's colour is expected are white, so multiplying by them
    // leaves that colour alone. The modulating case with an opaque tint and the one taking alpha
    // from the tint leave the second alpha argument at its default, which at stage 0 has to
    // resolve to the tint.
    const StageCase cases[] = {
        {"defaults: the texture's alpha alone", {}, 0x80FFFFFFu, texel, 1.0, texel},
        {"alpha modulated by the tint",
         {{TextureStageState::AlphaOp, kTextureOpModulate},
          {TextureStageState::AlphaArg2, kTextureArgDiffuse}},
         0x80FFFFFFu,
         texel,
         half,
         texel},
        {"an opaque tint keeps the texture's alpha",
         {{TextureStageState::AlphaOp, kTextureOpModulate}},
         0xFFFFFFFFu,
         halfTexel,
         half,
         texel},
        {"alpha from the tint alone",
         {{TextureStageState::AlphaOp, kTextureOpSelectArg2}},
         0x80FFFFFFu,
         texel,
         half,
         texel},
        {"colour from the tint, alpha from the texture",
         {{TextureStageState::ColorOp, kTextureOpSelectArg2}},
         0x80102030u,
         texel,
         1.0,
         0x102030u},
        {"a disabled stage draws the tint",
         {{TextureStageState::ColorOp, kTextureOpDisable}},
         0x80102030u,
         texel,
         half,
         0x102030u},
    };
    device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    device_->SetRenderState(RenderState::AlphaBlendEnable, 1);
    device_->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device_->SetRenderState(RenderState::DestBlend, kBlendInvSrcAlpha);
    for (const StageCase& c : cases)
    {
        GraphicsRef<Texture> texture = MakeTexture(2, 2, std::vector<Color>(4, c.texel));
        // Stage states persist, so the ones set by the previous case are put back first. The loop
        // walks the enum by number from 1 and asks for the defaults of stage 0 in particular.
        for (std::uint32_t i = 1; i < kTextureStageStateLimit; ++i)
        {
            auto state = static_cast<TextureStageState>(i);
            device_->SetTextureStageState(0, state, DefaultTextureStageState(0, state));
        }
        for (const auto& [state, value] : c.states)
            ASSERT_EQ(device_->SetTextureStageState(0, state, value), kOk);
        device_->Clear(kClearTarget, background, 1.0f, 0);
        device_->SetTexture(0, texture.Get());
        DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, c.tint);
        // Unbound before the end of the iteration, where this case's reference to the texture is
        // released.
        device_->SetTexture(0, nullptr);
        Color expected = 0;
        for (int shift : {0, 8, 16})
        {
            double s = static_cast<double>((c.colour >> shift) & 0xFF),
                   d = static_cast<double>((background >> shift) & 0xFF);
            expected |= static_cast<std::uint32_t>(std::lround(s * c.alpha + d * (1 - c.alpha))) << shift;
        }
        // Alpha is masked off because the expected value is built from the three colour channels
        // only.
        Color got = At(ReadBack(), 16, 16) & 0xFFFFFFu;
        EXPECT_TRUE(Near(got, expected, 1))
            << c.what << std::hex << ": got " << got << ", expected " << expected;
    }
}

// Two halves straddle the reference of 128: alpha 128 is not greater and leaves the left half
// black, while 129 passes on the right. The passing pixels also keep alpha 0x81, since blending is
// off.
TEST_F(GlDeviceTest, AlphaTestDropsFragmentsThatFailTheReference)
{
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    device_->SetRenderState(RenderState::AlphaTestEnable, 1);
    device_->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
    device_->SetRenderState(RenderState::AlphaRef, 0x80);
    DrawScreenQuad(-0.5f, -0.5f, 15.5f, 31.5f, 0x80FFFFFFu); // equal: fails
    DrawScreenQuad(15.5f, -0.5f, 31.5f, 31.5f, 0x81FFFFFFu); // above: passes
    std::vector<Color> back = ReadBack();
    EXPECT_EQ(At(back, 4, 4), kBlack);
    EXPECT_EQ(At(back, 20, 4), 0x81FFFFFFu);
}

// Counts in the stencil buffer how many faces of a convex box cover each pixel, then paints where
// the count is 2 and compares that with a plain drawing of the box. Every covered pixel has
// exactly one front and one back face, so a count of 2 needs both sides' stencil states to act on
// the right winding.
TEST_F(GlDeviceTest, TwoSidedStencilMarksExactlyTheSilhouetteOfAClosedBox)
{
    // A unit cube turned about two axes, every triangle clockwise seen from outside.
    const std::array<std::array<float, 3>, 8> corners = {
        {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}};
    const int faces[6][4] = {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 3, 7},
                             {1, 5, 6, 2}, {3, 2, 6, 7}, {4, 5, 1, 0}};
    std::vector<ColorVertex> triangles;
    // Each face is split as a fan into corners 0, 1, 2 and 0, 2, 3. The order in the table need
    // not be consistent, because the winding is corrected per triangle below.
    for (const auto& f : faces)
        for (int t : {1, 2})
        {
            int idx[3] = {f[0], f[t], f[t + 1]};
            std::array<float, 3> p[3] = {corners[idx[0]], corners[idx[1]], corners[idx[2]]};
            float e1[3], e2[3], n[3], centroid[3];
            for (int i = 0; i < 3; ++i)
            {
                e1[i] = p[1][i] - p[0][i];
                e2[i] = p[2][i] - p[0][i];
                centroid[i] = p[0][i] + p[1][i] + p[2][i];
            }
            n[0] = e1[1] * e2[2] - e1[2] * e2[1];
            n[1] = e1[2] * e2[0] - e1[0] * e2[2];
            n[2] = e1[0] * e2[1] - e1[1] * e2[0];
            // The box is centred on the origin, so the sum of a triangle's corners points
            // outwards, and its sign is enough without dividing by three. For the first triangle
            // the cross product is (0, 0, 4) and the sum (1, -1, -3), giving -12, so two corners
            // are swapped. In Direct3D's left-handed space an outward cross product means
            // clockwise from outside.
            if (n[0] * centroid[0] + n[1] * centroid[1] + n[2] * centroid[2] < 0)
                std::swap(p[1], p[2]);
            for (const auto& q : p)
                triangles.push_back({q[0] * 0.5f, q[1] * 0.5f, q[2] * 0.5f, 0xFFFFFFFFu});
        }
    Matrix world = RotationXMatrix(0.6f) * RotationYMatrix(0.8f);
    // Keeps the turned box clear of clipping. Its corners lie about 0.87 from the centre, so depth
    // stays roughly between 0.15 and 0.85 and x and y within 0.78. A clipped face would break the
    // count of one front and one back face per pixel.
    Matrix projection = ScalingMatrix(0.9f, 0.9f, 0.4f) * TranslationMatrix(0, 0, 0.5f);
    device_->SetTransform(TransformState::World, world);
    device_->SetTransform(TransformState::Projection, projection);
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetFVF(kColorFvf);
    // A failed ASSERT in here returns from the lambda only, so the test is marked as failed but
    // carries on.
    auto drawBox = [&]
    {
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList,
                                           static_cast<std::uint32_t>(triangles.size() / 3), triangles.data(),
                                           sizeof(ColorVertex)),
                  kOk);
    };

    // The box's pixels, from a plain draw that also leaves the nearest depth.
    device_->Clear(kClearTarget | kClearZBuffer | kClearStencil, kBlack, 1.0f, 0);
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    drawBox();
    std::vector<Color> box = ReadBack();

    // Front faces pass the depth test and count through the clockwise states, back faces fail it
    // and count through the counter-clockwise ones: only both together make 2.
    device_->SetRenderState(RenderState::ZWriteEnable, 0);
    device_->SetRenderState(RenderState::ColorWriteEnable, 0);
    device_->SetRenderState(RenderState::StencilEnable, 1);
    device_->SetRenderState(RenderState::TwoSidedStencilMode, 1);
    device_->SetRenderState(RenderState::StencilFunc, kCmpAlways);
    device_->SetRenderState(RenderState::StencilPass, kStencilOpIncrSat);
    device_->SetRenderState(RenderState::StencilZFail, kStencilOpKeep);
    device_->SetRenderState(RenderState::CcwStencilFunc, kCmpAlways);
    device_->SetRenderState(RenderState::CcwStencilPass, kStencilOpKeep);
    device_->SetRenderState(RenderState::CcwStencilZFail, kStencilOpIncr);
    drawBox();

    // Colour writes come back before the clear and the quad, since OpenGL applies the colour mask
    // to clears as well.
    device_->SetRenderState(RenderState::ColorWriteEnable, 0xF);
    device_->SetRenderState(RenderState::TwoSidedStencilMode, 0);
    device_->SetRenderState(RenderState::StencilFunc, kCmpEqual);
    device_->SetRenderState(RenderState::StencilRef, 2);
    device_->SetRenderState(RenderState::StencilPass, kStencilOpKeep);
    // With the depth test off, the stencil comparison alone decides which pixels of the quad
    // appear.
    device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    // Clears colour only; clearing the stencil here would erase the counts that the quad is about
    // to test.
    device_->Clear(kClearTarget, kBlack, 1.0f, 0);
    DrawScreenQuad(-0.5f, -0.5f, 31.5f, 31.5f, 0xFF00FF00u);
    std::vector<Color> marked = ReadBack();
    int boxPixels = 0;
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            bool inBox = At(box, x, y) == 0xFFFFFFFFu;
            boxPixels += inBox ? 1 : 0;
            ASSERT_EQ(At(marked, x, y), inBox ? 0xFF00FF00u : kBlack) << "at " << x << ", " << y;
        }
    // Without these bounds an empty box would pass the comparison above, as both images would be
    // black. The upper one stays below the 1024 pixels of the full target.
    EXPECT_GT(boxPixels, 200);
    EXPECT_LT(boxPixels, 1000);
}

TEST_F(GlDeviceTest, PointSpriteTextureRunsTopDown)
{
    // Top row red, bottom row blue.
    GraphicsRef<Texture> texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu});
    // The member order has to follow the vertex format given to SetFVF: position with rhw, then
    // point size, then diffuse colour.
    struct PointVertex
    {
        float x, y, z, rhw, size;
        std::uint32_t color;
    };
    PointVertex point{16.0f, 16.0f, 0.5f, 1.0f, 8.0f, 0xFFFFFFFFu};
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    // Makes texture coordinates run across the point; without it the whole square would take a
    // single coordinate and show one colour.
    device_->SetRenderState(RenderState::PointSpriteEnable, 1);
    device_->SetTexture(0, texture.Get());
    device_->SetFVF(kFvfXyzRhw | kFvfPointSize | kFvfDiffuse);
    ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::PointList, 1, &point, sizeof point), kOk);
    device_->SetTexture(0, nullptr);
    std::vector<Color> back = ReadBack();
    // An 8-pixel sprite centred on pixel 16 covers pixels 12 to 19.
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            Color expected = kBlack;
            // Eight rows show two texel rows, so the colour changes after four, at row 16. The
            // sharp edge relies on the default point filtering, as linear filtering would mix red
            // and blue around it.
            if (x >= 12 && x < 20 && y >= 12 && y < 20)
                expected = y < 16 ? 0xFFFF0000u : 0xFF0000FFu;
            ASSERT_EQ(At(back, x, y), expected) << "at " << x << ", " << y;
        }
}

// Checks the pixel grid without a texture. The edges run from 2.5 to 9.5 and from 4.5 to 8.5,
// enclosing the centres of columns 3 to 9 and rows 5 to 8. OpenGL puts pixel centres at halves, so
// edges passed on unshifted would run exactly through them and leave coverage to tie-breaking. A
// vertical flip would move the block to rows 23 to 26.
TEST_F(GlDeviceTest, PretransformedQuadFromHalfPixelOffsetsCoversExactlyItsPixels)
{
    device_->Clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0);
    DrawScreenQuad(3 - 0.5f, 5 - 0.5f, 3 + 7 - 0.5f, 5 + 4 - 0.5f, 0xFF123456u);
    std::vector<Color> back = ReadBack();
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            bool inside = x >= 3 && x < 10 && y >= 5 && y < 9;
            ASSERT_EQ(At(back, x, y), inside ? 0xFF123456u : kBlack) << "at " << x << ", " << y;
        }
}
