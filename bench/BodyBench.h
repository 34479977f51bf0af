#pragma once
// The village the physics, ray and path benchmarks run in: the real grid, bodies and path finders
// over a 150-unit terrain of gentle hills, stand-ins for the rest, with trees and rocks scattered
// over it, villagers and items.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandIns.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/PathFinder.h"
#include "Game/World/Physics.h"

#include <cmath>
#include <random>
#include <vector>

namespace benchworld
{

using namespace VQ::OBJ;

constexpr float kGameStep = 6.4f;

class BodyVillage
{
public:
    explicit BodyVillage(int obstacles) : random_(7)
    {
        objects_ = ObjectMgr::AddRef();
        SetDataKindCreator(kDataMovementGrid, &CreateMovementGridData);
        SetDataKindCreator(kDataPhysics, &CreatePhysicsData);
        SetDataKindCreator(kDataPathFinder, &CreatePathFinderData);
        InstallStandIns();
        village_ = ObjectHandle(Object::Create(kTypeVillage));
        objects_->SetVillage(village_);
        FindComponent<StandInOutdoorWeather>(village_.Get(), kDataOutdoorWeather)->windSpeed = 8.0f;
        grid_ = FindComponent<MovementGrid>(village_.Get(), kDataMovementGrid);
        grid_->Allocate(7, 4, 150.0f);
        const int verts = grid_->GetVertsPerSide();
        for (int j = 0; j < verts; ++j)
            for (int i = 0; i < verts; ++i)
                grid_->GetHeights()[i + j * verts] =
                    2.0f + 1.5f * std::sin(float(i) * 0.21f) + std::cos(float(j) * 0.17f + float(i) * 0.05f);
        grid_->BuildHeightTree();
        for (int k = 0; k < obstacles; ++k)
            Add(k % 2 == 0 ? kTypeTree : kTypeRock, 1.0f + Unit() * 2.0f, 4.0f, 0.0f);
    }
    ~BodyVillage()
    {
        things.clear();
        village_.Reset();
        ObjectMgr::Release();
    }

    float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_); }

    // On the ground somewhere inside the area, away from its border.
    ObjectHandle Add(int type, float side, float height, float mass)
    {
        ObjectHandle object(Object::Create(type));
        object->bounds = {{-side / 2, -side / 2, 0.0f}, {side / 2, side / 2, height}};
        if (auto* body = FindComponent<Physics>(object.Get(), kDataPhysics))
            body->SetMass(mass);
        Vector3 at{5.0f + 140.0f * Unit(), 5.0f + 140.0f * Unit(), 0.0f};
        grid_->SnapToGround(at);
        grid_->PlaceObject(object, at, {});
        things.push_back(object);
        return object;
    }

    MovementGrid& Grid() { return *grid_; }
    std::vector<ObjectHandle> things;

private:
    ObjectMgr* objects_ = nullptr;
    ObjectHandle village_;
    MovementGrid* grid_ = nullptr;
    std::mt19937 random_;
};

} // namespace benchworld
