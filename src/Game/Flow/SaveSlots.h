#pragma once
// The numbered save slots: one file per slot in the folder "Saves", "Saves\\VQSave07.sav" for
// slot 7. The game manager lists what each file's header says (the villager, the village, the
// saved date and time) for the menus, and every save and load goes to its current slot.
#include "Foundation/String.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zr
{
class CommandMgr;
}

namespace VQ
{

struct SaveSlot
{
    QF::String fileName; // as found in the folder, without the folder
    bool used = false;   // the header was read
    QF::String villagerName;
    std::uint8_t gender = 0;
    float attribute = 0.0f;
    QF::String villageName;
    QF::String date;
    QF::String time;
};

constexpr int kSaveSlotCount = 100; // two decimal digits in the name

// The slot a found name stands for: the two digits before ".sav"; -1 when they are no digits.
int SaveSlotNumber(std::string_view fileName);
// "Saves\\VQSave%02d.sav"
std::string SaveSlotPath(int slot);

// Removes the temporary files that saves cut short (a kill, a power cut) left in "Saves"; a
// save still being written by a live process keeps its own. Returns how many went.
std::size_t RemoveStaleSaveTemporaries();

// "Game_FillSaveSlots" and "Game_DeleteCurrentSave".
void RegisterSaveSlotCommands(zr::CommandMgr& commands);

} // namespace VQ
