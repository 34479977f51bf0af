#pragma once
// Starting an action once the villager stands at its target and the preconditions hold: the
// row's handler starts a perform or does the work at once, then the row's energy is spent.
// With it, the pieces every villager action shares: the opinion bell of the social
// effects and the one way villager sounds are played.
#include "Game/Objects/ObjectMath.h"
#include "Game/Villagers/ActionTable.h"

namespace VQ::OBJ
{

class Object;

// The handler that starts the row's action; null for a row that has none.
ActionHandler HandlerFor(int action);

// False when the action could not start at all (no handler, or no target): nothing
// was done and nothing spent.
bool InitiateAction(Object* target, int action, Object& actor);

// False when the target rejected the action.
bool ApplyActionEffects(int action, Object& actor, Object& target);

float OpinionBell(float a, float b, float c, float t);

// Plays the effect at the position (x, up, ground y); an index the sound manager holds no sound
// for is logged. Nothing without a sound manager.
void PlayObjectSound(int index, const Vector3& position, short volume = -1);
// Told of every sound the villagers ask for, heard or not (tests and tools listen here); null
// stops listening.
using ObjectSoundListener = void (*)(int index, const Vector3& position);
void SetObjectSoundListener(ObjectSoundListener listener);

// Within 25 of the viewed villager, or sharing its igloo.
bool IsAudible(const Object& villager);

} // namespace VQ::OBJ
