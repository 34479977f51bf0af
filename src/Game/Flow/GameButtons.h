#pragma once
// The buttons of the menus that reach the game: the interact menu's gossip button and the save
// menus' slot buttons. The game flow registers them with the menu manager.
#include "Game/UI/Button.h"

namespace VQ::UI
{

// Closes the interact menu, stopping the player's current action first unless "Context" says
// the action goes on.
class GossipButton : public Button
{
public:
    void Bake(const float menuScale[2]) override;
    void Activate() override;
    bool KeepsAction() const { return keepAction_; }

private:
    bool keepAction_ = true;
};

// Chooses its save slot, and stays lit while that slot is the chosen one and holds a save.
class SaveSlotButton : public Button
{
public:
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Activate() override;
    int GetSlot() const { return slot_; }

private:
    bool IsChosen() const;

    int slot_ = 0;
};

} // namespace VQ::UI
