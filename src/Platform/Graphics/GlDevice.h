#pragma once
// Platform-internal: the GL device (made by GlGraphicsSystem, see GlSystem.h). Its calls live in
// three files: GlDevice.cpp (its life, scenes, clears and draws), GlDeviceResources.cpp (resources
// and the copies between them) and GlDeviceState.cpp (states and how they reach GL).
#include "Platform/Graphics/DeviceBase.h"
#include "Platform/Graphics/GlResources.h"
#include "Platform/Graphics/ShaderProgram.h"

#include <memory>
#include <string>

namespace plat
{

class GlDevice final : public DeviceBase, public ProgramDevice
{
public:
    // Takes over the GL context; null with `error` set when the context lacks what the device needs.
    static GlDevice* Create(std::shared_ptr<gl::DeviceState> state, std::string* error);

    std::uint32_t Release() override;
    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters* params) override;

    Result Present() override;
    Result Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
    Result ColorFill(Surface* surface, const Rect* rect, Color color) override;

    // Resources, draws and copies (DeviceBase has the calls that only set or read state).
#include "Platform/Graphics/DeviceCalls.inc"

    Result CreateProgram(std::string_view vertexSource, std::string_view fragmentSource,
                         std::unique_ptr<ShaderProgram>* program, std::string* log) override;
    Result SetProgram(ShaderProgram* program) override;
    ShaderProgram* GetProgram() const override;

protected:
    void Changed(Change change, std::uint32_t index) override;

private:
    explicit GlDevice(std::shared_ptr<gl::DeviceState> state);
    ~GlDevice() override;

    void BuildSwapChain();
    void ApplyFramebuffer();
    void ApplyStates();
    void ApplySamplers();
    void ApplyViewport();
    void ApplyScissor();
    // Binds everything a draw needs; false when nothing can be drawn.
    bool PrepareDraw(PrimitiveType type, GLuint upBuffer, std::uint32_t upStride);
    // Puts back the colour, depth and stencil write masks of the render states after a clear or a
    // copy that needed them open.
    void RestoreWriteMasks();
    // The vertex array's index buffer, unless it is bound already.
    void BindIndices(GLuint buffer);
    void ReadColor(gl::GlSurface& surface, void* out, GLenum format, GLenum type);

    std::shared_ptr<gl::DeviceState> state_;
};

} // namespace plat
