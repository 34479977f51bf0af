#pragma once
// Binding a manager's fixed names to the sounds its macro map file lists: the n-th name row
// names the sound of the n-th data row ("file", flags...). Shared by the sound-effect and music
// managers, which differ only in the values below.
#include "Audio/AudioResourceHandle.h"

#include <map>
#include <string>

namespace zr
{

struct SoundMapLayout
{
    const char* mapFile;        // "Resources\\Sounds\\soundfxmap.mcr"
    const char* folder;         // prefix of every file name, "Resources\\Sounds\\"
    const char* const* names;   // the manager's names, in index order
    int count;                  // rows taken, and handles made
    int defaultKind;            // kind without a kind flag
    const char* kindFlag;       // the flag that switches the kind ("streaming", "static")
    int otherKind;              // the kind it switches to
    int category;               // given to every handle
    const char* failureMessage; // logged with the file name when a sound does not load
};

// Fills the name table with the names, empties handles[0..count-1], then reads count row pairs.
// Rows the file lacks, and data rows without a file name, leave their handles empty without a
// word; a name not in the table binds its sound to index 0 (and joins the table there).
void LoadSoundMap(const SoundMapLayout& layout, std::map<std::string, int>& nameTable,
                  AudioResourceHandle* handles);

} // namespace zr
