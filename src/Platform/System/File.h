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
    // A nameless binary file open for reading and writing, gone when it is closed: a record can
    // be put together in full before it replaces anything on disk. Null when none can be made.
    static std::unique_ptr<File> OpenScratch();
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
    // On failure `why`, when given, says why.
    bool Flush(std::string* why = nullptr);
    bool HasError();

    // The whole file at once (text mode drops '\r' before '\n'); false when it cannot be read.
    static bool ReadAll(std::string_view path, std::string& out, bool text);
    // Writes to a temporary file beside the target, then renames it over the target, so a reader
    // sees the old file or the new one, never a part. A symbolic link is written through: its
    // target is replaced and the link stays. A file the user may not write, or that nobody may
    // write (read-only, even for root), is refused and stays as it is. On failure `why`, when
    // given, says why.
    static bool WriteAllAtomic(std::string_view path, std::string_view data, std::string* why = nullptr);
    // Removes the temporary files an interrupted WriteAllAtomic of this path left beside it (only
    // names of that one pattern); one a live writer is still filling is kept. Returns how many.
    static std::size_t RemoveStaleTemporaries(std::string_view path);
    // Runs inside WriteAllAtomic with the finished temporary file, just before it replaces the
    // target: tests stop the process there to see what a kill leaves. nullptr for none.
    using BeforeReplaceHook = void (*)(const std::string& temporary);
    static void SetBeforeReplaceHook(BeforeReplaceHook hook);

private:
    explicit File(void* handle, bool text);
    void* handle_;
    bool text_;
};

} // namespace plat
