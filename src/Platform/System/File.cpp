#include "Platform/System/File.h"

#include "Platform/System/Path.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plat
{
namespace
{

std::FILE* Handle(void* h)
{
    return static_cast<std::FILE*>(h);
}

void DropCarriageReturns(std::string& s)
{
    std::size_t w = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
            continue;
        s[w++] = s[i];
    }
    s.resize(w);
}

} // namespace

File::File(void* handle, bool text) : handle_(handle), text_(text) {}

File::~File()
{
    std::fclose(Handle(handle_));
}

std::unique_ptr<File> File::Open(std::string_view path, std::string_view mode)
{
    if (mode.empty() || (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a'))
        return nullptr;
    bool plus = false;
    bool binary = false;
    for (char c : mode.substr(1))
    {
        if (c == '+')
            plus = true;
        else if (c == 'b')
            binary = true;
        else if (c != 't')
            return nullptr;
    }

    const std::string real = ResolvePath(path);
    struct stat st;
    if (::stat(real.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return nullptr; // fopen would "open" a folder for reading and fail on every read

    // The stream is always binary underneath; text mode is our own translation on reads.
    char fmode[4] = {mode[0], 0, 0, 0};
    std::size_t n = 1;
    if (plus)
        fmode[n++] = '+';
    fmode[n] = 'b';
    std::FILE* f = std::fopen(real.c_str(), fmode);
    if (f == nullptr)
        return nullptr;
    return std::unique_ptr<File>(new File(f, !binary));
}

std::unique_ptr<File> File::OpenScratch()
{
    std::FILE* f = std::tmpfile();
    if (f == nullptr)
        return nullptr;
    return std::unique_ptr<File>(new File(f, false));
}

std::size_t File::Read(void* data, std::size_t size)
{
    std::FILE* f = Handle(handle_);
    if (!text_)
        return std::fread(data, 1, size, f);

    char* out = static_cast<char*>(data);
    std::size_t filled = 0;
    while (filled < size)
    {
        const std::size_t got = std::fread(out + filled, 1, size - filled, f);
        if (got == 0)
            break;
        const std::size_t end = filled + got;
        std::size_t w = filled;
        for (std::size_t i = filled; i < end; ++i)
        {
            const char c = out[i];
            if (c == '\r')
            {
                int next;
                if (i + 1 < end)
                {
                    next = static_cast<unsigned char>(out[i + 1]);
                }
                else
                {
                    // The pair may straddle two reads: look one byte ahead.
                    next = std::getc(f);
                    if (next != EOF)
                        std::ungetc(next, f);
                }
                if (next == '\n')
                    continue;
            }
            out[w++] = c;
        }
        filled = w;
    }
    return filled;
}

std::size_t File::Write(const void* data, std::size_t size)
{
    return std::fwrite(data, 1, size, Handle(handle_));
}

bool File::WriteText(std::string_view text)
{
    return Write(text.data(), text.size()) == text.size();
}

bool File::Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(Handle(handle_), format, args);
    va_end(args);
    return n >= 0;
}

int File::GetChar()
{
    std::FILE* f = Handle(handle_);
    const int c = std::getc(f);
    if (text_ && c == '\r')
    {
        const int next = std::getc(f);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, f);
    }
    return c == EOF ? -1 : c;
}

bool File::ReadLine(char* buffer, std::size_t size)
{
    if (buffer == nullptr || size == 0)
        return false;
    std::size_t n = 0;
    while (n + 1 < size)
    {
        const int c = GetChar();
        if (c < 0)
            break;
        buffer[n++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    buffer[n] = '\0';
    return n > 0;
}

bool File::Seek(std::int64_t offset, int whence)
{
    return ::fseeko(Handle(handle_), static_cast<off_t>(offset), whence) == 0;
}

std::int64_t File::Tell()
{
    return static_cast<std::int64_t>(::ftello(Handle(handle_)));
}

bool File::AtEnd()
{
    return std::feof(Handle(handle_)) != 0;
}

bool File::Flush(std::string* why)
{
    if (std::fflush(Handle(handle_)) == 0)
        return true;
    if (why != nullptr)
        *why = std::strerror(errno);
    return false;
}

bool File::HasError()
{
    return std::ferror(Handle(handle_)) != 0;
}

bool File::ReadAll(std::string_view path, std::string& out, bool text)
{
    std::unique_ptr<File> file = Open(path, "rb");
    if (!file)
        return false;
    // Read straight into storage of the file's size: growing the string chunk by chunk copied
    // every big model and picture over and over. The size is only a hint (a file may grow while
    // it is read, or tell none), so reading goes on until the end.
    out.clear();
    std::size_t told = 0;
    struct stat st;
    if (::fstat(::fileno(Handle(file->handle_)), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
        told = static_cast<std::size_t>(st.st_size);
    if (told > 0)
    {
        out.resize(told);
        out.resize(file->Read(out.data(), told));
    }
    // Whatever lies past the size told, or all of a file that tells none.
    char chunk[16384];
    for (bool more = out.size() == told; more;)
    {
        const std::size_t got = file->Read(chunk, sizeof(chunk));
        out.append(chunk, got);
        more = got == sizeof(chunk);
    }
    if (file->HasError())
        return false;
    if (text)
        DropCarriageReturns(out);
    return true;
}

namespace
{

File::BeforeReplaceHook g_beforeReplace = nullptr;

// mkstemp's six letters and digits after the target's name.
constexpr std::size_t kTemporarySuffix = 6;
constexpr int kMaxLinkHops = 40;

struct WriteTarget
{
    std::string path;   // the file a write replaces, links followed
    std::string folder; // its folder with the trailing '/', empty for the working directory
    std::string name;
};

// Where a write of `path` lands: links are followed to the file they name, relative link targets
// from the link's own folder, so the temporary file is made beside the file it replaces (a rename
// never crosses file systems) and the link itself stays.
bool FindWriteTarget(std::string_view path, WriteTarget& target, std::string* why)
{
    std::string real = ResolvePath(path);
    for (int hops = 0;; ++hops)
    {
        if (real.empty() || real.back() == '/')
        {
            if (why != nullptr)
                *why = "the path names no file";
            return false;
        }
        const std::size_t slash = real.rfind('/');
        target.folder = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
        target.name = slash == std::string::npos ? real : real.substr(slash + 1);
        struct stat st;
        if (::lstat(real.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        if (hops == kMaxLinkHops)
        {
            if (why != nullptr)
                *why = std::strerror(ELOOP);
            return false;
        }
        char link[PATH_MAX];
        const ssize_t n = ::readlink(real.c_str(), link, sizeof link);
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof link)
        {
            if (why != nullptr)
                *why = n < 0 ? std::strerror(errno) : "the symbolic link is unreadable";
            return false;
        }
        const std::string_view next(link, static_cast<std::size_t>(n));
        real = next.front() == '/' ? std::string(next) : target.folder + std::string(next);
    }
    target.path = std::move(real);
    return true;
}

bool IsTemporaryName(std::string_view entry, std::string_view name)
{
    if (entry.size() != name.size() + 2 + kTemporarySuffix || entry.front() != '.' ||
        entry.substr(1, name.size()) != name || entry[name.size() + 1] != '.')
        return false;
    const std::string_view suffix = entry.substr(entry.size() - kTemporarySuffix);
    return std::all_of(
        suffix.begin(), suffix.end(),
        [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// A temporary of our own, locked for the whole write: the stale-file sweep of another process
// skips a file it cannot lock. Made anew when a sweep removed it before the lock was taken.
int CreateLockedTemporary(const WriteTarget& target, std::string& temp)
{
    for (int attempt = 0; attempt < 8; ++attempt)
    {
        temp = target.folder + "." + target.name + "." + std::string(kTemporarySuffix, 'X');
        const int fd = ::mkstemp(temp.data());
        if (fd < 0)
            return -1;
        struct stat st;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0)
            return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

} // namespace

bool File::WriteAllAtomic(std::string_view path, std::string_view data, std::string* why)
{
    auto fail = [why](const char* reason)
    {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    WriteTarget target;
    if (!FindWriteTarget(path, target, why))
        return false;
    struct stat st;
    mode_t mode = 0644;
    if (::stat(target.path.c_str(), &st) == 0)
    {
        if (!S_ISREG(st.st_mode))
            return fail("it is not a file");
        // The rename needs only the folder's permission; the file's own says whether it may change.
        if ((st.st_mode & 0222) == 0 || ::access(target.path.c_str(), W_OK) != 0)
            return fail("the file is read-only");
        mode = st.st_mode & 07777;
    }

    std::string temp;
    const int fd = CreateLockedTemporary(target, temp);
    if (fd < 0)
        return fail(std::strerror(errno));

    bool ok = true;
    const char* p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0)
    {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = false;
        else
        {
            p += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    ok = ok && ::fchmod(fd, mode) == 0;
    ok = ok && ::fsync(fd) == 0;
    if (ok && g_beforeReplace != nullptr)
        g_beforeReplace(temp);
    // Renamed while still locked, so no sweep takes the name from under us.
    ok = ok && ::rename(temp.c_str(), target.path.c_str()) == 0;
    const int error = errno;
    if (!ok)
        ::unlink(temp.c_str());
    ::close(fd);
    return ok || fail(std::strerror(error));
}

std::size_t File::RemoveStaleTemporaries(std::string_view path)
{
    WriteTarget target;
    if (!FindWriteTarget(path, target, nullptr))
        return 0;
    std::vector<std::string> found;
    if (DIR* d = ::opendir(target.folder.empty() ? "." : target.folder.c_str()))
    {
        while (const dirent* e = ::readdir(d))
            if (IsTemporaryName(e->d_name, target.name))
                found.emplace_back(target.folder + e->d_name);
        ::closedir(d);
    }
    std::size_t removed = 0;
    for (const std::string& temp : found)
    {
        const int fd = ::open(temp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held;
        struct stat named;
        // Unlocked means its writer is gone; the name must still be the file we hold.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(temp.c_str(), &named) == 0 && named.st_ino == held.st_ino &&
            named.st_dev == held.st_dev && ::unlink(temp.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void File::SetBeforeReplaceHook(BeforeReplaceHook hook)
{
    g_beforeReplace = hook;
}

} // namespace plat
