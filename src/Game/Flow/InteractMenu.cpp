/*
 * Turns a screen point into a ray, finds what the ray meets in the active area and acts on it with
 * a hover target, a walk or a panel of action buttons. HandleWorldClick picks along the ray and
 * goes on to WalkPlayerTo or OpenInteractMenu; the latter first works out an InteractMenuPlan and
 * only then pauses the game and builds widgets from it. Nothing is kept here between calls: the
 * hover target and the open flag are set on the game manager, and the panel hangs in the menu
 * "InGame", where RemoveInteractPanels finds it by name.
 */
#include "Game/Flow/InteractMenu.h"

#include "Display/Camera.h"
#include "Display/TextureResourceMgr.h"
#include "Game/Flow/ActionButton.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Flow/Tutorial.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/PathFinderLink.h"
#include "Game/UI/Image.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/Meter.h"
#include "Game/UI/TextDisplay.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriController.h"
#include "Game/Villagers/VondriPerform.h"

#include <algorithm>
#include <limits>

namespace VQ
{

namespace
{

using OBJ::MovementGrid;
using OBJ::Object;
using OBJ::ObjectHandle;
using namespace interact;

OBJ::ObjectMgr* Objects()
{
    return OBJ::ObjectMgr::Instance();
}

// An action without a row in the table counts as no posture, so OfferedActions lists it among the
// ordinary actions.
bool IsPosture(int action)
{
    const OBJ::ActionTableRow* row = OBJ::GetActionRow(action);
    return row != nullptr && row->isSelfAction;
}

// The type's offered actions, in table order, that have (or lack) the posture flag.
std::vector<int> OfferedActions(const Object& object, bool posture)
{
    std::vector<int> actions;
    for (int action : OBJ::ObjectTypeTable::TypeActions(object.GetType()))
        if (IsPosture(action) == posture)
            actions.push_back(action);
    return actions;
}

// Three rows without hearts give 3 * 0.042 + 0.065 + 0.0325 = 0.2235 of the screen's height; the
// hearts' shift passed as extra makes that 0.2585.
float PanelHeight(std::size_t rows, float extra)
{
    return static_cast<float>(rows) * kRowPitch + extra + kFirstRow + kMargin;
}

// Where a panel of this size opens for the point: to its right and below it where there is
// room; at the right edge it opens to the left of the point, as menus do, rather than pressed
// against the edge over what was clicked (unless that would reach the heads-up panel); at the
// bottom it is lifted by its whole height, so its last button stays on the screen.
plat::Vec2 PanelPlace(const plat::Vec2& point, float width, float height)
{
    // One panel is 0.225 wide. At x = 0.9 it would end at 1.125, so it opens leftwards from 0.675.
    // Two panels are 0.45 wide: at x = 0.6 opening leftwards would start at 0.15, inside the
    // heads-up panel, so they are set against the right edge at 0.55.
    plat::Vec2 at = point;
    if (at.x + width > 1.0f)
        at.x = point.x - width >= kViewLeft ? point.x - width : 1.0f - width;
    // The top moves up just far enough for the bottom edge to meet the screen's: a height of
    // 0.2235 opened at y = 0.9 starts at 0.7765.
    if (at.y + height > 1.0f)
        at.y = 1.0f - height;
    return at;
}

// The area the viewed villager is in, when it has ground to pick.
const MovementGrid* ActiveGrid()
{
    // Null stands for no object manager as well as for an area without a grid; the callers take
    // both as nothing to pick.
    const OBJ::ObjectMgr* objects = Objects();
    if (objects == nullptr)
        return nullptr;
    const ObjectHandle env = objects->GetActiveEnvironment();
    return OBJ::FindComponent<MovementGrid>(env.Get(), OBJ::kDataMovementGrid);
}

// Both distances are measured along the same ray, which is what makes them comparable. Equal
// distances go to the ground, and an object counts at any distance when the ray misses the ground.
struct Hits
{
    bool ground = false;
    float groundT = 0.0f;
    ObjectHandle object;
    float objectT = std::numeric_limits<float>::max();

    // Only an object strictly in front of the ground counts: a box half sunk in the snow is
    // hit where it leaves the ground, and a click there means the ground.
    bool ObjectInFront() const { return object && (!ground || objectT < groundT); }
};

// Without objects the handle stays empty, so ObjectInFront is false and the ray in effect passes
// through whatever stands before the ground.
Hits Pick(const MovementGrid& grid, const MovementGrid::PickRay& ray, bool objects)
{
    Hits hits;
    hits.ground = grid.PickGround(hits.groundT, ray);
    if (objects)
        grid.PickObject(hits.object, hits.objectT, ray);
    return hits;
}

bool OffersAnything(const Object& object)
{
    return OBJ::ObjectTypeTable::ActionCount(object.GetType()) > 0;
}

} // namespace

// The VQ:: prefix is needed: inside the class the bare name would find this member and not the
// free function. Without a game manager the call does nothing.
void GamePicker::UpdateHoverTarget(float x, float y)
{
    if (GameMgr* game = GameMgr::Instance())
        VQ::UpdateHoverTarget(*game, {x, y});
}

void GamePicker::HandleWorldClick(float x, float y, bool rightButton)
{
    if (GameMgr* game = GameMgr::Instance())
        VQ::HandleWorldClick(*game, {x, y}, rightButton);
}

MovementGrid::PickRay MakePickRay(const zr::Camera& camera, const plat::Vec2& point)
{
    // The view starts at 0.2 and fills the remaining 0.8 of the width, so x = 0.2 becomes 0, x =
    // 0.6 becomes 0.5 and x = 1 stays 1. The height needs no mapping.
    const plat::Vec3 near = camera.ScreenToWorld({(point.x - kViewLeft) * kViewScaleX, point.y});
    // The direction is not brought to unit length, so a distance of 1 along the ray is the point
    // ScreenToWorld returned. A distance from the pick therefore has to be multiplied by this same
    // direction to give a place, as HandleWorldClick does.
    const plat::Vec3 direction = near - camera.eye;
    // Render (x, up, depth) to the ground's (x, y, up).
    return {{camera.eye.x, camera.eye.z, camera.eye.y}, {direction.x, direction.z, direction.y}};
}

// The plan is reset before anything else, so nothing of an earlier plan survives. When the result
// is false the target may already be filled in, so the caller has to go by the result and not by
// the plan's fields.
bool PlanInteractMenu(const Object& player, const Object& target, const plat::Vec2& point,
                      InteractMenuPlan* plan)
{
    *plan = InteractMenuPlan{};
    if (!OffersAnything(target))
        return false;
    plan->target = ObjectHandle(const_cast<Object*>(&target));
    // Identity decides here: the same object as the player gets posture actions and perhaps an
    // item panel, whereas another object gets its ordinary actions and perhaps hearts.
    if (&target == &player)
    {
        plan->actions = OfferedActions(target, true);
        const auto* carried = OBJ::FindComponent<OBJ::Inventory>(&player, OBJ::kDataVillagerInventory);
        if (carried != nullptr && carried->GetCount() > 0)
        {
            // Only the first thing carried is offered, however many there are, and its posture
            // actions are left out.
            plan->item = *carried->GetContents().begin();
            plan->itemActions = OfferedActions(*plan->item.Get(), false);
        }
        if (plan->actions.empty() && plan->itemActions.empty())
            return false;
        // An item that offers nothing is dropped from the plan, which leaves a single panel and
        // lets the width below stay at one panel.
        if (plan->itemActions.empty())
            plan->item = ObjectHandle();
        plan->height = PanelHeight(plan->actions.size(), 0.0f);
        plan->itemHeight = PanelHeight(plan->itemActions.size(), 0.0f);
        // Both panels side by side stay inside, the taller one whole.
        const float width = plan->itemActions.empty() ? kPanelWidth : 2.0f * kPanelWidth;
        // With 3 posture actions and 5 item actions the heights are 0.2235 and 0.3075. Placing by
        // the larger one keeps the item panel's last button on the screen too.
        const float height =
            plan->itemActions.empty() ? plan->height : std::max(plan->height, plan->itemHeight);
        plan->position = PanelPlace(point, width, height);
    }
    else
    {
        plan->actions = OfferedActions(target, false);
        if (plan->actions.empty())
            return false;
        const auto* theirs = OBJ::FindComponent<OBJ::ControllerLink>(&target, OBJ::kDataController);
        const auto* mine = OBJ::FindComponent<OBJ::ControllerLink>(&player, OBJ::kDataController);
        // Hearts need a controller on both sides and differing IsMale answers. Otherwise the value
        // stays at kNoHearts, which is negative, so no meter is built and the rows are not
        // shifted. A feeling of exactly 0 still shows an empty meter.
        if (theirs != nullptr && mine != nullptr && theirs->IsMale() != mine->IsMale())
            plan->hearts = theirs->GetAttraction(mine->GetIndex()).emotional;
        const float extra = plan->hearts >= 0.0f ? kHeartsShift : 0.0f;
        plan->height = PanelHeight(plan->actions.size(), extra);
        plan->position = PanelPlace(point, kPanelWidth, plan->height);
    }
    return true;
}

const char* ActionRefusal(const Object& player, int action, const Object* target)
{
    // Once the step is past kLastTutorialStep the tutorial has no say and only the action's own
    // conditions count.
    const std::uint32_t step = OBJ::GetTutorialStep();
    if (step <= OBJ::kLastTutorialStep && !TutorialPermits(step, action, target))
        return kTutorialRefusal;
    return OBJ::CanPerformAction(action, &player, target);
}

// Every path sets the target, to an empty handle if need be, so that an object the cursor has left
// does not stay the hover target.
void UpdateHoverTarget(GameMgr& game, const plat::Vec2& point)
{
    const OBJ::ObjectMgr* objects = Objects();
    const MovementGrid* grid = ActiveGrid();
    if (point.x < kViewLeft || grid == nullptr || objects == nullptr || !objects->GetHumanVondri())
    {
        game.SetHoverTarget(ObjectHandle());
        return;
    }
    const Hits hits = Pick(*grid, MakePickRay(game.GetMainCamera(), point), true);
    if (hits.ObjectInFront() && OffersAnything(*hits.object.Get()))
        game.SetHoverTarget(hits.object);
    else
        game.SetHoverTarget(ObjectHandle());
}

// The order of the checks matters: a click that is turned away before CloseInteractMenu leaves an
// open panel as it is, while one that gets past them closes it even if it then hits nothing.
void HandleWorldClick(GameMgr& game, const plat::Vec2& point, bool rightButton)
{
    if (point.x < kViewLeft)
        return;
    const OBJ::ObjectMgr* objects = Objects();
    // Without a villager in view (the village gone under a menu still shown) a click has no one
    // to send anywhere.
    const ObjectHandle viewed = objects != nullptr ? objects->GetViewVondri() : ObjectHandle();
    const auto* controller = OBJ::FindComponent<OBJ::ControllerLink>(viewed.Get(), OBJ::kDataController);
    if (controller == nullptr)
        return;
    // Getting into or out of bed, or through an igloo's door, is not to be cut short.
    const int perform = controller->GetCurrentPerform();
    // The test covers an unbroken run of perform indices, both ends included, so it depends on
    // these performs staying next to each other in their numbering.
    if (perform >= OBJ::kPerformIndexGetIntoBed && perform <= OBJ::kPerformIndexExitIgloo)
        return;
    if (!IsVillagerAwake(*viewed.Get()))
        return;
    game.CloseInteractMenu();
    const MovementGrid* grid = ActiveGrid();
    if (grid == nullptr)
        return;
    const MovementGrid::PickRay ray = MakePickRay(game.GetMainCamera(), point);
    // Objects are picked for the right button only. A left click on an object therefore walks to
    // the ground behind it, and a right click on bare ground does no more than close the panel.
    const Hits hits = Pick(*grid, ray, rightButton);
    if (hits.ObjectInFront())
        OpenInteractMenu(game, point, hits.object);
    else if (hits.ground && !rightButton)
        WalkPlayerTo(ray.origin + ray.direction * hits.groundT);
}

// Uses the same pick and the same tests as the hover target but changes nothing in the game, so it
// can be asked at any time.
ObjectHandle ClickTarget(GameMgr& game, const plat::Vec2& point)
{
    const MovementGrid* grid = ActiveGrid();
    if (point.x < kViewLeft || grid == nullptr)
        return {};
    const Hits hits = Pick(*grid, MakePickRay(game.GetMainCamera(), point), true);
    return hits.ObjectInFront() && OffersAnything(*hits.object.Get()) ? hits.object : ObjectHandle();
}

void OpenInteractMenu(GameMgr& game, const plat::Vec2& point, const ObjectHandle& target)
{
    const OBJ::ObjectMgr* objects = Objects();
    const ObjectHandle player = objects != nullptr ? objects->GetHumanVondri() : ObjectHandle();
    InteractMenuPlan plan;
    // The plan is made before the pause, so a target that offers nothing leaves the game running.
    if (!player || !target || !PlanInteractMenu(*player.Get(), *target.Get(), point, &plan))
        return;
    game.PauseGame();
    game.SetInteractMenuOpen(true);
    ShowInteractPanels(plan);
}

// Requests still queued would remain beside the new destination, so they are cleared first. A
// player without a controller or a path finder simply skips that part.
void WalkPlayerTo(const OBJ::Vector3& point)
{
    const OBJ::ObjectMgr* objects = Objects();
    const ObjectHandle player = objects != nullptr ? objects->GetHumanVondri() : ObjectHandle();
    if (auto* controller = OBJ::ControllerOf(player.Get()))
        controller->requestQueue.clear();
    if (auto* walker = OBJ::FindComponent<OBJ::PathFinderLink>(player.Get(), OBJ::kDataPathFinder))
        walker->SetDestination(point);
}

UI::Header* FindInGameMenu()
{
    UI::MenuMgr* menus = UI::MenuMgr::Instance();
    if (menus == nullptr)
        return nullptr;
    const int index = menus->FindMenu("InGame");
    // FindMenu answers with a negative index when there is no such menu, which must be caught
    // before the cast to an unsigned type.
    return index < 0 ? nullptr : menus->GetMenus()[static_cast<std::size_t>(index)];
}

zr::TextureFileHandle LoadSkinImage(const char* file)
{
    UI::MenuMgr* menus = UI::MenuMgr::Instance();
    zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance();
    if (menus == nullptr || textures == nullptr)
        return {};
    // Folder and file name are joined as they stand, so the folder has to bring its own closing
    // separator.
    return textures->LoadTexture(menus->GetImageFolder() + file);
}

void AttachPanel(UI::Header& menu, UI::Image* panel)
{
    menu.AddChild(panel);
    // A hidden menu's quads would draw over the menu in front of it.
    if (menu.IsVisible())
        panel->ShowWidget();
}

namespace
{

// This list and the cells below are both indexed by the button's state number, so their order has
// to follow the states.
const char* const kStateImageNames[UI::Button::kStateImageCount] = {
    "IM_Btn_Img_Disabled", "IM_Btn_Img_Normal", "IM_Btn_Img_MouseOver", "IM_Btn_Img_Depressed",
    "IM_Btn_Img_Activated"};
// Cells of the skin's button sheet, by state; Activated is MouseOver's, darkened.
const float kButtonCells[UI::Button::kStateImageCount][2] = {
    {0.05f, 0.05f}, {0.55f, 0.05f}, {0.05f, 0.55f}, {0.55f, 0.55f}, {0.05f, 0.55f}};
// Half brightness at full opacity, which tells the Activated image apart from the MouseOver one
// although both use the same cell.
constexpr std::uint32_t kActivatedTint = 0xFF808080u;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// A null name leaves the widget with the name it was constructed with. The caller receives a bare
// pointer and has to hang the widget somewhere or delete it; the same goes for SkinImage.
UI::TextDisplay* WhiteText(const char* name, const char* text, unsigned layer)
{
    auto* display = new UI::TextDisplay();
    if (name != nullptr)
        display->SetName(name);
    display->SetText(text);
    display->GetText().colour = kWhite;
    display->GetText().bold = 1;
    display->SetLayer(layer);
    return display;
}

UI::Image* SkinImage(const char* name, const char* file, int style, float edge, unsigned layer)
{
    auto* image = new UI::Image();
    if (name != nullptr)
        image->SetName(name);
    image->SetTexture(LoadSkinImage(file));
    image->SetScaleStyle(style);
    image->SetEdgeSize(edge);
    image->SetLayer(layer);
    return image;
}

// The target's own name, or its type's when it has none.
std::string TitleOf(const Object& target)
{
    // A name that exists but is empty still wins over the type's name. The length is passed along,
    // so the text does not depend on its terminator.
    if (const auto* name = target.GetDataAs<QF::String>(OBJ::kDataName))
        return std::string(name->CStr(), name->GetLength());
    return OBJ::ObjectTypeTable::TypeName(target.GetType());
}

} // namespace

UI::Image* CreateInteractPanel(const char* name, const plat::Vec2& size, const plat::Vec2& position,
                               const ObjectHandle& target, float hearts)
{
    UI::Image* panel = SkinImage(name, "Border.tga", UI::Image::kGrid9, kPanelEdge, kPanelLayer);
    panel->SetSize(size.x, size.y);
    panel->SetPositionXY(position.x, position.y);
    UI::TextDisplay* title = WhiteText(nullptr, target ? TitleOf(*target.Get()).c_str() : "", kPanelLayer);
    title->SetPositionXY(kMargin, kMargin);
    title->SetSize(kButtonWidth, kButtonHeight);
    panel->AddChild(title);
    if (hearts >= 0.0f)
    {
        // The background lies one layer above the panel and the fill one above that. The loop
        // below gives both the same size and place, so the fill covers the background exactly.
        UI::Image* background = SkinImage(nullptr, "HeartBG.tga", UI::Image::kStretch, 0.0f, kButtonLayer);
        background->SetTint(kWhite);
        auto* meter = new UI::Meter();
        meter->SetTexture(LoadSkinImage("HeartFill.tga"));
        meter->SetLayer(kHeartsLayer);
        meter->SetStyle(UI::Meter::kVerticalClip);
        meter->SetFill(hearts);
        for (UI::Image* image : {background, static_cast<UI::Image*>(meter)})
        {
            image->SetSize(kHeartsWidth, kHeartsHeight);
            image->SetPositionXY(kHeartsX, kHeartsY);
            panel->AddChild(image);
        }
    }
    return panel;
}

UI::ActionButton* CreateActionButton(int row, bool heartsShift)
{
    auto* button = new UI::ActionButton();
    button->SetName("InteractMenu_Btn");
    // Row 0 starts at 0.065, or at 0.1 with hearts. The shift is needed because the hearts reach
    // from 0.04 down to 0.095 and overlap the buttons' width. Row 2 with hearts starts at 0.184.
    button->SetPositionXY(kMargin, static_cast<float>(row) * kRowPitch + kFirstRow +
                                       (heartsShift ? kHeartsShift : 0.0f));
    button->SetSize(kButtonWidth, kButtonHeight);
    for (int state = 0; state < UI::Button::kStateImageCount; ++state)
    {
        UI::Image* image =
            SkinImage(kStateImageNames[state], "Button.tga", UI::Image::kGrid9, kButtonEdge, kButtonLayer);
        // Each cell is 0.4 of the sheet in both directions, so the one at 0.55 ends at 0.95.
        image->SetSource(kButtonCells[state][0], kButtonCells[state][1], 0.4f, 0.4f);
        if (state == UI::kStateActive)
            image->SetTint(kActivatedTint);
        image->SetSize(kButtonWidth, kButtonHeight);
        button->AddChild(image);
    }
    return button;
}

void AddActionButton(UI::Image& panel, int row, bool heartsShift, int action, const ObjectHandle& target)
{
    UI::ActionButton* button = CreateActionButton(row, heartsShift);
    button->SetAction(action);
    button->SetTarget(target);
    float at[2];
    // Read before the button joins the panel, while it has no parent. The label becomes the
    // button's sibling in the panel, not its child, so it needs the button's own offset plus a
    // small inset.
    button->GetAbsolutePosition(at);
    UI::TextDisplay* label = WhiteText("IM_Btn_Label", OBJ::ActionName(action), kButtonLayer);
    label->SetPositionXY(at[0] + kLabelOffsetX, at[1] + kLabelOffsetY);
    label->SetSize(kButtonWidth, kButtonHeight);
    panel.AddChild(button);
    panel.AddChild(label);
    // Disabled is the starting state, so a missing player or controller leaves the button
    // unusable, without a tool tip.
    button->SetState(UI::kStateDisabled);
    const OBJ::ObjectMgr* objects = Objects();
    const ObjectHandle player = objects != nullptr ? objects->GetHumanVondri() : ObjectHandle();
    if (!player || OBJ::ControllerOf(player.Get()) == nullptr)
        return;
    // The refusal is asked once, when the button is built. The state and the tool tip are not
    // brought up to date here afterwards.
    if (const char* reason = ActionRefusal(*player.Get(), action, target.Get()))
        button->SetParamText(UI::kParamToolTip, reason);
    else
        button->SetState(UI::kStateNormal);
}

void ShowInteractPanels(const InteractMenuPlan& plan)
{
    UI::Image* panel = CreateInteractPanel("InteractMenu_BGImg", {kPanelWidth, plan.height}, plan.position,
                                           plan.target, plan.hearts);
    const bool hearts = plan.hearts >= 0.0f;
    for (std::size_t row = 0; row < plan.actions.size(); ++row)
        AddActionButton(*panel, static_cast<int>(row), hearts, plan.actions[row], plan.target);
    if (!plan.itemActions.empty())
    {
        // The item panel is a child of the main one, one panel width to its right and level with
        // its top, so it is placed, shown and removed together with it.
        UI::Image* items = CreateInteractPanel("InteractMenu_Inven_BGImg", {kPanelWidth, plan.itemHeight},
                                               {kPanelWidth, 0.0f}, plan.item, kNoHearts);
        panel->AddChild(items);
        for (std::size_t row = 0; row < plan.itemActions.size(); ++row)
            AddActionButton(*items, static_cast<int>(row), false, plan.itemActions[row], plan.item);
    }
    if (UI::Header* menu = FindInGameMenu())
        AttachPanel(*menu, panel);
    else
        delete panel; // nowhere to hang: built, and let go
}

// Naming the main panel is enough, since the item panel hangs in it.
void RemoveInteractPanels()
{
    if (UI::Header* menu = FindInGameMenu())
        menu->RemoveChild("InteractMenu_BGImg");
}

bool IsVillagerAwake(const Object& villager)
{
    const auto* controller = OBJ::FindComponent<OBJ::ControllerLink>(&villager, OBJ::kDataController);
    // A villager without a controller counts as awake.
    return controller == nullptr || controller->GetStateIndex() != OBJ::kStateSleeping;
}

} // namespace VQ
