#pragma once
// Plane a*x + b*y + c*z + d = 0, laid out a, b, c, d.
#include "Platform/Math/Vector.h"

namespace plat
{

struct Plane
{
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;
    bool operator==(const Plane&) const = default;
};

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal);
Plane Normalize(const Plane& p); // scales so that (a, b, c) has unit length
inline float DotCoord(const Plane& p, const Vec3& v)
{
    return p.a * v.x + p.b * v.y + p.c * v.z + p.d;
}

} // namespace plat
