// Console commands that only answer: a test that plays the game through the mouse asks where an
// object or a widget is on the screen and what the player's villager is doing, and reads the
// answer from the log. They change nothing but Test_Hold, which only sets a scene up, so the
// shipped game may keep them.
//
//     Test_ScreenPos shelf:Wood   where a right click would reach the wood on the player's shelf
//     Test_WidgetPos Start        the widget named (or captioned, or the action button) "Start"
//     Test_Pick 0.5 0.5           what a right click at the point reaches (name=- for the ground)
//     Test_ToolTip                the tool tip on the screen now
//     Test_State                  the tutorial step, the villager's place, hands, needs, the time,
//                                 the pointer and the buttons down
//     Test_State villager:3       the same of another villager, with its feelings for the player
//     Test_Hold villager:3 1      holds the villager where it stands (0 lets it go again)
#include "Game/Flow/TestQueries.h"

#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Display/Camera.h"
#include "Foundation/Log.h"
#include "Game/Flow/ActionButton.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Flow/InteractMenu.h"
#include "Game/Flow/Tutorial.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/ObjectTypeTable.h"
#include "Game/Objects/Time.h"
#include "Game/UI/Button.h"
#include "Game/UI/MenuMgr.h"
#include "Game/UI/TextDisplay.h"
#include "Game/Villagers/ActionTable.h"
#include "Game/Villagers/VondriController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

namespace VQ
{

namespace
{

using OBJ::Object;
using OBJ::ObjectHandle;

QF::LogLine Answer()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

std::string Joined(const zr::CommandMgr::ArgumentList& args)
{
    std::string text;
    for (const QF::String& arg : args)
    {
        if (!text.empty())
            text += ' ';
        text.append(arg.CStr(), arg.GetLength());
    }
    return text;
}

bool SameNoCase(std::string_view a, std::string_view b)
{
    return zr::CommandMgr::NoCaseLess::Compare(a, b) == 0;
}

Object* Player()
{
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    return objects != nullptr ? objects->GetHumanVondri().Get() : nullptr;
}

const OBJ::IglooDescription* HomeOf(const Object* villager)
{
    const OBJ::ControllerLink* mind = OBJ::ControllerOf(villager);
    return OBJ::FindComponent<OBJ::IglooDescription>(mind != nullptr ? mind->GetHome() : nullptr,
                                                     OBJ::kDataIglooDescription);
}

Object* ItemOfType(const Object* holder, int kind, std::string_view type)
{
    const auto* inventory = OBJ::FindComponent<OBJ::Inventory>(holder, kind);
    if (inventory == nullptr)
        return nullptr;
    for (const ObjectHandle& item : inventory->GetContents())
        if (SameNoCase(OBJ::ObjectTypeTable::TypeName(item->GetType()), type))
            return item.Get();
    return nullptr;
}

// "player", "neighbour", "home", "exit", "shelf", "fireplace", "bed" (the player's own), "forest",
// "hut", "mine", "shelf:<item type>", "hands:<item type>", "villager:<slot>" or a villager's name.
Object* Resolve(const std::string& what)
{
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    Object* player = Player();
    if (objects == nullptr || player == nullptr)
        return nullptr;
    const OBJ::IglooDescription* home = HomeOf(player);
    const auto* village = OBJ::FindComponent<OBJ::VillageDescription>(objects->GetVillage().Get(),
                                                                      OBJ::kDataVillageDescription);
    if (SameNoCase(what, "player"))
        return player;
    if (SameNoCase(what, "neighbour"))
        return FindTutorialNeighbour().Get();
    if (home != nullptr)
    {
        if (SameNoCase(what, "home"))
            return home->owner;
        if (SameNoCase(what, "exit"))
            return home->exit;
        if (SameNoCase(what, "shelf"))
            return home->shelf;
        if (SameNoCase(what, "fireplace"))
            return home->fireplace;
        if (SameNoCase(what, "bed"))
            return home->bed;
        if (what.rfind("shelf:", 0) == 0)
            return ItemOfType(home->shelf, OBJ::kDataFurnitureInventory, std::string_view(what).substr(6));
    }
    if (what.rfind("hands:", 0) == 0)
        return ItemOfType(player, OBJ::kDataVillagerInventory, std::string_view(what).substr(6));
    if (village != nullptr)
    {
        if (SameNoCase(what, "forest"))
            return village->forest.Get();
        if (SameNoCase(what, "hut"))
            return village->fishingHut.Get();
        if (SameNoCase(what, "mine"))
            return village->snowMine.Get();
    }
    if (what.rfind("villager:", 0) == 0)
        return objects->GetVillager(std::atoi(what.c_str() + 9)).Get();
    return objects->FindVondriByName(QF::String(what.c_str())).Get();
}

// Where the object's box lies in the frame of the area around it, as the picks see it: things
// on furniture beside the furniture, things carried with their carrier.
bool PlaceInArea(const Object& object, const Object* area, OBJ::Vector3* low, OBJ::Vector3* high)
{
    OBJ::Vector3 at = object.position;
    const Object* container = object.container;
    if (container != nullptr && container != area)
    {
        if (container->container != area)
            return false;
        at = OBJ::ObjectTypeTable::HasKind(container->GetType(), OBJ::kDataFurnitureInventory)
                 ? container->position + OBJ::Rotate(container->orientation, object.position)
                 : container->position;
    }
    *low = at + object.bounds.min;
    *high = at + object.bounds.max;
    return true;
}

// The screen point whose pick ray passes through the point of the area (the inverse of the pick
// ray); false for a point at or behind the eye's plane.
bool Project(const zr::Camera& camera, const OBJ::Vector3& ground, plat::Vec2* screen)
{
    const plat::Vec3 point{ground.x, ground.z, ground.y};
    const plat::Vec3 d = point - camera.eye;
    const plat::Vec3 right = plat::Normalize(plat::Cross(camera.up, camera.direction));
    const plat::Vec3 upward = plat::Normalize(plat::Cross(camera.direction, right));
    const float forward = plat::Dot(d, camera.direction);
    if (forward <= 0.0001f)
        return false;
    const float halfHeight = std::tan(camera.fieldOfView * 0.5f) * camera.nearPlane;
    const float halfWidth = halfHeight * camera.aspect;
    const float viewX = 0.5f + plat::Dot(d, right) / forward / (2.0f * halfWidth);
    const float viewY = 0.5f - plat::Dot(d, upward) / forward / (2.0f * halfHeight);
    *screen = {viewX / interact::kViewScaleX + interact::kViewLeft, viewY};
    return true;
}

bool OnScreen(const plat::Vec2& p)
{
    return p.x >= interact::kViewLeft && p.x < 1.0f && p.y >= 0.0f && p.y < 1.0f;
}

// The tutorial's panel lets clicks through to the world, but what lies under it does not show.
bool UnderTutorialPanel(const plat::Vec2& p)
{
    const UI::MenuMgr* menus = UI::MenuMgr::Instance();
    UI::ObjectBase* root = menus != nullptr ? menus->GetCurrentMenuRoot() : nullptr;
    const UI::ObjectBase* panel = root != nullptr ? root->FindByName(kTutorialPanelName) : nullptr;
    if (panel == nullptr || !panel->IsVisible())
        return false;
    float at[2];
    panel->GetAbsolutePosition(at);
    const float* size = panel->GetSize();
    return p.x >= at[0] && p.x < at[0] + size[0] && p.y >= at[1] && p.y < at[1] + size[1];
}

// The widget a left click at the point would reach instead of the world; null when none.
UI::ObjectBase* WidgetAt(const plat::Vec2& p)
{
    const UI::MenuMgr* menus = UI::MenuMgr::Instance();
    UI::ObjectBase* root = menus != nullptr ? menus->GetCurrentMenuRoot() : nullptr;
    const float point[2] = {p.x, p.y};
    return root != nullptr ? root->HitTestTree(point) : nullptr;
}

const char* NameOf(const UI::ObjectBase* widget)
{
    return widget == nullptr ? "-" : widget->GetName().GetLength() > 0 ? widget->GetName().CStr() : "?";
}

void CmdScreenPos(const zr::CommandMgr::ArgumentList& args)
{
    const std::string what = Joined(args);
    GameMgr* game = GameMgr::Instance();
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const Object* target = Resolve(what);
    const Object* area = objects != nullptr ? objects->GetActiveEnvironment().Get() : nullptr;
    OBJ::Vector3 low, high;
    if (game == nullptr || target == nullptr || area == nullptr || !PlaceInArea(*target, area, &low, &high))
    {
        Answer() << "Test_ScreenPos " << what.c_str() << " -> found=0";
        return;
    }
    const zr::Camera& camera = game->GetMainCamera();
    const OBJ::Vector3 centre = (low + high) * 0.5f;
    plat::Vec2 middle{-1.0f, -1.0f};
    const bool front = Project(camera, centre, &middle);

    // Where a right click reaches the object itself, the point deepest inside the part of it that
    // shows, clear of the tutorial's panel (so that a villager swaying beside it cannot take the
    // click), the nearer to the middle of two as deep.
    bool hit = false;
    plat::Vec2 best{-1.0f, -1.0f};
    float low2[2] = {2.0f, 2.0f}, high2[2] = {-1.0f, -1.0f};
    bool whole = front;
    for (int corner = 0; corner < 8 && whole; ++corner)
    {
        const OBJ::Vector3 c{corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y,
                             corner & 4 ? high.z : low.z};
        plat::Vec2 p;
        whole = Project(camera, c, &p);
        low2[0] = std::min(low2[0], p.x), low2[1] = std::min(low2[1], p.y);
        high2[0] = std::max(high2[0], p.x), high2[1] = std::max(high2[1], p.y);
    }
    if (whole)
    {
        low2[0] = std::max(low2[0], interact::kViewLeft), low2[1] = std::max(low2[1], 0.0f);
        high2[0] = std::min(high2[0], 0.999f), high2[1] = std::min(high2[1], 0.999f);
        constexpr int kCells = 20;
        bool hits[kCells][kCells] = {};
        const auto at = [&](int i, int j)
        {
            return plat::Vec2{low2[0] + (high2[0] - low2[0]) * (float(i) + 0.5f) / kCells,
                              low2[1] + (high2[1] - low2[1]) * (float(j) + 0.5f) / kCells};
        };
        if (low2[0] < high2[0] && low2[1] < high2[1])
            for (int i = 0; i < kCells; ++i)
                for (int j = 0; j < kCells; ++j)
                    hits[i][j] =
                        !UnderTutorialPanel(at(i, j)) && ClickTarget(*game, at(i, j)).Get() == target;
        int bestDepth = 0;
        float bestDistance = std::numeric_limits<float>::max();
        for (int i = 0; i < kCells; ++i)
            for (int j = 0; j < kCells; ++j)
            {
                if (!hits[i][j])
                    continue;
                int depth = kCells;
                for (int k = 0; k < kCells; ++k)
                    for (int l = 0; l < kCells; ++l)
                        if (!hits[k][l])
                            depth = std::min(depth, std::max(std::abs(k - i), std::abs(l - j)));
                const plat::Vec2 p = at(i, j);
                const float distance = std::hypot(p.x - middle.x, p.y - middle.y);
                if (depth > bestDepth || (depth == bestDepth && distance < bestDistance))
                    hit = true, best = p, bestDepth = depth, bestDistance = distance;
            }
    }
    else if (front && OnScreen(middle) && !UnderTutorialPanel(middle) &&
             ClickTarget(*game, middle).Get() == target)
        hit = true, best = middle;
    const Object* player = Player();
    float distance = -1.0f;
    OBJ::Vector3 playerLow, playerHigh;
    if (player != nullptr && PlaceInArea(*player, area, &playerLow, &playerHigh))
        distance = std::hypot(centre.x - (playerLow.x + playerHigh.x) * 0.5f,
                              centre.y - (playerLow.y + playerHigh.y) * 0.5f);
    char text[256];
    std::snprintf(text, sizeof text,
                  "found=1 front=%d x=%.4f y=%.4f onscreen=%d hit=%d hx=%.4f hy=%.4f distance=%.2f widget=",
                  front, middle.x, middle.y, front && OnScreen(middle), hit, best.x, best.y, distance);
    const auto* name = target->GetDataAs<QF::String>(OBJ::kDataName);
    Answer() << "Test_ScreenPos " << what.c_str() << " -> " << text << NameOf(hit ? WidgetAt(best) : nullptr)
             << " name="
             << (name != nullptr ? name->CStr() : OBJ::ObjectTypeTable::TypeName(target->GetType()));
}

// The first widget, depth first, that the query names: by its name, by its caption (a text
// display inside it that reads the query) or, for an action button, by its action's name.
UI::ObjectBase* FindWidget(UI::ObjectBase& widget, std::string_view query, bool byName,
                           bool hiddenToo = false)
{
    if (!hiddenToo && !widget.IsVisible())
        return nullptr;
    if (byName && SameNoCase(std::string_view(widget.GetName().CStr(), widget.GetName().GetLength()), query))
        return &widget;
    if (!byName)
    {
        if (const auto* action = dynamic_cast<const UI::ActionButton*>(&widget))
            if (SameNoCase(OBJ::ActionName(action->GetAction()), query))
                return &widget;
        if (dynamic_cast<const UI::Button*>(&widget) != nullptr && !dynamic_cast<UI::ActionButton*>(&widget))
            for (UI::ObjectBase* child : widget.GetChildren())
                if (const auto* label = dynamic_cast<UI::TextDisplay*>(child);
                    label != nullptr && label->IsVisible() && SameNoCase(label->GetText().text, query))
                    return &widget;
    }
    for (UI::ObjectBase* child : widget.GetChildren())
        if (UI::ObjectBase* found = FindWidget(*child, query, byName, hiddenToo))
            return found;
    return nullptr;
}

void CmdWidgetPos(const zr::CommandMgr::ArgumentList& args)
{
    const std::string what = Joined(args);
    const UI::MenuMgr* menus = UI::MenuMgr::Instance();
    UI::ObjectBase* root = menus != nullptr ? menus->GetCurrentMenuRoot() : nullptr;
    UI::ObjectBase* widget = nullptr;
    if (root != nullptr && !(widget = FindWidget(*root, what, true)))
        widget = FindWidget(*root, what, false);
    if (widget == nullptr)
    {
        // One the menu holds but hides is told apart from one it lacks.
        const bool hidden = root != nullptr && (FindWidget(*root, what, true, true) != nullptr ||
                                                FindWidget(*root, what, false, true) != nullptr);
        Answer() << "Test_WidgetPos " << what.c_str() << " -> found=0 hidden=" << (hidden ? 1 : 0)
                 << " menu=" << NameOf(root);
        return;
    }
    float at[2];
    widget->GetAbsolutePosition(at);
    const float* size = widget->GetSize();
    const plat::Vec2 middle{at[0] + size[0] * 0.5f, at[1] + size[1] * 0.5f};
    // Covered when a click in its middle would reach another button first; a panel's picture
    // under the widget takes no clicks.
    const UI::ObjectBase* top = WidgetAt(middle);
    while (top != nullptr && top != widget && dynamic_cast<const UI::Button*>(top) == nullptr)
        top = top->GetParent();
    bool own = top == nullptr;
    for (const UI::ObjectBase* w = top; w != nullptr && !own; w = w->GetParent())
        own = w == widget;
    char text[256];
    std::snprintf(text, sizeof text, "found=1 x=%.4f y=%.4f w=%.4f h=%.4f state=%d covered=%d tip=", middle.x,
                  middle.y, size[0], size[1], widget->GetState(), !own);
    Answer() << "Test_WidgetPos " << what.c_str() << " -> " << text
             << widget->GetParamText(UI::kParamToolTip).CStr();
}

void CmdPick(const zr::CommandMgr::ArgumentList& args)
{
    GameMgr* game = GameMgr::Instance();
    const std::string what = Joined(args);
    float x = -1.0f, y = -1.0f;
    if (game == nullptr || std::sscanf(what.c_str(), "%f %f", &x, &y) != 2)
    {
        Answer() << "Test_Pick " << what.c_str() << " -> found=0";
        return;
    }
    const plat::Vec2 point{x, y};
    const Object* target = ClickTarget(*game, point).Get();
    const auto* name = target != nullptr ? target->GetDataAs<QF::String>(OBJ::kDataName) : nullptr;
    Answer() << "Test_Pick " << what.c_str() << " -> found=1 widget=" << NameOf(WidgetAt(point)) << " name="
             << (target == nullptr ? "-"
                 : name != nullptr ? name->CStr()
                                   : OBJ::ObjectTypeTable::TypeName(target->GetType()));
}

void CmdToolTip(const zr::CommandMgr::ArgumentList&)
{
    const UI::MenuMgr* menus = UI::MenuMgr::Instance();
    const bool shown = menus != nullptr && menus->IsToolTipVisible();
    Answer() << "Test_ToolTip -> shown=" << (shown ? 1 : 0)
             << " text=" << (shown ? menus->GetToolTipText().text.c_str() : "");
}

std::string Contents(const Object* holder, int kind)
{
    std::string list;
    if (const auto* inventory = OBJ::FindComponent<OBJ::Inventory>(holder, kind))
        for (const ObjectHandle& item : inventory->GetContents())
        {
            if (!list.empty())
                list += '+';
            list += OBJ::ObjectTypeTable::TypeName(item->GetType());
        }
    return list.empty() ? "-" : list;
}

void CmdState(const zr::CommandMgr::ArgumentList& args)
{
    const GameMgr* game = GameMgr::Instance();
    const OBJ::ObjectMgr* objects = OBJ::ObjectMgr::Instance();
    const Object* player = Player();
    const std::string what = Joined(args);
    const Object* villager = what.empty() ? player : Resolve(what);
    const std::string query = what.empty() ? "Test_State" : "Test_State " + what;
    const OBJ::VondriController* mind = OBJ::ControllerOf(villager);
    if (game == nullptr || objects == nullptr || player == nullptr || mind == nullptr)
    {
        Answer() << query.c_str() << " -> game=0";
        return;
    }
    const OBJ::IglooDescription* home = HomeOf(villager);
    const Object* place = villager->container;
    const char* where = place == nullptr                          ? "nowhere"
                        : home != nullptr && place == home->owner ? "home"
                        : place->GetType() == OBJ::kTypeIgloo     ? "igloo"
                        : place == objects->GetVillage().Get()    ? "outdoors"
                                                                  : "elsewhere";
    const auto* energy = OBJ::FindComponent<OBJ::EnergySystem>(villager, OBJ::kDataEnergySystem);
    const auto* clock = objects->GetVillage()->GetDataAs<OBJ::Time>(OBJ::kDataTime);
    // What the villager feels for the player, how much news it carries and how much of it the
    // player told it: news it knew already from another is heard again without being counted twice.
    const OBJ::VondriController* playerMind = OBJ::ControllerOf(player);
    const OBJ::Attraction toward = playerMind != nullptr && villager != player
                                       ? mind->GetAttraction(playerMind->index)
                                       : OBJ::Attraction{};
    unsigned heard = 0;
    if (playerMind != nullptr && villager != player && playerMind->index >= 0 && playerMind->index < 16)
        for (const OBJ::GossipItem& item : mind->gossip)
            heard += (item.heardFrom >> playerMind->index) & 1u;
    char text[512];
    std::snprintf(
        text, sizeof text,
        "game=1 step=%u menu=%d pauses=%d place=%s x=%.3f y=%.3f z=%.3f perform=%d state=%d body=%.4f "
        "mind=%.4f food=%.4f water=%.4f shelter=%.4f date=%u-%u-%u time=%02u:%02u slot=%d male=%d held=%d "
        "looks=%.4f likes=%.4f news=%u heard=%u",
        game->GetTutorialStep(), game->IsInteractMenuOpen(), game->GetPauseCount(), where,
        villager->position.x, villager->position.y, villager->position.z, mind->GetCurrentPerform(),
        mind->GetStateIndex(), energy ? energy->energy.body : -1.0f, energy ? energy->energy.mind : -1.0f,
        energy ? energy->needs.food : -1.0f, energy ? energy->needs.water : -1.0f,
        energy ? energy->needs.shelter : -1.0f, clock ? clock->year : 0, clock ? clock->month : 0,
        clock ? clock->day : 0, clock ? clock->hour : 0, clock ? clock->minute : 0, mind->index,
        mind->IsMale(), mind->IsHeld(), toward.visual, toward.emotional,
        static_cast<unsigned>(mind->gossip.size()), heard);
    // The open interact menu's title: whose menu the click opened.
    const UI::ObjectBase* panel = nullptr;
    if (UI::MenuMgr* menus = UI::MenuMgr::Instance();
        menus != nullptr && menus->GetCurrentMenuRoot() != nullptr)
        panel = menus->GetCurrentMenuRoot()->FindByName("InteractMenu_BGImg");
    const UI::TextDisplay* title = nullptr;
    for (const UI::ObjectBase* child : panel != nullptr ? panel->GetChildren() : UI::ObjectBase::Children())
        if ((title = dynamic_cast<const UI::TextDisplay*>(child)) != nullptr)
            break;
    // Where the pointer is and which buttons are down, and whom the camera follows: a click that
    // comes to nothing says why.
    const zr::InputMgr* input = zr::InputMgr::Instance();
    char pointer[96];
    std::snprintf(pointer, sizeof pointer, " pointer=%.6f:%.6f buttons=%d%d%d",
                  input ? input->GetCursorX() : -1.0f, input ? input->GetCursorY() : -1.0f,
                  input && input->IsButtonDown(0), input && input->IsButtonDown(1),
                  input && input->IsButtonDown(2));
    const Object* viewed = objects->GetViewVondri().Get();
    const auto* viewedName = viewed != nullptr ? viewed->GetDataAs<QF::String>(OBJ::kDataName) : nullptr;
    Answer() << query.c_str() << " -> " << text << pointer
             << " viewed=" << (viewedName != nullptr ? viewedName->CStr() : "-")
             << " hands=" << Contents(villager, OBJ::kDataVillagerInventory).c_str() << " shelf="
             << Contents(home != nullptr ? home->shelf : nullptr, OBJ::kDataFurnitureInventory).c_str()
             << " name=" << (title != nullptr ? title->GetText().text.c_str() : "-");
}

// "Test_Hold <villager> 1|0": a test sets its scene up with villagers that keep still.
void CmdHold(const zr::CommandMgr::ArgumentList& args)
{
    const std::string line = Joined(args);
    const std::size_t space = line.rfind(' ');
    const std::string what = space == std::string::npos ? "" : line.substr(0, space);
    const std::string on = space == std::string::npos ? "" : line.substr(space + 1);
    OBJ::VondriController* mind = OBJ::ControllerOf(Resolve(what));
    if (mind == nullptr || (on != "0" && on != "1"))
    {
        Answer() << "Test_Hold " << line.c_str() << " -> found=0";
        return;
    }
    mind->Hold(on == "1");
    Answer() << "Test_Hold " << line.c_str() << " -> found=1 held=" << (mind->IsHeld() ? 1 : 0);
}

} // namespace

void RegisterTestQueries(zr::CommandMgr& commands)
{
    commands.RegisterCommand("Test_ScreenPos", &CmdScreenPos);
    commands.RegisterCommand("Test_WidgetPos", &CmdWidgetPos);
    commands.RegisterCommand("Test_Pick", &CmdPick);
    commands.RegisterCommand("Test_ToolTip", &CmdToolTip);
    commands.RegisterCommand("Test_State", &CmdState);
    commands.RegisterCommand("Test_Hold", &CmdHold);
}

} // namespace VQ
