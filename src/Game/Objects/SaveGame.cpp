/*
 * Writes the village in play to a save file and rebuilds it from one. The record order is fixed:
 * header, then each slot's villager followed by its home igloo, then the village, the villagers'
 * places and their bed performs. Loading cannot simply read this into existing objects: it
 * generates a fresh village from the header, and the generator calls LoadVillagerCallback, which
 * consumes the villager and igloo records. ReadVillageBody then reads the rest and puts the
 * villagers in place. Saves are assembled in a scratch file first, and a load keeps the current
 * village in another so that a damaged body can be undone.
 */
#include "Game/Objects/SaveGame.h"

#include "Foundation/Calendar.h"
#include "Foundation/Log.h"
#include "Game/Objects/Clothing.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Entrance.h"
#include "Game/Objects/GameLinks.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/NewVillage.h"
#include "Game/Objects/Object.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/RecordIO.h"
#include "Game/Objects/Time.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/System/Text.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace VQ::OBJ
{
namespace
{

// Exactly three bytes, with no terminating zero; the version byte follows directly in the file.
constexpr char kMagic[3] = {'V', 'Q', 'S'};
// The place codes in the file are object type numbers: 1 for the village, 2 for an igloo, 21 for a
// bed. Renumbering ObjectType would therefore change what existing saves mean.
constexpr std::uint32_t kPlacedInVillage = kTypeVillage;
constexpr std::uint32_t kPlacedInIgloo = kTypeIgloo;
constexpr std::uint32_t kPlacedInBed = kTypeBedding;
constexpr std::uint32_t kNoBedPerform = kPerformNone;
constexpr int kPerformGetOutOfBed = kPerformGetIntoBed + 1;

bool IsPlacement(std::uint32_t place)
{
    return place == kPlacedInVillage || place == kPlacedInIgloo || place == kPlacedInBed;
}

// Whether the point stands where a villager walking out of the igloo passes before it reaches
// the door: on the way from the door along the entrance's direction, short of the door itself.
bool IsInDoorway(const Object& igloo, const Vector3& p)
{
    // The tolerance shuts out the start of the way and allows a little past its end: with across
    // at 0, an along of 0.5 or 1.005 counts and 0.005 does not.
    constexpr float kOnTheWay = 0.01f;
    DoorwayPlace place;
    return igloo.container != nullptr && PlaceInDoorway(igloo, p, &place) && place.along > kOnTheWay &&
           place.along <= 1.0f + kOnTheWay && std::fabs(place.across) < kOnTheWay;
}

bool IsBedPerform(int perform)
{
    return perform == kPerformGetIntoBed || perform == kPerformGetOutOfBed;
}

// What the loader's callback reads from while the village is populated; once one record fails,
// the callbacks for the igloos after it read nothing more.
struct LoadContext
{
    // Borrowed from ReadVillageBody, which also checks failed once generation returns, since the
    // callback itself can only hand back an empty villager.
    plat::File* file = nullptr;
    bool failed = false;
};

QF::LogLine FileLog(int level)
{
    return QF::LogLine(QF::kLogObject, level);
}

bool WriteCountedText(plat::File& file, const QF::String& text)
{
    // The count includes the closing zero: a three-letter name is stored as 4, the three letters
    // and a zero, and an empty text as 1 and a zero.
    const std::uint32_t length = text.GetLength();
    const char zero = 0;
    return WriteU32(file, length + 1) && (length == 0 || file.Write(text.CStr(), length) == length) &&
           file.Write(&zero, 1) == 1;
}

// A text of the header: its count (the terminating zero included), checked against what the
// file still holds, then the characters and the zero that must end them.
bool ReadCountedText(plat::File& file, QF::String& text, const char* what)
{
    std::uint32_t count = 0;
    if (!ReadU32(file, count))
    {
        FileLog(QF::kLogError) << "The save file ends before its " << what << ".";
        return false;
    }
    // Checked before the buffer is allocated, so a damaged count cannot ask for a huge block. Zero
    // is refused too, as even an empty text has its closing zero.
    if (count == 0 || count > kLongestHeaderText || count > BytesLeft(file))
    {
        FileLog(QF::kLogError) << "The save file's " << what << " claims " << count
                               << " bytes, which the file does not hold.";
        return false;
    }
    std::vector<char> bytes(count);
    if (file.Read(bytes.data(), count) != count || bytes.back() != 0)
    {
        FileLog(QF::kLogError) << "The save file's " << what << " is not a text.";
        return false;
    }
    // The last byte is known to be zero here, so strlen stops inside the buffer; a zero further
    // forward cuts the text short there.
    text.Assign(bytes.data(), std::uint32_t(std::strlen(bytes.data())));
    return true;
}

bool ReadByte(plat::File& file, std::uint8_t& value)
{
    return file.Read(&value, 1) == 1;
}

ControllerLink* ControllerOf(const ObjectHandle& villager)
{
    return FindComponent<ControllerLink>(villager.Get(), kDataController);
}

// The igloo description of the villager's home; null when the villager has none.
IglooDescription* HomeDescription(const ObjectHandle& villager)
{
    const ControllerLink* controller = ControllerOf(villager);
    return controller != nullptr
               ? FindComponent<IglooDescription>(controller->GetHome(), kDataIglooDescription)
               : nullptr;
}

// The whole of a scratch file, from its start.
bool TakeContents(plat::File& scratch, std::string& out)
{
    // The write position is taken as the size, so this must be called straight after writing,
    // before anything seeks in the scratch file.
    const std::int64_t size = scratch.Tell();
    if (size < 0 || !scratch.Flush() || !scratch.Seek(0, SEEK_SET))
        return false;
    out.resize(std::size_t(size));
    return size == 0 || scratch.Read(out.data(), out.size()) == out.size();
}

// The game's own saves folder is made when a save goes into it; any other folder must exist.
void MakeSavesFolderFor(std::string_view fileName)
{
    // Either kind of slash ends the folder part; a bare file name has no folder to make.
    const std::size_t slash = fileName.find_last_of("\\/");
    if (slash == std::string_view::npos)
        return;
    const std::string_view folder = fileName.substr(0, slash);
    if (plat::EqualNoCase(folder, "Saves") && !plat::DirectoryExists(folder))
        plat::CreateDirectory(folder);
}

} // namespace

QF::String FormatSaveDate(const Time& clock)
{
    char text[64];
    // The clock counts months from 1 and the abbreviations are looked up from 0, so month 1 asks
    // for index 0. The year is padded with spaces to four places.
    std::snprintf(text, sizeof text, "%s. %d, %4d", GetMonthAbbreviation(int(clock.month) - 1),
                  int(clock.day), int(clock.year));
    return QF::String(text);
}

QF::String FormatSaveTime(const Time& clock)
{
    char text[32];
    // Turns the 24-hour clock into a 12-hour one where 0 shows as 12: 0:05 becomes "12:05 AM",
    // 12:05 "12:05 PM" and 13:05 "1:05 PM".
    const int dial = int(clock.hour % 12);
    std::snprintf(text, sizeof text, "%d:%02d %s", dial == 0 ? 12 : dial, int(clock.minute),
                  clock.hour >= 12 ? "PM" : "AM");
    return QF::String(text);
}

bool WriteSaveHeader(plat::File& file, const SaveHeader& header)
{
    const std::uint8_t version = kSaveVersion;
    // The chain stops at the first write that falls short. ReadSaveHeader takes the fields in this
    // same order, so a change here needs the matching change there and a new kSaveVersion.
    return file.Write(kMagic, sizeof kMagic) == sizeof kMagic && file.Write(&version, 1) == 1 &&
           WriteCountedText(file, header.villageName) && WriteCountedText(file, header.playerName) &&
           WriteF32(file, header.attribute) && file.Write(&header.isMale, 1) == 1 &&
           WriteCountedText(file, header.date) && WriteCountedText(file, header.time) &&
           WriteU32(file, header.tutorialStep);
}

bool ReadSaveHeader(plat::File& file, SaveHeader& header, bool withTutorialStep)
{
    // Three magic bytes and the version are read in one go.
    char lead[4] = {};
    if (file.Read(lead, sizeof lead) != sizeof lead || std::memcmp(lead, kMagic, sizeof kMagic) != 0)
    {
        FileLog(QF::kLogError) << "File is not an Glimra save game!";
        return false;
    }
    if (std::uint8_t(lead[3]) != kSaveVersion)
    {
        FileLog(QF::kLogError) << "Save File Version Mismatch (F:" << int(static_cast<signed char>(lead[3]))
                               << " V:" << int(kSaveVersion) << ")";
        return false;
    }
    // Fields are gathered in a local copy and handed over only when all were read, so a refused
    // file leaves the caller's header untouched.
    SaveHeader read;
    if (!ReadCountedText(file, read.villageName, "village name") ||
        !ReadCountedText(file, read.playerName, "player name"))
        return false;
    if (!ReadF32(file, read.attribute) || !ReadByte(file, read.isMale))
    {
        FileLog(QF::kLogError) << "The save file ends inside its header.";
        return false;
    }
    if (!ReadCountedText(file, read.date, "date") || !ReadCountedText(file, read.time, "time"))
        return false;
    // Without the step, the field keeps its default and the file stays positioned in front of it;
    // the village body cannot be read from there.
    if (withTutorialStep && !ReadU32(file, read.tutorialStep))
    {
        FileLog(QF::kLogError) << "The save file ends inside its header.";
        return false;
    }
    header = read;
    return true;
}

std::string SaveLoadPath(std::string_view name)
{
    // A name with "Saves" anywhere in it, in any case, is taken as a path already complete; a bare
    // name such as "a" becomes "Saves\a".
    if (plat::ContainsNoCase(name, "Saves"))
        return std::string(name);
    return "Saves\\" + std::string(name);
}

// Called by the village generator for an igloo it has made. Reads one villager and then that igloo
// from the file, links the two and registers the villager under its slot. The result is empty on
// failure, and context->failed tells ReadVillageBody why generation must not count as a success.
ObjectHandle& LoadVillagerCallback(ObjectHandle& villager, ObjectHandle igloo, int slot, const QF::String&,
                                   bool, float, void* file)
{
    villager.Reset();
    auto* context = static_cast<LoadContext*>(file);
    // After a failed record the file position no longer lines up with the next one, so reading on
    // would load nonsense.
    if (context == nullptr || context->failed || !igloo)
        return villager;
    const auto fail = [&](const char* what) -> ObjectHandle&
    {
        FileLog(QF::kLogError) << "The " << what << " of villager slot " << slot << " could not be read.";
        context->failed = true;
        return villager;
    };
    Object& home = *igloo.Get();
    // Comes before home.Load below, so that the igloo's record is read into an igloo whose
    // interior has been set up.
    SetUpIglooInterior(home);

    const ObjectHandle loaded(Object::Create(kTypeVondri));
    if (!loaded || !loaded->Load(*context->file))
        return fail("villager");
    ControllerLink* controller = ControllerOf(loaded);
    // Every villager table is indexed by the slot the controller names.
    if (controller != nullptr && controller->GetIndex() != slot)
        return fail("slot number");
    if (controller != nullptr)
        controller->SetHome(&home);
    auto* body = FindComponent<ModelLink>(loaded.Get(), kDataBodyModel);
    if (auto* shadow = FindComponent<ModelLink>(loaded.Get(), kDataVillagerShadowModel))
        shadow->FollowSkeleton(body);
    // The level that came with the record is set once more through SetSuitLevel, so the suit goes
    // through the same call as any change of level.
    if (Clothing* suit = FindComponent<Clothing>(loaded.Get(), kDataClothing))
        suit->SetSuitLevel(suit->GetLevel());

    // The villager's record precedes its home's, the order in which WriteVillage saves them.
    if (!home.Load(*context->file))
        return fail("home igloo");
    // Set after the load, so the resident is the villager just created, whatever the igloo held
    // before.
    if (IglooDescription* description = FindComponent<IglooDescription>(&home, kDataIglooDescription))
        description->resident = loaded.Get();
    // Registered only once both records are in; ReadVillageBody later takes an empty slot as a
    // sign that the load fell short.
    if (ObjectMgr* objects = ObjectMgr::Instance())
        objects->SetVillager(slot, loaded);
    villager = loaded;
    return villager;
}

// ---- the object manager's side ----

bool ObjectMgr::WriteVillage(plat::File& file)
{
    // The header describes the villager the player controls, or the one in slot 0 when none is
    // controlled.
    ObjectHandle player = humanVondri_ ? humanVondri_ : villagers_[0];
    if (!village_ || !player)
    {
        FileLog(QF::kLogError) << "There is no village to save.";
        return false;
    }
    SaveHeader header;
    if (const QF::String* name = village_->GetDataAs<QF::String>(kDataName))
        header.villageName = *name;
    if (const QF::String* name = player->GetDataAs<QF::String>(kDataName))
        header.playerName = *name;
    if (const EnergySystem* needs = FindComponent<EnergySystem>(player.Get(), kDataEnergySystem))
        header.attribute = needs->bodyAttribute;
    if (const ControllerLink* controller = ControllerOf(player))
        header.isMale = controller->IsMale() ? 1 : 0;
    if (const Time* clock = village_->GetDataAs<Time>(kDataTime))
    {
        header.date = FormatSaveDate(*clock);
        header.time = FormatSaveTime(*clock);
    }
    header.tutorialStep = GetTutorialStep();

    // The format has a place for every slot and its home: a gap cannot be written down.
    std::uint32_t placement[kVillagerSlots][2] = {};
    std::uint32_t perform[kVillagerSlots] = {};
    // Every slot is checked and its place and perform collected before the first byte is written.
    // The write loops further down rely on this and use villagers, controllers and homes without
    // testing them again.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
    {
        const ObjectHandle& villager = villagers_[slot];
        const ControllerLink* controller = ControllerOf(villager);
        if (!villager || controller == nullptr || controller->GetHome() == nullptr)
        {
            FileLog(QF::kLogError) << "Villager slot " << slot << " has no villager with a home to save.";
            return false;
        }
        const Object* place = villager->container;
        placement[slot][0] =
            place != nullptr ? std::uint32_t(place->GetType()) : std::uint32_t(kTypeInvisible);
        // The reader puts a villager back only where these three name: anything else would load
        // as a villager frozen nowhere.
        if (!IsPlacement(placement[slot][0]))
        {
            FileLog(QF::kLogError)
                << "Villager slot " << slot
                << " is in no place a save can hold (neither the village, an igloo nor a bed).";
            return false;
        }
        if (placement[slot][0] == kPlacedInIgloo)
        {
            // An igloo is stored as the slot of the villager who lives there, because object
            // addresses mean nothing in a file. A villager of slot 3 visiting the home of slot 5
            // gets the entry 2, 5.
            int owner = 0;
            while (owner < kVillagerSlots && (ControllerOf(villagers_[owner]) == nullptr ||
                                              ControllerOf(villagers_[owner])->GetHome() != place))
                ++owner;
            if (owner == kVillagerSlots)
            {
                FileLog(QF::kLogError) << "Villager slot " << slot << " stands in an igloo nobody lives in.";
                return false;
            }
            placement[slot][1] = std::uint32_t(owner);
        }
        const int running = controller->GetCurrentPerform();
        // Only getting into or out of bed survives a save; a villager busy with anything else is
        // stored as doing nothing.
        perform[slot] = IsBedPerform(running) ? std::uint32_t(running) : kNoBedPerform;
    }

    if (!WriteSaveHeader(file, header))
        return false;
    // Villager and home alternate slot by slot, matching what LoadVillagerCallback reads for each
    // igloo.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
        if (!villagers_[slot]->Save(file) || !ControllerOf(villagers_[slot])->GetHome()->Save(file))
            return false;
    if (!village_->Save(file))
        return false;
    // Entries differ in length: an igloo takes eight bytes, its code and the owner's slot, while
    // the village and a bed take only the four of the code. A bed needs no owner, since the reader
    // puts the villager into the one in its own home.
    for (const auto& entry : placement)
        if (!WriteU32(file, entry[0]) || (entry[0] == kPlacedInIgloo && !WriteU32(file, entry[1])))
            return false;
    for (std::uint32_t value : perform)
        if (!WriteU32(file, value))
            return false;
    return true;
}

bool ObjectMgr::SaveVillageFile(const QF::String& fileName)
{
    MakeSavesFolderFor(fileName.CStr());
    // Put together in full first: the old file is replaced only by a whole new one.
    const std::unique_ptr<plat::File> scratch = plat::File::OpenScratch();
    std::string bytes;
    // The order matters: the contents can be taken only after the whole village has been written,
    // and any failure ends here with the target file not yet opened.
    if (scratch == nullptr || !WriteVillage(*scratch) || !TakeContents(*scratch, bytes))
    {
        FileLog(QF::kLogError) << "Nothing was saved to \"" << fileName.CStr()
                               << "\"; the file is as it was.";
        return false;
    }
    std::string why;
    if (!plat::File::WriteAllAtomic(fileName.CStr(), bytes, &why))
    {
        FileLog(QF::kLogError) << "Could not open file \"" << fileName.CStr() << "\" for writing!";
        FileLog(QF::kLogError) << "The save was not written (" << why.c_str() << "); the file is as it was.";
        return false;
    }
    FileLog(QF::kLogDetail) << "Village saved.";
    return true;
}

bool ObjectMgr::ReadVillage(plat::File& file)
{
    SaveHeader header;
    return ReadSaveHeader(file, header, true) && ReadVillageBody(file, header, true);
}

// Replaces the village in play with the one in the file, whose position must be just past a fully
// read header. On false the village may be half built, and clearing it away is left to the caller.
bool ObjectMgr::ReadVillageBody(plat::File& file, const SaveHeader& header, bool restoreTutorial)
{
    // The old village goes before anything is read, so a caller that wants it back must have kept
    // a copy; LoadVillageFile does.
    DestroyVillage();
    const auto fail = [](const char* why)
    {
        FileLog(QF::kLogError) << why;
        return false;
    };
    VillageLink* world = GetVillageLink();
    if (world == nullptr)
        return fail("The village cannot be generated again: village generation is not available.");
    LoadContext context;
    context.file = &file;
    NewVillageRequest request;
    request.villageName = header.villageName;
    request.villagerName = header.playerName;
    request.attribute = header.attribute;
    request.isMale = header.isMale != 0;
    // The generator runs this callback during GenerateVillage and passes it the context, which
    // lives on this stack frame only.
    request.callback = &LoadVillagerCallback;
    request.file = &context;
    village_ = world->GenerateVillage(request);
    if (context.failed || !village_)
        return false;
    // The loops below use every slot's villager without testing it, so none may be empty from here
    // on.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
        if (!villagers_[slot])
            return fail("The generated village has fewer igloos than the save file has villagers.");
    if (!village_->Load(file))
        return fail("The village's record could not be read.");

    // Puts each villager into its container at the position and orientation its own record brought
    // back.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
    {
        const ObjectHandle& villager = villagers_[slot];
        std::uint32_t place = 0;
        if (!ReadU32(file, place))
            return fail("The save file ends before the villagers' places.");
        if (place == kPlacedInVillage)
        {
            // Without a grid the villager is left unplaced and the load goes on; the igloo case
            // does likewise.
            if (GridLink* grid = FindComponent<GridLink>(village_.Get(), kDataMovementGrid))
                grid->PlaceObject(villager, villager->position, villager->orientation);
        }
        else if (place == kPlacedInIgloo)
        {
            std::uint32_t owner = 0;
            if (!ReadU32(file, owner))
                return fail("The save file ends before the villagers' places.");
            // The number comes from the file and is about to index villagers_, so it is checked
            // first.
            if (owner >= std::uint32_t(kVillagerSlots))
                return fail("A villager's place names an igloo of a slot that does not exist.");
            const ControllerLink* host = ControllerOf(villagers_[owner]);
            GridLink* grid =
                host != nullptr ? FindComponent<GridLink>(host->GetHome(), kDataMovementGrid) : nullptr;
            if (grid != nullptr)
                grid->PlaceObject(villager, villager->position, villager->orientation);
        }
        else if (place == kPlacedInBed)
        {
            // The bed is found through the villager's own home, which the callback linked during
            // generation.
            const IglooDescription* home = HomeDescription(villager);
            Inventory* bed =
                home != nullptr ? FindComponent<Inventory>(home->bed, kDataFurnitureInventory) : nullptr;
            if (bed == nullptr)
                return fail("A villager saved in its bed has no bed to lie in.");
            bed->AddItem(villager, villager->orientation, villager->position);
        }
        else if (place >= std::uint32_t(kObjectTypeCount))
            return fail("A villager's place is no kind of object.");
        else
            return fail("A villager's place is none of the village, an igloo or a bed.");
    }
    // A second pass, because the file holds all places before the first perform; each villager is
    // thus back in its container before a bed perform resumes.
    for (int slot = 0; slot < kVillagerSlots; ++slot)
    {
        std::uint32_t perform = 0;
        if (!ReadU32(file, perform))
            return fail("The save file ends before the villagers' bed performs.");
        if (perform == kNoBedPerform)
            continue;
        // Anything but the two bed performs is refused, so no other number from the file reaches
        // ResumePerform.
        if (!IsBedPerform(int(perform)))
            return fail("A villager's bed perform is none of getting into or out of bed.");
        const IglooDescription* home = HomeDescription(villagers_[slot]);
        if (ControllerLink* controller = ControllerOf(villagers_[slot]))
            controller->ResumePerform(int(perform), ObjectHandle(home != nullptr ? home->bed : nullptr));
    }
    // A villager saved on its way out of a door stands in the doorway, inside the igloo's walls:
    // it walks on out, or the first physics step would throw it clear of them.
    for (const ObjectHandle& villager : villagers_)
        if (villager->container == village_.Get())
            for (const ObjectHandle& owner : villagers_)
                if (const ControllerLink* host = ControllerOf(owner);
                    host != nullptr && host->GetHome() != nullptr &&
                    IsInDoorway(*host->GetHome(), villager->position))
                {
                    if (ControllerLink* controller = ControllerOf(villager))
                        controller->ResumeWalkOut(*host->GetHome());
                    // One doorway is enough; without the break a villager matching two igloos
                    // would be told to walk out of both.
                    break;
                }
    // The performs end the file; more after them means it is not the file a save wrote.
    if (const std::uint64_t extra = BytesLeft(file); extra > 0)
    {
        FileLog(QF::kLogError) << "The save file holds " << extra
                               << " bytes after the villagers' bed performs.";
        return false;
    }
    // Reached only when everything has been read and checked, so a failed load leaves the tutorial
    // step alone.
    if (restoreTutorial)
        if (GameLink* game = GetGameLink())
            game->RestoreTutorialStep(header.tutorialStep);
    SetVillageTimeScale(kPlayTimeScale);
    return true;
}

// Loads a save by name. True means the requested file is now in play; false is returned even when
// the earlier village was put back, since the answer is about the file asked for.
bool ObjectMgr::LoadVillageFile(const QF::String& fileName)
{
    const std::unique_ptr<plat::File> file = plat::File::Open(SaveLoadPath(fileName.CStr()), "rb");
    if (file == nullptr)
    {
        FileLog(QF::kLogError) << "Could not open file \"" << fileName.CStr() << "\" for reading!";
        return false;
    }
    SaveHeader header;
    // A file refused by its header costs the game in play nothing.
    if (!ReadSaveHeader(*file, header, true))
    {
        FileLog(QF::kLogDetail) << "Cancelling file load.";
        return false;
    }
    // The body can only be read into a village generated afresh, so the game in play is kept
    // aside first and put back when the body turns out damaged.
    std::unique_ptr<plat::File> kept;
    // With no village in play there is nothing to keep, and a failed load then ends without one.
    if (village_)
    {
        kept = plat::File::OpenScratch();
        // A copy that could not be written in full is dropped. The load still goes ahead, only
        // without a village to return to.
        if (kept == nullptr || !WriteVillage(*kept) || !kept->Seek(0, SEEK_SET))
            kept.reset();
    }
    const float scale = villageTimeScale_;
    // Slot numbers are kept rather than handles, because the restored villagers are new objects;
    // -1 stands for none.
    const int human =
        humanVondri_ && ControllerOf(humanVondri_) ? ControllerOf(humanVondri_)->GetIndex() : -1;
    const int view = viewVondri_ && ControllerOf(viewVondri_) ? ControllerOf(viewVondri_)->GetIndex() : -1;
    if (ReadVillageBody(*file, header, true))
    {
        FileLog(QF::kLogDetail) << fileName.CStr() << " successfully loaded.";
        return true;
    }
    FileLog(QF::kLogDetail) << "Cancelling file load.";
    // Clears what the failed load built, which matters most when no copy was kept and nothing else
    // would replace it.
    DestroyVillage();
    SaveHeader keptHeader;
    // The copy goes through the same reader as a real save. The tutorial step is not restored,
    // because the failed load never got as far as changing it.
    if (kept != nullptr && ReadSaveHeader(*kept, keptHeader, true) &&
        ReadVillageBody(*kept, keptHeader, false))
    {
        // ReadVillageBody ends by setting kPlayTimeScale, so the earlier scale has to be put back
        // after it, along with the controlled and the viewed villager.
        SetVillageTimeScale(scale);
        SetHumanVondri(GetVillager(human));
        SetViewVondri(GetVillager(view));
        FileLog(QF::kLogWarning) << "The village in play before the load goes on.";
    }
    return false;
}

} // namespace VQ::OBJ
