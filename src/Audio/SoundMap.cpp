/*
 * Fills a table from sound names to indices, then reads the map file row by row, loads each listed
 * sound and stores it under the index of its name. The file row and the array slot are
 * independent: the name found in a row decides the slot. The name table therefore has to be filled
 * before the first row is read.
 */
#include "Audio/SoundMap.h"

#include "Foundation/Log.h"
#include "Foundation/MacroFile.h"

#include <vector>

namespace zr
{
namespace
{

// Folds ASCII letters only. Both strings must end together, so "3" does not match "3D".
bool SameNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return i == a.size() && b[i] == '\0';
}

} // namespace

void LoadSoundMap(const SoundMapLayout& layout, std::map<std::string, int>& nameTable,
                  AudioResourceHandle* handles)
{
    for (int i = 0; i < layout.count; ++i)
    {
        nameTable[layout.names[i]] = i;
        handles[i] = AudioResourceHandle();
    }

    MacroFile file(layout.mapFile);
    std::vector<std::string> tokens;
    std::vector<std::string> names;
    for (int row = 0; row < layout.count; ++row)
    {
        // Both readers advance on every row so later rows keep their pairing.
        const bool hasData = file.ReadData(tokens);
        const bool hasName = file.ReadEnum(names);
        // A skipped row still uses up one of the count rows.
        if (!hasData || !hasName || tokens.empty() || names.empty())
            continue;

        AudioResource descriptor(std::string(layout.folder) + tokens.front(), layout.defaultKind, 0, false);
        // Token 0 is the file name. Flags may come in any order, and unknown ones are ignored.
        for (std::size_t t = 1; t < tokens.size(); ++t)
        {
            if (SameNoCase(tokens[t], "3D"))
                descriptor.is3D = 1;
            else if (SameNoCase(tokens[t], "looping"))
                descriptor.looping = true;
            else if (SameNoCase(tokens[t], layout.kindFlag))
                descriptor.kind = layout.otherKind;
        }

        AudioResourceHandle handle;
        handle.Load(descriptor);
        // A failed load is logged but not skipped: the empty handle still gets its category and
        // replaces whatever its slot held.
        if (handle.IsEmpty())
            QF::LogLine(QF::kLogApplication, QF::kLogWarning) << layout.failureMessage << descriptor.fileName;
        handle.category = layout.category;
        // operator[] enters an unknown name with index 0, as the table has always done.
        handles[nameTable[names.front()]] = handle;
    }
}

} // namespace zr
