/*
 * Builds, normalises and blends rotation quaternions; Dot gives Normalize its length and Slerp the
 * cosine between its inputs.
 */
#include "Platform/Math/Quaternion.h"

#include <cmath>

namespace plat
{

Quaternion RotationAxisQuaternion(const Vec3& axis, float angle)
{
    Vec3 n = Normalize(axis);
    // The half angle makes a turn of pi about z come out as (0, 0, 1, 0), up to rounding.
    float s = std::sin(angle * 0.5f);
    return {n.x * s, n.y * s, n.z * s, std::cos(angle * 0.5f)};
}

float Dot(const Quaternion& a, const Quaternion& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quaternion Normalize(const Quaternion& q)
{
    float length = std::sqrt(Dot(q, q));
    if (length == 0.0f)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    float cosine = Dot(a, b);
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative cosine is flipped here and b's weight below.
    if (cosine < 0.0f)
    {
        cosine = -cosine;
        sign = -1.0f;
    }
    float wa = 1.0f - t;
    float wb = t;
    // Nearly parallel: the sine below vanishes, and linear weights are as good.
    if (cosine < 0.9999f)
    {
        float angle = std::acos(cosine);
        float s = std::sin(angle);
        wa = std::sin((1.0f - t) * angle) / s;
        wb = std::sin(t * angle) / s;
    }
    wb *= sign;
    return {wa * a.x + wb * b.x, wa * a.y + wb * b.y, wa * a.z + wb * b.z, wa * a.w + wb * b.w};
}

} // namespace plat
