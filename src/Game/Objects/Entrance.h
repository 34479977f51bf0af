#pragma once
// Where a villager stands to go into a building or come out of it: the entry point relative to
// the building, the way the villager faces there and the approach direction. Kind 22 is the
// way in (the spot inside an igloo), kind 23 the spot outside a building, a bed or a place.
#include "Game/Objects/Data.h"

namespace VQ::OBJ
{

class Entrance : public ClassComponent
{
public:
    // The kinds neither update nor draw; each call only warns.
    void Update(float dt) override;
    void Draw(float t, const Vector3& parentPosition, const Quaternion& parentOrientation) override;
    // 40 bytes: offset, orientation (x, y, z, w), direction.
    bool Save(plat::File& file) override;
    bool Load(plat::File& file) override;

    Vector3 offset;
    Quaternion orientation;
    Vector3 direction;
};

// The turn that brings the local +y axis onto -direction with z staying up: a villager placed
// at the entry point looks back along the approach. A direction without length (or not finite)
// names no facing; the identity is taken instead of a turn made of NaN.
Quaternion FacingFromDirection(const Vector3& direction);

// Stores the direction in the entrance and sets its orientation from it.
void OrientationFromDirection(const Vector3& direction, Entrance& entrance);

// The entrance of that kind (22 or 23) on the object; null when its type has none.
class Object;
Entrance* FindEntrance(const Object* object, int kind);

// Where a point in the building's area stands on the way through its door: how far from the
// door toward door + direction (0 at the door, 1 there) and how far aside of that line. False
// when the building has no outside entrance with a direction.
struct DoorwayPlace
{
    float along = 0.0f;
    float across = 0.0f;
};
bool PlaceInDoorway(const Object& building, const Vector3& point, DoorwayPlace* place);

class Object;
Data* CreateEntranceData(Object* owner);

} // namespace VQ::OBJ
