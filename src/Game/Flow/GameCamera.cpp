/*
 * Turns one step's input into a camera's place in two ways. For the follow view the caller keeps
 * zoom and yaw: UpdateZoomAndYaw changes them, OutdoorFollowOffset makes an offset of them and
 * PlaceFollowCamera applies it. The free view works on the camera itself, whose speeds, eye and
 * direction carry over from step to step. Nothing is remembered here between calls.
 */
#include "Game/Flow/GameCamera.h"

#include "Application/Window/InputMgr.h"
#include "Platform/Input/ScanCodes.h"
#include "Platform/Math/Matrix.h"

#include <cmath>

namespace VQ
{

namespace
{

// Compared with the square of the yaw, so a turn of less than about 0.0032 radians counts as none.
constexpr float kYawThreshold = 0.00001f;
constexpr float kStillTime = 0.0001f;

// Rodrigues' rotation of a column vector about a unit axis.
plat::Vec3 RotateAbout(const plat::Vec3& v, const plat::Vec3& axis, float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // The axis must have unit length. A quarter turn about (0, 1, 0) has c = 0 and s = 1, and
    // takes (0, 0, -1) to (-1, 0, 0).
    const float t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    return {(t * x * x + c) * v.x + (t * x * y - s * z) * v.y + (t * x * z + s * y) * v.z,
            (t * x * y + s * z) * v.x + (t * y * y + c) * v.y + (t * y * z - s * x) * v.z,
            (t * x * z - s * y) * v.x + (t * y * z + s * x) * v.y + (t * z * z + c) * v.z};
}

// With both keys down the speed rises, as more is tested first.
void Accelerate(float* speed, bool more, bool less, float rate, float dt)
{
    if (more)
        *speed += rate * dt;
    else if (less)
        *speed -= rate * dt;
    // Keeps a slowed camera from stopping or running backwards: 1.5 less 70 * 0.02 is 0.1, which
    // becomes 1. Without a key held the speed is left as it is.
    if ((more || less) && *speed < kSpeedFloor)
        *speed = kSpeedFloor;
}

plat::Vec3 Turned(const plat::Vec3& direction, const plat::Vec3& axis, float angle)
{
    // Normalized after each turn, so rounding does not build up in the direction over many steps.
    return plat::Normalize(plat::TransformNormal(direction, plat::RotationAxisMatrix(axis, angle)));
}

} // namespace

CameraInput CameraInput::Read(const zr::InputMgr* input)
{
    CameraInput in;
    if (input == nullptr)
        return in;
    namespace key = plat::scan;
    in.faster = input->IsKeyDown(key::P);
    in.slower = input->IsKeyDown(key::L);
    in.turnFaster = input->IsKeyDown(key::O);
    in.turnSlower = input->IsKeyDown(key::K);
    in.left = input->IsKeyDown(key::A);
    in.right = input->IsKeyDown(key::D);
    in.forward = input->IsKeyDown(key::W);
    in.back = input->IsKeyDown(key::S);
    in.up = input->IsKeyDown(key::Q);
    in.down = input->IsKeyDown(key::Z);
    in.movementX = input->GetMovementX();
    in.movementY = input->GetMovementY();
    in.wheel = input->GetWheel();
    in.middleButton = input->IsButtonDown(2);
    return in;
}

void UpdateZoomAndYaw(const CameraInput& input, float* zoom, float* yaw)
{
    if (input.middleButton)
    {
        *yaw += input.movementX * kYawFactor;
        // One full turn is added or taken off at most: yaw 0.1 with a movement of -0.1 gives -0.1,
        // then about 6.183.
        if (*yaw < 0.0f)
            *yaw += kTwoPi;
        if (*yaw > kTwoPi)
            *yaw -= kTwoPi;
    }
    else
    {
        *zoom += static_cast<float>(input.wheel) * kWheelScale;
    }
    if (*zoom < 0.0f)
        *zoom = 0.0f;
    // A notch from 0.95 reaches 1.05 and is cut back to 1, which keeps the offset between its two
    // ends.
    if (*zoom > 1.0f)
        *zoom = 1.0f;
}

plat::Vec3 OutdoorFollowOffset(float zoom, float yaw)
{
    // A zoom of 0.5 gives (0, 10.75, -5.5).
    const plat::Vec3 offset = kHighOutdoorOffset + (kLowOutdoorOffset - kHighOutdoorOffset) * zoom;
    // Also keeps a yaw of zero away from the division by its own size below.
    if (yaw * yaw <= kYawThreshold)
        return offset;
    // The axis-angle pair of the vector (0, yaw, 0).
    const float angle = std::fabs(yaw);
    // The axis carries the sign and the angle stays positive. A yaw of a quarter turn takes (0,
    // 10.75, -5.5) to (-5.5, 10.75, 0).
    return RotateAbout(offset, {0.0f, yaw / angle, 0.0f}, angle);
}

float FollowAlpha(float sinceStep, float timeScale, float logicRate)
{
    if (timeScale > -kStillTime && timeScale < kStillTime)
        return 1.0f;
    // Seconds times steps per second: 0.01 s at 50 steps a second is half a step.
    return sinceStep * logicRate;
}

void PlaceFollowCamera(zr::Camera& camera, const plat::Vec3& target, const plat::Vec3& offset)
{
    camera.SetLookAt(target);
    camera.SetPosition(target + offset);
}

void UpdateDebugCamera(zr::Camera& camera, const CameraInput& input, float dt)
{
    // The speeds change first, so the keys already count in this step's move.
    Accelerate(&camera.moveSpeed, input.faster, input.slower, kMoveSpeedRate, dt);
    Accelerate(&camera.turnSpeed, input.turnFaster, input.turnSlower, kTurnSpeedRate, dt);
    const float step = camera.moveSpeed * dt;

    const plat::Vec3 side = plat::Normalize(plat::Cross(camera.up, camera.direction));
    if (input.left)
        camera.MoveEye(camera.eye - side * step);
    else if (input.right)
        camera.MoveEye(camera.eye + side * step);

    if (input.forward)
        camera.MoveEye(camera.eye + camera.direction * step);
    else if (input.back)
        camera.MoveEye(camera.eye - camera.direction * step);

    // At right angles to the view, not straight up: a camera looking down rises along its tilted
    // picture. Looking level along z, it is (0, 1, 0).
    const plat::Vec3 lift =
        plat::Normalize(plat::Cross(camera.direction, plat::Cross(camera.up, camera.direction)));
    if (input.up)
        camera.MoveEye(camera.eye + lift * step);
    else if (input.down)
        camera.MoveEye(camera.eye - lift * step);

    if (input.movementY != 0.0f)
        camera.SetDirection(Turned(camera.direction, plat::Cross(camera.up, camera.direction),
                                   input.movementY * camera.turnSpeed * dt));
    if (input.movementX != 0.0f)
    {
        // Worked out again because the turn above may have changed the direction.
        const plat::Vec3 axis =
            plat::Normalize(plat::Cross(camera.direction, plat::Cross(camera.up, camera.direction)));
        camera.SetDirection(Turned(camera.direction, axis, input.movementX * camera.turnSpeed * dt));
    }
}

} // namespace VQ
