#include "Platform/System/File.h"

#include "Platform/System/Path.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool File::Flush()
{
    return std::fflush(Handle(handle_)) == 0;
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
    out.clear();
    char chunk[16384];
    for (;;)
    {
        const std::size_t got = file->Read(chunk, sizeof(chunk));
        out.append(chunk, got);
        if (got < sizeof(chunk))
            break;
    }
    if (file->HasError())
        return false;
    if (text)
        DropCarriageReturns(out);
    return true;
}

bool File::WriteAllAtomic(std::string_view path, std::string_view data)
{
    const std::string real = ResolvePath(path);
    if (real.empty() || real.back() == '/')
        return false;
    struct stat st;
    mode_t mode = 0644;
    if (::stat(real.c_str(), &st) == 0)
    {
        if (!S_ISREG(st.st_mode))
            return false;
        mode = st.st_mode & 07777;
    }

    const std::size_t slash = real.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : real.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? real : real.substr(slash + 1);
    std::string temp = dir + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;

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
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), real.c_str()) == 0;
    if (!ok)
        ::unlink(temp.c_str());
    return ok;
}

} // namespace plat
