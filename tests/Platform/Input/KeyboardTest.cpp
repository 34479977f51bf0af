/*
 * Tests the two ways to read a keyboard device: GetState for which keys are down, and GetEvents
 * for the buffered presses and releases. Keys and focus changes are injected, so the order of
 * events is exact. A device must be acquired before it can be read, and losing focus ends that
 * until it is acquired again.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Platform/Input/Keyboard.h"
#include "Platform/Input/ScanCodes.h"
#include "Support/WindowFixture.h"

using namespace plat;

namespace
{

class KeyboardTest : public test::MainWindowTest
{
protected:
    // Reads with room for twice the buffer, so one call takes all that is waiting. The count
    // starts at 99 so that a call which fails to set it shows up as a wrong size.
    std::vector<KeyEvent> ReadEvents(Keyboard& keyboard, InputResult expected = InputResult::Ok)
    {
        std::vector<KeyEvent> events(Keyboard::kBufferSize * 2);
        std::size_t count = 99;
        EXPECT_EQ(keyboard.GetEvents(events, count), expected);
        events.resize(count);
        return events;
    }
};

TEST_F(KeyboardTest, PressAndReleaseBetweenTwoReadsIsSeen)
{
    Keyboard keyboard(window);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    KeyState state{};
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::C], 0);

    InjectKey(scan::C, true);
    InjectKey(scan::C, false);
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::C], 0x80) << "the tap reads down once";
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::C], 0);

    // The state reads above took nothing from the event buffer: both events are still there, with
    // consecutive sequence numbers.
    std::vector<KeyEvent> events = ReadEvents(keyboard);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].scanCode, scan::C);
    EXPECT_EQ(events[0].state, 0x80);
    EXPECT_EQ(events[1].scanCode, scan::C);
    EXPECT_EQ(events[1].state, 0);
    EXPECT_EQ(events[1].sequence, events[0].sequence + 1);
}

TEST_F(KeyboardTest, HeldKeyStaysDownAndRepeatsAreNoEvents)
{
    Keyboard keyboard(window);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    InjectKey(scan::W, true);
    // The third argument marks a repeat. Ten of them add nothing, so one event is read below.
    for (int i = 0; i < 10; ++i)
        InjectKey(scan::W, true, true);
    KeyState state{};
    for (int read = 0; read < 2; ++read)
    {
        ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
        EXPECT_EQ(state[scan::W], 0x80);
    }
    EXPECT_EQ(ReadEvents(keyboard).size(), 1u);
    InjectKey(scan::W, false);
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::W], 0);
}

TEST_F(KeyboardTest, FocusLossGivesInputLostAndOneAcquireRecovers)
{
    Keyboard keyboard(window);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    InjectKey(scan::A, true);
    LoseFocus();
    InjectKey(scan::S, true); // typed into another window: never ours
    KeyState state{};
    // The loss is reported once; after that the device is simply not acquired.
    EXPECT_EQ(keyboard.GetState(state), InputResult::InputLost);
    EXPECT_EQ(keyboard.GetState(state), InputResult::NotAcquired);
    EXPECT_EQ(keyboard.Acquire(), InputResult::OtherAppHasPriority) << "foreground only";

    GainFocus();
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_TRUE(ReadEvents(keyboard).empty()) << "events from before the loss are gone";

    // A loss and regain between two reads is still a loss.
    LoseFocus();
    GainFocus();
    std::size_t count = 0;
    KeyEvent event;
    // The window has focus again, yet the device must still report the loss, here through
    // GetEvents instead of GetState.
    EXPECT_EQ(keyboard.GetEvents({&event, 1}, count), InputResult::InputLost);
    EXPECT_EQ(keyboard.Acquire(), InputResult::Ok);
    EXPECT_EQ(keyboard.Flush(), InputResult::Ok);
}

TEST_F(KeyboardTest, BufferKeepsTheOldest64Events)
{
    Keyboard keyboard(window);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    for (int i = 0; i < 35; ++i) // 70 events
    {
        InjectKey(scan::Q, true);
        InjectKey(scan::Q, false);
    }
    // The 70 events are more than the buffer holds, so the read reports the overflow and still
    // delivers a full buffer.
    std::vector<KeyEvent> events = ReadEvents(keyboard, InputResult::BufferOverflow);
    ASSERT_EQ(events.size(), Keyboard::kBufferSize);
    for (std::size_t i = 1; i < events.size(); ++i)
        EXPECT_EQ(events[i].sequence, events[0].sequence + i);
    // Presses and releases alternate from a press, so an even number of events ends with a
    // release.
    EXPECT_EQ(events.back().state, 0);
    // Expects Ok as well as no events: the overflow is reported only once.
    EXPECT_TRUE(ReadEvents(keyboard).empty());

    // Reading in pieces keeps the order.
    InjectKey(scan::Z, true);
    InjectKey(scan::Z, false);
    InjectKey(scan::D, true);
    KeyEvent one;
    std::size_t count = 0;
    // With room for one event, the call takes the first and leaves the other two for the next
    // read.
    ASSERT_EQ(keyboard.GetEvents({&one, 1}, count), InputResult::Ok);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(one.scanCode, scan::Z);
    events = ReadEvents(keyboard);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].scanCode, scan::D);
    ASSERT_EQ(keyboard.Flush(), InputResult::Ok);
}

TEST_F(KeyboardTest, UnacquiredDeviceReadsNothing)
{
    Keyboard keyboard(window);
    KeyState state{};
    EXPECT_EQ(keyboard.GetState(state), InputResult::NotAcquired);
    InjectKey(scan::Escape, true);
    ASSERT_EQ(keyboard.Acquire(), InputResult::Ok);
    // The press came before Acquire, so it makes no event, though the state below does show the
    // key down.
    EXPECT_TRUE(ReadEvents(keyboard).empty());
    ASSERT_EQ(keyboard.GetState(state), InputResult::Ok);
    EXPECT_EQ(state[scan::Escape], 0x80) << "a key held before acquiring is down";
    keyboard.Unacquire();
    EXPECT_FALSE(keyboard.IsAcquired());
}

} // namespace
