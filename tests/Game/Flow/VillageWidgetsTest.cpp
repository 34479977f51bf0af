// The widget kinds that read the game, registered as the game manager registers them, over a
// village of the objects' stand-ins with Alpha standing in its igloo: the HUD's meters of the
// viewed villager, the village clock's date and time, the save-slot and gossip buttons.
#include "Game/Flow/GameButtons.h"
#include "Game/Flow/GameWidgetTypes.h"
#include "Game/Flow/VillageClockDisplay.h"
#include "Game/Flow/VillagerMeters.h"
#include "Game/Objects/StandInObjects.h"
#include "Game/Objects/Time.h"
#include "Game/UI/Header.h"
#include "Game/UI/WidgetSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using namespace VQ::UI;
using objtest::Part;
using ::testing::ElementsAre;
using uitest::ExpectShape;
using uitest::kEps;

// The button covers the middle of the screen; (0.9, 0.9) is off it.
constexpr float kOn = 0.5f, kOff = 0.9f;
// Position plus size puts the box at 0.25 to 0.75 on both axes, so kOn at 0.5 is inside it and
// kOff at 0.9 is outside.
const std::initializer_list<std::pair<int, const char*>> kMiddle = {
    {kParamHitBoxPos, "(0.25, 0.25)"}, {kParamHitBoxSize, "(0.5, 0.5)"}, {kParamExecCommand, "Record click"}};

// The widget kit's fixture on a village of objects, with the game's kinds registered.
class VillageWidgetTest : public uitest::WidgetTestOn<objtest::AlphaTest>
{
protected:
    // The base fixture goes first because it supplies menus_. The kinds must be registered before
    // a test makes a widget by name.
    void SetUp() override
    {
        WidgetTestOn::SetUp();
        RegisterGameWidgetTypes(*menus_);
        // The path is relative to the current directory, and the folder has to exist before the
        // button image can be written into it.
        std::filesystem::create_directories("Resources/UI/Default/Images");
        ASSERT_TRUE(zr::test::WriteSolidPng("Resources/UI/Default/Images/button.png", 0xFF20A040));
    }
    void TearDown() override
    {
        // The widgets go first, while the villagers and the managers they read are still there.
        roots_.clear();
        // The villagers' suits hold textures: the world goes before the texture manager, as
        // in the game.
        alpha_ = igloo_ = village_ = {};
        // The object manager has handles of its own to the same objects, so emptying the fixture's
        // members is not enough: the village, the viewed and human villagers and every villager
        // slot are emptied too.
        objects_->SetVillage({});
        objects_->SetViewVondri({});
        objects_->SetHumanVondri({});
        for (int slot = 0; slot < VQ::OBJ::ObjectMgr::kVillagerSlots; ++slot)
            objects_->SetVillager(slot, {});
        // The base comes last because the lines above still use objects_.
        WidgetTestOn::TearDown();
    }

    // Goes through the fixture's own handle, not the object manager's, and needs village_ to be
    // filled.
    VQ::OBJ::Time& Clock() { return *village_->GetDataAs<VQ::OBJ::Time>(VQ::OBJ::kDataTime); }
};

// Eleven names belong to the game's kinds. Radar is the counterexample, a name that is not
// registered, with both flags false and nothing to copy.
TEST_F(VillageWidgetTest, TheGamesKindsAreMadeByTheirNamesOnceTheGameHasRegisteredThem)
{
    const uitest::KindRow rows[] = {
        {"GossipButton", true, false, uitest::Copy::kButton},
        {"PhysicalMeter", true, true, uitest::Copy::kImage},
        {"MentalMeter", true, true, uitest::Copy::kImage},
        {"FoodNeedMeter", true, true, uitest::Copy::kImage},
        {"ShelterNeedMeter", true, true, uitest::Copy::kImage},
        {"WaterNeedMeter", true, true, uitest::Copy::kImage},
        {"HeartIcon", true, true, uitest::Copy::kImage},
        {"VillageTimeDisplay", true, true, uitest::Copy::kNone},
        {"VillageDateDisplay", true, true, uitest::Copy::kNone},
        {"SaveSlotButton", true, false, uitest::Copy::kButton},
        {"TemperatureMeter", true, true, uitest::Copy::kImage},
        {"Radar", false, false, uitest::Copy::kNone},
    };
    uitest::ExpectKindsMade(*menus_, rows);
}

TEST_F(VillageWidgetTest, TheChosenSaveSlotsButtonStaysLit)
{
    uitest::FakeChoices choices;
    // Three slots make the contexts 1 and 2 valid. Only slot 1 gets a villager name, so slot 2
    // counts as empty.
    choices.slotCount = 3;
    choices.saves[1].villagerName = "Alpha";
    Header menu;
    SaveSlotButton* used = Make<SaveSlotButton>(kMiddle);
    // kMiddle carries no context, so the slot number is added by hand, and before the bake.
    used->SetParamText(kParamContext, "1");
    used->Bake(uitest::kUnitScale);
    // This box is 0.1 wide and high and takes the pointer at 0.05, well clear of the other
    // button's box, which starts at 0.25. A click therefore reaches only one of the two.
    SaveSlotButton* empty = Make<SaveSlotButton>({{kParamContext, "2"}, {kParamHitBoxSize, "(0.1, 0.1)"}});
    menu.AddChild(used);
    menu.AddChild(empty);
    // The visible child is compared with a state number further down, so the images stand in the
    // order of the states.
    AddImages(*used, 5);
    menu.ShowWidget();

    // The four samples are hover, press, release and moving away. The last would normally let the
    // button go back to Normal, but the chosen slot keeps it in Active.
    EXPECT_THAT(
        Drive(menu, *used, {{kOn, kOn, false}, {kOn, kOn, true}, {kOn, kOn, false}, {kOff, kOff, false}}),
        ElementsAre(kStateMouseOver, kStateDepressed, kStateActive, kStateActive));
    EXPECT_THAT(choices.chooses, ElementsAre(1)) << "chosen once, on entering Active";
    EXPECT_THAT(VisibleChildren(*used), ElementsAre(kStateActive));

    // The empty slot's button is chosen by a click and falls back at once: the flow opens the
    // new-character menu for it.
    EXPECT_THAT(
        Drive(menu, *empty,
              {{0.05f, 0.05f, false}, {0.05f, 0.05f, true}, {0.05f, 0.05f, false}, {kOff, kOff, false}}),
        ElementsAre(kStateMouseOver, kStateDepressed, kStateActive, kStateNormal));
    // The list keeps growing over both drives. The single 1 in it shows that the first button did
    // not choose again while it stayed lit.
    EXPECT_THAT(choices.chooses, ElementsAre(1, 2));
    EXPECT_EQ(used->GetState(), kStateNormal) << "no longer the chosen slot";

    // A slot chosen elsewhere (a load, a script) lights its button in the next step.
    choices.chosen = 1;
    // There is no click here, so only the button's own look at the chosen slot during the step can
    // take it from Normal to Active.
    Step(menu);
    EXPECT_EQ(used->GetState(), kStateActive);
}

// The context decides what happens to the action: absent or "true" leaves it running, "false"
// stops it. The menu closes in all three cases.
TEST_F(VillageWidgetTest, AGossipButtonClosesTheInteractMenuAndMayStopThePlayersAction)
{
    uitest::FakeChoices choices;
    // The button acts on the human villager's controller, so a viewed villager is not needed.
    objects_->SetHumanVondri(alpha_);
    auto& controller = Part<VQ::OBJ::StandInController>(alpha_, VQ::OBJ::kDataController);
    const struct
    {
        const char* context;
        int perform;
    } cases[] = {{nullptr, 15}, {"true", 15}, {"false", VQ::OBJ::kPerformNone}};
    // The fake's counter is not reset between the rows, so the expected values run 1, 2, 3: one
    // close for each activation.
    int closes = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.context != nullptr ? c.context : "absent");
        // Action and target are set again for each row, so that no row depends on what the one
        // before left behind. The number only has to differ from kPerformNone.
        controller.perform = 15;
        controller.performTarget = village_;
        auto* gossip = Root<GossipButton>();
        if (c.context != nullptr)
            gossip->SetParamText(kParamContext, c.context);
        gossip->Bake(uitest::kUnitScale);
        // Entering Active is what triggers the button, so the state is set directly instead of
        // moving a pointer over it.
        gossip->SetState(kStateActive);
        EXPECT_EQ(controller.perform, c.perform);
        // Action and target go together: the target is null exactly when the action was stopped.
        EXPECT_EQ(controller.performTarget.Get() == nullptr, c.perform == VQ::OBJ::kPerformNone);
        EXPECT_EQ(choices.closes, ++closes);
        // The menu is asked for through a queued command, so it must be counted before RunQueued
        // empties the queue. There is no such menu here, and the complaint about loading it proves
        // that the command ran.
        EXPECT_EQ(commands_->GetPendingCount(), 1u);
        RunQueued();
        const std::vector<std::string> log = TakeConsole();
        EXPECT_NE(std::find(log.begin(), log.end(), "Unable to load menu \"InGame\""), log.end())
            << "the InGame menu was asked for";
    }
}

// Both displays take the time from the object manager's village in each update, so changing the
// clock's fields is enough to change the text.
TEST_F(VillageWidgetTest, TheVillageClockIsWrittenEveryStep)
{
    auto* date = Root<VillageDateDisplay>();
    auto* time = Root<VillageTimeDisplay>();
    EXPECT_TRUE(date->IsLive());
    EXPECT_TRUE(time->IsLive());
    Clock().year = 2005;
    Clock().month = 3;
    // Months count from 1: month 3 is written as "Mar.".
    Clock().day = 12;
    date->ShowWidget();
    date->UpdateTree(uitest::kStep, false);
    EXPECT_EQ(date->GetText().text, "Mar. 12, 2005");
    // Hour 0 and hour 12 are both written as 12, with AM and PM. Hour 13 becomes 1 with a leading
    // space, which keeps the width of two-digit hours, while minutes are padded with a zero.
    const struct
    {
        unsigned hour, minute;
        const char* text;
    } cases[] = {
        {0, 7, "12:07 AM"},  {12, 0, "12:00 PM"},  {23, 59, "11:59 PM"},
        {13, 5, " 1:05 PM"}, {11, 59, "11:59 AM"},
    };
    time->ShowWidget();
    for (const auto& c : cases)
    {
        Clock().hour = c.hour;
        Clock().minute = c.minute;
        time->UpdateTree(uitest::kStep, true);
        EXPECT_EQ(time->GetText().text, c.text) << c.hour << ":" << c.minute << ", also while text is typed";
    }

    // Only the manager's handle is emptied; village_ still holds the object. The displays must
    // notice the missing village and write placeholders instead of keeping the last text.
    objects_->SetVillage({});
    date->UpdateTree(uitest::kStep, false);
    time->UpdateTree(uitest::kStep, false);
    EXPECT_EQ(date->GetText().text, "---. --, ----");
    EXPECT_EQ(time->GetText().text, "--:-- --");
}

class HudMeterTest : public VillageWidgetTest
{
protected:
    void SetUp() override
    {
        VillageWidgetTest::SetUp();
        // alpha_ exists only after the base SetUp. The base TearDown empties this handle again.
        objects_->SetViewVondri(alpha_);
    }
    VQ::OBJ::EnergySystem& Energy()
    {
        return Part<VQ::OBJ::EnergySystem>(alpha_, VQ::OBJ::kDataEnergySystem);
    }
};

TEST_F(HudMeterTest, EnergyAndNeedMetersReadTheViewedVillagerEveryStep)
{
    // The five values all differ, so a meter that reads its neighbour's field fails. They are also
    // exact binary fractions, which keeps rounding out of the comparison.
    Energy().energy.body = 0.5f;
    Energy().energy.mind = 0.75f;
    Energy().needs.food = 0.25f;
    Energy().needs.water = 0.125f;
    Energy().needs.shelter = 0.625f;
    const struct
    {
        Meter* meter;
        float value;
    } cases[] = {
        {RootNamed<Meter>("PhysicalMeter"), 0.5f},      {RootNamed<Meter>("MentalMeter"), 0.75f},
        {RootNamed<Meter>("FoodNeedMeter"), 0.25f},     {RootNamed<Meter>("WaterNeedMeter"), 0.125f},
        {RootNamed<Meter>("ShelterNeedMeter"), 0.625f},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(c.meter->IsLive());
        c.meter->ShowWidget();
        Step(*c.meter);
        EXPECT_FLOAT_EQ(c.meter->GetFill(), c.value);
    }

    // Without a viewed villager every meter reads 0.
    objects_->SetViewVondri({});
    for (const auto& c : cases)
    {
        Step(*c.meter);
        EXPECT_EQ(c.meter->GetFill(), 0.0f);
    }
}

TEST_F(HudMeterTest, AClippedFoodMeterShowsTheLowerPartOfItsImage)
{
    Energy().needs.food = 0.25f;
    Meter* food = RootNamed<Meter>("FoodNeedMeter", {{kParamHitBoxPos, "(0, 0.5)"},
                                                     {kParamHitBoxSize, "(0.1, 0.2)"},
                                                     {kParamVerticalSlider, "Clip Vertical"}});
    food->ShowWidget();
    Step(*food);
    // The box runs from 0.5 to 0.7. A quarter of its height of 0.2 is 0.05, so the top edge drops
    // to 0.65 while the bottom stays. The texture is cut the same way and starts at 0.75 instead
    // of being squeezed.
    ExpectShape(*food->GetQuad().Get(), {0.0f, 0.65f, 0.1f, 0.7f, 0.0f, 0.75f, 1.0f, 1.0f, 0xFFFFFFFFu});
}

// The fill is (temperature + 20) / 30, held between 0 and 1. Inside at 5 degrees that is 25 / 30 =
// 0.8333; outside, -5 gives 15 / 30 = 0.5 and 25 is cut to 1.
TEST_F(HudMeterTest, TheTemperatureMeterReadsTheNearestWeatherOutward)
{
    Meter* meter = RootNamed<Meter>("TemperatureMeter");
    meter->ShowWidget();
    Part<VQ::OBJ::StandInIndoorWeather>(igloo_, VQ::OBJ::kDataIndoorWeather).temperature = 5.0f;
    Step(*meter);
    EXPECT_NEAR(meter->GetFill(), 0.8333333f, kEps) << "inside the igloo";

    // This villager stands directly in the village, with no igloo around it, so the outdoor
    // weather is the nearest one.
    const VQ::OBJ::ObjectHandle outside = MakeVillager("Outside", 1, village_);
    objects_->SetViewVondri(outside);
    const struct
    {
        float air, fill;
    } cases[] = {{-20.0f, 0.0f}, {-5.0f, 0.5f}, {10.0f, 1.0f}, {25.0f, 1.0f}};
    for (const auto& c : cases)
    {
        Part<VQ::OBJ::StandInOutdoorWeather>(village_, VQ::OBJ::kDataOutdoorWeather).airTemperature = c.air;
        Step(*meter);
        EXPECT_NEAR(meter->GetFill(), c.fill, kEps) << c.air;
    }

    objects_->SetViewVondri({});
    Step(*meter);
    EXPECT_EQ(meter->GetFill(), 0.0f) << "without a viewed villager";
}

// Hearts are numbered from 0 and one is full when its number is below the count of partners. With
// 2 partners, hearts 0 and 1 are full and heart 2 is empty.
TEST_F(HudMeterTest, HeartsFillUpToTheNumberOfKissPartners)
{
    Part<VQ::OBJ::StandInController>(alpha_, VQ::OBJ::kDataController).kissPartners = 2;
    std::vector<Meter*> hearts;
    for (const char* number : {"0", "1", "2"})
        hearts.push_back(Root<HeartIcon>({{kParamContext, number}}));
    // Numbered hearts are made without a complaint. The message looked for at the end can
    // therefore only come from the heart without a context, which falls back to number 10.
    EXPECT_TRUE(TakeConsole().empty());
    std::vector<float> fills;
    for (Meter* heart : hearts)
    {
        heart->ShowWidget();
        Step(*heart);
        fills.push_back(heart->GetFill());
    }
    EXPECT_EQ(fills, (std::vector<float>{1.0f, 1.0f, 0.0f}));

    HeartIcon* unnumbered = Root<HeartIcon>();
    EXPECT_EQ(unnumbered->GetHeartNumber(), 10u);
    const std::vector<std::string> log = TakeConsole();
    EXPECT_NE(std::find(log.begin(), log.end(), "Heart Icon Object did not have a heart number specified!"),
              log.end());
}

} // namespace
