#include "Platform/Graphics/GlProgram.h"

#include <algorithm>
#include <cstring>

namespace plat::gl
{

namespace
{

constexpr std::uint32_t kVertexRegisters = 256;
constexpr std::uint32_t kFragmentRegisters = 32;

// Shared by both stages: attribute locations and the row-vector products.
constexpr const char* kCommonPrelude = R"(#version 330 core
#define GLIMRA_POSITION 0
#define GLIMRA_BLENDWEIGHT 1
#define GLIMRA_BLENDINDICES 2
#define GLIMRA_NORMAL 3
#define GLIMRA_PSIZE 4
#define GLIMRA_COLOR0 5
#define GLIMRA_COLOR1 6
#define GLIMRA_TEXCOORD0 7
#define GLIMRA_TEXCOORD1 8
#define GLIMRA_TEXCOORD2 9
#define GLIMRA_TEXCOORD3 10
#define GLIMRA_TEXCOORD4 11
#define GLIMRA_TEXCOORD5 12
#define GLIMRA_TEXCOORD6 13
#define GLIMRA_TANGENT 14
#define GLIMRA_BINORMAL 15
vec4 mul(vec4 v, mat4 m) { return m * v; }
vec3 mul(vec3 v, mat3 m) { return m * v; }
vec4 mul(mat4 m, vec4 v) { return v * m; }
vec3 mul(mat3 m, vec3 v) { return v * m; }
mat4 mul(mat4 a, mat4 b) { return b * a; }
mat3 mul(mat3 a, mat3 b) { return b * a; }
)";

constexpr const char* kVertexPrelude = R"(uniform vec4 glimra_vs_c[256];
uniform vec2 glimra_pixelShift;
uniform float glimra_pointSize;
#define main glimra_user_main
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

constexpr const char* kFragmentPrelude = R"(layout(location = 0) out vec4 glimra_Color;
uniform vec4 glimra_ps_c[32];
uniform bool glimra_pointSprite;
vec2 glimra_SpriteCoord(vec2 uv) { return glimra_pointSprite ? gl_PointCoord : uv; }
#define main glimra_user_main
#line 1
)";

constexpr const char* kFragmentEpilogue = R"(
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
    {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, text.data());
        text.resize(std::strlen(text.c_str()));
        *log += (stage == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text;
    }
    glDeleteShader(shader);
    return 0;
}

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

bool IsIntegral(ConstantType type)
{
    return type == ConstantType::Int || type == ConstantType::Bool || type == ConstantType::Sampler;
}

} // namespace

std::unique_ptr<GlProgram> GlProgram::Create(std::shared_ptr<ProgramContext> context,
                                             std::string_view vertexSource, std::string_view fragmentSource,
                                             std::string* log)
{
    if (log != nullptr)
        log->clear();
    std::string vs =
        std::string(kCommonPrelude) + kVertexPrelude + std::string(vertexSource) + kVertexEpilogue;
    std::string fs =
        std::string(kCommonPrelude) + kFragmentPrelude + std::string(fragmentSource) + kFragmentEpilogue;
    GLuint vertex = CompileShader(GL_VERTEX_SHADER, vs, log);
    GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fs, log);
    if (vertex == 0 || fragment == 0)
    {
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        return nullptr;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        if (log != nullptr)
        {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string text(static_cast<std::size_t>(std::max(length, 1)), '\0');
            glGetProgramInfoLog(program, length, nullptr, text.data());
            text.resize(std::strlen(text.c_str()));
            *log += "link: " + text;
        }
        glDeleteProgram(program);
        return nullptr;
    }
    std::unique_ptr<GlProgram> made(new GlProgram(std::move(context), program));
    made->Reflect();
    return made;
}

GlProgram::GlProgram(std::shared_ptr<ProgramContext> context, GLuint program)
    : context_(std::move(context)), program_(program)
{
}

GlProgram::~GlProgram()
{
    if (context_->set == this)
        context_->set = nullptr;
    if (!context_->alive)
        return;
    if (context_->usedProgram == program_)
    {
        glUseProgram(0);
        context_->usedProgram = 0;
    }
    glDeleteProgram(program_);
}

void GlProgram::Reflect()
{
    pixelShift_ = glGetUniformLocation(program_, "glimra_pixelShift");
    pointSize_ = glGetUniformLocation(program_, "glimra_pointSize");
    alphaFunc_ = glGetUniformLocation(program_, "glimra_alphaFunc");
    alphaRef_ = glGetUniformLocation(program_, "glimra_alphaRef");
    pointSprite_ = glGetUniformLocation(program_, "glimra_pointSprite");
    vsRegisters_ = glGetUniformLocation(program_, "glimra_vs_c");
    psRegisters_ = glGetUniformLocation(program_, "glimra_ps_c");

    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    char name[256];
    for (GLint i = 0; i < count; ++i)
    {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        std::string text(name, static_cast<std::size_t>(length));
        if (text.rfind("glimra_", 0) == 0 || text.find('.') != std::string::npos)
            continue;
        if (text.size() > 3 && text.compare(text.size() - 3, 3, "[0]") == 0)
            text.resize(text.size() - 3);
        Constant c;
        c.info = {text, TypeOf(type), static_cast<std::uint32_t>(std::max(size, 1))};
        c.location = glGetUniformLocation(program_, text.c_str());
        c.glType = type;
        std::uint32_t words = WordsOf(c.info.type);
        c.value.assign(static_cast<std::size_t>(words) * c.info.count, 0);
        if (words != 0 && c.location >= 0)
        {
            // Start from the values the source gives (initialisers), element by element.
            for (std::uint32_t e = 0; e < c.info.count; ++e)
            {
                std::string element = c.info.count > 1 ? text + "[" + std::to_string(e) + "]" : text;
                GLint at = glGetUniformLocation(program_, element.c_str());
                if (at < 0)
                    continue;
                void* out = c.value.data() + static_cast<std::size_t>(e) * words;
                if (IsIntegral(c.info.type))
                    glGetUniformiv(program_, at, static_cast<GLint*>(out));
                else
                    glGetUniformfv(program_, at, static_cast<GLfloat*>(out));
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
}

std::uint32_t GlProgram::GetConstantCount() const
{
    return static_cast<std::uint32_t>(constants_.size());
}

const ConstantInfo* GlProgram::GetConstantInfo(int id) const
{
    if (id < 0 || static_cast<std::size_t>(id) >= constants_.size())
        return nullptr;
    return &constants_[static_cast<std::size_t>(id)].info;
}

int GlProgram::FindConstant(std::string_view name) const
{
    for (std::size_t i = 0; i < constants_.size(); ++i)
        if (constants_[i].info.name == name)
            return static_cast<int>(i);
    return -1;
}

void GlProgram::Bind()
{
    if (context_->usedProgram != program_)
    {
        glUseProgram(program_);
        context_->usedProgram = program_;
    }
}

void GlProgram::Upload(const Constant& c)
{
    if (c.location < 0)
        return;
    auto n = static_cast<GLsizei>(c.info.count);
    const auto* f = reinterpret_cast<const GLfloat*>(c.value.data());
    const auto* i = reinterpret_cast<const GLint*>(c.value.data());
    switch (c.info.type)
    {
    case ConstantType::Float:
        glUniform1fv(c.location, n, f);
        break;
    case ConstantType::Vec2:
        glUniform2fv(c.location, n, f);
        break;
    case ConstantType::Vec3:
        glUniform3fv(c.location, n, f);
        break;
    case ConstantType::Vec4:
        glUniform4fv(c.location, n, f);
        break;
    case ConstantType::Int:
    case ConstantType::Bool:
    case ConstantType::Sampler:
        glUniform1iv(c.location, n, i);
        break;
    case ConstantType::Mat3:
        glUniformMatrix3fv(c.location, n, GL_FALSE, f);
        break;
    case ConstantType::Mat4:
        glUniformMatrix4fv(c.location, n, GL_FALSE, f);
        break;
    case ConstantType::Other:
        break;
    }
}

Result GlProgram::SetValue(int id, const void* data, std::uint32_t bytes)
{
    if (id < 0 || static_cast<std::size_t>(id) >= constants_.size() || data == nullptr || bytes == 0 ||
        !context_->alive)
        return kInvalidCall;
    Constant& c = constants_[static_cast<std::size_t>(id)];
    if (c.value.empty())
        return kInvalidCall;
    std::size_t size = std::min<std::size_t>(bytes, c.value.size() * sizeof(std::uint32_t));
    std::memcpy(c.value.data(), data, size);
    Bind();
    Upload(c);
    return kOk;
}

Result GlProgram::SetRegisters(ProgramStage stage, std::uint32_t first, const float* values,
                               std::uint32_t count)
{
    std::uint32_t limit = stage == ProgramStage::Vertex ? kVertexRegisters : kFragmentRegisters;
    GLint base = stage == ProgramStage::Vertex ? vsRegisters_ : psRegisters_;
    if (values == nullptr || first >= limit || !context_->alive)
        return kInvalidCall;
    count = std::min(count, limit - first);
    if (base < 0 || count == 0)
        return kOk; // the shaders do not read the register file
    std::string element =
        (stage == ProgramStage::Vertex ? "glimra_vs_c[" : "glimra_ps_c[") + std::to_string(first) + "]";
    GLint at = glGetUniformLocation(program_, element.c_str());
    if (at < 0)
        return kOk;
    Bind();
    glUniform4fv(at, static_cast<GLsizei>(count), values);
    return kOk;
}

void GlProgram::Use(const DrawUniforms& u)
{
    Bind();
    bool all = !sentOnce_;
    sentOnce_ = true;
    if (all || u.pixelShift[0] != last_.pixelShift[0] || u.pixelShift[1] != last_.pixelShift[1])
        glUniform2f(pixelShift_, u.pixelShift[0], u.pixelShift[1]);
    if (all || u.pointSize != last_.pointSize)
        glUniform1f(pointSize_, u.pointSize);
    if (all || u.alphaFunc != last_.alphaFunc)
        glUniform1i(alphaFunc_, static_cast<GLint>(u.alphaFunc));
    if (all || u.alphaRef != last_.alphaRef)
        glUniform1f(alphaRef_, u.alphaRef);
    if (all || u.pointSprite != last_.pointSprite)
        glUniform1i(pointSprite_, u.pointSprite ? 1 : 0);
    last_ = u;
}

} // namespace plat::gl
