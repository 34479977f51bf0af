// Programs through the device's program interface, buffers and declarations, formats, reset.
#include "GlTestSupport.h"

#include "Platform/Math/Matrix.h"

using namespace gltest;
using namespace plat;

namespace
{

// Draws small quads through compiled GLSL programs and through the fixed-function path, then
// judges each result by reading the 32 by 32 back buffer. The fixture adds one compiled program
// and one vertex declaration to the base fixture's window, device and open scene, but leaves the
// program unset. Tests that never call SetProgram therefore draw with fixed function from the same
// vertices. Whatever the fixture creates must be gone before the base teardown, which checks that
// releasing the device leaves no reference.
constexpr Color kBlack = 0xFF000000u;

// Positions in clip space, a colour and a coordinate per vertex.
constexpr const char* kVertexSource = R"(
layout(location = GLIMRA_POSITION) in vec4 position;
layout(location = GLIMRA_COLOR0) in vec4 color;
layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
uniform mat4 transform;
out vec4 vColor;
out vec2 vUv;
void main()
{
    gl_Position = mul(vec4(position.xyz, 1.0), transform);
    vColor = color;
    vUv = uv;
}
)";

// Tint multiplies first and register 3 is added after it, so a test can tell a constant set by
// name from one set by register. A uniform without an initialiser starts at zero in GLSL, so the
// vertex colour is used until usePicture is set.
constexpr const char* kFragmentSource = R"(
in vec4 vColor;
in vec2 vUv;
uniform vec4 tint = vec4(1.0, 1.0, 1.0, 1.0);
uniform sampler2D picture;
uniform bool usePicture;
void main()
{
    vec4 c = usePicture ? texture(picture, vUv) : vColor;
    glimra_Color = c * tint + glimra_ps_c[3];
}
)";

class GlProgramTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this check keeps
        // the lines below from using a device that was never made.
        if (HasFatalFailure())
            return;
        programs_ = GetProgramDevice(device_);
        ASSERT_NE(programs_, nullptr);
        std::string log;
        ASSERT_EQ(programs_->CreateProgram(kVertexSource, kFragmentSource, &program_, &log), kOk) << log;
        ASSERT_EQ(device_->CreateVertexDeclaration(kProgramElements, declaration_.Out()), kOk);
        // With culling and depth testing off, coverage depends on the quad's corners alone and not
        // on winding or on what the depth buffer holds.
        device_->SetRenderState(RenderState::CullMode, kCullNone);
        device_->SetRenderState(RenderState::ZEnable, kZBufferFalse);
    }
    void TearDown() override
    {
        // Both go before the base TearDown releases the device and expects a count of zero.
        declaration_.Reset();
        program_.reset();
        GlDeviceTest::TearDown();
    }

    // A full-target quad as two triangles: corners at (-1, 1), (1, 1), (-1, -1), (1, -1).
    void DrawQuad(Color color)
    {
        ProgramVertex v[4] = {{-1, 1, 0.5f, color, 0, 0},
                              {1, 1, 0.5f, color, 1, 0},
                              {-1, -1, 0.5f, color, 0, 1},
                              {1, -1, 0.5f, color, 1, 1}};
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), kOk);
        // The count is in triangles: a strip of 2 reads all 4 vertices. A failed assertion here
        // leaves only this helper, so the calling test goes on to its pixel checks.
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ProgramVertex)), kOk);
    }

    ProgramDevice* programs_ = nullptr;
    // Owned here; SetProgram is handed only a plain pointer, and one test destroys the program
    // while it is set.
    std::unique_ptr<ShaderProgram> program_;
    GraphicsRef<VertexDeclaration> declaration_;
};

} // namespace

TEST_F(GlProgramTest, ConstantsByNameAndRegisterReachTheShaders)
{
    ShaderProgram& p = *program_;
    // Fatal, because the index is passed straight to GetConstantInfo on the next line; a name that
    // is not found gives -1.
    ASSERT_GE(p.FindConstant("transform"), 0);
    EXPECT_EQ(p.GetConstantInfo(p.FindConstant("transform"))->type, ConstantType::Mat4);
    EXPECT_EQ(p.GetConstantInfo(p.FindConstant("picture"))->type, ConstantType::Sampler);
    EXPECT_EQ(p.FindConstant("missing"), -1);
    EXPECT_EQ(p.SetValue("missing", "x", 1), kInvalidCall);

    // Row-major, for row vectors: scale by a half and move right by a half.
    Matrix m = ScalingMatrix(0.5f, 0.5f, 1.0f) * TranslationMatrix(0.5f, 0.0f, 0.0f);
    // A row vector meets the left factor first, so x becomes 0.5x + 0.5 and the corner (-1, 1)
    // lands at (0, 0.5). With the factors swapped the move would be halved too, giving 0.5x +
    // 0.25.
    ASSERT_EQ(p.SetValue("transform", &m, sizeof m), kOk);
    const float tint[3] = {1.0f, 0.5f, 0.0f}; // fewer bytes than the vec4: alpha keeps its 1
    ASSERT_EQ(p.SetValue("tint", tint, sizeof tint), kOk);
    const float add[4] = {0.0f, 0.0f, 0.25f, 0.0f};
    // The last argument counts registers of four floats, so 1 covers the whole array.
    ASSERT_EQ(p.SetRegisters(ProgramStage::Fragment, 3, add, 1), kOk);
    ASSERT_EQ(programs_->SetProgram(&p), kOk);
    EXPECT_EQ(programs_->GetProgram(), &p);

    device_->Clear(kClearTarget, kBlack, 1.0f, 0);
    DrawQuad(0xFFFFFFFFu);
    std::vector<Color> back = ReadBack();
    // The quad spans x 0 to 1 and y -0.5 to 0.5 in clip space: pixels 16 to 31 across, 8 to 23 down
    // (edges on pixel centres take the top and left ones).
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            // Clip y 0.5 is row (1 - 0.5) / 2 * 32 = 8 and y -0.5 is row 24. The right edge is the
            // target's own, so x needs no upper bound.
            bool inside = x >= 16 && y >= 8 && y < 24;
            // White times the tint (1, 0.5, 0, 1) plus 0.25 blue gives (1, 0.5, 0.25, 1). Half of
            // 255 is 127.5, which may round either way, hence the tolerance of 1 below.
            Color expected = inside ? 0xFFFF8040u : kBlack;
            ASSERT_TRUE(Near(At(back, x, y), expected, 1))
                << "at " << x << ", " << y << std::hex << ": " << At(back, x, y);
        }
}

TEST_F(GlProgramTest, SamplerConstantsNameTheStageAndDeletingTheSetProgramReturnsToFixedFunction)
{
    GraphicsRef<Texture> texture = MakeTexture(2, 2, {0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u});
    device_->SetTexture(3, texture.Get());
    Matrix identity;
    std::int32_t stage = 3, on = 1;
    ShaderProgram& p = *program_;
    ASSERT_EQ(p.SetValue("transform", &identity, sizeof identity), kOk);
    // A sampler constant holds a texture stage number, here the 3 where the texture was set, and
    // not a texture.
    ASSERT_EQ(p.SetValue("picture", &stage, sizeof stage), kOk);
    ASSERT_EQ(p.SetValue("usePicture", &on, sizeof on), kOk);
    ASSERT_EQ(programs_->SetProgram(&p), kOk);
    DrawQuad(0xFFFFFFFFu);
    std::vector<Color> back = ReadBack();
    EXPECT_EQ(At(back, 0, 0), 0xFF102030u);
    EXPECT_EQ(At(back, 31, 0), 0xFF405060u);
    EXPECT_EQ(At(back, 0, 31), 0xFF708090u);
    EXPECT_EQ(At(back, 31, 31), 0xFFA0B0C0u);

    // Destroyed while still set and without a SetProgram(nullptr) first: the device has to drop
    // its pointer by itself.
    program_.reset();
    EXPECT_EQ(programs_->GetProgram(), nullptr);
    device_->SetRenderState(RenderState::Lighting, 0);
    device_->SetTexture(3, nullptr);
    DrawQuad(0xFF336699u); // fixed function: the vertex colour
    EXPECT_EQ(At(ReadBack(), 16, 16), 0xFF336699u);
}

TEST_F(GlProgramTest, CompileErrorsComeBackInTheLog)
{
    std::unique_ptr<ShaderProgram> broken;
    std::string log;
    // The vertex source is the one the fixture compiles, so the failure can come only from the
    // fragment source.
    EXPECT_EQ(programs_->CreateProgram(kVertexSource, "void main() { glimra_Color = undefinedThing; }",
                                       &broken, &log),
              kFail);
    EXPECT_EQ(broken, nullptr);
    EXPECT_NE(log.find("fragment shader"), std::string::npos) << log;
    EXPECT_NE(log.find("undefinedThing"), std::string::npos) << log;
}

TEST_F(GlProgramTest, IndexedDrawsFromBuffersWithABaseVertex)
{
    // Two quads in one buffer; the indices name the second through the base vertex.
    GraphicsRef<VertexBuffer> vb;
    ASSERT_EQ(device_->CreateVertexBuffer(8 * sizeof(ProgramVertex), 0, 0, Pool::Managed, vb.Out()), kOk);
    ProgramVertex* v = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, reinterpret_cast<void**>(&v), 0), kOk);
    const float quads[2][4] = {{-1, 1, 0, -1}, {0, 1, 1, -1}}; // left half, right half
    const Color colors[2] = {0xFF0000FFu, 0xFF00FF00u};
    for (int q = 0; q < 2; ++q)
    {
        // Each row is left, top, right, bottom in clip space.
        auto [x0, y0, x1, y1] = quads[q];
        v[q * 4 + 0] = {x0, y0, 0.5f, colors[q], 0, 0};
        v[q * 4 + 1] = {x1, y0, 0.5f, colors[q], 0, 0};
        v[q * 4 + 2] = {x0, y1, 0.5f, colors[q], 0, 0};
        v[q * 4 + 3] = {x1, y1, 0.5f, colors[q], 0, 0};
    }
    ASSERT_EQ(vb->Unlock(), kOk);
    GraphicsRef<IndexBuffer> ib;
    ASSERT_EQ(device_->CreateIndexBuffer(6 * 2, 0, Format::Index16, Pool::Managed, ib.Out()), kOk);
    std::uint16_t* idx = nullptr;
    ASSERT_EQ(ib->Lock(0, 0, reinterpret_cast<void**>(&idx), 0), kOk);
    // The second triangle is 2, 1, 3 so that both wind the same way; culling is off, but the order
    // would hold with it on.
    const std::uint16_t order[6] = {0, 1, 2, 2, 1, 3};
    std::copy(order, order + 6, idx);
    ASSERT_EQ(ib->Unlock(), kOk);

    device_->SetRenderState(RenderState::Lighting, 0);
    device_->Clear(kClearTarget, kBlack, 1.0f, 0);
    ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), kOk);
    ASSERT_EQ(device_->SetStreamSource(0, vb.Get(), 0, sizeof(ProgramVertex)), kOk);
    ASSERT_EQ(device_->SetIndices(ib.Get()), kOk);
    // The arguments after the type are base vertex 4, lowest index 0, 4 vertices, first index 0
    // and 2 triangles. Index 3 thus fetches vertex 3 + 4 = 7, and only the green right half is
    // drawn.
    ASSERT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 4, 0, 4, 0, 2), kOk);
    std::vector<Color> back = ReadBack();
    EXPECT_EQ(At(back, 8, 16), kBlack);
    EXPECT_EQ(At(back, 24, 16), 0xFF00FF00u);
    // The same indices with base 0 now reach the blue left half, which the draw before had to
    // leave black.
    ASSERT_EQ(device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2), kOk);
    EXPECT_EQ(At(ReadBack(), 8, 16), 0xFF0000FFu);
    device_->SetStreamSource(0, nullptr, 0, 0);
    device_->SetIndices(nullptr);
}

TEST_F(GlProgramTest, TextureFormatsSampleAsTheirChannelsPromise)
{
    struct Case
    {
        Format format;
        std::vector<std::uint8_t> texel; // one texel, memory order
        Color expected;
    };
    // Multi-byte texels are little-endian. The bytes 1F F8 make 0xF81F: red 31, green 0, blue 31.
    // The bytes 21 43 make 0x4321, and each four-bit channel widens by repeating its digit, so 4
    // becomes 0x44. Formats without alpha read as opaque, and A8 reads as black.
    const Case cases[] = {
        {Format::A8R8G8B8, {0x11, 0x22, 0x33, 0x44}, 0x44332211u},
        {Format::X8R8G8B8, {0x11, 0x22, 0x33, 0x00}, 0xFF332211u},
        {Format::A8B8G8R8, {0x11, 0x22, 0x33, 0x44}, 0x44112233u},
        {Format::L8, {0x5A}, 0xFF5A5A5Au},
        {Format::A8, {0x5A}, 0x5A000000u},
        {Format::A8L8, {0x30, 0x90}, 0x90303030u},
        {Format::R5G6B5, {0x1F, 0xF8}, 0xFFFF00FFu},
        {Format::A4R4G4B4, {0x21, 0x43}, 0x44332211u},
    };
    device_->SetRenderState(RenderState::Lighting, 0);
    for (const Case& c : cases)
    {
        GraphicsRef<Texture> texture;
        ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, c.format, Pool::Managed, texture.Out()), kOk);
        LockedRect locked;
        ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
        std::memcpy(locked.bits, c.texel.data(), c.texel.size());
        ASSERT_EQ(texture->UnlockRect(0), kOk);
        device_->SetTexture(0, texture.Get());
        // White vertices leave the texel's value unchanged, and the quad covers the whole target,
        // so no clear is needed between formats.
        DrawQuad(0xFFFFFFFFu);
        device_->SetTexture(0, nullptr);
        Color got = At(ReadBack(), 16, 16);
        EXPECT_TRUE(Near(got, c.expected, 1)) << "format " << static_cast<int>(c.format) << std::hex
                                              << ": got " << got << ", expected " << c.expected;
    }
}

TEST_F(GlProgramTest, ResetRefusesWhileDefaultPoolObjectsAreHeldAndRestoresTheDefaults)
{
    GraphicsRef<Texture> target;
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, target.Out()),
        kOk);
    // The base SetUp opened a scene, which is closed before the device is reset.
    ASSERT_EQ(device_->EndScene(), kOk);
    PresentParameters pp;
    pp.backBufferWidth = 16;
    pp.backBufferHeight = 8;
    pp.backBufferFormat = Format::A8R8G8B8;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    pp.deviceWindow = window_;
    // The fixture's own hold on the back buffer goes first, leaving the render target as the
    // reason for the refusal below.
    back_.Reset();
    EXPECT_EQ(device_->Reset(&pp), kInvalidCall);
    target.Reset();
    // The program and the vertex declaration are still held here, and they do not stand in the
    // way.
    ASSERT_EQ(device_->Reset(&pp), kOk);
    // SetUp had changed both states, so these values show that the reset put the defaults back.
    EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullCcw);
    EXPECT_EQ(device_->GetRenderState(RenderState::ZEnable), kZBufferTrue);
    ASSERT_EQ(device_->GetBackBuffer(0, back_.Out()), kOk);
    EXPECT_EQ(back_->GetDesc().width, 16u);
    EXPECT_EQ(back_->GetDesc().height, 8u);
    Viewport v;
    device_->GetViewport(&v);
    EXPECT_EQ(v, (Viewport{0, 0, 16, 8, 0.0f, 1.0f}));
    // Reopens the scene so that the EndScene in the base TearDown has its partner.
    ASSERT_EQ(device_->BeginScene(), kOk);
    ASSERT_EQ(device_->Clear(kClearTarget, 0xFF445566u, 1.0f, 0), kOk);
    // At assumes rows of 32 pixels unless told otherwise, so this 16 by 8 image is checked by its
    // size and last pixel instead.
    std::vector<Color> pixels = Read(back_.Get());
    EXPECT_EQ(pixels.size(), 16u * 8u);
    EXPECT_EQ(pixels.back(), 0xFF445566u);
    declaration_.Reset();
}

// The alpha test runs in a program of its own, linked on first use: whatever was set while one of
// the two was drawing must reach the other.
TEST_F(GlProgramTest, ValuesSetUnderEitherAlphaTestReachTheNextDraw)
{
    ShaderProgram& p = *program_;
    const Matrix identity;
    // Set once, before either variant draws, so the program linked later must receive it as well.
    ASSERT_EQ(p.SetValue("transform", &identity, sizeof identity), kOk);
    ASSERT_EQ(programs_->SetProgram(&p), kOk);
    device_->SetRenderState(RenderState::AlphaFunc, kCmpGreater);
    device_->SetRenderState(RenderState::AlphaRef, 0x80);
    struct Step
    {
        bool alphaTest;
        float tint[4];
        float add[4];   // register 3 of the fragment file
        Color quad;     // the vertices' colour
        Color expected; // in the middle of the target
    };
    // The order matters, as each step starts from what the one before left. The fourth repeats the
    // third's values with the test off: if an equal value were skipped as unchanged, the plain
    // program would still lack the blue set under the test. The reference is 0x80 and the
    // comparison is greater, so alpha 0x80 is dropped and 0x81 passes.
    const Step steps[] = {
        {false, {1, 0, 0, 1}, {0, 0, 0, 0}, 0xFFFFFFFFu, 0xFFFF0000u},
        {true, {0, 1, 0, 1}, {0, 0, 0, 0}, 0xFFFFFFFFu, 0xFF00FF00u}, // linked now
        {true, {0, 1, 0, 1}, {0, 0, 1, 0}, 0xFFFFFFFFu, 0xFF00FFFFu},
        {false, {0, 1, 0, 1}, {0, 0, 1, 0}, 0xFFFFFFFFu, 0xFF00FFFFu}, // set under the test only
        {false, {1, 1, 1, 1}, {0, 0, 0, 0}, 0xFFFFFFFFu, 0xFFFFFFFFu},
        {true, {1, 1, 1, 1}, {0, 0, 0, 0}, 0x80FFFFFFu, kBlack}, // equal to the reference: dropped
        {true, {1, 0, 0, 1}, {0, 0, 0, 0}, 0x81FFFFFFu, 0x81FF0000u},
        {false, {1, 0, 0, 1}, {0, 0, 0, 0}, 0x80FFFFFFu, 0x80FF0000u},
    };
    for (const Step& s : steps)
    {
        device_->SetRenderState(RenderState::AlphaTestEnable, s.alphaTest ? 1 : 0);
        ASSERT_EQ(p.SetValue("tint", s.tint, sizeof s.tint), kOk);
        ASSERT_EQ(p.SetRegisters(ProgramStage::Fragment, 3, s.add, 1), kOk);
        // Without this clear, the dropped step would show the white of the step before it instead
        // of black.
        device_->Clear(kClearTarget, kBlack, 1.0f, 0);
        DrawQuad(s.quad);
        Color got = At(ReadBack(), kSize / 2, kSize / 2);
        EXPECT_TRUE(Near(got, s.expected, 1))
            << std::hex << "alpha test " << s.alphaTest << ": got " << got << ", expected " << s.expected;
    }
}
