/*
 * Checks the headless graphics device against the rules a real one would hold its callers to. The
 * fixture creates a device from a system whose answers can be scripted, and keeps the device's
 * record of calls, counts and violations. Tests make calls and look at three things: the result,
 * the bytes or states read back, and what the record noted. Some misuse is refused with an error,
 * some goes through and is only recorded. TearDown releases the device first and then expects a
 * record without violations, unless the test said otherwise.
 */
#include "Platform/Graphics/NullDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace plat
{
namespace
{

class NullDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Depth and stencil are requested with the device, so tests that clear or draw do not have
        // to make them.
        params_.windowed = true;
        params_.enableAutoDepthStencil = true;
        params_.autoDepthStencilFormat = Format::D24S8;
        GraphicsDevice* device = nullptr;
        ASSERT_EQ(system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing,
                                       &params_, &device),
                  kOk);
        device_ = static_cast<NullDevice*>(device);
        // The record is shared, so it can still be read after the device has been released.
        record_ = device_->GetRecord();
    }

    // Releases the device (when the test has not) and returns the leaks its release reported.
    std::uint32_t ReleaseDevice()
    {
        std::uint32_t leaks = device_ != nullptr ? device_->Release() : 0;
        // Clearing the pointer lets a test release the device itself; TearDown then finds null and
        // does not release it twice.
        device_ = nullptr;
        return leaks;
    }

    void TearDown() override
    {
        // The release comes before the check because it adds leaked objects to the record as
        // violations.
        ReleaseDevice();
        if (expectClean_)
        {
            EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();
        }
    }

    std::size_t Violations(GraphicsViolationKind kind) const { return record_->CountViolations(kind); }

    NullGraphicsSystem system_;
    PresentParameters params_;
    NullDevice* device_ = nullptr;
    std::shared_ptr<NullDeviceRecord> record_;
    // Tests that leave violations behind on purpose set this to false. Those that clear the record
    // after checking leave it true, so anything noted later still fails them.
    bool expectClean_ = true;
};

// The questions a game asks before it has a device: modes, formats, multisampling and caps. The
// fixture's system shows the default answers, and a second system shows that the script changes
// them.
TEST_F(NullDeviceTest, AdapterAnswersFromTheScript)
{
    // CreateDevice wrote its choice back into the parameters it was given, which is why the
    // fixture's own copy can be checked.
    EXPECT_EQ(params_.backBufferWidth, 640u); // windowed with 0: the window's client size
    EXPECT_EQ(params_.backBufferFormat, Format::X8R8G8B8);
    EXPECT_EQ(system_.GetAdapterModeCount(Format::X8R8G8B8), 12u);
    DisplayMode mode;
    // The mode is looked up by its index within the format asked for, and carries that format in
    // the answer.
    ASSERT_EQ(system_.EnumAdapterModes(Format::R5G6B5, 2, &mode), kOk);
    EXPECT_EQ(mode, (DisplayMode{800, 600, 60, Format::R5G6B5}));
    // With twelve modes the last index is 11, so 12 is the first one refused.
    EXPECT_NE(system_.EnumAdapterModes(Format::R5G6B5, 12, &mode), kOk);
    EXPECT_EQ(
        system_.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24S8),
        kOk);
    EXPECT_EQ(
        system_.CheckDepthStencilMatch(DeviceType::Hal, Format::X8R8G8B8, Format::X8R8G8B8, Format::D24FS8),
        kNotAvailable);
    // Starts at 7 to show that a refusal also writes the level count, as 0.
    std::uint32_t levels = 7;
    EXPECT_EQ(system_.CheckDeviceMultiSampleType(DeviceType::Hal, Format::X8R8G8B8, true, 8, &levels),
              kNotAvailable);
    EXPECT_EQ(levels, 0u);

    // A system of its own, so the fixture's answers stay as they are.
    NullGraphicsSystem scripted;
    scripted.Script().caps.pixelShaderVersion = PixelShaderVersion(1, 4);
    scripted.Script().caps.maxPrimitiveCount = 65535;
    scripted.Script().modes = {{1280, 960, 85, Format::X8R8G8B8}};
    // Indexed by the number of samples: 4 samples are supported with 3 quality levels, the number
    // returned below.
    scripted.Script().multiSampleQualities[4] = 3;
    Caps caps;
    ASSERT_EQ(scripted.GetDeviceCaps(DeviceType::Reference, &caps), kOk);
    // The low 16 bits hold the version, major above minor: 1.4 is 0x104.
    EXPECT_EQ(caps.pixelShaderVersion & 0xFFFF, 0x104u);
    EXPECT_EQ(caps.maxPrimitiveCount, 65535u);
    // The device type follows the question and not the script.
    EXPECT_EQ(caps.deviceType, DeviceType::Reference);
    EXPECT_EQ(scripted.GetAdapterModeCount(Format::X8R8G8B8), 1u);
    EXPECT_EQ(scripted.CheckDeviceMultiSampleType(DeviceType::Hal, Format::X8R8G8B8, true, 4, &levels), kOk);
    EXPECT_EQ(levels, 3u);

    // Full screen needs a listed mode.
    PresentParameters full;
    full.windowed = false;
    // The one listed mode is 1280x960, so the width matches and only the height makes this fail.
    full.backBufferWidth = 1280;
    full.backBufferHeight = 1024;
    full.backBufferFormat = Format::X8R8G8B8;
    GraphicsDevice* other = nullptr;
    EXPECT_EQ(scripted.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing, &full,
                                    &other),
              kInvalidCall);
    EXPECT_EQ(other, nullptr);
}

// Failure to create a device can be ordered ahead of time, so callers can be tested without a
// machine that really fails. The fixture's device exists throughout; a system can have more than
// one.
TEST_F(NullDeviceTest, DeviceCreationCanBeMadeToFail)
{
    system_.FailNextDeviceCreation();
    PresentParameters p;
    GraphicsDevice* other = nullptr;
    EXPECT_EQ(
        system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateMixedVertexProcessing, &p, &other),
        kNotAvailable);
    EXPECT_EQ(other, nullptr);
    // Only the next one; and a behaviour without a vertex-processing kind is refused.
    EXPECT_EQ(system_.CreateDevice(DeviceType::Hal, WindowHandle::None, 0, &p, &other), kInvalidCall);
    ASSERT_EQ(system_.CreateDevice(DeviceType::Hal, WindowHandle::None, kCreateHardwareVertexProcessing, &p,
                                   &other),
              kOk);
    EXPECT_EQ(other->SetSoftwareVertexProcessing(true), kInvalidCall); // only mixed devices switch
    // The fixture knows nothing of this second device, so the test releases it here.
    EXPECT_EQ(other->Release(), 0u);
}

// A lock gives a pointer into the buffer's own memory, and what is written there must be found by
// ReadBytes and by later locks. Ranges are checked in bytes.
TEST_F(NullDeviceTest, BufferLocksWorkOnRealBytes)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(64, 0, kFvfXyz | kFvfDiffuse, Pool::Managed, &vb), kOk);
    EXPECT_EQ(vb->GetDesc().size, 64u);
    EXPECT_EQ(vb->GetRefCount(), 1u);
    void* data = nullptr;
    // Offset 16 and size 16 cover bytes 16 to 31. The neighbours at 15 and 32 are checked as well:
    // they keep the 0 that a new buffer starts with.
    ASSERT_EQ(vb->Lock(16, 16, &data, 0), kOk);
    std::memset(data, 0xAB, 16);
    ASSERT_EQ(vb->Unlock(), kOk);
    std::vector<std::uint8_t> bytes = NullDevice::ReadBytes(vb);
    ASSERT_EQ(bytes.size(), 64u);
    EXPECT_EQ(bytes[15], 0);
    EXPECT_EQ(bytes[16], 0xAB);
    EXPECT_EQ(bytes[31], 0xAB);
    EXPECT_EQ(bytes[32], 0);

    // Size 0 locks to the end; a range past the end locks nothing.
    ASSERT_EQ(vb->Lock(0, 0, &data, kLockReadOnly), kOk);
    EXPECT_EQ(static_cast<std::uint8_t*>(data)[16], 0xAB);
    vb->Unlock();
    // 48 + 32 is 80, past the 64 bytes there are. The pointer is set to null, so the one from the
    // earlier lock cannot be used by mistake.
    EXPECT_EQ(vb->Lock(48, 32, &data, 0), kInvalidCall);
    EXPECT_EQ(data, nullptr);
    // Size 0 means up to the end, but from offset 64 nothing is left to lock, so this is refused
    // too.
    EXPECT_EQ(vb->Lock(64, 0, &data, 0), kInvalidCall);
    EXPECT_EQ(vb->Unlock(), kInvalidCall); // nothing was locked
    vb->Release();

    IndexBuffer* ib = nullptr;
    // Index buffers take index formats only; a colour format is refused.
    EXPECT_EQ(device_->CreateIndexBuffer(12, 0, Format::X8R8G8B8, Pool::Managed, &ib), kInvalidCall);
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, Format::Index16, Pool::Managed, &ib), kOk);
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), kOk);
    // Index 5 takes up bytes 10 and 11. The low byte comes first, so 0x34 is at 10.
    static_cast<std::uint16_t*>(data)[5] = 0x1234;
    ib->Unlock();
    EXPECT_EQ(NullDevice::ReadBytes(ib)[10], 0x34);
    ib->Release();
    // Both buffers were released by the test, so none may still count as held.
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
}

// These are mistakes that a caller can get away with for a while. Most locks here succeed and
// leave a note in the record, while scene errors and draws past the buffer are refused outright.
TEST_F(NullDeviceTest, LockRulesAreRecordedAsViolations)
{
    expectClean_ = false;
    VertexBuffer* stat = nullptr;
    VertexBuffer* dynamic = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(72, 0, kFvfXyz, Pool::Managed, &stat), kOk); // 6 vertices
    ASSERT_EQ(
        device_->CreateVertexBuffer(60, kUsageDynamic | kUsageWriteOnly, kFvfXyz, Pool::Default, &dynamic),
        kOk);
    void* data = nullptr;

    // Discard and no-overwrite are meant for dynamic buffers, so neither may leave a violation.
    ASSERT_EQ(dynamic->Lock(0, 0, &data, kLockDiscard), kOk);
    dynamic->Unlock();
    ASSERT_EQ(dynamic->Lock(0, 12, &data, kLockNoOverwrite), kOk);
    dynamic->Unlock();
    EXPECT_TRUE(record_->violations.empty()) << record_->DescribeViolations();

    // The same flag on a buffer made without dynamic usage still gives a lock, but is noted.
    ASSERT_EQ(stat->Lock(0, 0, &data, kLockDiscard), kOk);
    stat->Unlock();
    EXPECT_EQ(Violations(GraphicsViolationKind::DynamicLockOnStaticResource), 1u);

    ASSERT_EQ(stat->Lock(0, 12, &data, 0), kOk);
    // The second lock is granted while the first is open. Buffers count their locks, so two Unlock
    // calls are needed further down.
    ASSERT_EQ(stat->Lock(12, 12, &data, 0), kOk);
    EXPECT_EQ(Violations(GraphicsViolationKind::NestedLock), 1u);

    // Drawing while a bound buffer is locked; then drawing outside a scene.
    device_->SetFVF(kFvfXyz);
    // A stride of 12 is one position of three floats, which makes 6 vertices of the 72 bytes.
    device_->SetStreamSource(0, stat, 0, 12);
    ASSERT_EQ(device_->BeginScene(), kOk);
    device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    EXPECT_EQ(Violations(GraphicsViolationKind::DrawFromLockedBuffer), 1u);
    // One call for each of the two open locks; after the second the buffer can be drawn from
    // without a violation.
    stat->Unlock();
    stat->Unlock();
    EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kOk);
    // Vertices 3 to 5, the last the buffer has. The next call wants two triangles from 3, which
    // would be vertices 3 to 8.
    EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 3, 1), kOk);
    EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 3, 2), kInvalidCall); // past the buffer
    EXPECT_EQ(record_->primitivesDrawn, 3u); // the draw from the locked buffer went through, recorded
    // A scene begun inside a scene is the first unbalanced call, and the second EndScene the
    // other, which makes the two counted.
    EXPECT_EQ(device_->BeginScene(), kInvalidCall);
    ASSERT_EQ(device_->EndScene(), kOk);
    EXPECT_EQ(device_->EndScene(), kInvalidCall);
    EXPECT_EQ(Violations(GraphicsViolationKind::UnbalancedScene), 2u);
    // Unlike the draw from a locked buffer, this one is refused as well as recorded.
    EXPECT_EQ(device_->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kInvalidCall);
    EXPECT_EQ(Violations(GraphicsViolationKind::DrawOutsideScene), 1u);

    stat->Release();
    dynamic->Release();
}

// A draw from the caller's own memory takes over stream 0, so a buffer bound there before is gone
// afterwards and must be set again for the next ordinary draw.
TEST_F(NullDeviceTest, DrawsFromUserMemoryUnbindStreamZero)
{
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(48, 0, kFvfXyz, Pool::Managed, &vb), kOk);
    device_->SetStreamSource(0, vb, 0, 12);
    vb->Release(); // still bound: the device keeps it alive
    ASSERT_NE(device_->GetBoundStream(0), nullptr);
    // Only objects that a user still holds are counted; one kept alive by its binding alone is
    // not.
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
    // Two lines need four vertices, each of 16 bytes: three floats for the position and four bytes
    // for the colour.
    const float lines[4][4] = {};
    device_->SetFVF(kFvfXyz | kFvfDiffuse);
    device_->BeginScene();
    EXPECT_EQ(device_->DrawPrimitiveUP(PrimitiveType::LineList, 2, lines, 16), kOk);
    device_->EndScene();
    EXPECT_EQ(device_->GetBoundStream(0), nullptr);
    EXPECT_EQ(record_->CountCalls("DrawPrimitiveUP"), 1u);
}

// Each level, cube face and volume slice has its own bytes. The test writes through a lock and
// then works out where that byte must be in the level's data.
TEST_F(NullDeviceTest, TexturesKeepEveryLevel)
{
    Texture* texture = nullptr;
    // A level count of 0 asks for the full chain: 64, 32, 16, 8, 4, 2, 1 in width.
    ASSERT_EQ(device_->CreateTexture(64, 32, 0, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    ASSERT_EQ(texture->GetLevelCount(), 7u); // 64x32 down to 1x1
    SurfaceDesc desc;
    // Each level halves both sides, so level 2 is 64 / 4 by 32 / 4.
    ASSERT_EQ(texture->GetLevelDesc(2, &desc), kOk);
    EXPECT_EQ(desc.width, 16u);
    EXPECT_EQ(desc.height, 8u);
    LockedRect locked;
    // Left, top, right, bottom, with the last two excluded: two columns and two rows from pixel
    // (1, 2).
    Rect rect{1, 2, 3, 4};
    ASSERT_EQ(texture->LockRect(2, &locked, &rect, 0), kOk);
    // The pitch is that of the whole level, 16 pixels of 4 bytes, however small the locked part
    // is. The pointer, though, starts at the part's corner.
    EXPECT_EQ(locked.pitch, 64);
    static_cast<std::uint32_t*>(locked.bits)[0] = 0x11223344; // pixel (1, 2)
    // A texture level, unlike a buffer, refuses a second lock while the first is open, and notes
    // it too.
    EXPECT_EQ(texture->LockRect(2, &locked, nullptr, 0), kInvalidCall);
    EXPECT_EQ(Violations(GraphicsViolationKind::NestedLock), 1u);
    // This violation was expected. Clearing it lets TearDown still catch any that follow.
    record_->violations.clear();
    texture->UnlockRect(2);
    std::vector<std::uint8_t> level = NullDevice::ReadBytes(texture, 2);
    ASSERT_EQ(level.size(), 16u * 8u * 4u);
    // Two rows of 64 bytes plus one pixel of 4 give offset 132, where the lowest byte of
    // 0x11223344 lies.
    EXPECT_EQ(level[2 * 64 + 4], 0x44);

    // A level's surface shares the level's bytes and keeps the texture alive.
    Surface* surface = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(2, &surface), kOk);
    // The test's reference to the texture goes first; from here only the surface keeps the bytes.
    texture->Release();
    EXPECT_EQ(NullDevice::ReadBytes(surface)[2 * 64 + 4], 0x44);
    surface->Release();
    EXPECT_EQ(device_->CountHeldObjects(), 0u);

    // Device-pool textures without dynamic usage cannot be locked; compressed sizes count blocks.
    Texture* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &target),
              kOk);
    EXPECT_EQ(target->LockRect(0, &locked, nullptr, 0), kInvalidCall);
    target->Release();
    // A render target must be in the default pool, so the managed pool is refused.
    EXPECT_EQ(device_->CreateTexture(8, 8, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Managed, &target),
              kInvalidCall);
    Texture* dxt = nullptr;
    ASSERT_EQ(device_->CreateTexture(8, 8, 0, 0, Format::Dxt1, Pool::Managed, &dxt), kOk);
    // DXT1 stores each block of 4x4 pixels in 8 bytes. At 8x8 that is 2 * 2 blocks, 32 bytes.
    EXPECT_EQ(NullDevice::ReadBytes(dxt, 0).size(), 32u);
    EXPECT_EQ(NullDevice::ReadBytes(dxt, 3).size(), 8u); // 1x1 still takes one block
    dxt->Release();

    CubeTexture* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(16, 1, 0, Format::X8R8G8B8, Pool::Managed, &cube), kOk);
    ASSERT_EQ(cube->LockRect(CubeFace::NegativeZ, 0, &locked, nullptr, 0), kOk);
    static_cast<std::uint8_t*>(locked.bits)[0] = 9;
    cube->UnlockRect(CubeFace::NegativeZ, 0);
    // A write to one face must not show on another, so a second face is read too and still has its
    // 0.
    EXPECT_EQ(NullDevice::ReadBytes(cube, 0, CubeFace::NegativeZ)[0], 9);
    EXPECT_EQ(NullDevice::ReadBytes(cube, 0, CubeFace::PositiveX)[0], 0);
    cube->Release();

    VolumeTexture* volume = nullptr;
    ASSERT_EQ(device_->CreateVolumeTexture(4, 4, 4, 1, 0, Format::L8, Pool::Managed, &volume), kOk);
    LockedBox box;
    ASSERT_EQ(volume->LockBox(0, &box, nullptr, 0), kOk);
    // One byte per pixel makes a row 4 bytes and a slice of four rows 16. The byte written in
    // slice 3 at x 1 is therefore at 3 * 16 + 1 = 49.
    EXPECT_EQ(box.rowPitch, 4);
    EXPECT_EQ(box.slicePitch, 16);
    static_cast<std::uint8_t*>(box.bits)[3 * 16 + 1] = 5;
    volume->UnlockBox(0);
    EXPECT_EQ(NullDevice::ReadBytes(volume)[49], 5);
    volume->Release();
}

// Clears, fills and copies work on real pixels here, though nothing is rasterized for them. The
// test covers which of them keep to the viewport and how depth and stencil share one value.
TEST_F(NullDeviceTest, ClearsFillsAndReadBack)
{
    Texture* target = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, kUsageRenderTarget, Format::A8R8G8B8, Pool::Default, &target),
              kOk);
    Surface* level = nullptr;
    ASSERT_EQ(target->GetSurfaceLevel(0, &level), kOk);
    Surface* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(4, 4, Format::D24S8, 0, 0, false, &depth), kOk);
    // Binding a new target also sets the viewport to its size; the Clear that follows therefore
    // covers all 16 pixels.
    ASSERT_EQ(device_->SetRenderTarget(0, level), kOk);
    ASSERT_EQ(device_->SetDepthStencilSurface(depth), kOk);
    Viewport viewport;
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport, (Viewport{0, 0, 4, 4, 0.0f, 1.0f})); // the new target's whole size

    ASSERT_EQ(device_->Clear(kClearTarget | kClearZBuffer | kClearStencil, 0xFF102030, 1.0f, 7), kOk);
    // Only the viewport's part is cleared.
    ASSERT_EQ(device_->SetViewport({2, 2, 2, 2, 0.0f, 1.0f}), kOk);
    ASSERT_EQ(device_->Clear(kClearTarget, 0x80FFFFFF, 1.0f, 0), kOk);
    // A single pixel, (0, 3), which lies outside the viewport: ColorFill goes by its own rectangle
    // only.
    Rect fill{0, 3, 1, 4};
    ASSERT_EQ(device_->ColorFill(level, &fill, 0xFF0000FF), kOk);

    // The target's pixels are read by way of a system-memory surface of the same size and format.
    Surface* copy = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, Format::A8R8G8B8, Pool::SystemMem, &copy), kOk);
    ASSERT_EQ(device_->GetRenderTargetData(level, copy), kOk);
    std::vector<std::uint8_t> pixels = NullDevice::ReadBytes(copy);
    auto pixel = [&](int x, int y)
    {
        std::uint32_t v;
        // Rows are 4 pixels of 4 bytes, hence y * 16. Copying the bytes avoids reading them
        // through a pointer of another type.
        std::memcpy(&v, &pixels[static_cast<std::size_t>(y * 16 + x * 4)], 4);
        return v;
    };
    EXPECT_EQ(pixels[0], 0x30); // blue, green, red, alpha
    EXPECT_EQ(pixels[3], 0xFF);
    EXPECT_EQ(pixel(1, 1), 0xFF102030u);
    EXPECT_EQ(pixel(2, 2), 0x80FFFFFFu);
    EXPECT_EQ(pixel(0, 3), 0xFF0000FFu);
    std::vector<std::uint8_t> depthBytes = NullDevice::ReadBytes(depth);
    std::uint32_t d;
    std::memcpy(&d, depthBytes.data(), 4);
    EXPECT_EQ(d, 0xFFFFFF07u); // 24-bit depth 1.0 over stencil 7
    // Within the viewport still: depth alone keeps the stencil, both parts replace the pixel.
    auto depthAt = [&](int x, int y)
    {
        // ReadBytes returns a copy, so it has to be called anew to see the clears made in between.
        depthBytes = NullDevice::ReadBytes(depth);
        std::memcpy(&d, &depthBytes[static_cast<std::size_t>(y * 16 + x * 4)], 4);
        return d;
    };
    // Only the viewport's pixels lose their depth, and they keep stencil 7. Pixel (1, 2) is one
    // column outside and stays at full depth.
    ASSERT_EQ(device_->Clear(kClearZBuffer, 0, 0.0f, 0), kOk);
    EXPECT_EQ(depthAt(2, 2), 0x00000007u);
    EXPECT_EQ(depthAt(3, 3), 0x00000007u);
    EXPECT_EQ(depthAt(1, 2), 0xFFFFFF07u);
    // With both flags the stencil becomes 3 inside the viewport, while (2, 1), one row above it,
    // still has 7.
    ASSERT_EQ(device_->Clear(kClearZBuffer | kClearStencil, 0, 1.0f, 3), kOk);
    EXPECT_EQ(depthAt(3, 2), 0xFFFFFF03u);
    EXPECT_EQ(depthAt(2, 1), 0xFFFFFF07u);

    // Colour fills need a device-pool surface; read-back needs matching sizes.
    EXPECT_EQ(device_->ColorFill(copy, nullptr, 0), kInvalidCall);
    Surface* small = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 2, Format::A8R8G8B8, Pool::SystemMem, &small), kOk);
    // The target is 4x4 and this surface 2x2; the copy is refused, not scaled or cut.
    EXPECT_EQ(device_->GetRenderTargetData(level, small), kInvalidCall);
    small->Release();
    copy->Release();
    level->Release();
    target->Release();
    depth->Release();
}

// Present is what moves the picture on: the clear fills the back buffer, and only the presented
// image can be read from the front.
TEST_F(NullDeviceTest, PresentedImageReachesTheFrontBuffer)
{
    ASSERT_EQ(device_->Clear(kClearTarget, 0xFF336699, 1.0f, 0), kOk);
    ASSERT_EQ(device_->Present(), kOk);
    Surface* front = nullptr;
    // A windowed device's front buffer is the desktop.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(1024, 768, Format::A8R8G8B8, Pool::SystemMem, &front),
              kOk);
    ASSERT_EQ(device_->GetFrontBufferData(front), kOk);
    std::vector<std::uint8_t> bytes = NullDevice::ReadBytes(front);
    // Bytes run blue, green, red, alpha, so 0xFF336699 starts with 0x99 and has red 0x33 in third
    // place.
    EXPECT_EQ(bytes[0], 0x99);
    EXPECT_EQ(bytes[2], 0x33);
    // The window is 640 wide, so 639 is its last column, and the green byte after it belongs to
    // the desktop.
    EXPECT_EQ(bytes[639 * 4 + 1], 0x66);
    EXPECT_EQ(bytes[640 * 4 + 1], 0x00); // beyond the window
    front->Release();
    EXPECT_EQ(record_->presents, 1u);
}

// Reset is tried twice: once with a default-pool surface still held, which must fail, and once
// after its release. The states set first are all away from their defaults, so the second half can
// tell that they were put back.
TEST_F(NullDeviceTest, ResetRefusesHeldDefaultPoolObjectsAndRestoresDefaults)
{
    device_->SetRenderState(RenderState::CullMode, kCullNone);
    device_->SetSamplerState(3, SamplerState::MagFilter, kFilterLinear);
    device_->SetTransform(TransformState::World, TranslationMatrix(1, 2, 3));
    device_->SetFVF(kFvfXyz);
    Texture* managed = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &managed), kOk);
    device_->SetTexture(0, managed);
    Surface* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(16, 16, Format::D24S8, 0, 0, false, &depth), kOk);

    // A copy, because the size is changed below and the fixture's parameters are to stay as they
    // are.
    PresentParameters p = params_;
    EXPECT_EQ(device_->Reset(&p), kInvalidCall);
    ASSERT_EQ(Violations(GraphicsViolationKind::ResetWithLiveDefaultPool), 1u);
    // The text names the object that is in the way by its size, which is what a maintainer needs
    // to find the holder.
    EXPECT_NE(record_->violations[0].text.find("16x16"), std::string::npos) << record_->violations[0].text;
    // A refused reset leaves the device unusable until one succeeds; it does not go back to
    // working as before.
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    record_->violations.clear();

    depth->Release();
    p.backBufferWidth = 320;
    p.backBufferHeight = 240;
    ASSERT_EQ(device_->Reset(&p), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
    EXPECT_EQ(device_->GetRenderState(RenderState::CullMode), kCullCcw);
    EXPECT_EQ(device_->GetRenderState(RenderState::ZEnable), kZBufferTrue);
    EXPECT_EQ(device_->GetSamplerState(3, SamplerState::MagFilter), kFilterPoint);
    Matrix world;
    device_->GetTransform(TransformState::World, &world);
    EXPECT_EQ(world, Matrix{});
    EXPECT_EQ(device_->GetFVF(), 0u);
    EXPECT_EQ(device_->GetBoundTexture(0), nullptr);
    Viewport viewport;
    device_->GetViewport(&viewport);
    EXPECT_EQ(viewport.width, 320u);
    Surface* back = nullptr;
    ASSERT_EQ(device_->GetBackBuffer(0, &back), kOk);
    EXPECT_EQ(back->GetDesc().height, 240u);
    // The new back buffer is bound as the render target without a call from the user, and the
    // viewport above already has its width.
    EXPECT_EQ(back, device_->GetBoundRenderTarget(0));
    back->Release();
    // The managed texture survived.
    EXPECT_EQ(managed->GetRefCount(), 1u);
    managed->Release();
    // Only the successful Reset is counted, not the refused one.
    EXPECT_EQ(record_->resets, 1u);
}

TEST_F(NullDeviceTest, TextureStageStatesStartAtTheDefaultsAndAreRecorded)
{
    struct Expected
    {
        std::uint32_t stage;
        TextureStageState state;
        std::uint32_t value;
    };
    // Stage 0 starts out active and the later ones disabled, so the table takes several states of
    // stage 0 and one from two of the others.
    const Expected defaults[] = {
        {0, TextureStageState::ColorOp, kTextureOpModulate},
        {0, TextureStageState::ColorArg1, kTextureArgTexture},
        {0, TextureStageState::ColorArg2, kTextureArgCurrent},
        {0, TextureStageState::AlphaOp, kTextureOpSelectArg1},
        {0, TextureStageState::AlphaArg1, kTextureArgTexture},
        {0, TextureStageState::AlphaArg2, kTextureArgCurrent},
        {1, TextureStageState::ColorOp, kTextureOpDisable},
        {7, TextureStageState::AlphaOp, kTextureOpDisable},
    };
    for (const Expected& e : defaults)
        EXPECT_EQ(device_->GetTextureStageState(e.stage, e.state), e.value)
            << e.stage << " " << static_cast<int>(e.state);

    // The log already has the calls made before this point, so the test counts from here and not
    // from 0.
    std::size_t from = record_->calls.size();
    EXPECT_EQ(device_->SetTextureStageState(0, TextureStageState::AlphaOp, kTextureOpModulate), kOk);
    // Both limits are one past the last valid number, once for the stage and once for the state.
    EXPECT_EQ(
        device_->SetTextureStageState(kTextureStageCount, TextureStageState::AlphaOp, kTextureOpModulate),
        kInvalidCall);
    EXPECT_EQ(device_->SetTextureStageState(0, static_cast<TextureStageState>(kTextureStageStateLimit), 1),
              kInvalidCall);
    // Refused calls are logged as well, with their result, so three calls give three entries.
    ASSERT_EQ(record_->calls.size(), from + 3);
    const NullDeviceCall& set = record_->calls[from];
    EXPECT_EQ(set.name, "SetTextureStageState");
    // The arguments are kept as numbers in the order of the call: stage, state, value.
    EXPECT_EQ(set.args, (std::vector<std::uint64_t>{0, static_cast<std::uint64_t>(TextureStageState::AlphaOp),
                                                    kTextureOpModulate}));
    EXPECT_EQ(set.result, kOk);
    EXPECT_EQ(record_->calls[from + 1].result, kInvalidCall);
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaOp), kTextureOpModulate);

    // The value set above is not the default, so a reset has to turn it back to SelectArg1.
    PresentParameters p = params_;
    ASSERT_EQ(device_->Reset(&p), kOk);
    EXPECT_EQ(device_->GetTextureStageState(0, TextureStageState::AlphaOp), kTextureOpSelectArg1);
}

// Follows a device through loss and recovery, then orders the failure of each kind of object
// creation in the table. Nothing here counts as misuse, so the record must stay without
// violations.
TEST_F(NullDeviceTest, ScriptedLossAndInjectedFailures)
{
    // The device answers lost to two calls of TestCooperativeLevel. Present and Reset in between
    // do not use these up: the second lost answer comes after them, and the third call says that a
    // reset is possible.
    device_->LoseDevice(2);
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device_->Present(), kDeviceLost);
    PresentParameters p = params_;
    EXPECT_EQ(device_->Reset(&p), kDeviceLost); // not yet resettable
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceLost);
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    device_->FailNextReset();
    // The ordered failure is used up here, but the device still needs a reset, and the next
    // attempt succeeds.
    EXPECT_EQ(device_->Reset(&p), kFail);
    EXPECT_EQ(device_->TestCooperativeLevel(), kDeviceNotReset);
    EXPECT_EQ(device_->Reset(&p), kOk);
    EXPECT_EQ(device_->TestCooperativeLevel(), kOk);
    EXPECT_EQ(device_->Present(), kOk);

    struct Case
    {
        NullCreateKind kind;
        // A plain function pointer; the lambdas below capture nothing and so convert to it. Each
        // one creates through a pointer of the exact type and then hands it over as the base type,
        // since the address of a base pointer cannot be passed in its place.
        Result (*create)(NullDevice&, GraphicsObject**);
    } cases[] = {
        {NullCreateKind::VertexBuffer,
         [](NullDevice& d, GraphicsObject** o)
         {
             VertexBuffer* b = nullptr;
             // The result is returned and not asserted, because the same function is called once
             // to fail and once to succeed.
             Result r = d.CreateVertexBuffer(12, 0, 0, Pool::Managed, &b);
             *o = b;
             return r;
         }},
        {NullCreateKind::IndexBuffer,
         [](NullDevice& d, GraphicsObject** o)
         {
             IndexBuffer* b = nullptr;
             Result r = d.CreateIndexBuffer(12, 0, Format::Index16, Pool::Managed, &b);
             *o = b;
             return r;
         }},
        {NullCreateKind::Texture,
         [](NullDevice& d, GraphicsObject** o)
         {
             Texture* t = nullptr;
             Result r = d.CreateTexture(4, 4, 1, 0, Format::A8R8G8B8, Pool::Managed, &t);
             *o = t;
             return r;
         }},
        {NullCreateKind::DepthStencilSurface,
         [](NullDevice& d, GraphicsObject** o)
         {
             Surface* s = nullptr;
             Result r = d.CreateDepthStencilSurface(4, 4, Format::D24S8, 0, 0, false, &s);
             *o = s;
             return r;
         }},
        {NullCreateKind::VertexDeclaration,
         [](NullDevice& d, GraphicsObject** o)
         {
             // The list of elements has no count, so kDeclEnd has to close it.
             const VertexElement elements[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0}, kDeclEnd};
             VertexDeclaration* v = nullptr;
             Result r = d.CreateVertexDeclaration(elements, &v);
             *o = v;
             return r;
         }},
    };
    for (const Case& c : cases)
    {
        device_->FailNextCreate(c.kind);
        GraphicsObject* object = nullptr;
        EXPECT_EQ(c.create(*device_, &object), kOutOfVideoMemory);
        // The failed creation left the typed pointer null, and that is what was handed over; there
        // is nothing to release.
        EXPECT_EQ(object, nullptr);
        ASSERT_EQ(c.create(*device_, &object), kOk); // only the next one fails
        object->Release();
    }
}

// An object that its user never released counts as a leak when the device goes. One that was
// released and is only bound does not.
TEST_F(NullDeviceTest, ReleasingTheDeviceReportsObjectsStillHeld)
{
    expectClean_ = false;
    Texture* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(64, 64, 1, 0, Format::A8R8G8B8, Pool::Managed, &texture), kOk);
    VertexBuffer* bound = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(12, 0, 0, Pool::Managed, &bound), kOk);
    device_->SetStreamSource(0, bound, 0, 12);
    bound->Release(); // released by its user: bound only, not a leak
    // While someone else holds the device, Release returns the number of references left. Only the
    // last Release returns the leaks, which is why both results here are 1 for different reasons.
    device_->AddRef();
    EXPECT_EQ(device_->Release(), 1u); // another user still holds the device

    // The texture alone is counted, not the buffer bound to stream 0.
    EXPECT_EQ(ReleaseDevice(), 1u);
    ASSERT_EQ(Violations(GraphicsViolationKind::LeakedObject), 1u);
    EXPECT_NE(record_->violations[0].text.find("texture 64x64"), std::string::npos)
        << record_->violations[0].text;
    // The leaked texture stays safe to use and to release after the device went.
    LockedRect locked;
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
    texture->UnlockRect(0);
    // The test's reference was the last one, so the count reaches 0 although the device is no
    // longer there.
    EXPECT_EQ(texture->Release(), 0u);
    // The system also keeps the record of its last device, so it can be had without saving it
    // beforehand.
    EXPECT_EQ(system_.GetLastDeviceRecord(), record_);
}

// A long run keeps a bounded log that still shows the last whole frame: frames of varied length
// (one far longer than the limit, with no Present in it) run through a small limit.
TEST_F(NullDeviceTest, TheCallLogKeepsItsSizeAndTheLastFrame)
{
    // Set far below what the frames will need, so that calls are dropped several times during the
    // test.
    record_->callLimit = 40;
    record_->violationLimit = 8;
    // Creating the device may already have logged calls; they count in the sum at the end.
    const std::uint64_t before = record_->calls.size();
    std::uint64_t made = 0;
    // An ASSERT inside the lambda only leaves the lambda, and the loop's own checks then show the
    // damage.
    auto frame = [&](std::uint32_t clears)
    {
        ASSERT_EQ(device_->BeginScene(), kOk);
        for (std::uint32_t i = 0; i < clears; ++i)
            ASSERT_EQ(device_->Clear(kClearTarget, i, 1.0f, 0), kOk);
        ASSERT_EQ(device_->EndScene(), kOk);
        ASSERT_EQ(device_->Present(), kOk);
        // BeginScene, EndScene and Present are the three beside the clears.
        made += clears + 3;
    };
    for (std::uint32_t clears : {3u, 20u, 1u, 500u, 7u, 0u, 12u, 12u, 30u, 2u})
    {
        frame(clears);
        ASSERT_LE(record_->calls.size(), record_->callLimit);
        const std::size_t n = record_->calls.size();
        EXPECT_EQ(record_->calls[n - 1].name, "Present");
        // The frame with 500 clears makes 503 calls and cannot fit in 40, so only its size and its
        // last call are checked.
        if (clears + 3 > record_->callLimit)
            continue;
        // Whatever was dropped, the log still holds the whole frame just presented.
        ASSERT_GE(n, std::size_t(clears) + 3) << clears;
        // Counted back from the end: Present is at n - 1, EndScene at n - 2, and with 20 clears
        // BeginScene is at n - 23.
        EXPECT_EQ(record_->calls[n - clears - 3].name, "BeginScene") << clears;
        EXPECT_EQ(record_->calls[n - 2].name, "EndScene");
    }
    // No call may vanish uncounted: those dropped and those kept add up to all that were made.
    EXPECT_EQ(record_->droppedCalls + record_->calls.size(), before + made);
    EXPECT_EQ(record_->presents, 10u);

    // A frame that is still being drawn keeps its newest calls, the clear colours tell which.
    ASSERT_EQ(device_->BeginScene(), kOk);
    for (std::uint32_t i = 0; i < 1000; ++i)
        ASSERT_EQ(device_->Clear(kClearTarget, i, 1.0f, 0), kOk);
    ASSERT_LE(record_->calls.size(), record_->callLimit);
    // Argument 0 holds the flags and argument 1 the colour, which the loop set to its counter; the
    // last was 999.
    EXPECT_EQ(record_->calls.back().args.at(1), 999u);
    // Closes the scene, so that each EndScene in the loop below is one too many.
    EXPECT_EQ(device_->EndScene(), kOk);

    // Violations are bounded the same way and the newest stay.
    expectClean_ = false;
    for (int i = 0; i < 100; ++i)
        device_->EndScene();
    EXPECT_LE(record_->violations.size(), record_->violationLimit);
    // The test made no violations before the loop, so the dropped and the kept ones together are
    // exactly its 100.
    EXPECT_EQ(record_->droppedViolations + record_->violations.size(), 100u);
    EXPECT_EQ(record_->violations.back().text, "EndScene outside a scene");
}

} // namespace
} // namespace plat
