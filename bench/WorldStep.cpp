// One logic step of the object world: eight villagers with their needs and hands, eight igloos
// with a bed and a full shelf, 200 items in all (on shelves, in hands and lying in the snow).
// The components other parts of the game have not built yet are the do-nothing stand-ins, so
// this measures the object layer's own share: the manager, the type tables, the needs and the
// inventories. Each benchmark reports step_share_pct, its time as a share of one 33.3 ms logic
// step; the targets are at most 1 % for a normal step and 10 % for a sleeping step of 15
// sub-steps. BM_LogicStepWithMinds steps a generated village whose eight villagers live on their
// own minds (goals, requests, walking, body states, feelings) over the real world components.
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/DataKind.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Support/StandIns.h"
#include "Game/Villagers/MindedVillage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace
{

using namespace VQ::OBJ;

constexpr int kVillagers = 8;
constexpr int kItems = 200;
constexpr int kShelfCapacity = 7;
constexpr float kLogicStep = 1.0f / 30.0f;

template <typename T> T& Part(const ObjectHandle& object, int kind)
{
    return *FindComponent<T>(object.Get(), kind);
}

ObjectHandle Make(int type)
{
    return ObjectHandle(Object::Create(type));
}

// The four item types that update, in turn.
ObjectHandle MakeItem(int n)
{
    static const int kTypes[] = {kTypeWood, kTypeFish, kTypeSnow, kTypeFood};
    ObjectHandle item = Make(kTypes[n % 4]);
    Part<StandInPhysics>(item, kDataPhysics).mass = 1.0f + float(n % 3);
    return item;
}

class World
{
public:
    World()
    {
        objects_ = ObjectMgr::AddRef();
        InstallStandIns();
        const ObjectHandle village = Make(kTypeVillage);
        Part<StandInOutdoorWeather>(village, kDataOutdoorWeather).windSpeed = 5.0f;
        objects_->SetVillage(village);
        auto& outdoors = Part<GridLink>(village, kDataMovementGrid);

        int items = 0;
        for (int i = 0; i < kVillagers; ++i)
        {
            const ObjectHandle igloo = Make(kTypeIgloo);
            outdoors.PlaceObject(igloo, {10.0f * float(i), 20.0f, 0.0f}, {});
            auto& indoors = Part<GridLink>(igloo, kDataMovementGrid);

            const ObjectHandle bed = Make(kTypeBedding);
            *bed->GetDataAs<float>(kDataBedQuality) = 0.25f;
            Part<Inventory>(bed, kDataFurnitureInventory).SetCapacity(1);
            indoors.PlaceObject(bed, {1.0f, 6.0f, 0.0f}, {});
            Part<IglooDescription>(igloo, kDataIglooDescription).bed = bed.Get();

            const ObjectHandle shelf = Make(kTypeItemShelf);
            auto& stored = Part<Inventory>(shelf, kDataFurnitureInventory);
            stored.SetCapacity(kShelfCapacity);
            indoors.PlaceObject(shelf, {3.5f, 6.0f, 0.0f}, {});
            for (int k = 0; k < kShelfCapacity; ++k)
                stored.AddItem(MakeItem(items++), {}, {0.6f * float(k % 3) - 0.6f, 0.0f, 1.0f});

            const ObjectHandle villager = Make(kTypeVondri);
            *villager->GetDataAs<QF::String>(kDataName) = ("Villager " + std::to_string(i)).c_str();
            auto& controller = Part<StandInController>(villager, kDataController);
            controller.index = i;
            controller.home = igloo.Get();
            Part<EnergySystem>(villager, kDataEnergySystem).needs.foodSatiety = 0.5f * float(i);
            Part<Inventory>(villager, kDataVillagerInventory).AddItem(MakeItem(items++), {}, {});
            indoors.PlaceObject(villager, {3.5f, 3.5f, 0.0f}, {});
            objects_->SetVillager(i, villager);
        }
        for (int n = 0; items < kItems; ++n)
            outdoors.PlaceObject(MakeItem(items++), {float(n % 12), float(n / 12), 0.0f}, {});

        first_ = objects_->GetVillager(0);
        objects_->SetHumanVondri(first_);
        objects_->SetViewVondri(first_);
        objects_->SetVillageTimeScale(ObjectMgr::kPlayTimeScale);
    }

    ~World() { ObjectMgr::Release(); }

    // The player's villager lies down in its bed and may get up any time.
    void FallAsleep()
    {
        Object* igloo = Part<StandInController>(first_, kDataController).home;
        const ObjectHandle bed(Part<IglooDescription>(ObjectHandle(igloo), kDataIglooDescription).bed);
        Part<GridLink>(ObjectHandle(igloo), kDataMovementGrid).RemoveObject(first_);
        Part<Inventory>(bed, kDataFurnitureInventory).AddItem(first_, {}, {0.0f, 0.0f, 0.5f});
        auto& controller = Part<StandInController>(first_, kDataController);
        controller.stateIndex = kStateSleeping;
        controller.canLeave = true;
    }

    ObjectMgr& Objects() { return *objects_; }

private:
    ObjectMgr* objects_ = nullptr;
    ObjectHandle first_;
};

// Runs logic steps for the benchmark and reports the mean one as a percentage of a logic step.
template <typename Steppable> void RunSteps(benchmark::State& state, Steppable& world)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        world.Objects().Update(kLogicStep);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    if (state.iterations() > 0)
        state.counters["step_share_pct"] =
            elapsed.count() / double(state.iterations()) / double(kLogicStep) * 100.0;
}

void BM_LogicStep(benchmark::State& state)
{
    World world;
    RunSteps(state, world);
    state.SetLabel("target: at most 1 %");
}
BENCHMARK(BM_LogicStep)->Unit(benchmark::kMicrosecond);

void BM_SleepingStep(benchmark::State& state)
{
    World world;
    world.FallAsleep();
    if (world.Objects().GetStepCount() != ObjectMgr::kSleepingStepCount)
        state.SkipWithError("the world does not run the sleeping sub-steps");
    RunSteps(state, world);
    state.SetLabel("target: at most 10 %");
}
BENCHMARK(BM_SleepingStep)->Unit(benchmark::kMicrosecond);

void BM_LogicStepWithMinds(benchmark::State& state)
{
    minds::MindedVillage village;
    // Past the first decisions: the villagers have chosen their goals and are about them.
    for (int step = 0; step < 300; ++step)
        village.Objects().Update(kLogicStep);
    RunSteps(state, village);
    state.SetLabel("target: at most 1 %");
}
BENCHMARK(BM_LogicStepWithMinds)->Unit(benchmark::kMicrosecond);

} // namespace
