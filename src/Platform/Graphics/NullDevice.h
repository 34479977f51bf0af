#pragma once
// The headless graphics back end. Every buffer, texture and surface keeps its bytes in processor
// memory, so locks, clears, colour fills and read-backs work on real data; nothing is rasterised
// (draws are checked and logged). Tests script the adapter (caps, display modes, depth formats),
// inject failures and device loss, and read the call log and the list of rule violations:
//
// - a reset while Pool::Default objects are still held (their owners were not told of the loss);
// - discard or no-overwrite locks on a resource without dynamic usage;
// - a second lock before the unlock;
// - a draw from a buffer that is locked;
// - BeginScene inside a scene, EndScene outside one, Present or Reset inside one, and draws
//   outside one;
// - objects still held by users when the device goes.
//
// The record of calls and violations outlives the device, so a test can read the leaks found by
// the final Release.
#include "Platform/Graphics/DeviceBase.h"
#include "Platform/Graphics/GraphicsSystem.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat
{

// The adapter the headless device stands for, and the client size of the window a windowed
// device gets for a 0 back-buffer size.
struct NullGraphicsScript : AdapterInfo
{
    NullGraphicsScript(); // the fixed desktop, modes and multisampling of DeviceRules.h
    std::uint32_t windowWidth = 640;
    std::uint32_t windowHeight = 480;
};

enum class GraphicsViolationKind
{
    ResetWithLiveDefaultPool,
    DynamicLockOnStaticResource,
    NestedLock,
    DrawFromLockedBuffer,
    UnbalancedScene,
    DrawOutsideScene,
    LeakedObject,
};

struct GraphicsViolation
{
    GraphicsViolationKind kind;
    std::string text;
};

// One device call: its name and its arguments as numbers (floats as their bit patterns,
// objects by their serial numbers, failed results appended last as "result").
struct NullDeviceCall
{
    std::string name;
    std::vector<std::uint64_t> args;
    Result result = kOk;
};

// A headless game runs for hours: the log keeps its size. Past `callLimit` calls it drops the
// calls before the last presented frame, or when that is not enough, before the frame being
// drawn, so after a Present it holds that whole frame (a frame longer than the limit keeps its
// newest half). Past `violationLimit` violations the older half goes. A test that marks a
// position with calls.size() stays below the limits, or clears the log itself.
struct NullDeviceRecord
{
    std::vector<NullDeviceCall> calls;
    std::vector<GraphicsViolation> violations;
    std::size_t callLimit = std::size_t(1) << 16;
    std::size_t violationLimit = std::size_t(1) << 12;
    std::uint64_t droppedCalls = 0; // in all, so calls[i] is call number droppedCalls + i
    std::uint64_t droppedViolations = 0;
    std::uint64_t primitivesDrawn = 0;
    std::uint32_t presents = 0;
    std::uint32_t resets = 0; // successful ones

    std::size_t CountCalls(std::string_view name) const;
    std::size_t CountViolations(GraphicsViolationKind kind) const;
    std::string DescribeViolations() const; // one line per violation, for test messages

    void AddCall(NullDeviceCall call);
    void EndFrame(); // after the frame's Present is logged
    void AddViolation(GraphicsViolation violation);

private:
    std::size_t frameStart_ = 0;     // the first call of the frame being drawn
    std::size_t lastFrameStart_ = 0; // the first call of the last presented frame
};

enum class NullCreateKind
{
    VertexBuffer,
    IndexBuffer,
    Texture,
    CubeTexture,
    VolumeTexture,
    DepthStencilSurface,
    OffscreenSurface,
    VertexDeclaration,
};

namespace null_detail
{
struct DeviceState;
}

class NullGraphicsSystem final : public AdapterGraphicsSystem
{
public:
    explicit NullGraphicsSystem(NullGraphicsScript script = {});

    Result CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                        PresentParameters* params, GraphicsDevice** device) override;

    // Changes apply to devices made afterwards (and to the adapter queries at once).
    NullGraphicsScript& Script() { return script_; }
    void FailNextDeviceCreation(Result result = kNotAvailable) { failNextCreation_ = result; }
    // The record of the most recently created device (null before the first).
    std::shared_ptr<NullDeviceRecord> GetLastDeviceRecord() const { return lastRecord_; }

protected:
    AdapterInfo Adapter() const override { return script_; }

private:
    NullGraphicsScript script_;
    Result failNextCreation_ = kOk;
    std::shared_ptr<NullDeviceRecord> lastRecord_;
};

class NullDevice final : public DeviceBase
{
public:
    std::uint32_t Release() override;

    Result TestCooperativeLevel() override;
    Result Reset(PresentParameters* params) override;

    Result BeginScene() override;
    Result EndScene() override;
    Result Present() override;
    Result Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil) override;
    Result ColorFill(Surface* surface, const Rect* rect, Color color) override;

    // Resources, draws and copies (DeviceBase has the calls that only set or read state).
#include "Platform/Graphics/DeviceCalls.inc"

    // --- For tests ---
    std::shared_ptr<NullDeviceRecord> GetRecord() const;
    // The next `count` creations of the kind fail with kOutOfVideoMemory.
    void FailNextCreate(NullCreateKind kind, std::uint32_t count = 1);
    // The next `count` resets fail (kFail) and leave the device waiting for a reset.
    void FailNextReset(std::uint32_t count = 1);
    // The device is lost: TestCooperativeLevel answers kDeviceLost `lostTests` times, then
    // kDeviceNotReset until a Reset succeeds; Present answers kDeviceLost meanwhile.
    void LoseDevice(std::uint32_t lostTests);
    bool IsLost() const;
    const PresentParameters& GetPresentParameters() const;
    std::uint32_t GetBehaviour() const;
    bool InScene() const;
    // Objects of this device that users still hold (user count above 0).
    std::size_t CountHeldObjects() const;
    // Bound objects, without a reference.
    Surface* GetBoundRenderTarget(std::uint32_t index = 0) const;
    Surface* GetBoundDepthStencil() const;
    BaseTexture* GetBoundTexture(std::uint32_t stage) const;
    VertexBuffer* GetBoundStream(std::uint32_t stream) const;
    IndexBuffer* GetBoundIndices() const;
    VertexDeclaration* GetBoundDeclaration() const;

    // The bytes of an object made by a null device: a buffer's contents, a surface's image, or
    // one level (and face) of a texture. Rows are packed (pitch = RowPitch of the format).
    // Empty for anything else.
    static std::vector<std::uint8_t> ReadBytes(const GraphicsObject* object, std::uint32_t level = 0,
                                               CubeFace face = CubeFace::PositiveX);

protected:
    void Called(const char* name, std::initializer_list<std::uint64_t> args, Result result) override;
    std::uint64_t ObjectId(const GraphicsObject* object) const override;

private:
    friend class NullGraphicsSystem;
    explicit NullDevice(std::shared_ptr<null_detail::DeviceState> state);
    ~NullDevice() override;

    void BuildSwapChain();
    // The draw checks with what the device records: draws outside a scene and from locked buffers.
    Result CheckDrawCall(const char* name, PrimitiveType type, std::uint32_t primitiveCount, bool fromStreams,
                         bool indexed);

    std::shared_ptr<null_detail::DeviceState> state_;
};

} // namespace plat
