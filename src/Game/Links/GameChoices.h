#pragma once
// What the menus' own widgets ask of the game manager, which sits above them: the save slots the
// menus show and choose from, the gender of the next new villager, and the interact menu's close
// request. The game's wiring installs the game manager here while it lives; without it no slot
// holds a save, slot 0 is the chosen one, the new villager is male and nothing is closed.
#include "Foundation/String.h"

namespace VQ::UI
{

// What a slot's save file says of the game in it.
struct SaveSlotSummary
{
    QF::String villagerName;
    QF::String villageName;
    QF::String date;
    QF::String time;
    bool male = true;
    float attribute = 0.0f; // 0 to 1
};

class GameChoices
{
public:
    virtual ~GameChoices() = default;
    // True, with the summary, when the slot is one of the last scan of the save folder and holds
    // a save.
    virtual bool GetSaveSlot(int slot, SaveSlotSummary& out) const = 0;
    // The slot the next save and load use.
    virtual int GetChosenSaveSlot() const = 0;
    // Choosing an empty slot leads on to the new-character menu.
    virtual void ChooseSaveSlot(int slot) = 0;
    virtual bool IsNewVillagerMale() const = 0;
    // Carried out at the start of the next logic step.
    virtual void RequestCloseInteractMenu() = 0;
};

namespace links
{
inline GameChoices* g_gameChoices = nullptr;
} // namespace links

// Null removes the link.
inline void SetGameChoices(GameChoices* choices)
{
    links::g_gameChoices = choices;
}

inline GameChoices* GetGameChoices()
{
    return links::g_gameChoices;
}

// The link's answers, or the defaults above without one.
inline bool GetSaveSlot(int slot, SaveSlotSummary& out)
{
    // "Context" is read unsigned, so a file's -1 comes here as a slot below 0.
    return links::g_gameChoices != nullptr && slot >= 0 && links::g_gameChoices->GetSaveSlot(slot, out);
}

inline int GetChosenSaveSlot()
{
    return links::g_gameChoices != nullptr ? links::g_gameChoices->GetChosenSaveSlot() : 0;
}

inline void ChooseSaveSlot(int slot)
{
    if (links::g_gameChoices != nullptr)
        links::g_gameChoices->ChooseSaveSlot(slot);
}

inline bool IsNewVillagerMale()
{
    return links::g_gameChoices == nullptr || links::g_gameChoices->IsNewVillagerMale();
}

inline void RequestCloseInteractMenu()
{
    if (links::g_gameChoices != nullptr)
        links::g_gameChoices->RequestCloseInteractMenu();
}

} // namespace VQ::UI
