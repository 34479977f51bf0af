#pragma once
// The starting state of every new game: each igloo's interior (floor, walls, exit, an old bed,
// a spit and a tiny shelf with three good items) and the villager who lives there, with full
// energies, light needs and the first feelings toward the seven others.
#include "Foundation/String.h"
#include "Game/Objects/ObjectHandle.h"

namespace VQ::OBJ
{

class Object;

// The interior's side and half side.
constexpr float kIglooInteriorSize = 7.13f;
constexpr float kIglooInteriorHalf = kIglooInteriorSize * 0.5f;

// The floor of 5 x 5 heights at 0.05, the way in and the inside model: what a new village and
// a loaded one both give an igloo before anything is put in it.
void SetUpIglooInterior(Object& igloo);
void CreateIglooWalls(Object& igloo);
ObjectHandle CreateIglooExit(Object& igloo);
// The villager of the slot on the igloo's floor, in the middle; empty (with a log line) when
// the slot is outside 0..7, since the slot indexes every villager table.
ObjectHandle& CreateVillager(ObjectHandle& out, int slot, Object& igloo, const QF::String& name, bool isMale,
                             float attribute);

// The village generation's callback for a new game: the igloo furnished, its villager made and
// given its slot. The file is not used.
ObjectHandle& CreateNewVillageObjects(ObjectHandle& villager, ObjectHandle igloo, int slot,
                                      const QF::String& name, bool isMale, float attribute, void* file);

} // namespace VQ::OBJ
