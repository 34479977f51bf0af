/*
 * Keeps eye, look-at point and direction in step, and derives from them the culling frustum, the
 * view matrices, picking points and screen rectangles. The setters leave the frustum alone, so
 * Update has to run after a move before anything is culled. Update and UpdateReflected write the
 * same frustum record, and the later call wins. The projection matrix is built in the constructor,
 * whereas the frustum reads the field of view, aspect and distances afresh at each computation.
 */
#include "Display/Camera.h"

#include <algorithm>
#include <cmath>

namespace zr
{
namespace
{

using plat::Vec3;

// Eye and look-at may meet (a follow camera closing in, a script setting both); the camera then
// looks along x rather than along a zero vector.
Vec3 DirectionBetween(const Vec3& from, const Vec3& to)
{
    Vec3 d = to - from;
    // The limit applies to the squared distance, so it takes effect below about 0.032 units. Only
    // x is replaced; the tiny y and z remain, and the result is very nearly the x axis.
    if (plat::Dot(d, d) < 0.001f)
        d.x = 1.0f;
    return plat::Normalize(d);
}

// The swap is its own inverse, so it would also turn a world point back into a render point.
Vec3 ToWorld(const Vec3& render)
{
    return {render.x, render.z, render.y};
}

// The unit quaternion (w >= 0) of the rotation taking local x, y, z onto the orthonormal
// right-handed axes x, y, z.
plat::Quaternion QuaternionFromAxes(const Vec3& x, const Vec3& y, const Vec3& z)
{
    // r[i][j]: component i of axis j.
    const float r[3][3] = {{x.x, y.x, z.x}, {x.y, y.y, z.y}, {x.z, y.z, z.z}};
    const float trace = r[0][0] + r[1][1] + r[2][2];
    plat::Quaternion q;
    // Each branch divides by four times one quaternion component, chosen large enough to keep the
    // division stable. With identity axes the trace is 3, s is 4 and w is 1. A half turn about x
    // has trace -1, takes the next branch with s = 4 and gives x = 1, w = 0.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(r[2][1] - r[1][2]) / s, (r[0][2] - r[2][0]) / s, (r[1][0] - r[0][1]) / s, 0.25f * s};
    }
    else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2])
    {
        // The clamp keeps a rounding error from handing sqrt a negative number.
        const float s = std::sqrt(std::max(0.0f, 1.0f + r[0][0] - r[1][1] - r[2][2])) * 2.0f;
        q = {0.25f * s, (r[0][1] + r[1][0]) / s, (r[0][2] + r[2][0]) / s, (r[2][1] - r[1][2]) / s};
    }
    else if (r[1][1] >= r[2][2])
    {
        const float s = std::sqrt(std::max(0.0f, 1.0f + r[1][1] - r[0][0] - r[2][2])) * 2.0f;
        q = {(r[0][1] + r[1][0]) / s, 0.25f * s, (r[1][2] + r[2][1]) / s, (r[0][2] - r[2][0]) / s};
    }
    else
    {
        const float s = std::sqrt(std::max(0.0f, 1.0f + r[2][2] - r[0][0] - r[1][1])) * 2.0f;
        q = {(r[0][2] + r[2][0]) / s, (r[1][2] + r[2][1]) / s, 0.25f * s, (r[1][0] - r[0][1]) / s};
    }
    // q and -q are the same rotation; the flip settles on the one with w >= 0.
    if (q.w < 0.0f)
        q = {-q.x, -q.y, -q.z, -q.w};
    return plat::Normalize(q);
}

plat::Plane PlaneThrough(const Vec3& normal, const Vec3& point)
{
    return {normal.x, normal.y, normal.z, -plat::Dot(normal, point)};
}

} // namespace

bool CameraFrustum::IsBoxOutside(const plat::Vec3& worldMin, const plat::Vec3& worldMax) const
{
    for (int plane = 0; plane < kFrustumPlaneCount; ++plane)
    {
        bool allOutside = true;
        for (int corner = 0; corner < 8 && allOutside; ++corner)
        {
            // The bits of the corner number pick max or min per axis: corner 5 (binary 101) takes
            // max x, min y, max z.
            const Vec3 p{(corner & 1) ? worldMax.x : worldMin.x, (corner & 2) ? worldMax.y : worldMin.y,
                         (corner & 4) ? worldMax.z : worldMin.z};
            allOutside = IsOutside(plane, p);
        }
        if (allOutside)
            return true;
    }
    return false;
}

Camera::Camera()
{
    // In the body: the projection parameters are declared after the matrices.
    direction = plat::Normalize(lookAt - eye);
    projection = plat::PerspectiveFovLH(fieldOfView, aspect, nearPlane, farPlane);
    secondProjection = projection;
}

void Camera::SetPosition(const plat::Vec3& p)
{
    eye = p;
    direction = DirectionBetween(eye, lookAt);
}

void Camera::SetLookAt(const plat::Vec3& p)
{
    lookAt = p;
    direction = DirectionBetween(eye, lookAt);
}

void Camera::SetDirection(const plat::Vec3& v)
{
    direction = plat::Normalize(v);
    lookAt = eye + direction;
}

void Camera::MoveEye(const plat::Vec3& p)
{
    eye = p;
    // An earlier look-at distance is not kept: the point ends up one unit ahead of the eye.
    lookAt = eye + direction;
}

const CameraFrustum* Camera::Update()
{
    ComputeFrustum(eye, direction);
    // Points at the camera's own record, so the contents change with the next Update or
    // UpdateReflected.
    return &frustum;
}

void Camera::UpdateReflected(const plat::Vec3& planePoint, const plat::Vec3& planeNormal)
{
    const plat::Matrix mirror = plat::ReflectionMatrix(plat::PlaneFromPointNormal(planePoint, planeNormal));
    // A direction has no position: mirrored as a point it would pick up the plane's offset, which
    // vanishes only for planes through the origin.
    ComputeFrustum(plat::TransformCoord(eye, mirror), plat::TransformNormal(direction, mirror));
}

void Camera::ComputeFrustum(const plat::Vec3& fromEye, const plat::Vec3& alongDirection)
{
    // Needs a direction that is not parallel to up, since their cross product would be zero and
    // give no side axis.
    const Vec3 right = plat::Normalize(plat::Cross(up, alongDirection));
    const Vec3 trueUp = plat::Normalize(plat::Cross(alongDirection, right));

    // Swapping y and z turns the left-handed render frame into the right-handed world frame, so
    // X = Y x F points to the camera's left; the frustum is symmetric, so only the planes' names
    // care.
    const Vec3 f = ToWorld(alongDirection);
    const Vec3 y = ToWorld(trueUp);
    const Vec3 x = plat::Cross(y, f);
    const Vec3 p = ToWorld(fromEye);

    // With the default values the vertical half-angle is about 32.8 degrees, and 16/15 of it makes
    // the horizontal one 35 degrees.
    const float h = fieldOfView * 0.5f * aspect; // tuned this way, not atan(tan(v) * aspect)
    const float v = fieldOfView * 0.5f;

    frustum.position = p;
    frustum.orientation = QuaternionFromAxes(x, y, f);
    frustum.nearDistance = nearPlane;
    frustum.farDistance = farPlane;
    frustum.cosHorizontal = std::cos(h);
    frustum.sinHorizontal = std::sin(h);
    frustum.cosVertical = std::cos(v);
    frustum.sinVertical = std::sin(v);

    const float ch = frustum.cosHorizontal, sh = frustum.sinHorizontal;
    const float cv = frustum.cosVertical, sv = frustum.sinVertical;
    // Distance of the eye along the view axis. With the eye at the origin and near 1, a point 0.5
    // ahead gives -0.5 + 1 = 0.5 on the near plane, which is outside; with far 48, a point 50
    // ahead gives 2 on the far plane, also outside.
    const float along = plat::Dot(f, p);
    frustum.planes[kFrustumNear] = {-f.x, -f.y, -f.z, along + nearPlane};
    frustum.planes[kFrustumFar] = {f.x, f.y, f.z, -along - farPlane};
    // The four side planes pass through the eye, their normals tilted backwards by the half-angle.
    // A point straight ahead gives a negative value and is inside; one exactly at the half-angle
    // gives ch * sh - sh * ch = 0 and still counts as inside.
    frustum.planes[kFrustumLeft] = PlaneThrough(x * -ch - f * sh, p);
    frustum.planes[kFrustumRight] = PlaneThrough(x * ch - f * sh, p);
    frustum.planes[kFrustumBottom] = PlaneThrough(y * -cv - f * sv, p);
    frustum.planes[kFrustumTop] = PlaneThrough(y * cv - f * sv, p);
}

plat::Vec3 Camera::ScreenToWorld(const plat::Vec2& s) const
{
    // The half extents are those of the near plane, while the point is placed one unit ahead; the
    // two agree at the default near distance of 1. Screen (0.5, 0.5) gives eye + direction, and y
    // = 0 is the top edge.
    const float halfHeight = std::tan(fieldOfView * 0.5f) * nearPlane;
    const float halfWidth = halfHeight * aspect;
    const Vec3 right = plat::Normalize(plat::Cross(up, direction));
    const Vec3 upward = plat::Normalize(plat::Cross(direction, right));
    return eye + direction + right * (2.0f * (s.x - 0.5f) * halfWidth) +
           upward * ((1.0f - 2.0f * s.y) * halfHeight);
}

plat::Matrix Camera::GetViewMatrix() const
{
    return plat::LookAtLH(eye, lookAt, up);
}

plat::Rect Camera::ScreenRectOf(const plat::Vec3& boxMin, const plat::Vec3& boxMax, unsigned width,
                                unsigned height) const
{
    const plat::Rect whole{0, 0, static_cast<int>(width), static_cast<int>(height)};
    const plat::Matrix viewProjection = GetViewMatrix() * projection;
    // Starts crossed, so that corners can only widen it. A box wholly off the right side, x from 2
    // to 3, leaves left at 1 and right at 3, which clamps to a rectangle of zero width at the
    // right edge.
    float left = 1.0f, top = 1.0f, right = -1.0f, bottom = -1.0f;
    for (int corner = 0; corner < 8; ++corner)
    {
        const plat::Vec4 p{(corner & 1) != 0 ? boxMax.x : boxMin.x, (corner & 2) != 0 ? boxMax.y : boxMin.y,
                           (corner & 4) != 0 ? boxMax.z : boxMin.z, 1.0f};
        const plat::Vec4 clip = plat::Transform(p, viewProjection);
        // Written as a negated test so that a NaN w also returns the whole screen.
        if (!(clip.w > 1e-4f))
            return whole;
        const float x = clip.x / clip.w, y = clip.y / clip.w;
        left = std::min(left, x);
        right = std::max(right, x);
        // Projected y grows upwards and pixel rows grow downwards, hence the sign change.
        top = std::min(top, -y);
        bottom = std::max(bottom, -y);
    }
    auto pixel = [](float ndc, unsigned size)
    { return (std::clamp(ndc, -1.0f, 1.0f) + 1.0f) * 0.5f * static_cast<float>(size); };
    // Rounding outwards keeps partly covered pixels. For a width of 800, x = -0.5 maps to pixel
    // 200.
    plat::Rect r{
        static_cast<int>(std::floor(pixel(left, width))), static_cast<int>(std::floor(pixel(top, height))),
        static_cast<int>(std::ceil(pixel(right, width))), static_cast<int>(std::ceil(pixel(bottom, height)))};
    r.right = std::max(r.left, r.right);
    r.bottom = std::max(r.top, r.bottom);
    return r;
}

plat::Matrix Camera::GetReflectedViewMatrix() const
{
    const plat::Plane ground = plat::PlaneFromPointNormal({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // The mirror comes first in the product, so points are reflected before the view applies. It
    // is fixed to the plane y = 0, so it matches an UpdateReflected frustum only for that plane.
    // Mirroring also reverses triangle winding.
    return plat::ReflectionMatrix(ground) * plat::LookAtLH(eye, lookAt, up);
}

} // namespace zr
