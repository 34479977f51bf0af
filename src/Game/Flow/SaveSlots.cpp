/*
 * Keeps an in-memory list of the numbered save files and runs choosing, saving, loading and
 * deleting against one current slot. The index in saveSlots_ is the slot number, so a lookup needs
 * both a bounds test and the used flag. FillSaveSlots rebuilds the list from the folder, and
 * saving, loading and deleting each call it so that the list follows the disk. ChooseSaveSlot and
 * GetSaveSlot read the list as it stands, so it must be filled before them. A console load is
 * bracketed by BeforeConsoleLoad and AfterConsoleLoad, which share menuBeforeLoad_.
 */
#include "Game/Flow/SaveSlots.h"

#include "Application/CommandMgr.h"
#include "Foundation/Log.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/SaveGame.h"
#include "Game/UI/Header.h"
#include "Game/UI/MenuMgr.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"

#include <cstdio>

namespace VQ
{

// Only the length and the two digits are tested, not the ending: the pattern in FillSaveSlots has
// matched that already. "VQSave07.sav" gives '0' and '7', so 7.
int SaveSlotNumber(std::string_view fileName)
{
    constexpr std::string_view kEnding = ".sav";
    if (fileName.size() < kEnding.size() + 2)
        return -1;
    const char tens = fileName[fileName.size() - kEnding.size() - 2];
    const char ones = fileName[fileName.size() - kEnding.size() - 1];
    if (tens < '0' || tens > '9' || ones < '0' || ones > '9')
        return -1;
    return (tens - '0') * 10 + (ones - '0');
}

std::string SaveSlotPath(int slot)
{
    char name[32];
    // %02d pads slot 7 to "07", the two digits SaveSlotNumber reads back.
    std::snprintf(name, sizeof name, "Saves\\VQSave%02d.sav", slot);
    return name;
}

void GameMgr::FillSaveSlots()
{
    saveSlots_.clear();
    for (const std::string& found : plat::ListFiles("Saves\\VQSave*.sav"))
    {
        // A stray name that carries no slot number has no place in the list.
        const int slot = SaveSlotNumber(found);
        if (slot < 0)
            continue;
        // Gaps become default records with used false: a lone "VQSave03.sav" makes four entries,
        // of which 0 to 2 are empty. Growing comes before the reference below is taken, since a
        // resize may move the records.
        if (std::size_t(slot) >= saveSlots_.size())
            saveSlots_.resize(std::size_t(slot) + 1);
        SaveSlot& record = saveSlots_[std::size_t(slot)];
        record.fileName = QF::String(found.c_str());
        ReadSaveHeader(record, found.c_str());
    }
}

// The slot is written only once the whole header has been read. On failure it keeps its file name
// but stays unused, which is how FillSaveSlots can ignore the result.
bool GameMgr::ReadSaveHeader(SaveSlot& slot, const char* path)
{
    const std::unique_ptr<plat::File> file = plat::File::Open(VQ::OBJ::SaveLoadPath(path), "rb");
    if (file == nullptr)
        return false;
    VQ::OBJ::SaveHeader header;
    if (!VQ::OBJ::ReadSaveHeader(*file, header, false))
        return false;
    slot.villageName = header.villageName;
    slot.villagerName = header.playerName;
    slot.attribute = header.attribute;
    slot.gender = header.isMale;
    slot.date = header.date;
    slot.time = header.time;
    slot.used = true;
    return true;
}

void GameMgr::ChooseSaveSlot(int slot)
{
    // The slot becomes a file name: only two digits fit it.
    if (slot < 0 || slot >= kSaveSlotCount)
    {
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "There is no save slot " << slot << ": slots run from 0 to " << kSaveSlotCount - 1 << ".";
        return;
    }
    // Set for an empty slot too, so that a new game later saves into it.
    currentSlot_ = slot;
    // A slot past the end of the list counts as empty, like a gap inside it.
    if (std::size_t(slot) < saveSlots_.size() && saveSlots_[std::size_t(slot)].used)
        return;
    QueueMenuLine("UI_SetMenu NewCharacter");
}

// Leaves out untouched when it returns false.
bool GameMgr::GetSaveSlot(int slot, VQ::UI::SaveSlotSummary& out) const
{
    if (slot < 0 || std::size_t(slot) >= saveSlots_.size() || !saveSlots_[std::size_t(slot)].used)
        return false;
    const SaveSlot& found = saveSlots_[std::size_t(slot)];
    out.villagerName = found.villagerName;
    out.villageName = found.villageName;
    out.date = found.date;
    out.time = found.time;
    out.male = found.gender != 0;
    out.attribute = found.attribute;
    return true;
}

bool GameMgr::SaveCurrentSlot()
{
    if (!plat::DirectoryExists("Saves"))
        plat::CreateDirectory("Saves");
    VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    // The result is kept before the list is rebuilt, which happens whether or not the save
    // succeeded.
    const bool saved =
        objects != nullptr && objects->SaveVillageFile(QF::String(SaveSlotPath(currentSlot_).c_str()));
    // A list that missed this save would call the slot empty, and a new game would go over it.
    FillSaveSlots();
    return saved;
}

bool GameMgr::LoadCurrentSlot()
{
    // The folder is the truth: a console save or delete may have changed it since the last list.
    FillSaveSlots();
    // A file whose header could not be read is refused here as well, since its record is not used.
    if (std::size_t(currentSlot_) >= saveSlots_.size() || !saveSlots_[std::size_t(currentSlot_)].used)
    {
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "Save slot " << currentSlot_ << " holds no saved game.";
        return false;
    }
    VQ::OBJ::ObjectMgr* objects = VQ::OBJ::ObjectMgr::Instance();
    return objects != nullptr && objects->LoadVillageFile(saveSlots_[std::size_t(currentSlot_)].fileName);
}

std::size_t RemoveStaleSaveTemporaries()
{
    // ".VQSave00.sav.Ab12Cd": what a save cut short by a kill leaves beside its file.
    constexpr std::string_view kEnding = ".sav.";
    constexpr std::size_t kSuffix = 6;
    std::size_t removed = 0;
    for (const std::string& found : plat::ListFiles("Saves\\.*.sav.??????"))
    {
        // The length test comes first: it leaves at least one character for the name and keeps the
        // unsigned subtraction below from wrapping.
        if (found.size() < 1 + kEnding.size() + kSuffix + 1 ||
            found.compare(found.size() - kSuffix - kEnding.size(), kEnding.size(), kEnding) != 0)
            continue;
        // Drops the leading dot and the seven characters of the last dot and suffix: the 20
        // characters of ".VQSave00.sav.Ab12Cd" give substr(1, 12), "VQSave00.sav".
        const std::string target = found.substr(1, found.size() - kSuffix - 2);
        removed += plat::File::RemoveStaleTemporaries("Saves\\" + target);
    }
    return removed;
}

// Runs nothing of the step itself; it only records it and marks its entry as still to be done.
void GameMgr::RestoreTutorialStep(std::uint32_t step)
{
    tutorialStep_ = step;
    tutorialStepEnterPending_ = true;
}

void GameMgr::BeforeConsoleLoad()
{
    const UI::MenuMgr* menus = UI::MenuMgr::Instance();
    const UI::Header* shown = menus != nullptr ? menus->GetCurrentMenuRoot() : nullptr;
    // The name is copied before the menus are cleared, as afterwards the root could no longer be
    // asked. Empty means no menu was up, and AfterConsoleLoad then opens none.
    menuBeforeLoad_ = shown != nullptr ? shown->GetName().CStr() : "";
    ExecuteMenuLine("ui_clearmenus");
}

void GameMgr::AfterConsoleLoad()
{
    UpdateCamera(0.0f);
    // Loaded or not, the game goes on where it was: without its menu it would have no heads-up
    // panel, no pointer and no pause menu to leave by.
    if (!menuBeforeLoad_.empty())
        ExecuteMenuLine(("UI_SetMenu " + menuBeforeLoad_).c_str());
    // Forgotten once used, so one load's menu is not reopened after another.
    menuBeforeLoad_.clear();
}

void GameMgr::CmdFillSaveSlots(const ArgumentList&)
{
    if (GameMgr* game = Instance())
        game->FillSaveSlots();
}

void GameMgr::CmdDeleteCurrentSave(const ArgumentList&)
{
    GameMgr* game = Instance();
    if (game == nullptr)
        return;
    plat::DeleteFile(SaveSlotPath(game->currentSlot_));
    // Without this the list would still show the deleted slot as used.
    game->FillSaveSlots();
    QueueMenuLine("UI_SetMenu Options_Play");
}

// The handlers look up the game manager when they run and do nothing if there is none.
void RegisterSaveSlotCommands(zr::CommandMgr& commands)
{
    commands.RegisterCommand("Game_FillSaveSlots", &GameMgr::CmdFillSaveSlots);
    commands.RegisterCommand("Game_DeleteCurrentSave", &GameMgr::CmdDeleteCurrentSave);
}

} // namespace VQ
