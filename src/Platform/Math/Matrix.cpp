/*
 * Builds and combines matrices for row vectors, and applies them to single vectors or strided
 * arrays. The builders start from the identity that a default Matrix holds and write only the
 * entries that differ. Composite transforms are products read from left to right in the order the
 * steps act on a point. The coordinate path goes through the full four-component Transform and
 * divides by w, while the normal path uses just the upper 3 x 3 part.
 */
#include "Platform/Math/Matrix.h"

#include "Platform/Math/Plane.h"
#include "Platform/Math/Quaternion.h"

#include <cmath>
#include <cstring>

namespace plat
{

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    // Order matters: translating by (1, 0, 0) and then scaling by 2 leaves 2 in the fourth row,
    // while scaling first leaves 1.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] =
                a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

bool Inverse(const Matrix& matrix, Matrix* out, float* determinant)
{
    // Cofactor expansion through the 2 x 2 minors of the upper and lower row pairs.
    const float(*m)[4] = matrix.m;
    // The s values are minors of rows 0 and 1, the c values minors of rows 2 and 3. Each s pairs
    // with the c that covers the other two columns, which gives the determinant.
    float s0 = m[0][0] * m[1][1] - m[1][0] * m[0][1];
    float s1 = m[0][0] * m[1][2] - m[1][0] * m[0][2];
    float s2 = m[0][0] * m[1][3] - m[1][0] * m[0][3];
    float s3 = m[0][1] * m[1][2] - m[1][1] * m[0][2];
    float s4 = m[0][1] * m[1][3] - m[1][1] * m[0][3];
    float s5 = m[0][2] * m[1][3] - m[1][2] * m[0][3];
    float c5 = m[2][2] * m[3][3] - m[3][2] * m[2][3];
    float c4 = m[2][1] * m[3][3] - m[3][1] * m[2][3];
    float c3 = m[2][1] * m[3][2] - m[3][1] * m[2][2];
    float c2 = m[2][0] * m[3][3] - m[3][0] * m[2][3];
    float c1 = m[2][0] * m[3][2] - m[3][0] * m[2][2];
    float c0 = m[2][0] * m[3][1] - m[3][0] * m[2][1];
    float det = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
    if (determinant != nullptr)
        *determinant = det;
    // Only an exact zero, an infinity or a NaN is rejected; there is no tolerance, so a nearly
    // singular matrix still yields a result with large entries.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float inv = 1.0f / det;
    // The result is built apart from the input, so out may point to the source matrix. For a
    // scaling by 2 on three axes, s0 is 4, c5 is 2 and the determinant 8, so the first entry is 2
    // * 2 / 8 = 0.5.
    Matrix r;
    r.m[0][0] = (m[1][1] * c5 - m[1][2] * c4 + m[1][3] * c3) * inv;
    r.m[0][1] = (-m[0][1] * c5 + m[0][2] * c4 - m[0][3] * c3) * inv;
    r.m[0][2] = (m[3][1] * s5 - m[3][2] * s4 + m[3][3] * s3) * inv;
    r.m[0][3] = (-m[2][1] * s5 + m[2][2] * s4 - m[2][3] * s3) * inv;
    r.m[1][0] = (-m[1][0] * c5 + m[1][2] * c2 - m[1][3] * c1) * inv;
    r.m[1][1] = (m[0][0] * c5 - m[0][2] * c2 + m[0][3] * c1) * inv;
    r.m[1][2] = (-m[3][0] * s5 + m[3][2] * s2 - m[3][3] * s1) * inv;
    r.m[1][3] = (m[2][0] * s5 - m[2][2] * s2 + m[2][3] * s1) * inv;
    r.m[2][0] = (m[1][0] * c4 - m[1][1] * c2 + m[1][3] * c0) * inv;
    r.m[2][1] = (-m[0][0] * c4 + m[0][1] * c2 - m[0][3] * c0) * inv;
    r.m[2][2] = (m[3][0] * s4 - m[3][1] * s2 + m[3][3] * s0) * inv;
    r.m[2][3] = (-m[2][0] * s4 + m[2][1] * s2 - m[2][3] * s0) * inv;
    r.m[3][0] = (-m[1][0] * c3 + m[1][1] * c1 - m[1][2] * c0) * inv;
    r.m[3][1] = (m[0][0] * c3 - m[0][1] * c1 + m[0][2] * c0) * inv;
    r.m[3][2] = (-m[3][0] * s3 + m[3][1] * s1 - m[3][2] * s0) * inv;
    r.m[3][3] = (m[2][0] * s3 - m[2][1] * s1 + m[2][2] * s0) * inv;
    *out = r;
    return true;
}

Matrix Transpose(const Matrix& m)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = m.m[j][i];
    return r;
}

Matrix ScalingMatrix(float sx, float sy, float sz)
{
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    return r;
}

Matrix TranslationMatrix(float tx, float ty, float tz)
{
    Matrix r;
    r.m[3][0] = tx;
    r.m[3][1] = ty;
    r.m[3][2] = tz;
    return r;
}

namespace
{

// A turn in the plane of axes a and b, from a toward b: the axis rotations differ only in which
// pair of rows they turn.
Matrix PlaneRotation(int a, int b, float angle)
{
    float c = std::cos(angle);
    float s = std::sin(angle);
    // Row a is the image of axis a. For a = 0, b = 1 and a quarter turn it becomes (0, 1, 0), so x
    // lands on y.
    Matrix r;
    r.m[a][a] = c;
    r.m[a][b] = s;
    r.m[b][a] = -s;
    r.m[b][b] = c;
    return r;
}

} // namespace

Matrix RotationXMatrix(float angle)
{
    return PlaneRotation(1, 2, angle);
}

Matrix RotationYMatrix(float angle)
{
    // The pair runs from z toward x; swapping the two would reverse the turn. A quarter turn takes
    // (0, 0, 1) to (1, 0, 0).
    return PlaneRotation(2, 0, angle);
}

Matrix RotationZMatrix(float angle)
{
    return PlaneRotation(0, 1, angle);
}

Matrix RotationAxisMatrix(const Vec3& axis, float angle)
{
    // The formula below holds only for a unit axis. With n = (0, 0, 1) it reduces to the same
    // entries as RotationZMatrix.
    Vec3 n = Normalize(axis);
    float c = std::cos(angle);
    float s = std::sin(angle);
    float t = 1.0f - c;
    Matrix r;
    r.m[0][0] = t * n.x * n.x + c;
    r.m[0][1] = t * n.x * n.y + s * n.z;
    r.m[0][2] = t * n.x * n.z - s * n.y;
    r.m[1][0] = t * n.x * n.y - s * n.z;
    r.m[1][1] = t * n.y * n.y + c;
    r.m[1][2] = t * n.y * n.z + s * n.x;
    r.m[2][0] = t * n.x * n.z + s * n.y;
    r.m[2][1] = t * n.y * n.z - s * n.x;
    r.m[2][2] = t * n.z * n.z + c;
    return r;
}

Matrix RotationMatrix(const Quaternion& q)
{
    Matrix r;
    // For q = (0, 0, sin(h), cos(h)) this entry is cos(2h) and the next is sin(2h): the quaternion
    // holds half the angle of the turn.
    r.m[0][0] = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    r.m[0][1] = 2.0f * (q.x * q.y + q.z * q.w);
    r.m[0][2] = 2.0f * (q.x * q.z - q.y * q.w);
    r.m[1][0] = 2.0f * (q.x * q.y - q.z * q.w);
    r.m[1][1] = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    r.m[1][2] = 2.0f * (q.y * q.z + q.x * q.w);
    r.m[2][0] = 2.0f * (q.x * q.z + q.y * q.w);
    r.m[2][1] = 2.0f * (q.y * q.z - q.x * q.w);
    r.m[2][2] = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    return r;
}

Matrix ReflectionMatrix(const Plane& plane)
{
    Plane p = Normalize(plane);
    const float n[4] = {p.a, p.b, p.c, p.d};
    Matrix r;
    // Row 3 carries the plane's distance, so the translation comes out of the same formula; column
    // 3 stays that of the identity. For the plane (0, 1, 0, -2), y = 5 becomes -5 + 4 = -1, its
    // mirror image about y = 2.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = (i == j ? 1.0f : 0.0f) - 2.0f * n[i] * n[j];
    return r;
}

namespace
{

Matrix Translation(const Vec3& v)
{
    return TranslationMatrix(v.x, v.y, v.z);
}

// What both transformation builders do after their scaling: the rotation about its centre, then
// the translation.
Matrix RotatedAndTranslated(Matrix r, const Vec3* rotationCenter, const Quaternion* rotation,
                            const Vec3* translation)
{
    if (rotation != nullptr)
    {
        // The centre is moved to the origin, turned about and moved back, so it stays fixed.
        // Without a rotation the centre has no effect and is skipped.
        if (rotationCenter != nullptr)
            r = r * Translation(-*rotationCenter) * RotationMatrix(*rotation) * Translation(*rotationCenter);
        else
            r = r * RotationMatrix(*rotation);
    }
    // Coming last, the translation is neither turned nor scaled.
    if (translation != nullptr)
        r = r * Translation(*translation);
    return r;
}

} // namespace

Matrix TransformationMatrix(const Vec3* scalingCenter, const Quaternion* scalingRotation, const Vec3* scaling,
                            const Vec3* rotationCenter, const Quaternion* rotation, const Vec3* translation)
{
    Matrix r;
    if (scaling != nullptr)
    {
        // The transposed rotation brings the scaling axes onto the coordinate axes, and sr turns
        // them back after the scaling. With centre x = 1 and factor 2, x = 3 goes to 2, then 4,
        // then 5. Without a scaling, its centre and rotation are ignored.
        Matrix sr = scalingRotation != nullptr ? RotationMatrix(*scalingRotation) : Matrix{};
        Matrix sc = scalingCenter != nullptr ? Translation(*scalingCenter) : Matrix{};
        Matrix scInverse = scalingCenter != nullptr ? Translation(-*scalingCenter) : Matrix{};
        // A rotation's inverse is its transpose.
        r = scInverse * Transpose(sr) * ScalingMatrix(scaling->x, scaling->y, scaling->z) * sr * sc;
    }
    return RotatedAndTranslated(r, rotationCenter, rotation, translation);
}

Matrix AffineTransformationMatrix(float scaling, const Vec3* rotationCenter, const Quaternion* rotation,
                                  const Vec3* translation)
{
    // This scaling is about the origin; rotationCenter affects only the rotation.
    Matrix r = ScalingMatrix(scaling, scaling, scaling);
    return RotatedAndTranslated(r, rotationCenter, rotation, translation);
}

Matrix LookAtLH(const Vec3& eye, const Vec3& at, const Vec3& up)
{
    // The eye and the target must differ, and up must not be parallel to the view direction, or
    // there is no axis to normalise. The last cross product needs no normalising, because z and x
    // are perpendicular unit vectors.
    Vec3 z = Normalize(at - eye);
    Vec3 x = Normalize(Cross(up, z));
    Vec3 y = Cross(z, x);
    Matrix r;
    r.m[0][0] = x.x;
    r.m[0][1] = y.x;
    r.m[0][2] = z.x;
    r.m[1][0] = x.y;
    r.m[1][1] = y.y;
    r.m[1][2] = z.y;
    r.m[2][0] = x.z;
    r.m[2][1] = y.z;
    r.m[2][2] = z.z;
    // The axes stand in the columns, so these terms send the eye to the origin. With the eye at
    // (0, 0, -5) looking at the origin, the last one is 5, the target's depth.
    r.m[3][0] = -Dot(x, eye);
    r.m[3][1] = -Dot(y, eye);
    r.m[3][2] = -Dot(z, eye);
    return r;
}

Matrix PerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    float yScale = 1.0f / std::tan(fovY * 0.5f);
    Matrix r;
    r.m[0][0] = yScale / aspect;
    r.m[1][1] = yScale;
    r.m[2][2] = zFar / (zFar - zNear);
    // This copies the view depth into w for the later division, and the identity's 1 in the last
    // corner must be cleared for that. With near 1 and far 101, the depth terms are 1.01 and
    // -1.01: z = 1 gives 0 and z = 101 gives 101 / 101 = 1. The two planes must differ.
    r.m[2][3] = 1.0f;
    r.m[3][2] = -zNear * zFar / (zFar - zNear);
    r.m[3][3] = 0.0f;
    return r;
}

Matrix OrthoLH(float width, float height, float zNear, float zFar)
{
    Matrix r;
    r.m[0][0] = 2.0f / width;
    r.m[1][1] = 2.0f / height;
    // With near 1 and far 11 the terms are 0.1 and -0.1, so depth runs from 0 to 1 without a
    // division, as w stays 1.
    r.m[2][2] = 1.0f / (zFar - zNear);
    r.m[3][2] = zNear / (zNear - zFar);
    return r;
}

Vec4 Transform(const Vec4& v, const Matrix& m)
{
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + v.w * m.m[3][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + v.w * m.m[3][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + v.w * m.m[3][2],
            v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + v.w * m.m[3][3]};
}

Vec3 TransformCoord(const Vec3& v, const Matrix& m)
{
    Vec4 r = Transform(Vec4{v.x, v.y, v.z, 1.0f}, m);
    // A point whose w is 0 has no finite projection; it is returned undivided.
    if (r.w == 0.0f)
        return {r.x, r.y, r.z};
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

Vec3 TransformNormal(const Vec3& v, const Matrix& m)
{
    // The result is not normalised again: a matrix that scales by 2 doubles the length.
    return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0],
            v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
            v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

namespace
{

template <typename F>
void TransformArray(void* out, std::size_t outStride, const void* in, std::size_t inStride, std::size_t count,
                    F f)
{
    auto* dst = static_cast<unsigned char*>(out);
    auto* src = static_cast<const unsigned char*>(in);
    for (std::size_t i = 0; i < count; ++i)
    {
        Vec3 v;
        // The bytes are copied because a record need not be aligned as a Vec3 or contain one. Each
        // vector is read whole before it is written, so working in place with equal strides is
        // fine, and the rest of each output record is left alone.
        std::memcpy(&v, src + i * inStride, sizeof v);
        v = f(v);
        std::memcpy(dst + i * outStride, &v, sizeof v);
    }
}

} // namespace

void TransformCoords(void* out, std::size_t outStride, const void* in, std::size_t inStride, const Matrix& m,
                     std::size_t count)
{
    TransformArray(out, outStride, in, inStride, count, [&m](const Vec3& v) { return TransformCoord(v, m); });
}

void TransformNormals(void* out, std::size_t outStride, const void* in, std::size_t inStride, const Matrix& m,
                      std::size_t count)
{
    TransformArray(out, outStride, in, inStride, count,
                   [&m](const Vec3& v) { return TransformNormal(v, m); });
}

} // namespace plat
