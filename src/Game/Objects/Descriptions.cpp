/*
 * Igloo upgrades are queued as rewards and carried out in the igloo's update, where a new suit
 * level is set or a piece of furniture is swapped for a better one. A swap takes the old piece off
 * the floor, places the new one, moves any contents across and then shows a sparkle. The save
 * record holds just the occupant count, so Load looks up the furniture pointers on the floor grid
 * again. The village description only warns when it is updated or drawn.
 */
#include "Game/Objects/Descriptions.h"

#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/RecordIO.h"

namespace VQ::OBJ
{
namespace
{

// One igloo could at most shelter every villager, which makes the villager count the upper limit
// for a loaded record.
constexpr int kMostOccupants = ControllerLink::kVillagerCount;

// Gives an empty text for a null object or one without a name, so the log lines can use it
// unchecked.
const char* NameOf(const Object* object)
{
    const QF::String* name = object != nullptr ? object->GetDataAs<QF::String>(kDataName) : nullptr;
    return name != nullptr ? name->CStr() : "";
}

void LogReward(const Object* resident, int level, const char* what)
{
    if (IsRewardLogging())
        QF::LogLine(QF::kLogObject, QF::kLogCommand)
            << NameOf(resident) << " receved a level " << level << " " << what;
}

// The old piece off the floor, held here until what it carried has moved over.
ObjectHandle TakeOffFloor(Object* piece, GridLink* floor)
{
    ObjectHandle old(piece);
    if (old && floor != nullptr)
        floor->RemoveObject(old);
    return old;
}

} // namespace

void VillageDescription::Update(float)
{
    LogShouldNeverGetCalled("VQ::OBJ::VillageDescription", "Update");
}

void VillageDescription::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::VillageDescription", "Draw");
}

void IglooDescription::Update(float)
{
    // Empties the whole queue in one update, oldest first, so with two bed rewards waiting the
    // later one ends up in place.
    while (!pendingRewards.empty())
    {
        // A copy, so the reward stays valid whatever happens to the queue while it is applied.
        const Reward reward = pendingRewards.front();
        ApplyReward(reward.type, reward.level);
        pendingRewards.pop_front();
    }
}

// The kind table lists this component for updates but not for draws, so a call here is a mistake
// in the caller.
void IglooDescription::Draw(float, const Vector3&, const Quaternion&)
{
    LogShouldNeverGetCalled("VQ::OBJ::IglooDescription", "Draw");
}

bool IglooDescription::Save(plat::File& file)
{
    return WriteU32(file, std::uint32_t(occupants));
}

bool IglooDescription::Load(plat::File& file)
{
    std::uint32_t count;
    if (!ReadU32(file, count))
        return false;
    // Each villager inside counts once: fewer than none or more than all of them is no igloo's.
    const std::int32_t inside = std::int32_t(count);
    // The count is read as unsigned and checked as signed, so 0xFFFFFFFF shows up as -1 and is
    // refused. Nothing has been changed in the component by then.
    if (inside < 0 || inside > kMostOccupants)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "An igloo record holds " << int(inside) << " occupants; an igloo holds 0 to " << kMostOccupants
            << ".";
        return false;
    }
    occupants = int(inside);
    // The pointers cannot be saved, so they are looked up by type; the furniture must already be
    // on the floor grid at this point to be found.
    FindFurnitureAgain();
    return true;
}

// Overwrites all five pointers, with null for each of them when there is no floor.
void IglooDescription::FindFurnitureAgain()
{
    const GridLink* floor = FindComponent<GridLink>(owner, kDataMovementGrid);
    const auto find = [floor](int type)
    { return floor != nullptr ? floor->FindObjectOfType(type).Get() : nullptr; };
    bed = find(kTypeBedding);
    exit = find(kTypeExit);
    shelf = find(kTypeItemShelf);
    trophyCase = find(kTypeTrophyCase);
    fireplace = find(kTypeFirePlace);
}

void IglooDescription::ApplyReward(int type, int level)
{
    // Checked before owner is, which is fine because NameOf accepts null.
    if (type < kRewardSuit || type > kRewardShelf)
    {
        QF::LogLine(QF::kLogObject, QF::kLogWarning) << NameOf(owner) << " receved an INVALID reward type.";
        return;
    }
    // The level picks a row of the suit or furniture tables.
    if (level < 0 || level >= kRewardLevelCount)
    {
        QF::LogLine(QF::kLogObject, QF::kLogWarning)
            << NameOf(owner) << " receved an INVALID reward level " << level << ".";
        return;
    }
    if (owner == nullptr)
        return;
    GridLink* floor = FindComponent<GridLink>(owner, kDataMovementGrid);
    // Stays null for a suit, and the furniture cases test it before they read its position.
    ObjectHandle placed;
    // Where the sparkle shows the reward: on the resident or by the new piece.
    Vector3 sparkle;
    switch (type)
    {
    case kRewardSuit:
        LogReward(resident, level, "suit.");
        if (Clothing* suit = FindComponent<Clothing>(resident, kDataClothing))
            suit->SetSuitLevel(level);
        if (resident != nullptr)
        {
            sparkle = resident->position;
            // A sleeper's place is the bed's own.
            if (resident->container != nullptr && resident->container->GetType() == kTypeBedding)
                sparkle = sparkle + resident->container->position;
        }
        break;
    case kRewardBed:
    {
        LogReward(resident, level, "bed.");
        EnergySystem* energies = FindComponent<EnergySystem>(resident, kDataEnergySystem);
        // Energy is remembered as a share of the maximum, taken before the bed is swapped. Body
        // energy 60 with a maximum of 80 is a share of 0.75; if the maximum afterwards is 100, the
        // body gets 75.
        const float oldMax = energies != nullptr ? energies->GetMaxEnergy() : 1.0f;
        const float bodyShare = energies != nullptr ? energies->energy.body / oldMax : 0.0f;
        const float mindShare = energies != nullptr ? energies->energy.mind / oldMax : 0.0f;
        const ObjectHandle old = TakeOffFloor(bed, floor);
        PlaceBedInIgloo(*owner, placed, level);
        Inventory* from = FindComponent<Inventory>(old.Get(), kDataFurnitureInventory);
        Inventory* to = FindComponent<Inventory>(placed.Get(), kDataFurnitureInventory);
        // Always takes the first entry, since each removal changes the contents and would upset a
        // running iterator. The loop does nothing if either bed lacks an inventory.
        while (from != nullptr && to != nullptr && from->GetCount() > 0)
        {
            // The handle is copied out of the contents, so it outlasts the entry that RemoveItem
            // takes away.
            const ObjectHandle sleeper = *from->GetContents().begin();
            from->RemoveItem(sleeper);
            to->AddItem(sleeper, sleeper->orientation, sleeper->position);
        }
        if (energies != nullptr)
        {
            // The maximum is asked for again only now, with the new bed placed and the sleepers
            // moved into it.
            const float newMax = energies->GetMaxEnergy();
            energies->energy.body = bodyShare * newMax;
            energies->energy.mind = mindShare * newMax;
        }
        if (placed)
            sparkle = placed->position + Vector3{0.5f, -1.0f, 0.0f};
        break;
    }
    case kRewardFireplace:
    {
        LogReward(resident, level, "fireplace.");
        // A fireplace has no contents to move, so the old one is merely held until the new one has
        // been placed.
        const ObjectHandle old = TakeOffFloor(fireplace, floor);
        PlaceFirePlaceInIgloo(*owner, placed, level);
        if (placed)
            sparkle = placed->position + Vector3{-0.5f, -0.7f, 0.0f};
        break;
    }
    // Only types that passed the range check reach this case, which leaves the shelf.
    default:
    {
        LogReward(resident, level, "object case.");
        const ObjectHandle old = TakeOffFloor(shelf, floor);
        PlaceShelfInIgloo(*owner, placed, level);
        Inventory* from = FindComponent<Inventory>(old.Get(), kDataFurnitureInventory);
        Inventory* to = FindComponent<Inventory>(placed.Get(), kDataFurnitureInventory);
        // Numbers the items that found no slot, 0 for the first and 1 for the next, so DropBeside
        // can tell them apart.
        int dropped = 0;
        while (from != nullptr && to != nullptr && from->GetCount() > 0)
        {
            const ObjectHandle item = *from->GetContents().begin();
            from->RemoveItem(item);
            // A smaller shelf cannot show everything: what finds no slot goes on the floor
            // beside it instead of going with the old shelf.
            if (!PlaceItemInFreeSlot(item, *placed.Get()))
            {
                // The item joins the new shelf's inventory before DropBeside is asked to set it
                // down next to the shelf.
                to->AddItem(item, item->orientation, item->position);
                to->DropBeside(item, dropped++);
            }
        }
        if (placed)
            sparkle = placed->position;
        break;
    }
    }
    ControllerLink* controller = FindComponent<ControllerLink>(resident, kDataController);
    // A reward applied while the controller does not yet report its sparkle as drawn gets none of
    // its own. The last two coordinates change places on the way: a bed at (2, 3, 0) puts the
    // sparkle at (2.5, 2, 0), which is passed on as (2.5, 0, 2).
    if (controller != nullptr && controller->WasRewardSparkleDrawn())
        controller->EmitRewardSparkle({sparkle.x, sparkle.z, sparkle.y});
}

Data* CreateVillageDescriptionData(Object*)
{
    return new VillageDescription();
}

Data* CreateIglooDescriptionData(Object* owner)
{
    return new IglooDescription(owner);
}

} // namespace VQ::OBJ
