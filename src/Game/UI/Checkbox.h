#pragma once
// A toggle: each click flips the tick and activates. It shows one of seven state images, its
// first seven children: Disabled, then unticked Normal, MouseOver and Depressed, then ticked
// Normal, MouseOver and Depressed; children from index 7 on are ordinary children. The settings
// kinds mirror a graphics setting and send its "Gfx_" command; the setting stays the truth, so
// from the next step on the box shows what the command left.
#include "Application/ConfigurationMgr.h"
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class Checkbox : public ObjectBase
{
public:
    static constexpr int kStateImageCount = 7;
    // Added to the state for the ticked images.
    static constexpr int kTickedOffset = 3;

    Checkbox();
    Checkbox(const Checkbox& other);

    // The copy is a plain check box.
    ObjectBase* Clone() const override;
    void SetState(int state) override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;

    bool IsTicked() const { return ticked_; }
    void SetTicked(bool ticked) { ticked_ = ticked; }

protected:
    void RunCheckboxMachine();
    void RefreshImages();

private:
    bool ticked_ = false;
};

// A check box over one boolean graphics setting and the command that sets it.
class SettingsCheckbox : public Checkbox
{
public:
    using Setting = zr::ConfigurationMgr::BoolSetting& (zr::ConfigurationMgr::*)();

    SettingsCheckbox(const char* command, Setting setting);

    void Update(float dt) override;
    // Queues "<command> 1" when now ticked, "<command> 0" when not.
    void Activate() override;

private:
    const char* command_;
    Setting setting_;
};

class FogCheckbox : public SettingsCheckbox
{
public:
    FogCheckbox();
};

class ShadowCheckbox : public SettingsCheckbox
{
public:
    ShadowCheckbox();
};

// Disabled for good on hardware below pixel shader 2.0.
class ShaderCheckbox : public SettingsCheckbox
{
public:
    ShaderCheckbox();
    void Update(float dt) override;
};

class ReflectionsCheckbox : public SettingsCheckbox
{
public:
    ReflectionsCheckbox();
};

} // namespace VQ::UI
