/*
 * Stages a private copy of the game folder, forks and execs the program from it, and reads the
 * outcome back from two files, the log in the copy and the standard error beside it. Start builds
 * the child's environment and arguments and records the pid; Wait and WaitForLogText then poll
 * Reap, which collects the child's end without blocking and turns it into the exit code and the
 * wording LastSeen prints. A positive pid_ stands for a child not yet collected, and signals and
 * waits are guarded by it. The folder outlives a single run, so a second Start on the same object
 * meets the files the first one left.
 */
#include "GameRun.h"

#include <algorithm>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace e2e
{
namespace fs = std::filesystem;

namespace
{

// The ids of "nobody" and "nogroup".
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

// Works in one pass from left to right, so text it has produced is not looked at again: "&amp;lt;"
// gives "&" for its first five characters, then copies "lt;" and ends as "&lt;", not "<".
std::string Unescape(const std::string& text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();)
    {
        bool replaced = false;
        for (const auto& [entity, c] :
             {std::pair<const char*, char>{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}})
            if (text.compare(at, std::strlen(entity), entity) == 0)
            {
                out += c;
                at += std::strlen(entity);
                replaced = true;
                break;
            }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

std::string Seconds(std::chrono::milliseconds timeout)
{
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(timeout).count()) + " s";
}

} // namespace

GameRun::GameRun(const std::string& autoRunScript)
{
    fs::copy(GLIMRA_GAME_DIR, folder_, fs::copy_options::recursive);
    // Leftovers of a run in the staged folder itself must not leak into this one.
    for (const char* stale : {"VQ.html", "Final_Mem_Dump.txt", "Config", "Saves"})
        fs::remove_all(folder_ / stale);
    if (!autoRunScript.empty())
        WriteFile("AutoRunScript.txt", autoRunScript);
    // The weather follows the village's date, which is today's: without a fixed day the pictures
    // and the snowfall a run meets would change at midnight. A test may set another.
    SetEnv("GLIMRA_DATE", "2026-12-19");
}

GameRun::~GameRun()
{
    // The guard matters: kill with pid -1 would signal every process the caller may signal.
    // Waiting after the kill leaves no zombie, and no child still writing while the folder is
    // removed.
    if (pid_ > 0)
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // The temporary folder can only be removed once the run's own folder is writable again.
    if (!folder_.empty())
    {
        // The error_code overload keeps a failure from throwing out of a destructor. root_ is
        // destroyed after this body, so the permission is back by then.
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

void GameRun::MakeFolderReadOnly()
{
    fs::permissions(folder_, fs::perms(0555));
    if (::geteuid() == 0)
    {
        // "nobody" must reach the folder: mkdtemp made its parent for the owner alone.
        fs::permissions(folder_.parent_path(), fs::perms(0755));
        // Only noted here; the child drops its rights in Start, between fork and exec.
        unprivileged_ = true;
    }
}

void GameRun::WriteFile(const std::string& relativePath, const std::string& text)
{
    const fs::path path = folder_ / relativePath;
    // Needed for paths such as "Config/Default.ini", whose folder the constructor has removed.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

void GameRun::RemoveFile(const std::string& relativePath)
{
    fs::remove_all(folder_ / relativePath);
}

bool GameRun::Start()
{
    // Inherited variables that env_ also sets are left out, so the child gets a single value for
    // each name set here.
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e)
    {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (env_.count(name) == 0)
            envText.push_back(entry);
    }
    for (const auto& [name, value] : env_)
        envText.push_back(name + "=" + value);
    // The pointers lead into envText's strings, so they are taken only once it is complete: a
    // later push_back could move the strings and leave the pointers dangling.
    std::vector<char*> envp;
    for (std::string& entry : envText)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // The program writes its log anew, but not at once: a player reading it before then would
    // take the last run's answers for this one's.
    fs::remove(folder_ / "VQ.html");
    // These strings and flags are made ready before the fork, so that the child needs no
    // allocation.
    const std::string program = (folder_ / "glimra").string();
    std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
    // The program must find its folder by itself, so it starts from the temporary root.
    const std::string root = folder_.parent_path().string();
    const std::string errors = (folder_.parent_path() / "stderr.txt").string();
    const bool unprivileged = unprivileged_;
    const bool limitSize = fileSizeLimit_.has_value();
    rlimit fileSize{};
    fileSize.rlim_cur = fileSize.rlim_max = limitSize ? rlim_t(*fileSizeLimit_) : RLIM_INFINITY;
    pid_ = fork();
    if (pid_ == 0)
    {
        // Only async-signal-safe calls between fork and exec.
        const int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0 || ::dup2(err, STDERR_FILENO) < 0 || ::chdir(root.c_str()) != 0)
            _exit(127);
        // The order is fixed: groups first and the user last, because after setuid the process may
        // no longer change its groups.
        if (unprivileged &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNoGroup) != 0 || ::setuid(kNobody) != 0))
            _exit(127);
        // The soft and the hard limit are equal, so an unprivileged program cannot raise its own.
        // Standard error falls under it too.
        if (limitSize && ::setrlimit(RLIMIT_FSIZE, &fileSize) != 0)
            _exit(127);
        ::execve(program.c_str(), argv.data(), envp.data());
        // A child that fails here shows up as exit code 127 in Reap, while Start has already
        // returned true. _exit skips the exit handlers and stream buffers inherited from the test.
        _exit(127);
    }
    if (pid_ < 0)
        pid_ = -1;
    exitCode_.reset();
    ended_ = false;
    ending_ = pid_ > 0 ? "still runs" : "could not be started";
    return pid_ > 0;
}

bool GameRun::Reap()
{
    if (pid_ <= 0)
        return true;
    // With WNOHANG, waitpid gives 0 while the child runs, its pid once it is collected and -1 on
    // an error.
    int status = 0;
    const pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == 0)
        return false;
    // A collected pid may be given to another process, so it is forgotten at once. Later calls
    // then return early, and the standard error below is passed on once per run.
    pid_ = -1;
    if (done < 0)
        ending_ = std::string("was lost: ") + std::strerror(errno);
    else if (WIFEXITED(status))
    {
        exitCode_ = WEXITSTATUS(status);
        ending_ = "ended with exit code " + std::to_string(*exitCode_);
        ended_ = true;
    }
    else if (WIFSIGNALED(status))
    {
        const char* name = ::strsignal(WTERMSIG(status));
        ending_ = "was ended by signal " + std::to_string(WTERMSIG(status)) + " (" +
                  (name != nullptr ? name : "?") + ")";
        ended_ = true;
    }
    // A sanitizer's report lands here; the test's own output must still show it.
    std::cerr << StandardError();
    return true;
}

void GameRun::GiveUp(const std::string& why) const
{
    std::cerr << why << "\n" << LastSeen();
}

bool GameRun::Wait(std::chrono::milliseconds timeout)
{
    // WaitForLogText or IsRunning may have collected the end already; the answer is then the one
    // Reap recorded.
    if (pid_ <= 0)
        return ended_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!Reap())
    {
        if (std::chrono::steady_clock::now() >= deadline)
        {
            // Reported before the kill, so that LastSeen still says the program runs.
            GiveUp("The program did not end within " + Seconds(timeout) + ": it is killed.");
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
            ending_ = "was killed: it still ran when the wait ended";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return ended_;
}

void GameRun::Signal(int signal)
{
    if (pid_ > 0)
        kill(pid_, signal);
}

// Searches the raw file, not the unescaped entries: a "<" in the logged text must be asked for as
// "&lt;". Unlike Wait, running out of time leaves the program alive.
bool GameRun::WaitForLogText(const std::string& text, std::chrono::milliseconds timeout)
{
    const auto logHolds = [&]
    {
        const auto log = ReadFile("VQ.html");
        return log && log->find(text) != std::string::npos;
    };
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true)
    {
        if (logHolds())
            return true;
        // Nothing more comes once the program has ended; the log may have got it just before.
        if (Reap())
        {
            if (logHolds())
                return true;
            GiveUp("The program ended before its log held \"" + text + "\".");
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
        {
            GiveUp("The log did not hold \"" + text + "\" within " + Seconds(timeout) + ".");
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void GameRun::UseHeadlessBackEnds()
{
    SetEnv("GLIMRA_VIDEO", "headless");
    SetEnv("GLIMRA_AUDIO", "null");
    SetEnv("GLIMRA_TOOLKIT", "null");
}

void GameRun::UseOffscreenBackEnds()
{
    SetEnv("GLIMRA_VIDEO", "offscreen");
    SetEnv("GLIMRA_AUDIO", "null");
    SetEnv("GLIMRA_TOOLKIT", "null");
    SetEnv("LSAN_OPTIONS", "detect_leaks=0");
}

std::string GameRun::LastSeen() const
{
    constexpr std::size_t kEntries = 20;
    constexpr std::size_t kErrorLines = 40;
    std::ostringstream seen;
    seen << "The program in " << folder_.string() << " " << ending_ << ".\n";
    if (!ReadFile("VQ.html"))
        seen << "It has written no log (VQ.html).\n";
    else
    {
        const std::vector<std::string> entries = LogEntries();
        // The comparison keeps the unsigned subtraction from wrapping: 25 entries start at 5, 12
        // entries at 0.
        const std::size_t from = entries.size() > kEntries ? entries.size() - kEntries : 0;
        seen << "The last " << entries.size() - from << " of its " << entries.size() << " log entries:\n";
        for (std::size_t i = from; i < entries.size(); ++i)
            seen << "  " << entries[i] << "\n";
    }
    std::vector<std::string> lines;
    std::istringstream errors(StandardError());
    for (std::string line; std::getline(errors, line);)
        lines.push_back(line);
    if (lines.empty())
        seen << "Its standard error is empty.\n";
    else
    {
        const std::size_t from = lines.size() > kErrorLines ? lines.size() - kErrorLines : 0;
        seen << "The last " << lines.size() - from << " of the " << lines.size()
             << " lines of its standard error:\n";
        for (std::size_t i = from; i < lines.size(); ++i)
            seen << "  " << lines[i] << "\n";
    }
    return seen.str();
}

// Nothing means the file could not be opened; an empty file gives an empty string.
std::optional<std::string> GameRun::ReadFile(const std::string& relativePath) const
{
    std::ifstream in(folder_ / relativePath, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> GameRun::LogEntries() const
{
    // Each entry is a row of two cells: the "[NNNNN]" number and the text, each inside <pre>.
    std::vector<std::string> entries;
    const std::string log = ReadFile("VQ.html").value_or("");
    const std::string open = "<pre>";
    const std::string close = "</pre>";
    for (std::size_t at = log.find(open); at != std::string::npos; at = log.find(open, at))
    {
        at += open.size();
        const std::size_t end = log.find(close, at);
        // The program may still be writing: a cell without its closing tag is left for a later
        // read.
        if (end == std::string::npos)
            break;
        std::string text = log.substr(at, end - at);
        // Drops the number cells, such as "[00012]" with its seven characters, and keeps the
        // texts.
        if (!(text.size() == 7 && text.front() == '[' && text.back() == ']'))
            entries.push_back(Unescape(text));
        at = end + close.size();
    }
    return entries;
}

std::string GameRun::StandardError() const
{
    std::ifstream in(folder_.parent_path() / "stderr.txt", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Between(const std::vector<std::string>& entries, const std::string& from,
                                 const std::string& to)
{
    const auto begin = std::find(entries.begin(), entries.end(), from);
    // The search for the end starts at the first marker, so an earlier "to" does not count.
    const auto end = std::find(begin, entries.end(), to);
    if (begin == entries.end() || end == entries.end())
        return {"markers missing"};
    return {begin + 1, end};
}

// Takes the earliest match for each wanted text and allows other entries between them; an empty
// string means all were found. With entries a, b, a, wanting a, a matches positions 0 and 2, while
// wanting b, b reports the second b.
std::string CheckInOrder(const std::vector<std::string>& entries, const std::vector<std::string>& wanted)
{
    std::size_t next = 0;
    for (const std::string& text : wanted)
    {
        while (next < entries.size() && entries[next] != text)
            ++next;
        if (next == entries.size())
            return "missing or out of order: \"" + text + "\"";
        // Steps past the match, so a text wanted twice needs two entries.
        ++next;
    }
    return "";
}

} // namespace e2e
