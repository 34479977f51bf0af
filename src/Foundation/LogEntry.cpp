#include "Foundation/LogEntry.h"

namespace QF
{

template <typename C, int N>
typename BasicStringStreamBuf<C, N>::int_type BasicStringStreamBuf<C, N>::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::eof();
    const C ch = traits_type::to_char_type(c);
    string_.Append(&ch, 1);
    return c;
}

template <typename C, int N>
std::streamsize BasicStringStreamBuf<C, N>::xsputn(const C* text, std::streamsize n)
{
    if (n <= 0)
        return 0;
    // Longer writes than a string can hold are cut (a log line of 4 GB is no log line).
    const std::streamsize kept = n < std::streamsize(UINT32_MAX - 1) ? n : std::streamsize(UINT32_MAX - 1);
    string_.Append(text, std::uint32_t(kept));
    return n;
}

template class BasicStringStreamBuf<char, 0>;

namespace
{

// Channels past the last one would index past the per-channel tables: they become the console
// channel, which every consumer knows.
int ClampChannel(int channel)
{
    return channel >= 0 && channel < kLogChannelCount ? channel : kLogConsole;
}

} // namespace

LogEntry::LogEntry(int channel, int level)
    : std::ostream(nullptr), channel_(ClampChannel(channel)), level_(level)
{
    rdbuf(&buffer_);
}

LogEntry::LogEntry(const LogEntry& other)
    : std::basic_ios<char>(), std::ostream(nullptr), channel_(other.channel_), level_(other.level_)
{
    rdbuf(&buffer_);
    buffer_.GetString().Assign(other.buffer_.GetString());
}

LogEntry& LogEntry::operator=(const LogEntry& other)
{
    if (this != &other)
    {
        channel_ = other.channel_;
        level_ = other.level_;
        buffer_.GetString().Assign(other.buffer_.GetString());
    }
    return *this;
}

LogEntry::~LogEntry() = default;

} // namespace QF
