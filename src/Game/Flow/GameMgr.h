#pragma once
// A stand-in until the game flow is built: it takes the input snapshot, runs the queued console
// lines and steps the objects and particles each logic step, and asks them to draw each frame. Created last
// at start-up and released first at shutdown; the main loop calls Update once per logic step and Render once
// per rendered frame.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Game/Objects/GameLinks.h"

#include <cstdint>

namespace VQ
{

class GameMgr : public QF::Singleton<GameMgr>, public QF::PoolObject, public VQ::OBJ::GameLink
{
public:
    // The tutorial's last step; above it the tutorial is finished.
    static constexpr std::uint32_t kLastTutorialStep = VQ::OBJ::kLastTutorialStep;

    // Creates the game layer (so far the village manager and the object manager) and answers the objects'
    // questions.
    GameMgr();
    ~GameMgr() override;
    GameMgr(const GameMgr&) = delete;
    GameMgr& operator=(const GameMgr&) = delete;

    // One logic step of step seconds: the input snapshot first, then the queued console lines,
    // then the game objects, then the particles.
    void Update(float step);
    // One frame (the game objects, then the particles); interpolation is the time in seconds since the last
    // logic step.
    void Render(float interpolation);

    // While the lock is on, developer features stay shut (the window manager, debug windows,
    // camera cycling). On after construction.
    bool IsDebugLocked() const { return debugLock_; }
    void SetDebugLock(bool locked) { debugLock_ = locked; }

    std::uint32_t GetTutorialStep() const override { return tutorialStep_; }
    // The debug manager's "RewardLogging" switch; off without a debug manager.
    bool IsRewardLogging() const override;
    void SetTutorialStep(std::uint32_t step) { tutorialStep_ = step; }
    bool IsTutorialFinished() const { return tutorialStep_ > kLastTutorialStep; }
    std::uint8_t GetTutorialEnterPending() const { return tutorialEnterPending_; }
    void SetTutorialEnterPending(std::uint8_t pending) { tutorialEnterPending_ = pending; }

private:
    bool debugLock_ = true;
    std::uint32_t tutorialStep_ = 0;
    std::uint8_t tutorialEnterPending_ = 0;
};

} // namespace VQ
