/*
 * Samples the input manager's cursor and left button for one widget, and turns such a sample into
 * the next state number. StepPointerMachine keeps nothing between calls, so the caller passes in
 * the present state and stores the result.
 */
#include "Game/UI/Pointer.h"

#include "Application/Window/InputMgr.h"
#include "Platform/Input/Mouse.h"

namespace VQ::UI
{

bool GetPointerPosition(float out[2])
{
    const zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return false;
    out[0] = input->GetCursorX();
    out[1] = input->GetCursorY();
    return true;
}

PointerState ReadPointer(const ObjectBase& widget)
{
    PointerState state;
    float at[2];
    if (!GetPointerPosition(at))
        return state;
    state.over = widget.HitTest(at);
    // Instance needs no null check here: GetPointerPosition returned true, which it does only with
    // a manager.
    state.pressed = zr::InputMgr::Instance()->IsButtonDown(plat::kMouseLeft);
    return state;
}

} // namespace VQ::UI

namespace VQ::UI
{

int StepPointerMachine(int state, const PointerState& pointer)
{
    switch (state)
    {
    case kStateNormal:
        return pointer.over && !pointer.pressed ? kStateMouseOver : state;
    case kStateMouseOver:
        // Leaving is tested before the button, so a press dragged off the widget ends in Normal,
        // not Active.
        if (!pointer.over)
            return kStateNormal;
        return pointer.pressed ? kStateDepressed : state;
    case kStateDepressed:
        if (!pointer.over)
            return kStateNormal;
        return pointer.pressed ? state : kStateActive;
    default:
        return state;
    }
}

} // namespace VQ::UI
