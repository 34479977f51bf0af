#include "Platform/Math/Matrix.h"
#include "Platform/Math/Plane.h"
#include "Platform/Math/Quaternion.h"
#include "Platform/Math/Vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <numbers>

namespace plat
{
namespace
{

constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kTolerance = 1e-5f;

void ExpectNear(const Vec3& expected, const Vec3& actual)
{
    EXPECT_NEAR(expected.x, actual.x, kTolerance);
    EXPECT_NEAR(expected.y, actual.y, kTolerance);
    EXPECT_NEAR(expected.z, actual.z, kTolerance);
}

void ExpectNear(const Matrix& expected, const Matrix& actual)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(expected.m[r][c], actual.m[r][c], kTolerance) << "element " << r << "," << c;
}

Matrix Rows(std::initializer_list<float> values)
{
    Matrix m;
    int i = 0;
    for (float v : values)
    {
        m.m[i / 4][i % 4] = v;
        ++i;
    }
    return m;
}

TEST(MathLayout, RecordsAreTightlyPackedFloats)
{
    EXPECT_EQ(sizeof(Vec3), 3 * sizeof(float));
    EXPECT_EQ(sizeof(Matrix), 16 * sizeof(float));
    EXPECT_EQ(sizeof(Quaternion), 4 * sizeof(float));
    EXPECT_EQ(sizeof(Plane), 4 * sizeof(float));
    // Row-major: translation is the fourth row, i.e. floats 12 to 14.
    Matrix t = TranslationMatrix(7, 8, 9);
    const float* f = &t.m[0][0];
    EXPECT_EQ(f[12], 7.0f);
    EXPECT_EQ(f[13], 8.0f);
    EXPECT_EQ(f[14], 9.0f);
    Quaternion q;
    EXPECT_EQ(q.w, 1.0f); // identity rotation, scalar last
}

TEST(MathVectors, NormalizeScalesToUnitLengthAndLeavesZeroAlone)
{
    Vec2 v2 = Normalize(Vec2{3, 4});
    EXPECT_FLOAT_EQ(v2.x, 0.6f);
    EXPECT_FLOAT_EQ(v2.y, 0.8f);
    ExpectNear({0, 0.6f, -0.8f}, Normalize(Vec3{0, 3, -4}));
    EXPECT_EQ(Normalize(Vec3{}), Vec3{});
}

TEST(MathTransforms, PointIsDividedByWAndNormalIgnoresTranslation)
{
    // Row vectors: scaling first, then translation.
    Matrix m = ScalingMatrix(2, 3, 4) * TranslationMatrix(1, 2, 3);
    ExpectNear({3, 5, 7}, TransformCoord({1, 1, 1}, m));
    ExpectNear({2, 3, 4}, TransformNormal({1, 1, 1}, m));

    Matrix projective; // w = z
    projective.m[2][3] = 1;
    projective.m[3][3] = 0;
    ExpectNear({1, 2, 1}, TransformCoord({2, 4, 2}, projective));

    // Strided arrays (a vertex with a texture coordinate after its position), in place.
    struct Vertex
    {
        Vec3 p;
        float u;
    } vertices[2] = {{{1, 0, 0}, 0.25f}, {{0, 1, 0}, 0.75f}};
    TransformCoords(vertices, sizeof(Vertex), vertices, sizeof(Vertex), TranslationMatrix(0, 0, 5), 2);
    ExpectNear({1, 0, 5}, vertices[0].p);
    ExpectNear({0, 1, 5}, vertices[1].p);
    EXPECT_EQ(vertices[1].u, 0.75f);
    Vec3 normals[2];
    TransformNormals(normals, sizeof(Vec3), vertices, sizeof(Vertex), TranslationMatrix(0, 0, 5), 2);
    ExpectNear({1, 0, 5}, normals[0]); // the translation is not applied a second time
}

TEST(MathMatrices, InverseTransposeAndProduct)
{
    Matrix m = ScalingMatrix(2, 4, 8) * TranslationMatrix(1, 2, 3);
    Matrix inverse;
    float det = 0;
    ASSERT_TRUE(Inverse(m, &inverse, &det));
    EXPECT_FLOAT_EQ(det, 64.0f);
    ExpectNear(Rows({0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1}), inverse);
    ExpectNear(Matrix{}, m * inverse);

    // A general matrix: the inverse undoes it from both sides.
    Matrix g = Rows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 1, 0, 0, 2});
    ASSERT_TRUE(Inverse(g, &inverse));
    ExpectNear(Matrix{}, g * inverse);
    ExpectNear(Matrix{}, inverse * g);

    Matrix singular = ScalingMatrix(1, 0, 1);
    Matrix untouched = TranslationMatrix(9, 9, 9);
    EXPECT_FALSE(Inverse(singular, &untouched, &det));
    EXPECT_EQ(det, 0.0f);
    EXPECT_EQ(untouched, TranslationMatrix(9, 9, 9));

    // Worked by hand: the determinant by expansion along the last column, and a product whose
    // order matters (row vectors: the left matrix acts first).
    ASSERT_TRUE(Inverse(g, &inverse, &det));
    EXPECT_FLOAT_EQ(det, 35.0f);
    Matrix a = Rows({1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1});
    Matrix b = Rows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    EXPECT_EQ(a * b, Rows({2, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 0, 0, 3, 0, 1}));
    EXPECT_EQ(b * a, Rows({0, 1, 0, 0, 1, 2, 0, 0, 0, 0, 2, 0, 3, 0, 0, 1}));
    // A turn then a move is undone by the move back then the turn back.
    ASSERT_TRUE(Inverse(RotationZMatrix(kPi / 2) * TranslationMatrix(1, 2, 3), &inverse));
    ExpectNear(TranslationMatrix(-1, -2, -3) * RotationZMatrix(-kPi / 2), inverse);

    Matrix t = Transpose(TranslationMatrix(1, 2, 3));
    EXPECT_EQ(t.m[0][3], 1.0f);
    EXPECT_EQ(t.m[1][3], 2.0f);
    EXPECT_EQ(t.m[2][3], 3.0f);
    EXPECT_EQ(t.m[3][0], 0.0f);
}

TEST(MathMatrices, RotationsAreLeftHandedForRowVectors)
{
    Matrix x = RotationXMatrix(kPi / 2);
    ExpectNear(Rows({1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1}), x);
    ExpectNear({0, 0, 1}, TransformCoord({0, 1, 0}, x));
    ExpectNear({0, -1, 0}, TransformCoord({0, 0, 1}, x));

    // Y and z quarter turns, element by element.
    ExpectNear(Rows({0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1}), RotationYMatrix(kPi / 2));
    ExpectNear(Rows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), RotationZMatrix(kPi / 2));
    ExpectNear({0, 0, -1}, TransformCoord({1, 0, 0}, RotationYMatrix(kPi / 2)));

    // The axis need not be unit length; about z it is the z rotation.
    ExpectNear(RotationZMatrix(kPi / 2), RotationAxisMatrix({0, 0, 2}, kPi / 2));
    ExpectNear({0, 1, 0}, TransformCoord({1, 0, 0}, RotationAxisMatrix({0, 0, 2}, kPi / 2)));
    // A third of a turn about the diagonal cycles the axes x -> y -> z.
    Matrix diagonal = RotationAxisMatrix({1, 1, 1}, 2 * kPi / 3);
    ExpectNear({0, 1, 0}, TransformCoord({1, 0, 0}, diagonal));
    ExpectNear({0, 0, 1}, TransformCoord({0, 1, 0}, diagonal));

    Quaternion quarterZ{0, 0, std::sin(kPi / 4), std::cos(kPi / 4)};
    ExpectNear(RotationZMatrix(kPi / 2), RotationMatrix(quarterZ));
    ExpectNear(RotationAxisMatrix({1, 1, 1}, 2 * kPi / 3),
               RotationMatrix(RotationAxisQuaternion({1, 1, 1}, 2 * kPi / 3)));
}

TEST(MathMatrices, LookAtAndLeftHandedProjections)
{
    // From the origin looking down +x with y up: +x is ahead (view z), -z is to the right.
    Matrix view = LookAtLH({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    ExpectNear({0, 0, 1}, TransformCoord({1, 0, 0}, view));
    ExpectNear({1, 0, 0}, TransformCoord({0, 0, -1}, view));
    ExpectNear({0, 1, 0}, TransformCoord({0, 1, 0}, view));
    // The eye moves to the origin.
    Matrix moved = LookAtLH({1, 2, 3}, {1, 2, 4}, {0, 1, 0});
    ExpectNear(TranslationMatrix(-1, -2, -3), moved);

    Matrix ortho = OrthoLH(0.8f, 0.8f, 1.0f, 16.0f);
    ExpectNear(Rows({2.5f, 0, 0, 0, 0, 2.5f, 0, 0, 0, 0, 1.0f / 15, 0, 0, 0, -1.0f / 15, 1}), ortho);
    ExpectNear({1, -1, 0}, TransformCoord({0.4f, -0.4f, 1}, ortho));
    ExpectNear({0, 0, 1}, TransformCoord({0, 0, 16}, ortho));

    Matrix perspective = PerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 11.0f);
    ExpectNear(Rows({0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1.1f, 1, 0, 0, -1.1f, 0}), perspective);
    ExpectNear({1, 1, 0}, TransformCoord({2, 1, 1}, perspective));
    ExpectNear({0, 0, 1}, TransformCoord({0, 0, 11}, perspective));
}

TEST(MathQuaternions, SlerpTakesTheShorterArc)
{
    Quaternion identity;
    Quaternion quarterZ{0, 0, std::sin(kPi / 4), std::cos(kPi / 4)};
    Quaternion half = Slerp(identity, quarterZ, 0.5f);
    EXPECT_NEAR(half.x, 0.0f, kTolerance);
    EXPECT_NEAR(half.z, std::sin(kPi / 8), kTolerance);
    EXPECT_NEAR(half.w, std::cos(kPi / 8), kTolerance);
    // -q is the same rotation: the result is the same 45 degrees, not the long way round.
    Quaternion negated{-quarterZ.x, -quarterZ.y, -quarterZ.z, -quarterZ.w};
    Quaternion viaNegated = Slerp(identity, negated, 0.5f);
    EXPECT_NEAR(viaNegated.z, half.z, kTolerance);
    EXPECT_NEAR(viaNegated.w, half.w, kTolerance);
    Quaternion end = Slerp(identity, quarterZ, 1.0f);
    EXPECT_NEAR(end.z, quarterZ.z, kTolerance);
    EXPECT_NEAR(end.w, quarterZ.w, kTolerance);
    // A quarter of the way: a quarter of the 90-degree turn, i.e. half angle pi / 16.
    Quaternion quarterWay = Slerp(identity, quarterZ, 0.25f);
    EXPECT_NEAR(quarterWay.z, std::sin(kPi / 16), kTolerance);
    EXPECT_NEAR(quarterWay.w, std::cos(kPi / 16), kTolerance);
    // Nearly equal rotations fall back to linear weights without dividing by a vanishing sine.
    Quaternion close = Slerp(identity, identity, 0.3f);
    EXPECT_NEAR(close.w, 1.0f, kTolerance);
}

TEST(MathPlanes, FromPointAndNormalAndReflection)
{
    Plane p = PlaneFromPointNormal({1, 2, 3}, {0, 1, 0});
    EXPECT_EQ(p, (Plane{0, 1, 0, -2}));
    EXPECT_FLOAT_EQ(DotCoord(p, {5, 2, 7}), 0.0f);
    EXPECT_FLOAT_EQ(DotCoord(p, {0, 5, 0}), 3.0f);

    ExpectNear({1, -2, 3},
               TransformCoord({1, 2, 3}, ReflectionMatrix(PlaneFromPointNormal({0, 0, 0}, {0, 1, 0}))));
    // The plane y = 1 given unnormalised.
    ExpectNear({0, -1, 0}, TransformCoord({0, 3, 0}, ReflectionMatrix(Plane{0, 2, 0, -2})));
    // A slanted plane x + y = 1: p' = p - 2 (n.p + d) n with n = (1, 1, 0) / sqrt 2.
    Matrix slanted = ReflectionMatrix(Plane{1, 1, 0, -1});
    ExpectNear({1, 1, 0}, TransformCoord({0, 0, 0}, slanted));
    ExpectNear({1, 0, 0}, TransformCoord({1, 0, 0}, slanted));
    ExpectNear({-1, -1, 5}, TransformCoord({2, 2, 5}, slanted));
    ExpectNear({-1, 0, 0}, TransformNormal({0, 1, 0}, slanted));
}

TEST(MathBuilders, TransformationAndAffineTransformation)
{
    Vec3 center{1, 0, 0};
    Vec3 scaling{2, 2, 2};
    Vec3 translation{0, 0, 5};
    Matrix scaledAboutCenter =
        TransformationMatrix(&center, nullptr, &scaling, nullptr, nullptr, &translation);
    ExpectNear({1, 0, 5}, TransformCoord({1, 0, 0}, scaledAboutCenter));
    ExpectNear({3, 0, 5}, TransformCoord({2, 0, 0}, scaledAboutCenter));

    Quaternion quarterZ = RotationAxisQuaternion({0, 0, 1}, kPi / 2);
    Vec3 rotationCenter{0, 1, 0};
    Matrix rotatedAboutCenter =
        TransformationMatrix(nullptr, nullptr, nullptr, &rotationCenter, &quarterZ, nullptr);
    ExpectNear({0, 2, 0}, TransformCoord({1, 1, 0}, rotatedAboutCenter));

    // Scaling along rotated axes: (2, 1, 1) along axes turned a quarter about z scales y.
    Vec3 alongX{2, 1, 1};
    Matrix scaledAlongRotated = TransformationMatrix(nullptr, &quarterZ, &alongX, nullptr, nullptr, nullptr);
    ExpectNear({0, 2, 0}, TransformCoord({0, 1, 0}, scaledAlongRotated));
    ExpectNear({1, 0, 0}, TransformCoord({1, 0, 0}, scaledAlongRotated));

    EXPECT_EQ(TransformationMatrix(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), Matrix{});

    // Every step at once, followed by hand for (1, 1, 0): from the scaling centre (0, 1, 0);
    // turned back a quarter (1, 0, 0); scaled (2, 0, 0); turned (0, 2, 0); back from the centre
    // (1, 2, 0); from the rotation centre (1, 1, 0); turned (-1, 1, 0); back (-1, 2, 0); moved.
    Vec3 stretch{2, 1, 1};
    Matrix all = TransformationMatrix(&center, &quarterZ, &stretch, &rotationCenter, &quarterZ, &translation);
    ExpectNear({-1, 2, 5}, TransformCoord({1, 1, 0}, all));

    // Affine: uniform scaling about the origin, rotation about a centre, then translation.
    Vec3 lift{0, 0, 1};
    Matrix affine = AffineTransformationMatrix(2.0f, &center, &quarterZ, &lift);
    ExpectNear({1, 1, 1}, TransformCoord({1, 0, 0}, affine));
    ExpectNear(ScalingMatrix(3, 3, 3), AffineTransformationMatrix(3.0f, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace plat
