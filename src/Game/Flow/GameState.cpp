/*
 * Carries the player from the intro through the menu into a game, one state object at a time. The
 * intro polls the keyboard and hands back the menu; the menu and a game in play return null from
 * Update, so leaving them takes a change asked for from outside, for which MakeGameState turns a
 * name into a state. Loaded and new games share Update and Exit and differ in how Enter gets a
 * village. Enter has to set a state up from nothing, since a refused successor brings the same
 * object back through it.
 */
#include "Game/Flow/GameState.h"

#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Display/RenderMgr.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticlePresets.h"

#include <algorithm>
#include <cmath>

namespace VQ
{

namespace
{

constexpr zr::TextureRect kFlakeRect{0.5f, 0.5f, 1.0f, 1.0f};
constexpr float kFlakeSpread = 50.0f;
constexpr float kFlakeSize = 4.5f;

GameMgr* Game()
{
    return GameMgr::Instance();
}

// Also false when there is no particle manager, so the snow step then does nothing.
bool ParticlesEnabled()
{
    const zr::ParticleMgr* particles = zr::ParticleMgr::Instance();
    return particles != nullptr && particles->AreParticlesEnabled();
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    return zr::CommandMgr::NoCaseLess::Compare(a, b) == 0;
}

} // namespace

std::unique_ptr<GameState> MakeGameState(std::string_view name)
{
    if (EqualsNoCase(name, "Intro"))
        return std::make_unique<IntroState>();
    if (EqualsNoCase(name, "Menu"))
        return std::make_unique<MenuState>();
    if (EqualsNoCase(name, "LoadGame"))
        return std::make_unique<LoadGameState>();
    if (EqualsNoCase(name, "NewGame"))
        return std::make_unique<NewGameState>();
    return nullptr;
}

// ---- the intro ----

bool IntroState::Enter()
{
    GameMgr::ExecuteMenuLine("UI_SetMenu Intro");
    return true;
}

std::unique_ptr<GameState> IntroState::Update(float)
{
    if (GameMgr* game = Game())
        game->SetFullScreenViewports();
    const zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return nullptr;
    // Codes are tried in rising order and the first one down decides. With 30 and 41 held the menu
    // opens; with 41 and 50 held the intro stays.
    for (int code = 0; code < 256; ++code)
    {
        if (!input->IsKeyDown(code))
            continue;
        // The console key alone opens the console, not the menu.
        if (code == MenuState::kConsoleKey)
            return nullptr;
        return std::make_unique<MenuState>();
    }
    return nullptr;
}

// ---- the menu ----

bool MenuState::Enter()
{
    // The slots are read again before the menu is set, so it opens on the current saves.
    GameMgr::ExecuteMenuLine("Game_FillSaveSlots");
    GameMgr::ExecuteMenuLine("UI_SetMenu Options_Play");
    GameMgr* game = Game();
    if (game != nullptr)
        game->ForceUnpauseGame();
    clock_ = 0.0f;
    if (zr::RenderMgr* render = zr::RenderMgr::Instance())
        render->clearColor = kClearColour;
    if (game != nullptr)
    {
        zr::Camera& camera = game->GetActiveCamera();
        camera.SetPosition({0.0f, 0.0f, 0.0f});
        camera.SetDirection({0.0f, 0.0f, 1.0f});
    }
    emission_ = 0.0f;
    // With clock and interval both zero, the first snow step of positive length passes the burst
    // test at once and draws a real interval.
    burstClock_ = 0.0f;
    burstInterval_ = 0.0f;
    // Entered again after a refused successor, the old snow is gone with Exit: new snow comes.
    snow_ = zr::CreateMenuParticles();
    return true;
}

std::unique_ptr<GameState> MenuState::Update(float dt)
{
    if (GameMgr* game = Game())
        game->SetFullScreenViewports();
    clock_ += dt;
    SnowStep(dt);
    // Nothing draws the snow through the scene; marking it keeps its gate open for the next step.
    if (snow_)
        (*snow_).stateBits |= zr::kStateDrawn;
    if (clock_ >= kClockWrap)
        clock_ = 0.0f;
    return nullptr;
}

void MenuState::Exit()
{
    GameMgr::ExecuteMenuLine("UI_ClearMenus");
    if (!snow_)
        return;
    // The reference reaches the system through snow_, so the handle is cleared last, after the
    // system is marked finished and emptied.
    zr::ParticleSystem& snow = *snow_;
    snow.stateBits |= zr::kStateFinished | zr::kStateDrawn;
    snow.DropParticles();
    snow_ = zr::ParticleSystemHandle();
}

void MenuState::SnowStep(float dt)
{
    if (!ParticlesEnabled() || !snow_)
        return;
    zr::ParticleSystem& snow = *snow_;
    emission_ += dt;
    burstClock_ += dt;
    if (burstClock_ > burstInterval_)
    {
        // Subtracting the interval instead of zeroing the clock carries the overshoot into the
        // next burst: 18.01 against 18 leaves 0.01. A draw of 0.2 makes the next interval 1.2 * 15
        // = 18 seconds.
        burstClock_ -= burstInterval_;
        burstInterval_ = (burstRandom_.Next() + 1.0f) * kBurstSpacing;
        // The copy below writes four floats and does not grow the vector itself.
        if (snow.parameters.size() < 4)
            snow.parameters.resize(4);
        std::copy(kFlakeRect.begin(), kFlakeRect.end(), snow.parameters.begin());
    }
    GameMgr* game = Game();
    if (game == nullptr)
        return;
    const zr::Camera& camera = game->GetActiveCamera();
    const plat::Vec3 p = camera.eye + camera.direction * kSnowAhead;
    if (snow.parameters.size() <= zr::kMenuGroundHeight)
        snow.parameters.resize(zr::kMenuGroundHeight + 1);
    // Ground and source are set anew each step, so the snow follows the camera. With the eye at
    // the origin looking along +z, flakes start at y 22.5 and z 20, and the ground lies at y
    // -22.5.
    snow.parameters[zr::kMenuGroundHeight] = p.y - kSnowHeight;
    Emit(dt, {p.x, p.y + kSnowHeight, p.z});
}

void MenuState::Emit(float dt, const plat::Vec3& source)
{
    if (!snow_)
        return;
    zr::ParticleSystem& snow = *snow_;
    // The step's time is counted twice, once by the snow step and once here: the menu has
    // always snowed at twice its nominal rate.
    const float t = emission_ + dt;
    // Each whole flake costs kEmissionPeriod seconds and the rest is kept. With emission_ at 1.0
    // and dt 0.2, t is 1.2, n is 1 and about 0.089 stays for the next step.
    const int n = static_cast<int>(t * kEmissionRate);
    emission_ = t - static_cast<float>(n) * kEmissionPeriod;
    // Tested after the accumulator is settled, so time does not pile up into a sudden burst while
    // there is no factory.
    if (snow.factory == nullptr)
        return;
    // A quaternion holds half the angle, so the sine and cosine of pi / 8 make a turn of 45
    // degrees about the z axis.
    const float half = std::sin(3.14159265358979f / 8.0f);
    const plat::Quaternion quarterTurn{0.0f, 0.0f, half, std::cos(3.14159265358979f / 8.0f)};
    for (int i = 0; i < n; ++i)
    {
        const auto r = flakeRandom_.NextValues<5>();
        // The cast is unchecked: the system's factory must make this particle type, or the writes
        // below land in the wrong object.
        auto* flake = static_cast<zr::VariableBillboardImageParticle*>(snow.factory());
        flake->deathCallback = nullptr;
        // An r[0] of 0 starts the flake 50 units to the -x side of the source, and 1 starts it
        // level with the source. The band lies to that side because the sideways velocity below
        // carries flakes toward +x.
        flake->position = {(r[0] - 0.5f) * kFlakeSpread + (source.x - kFlakeSpread / 2.0f), source.y,
                           source.z};
        flake->velocity = {r[2] * 5.0f + 2.0f, -2.0f - r[1] * 10.0f, 0.0f};
        flake->acceleration = {0.0f, 0.0f, 0.0f};
        flake->updateCallback = &zr::LinearParticleUpdate;
        flake->width = flake->height = (r[3] + 1.0f) * kFlakeSize;
        flake->parameters.assign(2, 0.0f);
        flake->texture = kFlakeRect;
        // The larger the flake, the more opaque.
        const float opacity = std::clamp((flake->width - kFlakeSize) * 0.22222222f, 0.0f, 1.0f);
        // Opacity goes into the top byte over white. An r[3] of 0.5 gives width 6.75, opacity 0.5
        // and a top byte of 127; an r[3] of 0 gives width 4.5 and an invisible flake.
        flake->colour = 0x00FFFFFFu | (static_cast<std::uint32_t>(opacity * 255.0f) << 24);
        flake->startRotation = quarterTurn;
        flake->spin = quarterTurn;
        flake->UpdateOrientation();
        flake->spinRate = r[4] * 0.6f + 0.08f;
        flake->age = 0.0f;
        flake->size = 1.0f;
        flake->sizeRate = 0.0f;
        flake->sizeAcceleration = 0.0f;
        flake->alpha = 1.0f;
        flake->alphaRate = 0.0f;
        flake->alphaAcceleration = 0.0f;
        snow.Emit(flake);
    }
}

// ---- a game in play ----

std::unique_ptr<GameState> InGameState::Update(float)
{
    GameMgr* game = Game();
    if (game == nullptr)
        return nullptr;
    unsigned w = 0, h = 0;
    GameMgr::GetScreenSize(&w, &h);
    // The left fifth is cut to whole pixels and the scene takes the remainder, so no column is
    // lost: a width of 1024 gives 204 and 820.
    const auto x = static_cast<std::uint32_t>(static_cast<float>(w) * 0.2f);
    game->SetSceneViewport({x, 0, w - x, h, 0.0f, 1.0f});
    game->SetScreenViewport({0, 0, w, h, 0.0f, 1.0f});
    game->UpdateTutorial();
    return nullptr;
}

// The order matters: the save needs the village that DestroyVillage takes away at the end.
void InGameState::Exit()
{
    // Through the game link, which outlives the manager's instance: leaving the program saves too.
    VQ::OBJ::SaveCurrentSlot();
    GameMgr::ExecuteMenuLine("UI_ClearMenus");
    // Its panels went with the menus; the next game starts with none open, and with the clock
    // running: the interact menu's pause and the pause menu's end with the game they stopped.
    if (GameMgr* game = Game())
    {
        game->SetInteractMenuOpen(false);
        if (game->GetPauseCount() > 0)
            game->ForceUnpauseGame();
    }
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->DestroyVillage();
}

bool LoadGameState::Enter()
{
    GameMgr* game = Game();
    if (game == nullptr || !game->LoadCurrentSlot())
        return false;
    // Reached only after a successful load, so a refused one leaves no in-game menu waiting in the
    // queue.
    GameMgr::QueueMenuLine("UI_SetMenu InGame");
    return true;
}

bool NewGameState::Enter()
{
    GameMgr* game = Game();
    if (game == nullptr)
        return false;
    if (VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance())
        objects->NewVillage(game->GetNewVillageName(), game->GetNewVillagerName(),
                            game->GetNewVillagerAttribute(), game->IsNewVillagerMale());
    GameMgr::ExecuteMenuLine("UI_SetMenu InGame");
    // The tutorial step lives in the game manager and outlasts a game, so it is wound back here;
    // the pending flag makes the next UpdateTutorial run the start of step 0.
    game->SetTutorialStep(0);
    game->SetTutorialEnterPending(true);
    return true;
}

} // namespace VQ
