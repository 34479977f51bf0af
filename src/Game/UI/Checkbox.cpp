/*
 * Runs tick boxes from the pointer and ties some of them to configuration settings. A completed
 * click flips the tick, calls Activate and returns to Normal, and the image shown depends on both
 * state and tick. For a settings box, Activate only queues a console command; its Update then
 * copies the configured value back into the tick, so the configuration has the last word.
 */
#include "Game/UI/Checkbox.h"

#include "Application/CommandMgr.h"
#include "Display/DisplayMgr.h"
#include "Game/UI/Pointer.h"

#include <string>

namespace VQ::UI
{

namespace
{

// ps_2_0 and up (the display manager's pixel shader levels).
constexpr int kShaderLevel20 = 5;

} // namespace

Checkbox::Checkbox() : ObjectBase(true) {}

Checkbox::Checkbox(const Checkbox& other) : ObjectBase(other), ticked_(other.ticked_) {}

ObjectBase* Checkbox::Clone() const
{
    Checkbox* copy = new Checkbox(*this);
    CloneChildrenInto(*copy);
    return copy;
}

void Checkbox::SetState(int state)
{
    ObjectBase::SetState(state);
    RefreshImages();
}

void Checkbox::Update(float)
{
    RunCheckboxMachine();
}

void Checkbox::Render(float) {}

void Checkbox::Show()
{
    RefreshImages();
    const Children& children = GetChildren();
    for (std::size_t i = kStateImageCount; i < children.size(); ++i)
        children[i]->ShowWidget();
}

void Checkbox::Hide() {}

void Checkbox::RunCheckboxMachine()
{
    const int state = GetState();
    const int next = StepPointerMachine(state, ReadPointer(*this));
    // The tick flips before Activate, because the settings boxes build their command from the new
    // value. SetState then stores Normal in place of Active and redraws with the new tick.
    if (state == kStateDepressed && next == kStateActive)
    {
        ticked_ = !ticked_;
        Activate();
        SetState(kStateNormal);
    }
    else if (next != state)
    {
        SetState(next);
    }
}

void Checkbox::RefreshImages()
{
    const Children& children = GetChildren();
    const std::size_t images = std::min<std::size_t>(kStateImageCount, children.size());
    // All images are hidden first, since a changed tick calls for another image even when the
    // state stays the same.
    for (std::size_t i = 0; i < images; ++i)
        children[i]->HideTree();
    // A hidden box keeps its images hidden: its Show brings the right one up.
    if (!IsVisible())
        return;
    const int state = GetState();
    // Disabled has one image for both tick values; the other states find their ticked image
    // kTickedOffset children further on.
    const std::size_t shown =
        static_cast<std::size_t>(state == kStateDisabled ? 0 : state + (ticked_ ? kTickedOffset : 0));
    if (shown < children.size())
        children[shown]->ShowWidget();
}

SettingsCheckbox::SettingsCheckbox(const char* command, Setting setting)
    : command_(command), setting_(setting)
{
}

void SettingsCheckbox::Update(float dt)
{
    Checkbox::Update(dt);
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    if (config == nullptr)
        return;
    // If a command queued by a click has not changed the setting yet, the tick falls back to the
    // old value here until a later update sees the new one.
    const bool value = (config->*setting_)().value;
    if (value != IsTicked())
    {
        SetTicked(value);
        RefreshImages();
    }
}

void SettingsCheckbox::Activate()
{
    // A fog box just ticked queues "Gfx_SetFog 1", and "Gfx_SetFog 0" once unticked.
    const std::string line = std::string(command_) + (IsTicked() ? " 1" : " 0");
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->QueueCommand(QF::String(line.c_str()));
}

FogCheckbox::FogCheckbox() : SettingsCheckbox("Gfx_SetFog", &zr::ConfigurationMgr::Fog) {}

ShadowCheckbox::ShadowCheckbox() : SettingsCheckbox("Gfx_SetShadows", &zr::ConfigurationMgr::Shadows) {}

ShaderCheckbox::ShaderCheckbox() : SettingsCheckbox("Gfx_SetSpecular", &zr::ConfigurationMgr::Specular) {}

void ShaderCheckbox::Update(float dt)
{
    const zr::DisplayMgr* display = zr::DisplayMgr::Instance();
    // Set ahead of the base update, so the pointer machine already starts from Disabled; level 4
    // disables the box, level 5 does not.
    if (display == nullptr || display->GetPixelShaderLevel() < kShaderLevel20)
        SetState(kStateDisabled);
    SettingsCheckbox::Update(dt);
}

ReflectionsCheckbox::ReflectionsCheckbox()
    : SettingsCheckbox("Gfx_SetReflections", &zr::ConfigurationMgr::Reflections)
{
}

} // namespace VQ::UI
