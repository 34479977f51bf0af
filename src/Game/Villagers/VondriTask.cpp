/*
 * Scores how much a villager wants each goal and turns the current goal into requests to its
 * controller. Desire and Update each build a fresh View of the villager, its hands and its home,
 * then branch on the task id. Update works through step functions that return true when their goal
 * already holds and otherwise return false, having queued at most one action, so a long chain such
 * as catch, cook and eat is planned again from the state of the world at every call. Scores lean
 * on one another through the controller's TaskDesire. The social tasks also remember a partner
 * between calls.
 */
#include "Game/Villagers/VondriTask.h"

#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataType.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectQueries.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriController.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace VQ::OBJ
{
namespace
{

// Indexed by VondriTaskId, so the order must follow the enum. Names are padded on the left to
// eleven characters to line up in a column.
const char* const kTaskNames[kTaskCount] = {
    "    GO_HOME", "        SIT", "      SLEEP", "       DROP", "  BURN_WOOD", "   EAT_FOOD", "DRINK_WATER",
    " STORE_WOOD", " STORE_FOOD", "STORE_WATER", "     GOSSIP", "MAKE_FRIEND", " MAKE_ENEMY", "       LOVE"};

float P4(float x)
{
    return x * x * x * x;
}

// What a task sees of its villager.
struct View
{
    explicit View(Object* v)
        : self(v), c(ControllerOf(v)), e(FindComponent<EnergySystem>(v, kDataEnergySystem)),
          hands(FindComponent<Inventory>(v, kDataVillagerInventory))
    {
        const IglooDescription* home =
            c != nullptr ? FindComponent<IglooDescription>(c->home, kDataIglooDescription) : nullptr;
        // Without an igloo description the shelf, fireplace, bed and exit stay null, and code
        // using the view has to allow for that.
        if (home != nullptr)
        {
            shelfObject = home->shelf;
            fireplace = home->fireplace;
            bed = home->bed;
            exit = home->exit;
        }
        shelf = FindComponent<Inventory>(shelfObject, kDataFurnitureInventory);
    }

    bool Carries(int type) const { return hands != nullptr && bool(hands->FindItemOfType(type)); }
    bool OnShelf(int type) const { return shelf != nullptr && bool(shelf->FindItemOfType(type)); }
    bool AtHand(int type) const { return Carries(type) || OnShelf(type); }
    int ShelfCount(int type) const { return shelf != nullptr ? shelf->CountItemsOfType(type) : 0; }
    bool CarriesAnything() const { return hands != nullptr && hands->GetCount() > 0; }
    // A missing shelf counts as full. That sends FreeHandsStep to dropping instead of storing, and
    // lets StoreDesire use the shelf without a null test once this has returned false.
    bool ShelfFull() const { return shelf == nullptr || int(shelf->GetCount()) >= shelf->GetCapacity(); }
    bool Outdoors() const { return self->container != nullptr && self->container->GetType() == kTypeVillage; }
    float Lower() const { return e != nullptr ? std::min(e->energy.mind, e->energy.body) : 0.0f; }
    Object* FirstCarried() const { return CarriesAnything() ? hands->GetContents().begin()->Get() : nullptr; }

    Object* self;
    VondriController* c;
    EnergySystem* e;
    Inventory* hands;
    Object* shelfObject = nullptr;
    Object* fireplace = nullptr;
    Object* bed = nullptr;
    Object* exit = nullptr;
    Inventory* shelf = nullptr;
};

// Uses the controller unchecked, so a view without one must not get this far; Update returns early
// in that case.
void Request(View& v, int action, Object* target)
{
    v.c->RequestAction(action, ObjectHandle(target));
}

Object* VillagePlace(int which)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    const auto* d = FindComponent<VillageDescription>(village.Get(), kDataVillageDescription);
    if (d == nullptr)
        return nullptr;
    // 0 is the forest, 1 the snow mine and any other number the fishing hut.
    return (which == 0 ? d->forest : which == 1 ? d->snowMine : d->fishingHut).Get();
}

bool GoHomeStep(View& v)
{
    // The null test matters: a villager with neither a home nor a container would otherwise
    // compare null with null and count as being at home.
    if (v.c->home != nullptr && v.self->container == v.c->home)
        return true;
    Request(v, kActionEnter, v.c->home);
    return false;
}

bool DropStep(View& v)
{
    if (!v.CarriesAnything())
        return true;
    // The drop is queued only once EnsureOutdoors returns true; until then the step just reports
    // that the hands are still full.
    if (v.c->EnsureOutdoors())
        Request(v, kActionDrop, v.FirstCarried());
    return false;
}

bool StoreStep(View& v)
{
    if (!v.CarriesAnything())
        return true;
    Request(v, kActionInsertItem, v.shelfObject);
    return false;
}

bool FreeHandsStep(View& v)
{
    if (!v.CarriesAnything())
        return true;
    // Storing is preferred while the shelf has room, so goods are thrown away only when they
    // cannot be kept.
    return !v.ShelfFull() ? StoreStep(v) : DropStep(v);
}

// The hands must be empty before the pick-up, even if they have room for more. A villager holding
// wood who wants shelved food stores the wood on one call, requests the food on a later one, and
// gets true once the food is in hand.
bool TakeFromShelfStep(View& v, int type)
{
    if (v.Carries(type))
        return true;
    if (!FreeHandsStep(v))
        return false;
    Request(v, kActionPickUp, v.shelf != nullptr ? v.shelf->FindItemOfType(type).Get() : nullptr);
    return false;
}

bool GatherStep(View& v, int type, int action, int place)
{
    if (v.Carries(type))
        return true;
    if (!FreeHandsStep(v))
        return false;
    Request(v, action, VillagePlace(place));
    return false;
}

// Looks in the hands first, then on the shelf, and calls the fallback when both lack the item.
// Nesting these calls builds the supply chains.
bool GetStep(View& v, int type, bool (*otherwise)(View&))
{
    if (v.Carries(type))
        return true;
    return v.OnShelf(type) ? TakeFromShelfStep(v, type) : otherwise(v);
}

bool GatherFishStep(View& v)
{
    return GatherStep(v, kTypeFish, kActionGatherFish, 2);
}
bool GatherSnowStep(View& v)
{
    return GatherStep(v, kTypeSnow, kActionGatherSnow, 1);
}
bool GatherWoodStep(View& v)
{
    return GatherStep(v, kTypeWood, kActionGatherWood, 0);
}
bool GetFishStep(View& v)
{
    return GetStep(v, kTypeFish, &GatherFishStep);
}
bool GetSnowStep(View& v)
{
    return GetStep(v, kTypeSnow, &GatherSnowStep);
}
bool GetWoodStep(View& v)
{
    return GetStep(v, kTypeWood, &GatherWoodStep);
}

// Fish into food, snow into water: over the home fire once the raw item is in the hands.
bool OverFireStep(View& v, int made, bool (*getRaw)(View&), int action)
{
    if (v.Carries(made))
        return true;
    if (!getRaw(v))
        return false;
    Request(v, action, v.fireplace);
    return false;
}

bool CookFishStep(View& v)
{
    return OverFireStep(v, kTypeFood, &GetFishStep, kActionCookFish);
}

bool MeltSnowStep(View& v)
{
    return OverFireStep(v, kTypeWater, &GetSnowStep, kActionMeltSnow);
}

// With nothing in hand or on the shelf this runs down through CookFishStep and GetFishStep to
// GatherFishStep, which requests fishing. Later calls find the fish in hand and request cooking,
// then find the food in hand and return true.
bool GetFoodStep(View& v)
{
    return GetStep(v, kTypeFood, &CookFishStep);
}
bool GetWaterStep(View& v)
{
    return GetStep(v, kTypeWater, &MeltSnowStep);
}

float FloatValue(const Object* o, int kind)
{
    const float* f =
        o != nullptr && ObjectTypeTable::HasKind(o->GetType(), kind) ? o->GetDataAs<float>(kind) : nullptr;
    return f != nullptr ? *f : 0.0f;
}

float FireIntensity(const Object* fireplace)
{
    const FireLink* fire = FindComponent<FireLink>(fireplace, kDataFire);
    return fire != nullptr ? fire->GetIntensity() : 0.0f;
}

// A need counts in full outdoors, gains the wish to go home when the goods are at hand at home,
// and is halved elsewhere. The wish to sleep then scales it down: a need of 0.6 outdoors with a
// sleep desire of 0.25 gives 0.45.
float NeedDesire(View& v, float n, bool atHand)
{
    const bool atHome = IsInHomeIgloo(v.self);
    const bool reachable = v.Outdoors() || (atHome && atHand);
    float d = n;
    if (!reachable)
        d = n * 0.5f;
    else if (atHome)
        d = n + v.c->TaskDesire(kTaskGoHome);
    return (1.0f - v.c->TaskDesire(kTaskSleep)) * d;
}

// Passes a partner in the same igloo, or one without igloo company, so a villager does not seek
// out someone who is in company elsewhere.
bool SameIglooTest(const Object* self, const Object* p)
{
    return InSameIgloo(self, p) || !HasIglooCompany(p);
}

// Goods already carried are scored against the competing tasks, so that they get put away, used or
// left for later. With none carried, the score is for gathering more, and it drops to zero when
// that kind is already ahead on the shelf.
float StoreDesire(View& v, int task)
{
    if (v.ShelfFull())
        return 0.0f;
    const float H = v.c->TaskDesire(kTaskGoHome);
    const float S = v.c->TaskDesire(kTaskSit);
    const float B = v.c->TaskDesire(kTaskBurnWood);
    const bool atHome = IsInHomeIgloo(v.self);
    const float hs = H > S ? H : S;
    const float f = float(v.ShelfCount(kTypeFood) + v.ShelfCount(kTypeFish));
    const float w = float(v.ShelfCount(kTypeWater) + v.ShelfCount(kTypeSnow));
    const float k = float(v.ShelfCount(kTypeWood));
    const bool handsFull = v.hands != nullptr && int(v.hands->GetCount()) >= v.hands->GetCapacity();
    const bool shelfNearlyFull = v.shelf->GetCapacity() - int(v.shelf->GetCount()) <= 1;
    const float energyBody = v.e != nullptr ? v.e->energy.body : 0.0f;
    // A body energy of 1 gives 0.25 and one of 0.5 gives 0.0625, so a weary villager hardly
    // gathers.
    float r = (energyBody * 0.5f) * (energyBody * 0.5f);
    // Near the place the goods come from, outdoors and at home all weigh in the same way for
    // every kind of store.
    auto placed = [&](int place)
    {
        // The limit is a squared distance, so the bonus applies within 15 units of the place.
        if (ObjectDistanceSquared(v.self, VillagePlace(place)) < 225.0f)
            r += 0.5f;
        if (!v.Outdoors())
            r *= 0.5f;
        else if (atHome)
            r += H;
        return r;
    };
    if (task == kTaskStoreWood)
    {
        if (v.Carries(kTypeWood))
        {
            if (atHome && S > B)
                return S + 1.0f;
            // Burning is wanted more than going home or sitting, so the wood is left for the fire.
            if (B > hs)
                return 0.0f;
            // At home the added 1 puts storing well ahead of going home. Elsewhere 0.01 is just
            // enough to beat both going home and sitting, so the load is brought back rather than
            // forgotten.
            return atHome ? H + 1.0f : hs + 0.01f;
        }
        // Full hands would need the last shelf place for their own load. The count tests keep the
        // three stocks level: with two wood and one water on the shelf, no more wood is gathered.
        if ((handsFull && shelfNearlyFull) || k > w || k > f)
            return 0.0f;
        return placed(0);
    }
    const bool food = task == kTaskStoreFood;
    const float E = v.c->TaskDesire(food ? kTaskEatFood : kTaskDrinkWater);
    const float hb = H > B ? H : B;
    const bool carried = food ? (v.Carries(kTypeFish) || v.Carries(kTypeFood))
                              : (v.Carries(kTypeSnow) || v.Carries(kTypeWater));
    if (carried)
    {
        if (atHome && S > E)
            return S + 1.0f;
        // Hunger or thirst outweighs the rest, so the goods are kept for eating or drinking.
        if (E > hs && E > B)
            return 0.0f;
        return atHome ? hb + 1.0f : hs + 0.01f;
    }
    if (handsFull && shelfNearlyFull)
        return 0.0f;
    if (food ? (f > w || f > k) : (w > f || w > k))
        return 0.0f;
    // When a fire is wanted more than the meal or drink, both desires are added to the score. Food
    // returns at once, while water still goes through the place adjustments.
    if (B > E)
    {
        r = B + E + r;
        if (food)
            return r;
    }
    return placed(food ? 2 : 1);
}

// Between the same gender only the emotional attraction counts; otherwise the other's squared
// condition is averaged in. A condition of 0.8 and an emotional value of 0.5 give (0.64 + 0.5) / 2
// = 0.57.
float Feeling(const Object* from, const Object* toward, bool sameGender)
{
    const VondriController* c = ControllerOf(from);
    const ControllerLink* t = FindComponent<ControllerLink>(toward, kDataController);
    if (c == nullptr || t == nullptr)
        return 0.0f;
    const float emotional = c->GetAttraction(t->GetIndex()).emotional;
    if (sameGender)
        return emotional;
    const float cond = Condition(toward);
    return (cond * cond + emotional) * 0.5f;
}

} // namespace

const char* TaskName(int task)
{
    if (task >= 0 && task < kTaskCount)
        return kTaskNames[task];
    return task == kTaskNone ? "    INVALID" : "Unknown Task Name";
}

float HourCloseness(unsigned hour)
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    const ObjectHandle village = objects != nullptr ? objects->GetVillage() : ObjectHandle();
    const Time* clock = village ? village->GetDataAs<Time>(kDataTime) : nullptr;
    const int now = clock != nullptr ? int(clock->hour) : 0;
    // The clock is a circle, so the shorter way round counts: from 3 to 21 is 18 hours one way but
    // 6 the other, which gives 0.5. Without a clock the hour is taken as 0.
    const int a = std::abs(int(hour) - now);
    const int d = std::min(a, 24 - a);
    return 1.0f - float(d) * 0.083333336f;
}

bool IsInHomeIgloo(const Object* villager)
{
    const ControllerLink* c = FindComponent<ControllerLink>(villager, kDataController);
    return c != nullptr && c->GetHome() != nullptr && villager->container == c->GetHome();
}

bool IsTired(const Object* villager)
{
    const EnergySystem* e = FindComponent<EnergySystem>(villager, kDataEnergySystem);
    // The weaker of the two energies decides, so a fresh mind does not hide a body at 0.7.
    return e != nullptr && std::min(e->energy.mind, e->energy.body) < 0.75f;
}

float Condition(const Object* villager)
{
    const EnergySystem* e = FindComponent<EnergySystem>(villager, kDataEnergySystem);
    if (e == nullptr)
        return 0.0f;
    // Food weighs a half, shelter and water a quarter each. Needs of 0.4 shelter, 0.2 water and
    // 0.6 food give 1 - (0.3 + 0.6) / 2 = 0.55.
    return 1.0f - ((e->needs.shelter + e->needs.water) * 0.5f + e->needs.food) * 0.5f;
}

void VondriTask::ForgetPartner()
{
    partner.Reset();
    partnerContainer.Reset();
}

void VondriTask::Begin()
{
    // Relies on the social tasks being the last ids in the enum. Forgetting the partner makes the
    // next Update choose an action afresh.
    if (id >= kTaskGossip)
        ForgetPartner();
}

void VondriTask::End()
{
    if (id >= kTaskGossip)
        ForgetPartner();
}

float VondriTask::Desire()
{
    View v(owner);
    if (v.c == nullptr || v.e == nullptr || v.c->stateIndex == kStateSleeping)
        return 0.0f;
    const bool atHome = IsInHomeIgloo(owner);
    auto H = [&] { return v.c->TaskDesire(kTaskGoHome); };
    switch (id)
    {
    case kTaskGoHome:
    {
        const float s = v.e->needs.shelter * 0.5f;
        return s * s;
    }
    case kTaskSit:
        // The constant gives an idle villager something to do when the other desires are near
        // zero.
        return 0.05f + (atHome ? H() : 0.0f);
    case kTaskSleep:
    {
        if (!IsTired(owner))
            return 0.0f;
        // The fourth power keeps sleep weak until energy is low: a lower energy of 0.5 gives
        // 0.0625, one of 0.1 gives about 0.656.
        const float e4 = P4(1.0f - v.Lower());
        float d = HourCloseness(21) * e4;
        if (atHome)
            d += H();
        // Supplies are either a ready meal and drink, or their raw forms together with the wood to
        // prepare them.
        const bool supplies = (v.AtHand(kTypeFood) && v.AtHand(kTypeWater)) ||
                              ((v.AtHand(kTypeFish) || v.AtHand(kTypeFood)) &&
                               (v.AtHand(kTypeSnow) || v.AtHand(kTypeWater)) && v.AtHand(kTypeWood));
        if (supplies)
            d += e4;
        return d;
    }
    case kTaskDrop:
    {
        const Object* item = v.FirstCarried();
        if (item == nullptr || ObjectTypeTable::HasKind(item->GetType(), kDataFoodQuality) ||
            ObjectTypeTable::HasKind(item->GetType(), kDataWaterQuality))
            return 0.0f;
        // The more an item is worth, the less it is dropped. With full body energy a value of 0.6
        // gives 0.4 to the fourth, or 0.0256, and half that indoors.
        const float value = 0.1f + FloatValue(item, kDataFuelValue) + FloatValue(item, kDataFishQuality) +
                            FloatValue(item, kDataSnowQuality);
        float d = P4(v.e->energy.body * std::max(0.0f, 1.0f - value));
        if (!v.Outdoors())
            d *= 0.5f;
        return d;
    }
    case kTaskEatFood:
        return NeedDesire(v, v.e->needs.food, v.AtHand(kTypeFish) || v.AtHand(kTypeFood));
    case kTaskDrinkWater:
        return NeedDesire(v, v.e->needs.water, v.AtHand(kTypeSnow) || v.AtHand(kTypeWater));
    case kTaskBurnWood:
    {
        float b = std::max(0.0f, H());
        // Hunger and thirst call for a fire only while the finished food or water is lacking,
        // since the raw goods need one.
        if (!v.AtHand(kTypeFood))
            b = std::max(b, v.c->TaskDesire(kTaskEatFood));
        if (!v.AtHand(kTypeWater))
            b = std::max(b, v.c->TaskDesire(kTaskDrinkWater));
        // A fire at full intensity brings this to zero. At intensity 0.5 a wish of 0.4 becomes
        // 0.6.
        b = (1.0f - FireIntensity(v.fireplace)) * b * 3.0f;
        const bool reachable = v.Outdoors() || (atHome && v.AtHand(kTypeWood));
        if (!reachable)
            return b * 0.5f;
        return atHome ? b + H() : b;
    }
    case kTaskStoreWood:
    case kTaskStoreFood:
    case kTaskStoreWater:
        return v.shelf != nullptr ? StoreDesire(v, id) : 0.0f;
    case kTaskGossip:
    case kTaskMakeFriend:
    case kTaskMakeEnemy:
    {
        const ObjectHandle p = v.c->FindClosestAwakeVondri();
        if (!p)
            return 0.0f;
        if (id == kTaskGossip && !v.c->HasGossipFor(p.Get()))
            return 0.0f;
        if (!SameIglooTest(owner, p.Get()))
            return 0.0f;
        const float op = v.c->GetOpinion(p.Get());
        const ControllerLink* pc = FindComponent<ControllerLink>(p.Get(), kDataController);
        const float fam = v.c->GetFamiliarity(pc->GetIndex());
        const float m = v.Lower();
        float d = 0.0f;
        // The hour factor runs from 0.5 to 1. Opinion 0.8, familiarity 0.5 and energy 0.75 give
        // 0.3 at 11 o'clock and 0.15 at 23.
        if (id == kTaskGossip)
            d = op * fam * (HourCloseness(11) + 1.0f) * 0.5f * m;
        else if (id == kTaskMakeFriend)
            d = op * m * m * fam * (HourCloseness(13) + 1.0f) * 0.5f;
        else
            d = (1.0f - op) * (1.0f - op) * m * m * fam * (HourCloseness(17) + 1.0f) * 0.5f;
        if (!v.Outdoors() && p->container != owner->container)
            return d * 0.33333334f;
        return atHome ? d + H() : d;
    }
    case kTaskLove:
    {
        const ObjectHandle q = v.c->FindCrush();
        const ControllerLink* qc = FindComponent<ControllerLink>(q.Get(), kDataController);
        if (qc == nullptr || qc->GetStateIndex() == kStateSleeping || !SameIglooTest(owner, q.Get()))
            return 0.0f;
        const float cond = Condition(owner);
        const float m = v.Lower();
        const float fam = v.c->GetFamiliarity(qc->GetIndex());
        // Unlike the other social scores, this one survives zero familiarity, which still leaves a
        // tenth. The hour can take away at most a tenth.
        float d = v.c->GetOpinion(q.Get()) * cond * cond * m * m * (fam * 0.9f + 0.100000024f) *
                  (HourCloseness(15) * 0.1f + 0.9f);
        if (!v.Outdoors() && q->container != owner->container)
            return d * 0.4f;
        return atHome ? d + H() : d;
    }
    default:
        return 0.0f;
    }
}

void VondriTask::Update(float)
{
    View v(owner);
    if (v.c == nullptr)
        return;
    switch (id)
    {
    case kTaskGoHome:
        GoHomeStep(v);
        return;
    case kTaskSit:
        if (v.c->stateIndex != kStateSitting)
            Request(v, kActionSit, owner);
        return;
    case kTaskSleep:
        // The hands are emptied before the bed is requested, by storing if the shelf has room and
        // by dropping otherwise.
        if (v.CarriesAnything() && !(!v.ShelfFull() ? StoreStep(v) : DropStep(v)))
            return;
        Request(v, kActionSleepOn, v.bed);
        return;
    case kTaskDrop:
        DropStep(v);
        return;
    case kTaskBurnWood:
        if (GetWoodStep(v))
            Request(v, kActionBurnWood, v.fireplace);
        return;
    case kTaskEatFood:
        if (GetFoodStep(v))
            Request(v, kActionEat, v.hands->FindItemOfType(kTypeFood).Get());
        return;
    case kTaskDrinkWater:
        if (GetWaterStep(v))
            Request(v, kActionDrink, v.hands->FindItemOfType(kTypeWater).Get());
        return;
    case kTaskStoreWood:
        if (GatherWoodStep(v))
            StoreStep(v);
        return;
    case kTaskStoreFood:
        // Gathers instead of using GetFishStep, which would take fish off the shelf just to put it
        // back.
        if (GatherFishStep(v))
            StoreStep(v);
        return;
    case kTaskStoreWater:
        if (GatherSnowStep(v))
            StoreStep(v);
        return;
    default:
        break;
    }
    // The social tasks.
    const bool love = id == kTaskLove;
    const ObjectHandle p = love ? v.c->FindCrush() : v.c->FindClosestAwakeVondri();
    if (!p)
    {
        static const char* const names[] = {"VQ::OBJ::VondriTaskGossip::Update",
                                            "VQ::OBJ::VondriTaskMakeFriend::Update",
                                            "VQ::OBJ::VondriTaskMakeEnemy::Update"};
        // The name table has no entry for love, so a missing crush passes silently and the index
        // stays within 0 to 2.
        if (!love)
            QF::LogLine(QF::kLogObject, QF::kLogWarning)
                << names[id - kTaskGossip] << " - Received an invalid closest awake vondri.";
        return;
    }
    // Requests already queued are left to run while the partner stays in the same container. If
    // the partner changes or moves in or out, the queue is cleared and the action chosen again.
    if (p == partner && partnerContainer == p->container && !v.c->requestQueue.empty())
        return;
    partner = p;
    partnerContainer.Assign(p->container);
    v.c->requestQueue.clear();
    int action = kActionCompliment;
    if (id == kTaskGossip)
    {
        action = kActionGossip;
    }
    else if (id == kTaskMakeEnemy)
    {
        // A tie between mind and body ends in a shove.
        action = v.e != nullptr && v.e->energy.mind > v.e->energy.body ? kActionInsult : kActionShove;
    }
    else
    {
        const bool same = IsSameGender(owner, p.Get());
        const float mine = Feeling(owner, p.Get(), same);
        const float theirs = Feeling(p.Get(), owner, same);
        const Inventory* theirHands = FindComponent<Inventory>(p.Get(), kDataVillagerInventory);
        const bool canGive = v.CarriesAnything() && theirHands != nullptr &&
                             int(theirHands->GetCount()) < theirHands->GetCapacity();
        // Limits are exclusive, and the first match wins. In love, 0.75 from this side and 0.8
        // from the other blows a kiss. At 0.65 and 0.8 no romantic band fits, so a gift is tried,
        // then a wave. Feelings that match nothing leave the compliment.
        auto band = [&](float m, float lo, float hi) { return mine > m && theirs > lo && theirs < hi; };
        if (love && mine > 0.9f && theirs > 0.95f)
            action = kActionVondriKiss;
        else if (love && band(0.8f, 0.85f, 0.95f))
            action = kActionKiss;
        else if (love && band(0.7f, 0.75f, 0.85f))
            action = kActionBlowKiss;
        else if (love && band(0.6f, 0.65000004f, 0.75f))
            action = kActionHug;
        else if (love && band(0.5f, 0.55f, 0.65f))
            action = kActionFlirt;
        else if (band(0.4f, 0.45000002f, 0.9f) && canGive)
            action = kActionGiveItem;
        else if (band(0.25f, 0.3f, 0.85f))
            action = kActionWave;
    }
    v.c->RequestAction(action, p);
}

} // namespace VQ::OBJ
