#pragma once
// The short performs on carried items and at the home fire: put down, pick up, eat, drink, burn
// wood, cook fish and melt snow. Each stands still, plays its gesture, does all of its work at
// the half-way point and is over after one second at the play time scale. Cooking and melting
// turn the raw item into food or water whose grade follows the item, the fire place and the
// fire.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ItemFactories.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriPerform.h"

namespace VQ::OBJ
{

enum ItemPerformId : int
{
    kPerformIndexDrop = 7,
    kPerformIndexPickUp = 8,
    kPerformIndexEat = 9,
    kPerformIndexDrink = 10,
    kPerformIndexBurn = 11,
    kPerformIndexCook = 12,
    kPerformIndexMelt = 13
};

// Progress runs over 192 game seconds; the half-way work runs once, in the step that reaches
// the half, however long the step.
class VondriHalfWayPerform : public VondriPerform
{
public:
    static constexpr float kDuration = 192.0f;
    using VondriPerform::VondriPerform;
    bool Update(float dt, ObjectHandle target) override;

protected:
    virtual void HalfWay(Object* target) = 0;
    // Progress 0, the villager stopped (and turned to the target when it is given), the gesture
    // and then the idle played at speed 1.
    void BeginGesture(const Object* facing, int first, int then);
    // Consuming and working at the fire share their beginnings.
    void BeginConsuming() { BeginGesture(nullptr, kAnimEatOrDrink, 8); }
    void BeginAtFire(const Object* fire) { BeginGesture(fire, kAnimPutDown, 8); }
    // The first thing in the villager's hands, taken out of them; empty when they are empty.
    ObjectHandle TakeFromHands();
};

class VondriPerformDrop : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle) override { BeginGesture(nullptr, kAnimPutDown, 8); }

protected:
    void HalfWay(Object* item) override;
};

class VondriPerformPickUp : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle item) override { BeginGesture(item.Get(), kAnimPickUp, kAnimIdleCarrying); }
    // Gives up before the half-way point, silently, once another villager has claimed the item
    // in this step or taking it is no longer allowed.
    bool Update(float dt, ObjectHandle item) override;

protected:
    void HalfWay(Object* item) override;
};

class VondriPerformEat : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle) override { BeginConsuming(); }

protected:
    void HalfWay(Object* item) override;
};

class VondriPerformDrink : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle) override { BeginConsuming(); }

protected:
    void HalfWay(Object* item) override;
};

class VondriPerformBurn : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle firePlace) override { BeginAtFire(firePlace.Get()); }

protected:
    void HalfWay(Object* firePlace) override;
};

class VondriPerformCook : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle firePlace) override { BeginAtFire(firePlace.Get()); }
    // The fish in the hands becomes food of the grade nearest to the mean of the fire, the
    // fire place's cooking and the fish.
    static void MakeFood(VondriPerformCook& perform, Object& firePlace);

protected:
    void HalfWay(Object* firePlace) override;
};

class VondriPerformMelt : public VondriHalfWayPerform
{
public:
    using VondriHalfWayPerform::VondriHalfWayPerform;
    void Begin(ObjectHandle firePlace) override { BeginAtFire(firePlace.Get()); }
    static void MakeWater(VondriPerformMelt& perform, Object& firePlace);

protected:
    void HalfWay(Object* firePlace) override;
};

// The row of the food or water table whose quality is nearest to q; a q exactly between two
// rows takes the higher one.
int NearestQualityRow(int table, float q);

// The handlers of the item, fire and gathering actions: each starts its perform on the target;
// null for the other actions.
ActionHandler ErrandHandlerFor(int action);

// The seven performs of one villager, embedded in its controller.
struct ItemPerforms
{
    explicit ItemPerforms(Object* owner)
        : drop(owner), pickUp(owner), eat(owner), drink(owner), burn(owner), cook(owner), melt(owner)
    {
    }
    // Null for any other index.
    VondriPerform* At(int perform);

    VondriPerformDrop drop;
    VondriPerformPickUp pickUp;
    VondriPerformEat eat;
    VondriPerformDrink drink;
    VondriPerformBurn burn;
    VondriPerformCook cook;
    VondriPerformMelt melt;
};

} // namespace VQ::OBJ
