#pragma once
// The small geometric records that objects and their components share. Ground coordinates:
// x and y span the ground, z is up.

namespace VQ::OBJ
{

struct Vector3
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Quaternion
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

// Axis-aligned, relative to the owner's position and not turned by its orientation.
struct BoundingBox
{
    Vector3 min;
    Vector3 max;
};

} // namespace VQ::OBJ
