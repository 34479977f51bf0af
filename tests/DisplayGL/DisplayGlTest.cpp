// The display's effect and texture resources on the GL device: procedural textures drawn by their
// functions, the technique chosen for the device's shader level, the game's Quad effect, and resets.
#include "Platform/GraphicsGL/GlTestSupport.h"
#include "Support/TempDir.h"

#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Platform/Effects/Effect.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace zr
{
namespace
{

using namespace gltest;

class DisplayGlTest : public ::test::TempDirTest
{
protected:
    void SetUp() override
    {
        ::test::TempDirTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        system_ = CreateGraphicsSystem(ChosenVideoBackend());
        params_ = TestPresentParameters(window_);
        PresentParameters pp = params_;
        ASSERT_EQ(
            system_->CreateDevice(DeviceType::Hal, window_, kCreateMixedVertexProcessing, &pp, &device_),
            kOk);
        KeepGlDriverLoaded();
        SetDisplayDevice(device_);
        textures_ = TextureResourceMgr::AddRef();
        effects_ = FXResourceMgr::AddRef();
    }
    void TearDown() override
    {
        if (effects_ != nullptr)
            FXResourceMgr::Release();
        if (textures_ != nullptr)
            TextureResourceMgr::Release();
        SetDisplayDevice(nullptr);
        CloseGlDevice(&device_, &system_);
        ::test::TempDirTest::TearDown();
    }

    // The display manager's loss and reset, as it broadcasts them.
    Result LoseAndReset()
    {
        textures_->OnLostDevice();
        effects_->OnLostDevice();
        PresentParameters pp = params_;
        Result r = device_->Reset(&pp);
        if (Succeeded(r))
        {
            textures_->OnResetDevice();
            effects_->OnResetDevice();
        }
        return r;
    }

    std::vector<Color> ReadBack()
    {
        GraphicsRef<Surface> back;
        EXPECT_EQ(device_->GetBackBuffer(0, back.Out()), kOk);
        std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, back.Get());
        std::vector<Color> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }

    // Every texel of one image, packed rows.
    template <typename Lock, typename Unlock>
    static std::vector<std::uint8_t> Texels(std::uint32_t width, std::uint32_t height, Lock lock,
                                            Unlock unlock)
    {
        LockedRect locked;
        std::vector<std::uint8_t> bytes;
        if (Failed(lock(&locked)))
            return bytes;
        for (std::uint32_t y = 0; y < height; ++y)
        {
            const auto* row = static_cast<const std::uint8_t*>(locked.bits) + std::size_t{y} * locked.pitch;
            bytes.insert(bytes.end(), row, row + std::size_t{width} * 4);
        }
        unlock();
        return bytes;
    }

    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
    PresentParameters params_;
    GraphicsDevice* device_ = nullptr;
    TextureResourceMgr* textures_ = nullptr;
    FXResourceMgr* effects_ = nullptr;
};

// A channel as the device stores it: the nearest of 256 steps.
std::uint8_t Unorm(float value)
{
    return static_cast<std::uint8_t>(std::lround(value * 255.0f));
}

// The texel (blue, green, red, alpha) of a function's vec4(red, green, blue, alpha).
void PutTexel(std::vector<std::uint8_t>* bytes, float r, float g, float b, float a)
{
    bytes->insert(bytes->end(), {Unorm(b), Unorm(g), Unorm(r), Unorm(a)});
}

// Every channel off the halfway points of the 256 steps, so the expected bytes are exact.
constexpr const char* kFunctions =
    "float Scale = 0.25;\n"
    "code Functions\n"
    "{\n"
    "    vec4 Place(vec3 p, vec3 size) { return vec4(p, size.x); }\n"
    "    vec4 Direction(vec3 p, vec3 size) { return vec4(p * Scale + 0.5, size.y); }\n"
    "}\n";

TEST_F(DisplayGlTest, ProceduralTexturesHoldTheBytesTheirFunctionsGive)
{
    Put("Functions.fx", kFunctions);

    TextureHLSLHandle flat = textures_->CreateHLSLTexture("Functions.fxo", kTexture2D, 8, 4, 1, "Place",
                                                          Format::A8R8G8B8, Pool::Managed);
    ASSERT_NE(flat.Get(), nullptr);
    Texture* texture = flat->GetTexture2D();
    ASSERT_NE(texture, nullptr);
    std::vector<std::uint8_t> want;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            PutTexel(&want, (x + 0.5f) / 8, (y + 0.5f) / 4, 0.0f, 1.0f / 8);
    auto flatTexels = [&]
    {
        return Texels(
            8, 4, [&](LockedRect* l) { return texture->LockRect(0, l, nullptr, kLockReadOnly); },
            [&] { texture->UnlockRect(0); });
    };
    EXPECT_EQ(flatTexels(), want) << "row 0 is the top row, at y 0.125";

    TextureHLSLHandle volume = textures_->CreateHLSLTexture("Functions.fx", kTextureVolume, 4, 2, 2, "Place",
                                                            Format::A8R8G8B8, Pool::Managed);
    ASSERT_NE(volume.Get(), nullptr);
    VolumeTexture* box = volume->GetVolumeTexture();
    ASSERT_NE(box, nullptr);
    LockedBox locked;
    ASSERT_EQ(box->LockBox(0, &locked, nullptr, kLockReadOnly), kOk);
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 2; ++y)
        {
            std::vector<std::uint8_t> row;
            for (int x = 0; x < 4; ++x)
                PutTexel(&row, (x + 0.5f) / 4, (y + 0.5f) / 2, (z + 0.5f) / 2, 1.0f / 4);
            const auto* at =
                static_cast<const std::uint8_t*>(locked.bits) + z * locked.slicePitch + y * locked.rowPitch;
            EXPECT_EQ(std::vector<std::uint8_t>(at, at + 16), row) << "slice " << z << " row " << y;
        }
    box->UnlockBox(0);

    // Cube faces get the direction through each texel, laid out as the device samples them.
    TextureHLSLHandle cube = textures_->CreateHLSLTexture("Functions.fx", kTextureCube, 2, 2, 1, "Direction",
                                                          Format::A8R8G8B8, Pool::Managed);
    ASSERT_NE(cube.Get(), nullptr);
    CubeTexture* faces = cube->GetCubeTexture();
    ASSERT_NE(faces, nullptr);
    struct Axis
    {
        float x[3], y[3], major[3]; // the direction = s * x + t * y + major
    };
    const Axis axes[6] = {
        {{0, 0, -1}, {0, -1, 0}, {1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {-1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
    };
    for (std::uint32_t face = 0; face < 6; ++face)
    {
        std::vector<std::uint8_t> expected;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x)
            {
                float s = (x + 0.5f) - 1.0f, t = (y + 0.5f) - 1.0f, d[3];
                for (int i = 0; i < 3; ++i)
                    d[i] = s * axes[face].x[i] + t * axes[face].y[i] + axes[face].major[i];
                PutTexel(&expected, d[0] * 0.25f + 0.5f, d[1] * 0.25f + 0.5f, d[2] * 0.25f + 0.5f, 2.0f / 2);
            }
        CubeFace f = static_cast<CubeFace>(face);
        EXPECT_EQ(Texels(
                      2, 2, [&](LockedRect* l) { return faces->LockRect(f, 0, l, nullptr, kLockReadOnly); },
                      [&] { faces->UnlockRect(f, 0); }),
                  expected)
            << "face " << face;
    }

    // A reset draws them again; the device's states are its own afterwards.
    ASSERT_EQ(LoseAndReset(), kOk);
    texture = flat->GetTexture2D();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(flatTexels(), want);

    // A GLSL fault in the function is reported at its place.
    Put("Bad.fx", "code F\n{\n    vec4 Bad(vec3 p, vec3 size) { return p; }\n}\n");
    EXPECT_EQ(
        textures_->CreateHLSLTexture("Bad.fx", kTexture2D, 4, 4, 1, "Bad", Format::A8R8G8B8, Pool::Managed)
            .Get(),
        nullptr);
}

// Techniques for levels 0, 1 and 5, each drawing its own colour over the whole target.
constexpr const char* kLevels = R"(
vertex VS : vs_1_1
{
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = vec4(position.xy, 0.5, 1.0); }
}
fragment PS11 : ps_1_1 { void main() { glimra_Color = vec4(1.0, 0.0, 0.0, 1.0); } }
fragment PS20 : ps_2_0 { void main() { glimra_Color = vec4(0.0, 1.0, 0.0, 1.0); } }
technique Fixed < string renderTarget = "FOG"; > { pass { Lighting = false; ZEnable = false; CullMode = None; } }
technique Old < string renderTarget = "SHADOW"; >
{ pass { VertexProgram = VS; FragmentProgram = PS11; ZEnable = false; CullMode = None; } }
technique New < string renderTarget = "REFLECTION"; >
{ pass { VertexProgram = VS; FragmentProgram = PS20; ZEnable = false; CullMode = None; } }
)";

TEST_F(DisplayGlTest, TheDeviceLevelPicksTheTechniqueAndASetLevelHoldsThroughResets)
{
    Put("Levels.fxo", kLevels);
    FXHandle fx = effects_->LoadFX("Levels.fxo");
    ASSERT_NE(fx.Get(), nullptr);

    // Draws the technique chosen for the manager's level over the back buffer; its centre pixel.
    auto drawn = [&]() -> Color
    {
        const FXTechnique* chosen = fx->GetTechniqueForLevel(effects_->GetPixelShaderLevel());
        EXPECT_NE(chosen, nullptr);
        if (chosen == nullptr)
            return 0;
        plat::Effect* effect = fx->GetEffect();
        EXPECT_EQ(device_->BeginScene(), kOk);
        device_->Clear(kClearTarget, 0xFF0000FFu, 1.0f, 0);
        effect->SetTechnique(chosen->technique);
        std::uint32_t passes = 0;
        effect->Begin(&passes, 0);
        effect->BeginPass(0);
        // The fixed technique's colour comes from the vertices.
        ColorVertex v[4] = {{-1, 1, 0.5f, 0xFFFFFFFFu},
                            {1, 1, 0.5f, 0xFFFFFFFFu},
                            {-1, -1, 0.5f, 0xFFFFFFFFu},
                            {1, -1, 0.5f, 0xFFFFFFFFu}};
        device_->SetFVF(kColorFvf);
        device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ColorVertex));
        effect->EndPass();
        effect->End();
        EXPECT_EQ(device_->EndScene(), kOk);
        return At(ReadBack(), kSize / 2, kSize / 2);
    };

    EXPECT_EQ(effects_->GetPixelShaderLevel(), 5) << "the GL device runs ps_2_0 programs";
    ASSERT_EQ(fx->GetTechniques().size(), 3u);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 2);
    EXPECT_EQ(fx->GetSortKey(), 11);
    EXPECT_EQ(drawn(), 0xFF00FF00u);

    // Standing for a card without pixel shaders: from the next reset on.
    effects_->SetPixelShaderLevel(0);
    ASSERT_EQ(LoseAndReset(), kOk);
    ASSERT_EQ(fx->GetTechniques().size(), 1u);
    EXPECT_EQ(fx->GetTechniqueForLevel(0)->technique, 0);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 0);
    EXPECT_EQ(fx->GetSortKey(), 9);
    EXPECT_EQ(drawn(), 0xFFFFFFFFu);
    ASSERT_EQ(LoseAndReset(), kOk);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 0) << "kept through a further reset";
    EXPECT_EQ(drawn(), 0xFFFFFFFFu);

    effects_->SetPixelShaderLevel(-1);
    ASSERT_EQ(LoseAndReset(), kOk);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 2);
    EXPECT_EQ(drawn(), 0xFF00FF00u);
}

TEST_F(DisplayGlTest, TheGamesQuadEffectDrawsATexturedBlendedQuad)
{
    std::ifstream compiled(std::string(GLIMRA_GAME_DIR) + "/Resources/FX Files/Quad.fxo", std::ios::binary);
    ASSERT_TRUE(compiled) << "the build stages Quad.fxo";
    Put("Resources/FX Files/Quad.fxo", std::string(std::istreambuf_iterator<char>(compiled), {}));
    FXHandle fx = effects_->LoadFX("Resources\\FX Files\\Quad.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    plat::Effect* effect = fx->GetEffect();
    ASSERT_EQ(effect->SetTechnique(fx->GetTechniqueForLevel(effects_->GetPixelShaderLevel())->technique),
              kOk);

    // Opaque red, green and blue texels and a half-transparent white one, on stage 0 as the quad
    // manager binds them.
    GraphicsRef<Texture> texture;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
    const Color texels[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu};
    for (int y = 0; y < 2; ++y)
        std::memcpy(static_cast<std::uint8_t*>(locked.bits) + y * locked.pitch, &texels[y * 2], 8);
    texture->UnlockRect(0);

    ASSERT_EQ(device_->BeginScene(), kOk);
    ASSERT_EQ(device_->Clear(kClearTarget, 0xFF000000u, 1.0f, 0), kOk);
    ASSERT_EQ(device_->SetTexture(0, texture.Get()), kOk);
    std::uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), kOk);
    ASSERT_EQ(passes, 1u);
    ASSERT_EQ(effect->BeginPass(0), kOk);
    // The left 16 x 16 pixels, the vertex colour halving green.
    const Color tint = 0xFFFF80FFu;
    ScreenVertex v[4] = {{0, 0, 0.5f, 1, tint, 0, 0},
                         {16, 0, 0.5f, 1, tint, 1, 0},
                         {0, 16, 0.5f, 1, tint, 0, 1},
                         {16, 16, 0.5f, 1, tint, 1, 1}};
    ASSERT_EQ(device_->SetFVF(kScreenFvf), kOk);
    ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), kOk);
    ASSERT_EQ(effect->EndPass(), kOk);
    ASSERT_EQ(effect->End(), kOk);
    ASSERT_EQ(device_->SetTexture(0, nullptr), kOk);
    ASSERT_EQ(device_->EndScene(), kOk);
    EXPECT_EQ(device_->GetRenderState(RenderState::AlphaBlendEnable), 0u) << "End puts the blend back";

    // Inside each quarter, away from where the linear filter mixes texels.
    std::vector<Color> pixels = ReadBack();
    struct Case
    {
        std::uint32_t x, y;
        Color want;
    };
    const Case cases[] = {
        {1, 1, 0xFFFF0000u},   {14, 1, 0xFF008000u}, {1, 14, 0xFF0000FFu},
        {14, 14, 0xBF804080u}, // half the tinted white over opaque black, alpha blended too
        {24, 8, 0xFF000000u},  // outside the quad
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Near(At(pixels, c.x, c.y), c.want, 2))
            << c.x << "," << c.y << ": " << std::hex << At(pixels, c.x, c.y) << " not " << c.want;
}

// The device reset two hundred times with the back buffer's size changing every time: the
// resources the display keeps come back each time, the picture drawn after a reset is the one
// asked for at the new size, and nothing is left held when the device goes (the tear-down fails
// the test otherwise).
TEST_F(DisplayGlTest, TwoHundredResetsAtChangingSizesBringThePictureBackAndLeakNothing)
{
    struct Size
    {
        std::uint32_t width, height;
    };
    const Size sizes[] = {{32, 32}, {64, 48}, {48, 64}, {96, 40}, {40, 30}};
    constexpr Color kBack = 0xFF204060u;
    constexpr Color kLeft = 0xFFE0C020u;
    constexpr Color kKept = 0xFF336699u;
    TextureRenderTargetHandle kept = textures_->CreateRenderTarget(16, 16, Format::A8R8G8B8, true);
    TextureRenderTargetHandle plain = textures_->CreateRenderTarget(16, 16, Format::A8R8G8B8, false);
    ASSERT_NE(kept.Get(), nullptr);
    ASSERT_NE(plain.Get(), nullptr);
    {
        GraphicsRef<Surface> surface;
        ASSERT_EQ(kept->GetTexture2D()->GetSurfaceLevel(0, surface.Out()), kOk);
        ASSERT_EQ(device_->ColorFill(surface.Get(), nullptr, kKept), kOk);
    }
    for (int reset = 0; reset < 200; ++reset)
    {
        const Size size = sizes[reset % 5];
        SCOPED_TRACE(testing::Message() << "reset " << reset << " at " << size.width << "x" << size.height);
        textures_->OnLostDevice();
        PresentParameters pp = params_;
        pp.backBufferWidth = size.width;
        pp.backBufferHeight = size.height;
        ASSERT_EQ(device_->Reset(&pp), kOk);
        textures_->OnResetDevice();
        ASSERT_NE(plain->GetTexture2D(), nullptr);
        ASSERT_NE(kept->GetTexture2D(), nullptr);

        // Back colour everywhere, the left half filled over it.
        GraphicsRef<Surface> back;
        ASSERT_EQ(device_->GetBackBuffer(0, back.Out()), kOk);
        const SurfaceDesc desc = back->GetDesc();
        ASSERT_EQ(desc.width, size.width);
        ASSERT_EQ(desc.height, size.height);
        ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer, kBack, 1.0f, 0), kOk);
        const plat::Rect left{0, 0, int(size.width / 2), int(size.height)};
        ASSERT_EQ(device_->ColorFill(back.Get(), &left, kLeft), kOk);
        const std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, back.Get());
        ASSERT_EQ(bytes.size(), std::size_t{size.width} * size.height * 4);
        std::size_t backs = 0, lefts = 0, others = 0;
        for (std::size_t i = 0; i < bytes.size(); i += 4)
        {
            Color c;
            std::memcpy(&c, &bytes[i], 4);
            const bool onLeft = (i / 4) % size.width < size.width / 2;
            if (c == (onLeft ? kLeft : kBack))
                ++(onLeft ? lefts : backs);
            else
                ++others;
        }
        ASSERT_EQ(others, 0u) << lefts << " left and " << backs << " back pixels as asked";
        EXPECT_EQ(lefts, std::size_t{size.width / 2} * size.height);
    }
    // The kept target still holds what was put in before the first reset.
    std::vector<std::uint8_t> texels;
    {
        GraphicsRef<Surface> surface;
        ASSERT_EQ(kept->GetTexture2D()->GetSurfaceLevel(0, surface.Out()), kOk);
        texels = ReadTargetBytes(device_, surface.Get());
    }
    ASSERT_GE(texels.size(), 4u);
    Color first;
    std::memcpy(&first, texels.data(), 4);
    EXPECT_EQ(first, kKept);
}

} // namespace
} // namespace zr
