#pragma once
// How the player tells the villager what to do: the game cursor's point becomes a ray through the
// 3D view; the object under it that offers something is the hover target; a left click on the
// ground walks there, a right click on an object opens a panel of action buttons for it, which
// pauses the game until a button is clicked or the panel is closed.
#include "Game/Links/WorldPicker.h"
#include "Game/Objects/ObjectHandle.h"
#include "Game/World/MovementGrid.h"
#include "Platform/Math/Vector.h"

#include <vector>

namespace zr
{
struct Camera;
class TextureFileHandle;
} // namespace zr

namespace VQ
{

class GameMgr;

namespace UI
{
class ActionButton;
class Header;
class Image;
} // namespace UI

namespace interact
{
// Left of this the screen belongs to the heads-up panel; the view's part maps to 0..1 by the
// scale.
constexpr float kViewLeft = 0.2f;
constexpr float kViewScaleX = 1.25f;
constexpr float kMargin = 0.0325f;
constexpr float kButtonWidth = 0.16f;
constexpr float kButtonHeight = 0.035f;
constexpr float kPanelWidth = 2.0f * kMargin + kButtonWidth;
constexpr float kFirstRow = 0.065f;
constexpr float kRowPitch = 0.042f;
constexpr float kHeartsShift = 0.035f;
constexpr float kLabelOffsetX = 0.008f;
constexpr float kLabelOffsetY = 0.00766f;
constexpr float kHeartsX = kPanelWidth - 0.07f;
constexpr float kHeartsY = 0.04f;
constexpr float kHeartsWidth = 0.04f;
constexpr float kHeartsHeight = 0.055f;
constexpr float kPanelEdge = 0.0525f;
constexpr float kButtonEdge = 0.01f;
constexpr int kPanelLayer = 7;
constexpr int kButtonLayer = 8;
constexpr int kHeartsLayer = 9;
constexpr float kNoHearts = -1.0f;
} // namespace interact

// The tool tip of an action the current tutorial step does not allow.
inline constexpr const char* kTutorialRefusal = "Please follow the tutorial's instructions.";

// What a right click on the target shows: the main panel's actions, and for the player's own
// villager the actions of the first item it carries in a second panel to the right.
struct InteractMenuPlan
{
    OBJ::ObjectHandle target;
    std::vector<int> actions;
    OBJ::ObjectHandle item;
    std::vector<int> itemActions;
    // The target's feeling for the player: shown as hearts when it is 0 or more.
    float hearts = interact::kNoHearts;
    // Top-left corner of the main panel, moved so that the menu stays on the screen.
    plat::Vec2 position;
    float height = 0.0f;
    float itemHeight = 0.0f;
};

// The game cursor's picks, handed to the functions below for the game manager in play.
class GamePicker final : public UI::WorldPicker
{
public:
    void UpdateHoverTarget(float x, float y) override;
    void HandleWorldClick(float x, float y, bool rightButton) override;
};

// The ray under the screen point (0..1 across and down the whole screen), in the frame of the
// area the camera looks into.
OBJ::MovementGrid::PickRay MakePickRay(const zr::Camera& camera, const plat::Vec2& point);

// False when the target offers the player nothing: no panel, no pause.
bool PlanInteractMenu(const OBJ::Object& player, const OBJ::Object& target, const plat::Vec2& point,
                      InteractMenuPlan* plan);

// Why the player cannot start the action on the target now (the tutorial's refusal first, then
// the action's own preconditions); null when it can.
const char* ActionRefusal(const OBJ::Object& player, int action, const OBJ::Object* target);

// The hover pick of the game cursor, once per step while it is over no widget.
void UpdateHoverTarget(GameMgr& game, const plat::Vec2& point);
// The click pick, in every step in which a button is down over the view.
void HandleWorldClick(GameMgr& game, const plat::Vec2& point, bool rightButton);
// What a right click at the point would open the menu of: the object in front of the ground
// that offers something, or none.
OBJ::ObjectHandle ClickTarget(GameMgr& game, const plat::Vec2& point);
// Pauses the game and shows the panel; nothing when the target offers nothing.
void OpenInteractMenu(GameMgr& game, const plat::Vec2& point, const OBJ::ObjectHandle& target);
// The loaded menu "InGame", which the game's own panels hang in; null when it is not loaded.
UI::Header* FindInGameMenu();
// A texture of the skin's image folder.
zr::TextureFileHandle LoadSkinImage(const char* file);
// Attaches a panel built in code to the menu and shows it with the menu: at once while the menu
// is shown, else whenever the menu is shown next.
void AttachPanel(UI::Header& menu, UI::Image* panel);

// A bordered panel with the target's name as its title and, for hearts of 0 or more, the hearts
// meter over its background.
UI::Image* CreateInteractPanel(const char* name, const plat::Vec2& size, const plat::Vec2& position,
                               const OBJ::ObjectHandle& target, float hearts);
// A button of the row with its five state images, its action and target not set yet.
UI::ActionButton* CreateActionButton(int row, bool heartsShift);
// The action's button and label in the panel, enabled when the player may start it now, else
// disabled with the reason as its tool tip.
void AddActionButton(UI::Image& panel, int row, bool heartsShift, int action,
                     const OBJ::ObjectHandle& target);

// The plan's panels as children of the in-game menu, shown; without that menu they are built
// but hang nowhere.
void ShowInteractPanels(const InteractMenuPlan& plan);
// Takes the panels out of the in-game menu again.
void RemoveInteractPanels();
// Drops whatever the player's villager meant to do and sends it walking there.
void WalkPlayerTo(const OBJ::Vector3& point);
bool IsVillagerAwake(const OBJ::Object& villager);

} // namespace VQ
