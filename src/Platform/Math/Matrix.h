#pragma once
// 4 x 4 matrix in row-major order (m[row][column], 16 consecutive floats), used with row
// vectors: a point p transforms as p * M, so M1 * M2 applies M1 first. Translation lives in the
// fourth row. Matrices are uploaded to the device and to effects exactly as laid out here.
#include "Platform/Math/Vector.h"

#include <cstddef>

namespace plat
{

struct Quaternion;
struct Plane;

struct Matrix
{
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}; // identity

    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
    bool operator==(const Matrix&) const = default;

    static Matrix Identity() { return Matrix{}; }
};

Matrix operator*(const Matrix& a, const Matrix& b);
inline Matrix Multiply(const Matrix& a, const Matrix& b)
{
    return a * b;
}

// False (and `out` untouched) when the matrix has no inverse; `determinant` receives it either way.
bool Inverse(const Matrix& m, Matrix* out, float* determinant = nullptr);
Matrix Transpose(const Matrix& m);

Matrix ScalingMatrix(float sx, float sy, float sz);
Matrix TranslationMatrix(float tx, float ty, float tz);
// Left-handed: looking down the axis toward the origin, a positive angle turns clockwise.
Matrix RotationXMatrix(float angle);
Matrix RotationYMatrix(float angle);
Matrix RotationZMatrix(float angle);
Matrix RotationAxisMatrix(const Vec3& axis, float angle); // the axis need not be unit length
Matrix RotationMatrix(const Quaternion& q);               // q is expected to be unit length
Matrix ReflectionMatrix(const Plane& plane);              // the plane is normalised first

// Scaling about a centre along the axes of a rotation, then rotation about a centre, then
// translation:  Sc^-1 * SR^-1 * S * SR * Sc * Rc^-1 * R * Rc * T.  Any null argument stands
// for the identity of its step.
Matrix TransformationMatrix(const Vec3* scalingCenter, const Quaternion* scalingRotation, const Vec3* scaling,
                            const Vec3* rotationCenter, const Quaternion* rotation, const Vec3* translation);
// Uniform scaling, rotation about a centre, translation:  S * Rc^-1 * R * Rc * T.
Matrix AffineTransformationMatrix(float scaling, const Vec3* rotationCenter, const Quaternion* rotation,
                                  const Vec3* translation);

// Left-handed view and projections (depth 0 at the near plane, 1 at the far plane).
Matrix LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up);
Matrix PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix OrthoLH(float width, float height, float zNear, float zFar);

// p * M divided by the resulting w.
Vec3 TransformCoord(const Vec3& v, const Matrix& m);
// v * M without translation (and without w).
Vec3 TransformNormal(const Vec3& v, const Matrix& m);
Vec4 Transform(const Vec4& v, const Matrix& m);

// Array forms over strided records (strides in bytes, e.g. a vertex's size); `out` may alias `in`.
void TransformCoords(void* out, std::size_t outStride, const void* in, std::size_t inStride, const Matrix& m,
                     std::size_t count);
void TransformNormals(void* out, std::size_t outStride, const void* in, std::size_t inStride, const Matrix& m,
                      std::size_t count);

} // namespace plat
