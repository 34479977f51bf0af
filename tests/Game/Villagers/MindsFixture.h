#pragma once
// A small village with minds: the objects' fixture with the villagers' controllers (stand-ins for
// the rest), a village with one igloo furnished as a new game furnishes it, and readers of the
// object log.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandInPathFinder.h"
#include "Support/StandIns.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/VondriController.h"
#include "Game/Objects/StandInObjects.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>
#include <optional>

namespace minds
{

using namespace VQ::OBJ;
using objtest::Part;

class MindsTest : public objtest::StandInObjectsTest
{
protected:
    MindsTest() : StandInObjectsTest(400) {}

    void InstallKinds() override
    {
        InstallVillagerComponents();
        InstallStandInPathFinder();
    }

    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        village_ = Make(kTypeVillage);
        objects_->SetVillage(village_);
        SetHour(10);
        igloo_ = Make(kTypeIgloo);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(igloo_, {10.0f, 10.0f, 0.0f}, {});
        alpha_ = Villager(0, igloo_, "Alpha", true);
    }

    void TearDown() override
    {
        objects_->DestroyVillage();
        village_.Reset();
        igloo_.Reset();
        alpha_.Reset();
        StandInObjectsTest::TearDown();
    }

    // The igloo furnished as a new game does, its villager made in slot `slot`.
    ObjectHandle Villager(int slot, const ObjectHandle& igloo, const char* name, bool male)
    {
        ObjectHandle v;
        CreateNewVillageObjects(v, igloo, slot, QF::String(name), male, 0.5f, nullptr);
        objects_->SetVillager(slot, v);
        return v;
    }

    void SetHour(unsigned hour, unsigned day = 1)
    {
        Time* clock = village_->GetDataAs<Time>(kDataTime);
        clock->hour = hour;
        clock->day = day;
    }

    static VondriController& Mind(const ObjectHandle& v)
    {
        return Part<VondriController>(v, kDataController);
    }
    static EnergySystem& Body(const ObjectHandle& v) { return Part<EnergySystem>(v, kDataEnergySystem); }
    static IglooDescription& Home(const ObjectHandle& igloo)
    {
        return Part<IglooDescription>(igloo, kDataIglooDescription);
    }

    // Puts the object in the village at the point.
    void PutOutside(const ObjectHandle& object, Vector3 at)
    {
        if (object->container != nullptr)
            if (GridLink* from = FindComponent<GridLink>(object->container, kDataMovementGrid))
                from->RemoveObject(object);
        Part<GridLink>(village_, kDataMovementGrid).PlaceObject(object, at, {});
    }

    // The object-log lines since the last call, oldest first.
    std::vector<std::string> TakeObjectLog() { return log_->Take(QF::kLogObject); }


    ObjectHandle village_;
    ObjectHandle igloo_;
    ObjectHandle alpha_;
};

} // namespace minds
