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

private:
    struct Constant
    {
        ConstantInfo info;
        GLenum glType = 0;
        std::vector<std::uint32_t> value; // 32-bit words: floats or ints, row-major matrices
    };

    // One linked GL program. A fragment shader that may discard keeps the rasteriser from testing
    // depth before it shades (llvmpipe shades every hidden fragment then), so the alpha test is
    // linked into a second program, made when a draw first needs it; the other draws run without.
    struct Variant
    {
        GLuint program = 0;
        std::vector<GLint> locations; // one per constant
        GLint pixelShift = -1, pointSize = -1, alphaFunc = -1, alphaRef = -1, pointSprite = -1;
        GLint registers[2] = {-1, -1}; // vertex, fragment register files
        DrawUniforms last;
        bool sentOnce = false;
        bool stale = false; // values were set while the other variant was in use
    };
    enum
    {
        kPlain,
        kAlphaTested,
    };

    GlProgram(std::shared_ptr<ProgramContext> context, GLuint program, std::string vertexSource,
              std::string fragmentSource);
    void Reflect();
    void Locate(Variant* variant);
    bool MakeAlphaTested();
    void Bind();
    void Upload(const Variant& variant, std::size_t constant);
    void UploadRegisters(const Variant& variant, ProgramStage stage, std::uint32_t first,
                         std::uint32_t count);
    void ValuesChanged();

    std::shared_ptr<ProgramContext> context_;
    Variant variants_[2];
    int active_ = kPlain;
    std::vector<Constant> constants_;
    // The register files as set, kept for a variant that was not in use; `registerCount_` covers
    // every register set so far.
    std::vector<float> registerValues_[2];
    std::uint32_t registerCount_[2] = {0, 0};
    std::string vertexSource_, fragmentBody_; // wrapped, the fragment shader without its main()
};

} // namespace plat::gl
