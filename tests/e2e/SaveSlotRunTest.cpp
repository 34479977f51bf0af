// Saves in the running program that must never cost the player a game: the slot loaded straight
// from a game in play is the game just saved, a clock run at a huge time scale saves a date that
// loads, a save into a folder not made yet makes it, what a killed save left behind goes, and a
// limit on the size of files costs neither the game nor the saves already there.
#include "GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

using e2e::CheckInOrder;
using e2e::GameRun;

bool RunQuietly(GameRun& run)
{
    run.UseHeadlessBackEnds();
    return run.Run();
}

// A new village with a villager at play in it.
const std::string kNewGame = "Game_SetNewVillageName Glimmersby\n"
                             "Game_SetState NewGame\n"
                             "Wait 1\n";

// The names in the run's Saves folder, sorted.
std::vector<std::string> SavesFolder(const GameRun& run)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(run.Folder() / "Saves"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool HasEntry(const std::vector<std::string>& entries, const std::string& text)
{
    return std::find(entries.begin(), entries.end(), text) != entries.end();
}

// The header as the file holds it: four bytes of magic and version, the counted village and player
// names, the attribute and gender, the counted date and time, then the tutorial step.
struct Header
{
    std::string date;
    std::uint32_t tutorialStep = 0;
    bool read = false;
};

Header ReadHeader(const std::string& bytes)
{
    Header header;
    std::size_t at = 4;
    const auto u32 = [&bytes](std::size_t from)
    {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | std::uint8_t(bytes[from + std::size_t(i)]);
        return v;
    };
    const auto text = [&]() -> std::optional<std::string>
    {
        if (at + 4 > bytes.size())
            return std::nullopt;
        const std::uint32_t n = u32(at);
        if (n == 0 || at + 4 + n > bytes.size())
            return std::nullopt;
        std::string t = bytes.substr(at + 4, n - 1);
        at += 4 + n;
        return t;
    };
    if (bytes.size() < 4 || bytes.compare(0, 4, std::string("VQS\x0b", 4)) != 0 || !text() || !text())
        return header;
    at += 5;
    const std::optional<std::string> date = text();
    if (!date || !text() || at + 4 > bytes.size())
        return header;
    header.date = *date;
    header.tutorialStep = u32(at);
    header.read = true;
    return header;
}

// "Jan. 15, 2026": a month, a day that month has and a year.
bool IsCalendarDate(const std::string& text)
{
    static const std::array<const char*, 12> months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto month =
        std::find_if(months.begin(), months.end(),
                     [&text](const char* m) { return text.rfind(std::string(m) + ". ", 0) == 0; });
    const std::size_t comma = text.find(", ");
    if (month == months.end() || comma == std::string::npos || comma <= 5)
        return false;
    const std::string day = text.substr(5, comma - 5);
    const std::string year = text.substr(comma + 2);
    const auto digits = [](const std::string& s)
    {
        const std::size_t from = s.find_first_not_of(' ');
        return from != std::string::npos && s.size() - from <= 9 &&
               std::all_of(s.begin() + std::ptrdiff_t(from), s.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(day) || !digits(year))
        return false;
    const std::chrono::year_month_day ymd{std::chrono::year(std::stoi(year)),
                                          std::chrono::month(unsigned(month - months.begin()) + 1),
                                          std::chrono::day(unsigned(std::stoul(day)))};
    return ymd.ok();
}

long YearOf(const std::string& date)
{
    const std::size_t comma = date.rfind(", ");
    return comma == std::string::npos ? -1 : std::stol(date.substr(comma + 2));
}

constexpr std::uint32_t kTutorialFinished = 25; // the step after the last one

// The slot a game was saved to on leaving it is the slot the load reads: the finished tutorial
// comes back, and the game saved again on quitting is still that game.
TEST(SaveSlotRun, TheSlotLoadedFromAGameInPlayKeepsItsFinishedTutorial)
{
    GameRun run(kNewGame + "Obj_SaveVillage Saves/first.sav\n"
                           "Game_FinishTutorial\n"
                           "Wait 1\n"
                           "Game_SetState LoadGame\n"
                           "Wait 1\n"
                           "App_Quit\n");
    ASSERT_TRUE(RunQuietly(run));
    EXPECT_EQ(run.ExitCode(), 0);
    const std::vector<std::string> entries = run.LogEntries();
    EXPECT_FALSE(HasEntry(entries, "Save slot 0 holds no saved game."));
    EXPECT_EQ(CheckInOrder(entries, {"Village saved.", "Village saved.", "VQSave00.sav successfully loaded.",
                                     "Village saved."}),
              "");
    EXPECT_TRUE(run.ReadFile("Saves/first.sav").has_value()) << "the console save made the folder";
    const Header header = ReadHeader(run.ReadFile("Saves/VQSave00.sav").value_or(""));
    ASSERT_TRUE(header.read);
    EXPECT_EQ(header.tutorialStep, kTutorialFinished);
}

// Every step at these scales is far longer than a month, and each one is carried into the
// calendar; at the largest a float takes, the bodies still move no further than a step allows.
TEST(SaveSlotRun, AGameSavedAtAHugeTimeScaleLoads)
{
    for (const char* scale : {"1e20", "3.4e38"})
    {
        SCOPED_TRACE(scale);
        GameRun run("Game_SetNewVillageName Glimmersby\n"
                    "Game_SetState NewGame\n"
                    "Wait 1\n"
                    "Game_FinishTutorial\n"
                    "Obj_SaveVillage Saves/start.sav\n"
                    "Obj_SetTimeScale " +
                    std::string(scale) +
                    "\n"
                    "Wait 1\n"
                    "Obj_SetTimeScale 192\n"
                    "Obj_SaveVillage Saves/huge.sav\n"
                    "Obj_LoadVillage huge.sav\n"
                    "Wait 1\n"
                    "App_Quit\n");
        ASSERT_TRUE(RunQuietly(run));
        EXPECT_EQ(run.ExitCode(), 0);
        const std::vector<std::string> entries = run.LogEntries();
        EXPECT_EQ(CheckInOrder(entries, {"Village saved.", "huge.sav successfully loaded."}), "");
        EXPECT_FALSE(HasEntry(entries, "Cancelling file load."));
        const Header start = ReadHeader(run.ReadFile("Saves/start.sav").value_or(""));
        ASSERT_TRUE(start.read);
        for (const char* file : {"Saves/huge.sav", "Saves/VQSave00.sav"})
        {
            SCOPED_TRACE(file);
            const Header header = ReadHeader(run.ReadFile(file).value_or(""));
            ASSERT_TRUE(header.read);
            EXPECT_TRUE(IsCalendarDate(header.date)) << header.date;
            EXPECT_GT(YearOf(header.date), YearOf(start.date) + 100)
                << header.date << " after " << start.date;
        }
    }
}

// A save killed before its rename leaves a temporary beside the slot; the next start sweeps it
// away and keeps the saves themselves.
TEST(SaveSlotRun, StartUpRemovesWhatKilledSavesLeftBehind)
{
    GameRun run("App_Quit\n");
    run.WriteFile("Saves/VQSave01.sav", "kept as it is");
    for (const char* stale :
         {"Saves/.VQSave01.sav.Ab12Cd", "Saves/.VQSave00.sav.x9y8z7", "Saves/.huge.sav.000000"})
        run.WriteFile(stale, "cut short");
    ASSERT_TRUE(RunQuietly(run));
    EXPECT_EQ(run.ExitCode(), 0);
    EXPECT_EQ(SavesFolder(run), std::vector<std::string>{"VQSave01.sav"});
    EXPECT_EQ(run.ReadFile("Saves/VQSave01.sav").value_or(""), "kept as it is");
}

// Under a file-size limit ("ulimit -f") smaller than a save, the save that would pass it fails and
// the game plays on to its end: the saves already there stay whole and nothing is left beside them.
TEST(SaveSlotRun, AFileSizeLimitCostsNeitherTheGameNorTheSavesThere)
{
    GameRun run(kNewGame + "Obj_SaveVillage Saves/kept.sav\n"
                           "Game_SetState LoadGame\n"
                           "Wait 1\n"
                           "App_Quit\n");
    ASSERT_TRUE(RunQuietly(run));
    ASSERT_EQ(run.ExitCode(), 0);
    const std::optional<std::string> console = run.ReadFile("Saves/kept.sav");
    const std::optional<std::string> slot = run.ReadFile("Saves/VQSave00.sav");
    ASSERT_TRUE(console.has_value() && slot.has_value());
    ASSERT_GT(console->size(), 4096u);

    run.LimitFileSize(console->size() - 1024);
    ASSERT_TRUE(run.Run());
    EXPECT_EQ(run.ExitCode(), 0) << run.LastSeen();
    EXPECT_EQ(run.ReadFile("Saves/kept.sav"), console);
    EXPECT_EQ(run.ReadFile("Saves/VQSave00.sav"), slot);
    EXPECT_EQ(SavesFolder(run), (std::vector<std::string>{"VQSave00.sav", "kept.sav"}));
}

} // namespace
