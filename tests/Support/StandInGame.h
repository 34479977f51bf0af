#pragma once
// The game manager as the objects see it, for tests that run objects without the game: it is the
// objects' game link while it lives, and answers with what the test has put in its fields (the
// tutorial finished, nothing culled, no reward logging, no hover target). Each save the objects
// ask for is counted and succeeds.
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/ObjectHandle.h"

#include <cstdint>

namespace VQ::OBJ
{

class StandInGame : public GameLink
{
public:
    StandInGame() { SetGameLink(this); }
    explicit StandInGame(std::uint32_t step) : StandInGame() { tutorialStep = step; }
    ~StandInGame() override { SetGameLink(nullptr); }
    StandInGame(const StandInGame&) = delete;
    StandInGame& operator=(const StandInGame&) = delete;

    std::uint32_t GetTutorialStep() const override { return tutorialStep; }
    CullingView GetCullingView() const override { return view; }
    bool IsRewardLogging() const override { return rewardLogging; }
    ObjectHandle GetHoverTarget() const override { return hoverTarget; }
    bool SaveCurrentSlot() override
    {
        ++saves;
        return true;
    }

    std::uint32_t tutorialStep = kLastTutorialStep + 1;
    CullingView view;
    bool rewardLogging = false;
    ObjectHandle hoverTarget;
    int saves = 0;
};

} // namespace VQ::OBJ
