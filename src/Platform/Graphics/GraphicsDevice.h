#pragma once
// The one rendering device: what the renderer asks of the graphics hardware, in its terms.
//
// Conventions every back end keeps: row-major matrices taken as they are, row vectors,
// left-handed view space with depth 0 to 1, top-left origin of render targets and viewports,
// colours packed 0xAARRGGBB, 32-bit pixels stored blue, green, red, alpha.
//
// Object rules: create and get calls hand out one user reference (see GraphicsObject). Objects
// in Pool::Default must all be released before Reset; the others survive it. Reset puts every
// state, transform and binding back to its default. Drawing happens between BeginScene and
// EndScene; Present outside them.
#include "Platform/Graphics/GraphicsResources.h"
#include "Platform/Graphics/RenderStates.h"
#include "Platform/Math/Matrix.h"

#include <cstdint>

namespace plat
{

class GraphicsDevice
{
public:
    GraphicsDevice() = default;
    GraphicsDevice(const GraphicsDevice&) = delete;
    GraphicsDevice& operator=(const GraphicsDevice&) = delete;

    // The device's own user count. The Release that lets the device go returns the number of
    // objects still held by users (leaks), so that a non-zero answer reports them; earlier
    // Releases return the count left.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

    // kOk, kDeviceLost (wait) or kDeviceNotReset (call Reset).
    virtual Result TestCooperativeLevel() = 0;
    // Rebuilds the back buffer and the automatic depth surface from `params`, which receives the
    // values actually used (sizes, formats).
    virtual Result Reset(PresentParameters* params) = 0;
    virtual Result GetDeviceCaps(Caps* caps) const = 0;
    virtual Result GetDisplayMode(DisplayMode* mode) const = 0;

    virtual Result BeginScene() = 0;
    virtual Result EndScene() = 0;
    virtual Result Present() = 0;

    // Clears the viewport's part of the bound render target, depth and stencil surfaces; with the
    // scissor test on, only what of it lies inside the scissor rectangle.
    virtual Result Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) = 0;
    // Fills a rectangle (null: all) of a Pool::Default surface with a colour.
    virtual Result ColorFill(Surface* surface, const Rect* rect, Color color) = 0;

    // levels 0: the full chain down to 1 x 1.
    virtual Result CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                 std::uint32_t usage, Format format, Pool pool, Texture** texture) = 0;
    virtual Result CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                     Format format, Pool pool, CubeTexture** texture) = 0;
    virtual Result CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                       std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                       VolumeTexture** texture) = 0;
    virtual Result CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      VertexBuffer** buffer) = 0;
    virtual Result CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** buffer) = 0;
    virtual Result CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             MultiSampleType multiSample, std::uint32_t quality, bool discard,
                                             Surface** surface) = 0;
    virtual Result CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                               Pool pool, Surface** surface) = 0;
    // `elements` ends with kDeclEnd.
    virtual Result CreateVertexDeclaration(const VertexElement* elements,
                                           VertexDeclaration** declaration) = 0;

    // Vertex layout: a declaration, or a flexible vertex format (setting one replaces the other).
    virtual Result SetVertexDeclaration(VertexDeclaration* declaration) = 0;
    virtual Result SetFVF(std::uint32_t fvf) = 0;
    virtual std::uint32_t GetFVF() const = 0;
    virtual Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                   std::uint32_t stride) = 0;
    virtual Result SetIndices(IndexBuffer* buffer) = 0;

    virtual Result SetRenderState(RenderState state, std::uint32_t value) = 0;
    virtual std::uint32_t GetRenderState(RenderState state) const = 0;
    virtual Result SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) = 0;
    virtual std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const = 0;
    // How the fixed-function pipeline combines a stage's texture with the colour it is handed
    // (at stage 0 the diffuse one); draws with a program of their own ignore them.
    virtual Result SetTextureStageState(std::uint32_t stage, TextureStageState state,
                                        std::uint32_t value) = 0;
    virtual std::uint32_t GetTextureStageState(std::uint32_t stage, TextureStageState state) const = 0;
    virtual Result SetTexture(std::uint32_t stage, BaseTexture* texture) = 0;
    // The texture bound to a stage, with a user reference; null (and kOk) when the stage is empty.
    virtual Result GetTexture(std::uint32_t stage, BaseTexture** texture) = 0;
    virtual Result SetTransform(TransformState state, const Matrix& matrix) = 0;
    virtual Result GetTransform(TransformState state, Matrix* matrix) const = 0;
    virtual Result SetViewport(const Viewport& viewport) = 0;
    virtual Result GetViewport(Viewport* viewport) const = 0;
    // The rectangle draws and clears keep to while RenderState::ScissorTestEnable is on, in the
    // target's pixels; left above right or top below bottom is refused.
    virtual Result SetScissorRect(const Rect& rect) = 0;
    virtual Result GetScissorRect(Rect* rect) const = 0;
    virtual Result SetSoftwareVertexProcessing(bool on) = 0; // mixed vertex processing devices only
    virtual bool GetSoftwareVertexProcessing() const = 0;

    // Setting render target 0 also sets the viewport and the scissor rectangle to the whole target.
    virtual Result SetRenderTarget(std::uint32_t index, Surface* surface) = 0;
    virtual Result GetRenderTarget(std::uint32_t index, Surface** surface) = 0; // kNotFound when none
    virtual Result SetDepthStencilSurface(Surface* surface) = 0;                // null unbinds
    virtual Result GetDepthStencilSurface(Surface** surface) = 0;               // kNotFound when none
    virtual Result GetBackBuffer(std::uint32_t index, Surface** surface) = 0;

    virtual Result DrawPrimitive(PrimitiveType type, std::uint32_t startVertex,
                                 std::uint32_t primitiveCount) = 0;
    virtual Result DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex,
                                        std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount) = 0;
    // Draws from caller memory; stream 0 (and the indices) are unbound afterwards.
    virtual Result DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                   std::uint32_t stride) = 0;
    virtual Result DrawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex,
                                          std::uint32_t vertexCount, std::uint32_t primitiveCount,
                                          const void* indices, Format indexFormat, const void* vertices,
                                          std::uint32_t stride) = 0;

    // Copies between device and processor memory: render target -> system-memory surface of
    // the same size and format; the presented image (the desktop's size in a window) -> an
    // A8R8G8B8 system-memory surface; a system-memory rectangle -> a Pool::Default surface.
    virtual Result GetRenderTargetData(Surface* renderTarget, Surface* destination) = 0;
    virtual Result GetFrontBufferData(Surface* destination) = 0;
    virtual Result UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                 const Point* destinationPoint) = 0;

    virtual Result EvictManagedResources() = 0;

protected:
    virtual ~GraphicsDevice() = default; // through Release only
};

} // namespace plat
