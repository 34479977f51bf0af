#include "Game/UI/KeyTrigger.h"

#include "Application/Window/InputMgr.h"

namespace VQ::UI
{

KeyTrigger::KeyTrigger() : ObjectBase(false) {}

KeyTrigger::KeyTrigger(const KeyTrigger& other) : ObjectBase(other), keyCode_(other.keyCode_) {}

void KeyTrigger::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    keyCode_ = 0;
    GetParamInt(kParamContext, keyCode_);
    SetSize(0.0f, 0.0f);
}

ObjectBase* KeyTrigger::Clone() const
{
    KeyTrigger* copy = new KeyTrigger(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void KeyTrigger::Update(float)
{
    // The input manager answers "up" for codes outside 0..255, so those never fire.
    const zr::InputMgr* input = zr::InputMgr::Instance();
    const bool down = input != nullptr && input->IsKeyDown(keyCode_);
    // Keys typed into the console are its own: the Escape that closes it, still held once text
    // mode has ended, must not also resume or pause the game behind it.
    if (input != nullptr && input->IsTextMode())
    {
        typed_ = true;
        held_ = false;
        return;
    }
    if (typed_ && down)
        return;
    typed_ = false;
    if (down)
    {
        held_ = true;
    }
    else if (held_)
    {
        held_ = false;
        Activate();
    }
}

void KeyTrigger::Render(float) {}

void KeyTrigger::Show() {}

void KeyTrigger::Hide() {}

} // namespace VQ::UI
