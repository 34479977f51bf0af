#pragma once
// How the main camera moves: behind the viewed villager (turned by the mouse, zoomed by the
// wheel, a fixed view inside an igloo) or flying free on the keys for a developer. The pieces
// work on plain values, so the game manager feeds them its input and tests feed them tables.
#include "Display/Camera.h"

namespace zr
{
class InputMgr;
}

namespace VQ
{

// What the cameras read of one step's input.
struct CameraInput
{
    bool faster = false, slower = false;         // P, L: move speed
    bool turnFaster = false, turnSlower = false; // O, K: turn speed
    bool left = false, right = false;            // A, D
    bool forward = false, back = false;          // W, S
    bool up = false, down = false;               // Q, Z
    float movementX = 0.0f, movementY = 0.0f;    // the mouse, scaled by its sensitivity
    int wheel = 0;
    bool middleButton = false;

    // Nothing pressed without an input manager.
    static CameraInput Read(const zr::InputMgr* input);
};

inline constexpr plat::Vec3 kHighOutdoorOffset{0.0f, 15.0f, -4.5f}; // zoomed out
inline constexpr plat::Vec3 kLowOutdoorOffset{0.0f, 6.5f, -6.5f};   // zoomed in
inline constexpr plat::Vec3 kIndoorOffset{0.0f, 3.6f, -4.6f};
// One wheel notch of 120 units is a tenth of the zoom.
inline constexpr float kWheelScale = 0.008333334f * 0.1f;
inline constexpr float kYawFactor = 2.0f;
inline constexpr float kTwoPi = 6.2831855f;
inline constexpr float kMoveSpeedRate = 70.0f;
inline constexpr float kTurnSpeedRate = 15.0f;
inline constexpr float kSpeedFloor = 1.0f;

// Outdoors: the middle button turns the view, else the wheel zooms; the zoom stays in 0..1.
void UpdateZoomAndYaw(const CameraInput& input, float* zoom, float* yaw);
// The eye's offset from the villager outdoors: between the high and the low view by the zoom,
// turned about the vertical by the yaw.
plat::Vec3 OutdoorFollowOffset(float zoom, float yaw);
// The fraction of the step to draw the villager at: all of it while game time stands still.
float FollowAlpha(float sinceStep, float timeScale, float logicRate);
// Looks at the target from target + offset.
void PlaceFollowCamera(zr::Camera& camera, const plat::Vec3& target, const plat::Vec3& offset);
// The free camera: speeds on P/L and O/K, moves on A/D, W/S, Q/Z, turns with the mouse; the up
// vector never changes.
void UpdateDebugCamera(zr::Camera& camera, const CameraInput& input, float dt);

} // namespace VQ
