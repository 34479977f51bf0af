#include "Display/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace zr
{
namespace
{

using plat::Vec2;
using plat::Vec3;

constexpr float kTol = 1e-5f;

void ExpectNear(const Vec3& actual, const Vec3& expected, float tol = kTol)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

Vec3 Normal(const plat::Plane& p)
{
    return {p.a, p.b, p.c};
}

// Eye 10 units up, looking along the render z axis (the world y axis, on the ground).
Camera LevelCamera()
{
    Camera camera;
    camera.SetPosition({0.0f, 10.0f, 0.0f});
    camera.SetDirection({0.0f, 0.0f, 1.0f});
    camera.Update();
    return camera;
}

TEST(CameraTest, StartsWithTheTunedProjectionAndLooksAtTheVillageCentre)
{
    Camera camera;
    EXPECT_FLOAT_EQ(camera.fieldOfView, 1.1453723f);
    EXPECT_FLOAT_EQ(camera.aspect, 16.0f / 15.0f);
    EXPECT_EQ(camera.nearPlane, 1.0f);
    EXPECT_EQ(camera.farPlane, 48.0f);
    EXPECT_EQ(camera.moveSpeed, 20.0f);
    EXPECT_EQ(camera.turnSpeed, 15.0f);
    ExpectNear(camera.direction, Vec3{4.0f, -1.0f, 4.0f} * (1.0f / std::sqrt(33.0f)));
    ExpectNear(camera.up, {0.0f, 1.0f, 0.0f}, 0.0f);

    // 1 / tan(32.8125 deg) down, that over 16/15 across, depth 0 at 1 and 1 at 48.
    const plat::Matrix& p = camera.projection;
    EXPECT_NEAR(p.m[1][1], 1.5509531f, kTol);
    EXPECT_NEAR(p.m[0][0], 1.4540185f, kTol);
    EXPECT_NEAR(p.m[2][2], 48.0f / 47.0f, kTol);
    EXPECT_NEAR(p.m[3][2], -48.0f / 47.0f, kTol);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_EQ(p.m[3][3], 0.0f);
    EXPECT_EQ(camera.secondProjection, camera.projection);
}

TEST(CameraTest, EyeLookAtAndDirectionStayConsistent)
{
    Camera camera;
    camera.SetPosition({1.0f, 2.0f, 3.0f});
    camera.SetLookAt({1.0f, 2.0f, 3.0f});
    ExpectNear(camera.direction, {1.0f, 0.0f, 0.0f}, 0.0f); // nowhere to look: along x

    // Closer than the 0.001 squared length: x is replaced by 1, the rest kept.
    camera.SetLookAt({1.01f, 2.0f, 3.02f});
    ExpectNear(camera.direction, Vec3{1.0f, 0.0f, 0.02f} * (1.0f / std::sqrt(1.0004f)));

    camera.SetPosition({0.0f, 0.0f, 0.0f});
    camera.SetLookAt({0.0f, -3.0f, 4.0f});
    ExpectNear(camera.direction, {0.0f, -0.6f, 0.8f});
    camera.SetPosition({0.0f, 5.0f, 0.0f}); // the look-at point stays where it was
    ExpectNear(camera.direction, Vec3{0.0f, -8.0f, 4.0f} * (1.0f / std::sqrt(80.0f)));

    camera.SetDirection({0.0f, 0.0f, 2.0f});
    ExpectNear(camera.direction, {0.0f, 0.0f, 1.0f});
    ExpectNear(camera.lookAt, {0.0f, 5.0f, 1.0f});

    camera.MoveEye({7.0f, 1.0f, -2.0f});
    ExpectNear(camera.direction, {0.0f, 0.0f, 1.0f});
    ExpectNear(camera.lookAt, {7.0f, 1.0f, -1.0f});
    ExpectNear(camera.eye, {7.0f, 1.0f, -2.0f}, 0.0f);
}

TEST(CameraTest, ViewMatrixPutsTheLookAtPointOneUnitAhead)
{
    Camera camera;
    camera.SetPosition({5.0f, 10.0f, 0.0f});
    camera.SetDirection({-1.0f, 0.0f, 0.0f}); // looking down -x: the camera's right is +z
    const plat::Matrix view = camera.GetViewMatrix();
    const float expected[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {0, -10, 5, 1}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(view.m[r][c], expected[r][c], kTol) << r << "," << c;
    ExpectNear(plat::TransformCoord({4.0f, 10.0f, 0.0f}, view), {0.0f, 0.0f, 1.0f});
    ExpectNear(plat::TransformCoord({5.0f, 12.0f, 3.0f}, view), {3.0f, 2.0f, 0.0f});

    // The reflection pass sees the point mirrored under the ground where the plain view sees it.
    const plat::Matrix mirrored = camera.GetReflectedViewMatrix();
    ExpectNear(plat::TransformCoord({2.0f, -4.0f, 1.0f}, mirrored),
               plat::TransformCoord({2.0f, 4.0f, 1.0f}, view));
}

TEST(CameraTest, LevelCameraFrustumInTheWorldFrame)
{
    Camera camera = LevelCamera();
    const CameraFrustum& f = camera.frustum;
    ExpectNear(f.position, {0.0f, 0.0f, 10.0f}, 0.0f);
    EXPECT_EQ(f.nearDistance, 1.0f);
    EXPECT_EQ(f.farDistance, 48.0f);
    // The horizontal half-angle is the vertical one times the aspect: exactly 35 degrees here.
    EXPECT_NEAR(f.cosHorizontal, 0.81915205f, kTol);
    EXPECT_NEAR(f.sinHorizontal, 0.57357643f, kTol);
    EXPECT_NEAR(f.cosVertical, 0.84044841f, kTol);
    EXPECT_NEAR(f.sinVertical, 0.54189156f, kTol);

    ExpectNear(Normal(f.planes[kFrustumNear]), {0.0f, -1.0f, 0.0f});
    EXPECT_NEAR(f.planes[kFrustumNear].d, 1.0f, kTol);
    ExpectNear(Normal(f.planes[kFrustumFar]), {0.0f, 1.0f, 0.0f});
    EXPECT_NEAR(f.planes[kFrustumFar].d, -48.0f, kTol);
    ExpectNear(Normal(f.planes[kFrustumBottom]), {0.0f, -0.54189156f, -0.84044841f});
    EXPECT_NEAR(f.planes[kFrustumBottom].d, 8.4044841f, 1e-4f);
    ExpectNear(Normal(f.planes[kFrustumTop]), {0.0f, -0.54189156f, 0.84044841f});
    EXPECT_NEAR(f.planes[kFrustumTop].d, -8.4044841f, 1e-4f);
}

TEST(CameraTest, PointsOutsideExactlyThePlanesTheyCross)
{
    Camera camera = LevelCamera();
    const CameraFrustum& f = camera.frustum;
    // World frame: y is the viewing axis, z the height (eye at 10); the sides open at 35 degrees
    // (tan 0.7002) and the top and bottom at 32.8 (tan 0.6448). The plane stored as "left" cuts
    // off the +x side: the world frame is right-handed, so its X axis points to the camera's left.
    struct Case
    {
        Vec3 point;
        std::set<int> outside;
    };
    const Case cases[] = {
        {{0.0f, 5.0f, 10.0f}, {}},
        {{3.4f, 5.0f, 12.9f}, {}}, // just inside the +x side and the top
        {{0.0f, 0.5f, 10.0f}, {kFrustumNear}},
        {{0.0f, 50.0f, 10.0f}, {kFrustumFar}},
        {{20.0f, 10.0f, 10.0f}, {kFrustumLeft}},
        {{3.6f, 5.0f, 10.0f}, {kFrustumLeft}},
        {{-20.0f, 10.0f, 10.0f}, {kFrustumRight}},
        {{0.0f, 10.0f, 0.0f}, {kFrustumBottom}},
        {{0.0f, 10.0f, 20.0f}, {kFrustumTop}},
        {{0.0f, 5.0f, 13.3f}, {kFrustumTop}},
        {{50.0f, 60.0f, 10.0f}, {kFrustumFar, kFrustumLeft}},
        // Behind the eye every side plane has turned over as well.
        {{0.0f, -5.0f, 10.0f}, {kFrustumNear, kFrustumLeft, kFrustumRight, kFrustumBottom, kFrustumTop}},
    };
    for (const Case& c : cases)
    {
        std::set<int> outside;
        for (int plane = 0; plane < kFrustumPlaneCount; ++plane)
            if (f.IsOutside(plane, c.point))
                outside.insert(plane);
        EXPECT_EQ(outside, c.outside) << c.point.x << ", " << c.point.y << ", " << c.point.z;
    }
}

TEST(CameraTest, BoxIsCulledOnlyWhenAllCornersAreOutsideOnePlane)
{
    Camera camera = LevelCamera();
    const CameraFrustum& f = camera.frustum;
    struct Case
    {
        Vec3 min, max;
        bool culled;
    };
    const Case cases[] = {
        {{-1.0f, 4.0f, 9.0f}, {1.0f, 6.0f, 11.0f}, false},              // wholly inside
        {{25.0f, 5.0f, 5.0f}, {40.0f, 20.0f, 15.0f}, true},             // wholly off the +x side
        {{-5.0f, 60.0f, 0.0f}, {5.0f, 70.0f, 20.0f}, true},             // wholly beyond far
        {{-5.0f, -9.0f, 5.0f}, {5.0f, 0.9f, 15.0f}, true},              // wholly behind the near plane
        {{2.0f, 5.0f, 9.0f}, {40.0f, 6.0f, 11.0f}, false},              // straddles the +x side
        {{-1.0f, 40.0f, 9.0f}, {1.0f, 60.0f, 11.0f}, false},            // straddles the far plane
        {{-100.0f, -100.0f, -100.0f}, {100.0f, 100.0f, 100.0f}, false}, // holds the whole frustum
        // Past the far corner on the +x side: each corner is outside far or the side, none
        // outside both, so the one-plane rule keeps it.
        {{30.0f, 40.0f, 9.0f}, {40.0f, 60.0f, 11.0f}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.IsBoxOutside(c.min, c.max), c.culled)
            << c.min.x << "," << c.min.y << "," << c.min.z << " - " << c.max.x << "," << c.max.y << ","
            << c.max.z;
}

// The frustum's stored axes, read back from its planes: far is along F, the two side planes
// differ by 2 cos(h) X, top and bottom by 2 cos(v) Y.
void ExpectOrientationMatchesPlanes(const CameraFrustum& f)
{
    const Vec3 forward = Normal(f.planes[kFrustumFar]);
    const Vec3 side =
        (Normal(f.planes[kFrustumRight]) - Normal(f.planes[kFrustumLeft])) * (0.5f / f.cosHorizontal);
    const Vec3 upward =
        (Normal(f.planes[kFrustumTop]) - Normal(f.planes[kFrustumBottom])) * (0.5f / f.cosVertical);
    const plat::Quaternion& q = f.orientation;
    EXPECT_GE(q.w, 0.0f);
    EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, kTol);
    const plat::Matrix r = plat::RotationMatrix(q); // rows: where local x, y, z go
    ExpectNear({r.m[0][0], r.m[0][1], r.m[0][2]}, side);
    ExpectNear({r.m[1][0], r.m[1][1], r.m[1][2]}, upward);
    ExpectNear({r.m[2][0], r.m[2][1], r.m[2][2]}, forward);
}

TEST(CameraTest, OrientationTurnsLocalAxesOntoTheFrustumAxes)
{
    const Vec3 directions[] = {{0, 0, 1},  {0, 0, -1},  {1, 0, 0},       {-1, 0, 0},
                               {4, -1, 4}, {-2, 3, -1}, {0.3f, -5, 0.1f}};
    for (const Vec3& d : directions)
    {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        Camera camera;
        camera.SetPosition({3.0f, 8.0f, -2.0f});
        camera.SetDirection(d);
        ExpectOrientationMatchesPlanes(*camera.Update());
    }
    // Level camera: half a turn about (0, 1, 1) in the world frame, x to -x, y and z swapped.
    Camera level = LevelCamera();
    const plat::Quaternion& q = level.frustum.orientation;
    EXPECT_NEAR(std::fabs(q.y), std::sqrt(0.5f), kTol);
    EXPECT_NEAR(q.y, q.z, kTol);
    EXPECT_NEAR(q.x, 0.0f, kTol);
    EXPECT_NEAR(q.w, 0.0f, kTol);
}

TEST(CameraTest, MirroredFrustumLooksUpFromUnderTheGroundAndTheCameraStays)
{
    Camera camera;
    camera.SetPosition({0.0f, 10.0f, 0.0f});
    camera.SetDirection({0.0f, -1.0f, 1.0f}); // looking down at 45 degrees
    camera.Update();
    const float s = std::sqrt(0.5f);
    ExpectNear(Normal(camera.frustum.planes[kFrustumFar]), {0.0f, s, -s});

    camera.UpdateReflected({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    ExpectNear(camera.frustum.position, {0.0f, 0.0f, -10.0f});
    ExpectNear(Normal(camera.frustum.planes[kFrustumFar]), {0.0f, s, s});
    ExpectOrientationMatchesPlanes(camera.frustum);
    // Under the ground, a point above it is in view and one below the mirrored eye is not.
    EXPECT_FALSE(camera.frustum.IsBoxOutside({-1.0f, 9.0f, -1.0f}, {1.0f, 11.0f, 1.0f}));
    EXPECT_TRUE(camera.frustum.IsBoxOutside({-1.0f, 9.0f, -31.0f}, {1.0f, 11.0f, -29.0f}));
    ExpectNear(camera.eye, {0.0f, 10.0f, 0.0f}, 0.0f);
    ExpectNear(camera.direction, {0.0f, -s, s});

    camera.Update();
    ExpectNear(camera.frustum.position, {0.0f, 0.0f, 10.0f});
    ExpectNear(Normal(camera.frustum.planes[kFrustumFar]), {0.0f, s, -s});
}

TEST(CameraTest, MirrorAboveTheGroundKeepsTheDirectionUnitLength)
{
    // A water surface at height 5: the eye at 10 mirrors to 0 and the direction only turns over.
    Camera camera;
    camera.SetPosition({2.0f, 10.0f, 3.0f});
    camera.SetDirection({0.0f, -1.0f, 1.0f});
    camera.UpdateReflected({7.0f, 5.0f, -4.0f}, {0.0f, 1.0f, 0.0f});
    const float s = std::sqrt(0.5f);
    ExpectNear(camera.frustum.position, {2.0f, 3.0f, 0.0f});
    ExpectNear(Normal(camera.frustum.planes[kFrustumFar]), {0.0f, s, s});
    EXPECT_NEAR(camera.frustum.planes[kFrustumFar].d, -(3.0f * s) - 48.0f, 1e-4f);
}

TEST(CameraTest, ScreenPointsLieOnTheUnitPlaneAndProjectBack)
{
    Camera level = LevelCamera();
    ExpectNear(level.ScreenToWorld({0.5f, 0.5f}), {0.0f, 10.0f, 1.0f});
    // tan(32.8125 deg) up, that times 16/15 to the left.
    ExpectNear(level.ScreenToWorld({0.0f, 0.0f}), {-0.68775f, 10.644765f, 1.0f});
    ExpectNear(level.ScreenToWorld({1.0f, 1.0f}), {0.68775f, 9.355235f, 1.0f});

    Camera camera;
    camera.SetPosition({12.0f, 30.0f, -7.0f});
    camera.SetLookAt({40.0f, 2.0f, 35.0f});
    const plat::Matrix viewProjection = camera.GetViewMatrix() * camera.projection;
    const Vec2 screens[] = {{0.5f, 0.5f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.25f, 0.75f}, {0.9f, 0.1f}};
    for (const Vec2& s : screens)
    {
        const Vec3 world = camera.ScreenToWorld(s);
        EXPECT_NEAR(plat::Dot(world - camera.eye, camera.direction), 1.0f, kTol);
        const Vec3 ndc = plat::TransformCoord(world, viewProjection);
        EXPECT_NEAR((ndc.x + 1.0f) * 0.5f, s.x, 1e-4f) << s.x << "," << s.y;
        EXPECT_NEAR((1.0f - ndc.y) * 0.5f, s.y, 1e-4f) << s.x << "," << s.y;
        EXPECT_NEAR(ndc.z, 0.0f, 1e-4f); // on the near plane
    }
}

} // namespace
// The screen part a box can cover: around the middle for a box straight ahead, cut to the screen
// for one half out of it, empty for one wholly beside it, and the whole screen once a corner lies
// behind the eye, where projecting corners would say nothing true.
TEST(CameraTest, ABoxCoversTheScreenRectangleItsCornersProjectTo)
{
    Camera camera;
    camera.SetPosition({0.0f, 0.0f, 0.0f});
    camera.SetLookAt({0.0f, 0.0f, 10.0f});
    struct Case
    {
        const char* name;
        plat::Vec3 min, max;
        plat::Rect expected; // of a 400 x 300 screen
    };
    // A unit at distance 10 spans a tenth of the focal length's screen half (across, over the
    // aspect).
    const float f = 1.0f / std::tan(camera.fieldOfView / 2.0f);
    const int w = static_cast<int>(std::lround(200.0f * f / camera.aspect / 10.0f));
    const int h = static_cast<int>(std::lround(150.0f * f / 10.0f));
    const Case cases[] = {
        {"straight ahead", {-1.0f, -1.0f, 10.0f}, {1.0f, 1.0f, 10.0f}, {200 - w, 150 - h, 200 + w, 150 + h}},
        {"half out to the right", {0.0f, -1.0f, 10.0f}, {100.0f, 1.0f, 10.0f}, {200, 150 - h, 400, 150 + h}},
        {"wholly to the right", {100.0f, -1.0f, 10.0f}, {200.0f, 1.0f, 10.0f}, {400, 150 - h, 400, 150 + h}},
        {"reaching behind the eye", {-1.0f, -1.0f, -5.0f}, {1.0f, 1.0f, 10.0f}, {0, 0, 400, 300}},
        {"wholly behind", {-1.0f, -1.0f, -20.0f}, {1.0f, 1.0f, -10.0f}, {0, 0, 400, 300}},
    };
    for (const Case& c : cases)
    {
        const plat::Rect r = camera.ScreenRectOf(c.min, c.max, 400, 300);
        EXPECT_NEAR(r.left, c.expected.left, 1) << c.name;
        EXPECT_NEAR(r.top, c.expected.top, 1) << c.name;
        EXPECT_NEAR(r.right, c.expected.right, 1) << c.name;
        EXPECT_NEAR(r.bottom, c.expected.bottom, 1) << c.name;
    }
}

} // namespace zr
