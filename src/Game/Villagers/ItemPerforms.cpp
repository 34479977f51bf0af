/*
 * Carries out the short performs on items and at the fire. A handler from ErrandHandlerFor sets
 * the perform on the actor's controller; VondriHalfWayPerform then counts progress and calls the
 * perform's HalfWay as it passes 0.5, where the item changes hands, is used up or is transformed.
 * Time passes between the start of the gesture and that moment, so the work checks again that the
 * items and components it needs are there. Eating and drinking share Consume, cooking and melting
 * share Transform, and TakeFromHands supplies what goes to the fire.
 */
#include "Game/Villagers/ItemPerforms.h"

#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionInitiation.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/GatheringPerforms.h"
#include "Game/Villagers/VondriController.h"
#include "Game/World/Decay.h"
#include "Game/World/Fire.h"
#include "Game/World/MovementGrid.h"
#include "Platform/System/Random.h"

#include <algorithm>

namespace VQ::OBJ
{
namespace
{

// Several values are the first of a run that the code reaches by adding an offset: drinking and
// eating use the next number for a female voice, picking up spans 36 to 38 and 39 to 40, ice 45 to
// 51, rug 52 to 55 and snow 56 to 57. Renumbering one means moving its whole run.
enum : int
{
    kSoundDrinkMale = 20,
    kSoundEatMale = 22,
    kSoundBurn = 32,
    kSoundCook = 33,
    kSoundMelt = 34,
    kSoundPickUpMale = 36,
    kSoundPickUpFemale = 39,
    kSoundIce = 45,
    kSoundRug = 52,
    kSoundSnow = 56
};

// A null object, or a type without this kind of data, counts as 0, so callers can add the result
// up without checks.
float FloatOf(const Object* object, int kind)
{
    const float* value = object != nullptr && ObjectTypeTable::HasKind(object->GetType(), kind)
                             ? object->GetDataAs<float>(kind)
                             : nullptr;
    return value != nullptr ? *value : 0.0f;
}

Inventory* HandsOf(Object* villager)
{
    return FindComponent<Inventory>(villager, kDataVillagerInventory);
}

void SayAtVillager(const Object& villager, int sound)
{
    if (const VondriController* c = ControllerOf(&villager))
        PlayObjectSound(sound, c->GetSpeechPosition());
}

// Eat and drink: the item leaves the hands and the world, the need is gone, and the satiety
// holds it off for up to five game hours by the item's quality.
void Consume(Object& villager, Object* item, bool food, int qualityKind, int maleSound)
{
    // Everything is looked up before anything changes, so a failed check leaves item and needs as
    // they were. The container test catches an item that has left these hands since the gesture
    // began.
    Inventory* hands = HandsOf(&villager);
    EnergySystem* body = FindComponent<EnergySystem>(&villager, kDataEnergySystem);
    VondriController* c = ControllerOf(&villager);
    if (hands == nullptr || item == nullptr || item->container != &villager || body == nullptr ||
        c == nullptr)
        return;
    // Raised to at least 96; a longer time already running is kept.
    c->talkTimer = std::max(c->talkTimer, 96.0f);
    // Read before the removal, while the item is still held by the villager.
    const float quality = FloatOf(item, qualityKind);
    hands->RemoveItem(ObjectHandle(item));
    float& satiety = food ? body->needs.foodSatiety : body->needs.waterSatiety;
    if (food)
        body->ReduceFoodNeed(1.0f);
    else
        body->ReduceWaterNeed(1.0f);
    // The larger value wins, so a poor meal does not shorten a good one: quality 0.4 gives 2
    // hours, and 3 hours still left stay 3.
    satiety = std::max(satiety, 5.0f * quality);
    if (IsAudible(villager))
        SayAtVillager(villager, c->isMale ? maleSound : maleSound + 1);
}

// Cooking and melting: the raw item goes, and the made one's grade follows the mean of the
// fire, the fire place's factor and the raw item's quality.
void Transform(Object& villager, Object& firePlace, const ObjectHandle& raw, int rawQualityKind,
               int factorKind, int table, ObjectHandle (*create)(int), int sound)
{
    Inventory* hands = HandsOf(&villager);
    // The caller has already taken the raw item out of the hands; an empty handle means they held
    // nothing, and then nothing is made.
    if (!raw || hands == nullptr)
        return;
    const FireLink* fire = FindComponent<FireLink>(&firePlace, kDataFire);
    const float intensity = fire != nullptr ? fire->GetIntensity() : 0.0f;
    // A plain mean of three values, where a missing one counts as 0. Fire 0.6, factor 0.9 and raw
    // quality 0.3 give 0.6, and the row nearest to that becomes the grade.
    const float q =
        (intensity + FloatOf(&firePlace, factorKind) + FloatOf(raw.Get(), rawQualityKind)) * 0.33333334f;
    if (const ObjectHandle made = create(NearestQualityRow(table, q)))
        hands->AddItem(made, Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, Vector3{});
    if (IsAudible(villager))
        SayAtVillager(villager, sound);
}

// One function for each perform index: the index is fixed in the function itself, so a handler
// needs only the actor and the target.
template <int Perform> void StartErrand(Object& actor, Object& target)
{
    if (VondriController* c = ControllerOf(&actor))
        c->SetPerform(Perform, ObjectHandle(&target));
}

} // namespace

ActionHandler ErrandHandlerFor(int action)
{
    switch (action)
    {
    case kActionDrop:
        return &StartErrand<kPerformIndexDrop>;
    case kActionPickUp:
        return &StartErrand<kPerformIndexPickUp>;
    case kActionEat:
        return &StartErrand<kPerformIndexEat>;
    case kActionDrink:
        return &StartErrand<kPerformIndexDrink>;
    case kActionGatherWood:
        return &StartErrand<kPerformIndexGatherWood>;
    case kActionGatherFish:
        return &StartErrand<kPerformIndexGatherFish>;
    case kActionGatherSnow:
        return &StartErrand<kPerformIndexGatherSnow>;
    case kActionBurnWood:
        return &StartErrand<kPerformIndexBurn>;
    case kActionCookFish:
        return &StartErrand<kPerformIndexCook>;
    case kActionMeltSnow:
        return &StartErrand<kPerformIndexMelt>;
    default:
        return nullptr;
    }
}

int NearestQualityRow(int table, float q)
{
    // The midpoints of the float qualities are compared in double, so a q that is the float
    // nearest a midpoint falls to the side it really lies on.
    if (GetItemRow(table, 0) == nullptr)
        return 0;
    // Walks down from the top row while q is nearer to the row below, which needs values that rise
    // with the row number. If the rows were 0.2, 0.5 and 0.8, q = 0.4 would leave 0.8 (below the
    // midpoint 0.65) and stop at 0.5 (not below 0.35). A q beyond either end gets the end row.
    // Only row 0 was tested for null, so a table must have all its rows or none.
    int r = kItemRowCount - 1;
    while (r > 0 && q < GetItemRow(table, r)->value &&
           double(q) < (double(GetItemRow(table, r - 1)->value) + double(GetItemRow(table, r)->value)) * 0.5)
        --r;
    return r;
}

bool VondriHalfWayPerform::Update(float dt, ObjectHandle target)
{
    const float before = progress;
    progress += dt * (1.0f / kDuration);
    // The target is passed on as it is now, possibly null, so each HalfWay has to cope with that.
    // A step of 192 or more does the work and ends the perform in the same update.
    if (before < 0.5f && progress >= 0.5f)
        HalfWay(target.Get());
    return progress >= 1.0f;
}

void VondriHalfWayPerform::BeginGesture(const Object* facing, int first, int then)
{
    // Reset before the controller check, because Update counts from here even when there is nobody
    // to animate.
    progress = 0.0f;
    VondriController* c = ControllerOf(owner);
    if (c == nullptr)
        return;
    c->Stop();
    if (facing != nullptr)
        c->FaceObject(*facing);
    c->PlayAnimationThenAtSpeed(first, then, 0.1f, 0.1f, 1.0f);
}

ObjectHandle VondriHalfWayPerform::TakeFromHands()
{
    Inventory* hands = HandsOf(owner);
    if (hands == nullptr || hands->GetCount() == 0)
        return {};
    // The handle is copied out first, since removing the item changes the contents it was read
    // from.
    ObjectHandle item = *hands->GetContents().begin();
    hands->RemoveItem(item);
    return item;
}

void VondriPerformDrop::HalfWay(Object* item)
{
    Inventory* hands = HandsOf(owner);
    GridLink* grid = FindComponent<GridLink>(owner->container, kDataMovementGrid);
    // The item must still be in this villager's hands; if it has gone elsewhere in the meantime,
    // the drop does nothing.
    if (item == nullptr || hands == nullptr || grid == nullptr || item->container != owner)
        return;
    // Even when every place beside the villager has filled up since the drop was allowed, the
    // item goes down: at the last place tried, behind the villager.
    Quaternion orientation;
    Vector3 position;
    FindDropPlacement(*item, *owner, *grid, orientation, position);
    const ObjectHandle held(item);
    // Out of the hands first and then into the grid, so that the item is not held in two places.
    hands->RemoveItem(held);
    grid->PlaceObject(held, position, orientation);
    if (!IsAudible(*owner))
        return;
    // One random number serves whichever surface is chosen below; each branch reduces it to its
    // own number of variants.
    const int r = plat::Rand();
    if (owner->container->GetType() == kTypeIgloo)
    {
        PlayObjectSound(kSoundRug + (r & 3), position, 255);
        return;
    }
    const ObjectMgr* objects = ObjectMgr::Instance();
    const MovementGrid* ground =
        objects != nullptr ? FindComponent<MovementGrid>(objects->GetVillage().Get(), kDataMovementGrid)
                           : nullptr;
    // The height is judged against the village's own ground, not the grid the item was put into.
    // Up to 0.001 it sounds like ice, above that like snow; without a village grid the bare z
    // decides.
    const float height = position.z + (ground != nullptr ? ground->GroundPenetration(position).z : 0.0f);
    if (height <= 0.001f)
        PlayObjectSound(kSoundIce + r % 7, position, 255);
    else
        PlayObjectSound(kSoundSnow + (r & 1), position, 128);
}

bool VondriPerformPickUp::Update(float dt, ObjectHandle item)
{
    Object* it = item.Get();
    // The checks stop at the half, because from then on the villager's own claim or its full hands
    // would fail them and cut the gesture short.
    if (progress < 0.5f)
    {
        const MovementGrid* grid = FindComponent<MovementGrid>(owner->container, kDataMovementGrid);
        // CanPerformAction answers non-null for a refusal. Returning true here ends the perform
        // before HalfWay, so the item stays where it is.
        if (it == nullptr || (grid != nullptr && grid->FindLinkedObject(it)) ||
            CanPerformAction(kActionPickUp, owner, it) != nullptr)
            return true;
    }
    return VondriHalfWayPerform::Update(dt, item);
}

void VondriPerformPickUp::HalfWay(Object* item)
{
    if (item == nullptr)
        return;
    const ObjectHandle self(owner), taken(item);
    if (MovementGrid* grid = FindComponent<MovementGrid>(owner->container, kDataMovementGrid))
    {
        // The grid hands it over at the end of its step, so a second taker in this step sees
        // the claim and gives up.
        grid->LinkObjects(taken, self);
    }
    else if (Inventory* hands = HandsOf(owner); hands != nullptr && hands->GetCount() == 0)
    {
        // An area that keeps no claims hands it over at once.
        if (GridLink* area = FindComponent<GridLink>(item->container, kDataMovementGrid))
            area->RemoveObject(taken);
        else if (Inventory* holder = FindComponent<Inventory>(item->container, kDataFurnitureInventory))
            holder->RemoveItem(taken);
        // The item has been taken out of its grid or furniture by now, and it keeps the
        // orientation it had there.
        hands->AddItem(taken, item->orientation, Vector3{});
    }
    // A perishable item is fresh again once it is picked up.
    if (Decay* decay = FindComponent<Decay>(item, kDataDecay))
        decay->freshness = 1.0f;
    if (!IsAudible(*owner))
        return;
    const VondriController* c = ControllerOf(owner);
    const int r = plat::Rand();
    if (c != nullptr)
        SayAtVillager(*owner, c->isMale ? kSoundPickUpMale + r % 3 : kSoundPickUpFemale + (r & 1));
}

void VondriPerformEat::HalfWay(Object* item)
{
    // The flag selects the food need and food satiety; drinking passes false for the water pair.
    Consume(*owner, item, true, kDataFoodQuality, kSoundEatMale);
}

void VondriPerformDrink::HalfWay(Object* item)
{
    Consume(*owner, item, false, kDataWaterQuality, kSoundDrinkMale);
}

void VondriPerformBurn::HalfWay(Object* firePlace)
{
    // The preconditions put wood in the hands; should they be empty by now, nothing burns.
    const ObjectHandle wood = TakeFromHands();
    if (!wood)
        return;
    // A Fire takes the fuel through its own AddFuel. Any other fire link has the fuel value added
    // to its intensity, capped at 1: 0.7 with fuel 0.5 ends at 1, not 1.2. The wood has left the
    // hands in either case.
    if (Fire* fire = FindComponent<Fire>(firePlace, kDataFire))
        Fire::AddFuel(wood.Get(), *fire);
    else if (FireLink* other = FindComponent<FireLink>(firePlace, kDataFire))
        other->SetIntensity(
            std::clamp(other->GetIntensity() + FloatOf(wood.Get(), kDataFuelValue), 0.0f, 1.0f));
    if (IsAudible(*owner))
        SayAtVillager(*owner, kSoundBurn);
}

// Takes the perform rather than the villager because it needs TakeFromHands. That takes the first
// item without checking its type, so the fish has to be in the hands already.
void VondriPerformCook::MakeFood(VondriPerformCook& perform, Object& firePlace)
{
    Transform(*perform.owner, firePlace, perform.TakeFromHands(), kDataFishQuality, kDataCookingFactor,
              kTableFood, &CreateFood, kSoundCook);
}

void VondriPerformCook::HalfWay(Object* firePlace)
{
    // The fish is taken only inside MakeFood, so when the fire place is gone it stays in the
    // hands.
    if (firePlace != nullptr)
        MakeFood(*this, *firePlace);
}

// The same path as cooking, with the snow's quality, the fire place's melting factor and the water
// table: fire 0.5, factor 0.4 and snow 0.6 give 0.5.
void VondriPerformMelt::MakeWater(VondriPerformMelt& perform, Object& firePlace)
{
    Transform(*perform.owner, firePlace, perform.TakeFromHands(), kDataSnowQuality, kDataMeltingFactor,
              kTableWater, &CreateWater, kSoundMelt);
}

void VondriPerformMelt::HalfWay(Object* firePlace)
{
    // As with cooking, the snow stays in the hands when there is no fire place.
    if (firePlace != nullptr)
        MakeWater(*this, *firePlace);
}

// The pointer leads into this set, so it is valid only as long as the set is.
VondriPerform* ItemPerforms::At(int perform)
{
    switch (perform)
    {
    case kPerformIndexDrop:
        return &drop;
    case kPerformIndexPickUp:
        return &pickUp;
    case kPerformIndexEat:
        return &eat;
    case kPerformIndexDrink:
        return &drink;
    case kPerformIndexBurn:
        return &burn;
    case kPerformIndexCook:
        return &cook;
    case kPerformIndexMelt:
        return &melt;
    default:
        return nullptr;
    }
}

} // namespace VQ::OBJ
