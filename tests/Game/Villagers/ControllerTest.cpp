// The request queue, refusals and what happens to a villager when its village goes.
#include "Game/Objects/ObjectQueries.h"
#include "Game/Villagers/ActionInitiation.h"
#include "MindsFixture.h"
#include "Support/StandInPathFinder.h"

namespace minds
{
namespace
{

using ControllerTest = MindsTest;

TEST_F(ControllerTest, QueueKeepsOneOfEachAndServesTheNewestFirst)
{
    VondriController& c = Mind(alpha_);
    const ObjectHandle wood = Make(kTypeWood);
    c.RequestAction(kActionPickUp, wood);
    c.RequestAction(kActionPickUp, wood);
    ASSERT_EQ(c.requestQueue.size(), 1u);
    c.RequestAction(kActionDrop, wood);
    ASSERT_EQ(c.requestQueue.size(), 2u);
    EXPECT_EQ(c.requestQueue.front().action, kActionDrop);
}

TEST_F(ControllerTest, RefusedRequestLogsOneLineAndTakesItsDependentsAlong)
{
    // A fish in another villager's hands: the pick-up that Eat puts in front is refused, and
    // Eat goes with it instead of asking for the pick-up again and again.
    const ObjectHandle otherIgloo = Make(kTypeIgloo);
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(otherIgloo, {30.0f, 10.0f, 0.0f}, {});
    const ObjectHandle beta = Villager(1, otherIgloo, "Beta", false);
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    PutOutside(beta, {20.5f, 20.0f, 0.0f});
    const ObjectHandle fish = Make(kTypeFood);
    Part<Inventory>(beta, kDataVillagerInventory).AddItem(fish, {}, {});
    objects_->SetHumanVondri(alpha_); // no goals of its own get in the way
    VondriController& c = Mind(alpha_);
    c.RequestAction(kActionEat, fish);
    TakeObjectLog();
    for (int step = 0; step < 4 && !c.requestQueue.empty(); ++step)
        alpha_->Update(1.0f), SetLogicFrame(CurrentLogicFrame() + 1);
    EXPECT_TRUE(c.requestQueue.empty());
    const std::vector<std::string> log = TakeObjectLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0], "Tried to initiate \"Pick Up\" but failed due to \"You shouldn't steal.\"");
}

TEST_F(ControllerTest, EatingFoodOnTheGroundPicksItUpFirstAndEatsWithoutAskingAgain)
{
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    const ObjectHandle food = Make(kTypeFood);
    *food->GetDataAs<float>(kDataFoodQuality) = 0.6f; // sated for three game hours
    PutOutside(food, {20.6f, 20.0f, 0.0f});
    objects_->SetHumanVondri(alpha_);
    Body(alpha_).needs.food = 0.7f;
    VondriController& c = Mind(alpha_);
    c.RequestAction(kActionEat, food);
    TakeObjectLog();
    // Once it stands beside the food, the villager takes it in hand before it eats.
    bool pickUpBeforeEat = false;
    std::vector<int> performs;
    for (int step = 0; step < 60 && (!c.requestQueue.empty() || c.currentPerform != kPerformIndexNone);
         ++step)
    {
        alpha_->Update(16.0f), SetLogicFrame(CurrentLogicFrame() + 1);
        pickUpBeforeEat = pickUpBeforeEat ||
                          (c.requestQueue.size() == 2 && c.requestQueue.front().action == kActionPickUp &&
                           c.requestQueue.back().action == kActionEat);
        if (c.currentPerform != kPerformIndexNone &&
            (performs.empty() || performs.back() != c.currentPerform))
            performs.push_back(c.currentPerform);
        EXPECT_LE(c.requestQueue.size(), 2u);
    }
    EXPECT_TRUE(pickUpBeforeEat);
    EXPECT_EQ(performs, (std::vector<int>{kPerformIndexPickUp, kPerformIndexEat}));
    EXPECT_EQ(Body(alpha_).needs.food, 0.0f);
    EXPECT_EQ(food->container, nullptr); // eaten, gone from the world
    EXPECT_TRUE(IsContainerEmpty(alpha_.Get()));
    EXPECT_TRUE(TakeObjectLog().empty());
}

TEST_F(ControllerTest, GatheringStartsTheVisitAndSpendsTheRowsEnergy)
{
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    const ObjectHandle forest = Make(kTypeForest);
    PutOutside(forest, {20.2f, 20.0f, 0.0f});
    const float body = Body(alpha_).energy.body;
    const float mind = Body(alpha_).energy.mind;
    TakeObjectLog();
    EXPECT_TRUE(InitiateAction(forest.Get(), kActionGatherWood, *alpha_.Get()));
    EXPECT_EQ(Mind(alpha_).currentPerform, kPerformIndexGatherWood);
    EXPECT_FALSE(Part<StandInPhysics>(alpha_, kDataPhysics).active);
    // Spent by the attribute factor: 0.5 + 0.5 leaves the row's costs as they stand.
    EXPECT_FLOAT_EQ(Body(alpha_).energy.body, body - 0.1f);
    EXPECT_FLOAT_EQ(Body(alpha_).energy.mind, mind - 0.05f);
    EXPECT_TRUE(TakeObjectLog().empty());
}

TEST_F(ControllerTest, AGoalAskingForWhatCannotHappenIsRefusedOncePerHold)
{
    // Tired at bedtime in its own igloo, but something else takes up the bed: asked for at
    // every decision, that would be a refusal per step.
    Part<Inventory>(ObjectHandle(Home(igloo_).bed), kDataFurnitureInventory).AddItem(Make(kTypeWood), {}, {});
    SetHour(21);
    Body(alpha_).energy.body = 0.3f;
    Body(alpha_).energy.mind = 0.3f;
    Body(alpha_).needs.food = 0.0f;
    Body(alpha_).needs.water = 0.0f;
    const int steps = 300;
    const float dt = 6.4f; // game seconds of one logic step at the play time scale
    objects_->SetVillageTimeScale(dt * 30.0f);
    TakeObjectLog();
    for (int step = 0; step < steps; ++step)
        objects_->Update(1.0f / 30.0f);
    const std::vector<std::string> log = TakeObjectLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "Tried to initiate \"Sleep On\" but failed due to \"There is no room left.\"");
    EXPECT_LE(log.size(), std::size_t(steps * dt / VondriController::kRefusalCooldown) + 1);
}

TEST_F(ControllerTest, WaitEndsOnItsOwnAndTheQueueMovesOn)
{
    objects_->SetHumanVondri(alpha_);
    VondriController& c = Mind(alpha_);
    const Quaternion facing = alpha_->orientation;
    c.SetPerform(kPerformIndexWait, {});
    c.RequestAction(kActionSit, alpha_);
    c.Update(100.0f);
    EXPECT_EQ(c.currentPerform, kPerformIndexWait); // no request is served while it waits
    c.Update(1000.0f);                              // however long the step, the wait is over after it
    EXPECT_EQ(c.currentPerform, kPerformIndexNone);
    EXPECT_FLOAT_EQ(c.actionCooldown, VondriPerformWait::kCooldown);
    c.Update(1.0f);
    EXPECT_EQ(c.stateIndex, kStateSitting);
    EXPECT_TRUE(c.requestQueue.empty());
    // Waiting for nobody turns the villager toward nobody.
    EXPECT_FLOAT_EQ(alpha_->orientation.z, facing.z);
    EXPECT_FLOAT_EQ(alpha_->orientation.w, facing.w);
}

TEST_F(ControllerTest, AHeldVillagerStartsNothingOfItsOwnYetAnswersWhatIsDoneToIt)
{
    // Hungry and thirsty in the village at mid-morning: left to itself it sets off at once.
    const ObjectHandle otherIgloo = Make(kTypeIgloo);
    Part<GridLink>(village_, kDataMovementGrid).PlaceObject(otherIgloo, {30.0f, 10.0f, 0.0f}, {});
    const ObjectHandle beta = Villager(1, otherIgloo, "Beta", false);
    PutOutside(alpha_, {20.0f, 20.0f, 0.0f});
    PutOutside(beta, {21.0f, 20.0f, 0.0f});
    objects_->SetHumanVondri(beta);
    Body(alpha_).needs.food = 1.0f;
    Body(alpha_).needs.water = 1.0f;
    VondriController& c = Mind(alpha_);
    objects_->SetVillageTimeScale(6.4f * 30.0f);
    const auto run = [&](int steps)
    {
        for (int step = 0; step < steps; ++step)
            objects_->Update(1.0f / 30.0f);
    };
    run(3);
    ASSERT_NE(c.currentTask, kTaskNone);

    // Held, the goal it had is given up and nothing new is chosen or walked to: it comes to a
    // halt where it is.
    c.Hold(true);
    EXPECT_EQ(c.currentTask, kTaskNone);
    EXPECT_TRUE(c.requestQueue.empty());
    run(10);
    const Vector3 at = alpha_->position;
    run(60);
    EXPECT_EQ(c.currentTask, kTaskNone);
    EXPECT_TRUE(c.requestQueue.empty());
    EXPECT_FLOAT_EQ(alpha_->position.x, at.x);
    EXPECT_FLOAT_EQ(alpha_->position.y, at.y);

    // The player's wave still reaches it: it turns to wait on the waver, and its feelings move.
    c.SetAttraction(1, {0.4f, 0.4f});
    Mind(beta).RequestAction(kActionWave, alpha_);
    run(2);
    EXPECT_EQ(c.currentPerform, kPerformIndexWait);
    EXPECT_GT(c.GetAttraction(1).emotional, 0.4f);
    run(120);
    EXPECT_EQ(c.currentTask, kTaskNone);

    // Let go, it takes up its own day once the wait's pause is over.
    c.Hold(false);
    run(int(VondriPerformWait::kCooldown / 6.4f) + 3);
    EXPECT_NE(c.currentTask, kTaskNone);
}

TEST_F(ControllerTest, SitAndStandAskedForAreInitiatedWhereTheVillagerIs)
{
    objects_->SetHumanVondri(alpha_);
    VondriController& c = Mind(alpha_);
    TakeObjectLog();
    for (const auto& [action, state] : {std::pair{kActionSit, kStateSitting}, {kActionStand, kStateStanding}})
    {
        c.RequestAction(action, alpha_);
        for (int step = 0; step < 4 && !c.requestQueue.empty(); ++step)
            c.Update(0.1f);
        EXPECT_TRUE(c.requestQueue.empty()) << ActionName(action);
        EXPECT_EQ(c.stateIndex, state) << ActionName(action);
        // Stood up on the way to itself, the villager would be refused Stand as "not sitting".
        EXPECT_EQ(TakeObjectLog(), std::vector<std::string>{}) << ActionName(action);
    }
}

TEST_F(ControllerTest, TaskChoiceKeepsTheLowerIndexOnTiesAndNoneBelowZero)
{
    VondriController& c = Mind(alpha_);
    c.desireCached.fill(true);
    c.desireCache.fill(0.0f);
    EXPECT_EQ(c.ChooseTask(), kTaskNone);
    c.desireCache[3] = 0.5f;
    c.desireCache[7] = 0.5f;
    EXPECT_EQ(c.ChooseTask(), 3);
    c.desireCache[9] = 0.6f;
    EXPECT_EQ(c.ChooseTask(), 9);
}

TEST_F(ControllerTest, VillageEndWhileAsleepInBedStartsNoGettingUp)
{
    VondriController& c = Mind(alpha_);
    Object* bed = Home(igloo_).bed;
    c.lovers = {1, 2};
    Part<GridLink>(igloo_, kDataMovementGrid).RemoveObject(alpha_);
    Part<Inventory>(ObjectHandle(bed), kDataFurnitureInventory).AddItem(alpha_, {}, {});
    c.SwitchState(kStateSleeping);
    c.StopForVillageEnd();
    EXPECT_EQ(c.stateIndex, kStateNone);
    EXPECT_EQ(c.currentPerform, kPerformIndexNone);
    EXPECT_TRUE(Home(igloo_).pendingRewards.empty());
    EXPECT_EQ(c.lovers.size(), 2u);
}

TEST_F(ControllerTest, WakingInBedLeavesSleepOnceAndGetsUp)
{
    VondriController& c = Mind(alpha_);
    Object* bed = Home(igloo_).bed;
    Part<GridLink>(igloo_, kDataMovementGrid).RemoveObject(alpha_);
    Part<Inventory>(ObjectHandle(bed), kDataFurnitureInventory).AddItem(alpha_, {}, {});
    c.SwitchState(kStateSleeping);
    c.RequestState(kRequestWake);
    EXPECT_EQ(c.stateIndex, kStateStanding);
    EXPECT_EQ(c.currentPerform, kPerformIndexGetOutOfBed);
    EXPECT_FALSE(Part<StandInPhysics>(alpha_, kDataPhysics).active);
    // A second wake request finds the body standing already: nothing is left twice.
    c.RequestState(kRequestWake);
    EXPECT_EQ(c.currentPerform, kPerformIndexGetOutOfBed);
    for (int step = 0; step < 3 && c.currentPerform != kPerformIndexNone; ++step)
        c.Update(200.0f);
    EXPECT_EQ(c.currentPerform, kPerformIndexNone);
    EXPECT_EQ(alpha_->container, igloo_.Get());
    EXPECT_TRUE(Part<StandInPhysics>(alpha_, kDataPhysics).active);
}

TEST_F(ControllerTest, CancellingAMovingPerformTurnsThePhysicsBackOn)
{
    VondriController& c = Mind(alpha_);
    c.SetPerform(kPerformIndexGetIntoBed, ObjectHandle(Home(igloo_).bed));
    ASSERT_FALSE(Part<StandInPhysics>(alpha_, kDataPhysics).active);
    c.SetPerform(kPerformIndexExitIgloo, ObjectHandle(Home(igloo_).exit));
    c.StopForVillageEnd();
    EXPECT_TRUE(Part<StandInPhysics>(alpha_, kDataPhysics).active);
}

TEST_F(ControllerTest, SamePerformAgainKeepsItsProgressAndTakesTheNewTarget)
{
    VondriController& c = Mind(alpha_);
    const ObjectHandle bed(Home(igloo_).bed);
    c.SetPerform(kPerformIndexGetIntoBed, bed);
    c.Update(100.0f);
    const float progress = c.getIntoBed.progress;
    ASSERT_GT(progress, 0.0f);
    const ObjectHandle other = Make(kTypeBedding);
    c.SetPerform(kPerformIndexGetIntoBed, other);
    EXPECT_EQ(c.getIntoBed.progress, progress);
    EXPECT_EQ(c.GetTarget(), other);
}

} // namespace
} // namespace minds
