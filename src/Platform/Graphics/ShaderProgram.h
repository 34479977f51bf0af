#pragma once
// Programs: a vertex and a fragment shader in GLSL, linked into one program that draws in place of
// the fixed-function pipeline while it is set on the device. The effect framework compiles its
// passes through this; the back end's own fixed-function drawing uses it too.
//
// What the back end adds around the sources (they carry no #version line):
// - Vertex inputs sit at fixed locations named after their vertex-element usage:
//   `layout(location = GLIMRA_POSITION) in vec4 pos;` with GLIMRA_POSITION, GLIMRA_BLENDWEIGHT,
//   GLIMRA_BLENDINDICES, GLIMRA_NORMAL, GLIMRA_PSIZE, GLIMRA_COLOR0, GLIMRA_COLOR1,
//   GLIMRA_TEXCOORD0 to GLIMRA_TEXCOORD6, GLIMRA_TANGENT, GLIMRA_BINORMAL. Colours arrive as
//   0..1 red, green, blue, alpha whatever their byte order in the vertex.
// - Matrices are uploaded as they are (row-major, for row vectors), so GLSL sees each one
//   transposed; `mul(v, M)` (row vector times matrix) and `mul(A, B)` are defined to mean what
//   they mean for row-major matrices.
// - The vertex shader writes gl_Position in the device's clip space (depth 0 to w, y up); the
//   back end moves it onto the device's pixel grid. gl_PointSize starts at the device's point size.
// - The fragment shader writes `glimra_Color`; the device's alpha test runs on it afterwards.
//   `glimra_SpriteCoord(uv)` gives the point-sprite coordinate (0, 0 at the sprite's top left)
//   while point sprites are drawn, else `uv`.
// - Register files: `glimra_vs_c[256]` (vertex) and `glimra_ps_c[32]` (fragment), vec4 each, for
//   shaders that address constants by register.
#include "Platform/Graphics/GraphicsDevice.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat
{

enum class ConstantType
{
    Float,
    Vec2,
    Vec3,
    Vec4,
    Int,
    Bool,
    Mat3,
    Mat4,
    Sampler, // its value is the sampler stage (0 to 15) the texture is bound to
    Other,
};

struct ConstantInfo
{
    std::string name; // arrays without "[0]"
    ConstantType type = ConstantType::Other;
    std::uint32_t count = 1; // array length
};

enum class ProgramStage
{
    Vertex,
    Fragment,
};

class ShaderProgram
{
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;
    virtual ~ShaderProgram() = default;

    // The program's active constants; an id is an index into them, -1 for a name it lacks.
    virtual std::uint32_t GetConstantCount() const = 0;
    virtual const ConstantInfo* GetConstantInfo(int id) const = 0;
    virtual int FindConstant(std::string_view name) const = 0;
    // Sets a constant from packed values: floats for float types (matrices row-major, 16 or 9
    // floats each), 32-bit ints for Int, Bool and Sampler. Fewer bytes than the constant holds
    // set its first elements; more are cut. kInvalidCall for an unknown id or no bytes.
    virtual Result SetValue(int id, const void* data, std::uint32_t bytes) = 0;
    Result SetValue(std::string_view name, const void* data, std::uint32_t bytes)
    {
        return SetValue(FindConstant(name), data, bytes);
    }
    // Writes `count` vec4 registers from `first` (cut at the end of the file).
    virtual Result SetRegisters(ProgramStage stage, std::uint32_t first, const float* values,
                                std::uint32_t count) = 0;
};

// The words a device's program text defines as macros around the effect's code, with what they
// stand for: the attribute locations, and `main`, which the device wraps in a main of its own.
// The compiler counts its columns in the expanded text.
struct ShaderMacro
{
    const char* name;
    const char* value;
};
inline constexpr ShaderMacro kShaderMacros[] = {
    {"GLIMRA_POSITION", "0"},   {"GLIMRA_BLENDWEIGHT", "1"},  {"GLIMRA_BLENDINDICES", "2"},
    {"GLIMRA_NORMAL", "3"},     {"GLIMRA_PSIZE", "4"},        {"GLIMRA_COLOR0", "5"},
    {"GLIMRA_COLOR1", "6"},     {"GLIMRA_TEXCOORD0", "7"},    {"GLIMRA_TEXCOORD1", "8"},
    {"GLIMRA_TEXCOORD2", "9"},  {"GLIMRA_TEXCOORD3", "10"},   {"GLIMRA_TEXCOORD4", "11"},
    {"GLIMRA_TEXCOORD5", "12"}, {"GLIMRA_TEXCOORD6", "13"},   {"GLIMRA_TANGENT", "14"},
    {"GLIMRA_BINORMAL", "15"},  {"main", "glimra_user_main"},
};

class ProgramDevice
{
public:
    // Compiles and links; on failure `log` (may be null) receives the compiler's text.
    virtual Result CreateProgram(std::string_view vertexSource, std::string_view fragmentSource,
                                 std::unique_ptr<ShaderProgram>* program, std::string* log) = 0;
    // Draws go through the program until another is set; null returns to fixed function. A
    // program must go before its device; deleting the set program sets null.
    virtual Result SetProgram(ShaderProgram* program) = 0;
    virtual ShaderProgram* GetProgram() const = 0;

protected:
    ~ProgramDevice() = default;
};

// The device's program interface; null for back ends without one.
inline ProgramDevice* GetProgramDevice(GraphicsDevice* device)
{
    return dynamic_cast<ProgramDevice*>(device);
}

} // namespace plat
