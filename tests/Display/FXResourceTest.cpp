/*
 * Checks how effects are loaded, shared by path, filtered by device level, reset with the device
 * and recompiled in place. A test writes effect source into a temporary folder with Put, loads it
 * by relative path through the effect manager, then reads techniques, parameters and textures back
 * through the returned handle. Files must therefore exist before LoadFX is called. The texture
 * manager runs beside the effect manager because effects hold textures, and both take part in the
 * lose-and-reset steps. Failures are observed as empty handles plus exact lines in the captured
 * log.
 */
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "DisplayTestFixture.h"
#include "Platform/Image/ImageData.h"
#include "Support/TempDir.h"

#include <cstring>

namespace zr
{
namespace
{

using test::CapturedLog;
using test::DisplayTest;

// Loaded with backslashes although Put writes the same file with forward slashes, so the load must
// accept both spellings; GetName returns this one unchanged.
constexpr const char* kQuad = "Resources\\FX Files\\Quad.fxo";

// Techniques for levels 0, 1 and 5, each drawing into another buffer.
constexpr const char* kLevels = R"(
shared float4 FogColor;
vertex VS : vs_1_1 { void main() {} }
fragment PS11 : ps_1_1 { void main() {} }
fragment PS20 : ps_2_0 { void main() {} }
technique Fixed < string renderTarget = "fog"; > { pass { Lighting = false; } }
technique Old < string renderTarget = "SHADOW"; > { pass { VertexProgram = VS; FragmentProgram = PS11; } }
technique New < string renderTarget = "Reflection"; > { pass { VertexProgram = VS; FragmentProgram = PS20; } }
)";

class FXTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // Effects are read by relative path, so the folder is set up before anything else and
        // taken down last.
        files_.SetUp();
        DisplayTest::SetUp();
        textures_ = TextureResourceMgr::AddRef();
        mgr_ = FXResourceMgr::AddRef();
    }
    void TearDown() override
    {
        // Effects keep handles to textures, so their manager is released before the texture
        // manager, the reverse of SetUp.
        FXResourceMgr::Release();
        TextureResourceMgr::Release();
        DisplayTest::TearDown();
        files_.TearDown();
    }
    void Put(const std::string& path, const std::string& text) { files_.Put(path, text); }
    // A four-pixel TGA.
    static std::string Image()
    {
        plat::ImageData image;
        image.info = {
            2, 2, 1, 1, plat::Format::A8R8G8B8, plat::ResourceType::Texture, plat::ImageFileFormat::Tga};
        // One level of 2 x 2 pixels at 4 bytes each gives 16 bytes; 0xFF throughout is opaque
        // white.
        image.levels.emplace_back(16, 0xFF);
        std::vector<std::uint8_t> bytes;
        plat::EncodeImage(plat::ImageFileFormat::Tga, image, &bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    // Lets a test fixture serve as an ordinary member. The empty TestBody makes the type
    // instantiable, and the using declarations make the helpers public so that FXTest can call
    // them.
    struct Files : ::test::TempDirTest
    {
        void TestBody() override {}
        using ::test::TempDirTest::Put;
        using ::test::TempDirTest::SetUp;
        using ::test::TempDirTest::TearDown;
    } files_;
    TextureResourceMgr* textures_ = nullptr;
    FXResourceMgr* mgr_ = nullptr;
};

TEST_F(FXTest, EffectsAreSharedByPathAndFailuresGiveEmptyHandles)
{
    Put("Resources/FX Files/Quad.fxo", "float4 Colour; technique { pass { } }");
    Put("Resources/FX Files/Upper.FXO", "float4 Colour; technique { pass { } }");
    Put("Resources/FX Files/Broken.fxo", "float4 Colour\ntechnique { pass { } }");
    {
        FXHandle a = mgr_->LoadFX(kQuad);
        FXHandle b = mgr_->LoadFX(kQuad);
        ASSERT_NE(a.Get(), nullptr);
        EXPECT_EQ(a.Get(), b.Get());
        // Two handles give exactly two references: the manager's own list adds none, which is what
        // lets an effect die with its last handle.
        EXPECT_EQ(a->GetRefCount(), 2);
        EXPECT_TRUE(a->HasCompiledData());
        EXPECT_EQ(a->GetName(), kQuad);
        EXPECT_EQ(a->GetParameter("Colour"), 0);

        FXHandle upper = mgr_->LoadFX("Resources\\FX Files\\Upper.FXO");
        ASSERT_NE(upper.Get(), nullptr);
        EXPECT_FALSE(upper->HasCompiledData()) << "only a lower-case fxo is read as compiled";
        // a and b are one entry, upper is the second.
        EXPECT_EQ(mgr_->GetEffects().size(), 2u);
    }
    // The handles went out of scope with the block above, and the manager's list drops an effect
    // as soon as nobody holds it.
    EXPECT_TRUE(mgr_->GetEffects().empty());

    // CountLines looks at the whole captured log, so it is emptied before each failing load to
    // make the counts belong to that load alone.
    CapturedLog().clear();
    FXHandle missing = mgr_->LoadFX("Resources\\FX Files\\Missing.fxo");
    EXPECT_EQ(missing.Get(), nullptr);
    // A failed load logs twice: once from the effect's own initialisation and once with the path.
    EXPECT_EQ(CountLines("FXResource::Init failed.", QF::kLogError), 1u);
    EXPECT_EQ(CountLines("FX from file Resources\\FX Files\\Missing.fxo failed to initialize", QF::kLogError),
              1u);

    CapturedLog().clear();
    FXHandle broken = mgr_->LoadFX("Resources\\FX Files\\Broken.fxo");
    EXPECT_EQ(broken.Get(), nullptr);
    EXPECT_EQ(CountLines("Effect compilation failed (2,1): error: expected ';' but found 'technique'\n",
                         QF::kLogError),
              1u);
    EXPECT_EQ(CountLines("FX from file Resources\\FX Files\\Broken.fxo failed to initialize", QF::kLogError),
              1u);
    // Neither failed load may leave an entry behind, or a later load of the same path could find a
    // dead effect.
    EXPECT_TRUE(mgr_->GetEffects().empty());
}

// A value set through one effect has to be readable through another that declares the same shared
// name, even when the two declarations differ in width.
TEST_F(FXTest, SharedParametersAreCommonToEveryEffect)
{
    Put("a.fxo", "shared float3 FogColor; shared bool Flag;");
    Put("b.fxo", "shared float4 FogColor; int Flag;");
    FXHandle a = mgr_->LoadFX("a.fxo");
    FXHandle b = mgr_->LoadFX("b.fxo");
    ASSERT_TRUE(a.Get() && b.Get());
    const float fog[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // a.fxo declares three floats (12 bytes), yet 16 bytes are accepted through it: loading b.fxo
    // widened the common storage to the larger of the two sizes.
    ASSERT_EQ(a->GetEffect()->SetValue("FogColor", fog, sizeof fog), plat::kOk);
    float seen[4] = {};
    ASSERT_EQ(b->GetEffect()->GetValue(b->GetParameter("FogColor"), seen, sizeof seen), plat::kOk);
    EXPECT_EQ(std::memcmp(fog, seen, sizeof fog), 0) << "the wider declaration has the whole colour";
    EXPECT_EQ(CountLines("Shared effect parameter FogColor is declared with 12 and 16 bytes; both use 16",
                         QF::kLogWarning),
              1u);
}

TEST_F(FXTest, TheTechniqueIsChosenPerLevelAndKeptThroughAReset)
{
    Put("Levels.fxo", kLevels);
    FXHandle fx = mgr_->LoadFX("Levels.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    ASSERT_EQ(fx->GetTechniques().size(), 3u);
    // Technique numbers are positions in the source: Fixed is 0, Old 1 and New 2. Old serves level
    // 1 through ps_1_1 and New level 5 through ps_2_0. A level with no technique of its own gets
    // the highest one, not the nearest below: level 3 yields New and not Old.
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 2);
    EXPECT_EQ(fx->GetTechniqueForLevel(6)->technique, 2);
    EXPECT_EQ(fx->GetTechniqueForLevel(1)->technique, 1);
    EXPECT_EQ(fx->GetTechniqueForLevel(0)->technique, 0);
    EXPECT_EQ(fx->GetTechniqueForLevel(3)->technique, 2) << "levels without their own take the highest";
    // The sort key depends on the techniques that are usable. It is 11 with all three present and
    // drops to 9, the render buffer of Fixed, once Fixed is the only one left.
    EXPECT_EQ(fx->GetSortKey(), 11);
    EXPECT_EQ(fx->GetTechniques()[0].renderBuffer, 9);

    // A card without pixel shaders: the ps_1_1 and ps_2_0 techniques are out, every level draws
    // fixed.
    mgr_->SetPixelShaderLevel(0);
    ASSERT_EQ(LoseAndReset(textures_, mgr_), plat::kOk);
    ASSERT_EQ(fx->GetTechniques().size(), 1u);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 0);
    EXPECT_EQ(fx->GetSortKey(), 9);
    // The second reset shows that the override stays in force and is not used up by the first.
    ASSERT_EQ(LoseAndReset(textures_, mgr_), plat::kOk);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 0);
    // -1 lifts the override. All techniques must come back, so a reset has to choose from the
    // whole effect again and not from the list the previous reset had shortened.
    mgr_->SetPixelShaderLevel(-1);
    ASSERT_EQ(LoseAndReset(textures_, mgr_), plat::kOk);
    EXPECT_EQ(fx->GetTechniqueForLevel(5)->technique, 2);
}

TEST_F(FXTest, AnnotationsBecomeTechniqueAndPassRecords)
{
    Put("Plan.fxo", R"(
texture Scene < string bufferType = "MAIN"; >;
texture Temp < int tempRenderTarget = 1; string bufferType = "nonsense"; >;
texture3D Volume < string bufferType = "FOG"; >;
sampler Samp;
technique Misspelt < string renderTarget = "SURFAEC"; > { pass { } }
technique Main < string renderTarget = "MAIN"; > { pass { } }
technique Plan < string renderTarget = "surface_decal"; bool useSoftware = true; >
{
    pass Inputs < string INPUTTEXTURES[] = {"Scene", "Temp", "Volume", "Samp", "Nothing"}; int tempRenderTarget = 0;
                  bool clear = true; bool clearStencil = true; int clearColor = 0x80FF0000; bool useQuad = true; >
    { }
    pass Plain < float clear = 1.0; > { }
}
)");
    FXHandle fx = mgr_->LoadFX("Plan.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    const auto& t = fx->GetTechniques();
    ASSERT_EQ(t.size(), 3u);
    // A misspelt render target is no error: the technique stays in the list with buffer 0.
    EXPECT_EQ(t[0].renderBuffer, 0);
    EXPECT_EQ(t[1].renderBuffer, 0) << "MAIN is a bufferType word only";
    const FXTechnique& plan = t[2];
    EXPECT_EQ(plan.renderBuffer, 3);
    EXPECT_TRUE(plan.software);
    // The two lists are not parallel: passes has two entries here and passInputs one, so check its
    // size before indexing it with a pass number.
    ASSERT_EQ(plan.passInputs.size(), 1u) << "the second pass has no inputs and no list";
    // Of the five names listed, only Scene becomes a buffer input. Temp goes to tempInputs by its
    // tempRenderTarget number, while the volume texture, the sampler and the undeclared name are
    // left out without failing the load.
    ASSERT_EQ(plan.passInputs[0].size(), 1u);
    EXPECT_EQ(plan.passInputs[0][0], std::make_pair(fx->GetParameter("Scene"), RenderBufferId{1}));
    ASSERT_EQ(plan.passes.size(), 2u);
    const FXPass& p = plan.passes[0];
    // 0 is a real temporary target here, not a sign for none; a pass without the annotation gets
    // 2, as Plain shows below.
    EXPECT_EQ(p.tempTarget, 0);
    ASSERT_EQ(p.tempInputs.size(), 1u);
    EXPECT_EQ(p.tempInputs[0], std::make_pair(fx->GetParameter("Temp"), std::uint8_t{1}));
    EXPECT_TRUE(p.clear && p.clearStencil && p.useQuad);
    // The value is above the signed int range, so the annotation's bits must survive as an
    // unsigned colour.
    EXPECT_EQ(p.clearColor, 0x80FF0000u);
    const FXPass& plain = plan.passes[1];
    EXPECT_EQ(plain.tempTarget, 2);
    EXPECT_FALSE(plain.clear) << "a float annotation is not the BOOL asked for";
    // Opaque black is what a pass without a clearColor gets.
    EXPECT_EQ(plain.clearColor, 0xFF000000u);
    EXPECT_EQ(fx->GetSortKey(), 3);
}

TEST_F(FXTest, TechniquesBeyondTheDeviceAreDroppedOrRunInSoftware)
{
    // The script's caps are read when a device is created, so they are changed first and the
    // fixture's device is then replaced. With pixel shaders 1.4, ps_1_1 fits and ps_2_0 does not.
    system_.Script().caps.pixelShaderVersion = plat::PixelShaderVersion(1, 4);
    // The old device is unpublished before its release, so that nobody can reach it through the
    // global in between.
    SetDisplayDevice(nullptr);
    device_->Release();
    // Mixed vertex processing is what allows switching between hardware and software vertex
    // shaders on one device, which the Soft technique needs.
    ASSERT_EQ(system_.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                   plat::kCreateMixedVertexProcessing, &params_,
                                   reinterpret_cast<plat::GraphicsDevice**>(&device_)),
              plat::kOk);
    // The call record belongs to the device, so the fixture's pointer has to follow the new one.
    record_ = device_->GetRecord();
    SetDisplayDevice(device_);
    Put("Caps.fxo", R"(
vertex VS11 : vs_1_1 { void main() {} }
vertex VS20 : vs_2_0 { void main() {} }
fragment PS11 : ps_1_1 { void main() {} }
fragment PS20 : ps_2_0 { void main() {} }
technique TooNew { pass { VertexProgram = VS11; FragmentProgram = PS20; } }
technique Mixed { pass { VertexProgram = VS11; FragmentProgram = PS11; } pass { VertexProgram = VS11; FragmentProgram = PS20; } }
technique Soft < bool validate = true; > { pass { VertexProgram = VS20; FragmentProgram = PS11; } }
)");
    FXHandle fx = mgr_->LoadFX("Caps.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    const auto& t = fx->GetTechniques();
    ASSERT_EQ(t.size(), 2u);
    // TooNew is gone, and the remaining entry keeps its source position 1 although it now sits at
    // index 0. Mixed survives at level 1: its first pass uses ps_1_1, and the ps_2_0 program in
    // its second pass neither raises the level nor removes it.
    EXPECT_EQ(t[0].technique, 1);
    EXPECT_EQ(t[0].level, 1);
    EXPECT_FALSE(t[0].software);
    EXPECT_EQ(t[1].technique, 2);
    // Its vs_2_0 program marks the technique for software processing instead of dropping it.
    EXPECT_TRUE(t[1].software);
    EXPECT_FALSE(device_->GetSoftwareVertexProcessing()) << "the device's own setting comes back";
}

TEST_F(FXTest, TextureParametersGetTheirTexturesOnceAcrossResetsAndRecompiles)
{
    Put("Resources/Textures/snow.tga", Image());
    const char* source = R"(
texture Snow < string Name = "Resources\\Textures\\snow.tga"; string function = "Ignored"; >;
texture NoFile < string function = "Noise"; >;
texture EmptyFile < string function = "Noise"; string hlslFileName = ""; >;
technique { pass { } }
)";
    Put("Tex.fxo", source);
    FXHandle fx = mgr_->LoadFX("Tex.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    ASSERT_EQ(fx->GetFileTextures().size(), 1u) << "the image file wins over a function";
    EXPECT_TRUE(fx->GetHLSLTextures().empty());
    EXPECT_EQ(CountLines(
                  "Texture parameter NoFile names the function Noise but no hlslFileName; it gets no texture",
                  QF::kLogSevere),
              2u)
        << "once at creation, once at the first reset";
    plat::BaseTexture* bound = fx->GetEffect()->GetTexture(fx->GetParameter("Snow"));
    ASSERT_NE(bound, nullptr);
    // The texture bound to the parameter must be the very object in the effect's list, since that
    // list is what keeps it alive.
    EXPECT_EQ(bound, fx->GetFileTextures()[0]->GetTexture());

    // Two resets in a row, because a list that grows by one each time would show up here.
    ASSERT_EQ(LoseAndReset(textures_, mgr_), plat::kOk);
    ASSERT_EQ(LoseAndReset(textures_, mgr_), plat::kOk);
    EXPECT_EQ(fx->GetFileTextures().size(), 1u) << "a reset replaces the list instead of growing it";
    EXPECT_EQ(textures_->GetFileTextureCount(), 1u);

    std::string errors;
    // Recompiling creates a new effect object with nothing bound, so the textures have to be
    // attached again even though the source is the same.
    ASSERT_TRUE(mgr_->Recompile(fx.Get(), source, &errors)) << errors;
    ASSERT_EQ(fx->GetFileTextures().size(), 1u) << "a recompiled effect keeps its textures";
    EXPECT_EQ(fx->GetEffect()->GetTexture(fx->GetParameter("Snow")), fx->GetFileTextures()[0]->GetTexture());
}

TEST_F(FXTest, RecompileSwapsTheEffectOnlyWhenTheNewSourceBuilds)
{
    Put("Edit.fxo", kLevels);
    FXHandle fx = mgr_->LoadFX("Edit.fxo");
    FXHandle other = mgr_->LoadFX("Edit.fxo");
    ASSERT_NE(fx.Get(), nullptr);
    plat::Effect* running = fx->GetEffect();

    std::string errors;
    EXPECT_FALSE(
        mgr_->Recompile(fx.Get(), "float4 Fine;\ntechnique { pass { ZFunc = Sometimes; } }", &errors));
    // Columns count from 1 and point at the offending value: Sometimes begins at column 28 of the
    // second line.
    EXPECT_EQ(errors, "(2,28): error: bad value 'Sometimes' for the state 'ZFunc'\n");
    EXPECT_EQ(fx->GetEffect(), running);
    EXPECT_EQ(fx->GetTechniques().size(), 3u);
    // Fine was declared ahead of the faulty line, so finding it would mean that part of the
    // rejected source had leaked into the running effect.
    EXPECT_EQ(fx->GetParameter("Fine"), -1);

    ASSERT_TRUE(mgr_->Recompile(
        fx.Get(), "float4 Fine;\ntechnique < string renderTarget = \"ADD\"; > { pass { } }", &errors))
        << errors;
    // The string still held the message of the failed attempt, so success has to clear it.
    EXPECT_TRUE(errors.empty());
    // Both handles refer to one resource and the swap happens inside it, so other sees the new
    // effect, parameters and sort key without being loaded again.
    EXPECT_EQ(other->GetEffect(), fx->GetEffect());
    EXPECT_EQ(other->GetParameter("Fine"), 0);
    EXPECT_EQ(other->GetSortKey(), 7);
    EXPECT_EQ(mgr_->GetEffects().size(), 1u);
}

TEST_F(FXTest, TheSortKeyIsSetWithoutAnnotationsOrUsableTechniques)
{
    Put("Plain.fxo", "technique { pass { } }");
    Put("None.fxo", "fragment PS : ps_3_0 { void main() {} } vertex VS { void main() {} }\n"
                    "technique < string renderTarget = \"FOG\"; bool validate = true; > { pass { "
                    "VertexProgram = VS; FragmentProgram = PS; } }");
    FXHandle plain = mgr_->LoadFX("Plain.fxo");
    FXHandle none = mgr_->LoadFX("None.fxo");
    ASSERT_TRUE(plain.Get() && none.Get());
    EXPECT_EQ(plain->GetSortKey(), 0);
    // An effect whose techniques are all unusable still loads. The dropped technique's render
    // target does not count, so the key stays 0, and callers must expect a null technique for a
    // level.
    EXPECT_TRUE(none->GetTechniques().empty());
    EXPECT_EQ(none->GetSortKey(), 0);
    EXPECT_EQ(none->GetTechniqueForLevel(5), nullptr);
}

} // namespace
} // namespace zr
