#pragma once
// The questions the action table, the villagers' tasks and the performs ask about objects:
// how far apart, near enough to act, containers empty or full, company in an igloo, busy,
// gender, who may take an item, sharing an igloo. None of them changes anything; a link they
// need that is missing answers false.
#include "Game/Objects/ObjectMath.h"

namespace VQ::OBJ
{

class GridLink;
class Object;

// Squared distance between the positions; objects in different containers count at the place
// of their outermost container below the village.
float ObjectDistanceSquared(const Object* a, const Object* b);
// Touching or overlapping boxes are always within range.
bool BoxesWithinRange(const Vector3& positionA, const BoundingBox& boundsA, const Vector3& positionB,
                      const BoundingBox& boundsB, float radius);
// Near enough to act: buildings, places and beds are reached at their outside entrance, an item
// on a shelf or in a villager's hands at its holder.
bool IsNearObject(const Object* actor, const Object* target, float radius);
// The same question for the actor standing at `at` in its own area.
bool IsNearObjectFrom(const Object* actor, const Vector3& at, const Object* target, float radius);
bool IsContainerEmpty(const Object* object);
// True for a type without inventories.
bool IsContainerFull(const Object* object);
// More than one villager inside the igloo that encloses the villager.
bool HasIglooCompany(const Object* villager);
// Getting into or out of bed, entering or leaving an igloo, or gathering.
bool IsBusyPerforming(const Object* villager);
bool IsSameGender(const Object* a, const Object* b);
// Loose items and items outside any igloo are free; in an igloo only its resident takes them,
// and what another villager carries is never free.
bool MayTakeItem(const Object* taker, const Object* item);
// Where beside the actor on the grid the item goes down: ahead first, then alternately left and
// right, behind last; the orientation is the item's turned with the actor. False when all eight
// places are blocked; the position is then the last one tried, behind the actor.
bool FindDropPlacement(Object& item, const Object& actor, GridLink& grid, Quaternion& orientation,
                       Vector3& position);
// The carrier holds the item, stands on an area with a grid and finds a free place beside it.
bool CanDropHere(const Object* carrier, const Object* item);
// b is inside an igloo and a's nearest enclosing igloo is the same one.
bool InSameIgloo(const Object* a, const Object* b);
// The nearest igloo up the container chain; null when none.
Object* EnclosingIgloo(const Object* object);

} // namespace VQ::OBJ
