#pragma once
// The camera record: where the eye is and where it looks (render frame, y up), the two
// projections, and a frustum kept in the game's world frame (x and y on the ground, z up) so that
// game objects can be culled without converting their boxes. A render point (x, y, z) is the
// world point (x, z, y).
#include "Platform/Math/Matrix.h"
#include "Platform/Math/Plane.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector.h"
#include "Platform/Window/Messages.h"

namespace zr
{

// Planes of the frustum record, in their stored order.
enum FrustumPlaneIndex
{
    kFrustumNear = 0,
    kFrustumFar = 1,
    kFrustumLeft = 2,
    kFrustumRight = 3,
    kFrustumBottom = 4,
    kFrustumTop = 5,
    kFrustumPlaneCount = 6,
};

// The view volume in the world frame. Plane normals point outwards: a point p lies outside a
// plane when a * p.x + b * p.y + c * p.z + d > 0.
struct CameraFrustum
{
    plat::Vec3 position;
    plat::Quaternion orientation; // turns local x, y, z onto the frustum's side, up and forward axes
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float cosHorizontal = 1.0f; // of the horizontal half-angle
    float sinHorizontal = 0.0f;
    float cosVertical = 1.0f; // of the vertical half-angle
    float sinVertical = 0.0f;
    plat::Plane planes[kFrustumPlaneCount];

    bool IsOutside(int plane, const plat::Vec3& worldPoint) const
    {
        return plat::DotCoord(planes[plane], worldPoint) > 0.0f;
    }
    // A box is out of view only when all eight of its corners lie outside one plane; a box that
    // straddles the corner of two planes is kept.
    bool IsBoxOutside(const plat::Vec3& worldMin, const plat::Vec3& worldMax) const;
};

// 70 degrees, scaled to the vertical field of the 4:3 screen the game was tuned on. The factor is
// the float just below 0.9375, so the product is exactly the one the tuning used.
inline constexpr float kCameraBaseFieldOfView = 70.0f * (3.14159265358979f / 180.0f);
inline constexpr float kCameraFieldOfViewScale = 0.93749994f;
inline constexpr float kCameraFieldOfView = kCameraBaseFieldOfView * kCameraFieldOfViewScale;
inline constexpr float kCameraAspect = 16.0f / 15.0f;
inline constexpr float kCameraNear = 1.0f;
inline constexpr float kCameraFar = 48.0f;

struct Camera
{
    Camera();

    // Eye and look-at move independently; the direction follows from them.
    void SetPosition(const plat::Vec3& eye);
    void SetLookAt(const plat::Vec3& point);
    // The look-at point follows the direction, one unit in front of the eye.
    void SetDirection(const plat::Vec3& direction);
    // Moves the eye and keeps looking the same way (the free camera).
    void MoveEye(const plat::Vec3& eye);

    // Recomputes the frustum record from the eye, direction and up.
    const CameraFrustum* Update();
    // The frustum of the camera mirrored in a plane, for the reflection pass. The camera's own eye
    // and direction stay, so the next Update brings the normal frustum back.
    void UpdateReflected(const plat::Vec3& planePoint, const plat::Vec3& planeNormal);

    // The point (render frame) one unit in front of the eye under a screen position (0 to 1 across
    // and down); a picking ray runs from the eye through it.
    plat::Vec3 ScreenToWorld(const plat::Vec2& screen) const;

    // The view transform the renderer uses, and the one mirrored in the ground plane for the
    // reflection pass.
    plat::Matrix GetViewMatrix() const;
    // The part of a width x height screen (pixels, top left origin) a box of the render frame can
    // cover through the view and projection, cut to the screen; the whole screen when a corner
    // lies at or behind the eye, where a projected corner says nothing.
    plat::Rect ScreenRectOf(const plat::Vec3& boxMin, const plat::Vec3& boxMax, unsigned width,
                            unsigned height) const;
    plat::Matrix GetReflectedViewMatrix() const;

    plat::Vec3 eye{0.0f, 400.0f, 0.0f};
    plat::Vec3 lookAt{400.0f, 300.0f, 400.0f};
    plat::Vec3 direction; // unit length
    plat::Vec3 up{0.0f, 1.0f, 0.0f};
    plat::Matrix projection;
    plat::Matrix secondProjection;
    float fieldOfView = kCameraFieldOfView; // vertical, radians
    float aspect = kCameraAspect;
    float nearPlane = kCameraNear;
    float farPlane = kCameraFar;
    CameraFrustum frustum;
    float moveSpeed = 20.0f; // the free camera's
    float turnSpeed = 15.0f;

private:
    void ComputeFrustum(const plat::Vec3& fromEye, const plat::Vec3& alongDirection);
};

} // namespace zr
