#pragma once
// A slider that owns a column of item widgets, of which a window of a fixed count is shown,
// stacked downwards from the list's top. Items are not children: they have no parent and their
// positions are absolute. The window moves with "UI_SetScrollPos" and takes effect at the next
// Show. The only list a layout can name is the save-game list, which fills itself from its
// "itemTemplate" child.
#include "Game/UI/SliderBar.h"

#include <vector>

namespace VQ::UI
{

class ListBox : public SliderBar
{
public:
    explicit ListBox(int shownCount);
    ~ListBox() override;

    void Update(float dt) override;
    void Render(float value) override;
    void Show() override;
    void Hide() override;
    // A list sends nothing: it scrolls only through "UI_SetScrollPos".
    void Activate() override;

    // Takes ownership; the slider's range becomes the item indices.
    void AddItem(ObjectBase* item);
    const std::vector<ObjectBase*>& GetItems() const { return items_; }
    int GetFirstShownItem() const { return firstShown_; }
    void SetFirstShownItem(int first) { firstShown_ = first; }
    int GetShownCount() const { return shownCount_; }

private:
    // The items of the current window, in order.
    template <typename F> void ForEachShownItem(F&& visit);

    int firstShown_ = 0;
    int shownCount_;
    std::vector<ObjectBase*> items_;
    // Each item's own x, which the list's x is added to whenever it is placed.
    std::vector<float> itemX_;
};

// Three save games, cloned from the "itemTemplate" child on the first Show.
class SaveGameListBox : public ListBox
{
public:
    static constexpr int kShownCount = 4;

    SaveGameListBox();

    void Show() override;

private:
    void AddSaveGameItem(const char* name);
};

} // namespace VQ::UI
