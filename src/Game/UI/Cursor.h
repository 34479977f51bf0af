#pragma once
// The mouse pointer as a widget of the current menu. It follows the input manager's cursor,
// shows one of up to six pointer images (its children: plain, interact and text style, each up
// and pressed) by the style of the widget under it and the left button, and raises the menu
// manager's tooltip over widgets that have one. The game cursor of the in-game menu hands the
// pointer to the game's picking in the 3D view when no widget is under it.
#include "Game/UI/ObjectBase.h"

namespace VQ::UI
{

class Cursor : public ObjectBase
{
public:
    // Seconds the pointer must rest before a tooltip shows: at once.
    static constexpr float kToolTipDelay = 0.0f;
    // The tooltip's gap below the pointer image.
    static constexpr float kToolTipGap = 0.006f;

    Cursor();

    bool HitTest(const float point[2]) const override;
    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;

    // The game's picks when no widget takes the pointer; a menu's plain cursor has none.
    virtual void ClickPick(const float position[2], bool rightButton);
    virtual void HoverPick(const float position[2]);

    int GetImageIndex() const { return imageIndex_; }
    int GetStyle() const { return style_; }
    const float* GetPointer() const { return pointer_; }
    bool IsButtonDown() const { return buttonDown_; }
    float GetHoverTime() const { return hoverTime_; }

private:
    // style x 2 + pressed, the last child when there are fewer images.
    int ChooseImage() const;
    void ShowImage(int index);
    // The root of the menu the cursor is in: hit tests search the whole menu.
    ObjectBase* MenuRoot();

    int imageIndex_ = 0;
    int style_ = kCursorPlain;
    float pointer_[2] = {0.0f, 0.0f};
    bool buttonDown_ = false;
    float hoverTime_ = 0.0f;
};

// The in-game cursor: its picks go to the game manager's picker.
class GameCursor : public Cursor
{
public:
    void ClickPick(const float position[2], bool rightButton) override;
    void HoverPick(const float position[2]) override;
};

} // namespace VQ::UI
