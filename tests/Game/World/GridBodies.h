#pragma once
// A village of bodies on a grid, for the physics, query and steering tests: the objects' fixture
// with the real grid, bodies and path finders (stand-ins for the rest), a flat or shaped ground,
// and builders for villagers, items and obstacles with boxes of a given size.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandIns.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/PathFinder.h"
#include "Game/World/Physics.h"

#include <gtest/gtest.h>

namespace worldtest
{

using namespace VQ::OBJ;
using objtest::Part;

// One logic step of the game clock: 1/30 s at 192 game seconds per second.
constexpr float kGameStep = 6.4f;

class GridBodiesTest : public objtest::StandInObjectsTest
{
protected:
    void InstallKinds() override
    {
        SetDataKindCreator(kDataMovementGrid, &CreateMovementGridData);
        SetDataKindCreator(kDataPhysics, &CreatePhysicsData);
        SetDataKindCreator(kDataPathFinder, &CreatePathFinderData);
    }

    void SetUp() override
    {
        StandInObjectsTest::SetUp();
        village_ = Make(kTypeVillage);
        objects_->SetVillage(village_);
        grid_ = &Part<MovementGrid>(village_, kDataMovementGrid);
        Flat(16.0f, 0.0f);
    }

    void TearDown() override
    {
        village_.Reset();
        StandInObjectsTest::TearDown();
    }

    // 4 x 4 height cells and object cells over a square of the size, at one height.
    void Flat(float size, float height)
    {
        grid_->Allocate(2, 2, size);
        grid_->SetAllHeights(height);
        grid_->BuildHeightTree();
    }

    // An object of the type with a square footprint of side `side` and height `height`, standing
    // on the grid at (x, y).
    static ObjectHandle Put(MovementGrid& grid, int type, float x, float y, float side = 1.0f,
                            float height = 2.0f, float mass = 1.0f)
    {
        ObjectHandle object = Make(type);
        object->bounds = {{-side / 2.0f, -side / 2.0f, 0.0f}, {side / 2.0f, side / 2.0f, height}};
        if (auto* body = FindComponent<Physics>(object.Get(), kDataPhysics))
            body->SetMass(mass);
        grid.PlaceObject(object, {x, y, 0.0f}, {});
        return object;
    }
    ObjectHandle Put(int type, float x, float y, float side = 1.0f, float height = 2.0f, float mass = 1.0f)
    {
        return Put(*grid_, type, x, y, side, height, mass);
    }

    static Physics& Body(const ObjectHandle& object) { return Part<Physics>(object, kDataPhysics); }
    static PathFinder& Finder(const ObjectHandle& object)
    {
        return Part<PathFinder>(object, kDataPathFinder);
    }

    ObjectHandle village_;
    MovementGrid* grid_ = nullptr;
};

} // namespace worldtest
