#include "Game/UI/GameChoices.h"

namespace VQ::UI
{

namespace
{

GameChoices* g_choices = nullptr;

} // namespace

void SetGameChoices(GameChoices* choices)
{
    g_choices = choices;
}

GameChoices* GetGameChoices()
{
    return g_choices;
}

bool GetSaveSlot(int slot, SaveSlotSummary& out)
{
    // "Context" is read unsigned, so a file's -1 comes here as a slot below 0.
    return g_choices != nullptr && slot >= 0 && g_choices->GetSaveSlot(slot, out);
}

int GetChosenSaveSlot()
{
    return g_choices != nullptr ? g_choices->GetChosenSaveSlot() : 0;
}

void ChooseSaveSlot(int slot)
{
    if (g_choices != nullptr)
        g_choices->ChooseSaveSlot(slot);
}

bool IsNewVillagerMale()
{
    return g_choices == nullptr || g_choices->IsNewVillagerMale();
}

void RequestCloseInteractMenu()
{
    if (g_choices != nullptr)
        g_choices->RequestCloseInteractMenu();
}

} // namespace VQ::UI
