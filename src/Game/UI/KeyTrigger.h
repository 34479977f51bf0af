#pragma once
// A keyboard shortcut of a menu: runs its command once each time its key is released, while the
// trigger's menu is current. It takes no room on the screen and is never hit by the mouse.
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class KeyTrigger : public ObjectBase
{
public:
    KeyTrigger();
    KeyTrigger(const KeyTrigger& other);

    // Base bake, then the key code from "Context"; the size becomes (0, 0).
    void Bake(const float menuScale[2]) override;
    ObjectBase* Clone() const override;
    void Update(float dt) override;
    void Render(float value) override;
    // Its children are never shown.
    void Show() override;
    void Hide() override;

    int GetKeyCode() const { return keyCode_; }
    bool IsHeld() const { return held_; }

private:
    int keyCode_ = 0;
    bool held_ = false;
    bool typed_ = false; // text mode was on; a key still down from then is not ours
};

} // namespace VQ::UI
