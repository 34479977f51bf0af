#pragma once
// The clickable widget: a state machine over the mouse that shows one of five state images (its
// first five children: Disabled, Normal, MouseOver, Depressed, Active) and activates when a press
// that began on it is released on it. Children from index 5 on are ordinary children. The
// sliders and the lists build on it here; the interact menu's action buttons and the gossip and
// save-slot buttons, which reach the game, in the game flow.
#include "Foundation/String.h"
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class Button : public ObjectBase
{
public:
    // Children below this index are the state images.
    static constexpr int kStateImageCount = 5;

    Button();
    Button(const Button& other);

    ObjectBase* Clone() const override;
    // Setting Active activates, every time; the state images follow the change.
    void SetState(int state) override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;

    // Carried with the button and its copies; no button reads it.
    const QF::String& GetButtonText() const { return buttonText_; }
    void SetButtonText(const char* text) { buttonText_ = text; }

protected:
    // The button's step over the mouse: hover, press, release on it, back to rest.
    void RunButtonMachine();
    // Hides the previous state's image and shows the current one's (only while the button is
    // shown itself).
    void RefreshStateImages();
    // Shows the children from the first ordinary one on.
    void ShowOrdinaryChildren();
    // The child at that index, or null.
    ObjectBase* ChildAt(int index) const;

private:
    QF::String buttonText_;
};

// Makes one of the display's resolutions the configured one; stays lit while it is, and is
// disabled for good when the display has no such entry.
class ScreenResButton : public Button
{
public:
    void Bake(const float menuScale[2]) override;
    void Update(float dt) override;
    void Activate() override;
    int GetMode() const { return mode_; }

private:
    int mode_ = 0;
};

// A button whose child 5 is a list that opens while the box is Active. The open list is drawn by
// the tree walk like any shown child; drawing it once more here would put its texts twice.
class DropdownBox : public Button
{
public:
    static constexpr int kListChild = kStateImageCount;

    void SetState(int state) override;
    void Update(float dt) override;
    void Show() override;
    void Hide() override;
};

} // namespace VQ::UI
