// The village in view on a headless device that is lost over and over.
#include "Display/DisplayMgr.h"
#include "GameInPlay.h"
#include "Platform/Graphics/NullDevice.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace flowtest
{
namespace
{

class DeviceLoss : public GameInPlay
{
protected:
    void TearDown() override
    {
        GameInPlay::TearDown();
        plat::SetClock(nullptr);
    }
    // Outlives the shutdown, whose timers still read it. A lost frame sleeps a tenth of a second:
    // only counted here, so the run takes no real time.
    test::ManualClock clock;
    static plat::NullDevice& Device()
    {
        return *dynamic_cast<plat::NullDevice*>(zr::DisplayMgr::Instance()->GetDevice());
    }
};

// Lost every hundred frames for ten thousand frames: every loss skips its frames and is reset,
// the device holds no more at the end than after the first reset, and the frame after the last loss draws
// what the frame before the first one drew.
TEST_F(DeviceLoss, LostEveryHundredFramesItComesBackEachTimeAndLeaksNothing)
{
    plat::SetClock(&clock);
    // Paused, every frame draws the same picture.
    Run("Game_Pause");
    plat::NullDevice& device = Device();
    const auto record = device.GetRecord();
    game_->Render(0.0f);
    auto drawn = [&]
    {
        const std::uint64_t before = record->primitivesDrawn;
        game_->Render(0.0f);
        return record->primitivesDrawn - before;
    };
    const std::uint64_t picture = drawn();
    ASSERT_GT(picture, 0u);
    const std::uint32_t presents = record->presents;
    const std::uint32_t resets = record->resets;
    constexpr int kFrames = 10000;
    constexpr int kEvery = 100;
    constexpr std::uint32_t kLostTests = 2;
    std::size_t held = 0;
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (frame % kEvery == 0)
            device.LoseDevice(kLostTests);
        game_->Render(0.0f);
        if (frame % kEvery == int(kLostTests) && device.IsLost())
            FAIL() << "still lost at frame " << frame << ": " << record->DescribeViolations();
        // The first reset lets go of one object the start-up held; from then on the count stays.
        if (frame == kEvery)
            held = device.CountHeldObjects();
    }
    EXPECT_EQ(record->resets - resets, std::uint32_t(kFrames / kEvery));
    EXPECT_EQ(record->presents - presents, std::uint32_t(kFrames - kFrames / kEvery * int(kLostTests)));
    EXPECT_EQ(int(clock.slept.size()), kFrames / kEvery * int(kLostTests));
    EXPECT_EQ(device.CountHeldObjects(), held);
    EXPECT_TRUE(record->violations.empty()) << record->DescribeViolations();
    EXPECT_EQ(drawn(), picture);
}

} // namespace
} // namespace flowtest
