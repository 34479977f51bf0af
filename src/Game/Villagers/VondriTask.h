#pragma once
// A villager's goals. Each decision the controller asks every task how much it is wanted, makes
// the most wanted one current and lets it queue at most one request; on a later decision the
// same task looks again and queues the next link of its chain.
#include "Game/Objects/ObjectHandle.h"

namespace VQ::OBJ
{

class Object;

enum VondriTaskId : int
{
    kTaskGoHome = 0,
    kTaskSit,
    kTaskSleep,
    kTaskDrop,
    kTaskBurnWood,
    kTaskEatFood,
    kTaskDrinkWater,
    kTaskStoreWood,
    kTaskStoreFood,
    kTaskStoreWater,
    kTaskGossip,
    kTaskMakeFriend,
    kTaskMakeEnemy,
    kTaskLove,
    kTaskCount,
    kTaskNone = 15
};

class VondriTask
{
public:
    VondriTask(Object* owner, int id) : owner(owner), id(id) {}
    virtual ~VondriTask() = default;
    virtual void Begin();
    virtual void End();
    virtual float Desire();
    virtual void Update(float dt);
    // The social tasks' Begin and End.
    void ForgetPartner();

    Object* owner;
    int id;
    ObjectHandle partner;
    ObjectHandle partnerContainer;
};

const char* TaskName(int task);
// 1 at the clock's hour, 0 twelve hours away.
float HourCloseness(unsigned hour);
bool IsInHomeIgloo(const Object* villager);
bool IsTired(const Object* villager);
// 1 − ((shelter + water) / 2 + food) / 2.
float Condition(const Object* villager);

} // namespace VQ::OBJ
