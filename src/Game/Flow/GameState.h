#pragma once
// The game is always in exactly one state: the intro waiting for a key, the menu over its falling
// snow, or a game (loaded or new) in play. A state's Update hands back its successor (owned by
// the caller) or null to stay; the game manager runs the change.
#include "Game/World/RandomTable.h"
#include "Particles/ParticleSystem.h"

#include <memory>

namespace VQ
{

class GameState
{
public:
    virtual ~GameState() = default;
    // False refuses the state: the one before it is entered again.
    virtual bool Enter() = 0;
    virtual std::unique_ptr<GameState> Update(float dt) = 0;
    virtual void Exit() = 0;
    // A game in play is saved and let go by its Exit: it cannot simply be entered again.
    virtual bool IsGameInPlay() const { return false; }
};

class IntroState final : public GameState
{
public:
    bool Enter() override;
    // Any key but the console key (alone, or as the lowest one down) leads to the menu.
    std::unique_ptr<GameState> Update(float dt) override;
    void Exit() override {}
};

class MenuState final : public GameState
{
public:
    // The console key: holding it in the intro opens the console, not the menu.
    static constexpr int kConsoleKey = 41;
    static constexpr float kClockWrap = 240.0f;
    static constexpr float kEmissionRate = 0.9f;         // flakes per second of the accumulator
    static constexpr float kEmissionPeriod = 1.1111112f; // the float nearest 1 / 0.9
    static constexpr float kBurstSpacing = 15.0f;
    static constexpr float kSnowAhead = 20.0f;  // the snow falls this far in front of the eye
    static constexpr float kSnowHeight = 22.5f; // above and below that point
    static constexpr std::uint32_t kClearColour = 0xFF004080u;

    bool Enter() override;
    std::unique_ptr<GameState> Update(float dt) override;
    void Exit() override;

    // The snow of one step; only while particles are on.
    void SnowStep(float dt);
    void Emit(float dt, const plat::Vec3& source);

    float GetClock() const { return clock_; }
    float GetEmissionAccumulator() const { return emission_; }
    float GetBurstClock() const { return burstClock_; }
    float GetBurstInterval() const { return burstInterval_; }
    const zr::ParticleSystemHandle& GetSnow() const { return snow_; }

private:
    float clock_ = 0.0f;
    zr::ParticleSystemHandle snow_;
    float emission_ = 0.0f;
    float burstClock_ = 0.0f;
    float burstInterval_ = 0.0f;
    // Bursts and flakes draw from the table with indices of their own.
    zr::RandomTable burstRandom_;
    zr::RandomTable flakeRandom_;
};

// A game in play: the scene fills the right 80 % of the screen beside the heads-up panel.
class InGameState : public GameState
{
public:
    std::unique_ptr<GameState> Update(float dt) override;
    // Saves the game and lets the village go; no pause outlives it.
    void Exit() override;
    bool IsGameInPlay() const override { return true; }
};

class LoadGameState final : public InGameState
{
public:
    // False when the current slot holds no readable save.
    bool Enter() override;
};

class NewGameState final : public InGameState
{
public:
    bool Enter() override;
};

// "Intro", "Menu", "LoadGame" or "NewGame" in any case; null for any other name.
std::unique_ptr<GameState> MakeGameState(std::string_view name);

} // namespace VQ
