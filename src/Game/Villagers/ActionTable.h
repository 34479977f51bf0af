#pragma once
// The 27 verbs a villager can act out on an object: who starts each, how near the actor must
// stand, what it costs and the ordered preconditions, each with the sentence the player reads
// when it fails. One table for the whole program, built once while the object manager lives.
#include <vector>

namespace VQ::OBJ
{

class Object;

enum ActionId : int
{
    kActionSit = 0,
    kActionStand,
    kActionDrop,
    kActionPickUp,
    kActionEat,
    kActionDrink,
    kActionInsertItem,
    kActionEnter,
    kActionExit,
    kActionGatherWood,
    kActionGatherFish,
    kActionGatherSnow,
    kActionSleepOn,
    kActionBurnWood,
    kActionCookFish,
    kActionMeltSnow,
    kActionShove,
    kActionInsult,
    kActionGossip,
    kActionCompliment,
    kActionWave,
    kActionGiveItem,
    kActionFlirt,
    kActionHug,
    kActionBlowKiss,
    kActionKiss,
    kActionVondriKiss,
    kActionCount
};

using ObjectCheck = bool (*)(const Object*);
using PairCheck = bool (*)(const Object* actor, const Object* other);
using ActionHandler = void (*)(Object& actor, Object& target);

// Fails when the check answers other than expected; exactly one of the two checks is set.
struct ActionPrecondition
{
    ObjectCheck check = nullptr;
    PairCheck pairCheck = nullptr;
    bool expected = true;
    const char* message = "";
};

struct ActionTableRow
{
    const char* name = "";
    ActionHandler handler = nullptr; // null: the action cannot be started
    float interactionDistance = 0.0f;
    float bodyEnergyCost = 0.0f;
    float mindEnergyCost = 0.0f;
    bool isSelfAction = false;
    bool waitsForIdleTarget = false;
    bool mustCarryTarget = false;
    std::vector<ActionPrecondition> actorChecks;
    std::vector<ActionPrecondition> pairChecks;
    std::vector<ActionPrecondition> actorPlaceChecks;
    std::vector<ActionPrecondition> carriedItemChecks;
    std::vector<ActionPrecondition> targetChecks;
    std::vector<ActionPrecondition> targetPlaceChecks;
};

void InitActionTable();
void FreeActionTable();
// Null outside 0..26 and while the table is not built.
const ActionTableRow* GetActionRow(int action);
// "" outside 0..26.
const char* ActionName(int action);

// The message of the first failing precondition, in the order actor, pair, actor's place,
// carried items, target, target's place; null when every one holds (or the action is unknown).
const char* CanPerformAction(int action, const Object* actor, const Object* target);

// The checks the rows are built from.
bool IsStanding(const Object* villager);
bool IsSitting(const Object* villager);
bool IsSleeping(const Object* villager);
bool IsIgloo(const Object* place);
bool IsEdible(const Object* object);
bool IsDrinkable(const Object* object);
bool IsFuel(const Object* object);
bool HasFire(const Object* object);
bool IsCookable(const Object* object);
bool IsMeltable(const Object* object);
bool CarriesObject(const Object* actor, const Object* item);
bool HasNewsFor(const Object* actor, const Object* listener);

} // namespace VQ::OBJ
