#pragma once
// One run of the real program: a temporary copy of the staged game folder with its own
// AutoRunScript.txt, the program started there with extra environment variables, waited for with
// a time-out, and its files read back. A wait that gives up tells on the test's standard error
// what it saw last: how far the log got and what the program said on its standard error.
#include "Support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e
{

// How long a wait holds out by default. It bounds a program that hangs; it is no estimate of how
// fast the program is: a sanitizer build on a machine with every core busy runs many times slower
// than a release build on a quiet one, and a script's "Wait" counts logic steps, which such a
// machine stretches too. Leave the default unless a run does far more than these tests' runs do.
inline constexpr std::chrono::seconds kPatience{300};

class GameRun
{
public:
    // Copies the game folder; an empty script leaves the shipped AutoRunScript.txt in place.
    explicit GameRun(const std::string& autoRunScript);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    const std::filesystem::path& Folder() const { return folder_; }
    void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
    // What the run sets the variable to; empty when it leaves it to the caller's environment.
    std::string Env(const std::string& name) const
    {
        const auto found = env_.find(name);
        return found != env_.end() ? found->second : std::string();
    }
    // The headless device, no sound and no tool windows, whatever the caller's environment says.
    void UseHeadlessBackEnds();
    // The offscreen GL device, no sound and no tool windows; no leak check in a sanitizer build,
    // whose GL driver is unloaded before it and so cannot tell the blocks Mesa keeps from ours.
    void UseOffscreenBackEnds();
    void WriteFile(const std::string& relativePath, const std::string& text);
    void RemoveFile(const std::string& relativePath);
    // Takes the right to write from the program: the folder loses its write permission, and a run
    // as root (which writes whatever the permission says) becomes a run as "nobody".
    void MakeFolderReadOnly();
    // The most bytes the program may write to any one file, as "ulimit -f" sets it.
    void LimitFileSize(std::uintmax_t bytes) { fileSizeLimit_ = bytes; }

    // Starts the program from a different working directory, as a launcher would.
    bool Start();
    // True when the program ended within the time-out; it is killed otherwise.
    bool Wait(std::chrono::milliseconds timeout = kPatience);
    bool Run(std::chrono::milliseconds timeout = kPatience) { return Start() && Wait(timeout); }
    void Signal(int signal);
    int Pid() const { return pid_; } // of the running program, -1 when none runs
    // Whether the program still runs; collects its end when it has come.
    bool IsRunning() { return !Reap(); }
    // Waits until the log holds the text (true), the program ends without it or the time runs out.
    bool WaitForLogText(const std::string& text, std::chrono::milliseconds timeout = kPatience);

    // The exit code, or nothing when the program was killed or ended by a signal.
    std::optional<int> ExitCode() const { return exitCode_; }
    // What the test saw of the run when it asked: whether the program still runs or how it ended,
    // the log's last entries and the end of its standard error.
    std::string LastSeen() const;

    std::optional<std::string> ReadFile(const std::string& relativePath) const;
    // The texts of the VQ.html entries, in order, as they were logged (the file escapes markup).
    std::vector<std::string> LogEntries() const;
    // What the program wrote to standard error; it is passed on to the test's own as well.
    std::string StandardError() const;

private:
    test::TempDir root_{"e2e"};
    std::filesystem::path folder_ = root_.Path() / "game";
    std::map<std::string, std::string> env_;
    // Collects the program's end if it has come; true once it has (or when nothing runs).
    bool Reap();
    // Says on the test's standard error why a wait failed, and what it saw last.
    void GiveUp(const std::string& why) const;

    bool unprivileged_ = false;
    std::optional<std::uintmax_t> fileSizeLimit_;
    int pid_ = -1;
    bool ended_ = false; // by itself or by a signal, not by the wait's kill
    std::optional<int> exitCode_;
    std::string ending_ = "was not started";
};

// The entries' positions of each wanted text in order, or a message naming the first one missing.
std::string CheckInOrder(const std::vector<std::string>& entries, const std::vector<std::string>& wanted);

// The entries strictly between the two marker lines; {"markers missing"} without both.
std::vector<std::string> Between(const std::vector<std::string>& entries, const std::string& from,
                                 const std::string& to);

} // namespace e2e
