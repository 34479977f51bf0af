#pragma once
// What the clickable widgets read of the mouse each logic step: whether the game's pointer is over
// them and whether the left button is down, and the step they all share. Without an input
// manager the pointer is nowhere.
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

struct PointerState
{
    bool over = false;
    bool pressed = false;
};

PointerState ReadPointer(const ObjectBase& widget);
// The pointer in screen units; false without an input manager.
bool GetPointerPosition(float out[2]);

// The clickable widgets' common step: Normal goes MouseOver when the pointer comes over unpressed
// (a press that began elsewhere arms nothing); MouseOver goes Normal when it leaves, Depressed
// when pressed; Depressed goes Normal when it leaves, Active when released on the widget. Every
// other state stays.
int StepPointerMachine(int state, const PointerState& pointer);

} // namespace VQ::UI
