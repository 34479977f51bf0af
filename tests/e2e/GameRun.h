#pragma once
// One run of the real program: a temporary copy of the staged game folder with its own
// AutoRunScript.txt, the program started there with extra environment variables, waited for with
// a time-out, and its files read back.
#include "Support/TempDir.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e
{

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
    void WriteFile(const std::string& relativePath, const std::string& text);
    void RemoveFile(const std::string& relativePath);
    // Takes the right to write from the program: the folder loses its write permission, and a run
    // as root (which writes whatever the permission says) becomes a run as "nobody".
    void MakeFolderReadOnly();

    // Starts the program from a different working directory, as a launcher would.
    bool Start();
    // True when the program ended within the time-out; it is killed otherwise.
    bool Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool Run(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        return Start() && Wait(timeout);
    }
    void Signal(int signal);
    int Pid() const { return pid_; } // of the running program, -1 when none runs
    // Waits until the log holds the text (true) or the time runs out.
    bool WaitForLogText(const std::string& text,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // The exit code, or nothing when the program was killed or ended by a signal.
    std::optional<int> ExitCode() const { return exitCode_; }

    std::optional<std::string> ReadFile(const std::string& relativePath) const;
    // The texts of the VQ.html entries, in order, as they were logged (the file escapes markup).
    std::vector<std::string> LogEntries() const;
    // What the program wrote to standard error; it is passed on to the test's own as well.
    std::string StandardError() const;

private:
    test::TempDir root_{"e2e"};
    std::filesystem::path folder_ = root_.Path() / "game";
    std::map<std::string, std::string> env_;
    bool unprivileged_ = false;
    int pid_ = -1;
    std::optional<int> exitCode_;
};

// The entries' positions of each wanted text in order, or a message naming the first one missing.
std::string CheckInOrder(const std::vector<std::string>& entries, const std::vector<std::string>& wanted);

// The entries strictly between the two marker lines; {"markers missing"} without both.
std::vector<std::string> Between(const std::vector<std::string>& entries, const std::string& from,
                                 const std::string& to);

} // namespace e2e
