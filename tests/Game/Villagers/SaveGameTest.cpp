// The save-game file over a generated village with real minds: what a save holds comes back with
// a load, byte for byte; a file that is foreign, cut short or holds impossible values is refused
// with a line and leaves the game in play as it was; a save that cannot be written leaves the
// old file whole.
#include "Game/Objects/SaveGame.h"
#include "Foundation/Log.h"
#include "Game/Objects/Descriptions.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/Inventory.h"
#include "Game/Objects/Time.h"
#include "Game/World/MovementGrid.h"
#include "Game/World/Physics.h"
#include "MindedVillage.h"
#include "Platform/System/File.h"
#include "Support/StandInGame.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

using namespace VQ::OBJ;

// The sink is a plain function pointer and can carry no state of its own, so the lines it gathers
// live in one static vector. That vector outlasts each test, which is why the tests clear it
// before the step whose lines they look for.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void Sink(const QF::LogEntry& entry)
{
    Logged().emplace_back(entry.GetCStr());
}

// Matches a whole line, not a part of one: an expected text has to give the message exactly, with
// its numbers and full stop.
bool WasLogged(const std::string& text)
{
    return std::find(Logged().begin(), Logged().end(), text) != Logged().end();
}

// Overwrites four bytes in place, lowest byte first, as the save file stores its numbers: 10
// becomes 0A 00 00 00. The length of the text stays the same, and all four bytes from `at` must
// already exist.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + std::size_t(i)] = char(value >> (8 * i));
}

// A village whose villagers are all over the place: one outdoors, one asleep in its bed, one in
// a neighbour's igloo, one getting into bed, and needs, feelings and a clock that are nobody's
// defaults.
class SaveGameTest : public test::TempDirTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the paths used from here on are relative to the directory it
        // sets up.
        TempDirTest::SetUp();
        std::filesystem::create_directory("Saves");
        QF::SetLogWindowSink(&Sink);
        Logged().clear();
        ObjectMgr& objects = world_.Objects();
        village_ = objects.GetVillage();
        ASSERT_TRUE(village_);
        for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
            ASSERT_TRUE(objects.GetVillager(slot)) << slot;

        // Slot 1 is the one outdoors, so its place in the save names no igloo owner. The point is
        // taken relative to slot 0's igloo.
        Move(1, Grid(village_.Get()), Home(0)->position + Vector3{3.0f, -4.0f, 0.0f});
        VondriController& sleeper = Mind(5);
        // A bed holds its sleeper in an Inventory, not on a MovementGrid, so Move cannot do this.
        // The villager leaves the home's grid before it enters the bed, and is in one container at
        // a time. The height of 0.3 is looked for again after a load.
        Grid(Home(5))->RemoveObject(objects.GetVillager(5));
        Bed(5).AddItem(objects.GetVillager(5), {}, {0.1f, 0.2f, 0.3f});
        sleeper.SwitchState(kStateSleeping);
        // Slot 6 as a guest in slot 7's igloo is the case where the villager's slot and the
        // owner's slot differ, so a save that mixed up the two would show.
        Move(6, Grid(Home(7)), {2.0f, 3.0f, 0.0f});
        // The perform is only set and never stepped here, so the save catches it under way with
        // its target.
        Mind(4).SetPerform(kPerformIndexGetIntoBed, ObjectHandle(Description(4).bed));

        // Values given to slot 2 alone also tell its energy record apart from the other villagers'
        // when RecordOffset searches the file for it.
        EnergySystem& needs = *FindComponent<EnergySystem>(objects.GetVillager(2).Get(), kDataEnergySystem);
        needs.needs.food = 0.75f;
        needs.energy.mind = 0.25f;
        Mind(3).SetAttraction(6, {0.125f, -0.5f});
        Mind(3).AddLover(6);
        Time& clock = *village_->GetDataAs<Time>(kDataTime);
        // One minute to midnight: the header test expects this clock to read "11:59 PM".
        clock.hour = 23;
        clock.minute = 59;
        // Drops whatever the moves and state changes above have logged, so a test starts with no
        // lines.
        Logged().clear();
    }
    void TearDown() override
    {
        // The handle is let go while the world still stands; `world_` is a member and is destroyed
        // only after TearDown. With the sink taken off as well, lines logged during that
        // destruction do not reach Logged().
        village_.Reset();
        QF::SetLogWindowSink(nullptr);
        TempDirTest::TearDown();
    }

    // This helper and those below look the villager up by slot on each call. After a load they
    // therefore reach the loaded objects, while `village_` and any handle taken earlier still name
    // the old ones.
    Object* Home(int slot) { return Mind(slot).home; }
    IglooDescription& Description(int slot)
    {
        return *FindComponent<IglooDescription>(Home(slot), kDataIglooDescription);
    }
    Inventory& Bed(int slot)
    {
        return *FindComponent<Inventory>(Description(slot).bed, kDataFurnitureInventory);
    }
    VondriController& Mind(int slot) { return *ControllerOf(world_.Objects().GetVillager(slot).Get()); }
    static MovementGrid* Grid(Object* area) { return FindComponent<MovementGrid>(area, kDataMovementGrid); }
    // The villager must stand on a MovementGrid, as outdoors or in an igloo. It is removed first,
    // while its container still names the area it is leaving.
    void Move(int slot, MovementGrid* to, const Vector3& where)
    {
        const ObjectHandle villager = world_.Objects().GetVillager(slot);
        Grid(villager->container)->RemoveObject(villager);
        to->PlaceObject(villager, where, {});
    }

    // Leaves the file on disk as well as returning its bytes, so a test can load it next. Saving
    // takes the path with its folder; loading is given the bare name and finds it in Saves.
    std::string SaveBytes(const char* name)
    {
        EXPECT_TRUE(world_.Objects().SaveVillageFile(QF::String(name)));
        return Get(name);
    }
    // The places and bed performs close the file: where the place of the slot begins. A villager
    // in an igloo names the igloo's owner as well.
    std::size_t PlaceOffset(const std::string& bytes, int slot)
    {
        // Running sums of the sizes: a place takes 4 bytes, or 8 when an igloo's owner follows. As
        // SetUp leaves the village, slots 1 (outdoors) and 5 (in bed) take 4 and the other six
        // take 8, which makes 56 in all.
        std::size_t offsets[ObjectMgr::kVillagerSlots + 1] = {};
        for (int i = 0; i < ObjectMgr::kVillagerSlots; ++i)
        {
            // Sizes come from where the villagers are now, not from the bytes, so the result holds
            // only while they stand where they stood when `bytes` was saved.
            const Object* place = world_.Objects().GetVillager(i)->container;
            offsets[i + 1] = offsets[i] + (place != nullptr && place->GetType() == kTypeIgloo ? 8 : 4);
        }
        // The last 32 bytes are eight bed performs of 4 bytes. With 56 bytes of places, slot 0
        // begins 88 bytes before the end, and slot 6, after 40 bytes of places, begins 48 before
        // it.
        return bytes.size() - 32 - offsets[ObjectMgr::kVillagerSlots] + offsets[slot];
    }

    // Where villager 0's record begins: straight after the header.
    static std::size_t BodyOffset(const char* path)
    {
        // Reading the header leaves the file position at the first byte after it, so the names in
        // the header may have any length. A file that does not open fails the expectation and
        // gives 0.
        const std::unique_ptr<plat::File> file = plat::File::Open(path, "rb");
        SaveHeader header;
        EXPECT_TRUE(file != nullptr && ReadSaveHeader(*file, header, true));
        return file != nullptr ? std::size_t(file->Tell()) : 0;
    }
    // Where a component's record sits in the file: its own bytes, found after `from`.
    static std::size_t RecordOffset(const std::string& bytes, Data& component, std::size_t from)
    {
        {
            // The inner block closes the file before it is read back below, so that bytes still in
            // a buffer are written out.
            const std::unique_ptr<plat::File> file = plat::File::Open("record.bin", "wb");
            EXPECT_TRUE(file != nullptr && component.Save(*file));
        }
        // Takes the first match, so the record must differ from any like it that comes earlier in
        // the file after `from`.
        const std::size_t at = bytes.find(Get("record.bin"), from);
        EXPECT_NE(at, std::string::npos);
        return at;
    }

    // Declared before `village_`, so it is built first and destroyed last. Each test gets a
    // fixture of its own and with it a newly generated village from the same fixed seed.
    minds::MindedVillage world_;
    ObjectHandle village_;
};

TEST_F(SaveGameTest, SaveLoadAndSaveAgainGiveTheSameBytes)
{
    // The size check that follows keeps the comparison of two saves from passing on files with
    // next to nothing in them.
    const std::string first = SaveBytes("Saves/first.sav");
    ASSERT_GT(first.size(), 1000u);
    ASSERT_TRUE(world_.Objects().LoadVillageFile(QF::String("first.sav")));
    EXPECT_TRUE(WasLogged("first.sav successfully loaded."));
    EXPECT_FALSE(world_.Objects().GetVillage() == village_) << "a village generated again";
    EXPECT_EQ(SaveBytes("Saves/second.sav"), first);

    // Equal bytes alone would not show a value that both saves leave out, so what SetUp arranged
    // is now checked on the loaded objects themselves.
    ObjectMgr& objects = world_.Objects();
    EXPECT_EQ(objects.GetVillageTimeScale(), ObjectMgr::kPlayTimeScale);
    EXPECT_EQ(objects.GetVillager(1)->container, objects.GetVillage().Get());
    EXPECT_EQ(objects.GetVillager(5)->container, Description(5).bed);
    EXPECT_EQ(objects.GetVillager(5)->position.z, 0.3f);
    EXPECT_EQ(Mind(5).stateIndex, kStateSleeping);
    EXPECT_EQ(objects.GetVillager(6)->container, Home(7));
    EXPECT_EQ(Mind(4).currentPerform, kPerformIndexGetIntoBed);
    // The target has to be the bed of the loaded igloo; the bed the perform was first set on
    // belonged to the village before the load.
    EXPECT_EQ(Mind(4).GetTarget().Get(), Description(4).bed);
    EXPECT_EQ(Mind(0).currentPerform, kPerformNone);
    EXPECT_EQ(Mind(3).GetAttraction(6).emotional, -0.5f);
    EXPECT_EQ(Mind(3).lovers, std::vector<int>{6});
    EXPECT_EQ(FindComponent<EnergySystem>(objects.GetVillager(2).Get(), kDataEnergySystem)->needs.food,
              0.75f);
    for (int slot = 0; slot < ObjectMgr::kVillagerSlots; ++slot)
    {
        // The links between igloo, villager and furniture have to lead to the new objects, in both
        // directions.
        EXPECT_EQ(Description(slot).resident, objects.GetVillager(slot).Get());
        EXPECT_NE(Description(slot).shelf, nullptr);
        EXPECT_EQ(FindComponent<Inventory>(Description(slot).shelf, kDataFurnitureInventory)->GetCount(), 3u);
    }
    // MindedVillage starts with no player's villager at all; the load makes slot 0 the player's.
    EXPECT_TRUE(objects.GetHumanVondri() == objects.GetVillager(0));
    EXPECT_EQ(objects.GetVillage()->GetDataAs<Time>(kDataTime)->minute, 59u);
}

TEST_F(SaveGameTest, AVillageThatLivedAWhileComesBackAsItWasSaved)
{
    // Three hundred steps of a thirtieth of a second are ten seconds of play, enough for bodies to
    // be in motion when the save is made.
    ObjectMgr& objects = world_.Objects();
    for (int step = 0; step < 300; ++step)
        objects.Update(1.0f / 30.0f);
    // Loading settles every body where it stood: from the first load on, nothing else changes.
    const std::string lived = SaveBytes("Saves/lived.sav");
    ASSERT_TRUE(objects.LoadVillageFile(QF::String("lived.sav")));
    const std::string once = SaveBytes("Saves/once.sav");
    // Only the sizes are compared here, because settling may change numbers but not how many there
    // are. The exact comparison is between the saves after the first and the second load.
    EXPECT_EQ(once.size(), lived.size());
    ASSERT_TRUE(objects.LoadVillageFile(QF::String("once.sav")));
    EXPECT_EQ(SaveBytes("Saves/twice.sav"), once);
}

TEST_F(SaveGameTest, ADamagedFileIsRefusedAndTheGameGoesOnAsItWas)
{
    const std::string good = SaveBytes("Saves/good.sav");
    const std::size_t placement = PlaceOffset(good, 0);
    std::string version = good, magic = good, hugeName = good, openName = good, place = good, owner = good,
                perform = good;
    // The fourth byte of the file is its version, 11 in a good save, hence the "F:10 V:11"
    // expected below.
    version[3] = 10;
    magic[0] = 'X';
    // The name's count stands at byte 4, after the magic and version. 0xFFFFFFF0 is the 4294967280
    // of the message, far more than the file holds.
    PutU32(hugeName, 4, 0xFFFFFFF0u);
    openName[4 + 4 + 9] = 'x'; // the zero after "Snowhaven"
    PutU32(place, placement, 77);
    // The owner follows the kind in an igloo's place, so it lies 4 bytes in. Slots run from 0 to
    // 7, which leaves 9 without an igloo.
    PutU32(owner, PlaceOffset(good, 6) + 4, 9); // slot 6 stands in slot 7's igloo
    // The last four bytes are the bed perform of slot 7.
    PutU32(perform, good.size() - 4, 5);
    std::string nowhere = good, notAPlace = good, trailing = good + std::string(4, '\0');
    PutU32(nowhere, placement, 0);
    // Unlike 77 above, 5 is a kind of object, but not one a villager can be in, so it is refused
    // with a different line.
    PutU32(notAPlace, placement, 5);
    // Numbers that are no numbers, in the pose, the body and the needs of a villager.
    const std::size_t body = BodyOffset("Saves/good.sav");
    const ObjectHandle fed = world_.Objects().GetVillager(2); // its food need is 0.75
    const std::size_t physics = RecordOffset(
        good, *FindComponent<Physics>(world_.Objects().GetVillager(0).Get(), kDataPhysics), body);
    const std::size_t energy =
        RecordOffset(good, *FindComponent<EnergySystem>(fed.Get(), kDataEnergySystem), body);
    // Gives a copy of the good save with one float replaced by its bit pattern, so each case below
    // has a single fault and the full length.
    const auto withNumber = [&good](std::size_t at, float value)
    {
        std::string bytes = good;
        PutU32(bytes, at, std::bit_cast<std::uint32_t>(value));
        return bytes;
    };
    const float nan = std::nanf(""), inf = INFINITY;
    // A count the writer takes as it is, but no igloo holds.
    const int occupants = Description(3).occupants;
    // The live game is changed, saved and put back. The good save is then compared again, since
    // every case below relies on the game in play still matching `good`.
    Description(3).occupants = -1;
    const std::string negative = SaveBytes("Saves/negative.sav");
    Description(3).occupants = occupants;
    ASSERT_EQ(SaveBytes("Saves/good.sav"), good);
    const char* const pose =
        "The record of a Vondri object holds a position, orientation or bounds that is no "
        "finite number.";
    const char* const motion = "The physics record holds a motion that is no finite number.";
    // Offsets in the villager's record: position from 4, orientation from 16, bounds from 32, so
    // 16 + 12 is the orientation's last float and 32 + 20 the last of the bounds' six. The physics
    // record has the start velocity from 16 and the velocity from 28. "header cut" keeps the count
    // of 10 but only two characters of the name; "places cut" keeps slot 0's place and ends before
    // slot 1's.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* line;
    } cases[] = {
        {"empty", "", "File is not an Glimra save game!"},
        {"magic", magic, "File is not an Glimra save game!"},
        {"version", version, "Save File Version Mismatch (F:10 V:11)"},
        {"header cut", good.substr(0, 10),
         "The save file's village name claims 10 bytes, which the file does not hold."},
        {"huge name", hugeName,
         "The save file's village name claims 4294967280 bytes, which the file does not hold."},
        {"open name", openName, "The save file's village name is not a text."},
        {"body cut", good.substr(0, good.size() / 2), "Cancelling file load."},
        {"places cut", good.substr(0, placement + 8), "The save file ends before the villagers' places."},
        {"performs cut", good.substr(0, good.size() - 2),
         "The save file ends before the villagers' bed performs."},
        {"place", place, "A villager's place is no kind of object."},
        {"owner", owner, "A villager's place names an igloo of a slot that does not exist."},
        {"perform", perform, "A villager's bed perform is none of getting into or out of bed."},
        {"placed nowhere", nowhere, "A villager's place is none of the village, an igloo or a bed."},
        {"placed in a tree", notAPlace, "A villager's place is none of the village, an igloo or a bed."},
        {"bytes after the performs", trailing,
         "The save file holds 4 bytes after the villagers' bed performs."},
        {"position NaN", withNumber(body + 4, nan), pose},
        {"orientation infinite", withNumber(body + 16 + 12, -inf), pose},
        {"bounds NaN", withNumber(body + 32 + 20, nan), pose},
        {"velocity infinite", withNumber(physics + 28, inf), motion},
        {"start velocity NaN", withNumber(physics + 16 + 4, nan), motion},
        {"energy NaN", withNumber(energy, nan), "The energy record holds nan, which is no finite number."},
        {"food need infinite", withNumber(energy + 16, inf),
         "The energy record holds inf, which is no finite number."},
        {"negative occupants", negative, "An igloo record holds -1 occupants; an igloo holds 0 to 8."},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Put("Saves/bad.sav", c.bytes);
        Logged().clear();
        EXPECT_FALSE(world_.Objects().LoadVillageFile(QF::String("bad.sav")));
        EXPECT_TRUE(WasLogged(c.line));
        EXPECT_TRUE(WasLogged("Cancelling file load."));
        ASSERT_TRUE(world_.Objects().GetVillage());
        // Saving the game in play again shows that the refused load touched nothing, not even a
        // part read before the damage was met.
        EXPECT_EQ(SaveBytes("Saves/after.sav"), good) << "the game in play is the one saved before";
    }
    EXPECT_FALSE(world_.Objects().LoadVillageFile(QF::String("missing.sav")));
    EXPECT_TRUE(WasLogged("Could not open file \"missing.sav\" for reading!"));
    EXPECT_EQ(SaveBytes("Saves/after.sav"), good);
}

TEST_F(SaveGameTest, ASaveThatCannotBeWrittenLeavesTheOldFileWhole)
{
    const std::string good = SaveBytes("Saves/slot.sav");
    // Renaming a new file over an old one needs rights to the folder only, so a save that replaces
    // files that way still has to heed the old file's read-only mode.
    ASSERT_EQ(::chmod("Saves/slot.sav", 0444), 0);
    Logged().clear();
    EXPECT_FALSE(world_.Objects().SaveVillageFile(QF::String("Saves/slot.sav")));
    EXPECT_TRUE(WasLogged("Could not open file \"Saves/slot.sav\" for writing!"));
    EXPECT_FALSE(WasLogged("Village saved."));
    EXPECT_EQ(Get("Saves/slot.sav"), good);
    // Writable again, because the saves further down go to the same name.
    ASSERT_EQ(::chmod("Saves/slot.sav", 0644), 0);

    EXPECT_FALSE(world_.Objects().SaveVillageFile(QF::String("No Such Folder/slot.sav")));
    EXPECT_FALSE(std::filesystem::exists("No Such Folder"));

    // A game the reader would refuse is not written over one it takes: a number that is none, a
    // villager nowhere.
    const ObjectHandle walker = world_.Objects().GetVillager(1);
    EnergySystem& needs = *FindComponent<EnergySystem>(walker.Get(), kDataEnergySystem);
    // Kept so that each case can be undone exactly; the same bytes are expected once all of them
    // are mended.
    const Vector3 at = walker->position;
    const float shelter = needs.needs.shelter;
    // Each case breaks the live game, expects the save to be refused with its line and the old
    // file untouched, and then mends the game so that the next case has one fault only.
    const struct
    {
        const char* name;
        std::function<void()> breakIt, mendIt;
        const char* line;
    } broken[] = {
        {"position", [&] { walker->position.x = std::nanf(""); }, [&] { walker->position = at; },
         "A Vondri object cannot be saved: its position, orientation or bounds is no finite number."},
        {"need", [&] { needs.needs.shelter = INFINITY; }, [&] { needs.needs.shelter = shelter; },
         "The needs cannot be saved: they hold inf, which is no finite number."},
        {"nowhere", [&] { Grid(walker->container)->RemoveObject(walker); },
         [&] { Grid(village_.Get())->PlaceObject(walker, at, walker->orientation); },
         "Villager slot 1 is in no place a save can hold (neither the village, an igloo nor a bed)."},
    };
    for (const auto& b : broken)
    {
        SCOPED_TRACE(b.name);
        b.breakIt();
        Logged().clear();
        EXPECT_FALSE(world_.Objects().SaveVillageFile(QF::String("Saves/slot.sav")));
        EXPECT_TRUE(WasLogged(b.line));
        EXPECT_EQ(Get("Saves/slot.sav"), good);
        b.mendIt();
    }
    EXPECT_EQ(SaveBytes("Saves/slot.sav"), good);

    // The saves folder, named in any case, is made when it is missing, unlike any other.
    std::filesystem::remove_all("Saves");
    // The lower-case name and the backslash are both on purpose. The folder is created as it was
    // spelled, so it is renamed afterwards for the checks that use "Saves".
    EXPECT_TRUE(world_.Objects().SaveVillageFile(QF::String("saves\\slot.sav")));
    EXPECT_TRUE(std::filesystem::is_directory("saves"));
    EXPECT_EQ(Get("saves/slot.sav"), good);
    std::filesystem::rename("saves", "Saves");

    // Without a village the old save stays: an empty file would be a lost game.
    world_.Objects().DestroyVillage();
    Logged().clear();
    EXPECT_FALSE(world_.Objects().SaveVillageFile(QF::String("Saves/slot.sav")));
    EXPECT_TRUE(WasLogged("There is no village to save."));
    EXPECT_EQ(Get("Saves/slot.sav"), good);
    // Counts names that begin with a dot; the empty braces in the call stand for the end iterator
    // of the directory.
    const auto stray = [](const std::filesystem::directory_entry& e)
    { return e.path().filename().string().front() == '.'; };
    EXPECT_EQ(std::count_if(std::filesystem::directory_iterator("Saves"), {}, stray), 0)
        << "no temporary file is left beside the save";
}

TEST_F(SaveGameTest, OnlyThePlayersVillagerFallingAsleepSavesTheGame)
{
    // Counts the saves asked for while it is alive. The player's villager has to be set by hand,
    // since the fixture's village starts without one.
    const StandInGame game;
    world_.Objects().SetHumanVondri(world_.Objects().GetVillager(0));
    Mind(3).SwitchState(kStateSleeping);
    EXPECT_EQ(game.saves, 0);
    Mind(0).SwitchState(kStateSleeping);
    EXPECT_EQ(game.saves, 1);
}

TEST_F(SaveGameTest, TheHeaderHoldsNamesDateAndTimeAsTheSlotListShowsThem)
{
    const std::string bytes = SaveBytes("Saves/header.sav");
    // The lengths are given because the texts contain zeros, which would otherwise end them early:
    // 4 bytes of count, 9 characters and the zero make 14.
    EXPECT_EQ(bytes.substr(0, 4), std::string("VQS\x0b", 4));
    // "Snowhaven" has nine characters: the count 10, the characters and a zero.
    EXPECT_EQ(bytes.substr(4, 14), std::string("\x0a\0\0\0Snowhaven\0", 14));
    const std::unique_ptr<plat::File> file = plat::File::Open("Saves\\header.sav", "rb");
    SaveHeader header;
    ASSERT_TRUE(ReadSaveHeader(*file, header, true));
    // Name, attribute and sex are those MindedVillage made the village with, and the date is its
    // fixed calendar's; the time is the one SetUp put on the clock.
    EXPECT_STREQ(header.playerName.CStr(), "Alpha");
    EXPECT_EQ(header.attribute, 0.5f);
    EXPECT_EQ(header.isMale, 1);
    EXPECT_STREQ(header.date.CStr(), "Jan. 15, 2026");
    EXPECT_STREQ(header.time.CStr(), "11:59 PM");
    EXPECT_EQ(header.tutorialStep, kLastTutorialStep + 1);

    // The edges of the twelve-hour clock: hour 0 reads 12 AM, hour 12 stays 12 PM and 13 becomes 1
    // PM. Minutes have two digits, days are not padded, and a year below 1000 is padded with a
    // space to four places.
    const struct
    {
        std::uint32_t year, month, day, hour, minute;
        const char *date, *time;
    } clocks[] = {
        {2005, 1, 5, 10, 0, "Jan. 5, 2005", "10:00 AM"},  {2005, 12, 31, 0, 5, "Dec. 31, 2005", "12:05 AM"},
        {2026, 6, 1, 12, 0, "Jun. 1, 2026", "12:00 PM"},  {999, 2, 28, 23, 59, "Feb. 28,  999", "11:59 PM"},
        {2026, 3, 10, 13, 7, "Mar. 10, 2026", "1:07 PM"},
    };
    for (const auto& c : clocks)
    {
        Time clock;
        clock.year = c.year;
        clock.month = c.month;
        clock.day = c.day;
        clock.hour = c.hour;
        clock.minute = c.minute;
        EXPECT_STREQ(FormatSaveDate(clock).CStr(), c.date);
        EXPECT_STREQ(FormatSaveTime(clock).CStr(), c.time);
    }
    // Only a bare name gets the folder put before it. A path that already has a saves folder in it
    // stays as it is, with either slash, in any case and below another folder.
    EXPECT_EQ(SaveLoadPath("test.sav"), "Saves\\test.sav");
    EXPECT_EQ(SaveLoadPath("Saves\\test.sav"), "Saves\\test.sav");
    EXPECT_EQ(SaveLoadPath("old/saves/test.sav"), "old/saves/test.sav");
}

} // namespace

// A villager saved while it walks out of its igloo's door comes back where it was seen and
// walks on out to the door as it would have without the save, instead of standing inside the
// igloo's walls for the first physics step to throw it a unit and more aside.
TEST_F(SaveGameTest, AVillagerSavedInItsDoorwayLoadsWhereItStoodAndWalksOnOut)
{
    ObjectMgr& objects = world_.Objects();
    const ObjectHandle walker = objects.GetVillager(2);
    ASSERT_EQ(walker->container, Home(2));
    Mind(2).SetPerform(kPerformIndexExitIgloo, ObjectHandle(Description(2).exit));
    // At most 400 steps, a little over thirteen seconds of play, so a villager that gets stuck
    // fails the assertion after the loop instead of hanging the test.
    const auto stepWhile = [&](const std::function<bool()>& going)
    {
        for (int steps = 0; going() && steps < 400; ++steps)
            objects.Update(1.0f / 30.0f);
    };
    // The villager passes into the village's container while the perform is still running; that
    // moment, between the two areas, is the one to save.
    stepWhile([&] { return walker->container != village_.Get(); });
    ASSERT_EQ(walker->container, village_.Get());
    ASSERT_EQ(Mind(2).currentPerform, kPerformIndexExitIgloo);
    const Vector3 seen = walker->position;
    SaveBytes("Saves/door.sav");
    // The same walk is first finished without a load, which gives the end point the loaded
    // villager is measured against.
    stepWhile([&] { return Mind(2).currentPerform == kPerformIndexExitIgloo; });
    const Vector3 out = walker->position;
    // Without some way left to go, the comparison after the load would hold even for a villager
    // that never moved.
    ASSERT_GT(std::hypot(out.x - seen.x, out.y - seen.y), 0.1f) << "still on the way out when saved";

    ASSERT_TRUE(objects.LoadVillageFile(QF::String("door.sav")));
    // Fetched anew, because `walker` still names the villager from before the load.
    const ObjectHandle loaded = objects.GetVillager(2);
    ASSERT_EQ(loaded->container, objects.GetVillage().Get());
    EXPECT_NEAR(loaded->position.x, seen.x, 1e-4f);
    EXPECT_NEAR(loaded->position.y, seen.y, 1e-4f);
    for (int step = 0; step < 400 && Mind(2).currentPerform == kPerformIndexExitIgloo; ++step)
    {
        objects.Update(1.0f / 30.0f);
        // Never thrown: each step moves it a little way along the doorway.
        ASSERT_LT(std::hypot(loaded->position.x - seen.x, loaded->position.y - seen.y),
                  std::hypot(out.x - seen.x, out.y - seen.y) + 0.01f)
            << "step " << step;
    }
    EXPECT_NEAR(loaded->position.x, out.x, 0.01f);
    EXPECT_NEAR(loaded->position.y, out.y, 0.01f);
}
