/*
 * Draws that have no program set run through one built-in GLSL pair that acts out the old fixed
 * vertex and texture-stage pipeline. FixedFunction::Create compiles the pair and looks up the
 * uniform ids once; Send then copies a FixedFunctionInputs into those uniforms.
 * GlDevice::PrepareDraw fills the inputs from the device's states and calls Use on the program
 * before Send. Only texture stage 0 takes part, and lighting comes down to the ambient and
 * emissive terms.
 */
#include "Platform/Graphics/GlFixedFunction.h"

#include <string>

namespace plat::gl
{

namespace
{

// Pretransformed positions are taken back from pixels to clip space: in an 800 by 600 viewport at
// 0,0, the point (400, 0) becomes (0, 1). Their w holds a reciprocal, so it is inverted and
// multiplied through, which keeps interpolation perspective-correct. Scaled points shrink with
// distance: height 600, size 0.5, factors (0, 0, 1) and distance 10 give 600 * 0.5 * 0.1 = 30
// pixels, then clamped to the size range. The 1e-12 floor prevents a division by zero when all
// factors are 0.
constexpr const char* kVertex = R"(
layout(location = GLIMRA_POSITION) in vec4 inPosition;
layout(location = GLIMRA_PSIZE) in float inSize;
layout(location = GLIMRA_COLOR0) in vec4 inColor0;
layout(location = GLIMRA_COLOR1) in vec4 inColor1;
layout(location = GLIMRA_TEXCOORD0) in vec2 inTex0;
uniform mat4 ff_worldView;
uniform mat4 ff_projection;
uniform bool ff_pretransformed;
uniform vec4 ff_viewport;
uniform vec2 ff_depthRange;
uniform bool ff_lighting;
uniform vec4 ff_ambient;
uniform int ff_diffuseSource;
uniform int ff_ambientSource;
uniform int ff_emissiveSource;
uniform bool ff_hasColor0;
uniform bool ff_hasColor1;
uniform bool ff_vertexSize;
uniform bool ff_pointScale;
uniform vec3 ff_scaleAbc;
uniform vec2 ff_sizeRange;
uniform float ff_pointSize;
out vec4 vColor;
out vec4 vSpecular;
out vec2 vTex;

vec4 Source(int source)
{
    if (source == 1 && ff_hasColor0)
        return inColor0;
    if (source == 2 && ff_hasColor1)
        return inColor1;
    return vec4(0.0); // the device keeps no material: it is black
}

void main()
{
    float distance = 0.0;
    if (ff_pretransformed)
    {
        // Screen positions of the viewport's target; z is the depth itself.
        float w = inPosition.w != 0.0 ? 1.0 / inPosition.w : 1.0;
        vec2 ndc = vec2((inPosition.x - ff_viewport.x) * 2.0 / ff_viewport.z - 1.0,
                        1.0 - (inPosition.y - ff_viewport.y) * 2.0 / ff_viewport.w);
        float range = ff_depthRange.y - ff_depthRange.x;
        float z = range != 0.0 ? (inPosition.z - ff_depthRange.x) / range : 0.0;
        gl_Position = vec4(ndc, z, 1.0) * w;
    }
    else
    {
        vec4 view = mul(vec4(inPosition.xyz, 1.0), ff_worldView);
        distance = length(view.xyz);
        gl_Position = mul(view, ff_projection);
    }
    vec4 diffuse = ff_hasColor0 ? inColor0 : vec4(1.0);
    vec4 specular = ff_hasColor1 ? inColor1 : vec4(0.0);
    if (ff_lighting && !ff_pretransformed)
    {
        // Without lights only the ambient and emissive terms remain.
        vec3 lit = ff_ambient.rgb * Source(ff_ambientSource).rgb + Source(ff_emissiveSource).rgb;
        diffuse = vec4(clamp(lit, 0.0, 1.0), Source(ff_diffuseSource).a);
        specular = vec4(0.0);
    }
    vColor = diffuse;
    vSpecular = specular;
    vTex = inTex0;
    float size = ff_vertexSize ? inSize : ff_pointSize;
    if (ff_pointScale && !ff_pretransformed)
    {
        float d = ff_scaleAbc.x + ff_scaleAbc.y * distance + ff_scaleAbc.z * distance * distance;
        size = ff_viewport.w * size * sqrt(1.0 / max(d, 1e-12));
    }
    gl_PointSize = clamp(size, ff_sizeRange.x, ff_sizeRange.y);
}
)";

// Colour and alpha run through the same StageOp, and each result gives only its own channels. An
// operation without a branch returns the diffuse colour, and an argument other than ARG_TEXTURE
// reads as diffuse, so unsupported settings fall back to the untextured look. Modulating a texel
// of 0.5 with a diffuse of 0.5 gives 0.25. Specular is added after the texture and does not touch
// alpha. The OP_ and ARG_ names are defined by FixedFunction::Create.
constexpr const char* kFragment = R"(
in vec4 vColor;
in vec4 vSpecular;
in vec2 vTex;
uniform sampler2D ff_texture;
uniform bool ff_textured;
uniform bool ff_specular;
// Stage 0: colour op, its two arguments, alpha op, its two arguments.
uniform int ff_stage[6];

// The current colour at stage 0 is the diffuse one.
vec4 StageArg(int arg, vec4 texel, vec4 diffuse)
{
    return arg == ARG_TEXTURE ? texel : diffuse;
}

vec4 StageOp(int op, int arg1, int arg2, vec4 texel, vec4 diffuse)
{
    vec4 a1 = StageArg(arg1, texel, diffuse);
    vec4 a2 = StageArg(arg2, texel, diffuse);
    if (op == OP_SELECTARG1)
        return a1;
    if (op == OP_SELECTARG2)
        return a2;
    if (op == OP_MODULATE)
        return a1 * a2;
    return diffuse;
}

void main()
{
    vec4 color = vColor;
    // A disabled colour operation ends the stages: its alpha goes too.
    if (ff_textured && ff_stage[0] != OP_DISABLE)
    {
        vec4 texel = texture(ff_texture, glimra_SpriteCoord(vTex));
        vec4 rgb = StageOp(ff_stage[0], ff_stage[1], ff_stage[2], texel, color);
        vec4 alpha = StageOp(ff_stage[3], ff_stage[4], ff_stage[5], texel, color);
        color = vec4(rgb.rgb, alpha.a);
    }
    if (ff_specular)
        color.rgb = clamp(color.rgb + vSpecular.rgb, 0.0, 1.0);
    glimra_Color = color;
}
)";

} // namespace

// Returns null when the program cannot be built, with log handed on to GlProgram::Create for the
// reason. A FixedFunction that is returned therefore has its program.
std::unique_ptr<FixedFunction> FixedFunction::Create(std::shared_ptr<ProgramContext> context,
                                                     std::string* log)
{
    // Builds one preprocessor line, such as "#define NAME 4" for the value 4. The newline matters,
    // since a directive ends only there.
    auto define = [](const char* name, std::uint32_t value)
    { return "#define " + std::string(name) + " " + std::to_string(value) + "\n"; };
    // The definitions must stand before the shader text that uses them. Taking the numbers from
    // the device's own constants lets Send pass the stage states through without translating them.
    std::string fragment =
        define("OP_DISABLE", kTextureOpDisable) + define("OP_SELECTARG1", kTextureOpSelectArg1) +
        define("OP_SELECTARG2", kTextureOpSelectArg2) + define("OP_MODULATE", kTextureOpModulate) +
        define("ARG_TEXTURE", kTextureArgTexture) + kFragment;
    std::unique_ptr<GlProgram> program = GlProgram::Create(std::move(context), kVertex, fragment, log);
    if (!program)
        return nullptr;
    auto ff = std::make_unique<FixedFunction>();
    ff->program_ = std::move(program);
    GlProgram& p = *ff->program_;
    // These names must match the uniforms in the two shader texts letter for letter; renaming one
    // means changing both places.
    ff->worldView_ = p.FindConstant("ff_worldView");
    ff->projection_ = p.FindConstant("ff_projection");
    ff->pretransformed_ = p.FindConstant("ff_pretransformed");
    ff->viewport_ = p.FindConstant("ff_viewport");
    ff->depthRange_ = p.FindConstant("ff_depthRange");
    ff->lighting_ = p.FindConstant("ff_lighting");
    ff->ambient_ = p.FindConstant("ff_ambient");
    // The order diffuse, ambient, emissive is the one Send uses for its sources array, so the two
    // have to change together.
    ff->sources_[0] = p.FindConstant("ff_diffuseSource");
    ff->sources_[1] = p.FindConstant("ff_ambientSource");
    ff->sources_[2] = p.FindConstant("ff_emissiveSource");
    ff->hasColor_[0] = p.FindConstant("ff_hasColor0");
    ff->hasColor_[1] = p.FindConstant("ff_hasColor1");
    ff->specular_ = p.FindConstant("ff_specular");
    ff->textured_ = p.FindConstant("ff_textured");
    ff->vertexSize_ = p.FindConstant("ff_vertexSize");
    ff->pointScale_ = p.FindConstant("ff_pointScale");
    ff->scaleAbc_ = p.FindConstant("ff_scaleAbc");
    ff->sizeRange_ = p.FindConstant("ff_sizeRange");
    ff->pointSize_ = p.FindConstant("ff_pointSize");
    ff->texture_ = p.FindConstant("ff_texture");
    ff->stage_ = p.FindConstant("ff_stage");
    return ff;
}

// Passes on the whole set of inputs at each call, so nothing from an earlier fixed-function draw
// carries over. The sizes given to SetValue come from the input fields, whose layout must
// therefore match the uniforms' types.
void FixedFunction::Send(const FixedFunctionInputs& in)
{
    GlProgram& p = *program_;
    // A C++ bool may be a single byte, so flags are widened to a 32-bit 0 or 1 before their
    // address and size are passed.
    auto flag = [&](int id, bool value)
    {
        std::int32_t v = value ? 1 : 0;
        p.SetValue(id, &v, sizeof v);
    };
    p.SetValue(worldView_, &in.worldView, sizeof in.worldView);
    p.SetValue(projection_, &in.projection, sizeof in.projection);
    flag(pretransformed_, in.pretransformed);
    p.SetValue(viewport_, in.viewport, sizeof in.viewport);
    p.SetValue(depthRange_, in.depthRange, sizeof in.depthRange);
    flag(lighting_, in.lighting);
    p.SetValue(ambient_, in.ambient, sizeof in.ambient);
    // Copied to 32-bit integers in the order of sources_. In the shader 1 picks the first vertex
    // colour, 2 the second, and anything else gives black.
    std::int32_t sources[3] = {in.diffuseSource, in.ambientSource, in.emissiveSource};
    for (int i = 0; i < 3; ++i)
        p.SetValue(sources_[i], &sources[i], sizeof sources[i]);
    flag(hasColor_[0], in.hasColor[0]);
    flag(hasColor_[1], in.hasColor[1]);
    flag(specular_, in.specular);
    flag(textured_, in.textured);
    flag(vertexSize_, in.vertexPointSize);
    flag(pointScale_, in.pointScale);
    p.SetValue(scaleAbc_, in.pointScaleAbc, sizeof in.pointScaleAbc);
    p.SetValue(sizeRange_, in.pointSizeRange, sizeof in.pointSizeRange);
    p.SetValue(pointSize_, &in.pointSize, sizeof in.pointSize);
    // The value is a texture unit number: unit 0 is where PrepareDraw binds the device's first
    // texture, the one that decided in.textured.
    std::int32_t stage = 0;
    p.SetValue(texture_, &stage, sizeof stage);
    std::int32_t states[6];
    for (int i = 0; i < 6; ++i)
        states[i] = static_cast<std::int32_t>(in.stage[i]);
    // All six go up as one array, in the order that ff_stage is indexed by: 0 to 2 for colour, 3
    // to 5 for alpha.
    p.SetValue(stage_, states, sizeof states);
}

} // namespace plat::gl
