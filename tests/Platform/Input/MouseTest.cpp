/*
 * Checks what a Mouse reports from one read to the next, and what becomes of the pointer when the
 * window loses the focus. The tests acquire a Mouse on the fixture's window, inject motion, wheel
 * or button events, and compare the MouseState that GetState fills in. A read uses up the motion
 * and a finished click, so the order of injections and reads is part of what is tested.
 */
#include <gtest/gtest.h>

#include "Platform/Input/Mouse.h"
#include "Support/WindowFixture.h"

using namespace plat;

namespace
{

using MouseTest = test::MainWindowTest;

TEST_F(MouseTest, MotionAndWheelAreRelativeToTheLastRead)
{
    Mouse mouse(window, true);
    ASSERT_EQ(mouse.Acquire(), InputResult::Ok);
    InjectMouseMotion(10, -4);
    InjectMouseMotion(5, 1);
    InjectMouseWheel(kWheelDelta);
    // Notches add up with their signs: +1 and -2 leave -1, hence -kWheelDelta below.
    InjectMouseWheel(-2 * kWheelDelta);
    MouseState state;
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.x, 15);
    EXPECT_EQ(state.y, -3);
    EXPECT_EQ(state.z, -kWheelDelta);
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.x, 0);
    EXPECT_EQ(state.y, 0);
    EXPECT_EQ(state.z, 0);
}

TEST_F(MouseTest, ButtonsAreLeftRightMiddleAndAClickIsNeverMissed)
{
    Mouse mouse(window, false);
    ASSERT_EQ(mouse.Acquire(), InputResult::Ok);
    InjectMouseButton(kMouseRight, true);
    InjectMouseButton(kMouseMiddle, true);
    // Pressed and released before the read, the middle button still shows 0x80 once.
    InjectMouseButton(kMouseMiddle, false);
    MouseState state;
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.buttons[kMouseLeft], 0);
    EXPECT_EQ(state.buttons[kMouseRight], 0x80);
    EXPECT_EQ(state.buttons[kMouseMiddle], 0x80);
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.buttons[kMouseRight], 0x80);
    EXPECT_EQ(state.buttons[kMouseMiddle], 0);
}

TEST_F(MouseTest, ExclusiveMouseHoldsThePointerOnlyWhileTheWindowHasTheFocus)
{
    Mouse shared(window, false);
    ASSERT_EQ(shared.Acquire(), InputResult::Ok);
    EXPECT_FALSE(IsPointerGrabbed());

    Mouse mouse(window, true);
    ASSERT_EQ(mouse.Acquire(), InputResult::Ok);
    EXPECT_TRUE(mouse.HoldsPointer());
    EXPECT_TRUE(IsPointerGrabbed());
    InjectMouseMotion(3, 3);
    LoseFocus();
    EXPECT_FALSE(IsPointerGrabbed());
    MouseState state;
    // The first call after the loss reports InputLost and the next NotAcquired, until Acquire
    // succeeds again.
    EXPECT_EQ(mouse.GetState(state), InputResult::InputLost);
    EXPECT_EQ(mouse.Poll(), InputResult::NotAcquired);
    GainFocus();
    ASSERT_EQ(mouse.Acquire(), InputResult::Ok);
    EXPECT_TRUE(IsPointerGrabbed());
    ASSERT_EQ(mouse.GetState(state), InputResult::Ok);
    EXPECT_EQ(state.x, 0) << "motion from before the loss is gone";
    mouse.Unacquire();
    EXPECT_FALSE(IsPointerGrabbed());
}

} // namespace
