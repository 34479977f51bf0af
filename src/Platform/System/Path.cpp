/*
 * Maps game paths, which may use backslashes and any letter case, onto the real names on disk, and
 * offers the file and folder operations built on that mapping. Most functions pass their argument
 * through ResolvePath, which walks it component by component and asks FindNoCase when the exact
 * spelling is missing. ResolvePictureWritePath does its own stricter walk, since it must refuse
 * links and paths that leave the working directory. Relative paths depend on the process's working
 * directory, so SetWorkingDirectory changes what they all mean.
 */
#include "Platform/System/Path.h"

#include "Platform/System/Text.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>

namespace plat
{
namespace
{

bool Exists(const std::string& path)
{
    struct stat st;
    // stat follows links, so a link whose target is gone counts as missing here.
    return ::stat(path.c_str(), &st) == 0;
}

// The directory entry whose name matches `name` without regard to case; the smallest name
// wins when several do, so the choice never depends on the order readdir happens to give.
bool FindNoCase(const std::string& dir, std::string_view name, std::string& found)
{
    // An empty dir stands for the working directory, as it does at the start of ResolvePath's walk
    // over a relative path.
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return false;
    bool any = false;
    while (dirent* e = ::readdir(d))
    {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        // Comparison is by byte value, so "Data" wins over "data".
        if (EqualNoCase(entry, name) && (!any || entry < found))
        {
            found.assign(entry);
            any = true;
        }
    }
    ::closedir(d);
    return any;
}

// '*' matches any run of characters, '?' exactly one; letters compare without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    // Only the latest '*' is remembered. On a mismatch it takes one more character and matching
    // restarts just after it. For "*ab" against "aab", the star first takes nothing, 'b' fails
    // against the second 'a', the star then takes one 'a' and "ab" matches the rest.
    std::size_t p = 0, n = 0;
    std::size_t starP = std::string_view::npos, starN = 0;
    while (n < name.size())
    {
        // Tested before the literal comparison, so a '*' in the name itself cannot use up the
        // pattern's star.
        if (p < pattern.size() && pattern[p] == '*')
        {
            starP = p++;
            starN = n;
        }
        else if (p < pattern.size() && (pattern[p] == '?' || LowerAscii(pattern[p]) == LowerAscii(name[n])))
        {
            ++p;
            ++n;
        }
        else if (starP != std::string_view::npos)
        {
            p = starP + 1;
            n = ++starN;
        }
        else
        {
            return false;
        }
    }
    // Stars left at the end may match nothing, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace

std::string NormalizeSlashes(std::string_view path)
{
    std::string out(path);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

// With "data/Maps" on disk, "DATA\maps\New.txt" becomes "data/Maps/New.txt": the folders take
// their real spelling, and a last name that matches nothing keeps the one given, so the result
// also serves to create a file.
std::string ResolvePath(std::string_view gamePath)
{
    const std::string path = NormalizeSlashes(gamePath);
    std::string out;
    std::size_t pos = 0;
    if (!path.empty() && path[0] == '/')
    {
        out.push_back('/');
        pos = 1;
    }
    bool resolving = true;
    while (pos < path.size())
    {
        std::size_t end = path.find('/', pos);
        if (end == std::string::npos)
            end = path.size();
        std::string_view component(path.data() + pos, end - pos);
        const bool hasSlash = end < path.size();
        pos = end + 1;
        if (component.empty())
            continue; // "a//b" is "a/b"

        std::string candidate = out + std::string(component);
        if (resolving && !Exists(candidate))
        {
            std::string found;
            if (FindNoCase(out, component, found))
                candidate = out + found;
            else
                resolving = false; // nothing below a missing folder can exist either
        }
        // A trailing slash in the input survives, which ListFiles relies on and CreateDirectory
        // has to strip.
        out = std::move(candidate);
        if (hasSlash)
            out += '/';
    }
    return out;
}

// An empty path yields the working directory with a trailing slash.
std::string AbsolutePath(std::string_view path)
{
    std::filesystem::path real(ResolvePath(path));
    // The working directory comes from getcwd, free of links, so folding ".." by name is exact.
    if (real.is_relative())
        real = std::filesystem::path(GetWorkingDirectory()) / real;
    return real.lexically_normal().string();
}

// Checks the path as text first, then walks the disk from the working directory. Returns the
// absolute path to write, or an empty string with the reason in why.
std::string ResolvePictureWritePath(std::string_view path, std::string* why)
{
    auto refuse = [why](const char* reason)
    {
        if (why != nullptr)
            *why = reason;
        return std::string();
    };
    const std::string normal = NormalizeSlashes(path);
    // The colon test also stops drive paths such as "C:/a.png", which do not begin with a slash.
    if (normal.empty() || normal.front() == '/' || normal.find(':') != std::string::npos)
        return refuse("not a path inside the game folder");
    std::vector<std::string> parts;
    // "." and empty parts are dropped, so "./a//b.png" gives "a" and "b.png"; ".." is refused
    // outright rather than folded.
    for (std::size_t pos = 0; pos <= normal.size();)
    {
        std::size_t end = normal.find('/', pos);
        if (end == std::string::npos)
            end = normal.size();
        const std::string part = normal.substr(pos, end - pos);
        if (part == "..")
            return refuse("not a path inside the game folder");
        if (!part.empty() && part != ".")
            parts.push_back(part);
        pos = end + 1;
    }
    if (parts.empty() || normal.back() == '/')
        return refuse("no file name");
    const std::string& name = parts.back();
    static constexpr std::string_view kEndings[] = {".bmp", ".dds", ".jpg", ".png", ".tga"};
    const bool picture = std::any_of(
        std::begin(kEndings), std::end(kEndings),
        [&](std::string_view ending)
        {
            // The strict comparison demands something before the ending: ".png" alone is refused.
            return name.size() > ending.size() &&
                   EqualNoCase(std::string_view(name).substr(name.size() - ending.size()), ending);
        });
    if (!picture)
        return refuse("not a picture's name");
    // The comparison ignores case because the walk below does too: "saves/a.png" could otherwise
    // reach "Saves".
    if (parts.size() > 1 && (EqualNoCase(parts.front(), "Saves") || EqualNoCase(parts.front(), "Config")))
        return refuse("the player's saves and settings are not pictures");

    // Each component as it is on disk; none may be a link, so the real folder is the one named.
    char* base = ::realpath(".", nullptr);
    if (base == nullptr)
        return refuse("the game folder cannot be found");
    std::string folder(base);
    std::free(base);
    for (std::size_t i = 0; i < parts.size(); ++i)
    {
        std::string found;
        const std::string exact = folder + "/" + parts[i];
        struct stat st;
        std::string entry;
        // lstat sees the link itself, so even a dangling link counts as an existing entry and is
        // refused below.
        if (::lstat(exact.c_str(), &st) == 0)
            entry = exact;
        else if (FindNoCase(folder, parts[i], found))
            entry = folder + "/" + found;
        const bool last = i + 1 == parts.size();
        if (entry.empty())
        {
            // Only the last component may be missing: that is a new picture, returned in the
            // spelling given. Folders are not created here.
            if (!last)
                return refuse("no such folder");
            folder = exact;
            break;
        }
        if (::lstat(entry.c_str(), &st) != 0)
            return refuse("the file cannot be examined");
        if (S_ISLNK(st.st_mode))
            return refuse("a link");
        if (!last && !S_ISDIR(st.st_mode))
            return refuse("no such folder");
        if (last && !S_ISREG(st.st_mode))
            return refuse("not a file");
        // Reached only for an entry that exists, so this refuses replacing a file under Resources;
        // a new name there has already left the loop.
        if (last && EqualNoCase(parts.front(), "Resources"))
            return refuse("the game's own file");
        folder = entry;
    }
    return folder;
}

bool FileExists(std::string_view path)
{
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(std::string_view path)
{
    struct stat st;
    return ::stat(ResolvePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CanWriteDirectory(std::string_view path)
{
    // The effective ids decide, as they do when the file is made; nothing is created to find out.
    const std::string real = ResolvePath(path);
    // Making an entry in a folder takes both write and search permission on it.
    return DirectoryExists(path) && ::faccessat(AT_FDCWD, real.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool CreateDirectory(std::string_view path)
{
    std::string real = ResolvePath(path);
    while (real.size() > 1 && real.back() == '/')
        real.pop_back();
    return !real.empty() && ::mkdir(real.c_str(), 0777) == 0;
}

bool DeleteFile(std::string_view path)
{
    const std::string real = ResolvePath(path);
    struct stat st;
    // lstat rather than stat, so a link to a folder is removed as a link and its target stays.
    if (::lstat(real.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(real.c_str()) == 0;
}

bool RemoveDirectory(std::string_view path)
{
    const std::string real = ResolvePath(path);
    return !real.empty() && ::rmdir(real.c_str()) == 0;
}

std::vector<std::string> ListFiles(std::string_view pattern)
{
    // Only the part after the last slash is a pattern; the folder before it is resolved literally.
    // "maps\*.txt" lists the names in "maps" that end in ".txt", without the folder in front.
    const std::string normal = NormalizeSlashes(pattern);
    const std::size_t slash = normal.rfind('/');
    std::string dir;
    std::string_view wildcard(normal);
    if (slash != std::string::npos)
    {
        dir = ResolvePath(std::string_view(normal).substr(0, slash + 1));
        wildcard = std::string_view(normal).substr(slash + 1);
    }

    std::vector<std::string> names;
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (d == nullptr)
        return names;
    while (dirent* e = ::readdir(d))
    {
        std::string_view entry(e->d_name);
        if (entry == "." || entry == "..")
            continue;
        if (WildcardMatch(wildcard, entry))
            names.emplace_back(entry);
    }
    ::closedir(d);
    // readdir promises no order, so sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

bool SetWorkingDirectory(std::string_view path)
{
    const std::string real = ResolvePath(path);
    return !real.empty() && ::chdir(real.c_str()) == 0;
}

std::string GetWorkingDirectory()
{
    std::string buffer(256, '\0');
    for (;;)
    {
        if (::getcwd(buffer.data(), buffer.size()) != nullptr)
        {
            buffer.resize(std::char_traits<char>::length(buffer.c_str()));
            return buffer;
        }
        // ERANGE means only that the buffer was too small, so it doubles from 256 and tries again;
        // other errors give an empty string.
        if (errno != ERANGE)
            return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

std::string ExecutableDirectory()
{
    std::string buffer(PATH_MAX, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long target short without an error and adds no terminating zero, so a
    // completely filled buffer is treated as truncated.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return GetWorkingDirectory();
    buffer.resize(static_cast<std::size_t>(n));
    const std::size_t slash = buffer.rfind('/');
    if (slash == std::string::npos)
        return GetWorkingDirectory();
    // For a program directly in the root, cutting at the slash would leave an empty string.
    if (slash == 0)
        return "/";
    buffer.resize(slash);
    return buffer;
}

} // namespace plat
