// Where each villager's portrait lands in the gossip icon sheet, and how the portrait waits for a
// lost device: it sleeps while the device is lost, resets it once it can, tries again after a
// failed reset, and never waits on a device that nobody can reset.
#include "Game/World/VillagerPortrait.h"
#include "Application/CommandMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/System/Clock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

TEST(PortraitCellTest, SlotsFillTheFirstTwoColumnsOfTheLowerHalfThreePixelsInside)
{
    struct Case
    {
        int slot, x, y;
    };
    const Case cases[] = {{0, 3, 259}, {3, 3, 451}, {4, 67, 259}, {5, 67, 323}, {7, 67, 451}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.slot);
        const zr::PortraitOrigin at = zr::PortraitCellOrigin(c.slot);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        // The portrait stays inside its 64-pixel cell of the eight columns.
        EXPECT_EQ(at.x % 64, 3);
        EXPECT_LE(at.y % 64 + zr::kPortraitSize, 64 - 3);
    }
}

// Counts the sleeps and takes no time.
class SleepCounter : public plat::Clock
{
public:
    bool HasPerformanceCounter() override { return true; }
    std::uint64_t PerformanceFrequency() override { return 1000; }
    std::uint64_t PerformanceCounter() override { return slept; }
    std::uint32_t Milliseconds() override { return slept; }
    void Sleep(std::uint32_t milliseconds) override
    {
        slept += milliseconds;
        ++sleeps;
    }
    std::uint32_t slept = 0;
    int sleeps = 0;
};

class PortraitDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plat::SetClock(&clock_);
        zr::CommandMgr::AddRef();
        zr::DisplayMgr* display = zr::DisplayMgr::AddRef();
        display->UseGraphicsSystem(std::make_unique<plat::NullGraphicsSystem>());
        zr::DisplaySettings settings;
        settings.windowed = true;
        settings.vertexProcessing = 0;
        ASSERT_EQ(display->Init(nullptr, nullptr, plat::WindowHandle::None, settings, nullptr), 0);
        device_ = static_cast<plat::NullDevice*>(display->GetDevice());
    }
    void TearDown() override
    {
        if (zr::DisplayMgr::Instance() != nullptr)
            zr::DisplayMgr::Release();
        zr::CommandMgr::Release();
        plat::SetClock(nullptr);
    }

    SleepCounter clock_;
    plat::NullDevice* device_ = nullptr;
};

TEST_F(PortraitDeviceTest, ALostDeviceIsSleptOnThenResetAndAFailedResetIsTriedAgain)
{
    ASSERT_NE(device_, nullptr);
    EXPECT_TRUE(zr::WaitForUsableDevice());
    EXPECT_EQ(clock_.sleeps, 0); // a usable device costs no wait

    device_->LoseDevice(3);
    device_->FailNextReset(2);
    EXPECT_TRUE(zr::WaitForUsableDevice());
    EXPECT_EQ(clock_.sleeps, 3);
    EXPECT_EQ(clock_.slept, 300u);
    EXPECT_FALSE(device_->IsLost());
    EXPECT_EQ(device_->TestCooperativeLevel(), plat::kOk);
}

TEST(PortraitWaitTest, ADeviceThatNobodyCanResetIsNotWaitedFor)
{
    // A device of its own, as tools have, without a display manager to reset it.
    SleepCounter clock;
    plat::SetClock(&clock);
    plat::NullGraphicsSystem system;
    plat::PresentParameters params;
    plat::GraphicsDevice* device = nullptr;
    ASSERT_EQ(system.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                  plat::kCreateMixedVertexProcessing, &params, &device),
              plat::kOk);
    auto* null = static_cast<plat::NullDevice*>(device);
    zr::SetDisplayDevice(null);
    null->LoseDevice(1);
    EXPECT_FALSE(zr::WaitForUsableDevice());
    EXPECT_EQ(clock.sleeps, 0);
    zr::SetDisplayDevice(nullptr);
    EXPECT_FALSE(zr::WaitForUsableDevice()); // nor on no device at all
    EXPECT_EQ(null->Release(), 0u);
    plat::SetClock(nullptr);
}

} // namespace
