/*
 * Divides vectors by their length; only a length of exactly zero is special, tiny ones still
 * divide.
 */
#include "Platform/Math/Vector.h"

namespace plat
{

Vec2 Normalize(const Vec2& v)
{
    float length = Length(v);
    if (length == 0.0f)
        return {};
    return {v.x / length, v.y / length};
}

Vec3 Normalize(const Vec3& v)
{
    float length = Length(v);
    if (length == 0.0f)
        return {};
    return {v.x / length, v.y / length, v.z / length};
}

} // namespace plat
