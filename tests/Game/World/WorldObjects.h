#pragma once
// The objects with the world's own components (stand-ins for the rest), for the weather, fire
// and decay tests: the objects' fixture, particles switched on, and builders for a named village
// at a date and hour, an igloo with a fireplace, villagers and items.
#include "Foundation/String.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandIns.h"
#include "Game/Objects/Time.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/World/Fire.h"
#include "Game/World/OutdoorWeather.h"
#include "Game/World/WorldComponents.h"
#include "Particles/ParticleMgr.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>

namespace worldtest
{

using namespace VQ::OBJ;

using objtest::Part;

struct ClockTime
{
    std::uint32_t year, month, day, hour, minute;
    float seconds;
};

inline void SetClock(Time& clock, const ClockTime& at)
{
    clock.year = at.year;
    clock.month = at.month;
    clock.day = at.day;
    clock.hour = at.hour;
    clock.minute = at.minute;
    clock.seconds = at.seconds;
}

// Particles come first and go last, as in the game: the fixtures' objects hold systems that
// must go back to the manager's free lists.
struct HeldParticles
{
    HeldParticles() { zr::ParticleMgr::AddRef()->SetParticlesEnabled(true); }
    ~HeldParticles() { zr::ParticleMgr::Release(); }
    HeldParticles(const HeldParticles&) = delete;
    HeldParticles& operator=(const HeldParticles&) = delete;
};

class WorldObjectsTest : public objtest::StandInObjectsTest
{
protected:
    void InstallKinds() override { InstallWorldComponents(); }

    // The particle manager's step that follows the objects' in every logic step: the visibility
    // gate takes what was drawn in.
    static void StepParticles() { zr::ParticleMgr::Instance()->UpdateAll(1.0f / 30.0f); }

    ObjectHandle MakeVillage(const char* name, const ClockTime& at)
    {
        ObjectHandle village = Make(kTypeVillage);
        *village->GetDataAs<QF::String>(kDataName) = name;
        SetClock(*village->GetDataAs<Time>(kDataTime), at);
        objects_->SetVillage(village);
        return village;
    }

    // An igloo at (10, 10) with a fireplace of the given intensity in it.
    static ObjectHandle MakeIgloo(const ObjectHandle& village, float intensity)
    {
        ObjectHandle igloo = Make(kTypeIgloo);
        Part<GridLink>(village, kDataMovementGrid).PlaceObject(igloo, {10.0f, 10.0f, 0.0f}, {});
        ObjectHandle fireplace = Make(kTypeFirePlace);
        Part<Fire>(fireplace, kDataFire).intensity = intensity;
        Part<GridLink>(igloo, kDataMovementGrid).PlaceObject(fireplace, {0.0f, 2.0f, 0.0f}, {});
        Part<IglooDescription>(igloo, kDataIglooDescription).fireplace = fireplace.Get();
        return igloo;
    }

    static ObjectHandle FireplaceOf(const ObjectHandle& igloo)
    {
        return ObjectHandle(Part<IglooDescription>(igloo, kDataIglooDescription).fireplace);
    }

    // The viewed (and player's) villager, standing in the area at the position.
    ObjectHandle MakeViewer(const ObjectHandle& area, const Vector3& at = {1.0f, 2.0f, 0.0f})
    {
        ObjectHandle villager = Make(kTypeVondri);
        Part<GridLink>(area, kDataMovementGrid).PlaceObject(villager, at, {});
        objects_->SetVillager(0, villager);
        objects_->SetViewVondri(villager);
        objects_->SetHumanVondri(villager);
        return villager;
    }

    static void MoveTo(const ObjectHandle& object, const ObjectHandle& from, const ObjectHandle& to)
    {
        const ObjectHandle keep = object;
        Part<GridLink>(from, kDataMovementGrid).RemoveObject(keep);
        Part<GridLink>(to, kDataMovementGrid).PlaceObject(keep, {1.0f, 2.0f, 0.0f}, {});
    }

    HeldParticles particles_;
};

} // namespace worldtest
