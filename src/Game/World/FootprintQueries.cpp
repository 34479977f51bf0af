// The fit and overlap tests of a movement grid.
#include "Game/World/MovementGrid.h"

#include "Game/Objects/Object.h"

#include <algorithm>

namespace VQ::OBJ
{
namespace
{

struct Rect
{
    float minX, minY, maxX, maxY;
};

// Seen from above in world coordinates; height plays no part in these tests.
Rect Footprint(const Vector3& position, const BoundingBox& box)
{
    return {position.x + box.min.x, position.y + box.min.y, position.x + box.max.x, position.y + box.max.y};
}

// Shared edges count: 0..1 and 1..2 overlap.
bool Overlap(const Rect& a, const Rect& b)
{
    return std::max(a.minX, b.minX) <= std::min(a.maxX, b.maxX) &&
           std::max(a.minY, b.minY) <= std::min(a.maxY, b.maxY);
}

} // namespace

bool MovementGrid::IsFootprintBlocked(const Vector3& position, Object& object)
{
    const Rect r = Footprint(position, object.bounds);
    // Leaving the area blocks at once, before any cell is searched; resting exactly on its edge is
    // allowed.
    if (r.minX < 0.0f || r.minY < 0.0f || r.maxX > size_ || r.maxY > size_)
        return true;
    return bool(FindOverlappingObject(object, position));
}

// Searches only the cells the box would cover at the new position and returns the first hit in
// cell order, which need not be the nearest.
ObjectHandle MovementGrid::FindOverlappingObject(Object& object, const Vector3& position)
{
    const std::uint32_t mark = NextOverlapMark();
    // The object itself is never an answer.
    object.overlapMark = mark;
    const Rect query = Footprint(position, object.bounds);
    const CellSpan span = CellRange(position, object.bounds);
    for (int x = span.firstX; x < span.lastX; ++x)
        for (int y = span.firstY; y < span.lastY; ++y)
        {
            const ObjectList* cell = GetCell(x, y);
            if (cell == nullptr)
                continue;
            for (const ObjectHandle& other : *cell)
            {
                if (other->overlapMark == mark)
                    continue;
                // An object is listed in each cell it covers. Marking it before the test means a
                // miss is not tested again in the next cell.
                other->overlapMark = mark;
                if (Overlap(query, Footprint(other->position, other->bounds)))
                    return other;
            }
        }
    return {};
}

} // namespace VQ::OBJ
