// Reading effect files: what the description holds, and where the faults are reported.
#include "EffectTestSupport.h"

#include "Platform/Effects/EffectParser.h"

#include <cstring>

using namespace plat;
using efftest::MemoryInclude;

namespace
{

constexpr const char* kSample = R"(// A sample of everything the format holds.
shared float4x4 WorldViewProj : WORLDVIEWPROJECTION;
float4 Tint < string UIName = "tint"; > = {1.0, 0.5, 0.25f, -1};
float Strength = 0.5;
int Count = 0x10;
bool Enabled = true;
float3 Lights[2] = float3(1, 2, 3, 4, 5, 6);
string Title = "a \"quoted\" title";
texture Picture < string name = "Resources\\Textures\\snow.dds"; int width = 64; >;
sampler2D PictureSampler = sampler_state
{
    Texture = <Picture>;
    MinFilter = Linear; magfilter = POINT;
    AddressU = Clamp;
};

code Helpers { vec4 Shade(vec4 c) { return c * Tint; } /* { in a comment */ }
vertex QuadVS : vs_1_1 {
    layout(location = GLIMRA_POSITION) in vec4 position;
    void main() { gl_Position = mul(position, WorldViewProj); }
}
fragment QuadPS : ps_2_a { void main() { glimra_Color = Shade(texture(PictureSampler, vec2(0))); } }

technique Textured < string renderTarget = "SURFACE"; bool validate = true; >
{
    pass P0 < string inputTextures[] = {"Picture", "Other"}; int clearColor = 0xFF102030; bool useQuad = true; >
    {
        VertexProgram = QuadVS;
        FragmentProgram = QuadPS;
        AlphaBlendEnable = true;
        SrcBlend = SrcAlpha; DestBlend = InvSrcAlpha;
        ZFunc = LessEqual;
        FogStart = -2.5;
        MinFilter[1] = Anisotropic;
    }
}
technique { pass { Texture[0] = <Picture>; CullMode = CCW; alphaop[0] = Modulate; AlphaArg2 = DIFFUSE; ColorOp[1] = 3; } }
)";

TEST(EffectParser, ReadsParametersCodeAndTechniques)
{
    EffectDescription e;
    std::string errors;
    ASSERT_TRUE(ParseEffect(kSample, nullptr, &e, &errors)) << errors;
    // Parameters keep their order of declaration, samplers and textures included: 0 is
    // WorldViewProj, 3 is Count, 5 is Lights, 8 is PictureSampler.
    ASSERT_EQ(e.parameters.size(), 9u);

    const ParameterDescription& wvp = e.parameters[0];
    EXPECT_TRUE(wvp.shared);
    EXPECT_EQ(wvp.semantic, "WORLDVIEWPROJECTION");
    EXPECT_EQ(wvp.ByteSize(), 64u);

    const ParameterDescription& tint = e.parameters[1];
    float values[4];
    // The default is held as raw bytes, so the size is asserted before the copy; a shorter buffer
    // would make memcpy read past its end. The four values can be compared exactly because 1, 0.5,
    // 0.25 and -1 all have exact float forms.
    ASSERT_EQ(tint.defaultValue.size(), sizeof values);
    std::memcpy(values, tint.defaultValue.data(), sizeof values);
    EXPECT_EQ(values[0], 1.0f);
    EXPECT_EQ(values[2], 0.25f);
    EXPECT_EQ(values[3], -1.0f);
    ASSERT_NE(FindAnnotation(tint.annotations, "UIName"), nullptr);
    EXPECT_EQ(FindAnnotation(tint.annotations, "UIName")->strings[0], "tint");

    // The hexadecimal 0x10 must arrive as a four-byte integer, 16, and not as float bits.
    std::int32_t count = 0;
    std::memcpy(&count, e.parameters[3].defaultValue.data(), 4);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(e.parameters[5].elements, 2u);
    // Two elements of three floats at four bytes each: 2 * 3 * 4 = 24, with no padding of a float3
    // to 16 bytes. The sample gives all six numbers in a single float3(...) list.
    EXPECT_EQ(e.parameters[5].ByteSize(), 24u);
    EXPECT_EQ(e.parameters[6].defaultString, "a \"quoted\" title");

    const ParameterDescription& picture = e.parameters[7];
    EXPECT_EQ(picture.type, ParameterType::Texture);
    EXPECT_EQ(FindAnnotation(picture.annotations, "name")->strings[0], "Resources\\Textures\\snow.dds");
    // The third argument makes the search ignore case, so "WIDTH" finds "width". The next check
    // shows that without it the same name must give null.
    EXPECT_EQ(FindAnnotation(picture.annotations, "WIDTH", true)->ints[0], 64);
    EXPECT_EQ(FindAnnotation(picture.annotations, "WIDTH"), nullptr);

    const ParameterDescription& sampler = e.parameters[8];
    EXPECT_EQ(sampler.samplerTexture, "Picture");
    // Only MinFilter, magfilter and AddressU count as states; the Texture line goes to
    // samplerTexture instead. Entry 1 was written "magfilter = POINT", so it also shows that state
    // names and their values are matched without regard to case.
    ASSERT_EQ(sampler.samplerStates.size(), 3u);
    EXPECT_EQ(sampler.samplerStates[1].state.state, static_cast<std::uint32_t>(SamplerState::MagFilter));
    EXPECT_EQ(sampler.samplerStates[1].value, kFilterPoint);

    ASSERT_EQ(e.code.size(), 3u);
    EXPECT_EQ(e.code[0].kind, CodeKind::Helper);
    // The brace inside the comment must not count towards the nesting. If it did, the block would
    // not end at its own closing brace and would run on into QuadVS. The comment itself stays in
    // the stored text.
    EXPECT_NE(e.code[0].text.find("/* { in a comment */"), std::string::npos);
    EXPECT_EQ(e.code[1].version, VertexShaderVersion(1, 1));
    // The profile's last part may be a letter: ps_2_a gives the minor version 0xA, read as a
    // hexadecimal digit.
    EXPECT_EQ(e.code[2].version, PixelShaderVersion(2, 0xA));
    // The code keeps its columns: the first line is padded to where the text starts.
    EXPECT_EQ(e.code[0].place.line, 17u);
    // "code Helpers {" takes 14 characters, and the text after the brace starts with a space, so
    // "vec4" sits at offset 14 + 1 = 15, the same offset it has in the source line.
    EXPECT_EQ(e.code[0].text.find("vec4 Shade"), 15u);

    ASSERT_EQ(e.techniques.size(), 2u);
    const TechniqueDescription& t = e.techniques[0];
    EXPECT_EQ(FindAnnotation(t.annotations, "renderTarget")->strings[0], "SURFACE");
    EXPECT_EQ(FindAnnotation(t.annotations, "validate")->type, AnnotationType::Bool);
    const PassDescription& pass = t.passes[0];
    const Annotation* inputs = FindAnnotation(pass.annotations, "inputTextures");
    ASSERT_NE(inputs, nullptr);
    EXPECT_TRUE(inputs->isArray);
    EXPECT_EQ(inputs->strings, (std::vector<std::string>{"Picture", "Other"}));
    // 0xFF102030 is above the largest signed 32-bit value, so the test casts to unsigned and
    // compares the bits; the parser must accept such a literal for an int.
    EXPECT_EQ(static_cast<std::uint32_t>(FindAnnotation(pass.annotations, "clearColor")->ints[0]),
              0xFF102030u);
    // Programs are indices into e.code, where the Helpers block also takes a place: QuadVS is 1
    // and QuadPS is 2. A pass without a program holds -1, as the second technique shows.
    EXPECT_EQ(pass.vertexProgram, 1);
    EXPECT_EQ(pass.fragmentProgram, 2);
    // The two program assignments are kept apart, and so is MinFilter[1], which lands in
    // samplerStates with its index. That leaves AlphaBlendEnable, SrcBlend, DestBlend, ZFunc and
    // FogStart, in the order written.
    ASSERT_EQ(pass.renderStates.size(), 5u);
    EXPECT_EQ(pass.renderStates[2].value, kBlendInvSrcAlpha);
    EXPECT_EQ(pass.renderStates[3].value, kCmpLessEqual);
    // State values are 32-bit words whatever their type, so a float state holds the bits of the
    // float and has to be turned back before comparing.
    EXPECT_EQ(BitsFloat(pass.renderStates[4].value), -2.5f);
    ASSERT_EQ(pass.samplerStates.size(), 1u);
    EXPECT_EQ(pass.samplerStates[0].index, 1u);
    EXPECT_EQ(pass.samplerStates[0].value, kFilterAnisotropic);

    // The second technique and its pass have no names, which the grammar allows. CullMode is the
    // one render state here, since the texture and the stage states go to lists of their own.
    const PassDescription& ffp = e.techniques[1].passes[0];
    EXPECT_EQ(ffp.vertexProgram, -1);
    ASSERT_EQ(ffp.textures.size(), 1u);
    EXPECT_EQ(ffp.textures[0].second, "Picture");
    EXPECT_EQ(ffp.renderStates.size(), 1u);
    // An unindexed stage state sets stage 0; numbers pass as they stand.
    ASSERT_EQ(ffp.stageStates.size(), 3u);
    // Each row is stage, state, value. The last one compares the plain number 3 from the sample
    // with the named constant it must equal.
    const std::uint32_t stageStates[3][3] = {
        {0, static_cast<std::uint32_t>(TextureStageState::AlphaOp), kTextureOpModulate},
        {0, static_cast<std::uint32_t>(TextureStageState::AlphaArg2), kTextureArgDiffuse},
        {1, static_cast<std::uint32_t>(TextureStageState::ColorOp), kTextureOpSelectArg2},
    };
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ffp.stageStates[i].index, stageStates[i][0]) << i;
        EXPECT_EQ(ffp.stageStates[i].state.target, StateTarget::TextureStage) << i;
        EXPECT_EQ(ffp.stageStates[i].state.state, stageStates[i][1]) << i;
        EXPECT_EQ(ffp.stageStates[i].value, stageStates[i][2]) << i;
    }
}

// One bad source and the error it must give. The message leaves out the closing newline, which the
// loop adds.
struct BrokenCase
{
    const char* text;
    const char* message; // the whole first line of the errors
};

TEST(EffectParser, FaultsNameTheirLineAndColumn)
{
    // Places are (line,column), both counted from 1, and point at the token that shows the fault.
    // In the first case "technique { pass { " fills 19 columns, so Frobnicate is at 20. A missing
    // ';' is noticed only at the next token, so "float a\nfloat b;" reports (2,1). Faults found by
    // looking at a whole declaration point at its name or keyword: the sampler's name at (1,9),
    // the pass at (2,13).
    const BrokenCase cases[] = {
        {"float a;\ntechnique { pass { Frobnicate = 1; } }", "(2,20): error: unknown state 'Frobnicate'"},
        {"technique { pass {\n  SrcBlend = Sideways; } }",
         "(2,14): error: bad value 'Sideways' for the state 'SrcBlend'"},
        {"technique { pass { FogStart = Linear; } }",
         "(1,31): error: bad value 'Linear' for the state 'FogStart'"},
        {"technique { pass { ZFunc[2] = Less; } }", "(1,20): error: the state 'ZFunc' takes no stage"},
        {"technique { pass { AlphaOp[0] = Add; } }",
         "(1,33): error: bad value 'Add' for the state 'AlphaOp'"},
        {"technique { pass { ColorArg1[0] = Modulate; } }",
         "(1,35): error: bad value 'Modulate' for the state 'ColorArg1'"},
        {"technique { pass { AlphaOp[8] = Modulate; } }",
         "(1,28): error: bad stage '8' for the state 'AlphaOp'"},
        {"texture t;\nsampler s = sampler_state { AlphaOp = Modulate; };",
         "(2,29): error: unknown sampler state 'AlphaOp'"},
        {"double d;", "(1,1): error: unexpected 'double' (expected a parameter, code block or technique)"},
        {"float a\nfloat b;", "(2,1): error: expected ';' but found 'float'"},
        {"float4 v = {1, 2, 3};", "(1,8): error: 'v' needs 4 values, not 3"},
        {"float f = 1.5.5;", "(1,11): error: bad number '1.5.5'"},
        {"vertex VS : ps_2_0 { }", "(1,13): error: unknown profile 'ps_2_0' for vertex 'VS'"},
        {"fragment PS {\n void main() {\n", "(1,10): error: code block 'PS' has no closing '}'"},
        {"fragment PS { }\ntechnique { pass { FragmentProgram = PS; } }",
         "(2,13): error: a pass needs both a vertex and a fragment program, or neither"},
        {"fragment PS { }\ntechnique { pass { VertexProgram = PS; } }",
         "(2,36): error: 'PS' is not a vertex program of this effect"},
        {"sampler s = sampler_state { Texture = <Nothing>; };",
         "(1,9): error: sampler 's' reads 'Nothing', which is no texture of this effect"},
        {"texture t;\nsampler s = sampler_state { Colour = 1; };",
         "(2,29): error: unknown sampler state 'Colour'"},
        {"float a;\nfloat a;", "(2,7): error: 'a' is declared twice"},
        {"string s = \"open", "(1,12): error: string has no closing double quote"},
        {"/* never closed", "(1,1): error: comment has no closing */"},
        {"#include \"Missing.fxh\"", "(1,1): error: cannot open include file \"Missing.fxh\""},
        {"#pragma once", "(1,1): error: unknown directive #pragma"},
        {"float a < float b = x; >;", "(1,21): error: expected a number but found 'x'"},
        {"technique { pass { AlphaRef = 300000000000; } }",
         "(1,31): error: bad value '300000000000' for the state 'AlphaRef'"},
    };
    for (const BrokenCase& c : cases)
    {
        EffectDescription e;
        std::string errors;
        // The include handler is null for every case, so the Missing.fxh case also checks that an
        // include without a handler is reported as a file that cannot be opened.
        EXPECT_FALSE(ParseEffect(c.text, nullptr, &e, &errors)) << c.text;
        // The whole string is compared, so a second message after the first would fail the case
        // too.
        EXPECT_EQ(errors, std::string(c.message) + "\n") << c.text;
    }
}

TEST(EffectParser, IncludesAreReadAndTheirFaultsNameTheFile)
{
    MemoryInclude include;
    include.files["Common.fxh"] = "shared float4 FogColor;\n#include \"Deeper.fxh\"\n";
    include.files["Deeper.fxh"] = "float Depth;\n";
    include.files["Broken.fxh"] = "float ok;\n\n   bad thing;\n";
    include.files["Loop.fxh"] = "#include \"Loop.fxh\"\n";

    EffectDescription e;
    std::string errors;
    ASSERT_TRUE(ParseEffect("#include \"Common.fxh\"\nfloat After;", &include, &e, &errors)) << errors;
    ASSERT_EQ(e.parameters.size(), 3u);
    EXPECT_EQ(e.parameters[1].name, "Depth");
    // place.file is an index into this list. Entry 0 is the main source, whose name is empty,
    // which is why its errors start directly with the bracket; included files follow in the order
    // they are opened.
    EXPECT_EQ(e.files, (std::vector<std::string>{"", "Common.fxh", "Deeper.fxh"}));
    EXPECT_EQ(e.parameters[2].place.file, 0u);
    EXPECT_EQ(e.parameters[2].place.line, 2u);

    // The same description and error string are used again for each call, so the exact comparisons
    // below also require that no message from an earlier call is left in front.
    EXPECT_FALSE(ParseEffect("float a;\n#include \"Broken.fxh\"", &include, &e, &errors));
    EXPECT_EQ(errors,
              "Broken.fxh(3,4): error: unexpected 'bad' (expected a parameter, code block or technique)\n");
    EXPECT_FALSE(ParseEffect("#include \"Loop.fxh\"", &include, &e, &errors));
    // The fault belongs to the directive inside Loop.fxh that closes the circle, not to the line
    // of the main source that first opened the file.
    EXPECT_EQ(errors, "Loop.fxh(1,1): error: \"Loop.fxh\" includes itself\n");
}

TEST(EffectParser, InlinedIncludesKeepThePlacesOfTheOriginals)
{
    MemoryInclude include;
    include.files["Common.fxh"] = "float4 FogColor;\n#include \"Deeper.fxh\"\nfloat Third;\n";
    include.files["Deeper.fxh"] = "float Depth\n"; // no ';': the fault is in here
    const char* source = "float First;\n#include \"Common.fxh\"\nfloat Last;\n";

    std::string inlined, errors;
    // Inlining succeeds although Deeper.fxh lacks its ';', since it resolves includes without
    // checking declarations; the fault appears only when the result is parsed.
    ASSERT_TRUE(InlineIncludes(source, &include, &inlined, &errors)) << errors;
    EXPECT_EQ(inlined.find("#include"), std::string::npos);

    EffectDescription fromInlined, fromSource;
    std::string inlinedErrors, sourceErrors;
    EXPECT_FALSE(ParseEffect(inlined, nullptr, &fromInlined, &inlinedErrors));
    EXPECT_FALSE(ParseEffect(source, &include, &fromSource, &sourceErrors));
    EXPECT_EQ(inlinedErrors, "Common.fxh(3,1): error: expected ';' but found 'float'\n");
    EXPECT_EQ(inlinedErrors, sourceErrors);

    include.files["Deeper.fxh"] = "float Depth;\n";
    ASSERT_TRUE(InlineIncludes(source, &include, &inlined, &errors));
    ASSERT_TRUE(ParseEffect(inlined, nullptr, &fromInlined, &errors)) << errors;
    ASSERT_EQ(fromInlined.parameters.size(), 5u);
    EXPECT_EQ(fromInlined.parameters[4].name, "Last");
    EXPECT_EQ(fromInlined.parameters[4].place.file, 0u);
    EXPECT_EQ(fromInlined.parameters[4].place.line, 3u);

    // The empty first line and the two spaces of indent put the directive at (2,3), so a missing
    // file is reported at the '#' and not at the start of the line.
    EXPECT_FALSE(InlineIncludes("\n  #include \"None.fxh\"\n", &include, &inlined, &errors));
    EXPECT_EQ(errors, "(2,3): error: cannot open include file \"None.fxh\"\n");
}

} // namespace
