// Effects drawn on the GL device: passes with their states, constants and textures, and GLSL
// faults reported at their places in the effect file.
#include "Platform/Effects/EffectTestSupport.h"
#include "Platform/GraphicsGL/GlTestSupport.h"

#include "Platform/Effects/Effect.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"

#include <cstring>

using namespace gltest;
using namespace plat;

namespace
{

// An opaque red quad on the left half, near; then a half-transparent green one over everything,
// farther away: the depth test keeps the red, the blend mixes the green into the clear colour.
constexpr const char* kTwoPass = R"(
float4 Near = {1.0, 0.0, 0.0, 1.0};
float Alpha = 0.5;
code Shared { vec4 Place(vec4 p, float depth) { return vec4(p.xy, depth, 1.0); } }
vertex LeftVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = Place(vec4(position.x * 0.5 - 0.5, position.y, 0.0, 1.0), 0.25); }
}
vertex FullVS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = Place(position, 0.5); }
}
fragment RedPS : ps_2_0 { void main() { glimra_Color = Near; } }
fragment GreenPS : ps_2_0 { void main() { glimra_Color = vec4(0.0, 1.0, 0.0, Alpha); } }
technique TwoPass
{
    pass Opaque
    {
        VertexProgram = LeftVS; FragmentProgram = RedPS;
        ZEnable = true; ZWriteEnable = true; ZFunc = LessEqual; CullMode = None; AlphaBlendEnable = false;
    }
    pass Blended
    {
        VertexProgram = FullVS; FragmentProgram = GreenPS;
        ZWriteEnable = false; AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
    }
}
)";

// Everything of the device an effect may touch: all render and sampler states, the textures of
// every stage and the program.
struct DeviceState
{
    // One value per state, indexed by the state's number.
    std::vector<std::uint32_t> render;
    // All stages in one row: state s of a stage lies at stage * kSamplerStateLimit + s.
    std::vector<std::uint32_t> sampler;
    // Kept only to compare identity. These pointers hold no reference and must not be followed, as
    // a texture may be gone by then.
    std::vector<BaseTexture*> textures;
    ShaderProgram* program = nullptr;

    // Reads the state through the device's getters alone, so taking a snapshot changes nothing and
    // can be done before and after an effect.
    static DeviceState Of(GraphicsDevice* device)
    {
        DeviceState state;
        for (std::uint32_t s = 0; s < kRenderStateLimit; ++s)
            state.render.push_back(device->GetRenderState(static_cast<RenderState>(s)));
        for (std::uint32_t stage = 0; stage < kSamplerCount; ++stage)
        {
            for (std::uint32_t s = 0; s < kSamplerStateLimit; ++s)
                state.sampler.push_back(device->GetSamplerState(stage, static_cast<SamplerState>(s)));
            // GetTexture hands out a reference. The holder gives it back at the end of each turn,
            // so the snapshot does not keep textures alive.
            GraphicsRef<BaseTexture> texture;
            EXPECT_EQ(device->GetTexture(stage, texture.Out()), kOk);
            state.textures.push_back(texture.Get());
        }
        state.program = GetProgramDevice(device)->GetProgram();
        return state;
    }
    // Compares the vectors element by element and the pointers by address; one differing state
    // makes the snapshots unequal.
    bool operator==(const DeviceState&) const = default;
};

// Adds to the GL device fixture what effects need: includes from memory, the vertex declaration
// for the drawing helpers, and a Make that follows the same rule on errors as the headless one.
class EffectGlTest : public GlDeviceTest
{
protected:
    void SetUp() override
    {
        GlDeviceTest::SetUp();
        // A failed ASSERT in the base only leaves the base's SetUp. Without this check the next
        // line would go on to use a device that may not exist.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(device_->CreateVertexDeclaration(kProgramElements, declaration_.Out()), kOk);
    }
    void TearDown() override
    {
        // The declaration belongs to the device and must be released before the base takes the
        // device down.
        declaration_.Reset();
        GlDeviceTest::TearDown();
    }

    std::unique_ptr<Effect> Make(const std::string& text, std::string* errors = nullptr)
    {
        std::unique_ptr<Effect> effect;
        std::string messages;
        EffectOptions options;
        options.include = &include_;
        Effect::Create(device_, text, options, &effect, &messages);
        if (errors != nullptr)
            *errors = messages;
        else
            EXPECT_TRUE(effect) << messages;
        return effect;
    }

    // Draws two triangles as a strip over the whole of clip space, from -1 to 1 on both axes, with
    // texture coordinates running from 0,0 at the top left to 1,1 at the bottom right. It sets the
    // vertex declaration but no program or states, so it must be called between BeginPass and
    // EndPass.
    void DrawFullQuad()
    {
        ProgramVertex v[4] = {{-1, 1, 0, 0xFFFFFFFFu, 0, 0},
                              {1, 1, 0, 0xFFFFFFFFu, 1, 0},
                              {-1, -1, 0, 0xFFFFFFFFu, 0, 1},
                              {1, -1, 0, 0xFFFFFFFFu, 1, 1}};
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ProgramVertex)), kOk);
    }

    // With GLIMRA_SHOT_DIR set, the back buffer goes to <dir>/<name>.png for a look.
    void Shoot(const std::vector<Color>& pixels, const char* name)
    {
        std::string dir = GetEnv("GLIMRA_SHOT_DIR");
        if (dir.empty())
            return;
        ImageData image;
        image.info.width = kSize;
        image.info.height = kSize;
        image.info.format = Format::A8R8G8B8;
        // Four bytes for each pixel, one level, which is what the A8R8G8B8 format above promises
        // the encoder.
        image.levels.emplace_back(pixels.size() * 4);
        std::memcpy(image.levels[0].data(), pixels.data(), image.levels[0].size());
        std::vector<std::uint8_t> png;
        ASSERT_TRUE(EncodeImage(ImageFileFormat::Png, image, &png));
        auto file = File::Open(dir + "/" + name + ".png", "wb");
        ASSERT_TRUE(file);
        file->Write(png.data(), png.size());
    }

    efftest::MemoryInclude include_;
    GraphicsRef<VertexDeclaration> declaration_;
};

// The picture itself proves the states: each half of the target shows its expected colour only
// when depth test, depth write and blending all work as the passes ask.
TEST_F(EffectGlTest, TwoPassesBlendAndDepthTestAndEndRestoresTheStates)
{
    auto effect = Make(kTwoPass);
    ASSERT_TRUE(effect);
    // On a device that runs programs the effect draws for real and keeps no record.
    EXPECT_FALSE(effect->IsRecording());
    ProgramDevice* programs = GetProgramDevice(device_);
    const RenderState watched[] = {
        RenderState::ZEnable,  RenderState::ZWriteEnable, RenderState::ZFunc,   RenderState::AlphaBlendEnable,
        RenderState::SrcBlend, RenderState::DestBlend,    RenderState::CullMode};
    // With the depth buffer cleared to 1.0, a Greater test would reject both quads, which lie
    // nearer than that.
    device_->SetRenderState(RenderState::ZFunc, kCmpGreater); // the effect must set its own
    std::vector<std::uint32_t> before;
    for (RenderState s : watched)
        before.push_back(device_->GetRenderState(s));
    // Taken after the change above, so the comparison at the end also asks for Greater to come
    // back.
    const DeviceState all = DeviceState::Of(device_);

    ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, 0xFF000080u, 1.0f, 0), kOk);
    std::uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), kOk);
    ASSERT_EQ(passes, 2u);
    // The red quad writes depth 0.25 on the left half. The green one at 0.5 then fails LessEqual
    // there, but passes on the right against the cleared 1.0. Blended names neither ZEnable, ZFunc
    // nor CullMode: it relies on what Opaque set, which EndPass leaves in place until End.
    for (std::uint32_t p = 0; p < passes; ++p)
    {
        ASSERT_EQ(effect->BeginPass(p), kOk);
        DrawFullQuad();
        ASSERT_EQ(effect->EndPass(), kOk);
    }
    ASSERT_EQ(effect->End(), kOk);

    std::vector<Color> pixels = ReadBack();
    Shoot(pixels, "EffectTwoPass");
    const Color red = 0xFFFF0000u;
    const Color mixed = 0xBF008040u; // alpha 0.5 * 0.5 + 1 * 0.5, green 255 * 0.5, blue 128 * 0.5
    for (std::uint32_t y = 0; y < kSize; ++y)
        for (std::uint32_t x = 0; x < kSize; ++x)
        {
            // LeftVS maps x from -1..1 to -1..0 (1 * 0.5 - 0.5 = 0), so red ends exactly at the
            // middle column.
            const Color want = x < kSize / 2 ? red : mixed;
            // Half of 255 is 127.5 and may be rounded either way, hence the tolerance of 1.
            ASSERT_TRUE(Near(At(pixels, x, y), want, 1))
                << x << "," << y << ": " << std::hex << At(pixels, x, y) << " not " << want;
        }

    // The named states come first because a failure here tells which one is wrong; the whole
    // snapshot below only says whether anything differs.
    for (std::size_t i = 0; i < std::size(watched); ++i)
        EXPECT_EQ(device_->GetRenderState(watched[i]), before[i]) << static_cast<int>(watched[i]);
    EXPECT_EQ(programs->GetProgram(), nullptr);
    EXPECT_TRUE(DeviceState::Of(device_) == all);
}

// One pass is drawn with twice: first with the starting Tint over the whole target, then with a
// changed Tint over the lower right quarter. The untouched quarters show the texture as it is, the
// last one shows the new constant.
TEST_F(EffectGlTest, ConstantsAndTexturesReachThePass)
{
    auto effect = Make(R"(
float4 Tint = {1, 1, 1, 1};
texture Picture;
sampler2D PictureSampler = sampler_state { Texture = <Picture>; MinFilter = Point; MagFilter = Point; };
vertex VS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    layout(location = GLIMRA_TEXCOORD0) in vec2 uv;
    out vec2 vUv;
    void main() { gl_Position = vec4(position.xy, 0.5, 1.0); vUv = uv; }
}
fragment PS { in vec2 vUv; void main() { glimra_Color = texture(PictureSampler, vUv) * Tint; } }
technique
{
    pass
    {
        VertexProgram = VS; FragmentProgram = PS; ZEnable = false; CullMode = None;
        Texture[2] = <Picture>; AddressU[2] = Clamp;
    }
}
)");
    ASSERT_TRUE(effect);
    // The texels go row by row from the top left: red, green, then blue, white. Point filtering
    // keeps each one a solid quarter of the picture.
    GraphicsRef<Texture> texture = MakeTexture(2, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu});
    ASSERT_EQ(effect->SetTexture(effect->GetParameterByName("Picture"), texture.Get()), kOk);
    // What the caller had bound on the stages the pass uses comes back after End.
    GraphicsRef<Texture> callers = MakeTexture(1, 1, {0xFF123456u});
    ASSERT_EQ(device_->SetTexture(0, callers.Get()), kOk);
    ASSERT_EQ(device_->SetTexture(2, callers.Get()), kOk);
    // Linear differs from the Point of the sampler block, so it shows whether End restores the
    // sampler states as well.
    ASSERT_EQ(device_->SetSamplerState(0, SamplerState::MinFilter, kFilterLinear), kOk);
    const DeviceState before = DeviceState::Of(device_);
    ASSERT_EQ(effect->Begin(nullptr, 0), kOk);
    ASSERT_EQ(effect->BeginPass(0), kOk);
    DrawFullQuad();
    // A change inside the pass reaches the program through CommitChanges.
    const float half[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    ASSERT_EQ(effect->SetValue("Tint", half, sizeof half), kOk);
    ASSERT_EQ(effect->CommitChanges(), kOk);
    // These corners cover the lower right quarter of the target. All have the coordinate 0.75,
    // 0.75, the middle of the white texel, so the result is white times Tint, 0.5 in each colour.
    // The vertex colour of 0 does not matter, as the program does not read it.
    ProgramVertex v[4] = {{0, 0, 0, 0, 0.75f, 0.75f},
                          {1, 0, 0, 0, 0.75f, 0.75f},
                          {0, -1, 0, 0, 0.75f, 0.75f},
                          {1, -1, 0, 0, 0.75f, 0.75f}};
    ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ProgramVertex)), kOk);
    effect->EndPass();
    // Checked between EndPass and End: the pass's texture is still on stage 2 here, since the
    // caller's bindings return only with End.
    GraphicsRef<BaseTexture> bound;
    ASSERT_EQ(device_->GetTexture(2, bound.Out()), kOk);
    EXPECT_EQ(bound.Get(), texture.Get()) << "the pass's own stage texture";
    bound.Reset();
    effect->End();
    EXPECT_TRUE(DeviceState::Of(device_) == before);
    // End put the caller's texture back on both stages, so the test has to take it off itself.
    device_->SetTexture(0, nullptr);
    device_->SetTexture(2, nullptr);

    std::vector<Color> pixels = ReadBack();
    Shoot(pixels, "EffectTextured");
    // One pixel from each quarter. The first three still hold the first draw, where Tint was 1;
    // the last was covered by the second draw, and 255 * 0.5 gives about 0x80.
    EXPECT_EQ(At(pixels, 4, 4), 0xFFFF0000u);
    EXPECT_EQ(At(pixels, 20, 4), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, 4, 28), 0xFF0000FFu);
    EXPECT_TRUE(Near(At(pixels, 28, 28), 0xFF808080u, 1)) << std::hex << At(pixels, 28, 28);
}

// A pass that fills with points draws the corners of its triangles at the device's point size,
// whether or not it names the size itself, through its own program or the fixed function.
TEST_F(EffectGlTest, PointFillDrawsAtTheDevicePointSize)
{
    struct Case
    {
        const char* name;
        // Effect source that is put at the end of the pass, after the states common to all cases.
        const char* states;
    };
    // The first two cases must give the same picture, one leaving the size to the device and the
    // other naming the same size. The last has no program, so the fixed function has to fill with
    // points too.
    const Case cases[] = {
        {"program, default size", "VertexProgram = VS; FragmentProgram = PS;"},
        {"program, size named", "VertexProgram = VS; FragmentProgram = PS; PointSize = 1.0;"},
        {"program, size 3", "VertexProgram = VS; FragmentProgram = PS; PointSize = 3.0;"},
        {"fixed function, default size", "Lighting = false;"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The case's states are joined in before the pass and technique are closed. In the last
        // case VS and PS are still declared but no pass uses them.
        auto effect = Make(std::string(R"(
vertex VS
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = vec4(position.xy, 0.5, 1.0); }
}
fragment PS { void main() { glimra_Color = vec4(1.0, 1.0, 1.0, 1.0); } }
technique { pass { ZEnable = false; CullMode = None; FillMode = Point; )") +
                           c.states + " } }\n");
        ASSERT_TRUE(effect);
        ASSERT_EQ(device_->Clear(kClearTarget, 0xFF000000u, 1.0f, 0), kOk);
        ASSERT_EQ(effect->Begin(nullptr, 0), kOk);
        ASSERT_EQ(effect->BeginPass(0), kOk);
        // One triangle with its corners well inside the target.
        ProgramVertex v[3] = {{-0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, 0, 0},
                              {0.5f, 0.5f, 0.5f, 0xFFFFFFFFu, 0, 0},
                              {-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0}};
        ASSERT_EQ(device_->SetVertexDeclaration(declaration_.Get()), kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleList, 1, v, sizeof(ProgramVertex)), kOk);
        effect->EndPass();
        effect->End();
        // Only the colour bits are looked at. The clear colour has full alpha, so without the mask
        // every pixel would count as lit.
        std::size_t lit = 0;
        for (Color p : ReadBack())
            lit += (p & 0xFFFFFFu) != 0;
        // Read from the case's own text: size 3 gives 3 * 3 * 3 = 27 lit pixels, all others 3 * 1
        // * 1 = 3.
        const std::size_t side = std::strstr(c.states, "3.0") != nullptr ? 3 : 1;
        EXPECT_EQ(lit, 3 * side * side) << "three corners, each a square point of the pass's size";
    }
}

TEST_F(EffectGlTest, GlslFaultsPointIntoTheEffectFile)
{
    // The fault, a vec3 returned as a vec4, is on the third line of this text.
    include_.files["Helpers.fxh"] = "code Helpers\n{\n    vec4 Broken() { return vec3(1.0); }\n}\n";
    std::string errors;
    // The undeclared name is on the fourth line: the vertex program, the fragment's head and the
    // brace come before it. The message must give the line in the effect text, not the line within
    // the fragment's body.
    EXPECT_FALSE(Make("vertex VS { void main() { gl_Position = vec4(0); } }\n"
                      "fragment PS\n{\n    void main() { glimra_Color = undeclaredThing; }\n}\n"
                      "technique { pass { VertexProgram = VS; FragmentProgram = PS; } }\n",
                      &errors));
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // message begins with the place. The effect text itself has no file name, hence the bare
    // bracket.
    EXPECT_EQ(errors.rfind("(4,", 0), 0u) << errors;
    EXPECT_NE(errors.find("undeclaredThing"), std::string::npos) << errors;

    EXPECT_FALSE(Make("#include \"Helpers.fxh\"\n"
                      "vertex VS { void main() { gl_Position = vec4(0); } }\n"
                      "fragment PS { void main() { glimra_Color = Broken(); } }\n"
                      "technique { pass { VertexProgram = VS; FragmentProgram = PS; } }\n",
                      &errors));
    EXPECT_EQ(errors.rfind("Helpers.fxh(3,", 0), 0u) << errors;
}

} // namespace
