#pragma once
// The save-game file: a header that the slot list reads without loading the game, then the eight
// villagers with their home igloos, the village, where each villager stands and which bed
// perform it was in. The land is not kept: a load generates the village again from its name and
// reads each igloo's villager and interior back while the village is populated.
#include "Foundation/String.h"
#include "Game/Objects/ObjectHandle.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat
{
class File;
}

namespace VQ::OBJ
{

class Time;

constexpr std::uint8_t kSaveVersion = 11;
// Longest text the header may hold, its terminating zero counted: names and dates are short, and
// a damaged count must not have the reader take whatever the disk holds.
constexpr std::uint32_t kLongestHeaderText = 4096;

struct SaveHeader
{
    QF::String villageName;
    QF::String playerName;
    float attribute = 0.0f;
    std::uint8_t isMale = 0;
    QF::String date;
    QF::String time;
    std::uint32_t tutorialStep = 0;
};

// "Jan. 5, 2005" and "10:00 AM" from the village clock.
QF::String FormatSaveDate(const Time& clock);
QF::String FormatSaveTime(const Time& clock);

// The header up to the time text, and the tutorial step after it when asked for. A foreign
// file, another version or a damaged text is refused with its line on the object channel.
bool ReadSaveHeader(plat::File& file, SaveHeader& header, bool withTutorialStep);
bool WriteSaveHeader(plat::File& file, const SaveHeader& header);

// What a load opens: the name itself when it holds "Saves" in any case, else the name in the
// folder "Saves".
std::string SaveLoadPath(std::string_view name);

// The village generation's callback while a game loads: the igloo's villager and the igloo read
// back from the file. `file` is the loader's own reading state, not a plain file.
ObjectHandle& LoadVillagerCallback(ObjectHandle& villager, ObjectHandle igloo, int slot,
                                   const QF::String& name, bool isMale, float attribute, void* file);

} // namespace VQ::OBJ
