/*
 * Drives static and dynamic vertex and index buffers against a null device that records calls and
 * rule violations, and reads device memory back to see where each write landed. Static buffers are
 * built directly through their handles and write through a system-memory shadow. Dynamic ones come
 * from a manager, which lists them, so that a device reset can drop and rebuild their device
 * buffers. The managers depend on the current display device, so they are taken after it is set up
 * and released before it is torn down.
 */
#include "Display/IBResource.h"
#include "Display/IBResourceMgr.h"
#include "Display/VBResource.h"
#include "Display/VBResourceMgr.h"
#include "DisplayTestFixture.h"

#include <cstring>

namespace zr
{
namespace
{

using test::DisplayTest;

// Holds one reference to each manager while a test runs. Handles local to a test body are
// destroyed before TearDown, so dynamic buffers normally go back to managers that still exist.
class BufferTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        // The device must come first, because VBResourceMgr::AddRef reads its limits from the
        // current display device.
        DisplayTest::SetUp();
        ibMgr_ = IBResourceMgr::AddRef();
        vbMgr_ = VBResourceMgr::AddRef();
    }
    void TearDown() override
    {
        VBResourceMgr::Release();
        IBResourceMgr::Release();
        DisplayTest::TearDown();
    }

    IBResourceMgr* ibMgr_ = nullptr;
    VBResourceMgr* vbMgr_ = nullptr;
};

TEST_F(BufferTest, ManagerTakesThePrimitiveLimitFromTheDevice)
{
    // Dropping the fixture's reference lets the AddRef below start a new manager while the other
    // device is current.
    VBResourceMgr::Release();
    plat::NullGraphicsScript script;
    script.caps.maxPrimitiveCount = 54321; // a card of its own, so the number can only come from it
    plat::NullGraphicsSystem system(script);
    plat::PresentParameters params = params_;
    plat::GraphicsDevice* device = nullptr;
    ASSERT_EQ(system.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                  plat::kCreateMixedVertexProcessing, &params, &device),
              plat::kOk);
    SetDisplayDevice(device);
    // Zeroed so that a value left by the fixture's own manager cannot satisfy the check.
    g_maxPrimitiveCount = 0;
    vbMgr_ = VBResourceMgr::AddRef();
    EXPECT_EQ(g_maxPrimitiveCount, 54321u);
    // The fixture's device goes back in place before the local one is released. The expected count
    // of 0 also shows that the new manager kept no reference to the local device.
    SetDisplayDevice(device_);
    EXPECT_EQ(device->Release(), 0u);
}

TEST_F(BufferTest, StaticVertexBufferWritesReachTheHardwareCopy)
{
    VBHandle vb(4, 20, plat::kFvfXyz | plat::kFvfTex1, false);
    ASSERT_NE(vb.Get(), nullptr);
    EXPECT_EQ(vb->GetRefCount(), 1);
    EXPECT_EQ(vb->GetHardwareBuffer()->GetPool(), plat::Pool::Managed);
    EXPECT_EQ(vb->GetShadowBuffer()->GetPool(), plat::Pool::SystemMem);
    EXPECT_NE(vb->GetShadowBuffer()->GetDesc().usage & plat::kUsageSoftwareProcessing, 0u);

    // Static locks take the first element, the count and then the flags; a count of -1 from
    // element 0 covers the whole buffer, here 4 * 20 = 80 bytes or 20 floats.
    auto* data = static_cast<float*>(vb->Lock(0, -1, 0));
    ASSERT_NE(data, nullptr);
    for (int i = 0; i < 20; ++i)
        data[i] = static_cast<float>(i);
    EXPECT_EQ(vb->GetLockCount(), 1);
    vb->Unlock();
    EXPECT_EQ(vb->GetLockCount(), 0);
    std::vector<std::uint8_t> hardware = plat::NullDevice::ReadBytes(vb->GetHardwareBuffer());
    ASSERT_EQ(hardware.size(), 80u);
    float last;
    // Float 19 starts at byte 19 * 4 = 76, the last four bytes of the buffer.
    std::memcpy(&last, &hardware[76], 4);
    EXPECT_EQ(last, 19.0f);

    // A part: the second vertex only.
    auto* second = static_cast<float*>(vb->Lock(1, 1, 0));
    ASSERT_NE(second, nullptr);
    second[0] = -1.0f;
    vb->Unlock();
    hardware = plat::NullDevice::ReadBytes(vb->GetHardwareBuffer());
    float x;
    // Vertex 1 starts at byte 1 * 20, so the pointer from the partial lock was already moved to
    // that vertex.
    std::memcpy(&x, &hardware[20], 4);
    EXPECT_EQ(x, -1.0f);

    // Copies share; the last handle deletes without any manager.
    VBHandle copy(vb);
    EXPECT_EQ(vb->GetRefCount(), 2);
}

TEST_F(BufferTest, LocksPastTheEndGiveNothingAndLeaveTheBufferUnlocked)
{
    VBHandle vb(4, 12, plat::kFvfXyz, false);
    IBHandle ib(4, 101); // all four buffers hold four elements
    ASSERT_NE(vb.Get(), nullptr);
    ASSERT_NE(ib.Get(), nullptr);
    DynamicVBHandle dvb = vbMgr_->CreateDynamicVB(4, 12, plat::kFvfXyz, false);
    DynamicIBHandle dib = ibMgr_->CreateDynamicIB(4, 101);
    ASSERT_NE(dvb.Get(), nullptr);
    ASSERT_NE(dib.Get(), nullptr);

    struct Range
    {
        // With four elements, {3, 2} starts inside but ends at 5, and {1, -1} fails because -1 is
        // refused here from any start but 0. Empty counts and negative ones other than -1 are
        // refused too. 0xFFFFFFFF + 2 wraps round to 1 in 32 bits, so a bounds check that simply
        // added the two would let the last case through.
        unsigned first;
        int count;
    } const bad[] = {{4, 1}, {3, 2}, {1, -1}, {5, -1}, {4, 0}, {0, 0}, {0, -2}, {0xFFFFFFFFu, 2}};
    for (const Range& r : bad)
    {
        SCOPED_TRACE(::testing::Message() << r.first << ", " << r.count);
        EXPECT_EQ(vb->Lock(r.first, r.count, 0), nullptr);
        EXPECT_EQ(ib->Lock(r.first, r.count, 0), nullptr);
        // Dynamic locks take the flags before the count, the reverse of the static ones. Both are
        // integers, so swapped arguments can compile unnoticed.
        EXPECT_EQ(dvb->Lock(r.first, plat::kLockDiscard, r.count), nullptr);
        EXPECT_EQ(dib->Lock(r.first, plat::kLockDiscard, r.count), nullptr);
        // A refused lock does not count as one, so a caller that gets null has nothing to unlock.
        EXPECT_EQ(vb->GetLockCount(), 0);
        EXPECT_EQ(ib->GetLockCount(), 0);
        EXPECT_EQ(dvb->GetLockCount(), 0);
        EXPECT_EQ(dib->GetLockCount(), 0);
    }
    // The buffers are really unlocked: a proper lock now is no nested lock.
    ASSERT_NE(vb->Lock(3, 1, 0), nullptr);
    vb->Unlock();
    ASSERT_NE(dib->Lock(0, plat::kLockDiscard, -1), nullptr);
    EXPECT_EQ(dib->GetLastLockFlags(), plat::kLockDiscard);
    dib->Unlock();
    EXPECT_EQ(dib->GetLockCount(), 0);
}

TEST_F(BufferTest, StaticIndexBufferWritesReachTheHardwareCopy)
{
    IBHandle ib(3, 102);
    ASSERT_NE(ib.Get(), nullptr);
    EXPECT_EQ(ib->GetIndexSize(), 4u);
    EXPECT_EQ(ib->GetFormat(), plat::Format::Index32);
    auto* indices = static_cast<std::uint32_t*>(ib->Lock(0, -1, 0));
    ASSERT_NE(indices, nullptr);
    indices[0] = 7;
    indices[2] = 0x01020304;
    ib->Unlock();
    std::vector<std::uint8_t> hardware = plat::NullDevice::ReadBytes(ib->GetHardwareBuffer());
    EXPECT_EQ(hardware[0], 7);
    // Index 2 starts at byte 2 * 4 = 8, and little-endian order puts the low byte of 0x01020304
    // there first.
    EXPECT_EQ(hardware[8], 0x04);
    EXPECT_EQ(IBHandle(2, 101)->GetIndexSize(), 2u);

    // A failed creation leaves the handle empty with its line.
    device_->FailNextCreate(plat::NullCreateKind::IndexBuffer);
    IBHandle failed(3, 101);
    // The handle can still be constructed when creation fails, so callers must test Get() before
    // going through it.
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_EQ(CountLines("Index Buffer failed to initialize", QF::kLogError), 1u);
    device_->FailNextCreate(plat::NullCreateKind::VertexBuffer);
    VBHandle failedVB(3, 12, plat::kFvfXyz, false);
    EXPECT_EQ(failedVB.Get(), nullptr);
    EXPECT_EQ(CountLines("Vertex Buffer Failed to initialize", QF::kLogError), 1u);
}

TEST_F(BufferTest, ResetWaitsForTheManagersAndBringsTheBuffersBack)
{
    DynamicVBHandle vb = vbMgr_->CreateDynamicVB(32, 16, plat::kFvfXyz | plat::kFvfDiffuse, false);
    DynamicIBHandle ib = ibMgr_->CreateDynamicIB(48, 101);
    ASSERT_NE(vb.Get(), nullptr);
    ASSERT_NE(ib.Get(), nullptr);
    EXPECT_EQ(vb->GetRefCount(), 1);
    EXPECT_EQ(vb->GetHardwareBuffer()->GetPool(), plat::Pool::Default);
    EXPECT_EQ(vbMgr_->GetResourceCount(), 1u);

    // The argument is the number of polls that still report the device lost; the one after it
    // reports that a reset is possible.
    device_->LoseDevice(1);
    EXPECT_EQ(device_->TestCooperativeLevel(), plat::kDeviceLost);
    EXPECT_EQ(device_->TestCooperativeLevel(), plat::kDeviceNotReset);

    // Nobody told the buffers: the device refuses, and says why.
    plat::PresentParameters p = params_;
    EXPECT_EQ(device_->Reset(&p), plat::kInvalidCall);
    // The two are the vertex buffer's hardware copy and the index buffer. Default-pool buffers
    // must be gone before a reset can succeed.
    EXPECT_EQ(record_->CountViolations(plat::GraphicsViolationKind::ResetWithLiveDefaultPool), 2u);
    record_->violations.clear();

    // A lock left open at the loss is closed by it.
    EXPECT_EQ(ib->GetRefCount(), 1);
    ASSERT_NE(vb->Lock(0, plat::kLockDiscard, -1), nullptr);
    ASSERT_NE(ib->Lock(0, plat::kLockDiscard, -1), nullptr);
    // Passing the managers lets them release and rebuild their buffers around the reset. The two
    // locks above get no Unlock of their own, and their pointers must not be used past this point.
    ASSERT_EQ(LoseAndReset(vbMgr_, ibMgr_), plat::kOk);
    EXPECT_EQ(ib->GetLockCount(), 0);
    EXPECT_NE(ib->Lock(0, plat::kLockDiscard, 4), nullptr);
    ib->Unlock();
    EXPECT_EQ(device_->TestCooperativeLevel(), plat::kOk);
    ASSERT_NE(vb->GetHardwareBuffer(), nullptr);
    // The same resource, through the same handle, has a device buffer of the old size again: 32 *
    // 16 = 512 bytes here, and 48 * 2 = 96 for the indices.
    EXPECT_EQ(vb->GetHardwareBuffer()->GetDesc().size, 32u * 16u);
    EXPECT_EQ(vb->GetLockCount(), 0);
    ASSERT_NE(ib->GetBuffer(), nullptr);
    EXPECT_EQ(ib->GetBuffer()->GetDesc().size, 96u);
    EXPECT_NE(vb->Lock(0, plat::kLockDiscard, -1), nullptr);
    vb->Unlock();
}

TEST_F(BufferTest, SoftwareCopyOnceAskedForMirrorsEveryUnlockAlsoAfterAReset)
{
    DynamicVBHandle vb = vbMgr_->CreateDynamicVB(8, 12, plat::kFvfXyz, false);
    ASSERT_NE(vb.Get(), nullptr);
    plat::VertexBuffer* hardware = vb->GetBuffer(false);
    EXPECT_EQ(hardware, vb->GetHardwareBuffer());
    EXPECT_FALSE(vb->IsSoftwareCopyCurrent());

    // Before the switch writes go straight to the hardware buffer.
    auto* p = static_cast<std::uint8_t*>(vb->Lock(0, plat::kLockDiscard, -1));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0x11, 96);
    vb->Unlock();
    EXPECT_EQ(plat::NullDevice::ReadBytes(hardware)[0], 0x11);
    // The software copy exists from the start but stays at zero, since nothing has asked for it
    // yet.
    EXPECT_EQ(plat::NullDevice::ReadBytes(vb->GetSoftwareBuffer())[0], 0x00);

    // The first software request seeds the copy from the hardware buffer, with plain locks on
    // both (the hardware buffer is write-only).
    std::size_t callsBefore = record_->calls.size();
    plat::VertexBuffer* software = vb->GetBuffer(true);
    std::size_t seedLocks = 0;
    for (std::size_t i = callsBefore; i < record_->calls.size(); ++i)
        if (record_->calls[i].name == "VertexBuffer::Lock")
        {
            ++seedLocks;
            // Argument 3 holds the lock flags.
            EXPECT_EQ(record_->calls[i].args.at(3), 0u);
        }
    // One lock reads the hardware buffer and one writes the software copy.
    EXPECT_EQ(seedLocks, 2u);
    EXPECT_EQ(software, vb->GetSoftwareBuffer());
    // Byte 95 is the last of 8 * 12 = 96, so the seeding covered the whole buffer.
    EXPECT_EQ(plat::NullDevice::ReadBytes(software)[95], 0x11);
    EXPECT_TRUE(vb->IsSoftwareCopyCurrent());
    EXPECT_EQ(vb->GetBuffer(false), hardware);

    auto writeAndCheck = [&](std::uint8_t value)
    {
        // One vertex from vertex 2 on: 12 bytes starting at 2 * 12 = 24.
        auto* q = static_cast<std::uint8_t*>(vb->Lock(2, plat::kLockNoOverwrite, 1));
        ASSERT_NE(q, nullptr);
        std::memset(q, value, 12);
        vb->Unlock();
        std::vector<std::uint8_t> soft = plat::NullDevice::ReadBytes(vb->GetSoftwareBuffer());
        std::vector<std::uint8_t> hard = plat::NullDevice::ReadBytes(vb->GetHardwareBuffer());
        EXPECT_EQ(soft[24], value);
        // Comparing the whole buffers also catches a mirror that disturbs the vertices outside the
        // lock.
        EXPECT_EQ(hard, soft);
    };
    writeAndCheck(0x22);
    // Each unlock copies what its lock covered, not the whole buffer.
    const std::size_t mark = record_->calls.size();
    writeAndCheck(0x33);
    std::size_t locks = 0;
    for (std::size_t i = mark; i < record_->calls.size(); ++i)
        if (record_->calls[i].name == "VertexBuffer::Lock")
        {
            ++locks;
            EXPECT_EQ(record_->calls[i].args.at(1), 24u) << "offset";
            EXPECT_EQ(record_->calls[i].args.at(2), 12u) << "size";
        }
    // The exact count works because ReadBytes, called twice inside the helper, adds no recorded
    // lock.
    EXPECT_EQ(locks, 3u) << "the write, and the copy's two";

    // The request for a software copy outlives the reset: mirroring goes on without another
    // GetBuffer(true).
    ASSERT_EQ(LoseAndReset(vbMgr_), plat::kOk);
    EXPECT_TRUE(vb->IsSoftwareCopyCurrent());
    writeAndCheck(0x44);
}

TEST_F(BufferTest, PointBuffersUseOnlyTheirSoftwareCopy)
{
    DynamicVBHandle points = vbMgr_->CreateDynamicVB(16, 16, plat::kFvfXyz | plat::kFvfDiffuse, true);
    ASSERT_NE(points.Get(), nullptr);
    // For a point buffer even a request for the hardware buffer yields the software copy, so
    // callers must not assume that false means device memory.
    EXPECT_EQ(points->GetBuffer(false), points->GetSoftwareBuffer());
    EXPECT_NE(points->GetHardwareBuffer()->GetDesc().usage & plat::kUsagePoints, 0u);
    auto* p = static_cast<std::uint8_t*>(points->Lock(0, plat::kLockDiscard, -1));
    ASSERT_NE(p, nullptr);
    p[0] = 0x5A;
    points->Unlock();
    EXPECT_EQ(plat::NullDevice::ReadBytes(points->GetSoftwareBuffer())[0], 0x5A);
    // Writes never reach the hardware buffer of a point buffer, so its bytes stay at zero.
    EXPECT_EQ(plat::NullDevice::ReadBytes(points->GetHardwareBuffer())[0], 0x00);
}

TEST_F(BufferTest, LastHandleReturnsTheBufferToItsManager)
{
    DynamicVBHandle vb = vbMgr_->CreateDynamicVB(4, 12, plat::kFvfXyz, false);
    DynamicVBHandle other = vbMgr_->CreateDynamicVB(4, 12, plat::kFvfXyz, false);
    ASSERT_EQ(vbMgr_->GetResourceCount(), 2u);
    {
        DynamicVBHandle copy = vb;
        EXPECT_EQ(vb->GetRefCount(), 2);
    }
    // The manager counts resources, not handles, so the copy coming and going changes nothing
    // here.
    EXPECT_EQ(vbMgr_->GetResourceCount(), 2u);
    // Assigning an empty handle drops the last reference, which takes the resource off the
    // manager's list and frees its device buffers.
    vb = DynamicVBHandle();
    EXPECT_EQ(vbMgr_->GetResourceCount(), 1u);
    EXPECT_EQ(device_->CountHeldObjects(), 2u); // the other buffer's two device buffers

    // A resource the manager does not list is left alone.
    auto* stray = new DynamicVBResource(4, 12, plat::kFvfXyz, false);
    // Release neither deletes the stray nor lowers the count, so ownership stays with the test,
    // which deletes it below.
    vbMgr_->Release(stray);
    EXPECT_EQ(vbMgr_->GetResourceCount(), 1u);
    delete stray;

    device_->FailNextCreate(plat::NullCreateKind::VertexBuffer);
    DynamicVBHandle failed = vbMgr_->CreateDynamicVB(4, 12, plat::kFvfXyz, false);
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_EQ(CountLines("Dynamic Vertex Buffer failed to initialize", QF::kLogError), 1u);
    device_->FailNextCreate(plat::NullCreateKind::IndexBuffer);
    EXPECT_EQ(ibMgr_->CreateDynamicIB(4, 101).Get(), nullptr);
    EXPECT_EQ(CountLines("Index Buffer failed to initialize", QF::kLogError), 1u);
    // The failed creation was not listed; only the buffer held by other remains.
    EXPECT_EQ(vbMgr_->GetResourceCount(), 1u);
}

TEST_F(BufferTest, NestedStaticLocksCopyTheShadowAtEachUnlock)
{
    // The stride given, not the vertex format, sets the size: 4 * 4 = 16 bytes.
    VBHandle vb(4, 4, plat::kFvfXyz, false);
    IBHandle ib(4, 101);
    ASSERT_NE(vb.Get(), nullptr);
    ASSERT_NE(ib.Get(), nullptr);
    auto* outer = static_cast<std::uint8_t*>(vb->Lock(0, -1, 0));
    // Both pointers lead into the same shadow, so inner[0] is byte 2 * 4 = 8 of the buffer.
    auto* inner = static_cast<std::uint8_t*>(vb->Lock(2, 1, 0));
    auto* indices = static_cast<std::uint16_t*>(ib->Lock(0, -1, 0));
    ASSERT_NE(ib->Lock(1, 1, 0), nullptr);
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(indices, nullptr);
    EXPECT_EQ(vb->GetLockCount(), 2);
    outer[0] = 0xA1;
    inner[0] = 0xB2;
    indices[3] = 0x0C0D;

    // This ends only the inner lock, yet outer[0], written under the lock that is still open, must
    // arrive in the hardware buffer as well.
    vb->Unlock();
    ib->Unlock();
    EXPECT_EQ(vb->GetLockCount(), 1);
    EXPECT_EQ(ib->GetLockCount(), 1);
    std::vector<std::uint8_t> hardware = plat::NullDevice::ReadBytes(vb->GetHardwareBuffer());
    EXPECT_EQ(hardware[0], 0xA1);
    EXPECT_EQ(hardware[8], 0xB2);
    // Index 3 starts at byte 3 * 2 = 6, where the low byte of 0x0C0D lies.
    EXPECT_EQ(plat::NullDevice::ReadBytes(ib->GetHardwareBuffer())[6], 0x0D);
    vb->Unlock();
    ib->Unlock();
    EXPECT_EQ(vb->GetLockCount(), 0);
    EXPECT_EQ(ib->GetLockCount(), 0);
    vb->Unlock(); // one too many: nothing
    EXPECT_EQ(vb->GetLockCount(), 0);

    // The device sees a second lock of a locked buffer; that is the callers' fault to report.
    EXPECT_GT(record_->CountViolations(plat::GraphicsViolationKind::NestedLock), 0u);
    // The nested locks were deliberate, so their violations are dropped from the record.
    record_->violations.clear();
}

TEST_F(BufferTest, APendingStaticWriteReachesTheHardwareWhenTheLastHandleGoes)
{
    plat::VertexBuffer* vbHardware = nullptr;
    plat::IndexBuffer* ibHardware = nullptr;
    {
        VBHandle vb(2, 4, plat::kFvfXyz, false);
        IBHandle ib(2, 101);
        ASSERT_NE(vb.Get(), nullptr);
        ASSERT_NE(ib.Get(), nullptr);
        vbHardware = vb->GetHardwareBuffer();
        ibHardware = ib->GetHardwareBuffer();
        vbHardware->AddRef(); // keeps the bytes readable after the resources are gone
        ibHardware->AddRef();
        // Neither lock is ever unlocked, so only the destruction of the last handle can carry
        // these bytes over. They land at byte 1 * 4 = 4 of the vertex buffer and, low byte first,
        // at byte 1 * 2 = 2 of the index buffer.
        static_cast<std::uint8_t*>(vb->Lock(1, 1, 0))[0] = 0x77;
        static_cast<std::uint16_t*>(ib->Lock(0, -1, 0))[1] = 0x0605;
    }
    EXPECT_EQ(plat::NullDevice::ReadBytes(vbHardware)[4], 0x77);
    EXPECT_EQ(plat::NullDevice::ReadBytes(ibHardware)[2], 0x05);
    // The test's own references must go before the count below, or the device would still hold
    // both buffers.
    vbHardware->Release();
    ibHardware->Release();
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
}

TEST_F(BufferTest, ManagersGoingFirstDropTheDeviceBuffersButNotTheResources)
{
    DynamicVBHandle vb = vbMgr_->CreateDynamicVB(4, 12, plat::kFvfXyz, false);
    DynamicIBHandle ib = ibMgr_->CreateDynamicIB(4, 102);
    ASSERT_NE(vb.Get(), nullptr);
    ASSERT_NE(ib.Get(), nullptr);
    ASSERT_NE(vb->Lock(0, plat::kLockDiscard, -1), nullptr);
    // The managers go while handles and an open lock are still alive. TearDown calls both Release
    // functions again later, with no manager left.
    VBResourceMgr::Release();
    IBResourceMgr::Release();
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
    EXPECT_EQ(vb->GetHardwareBuffer(), nullptr);
    EXPECT_EQ(vb->GetLockCount(), 0);
    EXPECT_EQ(ib->GetBuffer(), nullptr);
    EXPECT_EQ(vb->GetRefCount(), 1);
    // A resource whose device buffers were dropped still answers calls but gives null for a lock.
    EXPECT_EQ(vb->Lock(0, 0, -1), nullptr);

    // With no manager to give them back to, the handles let go and the test deletes them.
    DynamicVBResource* vbResource = vb.Get();
    // The raw pointers are saved before the handles are emptied; afterwards nothing else would
    // refer to the resources and they would leak.
    DynamicIBResource* ibResource = ib.Get();
    vb = DynamicVBHandle();
    ib = DynamicIBHandle();
    delete vbResource;
    delete ibResource;
}

} // namespace
} // namespace zr
