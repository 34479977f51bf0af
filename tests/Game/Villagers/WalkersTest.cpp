// Villagers of the generated village walking where they were sent, where walkers are apt to
// block each other: two walkers meeting head on at the forest's corner.
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/World/MovementGrid.h"
#include "MindedVillage.h"
#include "MindsFixture.h"
#include "Support/StandInGame.h"

#include <cmath>
#include <sstream>

namespace minds
{
namespace
{

constexpr float kFrame = 1.0f / 30.0f;
// Four game hours at 384 times: a walk across the whole village takes well under one.
constexpr int kMostFrames = 4 * 3600 * 30 / 384;

class WalkersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        objects_ = &world_.Objects();
        objects_->SetVillageTimeScale(384.0f);
        grid_ = FindComponent<MovementGrid>(objects_->GetVillage().Get(), kDataMovementGrid);
        ASSERT_NE(grid_, nullptr);
    }

    ObjectHandle Villager(int slot) { return objects_->GetVillager(slot); }
    VondriController& Mind(int slot) { return *ControllerOf(Villager(slot).Get()); }

    // The villager stands outdoors at (x, y), turned to face (dx, dy), its walk forgotten.
    void PlaceOutdoors(int slot, float x, float y, float dx, float dy)
    {
        const ObjectHandle v = Villager(slot);
        if (auto* from = FindComponent<MovementGrid>(v->container, kDataMovementGrid))
            from->RemoveObject(v);
        const float yaw = std::atan2(dx, -dy); // heading (sin yaw, -cos yaw)
        grid_->PlaceObject(v, {x, y, 0.0f}, {0.0f, 0.0f, std::sin(yaw / 2.0f), std::cos(yaw / 2.0f)});
        Mind(slot).SwitchState(kStateStanding);
        Mind(slot).requestQueue.clear();
        Mind(slot).Stop();
    }

    // What a villager standing at the ground point would overlap.
    ObjectHandle ObjectAt(float x, float y)
    {
        return grid_->FindOverlappingObject(*Villager(1).Get(), {x, y, 0.0f});
    }

    struct Errand
    {
        int slot;
        int action;
        ObjectHandle target;
        int reachedAt = -1; // the frame it first came within the action's reach
    };

    // Runs the village until every villager has come within reach of its errand's target, or
    // for the bound; the villagers' own minds are held (no game time flows in the tutorial), so
    // the requests are theirs alone.
    void Run(std::vector<Errand>& errands)
    {
        for (Errand& e : errands)
            Mind(e.slot).RequestAction(e.action, e.target);
        for (int frame = 0; frame < kMostFrames; ++frame)
        {
            objects_->Update(kFrame);
            bool all = true;
            for (Errand& e : errands)
            {
                if (e.reachedAt < 0 && IsNearObject(Villager(e.slot).Get(), e.target.Get(),
                                                    GetActionRow(e.action)->interactionDistance))
                    e.reachedAt = frame;
                all = all && e.reachedAt >= 0;
            }
            if (all)
                return;
        }
    }

    std::string Where(const Errand& e)
    {
        std::ostringstream s;
        const Object& v = *Villager(e.slot).Get();
        s << "villager " << e.slot << " stands at " << v.position.x << ", " << v.position.y << " with "
          << Mind(e.slot).requestQueue.size() << " requests, its target at " << e.target->position.x << ", "
          << e.target->position.y;
        return s.str();
    }

    MindedVillage world_;
    const StandInGame game_{0};
    ObjectMgr* objects_ = nullptr;
    MovementGrid* grid_ = nullptr;
};

TEST_F(WalkersTest, TwoWalkersMeetingHeadOnAtTheForestsCornerBothGetPast)
{
    const ObjectHandle forest = ObjectAt(87.45f, 33.8f);
    ASSERT_TRUE(forest);
    ASSERT_EQ(forest->GetType(), kTypeForest);
    ASSERT_NE(Mind(7).home, nullptr);
    // One heads east along the forest's south side to gather wood, the other west along it to
    // round the corner on its way home: at the corner each stands in the other's way.
    PlaceOutdoors(0, 78.6f, 27.4f, 1.0f, 0.0f);
    PlaceOutdoors(7, 80.4f, 26.1f, -1.0f, 0.2f);
    std::vector<Errand> errands = {{0, kActionGatherWood, forest},
                                   {7, kActionEnter, ObjectHandle(Mind(7).home)}};
    Run(errands);
    for (const Errand& e : errands)
        EXPECT_GE(e.reachedAt, 0) << Where(e);
}

} // namespace
} // namespace minds
