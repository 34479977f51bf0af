#pragma once
// A log message: built on the stack with its channel and level, text streamed in, then handed
// to LogMgr::Write or LogWindow::Log.
#include "Foundation/String.h"

#include <ostream>
#include <streambuf>

namespace QF
{

enum LogChannel
{
    kLogApplication = 0,
    kLogAI = 1,
    kLogGraphics = 2,
    kLogInput = 3,
    kLogChannel4 = 4,
    kLogMemory = 5,
    kLogChannel6 = 6,
    kLogObject = 7,
    kLogPhysics = 8,
    kLogSound = 9,
    kLogConsole = 10,
};
constexpr int kLogChannelCount = 11;

enum LogLevel
{
    kLogSevere = 0,
    kLogError = 1,
    kLogWarning = 2,
    kLogInfo = 3,
    kLogCommand = 4,
    kLogDetail = 5,
};
constexpr int kLogLevelCount = 6;

// Appends everything written to it to a String; it has no put area, so every write reaches
// overflow or xsputn.
template <typename C = char, int N = 0> class BasicStringStreamBuf : public std::basic_streambuf<C>
{
public:
    using int_type = typename std::basic_streambuf<C>::int_type;
    using traits_type = typename std::basic_streambuf<C>::traits_type;

    const BasicString<C, N>& GetString() const { return string_; }
    BasicString<C, N>& GetString() { return string_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const C* text, std::streamsize n) override;

private:
    BasicString<C, N> string_;
};

using StringStreamBuf = BasicStringStreamBuf<char, 0>;
extern template class BasicStringStreamBuf<char, 0>;

class LogEntry : public std::ostream
{
public:
    LogEntry(int channel, int level);
    LogEntry(const LogEntry& other); // the log core's ring keeps copies
    LogEntry& operator=(const LogEntry& other);
    ~LogEntry() override;

    int GetChannel() const { return channel_; }
    int GetLevel() const { return level_; }
    const String& GetText() const { return buffer_.GetString(); }
    const char* GetCStr() const { return buffer_.GetString().CStr(); }

private:
    int channel_;
    int level_;
    StringStreamBuf buffer_;
};

} // namespace QF
