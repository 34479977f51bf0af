#pragma once
// Keeps exactly one of its choices (usually buttons) selected: the selected one is held Disabled,
// so it shows its Disabled image and cannot be clicked; a click on another runs that choice's own
// activation, and the next step moves the selection to it.
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class RadioCollection : public ObjectBase
{
public:
    RadioCollection();

    // Base bake, then the presets by name: "ScreenResRadioCollection" selects the current
    // screen size, "Gender" the new villager's.
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;

    int GetSelected() const { return selected_; }
    void SetSelected(int selected) { selected_ = selected; }

private:
    ObjectBase* ChildAt(int index) const;

    int selected_ = 0;
};

} // namespace VQ::UI
