#pragma once
// Platform-internal: programs of the GL back end. The device compiles every program, its own
// fixed-function ones included, through GlProgram, which wraps the sources in the prelude that
// keeps the device's conventions (see ShaderProgram.h).
#include "Platform/Graphics/GlHeaders.h"
#include "Platform/Graphics/ShaderProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat::gl
{

// What programs share with the device that made them.
struct ProgramContext
{
    bool alive = true;            // false once the GL context is gone
    GLuint usedProgram = 0;       // the GL program in use (glUseProgram)
    ShaderProgram* set = nullptr; // the program the device draws with (null: fixed function)
};

// The per-draw values the device gives every program.
struct DrawUniforms
{
    float pixelShift[2] = {0.0f, 0.0f}; // clip-space offset of half a pixel, times w
    float pointSize = 1.0f;
    std::uint32_t alphaFunc = 8; // comparison; 8 (always) while the alpha test is off
    float alphaRef = 0.0f;       // 0 to 255
    bool pointSprite = false;
};

class GlProgram final : public ShaderProgram
{
public:
    // Null on failure, with the compiler's or linker's text in `log`.
    static std::unique_ptr<GlProgram> Create(std::shared_ptr<ProgramContext> context,
                                             std::string_view vertexSource, std::string_view fragmentSource,
                                             std::string* log);
    ~GlProgram() override;

    std::uint32_t GetConstantCount() const override;
    const ConstantInfo* GetConstantInfo(int id) const override;
    int FindConstant(std::string_view name) const override;
    Result SetValue(int id, const void* data, std::uint32_t bytes) override;
    using ShaderProgram::SetValue;
    Result SetRegisters(ProgramStage stage, std::uint32_t first, const float* values,
                        std::uint32_t count) override;

    // Makes the program the one in use and gives it the per-draw values.
    void Use(const DrawUniforms& uniforms);
    GLuint Id() const { return program_; }

private:
    struct Constant
    {
        ConstantInfo info;
        GLint location = -1;
        GLenum glType = 0;
        std::vector<std::uint32_t> value; // 32-bit words: floats or ints, row-major matrices
    };

    GlProgram(std::shared_ptr<ProgramContext> context, GLuint program);
    void Reflect();
    void Bind();
    void Upload(const Constant& constant);

    std::shared_ptr<ProgramContext> context_;
    GLuint program_ = 0;
    std::vector<Constant> constants_;
    GLint pixelShift_ = -1, pointSize_ = -1, alphaFunc_ = -1, alphaRef_ = -1, pointSprite_ = -1;
    GLint vsRegisters_ = -1, psRegisters_ = -1;
    DrawUniforms last_;
    bool sentOnce_ = false;
};

} // namespace plat::gl
