/*
 * Keeps the loaded menus, the console and the tooltip, and carries out the UI commands. UI_SetMenu
 * finds a menu by name or loads it, then shows it unless another load is under way. A load reads
 * the header, its descriptor if it names one and the remaining objects, then runs the UI_SetMenu
 * lines of the top-level children to load the menus they lead to. Update and Render walk the
 * current menu and the console; menus cleared during such a walk wait in retired_ until it has
 * ended.
 */
#include "Game/UI/MenuMgr.h"

#include "Application/ConfigurationMgr.h"
#include "Foundation/Log.h"
#include "Game/UI/LayoutFile.h"
#include "Game/UI/TextMatch.h"
#include "Platform/System/Path.h"
#include "Platform/System/Text.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace VQ::UI
{

namespace
{

QF::LogLine ConsoleLog()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

// The file of a menu or descriptor: the extension is added unless the name already holds it.
std::string LayoutPath(const std::string& folder, const char* name, const char* extension)
{
    std::string path = folder + name;
    // With ".mnu", "Main" becomes "Main.mnu" while "Main.MNU" stays as it is.
    if (!ContainsNoCase(name, extension))
        path += extension;
    return path;
}

void SetToolTipStyle(zr::Text& text, std::uint32_t colour, int layer)
{
    text.bold = 1;
    text.size = 16;
    text.colour = colour;
    text.format = 16; // word break
    text.layer = layer;
}

// "Normal" is tested first, so a name holding two state words takes the earlier one.
int ReadStateName(std::string_view name, bool* known)
{
    static const struct
    {
        const char* word;
        int state;
    } kStates[] = {
        {"Normal", kStateNormal},       {"Disabled", kStateDisabled}, {"MouseOver", kStateMouseOver},
        {"Depressed", kStateDepressed}, {"Active", kStateActive},
    };
    *known = true;
    for (const auto& entry : kStates)
    {
        if (ContainsNoCase(name, entry.word))
            return entry.state;
    }
    *known = name.empty();
    // An empty name counts as known and means Disabled. For any other name that matched nothing,
    // the caller has to check known and ignore this value.
    return kStateDisabled;
}

constexpr const char kDefaultSkin[] = "Default";

// A skin is a folder of its own right under Resources\UI\, named without any path in it.
bool IsSkinFolder(const std::string& skin)
{
    // "." and ".." contain no separator, so they need tests of their own.
    return !skin.empty() && skin != "." && skin != ".." && skin.find_first_of("\\/") == std::string::npos &&
           plat::DirectoryExists("Resources\\UI\\" + skin);
}

} // namespace

MenuMgr::MenuMgr()
{
    std::string skin = kDefaultSkin;
    if (zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance())
        skin = config->SkinName().GetValue();
    // A skin the profile names but the game folder lacks would leave the game without a single
    // menu, nothing on the screen to leave it by; the game's own skin stands in.
    if (skin != kDefaultSkin && !IsSkinFolder(skin))
    {
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "There is no skin \"" << skin.c_str() << "\" in Resources\\UI\\; using the " << kDefaultSkin
            << " skin";
        skin = kDefaultSkin;
    }
    layoutFolder_ = "Resources\\UI\\" + skin + "\\";
    imageFolder_ = "Resources\\UI\\" + skin + "\\Images\\";

    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
    {
        commands->RegisterCommand("UI_SetMenu", &MenuMgr::CmdSetMenu);
        commands->RegisterCommand("UI_ClearMenus", &MenuMgr::CmdClearMenus);
        commands->RegisterCommand("UI_SetState", &MenuMgr::CmdSetState);
        commands->RegisterCommand("UI_SetScrollPos", &MenuMgr::CmdSetScrollPos);
    }
    // CreateWidget looks types up in this table, so it has to be filled before a layout is read.
    RegisterWidgetTypes();

    console_ = CreateConsole();
    if (console_ != nullptr)
        console_->ShowWidget();

    // The words and their shadow differ only in colour and layer. Size, weight and format must
    // stay equal, or the two would break their lines in different places.
    SetToolTipStyle(toolTip_, 0xFFFFFF80u, 11);
    SetToolTipStyle(toolTipShadow_, 0xFF000000u, 10);
}

MenuMgr::~MenuMgr()
{
    // Menus moved aside by ClearMenus are in retired_ alone, so both lists have to be emptied.
    DeleteMenus(menus_);
    DeleteMenus(retired_);
    delete descriptorRoot_;
    descriptorRoot_ = nullptr;
    delete console_;
    console_ = nullptr;
}

void MenuMgr::RegisterWidgetTypes()
{
    std::size_t count = 0;
    const WidgetType* types = VQ::UI::GetWidgetTypes(&count);
    for (std::size_t i = 0; i < count; ++i)
        RegisterWidgetType(types[i].name, types[i].create);
}

void MenuMgr::RegisterWidgetType(const char* name, WidgetCreator create)
{
    if (name == nullptr || create == nullptr)
        return;
    // emplace leaves an existing entry alone: the first creator registered under a name stays.
    widgetTypes_.emplace(QF::String(name), create);
}

ObjectBase* MenuMgr::CreateWidget(const char* typeName) const
{
    if (typeName == nullptr)
        return nullptr;
    // ReadObject takes null as an unknown type and gives up the object together with its open
    // parents.
    const auto it = widgetTypes_.find(std::string_view(typeName));
    return it != widgetTypes_.end() ? it->second() : nullptr;
}

// ---- per step and per frame ----

void MenuMgr::Update(float dt)
{
    // A count rather than a flag, so that a walk started inside another does not release the menus
    // the outer one is still using.
    ++walking_;
    if (Header* menu = GetCurrentMenuRoot())
        menu->UpdateTree(dt, textEntry_);
    if (console_ != nullptr)
        console_->UpdateTree(dt, textEntry_);
    // Lowered before the call below, which deletes nothing while the count is above zero.
    --walking_;
    DeleteRetired();
}

void MenuMgr::Render(float value)
{
    ++walking_;
    if (Header* menu = GetCurrentMenuRoot())
        menu->RenderTree(value);
    if (toolTipVisible_)
    {
        toolTipShadow_.Submit();
        toolTip_.Submit();
    }
    if (console_ != nullptr)
        console_->RenderTree(value);
    --walking_;
    DeleteRetired();
}

Header* MenuMgr::GetCurrentMenuRoot() const
{
    // After ClearMenus the index is 0 and the list empty; the size test turns that into null.
    if (currentMenu_ < 0 || static_cast<std::size_t>(currentMenu_) >= menus_.size())
        return nullptr;
    return menus_[static_cast<std::size_t>(currentMenu_)];
}

// ---- menus ----

bool MenuMgr::LoadMenu(const char* name)
{
    if (name == nullptr)
        return false;
    const std::string path = LayoutPath(layoutFolder_, name, ".mnu");
    std::unique_ptr<LayoutFile> file = LayoutFile::Open(path);
    if (!file)
    {
        ConsoleLog() << "Could not open file: " << path;
        return false;
    }
    // Reads the first object only. The file stays open at the point behind it, where the loop
    // below carries on.
    Header* header = ReadHeader(*file);
    if (header == nullptr)
    {
        ConsoleLog() << "Could not find "
                     << "Header"
                     << " in file: " << path;
        return false;
    }
    if (header->HasParam(kParamDescriptor))
    {
        // Loaded before the menu's own objects, because these may name descriptor objects as their
        // bases. A failure is logged and the menu is read all the same.
        const QF::String& descriptor = header->GetParamText(kParamDescriptor);
        if (!LoadDescriptor(descriptor.CStr()))
            ConsoleLog() << "Failed to load descriptor file: " << descriptor.CStr();
    }

    // Added and named before its objects are read, for two reasons. FindObject searches menus_, so
    // an object can use an earlier one of the same menu as its base; and a menu further on that
    // leads back here finds this one by name instead of loading it again.
    menus_.push_back(header);
    header->SetName(name);
    const float* scale = header->MenuScale();
    const float menuScale[2] = {scale[0], scale[1]};
    // Ends at the first null, which stands for the end of the file as well as for an object that
    // could not be read; what follows such an object is not read.
    while (ObjectBase* object = ReadObject(*file, menuScale))
        header->AddChild(object);
    file.reset();
    // Descriptor objects serve only as bases while one menu file is read.
    delete descriptorRoot_;
    descriptorRoot_ = nullptr;

    // Menus that top-level buttons lead to are loaded now, depth first; the load depth keeps
    // them from being shown. By index: the header may not outlive a line that clears the menus.
    const std::size_t at = menus_.size() - 1;
    // The size and identity tests come before header is used, so that it is not touched once one
    // of these lines has cleared the menus.
    for (std::size_t i = 0; at < menus_.size() && menus_[at] == header && i < header->GetChildren().size();
         ++i)
    {
        const ObjectBase* child = header->GetChildren()[i];
        const QF::String& command = child->GetParamText(kParamExecCommand);
        // The length test has to come before the comparison, because the view takes ten
        // characters, the length of "UI_SetMenu", without looking for the end of the text.
        // "UI_SetMenu Options" passes; a shorter command is skipped.
        if (!child->HasParam(kParamExecCommand) || command.GetLength() < 10 ||
            !plat::EqualNoCase(std::string_view(command.CStr(), 10), "UI_SetMenu"))
            continue;
        // Passes a copy of the line, since running it may delete the child that holds the
        // original.
        if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
            commands->ExecuteLine(QF::String(command));
    }
    return true;
}

bool MenuMgr::LoadDescriptor(const char* name)
{
    // A header with an empty descriptor name asks for none, which counts as success.
    if (name == nullptr || name[0] == '\0')
        return true;
    const std::string path = LayoutPath(layoutFolder_, name, ".dsc");
    std::unique_ptr<LayoutFile> file = LayoutFile::Open(path);
    if (!file)
    {
        ConsoleLog() << "Could not open file: " << path;
        return false;
    }
    delete descriptorRoot_;
    descriptorRoot_ = ReadHeader(*file);
    if (descriptorRoot_ == nullptr)
        return false;
    const float* scale = descriptorRoot_->MenuScale();
    const float descriptorScale[2] = {scale[0], scale[1]};
    // Each object joins the root before the next is read, so a later one can name an earlier one
    // as its base.
    while (ObjectBase* object = ReadObject(*file, descriptorScale))
        descriptorRoot_->AddChild(object);
    return true;
}

int MenuMgr::FindMenu(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < menus_.size(); ++i)
    {
        if (plat::EqualNoCase(View(menus_[i]->GetName()), name))
            return static_cast<int>(i);
    }
    return -1;
}

bool MenuMgr::SetCurrentMenu(const char* name)
{
    // An unknown name leaves the present menu showing.
    const int index = FindMenu(name);
    if (index < 0)
        return false;
    // Hidden before the index changes, since GetCurrentMenuRoot goes by that index. Setting the
    // menu that is already current hides it and shows it again.
    if (Header* current = GetCurrentMenuRoot())
        current->HideTree();
    currentMenu_ = index;
    // The tip belonged to a widget of the menu going away; a pointer that does not move would
    // otherwise keep it over the next menu for good.
    SetToolTipVisible(false);
    menus_[static_cast<std::size_t>(index)]->ShowWidget();
    return true;
}

ObjectBase* MenuMgr::FindObject(const char* name)
{
    // Descriptor objects win over menu objects of the same name. After them the menus are searched
    // in the order they were loaded, whether or not they are current, and the first match counts.
    if (descriptorRoot_ != nullptr)
    {
        if (ObjectBase* found = descriptorRoot_->FindByName(name))
            return found;
    }
    for (Header* menu : menus_)
    {
        if (ObjectBase* found = menu->FindByName(name))
            return found;
    }
    return nullptr;
}

void MenuMgr::ClearMenus()
{
    if (walking_ > 0)
    {
        // A widget's own line cleared the menus while its tree is walked: the menus go once the
        // walk is over.
        retired_.insert(retired_.end(), menus_.begin(), menus_.end());
        // Only the pointers are dropped here; retired_ now owns the menus, and DeleteRetired frees
        // them at the end of the walk. The emptied list makes GetCurrentMenuRoot return null from
        // this point on.
        menus_.clear();
    }
    else
    {
        DeleteMenus(menus_);
    }
    currentMenu_ = 0;
    SetToolTipVisible(false);
    delete descriptorRoot_;
    descriptorRoot_ = nullptr;
    textEntry_ = false;
}

void MenuMgr::DeleteMenus(Menus& menus)
{
    for (Header* menu : menus)
        delete menu;
    menus.clear();
}

void MenuMgr::DeleteRetired()
{
    if (walking_ == 0 && !retired_.empty())
        DeleteMenus(retired_);
}

// ---- the tooltip ----

void MenuMgr::SetToolTipVisible(bool on)
{
    toolTipVisible_ = on;
    if (on)
        PlaceToolTipBacking();
    else
        toolTipBacking_ = zr::QuadHandle();
}

void MenuMgr::PlaceToolTipBacking()
{
    zr::QuadMgr* quads = zr::QuadMgr::Instance();
    // A widget with a blank tip shows nothing: no plate either.
    if (quads == nullptr || toolTip_.text.find_first_not_of(" \t\r\n") == std::string::npos)
    {
        toolTipBacking_ = zr::QuadHandle();
        return;
    }
    // The plate is created once and then only moved, until the tip is hidden or turns blank.
    if (toolTipBacking_.Get() == nullptr)
    {
        toolTipBacking_ = quads->CreateQuad(kToolTipBackingLayer, zr::Quad::kPlain);
        if (toolTipBacking_.Get() == nullptr)
            return;
        toolTipBacking_->SetColor(kToolTipBackingColour);
    }
    // Around the words as they break, not the whole box: a short tip gets a small plate.
    float right = toolTip_.right, bottom = toolTip_.bottom;
    // Without a text manager the plate keeps the edges of the text box. Measured edges can only
    // pull it in, as they are capped at the box.
    if (zr::TextMgr* texts = zr::TextMgr::Instance();
        texts != nullptr && texts->MeasureText(toolTip_, &right, &bottom))
    {
        right = std::min(right, toolTip_.right);
        bottom = std::min(bottom, toolTip_.bottom);
    }
    const float margin = kToolTipMargin;
    // The shadow reaches beyond the words to the right and below, so its offset is added on those
    // two sides only.
    toolTipBacking_->SetRect({toolTip_.x - margin, toolTip_.y - margin},
                             {right + kToolTipShadow + margin, bottom + kToolTipShadow + margin}, 0.0f);
}

void MenuMgr::SetToolTipText(const char* text)
{
    toolTip_.text = text != nullptr ? text : "";
    toolTipShadow_.text = toolTip_.text;
    // The plate's size depends on the words, so a visible one is fitted again. A hidden tip gets
    // its plate from SetToolTipVisible.
    if (toolTipVisible_)
        PlaceToolTipBacking();
}

void MenuMgr::PlaceToolTip(float x, float y)
{
    // Positions run from 0 to 1 across the screen. The box is pushed back until its shadow ends at
    // the edge: if width and shadow offset came to 0.25, an x of 0.9 would become 0.75.
    if (x + kToolTipShadow + kToolTipWidth > 1.0f)
        x = 1.0f - (kToolTipShadow + kToolTipWidth);
    if (y + kToolTipShadow + kToolTipHeight > 1.0f)
        y = 1.0f - (kToolTipShadow + kToolTipHeight);
    toolTip_.x = x;
    toolTip_.y = y;
    toolTip_.right = x + kToolTipWidth;
    toolTip_.bottom = y + kToolTipHeight;
    toolTipShadow_.x = x + kToolTipShadow;
    toolTipShadow_.y = y + kToolTipShadow;
    toolTipShadow_.right = x + kToolTipShadow + kToolTipWidth;
    toolTipShadow_.bottom = y + kToolTipShadow + kToolTipHeight;
    if (toolTipVisible_)
        PlaceToolTipBacking();
}

// ---- the commands ----

void MenuMgr::CmdSetMenu(const zr::CommandMgr::ArgumentList& args)
{
    MenuMgr* menus = Instance();
    if (menus == nullptr)
        return;
    if (args.size() != 1)
    {
        ConsoleLog() << "UI_SetMenu [FileName]";
        return;
    }
    const char* name = args.front().CStr();
    // A menu that is already loaded is not read again; the command then goes straight on to
    // showing it.
    if (menus->FindMenu(name) < 0)
    {
        bool loaded = false;
        if (s_loadDepth >= kMaxLoadDepth)
        {
            ConsoleLog() << "Menus lead on to each other more than " << kMaxLoadDepth << " deep";
        }
        else
        {
            // Raised around the load so that UI_SetMenu lines run from inside it return before
            // showing anything. For a Main that leads to Options, Main loads at depth 1 and
            // Options at depth 2; back at 1 Options is not shown, and back at 0 Main is.
            ++s_loadDepth;
            loaded = menus->LoadMenu(name);
            --s_loadDepth;
        }
        if (!loaded)
        {
            ConsoleLog() << "Unable to load menu \"" << name << "\"";
            return;
        }
        ConsoleLog() << "Loaded menu \"" << name << "\"";
    }
    // A line run while another menu is being read only loads.
    if (s_loadDepth != 0)
        return;
    // Looked up by name again, because the nested loads may have added further menus behind this
    // one.
    menus->SetCurrentMenu(name);
    ConsoleLog() << "Set menu to: " << name;
}

void MenuMgr::CmdClearMenus(const zr::CommandMgr::ArgumentList&)
{
    MenuMgr* menus = Instance();
    if (menus == nullptr)
        return;
    menus->ClearMenus();
    ConsoleLog() << "Cleared all menus.";
}

void MenuMgr::CmdSetState(const zr::CommandMgr::ArgumentList& args)
{
    MenuMgr* menus = Instance();
    if (menus == nullptr)
        return;
    // Arguments after the second are ignored.
    if (args.size() < 2)
    {
        ConsoleLog() << "UI_SetState [objName] [stateName]";
        return;
    }
    auto it = args.begin();
    const QF::String& objectName = *it++;
    const QF::String& stateName = *it;
    ObjectBase* object = menus->FindObject(objectName.CStr());
    if (object == nullptr)
    {
        ConsoleLog() << "Could not find object: " << objectName.CStr();
        return;
    }
    // The state is read only once the object is found, so a line with both names wrong reports the
    // object.
    bool known = false;
    const int state = ReadStateName(View(stateName), &known);
    if (!known)
    {
        ConsoleLog() << stateName.CStr() << " is an unknown state!";
        return;
    }
    object->SetState(state);
}

void MenuMgr::CmdSetScrollPos(const zr::CommandMgr::ArgumentList& args)
{
    MenuMgr* menus = Instance();
    if (menus == nullptr)
        return;
    if (args.size() != 2)
    {
        ConsoleLog() << "UI_SetScrollPos [uiObjectName] [ScrollPosition]";
        return;
    }
    const QF::String& objectName = args.front();
    ObjectBase* object = menus->FindObject(objectName.CStr());
    if (object == nullptr)
    {
        ConsoleLog() << "Error: UI Object " << objectName.CStr() << " not found!";
        return;
    }
    // Text without leading digits reads as 0, the start of the list. Negative numbers are passed
    // on; ListBox skips the rows that fall before its first item.
    const int position = static_cast<int>(std::strtol(args.back().CStr(), nullptr, 10));
    if (!SetListScrollPos(*object, position))
        ConsoleLog() << "Error: UI Object " << objectName.CStr() << " is not a ListBox!";
}

} // namespace VQ::UI
