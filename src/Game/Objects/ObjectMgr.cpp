/*
 * Runs the village in play: it steps it, draws the part around the viewed villager, starts a new
 * one and tears the old one down. Real seconds become game seconds through the village time scale,
 * which Update and Draw both apply. RestingState decides whether time is sped up, and both the
 * length and the number of sub-steps follow from it. The manager holds counted handles, so an
 * object can outlive its village until these are let go; DestroyVillage does that, and both
 * NewVillage and the destructor begin with it.
 */
#include "Game/Objects/ObjectMgr.h"

#include "Application/Window/ApplicationMgr.h"
#include "Foundation/Log.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/Time.h"
#include "Platform/System/Clock.h"

#include <cmath>
#include <cstring>

namespace VQ::OBJ
{

ObjectMgr::ObjectMgr()
{
    // The tables are filled before the commands are registered, so no command can run against
    // empty ones.
    InitDataKindTable();
    ObjectTypeTable::Build();
    RegisterCommands();
}

ObjectMgr::~ObjectMgr()
{
    DestroyVillage();
    for (int slot = kVillagerSlots - 1; slot >= 0; --slot)
        villagers_[slot].Reset();
    humanVondri_.Reset();
    viewVondri_.Reset();
    village_.Reset();
    // The type table goes last, after the handles above have been let go.
    ObjectTypeTable::Release();
}

ObjectHandle ObjectMgr::GetVillager(int slot) const
{
    return slot >= 0 && slot < kVillagerSlots ? villagers_[slot] : ObjectHandle();
}

void ObjectMgr::SetVillager(int slot, const ObjectHandle& villager)
{
    if (slot < 0 || slot >= kVillagerSlots)
    {
        QF::LogLine(QF::kLogObject, QF::kLogError)
            << "No villager is set for slot " << slot << ": villager slots run from 0 to 7.";
        return;
    }
    villagers_[slot] = villager;
}

void ObjectMgr::SetVillageTimeScale(float scale)
{
    QF::LogLine(QF::kLogObject, QF::kLogInfo) << "Setting village time scale to " << scale;
    villageTimeScale_ = scale;
}

int ObjectMgr::RestingState() const
{
    // A player's villager other than the viewed one rules the speed-up out, since time would race
    // for the player too.
    if (!viewVondri_ || (humanVondri_ && !(humanVondri_ == viewVondri_)))
        return -1;
    const ControllerLink* controller = FindComponent<ControllerLink>(viewVondri_.Get(), kDataController);
    if (controller == nullptr)
        return -1;
    const int state = controller->GetStateIndex();
    // A rest the villager may not leave yet counts as no rest, so time keeps its normal pace.
    if ((state != kStateSitting && state != kStateSleeping) || !controller->CanLeaveState())
        return -1;
    return state;
}

float ObjectMgr::GetStepScale() const
{
    return RestingState() >= 0 ? kRestingStepScale : 1.0f;
}

int ObjectMgr::GetStepCount() const
{
    switch (RestingState())
    {
    case kStateSitting:
        return kSittingStepCount;
    case kStateSleeping:
        return kSleepingStepCount;
    default:
        return 1;
    }
}

int ObjectMgr::WorldSplitCount(float gameSeconds, float longest)
{
    // A hair of slack: 384 times a thirtieth of a second comes out a little above the limit in
    // float, and that step has always run whole.
    const float parts = gameSeconds / longest;
    // Written as a negation so that a quotient that is not a number also gives one part. With the
    // limit of 12.8, a step of 16 gives 1.25 and so two parts of 8.
    if (!(parts > 1.0001f))
        return 1;
    // Tested before the conversion to int, which a huge quotient would overflow. Past this cap the
    // parts grow longer than the limit.
    if (!(parts < float(kMostWorldSplits)))
        return kMostWorldSplits;
    return int(std::ceil(parts - 0.0001f));
}

void ObjectMgr::Update(float dt)
{
    if (!village_)
        return;
    const float d = dt * villageTimeScale_;
    // A paused game does not count frames; a step beyond any float is no step either.
    if (!(d > 0.0f) || !std::isfinite(d))
        return;
    // The step scale counts in the split: a resting step is as long for the drag as any other.
    const float scale = GetStepScale();
    // A sleeping step at 30 steps a second and the play speed: 6.4 game seconds times 2.5 is 16,
    // split in two, so 15 x 2 = 30 sub-steps of 8 seconds run. Scale and count are fixed before
    // the loop; a villager who wakes midway changes them from the next step on.
    const int splits = WorldSplitCount(d * scale, scale > 1.0f ? kLongestRestingStep : kLongestWorldStep);
    const int count = GetStepCount() * splits;
    const float step = splits > 1 ? d * scale / float(splits) : d * scale;
    for (int i = 0; i < count; ++i)
    {
        // Held for the sub-step: an object's update may destroy the village.
        const ObjectHandle village = village_;
        if (!village)
            return;
        // The frame number moves on before the village updates, so that objects see a new number
        // in each sub-step and do not take it for one already done.
        ++logicFrame_;
        SetLogicFrame(logicFrame_);
        village->Update(step);
    }
}

void ObjectMgr::Draw(float t)
{
    const ObjectHandle environment = GetActiveEnvironment();
    if (environment)
        environment->Draw(t * villageTimeScale_, Vector3{}, Quaternion{});
}

ObjectHandle ObjectMgr::GetActiveEnvironment() const
{
    if (!viewVondri_)
        return {};
    Object* place = viewVondri_.Get();
    // The walk starts at the villager's container, so the villager itself is the answer only when
    // nothing contains it.
    while (place->container != nullptr)
    {
        place = place->container;
        if (ObjectTypeTable::HasKind(place->GetType(), kDataMovementGrid))
            break;
    }
    return ObjectHandle(place);
}

ObjectHandle ObjectMgr::FindVondriByName(const QF::String& name) const
{
    for (const ObjectHandle& villager : villagers_)
    {
        if (!villager)
            continue;
        const QF::String* own = villager->GetDataAs<QF::String>(kDataName);
        // Lengths are compared first, so memcmp stays within both strings and a mere prefix does
        // not match.
        if (own != nullptr && own->GetLength() == name.GetLength() &&
            std::memcmp(own->CStr(), name.CStr(), name.GetLength()) == 0)
            return villager;
    }
    return {};
}

void ObjectMgr::NewVillage(const QF::String& villageName, const QF::String& villagerName, float attribute,
                           bool isMale)
{
    // The old village goes first, even if no new one can then be generated; the manager is left
    // without a village and Update does nothing.
    DestroyVillage();
    if (VillageLink* world = GetVillageLink())
    {
        NewVillageRequest request;
        request.villageName = villageName;
        request.villagerName = villagerName;
        request.attribute = attribute;
        request.isMale = isMale;
        village_ = world->GenerateVillage(request);
    }
    else
    {
        QF::LogLine(QF::kLogObject, QF::kLogWarning) << "Cannot create the village \"" << villageName.CStr()
                                                     << "\": village generation is not available yet.";
    }
    if (Time* clock = village_ ? village_->GetDataAs<Time>(kDataTime) : nullptr)
    {
        const plat::LocalTime today = plat::Now();
        clock->year = std::uint32_t(today.year);
        clock->month = std::uint32_t(today.month);
        clock->day = std::uint32_t(today.day);
        clock->hour = 10;
        clock->minute = 0;
        clock->seconds = 0.0f;
    }
    SetVillageTimeScale(kPlayTimeScale);
}

void ObjectMgr::DestroyVillage()
{
    for (ObjectHandle& villager : villagers_)
    {
        if (!villager)
            continue;
        // Villagers are stopped while their handles still keep them alive.
        if (ControllerLink* controller = FindComponent<ControllerLink>(villager.Get(), kDataController))
            controller->StopForVillageEnd();
        villager.Reset();
    }
    // These two are counted handles as well; left set, they would keep a villager of the old
    // village alive.
    humanVondri_.Reset();
    viewVondri_.Reset();
    village_.Reset();
    if (VillageLink* world = GetVillageLink())
    {
        world->ReleaseVillage();
        world->RemoveAllDecals();
    }
}

Vector3 ObjectMgr::InterpolatedPosition(const Object& object, float t)
{
    const PhysicsLink* body = FindComponent<PhysicsLink>(&object, kDataPhysics);
    if (body == nullptr)
        return object.position;
    const ObjectMgr* self = Instance();
    const float scale = self != nullptr ? self->GetStepScale() * self->GetVillageTimeScale() : 0.0f;
    // With the time scale at zero, or without a manager, there is nothing to divide by, and the
    // body is drawn where its step ended.
    float g = 1.0f;
    if (std::fabs(scale) >= 0.00001f)
    {
        const ApplicationMgr* app = ApplicationMgr::Instance();
        const float rate = app != nullptr ? app->GetLogicRate() : ApplicationMgr::kDefaultLogicRate;
        // The share of the step that has passed: at 30 steps a second and a scale of 192 a step
        // lasts 6.4 game seconds, so t = 3.2 gives 0.5, halfway. It is not clamped; a t beyond the
        // step carries the body past its end position.
        g = t * rate / scale;
    }
    const Vector3 start = body->GetStartPosition();
    return start + (object.position - start) * g;
}

} // namespace VQ::OBJ
