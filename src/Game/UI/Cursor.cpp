/*
 * Update reads the pointer and buttons from the input manager, then searches the whole menu for
 * the widget under the pointer. A widget found without the right button down supplies the cursor
 * style and perhaps a tooltip; otherwise the position goes to the virtual HoverPick and ClickPick,
 * which GameCursor forwards to the world picker. The style and the left button then choose which
 * child image is shown, and the cursor moves last.
 */
#include "Game/UI/Cursor.h"

#include "Application/Window/InputMgr.h"
#include "Game/Links/WorldPicker.h"
#include "Game/UI/MenuMgr.h"
#include "Platform/Input/Mouse.h"

#include <cmath>

namespace VQ::UI
{

namespace
{
// Smaller motion than this is the hand resting on the mouse.
constexpr float kMoveThreshold = 0.0001f;
} // namespace

Cursor::Cursor() : ObjectBase(false) {}

// The cursor lies under its own pointer, so it must not answer the search that Update starts at
// the menu root.
bool Cursor::HitTest(const float*) const
{
    return false;
}

void Cursor::Update(float dt)
{
    const zr::InputMgr* input = zr::InputMgr::Instance();
    if (input == nullptr)
        return;
    pointer_[0] = input->GetCursorX();
    pointer_[1] = input->GetCursorY();
    MenuMgr* menus = MenuMgr::Instance();
    if (std::fabs(input->GetMovementX()) >= kMoveThreshold ||
        std::fabs(input->GetMovementY()) >= kMoveThreshold)
    {
        // Motion restarts the rest time and hides the tip. With a delay of 0 the test below still
        // passes in the same step, so the tip can be placed afresh at the new position.
        hoverTime_ = 0.0f;
        if (menus != nullptr)
            menus->SetToolTipVisible(false);
    }
    else
    {
        hoverTime_ += dt;
    }
    buttonDown_ = input->IsButtonDown(plat::kMouseLeft);
    const bool rightDown = input->IsButtonDown(plat::kMouseRight);

    ObjectBase* root = MenuRoot();
    ObjectBase* hit = root != nullptr ? root->HitTestTree(pointer_) : nullptr;
    if (hit != nullptr && !rightDown)
    {
        QF::String tip;
        if (menus != nullptr && hoverTime_ >= kToolTipDelay && !menus->IsToolTipVisible() &&
            hit->FindToolTip(tip))
        {
            const auto& children = GetChildren();
            const std::size_t shown = static_cast<std::size_t>(imageIndex_);
            // An image index of -1 casts to a huge value, fails the bound and counts as height 0.
            const float imageHeight = shown < children.size() ? children[shown]->GetSize()[1] : 0.0f;
            menus->PlaceToolTip(pointer_[0], pointer_[1] + imageHeight + kToolTipGap);
            menus->SetToolTipText(tip.CStr());
            menus->SetToolTipVisible(true);
        }
        style_ = hit->GetCursorStyle();
    }
    else
    {
        // The right button reaches the game even over widgets; they never see it.
        style_ = kCursorPlain;
        HoverPick(pointer_);
        // This runs on every step while a button is held, not once per press. With both buttons
        // down it counts as a right click.
        if (buttonDown_ || rightDown)
            ClickPick(pointer_, rightDown);
    }

    const int next = ChooseImage();
    if (next != imageIndex_)
        ShowImage(next);
    SetPosition(pointer_);
}

void Cursor::Render(float) {}

void Cursor::Show()
{
    if (GetChildren().empty())
    {
        HideTree();
        return;
    }
    imageIndex_ = ChooseImage();
    GetChildren()[static_cast<std::size_t>(imageIndex_)]->ShowWidget();
}

void Cursor::Hide() {}

void Cursor::ClickPick(const float*, bool) {}

void Cursor::HoverPick(const float*) {}

int Cursor::ChooseImage() const
{
    const int count = static_cast<int>(GetChildren().size());
    // Style 1 with the button down gives 1 x 2 + 1 = 3; with only two images that becomes 1, and
    // without children it becomes -1.
    const int index = style_ * 2 + (buttonDown_ ? 1 : 0);
    return index < count ? index : count - 1;
}

void Cursor::ShowImage(int index)
{
    const auto& children = GetChildren();
    if (imageIndex_ >= 0 && static_cast<std::size_t>(imageIndex_) < children.size())
        children[static_cast<std::size_t>(imageIndex_)]->HideTree();
    if (index >= 0)
        children[static_cast<std::size_t>(index)]->ShowWidget();
    imageIndex_ = index;
}

// A cursor without a parent is its own root, so the result is not null.
ObjectBase* Cursor::MenuRoot()
{
    ObjectBase* root = this;
    while (root->GetParent() != nullptr)
        root = root->GetParent();
    return root;
}

void GameCursor::ClickPick(const float position[2], bool rightButton)
{
    if (WorldPicker* picker = GetWorldPicker())
        picker->HandleWorldClick(position[0], position[1], rightButton);
}

void GameCursor::HoverPick(const float position[2])
{
    if (WorldPicker* picker = GetWorldPicker())
        picker->UpdateHoverTarget(position[0], position[1]);
}

} // namespace VQ::UI
