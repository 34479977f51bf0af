// The headless device: its system, its life (creation, loss, reset, release), scenes, clears and
// draws. Resources are in NullDeviceResources.cpp, states and the test hooks in NullDeviceState.cpp.
#include "Platform/Graphics/NullDevice.h"

#include "Platform/Graphics/NullResources.h"
#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace plat
{

using namespace null_detail;

NullGraphicsScript::NullGraphicsScript()
{
    modes = FixedDisplayModes();
    desktop = FixedDesktopMode();
    multiSampleQualities = FixedMultiSampleQualities();
}

// Counts only calls still in the log. Those that AddCall has dropped are not included, so a count
// over a long run covers just the kept part.
std::size_t NullDeviceRecord::CountCalls(std::string_view name) const
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const NullDeviceCall& c) { return c.name == name; }));
}

std::size_t NullDeviceRecord::CountViolations(GraphicsViolationKind kind) const
{
    return static_cast<std::size_t>(std::count_if(
        violations.begin(), violations.end(), [&](const GraphicsViolation& v) { return v.kind == kind; }));
}

std::string NullDeviceRecord::DescribeViolations() const
{
    // With no violations the result is an empty string; otherwise each text, the last one too,
    // ends in a newline.
    std::string text;
    for (const GraphicsViolation& v : violations)
        text += v.text + "\n";
    return text;
}

void NullDeviceRecord::AddCall(NullDeviceCall call)
{
    calls.push_back(std::move(call));
    if (calls.size() <= callLimit)
        return;
    // A test may have cleared the log under the marks.
    std::size_t cut = std::min(lastFrameStart_, calls.size());
    if (calls.size() - cut > callLimit)
        cut = std::min(frameStart_, calls.size());
    // Reached when even the current frame is longer than the limit. With the default of 65536, the
    // 65537th call of one unbroken frame gives cut = 65537 - 32768 = 32769, and the newest 32768
    // calls stay.
    if (calls.size() - cut > callLimit)
        cut = calls.size() - callLimit / 2;
    calls.erase(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(cut));
    droppedCalls += cut;
    // The marks are indexes into calls, so they move down with the erased front: marks 100 and 400
    // become 0 and 300 after a cut of 100. A mark inside the erased part stops at 0, since an
    // unsigned subtraction below that would wrap to a huge index.
    lastFrameStart_ -= std::min(lastFrameStart_, cut);
    frameStart_ -= std::min(frameStart_, cut);
}

void NullDeviceRecord::EndFrame()
{
    // The new mark is the end of the log, so the Present entry just added counts as the last call
    // of the frame it closes. Called before that entry is logged, this would put it at the head of
    // the next frame.
    lastFrameStart_ = frameStart_;
    frameStart_ = calls.size();
}

void NullDeviceRecord::AddViolation(GraphicsViolation violation)
{
    violations.push_back(std::move(violation));
    if (violations.size() <= violationLimit)
        return;
    // Cutting to half the limit, not just to the limit, keeps the erase from running on every
    // later violation. At the default of 4096, number 4097 gives cut = 4097 - 2048 = 2049 and
    // leaves 2048.
    const std::size_t cut = violations.size() - violationLimit / 2;
    violations.erase(violations.begin(), violations.begin() + static_cast<std::ptrdiff_t>(cut));
    droppedViolations += cut;
}

// ---------------------------------------------------------------- system

NullGraphicsSystem::NullGraphicsSystem(NullGraphicsScript script) : script_(std::move(script)) {}

// On success hands the caller a new device, which frees itself in its last Release. The work is
// done on a copy of the parameters, so every failing path leaves *params as it was; only a made
// device writes the completed values back.
Result NullGraphicsSystem::CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                                        PresentParameters* params, GraphicsDevice** device)
{
    if (device == nullptr || params == nullptr)
        return kInvalidCall;
    *device = nullptr;
    // The injected failure is used up by the first call with non-null pointers, even one whose
    // other arguments would have been refused below. A call with a null pointer returns earlier
    // and leaves it pending.
    if (failNextCreation_ != kOk)
    {
        Result r = failNextCreation_;
        failNextCreation_ = kOk;
        return r;
    }
    if (!HasOneVertexProcessing(behaviour))
        return kInvalidCall;
    PresentParameters p = *params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = window;
    if (Failed(CompletePresentParameters(script_, script_.windowWidth, script_.windowHeight, &p)))
        return kInvalidCall;

    // The state is shared, not owned by the device alone: the surfaces made in BuildSwapChain get
    // it too. It must be filled in before the NullDevice constructor runs, because that reads
    // state->params to build the swap chain.
    auto state = std::make_shared<DeviceState>();
    state->adapter = script_;
    state->adapter.caps.deviceType = type;
    state->clientWidth = script_.windowWidth;
    state->clientHeight = script_.windowHeight;
    state->behaviour = behaviour;
    state->params = p;
    state->SizeSlots();
    // Sharing the record here is what lets a test read it after the device has deleted itself.
    lastRecord_ = state->record;
    auto* made = new NullDevice(state);
    *params = p;
    *device = made;
    state->Log("CreateDevice",
               {static_cast<std::uint64_t>(type), behaviour, p.backBufferWidth, p.backBufferHeight});
    return kOk;
}

// ---------------------------------------------------------------- device

NullDevice::NullDevice(std::shared_ptr<DeviceState> state) : DeviceBase(*state), state_(std::move(state))
{
    BuildSwapChain();
}

NullDevice::~NullDevice() = default;

// Makes the back buffer and the automatic depth surface and puts every state to its default.
void NullDevice::BuildSwapChain()
{
    const PresentParameters& p = state_->params;
    SurfaceDesc back{p.backBufferFormat, ResourceType::Surface, kUsageRenderTarget, Pool::Default,
                     p.multiSampleType,  p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
    // The last argument says whether the surface may be locked: the back buffer only when the
    // present flag asks for it, the automatic depth surface below not at all.
    Surface* backBuffer = new NullSurface(state_, back, (p.flags & kPresentFlagLockableBackBuffer) != 0);
    Surface* autoDepth = nullptr;
    if (p.enableAutoDepthStencil)
    {
        SurfaceDesc depth{
            p.autoDepthStencilFormat, ResourceType::Surface, kUsageDepthStencil, Pool::Default,
            p.multiSampleType,        p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
        autoDepth = new NullSurface(state_, depth, false);
    }
    // autoDepth is null here when the parameters ask for no automatic depth surface.
    AdoptSwapChain(backBuffer, autoDepth);
}

// While other references remain, this returns their number and does nothing else, not even log.
// The last call tears the device down and returns how many objects users still held, so 0 means
// that nothing leaked.
std::uint32_t NullDevice::Release()
{
    DeviceState& s = *state_;
    std::uint32_t left = 0;
    if (!DropUserReference(&left))
        return left;
    s.Log("Release", {});
    if (s.inScene)
        s.Violate(GraphicsViolationKind::UnbalancedScene, "device released inside a scene");
    // The device lets go of its bindings and swap chain before the held objects are listed, so
    // that its own hold on them is over when leaks are reported.
    DropBindings();
    DropSwapChain();
    std::vector<GraphicsObject*> held = HeldObjects(false);
    for (GraphicsObject* object : held)
        s.Violate(GraphicsViolationKind::LeakedObject,
                  "still held when the device went: " + Describe(object));
    // Leaked objects can outlive the device and share its state, so the flag has to be set before
    // the device goes. After the delete only the local list is read, no member.
    s.alive = false;
    delete this;
    return static_cast<std::uint32_t>(held.size());
}

Result NullDevice::TestCooperativeLevel()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (s.cooperation == Cooperation::Lost)
    {
        // With lostTestsLeft at 2, two calls answer kDeviceLost. The third finds 0, moves to
        // NotReset and, through the second test below, already answers kDeviceNotReset in that
        // same call.
        if (s.lostTestsLeft > 0)
        {
            --s.lostTestsLeft;
            r = kDeviceLost;
        }
        else
        {
            s.cooperation = Cooperation::NotReset;
        }
    }
    if (s.cooperation == Cooperation::NotReset)
        r = kDeviceNotReset;
    s.Log("TestCooperativeLevel", {}, r);
    return r;
}

// Checks run from the cheapest refusal to the final rebuild, and the old swap chain is dropped
// only after the last of them. A refused reset therefore still has its old surfaces to bind again,
// and *params is written on success only.
Result NullDevice::Reset(PresentParameters* params)
{
    DeviceState& s = *state_;
    auto fail = [&](Result r, Cooperation next)
    {
        s.cooperation = next;
        s.Log("Reset", {}, r);
        return r;
    };
    // Bad parameters turn a working device into one that waits for a reset, while a device already
    // lost or waiting stays as it is.
    if (Failed(CheckResetGiven(params)))
        return fail(kInvalidCall,
                    s.cooperation == Cooperation::Operational ? Cooperation::NotReset : s.cooperation);
    // The countdown is only read here; TestCooperativeLevel is what lowers it. Once it is 0 a
    // reset may go ahead, even if no test has yet moved the device to NotReset.
    if (s.cooperation == Cooperation::Lost && s.lostTestsLeft > 0)
        return fail(kDeviceLost, Cooperation::Lost);
    if (s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "Reset inside a scene");
        s.inScene = false;
    }
    DropBindings();
    // Until a reset succeeds the device has its own swap chain bound, and nothing else.
    auto refuse = [&](Result r)
    {
        BindObject(s.renderTargets[0], s.backBuffer);
        BindObject(s.depth, s.autoDepth);
        return fail(r, Cooperation::NotReset);
    };
    // This loop only records the objects; the refusal itself comes from CheckResetHeld. The list
    // has to be taken after DropBindings, so that the device's bindings are already gone.
    for (GraphicsObject* object : HeldObjects(true))
        s.Violate(GraphicsViolationKind::ResetWithLiveDefaultPool,
                  "reset while still held: " + Describe(object));
    if (Failed(CheckResetHeld()))
        return refuse(kInvalidCall);
    // Only a reset that has passed the checks above uses up one injected failure.
    if (s.failResets > 0)
    {
        --s.failResets;
        return refuse(kFail);
    }
    PresentParameters p;
    if (Failed(CompleteReset(*params, s.clientWidth, s.clientHeight, &p)))
        return refuse(kInvalidCall);
    DropSwapChain();
    // Must come before BuildSwapChain, which takes sizes, formats and flags from s.params and not
    // from an argument.
    s.params = p;
    *params = p;
    BuildSwapChain();
    s.cooperation = Cooperation::Operational;
    s.lostTestsLeft = 0;
    ++s.record->resets;
    s.Log("Reset", {p.backBufferWidth, p.backBufferHeight, static_cast<std::uint64_t>(p.backBufferFormat)});
    return kOk;
}

Result NullDevice::BeginScene()
{
    if (state_->inScene)
        state_->Violate(GraphicsViolationKind::UnbalancedScene, "BeginScene inside a scene");
    // The violation is only a note for the test. What the caller gets back is decided by the base
    // class, here and in EndScene.
    return DeviceBase::BeginScene();
}

Result NullDevice::EndScene()
{
    if (!state_->inScene)
        state_->Violate(GraphicsViolationKind::UnbalancedScene, "EndScene outside a scene");
    return DeviceBase::EndScene();
}

// Copies the back buffer to the front image only outside a scene, on an operational device, when
// CheckPresent succeeds. Inside a scene the caller gets the result of CheckPresent, but nothing is
// copied or counted.
Result NullDevice::Present()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "Present inside a scene");
        r = CheckPresent();
    }
    else if (s.cooperation != Cooperation::Operational)
    {
        // Both Lost and NotReset answer kDeviceLost here; only TestCooperativeLevel tells the two
        // apart.
        r = kDeviceLost;
    }
    else if (Succeeded(r = CheckPresent()))
    {
        const StoredImage& image = static_cast<NullSurface*>(s.backBuffer)->GetImage();
        // The bytes are copied, so later clears or fills of the back buffer leave the presented
        // image alone.
        s.front.assign(image.bytes.begin(), image.bytes.end());
        s.frontWidth = image.width;
        s.frontHeight = image.height;
        s.frontFormat = image.format;
        ++s.record->presents;
    }
    s.Log("Present", {}, r);
    // Runs after failed presents too, so the log is still divided into frames while the device is
    // lost.
    s.record->EndFrame();
    return r;
}

Result NullDevice::Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    DeviceState& s = *state_;
    Result r = CheckClear(flags, z);
    if (Succeeded(r))
    {
        // Only the viewport's part of the surfaces (and the scissor's, while it is on).
        const Rect area = ClearArea();
        // Clamps the area to one image, as target and depth surface may differ in size. For an
        // area from x = 300 to 640 on an image 256 wide, right becomes 256 and left is pulled back
        // to 256, which gives an empty box instead of an inverted one.
        auto part = [&](const StoredImage& image)
        {
            const auto left = static_cast<std::uint32_t>(area.left);
            const auto top = static_cast<std::uint32_t>(area.top);
            std::uint32_t right = std::min(image.width, static_cast<std::uint32_t>(area.right));
            std::uint32_t bottom = std::min(image.height, static_cast<std::uint32_t>(area.bottom));
            return Box{std::min(left, right), std::min(top, bottom), right, bottom, 0, 1};
        };
        // The cast of an unbound (null) target gives null, and the colour part is then skipped
        // without an error.
        auto* target = dynamic_cast<NullSurface*>(s.renderTargets[0]);
        if ((flags & kClearTarget) != 0 && target != nullptr)
            FillImage(target->GetImage(), part(target->GetImage()), color);
        if ((flags & (kClearZBuffer | kClearStencil)) != 0)
        {
            // Unlike the target, the depth surface is not tested for null, so this relies on
            // CheckClear to let these flags through only with one bound.
            StoredImage& image = dynamic_cast<NullSurface&>(*s.depth).GetImage();
            Box box = part(image);
            const std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
            const bool depth = (flags & kClearZBuffer) != 0, stencilToo = (flags & kClearStencil) != 0;
            // Mostly both parts are cleared, and then no pixel's new value hangs on its old one:
            // encoded over two unlike old values alike, one pixel serves the whole box.
            std::uint8_t zeros[16] = {}, ones[16];
            std::memset(ones, 0xFF, sizeof ones);
            // A depth-only clear of a format that also has stencil keeps the old stencil bits: 0
            // in one probe, 1 in the other. The compare then fails and each pixel is encoded over
            // its own old value. A format too wide for the probes, or one the encoder refuses,
            // takes that path as well.
            if (bytes <= sizeof zeros &&
                EncodeDepthStencil(image.format, z, stencil, depth, stencilToo, zeros) &&
                EncodeDepthStencil(image.format, z, stencil, depth, stencilToo, ones) &&
                std::memcmp(zeros, ones, bytes) == 0)
            {
                FillImageBytes(image, box, zeros);
            }
            else
            {
                // With a rowPitch of 2560 and 4 bytes a pixel, x = 3, y = 2 lies at 2 * 2560 + 3 *
                // 4 = 5132. The row offset is computed as size_t so that it cannot wrap at 32 bits
                // on large images.
                for (std::uint32_t y = box.top; y < box.bottom; ++y)
                    for (std::uint32_t x = box.left; x < box.right; ++x)
                        EncodeDepthStencil(image.format, z, stencil, depth, stencilToo,
                                           image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch +
                                               x * bytes);
            }
        }
    }
    // Depth is logged as its bit pattern, so a z of 1.0 appears as 0x3F800000.
    s.Log("Clear", {flags, color, FloatBits(z), stencil}, r);
    return r;
}

// ---------------------------------------------------------------- draws

Result NullDevice::CheckDrawCall(const char* name, PrimitiveType type, std::uint32_t primitiveCount,
                                 bool fromStreams, bool indexed)
{
    DeviceState& s = *state_;
    // Outside a scene the draw is refused before any other check. The callers still log it with
    // this result.
    if (!s.inScene)
    {
        s.Violate(GraphicsViolationKind::DrawOutsideScene, std::string(name) + " outside a scene");
        return kInvalidCall;
    }
    if (fromStreams)
    {
        // Looks at every stream slot, whether or not the current draw reads from it; empty slots
        // cast to null and are passed over. A locked buffer is recorded but does not by itself
        // make the draw fail.
        for (std::size_t i = 0; i < s.streams.size(); ++i)
        {
            auto* buffer = dynamic_cast<const NullVertexBuffer*>(s.streams[i].buffer);
            if (buffer != nullptr && buffer->IsLocked())
                s.Violate(GraphicsViolationKind::DrawFromLockedBuffer,
                          std::string(name) + " from the locked vertex buffer of stream " +
                              std::to_string(i));
        }
        auto* indices = dynamic_cast<const NullIndexBuffer*>(s.indices);
        if (indexed && indices != nullptr && indices->IsLocked())
            s.Violate(GraphicsViolationKind::DrawFromLockedBuffer,
                      std::string(name) + " from a locked index buffer");
    }
    return CheckDraw(type, primitiveCount);
}

Result NullDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    DeviceState& s = *state_;
    Result r = CheckDrawCall("DrawPrimitive", type, primitiveCount, true, false);
    if (Succeeded(r))
        r = CheckStreams(type, startVertex, primitiveCount);
    // Only draws that passed all checks add to the total, here and in the other draw calls.
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    s.Log("DrawPrimitive", {static_cast<std::uint64_t>(type), startVertex, primitiveCount}, r);
    return r;
}

Result NullDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex,
                                        std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    DeviceState& s = *state_;
    Result r = CheckDrawCall("DrawIndexedPrimitive", type, primitiveCount, true, true);
    if (Succeeded(r))
        r = CheckIndexedStreams(type, baseVertexIndex, minIndex, vertexCount, startIndex, primitiveCount);
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    // A negative base index is sign-extended: -1 is logged as 0xFFFFFFFFFFFFFFFF, and a cast back
    // to a signed 64-bit number restores it.
    s.Log("DrawIndexedPrimitive",
          {static_cast<std::uint64_t>(type),
           static_cast<std::uint64_t>(static_cast<std::int64_t>(baseVertexIndex)), minIndex, vertexCount,
           startIndex, primitiveCount},
          r);
    return r;
}

Result NullDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                   std::uint32_t stride)
{
    DeviceState& s = *state_;
    // The vertices come from the caller's memory, so the bound streams play no part and the
    // locked-buffer checks are turned off.
    Result r = CheckDrawCall("DrawPrimitiveUP", type, primitiveCount, false, false);
    if (Succeeded(r))
        r = CheckUserDraw(vertices, stride);
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    // Done whether the draw succeeded or not, so callers must bind their streams again after any
    // user-memory draw.
    UnbindUserStreams(false);
    s.Log("DrawPrimitiveUP", {static_cast<std::uint64_t>(type), primitiveCount, stride}, r);
    return r;
}

Result NullDevice::DrawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex,
                                          std::uint32_t vertexCount, std::uint32_t primitiveCount,
                                          const void* indices, Format indexFormat, const void* vertices,
                                          std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDrawCall("DrawIndexedPrimitiveUP", type, primitiveCount, false, false);
    if (Succeeded(r))
        r = CheckUserIndexedDraw(vertices, stride, indices, indexFormat);
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    // True marks the indexed variant, where the plain DrawPrimitiveUP passes false.
    UnbindUserStreams(true);
    s.Log("DrawIndexedPrimitiveUP",
          {static_cast<std::uint64_t>(type), minIndex, vertexCount, primitiveCount, stride}, r);
    return r;
}

Result NullDevice::EvictManagedResources()
{
    // Only leaves an entry in the log; no resource is touched, and the call succeeds whatever
    // state the device is in.
    state_->Log("EvictManagedResources", {});
    return kOk;
}

} // namespace plat
