// The save slots and the music inside the whole program, started in process on the headless back
// ends: the slot list read from the headers in "Saves", choosing a slot, saving when a game is
// left and loading it back through the load-game state; the music cue by place and hour.
#include "Game/Flow/SaveSlots.h"
#include "Application/CommandMgr.h"
#include "Application/Window/InputMgr.h"
#include "Audio/MusicCueId.h"
#include "Audio/MusicMgr.h"
#include "Foundation/Log.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Flow/GameMusic.h"
#include "Game/Flow/GameState.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/EnergySystem.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/Objects/Time.h"
#include "InProcessGame.h"
#include "Support/ConsoleLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using VQ::GameMgr;
using VQ::OBJ::ObjectMgr;

constexpr unsigned kConsoleRing = 256;

// The lines Sink has received, in order. The list is a static inside the function, so it outlives
// a single test; SetUp empties it, and tests clear it themselves when an earlier line could
// satisfy a later check.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

// The menus the game asked for since the last clear, as the menu manager answered them on the
// console: the test folder holds no menu files, so every request gets a line naming its menu.
std::vector<std::string>& MenuLines()
{
    // Answers pile up here from call to call. A call first drains the console into the list and
    // then returns it, so MenuLines().clear() also discards answers that were still waiting there.
    static std::vector<std::string> lines;
    for (const std::string& line : test::TakeConsoleLines(kConsoleRing))
        for (const char* answer : {"Unable to load menu \"", "Loaded menu \""})
            if (line.rfind(answer, 0) == 0)
            {
                // The name lies between the answer's opening quote, which is part of the prefix,
                // and the last quote of the line. For Unable to load menu "NewCharacter" the
                // prefix is 21 characters long and the last quote is at 33, which leaves the 12
                // letters of NewCharacter.
                const std::size_t from = std::string(answer).size();
                lines.push_back(line.substr(from, line.rfind('"') - from));
            }
    return lines;
}

// The sink is a plain function and carries no object, so it reaches its list through Logged().
void Sink(const QF::LogEntry& entry)
{
    Logged().emplace_back(entry.GetCStr());
}

// Each test drives the game through console lines and frames, then reads the result from the
// game's objects, the log lines in Logged() and the menu requests in MenuLines(). Both lists are
// shared statics, so SetUp has to empty them before the sink goes in.
class SaveSlotsTest : public test::InProcessGameTest
{
protected:
    void SetUp() override
    {
        InProcessGameTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the game is touched.
        ASSERT_FALSE(HasFatalFailure());
        game_ = GameMgr::Instance();
        commands_ = zr::CommandMgr::Instance();
        ASSERT_NE(game_, nullptr);
        Logged().clear();
        MenuLines().clear();
        // Installed last: what the start of the program logs stays out of the list.
        QF::SetLogWindowSink(&Sink);
    }
    void TearDown() override
    {
        // The sink goes before the program does, so shutdown lines are not collected.
        QF::SetLogWindowSink(nullptr);
        InProcessGameTest::TearDown();
    }

    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            game_->Update(1.0f / 30.0f);
    }
    void Run(const char* line) { commands_->ExecuteLine(QF::String(line)); }
    static bool WasLogged(const std::string& text)
    {
        return std::find(Logged().begin(), Logged().end(), text) != Logged().end();
    }
    // Null when the current state is of another type, which lets the tests compare with nullptr to
    // ask which state the game is in.
    template <typename T> T* StateAs() const { return dynamic_cast<T*>(&game_->GetGameState()); }
    // Needs a game in play with a human in it, as the component is dereferenced at once. The
    // reference is fetched anew after a load, because leaving the game takes its village away.
    static VQ::OBJ::EnergySystem& HumanNeeds()
    {
        const VQ::OBJ::ObjectHandle human = ObjectMgr::Instance()->GetHumanVondri();
        return *VQ::OBJ::FindComponent<VQ::OBJ::EnergySystem>(human.Get(), VQ::OBJ::kDataEnergySystem);
    }
    // The name is set before the state changes, so that the new game's saves carry it. The
    // assertion at the end returns from this helper alone; the calling test goes on.
    void NewGame(const char* village)
    {
        Run((std::string("Game_SetNewVillageName ") + village).c_str());
        Run("Game_SetState NewGame");
        ASSERT_NE(StateAs<VQ::NewGameState>(), nullptr);
    }

    GameMgr* game_ = nullptr;
    zr::CommandMgr* commands_ = nullptr;
};

// A record's index is its slot number, so the list must be as long as the highest number plus one,
// with empty records in the gaps.
TEST_F(SaveSlotsTest, TheListHoldsOneRecordPerSlotNumberUpToTheHighestFile)
{
    NewGame("Frostvik");
    ASSERT_FALSE(std::filesystem::exists("Saves"));
    // The higher slot is saved first, so the list cannot owe its order to the order of saving.
    game_->ChooseSaveSlot(5);
    ASSERT_TRUE(game_->SaveCurrentSlot()) << "the first save makes the folder";
    game_->ChooseSaveSlot(0);
    ASSERT_TRUE(game_->SaveCurrentSlot());

    game_->FillSaveSlots();
    // This reference is kept across the second FillSaveSlots below, and the later checks read the
    // refilled list through it.
    const std::vector<VQ::SaveSlot>& slots = game_->GetSaveSlots();
    // Files 0 and 5 exist, so the records run from 0 to 5.
    ASSERT_EQ(slots.size(), 6u);
    for (int slot : {0, 5})
    {
        SCOPED_TRACE(slot);
        EXPECT_TRUE(slots[std::size_t(slot)].used);
        EXPECT_STREQ(slots[std::size_t(slot)].villageName.CStr(), "Frostvik");
        EXPECT_STREQ(slots[std::size_t(slot)].villagerName.CStr(), game_->GetNewVillagerName().CStr());
        EXPECT_EQ(slots[std::size_t(slot)].attribute, 0.5f);
        EXPECT_EQ(slots[std::size_t(slot)].gender, 1);
        EXPECT_STREQ(slots[std::size_t(slot)].time.CStr(), "10:00 AM");
    }
    EXPECT_STREQ(slots[5].fileName.CStr(), "VQSave05.sav");
    // A gap has neither the used mark nor a file name. That sets it apart from a file that is
    // there but cannot be loaded, such as slot 7 further down.
    for (int slot = 1; slot < 5; ++slot)
        EXPECT_FALSE(slots[std::size_t(slot)].used || slots[std::size_t(slot)].fileName.GetLength() > 0);

    std::string older = Get("Saves/VQSave05.sav");
    // The fourth byte takes part in the version the header reports: with 10 in it the reader logs
    // F:10 against its own V:11. The rest of the file stays a valid save, so the version is the
    // sole reason for the refusal.
    older[3] = 10;
    Put("Saves/VQSave03.sav", older);
    // The content is useless but the name is good, so this file still counts for the length of the
    // list.
    Put("Saves/VQSave07.sav", "not a save at all");
    // AB is no number, and the .txt file has a good number under the wrong ending. Had 99 been
    // accepted, the list would have grown to 100 records.
    Put("Saves/VQSaveAB.sav", Get("Saves/VQSave05.sav"));
    Put("Saves/VQSave99.txt", Get("Saves/VQSave05.sav"));
    game_->FillSaveSlots();
    // The highest accepted number is now 7, which gives 8 records.
    ASSERT_EQ(slots.size(), 8u) << "a name without a slot number is passed over";
    EXPECT_FALSE(slots[3].used);
    EXPECT_TRUE(WasLogged("Save File Version Mismatch (F:10 V:11)"));
    EXPECT_FALSE(slots[7].used);
    EXPECT_STREQ(slots[7].fileName.CStr(), "VQSave07.sav");
    EXPECT_TRUE(WasLogged("File is not an Glimra save game!"));

    // Two digits are required: 4x fails on its second character, and a bare ending has no digits.
    // Both give -1, which no slot uses.
    EXPECT_EQ(VQ::SaveSlotNumber("VQSave42.sav"), 42);
    EXPECT_EQ(VQ::SaveSlotNumber("VQSave4x.sav"), -1);
    EXPECT_EQ(VQ::SaveSlotNumber(".sav"), -1);
}

TEST_F(SaveSlotsTest, ChoosingAnEmptySlotOpensTheNewCharacterMenu)
{
    NewGame("Frostvik");
    // No slot has been chosen yet, and this save goes to slot 0, the one used record in the list.
    ASSERT_TRUE(game_->SaveCurrentSlot());
    game_->FillSaveSlots();
    MenuLines().clear();

    game_->ChooseSaveSlot(0);
    Step();
    EXPECT_TRUE(MenuLines().empty()) << "a used slot is ready to load";
    // The list holds slot 0 alone, so slot 2 has no record, and that counts as empty.
    game_->ChooseSaveSlot(2);
    Step();
    EXPECT_EQ(game_->GetCurrentSlot(), 2);
    EXPECT_EQ(MenuLines(), std::vector<std::string>{"NewCharacter"});
    game_->ChooseSaveSlot(12);
    Step();
    EXPECT_EQ(game_->GetCurrentSlot(), 12);
    // Nothing was cleared since slot 2 was chosen, so the second request adds to the first.
    EXPECT_EQ(MenuLines().size(), 2u) << "beyond the list is an empty slot too";

    // A slot becomes two digits of a file name: nothing else is a slot.
    for (int wrong : {-1, 100})
    {
        MenuLines().clear();
        game_->ChooseSaveSlot(wrong);
        Step();
        // A refused number leaves the slot chosen before it, 12, in place and asks for no menu.
        EXPECT_EQ(game_->GetCurrentSlot(), 12);
        EXPECT_TRUE(MenuLines().empty());
    }
}

// A round trip through slot 3: values are set in play, saved by leaving, overwritten in the menu
// and then expected back from the file.
TEST_F(SaveSlotsTest, LeavingTheGameSavesItsSlotAndLoadingBringsTheGameBack)
{
    NewGame("Frostvik");
    game_->ChooseSaveSlot(3);
    Step();
    // Set after the step, so that no tutorial step's start or test changes them before the save.
    game_->SetTutorialStep(7);
    game_->SetTutorialEnterPending(false);
    // 0.625 is five eighths, exact in binary, so the value can be compared for equality after the
    // load.
    HumanNeeds().needs.water = 0.625f;

    Run("Game_SetState Menu");
    ASSERT_NE(StateAs<VQ::MenuState>(), nullptr);
    EXPECT_TRUE(std::filesystem::exists("Saves/VQSave03.sav"));
    EXPECT_FALSE(ObjectMgr::Instance()->GetVillage());
    // Slot 3 is the highest file, so there are records 0 to 3.
    ASSERT_EQ(game_->GetSaveSlots().size(), 4u) << "the menu lists the slots as it comes in";
    EXPECT_TRUE(game_->GetSaveSlots()[3].used);

    // Overwritten so that a 7 after the load can only have come from the save.
    game_->SetTutorialStep(0);
    game_->SetTutorialEnterPending(false);
    Run("Game_SetState LoadGame");
    ASSERT_NE(StateAs<VQ::LoadGameState>(), nullptr);
    ASSERT_TRUE(ObjectMgr::Instance()->GetVillage());
    EXPECT_EQ(game_->GetTutorialStep(), 7u);
    // The flag was false when the game was saved and false just before the load, so the load
    // itself raises it: the restored step is to be entered again.
    EXPECT_TRUE(game_->GetTutorialEnterPending());
    EXPECT_EQ(HumanNeeds().needs.water, 0.625f);
    EXPECT_EQ(ObjectMgr::Instance()->GetVillageTimeScale(), ObjectMgr::kPlayTimeScale);

    // Back to the menu, then the slot goes: loading it is refused and the menu stays.
    Run("Game_SetState Menu");
    Run("Game_DeleteCurrentSave");
    EXPECT_FALSE(std::filesystem::exists("Saves/VQSave03.sav"));
    // Slot 3 was the only file, so deleting it leaves no record at all.
    EXPECT_TRUE(game_->GetSaveSlots().empty());
    Run("Game_SetState LoadGame");
    EXPECT_NE(StateAs<VQ::MenuState>(), nullptr);
    EXPECT_TRUE(WasLogged("Save slot 3 holds no saved game."));
    // Lets the menu request of the first delete come out, so that the clear removes it and the
    // next check sees the second delete alone.
    Step();
    MenuLines().clear();
    Run("Game_DeleteCurrentSave");
    Step();
    EXPECT_EQ(MenuLines(), std::vector<std::string>{"Options_Play"})
        << "no file to delete: the slots all the same";
}

// Loading the slot straight from a game in play takes back the game its exit has just saved; a
// load that finds nothing ends at the menu, never in a new game that would go over the slot.
TEST_F(SaveSlotsTest, ALoadFromAGameInPlayTakesBackTheGameJustSavedOrEndsAtTheMenu)
{
    NewGame("Frostvik");
    Step();
    Run("Game_FinishTutorial");
    // Kept as the mark of this game: a fresh game would not be at the step where the tutorial has
    // been finished.
    const std::uint32_t finished = game_->GetTutorialStep();
    // No save exists yet, so the file that the load finds must have been written on the way out of
    // play. The exit has to save before the load looks for the file.
    ASSERT_FALSE(std::filesystem::exists("Saves/VQSave00.sav"));
    Run("Game_SetState LoadGame");
    ASSERT_NE(StateAs<VQ::LoadGameState>(), nullptr);
    EXPECT_FALSE(WasLogged("Save slot 0 holds no saved game."));
    EXPECT_EQ(game_->GetTutorialStep(), finished);
    ASSERT_FALSE(game_->GetSaveSlots().empty());
    EXPECT_TRUE(game_->GetSaveSlots()[0].used) << "the list knows the save";
    EXPECT_STREQ(game_->GetSaveSlots()[0].villageName.CStr(), "Frostvik");

    // A file where the folder should be: the exit cannot save, so there is nothing to load.
    game_->ChooseSaveSlot(4);
    Step();
    // The folder has to go first, as a file cannot take its name while it stands.
    std::filesystem::remove_all("Saves");
    Put("Saves", "not a folder");
    // Drops earlier lines, so the refusal below belongs to this load.
    Logged().clear();
    Run("Game_SetState LoadGame");
    EXPECT_TRUE(WasLogged("Save slot 4 holds no saved game."));
    EXPECT_NE(StateAs<VQ::MenuState>(), nullptr);
    EXPECT_FALSE(ObjectMgr::Instance()->GetVillage()) << "no new game took the slot";
}

// What a save cut short leaves beside its file, for a slot or any other name, goes at start-up;
// nothing else in the folder does.
TEST_F(SaveSlotsTest, StaleSaveTemporariesAreRemovedAndNothingElse)
{
    // A leftover is a dot, a name ending in .sav, another dot and exactly six characters.
    const std::vector<std::string> stale = {"Saves/.VQSave00.sav.Ab12Cd", "Saves/.VQSave07.sav.zzzzzz",
                                            "Saves/.x.sav.123456"};
    // Each of these misses the pattern in one way: a finished save, five characters at the end,
    // seven characters, the wrong inner ending, and no leading dot.
    const std::vector<std::string> kept = {"Saves/VQSave00.sav", "Saves/.VQSave00.sav.Ab12C",
                                           "Saves/.VQSave00.sav.Ab12Cd7", "Saves/.VQSave00.txt.Ab12Cd",
                                           "Saves/VQSave00.sav.Ab12Cd"};
    for (const std::string& name : stale)
        Put(name, "cut short");
    for (const std::string& name : kept)
        Put(name, "kept");
    EXPECT_EQ(VQ::RemoveStaleSaveTemporaries(), stale.size());
    for (const std::string& name : stale)
        EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const std::string& name : kept)
        EXPECT_TRUE(std::filesystem::exists(name)) << name;
    std::filesystem::remove_all("Saves");
    EXPECT_EQ(VQ::RemoveStaleSaveTemporaries(), 0u) << "no folder, nothing to do";
}

TEST_F(SaveSlotsTest, TheMusicFollowsThePlaceAndTheHourAndFadesOnlyOnAChange)
{
    // Every hour is tried, so both edges of each span are covered: 5 and 12 for the morning, 13
    // and 20 for the evening, and the night across midnight from 21 to 4.
    for (unsigned hour = 0; hour < 24; ++hour)
    {
        const int expected = hour >= 5 && hour <= 12    ? MUSIC_MORNING
                             : hour >= 13 && hour <= 20 ? MUSIC_EVENING
                                                        : MUSIC_NIGHT;
        EXPECT_EQ(VQ::ChooseMusicCueByHour(hour), expected) << hour;
    }
    EXPECT_EQ(VQ::ChooseMusicCue(nullptr), MUSIC_NIGHT);
    // Looking straight down gives no level direction to lean the top on, so only its length is
    // checked. It must be one and not zero.
    const plat::Vec3 down = VQ::ListenerTop({0.0f, -1.0f, 0.0f});
    EXPECT_EQ(down.x * down.x + down.y * down.y + down.z * down.z, 1.0f) << "straight down has a top too";
    const plat::Vec3 level = VQ::ListenerTop({0.0f, 0.0f, 1.0f});
    EXPECT_EQ(level.y, 1.0f);

    zr::MusicMgr& music = *zr::MusicMgr::Instance();
    // Gives 0 when no fade is running, so a mode left over from a finished fade is not taken for a
    // live one.
    const auto fade = [&music](int cue)
    { return music.GetHandle(cue).fadeActive ? music.GetHandle(cue).fadeMode : 0; };
    Step();
    EXPECT_EQ(game_->GetMusicCue(), MUSIC_NIGHT) << "the menus play the night";
    EXPECT_EQ(fade(MUSIC_NIGHT), zr::AudioResourceHandle::kFadeIn);
    // The full time is still left: the step that starts a fade does not yet count it down.
    EXPECT_EQ(music.GetHandle(MUSIC_NIGHT).fadeRemaining, VQ::kMusicFadeSeconds);

    NewGame("Frostvik");
    Step();
    EXPECT_EQ(game_->GetMusicCue(), MUSIC_INDOOR) << "a new game wakes in the igloo";
    EXPECT_EQ(fade(MUSIC_INDOOR), zr::AudioResourceHandle::kFadeIn);
    EXPECT_EQ(fade(MUSIC_NIGHT), zr::AudioResourceHandle::kFadeOut);

    // Outdoors at 04:59, then five o'clock.
    ObjectMgr& objects = *ObjectMgr::Instance();
    // The cue follows the viewed character's place, so it is moved outdoors by hand: out of the
    // grid of its present container first, then into the village's.
    const VQ::OBJ::ObjectHandle viewed = objects.GetViewVondri();
    VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(viewed->container, VQ::OBJ::kDataMovementGrid)
        ->RemoveObject(viewed);
    VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(objects.GetVillage().Get(), VQ::OBJ::kDataMovementGrid)
        ->PlaceObject(viewed, {70.0f, 70.0f, 0.0f}, {});
    auto& clock = *objects.GetVillage()->GetDataAs<VQ::OBJ::Time>(VQ::OBJ::kDataTime);
    clock.hour = 4;
    clock.minute = 59;
    clock.seconds = 0.0f;
    Step();
    EXPECT_EQ(game_->GetMusicCue(), MUSIC_NIGHT);
    // The flag is lowered by hand; it would be up again after the next step if an unchanged cue
    // started a fade.
    music.GetHandle(MUSIC_NIGHT).fadeActive = false;
    Step();
    EXPECT_FALSE(music.GetHandle(MUSIC_NIGHT).fadeActive) << "the same cue sets no fade";
    clock.hour = 5;
    clock.minute = 0;
    Step();
    EXPECT_EQ(game_->GetMusicCue(), MUSIC_MORNING);
    EXPECT_EQ(fade(MUSIC_MORNING), zr::AudioResourceHandle::kFadeIn);
    EXPECT_EQ(fade(MUSIC_NIGHT), zr::AudioResourceHandle::kFadeOut);
}

} // namespace
