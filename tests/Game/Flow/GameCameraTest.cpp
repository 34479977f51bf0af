// The follow camera's zoom, turn and offset, its interpolation, and the free camera's keys.
#include "Game/Flow/GameCamera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using VQ::CameraInput;

// Default tolerance for one component. Calls that compare coordinates around 20 widen it to 1e-4,
// and calls that need a vector left untouched pass 0, which demands equality.
constexpr float kEps = 1e-5f;

// Compares component by component, so a failure names the axis that is off. The failure is
// reported at these lines, and the caller's SCOPED_TRACE tells which table row it came from.
void ExpectNear(const plat::Vec3& a, const plat::Vec3& b, float eps = kEps)
{
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Builds the input of one step with the fields the follow camera's zoom and turn are tested with;
// the rest keep their defaults. A wheel notch is 120 units.
CameraInput Wheel(int units, bool middle = false, float movementX = 0.0f)
{
    CameraInput in;
    in.wheel = units;
    in.middleButton = middle;
    in.movementX = movementX;
    return in;
}

// Each step feeds the same wheel movement again. 120 units add 0.1, so 14 notches from 0 would
// come to 1.4 and are held at 1, and -240 from 0.1 would come to -0.1 and is held at 0.
TEST(FollowCamera, WheelZoomsByATenthPerNotchWithinZeroToOne)
{
    struct Case
    {
        const char* name;
        float zoom;
        int wheel;
        int steps;
        float expected;
    } cases[] = {
        {"one notch forward", 0.5f, 120, 1, 0.6f},
        {"one notch back", 0.5f, -120, 1, 0.4f},
        {"ten notches from zero reach one", 0.0f, 120, 10, 1.0f},
        {"further notches are clamped", 0.0f, 120, 14, 1.0f},
        {"below zero is clamped", 0.1f, -240, 1, 0.0f},
        {"no wheel, no change", 0.3f, 0, 5, 0.3f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float zoom = c.zoom, yaw = 0.0f;
        for (int i = 0; i < c.steps; ++i)
            VQ::UpdateZoomAndYaw(Wheel(c.wheel), &zoom, &yaw);
        // Ten additions of 0.1 in floats need not land exactly on 1, hence the tolerance. The yaw
        // is compared exactly, since the wheel must not touch it.
        EXPECT_NEAR(zoom, c.expected, 1e-5f);
        EXPECT_EQ(yaw, 0.0f);
    }
}

// Yaw grows by twice the movement and wraps into 0 to 2 pi: 6.0 + 2 × 0.25 = 6.5 becomes about
// 0.217, and 0.25 - 0.5 = -0.25 becomes about 6.033.
TEST(FollowCamera, MiddleButtonTurnsAndTakesTheWheelAway)
{
    struct Case
    {
        const char* name;
        float yaw;
        float movementX;
        float expected;
    } cases[] = {
        {"turns by twice the movement", 1.0f, 0.25f, 1.5f},
        {"past 2 pi wraps", 6.0f, 0.25f, 6.5f - VQ::kTwoPi},
        {"below 0 wraps", 0.25f, -0.25f, VQ::kTwoPi - 0.25f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        float zoom = 0.5f, yaw = c.yaw;
        // Three notches come with the movement. Were the wheel still heard, the zoom would go from
        // 0.5 to 0.8.
        VQ::UpdateZoomAndYaw(Wheel(360, true, c.movementX), &zoom, &yaw);
        EXPECT_NEAR(yaw, c.expected, 1e-5f);
        EXPECT_GE(yaw, 0.0f);
        EXPECT_LE(yaw, VQ::kTwoPi);
        EXPECT_EQ(zoom, 0.5f) << "the wheel does nothing while the button is held";
    }
    // Released, the wheel zooms again.
    float zoom = 0.5f, yaw = 0.0f;
    VQ::UpdateZoomAndYaw(Wheel(120), &zoom, &yaw);
    EXPECT_NEAR(zoom, 0.6f, 1e-6f);
}

// Zoom blends linearly between the two end views: at 0.5 the height is (15 + 6.5) / 2 = 10.75 and
// the depth (-4.5 - 6.5) / 2 = -5.5. Yaw then turns the result and leaves the height alone.
TEST(FollowCamera, OffsetRunsFromHighToLowAndTurnsAboutTheVertical)
{
    struct Case
    {
        const char* name;
        float zoom;
        float yaw;
        plat::Vec3 expected;
    } cases[] = {
        {"zoom 0 is the high view", 0.0f, 0.0f, {0.0f, 15.0f, -4.5f}},
        {"zoom 1 is the low view", 1.0f, 0.0f, {0.0f, 6.5f, -6.5f}},
        {"half way", 0.5f, 0.0f, {0.0f, 10.75f, -5.5f}},
        // (x c + z s, y, -x s + z c) with x = 0.
        {"a quarter turn", 0.0f, 1.5707964f, {-4.5f, 15.0f, 0.0f}},
        {"half a turn", 1.0f, 3.1415927f, {0.0f, 6.5f, 6.5f}},
        {"below the threshold nothing turns", 0.0f, 0.003f, {0.0f, 15.0f, -4.5f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The threshold row can tell the difference at this tolerance: turning by 0.003 would move
        // x to about -0.0135, far more than 1e-5.
        ExpectNear(VQ::OutdoorFollowOffset(c.zoom, c.yaw), c.expected);
    }
    // A yaw of exactly 0 leaves the offset exactly unturned.
    EXPECT_EQ(VQ::OutdoorFollowOffset(0.0f, 0.0f).x, 0.0f);
}

// The result is the share of the way from the step's start to its end: 0.02 s at 30 steps a second
// gives 0.6. When time stands nearly still, in either direction, it is 1, the end position itself.
TEST(FollowCamera, StandingTimeDrawsTheVillagerWhereItIs)
{
    struct Case
    {
        const char* name;
        float sinceStep, timeScale;
        float expected;
    } cases[] = {
        {"paused", 0.02f, 0.0f, 1.0f},
        {"nearly still", 0.02f, 0.00005f, 1.0f},
        {"nearly still backwards", 0.02f, -0.00005f, 1.0f},
        {"running: the fraction of the step", 0.02f, 192.0f, 0.6f},
        {"at the step", 0.0f, 192.0f, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(VQ::FollowAlpha(c.sinceStep, c.timeScale, 30.0f), c.expected, 1e-6f);
    }
}

// The eye is the target plus the offset, here (10, 1 + 3.6, 20 - 4.6), and the view direction is
// the offset reversed and normalized.
TEST(FollowCamera, LooksAtTheTargetFromTheOffset)
{
    zr::Camera camera;
    VQ::PlaceFollowCamera(camera, {10.0f, 1.0f, 20.0f}, {0.0f, 3.6f, -4.6f});
    ExpectNear(camera.lookAt, {10.0f, 1.0f, 20.0f});
    ExpectNear(camera.eye, {10.0f, 4.6f, 15.4f});
    ExpectNear(camera.direction, plat::Normalize(plat::Vec3{0.0f, -3.6f, 4.6f}));
}

// A free camera at the origin looking along +z with y up.
zr::Camera FreeCamera()
{
    // The speeds and the up vector are left at the camera's own defaults, and the tests below
    // count on them: move speed 20, turn speed 15 and up along +y.
    zr::Camera camera;
    camera.SetPosition({0.0f, 0.0f, 0.0f});
    camera.SetDirection({0.0f, 0.0f, 1.0f});
    return camera;
}

// At 30 steps a second, three steps add 70 × 3 / 30 = 7 to the move speed and two steps add 15 × 2
// / 30 = 1 to the turn speed. A hundred steps of lowering would go far below zero and must stop at
// 1.
TEST(FreeCamera, SpeedsChangeAtTheirRatesAndNeverDropBelowOne)
{
    struct Case
    {
        const char* name;
        // A pointer to the input flag lets a table row name the one key it holds down.
        bool CameraInput::*key;
        int steps;
        float moveSpeed, turnSpeed; // after the steps, from 20 and 15
    } cases[] = {
        {"P raises the move speed by 70 a second", &CameraInput::faster, 3, 27.0f, 15.0f},
        {"L lowers it", &CameraInput::slower, 1, 17.666666f, 15.0f},
        {"holding L long stops at 1", &CameraInput::slower, 100, 1.0f, 15.0f},
        {"O raises the turn speed by 15 a second", &CameraInput::turnFaster, 2, 20.0f, 16.0f},
        {"holding K long stops at 1", &CameraInput::turnSlower, 100, 20.0f, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zr::Camera camera = FreeCamera();
        CameraInput in;
        in.*c.key = true;
        for (int i = 0; i < c.steps; ++i)
            VQ::UpdateDebugCamera(camera, in, 1.0f / 30.0f);
        EXPECT_NEAR(camera.moveSpeed, c.moveSpeed, 1e-4f);
        EXPECT_NEAR(camera.turnSpeed, c.turnSpeed, 1e-4f);
    }
    // Below the floor without a key held, a speed is left alone.
    zr::Camera slow = FreeCamera();
    slow.moveSpeed = 0.5f;
    // A whole second passes with no key down, so a floor applied on every update would lift 0.5 to
    // 1 here. It belongs to the lowering keys.
    VQ::UpdateDebugCamera(slow, {}, 1.0f);
    EXPECT_EQ(slow.moveSpeed, 0.5f);
}

TEST(FreeCamera, KeysMoveTheEyeAndKeepTheView)
{
    struct Case
    {
        const char* name;
        bool CameraInput::*key;
        plat::Vec3 eye; // after one second at speed 20
    } cases[] = {
        {"W forward", &CameraInput::forward, {0.0f, 0.0f, 20.0f}},
        {"S back", &CameraInput::back, {0.0f, 0.0f, -20.0f}},
        // side = up x direction = (1, 0, 0).
        {"A left", &CameraInput::left, {-20.0f, 0.0f, 0.0f}},
        {"D right", &CameraInput::right, {20.0f, 0.0f, 0.0f}},
        // lift = direction x side = (0, 1, 0).
        {"Q up", &CameraInput::up, {0.0f, 20.0f, 0.0f}},
        {"Z down", &CameraInput::down, {0.0f, -20.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zr::Camera camera = FreeCamera();
        CameraInput in;
        in.*c.key = true;
        VQ::UpdateDebugCamera(camera, in, 1.0f);
        ExpectNear(camera.eye, c.eye, 1e-4f);
        ExpectNear(camera.direction, {0.0f, 0.0f, 1.0f});
        // The look-at point travels with the eye, one unit ahead along the direction. Left behind,
        // it would swing the view as the eye moves.
        ExpectNear(camera.lookAt, camera.eye + camera.direction, 1e-4f);
        ExpectNear(camera.up, {0.0f, 1.0f, 0.0f}, 0.0f);
    }
    // Opposite keys: the first of each pair wins.
    zr::Camera camera = FreeCamera();
    CameraInput both;
    both.forward = both.back = true;
    // Adding both movements would cancel them and leave the eye at 0.
    VQ::UpdateDebugCamera(camera, both, 1.0f);
    ExpectNear(camera.eye, {0.0f, 0.0f, 20.0f}, 1e-4f);
}

// The turn must keep the direction at unit length and the eye in place. The up vector stays
// exactly +y, so after a pitch it is no longer perpendicular to the direction.
TEST(FreeCamera, TheMouseTurnsTheViewButNeverTheUpVector)
{
    const float angle = 0.5f; // movement 1/30 × turn 15 × dt 1
    struct Case
    {
        const char* name;
        float movementX, movementY;
        plat::Vec3 direction;
    } cases[] = {
        // About up x direction = +x: +z turns towards -y in D3D's row-vector rotation.
        {"mouse y pitches", 0.0f, 1.0f / 30.0f, {0.0f, -std::sin(angle), std::cos(angle)}},
        // About lift = +y: +z turns towards +x, to the right of a left-handed view.
        {"mouse x turns", 1.0f / 30.0f, 0.0f, {std::sin(angle), 0.0f, std::cos(angle)}},
        {"no movement, no turn", 0.0f, 0.0f, {0.0f, 0.0f, 1.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        zr::Camera camera = FreeCamera();
        CameraInput in;
        in.movementX = c.movementX;
        in.movementY = c.movementY;
        VQ::UpdateDebugCamera(camera, in, 1.0f);
        ExpectNear(camera.direction, c.direction, 1e-5f);
        EXPECT_NEAR(plat::Length(camera.direction), 1.0f, 1e-6f);
        ExpectNear(camera.eye, {0.0f, 0.0f, 0.0f}, 0.0f);
        ExpectNear(camera.up, {0.0f, 1.0f, 0.0f}, 0.0f);
    }
}

} // namespace
