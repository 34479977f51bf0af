/*
 * Runs the game in logic steps and drawn frames, which share the cameras, the viewports and the
 * frame counters. Update moves the camera, runs commands and menus, then the state machine, then
 * the objects; Render draws the world, the particles and the menus, in that order, placing the
 * followed villager between two steps. State changes asked for during another change wait in a
 * queue, so one is finished before the next begins. Pauses are counted, and village time runs
 * again when the last is lifted. The managers made in the constructor are released in the reverse
 * order.
 */
#include "Game/Flow/GameMgr.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Application/Window/ApplicationMgr.h"
#include "Application/Window/InputMgr.h"
#include "Display/DisplayMgr.h"
#include "Display/QuadMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SceneMgr.h"
#include "Display/TextMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Foundation/Log.h"
#include "Game/Flow/GameCamera.h"
#include "Game/Flow/GameState.h"
#include "Game/Flow/GameWidgetTypes.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/Objects/AppearanceMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/UI/MenuMgr.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/Terrain.h"
#include "Game/World/VillageDecalMgr.h"
#include "Game/World/VillageMgr.h"
#include "Particles/ParticleMgr.h"
#include "Platform/Input/ScanCodes.h"
#include "Tools/DebugMgr.h"

#include <algorithm>
#include <string>

namespace VQ
{

namespace
{

using VQ::OBJ::ObjectMgr;

void LogGame(const char* prefix, const char* name)
{
    QF::LogLine(QF::kLogApplication, QF::kLogInfo) << prefix << name;
}

// Null is no village, so a missing environment is handled like an indoor one.
bool IsVillage(const VQ::OBJ::Object* env)
{
    return env != nullptr && env->GetType() == VQ::OBJ::kTypeVillage;
}

// Null when the village has no terrain component; the callers check for it.
VQ::OBJ::Terrain* TerrainOf(const VQ::OBJ::Object& village)
{
    return VQ::OBJ::FindComponent<VQ::OBJ::Terrain>(&village, VQ::OBJ::kDataTerrain);
}

// World (x, y on the ground, z up) to render (x, up, depth).
plat::Vec3 ToRender(const VQ::OBJ::Vector3& p)
{
    return {p.x, p.z, p.y};
}

// The bounds are relative to the object, so callers add its position. Heights from 0 to 2 give 1,
// which aims the camera at the villager's middle instead of the feet.
VQ::OBJ::Vector3 BoxCentre(const VQ::OBJ::Object& object)
{
    return (object.bounds.min + object.bounds.max) * 0.5f;
}

} // namespace

// Brings up the managers but enters no state: gameState_ stays null until Start, which must run
// before the first Update or ChangeGameState, as both use it unchecked.
GameMgr::GameMgr()
{
    if (TimeFactory* times = TimeFactory::Instance())
        timer_ = times->CreateTimer();
    else
        timer_ = CreateMultimediaTimer();

    // The menus come first: the states ask for theirs as soon as they are entered.
    VQ::UI::RegisterGameWidgetTypes(*VQ::UI::MenuMgr::AddRef());
    LogGame("Initialized ", "MenuMgr");
    AppearanceMgr::AddRef();
    LogGame("Initialized ", "AppearanceMgr");
    zr::VillageMgr::AddRef();
    LogGame("Initialized ", "Village Mgr");
    zr::VillageDecalMgr::AddRef();
    LogGame("Initialized ", "VillageDecal Mgr");
    ObjectMgr::AddRef();
    LogGame("Initialized ", "ObjectMgr");
}

void GameMgr::Start()
{
    // Before the intro is entered, so that a command line it runs finds its handler.
    RegisterGameCommands();
    if (zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance())
        showFrameRate_ = config->FPS().value;
    // Blended particles need the far ones drawn first.
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->SetSortedDrawing(true);
    SetFullScreenViewports();
    // Only at start-up: later on, a temporary may be a save of this very run in progress.
    RemoveStaleSaveTemporaries();

    gameState_ = std::make_unique<IntroState>();
    // There is no earlier state to leave, so this does not go through ApplyStateChange. The flag
    // makes a change asked for inside Enter wait until the intro is fully entered.
    changingState_ = true;
    gameState_->Enter();
    changingState_ = false;
    // A change the intro asked for on its way in.
    RunPendingChanges();
}

GameMgr::~GameMgr()
{
    // Let go while the object manager is still there.
    hoverTarget_ = VQ::OBJ::ObjectHandle();
    // Nothing may queue a state now: the manager is on its way out.
    changingState_ = true;
    // Null if Start never ran.
    if (gameState_)
        gameState_->Exit();
    gameState_.reset();
    // Whatever Exit queued is dropped without being entered.
    pendingStates_.clear();

    // The objects may still ask about the tutorial while they go.
    ObjectMgr::Release();
    LogGame("Uninitialized ", "ObjectMgr");
    zr::VillageDecalMgr::Release();
    LogGame("Uninitialized ", "VillageDecalMgr");
    zr::VillageMgr::Release();
    LogGame("Uninitialized ", "VillageMgr");
    AppearanceMgr::Release();
    LogGame("Uninitialized ", "AppearanceMgr");
    // Last, so that everything before it may still close its menus.
    VQ::UI::MenuMgr::Release();
}

// Runs the line before returning, unlike QueueMenuLine, which leaves it to the command manager's
// queue.
void GameMgr::ExecuteMenuLine(const char* line)
{
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->ExecuteLine(QF::String(line));
}

void GameMgr::QueueMenuLine(const char* line)
{
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand(QF::String(line));
}

// ---- pausing ----

void GameMgr::PauseGame()
{
    QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Pausing game. m_pauseCount = " << pauseCount_;
    // Only the first pause stops village time; later ones just raise the count, and each needs its
    // own unpause.
    if (pauseCount_ == 0)
        if (ObjectMgr* objects = ObjectMgr::Instance())
            objects->SetVillageTimeScale(0.0f);
    ++pauseCount_;
}

void GameMgr::UnpauseGame()
{
    QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Unpausing game. m_pauseCount = " << pauseCount_;
    // Tested before the count goes down: at 1 this is the last pause, so time runs again. At 2 or
    // more somebody still wants it stopped.
    if (pauseCount_ == 1)
        if (ObjectMgr* objects = ObjectMgr::Instance())
            objects->SetVillageTimeScale(kRunningTimeScale);
    // An unpause too many leaves the count at 0 instead of below it, where the next pause would
    // fail to stop time.
    if (pauseCount_ > 0)
        --pauseCount_;
}

void GameMgr::ForceUnpauseGame()
{
    QF::LogLine(QF::kLogApplication, QF::kLogInfo)
        << "Forcing game to unpause game. m_pauseCount = " << pauseCount_;
    if (pauseCount_ > 0)
    {
        // Drops every pause but one and lets UnpauseGame lift that one, so a count of 3 goes to 1,
        // time is restarted and the count ends at 0.
        pauseCount_ = 1;
        UnpauseGame();
    }
}

void GameMgr::CloseInteractMenu()
{
    // A second close must not reach UnpauseGame, or it would lift a pause that belongs to
    // something else.
    if (!interactMenuOpen_)
        return;
    RemoveInteractPanels();
    interactMenuOpen_ = false;
    UnpauseGame();
}

// ---- states ----

void GameMgr::ChangeGameState(std::unique_ptr<GameState> next)
{
    if (!next)
        return;
    // Called from inside a state's Enter or Exit. Changing at once would leave or destroy a state
    // that is still running that call.
    if (changingState_)
    {
        pendingStates_.push_back(std::move(next));
        return;
    }
    ApplyStateChange(std::move(next));
    // Takes up what the states asked for while they were being changed.
    RunPendingChanges();
}

void GameMgr::RunPendingChanges()
{
    // A loop, since each state applied may queue more; they are entered in the order they were
    // asked for.
    while (!pendingStates_.empty())
    {
        // Taken out of the list before it is applied, because Enter may add to the list and move
        // its elements.
        std::unique_ptr<GameState> queued = std::move(pendingStates_.front());
        pendingStates_.erase(pendingStates_.begin());
        ApplyStateChange(std::move(queued));
    }
}

void GameMgr::ApplyStateChange(std::unique_ptr<GameState> next)
{
    changingState_ = true;
    gameState_->Exit();
    // The old state has left but stays in gameState_ until the new one has entered. If Enter
    // fails, the new state is thrown away and the old one is entered again, unless it had a game
    // in play.
    if (next->Enter())
        gameState_ = std::move(next);
    else if (gameState_->IsGameInPlay())
    {
        // The game left is saved and gone: entering its state again would start a new game (or
        // load once more) and write it over the slot on the way out. The menu lists what is kept.
        gameState_ = std::make_unique<MenuState>();
        gameState_->Enter();
    }
    else
        gameState_->Enter();
    changingState_ = false;
}

void GameMgr::RunStateMachine(float dt)
{
    // The state hands back its successor instead of changing it from within, which would destroy
    // it while its own Update still runs.
    std::unique_ptr<GameState> next = gameState_->Update(dt);
    if (next)
        ChangeGameState(std::move(next));
}

// ---- the viewports ----

void GameMgr::GetScreenSize(unsigned* width, unsigned* height)
{
    zr::RenderMgr::GetScreenSize(width, height);
}

void GameMgr::SetFullScreenViewports()
{
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    sceneViewport_ = {0, 0, w, h, 0.0f, 1.0f};
    screenViewport_ = sceneViewport_;
}

// ---- one logic step ----

bool GameMgr::TakePress(bool down, bool* held)
{
    // Tells a press from a held key: three steps with the key down give true, false, false, and
    // letting go arms it again. Each key needs a held flag of its own.
    if (!down)
    {
        *held = false;
        return false;
    }
    if (*held)
        return false;
    *held = true;
    return true;
}

void GameMgr::Update(float dt)
{
    ++logicStepsThisSecond_;
    mainCamera_.Update();
    // Asked for in an earlier step, often from a menu's own click, and done here before the menus
    // are updated.
    if (closeInteractMenu_)
    {
        CloseInteractMenu();
        closeInteractMenu_ = false;
    }

    zr::InputMgr* input = zr::InputMgr::Instance();
    if (input != nullptr && input->IsInputEnabled())
        input->SnapshotState();
    const bool cameraKey = input != nullptr && input->IsKeyDown(plat::scan::C);
    if (TakePress(cameraKey, &cameraKeyHeld_))
    {
        // Goes round from 0, following the villager, through 1 and 2, both flown by hand. Mode 2
        // also keeps a copy of the camera, by which GetCullingView goes on culling while the main
        // one flies away from it.
        cameraMode_ = (cameraMode_ + 1) % 3;
        if (cameraMode_ == 2)
            frozenCamera_ = mainCamera_;
    }
    // After the key, so that with the lock on a press of C changes nothing and a mode already
    // chosen is given up.
    if (debugLock_)
        cameraMode_ = 0;
    const bool screenShotKey = input != nullptr && input->IsKeyDown(plat::scan::F2);
    if (TakePress(screenShotKey, &screenShotKeyHeld_))
    {
        // Past every picture already in the folder, so none is written over.
        const std::string name = zr::RenderMgr::NextScreenShotName(&screenShotCounter_);
        if (zr::RenderMgr* render = zr::RenderMgr::Instance())
            render->RequestScreenShot(name);
    }

    UpdateListenerAndMusic(dt);
    // Taken before commands, menus and states run, as these may change the viewed villager or the
    // environment.
    const ViewedPlace before = CurrentViewedPlace();
    UpdateCamera(dt);
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->Update(dt);
    if (VQ::UI::MenuMgr* menus = VQ::UI::MenuMgr::Instance())
        menus->Update(dt);
    if (zr::VillageDecalMgr* decals = zr::VillageDecalMgr::Instance())
        decals->UpdateDecals(dt);
    if (zr::RenderMgr* render = zr::RenderMgr::Instance())
        render->AdvanceTime(dt);
    if (DebugMgr* debug = DebugMgr::Instance())
        debug->Update();
    // Before the objects, so that what a state creates on its way in gets its first update in this
    // same step.
    RunStateMachine(dt);
    if (ObjectMgr* objects = ObjectMgr::Instance())
        objects->Update(dt);
    // The step that enters a state or a place draws it from that place's camera, not from the
    // one the step began with (a new game's first frame was the menu's view of the igloo).
    if (CurrentViewedPlace() != before)
        PlaceCamera();
    // After the objects, which mark and emit into their systems.
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->UpdateAll(dt);
    // Each typed key is offered to the menus and the console in one step only.
    if (input != nullptr)
        input->ClearQueue();
}

// ---- the cameras ----

GameMgr::ViewedPlace GameMgr::CurrentViewedPlace()
{
    const ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr)
        return {};
    // The addresses serve only to compare one place with another within a step.
    return {objects->GetViewVondri().Get(), objects->GetActiveEnvironment().Get()};
}

void GameMgr::PlaceCamera()
{
    ObjectMgr* objects = ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle viewed =
        objects != nullptr ? objects->GetViewVondri() : VQ::OBJ::ObjectHandle();
    const VQ::OBJ::ObjectHandle env =
        objects != nullptr ? objects->GetActiveEnvironment() : VQ::OBJ::ObjectHandle();
    // A camera flown by hand stays where it was put, and without a villager there is nothing to
    // look at.
    if (cameraMode_ != 0 || !viewed)
        return;
    plat::Vec3 target;
    if (IsVillage(env.Get()))
    {
        // Kept in followOffset_, as FollowViewedVillager uses it again for the frames drawn
        // between steps.
        followOffset_ = OutdoorFollowOffset(zoom_, yaw_);
        target = ToRender(viewed->position + BoxCentre(*viewed.Get()));
    }
    else
    {
        followOffset_ = kIndoorOffset;
        const auto* grid =
            VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(env.Get(), VQ::OBJ::kDataMovementGrid);
        // Indoors the camera looks at the middle of the floor, not at the villager. A grid of size
        // 10 gives (5, 0, 5) and puts the eye at (5, 3.6, 0.4); without a grid the target is the
        // origin.
        const float g = grid != nullptr ? grid->GetSize() : 0.0f;
        target = {g / 2.0f, 0.0f, g / 2.0f};
    }
    PlaceFollowCamera(mainCamera_, target, followOffset_);
}

void GameMgr::UpdateCamera(float dt)
{
    ObjectMgr* objects = ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle viewed =
        objects != nullptr ? objects->GetViewVondri() : VQ::OBJ::ObjectHandle();
    const VQ::OBJ::ObjectHandle env =
        objects != nullptr ? objects->GetActiveEnvironment() : VQ::OBJ::ObjectHandle();
    // Only the follow view needs a villager; the free modes go on without one.
    if (cameraMode_ == 0 && !viewed)
        return;
    const CameraInput input = CameraInput::Read(zr::InputMgr::Instance());
    if (cameraMode_ != 0)
    {
        UpdateDebugCamera(mainCamera_, input, dt);
        return;
    }
    // Read only in a village, so zoom and yaw are unchanged when the villager comes back outdoors.
    if (IsVillage(env.Get()))
        UpdateZoomAndYaw(input, &zoom_, &yaw_);
    PlaceCamera();
}

void GameMgr::FollowViewedVillager(float t)
{
    ObjectMgr* objects = ObjectMgr::Instance();
    if (objects == nullptr)
        return;
    const VQ::OBJ::ObjectHandle viewed = objects->GetViewVondri();
    // Indoors the view is fixed on the room, so there is nothing to follow between steps.
    if (!viewed || !IsVillage(viewed->container))
        return;
    const auto* body = VQ::OBJ::FindComponent<VQ::OBJ::PhysicsLink>(viewed.Get(), VQ::OBJ::kDataPhysics);
    if (body == nullptr)
        return;
    const ApplicationMgr* app = ApplicationMgr::Instance();
    const float rate = app != nullptr ? app->GetLogicRate() : ApplicationMgr::kDefaultLogicRate;
    // Either scale at zero stops the villager, and then the alpha is 1 and the picture stays
    // still.
    const float alpha = FollowAlpha(t, objects->GetStepScale() * objects->GetVillageTimeScale(), rate);
    const VQ::OBJ::Vector3 previous = body->GetStartPosition();
    // From where the step began towards where it ended: from 2 to 4 with an alpha of 0.5 is 3.
    // Only the camera is placed by it; the villager's own position is not touched.
    const VQ::OBJ::Vector3 p = previous + (viewed->position - previous) * alpha;
    PlaceFollowCamera(mainCamera_, ToRender(p + BoxCentre(*viewed.Get())), followOffset_);
}

VQ::OBJ::CullingView GameMgr::GetCullingView() const
{
    const zr::Camera& active = cameraMode_ == 2 ? frozenCamera_ : mainCamera_;
    VQ::OBJ::CullingView view;
    // Points into this manager's own camera, so the view must not outlive the manager, and it sees
    // any later change to that frustum.
    view.frustum = &active.frustum;
    view.eye = {active.eye.x, active.eye.y, active.eye.z};
    if (const zr::RenderMgr* render = zr::RenderMgr::Instance())
        view.light = {render->sceneLightDirection.x, render->sceneLightDirection.y,
                      render->sceneLightDirection.z};
    return view;
}

bool GameMgr::IsRewardLogging() const
{
    const DebugMgr* debug = DebugMgr::Instance();
    return debug != nullptr && debug->RewardLogging;
}

// ---- one rendered frame ----

bool GameMgr::TestDevice()
{
    zr::DisplayMgr* display = zr::DisplayMgr::Instance();
    return display != nullptr && display->TestDevice();
}

void GameMgr::DrawFrameRate()
{
    if (!showFrameRate_)
        return;
    const std::uint32_t now = timer_ ? timer_->GetElapsedMilliseconds() : 0;
    if (now - lastSampleTime_ > kFrameRateSample)
    {
        // Both counts are taken and cleared together, so the two numbers shown cover the same
        // span. Until the next sample the old ones stay on screen.
        framesPerSecond_ = framesThisSecond_;
        logicStepsPerSecond_ = logicStepsThisSecond_;
        framesThisSecond_ = 0;
        logicStepsThisSecond_ = 0;
        lastSampleTime_ = now;
    }
    const zr::TwoDimensionalMgr* layers = zr::TwoDimensionalMgr::Instance();
    const int top = layers != nullptr ? layers->GetLastLayer() : zr::TwoDimensionalMgr::kNoLayer;
    zr::Text(zr::IMPACT, 1.0f, 1.0f, std::to_string(framesPerSecond_), 24, 0xFFFF6464u, 0.21875f, 0.0f, 0, 1,
             0, top)
        .Submit();
    zr::Text(zr::IMPACT, 1.0f, 1.0f, std::to_string(logicStepsPerSecond_), 24, 0xFF64FF64u, 0.21875f, 0.05f,
             0, 1, 0, top)
        .Submit();
}

void GameMgr::RefreshQuads()
{
    zr::QuadMgr* quads = zr::QuadMgr::Instance();
    if (quads == nullptr)
        return;
    // Past two layers one rewrite of the whole buffer is cheaper than layer by layer.
    if (quads->GetDirtyLayerCount() >= 3)
        quads->RequestRebuild();
    // A full rebuild covers the changed layers too, so they are updated singly only when none was
    // asked for and just one or two have changed.
    if (quads->IsRebuildRequested())
        quads->Rebuild();
    else if (quads->GetDirtyLayerCount() > 0)
        quads->UpdateDirtyLayers();
}

void GameMgr::RenderReflection(float t, const VQ::OBJ::Object& village)
{
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    const VQ::OBJ::Terrain* terrain = TerrainOf(village);
    // Everything that can rule the pass out is checked before the render manager's settings are
    // touched.
    if (render == nullptr || terrain == nullptr || !terrain->IsInView() || !render->GetReflections())
        return;
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    plat::Viewport half = sceneViewport_;
    // The left fifth of the screen is left out, and all is drawn at half size: a screen of 1000 by
    // 800 gives x 100, width 400 and height 400.
    half.x = static_cast<std::uint32_t>(static_cast<float>(w) * 0.2f) / 2;
    half.width = w / 2 - half.x;
    half.height = sceneViewport_.height / 2;
    zr::Camera& active = GetActiveCamera();
    // The reflection shows only through the lake: the pass and its blend keep to the lake's part
    // of the screen, beside the heads-up panel, under which the pass draws nothing.
    const VQ::OBJ::BoundingBox& lake = terrain->GetLakeBounds();
    plat::Rect area =
        active.ScreenRectOf({lake.min.x, lake.min.z, lake.min.y}, {lake.max.x, lake.max.z, lake.max.y}, w, h);
    // Back in full-size pixels, where the example's 100 is 200. A lake wholly to the left of that
    // leaves an empty area, and the pass is given up.
    area.left = std::max(area.left, static_cast<int>(2 * half.x));
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    render->SetReflectionArea(area);
    render->SetViewport(half);
    // Mirrors the camera in the ground plane at height 0. It stays mirrored until its next Update,
    // which Render calls after this pass.
    active.UpdateReflected({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    render->BeginReflection();
    render->SetCamera(active);
    render->BeginScene();
    if (ObjectMgr* objects = ObjectMgr::Instance())
        objects->Draw(t);
    if (zr::SceneMgr* scene = zr::SceneMgr::Instance())
    {
        scene->Render(t);
        // Emptied, so that the passes to come do not draw the mirrored pass's entries again.
        scene->Clear();
    }
    render->SetViewport(screenViewport_);
    render->ComposeScene();
    render->EndReflection();
}

void GameMgr::RenderTerrain(float t, const VQ::OBJ::Object& village)
{
    // The terrain is drawn in a scene pass of its own, before the objects are submitted, and
    // cleared so that their pass does not repeat it.
    if (VQ::OBJ::Terrain* terrain = TerrainOf(village))
        terrain->Submit();
    if (zr::RenderMgr* render = zr::RenderMgr::Instance())
        render->SetViewport(sceneViewport_);
    if (zr::SceneMgr* scene = zr::SceneMgr::Instance())
    {
        scene->Render(t);
        scene->Clear();
    }
}

void GameMgr::Render(float t)
{
    // Counted before the early returns, so frames given up for want of a device are in the number
    // too.
    ++framesThisSecond_;
    // A picture shows the world as the step that asked for it left it, not wherever the clock
    // happened to have got between two steps: the same game makes the same picture.
    if (const zr::RenderMgr* pending = zr::RenderMgr::Instance();
        pending != nullptr && pending->IsScreenShotPending())
        t = 0.0f;
    // Once per frame, as frames may come more often than steps; the free modes keep the place
    // Update gave them.
    if (cameraMode_ == 0)
        FollowViewedVillager(t);
    if (!TestDevice())
        return;
    zr::RenderMgr* render = zr::RenderMgr::Instance();
    if (render == nullptr)
        return;
    zr::Camera& active = GetActiveCamera();
    render->SetCamera(mainCamera_);
    active.Update();
    DrawFrameRate();
    RefreshQuads();

    // Nothing reads the frame's surface buffer afterwards: the scene may go straight on screen.
    render->BeginScene(true);
    active.Update();
    ObjectMgr* objects = ObjectMgr::Instance();
    const VQ::OBJ::ObjectHandle env =
        objects != nullptr ? objects->GetActiveEnvironment() : VQ::OBJ::ObjectHandle();
    const bool outdoors = IsVillage(env.Get());
    if (outdoors)
        RenderReflection(t, *env.Get());
    render->SetCamera(active);
    // Undoes the mirroring the reflection pass may have left in this camera, before the terrain is
    // drawn with it.
    active.Update();
    if (outdoors)
        RenderTerrain(t, *env.Get());
    render->SetCamera(mainCamera_);
    active.Update();

    // Submits the objects; the scene manager draws them further down, after the debug drawing has
    // had its turn.
    if (objects != nullptr)
        objects->Draw(t);
    if (DebugMgr* debug = DebugMgr::Instance())
        debug->Draw();
    zr::SceneMgr* scene = zr::SceneMgr::Instance();
    render->SetViewport(sceneViewport_);
    if (scene != nullptr)
    {
        scene->Render(t);
        scene->Clear();
    }
    render->SetViewport(screenViewport_);
    render->ComposeScene();

    render->SetViewport(sceneViewport_);
    // The display manager is there: TestDevice has already turned the frame away without one.
    plat::GraphicsDevice* device = zr::DisplayMgr::Instance()->GetDevice();
    device->SetViewport(sceneViewport_);
    // After the scene is composed, so the particles go over the finished picture, and before the
    // menus, which cover them.
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->DrawAll(t);
    device->SetViewport(screenViewport_);

    render->SetCamera(active);
    active.Update();
    render->SetViewport(screenViewport_);
    if (VQ::UI::MenuMgr* menus = VQ::UI::MenuMgr::Instance())
        menus->Render(t);
    // Last before the frame ends, so the layers' quads and texts lie over the world and the
    // particles.
    DrawOverlay();
    render->EndFrame();
}

void GameMgr::DrawOverlay()
{
    // Each layer's screen quads (the menus' images, the console's panel), then its texts.
    if (const zr::TwoDimensionalMgr* layers = zr::TwoDimensionalMgr::Instance())
        layers->Draw();
}

} // namespace VQ
