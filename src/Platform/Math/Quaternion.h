#pragma once
// Rotation quaternion laid out x, y, z, w (w the scalar part).
#include "Platform/Math/Vector.h"

namespace plat
{

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    bool operator==(const Quaternion&) const = default;
};

Quaternion RotationAxisQuaternion(const Vec3& axis, float angle);
Quaternion Normalize(const Quaternion& q);
float Dot(const Quaternion& a, const Quaternion& b);
// Spherical interpolation along the shorter arc; t = 0 gives a, t = 1 gives b (or -b).
Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);

} // namespace plat
