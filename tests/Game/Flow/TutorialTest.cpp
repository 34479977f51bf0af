// The tutorial over a new game: the steps run in order, one per logic step at most, each with its
// start; each permits only the action its text asks for; the neighbour is found among the
// villagers of the other gender; finishing it opens every action.
#include "Game/Flow/Tutorial.h"
#include "GameInPlay.h"

#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Time.h"
#include "Game/Villagers/ActionTable.h"

#include <functional>
#include <string>

namespace
{

using flowtest::GameInPlay;
using VQ::OBJ::Object;
using VQ::OBJ::ObjectHandle;
using namespace VQ::OBJ;

class TutorialTest : public GameInPlay
{
protected:
    void SetUp() override
    {
        GameInPlay::SetUp();
        ASSERT_EQ(game_->GetTutorialStep(), 0u);
    }
    EnergySystem& Energy() const { return *FindComponent<EnergySystem>(Player(), kDataEnergySystem); }
    Time& Clock() const { return *objects_->GetVillage()->GetDataAs<Time>(kDataTime); }
    // The player's villager taken out of its igloo and put down in the village beside it.
    void GoOutdoors() const
    {
        auto* igloo = FindComponent<GridLink>(Igloo(), kDataMovementGrid);
        auto* village = FindComponent<GridLink>(objects_->GetVillage().Get(), kDataMovementGrid);
        const ObjectHandle player(Player());
        igloo->RemoveObject(player);
        village->PlaceObject(player, Igloo()->position + Vector3{0.0f, -3.0f, 0.0f}, {});
    }
    void StartAt(std::uint32_t step) const
    {
        game_->SetTutorialStep(step);
        game_->SetTutorialEnterPending(true);
    }
    void Tutor(int steps = 1) const
    {
        for (int i = 0; i < steps; ++i)
            game_->UpdateTutorial();
    }
};

TEST_F(TutorialTest, StepsAdvanceOneAtATimeAndRunTheirStartOnce)
{
    // Nothing done yet: the first step waits.
    Tutor(3);
    EXPECT_EQ(game_->GetTutorialStep(), 0u);
    EXPECT_FALSE(game_->GetTutorialEnterPending());

    // Wood in hand ends step 0; the fire did not take it, but step 1 is over only once it is gone.
    TakeFromShelf(kTypeWood);
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 1u);
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 1u);
    Carried().RemoveItem(Carried().FindItemOfType(kTypeWood));
    Energy().needs.food = 0.9f;
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 2u);
    EXPECT_FLOAT_EQ(Energy().needs.food, 0.25f) << "step 2 starts in the same logic step";
    EXPECT_FLOAT_EQ(Energy().needs.water, 0.25f);

    // A step already done when it is entered is over in the next logic step, not the same one:
    // outdoors with wood in hand, step 8 gives way to 9 and 9 to 10.
    TakeFromShelf(kTypeFish);
    StartAt(8);
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 8u);
    GoOutdoors();
    ASSERT_TRUE(Carried().GetCount() > 0);
    Carried().AddItem(OnShelf().FindItemOfType(kTypeSnow), {}, {});
    Carried().AddItem(ObjectHandle(Object::Create(kTypeWood)), {}, {});
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 9u);
    EXPECT_FLOAT_EQ(Energy().needs.shelter, 0.2f);
    Tutor();
    EXPECT_EQ(game_->GetTutorialStep(), 10u);
    EXPECT_FLOAT_EQ(Energy().energy.body, 0.9f);
}

TEST_F(TutorialTest, StartsSetTheClockNeedsAndTheNeighboursFeelings)
{
    struct Case
    {
        std::uint32_t step;
        std::function<void()> check;
    };
    Object* neighbour = VQ::FindTutorialNeighbour().Get();
    ASSERT_NE(neighbour, nullptr);
    const int me = Mind(Player()).index;
    const std::vector<Case> cases = {
        {4,
         [&]
         {
             EXPECT_FLOAT_EQ(Energy().energy.mind, 0.9f);
             EXPECT_FLOAT_EQ(Energy().needs.food, 0.75f);
         }},
        {7,
         [&]
         {
             EXPECT_FLOAT_EQ(Energy().energy.mind, 0.8f);
             EXPECT_FLOAT_EQ(Energy().needs.water, 0.75f);
         }},
        {11,
         [&]
         {
             EXPECT_EQ(Clock().hour, 13u);
             EXPECT_FLOAT_EQ(Energy().needs.shelter, 0.0f);
         }},
        {15, [&] { EXPECT_EQ(Clock().hour, 17u); }},
        {19, [&] { EXPECT_EQ(Clock().hour, 21u); }},
        {20, [&] { EXPECT_FLOAT_EQ(Mind(neighbour).attraction[me].emotional, 0.7f); }},
        {21,
         [&]
         {
             EXPECT_FLOAT_EQ(Mind(neighbour).attraction[me].emotional, 0.8f);
             EXPECT_FLOAT_EQ(Energy().energy.body, 0.6f);
         }},
        {22,
         [&]
         {
             EXPECT_FLOAT_EQ(Mind(neighbour).attraction[me].emotional, 1.0f);
             EXPECT_FLOAT_EQ(Energy().energy.mind, 0.6f);
         }},
        {23,
         [&]
         {
             EXPECT_FLOAT_EQ(Energy().energy.body, 0.15f);
             EXPECT_FLOAT_EQ(Energy().energy.mind, 0.25f);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("step " + std::to_string(c.step));
        Energy().energy = {0.5f, 0.5f};
        Energy().needs.shelter = 0.5f;
        StartAt(c.step);
        Tutor();
        c.check();
    }
    // Called in from elsewhere, the neighbour sets out for the player's igloo.
    StartAt(20);
    Mind(neighbour).requestQueue.clear();
    Tutor();
    if (neighbour->container != Igloo())
    {
        ASSERT_FALSE(Mind(neighbour).requestQueue.empty());
        EXPECT_EQ(Mind(neighbour).requestQueue.back().action, kActionEnter);
        EXPECT_EQ(Mind(neighbour).requestQueue.back().target.Get(), Igloo());
    }
}

TEST_F(TutorialTest, EachStepPermitsOnlyWhatItAsksFor)
{
    // Food and water of the player's own, and the same on the shelf.
    const ObjectHandle food(Object::Create(kTypeFood));
    const ObjectHandle water(Object::Create(kTypeWater));
    const ObjectHandle shelfFood(Object::Create(kTypeFood));
    Carried().AddItem(food, {}, {});
    Carried().AddItem(water, {}, {});
    OnShelf().AddItem(shelfFood, {}, {});
    Object* wood = OnShelf().FindItemOfType(kTypeWood).Get();
    Object* fish = OnShelf().FindItemOfType(kTypeFish).Get();
    Object* snow = OnShelf().FindItemOfType(kTypeSnow).Get();
    Object* neighbour = VQ::FindTutorialNeighbour().Get();
    Object* sameGender = OtherVillager(true);
    Object* otherIgloo = Mind(neighbour).home != Igloo() ? Mind(neighbour).home : nullptr;
    ASSERT_NE(neighbour, nullptr);
    ASSERT_NE(otherIgloo, nullptr);
    const Object* otherBed = Furniture(otherIgloo).bed;

    struct Case
    {
        std::uint32_t step;
        int action;
        const Object* target;
        bool permitted;
    };
    const Case cases[] = {
        {0, kActionPickUp, wood, true},
        {0, kActionPickUp, fish, false},
        {0, kActionExit, Exit(), false},
        {2, kActionPickUp, fish, true},
        {4, kActionEat, food.Get(), true},
        {4, kActionEat, shelfFood.Get(), false}, // only what it carries itself
        {4, kActionDrink, water.Get(), false},
        {5, kActionPickUp, snow, true},
        {7, kActionDrink, water.Get(), true},
        {8, kActionExit, Exit(), true},
        {8, kActionEnter, Igloo(), false},
        {9, kActionGatherWood, Exit(), false},
        {10, kActionEnter, Igloo(), true},
        {10, kActionEnter, otherIgloo, false},
        {11, kActionInsertItem, Shelf(), true},
        {11, kActionInsertItem, Bed(), false},
        {12, kActionExit, Exit(), true},
        {20, kActionWave, neighbour, true},
        {20, kActionWave, sameGender, false},
        {20, kActionHug, neighbour, false},
        {21, kActionHug, neighbour, true},
        {22, kActionVondriKiss, neighbour, true},
        {23, kActionSleepOn, Bed(), true},
        {23, kActionSleepOn, otherBed, false},
        {24, kActionShove, sameGender, true},
        {25, kActionShove, sameGender, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VQ::TutorialPermits(c.step, c.action, c.target), c.permitted)
            << "step " << c.step << ", " << ActionName(c.action);

    // The fire's three steps want the matching item in hand.
    EXPECT_FALSE(VQ::TutorialPermits(1, kActionBurnWood, Fireplace()));
    EXPECT_FALSE(VQ::TutorialPermits(3, kActionCookFish, Fireplace()));
    TakeFromShelf(kTypeWood);
    TakeFromShelf(kTypeFish);
    EXPECT_TRUE(VQ::TutorialPermits(1, kActionBurnWood, Fireplace()));
    EXPECT_TRUE(VQ::TutorialPermits(3, kActionCookFish, Fireplace()));
    EXPECT_FALSE(VQ::TutorialPermits(6, kActionMeltSnow, Fireplace()));
}

TEST_F(TutorialTest, TheNeighbourIsOfTheOtherGenderAndTheLastOneThatLikesThePlayer)
{
    const int me = Mind(Player()).index;
    Object* first = OtherVillager(false, 0);
    Object* second = OtherVillager(false, 1);
    ASSERT_NE(second, nullptr) << "the village needs two villagers of the other gender";
    for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
        if (Object* v = objects_->GetVillager(slot).Get(); v != nullptr && v != Player())
            Mind(v).attraction[me] = {-0.5f, -0.5f};
    EXPECT_EQ(VQ::FindTutorialNeighbour().Get(), first) << "nobody likes the player: the first one";
    Mind(second).attraction[me] = {0.2f, 0.2f};
    EXPECT_EQ(VQ::FindTutorialNeighbour().Get(), second);
    // Liking among villagers of the player's own gender does not count.
    Object* sameGender = OtherVillager(true);
    Mind(sameGender).attraction[me] = {1.0f, 1.0f};
    EXPECT_EQ(VQ::FindTutorialNeighbour().Get(), second);

    // A village of one gender: the steps with the neighbour still get one.
    for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
        if (Object* v = objects_->GetVillager(slot).Get())
            Mind(v).isMale = Mind(Player()).isMale;
    for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
        if (Object* v = objects_->GetVillager(slot).Get(); v != nullptr && v != sameGender)
            Mind(v).attraction[me] = {-0.5f, -0.5f};
    EXPECT_EQ(VQ::FindTutorialNeighbour().Get(), sameGender);
}

TEST_F(TutorialTest, FinishingOpensEveryActionAndStopsTheSteps)
{
    StartAt(3);
    Tutor();
    Run("Game_FinishTutorial");
    EXPECT_EQ(game_->GetTutorialStep(), VQ::GameMgr::kTutorialFinished);
    EXPECT_TRUE(VQ::TutorialPermits(game_->GetTutorialStep(), kActionExit, Exit()));
    EXPECT_TRUE(IsTimeFlowing(OtherVillager(true)));
    Energy().needs.food = 0.4f;
    Tutor(2);
    EXPECT_EQ(game_->GetTutorialStep(), VQ::GameMgr::kTutorialFinished);
    EXPECT_FLOAT_EQ(Energy().needs.food, 0.4f) << "no step starts any more";
}

} // namespace
