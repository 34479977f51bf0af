#pragma once
// The objects alone: the object manager over the stand-in components, a command manager for the
// "Obj_" commands and a log that keeps the recent console lines, with builders for a village,
// igloos, villagers and items. The fixtures with more of the game's own components (the world's
// grid and weather, the villagers' minds) build on it and hand in their kinds first.
#include "Application/CommandMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/Descriptions.h"
#include "Support/StandInGame.h"
#include "Support/StandIns.h"
#include "Support/ConsoleLog.h"
#include "Support/TestLog.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>
#include <optional>

namespace objtest
{

using namespace VQ::OBJ;

// The object's component of that kind; a missing one fails the test (gtest reports the throw).
template <typename T> T& Part(const ObjectHandle& object, int kind)
{
    T* part = FindComponent<T>(object.Get(), kind);
    if (part == nullptr)
        throw std::runtime_error("no component of kind " + std::to_string(kind));
    return *part;
}

class StandInObjectsTest : public ::testing::Test
{
protected:
    static constexpr unsigned kRing = 200;

    // The log keeps the last `ring` entries.
    explicit StandInObjectsTest(unsigned ring = kRing) : ring_(ring) {}

    std::optional<test::TestLog> log_;

    void SetUp() override
    {
        log_.emplace(ring_);
        commands_ = zr::CommandMgr::AddRef();
        objects_ = ObjectMgr::AddRef();
        InstallKinds();
        InstallStandIns();
        SetLogicFrame(0);
    }

    // The real components a fixture wants, installed before the stand-ins take every kind left.
    virtual void InstallKinds() {}

    void TearDown() override
    {
        ObjectMgr::Release();
        zr::CommandMgr::Release();
        log_.reset();
        SetLogicFrame(0);
    }

    // The console lines logged since the last call, oldest first.
    std::vector<std::string> TakeConsole() { return log_->TakeConsole(); }

    std::vector<std::string> Run(const std::string& line)
    {
        TakeConsole();
        commands_->ExecuteLine(QF::String(line.c_str()));
        return TakeConsole();
    }

    // Throws when the type cannot be made, so that a test never goes on with an empty handle.
    static ObjectHandle Make(int type)
    {
        ObjectHandle object(Object::Create(type));
        if (!object)
            throw std::runtime_error(std::string("cannot make ") + ObjectTypeTable::TypeName(type));
        return object;
    }

    // The village, known to the manager, at the given air.
    ObjectHandle MakeVillage(float airTemperature = -10.0f, float windSpeed = 0.0f)
    {
        ObjectHandle village = Make(kTypeVillage);
        auto& weather = Part<StandInOutdoorWeather>(village, kDataOutdoorWeather);
        weather.airTemperature = airTemperature;
        weather.windSpeed = windSpeed;
        objects_->SetVillage(village);
        return village;
    }

    static ObjectHandle MakeIgloo(const ObjectHandle& village, float temperature = 20.0f)
    {
        ObjectHandle igloo = Make(kTypeIgloo);
        Part<StandInIndoorWeather>(igloo, kDataIndoorWeather).temperature = temperature;
        Part<GridLink>(village, kDataMovementGrid).PlaceObject(igloo, {10.0f, 10.0f, 0.0f}, {});
        return igloo;
    }

    // A villager of slot `index`, named, with body mass 20, standing in `area` when one is given.
    ObjectHandle MakeVillager(const char* name, int index, const ObjectHandle& area = {})
    {
        ObjectHandle villager = Make(kTypeVondri);
        *villager->GetDataAs<QF::String>(kDataName) = name;
        Part<StandInController>(villager, kDataController).index = index;
        Part<StandInPhysics>(villager, kDataPhysics).mass = 20.0f;
        if (area)
            Part<GridLink>(area, kDataMovementGrid).PlaceObject(villager, {1.0f, 2.0f, 0.0f}, {});
        objects_->SetVillager(index, villager);
        return villager;
    }

    static ObjectHandle MakeItem(int type, float mass = 1.0f)
    {
        ObjectHandle item = Make(type);
        Part<StandInPhysics>(item, kDataPhysics).mass = mass;
        return item;
    }

    zr::CommandMgr* commands_ = nullptr;
    ObjectMgr* objects_ = nullptr;

private:
    unsigned ring_;
};

// One villager, Alpha of slot 0, standing in an igloo of the village.
class AlphaTest : public StandInObjectsTest
{
protected:
    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        village_ = MakeVillage();
        igloo_ = MakeIgloo(village_);
        alpha_ = MakeVillager("Alpha", 0, igloo_);
    }

    ObjectHandle village_;
    ObjectHandle igloo_;
    ObjectHandle alpha_;
};

} // namespace objtest
