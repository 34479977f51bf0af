/*
 * Drives clickable widgets from the pointer, one step per Update: the pointer machine gives the
 * next state, and SetState runs Activate on Active, stores the state and swaps the state image,
 * whose child index is the state number. The resolution button then compares its entry with the
 * configured screen size and stays Active while the two agree. The dropdown has its own SetState
 * and Update, so that its Active state lasts and holds the list open.
 */
#include "Game/UI/Button.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayMgr.h"
#include "Game/UI/DisplayModes.h"
#include "Game/UI/Pointer.h"

#include <utility>

namespace VQ::UI
{

namespace
{

std::int32_t ContextInt(const ObjectBase& widget)
{
    std::int32_t value = 0;
    widget.GetParamInt(kParamContext, value);
    return value;
}

} // namespace

Button::Button() : ObjectBase(true) {}

Button::Button(const Button& other) : ObjectBase(other), buttonText_(other.buttonText_) {}

ObjectBase* Button::Clone() const
{
    Button* copy = new Button(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void Button::SetState(int state)
{
    // Activate runs before the base stores the new state, so GetState still gives the old one
    // inside it. The images come last because they are chosen from the stored states.
    if (state == kStateActive)
        Activate();
    ObjectBase::SetState(state);
    RefreshStateImages();
}

void Button::Update(float)
{
    RunButtonMachine();
}

void Button::Render(float) {}

void Button::Show()
{
    RefreshStateImages();
    ShowOrdinaryChildren();
}

void Button::Hide() {}

void Button::RunButtonMachine()
{
    // Active lasts until the next update, which only goes back to Normal and does not read the
    // pointer.
    if (GetState() == kStateActive)
    {
        SetState(kStateNormal);
        return;
    }
    if (const int next = StepPointerMachine(GetState(), ReadPointer(*this)); next != GetState())
        SetState(next);
}

void Button::RefreshStateImages()
{
    if (ObjectBase* previous = ChildAt(GetPreviousState());
        previous != nullptr && previous != ChildAt(GetState()))
        previous->HideTree();
    // A hidden button (another menu's, or one not shown yet) keeps its images hidden: its Show
    // brings the right one up.
    if (ObjectBase* current = ChildAt(GetState()); current != nullptr && IsVisible())
        current->ShowWidget();
}

void Button::ShowOrdinaryChildren()
{
    const Children& children = GetChildren();
    for (std::size_t i = kStateImageCount; i < children.size(); ++i)
        children[i]->ShowWidget();
}

ObjectBase* Button::ChildAt(int index) const
{
    const Children& children = GetChildren();
    return index >= 0 && static_cast<std::size_t>(index) < children.size()
               ? children[static_cast<std::size_t>(index)]
               : nullptr;
}

// ---- ScreenResButton ----

void ScreenResButton::Bake(const float menuScale[2])
{
    Button::Bake(menuScale);
    mode_ = ContextInt(*this);
}

void ScreenResButton::Update(float)
{
    const std::pair<int, int>* resolution = ResolutionAt(mode_);
    if (resolution == nullptr)
    {
        SetState(kStateDisabled);
        return;
    }
    RunButtonMachine();
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    // The machine has just dropped Active to Normal, so a match sets Active again on every update;
    // Activate then runs each time and writes the same size back.
    if (config != nullptr && resolution->first == config->ScreenWidth().value &&
        resolution->second == config->ScreenHeight().value)
        SetState(kStateActive);
}

void ScreenResButton::Activate()
{
    const std::pair<int, int>* resolution = ResolutionAt(mode_);
    if (resolution == nullptr)
        return;
    // As "Gfx_SetResolution" leaves it: pending until the next device reset or start.
    zr::DisplayMgr::Instance()->GetPendingSettings().width = resolution->first;
    zr::DisplayMgr::Instance()->GetPendingSettings().height = resolution->second;
    if (zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance())
    {
        config->ScreenWidth().value = resolution->first;
        config->ScreenHeight().value = resolution->second;
    }
}

// ---- DropdownBox ----

void DropdownBox::SetState(int state)
{
    // Repeating a state does nothing here, so a box already open does not activate again.
    if (state == GetState())
        return;
    ObjectBase* list = ChildAt(kListChild);
    if (state == kStateNormal && list != nullptr)
        list->HideTree();
    if (state == kStateActive)
    {
        if (list != nullptr)
            list->ShowWidget();
        Activate();
    }
    // Goes straight to the base, since Button::SetState would run Activate a second time.
    ObjectBase::SetState(state);
    RefreshStateImages();
}

void DropdownBox::Update(float)
{
    // The button machine is left out while the box is open: it would turn Active into Normal on
    // the next update and close the list.
    if (GetState() != kStateActive)
    {
        RunButtonMachine();
        return;
    }
    // Clicks outside the box (on the list's items) leave the list open.
    const PointerState pointer = ReadPointer(*this);
    if (pointer.over && pointer.pressed)
        SetState(kStateNormal);
}

// Leaves out ShowOrdinaryChildren, which would bring up child 5, the list, even on a closed box.
void DropdownBox::Show()
{
    RefreshStateImages();
}

void DropdownBox::Hide()
{
    if (ObjectBase* list = ChildAt(kListChild))
        list->HideTree();
}

} // namespace VQ::UI
