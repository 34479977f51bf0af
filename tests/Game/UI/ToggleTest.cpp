// Check boxes, radio collections and key triggers: the tick a click flips and the image it shows,
// the graphics settings the settings boxes mirror, the one selected choice of a collection, and
// the command a key's release runs.
#include "Game/UI/Button.h"
#include "Game/UI/Checkbox.h"
#include "Game/UI/KeyTrigger.h"
#include "Game/UI/RadioCollection.h"

#include "Platform/Input/ScanCodes.h"
#include "WidgetSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace VQ::UI;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using uitest::WidgetTest;

// Both serve as x and y. kOn is the middle of the box that kMiddle lays out from 0.25 to 0.75, and
// kOff is outside it.
constexpr float kOn = 0.5f, kOff = 0.9f;
const std::initializer_list<std::pair<int, const char*>> kMiddle = {
    {kParamHitBoxPos, "(0.25, 0.25)"}, {kParamHitBoxSize, "(0.5, 0.5)"}, {kParamExecCommand, "Record tick"}};

class ToggleTest : public WidgetTest
{
protected:
    std::vector<Move> Click() { return {{kOn, kOn, false}, {kOn, kOn, true}, {kOn, kOn, false}}; }
    // Plays the moves one at a time and keeps the first state Drive reports for each, so the
    // result has one entry per move, in order.
    std::vector<int> DriveAll(ObjectBase& widget, const std::vector<Move>& moves)
    {
        std::vector<int> states;
        for (const Move& m : moves)
            states.push_back(Drive(widget, {m}).front());
        return states;
    }
};

TEST_F(ToggleTest, EachClickFlipsTheTickAndShowsItsImage)
{
    auto* box = Root<Checkbox>(kMiddle);
    // State and tick together pick the image, a tick adding three: Normal is image 1 or 4, and
    // MouseOver ticked is 5. The box switches only the images 0 to 6; 7 and 8 stay visible, which
    // is why they end each list below.
    AddImages(*box, 9);
    box->ShowWidget();
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(1, 7, 8));

    // The release ends in Normal although the pointer is still on the box; MouseOver comes with
    // the next step.
    EXPECT_THAT(DriveAll(*box, Click()), ElementsAre(kStateMouseOver, kStateDepressed, kStateNormal));
    EXPECT_TRUE(box->IsTicked());
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(4, 7, 8));
    EXPECT_THAT(RunQueued(), ElementsAre("Record tick"));
    Drive(*box, {{kOn, kOn, false}});
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(5, 7, 8)) << "ticked MouseOver";

    DriveAll(*box, {{kOn, kOn, true}, {kOn, kOn, false}});
    EXPECT_FALSE(box->IsTicked());
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(1, 7, 8));

    // A press that leaves the box is no click.
    DriveAll(*box, {{kOn, kOn, false}, {kOn, kOn, true}, {kOff, kOff, true}, {kOff, kOff, false}});
    EXPECT_FALSE(box->IsTicked());
    // The one line here is from the second click, whose command was still queued; the broken-off
    // press added none.
    EXPECT_THAT(RunQueued(), ElementsAre("Record tick"));

    // Disabled shows image 0 whatever the tick; Active (only from "UI_SetState") image 4 or 7.
    const struct
    {
        int state;
        bool ticked;
        int image;
    } cases[] = {{kStateDisabled, true, 0}, {kStateActive, false, 4}, {kStateActive, true, 7}};
    for (const auto& c : cases)
    {
        box->SetTicked(c.ticked);
        box->SetState(kStateNormal);
        box->SetState(c.state);
        EXPECT_TRUE(box->GetChildren()[static_cast<std::size_t>(c.image)]->IsVisible()) << c.state;
        // The front of the list is the lowest visible image, so this also shows that the lower
        // ones are hidden. For image 7, visible in any case, it proves that 0 to 6 are off.
        EXPECT_EQ(VisibleChildren(*box).front(), std::min(c.image, 7)) << c.state;
    }
    EXPECT_THAT(RunQueued(), IsEmpty()) << "Active does not activate a check box";

    // The copy of a settings box is a plain box that keeps the tick.
    auto* fog = Root<FogCheckbox>();
    // The box is not stepped after this, so the tick is not replaced by the fog setting it would
    // otherwise mirror.
    fog->SetTicked(true);
    std::unique_ptr<ObjectBase> copy(fog->Clone());
    auto* plain = dynamic_cast<Checkbox*>(copy.get());
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<FogCheckbox*>(copy.get()), nullptr);
    EXPECT_TRUE(plain->IsTicked());
}

TEST_F(ToggleTest, SettingsBoxesSendTheirCommandAndThenShowTheSetting)
{
    using Maker = ObjectBase* (*)();
    using Setting = zr::ConfigurationMgr::BoolSetting& (zr::ConfigurationMgr::*)();
    const struct
    {
        Maker make;
        Setting setting;
        const char* on;
    } kinds[] = {
        {&CreateWidget<FogCheckbox>, &zr::ConfigurationMgr::Fog, "Fog: 1"},
        {&CreateWidget<ShadowCheckbox>, &zr::ConfigurationMgr::Shadows, "Shadows: 1"},
        {&CreateWidget<ShaderCheckbox>, &zr::ConfigurationMgr::Specular, "Specular: 1"},
        {&CreateWidget<ReflectionsCheckbox>, &zr::ConfigurationMgr::Reflections, "Reflections: 1"},
    };
    zr::ConfigurationMgr& config = *config_;
    for (const auto& kind : kinds)
    {
        SCOPED_TRACE(kind.on);
        (config.*kind.setting)().value = false;
        std::unique_ptr<ObjectBase> widget(kind.make());
        // The command of kMiddle is left out, so that what a click queues is the box's own.
        for (const auto& [key, text] : kMiddle)
            if (key != kParamExecCommand)
                widget->SetParamText(key, text);
        widget->Bake(uitest::kUnitScale);
        // static_cast does not check the type, so each kind in the table has to be a Checkbox.
        auto& box = static_cast<Checkbox&>(*widget);
        AddImages(box, 7);
        box.ShowWidget();
        DriveAll(box, Click());
        EXPECT_EQ(commands_->GetPendingCount(), 1u);
        // The renderer's own command sets the setting, and from the next step the box shows it.
        RunQueued();
        EXPECT_TRUE((config.*kind.setting)().value);
        // The pointer goes off the box, so that the state is Normal and the ticked image is 4
        // instead of 5.
        Drive(box, {{kOff, kOff, false}});
        EXPECT_TRUE(box.IsTicked());
        EXPECT_THAT(VisibleChildren(box), ElementsAre(4));

        // Changed elsewhere (a console line), the box follows in the next step.
        (config.*kind.setting)().value = false;
        Drive(box, {{kOff, kOff, false}});
        EXPECT_FALSE(box.IsTicked());
        EXPECT_THAT(VisibleChildren(box), ElementsAre(1));
        // Following a setting queues nothing; if it did, a change made elsewhere would be sent
        // back as a new command.
        EXPECT_THAT(RunQueued(), IsEmpty());
    }
}

class OldShaderTest : public ToggleTest
{
protected:
    // The adapter reports pixel shaders 1.4, below the 2.0 that the shader box asks for.
    plat::NullGraphicsScript Adapter() const override
    {
        plat::NullGraphicsScript script;
        script.caps.pixelShaderVersion = plat::PixelShaderVersion(1, 4);
        return script;
    }
};

TEST_F(OldShaderTest, TheShaderBoxIsDisabledForGoodBelowShaderModelTwo)
{
    // The level for 1.4 is 4. It is asserted first, since the rest means nothing on a capable
    // adapter.
    ASSERT_EQ(zr::DisplayMgr::Instance()->GetPixelShaderLevel(), 4);
    auto* box = Root<ShaderCheckbox>(kMiddle);
    AddImages(*box, 7);
    box->ShowWidget();
    Step(*box);
    EXPECT_EQ(box->GetState(), kStateDisabled);
    DriveAll(*box, Click());
    EXPECT_EQ(box->GetState(), kStateDisabled);
    EXPECT_FALSE(box->IsTicked());
    EXPECT_THAT(VisibleChildren(*box), ElementsAre(0));
    EXPECT_EQ(commands_->GetPendingCount(), 0u);
}

class RadioTest : public ToggleTest
{
protected:
    // Three buttons side by side across the middle row, each sending its number.
    RadioCollection* Choices(const char* name)
    {
        auto* radio = Root<RadioCollection>({{kParamName, name}});
        for (const char* i : {"0", "1", "2"})
        {
            // The digit becomes the tenths of x: 0.05, 0.15 and 0.25. Each button is 0.05 wide, so
            // there are gaps of 0.05 between them. Both strings must stay alive until Make
            // returns, as it gets pointers into them.
            const std::string pos = std::string("(0.") + i + "5, 0.5)";
            const std::string line = std::string("Record ") + i;
            auto* choice = Make<Button>({{kParamHitBoxPos, pos.c_str()},
                                         {kParamHitBoxSize, "(0.05, 0.05)"},
                                         {kParamExecCommand, line.c_str()}});
            AddImages(*choice, 5);
            radio->AddChild(choice);
        }
        return radio;
    }
    static std::vector<int> States(const RadioCollection& radio)
    {
        std::vector<int> states;
        for (const ObjectBase* child : radio.GetChildren())
            states.push_back(child->GetState());
        return states;
    }
};

TEST_F(RadioTest, TheSelectedChoiceIsHeldDisabledAndAClickMovesTheSelection)
{
    RadioCollection* radio = Choices("Colours");
    radio->ShowWidget();
    EXPECT_THAT(States(*radio), ElementsAre(kStateDisabled, kStateNormal, kStateNormal));
    EXPECT_THAT(VisibleChildren(*radio->GetChildren()[0]), ElementsAre(kStateDisabled));

    const float x = 0.275f, y = 0.525f; // on choice 2
    Drive(*radio, {{x, y, false}, {x, y, true}, {x, y, false}});
    EXPECT_THAT(RunQueued(), ElementsAre("Record 2"));
    // The selection moves in two steps. The release only makes the clicked button Active while the
    // old choice is still held; the next step disables the Active one and sets the old one back to
    // Normal.
    EXPECT_THAT(States(*radio), ElementsAre(kStateDisabled, kStateNormal, kStateActive));
    Drive(*radio, {{x, y, false}});
    EXPECT_THAT(States(*radio), ElementsAre(kStateNormal, kStateNormal, kStateDisabled));
    EXPECT_EQ(radio->GetSelected(), 2);

    // The disabled choice cannot be clicked.
    Drive(*radio, {{x, y, true}, {x, y, false}, {x, y, false}});
    EXPECT_THAT(RunQueued(), IsEmpty());
    EXPECT_EQ(radio->GetSelected(), 2);
}

TEST_F(RadioTest, NamedCollectionsStartFromTheGameAndTheScreen)
{
    uitest::FakeChoices choices;
    choices.male = false;
    RadioCollection* gender = Choices("Gender");
    gender->ShowWidget();
    EXPECT_EQ(gender->GetSelected(), 1);
    EXPECT_THAT(States(*gender), ElementsAre(kStateNormal, kStateDisabled, kStateNormal));
    choices.male = true;
    // Neither collection is shown here, so the selection is already set when Choices returns, and
    // the game's choice has to be in place before.
    EXPECT_EQ(Choices("Gender")->GetSelected(), 0);
    EXPECT_EQ(Choices("gender")->GetSelected(), 0) << "names compare with case";

    const std::vector<std::pair<int, int>>& list = zr::DisplayMgr::Instance()->GetResolutions();
    const auto current = std::find(list.begin(), list.end(), std::pair<int, int>(800, 600));
    ASSERT_NE(current, list.end()) << "the test's screen is 800 x 600";
    EXPECT_EQ(Choices("ScreenResRadioCollection")->GetSelected(), current - list.begin());
}

TEST_F(ToggleTest, AKeyTriggerFiresOnceWhenItsKeyIsReleased)
{
    auto* trigger = Root<KeyTrigger>(
        {{kParamContext, "1"}, {kParamExecCommand, "Record escape"}, {kParamHitBoxSize, "(1, 1)"}});
    // 300 does not fit in a byte. This trigger is stepped beside the other and has to stay silent
    // through the press and the release.
    auto* wide = Root<KeyTrigger>({{kParamContext, "300"}, {kParamExecCommand, "Record wide"}});
    trigger->AddChild(Make<Image>());
    EXPECT_EQ(trigger->GetKeyCode(), plat::scan::Escape);
    // The layout asks for (1, 1) but a trigger takes no room, so the hit test below finds nothing
    // even at its corner.
    EXPECT_EQ(trigger->GetSize()[0], 0.0f);
    trigger->ShowWidget();
    wide->ShowWidget();
    EXPECT_THAT(VisibleChildren(*trigger), IsEmpty());
    const float point[2] = {0.0f, 0.0f};
    EXPECT_EQ(trigger->HitTestTree(point), nullptr);

    plat::InjectKey(plat::scan::Escape, true);
    Step(*trigger, 3);
    Step(*wide);
    EXPECT_TRUE(trigger->IsHeld());
    EXPECT_THAT(RunQueued(), IsEmpty()) << "not while held";
    plat::InjectKey(plat::scan::Escape, false);
    // Three steps after the release still give one line: the trigger fires on the change from held
    // to up, not for as long as the key is up.
    Step(*trigger, 3);
    Step(*wide);
    EXPECT_THAT(RunQueued(), ElementsAre("Record escape"));

    std::unique_ptr<ObjectBase> copy(trigger->Clone());
    auto* twin = dynamic_cast<KeyTrigger*>(copy.get());
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->GetKeyCode(), plat::scan::Escape);
    EXPECT_FALSE(twin->IsHeld());
}

TEST_F(ToggleTest, EscapeLeavesForTheMenuItsTriggerNamesOnRelease)
{
    Layout("Main.mnu", "<Header\n    MenuScale = (800, 600)\n>\n"
                       "<KeyTrigger\n    Context = 1\n"
                       "    ExecCommand = UI_SetMenu Options\n>\n");
    Layout("Options.mnu", "<Header\n    MenuScale = (800, 600)\n>\n");
    // ExecuteLine runs at once, past the queue, so the menu is current without a step.
    commands_->ExecuteLine(QF::String("UI_SetMenu Main"));
    ASSERT_EQ(menus_->GetCurrentMenu(), menus_->FindMenu("Main"));
    // The commands run before the menus, so a line that a trigger queues in the menus' update
    // waits for the next step. The input comes first, so that an injected key is seen in the same
    // step.
    const auto step = [&]
    {
        input_->Update();
        input_->Snapshot();
        commands_->Update(uitest::kStep);
        menus_->Update(uitest::kStep);
    };
    plat::InjectKey(plat::scan::Escape, true);
    for (int i = 0; i < 3; ++i)
        step();
    EXPECT_EQ(menus_->GetCurrentMenu(), menus_->FindMenu("Main")) << "not while held";
    plat::InjectKey(plat::scan::Escape, false);
    // The first step sees the release and queues UI_SetMenu; the second runs it.
    step();
    step();
    EXPECT_EQ(menus_->GetCurrentMenu(), menus_->FindMenu("Options"));
}

} // namespace
