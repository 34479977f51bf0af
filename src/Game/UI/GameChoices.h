#pragma once
// What the menus' own widgets ask of the game manager, which sits above them: the save slots the
// menus show and choose from, the gender of the next new villager, and the interact menu's close
// request. The game manager installs itself here while it lives; without it no slot holds a
// save, slot 0 is the chosen one, the new villager is male and nothing is closed.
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

// Null removes the link.
void SetGameChoices(GameChoices* choices);
GameChoices* GetGameChoices();

// The link's answers, or the defaults above without one.
bool GetSaveSlot(int slot, SaveSlotSummary& out);
int GetChosenSaveSlot();
void ChooseSaveSlot(int slot);
bool IsNewVillagerMale();
void RequestCloseInteractMenu();

} // namespace VQ::UI
