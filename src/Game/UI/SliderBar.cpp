/*
 * Turns the pointer's place along the bar into a fraction, and that fraction into a number at the
 * end of a queued command. Update runs the button's state machine first and takes the pointer only
 * if the bar is Depressed afterwards. Activate reads the stored fraction, not the pointer.
 */
#include "Game/UI/SliderBar.h"

#include "Application/CommandMgr.h"
#include "Game/UI/Pointer.h"
#include "Platform/System/Text.h"

#include <string>

namespace VQ::UI
{

SliderBar::SliderBar() = default;

void SliderBar::Bake(const float menuScale[2])
{
    Button::Bake(menuScale);
    float range[2] = {0.0f, 1.0f};
    GetParamPair(kParamSliderRange, range);
    rangeStart_ = range[0];
    rangeEnd_ = range[1];
    if (HasParam(kParamExecCommand))
    {
        prefix_ = GetParamText(kParamExecCommand);
    }
    else
    {
        // The line the release queues then echoes where the command should have been.
        const std::string echo = std::string("echo \"No Exec Command Parsed for object: ") + GetName().CStr();
        // The quote opened before the message stays open here, because Activate ends its line with
        // the closing one.
        prefix_ = echo.c_str();
    }
    vertical_ = false;
    GetParamBool(kParamVerticalSlider, vertical_);
}

void SliderBar::Update(float)
{
    RunButtonMachine();
    const int axis = vertical_ ? 1 : 0;
    float at[2];
    GetAbsolutePosition(at);
    float pointer[2];
    // Depressed means the pointer is on the bar, so the value stays inside 0..1.
    if (GetState() == kStateDepressed && GetPointerPosition(pointer))
        value_ = (pointer[axis] - at[axis]) / GetSize()[axis];
    // The state number serves as the child index, so the children must stand in the order of the
    // states.
    ObjectBase* knob = ChildAt(GetState());
    if (knob == nullptr)
        return;
    float position[2] = {knob->GetPosition()[0], knob->GetPosition()[1]};
    // Half the knob's length is taken off to centre it on the value: a bar of 200 at 0.25 with a
    // knob of 20 puts it at 40.
    position[axis] = GetSize()[axis] * value_ - knob->GetSize()[axis] * 0.5f;
    knob->SetPosition(position);
}

void SliderBar::Activate()
{
    // Linear mapping: a range of 20 to 120 at 0.25 sends 45. A range whose start is above its end
    // simply runs backwards.
    const float sent = rangeStart_ + (rangeEnd_ - rangeStart_) * value_;
    const std::string line = std::string(prefix_.CStr()) + plat::FormatC(" %f\"", static_cast<double>(sent));
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand(QF::String(line.c_str()));
}

} // namespace VQ::UI
