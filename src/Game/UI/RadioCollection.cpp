/*
 * Polls the children's states and moves a single selected index to whichever other child has
 * become Active. Bake may preset that index from the screen size or the villager's gender, but it
 * touches no child; Show is what puts the chosen child into Disabled. Update then keeps index and
 * states in step while the collection runs.
 */
#include "Game/UI/RadioCollection.h"

#include "Display/DisplayMgr.h"
#include "Game/Links/GameChoices.h"
#include "Game/UI/DisplayModes.h"

#include <cstring>

namespace VQ::UI
{

RadioCollection::RadioCollection() : ObjectBase(true) {}

void RadioCollection::Bake(const float menuScale[2])
{
    ObjectBase::Bake(menuScale);
    const char* name = GetName().CStr();
    if (std::strcmp(name, "ScreenResRadioCollection") == 0)
    {
        const zr::DisplayMgr* display = zr::DisplayMgr::Instance();
        if (display == nullptr)
            return;
        // The display manager answers 800 x 600 itself while its size is fixed.
        const int width = display->GetScreenWidth(), height = display->GetScreenHeight();
        const std::vector<std::pair<int, int>>& list = Resolutions();
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            if (list[i].first == width && list[i].second == height)
            {
                // When no listed resolution equals the current size in both numbers, selected_
                // keeps the value it had before.
                selected_ = static_cast<int>(i);
                break;
            }
        }
    }
    else if (std::strcmp(name, "Gender") == 0)
    {
        selected_ = IsNewVillagerMale() ? 0 : 1;
    }
}

void RadioCollection::Update(float)
{
    const Children& children = GetChildren();
    for (std::size_t i = 0; i < children.size(); ++i)
    {
        if (static_cast<int>(i) == selected_ || children[i]->GetState() != kStateActive)
            continue;
        // The old choice is released before selected_ changes, since the index is the only record
        // of it. With selected_ 0 and child 2 Active, child 0 goes Normal, child 2 goes Disabled
        // and selected_ becomes 2.
        if (ObjectBase* previous = ChildAt(selected_))
            previous->SetState(kStateNormal);
        children[i]->SetState(kStateDisabled);
        selected_ = static_cast<int>(i);
        return;
    }
}

void RadioCollection::Render(float) {}

void RadioCollection::Show()
{
    if (ObjectBase* chosen = ChildAt(selected_); chosen != nullptr && chosen->GetState() != kStateActive)
        chosen->SetState(kStateDisabled);
    ShowChildren();
}

void RadioCollection::Hide() {}

// Gives null for an index outside the children, so a stale or negative selection is harmless to
// Update and Show.
ObjectBase* RadioCollection::ChildAt(int index) const
{
    const Children& children = GetChildren();
    return index >= 0 && static_cast<std::size_t>(index) < children.size()
               ? children[static_cast<std::size_t>(index)]
               : nullptr;
}

} // namespace VQ::UI
