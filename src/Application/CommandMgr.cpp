#include "Application/CommandMgr.h"

#include "Foundation/Log.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/System/Text.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace zr
{
namespace
{

constexpr const char kSemicolonMessage[] =
    "Multiple commands seperated by ;'s are not supported at this time.";

// Script lines are read into a buffer of this size; a longer line is refused whole.
constexpr std::size_t kScriptLineBuffer = 512;

bool IsSeparator(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == ';';
}

QF::LogLine ConsoleLog()
{
    return QF::LogLine(QF::kLogConsole, QF::kLogCommand);
}

void WriteText(std::ostream& out, const QF::String& s)
{
    out.write(s.CStr(), s.GetLength());
}

QF::String MakeString(const char* data, std::size_t n)
{
    QF::String s;
    s.Assign(data, static_cast<std::uint32_t>(n));
    return s;
}

// One whole line of a script into the buffer; false at the end of the file. A line that does not
// fit is read on to its end and marked too long: cut into pieces, its tail would run as a command
// of its own.
bool ReadScriptLine(plat::File& file, char (&buffer)[kScriptLineBuffer], bool& tooLong)
{
    tooLong = false;
    if (!file.ReadLine(buffer, sizeof buffer))
        return false;
    const std::size_t length = std::strlen(buffer);
    if (length + 1 < sizeof buffer || buffer[length - 1] == '\n')
        return true;
    char rest[kScriptLineBuffer];
    while (file.ReadLine(rest, sizeof rest))
    {
        // A line just as long as the buffer holds has only its line break left.
        if (!tooLong && std::strcmp(rest, "\n") == 0)
            return true;
        tooLong = true;
        const std::size_t more = std::strlen(rest);
        if (more == 0 || rest[more - 1] == '\n')
            break;
    }
    return true;
}

} // namespace

int CommandMgr::NoCaseLess::Compare(std::string_view a, std::string_view b)
{
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(plat::LowerAscii(a[i]));
        const unsigned char cb = static_cast<unsigned char>(plat::LowerAscii(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::optional<bool> CommandMgr::ReadBool(const QF::String& text)
{
    const std::string_view v(text.CStr(), text.GetLength());
    if (v == "1" || v == "true" || v == "True" || v == "TRUE")
        return true;
    if (v == "0" || v == "false" || v == "False" || v == "FALSE")
        return false;
    return std::nullopt;
}

double CommandMgr::ReadNumber(const QF::String& text)
{
    // The user's locale must not turn "0.5" into 0: parse in the C locale explicitly.
    const std::string copy(text.CStr(), text.GetLength());
    return plat::ParseDoubleC(copy.c_str());
}

CommandMgr::CommandMgr()
{
    RegisterCommand("Wait", &CommandMgr::OnWait);
    RegisterCommand("Help", &CommandMgr::OnHelp);
    RegisterCommand("Echo", &CommandMgr::OnEcho);
    RegisterCommand("Exec", &CommandMgr::OnExec);
}

CommandMgr::~CommandMgr()
{
    commands_.clear();
    pending_.clear();
}

void CommandMgr::RegisterCommand(const char* name, CommandHandler handler)
{
    if (name == nullptr || handler == nullptr)
        return;
    // emplace keeps the existing entry when an equal name is already there.
    commands_.emplace(QF::String(name), handler);
}

CommandMgr::CommandHandler CommandMgr::FindHandler(std::string_view name) const
{
    const auto it = commands_.find(name);
    return it == commands_.end() ? nullptr : it->second;
}

bool CommandMgr::QueueCommand(const QF::String& line)
{
    if (pending_.size() >= kMaxPendingLines)
    {
        QF::LogLine entry(QF::kLogConsole, QF::kLogWarning);
        entry << "The command queue is full (" << kMaxPendingLines << " lines); not queued: ";
        WriteText(entry, line);
        return false;
    }
    pending_.push_back(line);
    return true;
}

void CommandMgr::Update(float step)
{
    execRefusalLogged_ = false;
    std::size_t ran = 0;
    while (!pending_.empty())
    {
        if (waitTime_ > 0.0f)
        {
            waitTime_ -= step;
            if (waitTime_ > 0.0f)
                return;
        }
        if (ran == maxLinesPerUpdate_)
        {
            QF::LogLine(QF::kLogConsole, QF::kLogWarning)
                << "Ran " << maxLinesPerUpdate_ << " queued commands in one step; the remaining "
                << pending_.size() << " run in the next step (does a script Exec itself?)";
            return;
        }
        // Taken off the queue before it runs, so a handler that touches the queue never sees
        // the line it is running.
        QF::String line = std::move(pending_.front());
        pending_.pop_front();
        ExecuteLine(line);
        ++ran;
        if (waitTime_ > 0.0f)
            return;
    }
}

bool CommandMgr::ExecuteLine(const QF::String& line)
{
    const char* text = line.CStr();
    const std::size_t length = line.GetLength();
    if (length == 0)
        return false;

    if (std::memchr(text, ';', length) != nullptr)
        ConsoleLog() << kSemicolonMessage;

    std::size_t pos = 0;
    while (pos < length && (IsSeparator(text[pos]) || text[pos] == '\0'))
        ++pos;
    const std::size_t nameStart = pos;
    while (pos < length && !IsSeparator(text[pos]))
        ++pos;
    if (pos == nameStart)
    {
        QF::LogLine entry = ConsoleLog();
        entry << "Could not parse command \"";
        WriteText(entry, line);
        entry << "\"";
        return false;
    }
    const QF::String name = MakeString(text + nameStart, pos - nameStart);
    ++pos;

    ArgumentList args;
    while (pos < length)
    {
        while (pos < length && (IsSeparator(text[pos]) || text[pos] == '\0'))
            ++pos;
        std::size_t start = pos;
        if (pos < length && text[pos] == '"')
        {
            start = ++pos;
            while (pos < length && text[pos] != '"' && text[pos] != '\n')
                ++pos;
        }
        else
        {
            while (pos < length && !IsSeparator(text[pos]))
                ++pos;
        }
        if (pos > start)
            args.push_back(MakeString(text + start, pos - start));
        ++pos;
    }

    Dispatch(name, args);
    return true;
}

void CommandMgr::Dispatch(const QF::String& name, const ArgumentList& args)
{
    if (CommandHandler handler = FindHandler(NoCaseLess::View(name)))
    {
        handler(args);
        return;
    }
    QF::LogLine entry = ConsoleLog();
    entry << "Unknown command \"";
    WriteText(entry, name);
    entry << "\"";
}

QF::String CommandMgr::CompleteCommandName(const QF::String& typed) const
{
    if (typed.IsEmpty())
        return typed;
    const auto it = commands_.lower_bound(NoCaseLess::View(typed));
    return it == commands_.end() ? typed : it->first;
}

void CommandMgr::OnWait(const ArgumentList& args)
{
    if (args.size() != 1)
    {
        ConsoleLog() << "Proper Usage: Wait [seconds]";
        return;
    }
    CommandMgr* self = Instance();
    if (self == nullptr)
        return;
    const float seconds = static_cast<float>(ReadNumber(args.front()));
    // A negative remainder left by the countdown is replaced, not added to.
    if (self->waitTime_ >= 0.0f)
        self->waitTime_ += seconds;
    else
        self->waitTime_ = seconds;
}

void CommandMgr::OnHelp(const ArgumentList&)
{
    ConsoleLog() << "Tobrel's Most Amazing Glimra Console:";
    ConsoleLog() << "Enter commands followed by arguments separated by commas or whitespace";
    ConsoleLog() << "Multiple commands in the same line are delimited by semi-colons.";
    ConsoleLog() << "Use quotes to tokenize multiple words as one token.";
    ConsoleLog() << "To find the syntax for a command, type its name.  Help syntax:";
    ConsoleLog() << "CommandName [arg1] [arg2] (optional arg3) (optional arg4)";
}

void CommandMgr::OnEcho(const ArgumentList& args)
{
    QF::LogLine entry = ConsoleLog();
    if (!args.empty())
        WriteText(entry, args.front());
}

void CommandMgr::OnExec(const ArgumentList& args)
{
    if (args.size() != 1)
    {
        ConsoleLog() << "Exec [fileName]";
        return;
    }
    if (CommandMgr* self = Instance())
        self->ExecScript(args.front());
}

void CommandMgr::ExecScript(const QF::String& fileName)
{
    const std::string_view path(fileName.CStr(), fileName.GetLength());
    // Only regular files are scripts: a device or a pipe ("Exec /dev/zero") never ends and would
    // hang the game in this loop. Text mode: CRLF scripts read like LF scripts.
    std::unique_ptr<plat::File> file = plat::FileExists(path) ? plat::File::Open(path, "r") : nullptr;
    if (!file)
    {
        QF::LogLine entry = ConsoleLog();
        entry << "File ";
        WriteText(entry, fileName);
        entry << " could not be found.";
        return;
    }
    // A script goes in whole or not at all: half a script runs its lines out of their context.
    // Reading stops as soon as the lines no longer fit, so a huge file is never held either.
    const std::size_t room = kMaxPendingLines - std::min(pending_.size(), kMaxPendingLines);
    std::list<QF::String> lines;
    char buffer[kScriptLineBuffer];
    bool tooLong = false;
    for (std::size_t number = 1; ReadScriptLine(*file, buffer, tooLong); ++number)
    {
        if (tooLong)
        {
            QF::LogLine entry(QF::kLogConsole, QF::kLogWarning);
            entry << "Exec ";
            WriteText(entry, fileName);
            entry << ": line " << number << " is longer than " << kScriptLineBuffer - 1
                  << " characters; skipped";
            continue;
        }
        if (buffer[0] == '\0' || (buffer[0] == '\n' && buffer[1] == '\0'))
            continue;
        if (buffer[0] == '/' && buffer[1] == '/')
            continue;
        if (lines.size() == room)
        {
            // A runaway script is refused thousands of times a step: a line for each would fill
            // the disk instead of the memory, so a step says it once.
            if (!execRefusalLogged_)
            {
                QF::LogLine entry(QF::kLogConsole, QF::kLogWarning);
                entry << "Exec ";
                WriteText(entry, fileName);
                entry << ": the command queue would pass " << kMaxPendingLines << " lines; nothing queued";
                execRefusalLogged_ = true;
            }
            return;
        }
        lines.emplace_back(buffer);
    }
    pending_.splice(pending_.end(), lines);
}

} // namespace zr
