#pragma once
// Game paths are written the Windows way ("Resources\\Models\\x.x", "Config\\Default.ini").
// The resolver turns them into real paths: '\\' becomes '/', and each component is matched
// against what exists on disk without regard to case (an exact match wins).
#include <string>
#include <string_view>
#include <vector>

namespace plat
{

// '\\' -> '/' only; no disk access.
std::string NormalizeSlashes(std::string_view path);

// The real path for a game path. Components that exist in another case are replaced by their
// spelling on disk; the first component that does not exist, and all after it, are kept as given
// (so creating "config\\Default.ini" next to an existing "Config" folder lands inside "Config").
std::string ResolvePath(std::string_view path);
// The resolved path from the root, ".." and "." folded away: for telling a person where to look.
std::string AbsolutePath(std::string_view path);

// Where a picture the player asks for (a screenshot, a texture dump) may be written: the real,
// absolute path for the game path, or "" with the reason in `why`. The game folder is the working
// directory. Refused: a path that leaves it or names no folder inside it, any link on the way or
// at the end, a name without a picture ending (.bmp .dds .jpg .png .tga), anything in Saves or
// Config, and an existing file that is not an earlier picture (in Resources, or not a file).
std::string ResolvePictureWritePath(std::string_view path, std::string* why = nullptr);

bool FileExists(std::string_view path);        // a regular file
bool DirectoryExists(std::string_view path);   // a folder
bool CanWriteDirectory(std::string_view path); // a folder this process may create files in
bool CreateDirectory(std::string_view path);   // one level, like CreateDirectoryA; false when it exists
bool DeleteFile(std::string_view path);
bool RemoveDirectory(std::string_view path); // an empty folder

// Names (not paths) of the entries of a folder that match the pattern's last component, a '*'/'?'
// wildcard compared without regard to case: ListFiles("Saves\\VQSave*.sav") -> {"VQSave01.sav"}.
// Sorted by name; "." and ".." never appear.
std::vector<std::string> ListFiles(std::string_view pattern);

bool SetWorkingDirectory(std::string_view path);
std::string GetWorkingDirectory();
std::string ExecutableDirectory(); // the folder of the running executable, no trailing '/'

} // namespace plat
