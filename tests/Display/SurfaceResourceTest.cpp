/*
 * Checks the depth-stencil surfaces that a manager creates, on a device that can be lost, reset or
 * told to fail its next creation. A surface is held through counted handles, and the tests judge
 * it by the captured log lines, the manager's resource count and the device's count of held
 * objects. The fixture takes the manager after the base set-up and releases it before the base
 * tear-down.
 */
#include "Display/SurfaceResourceMgr.h"
#include "DisplayTestFixture.h"

namespace zr
{
namespace
{

using test::DisplayTest;

class SurfaceTest : public DisplayTest
{
protected:
    void SetUp() override
    {
        DisplayTest::SetUp();
        mgr_ = SurfaceResourceMgr::AddRef();
    }
    void TearDown() override
    {
        SurfaceResourceMgr::Release();
        DisplayTest::TearDown();
    }
    SurfaceResourceMgr* mgr_ = nullptr;
};

TEST_F(SurfaceTest, EachResetRestoresEverySurfaceOnce)
{
    DepthStencilHandle a = mgr_->CreateDepthStencil(1024, 1024, plat::Format::D24S8);
    DepthStencilHandle b = mgr_->CreateDepthStencil(512, 256, plat::Format::D16);
    ASSERT_NE(a.Get(), nullptr);
    ASSERT_NE(b.Get(), nullptr);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(CountLines("DepthStencil Restored", QF::kLogDetail), 2u); // also after the first creation
    plat::Surface* before = a->GetSurface();
    ASSERT_NE(before, nullptr);

    for (int reset = 1; reset <= 2; ++reset)
    {
        ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
        // Two lines come from the creations and each reset adds one per surface, so the total is 4
        // after the first reset and 6 after the second. A surface skipped or restored twice would
        // break the sum.
        EXPECT_EQ(CountLines("DepthStencil Restored", QF::kLogDetail), 2u + 2u * reset);
    }
    ASSERT_NE(b->GetSurface(), nullptr);
    plat::SurfaceDesc desc = b->GetSurface()->GetDesc();
    // b is checked because its sides differ, so a swap of width and height during a reset would
    // show.
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.height, 256u);
    EXPECT_EQ(desc.format, plat::Format::D16);
    EXPECT_NE(desc.usage & plat::kUsageDepthStencil, 0u);

    // The surface binds as the device's depth surface.
    EXPECT_EQ(device_->SetDepthStencilSurface(a->GetSurface()), plat::kOk);
    EXPECT_EQ(device_->GetBoundDepthStencil(), a->GetSurface());
    device_->SetDepthStencilSurface(nullptr);
}

TEST_F(SurfaceTest, FailuresLeaveTheSurfaceEmpty)
{
    // The failure is spent on one creation: the next CreateDepthStencil succeeds with nothing to
    // disarm.
    device_->FailNextCreate(plat::NullCreateKind::DepthStencilSurface);
    DepthStencilHandle failed = mgr_->CreateDepthStencil(64, 64, plat::Format::D24S8);
    EXPECT_EQ(failed.Get(), nullptr);
    EXPECT_EQ(CountLines("Depth Stencil Surface failed to initialize", QF::kLogError), 1u);
    EXPECT_EQ(CountLines("DepthStencil Restored", QF::kLogDetail), 0u);
    EXPECT_EQ(mgr_->GetResourceCount(), 0u);

    // Recreation failing at a reset keeps the resource, with no surface and no restored line.
    DepthStencilHandle kept = mgr_->CreateDepthStencil(64, 64, plat::Format::D24S8);
    ASSERT_NE(kept->GetSurface(), nullptr);
    device_->FailNextCreate(plat::NullCreateKind::DepthStencilSurface);
    ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
    EXPECT_EQ(kept->GetSurface(), nullptr);
    // This one line dates from the creation of kept.
    EXPECT_EQ(CountLines("DepthStencil Restored", QF::kLogDetail), 1u);
    // The next reset brings it back.
    ASSERT_EQ(LoseAndReset(mgr_), plat::kOk);
    EXPECT_NE(kept->GetSurface(), nullptr);
}

TEST_F(SurfaceTest, LastHandleReleasesTheSurface)
{
    DepthStencilHandle a = mgr_->CreateDepthStencil(32, 32, plat::Format::D24S8);
    DepthStencilHandle b = a;
    EXPECT_EQ(a->GetRefCount(), 2);
    a = DepthStencilHandle();
    // Dropping one of two handles must leave the resource registered, since b still holds it.
    EXPECT_EQ(mgr_->GetResourceCount(), 1u);
    b = DepthStencilHandle();
    EXPECT_EQ(mgr_->GetResourceCount(), 0u);
    EXPECT_EQ(device_->CountHeldObjects(), 0u);
}

} // namespace
} // namespace zr
