/*
 * Furnishes an igloo and makes its villager for a new game. CreateNewVillageObjects runs the whole
 * sequence: the floor comes first, because the walls, the exit and the villager are placed on that
 * grid, then the furniture, the villager and the shelf's stock. Positions are in the floor's
 * frame, with a corner at the origin and the middle at (h, h). Components are looked up by kind
 * and a missing one is skipped, except that without the floor grid there are no walls, exit or
 * villager.
 */
#include "Game/Objects/NewVillage.h"

#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/PathFinderLink.h"

namespace VQ::OBJ
{
namespace
{

constexpr float s = kIglooInteriorSize;
constexpr float h = kIglooInteriorHalf;

// The box is relative to the position, so the two add up to the area a wall covers. The left wall,
// at x 0 with a box from 0 to 2, covers x 0 to 2; the right one, at 7.13 with a box from -2 to 0,
// covers 5.13 to 7.13. With the far wall starting at y 6.13 and the near one ending at 0.75, the
// open floor runs from x 2 to 5.13 and y 0.75 to 6.13.
struct WallRow
{
    Vector3 position;
    BoundingBox bounds;
};

// Far, near, left and right.
const WallRow kWalls[4] = {
    {{h, s, 0.0f}, {{-h, -1.0f, 0.0f}, {h, 0.0f, 0.2f}}},
    {{h, 0.0f, 0.0f}, {{-h, 0.0f, 0.0f}, {h, 0.75f, 0.2f}}},
    {{0.0f, h, 0.0f}, {{0.0f, -h, 0.0f}, {2.0f, h, 0.2f}}},
    {{s, h, 0.0f}, {{-2.0f, -h, 0.0f}, {0.0f, h, 0.2f}}},
};

// Does nothing when the object has no component of that kind, so callers need not check.
void SetAppearance(Object& object, int kind, int appearance)
{
    if (ModelLink* model = FindComponent<ModelLink>(&object, kind))
        model->SetAppearance(appearance);
}

bool IsSlot(int slot)
{
    return slot >= 0 && slot < ObjectMgr::kVillagerSlots;
}

// The first feelings of villager a toward villager i: itself, its pair, everyone else.
void SetFirstFeelings(ControllerLink& controller, int a)
{
    // Slots pair up as 0 with 1, 2 with 3 and so on: villager 4 gets 5, and villager 5 gets 4.
    // Only a's side is written here; the pair's feelings toward a are set when the pair itself is
    // made.
    const int pair = a % 2 == 0 ? a + 1 : a - 1;
    for (int i = 0; i < ControllerLink::kVillagerCount; ++i)
    {
        if (i == a)
        {
            controller.SetAttraction(i, {1.0f, 1.0f});
            controller.SetFamiliarity(i, 1.0f);
        }
        else if (i == pair)
        {
            controller.SetAttraction(i, {0.8f, 0.8f});
            controller.SetFamiliarity(i, 0.2f);
        }
        else
        {
            controller.SetAttraction(i, {0.75f, 0.5f});
            controller.SetFamiliarity(i, 0.0f);
        }
    }
}

} // namespace

void SetUpIglooInterior(Object& igloo)
{
    if (GridLink* floor = FindComponent<GridLink>(&igloo, kDataMovementGrid))
    {
        floor->Allocate(2, 2, kIglooInteriorSize);
        floor->SetAllHeights(0.05f);
        floor->BuildHeightTree();
    }
    if (Entrance* way = FindEntrance(&igloo, kDataInteriorEntrance))
    {
        // The way in points along +y, into the room, and its offset lies one unit outside the near
        // edge, halfway along it.
        OrientationFromDirection({0.0f, 3.5f, 0.0f}, *way);
        way->offset = {h, -1.0f, 0.0f};
    }
    SetAppearance(igloo, kDataInteriorModel, 15);
}

void CreateIglooWalls(Object& igloo)
{
    GridLink* floor = FindComponent<GridLink>(&igloo, kDataMovementGrid);
    if (floor == nullptr)
        return;
    for (const WallRow& row : kWalls)
    {
        // This handle lets go at the end of each pass, so a wall lives on only through the handle
        // the floor keeps.
        const ObjectHandle wall(Object::Create(kTypeInvisible));
        if (!wall)
            continue;
        wall->bounds = row.bounds;
        floor->PlaceObject(wall, row.position, {});
    }
}

ObjectHandle CreateIglooExit(Object& igloo)
{
    GridLink* floor = FindComponent<GridLink>(&igloo, kDataMovementGrid);
    ObjectHandle exit(Object::Create(kTypeExit));
    // When only the floor is missing, the object just built is deleted as its handle goes out of
    // scope.
    if (!exit || floor == nullptr)
        return {};
    // Placed at y 0.375, this box spans y 0 to 0.75, the same strip as the near wall, and is 1.5
    // wide around the middle of that side.
    exit->bounds = {{-0.75f, -0.375f, 0.0f}, {0.75f, 0.375f, 0.1f}};
    if (IglooDescription* description = FindComponent<IglooDescription>(&igloo, kDataIglooDescription))
        description->exit = exit.Get();
    SetAppearance(*exit.Get(), kDataExteriorModel, 53);
    floor->PlaceObject(exit, {h, 0.375f, 0.0f}, {});
    return exit;
}

ObjectHandle& CreateVillager(ObjectHandle& out, int slot, Object& igloo, const QF::String& name, bool isMale,
                             float attribute)
{
    // Emptied first and filled only at the very end, so the caller gets either nothing or a
    // villager that went through every step.
    out.Reset();
    if (!IsSlot(slot))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "No villager is made for slot " << slot << ": villager slots run from 0 to 7.";
        return out;
    }
    GridLink* floor = FindComponent<GridLink>(&igloo, kDataMovementGrid);
    ObjectHandle villager(Object::Create(kTypeVondri));
    if (!villager || floor == nullptr)
        return out;
    Object& v = *villager.Get();
    v.bounds = {{-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.5f}};
    // Comes before the path finder is set up, since that step reads v.position.
    floor->PlaceObject(villager, {h, h, 0.0f}, {});

    BodyModelLink* body = FindComponent<BodyModelLink>(&v, kDataBodyModel);
    if (body != nullptr)
        body->SetAppearance(1);
    SetAppearance(v, kDataFaceModel, isMale ? 2 : 1);
    // The body's appearance is set before the shadow is tied to it; body is null here when the
    // villager has no body model.
    if (ModelLink* shadow = FindComponent<ModelLink>(&v, kDataVillagerShadowModel))
    {
        shadow->SetAppearance(2);
        shadow->FollowSkeleton(body);
    }
    if (QF::String* own = v.GetDataAs<QF::String>(kDataName))
        *own = name;
    if (PhysicsLink* physics = FindComponent<PhysicsLink>(&v, kDataPhysics))
        physics->ActivateWithMass(20.0f);
    if (Inventory* hands = FindComponent<Inventory>(&v, kDataVillagerInventory))
        hands->SetCapacity(1);
    if (Clothing* suit = FindComponent<Clothing>(&v, kDataClothing))
        suit->SetSuitLevel(0);
    // Nowhere to go yet: a destination where it stands, so the first step walks nowhere.
    if (PathFinderLink* path = FindComponent<PathFinderLink>(&v, kDataPathFinder))
        path->SetDestination(v.position);
    if (ControllerLink* controller = FindComponent<ControllerLink>(&v, kDataController))
    {
        controller->SetUpNewVillager(slot, &igloo, isMale);
        SetFirstFeelings(*controller, slot);
    }
    if (IglooDescription* description = FindComponent<IglooDescription>(&igloo, kDataIglooDescription))
    {
        // Counts every call, so a second villager made for the same igloo raises this to two and
        // takes over as resident.
        ++description->occupants;
        description->resident = &v;
    }
    if (EnergySystem* needs = FindComponent<EnergySystem>(&v, kDataEnergySystem))
    {
        needs->energy = {1.0f, 1.0f};
        // The two attributes share a total of 1: an attribute of 0.3 gives mind 0.7 and body 0.3.
        needs->mindAttribute = 1.0f - attribute;
        needs->bodyAttribute = attribute;
        needs->needs = {0.2f, 0.2f, 0.0f, 0.0f, 0.0f};
    }
    out = villager;
    return out;
}

ObjectHandle& CreateNewVillageObjects(ObjectHandle& villager, ObjectHandle igloo, int slot,
                                      const QF::String& name, bool isMale, float attribute, void*)
{
    villager.Reset();
    if (!igloo)
        return villager;
    // Checked before anything is placed, so a bad slot leaves the igloo untouched.
    if (!IsSlot(slot))
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "The igloo of slot " << slot << " is not furnished: villager slots run from 0 to 7.";
        return villager;
    }
    Object& home = *igloo.Get();
    SetUpIglooInterior(home);
    if (QF::String* iglooName = home.GetDataAs<QF::String>(kDataName))
    {
        *iglooName = name;
        // The 8 is the length of the suffix and must change with it.
        iglooName->Append("'s Igloo", 8);
    }
    CreateIglooWalls(home);
    // The bed and the fireplace share one handle that is not read again; the shelf has its own
    // because it is stocked at the end.
    ObjectHandle piece;
    PlaceBedInIgloo(home, piece, 0);
    PlaceFirePlaceInIgloo(home, piece, 0);
    ObjectHandle shelf;
    PlaceShelfInIgloo(home, shelf, 0);
    CreateIglooExit(home);
    CreateVillager(villager, slot, home, name, isMale, attribute);
    // The handle passed on is empty if the villager could not be built or the igloo has no floor.
    if (ObjectMgr* objects = ObjectMgr::Instance())
        objects->SetVillager(slot, villager);
    if (shelf)
        for (ObjectHandle (*factory)(int) : {&CreateWood, &CreateFish, &CreateSnow})
            PlaceItemInFreeSlot(factory(3), *shelf.Get());
    return villager;
}

} // namespace VQ::OBJ
