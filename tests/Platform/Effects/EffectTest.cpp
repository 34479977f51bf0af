// The effect object on the headless device: values, the pool, passes and their states.
#include "EffectTestSupport.h"

#include <cstring>

using namespace plat;
using efftest::HeadlessEffectTest;

namespace
{

// First uses only FogColor, so nothing is bound on stage 0 for it; Second reads Picture through
// PictureSampler. The sampler block gives MinFilter and AddressU, while MipFilter[0] and the alpha
// stage states are set by Second itself, so a test can tell the two sources apart. Two has index 0
// and is the technique a new effect runs until SetTechnique picks another. Fixed has a pass
// without programs that puts the same texture on stage 2. FogColor is the one shared parameter,
// which the pool test builds on.
constexpr const char* kTwoPass = R"(
shared float4 FogColor = {0.1, 0.2, 0.3, 1};
float Alpha = 0.5;
bool Lit;
texture Picture;
sampler PictureSampler = sampler_state { Texture = <Picture>; MinFilter = Linear; AddressU = Clamp; };
vertex VS : vs_2_0 { void main() { gl_Position = vec4(0); } }
fragment PS0 : ps_1_1 { void main() { glimra_Color = FogColor; } }
fragment PS1 : ps_2_0 { void main() { glimra_Color = texture(PictureSampler, vec2(Alpha)); } }
technique Two
{
    pass First { VertexProgram = VS; FragmentProgram = PS0; ZEnable = true; ZFunc = Always; CullMode = None; }
    pass Second
    {
        VertexProgram = VS; FragmentProgram = PS1;
        AlphaBlendEnable = true; SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha; ZWriteEnable = false;
        MipFilter[0] = Point;
        AlphaOp[0] = Modulate; AlphaArg2[0] = Diffuse;
    }
}
technique Fixed { pass { Texture[2] = <Picture>; Lighting = false; ColorOp[2] = SelectArg1; } }
)";

// The test plays the caller: it sets states of its own, runs both passes in order, and compares
// the device after End with what it read before Begin. A second run with the Fixed technique does
// without the saving, and there the pass's states must remain.
TEST_F(HeadlessEffectTest, PassesSetTheirStatesAndEndPutsTheOldOnesBack)
{
    auto effect = Make(kTwoPass);
    ASSERT_TRUE(effect);
    // The headless device makes the effect record its passes, and GetRecord further down depends
    // on that. The GL test expects false here.
    EXPECT_TRUE(effect->IsRecording());
    GraphicsRef<Texture> texture;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
    ASSERT_EQ(effect->SetTexture(effect->GetParameterByName("Picture"), texture.Get()), kOk);

    // These three differ from what the passes set: Less against Always, One against SrcAlpha,
    // Point against Linear. Without a difference, a missing restore could not be seen.
    device_->SetRenderState(RenderState::ZFunc, kCmpLess);
    device_->SetRenderState(RenderState::SrcBlend, kBlendOne);
    device_->SetSamplerState(0, SamplerState::MinFilter, kFilterPoint);
    const RenderState watched[] = {RenderState::ZEnable,         RenderState::ZFunc,
                                   RenderState::CullMode,        RenderState::SrcBlend,
                                   RenderState::DestBlend,       RenderState::ZWriteEnable,
                                   RenderState::AlphaBlendEnable};
    // Read after the caller's own changes, so End has to bring back Less and One and not the
    // device's defaults.
    std::vector<std::uint32_t> before;
    for (RenderState s : watched)
        before.push_back(device_->GetRenderState(s));
    const std::uint32_t minBefore = device_->GetSamplerState(0, SamplerState::MinFilter);
    const std::uint32_t mipBefore = device_->GetSamplerState(0, SamplerState::MipFilter);

    std::uint32_t passes = 0;
    ASSERT_EQ(effect->Begin(&passes, 0), kOk);
    ASSERT_EQ(passes, 2u);
    EXPECT_EQ(effect->Begin(&passes, 0), kInvalidCall); // not twice
    ASSERT_EQ(effect->BeginPass(0), kOk);
    EXPECT_EQ(device_->GetRenderState(RenderState::ZFunc), kCmpAlways);
    EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullNone);
    EXPECT_EQ(device_->GetBoundTexture(0), nullptr); // the first pass samples nothing
    EXPECT_EQ(effect->BeginPass(1), kInvalidCall);   // still in the first
    ASSERT_EQ(effect->EndPass(), kOk);
    ASSERT_EQ(effect->BeginPass(1), kOk);
    // DestBlend comes from the second pass, the texture and MinFilter through the sampler that its
    // program reads, and MipFilter from the pass's own indexed assignment.
    EXPECT_EQ(device_->GetRenderState(RenderState::DestBlend), kBlendInvSrcAlpha);
    EXPECT_EQ(device_->GetBoundTexture(0), texture.Get());
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MinFilter), kFilterLinear);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::AddressU), kAddressClamp);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MipFilter), kFilterPoint);
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaOp), kTextureOpModulate);
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaArg2), kTextureArgDiffuse);
    // Nothing was changed since BeginPass, yet the call succeeds and is counted: the record's
    // commits value is checked below.
    EXPECT_EQ(effect->CommitChanges(), kOk);
    ASSERT_EQ(effect->EndPass(), kOk);
    ASSERT_EQ(effect->End(), kOk);

    for (std::size_t i = 0; i < std::size(watched); ++i)
        EXPECT_EQ(device_->GetRenderState(watched[i]), before[i]) << static_cast<int>(watched[i]);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MinFilter), minBefore);
    EXPECT_EQ(device_->GetSamplerState(0, SamplerState::MipFilter), mipBefore);
    // The test never set these two stage states, so the expected values are the device's defaults
    // for stage 0, SelectArg1 and Current.
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaOp), kTextureOpSelectArg1);
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaArg2), kTextureArgCurrent);
    // Stage 0 was empty before Begin, and End puts that back too by taking Picture off again.
    EXPECT_EQ(device_->GetBoundTexture(0), nullptr);

    // The record has an entry for each pass begun, in order: index 0 is First and index 1 is
    // Second, which holds the single CommitChanges. The refused BeginPass(1) inside the first pass
    // added none.
    ASSERT_EQ(effect->GetRecord().size(), 2u);
    EXPECT_EQ(effect->GetRecord()[1].technique, "Two");
    EXPECT_EQ(effect->GetRecord()[1].pass, "Second");
    EXPECT_EQ(effect->GetRecord()[1].commits, 1u);

    // Without the snapshot the pass's states stay; fixed-function passes bind their textures.
    ASSERT_EQ(effect->SetTechnique(effect->GetTechniqueByName("Fixed")), kOk);
    // The pass count is optional, so null is accepted here. The flag makes Begin skip saving the
    // device's states, and End then has nothing to put back.
    ASSERT_EQ(effect->Begin(nullptr, kEffectDoNotSaveState), kOk);
    ASSERT_EQ(effect->BeginPass(0), kOk);
    // The pass has no program and so no sampler; the texture gets to stage 2 only through the
    // assignment Texture[2] = <Picture>.
    EXPECT_EQ(device_->GetBoundTexture(2), texture.Get());
    effect->EndPass();
    effect->End();
    EXPECT_EQ(device_->GetRenderState(RenderState::Lighting), 0u);
    EXPECT_EQ(device_->GetTextureStageState(2, TextureStageState::ColorOp), kTextureOpSelectArg1);
    // End did not restore the stage, so the test takes the texture off by hand before its own
    // reference goes.
    device_->SetTexture(2, nullptr);
}

// Values go in and out as raw bytes with a size, either by the handle from GetParameterByName or
// by the name itself. Both ways must reach the same storage, and calls that do not fit the
// parameter's type must be refused.
TEST_F(HeadlessEffectTest, ValuesAreSetAndReadByHandleAndName)
{
    auto effect = Make(kTwoPass);
    ASSERT_TRUE(effect);
    const int alpha = effect->GetParameterByName("Alpha");
    float value = 0;
    ASSERT_EQ(effect->GetValue(alpha, &value, sizeof value), kOk);
    EXPECT_EQ(value, 0.5f);
    // The assignment runs before the call and yields the variable itself, so its address points at
    // 0.75. The value is set by name and then read back by handle.
    ASSERT_EQ(effect->SetValue("Alpha", &(value = 0.75f), sizeof value), kOk);
    ASSERT_EQ(effect->GetValue(alpha, &value, sizeof value), kOk);
    EXPECT_EQ(value, 0.75f);

    // A one-byte bool into the four-byte one: no stale high bytes make it true.
    const int lit = effect->GetParameterByName("Lit");
    // Were only one byte of the four replaced, the stored number would still read 0x01010100 on a
    // little-endian machine, which is nonzero and so true. The one-byte write has to set the whole
    // value to 0.
    const std::int32_t garbage = 0x01010100;
    ASSERT_EQ(effect->SetValue(lit, &garbage, 4), kOk);
    const bool no = false;
    ASSERT_EQ(effect->SetValue(lit, &no, 1), kOk);
    // Starting at -1 shows that the 0 was really written by GetValue.
    std::int32_t stored = -1;
    ASSERT_EQ(effect->GetValue(lit, &stored, 4), kOk);
    EXPECT_EQ(stored, 0);

    // An unknown name gives the handle -1, and the overload that takes a name answers kInvalidCall
    // for it. The two calls after that cross the types, bytes into a texture parameter and a
    // texture into a float.
    EXPECT_EQ(effect->GetParameterByName("Missing"), -1);
    EXPECT_EQ(effect->SetValue("Missing", &value, 4), kInvalidCall);
    EXPECT_EQ(effect->SetValue(effect->GetParameterByName("Picture"), &value, 4), kInvalidCall);
    EXPECT_EQ(effect->SetTexture(alpha, nullptr), kInvalidCall);
}

// Effects built with the same pool share one storage for each shared name. The order of the builds
// matters here: the first effect sets the value and the size, and the later ones join it.
TEST_F(HeadlessEffectTest, SharedParametersAreOneValueInThePool)
{
    // Declared ahead of the effects, so it is destroyed after them; they use its storage for as
    // long as they live.
    EffectPool pool;
    std::vector<std::string> notes;
    pool.SetLog([&](const std::string& line) { notes.push_back(line); });
    auto a = Make(kTwoPass, &pool);
    // This one declares FogColor with three floats, 12 bytes, against the 16 the pool already has,
    // which causes the single note. The next one declares float4 and matches, and Flag has the
    // same type in both, so neither adds a note.
    auto b = Make("shared float3 FogColor; shared bool Flag; float Own;", &pool);
    auto c = Make("shared float4 FogColor; shared bool Flag; float Own;", &pool);
    ASSERT_TRUE(a && b && c);

    // The first declaration's value is the pool's; a narrower one shares the wider storage.
    float fog[4] = {};
    // The value is a's initializer, 0.3 in the third place, although b was asked and gives no
    // value of its own.
    ASSERT_EQ(b->GetValue(b->GetParameterByName("FogColor"), fog, sizeof fog), kOk);
    EXPECT_EQ(fog[2], 0.3f);
    const float set[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    // Sixteen bytes are written through the three-float declaration, and the fourth float, 0.6,
    // arrives in a. The narrower declaration does not cut the write down to 12 bytes.
    ASSERT_EQ(b->SetValue("FogColor", set, sizeof set), kOk);
    ASSERT_EQ(a->GetValue(a->GetParameterByName("FogColor"), fog, sizeof fog), kOk);
    EXPECT_EQ(fog[3], 0.6f);
    EXPECT_EQ(pool.Find("FogColor")->bytes.size(), 16u);
    ASSERT_EQ(notes.size(), 1u) << "the mismatch is noted once";
    EXPECT_EQ(notes[0], "Shared effect parameter FogColor is declared with 16 and 12 bytes; both use 16");

    // Unshared parameters of the same name stay apart.
    const float own = 3.0f;
    ASSERT_EQ(b->SetValue("Own", &own, 4), kOk);
    // The -1 would remain if nothing were read; 0 is what a float without an initializer holds, so
    // setting b's Own to 3 did not reach c.
    float other = -1;
    c->GetValue(c->GetParameterByName("Own"), &other, 4);
    EXPECT_EQ(other, 0.0f);

    // Shared textures too; the pool holds its reference until the last effect goes.
    GraphicsRef<Texture> texture;
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
    // Each of these effects has a single parameter, so its handle is 0.
    auto t1 = Make("shared texture Shared;", &pool);
    auto t2 = Make("shared texture Shared;", &pool);
    ASSERT_EQ(t1->SetTexture(0, texture.Get()), kOk);
    EXPECT_EQ(t2->GetTexture(0), texture.Get());
    // The effect that set the texture goes first. The other one must still find it, and only when
    // that one goes too does the pool drop the entry.
    t1.reset();
    EXPECT_EQ(t2->GetTexture(0), texture.Get());
    t2.reset();
    EXPECT_EQ(pool.Find("Shared"), nullptr);

    // A build that fails leaves the pool as it was.
    std::string errors;
    // The missing semicolon makes the build fail after Brand has already been declared. Passing
    // the errors string also tells Make that a failure is expected.
    EXPECT_FALSE(Make("shared float4 Brand; float broken", &pool, &errors));
    EXPECT_EQ(pool.Find("Brand"), nullptr);
    // FogColor is used by all three and Flag by b and c, so the pool is empty only after the last
    // of them is gone.
    a.reset();
    b.reset();
    c.reset();
    EXPECT_EQ(pool.Size(), 0u);
}

// A render target bound to a parameter, own or shared, would keep the device from resetting: a
// lost device takes it off. Textures that live through a reset stay bound.
TEST_F(HeadlessEffectTest, LostDeviceLetsGoOfRenderTargetsOnly)
{
    EffectPool pool;
    auto effect = Make("texture Target; texture Picture; shared texture SharedTarget;", &pool);
    ASSERT_TRUE(effect);
    // The two render targets are of the default pool, which must be empty for a device reset, and
    // the picture is of the managed pool, which lives through one.
    GraphicsRef<Texture> target, shared, picture;
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, target.Out()),
        kOk);
    ASSERT_EQ(
        device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, shared.Out()),
        kOk);
    ASSERT_EQ(device_->CreateTexture(2, 2, 1, 0, Format::A8R8G8B8, Pool::Managed, picture.Out()), kOk);
    const int targetParameter = effect->GetParameterByName("Target");
    const int pictureParameter = effect->GetParameterByName("Picture");
    const int sharedParameter = effect->GetParameterByName("SharedTarget");
    ASSERT_EQ(effect->SetTexture(targetParameter, target.Get()), kOk);
    ASSERT_EQ(effect->SetTexture(pictureParameter, picture.Get()), kOk);
    ASSERT_EQ(effect->SetTexture(sharedParameter, shared.Get()), kOk);

    // The effect drops the references of its own parameter and of the pool's shared one; the
    // managed picture is left in place.
    ASSERT_EQ(effect->OnLostDevice(), kOk);
    EXPECT_EQ(effect->GetTexture(targetParameter), nullptr);
    EXPECT_EQ(effect->GetTexture(sharedParameter), nullptr);
    EXPECT_EQ(effect->GetTexture(pictureParameter), picture.Get());
    // The test's own references count as well. If either were kept, Reset would refuse with
    // kInvalidCall however well the effect had let go.
    target.Reset();
    shared.Reset();
    PresentParameters params;
    params.enableAutoDepthStencil = true;
    params.autoDepthStencilFormat = Format::D24S8;
    EXPECT_EQ(device_->Reset(&params), kOk) << "nothing of the default pool is held any more";
    ASSERT_EQ(effect->OnResetDevice(), kOk);
    EXPECT_EQ(effect->GetTexture(pictureParameter), picture.Get());
}

// A technique is checked against the device its effect was made on. The test makes a second device
// with low shader versions and tries a technique that fits, one that fails for each kind of
// shader, and one without programs.
TEST_F(HeadlessEffectTest, TechniquesValidateAgainstTheDeviceCaps)
{
    // The caps must be scripted before CreateDevice, since the new device is to have them: pixel
    // shaders up to 1.4 and vertex shaders up to 1.1.
    system_.Script().caps.pixelShaderVersion = PixelShaderVersion(1, 4);
    system_.Script().caps.vertexShaderVersion = VertexShaderVersion(1, 1);
    PresentParameters pp;
    GraphicsDevice* small = nullptr;
    ASSERT_EQ(
        system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing, &pp, &small),
        kOk);
    std::unique_ptr<Effect> effect;
    std::string errors;
    ASSERT_EQ(Effect::Create(small, R"(
vertex VS1 : vs_1_1 { void main() {} }
vertex VS2 : vs_2_0 { void main() {} }
fragment PS11 : ps_1_1 { void main() {} }
fragment PS20 : ps_2_0 { void main() {} }
technique Old { pass { VertexProgram = VS1; FragmentProgram = PS11; } }
technique NewPixels { pass { VertexProgram = VS1; FragmentProgram = PS20; } }
technique NewVertices { pass { VertexProgram = VS2; FragmentProgram = PS11; } }
technique Fixed { pass { } }
)",
                             {}, &effect, &errors),
              kOk)
        << errors;
    // Old needs 1.1 for both kinds and fits. NewPixels fails because 2.0 is above the pixel limit
    // of 1.4, and NewVertices because 2.0 is above the vertex limit of 1.1.
    EXPECT_EQ(effect->ValidateTechnique(0), kOk);
    EXPECT_EQ(effect->ValidateTechnique(1), kFail);
    EXPECT_EQ(effect->ValidateTechnique(2), kFail);
    // In software the vertex limit of the caps no longer holds, so the same technique now passes.
    // The switch needs a device created with mixed vertex processing, as this one was.
    small->SetSoftwareVertexProcessing(true);
    EXPECT_EQ(effect->ValidateTechnique(2), kOk);
    EXPECT_EQ(effect->ValidateTechnique(3), kOk);
    // The valid indices are 0 to 3; one past them is a wrong call, not a technique the device
    // cannot run.
    EXPECT_EQ(effect->ValidateTechnique(4), kInvalidCall);
    EXPECT_EQ(effect->GetPassPixelShaderVersion(1, 0), PixelShaderVersion(2, 0));
    // A pass without a fragment program reports version 0.
    EXPECT_EQ(effect->GetPassPixelShaderVersion(3, 0), 0u);
    // The effect was made on this device, so it goes first; the device's release can then report
    // that nothing is left.
    effect.reset();
    EXPECT_EQ(small->Release(), 0u);
}

} // namespace
