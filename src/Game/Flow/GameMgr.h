#pragma once
// The spine of the game layer. The main loop enters the game only here: Update once per fixed
// logic step, Render once per rendered frame, each running the game's parts in one fixed order.
// It makes the game-side managers, holds what the whole game layer shares (the debug lock, the
// cameras and their mode, the game state, the pause count, the settings of the next new game,
// the tutorial step) and answers the objects' questions through their game link. Created last at
// start-up and released first at shutdown.
#include "Display/Camera.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Foundation/TimeFactory.h"
#include "Game/Flow/SaveSlots.h"
#include "Game/Links/GameChoices.h"
#include "Game/Links/GameView.h"
#include "Game/Objects/GameLinks.h"
#include "Platform/Graphics/GraphicsTypes.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

namespace VQ
{

class GameState;

class GameMgr : public QF::Singleton<GameMgr>,
                public QF::PoolObject,
                public VQ::OBJ::GameLink,
                public VQ::UI::GameView,
                public VQ::UI::GameChoices
{
public:
    using ArgumentList = std::list<QF::String>;

    // The tutorial's last step; above it the tutorial is finished.
    static constexpr std::uint32_t kLastTutorialStep = VQ::OBJ::kLastTutorialStep;
    static constexpr std::uint32_t kTutorialFinished = kLastTutorialStep + 1;
    // Game seconds per real second while the game runs.
    static constexpr float kRunningTimeScale = 192.0f;
    static constexpr int kNoMusicCue = 6;
    static constexpr std::uint32_t kFrameRateSample = 1000;

    // Makes the game-side managers in order. The game's wiring then installs the links they and
    // the game manager answer, before Start.
    GameMgr();
    // Registers the game's commands and enters the intro.
    void Start();
    // Leaves the current state (a game in play is saved and its village destroyed), then lets the
    // managers go in order.
    ~GameMgr() override;
    GameMgr(const GameMgr&) = delete;
    GameMgr& operator=(const GameMgr&) = delete;

    void Update(float dt);
    // t: seconds since the last logic step.
    void Render(float t);
    // The two counters of the overlay, sampled once a second; texts only while it is shown.
    void DrawFrameRate();

    // The frozen camera in mode 2, else the main camera: culling, the listener and the
    // reflection and terrain passes look through it.
    zr::Camera& GetActiveCamera() { return cameraMode_ == 2 ? frozenCamera_ : mainCamera_; }
    zr::Camera& GetMainCamera() { return mainCamera_; }
    zr::Camera& GetFrozenCamera() { return frozenCamera_; }
    int GetCameraMode() const { return cameraMode_; }
    void SetCameraMode(int mode) { cameraMode_ = mode; }
    const plat::Vec3& GetFollowOffset() const { return followOffset_; }
    float GetZoom() const { return zoom_; }
    float GetYaw() const { return yaw_; }
    // The radar turns with the follow camera.
    float GetCameraHeading() const override { return yaw_; }
    void SetZoom(float zoom) { zoom_ = zoom; }
    void SetYaw(float yaw) { yaw_ = yaw; }

    // Follows the viewed villager (mode 0) or flies free (modes 1 and 2).
    void UpdateCamera(float dt);
    // Mode 0: the main camera where the viewed villager's place puts it, zoom and turn as they are.
    void PlaceCamera();
    // Whom the camera watches, and where.
    struct ViewedPlace
    {
        const void* viewed = nullptr;
        const void* environment = nullptr;
        bool operator==(const ViewedPlace&) const = default;
    };
    static ViewedPlace CurrentViewedPlace();
    // Mode 0: the main camera on the viewed villager, drawn t seconds after the last step.
    void FollowViewedVillager(float t);

    // Runs Exit of the current state and Enter of the next; a refused state is dropped and the
    // current one entered again. A change asked for while one runs waits for it to finish.
    void ChangeGameState(std::unique_ptr<GameState> next);
    GameState& GetGameState() const { return *gameState_; }

    // Pauses nest; the village clock stops at the first and runs again when the last is undone.
    void PauseGame();
    void UnpauseGame();
    void ForceUnpauseGame();
    int GetPauseCount() const { return pauseCount_; }
    // The music cue of the last step; kNoMusicCue before the first.
    int GetMusicCue() const { return musicCue_; }

    // The save slots, as the folder "Saves" held them at the last FillSaveSlots (index = slot).
    void FillSaveSlots();
    // The header of one found file into its record; false (the record left alone) when the file
    // cannot be read or is refused.
    bool ReadSaveHeader(SaveSlot& slot, const char* path);
    // The slot the next save and load use; an empty one opens the new-character menu.
    void ChooseSaveSlot(int slot) override;
    bool GetSaveSlot(int slot, VQ::UI::SaveSlotSummary& out) const override;
    int GetChosenSaveSlot() const override { return currentSlot_; }
    const std::vector<SaveSlot>& GetSaveSlots() const { return saveSlots_; }
    int GetCurrentSlot() const { return currentSlot_; }
    // Writes the game in play to the current slot, making the folder "Saves" when needed.
    bool SaveCurrentSlot() override;
    // Reads the current slot; false when it holds no readable save.
    bool LoadCurrentSlot();
    void RestoreTutorialStep(std::uint32_t step) override;
    void BeforeConsoleLoad() override;
    void AfterConsoleLoad() override;

    // The listener on the active camera, the fades, and the music cue of the viewed villager's
    // place and hour.
    void UpdateListenerAndMusic(float dt);

    // The states' and commands' lines for the menus and the save slots, run at once or queued.
    static void ExecuteMenuLine(const char* line);
    static void QueueMenuLine(const char* line);

    // While the lock is on, developer features stay shut (the window manager, debug windows,
    // camera cycling). On after construction.
    bool IsDebugLocked() const override { return debugLock_; }
    void SetDebugLock(bool locked) { debugLock_ = locked; }

    bool IsShowingFrameRate() const { return showFrameRate_; }
    void SetShowFrameRate(bool show) { showFrameRate_ = show; }
    int GetFramesPerSecond() const { return framesPerSecond_; }
    int GetLogicStepsPerSecond() const { return logicStepsPerSecond_; }
    int GetFramesThisSecond() const { return framesThisSecond_; }
    int GetLogicStepsThisSecond() const { return logicStepsThisSecond_; }
    int GetScreenShotCounter() const { return screenShotCounter_; }

    const QF::String& GetNewVillageName() const { return newVillageName_; }
    void SetNewVillageName(const QF::String& name) { newVillageName_ = name; }
    const QF::String& GetNewVillagerName() const { return newVillagerName_; }
    bool IsNewVillagerMale() const override { return newVillagerIsMale_; }
    float GetNewVillagerAttribute() const { return newVillagerAttribute_; }

    const plat::Viewport& GetSceneViewport() const { return sceneViewport_; }
    const plat::Viewport& GetScreenViewport() const { return screenViewport_; }
    void SetSceneViewport(const plat::Viewport& viewport) { sceneViewport_ = viewport; }
    void SetScreenViewport(const plat::Viewport& viewport) { screenViewport_ = viewport; }
    // Both viewports over the whole screen.
    void SetFullScreenViewports();
    // 800 x 600 while the display is fixed at that size, else the back buffer's.
    static void GetScreenSize(unsigned* width, unsigned* height);

    std::uint32_t GetTutorialStep() const override { return tutorialStep_; }
    // The debug manager's "RewardLogging" switch; off without a debug manager.
    bool IsRewardLogging() const override;
    // The active camera's frustum, the render manager's light vector and the culling eye.
    VQ::OBJ::CullingView GetCullingView() const override;
    VQ::OBJ::ObjectHandle GetHoverTarget() const override { return hoverTarget_; }
    void SetHoverTarget(const VQ::OBJ::ObjectHandle& target) { hoverTarget_ = target; }
    void SetTutorialStep(std::uint32_t step) { tutorialStep_ = step; }
    bool IsTutorialFinished() const { return tutorialStep_ > kLastTutorialStep; }
    bool GetTutorialEnterPending() const { return tutorialStepEnterPending_; }
    void SetTutorialEnterPending(bool pending) { tutorialStepEnterPending_ = pending; }
    // Once per step of a game in play: the step's start when it is due, then its test; at most
    // one step completes per logic step.
    void UpdateTutorial();
    // The panel of the current step in the in-game menu, or none once the tutorial is over.
    void RefreshTutorialMenu();

    // The interact menu holds one pause level while it is open. A button's click only asks for
    // it to close, which happens at the start of the next step, before anything else sees it.
    void CloseInteractMenu();
    void RequestCloseInteractMenu() override { closeInteractMenu_ = true; }
    bool IsCloseInteractMenuRequested() const { return closeInteractMenu_; }
    bool IsInteractMenuOpen() const { return interactMenuOpen_; }
    void SetInteractMenuOpen(bool open) { interactMenuOpen_ = open; }

    // The console commands, registered at construction in this order.
    static void CmdSetState(const ArgumentList& args);
    static void CmdSetNewVillageName(const ArgumentList& args);
    static void CmdSetNewVillagerName(const ArgumentList& args);
    static void CmdSetNewVillagerAttr(const ArgumentList& args);
    static void CmdSetNewVillagerIsMale(const ArgumentList& args);
    static void CmdToggleFPS(const ArgumentList& args);
    // The next game's settings into the object manager; the state stays.
    static void CmdCreateNewVillage(const ArgumentList& args);
    static void CmdPause(const ArgumentList& args);
    static void CmdUnpause(const ArgumentList& args);
    // The debug lock's two lines: the unlock line opens the developer features, Dbg_Lock shuts them.
    static void CmdOprafe(const ArgumentList& args);
    static void CmdLock(const ArgumentList& args);
    static void CmdFinishTutorial(const ArgumentList& args);
    static void CmdFillSaveSlots(const ArgumentList& args);
    static void CmdDeleteCurrentSave(const ArgumentList& args);

private:
    void RegisterGameCommands();
    // One press per hold: true on the step the key goes down.
    static bool TakePress(bool down, bool* held);
    void RunStateMachine(float dt);
    void ApplyStateChange(std::unique_ptr<GameState> next);
    // The changes asked for while one ran, in the order they were asked for.
    void RunPendingChanges();
    // False when the device cannot draw this frame.
    bool TestDevice();
    void RenderReflection(float t, const VQ::OBJ::Object& village);
    void RenderTerrain(float t, const VQ::OBJ::Object& village);
    void RefreshQuads();
    void DrawOverlay();

    bool debugLock_ = true;
    zr::Camera frozenCamera_;
    zr::Camera mainCamera_;
    int cameraMode_ = 0;
    plat::Vec3 followOffset_{0.0f, 3.6f, -4.6f};
    float zoom_ = 0.5f;
    float yaw_ = 0.0f;
    std::unique_ptr<GameState> gameState_;
    int pauseCount_ = 0;
    int musicCue_ = kNoMusicCue;
    int logicStepsThisSecond_ = 0;
    int logicStepsPerSecond_ = 0;
    int framesThisSecond_ = 0;
    int framesPerSecond_ = 0;
    bool showFrameRate_ = false;
    std::uint32_t lastSampleTime_ = 0;
    TimerHandle timer_;
    QF::String newVillageName_{"Unitialized Village Name"};
    QF::String newVillagerName_{"Unitialized Villager Name"};
    bool newVillagerIsMale_ = true;
    float newVillagerAttribute_ = 0.5f;
    plat::Viewport sceneViewport_;
    plat::Viewport screenViewport_;
    std::vector<SaveSlot> saveSlots_;
    int currentSlot_ = 0;
    bool closeInteractMenu_ = false;
    bool interactMenuOpen_ = false;
    VQ::OBJ::ObjectHandle hoverTarget_;
    bool tutorialStepEnterPending_ = true;
    // The menu on the screen when a console load cleared them all; it comes back after the load.
    std::string menuBeforeLoad_;
    std::uint32_t tutorialStep_ = 0;

    // The held states of the camera and screenshot keys, and the screenshot number of this run.
    bool cameraKeyHeld_ = false;
    bool screenShotKeyHeld_ = false;
    int screenShotCounter_ = 0;
    // Changes asked for while a change runs (from a state's Exit or Enter), in order.
    bool changingState_ = false;
    std::vector<std::unique_ptr<GameState>> pendingStates_;
};

} // namespace VQ
