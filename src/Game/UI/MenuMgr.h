#pragma once
// The whole 2D user interface: every menu loaded from the skin's layout files, the one current
// menu that is stepped and drawn, the console, the tooltip and the kinds of widget that layout
// files may name. Menus change only through console lines, so buttons, scripts and game code
// all say the same thing the same way:
//
//     zr::CommandMgr::Instance()->QueueCommand("UI_SetMenu Options");
//
// The game manager makes it first of the game's managers and lets it go last.
#include "Application/CommandMgr.h"
#include "Display/QuadMgr.h"
#include "Display/TextMgr.h"
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Game/UI/Header.h"
#include "Game/UI/ObjectBase.h"
#include "Game/UI/WidgetTypes.h"

#include <map>
#include <string>
#include <vector>

namespace VQ::UI
{

class LayoutFile;

class MenuMgr : public QF::Singleton<MenuMgr>, public QF::PoolObject
{
public:
    using Menus = std::vector<Header*>;
    using WidgetTypeMap = std::map<QF::String, WidgetCreator, zr::CommandMgr::NoCaseLess>;

    // Loads started from inside other loads, at most: a chain of menus that link onward is
    // loaded depth first, and this bounds the depth.
    static constexpr int kMaxLoadDepth = 32;
    // Objects open inside each other in one file, at most.
    static constexpr std::size_t kMaxNesting = 64;

    // The tooltip's box and its shadow's offset, in screen units.
    static constexpr float kToolTipWidth = 0.3f;
    static constexpr float kToolTipHeight = 0.15f;
    static constexpr float kToolTipShadow = 0.0025f;
    static constexpr float kToolTipMargin = 0.006f;
    static constexpr int kToolTipBackingLayer = 10; // under the shadow's and the words' texts
    static constexpr std::uint32_t kToolTipBackingColour = 0xF0142438u;

    MenuMgr();
    // The commands stay registered; with no manager they do nothing.
    ~MenuMgr() override;
    MenuMgr(const MenuMgr&) = delete;
    MenuMgr& operator=(const MenuMgr&) = delete;

    // Once per logic step: the current menu, then the console.
    void Update(float dt);
    // Once per rendered frame: the current menu, the tooltip, then the console.
    void Render(float value);

    // Reads one menu and appends it; it does not become current.
    bool LoadMenu(const char* name);
    // Reads a descriptor into the descriptor root. An empty name reads nothing and succeeds.
    bool LoadDescriptor(const char* name);
    // The first loaded menu of that name (without regard to case), else -1.
    int FindMenu(const char* name) const;
    // Hides the current menu, shows the named one and makes it current; false when none is
    // loaded under that name.
    bool SetCurrentMenu(const char* name);
    // The first widget of that name in the descriptor, then in each menu in load order.
    ObjectBase* FindObject(const char* name);
    // Deletes every menu and the descriptor; nothing is drawn until a menu is set again.
    void ClearMenus();

    void SetToolTipText(const char* text);
    // For a wanted top-left corner; the box is kept on the screen.
    void PlaceToolTip(float x, float y);

    // ---- the layout reader ----
    // The file's first object, which must be a header, read with the scale (1, 1).
    Header* ReadHeader(LayoutFile& file);
    // The next object with all its children, baked; null at the end of the file or when an
    // error ends the reading.
    ObjectBase* ReadObject(LayoutFile& file, const float scale[2]);

    // ---- widget types ----
    // The first registration of a name (without regard to case) wins.
    void RegisterWidgetType(const char* name, WidgetCreator create);
    // A new widget of the named kind, or null when layout files may not name it.
    ObjectBase* CreateWidget(const char* typeName) const;
    const WidgetTypeMap& GetWidgetTypes() const { return widgetTypes_; }

    // ---- what the widgets, the interact menu and the tutorial read ----
    const Menus& GetMenus() const { return menus_; }
    int GetCurrentMenu() const { return currentMenu_; }
    // The current menu, or null when none is loaded at the current index.
    Header* GetCurrentMenuRoot() const;
    const std::string& GetLayoutFolder() const { return layoutFolder_; }
    const std::string& GetImageFolder() const { return imageFolder_; }
    bool IsTextEntry() const { return textEntry_; }
    void SetTextEntry(bool on) { textEntry_ = on; }
    bool IsToolTipVisible() const { return toolTipVisible_; }
    // The plate under the words comes and goes with the tip, at once: the quads of a frame are
    // sent before the menus draw, so a plate set up while drawing would trail the tip by a frame.
    void SetToolTipVisible(bool on);
    const zr::Text& GetToolTipText() const { return toolTip_; }
    const zr::Text& GetToolTipShadow() const { return toolTipShadow_; }
    // Made with the manager; null only once it is on its way out.
    ObjectBase* GetConsole() const { return console_; }
    static int GetLoadDepth() { return s_loadDepth; }

private:
    void RegisterWidgetTypes();
    ObjectBase* FindBase(const char* name, const std::vector<ObjectBase*>& open);
    void DeleteMenus(Menus& menus);
    void DeleteRetired();

    static void CmdSetMenu(const zr::CommandMgr::ArgumentList& args);
    static void CmdClearMenus(const zr::CommandMgr::ArgumentList& args);
    static void CmdSetState(const zr::CommandMgr::ArgumentList& args);
    static void CmdSetScrollPos(const zr::CommandMgr::ArgumentList& args);

    bool textEntry_ = false;
    ObjectBase* console_ = nullptr; // owned
    bool toolTipVisible_ = false;
    zr::Text toolTip_;
    zr::Text toolTipShadow_;
    // A dark plate under the tip's words: they would otherwise be yellow over whatever lies
    // beneath, a snowy field as often as not. Made while the tip shows.
    zr::QuadHandle toolTipBacking_;
    void PlaceToolTipBacking();
    Header* descriptorRoot_ = nullptr; // owned; only while a menu is read
    Menus menus_;                      // owned
    int currentMenu_ = 0;
    WidgetTypeMap widgetTypes_;
    std::string layoutFolder_;
    std::string imageFolder_;
    // Menus cleared while a tree walk was under way; deleted once it has finished.
    Menus retired_;
    int walking_ = 0;

    static inline int s_loadDepth = 0;
};

} // namespace VQ::UI
