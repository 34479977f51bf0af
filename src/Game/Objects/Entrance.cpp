/*
 * Stores the spot, facing and approach direction of a way in or out, and measures points against
 * it. FacingFromDirection builds a turn as a matrix and converts it through axis and angle to a
 * quaternion; OrientationFromDirection uses it to keep direction and orientation in step. Load
 * takes both from the file and recomputes neither.
 */
#include "Game/Objects/Entrance.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/RecordIO.h"

#include <cmath>

namespace VQ::OBJ
{
namespace
{

constexpr float kAxisTolerance = 0.0001f;

bool WriteVector(plat::File& file, const Vector3& v)
{
    return WriteF32(file, v.x) && WriteF32(file, v.y) && WriteF32(file, v.z);
}

bool ReadVector(plat::File& file, Vector3& v)
{
    return ReadF32(file, v.x) && ReadF32(file, v.y) && ReadF32(file, v.z);
}

float Clamp(float value, float low, float high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

void Entrance::Update(float)
{
    LogShouldNeverGetCalled("VQ::OBJ::Entrance", "Update");
}

void Entrance::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::Entrance", "Draw");
}

bool Entrance::Save(plat::File& file)
{
    return WriteVector(file, offset) && WriteF32(file, orientation.x) && WriteF32(file, orientation.y) &&
           WriteF32(file, orientation.z) && WriteF32(file, orientation.w) && WriteVector(file, direction);
}

bool Entrance::Load(plat::File& file)
{
    return ReadVector(file, offset) && ReadF32(file, orientation.x) && ReadF32(file, orientation.y) &&
           ReadF32(file, orientation.z) && ReadF32(file, orientation.w) && ReadVector(file, direction);
}

Quaternion FacingFromDirection(const Vector3& d)
{
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The negation also catches a NaN length, and the second test catches squares that overflow to
    // infinity.
    if (!(length > 0.0f) || !std::isfinite(length))
        return {};
    const Vector3 n = {-d.x / length, -d.y / length, -d.z / length};
    // Columns (n x up, n, up) with up = +z.
    const Vector3 side = {n.y, -n.x, 0.0f};
    const float m[3][3] = {{side.x, n.x, 0.0f}, {side.y, n.y, 0.0f}, {side.z, n.z, 1.0f}};
    // For a rotation the trace is 1 + 2 cos(angle), which the next line inverts. The clamps stop
    // rounding from pushing the argument outside -1..1, where acos gives NaN.
    const float trace = Clamp(m[0][0] + m[1][1] + m[2][2], -1.0f, 3.0f);
    float angle = std::acos(Clamp((trace - 1.0f) * 0.5f, -1.0f, 1.0f));

    // For a rotation each term is 2 (1 - cos(angle)) times the square of one axis component. The
    // largest is chosen so that the division further down stays away from zero.
    const float terms[3] = {2.0f * m[0][0] + 1.0f - trace, 2.0f * m[1][1] + 1.0f - trace,
                            2.0f * m[2][2] + 1.0f - trace};
    int largest = -1;
    float best = kAxisTolerance;
    for (int k = 0; k < 3; ++k)
        if (std::fabs(terms[k]) >= best && std::fabs(terms[k]) > kAxisTolerance)
        {
            best = std::fabs(terms[k]);
            largest = k;
        }
    // No term stands out when there is no turn: direction (0, -1, 0) gives the identity matrix,
    // trace 3 and three zero terms.
    if (largest < 0)
        return {};
    Vector3 axis;
    float difference = 0.0f;
    switch (largest)
    {
    case 0:
        axis = {terms[0], m[0][1] + m[1][0], m[0][2] + m[2][0]};
        difference = m[2][1] - m[1][2];
        break;
    case 1:
        axis = {m[0][1] + m[1][0], terms[1], m[1][2] + m[2][1]};
        difference = m[0][2] - m[2][0];
        break;
    default:
        axis = {m[0][2] + m[2][0], m[1][2] + m[2][1], terms[2]};
        difference = m[1][0] - m[0][1];
        break;
    }
    const float component = largest == 0 ? axis.x : (largest == 1 ? axis.y : axis.z);
    const float squared = axis.x * axis.x + axis.y * axis.y + axis.z * axis.z;
    if (std::fabs(squared - 1.0f) > kAxisTolerance)
        axis = axis * (1.0f / std::sqrt(squared));
    // acos yields only 0 to pi, so the matrix's antisymmetric part supplies the sense of the turn.
    // Direction (1, 0, 0) gives a difference of 2 and keeps +90 degrees about z; (-1, 0, 0) gives
    // -2 and flips it.
    if (difference / (2.0f * component) < 0.0f)
        angle = -angle;
    const float s = std::sin(angle * 0.5f);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle * 0.5f)};
}

void OrientationFromDirection(const Vector3& direction, Entrance& entrance)
{
    entrance.direction = direction;
    entrance.orientation = FacingFromDirection(direction);
}

Entrance* FindEntrance(const Object* object, int kind)
{
    return FindComponent<Entrance>(object, kind);
}

Data* CreateEntranceData(Object*)
{
    return new Entrance();
}

bool PlaceInDoorway(const Object& building, const Vector3& point, DoorwayPlace* place)
{
    const Entrance* e = FindEntrance(&building, kDataOutsideEntrance);
    const float length2 =
        e != nullptr ? e->direction.x * e->direction.x + e->direction.y * e->direction.y : 0.0f;
    // Only x and y count, so a purely vertical direction is refused too. The output is left
    // untouched on failure.
    if (!(length2 > 0.0f) || !std::isfinite(length2))
        return false;
    const float dx = point.x - (building.position.x + e->offset.x);
    const float dy = point.y - (building.position.y + e->offset.y);
    // Along is a fraction of the direction's length, across a plain distance, positive to the
    // right. With direction (0, 2), a point 0.3 right of the door and 1 ahead gives along 0.5 and
    // across 0.3.
    place->along = (dx * e->direction.x + dy * e->direction.y) / length2;
    place->across = (dx * e->direction.y - dy * e->direction.x) / std::sqrt(length2);
    return true;
}

} // namespace VQ::OBJ
