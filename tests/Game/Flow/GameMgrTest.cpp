// The game manager inside the whole program, started in process on the headless back ends: the
// camera and screenshot keys, pausing, the game states and their changes, the follow camera on a
// generated village, the frame-rate overlay and the lost device.
#include "Game/Flow/GameMgr.h"
#include "Application/Window/ApplicationMgr.h"
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Application/Frame/ApplicationFrame.h"
#include "Application/Window/InputMgr.h"
#include "Display/DisplayMgr.h"
#include "Display/RenderMgr.h"
#include "Display/TextMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Foundation/Log.h"
#include "Game/Flow/GameCamera.h"
#include "Game/Flow/GameState.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ModelComponents.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/UI/MenuMgr.h"
#include "Game/World/MovementGrid.h"
#include "InProcessGame.h"
#include "Particles/ParticleMgr.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Input/Keyboard.h"
#include "Platform/Input/ScanCodes.h"
#include "Platform/System/Clock.h"
#include "Platform/Window/Window.h"
#include "Support/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using VQ::GameMgr;
using VQ::OBJ::ObjectMgr;
namespace scan = plat::scan;

// One logic step of a thirtieth of a second, so 30 steps make a second of game time in the tests
// below.
constexpr float kStep = 1.0f / 30.0f;

// The lines that Sink collects and WasLogged searches. A function-local static exists from its
// first use and outlives a single test, so the fixture empties it at each start.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

// Has the shape of a plain function pointer, as the log wants, which is why the lines go to a
// shared list and not into the fixture. The text is copied, so it does not depend on the entry
// living on.
void Sink(const QF::LogEntry& entry)
{
    Logged().emplace_back(entry.GetCStr());
}

// Starts the program for a test, keeps its managers at hand and drives it by hand: keys are
// injected, Step runs the logic, Run executes a console line at once, and frames are drawn only
// when a test calls Render.
class GameFlowTest : public test::InProcessGameTest
{
protected:
    void SetUp() override
    {
        InProcessGameTest::SetUp();
        // A fatal failure in the base's SetUp only returns from that function. Without this check
        // the code would go on with managers that may not exist.
        ASSERT_FALSE(HasFatalFailure());
        game_ = GameMgr::Instance();
        input_ = zr::InputMgr::Instance();
        commands_ = zr::CommandMgr::Instance();
        ASSERT_NE(game_, nullptr);
        ASSERT_NE(input_, nullptr);
        ASSERT_NE(commands_, nullptr);
        // The keyboard reads only for the window in front.
        plat::SetFocus(app_->GetMainWindow().GetHandle());
        // Lets the window handle the change of focus before the first step reads the keyboard.
        QF::Win32_Window::PumpMessages();
        // Emptied before the sink goes in, so a test finds no lines of the test before it.
        Logged().clear();
        QF::SetLogWindowSink(&Sink);
    }
    void TearDown() override
    {
        // The sink goes first, so lines logged during the shutdown are not collected. The clock
        // must be dropped before the shutdown as well: a test's ManualClock is a local of its body
        // and is already gone by now.
        QF::SetLogWindowSink(nullptr);
        plat::SetClock(nullptr);
        InProcessGameTest::TearDown();
    }

    // A key goes down or up before the next step, as the keyboard delivers it.
    static void Key(std::uint8_t code, bool down) { plat::InjectKey(code, down); }
    // Logic steps as the main loop runs them: the input is read, then the game steps.
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            input_->Update();
            game_->Update(kStep);
        }
    }
    // Runs held + 1 steps: the key stays down for `held` of them, and one more step shows the game
    // the released key. Without that last step two presses in a row would look like one long one.
    void Press(std::uint8_t code, int held = 1)
    {
        Key(code, true);
        Step(held);
        Key(code, false);
        Step();
    }
    void Run(const char* line) { commands_->ExecuteLine(QF::String(line)); }
    // The game's lines come to the test's sink; the console's go to the log file.
    static bool WasLogged(const std::string& text)
    {
        // A line from the sink must match whole, while in the log file the text may stand
        // anywhere. Clearing Logged() does not empty the file.
        for (const std::string& line : Logged())
            if (line == text)
                return true;
        return Get("VQ.html").find(text) != std::string::npos;
    }
    static float TimeScale() { return ObjectMgr::Instance()->GetVillageTimeScale(); }
    plat::NullDevice& Device() const
    {
        // The cast holds because the program runs on the headless device here; the result is
        // dereferenced without a check.
        return *dynamic_cast<plat::NullDevice*>(zr::DisplayMgr::Instance()->GetDevice());
    }
    // Takes the viewed villager out of its area into the area of the given type.
    static VQ::OBJ::ObjectHandle MoveViewedInto(int type)
    {
        // Gives back the area entered, or an empty handle if the villager, its container or one of
        // the two grids is missing. Everything is checked before the first change, so a failed
        // call moves nothing.
        ObjectMgr& objects = *ObjectMgr::Instance();
        const VQ::OBJ::ObjectHandle viewed = objects.GetViewVondri();
        const VQ::OBJ::ObjectHandle village = objects.GetVillage();
        auto* villageGrid =
            VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(village.Get(), VQ::OBJ::kDataMovementGrid);
        if (viewed.Get() == nullptr || villageGrid == nullptr || viewed->container == nullptr)
            return {};
        auto* from = VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(viewed->container, VQ::OBJ::kDataMovementGrid);
        // The village is the outer area itself; an area of another type, such as an igloo, is
        // looked up among the objects on the village's grid.
        const VQ::OBJ::ObjectHandle area =
            type == VQ::OBJ::kTypeVillage ? village : villageGrid->FindObjectOfType(type);
        auto* to = VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(area.Get(), VQ::OBJ::kDataMovementGrid);
        if (from == nullptr || to == nullptr)
            return {};
        // Taken off the old grid before it is put on the new one, so the villager is not listed on
        // two grids at once.
        from->RemoveObject(viewed);
        to->PlaceObject(viewed, {10.0f, 12.0f, 0.0f}, {});
        return area;
    }
    // Null when the current state is of another type, so the tests also use it to ask which state
    // the game is in.
    template <typename T> T* StateAs() const { return dynamic_cast<T*>(&game_->GetGameState()); }

    GameMgr* game_ = nullptr;
    zr::InputMgr* input_ = nullptr;
    zr::CommandMgr* commands_ = nullptr;
};

// ---- keys ----

TEST_F(GameFlowTest, CameraKeyCyclesThreeModesOnlyWithTheLockOff)
{
    // The key steps through 0, 1, 2 and back to 0. While the lock is on, the key does nothing and
    // a step puts the mode back to 0.
    EXPECT_TRUE(game_->IsDebugLocked());
    Press(scan::C);
    EXPECT_EQ(game_->GetCameraMode(), 0) << "the lock keeps the game camera";

    game_->SetDebugLock(false);
    Press(scan::C, 20);
    EXPECT_EQ(game_->GetCameraMode(), 1) << "a held key is one press";
    // A position of the test's own, set just before mode 2, shows that the frozen camera is copied
    // at the moment of the switch.
    game_->GetMainCamera().SetPosition({3.0f, 4.0f, 5.0f});
    Press(scan::C);
    ASSERT_EQ(game_->GetCameraMode(), 2);
    EXPECT_EQ(game_->GetFrozenCamera().eye, (plat::Vec3{3.0f, 4.0f, 5.0f}))
        << "mode 2 freezes the main camera";
    // Addresses are compared, not values: just after the freeze both cameras hold the same values,
    // and only the address tells which one draws and culls.
    EXPECT_EQ(&game_->GetActiveCamera(), &game_->GetFrozenCamera());
    EXPECT_EQ(game_->GetCullingView().frustum, &game_->GetFrozenCamera().frustum);
    Press(scan::C);
    EXPECT_EQ(game_->GetCameraMode(), 0);
    EXPECT_EQ(&game_->GetActiveCamera(), &game_->GetMainCamera());

    // Locking again forces mode 0 on the next step.
    Press(scan::C);
    ASSERT_EQ(game_->GetCameraMode(), 1);
    // Setting the lock alone does not change the mode; the step that follows does.
    game_->SetDebugLock(true);
    Step();
    EXPECT_EQ(game_->GetCameraMode(), 0);
}

TEST_F(GameFlowTest, ScreenshotKeyNamesPicturesFromZeroAndNeverOverwrites)
{
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    // Fifteen steps with the key down still ask for one picture. No frame is drawn in this test,
    // so the request stays pending.
    Press(scan::F2, 15);
    EXPECT_EQ(render->GetScreenShotName(), "VQScreen0.jpg");
    EXPECT_TRUE(render->IsScreenShotPending());
    Press(scan::F2);
    EXPECT_EQ(render->GetScreenShotName(), "VQScreen1.jpg");
    // The counter holds the next number to try, not the last one used.
    EXPECT_EQ(game_->GetScreenShotCounter(), 2);

    // A picture of an earlier run is skipped, not written over.
    Put("VQScreen2.jpg", "an earlier run's");
    // With the counter at 2 and pictures 2 and 3 already in the folder, the next free name is 4.
    Put("VQScreen3.jpg", "an earlier run's");
    Press(scan::F2);
    EXPECT_EQ(render->GetScreenShotName(), "VQScreen4.jpg");
    EXPECT_EQ(Get("VQScreen2.jpg"), "an earlier run's");
}

// ---- pausing ----

TEST_F(GameFlowTest, PausesNestAndTheCountNeverGoesBelowZero)
{
    Run("Game_SetState NewGame");
    ASSERT_EQ(TimeScale(), GameMgr::kRunningTimeScale);
    struct Case
    {
        const char* line;
        int count;
        float scale;
        const char* logged;
    } cases[] = {
        {"Game_Pause", 1, 0.0f, "Pausing game. m_pauseCount = 0"},
        {"Game_Pause", 2, 0.0f, "Pausing game. m_pauseCount = 1"},
        {"Game_Unpause", 1, 0.0f, "Unpausing game. m_pauseCount = 2"},
        {"Game_Unpause", 0, 192.0f, "Unpausing game. m_pauseCount = 1"},
        {"Game_Unpause", 0, 192.0f, "Unpausing game. m_pauseCount = 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        Logged().clear();
        Run(c.line);
        EXPECT_EQ(game_->GetPauseCount(), c.count);
        EXPECT_EQ(TimeScale(), c.scale);
        EXPECT_TRUE(WasLogged(c.logged));
    }
    // The menus are not there to answer: no unknown command is logged for them.
    Step(3);
    EXPECT_FALSE(WasLogged("Unknown command"));
}

// ---- states ----

TEST_F(GameFlowTest, IntroLeavesOnAnyKeyButTheConsoleKeyAlone)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> keys;
        bool toMenu;
    } cases[] = {
        {"no key", {}, false},
        {"the console key alone", {scan::Grave}, false},
        {"the console key with a lower one", {scan::Grave, scan::Tab}, true},
        {"the console key with a higher one", {scan::Grave, scan::Space}, false},
        {"any other key", {scan::Return}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Run("Game_SetState Intro");
        ASSERT_NE(StateAs<VQ::IntroState>(), nullptr);
        for (std::uint8_t key : c.keys)
            Key(key, true);
        Step(3);
        EXPECT_EQ(StateAs<VQ::MenuState>() != nullptr, c.toMenu);
        // The keys come up again before the next row. One still held would end the next intro by
        // itself.
        for (std::uint8_t key : c.keys)
            Key(key, false);
        Step();
        // The console the grave key opened takes every key that follows: shut for the next case.
        if (input_->IsTextMode())
        {
            Key(scan::Escape, true);
            Key(scan::Escape, false);
            Step(2);
        }
    }
}

TEST_F(GameFlowTest, StateNamesAreReadWithoutRegardToCase)
{
    for (const char* line : {"Game_SetState menu", "Game_SetState MENU", "Game_SetState Menu"})
    {
        // Back to the intro before each spelling, so a menu left over from the last one cannot
        // pass for a success.
        Run("Game_SetState Intro");
        Run(line);
        EXPECT_NE(StateAs<VQ::MenuState>(), nullptr) << line;
    }
    Logged().clear();
    // An unknown name is logged and the current state stays; no name at all brings the usage line
    // with the known ones.
    Run("Game_SetState InGame");
    EXPECT_TRUE(WasLogged("InGame is not a known state!"));
    EXPECT_NE(StateAs<VQ::MenuState>(), nullptr);
    Run("Game_SetState");
    EXPECT_TRUE(WasLogged("stateName - Intro, Menu, LoadGame, NewGame"));
}

TEST_F(GameFlowTest, TheLockIsOnFromTheStartAndItsTwoLinesTurnIt)
{
    EXPECT_TRUE(game_->IsDebugLocked());
    // The two lines set the lock rather than flip it, so giving either one twice leaves the same
    // result as giving it once.
    Run("Tsk_Oprafe");
    EXPECT_FALSE(game_->IsDebugLocked());
    Run("Tsk_Oprafe extra words");
    EXPECT_FALSE(game_->IsDebugLocked()) << "arguments are ignored";
    Run("Dbg_Lock");
    EXPECT_TRUE(game_->IsDebugLocked());
    Run("Dbg_Lock");
    EXPECT_TRUE(game_->IsDebugLocked());
}

TEST_F(GameFlowTest, FinishingTheTutorialEntersItsLastStepAgain)
{
    // Cleared first, so the flag found set below can only come from the command.
    game_->SetTutorialEnterPending(false);
    Run("Game_FinishTutorial");
    EXPECT_TRUE(game_->IsTutorialFinished());
    EXPECT_EQ(game_->GetTutorialStep(), GameMgr::kTutorialFinished);
    EXPECT_TRUE(game_->GetTutorialEnterPending());
}

TEST_F(GameFlowTest, TheNextGamesSettingsAnswerGoodAndBadArguments)
{
    // The four readers turn settings of different types into text, so one table can check them
    // all. std::to_string writes a float with six decimals, hence "0.750000" for 0.75.
    const auto village = [this] { return std::string(game_->GetNewVillageName().CStr()); };
    const auto villager = [this] { return std::string(game_->GetNewVillagerName().CStr()); };
    const auto attribute = [this] { return std::to_string(game_->GetNewVillagerAttribute()); };
    const auto male = [this] { return std::string(game_->IsNewVillagerMale() ? "male" : "female"); };
    struct Case
    {
        const char* line;
        const char* reply;
        std::function<std::string()> read;
        const char* value;
    } cases[] = {
        {"Game_SetNewVillageName \"Snow Hollow\"", "Setting Village Name to Snow Hollow", village,
         "Snow Hollow"},
        {"Game_SetNewVillageName a b", "Game_SetVillageName [Village Name]", village, "Snow Hollow"},
        {"Game_SetNewVillagerName Anna", "Setting Villager Name to Anna", villager, "Anna"},
        {"Game_SetNewVillagerName", "Game_SetNewVillagerName [Villager Name]", villager, "Anna"},
        {"Game_SetNewVillagerAttr 0.75", "Setting Villager Attributes to 0.75", attribute, "0.750000"},
        {"Game_SetNewVillagerAttr 1.5", "Setting Villager Attributes to 1.5", attribute, "1.500000"},
        {"Game_SetNewVillagerAttr snow", "Setting Villager Attributes to snow", attribute, "0.000000"},
        {"Game_SetNewVillagerAttr 1 2", "Game_SetNewVillagerAttr [float, 0-1]", attribute, "0.000000"},
        {"Game_SetNewVillagerAttr 0.25", "Setting Villager Attributes to 0.25", attribute, "0.250000"},
        {"Game_SetNewVillagerAttr nan", "Game_SetNewVillagerAttr [float, 0-1]", attribute, "0.250000"},
        {"Game_SetNewVillagerAttr -inf", "Game_SetNewVillagerAttr [float, 0-1]", attribute, "0.250000"},
        {"Game_SetNewVillagerAttr 1e39", "Game_SetNewVillagerAttr [float, 0-1]", attribute, "0.250000"},
        {"Game_SetNewVillagerIsMale female", "New Human Villager will be Female", male, "female"},
        {"Game_SetNewVillagerIsMale Male", "New Human Villager will be Male", male, "male"},
        {"Game_SetNewVillagerIsMale yes", "New Human Villager will be Female", male, "female"},
        {"Game_SetNewVillagerIsMale TRUE", "New Human Villager will be Male", male, "male"},
        {"Game_SetNewVillagerIsMale", "Game_SetNewVillagerIsMale [true/false | male/female]", male, "male"},
    };
    // The rows build on one another: a refused line answers with its usage and must leave the
    // value of the row before. A word such as "snow" reads as 0, while nan, -inf and 1e39, which
    // is beyond the largest float of about 3.4e38, are refused.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        Run(c.line);
        EXPECT_TRUE(WasLogged(c.reply));
        EXPECT_EQ(c.read(), c.value);
    }

    // The settings make the village, and the game stays where it was.
    Run("Game_SetNewVillageName Glimmersby");
    Run("Game_SetState Menu");
    Run("Game_CreateNewVillage");
    EXPECT_NE(StateAs<VQ::MenuState>(), nullptr);
    ASSERT_NE(ObjectMgr::Instance()->GetVillage().Get(), nullptr);
    // Anna was set by a row of the table, and no later row changed the name. The village is made
    // without a state change, so the menu is still current.
    EXPECT_NE(ObjectMgr::Instance()->FindVondriByName(QF::String("Anna")).Get(), nullptr);
}

TEST_F(GameFlowTest, FrameRateToggleFlipsTheOverlayAndItsSetting)
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    ASSERT_NE(config, nullptr);
    // The starting value is read, not assumed, since it comes from the settings. Two flips end
    // where they began, with the overlay and the stored setting agreeing after each.
    const bool first = game_->IsShowingFrameRate();
    Run("Dbg_ToggleFPS ignored");
    EXPECT_EQ(game_->IsShowingFrameRate(), !first);
    EXPECT_EQ(config->FPS().value, !first);
    Run("Dbg_ToggleFPS");
    EXPECT_EQ(game_->IsShowingFrameRate(), first);
    EXPECT_EQ(config->FPS().value, first);
}

TEST_F(GameFlowTest, ARefusedLoadLeavesTheMenuEnteredAgainWithNewSnow)
{
    Run("Game_SetState Menu");
    // Kept to compare addresses later; it is not followed again once the menu has been entered
    // anew.
    const zr::ParticleSystem* before = StateAs<VQ::MenuState>()->GetSnow().Get();
    ASSERT_NE(before, nullptr);
    Logged().clear();
    // Slot 0 is empty, so the state asked for cannot be entered and the menu it would have
    // replaced is entered a second time.
    Run("Game_SetState LoadGame");
    VQ::MenuState* menu = StateAs<VQ::MenuState>();
    ASSERT_NE(menu, nullptr) << "the menu stays current";
    ASSERT_NE(menu->GetSnow().Get(), nullptr);
    EXPECT_NE(menu->GetSnow().Get(), before) << "entered again: new snow";
    EXPECT_TRUE(WasLogged("Save slot 0 holds no saved game."));
    EXPECT_EQ(ObjectMgr::Instance()->GetVillage().Get(), nullptr);
}

TEST_F(GameFlowTest, NewGameStartsTheTutorialAndLeavingItDestroysTheVillage)
{
    // Both values are set to the opposite of what a new game needs, so the checks below see the
    // change and not a leftover.
    game_->SetTutorialStep(GameMgr::kTutorialFinished);
    game_->SetTutorialEnterPending(false);
    Run("Game_SetState NewGame");
    ASSERT_NE(StateAs<VQ::NewGameState>(), nullptr);
    EXPECT_EQ(game_->GetTutorialStep(), 0u);
    EXPECT_TRUE(game_->GetTutorialEnterPending());
    ASSERT_NE(ObjectMgr::Instance()->GetVillage().Get(), nullptr);
    ASSERT_NE(ObjectMgr::Instance()->GetViewVondri().Get(), nullptr);
    // The new village's objects draw themselves: they have models, not stand-ins that draw nothing.
    {
        using namespace VQ::OBJ;
        const Object* villager = ObjectMgr::Instance()->GetViewVondri().Get();
        ASSERT_NE(villager->container, nullptr) << "a new villager starts in its igloo";
        EXPECT_NE(FindComponent<AnimatedModel>(villager, kDataBodyModel), nullptr);
        EXPECT_NE(FindComponent<InteriorModel>(villager->container, kDataInteriorModel), nullptr);
        EXPECT_NE(FindComponent<ExteriorModel>(villager->container, kDataExteriorModel), nullptr);
    }

    Step();
    EXPECT_EQ(zr::RenderMgr::Instance()->clearColor, 0xFF000000u) << "the weather lights the igloo";
    unsigned w = 0, h = 0;
    GameMgr::GetScreenSize(&w, &h);
    // The scene leaves a fifth of the width free at the left. With a width of 1024 the fraction is
    // cut off: it starts at 204 and is 820 wide. The same float arithmetic is used here because
    // the viewports are compared exactly.
    const auto x = static_cast<std::uint32_t>(static_cast<float>(w) * 0.2f);
    EXPECT_EQ(game_->GetSceneViewport(), (plat::Viewport{x, 0, w - x, h, 0.0f, 1.0f}));
    EXPECT_EQ(game_->GetScreenViewport(), (plat::Viewport{0, 0, w, h, 0.0f, 1.0f}));

    // From a paused game into the menu: the pause is undone whatever its depth.
    Run("Game_Pause");
    // Two pauses deep, so taking back a single one on leaving would not be enough.
    Run("Game_Pause");
    Run("Game_SetState Menu");
    EXPECT_EQ(ObjectMgr::Instance()->GetVillage().Get(), nullptr);
    EXPECT_EQ(game_->GetPauseCount(), 0);
    EXPECT_EQ(TimeScale(), GameMgr::kRunningTimeScale);
    Step();
    // With no game running, the scene takes the whole width again.
    EXPECT_EQ(game_->GetSceneViewport(), (plat::Viewport{0, 0, w, h, 0.0f, 1.0f}));
}

// A state that asks for another while it is being left.
class LeavingState final : public VQ::GameState
{
public:
    bool Enter() override { return true; }
    std::unique_ptr<VQ::GameState> Update(float) override { return nullptr; }
    void Exit() override
    {
        ++exits;
        GameMgr::Instance()->ChangeGameState(std::make_unique<VQ::MenuState>());
    }
    // Static because the manager owns the state and the object is gone by the time the test reads
    // the count.
    static inline int exits = 0;
};

TEST_F(GameFlowTest, AChangeAskedForDuringExitIsQueuedNotLost)
{
    // The count outlasts a test, so it starts from zero here.
    LeavingState::exits = 0;
    game_->ChangeGameState(std::make_unique<LeavingState>());
    ASSERT_NE(StateAs<LeavingState>(), nullptr);
    // Leaving the first state queues the menu. The intro is entered as asked, and then the queued
    // change replaces it, so the menu is what remains.
    game_->ChangeGameState(std::make_unique<VQ::IntroState>());
    EXPECT_EQ(LeavingState::exits, 1) << "left once";
    // The intro came first, then the change asked for while leaving.
    EXPECT_NE(StateAs<VQ::MenuState>(), nullptr);
    // The snow is made on entering, so its presence shows that the queued state was really entered
    // and not just stored.
    EXPECT_NE(StateAs<VQ::MenuState>()->GetSnow().Get(), nullptr);
}

// ---- the menu snow ----

TEST_F(GameFlowTest, MenuSnowBurstsAtOnceAndStaysOffWithoutParticles)
{
    Run("Game_SetState Menu");
    VQ::MenuState* menu = StateAs<VQ::MenuState>();
    ASSERT_NE(menu, nullptr);
    const zr::ParticleSystem& snow = *menu->GetSnow();
    Step();
    // A burst draws the time until the next one, from 15 up to 30 seconds. An interval in that
    // range after a single step means the burst came at once.
    EXPECT_GE(menu->GetBurstInterval(), 15.0f) << "the first step bursts";
    EXPECT_LT(menu->GetBurstInterval(), 30.0f);
    // Asserted before indexing, since the check of the floor reads entry 16.
    ASSERT_GE(snow.parameters.size(), 17u);
    EXPECT_EQ(std::vector<float>(snow.parameters.begin(), snow.parameters.begin() + 4),
              (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
    // The camera sits at the origin looking along +z: the floor is 22.5 under the point 20 ahead.
    EXPECT_FLOAT_EQ(snow.parameters[16], -22.5f);
    Step(2);
    EXPECT_EQ(snow.stateBits & (zr::kStateHidden | zr::kStatePaused), 0u) << "its gate stays open";

    // About 1.8 flakes a second.
    Step(299);
    // With the three steps before, 302 steps make about 10 seconds, so 1.8 flakes a second gives
    // about 18. The bounds leave room for the rounding of single flakes.
    EXPECT_GE(snow.particleCount, 15);
    EXPECT_LE(snow.particleCount, 20);

    zr::ParticleMgr::Instance()->SetParticlesEnabled(false);
    // The menu is updated directly, without the rest of a step, so the two values can be compared
    // across its update alone. With particles off nothing may be added to the accumulator.
    const float accumulator = menu->GetEmissionAccumulator();
    const int flakes = snow.particleCount;
    menu->Update(kStep);
    EXPECT_EQ(menu->GetEmissionAccumulator(), accumulator);
    EXPECT_LE(snow.particleCount, flakes);
}

TEST_F(GameFlowTest, MenuFlakesAreMoreOpaqueTheLargerTheyAre)
{
    Run("Game_SetState Menu");
    VQ::MenuState* menu = StateAs<VQ::MenuState>();
    ASSERT_NE(menu, nullptr);
    // An amount of 3 makes two flakes, each costing 1 / 0.9 = 1.1111112, and the remainder of
    // about 0.78 stays in the accumulator for the next call.
    menu->Emit(3.0f, {0.0f, 22.5f, 20.0f});
    const zr::ParticleSystem& snow = *menu->GetSnow();
    ASSERT_EQ(snow.particleCount, 2) << "trunc(3 × 0.9)";
    for (const zr::Particle* p = snow.particles; p != nullptr; p = p->next)
    {
        // The cast is unchecked: it relies on the snow holding particles of this type alone.
        const auto& flake = static_cast<const zr::VariableBillboardImageParticle&>(*p);
        EXPECT_GE(flake.width, 4.5f);
        EXPECT_LT(flake.width, 9.0f);
        // Opacity runs from 0 at width 4.5 to nearly full at 9. A flake 6.75 wide gets about 0.5 ×
        // 255, cut to 127, so its colour is 0x7FFFFFFF.
        const auto alpha =
            static_cast<std::uint32_t>(std::min((flake.width - 4.5f) * 0.22222222f, 1.0f) * 255.0f);
        EXPECT_EQ(flake.colour, 0x00FFFFFFu | alpha << 24);
        EXPECT_EQ(flake.position.y, 22.5f);
        EXPECT_GE(flake.position.x, -50.0f);
        EXPECT_LT(flake.position.x, 0.0f);
        EXPECT_LT(flake.velocity.y, -2.0f);
    }
    EXPECT_NEAR(menu->GetEmissionAccumulator(), 3.0f - 2 * 1.1111112f, 1e-6f);
}

// ---- the follow camera on a village ----

TEST_F(GameFlowTest, PausedFollowCameraSitsExactlyOnTheVillager)
{
    Run("Game_SetState NewGame");
    // A new villager starts in its igloo, where the camera has a fixed offset, so it is moved
    // outdoors first.
    ASSERT_NE(MoveViewedInto(VQ::OBJ::kTypeVillage).Get(), nullptr);
    ASSERT_EQ(ObjectMgr::Instance()->GetActiveEnvironment().Get(), ObjectMgr::Instance()->GetVillage().Get());
    Step(3);
    Run("Game_Pause");
    const VQ::OBJ::ObjectHandle viewed = ObjectMgr::Instance()->GetViewVondri();
    ASSERT_NE(viewed.Get(), nullptr);
    // Some time has passed since the last step, yet with the time scale at 0 the villager must be
    // drawn at its current position, not part of the way to it.
    game_->Render(0.02f);
    const VQ::OBJ::Object& v = *viewed.Get();
    const VQ::OBJ::Vector3 c = (v.bounds.min + v.bounds.max) * 0.5f;
    // Objects have their height in z and the camera in y, so the two are swapped. The camera aims
    // at the middle of the bounds, not at the object's origin.
    const plat::Vec3 target{v.position.x + c.x, v.position.z + c.z, v.position.y + c.y};
    const zr::Camera& camera = game_->GetMainCamera();
    EXPECT_EQ(camera.lookAt, target);
    // A zoom of 0.5 and a yaw of 0 are what the game starts with, which gives (0, 10.75, -5.5).
    const plat::Vec3 offset = VQ::OutdoorFollowOffset(0.5f, 0.0f);
    EXPECT_EQ(game_->GetFollowOffset(), offset);
    EXPECT_NEAR(camera.eye.x, target.x + offset.x, 1e-4f);
    EXPECT_NEAR(camera.eye.y, target.y + offset.y, 1e-4f);
    EXPECT_NEAR(camera.eye.z, target.z + offset.z, 1e-4f);
    // The objects cull against the camera that just drew.
    const VQ::OBJ::CullingView view = game_->GetCullingView();
    EXPECT_EQ(view.frustum, &camera.frustum);
    EXPECT_EQ(view.eye.x, camera.eye.x);
}

// Between steps the camera rides along the villager's last move; the frame that takes a picture
// shows the step's own start, so the picture does not hang on how late the frame came.
TEST_F(GameFlowTest, TheFollowCameraInterpolatesExceptInTheFrameThatTakesAPicture)
{
    Run("Game_SetState NewGame");
    ASSERT_NE(MoveViewedInto(VQ::OBJ::kTypeVillage).Get(), nullptr);
    Step(3);
    VQ::OBJ::Object& v = *ObjectMgr::Instance()->GetViewVondri().Get();
    const auto* body = VQ::OBJ::FindComponent<VQ::OBJ::PhysicsLink>(&v, VQ::OBJ::kDataPhysics);
    ASSERT_NE(body, nullptr);
    const ApplicationMgr* app = ApplicationMgr::Instance();
    // Half a step is worked out from the rate the program really runs at, so the interpolation
    // lands on 0.5 whatever that rate is.
    const float rate = app != nullptr ? app->GetLogicRate() : ApplicationMgr::kDefaultLogicRate;
    const float halfStep = 0.5f / rate;
    // Puts the villager one unit past where its last step began. Half a step later the camera must
    // look at 0.5 past the start, or at the start itself in a picture.
    v.position = body->GetStartPosition() + VQ::OBJ::Vector3{1.0f, 0.0f, 0.0f};
    const float centre = (v.bounds.min.x + v.bounds.max.x) * 0.5f;
    const float start = body->GetStartPosition().x + centre;
    struct Case
    {
        bool picture;
        float lookAtX;
    };
    // A plain frame on both sides of the picture shows that the exception holds for that one frame
    // and that drawing it uses up the request.
    for (const Case& c : {Case{false, start + 0.5f}, Case{true, start}, Case{false, start + 0.5f}})
    {
        if (c.picture)
            zr::RenderMgr::Instance()->RequestScreenShot("Shot.png");
        game_->Render(halfStep);
        EXPECT_NEAR(game_->GetMainCamera().lookAt.x, c.lookAtX, 1e-4f) << (c.picture ? "picture" : "frame");
        EXPECT_FALSE(zr::RenderMgr::Instance()->IsScreenShotPending());
    }
}

TEST_F(GameFlowTest, IndoorsTheCameraLooksAtTheFloorsMiddleWhateverTheZoom)
{
    Run("Game_SetState NewGame");
    ObjectMgr& objects = *ObjectMgr::Instance();
    // Out to the village first, so that going into the igloo is a real change of area for a
    // villager that began indoors.
    ASSERT_NE(MoveViewedInto(VQ::OBJ::kTypeVillage).Get(), nullptr);
    const VQ::OBJ::ObjectHandle igloo = MoveViewedInto(VQ::OBJ::kTypeIgloo);
    auto* iglooGrid = VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(igloo.Get(), VQ::OBJ::kDataMovementGrid);
    ASSERT_NE(iglooGrid, nullptr);
    ASSERT_EQ(objects.GetActiveEnvironment().Get(), igloo.Get());

    const float g = iglooGrid->GetSize();
    // The two ends of the zoom and a yaw other than 0 give clearly different offsets outdoors, so
    // meeting the indoor offset both times shows that neither is used.
    for (float zoom : {0.0f, 1.0f})
    {
        game_->SetZoom(zoom);
        game_->SetYaw(1.0f);
        Step();
        EXPECT_EQ(game_->GetFollowOffset(), VQ::kIndoorOffset);
        EXPECT_EQ(game_->GetMainCamera().lookAt, (plat::Vec3{g / 2, 0.0f, g / 2}));
        EXPECT_EQ(game_->GetZoom(), zoom) << "kept, not used";
        EXPECT_EQ(game_->GetYaw(), 1.0f);
    }
}

TEST_F(GameFlowTest, WithoutAViewedVillagerTheMenuCameraStays)
{
    Run("Game_SetState Menu");
    // Set after the menu was entered, to values of the test's own, so a step or a frame that
    // placed the camera again would show.
    game_->GetMainCamera().SetPosition({1.0f, 2.0f, 3.0f});
    Step(5);
    game_->Render(0.01f);
    EXPECT_EQ(game_->GetMainCamera().eye, (plat::Vec3{1.0f, 2.0f, 3.0f}));
}

// ---- frames ----

TEST_F(GameFlowTest, FrameRateOverlayQueuesItsTwoTextsOnlyWhileShown)
{
    zr::TextMgr* texts = zr::TextMgr::Instance();
    const int top = zr::TwoDimensionalMgr::Instance()->GetLastLayer();
    // Counts the texts over all layers, so a text queued on the wrong layer would be noticed too.
    const auto queued = [&]
    {
        std::size_t n = 0;
        for (int layer = 0; layer < texts->GetLayerCount(); ++layer)
            n += texts->GetLayerTexts(layer).size();
        return n;
    };
    ASSERT_FALSE(game_->IsShowingFrameRate());
    game_->DrawFrameRate();
    EXPECT_EQ(queued(), 0u);
    Step(4);
    EXPECT_EQ(game_->GetLogicStepsThisSecond(), 4) << "the counters run while the overlay is off";

    // The checks above need no layers and have already run; the rest reads the top layer's texts
    // and cannot do without one.
    if (top < 0)
        GTEST_SKIP() << "no 2D layers in this folder";
    game_->SetShowFrameRate(true);
    game_->DrawFrameRate();
    // Asserted before the two texts are read by index. The size must be exactly two, so drawing
    // the overlay once does not queue anything twice.
    ASSERT_EQ(texts->GetLayerTexts(top).size(), 2u);
    const zr::Text& frames = texts->GetLayerTexts(top)[0];
    EXPECT_EQ(frames.font, zr::IMPACT);
    EXPECT_EQ(frames.size, 24);
    EXPECT_EQ(frames.colour, 0xFFFF6464u);
    EXPECT_EQ(frames.x, 0.21875f);
    EXPECT_EQ(texts->GetLayerTexts(top)[1].colour, 0xFF64FF64u);
    EXPECT_EQ(texts->GetLayerTexts(top)[1].y, 0.05f);
}

TEST_F(GameFlowTest, ALostDeviceSleepsAndSkipsTheFrameUntilItIsReset)
{
    test::ManualClock clock;
    plat::SetClock(&clock);
    plat::NullDevice& device = Device();
    const auto record = device.GetRecord();
    game_->Render(0.0f);
    // Frames drawn since the start are in the record too, so the later checks compare with this
    // count and not with zero.
    const std::size_t presents = record->CountCalls("Present");
    ASSERT_GE(presents, 1u) << "a frame presents";

    // The device answers as lost for two tests. Each of the next two frames uses one up, sleeps
    // 100 ms on the manual clock and presents nothing; the third resets the device and presents.
    device.LoseDevice(2);
    const int frames = game_->GetFramesThisSecond();
    game_->Render(0.0f);
    game_->Render(0.0f);
    EXPECT_EQ(clock.slept, (std::vector<std::uint32_t>{100, 100}));
    EXPECT_EQ(game_->GetFramesThisSecond(), frames + 2) << "skipped frames count";
    EXPECT_EQ(record->CountCalls("Present"), presents);

    // Now it can be reset: the display manager resets it and the frame goes on.
    game_->Render(0.0f);
    EXPECT_FALSE(device.IsLost());
    EXPECT_GE(record->CountCalls("Reset"), 1u);
    EXPECT_EQ(record->CountCalls("Present"), presents + 1);
    EXPECT_EQ(clock.slept.size(), 2u);
}

// A widget that counts the game's steps and frames it is given.
class Tally : public VQ::UI::ObjectBase
{
public:
    Tally() : ObjectBase(true) {}
    void Update(float) override { ++updates; }
    void Render(float) override { ++renders; }
    void Show() override {}
    void Hide() override {}
    static inline int updates = 0;
    static inline int renders = 0;
};

TEST_F(GameFlowTest, TheCurrentMenuIsSteppedOncePerStepAndDrawnOncePerFrame)
{
    VQ::UI::MenuMgr* menus = VQ::UI::MenuMgr::Instance();
    ASSERT_NE(menus, nullptr) << "the game makes the menus";
    // The type must be known and the menu file in place before the command loads the menu, because
    // the file names the widget by this type.
    menus->RegisterWidgetType("Tally", &VQ::UI::CreateWidget<Tally>);
    Put("Resources/UI/Default/Tally.mnu", "<Header\nMenuScale = (800, 600)\n>\n<Tally\nName = T\n>\n");
    Tally::updates = 0;
    Tally::renders = 0;
    // Queued, unlike Run, so the line waits for the next step. That step must run it before it
    // updates the menus, or the count would still be 0 afterwards.
    commands_->QueueCommand(QF::String("UI_SetMenu Tally"));
    Step();
    EXPECT_EQ(Tally::updates, 1) << "the queued line runs before the menus step";
    Step(2);
    game_->Render(0.0f);
    EXPECT_EQ(Tally::updates, 3);
    EXPECT_EQ(Tally::renders, 1);
    // With the menu cleared, a further step and frame must leave both counts as they were.
    Run("UI_ClearMenus");
    Step();
    game_->Render(0.0f);
    EXPECT_EQ(Tally::updates, 3);
    EXPECT_EQ(Tally::renders, 1);
}

} // namespace
