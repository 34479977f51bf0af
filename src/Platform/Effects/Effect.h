#pragma once
// One effect: parameters, code blocks and techniques read from an effect file, drawn through the
// graphics device. On a device with a program interface (GL) every pass's GLSL is compiled when
// the effect is made, so a GLSL error fails the creation with places in the effect file; on the
// headless device the same file is read and checked, and passes are recorded instead of
// compiled.
//
// Drawing: SetTechnique, Begin (snapshots the states the technique's passes set), then per pass
// BeginPass (sets the pass's states, textures, program and constants), CommitChanges after
// changing parameters inside a pass, EndPass; End puts the snapshot back (the textures of the
// stages it binds among it) and gives back the program that was set before.
#include "Platform/Effects/EffectDescription.h"
#include "Platform/Effects/EffectInclude.h"
#include "Platform/Effects/EffectPool.h"
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Graphics/ShaderProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat
{

// Begin flags.
inline constexpr std::uint32_t kEffectDoNotSaveState = 0x1;

// What a texture function fills on a device without programs: opaque mid grey.
inline constexpr Color kTextureFunctionFill = 0xFF808080u;

// What a pass did on a device without programs.
struct EffectPassRecord
{
    std::string technique;
    std::string pass;
    std::uint32_t commits = 0; // CommitChanges inside the pass
};

struct EffectOptions
{
    EffectInclude* include = nullptr; // null: #include fails
    EffectPool* pool = nullptr;       // null: shared parameters are the effect's own
};

class Effect
{
public:
    // Builds the effect from its text; nothing outside the new effect changes until it is
    // made (a failed build leaves pool and device as they were). `errors` (may be null) gets one
    // line per fault.
    static Result Create(GraphicsDevice* device, std::string_view text, const EffectOptions& options,
                         std::unique_ptr<Effect>* effect, std::string* errors);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    const EffectDescription& GetDescription() const { return description_; }
    GraphicsDevice* GetDevice() const { return device_; }
    // True on a device without programs: passes are recorded.
    bool IsRecording() const { return programs_ == nullptr; }

    // ---- parameters (indices into the description's parameters; -1 for none) ----
    std::uint32_t GetParameterCount() const { return static_cast<std::uint32_t>(params_.size()); }
    int GetParameterByName(std::string_view name) const;
    const ParameterDescription* GetParameterDesc(int parameter) const;
    // Bytes of a bool, int or float parameter, packed 32-bit words; fewer bytes set the first
    // ones and clear the rest of the last word touched, more are cut. kInvalidCall for other
    // types and unknown parameters.
    Result SetValue(int parameter, const void* data, std::uint32_t bytes);
    Result GetValue(int parameter, void* data, std::uint32_t bytes) const;
    Result SetValue(std::string_view name, const void* data, std::uint32_t bytes)
    {
        return SetValue(GetParameterByName(name), data, bytes);
    }
    Result SetFloat(int parameter, float value) { return SetValue(parameter, &value, sizeof value); }
    Result SetInt(int parameter, std::int32_t value) { return SetValue(parameter, &value, sizeof value); }
    Result SetBool(int parameter, bool value)
    {
        std::int32_t v = value ? 1 : 0;
        return SetValue(parameter, &v, sizeof v);
    }
    Result SetMatrix(int parameter, const Matrix& matrix)
    {
        return SetValue(parameter, &matrix, sizeof matrix);
    }
    // Texture parameters; the effect (or the pool, for shared ones) holds a reference.
    Result SetTexture(int parameter, BaseTexture* texture);
    BaseTexture* GetTexture(int parameter) const;
    // String parameters.
    const std::string* GetString(int parameter) const;

    // ---- techniques (indices into the description's techniques) ----
    std::uint32_t GetTechniqueCount() const
    {
        return static_cast<std::uint32_t>(description_.techniques.size());
    }
    int GetTechniqueByName(std::string_view name) const;
    Result SetTechnique(int technique);
    int GetCurrentTechnique() const { return technique_; }
    // kOk when the device can draw every pass: its shader profiles are within the device's caps
    // (vertex profiles also when software vertex processing is on).
    Result ValidateTechnique(int technique) const;
    // The pass's profiles as caps versions; 0 without a program.
    std::uint32_t GetPassPixelShaderVersion(int technique, std::uint32_t pass) const;
    std::uint32_t GetPassVertexShaderVersion(int technique, std::uint32_t pass) const;

    // ---- drawing ----
    Result Begin(std::uint32_t* passes, std::uint32_t flags);
    Result BeginPass(std::uint32_t pass);
    Result CommitChanges();
    Result EndPass();
    Result End();

    // ---- texture functions ----
    // Fills every level, face and slice of a texture (in a pool that can be locked, in a colour
    // format the device can render to) from the effect's GLSL function
    // `vec4 function(vec3 position, vec3 texelSize)`, drawn on the device once per texel. On a
    // device without programs every texel gets kTextureFunctionFill instead. Call it outside
    // Begin/End; it puts back the render target, depth surface, viewport, program, FVF and the
    // render states it uses, but leaves no vertex declaration set.
    Result FillTexture(std::string_view function, BaseTexture* texture, std::string* errors);

    Result OnLostDevice();
    Result OnResetDevice();

    const std::vector<EffectPassRecord>& GetRecord() const { return record_; }
    void ClearRecord() { record_.clear(); }

private:
    struct Param;
    struct Pass;
    struct Snapshot;

    Effect() = default;
    Result Build(GraphicsDevice* device, std::string_view text, const EffectOptions& options,
                 std::string* errors);
    bool CompilePass(std::uint32_t technique, std::uint32_t pass, std::string* errors);
    // The parameters' uniform declarations and the helper code every program starts with.
    std::string Prelude(std::string* helpers) const;
    void FindConstants(Pass& built) const;
    std::uint8_t* Bytes(int parameter);
    const std::uint8_t* Bytes(int parameter) const;
    std::uint32_t Size(int parameter) const;
    BaseTexture* TextureOf(const std::string& textureParameter) const;
    void UploadConstants(Pass& pass);
    void ApplySamplers(const Pass& pass);

    EffectDescription description_;
    GraphicsDevice* device_ = nullptr;
    ProgramDevice* programs_ = nullptr;
    EffectPool* pool_ = nullptr;
    std::vector<std::unique_ptr<Param>> params_;
    std::vector<std::vector<std::unique_ptr<Pass>>> passes_; // per technique
    int technique_ = -1;
    bool begun_ = false;
    int activePass_ = -1;
    std::unique_ptr<Snapshot> snapshot_;
    std::vector<EffectPassRecord> record_;
};

} // namespace plat
