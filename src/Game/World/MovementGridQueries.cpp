// Read-only questions an area answers: whether an object fits somewhere, what a footprint would
// overlap, where a ray meets the ground, which object it hits first and which footprint a ray
// along the ground enters first. The casts descend the quad tree, so only the nodes a ray
// crosses are looked at.
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/World/MovementGrid.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

// Room above the terrain of a node that objects standing on it may fill and still be found.
constexpr float kHeadroom = 10.0f;
// Compared with the raw direction component, so the cut-off depends on how long the caller's
// direction vector is.
constexpr float kParallel = 1e-5f;
// The determinant grows with the triangle's area and the direction's length. For a flat cell of
// side c and direction (0, 0, -1) it is c * c.
constexpr float kDeterminantTolerance = 1e-6f;
// Node boxes only decide where to look: a ray that enters one exactly through an edge may miss
// it by rounding and lose a hit inside, so they are taken a little wider.
constexpr float kNodeMargin = 1e-3f;

BoundingBox Widened(const BoundingBox& box)
{
    return {{box.min.x - kNodeMargin, box.min.y - kNodeMargin, box.min.z - kNodeMargin},
            {box.max.x + kNodeMargin, box.max.y + kNodeMargin, box.max.z + kNodeMargin}};
}

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

float Dot(const Vector3& a, const Vector3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The conjugate, which equals the inverse only while the quaternion has unit length.
Quaternion Inverse(const Quaternion& q)
{
    return {-q.x, -q.y, -q.z, q.w};
}

// The slab test: where the ray enters the box (0 from inside), over the first `axes` axes.
bool BoxEntry(const float* origin, const float* direction, const float* min, const float* max, int axes,
              float& t)
{
    bool inside = true;
    // Starting at 0 and accepting only larger values drops planes that lie behind the origin.
    float best = 0.0f;
    int bestAxis = -1;
    for (int k = 0; k < axes; ++k)
    {
        float plane;
        if (origin[k] < min[k])
            plane = min[k];
        else if (origin[k] > max[k])
            plane = max[k];
        else
            continue;
        inside = false;
        // The ray can't reach this slab by moving along the axis, and dividing would blow up. The
        // axis still counts as outside, so the position check below normally turns the ray away.
        if (std::fabs(direction[k]) <= kParallel)
            continue;
        // The ray is inside the box only once it has passed the near plane of every axis it starts
        // outside of, so the largest distance wins. With origin (-1, -2), direction (1, 1) and a
        // box from 0 to 2, the planes lie at 1 and 2. At t = 2 the other coordinate is 1, which is
        // within the box, so the entry is 2.
        const float tk = (plane - origin[k]) / direction[k];
        if (tk > best)
            best = tk, bestAxis = k;
    }
    if (inside)
    {
        t = 0.0f;
        return true;
    }
    // Outside on some axis with no plane ahead: the box is behind the ray or beside it.
    if (bestAxis < 0)
        return false;
    for (int k = 0; k < axes; ++k)
    {
        // The entry axis lies on its plane by construction, and testing it again could fail
        // through rounding alone.
        if (k == bestAxis)
            continue;
        const float p = origin[k] + best * direction[k];
        if (p < min[k] || p > max[k])
            return false;
    }
    t = best;
    return true;
}

// Hands the vectors over as arrays, so x, y and z must stay adjacent and in that order in both
// types. The distance is in multiples of the direction's length.
bool RayBoxEntry(const MovementGrid::PickRay& ray, const BoundingBox& box, float& t)
{
    return BoxEntry(&ray.origin.x, &ray.direction.x, &box.min.x, &box.max.x, 3, t);
}

// The Möller-Trumbore test, one-sided: the corners must run counter-clockwise seen from above for
// a descending ray to count. t is written only on a hit.
bool RayTriangle(const MovementGrid::PickRay& ray, const Vector3& v0, const Vector3& v1, const Vector3& v2,
                 float& t)
{
    const Vector3 e1 = v1 - v0, e2 = v2 - v0;
    const Vector3 p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    // Only a ray that comes down onto the surface meets it.
    if (det < kDeterminantTolerance)
        return false;
    const Vector3 s = ray.origin - v0;
    // u and v stay multiplied by det, so they are compared with det instead of 1 and the division
    // waits until the hit is certain.
    const float u = Dot(s, p);
    if (u < 0.0f || u > det)
        return false;
    const Vector3 q = Cross(s, e1);
    const float v = Dot(ray.direction, q);
    if (v < 0.0f || u + v > det)
        return false;
    const float hit = Dot(e2, q) / det;
    // Behind the origin is no hit: the node boxes alone would let one through from inside.
    if (!(hit >= 0.0f))
        return false;
    t = hit;
    return true;
}

} // namespace

// Leaving the area counts as blocked, while touching its edge exactly does not. Without cells,
// only that border check can block.
bool MovementGrid::IsFootprintBlocked(const Vector3& position, Object& object)
{
    const Footprint f = Footprint::Of(position, object.bounds);
    if (f.minX < 0.0f || f.minY < 0.0f || f.maxX > size_ || f.maxY > size_)
        return true;
    return bool(FindOverlappingObject(object, position));
}

ObjectHandle MovementGrid::FindOverlappingObject(Object& object, const Vector3& position)
{
    if (cells_ == nullptr)
        return {};
    // An object can be listed in several cells. The mark lets each be tested once per query, and
    // setting it on the queried object first keeps it from being reported as overlapping itself.
    const std::uint32_t mark = NextOverlapMark();
    object.overlapMark = mark;
    const Footprint query = Footprint::Of(position, object.bounds);
    const CellSpan span = CellRange(position, object.bounds);
    for (int x = span.firstX; x < span.lastX; ++x)
        for (int y = span.firstY; y < span.lastY; ++y)
            for (const ObjectHandle& other : cells_[std::size_t(x + y * cellsPerSide_)])
            {
                if (other->overlapMark == mark)
                    continue;
                other->overlapMark = mark;
                // Height plays no part, and the first overlap in cell order is returned, not the
                // nearest.
                if (query.Overlaps(Footprint::Of(other->position, other->bounds)))
                    return other;
            }
    return {};
}

BoundingBox MovementGrid::HeightNodeBox(int level, int x, int y) const
{
    // Level 0 is one node over the whole tree, and each level halves the side. With an exponent of
    // 5, a level 2 node spans 1 << 3 = 8 height cells.
    const float s = float(1 << (geometryExponent_ - level)) * heightCellSize_;
    const HeightNode& node = GetHeightNode(level, x, y);
    return {{float(x) * s, float(y) * s, node.min}, {float(x + 1) * s, float(y + 1) * s, node.max}};
}

BoundingBox MovementGrid::CellNodeBox(int depth, int x, int y) const
{
    const float n = float(1 << (cellExponent_ - depth)) * objectCellSize_;
    // An object-cell tree deeper than the height tree reads the height leaf it lies in.
    const int level = std::min(depth, geometryExponent_);
    // Each extra level halves the coordinates once. At depth 5 over a height tree of exponent 3
    // the shift is 2, so x = 13 reads height leaf 3.
    const int shift = depth - level;
    const HeightNode& range = GetHeightNode(level, x >> shift, y >> shift);
    return {{float(x) * n, float(y) * n, range.min},
            {float(x + 1) * n, float(y + 1) * n, range.max + kHeadroom}};
}

bool MovementGrid::PickGround(float& t, const PickRay& ray) const
{
    if (heightTree_.empty())
        return false;
    return PickGroundNode(0, 0, 0, t, ray);
}

// Returns the nearest hit below this node and leaves t alone when there is none. All four children
// are tried, since their order says nothing about which is nearer to the ray.
bool MovementGrid::PickGroundNode(int level, int x, int y, float& t, const PickRay& ray) const
{
    float entry;
    if (!RayBoxEntry(ray, Widened(HeightNodeBox(level, x, y)), entry))
        return false;
    bool found = false;
    float best = 0.0f;
    const auto take = [&](bool hit, float value)
    {
        if (hit && (!found || value < best))
            found = true, best = value;
    };
    if (level < geometryExponent_)
    {
        const int cx[] = {2 * x, 2 * x + 1, 2 * x, 2 * x + 1};
        const int cy[] = {2 * y, 2 * y, 2 * y + 1, 2 * y + 1};
        for (int k = 0; k < 4; ++k)
        {
            float child = 0.0f;
            const bool hit = PickGroundNode(level + 1, cx[k], cy[k], child, ray);
            take(hit, child);
        }
    }
    else
    {
        // A leaf is one height cell, split along the diagonal from v10 to v01. Both triangles list
        // their corners counter-clockwise from above, as RayTriangle needs. The far corners read
        // heights at x + 1 and y + 1, one sample past the cell index.
        const float cs = heightCellSize_;
        const float x0 = float(x) * cs, y0 = float(y) * cs;
        const Vector3 v00{x0, y0, GetHeight(x, y)}, v10{x0 + cs, y0, GetHeight(x + 1, y)};
        const Vector3 v01{x0, y0 + cs, GetHeight(x, y + 1)}, v11{x0 + cs, y0 + cs, GetHeight(x + 1, y + 1)};
        float lower = 0.0f, upper = 0.0f;
        const bool hitLower = RayTriangle(ray, v00, v10, v01, lower);
        take(hitLower, lower);
        const bool hitUpper = RayTriangle(ray, v11, v01, v10, upper);
        take(hitUpper, upper);
    }
    if (found)
        t = best;
    return found;
}

void MovementGrid::PickObject(ObjectHandle& hit, float& t, const PickRay& ray) const
{
    // Cleared up front so that an empty handle means a miss; t keeps the caller's value then. The
    // height tree is required too, because the cell boxes take their vertical range from it.
    hit = {};
    if (cells_ == nullptr || heightTree_.empty())
        return;
    PickObjectNode(0, 0, 0, hit, t, ray);
}

void MovementGrid::PickObjectNode(int depth, int x, int y, ObjectHandle& hit, float& t,
                                  const PickRay& ray) const
{
    float entry;
    if (!RayBoxEntry(ray, Widened(CellNodeBox(depth, x, y)), entry))
        return;
    if (depth < cellExponent_)
    {
        const int cx[] = {2 * x, 2 * x + 1, 2 * x, 2 * x + 1};
        const int cy[] = {2 * y, 2 * y, 2 * y + 1, 2 * y + 1};
        for (int k = 0; k < 4; ++k)
        {
            ObjectHandle child;
            float childT = 0.0f;
            PickObjectNode(depth + 1, cx[k], cy[k], child, childT, ray);
            // The handle is tested before t, so the first hit is accepted whatever t held before.
            if (child && (!hit || childT < t))
                hit = child, t = childT;
        }
        return;
    }

    ObjectHandle best;
    float bestT = 0.0f;
    // A candidate: the ray enters its box ahead of the origin and nearer than the cell's hit.
    const auto candidate = [&](const Vector3& position, const BoundingBox& bounds, float& boxT)
    {
        return RayBoxEntry(ray, {position + bounds.min, position + bounds.max}, boxT) && boxT > 0.0f &&
               (!best || boxT < bestT);
    };
    // An object without an outside model that answers rays is picked by its box.
    const auto modelT = [](const Object& object, const Vector3& origin, const Vector3& direction, float boxT)
    {
        // The box distance stands in when the type has no such kind or the object has no such
        // component.
        if (!ObjectTypeTable::HasKind(object.GetType(), kDataExteriorModel))
            return boxT;
        ModelPickLink* model = FindComponent<ModelPickLink>(&object, kDataExteriorModel);
        return model == nullptr ? boxT : model->IntersectRay(origin, direction);
    };
    const auto offer = [&](const ObjectHandle& object, float value)
    {
        // A negative distance from a model means the ray missed it, even though it entered the
        // box. On equal distances the earlier object stays.
        if (value >= 0.0f && (!best || value < bestT))
            best = object, bestT = value;
    };

    for (const ObjectHandle& object : cells_[std::size_t(x + y * cellsPerSide_)])
    {
        if (object->GetType() == kTypeInvisible)
            continue;
        float boxT;
        // This skips the contents as well: items are tried only when the ray enters their
        // container's box from outside, nearer than the best hit so far.
        if (!candidate(object->position, object->bounds, boxT))
            continue;
        offer(object, modelT(*object.Get(), ray.origin, ray.direction, boxT));

        const Inventory* contents = FindComponent<Inventory>(object.Get(), kDataFurnitureInventory);
        if (contents == nullptr)
            continue;
        // Items' models are tested in the container's frame, so the ray is moved there once for
        // all of them. Rotation keeps lengths, so the distances remain comparable with those of
        // the world ray.
        const Quaternion back = Inverse(object->orientation);
        const Vector3 localOrigin = Rotate(back, ray.origin - object->position);
        const Vector3 localDirection = Rotate(back, ray.direction);
        for (const ObjectHandle& item : contents->GetContents())
        {
            if (item->GetType() == kTypeInvisible)
                continue;
            // Item positions are relative to the container. The box test runs in world space, with
            // the item's bounds shifted but not rotated.
            const Vector3 at = object->position + Rotate(object->orientation, item->position);
            float itemT;
            if (candidate(at, item->bounds, itemT))
                offer(item, modelT(*item.Get(), localOrigin, localDirection, itemT));
        }
    }
    if (best && (!hit || bestT < t))
        hit = best, t = bestT;
}

// Unlike PickObject, this leaves both hit and t untouched when nothing is found, so callers must
// set them beforehand.
void MovementGrid::CastFootprintRay(float& t, ObjectHandle& hit, const FootprintRay& ray, float maxT) const
{
    if (cells_ == nullptr)
        return;
    // Shared by the whole descent and lowered at each hit, so later footprints must be strictly
    // nearer. With maxT 5 and footprints at 3 and then 4, the second fails 4 < 3 and the first
    // stays.
    float limit = maxT;
    ObjectHandle found;
    CastFootprintNode(0, 0, 0, limit, found, ray);
    if (found)
        hit = found, t = limit;
}

void MovementGrid::CastFootprintNode(int depth, int x, int y, float& limit, ObjectHandle& hit,
                                     const FootprintRay& ray) const
{
    const float origin[2] = {ray.originX, ray.originY};
    const float direction[2] = {ray.directionX, ray.directionY};
    const float n = float(1 << (cellExponent_ - depth)) * objectCellSize_;
    const float min[2] = {float(x) * n - kNodeMargin, float(y) * n - kNodeMargin};
    const float max[2] = {float(x + 1) * n + kNodeMargin, float(y + 1) * n + kNodeMargin};
    float entry;
    // The entry distance only tells whether the node is crossed; the limit is applied to the
    // footprints themselves.
    if (!BoxEntry(origin, direction, min, max, 2, entry))
        return;
    if (depth < cellExponent_)
    {
        CastFootprintNode(depth + 1, 2 * x, 2 * y, limit, hit, ray);
        CastFootprintNode(depth + 1, 2 * x + 1, 2 * y, limit, hit, ray);
        CastFootprintNode(depth + 1, 2 * x, 2 * y + 1, limit, hit, ray);
        CastFootprintNode(depth + 1, 2 * x + 1, 2 * y + 1, limit, hit, ray);
        return;
    }
    for (const ObjectHandle& object : cells_[std::size_t(x + y * cellsPerSide_)])
    {
        // An object listed in several cells may be tested again, which changes nothing because its
        // distance is no longer below the limit.
        const Footprint f = Footprint::Of(object->position, object->bounds);
        const float fmin[2] = {f.minX, f.minY}, fmax[2] = {f.maxX, f.maxY};
        float at;
        // A footprint around the origin enters at 0 and is passed over.
        if (BoxEntry(origin, direction, fmin, fmax, 2, at) && at > 0.0f && at < limit)
            hit = object, limit = at;
    }
}

} // namespace VQ::OBJ
