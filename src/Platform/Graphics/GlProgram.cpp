/*
 * Builds GL programs from a caller's vertex and fragment source and keeps their constants. The
 * source is wrapped in preludes and epilogues, linked, and asked for its uniforms, whose values
 * are then cached on the CPU side. A program has up to two variants, plain and alpha tested; the
 * second is linked when a draw first needs it. Setters write the cache and the active variant and
 * mark the other one stale, and Use picks the variant for a draw and replays the cache into it if
 * stale. The context's record of the program in use is shared, so each change of program must go
 * through it.
 */
#include "Platform/Graphics/GlProgram.h"

#include "Platform/Graphics/RenderStates.h"

#include <algorithm>
#include <cstring>

namespace plat::gl
{

namespace
{

// These limits must equal the array sizes declared in the two preludes below; SetRegisters clamps
// to them and sizes its cache by them.
constexpr std::uint32_t kVertexRegisters = 256;
constexpr std::uint32_t kFragmentRegisters = 32;

// Shared by both stages: the row-vector products; the version and the macros go before them
// (see CommonPrelude).
constexpr const char* kCommonPrelude = R"(vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
vec4 mul(mat4 m, vec4 v) { return v * m; }
vec3 mul(mat3 m, vec3 v) { return v * m; }
mat4 mul(mat4 a, mat4 b) { return b * a; }
mat3 mul(mat3 a, mat3 b) { return b * a; }
)";

// The epilogue writes the point size before the caller's main runs, so a shader that sets
// gl_PointSize itself wins. It multiplies the shift by w because the perspective divide follows:
// with w 4, a shift of 0.001 adds 0.004 and ends as 0.001 again. The #line makes compile errors
// count from the caller's first line.
constexpr const char* kVertexPrelude = R"(uniform vec4 glimra_vs_c[256];
uniform vec2 glimra_pixelShift;
uniform float glimra_pointSize;
#line 1
)";

// The device's clip space has y up with the top row stored first; GL stores the bottom row first,
// so y is turned over. The device samples at pixel corners where GL samples at pixel centres:
// moving every vertex by half a pixel makes both grids meet, so content drawn for one lands on
// the same pixels in the other.
constexpr const char* kVertexEpilogue = R"(
#undef main
void main()
{
    gl_PointSize = glimra_pointSize;
    glimra_user_main();
    gl_Position.y = -gl_Position.y;
    gl_Position.xy += glimra_pixelShift * gl_Position.w;
}
)";

// The glimra_ prefix marks uniforms that belong to the wrapper; Reflect leaves them out of the
// constants. A new one needs the same prefix, or callers would see it as their own.
constexpr const char* kFragmentPrelude = R"(layout(location = 0) out vec4 glimra_Color;
uniform vec4 glimra_ps_c[32];
uniform bool glimra_pointSprite;
vec2 glimra_SpriteCoord(vec2 uv) { return glimra_pointSprite ? gl_PointCoord : uv; }
#line 1
)";

// Without the alpha test: what a draw runs while the test is off.
constexpr const char* kFragmentEpilogue = R"(
#undef main
void main()
{
    glimra_Color = vec4(0.0, 0.0, 0.0, 1.0);
    glimra_user_main();
}
)";

// Alpha is rounded to a whole step from 0 to 255 before comparing, so the reference must be in
// those units too. Alpha 0.25 becomes floor(63.75 + 0.5) = 64: against reference 64, function 7
// keeps the pixel and function 5 discards it. Rounding is also what makes the equality cases
// usable on floats. Function numbers not listed pass.
constexpr const char* kAlphaTestedEpilogue = R"(
#undef main
uniform int glimra_alphaFunc;
uniform float glimra_alphaRef;
bool glimra_AlphaPasses(float alpha)
{
    float a = floor(clamp(alpha, 0.0, 1.0) * 255.0 + 0.5);
    switch (glimra_alphaFunc)
    {
    case 1: return false;
    case 2: return a < glimra_alphaRef;
    case 3: return a == glimra_alphaRef;
    case 4: return a <= glimra_alphaRef;
    case 5: return a > glimra_alphaRef;
    case 6: return a != glimra_alphaRef;
    case 7: return a >= glimra_alphaRef;
    default: return true;
    }
}
void main()
{
    glimra_Color = vec4(0.0, 0.0, 0.0, 1.0);
    glimra_user_main();
    if (!glimra_AlphaPasses(glimra_Color.a))
        discard;
}
)";

// The compiler's text for a shader, or the linker's for a program.
template <typename GetValue, typename GetLog>
std::string InfoLog(GLuint object, GetValue getValue, GetLog getLog)
{
    GLint length = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &length);
    // At least one zero byte, so strlen finds an end even when GL reports a length of 0 and writes
    // nothing.
    std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
    getLog(object, length, nullptr, text.data());
    // GL's length counts the terminating zero, which must not end up inside the string.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// Returns a shader the caller must delete, or 0 after adding the compiler's text to the log. The
// failed shader is deleted only after its log has been read.
GLuint CompileShader(GLenum stage, const std::string& source, std::string* log)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE)
        return shader;
    if (log != nullptr)
        *log += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") +
                InfoLog(shader, glGetShaderiv, glGetShaderInfoLog);
    glDeleteShader(shader);
    return 0;
}

// Sampler kinds fall together because each is set as one integer, the texture unit. Types not
// listed become Other, which has no cached words: such a constant is listed but SetValue refuses
// it.
ConstantType TypeOf(GLenum type)
{
    switch (type)
    {
    case GL_FLOAT:
        return ConstantType::Float;
    case GL_FLOAT_VEC2:
        return ConstantType::Vec2;
    case GL_FLOAT_VEC3:
        return ConstantType::Vec3;
    case GL_FLOAT_VEC4:
        return ConstantType::Vec4;
    case GL_INT:
        return ConstantType::Int;
    case GL_BOOL:
        return ConstantType::Bool;
    case GL_FLOAT_MAT3:
        return ConstantType::Mat3;
    case GL_FLOAT_MAT4:
        return ConstantType::Mat4;
    case GL_SAMPLER_2D:
    case GL_SAMPLER_3D:
    case GL_SAMPLER_CUBE:
    case GL_SAMPLER_2D_SHADOW:
        return ConstantType::Sampler;
    default:
        return ConstantType::Other;
    }
}

// Size of one element in 32-bit words; Reflect multiplies it by the array length, so a Mat3 array
// of 2 takes 18 words.
std::uint32_t WordsOf(ConstantType type)
{
    switch (type)
    {
    case ConstantType::Float:
    case ConstantType::Int:
    case ConstantType::Bool:
    case ConstantType::Sampler:
        return 1;
    case ConstantType::Vec2:
        return 2;
    case ConstantType::Vec3:
        return 3;
    case ConstantType::Vec4:
        return 4;
    case ConstantType::Mat3:
        return 9;
    case ConstantType::Mat4:
        return 16;
    case ConstantType::Other:
        return 0;
    }
    return 0;
}

// Tells Reflect to read the value back as integers. The cache holds raw 32-bit words, so reading a
// sampler as float would store the wrong bits.
bool IsIntegral(ConstantType type)
{
    return type == ConstantType::Int || type == ConstantType::Bool || type == ConstantType::Sampler;
}

// The version, the macros every program shares (the effects' compiler reads the same table to
// find its columns again) and the row-vector products.
const std::string& CommonPrelude()
{
    // Built on the first call and kept for the life of the process, as it is the same for each
    // program.
    static const std::string prelude = []
    {
        // GLSL wants the version before anything but comments and white space, so it must stay in
        // front of the macros.
        std::string text = "#version 330 core\n";
        for (const ShaderMacro& macro : kShaderMacros)
            text += std::string("#define ") + macro.name + " " + macro.value + "\n";
        return text + kCommonPrelude;
    }();
    return prelude;
}

// Zero on failure, with the compiler's or linker's text added to `log`.
GLuint Link(const std::string& vs, const std::string& fs, std::string* log)
{
    // Both stages are compiled before either result is checked, so one failed build logs the
    // errors of both.
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vs, log);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fs, log);
    if (vertex == 0 || fragment == 0)
    {
        // One of the two may be 0, which glDeleteShader ignores.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE)
        return program;
    if (log != nullptr)
        *log += "link: " + InfoLog(program, glGetProgramiv, glGetProgramInfoLog);
    glDeleteProgram(program);
    return 0;
}

} // namespace

// Gives null on failure, with the reason in the log, which is cleared first so that it holds this
// build's text alone. The fragment source is kept without its epilogue, since MakeAlphaTested
// later links the same body with the other one.
std::unique_ptr<GlProgram> GlProgram::Create(std::shared_ptr<ProgramContext> context,
                                             std::string_view vertexSource, std::string_view fragmentSource,
                                             std::string* log)
{
    if (log != nullptr)
        log->clear();
    const std::string& common = CommonPrelude();
    std::string vs = common + kVertexPrelude + std::string(vertexSource) + kVertexEpilogue;
    std::string fs = common + kFragmentPrelude + std::string(fragmentSource);
    GLuint program = Link(vs, fs + kFragmentEpilogue, log);
    if (program == 0)
        return nullptr;
    std::unique_ptr<GlProgram> made(new GlProgram(std::move(context), program, std::move(vs), std::move(fs)));
    made->Reflect();
    return made;
}

// Takes over the linked program as the plain variant. The object is not ready until Reflect has
// run, which Create does straight after.
GlProgram::GlProgram(std::shared_ptr<ProgramContext> context, GLuint program, std::string vertexSource,
                     std::string fragmentBody)
    : context_(std::move(context)), vertexSource_(std::move(vertexSource)),
      fragmentBody_(std::move(fragmentBody))
{
    variants_[kPlain].program = program;
}

GlProgram::~GlProgram()
{
    // The context must not keep pointing at a destroyed program.
    if (context_->set == this)
        context_->set = nullptr;
    // Once the context is gone its GL names are gone with it, so no GL call may be made.
    if (!context_->alive)
        return;
    for (const Variant& v : variants_)
    {
        if (v.program == 0)
            continue;
        // GL can hand a deleted name out again. If the record still held it, Bind would take a new
        // program with that name for the one in use and skip glUseProgram.
        if (context_->usedProgram == v.program)
        {
            glUseProgram(0);
            context_->usedProgram = 0;
        }
        glDeleteProgram(v.program);
    }
}

// Fills the constant list from the plain variant. A constant's id is its index in that list, so
// entries must not be reordered or removed afterwards.
void GlProgram::Reflect()
{
    const GLuint program = variants_[kPlain].program;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string text(name, static_cast<std::size_t>(length));
        // Leaves out the wrapper's own uniforms and members of structs, whose names contain a dot.
        if (text.rfind("glimra_", 0) == 0 || text.find('.') != std::string::npos)
            continue;
        // GL reports an array as name[0]; the suffix is cut so that callers find it by its plain
        // name.
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0)
            text.resize(text.size() - 3);
        Constant c;
        c.info = {text, TypeOf(type), static_cast<std::uint32_t>(std::max(size, 1))};
        c.glType = type;
        std::uint32_t words = WordsOf(c.info.type);
        // Values start at zero, which is also GL's default for a uniform without an initialiser.
        // For type Other the vector stays empty.
        c.value.assign(static_cast<std::size_t>(words) * c.info.count, 0);
        // Uniforms inside a uniform block are active but have no location, so there is nothing to
        // read.
        if (words != 0 && glGetUniformLocation(program, text.c_str()) >= 0)
        {
            // Start from the values the source gives (initialisers), element by element.
            for (std::uint32_t e = 0; e < c.info.count; ++e)
            {
                // glGetUniform returns a single element, so arrays are read one by one: a count of
                // 3 asks for name[0], name[1] and name[2].
                std::string element = c.info.count > 1 ? text + "[" + std::to_string(e) + "]" : text;
                GLint at = glGetUniformLocation(program, element.c_str());
                if (at < 0)
                    continue;
                void* out = c.value.data() + static_cast<std::size_t>(e) * words;
                if (IsIntegral(c.info.type))
                    glGetUniformiv(program, at, static_cast<GLint*>(out));
                else
                    glGetUniformfv(program, at, static_cast<GLfloat*>(out));
            }
            if (c.info.type == ConstantType::Mat3 || c.info.type == ConstantType::Mat4)
            {
                // GL hands matrices back column by column; the cache keeps them row-major as given.
                std::uint32_t n = c.info.type == ConstantType::Mat4 ? 4 : 3;
                for (std::uint32_t e = 0; e < c.info.count; ++e)
                {
                    std::uint32_t* m = c.value.data() + static_cast<std::size_t>(e) * words;
                    for (std::uint32_t r = 0; r < n; ++r)
                        for (std::uint32_t k = r + 1; k < n; ++k)
                            std::swap(m[r * n + k], m[k * n + r]);
                }
            }
        }
        constants_.push_back(std::move(c));
    }
    // Must follow the loop, because Locate looks up one location for each constant found.
    Locate(&variants_[kPlain]);
}

// Locations are looked up for each variant because the linker may number them differently. The
// list runs parallel to constants_. A uniform the variant lacks gets -1, as the alpha ones do in
// the plain variant.
void GlProgram::Locate(Variant* v)
{
    v->pixelShift = glGetUniformLocation(v->program, "glimra_pixelShift");
    v->pointSize = glGetUniformLocation(v->program, "glimra_pointSize");
    v->alphaFunc = glGetUniformLocation(v->program, "glimra_alphaFunc");
    v->alphaRef = glGetUniformLocation(v->program, "glimra_alphaRef");
    v->pointSprite = glGetUniformLocation(v->program, "glimra_pointSprite");
    v->registers[0] = glGetUniformLocation(v->program, "glimra_vs_c");
    v->registers[1] = glGetUniformLocation(v->program, "glimra_ps_c");
    v->locations.clear();
    for (const Constant& c : constants_)
        v->locations.push_back(glGetUniformLocation(v->program, c.info.name.c_str()));
}

// Links the second variant on first need and returns at once when it exists. On failure the
// program stays 0 and Use draws with the plain variant.
bool GlProgram::MakeAlphaTested()
{
    Variant& v = variants_[kAlphaTested];
    if (v.program != 0)
        return true;
    // The same sources compiled a moment ago, so this fails only where GL itself does.
    v.program = Link(vertexSource_, fragmentBody_ + kAlphaTestedEpilogue, nullptr);
    if (v.program == 0)
        return false;
    Locate(&v);
    // A fresh program holds only the source's initial values, so Use must send it the whole cache.
    v.stale = true;
    return true;
}

std::uint32_t GlProgram::GetConstantCount() const
{
    return static_cast<std::uint32_t>(constants_.size());
}

// Null for an id out of range. The pointer stays good for the life of the program, since the list
// grows only during Create.
const ConstantInfo* GlProgram::GetConstantInfo(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= constants_.size())
        return nullptr;
    return &constants_[static_cast<std::size_t>(id)].info;
}

// The result is an id for SetValue and GetConstantInfo; both refuse the -1 given for an unknown
// name.
int GlProgram::FindConstant(std::string_view name) const
{
    for (std::size_t i = 0; i < constants_.size(); ++i)
        if (constants_[i].info.name == name)
            return static_cast<int>(i);
    return -1;
}

// glUniform calls act on the program in use, so this must run before an upload. It binds the
// active variant, and the shared record saves the call when that is already in use.
void GlProgram::Bind()
{
    const GLuint program = variants_[active_].program;
    if (context_->usedProgram != program)
    {
        glUseProgram(program);
        context_->usedProgram = program;
    }
}

// Sends the whole constant from the cache, all array elements at once, and expects the variant to
// be bound already.
void GlProgram::Upload(const Variant& v, std::size_t constant)
{
    const Constant& c = constants_[constant];
    const GLint location = v.locations[constant];
    if (location < 0)
        return;
    auto n = static_cast<GLsizei>(c.info.count);
    const auto* f = reinterpret_cast<const GLfloat*>(c.value.data());
    const auto* i = reinterpret_cast<const GLint*>(c.value.data());
    switch (c.info.type)
    {
    case ConstantType::Float:
        glUniform1fv(location, n, f);
        break;
    case ConstantType::Vec2:
        glUniform2fv(location, n, f);
        break;
    case ConstantType::Vec3:
        glUniform3fv(location, n, f);
        break;
    case ConstantType::Vec4:
        glUniform4fv(location, n, f);
        break;
    case ConstantType::Int:
    case ConstantType::Bool:
    case ConstantType::Sampler:
        glUniform1iv(location, n, i);
        break;
    case ConstantType::Mat3:
        glUniformMatrix3fv(location, n, GL_FALSE, f);
        break;
    case ConstantType::Mat4:
        glUniformMatrix4fv(location, n, GL_FALSE, f);
        break;
    case ConstantType::Other:
        break;
    }
}

// The range is found by its first element's name. If the linker shortened the array to the
// registers in use, an element past its end has no location and is skipped, and GL ignores the
// values that run past the end.
void GlProgram::UploadRegisters(const Variant& v, ProgramStage stage, std::uint32_t first,
                                std::uint32_t count)
{
    const int file = stage == ProgramStage::Vertex ? 0 : 1;
    if (v.registers[file] < 0 || count == 0)
        return;
    std::string element =
        (stage == ProgramStage::Vertex ? "glimra_vs_c[" : "glimra_ps_c[") + std::to_string(first) + "]";
    GLint at = glGetUniformLocation(v.program, element.c_str());
    if (at >= 0)
        glUniform4fv(at, static_cast<GLsizei>(count), registerValues_[file].data() + std::size_t{first} * 4);
}

// A variant not yet linked needs no mark, because MakeAlphaTested makes it start stale.
void GlProgram::ValuesChanged()
{
    for (int i = 0; i < 2; ++i)
        if (i != active_ && variants_[i].program != 0)
            variants_[i].stale = true;
}

Result GlProgram::SetValue(int id, const void* data, std::uint32_t bytes)
{
    if (id < 0 || static_cast<std::size_t>(id) >= constants_.size() || data == nullptr || bytes == 0 ||
        !context_->alive)
        return kInvalidCall;
    Constant& c = constants_[static_cast<std::size_t>(id)];
    if (c.value.empty())
        return kInvalidCall;
    // Bytes beyond the constant are ignored and fewer change only its front: a Vec4 array of 2
    // holds 32 bytes, so 48 given copy 32.
    std::size_t size = std::min<std::size_t>(bytes, c.value.size() * sizeof(std::uint32_t));
    // The program in use already holds what the cache holds; any upload makes llvmpipe copy
    // every constant of the stage into its scene again.
    if (std::memcmp(c.value.data(), data, size) == 0)
        return kOk;
    std::memcpy(c.value.data(), data, size);
    Bind();
    Upload(variants_[active_], static_cast<std::size_t>(id));
    ValuesChanged();
    return kOk;
}

Result GlProgram::SetRegisters(ProgramStage stage, std::uint32_t first, const float* values,
                               std::uint32_t count)
{
    std::uint32_t limit = stage == ProgramStage::Vertex ? kVertexRegisters : kFragmentRegisters;
    const int file = stage == ProgramStage::Vertex ? 0 : 1;
    if (values == nullptr || first >= limit || !context_->alive)
        return kInvalidCall;
    // Cuts the range at the end of the file: 10 vertex registers from 250 become 6, for 250 to
    // 255. Since first is below the limit, the subtraction cannot wrap.
    count = std::min(count, limit - first);
    if (variants_[kPlain].registers[file] < 0 || count == 0)
        return kOk; // the shaders do not read the register file
    std::vector<float>& kept = registerValues_[file];
    // Grows to the full file, filled with zeros, on the first call and changes nothing later.
    kept.resize(std::size_t{limit} * 4);
    std::copy(values, values + std::size_t{count} * 4, kept.begin() + std::size_t{first} * 4);
    // The highest register written so far plus one: 3 registers from 4 give 7, and a stale variant
    // is later sent 0 to 6. Gaps hold zero, as they do in GL.
    registerCount_[file] = std::max(registerCount_[file], first + count);
    Bind();
    UploadRegisters(variants_[active_], stage, first, count);
    ValuesChanged();
    return kOk;
}

// Called before a draw to make the right variant current and bring it up to date.
void GlProgram::Use(const DrawUniforms& u)
{
    int wanted = u.alphaFunc != kCmpAlways && MakeAlphaTested() ? kAlphaTested : kPlain;
    // Must be set before Bind, which reads it, and the uniform calls below need that variant
    // bound.
    active_ = wanted;
    Variant& v = variants_[wanted];
    Bind();
    if (v.stale)
    {
        v.stale = false;
        for (std::size_t i = 0; i < constants_.size(); ++i)
            Upload(v, i);
        // A file that was never written has count 0, so its empty cache is not touched.
        UploadRegisters(v, ProgramStage::Vertex, 0, registerCount_[0]);
        UploadRegisters(v, ProgramStage::Fragment, 0, registerCount_[1]);
    }
    // On a variant's first use the last values are not what GL holds, so all five are sent; later
    // only changed ones go out. GL ignores a uniform call with location -1, so those the variant
    // lacks need no check.
    bool all = !v.sentOnce;
    v.sentOnce = true;
    if (all || u.pixelShift[0] != v.last.pixelShift[0] || u.pixelShift[1] != v.last.pixelShift[1])
        glUniform2f(v.pixelShift, u.pixelShift[0], u.pixelShift[1]);
    if (all || u.pointSize != v.last.pointSize)
        glUniform1f(v.pointSize, u.pointSize);
    if (all || u.alphaFunc != v.last.alphaFunc)
        glUniform1i(v.alphaFunc, static_cast<GLint>(u.alphaFunc));
    if (all || u.alphaRef != v.last.alphaRef)
        glUniform1f(v.alphaRef, u.alphaRef);
    if (all || u.pointSprite != v.last.pointSprite)
        glUniform1i(v.pointSprite, u.pointSprite ? 1 : 0);
    // Kept for each variant, since every GL program has its own copy of the uniforms.
    v.last = u;
}

} // namespace plat::gl
