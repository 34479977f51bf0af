/*
 * Keeps a graphics device's bindings and states in one DeviceCore and answers the calls that set,
 * read or check them. A setter first validates its arguments, then stores and, for some states,
 * tells the back end through Changed; it reports through Called whether it was accepted or
 * refused. Bound objects carry a device reference, while getters that hand out objects add a user
 * reference. The slots must be sized by SizeSlots before anything is bound, and a swap chain is
 * replaced by DropBindings, DropSwapChain and then AdoptSwapChain, which also restores the default
 * states.
 */
#include "Platform/Graphics/DeviceBase.h"

#include "Platform/System/Environment.h"

#include <algorithm>
#include <string>
#include <utility>

namespace plat
{

// Both containers must change together: the vector keeps creation order for HeldObjects, the set
// lets Owns answer without a walk through it.
void DeviceCore::Register(GraphicsObject* object)
{
    live.push_back(object);
    owned.insert(object);
}

// Must run before the object's memory goes, since HeldObjects calls into every pointer left in the
// list and Owns would still accept a stale one.
void DeviceCore::Unregister(GraphicsObject* object)
{
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
    owned.erase(object);
}

// At least one slot of each kind exists even when the caps say 0, because draws, clears and
// viewport checks index slot 0 without testing the size. assign overwrites the pointers without
// releasing them, so nothing may be bound at this point.
void DeviceCore::SizeSlots()
{
    renderTargets.assign(std::max(1u, adapter.caps.numSimultaneousRenderTargets), nullptr);
    streams.assign(std::max(1u, adapter.caps.maxStreams), StreamBinding{});
}

Matrix DeviceCore::GetTransform(TransformState state) const
{
    // Uses find rather than operator[], which would insert an entry and cannot be called on a
    // const map.
    auto it = transforms.find(static_cast<std::uint32_t>(state));
    return it == transforms.end() ? Matrix{} : it->second;
}

std::uint32_t DeviceBase::AddRef()
{
    return ++core_.userRefs;
}

// With a count of 2, the first call leaves 1 and returns false, the second leaves 0 and returns
// true. A further call also leaves 0 but returns false, so the teardown is asked for once and the
// unsigned count never wraps below zero.
bool DeviceBase::DropUserReference(std::uint32_t* left)
{
    *left = 0;
    if (core_.userRefs == 0)
        return false;
    *left = --core_.userRefs;
    return *left == 0;
}

Result DeviceBase::GetDeviceCaps(Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = core_.adapter.caps;
    return kOk;
}

Result DeviceBase::GetDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    *mode = DeviceDisplayMode(core_.params, core_.adapter.desktop);
    return kOk;
}

Result DeviceBase::BeginScene()
{
    // The result is taken before the flag is set, or every call would look nested. A refused call
    // leaves the open scene open.
    Result r = core_.inScene ? kInvalidCall : kOk;
    core_.inScene = true;
    Called("BeginScene", {}, r);
    return r;
}

Result DeviceBase::EndScene()
{
    // Reads the flag before clearing it; an EndScene without a scene is refused and changes
    // nothing.
    Result r = core_.inScene ? kOk : kInvalidCall;
    core_.inScene = false;
    Called("EndScene", {}, r);
    return r;
}

// ---------------------------------------------------------------- vertex layout

Result DeviceBase::SetVertexDeclaration(VertexDeclaration* declaration)
{
    // Null is accepted and leaves the device without a layout, which CheckDraw then refuses.
    Result r = declaration == nullptr || core_.Owns(declaration) ? kOk : kInvalidCall;
    if (Succeeded(r))
    {
        // A declaration and an FVF replace each other, so GetFVF answers 0 from here on. The
        // elements are copied without their terminator, which lets an empty list mean that no
        // layout is set.
        BindObject(core_.declaration, declaration);
        core_.fvf = 0;
        core_.elements.clear();
        if (declaration != nullptr)
            for (const VertexElement& e : declaration->GetElements())
                if (!IsDeclEnd(e))
                    core_.elements.push_back(e);
    }
    Called("SetVertexDeclaration", {ObjectId(declaration)}, r);
    return r;
}

Result DeviceBase::SetFVF(std::uint32_t fvf)
{
    // A linear search is enough for the few codes in use. A code that FvfElements rejects is not
    // stored, so it is worked out and refused again each time.
    auto known = std::find_if(fvfLayouts_.begin(), fvfLayouts_.end(),
                              [&](const auto& layout) { return layout.first == fvf; });
    Result r = kOk;
    if (known == fvfLayouts_.end())
    {
        std::vector<VertexElement> elements;
        r = FvfElements(fvf, &elements) ? kOk : kInvalidCall;
        // insert may move the vector's storage, so the iterator it returns replaces the old end
        // iterator, which is no longer valid.
        if (Succeeded(r))
            known = fvfLayouts_.insert(fvfLayouts_.end(), {fvf, std::move(elements)});
    }
    if (Succeeded(r))
    {
        // The template argument is spelled out because T cannot be deduced from a bare nullptr.
        BindObject<VertexDeclaration>(core_.declaration, nullptr);
        core_.fvf = fvf;
        core_.elements = known->second;
    }
    Called("SetFVF", {fvf}, r);
    return r;
}

std::uint32_t DeviceBase::GetFVF() const
{
    return core_.fvf;
}

Result DeviceBase::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                   std::uint32_t stride)
{
    // The stream limit is the slot count that SizeSlots took from the caps. A null buffer unbinds
    // the stream, yet the offset and stride given with it are still stored.
    Result r =
        stream < core_.streams.size() && (buffer == nullptr || core_.Owns(buffer)) ? kOk : kInvalidCall;
    if (Succeeded(r))
    {
        StreamBinding& binding = core_.streams[stream];
        BindObject(binding.buffer, buffer);
        binding.offset = offset;
        binding.stride = stride;
    }
    Called("SetStreamSource", {stream, ObjectId(buffer), offset, stride}, r);
    return r;
}

Result DeviceBase::SetIndices(IndexBuffer* buffer)
{
    Result r = buffer == nullptr || core_.Owns(buffer) ? kOk : kInvalidCall;
    if (Succeeded(r))
        BindObject(core_.indices, buffer);
    Called("SetIndices", {ObjectId(buffer)}, r);
    return r;
}

// ---------------------------------------------------------------- states

Result DeviceBase::SetRenderState(RenderState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    // Only the state number is checked, not the value. Changed is raised even when the value
    // equals the stored one.
    Result r = index < kRenderStateLimit ? kOk : kInvalidCall;
    if (Succeeded(r))
    {
        core_.renderStates[index] = value;
        Changed(Change::RenderStates, 0);
    }
    Called("SetRenderState", {index, value}, r);
    return r;
}

std::uint32_t DeviceBase::GetRenderState(RenderState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    // An unknown state reads as 0, which a caller cannot tell from a state whose value is 0.
    return index < kRenderStateLimit ? core_.renderStates[index] : 0;
}

Result DeviceBase::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    Result r = sampler < kSamplerCount && index < kSamplerStateLimit ? kOk : kInvalidCall;
    if (Succeeded(r))
    {
        core_.samplerStates[sampler][index] = value;
        Changed(Change::Sampler, sampler);
    }
    Called("SetSamplerState", {sampler, index, value}, r);
    return r;
}

std::uint32_t DeviceBase::GetSamplerState(std::uint32_t sampler, SamplerState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return sampler < kSamplerCount && index < kSamplerStateLimit ? core_.samplerStates[sampler][index] : 0;
}

// Draws read the stage states as they stand, so setting one marks nothing to apply.
Result DeviceBase::SetTextureStageState(std::uint32_t stage, TextureStageState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    // Number 0 is refused here and skipped by the defaults in AdoptSwapChain, so its entry keeps
    // its initial 0 and reads back as that.
    Result r =
        stage < kTextureStageCount && index > 0 && index < kTextureStageStateLimit ? kOk : kInvalidCall;
    if (Succeeded(r))
        core_.stageStates[stage][index] = value;
    Called("SetTextureStageState", {stage, index, value}, r);
    return r;
}

std::uint32_t DeviceBase::GetTextureStageState(std::uint32_t stage, TextureStageState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return stage < kTextureStageCount && index < kTextureStageStateLimit ? core_.stageStates[stage][index]
                                                                         : 0;
}

Result DeviceBase::SetTexture(std::uint32_t stage, BaseTexture* texture)
{
    // The limit is the sampler count, not the texture stage count, since the texture slots are
    // paired with the samplers.
    Result r = stage < kSamplerCount && (texture == nullptr || core_.Owns(texture)) ? kOk : kInvalidCall;
    if (Succeeded(r))
        BindObject(core_.textures[stage], texture);
    Called("SetTexture", {stage, ObjectId(texture)}, r);
    return r;
}

// The caller owns the added reference and must release it. An empty stage is a success with a null
// texture, unlike GetRenderTarget and GetDepthStencilSurface, which answer kNotFound. On an
// invalid call the output is left untouched.
Result DeviceBase::GetTexture(std::uint32_t stage, BaseTexture** texture)
{
    if (texture == nullptr || stage >= kSamplerCount)
        return kInvalidCall;
    *texture = core_.textures[stage];
    if (*texture != nullptr)
        (*texture)->AddRef();
    return kOk;
}

Result DeviceBase::SetTransform(TransformState state, const Matrix& matrix)
{
    core_.transforms[static_cast<std::uint32_t>(state)] = matrix;
    // Only the state's number is reported; the matrix itself has to be read from the core.
    Called("SetTransform", {static_cast<std::uint64_t>(state)}, kOk);
    return kOk;
}

Result DeviceBase::GetTransform(TransformState state, Matrix* matrix) const
{
    if (matrix == nullptr)
        return kInvalidCall;
    *matrix = core_.GetTransform(state);
    return kOk;
}

Result DeviceBase::SetViewport(const Viewport& v)
{
    // The viewport is measured against render target 0. With none bound, the default description
    // stands in for its size.
    Surface* target = core_.renderTargets[0];
    SurfaceDesc d = target != nullptr ? target->GetDesc() : SurfaceDesc{};
    Result r = ViewportFits(v, d.width, d.height) ? kOk : kInvalidCall;
    if (Succeeded(r))
        core_.viewport = v;
    Called("SetViewport", {v.x, v.y, v.width, v.height, FloatBits(v.minZ), FloatBits(v.maxZ)}, r);
    return r;
}

Result DeviceBase::SetScissorRect(const Rect& rect)
{
    // Edges may coincide, so an empty rectangle is accepted, and the size of the target is not
    // considered. In the report a refused negative edge is sign-extended: -1 appears as
    // 18446744073709551615.
    const bool valid = rect.left >= 0 && rect.top >= 0 && rect.left <= rect.right && rect.top <= rect.bottom;
    Result r = valid ? kOk : kInvalidCall;
    if (Succeeded(r))
        core_.scissor = rect;
    Called("SetScissorRect",
           {static_cast<std::uint64_t>(rect.left), static_cast<std::uint64_t>(rect.top),
            static_cast<std::uint64_t>(rect.right), static_cast<std::uint64_t>(rect.bottom)},
           r);
    return r;
}

Result DeviceBase::GetScissorRect(Rect* rect) const
{
    if (rect == nullptr)
        return kInvalidCall;
    *rect = core_.scissor;
    return kOk;
}

Rect DeviceBase::ClearArea() const
{
    const Viewport& v = core_.viewport;
    Rect area{static_cast<int>(v.x), static_cast<int>(v.y), static_cast<int>(v.x + v.width),
              static_cast<int>(v.y + v.height)};
    if (core_.renderStates[static_cast<std::uint32_t>(RenderState::ScissorTestEnable)] != 0)
    {
        const Rect& s = core_.scissor;
        area = {std::max(area.left, s.left), std::max(area.top, s.top), std::min(area.right, s.right),
                std::min(area.bottom, s.bottom)};
        // Keeps a disjoint pair from giving a negative size. A viewport from 0 to 100 and a
        // scissor from 200 to 300 meet as left 200, right 100; right is then raised to 200, an
        // area of zero width.
        area.right = std::max(area.left, area.right);
        area.bottom = std::max(area.top, area.bottom);
    }
    return area;
}

Result DeviceBase::GetViewport(Viewport* viewport) const
{
    if (viewport == nullptr)
        return kInvalidCall;
    *viewport = core_.viewport;
    return kOk;
}

Result DeviceBase::SetSoftwareVertexProcessing(bool on)
{
    // The creation behaviour is passed along with the wish, and the flag by address, so the rule
    // decides both the result and what is stored.
    Result r = SwitchSoftwareProcessing(core_.behaviour, on, &core_.softwareVertexProcessing);
    Called("SetSoftwareVertexProcessing", {on ? 1u : 0u}, r);
    return r;
}

bool DeviceBase::GetSoftwareVertexProcessing() const
{
    return core_.softwareVertexProcessing;
}

// ---------------------------------------------------------------- render targets

Result DeviceBase::SetRenderTarget(std::uint32_t index, Surface* surface)
{
    Result r = kOk;
    // Target 0 can be replaced but not unbound; the others accept null. Owns runs before GetDesc
    // because it only looks up the pointer, so a surface that is not this device's is never
    // dereferenced.
    if (index >= core_.renderTargets.size() || (index == 0 && surface == nullptr) ||
        (surface != nullptr &&
         (!core_.Owns(surface) || (surface->GetDesc().usage & kUsageRenderTarget) == 0)))
        r = kInvalidCall;
    if (Succeeded(r))
    {
        BindObject(core_.renderTargets[index], surface);
        if (index == 0)
        {
            // Binding target 0 resets the viewport and scissor to the whole surface, even when the
            // same surface is bound again. Callers must therefore set their own viewport after the
            // target.
            SurfaceDesc d = surface->GetDesc();
            core_.viewport = {0, 0, d.width, d.height, 0.0f, 1.0f};
            core_.scissor = {0, 0, static_cast<int>(d.width), static_cast<int>(d.height)};
        }
        Changed(Change::Framebuffer, 0);
    }
    Called("SetRenderTarget", {index, ObjectId(surface)}, r);
    return r;
}

Result DeviceBase::GetRenderTarget(std::uint32_t index, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    // An empty slot within range answers kNotFound, an index beyond the slots kInvalidCall; both
    // leave the output null.
    bool slot = index < core_.renderTargets.size();
    *surface = slot ? core_.renderTargets[index] : nullptr;
    if (*surface == nullptr)
        return slot ? kNotFound : kInvalidCall;
    (*surface)->AddRef();
    return kOk;
}

Result DeviceBase::SetDepthStencilSurface(Surface* surface)
{
    // Null turns depth off. As with render targets, ownership is tested before the surface is
    // asked for its usage.
    Result r =
        surface == nullptr || (core_.Owns(surface) && (surface->GetDesc().usage & kUsageDepthStencil) != 0)
            ? kOk
            : kInvalidCall;
    if (Succeeded(r))
    {
        BindObject(core_.depth, surface);
        Changed(Change::Framebuffer, 0);
    }
    Called("SetDepthStencilSurface", {ObjectId(surface)}, r);
    return r;
}

Result DeviceBase::GetDepthStencilSurface(Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = core_.depth;
    if (*surface == nullptr)
        return kNotFound;
    (*surface)->AddRef();
    return kOk;
}

Result DeviceBase::GetBackBuffer(std::uint32_t index, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = nullptr;
    // The device has a single back buffer, so index 0 is the only valid one.
    if (index != 0 || core_.backBuffer == nullptr)
        return kInvalidCall;
    *surface = core_.backBuffer;
    (*surface)->AddRef();
    return kOk;
}

// ---------------------------------------------------------------- swap chain and bindings

void DeviceBase::AdoptSwapChain(Surface* backBuffer, Surface* autoDepth)
{
    // The old pointers are overwritten without a release, so DropSwapChain must have run before,
    // or their references leak.
    DeviceCore& c = core_;
    for (Surface* surface : {backBuffer, autoDepth})
        if (surface != nullptr)
        {
            // The device reference comes first: releasing the creator's reference before it could
            // leave the surface with no holder at all.
            surface->AddDeviceRef();
            surface->Release(); // the device's reference is the only one
        }
    c.backBuffer = backBuffer;
    c.autoDepth = autoDepth;
    // Binding adds a second device reference to each surface, so rebinding a target later does not
    // destroy the back buffer. A null autoDepth simply unbinds depth.
    BindObject(c.renderTargets[0], backBuffer);
    BindObject(c.depth, autoDepth);
    const PresentParameters& p = c.params;
    for (std::uint32_t i = 0; i < kRenderStateLimit; ++i)
        c.renderStates[i] = DefaultRenderState(static_cast<RenderState>(i), p.enableAutoDepthStencil);
    for (auto& sampler : c.samplerStates)
        for (std::uint32_t i = 0; i < kSamplerStateLimit; ++i)
            sampler[i] = DefaultSamplerState(static_cast<SamplerState>(i));
    for (std::uint32_t stage = 0; stage < kTextureStageCount; ++stage)
        for (std::uint32_t i = 1; i < kTextureStageStateLimit; ++i)
            c.stageStates[stage][i] = DefaultTextureStageState(stage, static_cast<TextureStageState>(i));
    c.transforms.clear();
    c.viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    c.scissor = {0, 0, static_cast<int>(p.backBufferWidth), static_cast<int>(p.backBufferHeight)};
    // The layout is cleared too, so a declaration or FVF must be set again before CheckDraw lets a
    // draw through.
    c.fvf = 0;
    c.elements.clear();
    c.softwareVertexProcessing = (c.behaviour & kCreateSoftwareVertexProcessing) != 0;
    // Raised last, when all the state a back end may read in response is in place.
    Changed(Change::Everything, 0);
}

void DeviceBase::DropBindings()
{
    // Only references are dropped here; render states, transforms and the copied vertex elements
    // stay until AdoptSwapChain resets them.
    DeviceCore& c = core_;
    for (Surface*& target : c.renderTargets)
        BindObject<Surface>(target, nullptr);
    BindObject<Surface>(c.depth, nullptr);
    for (BaseTexture*& texture : c.textures)
        BindObject<BaseTexture>(texture, nullptr);
    for (StreamBinding& stream : c.streams)
    {
        // The buffer is released through BindObject before the binding is wiped; wiping it alone
        // would lose the reference.
        BindObject<VertexBuffer>(stream.buffer, nullptr);
        stream = {};
    }
    BindObject<IndexBuffer>(c.indices, nullptr);
    BindObject<VertexDeclaration>(c.declaration, nullptr);
    Changed(Change::Framebuffer, 0);
}

void DeviceBase::DropSwapChain()
{
    // Each member is nulled before its reference is released, so it never points at a surface that
    // may already be gone.
    for (Surface** surface : {&core_.backBuffer, &core_.autoDepth})
        if (Surface* s = std::exchange(*surface, nullptr))
            s->ReleaseDeviceRef();
}

std::vector<GraphicsObject*> DeviceBase::HeldObjects(bool defaultPoolOnly) const
{
    std::vector<GraphicsObject*> held;
    // Objects with a count of zero are skipped: they can still be alive through the device's own
    // references, but no user holds them.
    for (GraphicsObject* object : core_.live)
        if (object->GetRefCount() > 0 && (!defaultPoolOnly || object->GetPool() == Pool::Default))
            held.push_back(object);
    return held;
}

// ---------------------------------------------------------------- clears and draws

Result DeviceBase::CheckResetGiven(const PresentParameters* params) const
{
    if (params != nullptr)
        return kOk;
    Refused("Reset", "no present parameters");
    return kInvalidCall;
}

Result DeviceBase::CheckResetHeld() const
{
    // Their owners were not told to let them go.
    const std::size_t held = HeldObjects(true).size();
    if (held == 0)
        return kOk;
    Refused("Reset", "objects of the default pool still held: " + std::to_string(held));
    return kInvalidCall;
}

Result DeviceBase::CompleteReset(const PresentParameters& params, std::uint32_t clientWidth,
                                 std::uint32_t clientHeight, PresentParameters* completed) const
{
    // Works on a copy, so the caller's parameters stay as they were and `completed` is written
    // only on success. A missing window means the one already in use.
    PresentParameters p = params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = core_.params.deviceWindow;
    const char* broken = "";
    if (Failed(CompletePresentParameters(core_.adapter, clientWidth, clientHeight, &p, &broken)))
    {
        Refused("Reset", std::string("present parameters with ") + broken);
        return kInvalidCall;
    }
    // Tested after completion, so the limit applies to the final size and not to what the caller
    // passed in.
    if (p.backBufferWidth > core_.adapter.caps.maxTextureWidth ||
        p.backBufferHeight > core_.adapter.caps.maxTextureHeight)
    {
        Refused("Reset", "a back buffer larger than the largest texture");
        return kInvalidCall;
    }
    *completed = p;
    return kOk;
}

Result DeviceBase::CheckPresent() const
{
    if (core_.inScene)
    {
        Refused("Present", "inside a scene");
        return kInvalidCall;
    }
    if (core_.backBuffer == nullptr)
    {
        Refused("Present", "no back buffer");
        return kInvalidCall;
    }
    return kOk;
}

void DeviceBase::Refused(const char* call, std::string_view rule) const
{
    WriteStandardError(std::string("graphics device: ") + call + " refused: " + std::string(rule) + "\n");
}

Result DeviceBase::CheckClear(std::uint32_t flags, float z) const
{
    // The qualifier is needed: inside the class the plain name finds this member, not the free
    // function. Without a depth surface the format is Unknown, which tells the rule that there is
    // no depth or stencil to clear.
    return plat::CheckClear(flags, z,
                            core_.depth != nullptr ? core_.depth->GetDesc().format : Format::Unknown);
}

Result DeviceBase::CheckDraw(PrimitiveType type, std::uint32_t primitiveCount) const
{
    // Covers what no draw can do without, whether its vertices come from buffers or from caller
    // memory; the bound buffers are checked separately by CheckStreams and CheckIndexedStreams.
    if (!core_.inScene || core_.elements.empty() || core_.renderTargets[0] == nullptr)
        return kInvalidCall;
    return CheckPrimitives(type, primitiveCount, core_.adapter.caps);
}

Result DeviceBase::CheckStreams(PrimitiveType type, std::uint32_t startVertex,
                                std::uint32_t primitiveCount) const
{
    // Slot 0 exists whatever the caps say, so only its buffer needs a null test.
    const StreamBinding& stream = core_.streams[0];
    return stream.buffer != nullptr &&
                   VerticesFit(stream.buffer->GetDesc().size, stream.offset, stream.stride, startVertex,
                               VertexCountOf(type, primitiveCount))
               ? kOk
               : kInvalidCall;
}

Result DeviceBase::CheckIndexedStreams(PrimitiveType type, std::int32_t baseVertexIndex,
                                       std::uint32_t minIndex, std::uint32_t vertexCount,
                                       std::uint32_t startIndex, std::uint32_t primitiveCount) const
{
    // The sum below is made in 64 bits because the base may be negative. Base -10 with lowest
    // index 4 gives -6, which VerticesFit can see as below the buffer; in 32 bits the mix with an
    // unsigned index would wrap to 4294967290.
    const StreamBinding& stream = core_.streams[0];
    // The vertices the indices may reach start at the base plus the lowest index.
    return core_.indices != nullptr && stream.buffer != nullptr &&
                   IndicesFit(core_.indices->GetDesc(), startIndex, VertexCountOf(type, primitiveCount)) &&
                   VerticesFit(stream.buffer->GetDesc().size, stream.offset, stream.stride,
                               std::int64_t{baseVertexIndex} + minIndex, vertexCount)
               ? kOk
               : kInvalidCall;
}

void DeviceBase::UnbindUserStreams(bool indices)
{
    // Released first, then the offset and stride are zeroed, so the next buffered draw must call
    // SetStreamSource again.
    BindObject<VertexBuffer>(core_.streams[0].buffer, nullptr);
    core_.streams[0] = {};
    if (indices)
        BindObject<IndexBuffer>(core_.indices, nullptr);
}

} // namespace plat
