#pragma once
// The INI profile calls the game makes (as GetPrivateProfileInt/String and
// WritePrivateProfileString behave). Section and key names compare without regard to case;
// files are game paths; CRLF files read like LF files.
//
// A Profile holds one file for a whole load or save: it reads the file once, answers and takes
// changes in memory, and Flush writes the file back once, atomically, byte for byte as the same
// changes made one WriteProfileString at a time would leave it.
//
//     plat::Profile profile("config\\Default.ini");
//     int width = profile.GetInt("Display", "Screen Width", 640);
//     profile.WriteString("Display", "Screen Width", "800");
//     if (!profile.Flush())
//         report(profile.GetError());
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat
{

class Profile
{
public:
    // Reads the file; a missing file is an empty profile.
    explicit Profile(std::string_view file);
    ~Profile(); // changes not flushed are dropped
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    const std::string& GetFile() const { return file_; }

    // Leading blanks skipped, an optional sign and "0x" prefix, digits wrap modulo 2^32
    // ("4294967288" reads as -8); text with no digits gives 0; a missing or empty value gives def.
    int GetInt(std::string_view section, std::string_view key, int def) const;

    // Trims blanks, strips one pair of matching quotes, copies at most size - 1 characters and
    // terminates; returns the number of characters copied. A missing key gives def.
    std::size_t GetString(std::string_view section, std::string_view key, std::string_view def, char* out,
                          std::size_t size) const;

    // Replaces the value in place as "key=value", appends a missing key at the end of its section
    // and a missing section at the end of the file, keeps every other line byte for byte. False,
    // changing nothing, for names or values that would read back as other lines, and for a file
    // that is there but could not be read (it is never replaced by a stub).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value);

    bool HasChanges() const;

    // Writes the changes: the whole file once, through a temporary file beside it (see
    // File::WriteAllAtomic: symbolic links are written through, read-only files refused). True
    // when it was written or nothing had changed; on failure the changes stay for another try.
    bool Flush();

    // Why the last refused WriteString or failed Flush failed, for the caller's log line.
    const std::string& GetError() const { return error_; }

private:
    struct Index;

    std::string file_;
    std::string error_;
    std::unique_ptr<Index> index_;
};

// One-shot calls over a Profile of their own: each reads the file, and each write replaces it.
int GetProfileInt(std::string_view section, std::string_view key, int def, std::string_view file);
std::size_t GetProfileString(std::string_view section, std::string_view key, std::string_view def, char* out,
                             std::size_t size, std::string_view file);
bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        std::string_view file);

} // namespace plat
