#pragma once
// One verb of the interact menu: a button that carries an action and its target. Clicked, it
// gives the player's villager that one request in place of any it had and asks the game manager
// to close the menu at the start of the next step. Built by the interact menu's code, never
// named in a layout.
#include "Game/Objects/ObjectHandle.h"
#include "Game/UI/Button.h"

namespace VQ::UI
{

class ActionButton : public Button
{
public:
    ActionButton() = default;
    ~ActionButton() override;

    void Activate() override;

    void SetAction(int action) { action_ = action; }
    int GetAction() const { return action_; }
    void SetTarget(const VQ::OBJ::ObjectHandle& target) { target_ = target; }
    const VQ::OBJ::ObjectHandle& GetTarget() const { return target_; }

private:
    VQ::OBJ::ObjectHandle target_;
    int action_ = 0;
};

} // namespace VQ::UI
