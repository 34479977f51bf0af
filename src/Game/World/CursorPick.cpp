/*
 * Keeps the ground hit and the object hit of one ray for PicksObject to compare; GroundRay
 * prepares such a ray from render axes.
 */
#include "Game/World/CursorPick.h"

namespace VQ::OBJ
{

CursorPick PickUnderCursor(const MovementGrid& grid, const MovementGrid::PickRay& ray)
{
    CursorPick pick;
    pick.hitGround = grid.PickGround(pick.groundT, ray);
    if (pick.hitGround)
        pick.groundPoint = ray.origin + ray.direction * pick.groundT;
    grid.PickObject(pick.object, pick.objectT, ray);
    return pick;
}

MovementGrid::PickRay GroundRay(const Vector3& renderOrigin, const Vector3& renderDirection)
{
    // Straight down in render space, (0, -1, 0), becomes (0, 0, -1).
    return {{renderOrigin.x, renderOrigin.z, renderOrigin.y},
            {renderDirection.x, renderDirection.z, renderDirection.y}};
}

} // namespace VQ::OBJ
