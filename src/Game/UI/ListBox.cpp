/*
 * Passes updating, drawing and showing on to the window of items that starts at firstShown_. Items
 * are placed in Show, from the list's position and the x values that AddItem recorded; items_ and
 * itemX_ grow together and share their indices. The save-game list fills itself from its template
 * before it lets the base class show the window.
 */
#include "Game/UI/ListBox.h"

#include "Foundation/Log.h"
#include "Game/UI/MenuMgr.h"

#include <string>

namespace VQ::UI
{

namespace
{

const char kItemTemplate[] = "itemTemplate";

bool IsTextEntry()
{
    const MenuMgr* menus = MenuMgr::Instance();
    return menus != nullptr && menus->IsTextEntry();
}

} // namespace

ListBox::ListBox(int shownCount) : shownCount_(shownCount) {}

// The items have no parent that would delete them, so the list does.
ListBox::~ListBox()
{
    for (ObjectBase* item : items_)
        delete item;
}

template <typename F> void ListBox::ForEachShownItem(F&& visit)
{
    // A window moved before the start (a negative scroll position) shows only what lies inside.
    for (int i = 0; i < shownCount_; ++i)
    {
        // With firstShown_ at -1, four rows and three items, row 0 is skipped and items 0 to 2 are
        // visited as rows 1 to 3: the row number, not the item index, decides the height.
        const int index = firstShown_ + i;
        if (index >= static_cast<int>(items_.size()))
            break;
        if (index >= 0)
            visit(i, *items_[static_cast<std::size_t>(index)]);
    }
}

void ListBox::Update(float dt)
{
    SliderBar::Update(dt);
    const bool textEntry = IsTextEntry();
    ForEachShownItem([&](int, ObjectBase& item) { item.UpdateTree(dt, textEntry); });
}

void ListBox::Render(float value)
{
    ForEachShownItem([&](int, ObjectBase& item) { item.RenderTree(value); });
}

void ListBox::Show()
{
    Button::Show();
    // The template is only the pattern for the clones and must not appear as a row.
    if (ObjectBase* itemTemplate = FindByName(kItemTemplate))
        itemTemplate->HideTree();
    float at[2];
    GetAbsolutePosition(at);
    ForEachShownItem(
        [&](int i, ObjectBase& item)
        {
            const std::size_t index = static_cast<std::size_t>(firstShown_ + i);
            // The x is built from the recorded value because placing overwrites the item's own;
            // adding to that would shift the item further at each Show. With the list at y 100 and
            // items 20 high, row 2 lands at 140.
            item.SetPositionXY(itemX_[index] + at[0], at[1] + static_cast<float>(i) * item.GetSize()[1]);
            item.ShowWidget();
        });
}

void ListBox::Hide()
{
    // Goes over all items, since the window may have moved after the last Show.
    for (ObjectBase* item : items_)
        item->HideTree();
}

void ListBox::Activate() {}

void ListBox::AddItem(ObjectBase* item)
{
    if (item == nullptr)
        return;
    items_.push_back(item);
    itemX_.push_back(item->GetPosition()[0]);
    // Three items give the range 0 to 2.
    SetRange(0.0f, static_cast<float>(items_.size()) - 1.0f);
}

SaveGameListBox::SaveGameListBox() : ListBox(kShownCount) {}

void SaveGameListBox::Show()
{
    // The three entries are made once: a list shown again keeps them.
    if (GetItems().empty())
    {
        for (const char* name : {"SaveGame1", "SaveGame2", "SaveGame3"})
            AddSaveGameItem(name);
    }
    ListBox::Show();
}

void SaveGameListBox::AddSaveGameItem(const char* name)
{
    ObjectBase* itemTemplate = FindByName(kItemTemplate);
    if (itemTemplate == nullptr)
    {
        QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "Listbox did not have 'itemTemplate' object!";
        return;
    }
    ObjectBase* item = itemTemplate->Clone();
    if (item == nullptr)
        return;
    // Items are laid out in the design extent of the save menus, whatever this menu's is.
    const float scale[2] = {800.0f, 600.0f};
    item->Bake(scale);
    if (Button* button = dynamic_cast<Button*>(item))
        button->SetButtonText((std::string("Game_SetDisplayedSaveGame ") + name).c_str());
    // AddItem records the item's x as it is at that moment, so the bake has to come first.
    AddItem(item);
}

} // namespace VQ::UI
