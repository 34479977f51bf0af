/*
 * Builds plane equations and rescales them to a unit normal.
 */
#include "Platform/Math/Plane.h"

#include <cmath>

namespace plat
{

Plane PlaneFromPointNormal(const Vec3& point, const Vec3& normal)
{
    return {normal.x, normal.y, normal.z, -Dot(point, normal)};
}

Plane Normalize(const Plane& p)
{
    float length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
    if (length == 0.0f)
        return {};
    // Dividing d as well keeps the same set of points on the plane.
    return {p.a / length, p.b / length, p.c / length, p.d / length};
}

} // namespace plat
