#pragma once
// What lies under the game cursor: the mouse ray cast through the active area's quad tree once
// for the ground and once for the objects, the nearer of the two winning.
#include "Game/World/MovementGrid.h"

namespace VQ::OBJ
{

struct CursorPick
{
    ObjectHandle object;
    float objectT = 0.0f;
    bool hitGround = false;
    float groundT = 0.0f;
    Vector3 groundPoint;

    // An object in front of the ground, or one with no ground behind it.
    bool PicksObject() const { return object && (!hitGround || objectT <= groundT); }
};

// The ray in the area's own frame.
CursorPick PickUnderCursor(const MovementGrid& grid, const MovementGrid::PickRay& ray);

// A ray in render space (x, height, depth) in the ground's axes (x, y, up).
MovementGrid::PickRay GroundRay(const Vector3& renderOrigin, const Vector3& renderDirection);

} // namespace VQ::OBJ
