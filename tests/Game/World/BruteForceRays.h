#pragma once
// The slow, plain answers that the quad-tree casts are checked and timed against: one ray
// against one terrain triangle (from above only, never behind the origin) and against one box
// (entered ahead of the origin).
#include "Game/World/MovementGrid.h"

#include <algorithm>
#include <cmath>

namespace bruteforce
{

using VQ::OBJ::BoundingBox;
using VQ::OBJ::Vector3;
using Ray = VQ::OBJ::MovementGrid::PickRay;

inline bool Triangle(const Ray& ray, const Vector3& a, const Vector3& b, const Vector3& c, float& t)
{
    const Vector3 ab = b - a, ac = c - a;
    const Vector3 n{ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z, ab.x * ac.y - ab.y * ac.x};
    const float toward = n.x * ray.direction.x + n.y * ray.direction.y + n.z * ray.direction.z;
    if (!(toward < 0.0f))
        return false; // from below or along it
    const Vector3 ao = a - ray.origin;
    t = (n.x * ao.x + n.y * ao.y + n.z * ao.z) / toward;
    if (t < 0.0f)
        return false;
    const Vector3 p = ray.origin + ray.direction * t;
    // Counter-clockwise seen from above.
    const auto side = [&](const Vector3& u, const Vector3& v)
    { return (v.x - u.x) * (p.y - u.y) - (v.y - u.y) * (p.x - u.x) >= 0.0f; };
    return side(a, b) && side(b, c) && side(c, a);
}

inline bool Box(const Ray& ray, const BoundingBox& box, float& t)
{
    float lo = -1e30f, hi = 1e30f;
    for (int k = 0; k < 3; ++k)
    {
        const float o = (&ray.origin.x)[k], d = (&ray.direction.x)[k];
        const float mn = (&box.min.x)[k], mx = (&box.max.x)[k];
        if (std::fabs(d) < 1e-9f)
        {
            if (o < mn || o > mx)
                return false;
            continue;
        }
        float a = (mn - o) / d, b = (mx - o) / d;
        if (a > b)
            std::swap(a, b);
        lo = std::max(lo, a);
        hi = std::min(hi, b);
    }
    if (lo > hi || !(lo > 0.0f))
        return false;
    t = lo;
    return true;
}

} // namespace bruteforce
