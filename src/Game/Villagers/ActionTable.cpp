/*
 * Builds and answers from one static table that holds, for each action, its handler, distance,
 * costs, flags and ordered preconditions. InitActionTable must run first: it clears the rows,
 * fills in the plain values, then appends the checks. FreeActionTable empties them again, and
 * outside that span GetActionRow gives null. CanPerformAction walks a row's lists and returns the
 * first message that applies, so the order in which checks are appended decides which sentence the
 * player reads. InitiateAction later runs the handler stored in the row.
 */
#include "Game/Villagers/ActionTable.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/VondriController.h"

#include <array>

namespace VQ::OBJ
{
namespace
{

// Indexed by ActionId. GetActionRow hands out pointers into this array, so a row kept past
// FreeActionTable shows default values: an empty name and no handler.
std::array<ActionTableRow, kActionCount> g_rows;
bool g_built = false;

// An object without a controller gives kStateNone, which none of the three state queries looks
// for. Such a target therefore passes the checks that it isn't sleeping.
int StateOf(const Object* villager)
{
    const ControllerLink* controller = FindComponent<ControllerLink>(villager, kDataController);
    return controller != nullptr ? controller->GetStateIndex() : kStateNone;
}

// Asks the object's type, not the single object, so two objects of one type answer alike. Null has
// no kind, which makes IsEdible, IsFuel and the others false for it.
bool HasKind(const Object* object, int kind)
{
    return object != nullptr && ObjectTypeTable::HasKind(object->GetType(), kind);
}

// This and the next three functions give shared queries the exact pointer types that a
// precondition stores.
bool EmptyCheck(const Object* object)
{
    return IsContainerEmpty(object);
}

bool FullCheck(const Object* object)
{
    return IsContainerFull(object);
}

bool SameGender(const Object* a, const Object* b)
{
    return IsSameGender(a, b);
}

bool MayTake(const Object* a, const Object* b)
{
    return MayTakeItem(a, b);
}

// One and Pair each leave the other pointer null, and FirstFailure relies on that to tell which
// kind of check it holds.
ActionPrecondition One(ObjectCheck check, bool expected, const char* message)
{
    return {check, nullptr, expected, message};
}

ActionPrecondition Pair(PairCheck check, bool expected, const char* message)
{
    return {nullptr, check, expected, message};
}

// Sets only the plain values. Flags and check lists keep what they had, so the table has to be
// cleared before the rows are filled.
void Row(int id, const char* name, float distance, float body, float mind)
{
    ActionTableRow& row = g_rows[std::size_t(id)];
    row.name = name;
    row.handler = HandlerFor(id);
    row.interactionDistance = distance;
    row.bodyEnergyCost = body;
    row.mindEnergyCost = mind;
}

ActionTableRow& At(int id)
{
    return g_rows[std::size_t(id)];
}

// Appends to the target checks, so a message added earlier to that list for the same action is
// reported first.
void SocialTargetAsleep(int id, const char* message)
{
    At(id).targetChecks.push_back(One(&IsSleeping, false, message));
}

// A single check sees only the subject, while a pair check sees the actor too. For "Sit" the actor
// is passed as the subject: if IsStanding answers false where true is expected, its message is
// returned. An empty list gives null.
const char* FirstFailure(const std::vector<ActionPrecondition>& list, const Object* actor,
                         const Object* subject)
{
    for (const ActionPrecondition& p : list)
    {
        const bool result = p.pairCheck != nullptr ? p.pairCheck(actor, subject) : p.check(subject);
        if (result != p.expected)
            return p.message;
    }
    return nullptr;
}

} // namespace

bool IsStanding(const Object* villager)
{
    return StateOf(villager) == kStateStanding;
}

bool IsSitting(const Object* villager)
{
    return StateOf(villager) == kStateSitting;
}

bool IsSleeping(const Object* villager)
{
    return StateOf(villager) == kStateSleeping;
}

bool IsIgloo(const Object* place)
{
    return place != nullptr && place->GetType() == kTypeIgloo;
}

bool IsEdible(const Object* object)
{
    return HasKind(object, kDataFoodQuality);
}

bool IsDrinkable(const Object* object)
{
    return HasKind(object, kDataWaterQuality);
}

bool IsFuel(const Object* object)
{
    return HasKind(object, kDataFuelValue);
}

bool HasFire(const Object* object)
{
    return HasKind(object, kDataFire);
}

bool IsCookable(const Object* object)
{
    return HasKind(object, kDataFishQuality);
}

bool IsMeltable(const Object* object)
{
    return HasKind(object, kDataSnowQuality);
}

// Compares the item's direct container with the actor. A null item counts as not carried, so
// dropping nothing fails with "You are not carrying the item."
bool CarriesObject(const Object* actor, const Object* item)
{
    return actor != nullptr && item != nullptr && item->container == actor;
}

// An actor without a controller has no news, so gossip is refused for it.
bool HasNewsFor(const Object* actor, const Object* listener)
{
    const VondriController* controller = ControllerOf(actor);
    return controller != nullptr && controller->HasGossipFor(listener);
}

void InitActionTable()
{
    // Without this reset a second call would append every check again to the lists already there.
    g_rows = {};
    // The numbers are interaction distance, body energy and mind energy, in that order. Gathering
    // wood, for example, is done within 1.0 and costs 0.1 body and 0.05 mind energy.
    Row(kActionSit, "Sit", 0.0f, 0.0f, 0.0f);
    Row(kActionStand, "Stand", 0.0f, 0.0f, 0.0f);
    Row(kActionDrop, "Drop", 1.0f, 0.0f, 0.0f);
    Row(kActionPickUp, "Pick Up", 1.0f, 0.0f, 0.0f);
    Row(kActionEat, "Eat", 1.0f, 0.0f, 0.0f);
    Row(kActionDrink, "Drink", 1.0f, 0.0f, 0.0f);
    Row(kActionInsertItem, "Insert Item", 1.0f, 0.0f, 0.0f);
    Row(kActionEnter, "Enter", 0.25f, 0.0f, 0.0f);
    Row(kActionExit, "Exit", 1.0f, 0.0f, 0.0f);
    Row(kActionGatherWood, "Gather Wood", 1.0f, 0.1f, 0.05f);
    Row(kActionGatherFish, "Gather Fish", 1.0f, 0.1f, 0.05f);
    Row(kActionGatherSnow, "Gather Snow", 1.0f, 0.1f, 0.05f);
    Row(kActionSleepOn, "Sleep On", 1.0f, 0.0f, 0.0f);
    Row(kActionBurnWood, "Burn Wood", 1.0f, 0.01f, 0.01f);
    Row(kActionCookFish, "Cook Fish", 1.0f, 0.001f, 0.01f);
    Row(kActionMeltSnow, "Melt Snow", 1.0f, 0.001f, 0.01f);
    Row(kActionShove, "Shove", 1.0f, 0.2f, 0.0f);
    Row(kActionInsult, "Insult", 3.0f, 0.0f, 0.2f);
    Row(kActionGossip, "Gossip", 3.0f, 0.0f, 0.01f);
    Row(kActionCompliment, "Compliment", 3.0f, 0.0f, 0.05f);
    Row(kActionWave, "Wave", 3.0f, 0.1f, 0.05f);
    Row(kActionGiveItem, "Give Item", 0.5f, 0.05f, 0.05f);
    Row(kActionFlirt, "Flirt", 3.0f, 0.05f, 0.1f);
    Row(kActionHug, "Hug", 1.0f, 0.15f, 0.075f);
    Row(kActionBlowKiss, "Blow Kiss", 3.0f, 0.05f, 0.05f);
    Row(kActionKiss, "Kiss", 1.0f, 0.075f, 0.075f);
    Row(kActionVondriKiss, "Vondri Kiss", 1.0f, 0.35f, 0.35f);

    At(kActionSit).isSelfAction = true;
    At(kActionStand).isSelfAction = true;
    At(kActionEat).mustCarryTarget = true;
    At(kActionDrink).mustCarryTarget = true;
    // ApplyActionEffects reads this flag as well: for these four, a negative change of attraction
    // makes the target reject the action.
    for (int id : {kActionGiveItem, kActionHug, kActionKiss, kActionVondriKiss})
        At(id).waitsForIdleTarget = true;

    At(kActionSit).actorChecks.push_back(One(&IsStanding, true, "You are not standing."));
    At(kActionStand).actorChecks.push_back(One(&IsSitting, true, "You are not sitting."));

    // Both pair checks come before the place check, whatever order the lines here have, because
    // CanPerformAction fixes the order of the lists. Only the order within one list is decided
    // here.
    At(kActionDrop).pairChecks.push_back(Pair(&CarriesObject, true, "You are not carrying the item."));
    At(kActionDrop).pairChecks.push_back(Pair(&CanDropHere, true, "You cannot drop anything here."));
    At(kActionDrop).actorPlaceChecks.push_back(One(&IsIgloo, false, "You cannot drop items in an igloo."));

    At(kActionPickUp).pairChecks.push_back(Pair(&CarriesObject, false, "You are already carrying the item."));
    At(kActionPickUp).pairChecks.push_back(Pair(&MayTake, true, "You shouldn't steal."));

    At(kActionEat).targetChecks.push_back(One(&IsEdible, true, "That isn't for eating."));
    At(kActionDrink).targetChecks.push_back(One(&IsDrinkable, true, "That isn't for drinking."));

    // Empty hands are an actor check and so are reported before ownership, and ownership before a
    // full target.
    At(kActionInsertItem).actorChecks.push_back(One(&EmptyCheck, false, "You are not carrying an item."));
    At(kActionInsertItem)
        .pairChecks.push_back(Pair(&MayTake, true, "You can only place objects in your own igloo."));
    At(kActionInsertItem).targetChecks.push_back(One(&FullCheck, false, "There is no room left."));

    for (int id : {kActionGatherWood, kActionGatherFish, kActionGatherSnow})
        At(id).actorChecks.push_back(One(&EmptyCheck, true, "You are already carrying an item."));

    At(kActionSleepOn)
        .actorChecks.push_back(One(&EmptyCheck, true, "You can't sleep while carrying an item."));
    At(kActionSleepOn).pairChecks.push_back(Pair(&MayTake, true, "You can only sleep in your own igloo."));
    At(kActionSleepOn).targetChecks.push_back(One(&FullCheck, false, "There is no room left."));

    struct FireRow
    {
        int id;
        ObjectCheck carried;
        const char* notCarrying;
        const char* notOwn;
        bool needsFire;
    };
    const FireRow fireRows[] = {
        {kActionBurnWood, &IsFuel, "You are not carrying wood.", "You can only burn wood in your own igloo.",
         false},
        {kActionCookFish, &IsCookable, "You are not carrying fish.",
         "You can only cook fish in your own igloo.", true},
        {kActionMeltSnow, &IsMeltable, "You are not carrying snow.",
         "You can only melt snow in your own igloo.", true},
    };
    for (const FireRow& f : fireRows)
    {
        // The same sentence serves two cases: nothing in the hands, caught here, and the wrong
        // item, caught by the carried item check. Holding wood while cooking fish passes this
        // check, and then, in one's own igloo, fails IsCookable with "You are not carrying fish."
        At(f.id).actorChecks.push_back(One(&EmptyCheck, false, f.notCarrying));
        At(f.id).pairChecks.push_back(Pair(&MayTake, true, f.notOwn));
        At(f.id).carriedItemChecks.push_back(One(f.carried, true, f.notCarrying));
        if (f.needsFire)
            At(f.id).targetChecks.push_back(One(&HasFire, true, "There is no fire to cook over."));
    }

    SocialTargetAsleep(kActionInsult, "You cannot insult others while they are sleeping.");
    // Being a pair check, this is tested before the listener's sleep: with no news to tell, the
    // player reads that message even if the listener is asleep.
    At(kActionGossip)
        .pairChecks.push_back(Pair(&HasNewsFor, true, "You don't have anything to tell that person."));
    SocialTargetAsleep(kActionGossip, "You cannot gossip with others while they are sleeping.");
    SocialTargetAsleep(kActionCompliment, "You cannot compliment others while they are sleeping.");
    SocialTargetAsleep(kActionWave, "You cannot wave to others while they are sleeping.");

    At(kActionGiveItem)
        .actorChecks.push_back(One(&EmptyCheck, false, "You are not carrying anything to give."));
    // Appended before the sleep check, so a sleeping villager with full hands is refused for
    // carrying something.
    At(kActionGiveItem)
        .targetChecks.push_back(
            One(&EmptyCheck, true, "You can only give items to villagers that are not carrying anything."));
    SocialTargetAsleep(kActionGiveItem, "You cannot give items to others while they are sleeping.");

    struct LoveRow
    {
        int id;
        const char* gender;
        const char* asleep;
    };
    const LoveRow loveRows[] = {
        {kActionFlirt, "You cannot flirt with villagers of your gender.",
         "You cannot flirt with others while they are sleeping."},
        {kActionHug, "You cannot hug villagers of your gender.",
         "You cannot hug others while they are sleeping."},
        {kActionBlowKiss, "You cannot blow kisses to villagers of your gender.",
         "You cannot blow kisses to others while they are sleeping."},
        {kActionKiss, "You cannot kiss villagers of your gender.",
         "You cannot kiss others while they are sleeping."},
        {kActionVondriKiss, "You cannot Vondri Kiss villagers of your gender.",
         "You cannot Vondri Kiss others while they are sleeping."},
    };
    for (const LoveRow& l : loveRows)
    {
        // A pair check, so the gender message comes before the one about sleeping.
        At(l.id).pairChecks.push_back(Pair(&SameGender, false, l.gender));
        SocialTargetAsleep(l.id, l.asleep);
    }
    // Set last, so GetActionRow gives no row while the table is only partly filled.
    g_built = true;
}

void FreeActionTable()
{
    // Assigning empty rows also releases the check lists they held.
    g_rows = {};
    g_built = false;
}

const ActionTableRow* GetActionRow(int action)
{
    // The range is tested before the cast, since a negative action would become a huge index. The
    // last valid action is kActionCount - 1.
    if (!g_built || action < 0 || action >= kActionCount)
        return nullptr;
    return &g_rows[std::size_t(action)];
}

const char* ActionName(int action)
{
    const ActionTableRow* row = GetActionRow(action);
    return row != nullptr ? row->name : "";
}

// Only reads: nothing is started or spent. Null also comes back for an unknown action, so it
// doesn't prove that the action exists; InitiateAction refuses that case itself.
const char* CanPerformAction(int action, const Object* actor, const Object* target)
{
    const ActionTableRow* row = GetActionRow(action);
    if (row == nullptr)
        return nullptr;
    if (const char* m = FirstFailure(row->actorChecks, actor, actor))
        return m;
    if (const char* m = FirstFailure(row->pairChecks, actor, target))
        return m;
    // An actor outside any container has a null place. IsIgloo answers false for null, as the drop
    // row expects, so dropping is allowed there.
    if (const char* m =
            FirstFailure(row->actorPlaceChecks, actor, actor != nullptr ? actor->container : nullptr))
        return m;
    // Each held item must pass each check. Empty hands, or no inventory at all, pass here, which
    // is why the fire rows also test for empty hands among the actor checks. The single check is
    // called directly, so a pair check must not be put in this list.
    if (!row->carriedItemChecks.empty())
    {
        if (const Inventory* hands = FindComponent<Inventory>(actor, kDataVillagerInventory))
            for (const ActionPrecondition& p : row->carriedItemChecks)
                for (const ObjectHandle& held : hands->GetContents())
                    if (p.check(held.Get()) != p.expected)
                        return p.message;
    }
    if (const char* m = FirstFailure(row->targetChecks, actor, target))
        return m;
    if (const char* m =
            FirstFailure(row->targetPlaceChecks, actor, target != nullptr ? target->container : nullptr))
        return m;
    return nullptr;
}

} // namespace VQ::OBJ
