#pragma once
// Platform-internal: what both devices share above their storage. DeviceCore is the state every
// device keeps alike (bindings, render, sampler and texture stage states, transforms, viewport, vertex
// layout); DeviceBase makes the calls that only set or read it, and the checks of clears and draws over it,
// so that they answer alike on every back end.
#include "Platform/Graphics/DeviceRules.h"
#include "Platform/Graphics/GraphicsDevice.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat
{

// Puts an object into a device slot; the device holds what is bound with a device reference.
template <typename T> void BindObject(T*& slot, T* object)
{
    if (object != nullptr)
        object->AddDeviceRef();
    T* old = slot;
    slot = object;
    if (old != nullptr)
        old->ReleaseDeviceRef();
}

struct StreamBinding
{
    VertexBuffer* buffer = nullptr;
    std::uint32_t offset = 0;
    std::uint32_t stride = 0;
};

struct DeviceCore
{
    AdapterInfo adapter; // its caps are the device's own
    std::uint32_t userRefs = 1;
    std::uint32_t behaviour = 0;
    PresentParameters params;
    std::vector<GraphicsObject*> live;               // every object of the device, in order of creation
    std::unordered_set<const GraphicsObject*> owned; // the same, to look up
    bool inScene = false;

    // The swap chain's surfaces, held with a device reference; bound objects carry a second one.
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    std::vector<Surface*> renderTargets; // as many as the caps allow
    Surface* depth = nullptr;
    std::array<BaseTexture*, kSamplerCount> textures{};
    std::vector<StreamBinding> streams; // as many as the caps allow
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::uint32_t fvf = 0;
    std::vector<VertexElement> elements; // of the declaration or the FVF, without the terminator
    std::array<std::uint32_t, kRenderStateLimit> renderStates{};
    std::array<std::array<std::uint32_t, kSamplerStateLimit>, kSamplerCount> samplerStates{};
    std::array<std::array<std::uint32_t, kTextureStageStateLimit>, kTextureStageCount> stageStates{};
    std::map<std::uint32_t, Matrix> transforms;
    Viewport viewport;
    Rect scissor;
    bool softwareVertexProcessing = false;

    void Register(GraphicsObject* object);
    void Unregister(GraphicsObject* object);
    // True for an object of this device (alive); another device's objects are never bound.
    bool Owns(const GraphicsObject* object) const { return owned.count(object) != 0; }
    // Sizes the render-target and stream slots to the caps.
    void SizeSlots();
    Matrix GetTransform(TransformState state) const; // identity when never set
};

class DeviceBase : public GraphicsDevice
{
public:
    std::uint32_t AddRef() override;
    Result GetDeviceCaps(Caps* caps) const override;
    Result GetDisplayMode(DisplayMode* mode) const override;
    // A scene does not begin inside one nor end outside one.
    Result BeginScene() override;
    Result EndScene() override;

    Result SetVertexDeclaration(VertexDeclaration* declaration) override;
    Result SetFVF(std::uint32_t fvf) override;
    std::uint32_t GetFVF() const override;
    Result SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                           std::uint32_t stride) override;
    Result SetIndices(IndexBuffer* buffer) override;

    Result SetRenderState(RenderState state, std::uint32_t value) override;
    std::uint32_t GetRenderState(RenderState state) const override;
    Result SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value) override;
    std::uint32_t GetSamplerState(std::uint32_t sampler, SamplerState state) const override;
    Result SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value) override;
    std::uint32_t GetTextureStageState(std::uint32_t stage, TextureStageState state) const override;
    Result SetTexture(std::uint32_t stage, BaseTexture* texture) override;
    Result GetTexture(std::uint32_t stage, BaseTexture** texture) override;
    Result SetTransform(TransformState state, const Matrix& matrix) override;
    Result GetTransform(TransformState state, Matrix* matrix) const override;
    Result SetViewport(const Viewport& viewport) override;
    Result GetViewport(Viewport* viewport) const override;
    Result SetScissorRect(const Rect& rect) override;
    Result GetScissorRect(Rect* rect) const override;
    Result SetSoftwareVertexProcessing(bool on) override;
    bool GetSoftwareVertexProcessing() const override;

    Result SetRenderTarget(std::uint32_t index, Surface* surface) override;
    Result GetRenderTarget(std::uint32_t index, Surface** surface) override;
    Result SetDepthStencilSurface(Surface* surface) override;
    Result GetDepthStencilSurface(Surface** surface) override;
    Result GetBackBuffer(std::uint32_t index, Surface** surface) override;

protected:
    explicit DeviceBase(DeviceCore& core) : core_(core) {}

    // What changed of the state draws depend on (for Sampler, `index` is the sampler).
    enum class Change
    {
        RenderStates,
        Sampler,
        Framebuffer,
        Everything,
    };
    virtual void Changed(Change, std::uint32_t /*index*/) {}
    // Every call that sets state reports itself here, its arguments as numbers (objects by
    // ObjectId, floats by their bits).
    virtual void Called(const char* /*name*/, std::initializer_list<std::uint64_t> /*args*/,
                        Result /*result*/)
    {
    }
    virtual std::uint64_t ObjectId(const GraphicsObject*) const { return 0; }

    // Takes a new swap chain's surfaces as the device's own, binds them, and puts every state,
    // transform and viewport to its default.
    void AdoptSwapChain(Surface* backBuffer, Surface* autoDepth);
    void DropBindings();
    void DropSwapChain();
    // Drops a user reference; true when it was the last one and the device must go.
    bool DropUserReference(std::uint32_t* left);
    // Objects users still hold; those of the default pool only when asked (they block a reset).
    std::vector<GraphicsObject*> HeldObjects(bool defaultPoolOnly) const;

    // The rules of a reset, in their order: present parameters given; nothing of the default pool
    // still held; parameters that complete for the window (of the client size given) and whose
    // back buffer fits the largest texture, into `completed`. Each refusal is kInvalidCall, said
    // through Refused.
    Result CheckResetGiven(const PresentParameters* params) const;
    Result CheckResetHeld() const;
    Result CompleteReset(const PresentParameters& params, std::uint32_t clientWidth,
                         std::uint32_t clientHeight, PresentParameters* completed) const;
    // A present comes outside a scene, to a back buffer.
    Result CheckPresent() const;
    // A call that a rule refused, and the rule: a line on standard error.
    virtual void Refused(const char* call, std::string_view rule) const;

    Result CheckClear(std::uint32_t flags, float z) const;
    // What a clear reaches: the viewport, cut to the scissor rectangle while the test is on.
    Rect ClearArea() const;
    // The checks every draw makes: in a scene, a vertex layout, a count the caps allow.
    Result CheckDraw(PrimitiveType type, std::uint32_t primitiveCount) const;
    // The vertices (and indices) of a draw from the bound buffers lie inside them.
    Result CheckStreams(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount) const;
    Result CheckIndexedStreams(PrimitiveType type, std::int32_t baseVertexIndex, std::uint32_t minIndex,
                               std::uint32_t vertexCount, std::uint32_t startIndex,
                               std::uint32_t primitiveCount) const;
    // Draws from caller memory leave stream 0 (and the indices) unbound.
    void UnbindUserStreams(bool indices);

private:
    DeviceCore& core_;
    // The layouts of the FVFs set so far: a frame sets a few of them hundreds of times.
    std::vector<std::pair<std::uint32_t, std::vector<VertexElement>>> fvfLayouts_;
};

} // namespace plat
