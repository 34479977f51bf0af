#pragma once
// Files for the game's code. Opened by game path (see Path.h) with an fopen-style mode:
// "r", "w", "a", optionally "+", and "b" (binary) or "t"/nothing (text). Reading in text mode
// drops the '\r' of every "\r\n", so CRLF files read like LF files; writing in text mode writes
// '\n' as it is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat
{

class File
{
public:
    // Null when the file cannot be opened. Writing modes create the file, not its folder.
    static std::unique_ptr<File> Open(std::string_view path, std::string_view mode);
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    std::size_t Read(void* data, std::size_t size);        // bytes read
    std::size_t Write(const void* data, std::size_t size); // bytes written
    bool WriteText(std::string_view text);                 // all or false
    bool Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Like fgets: at most size - 1 characters up to and including '\n', terminated.
    // Returns false at the end of the file with nothing read.
    bool ReadLine(char* buffer, std::size_t size);
    int GetChar(); // -1 at the end

    bool Seek(std::int64_t offset, int whence); // whence: SEEK_SET, SEEK_CUR, SEEK_END
    std::int64_t Tell();
    bool AtEnd();
    bool Flush();
    bool HasError();

    // The whole file at once (text mode drops '\r' before '\n'); false when it cannot be read.
    static bool ReadAll(std::string_view path, std::string& out, bool text);
    // Writes to a temporary file beside the target, then renames it over the target.
    static bool WriteAllAtomic(std::string_view path, std::string_view data);

private:
    explicit File(void* handle, bool text);
    void* handle_;
    bool text_;
};

} // namespace plat
