#pragma once
// One run of the staged program as a whole process, for the benchmarks that time the program
// itself: a fresh temporary game folder (the program and its script copied in, the staged
// resources linked, as the program only reads them), the back ends from the environment given,
// and the time from fork to the process's end, measured without polling.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench
{

struct ProcessRun
{
    bool ended = false;   // by itself, with exit code 0, within the bound
    double seconds = 0.0; // from fork to its end
    std::string log;      // VQ.html as it was left
    std::string failure;  // what went wrong, when it did
};

class GameProcess
{
public:
    // The bound on one run: a hang ends the benchmark, it never stalls it.
    static constexpr std::chrono::seconds kBound{120};

    GameProcess(const std::string& stagedFolder, const std::string& script) : staged_(stagedFolder)
    {
        namespace fs = std::filesystem;
        char pattern[] = "/tmp/glimra-bench-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        root_ = pattern;
        folder_ = root_ / "game";
        fs::create_directory(folder_);
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(staged_, error))
        {
            const std::string name = entry.path().filename().string();
            if (name == "glimra")
                fs::copy_file(entry.path(), folder_ / name, error);
            else if (name == "Resources")
                fs::create_directory_symlink(fs::absolute(entry.path()), folder_ / name, error);
        }
        std::ofstream(folder_ / "AutoRunScript.txt") << script;
    }
    ~GameProcess()
    {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

#ifdef GLIMRA_GAME_DIR
    // The program staged by this build.
    explicit GameProcess(const std::string& script) : GameProcess(GLIMRA_GAME_DIR, script) {}
#endif

    // Runs the program once on this video back end, without sound or tool windows, as every
    // timed run is made.
    ProcessRun RunUnattended(const char* video) const
    {
        return Run({std::string("GLIMRA_VIDEO=") + video, "GLIMRA_AUDIO=null", "GLIMRA_TOOLKIT=null"});
    }

    // Runs the program once with these extra variables ("NAME=value").
    ProcessRun Run(const std::vector<std::string>& variables) const
    {
        ProcessRun run;
        if (root_.empty())
        {
            run.failure = "no temporary folder";
            return run;
        }
        std::vector<std::string> text;
        for (char** e = environ; *e != nullptr; ++e)
            text.push_back(*e);
        text.insert(text.end(), variables.begin(), variables.end());
        std::vector<char*> envp;
        for (std::string& entry : text)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        const std::string program = (folder_ / "glimra").string();
        const std::string where = root_.string();
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};

        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = fork();
        if (pid == 0)
        {
            if (::chdir(where.c_str()) != 0)
                _exit(127);
            ::execve(program.c_str(), argv, envp.data());
            _exit(127);
        }
        if (pid < 0)
        {
            run.failure = "fork failed";
            return run;
        }
        // A process descriptor becomes readable when the process ends: no polling interval
        // blurs the time.
        const int handle = int(syscall(SYS_pidfd_open, pid, 0));
        pollfd waiting{handle, POLLIN, 0};
        const bool ended =
            handle >= 0 && poll(&waiting, 1, int(std::chrono::milliseconds(kBound).count())) == 1;
        run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (handle >= 0)
            close(handle);
        if (!ended)
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        run.ended = ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!run.ended)
            run.failure = ended ? "the program failed (status " + std::to_string(status) + ")"
                                : "the program did not end within the bound and was killed";
        std::ifstream in(folder_ / "VQ.html");
        std::ostringstream all;
        all << in.rdbuf();
        run.log = all.str();
        return run;
    }

    // The number an entry of the log gives before the text, as in "[00097]0.14 seconds to
    // GenerateVillage".
    static std::optional<double> LoggedNumberBefore(const std::string& log, const std::string& text)
    {
        const std::size_t at = log.find(text);
        if (at == std::string::npos)
            return std::nullopt;
        const std::size_t open = log.rfind('>', at);
        if (open == std::string::npos)
            return std::nullopt;
        std::string number = log.substr(open + 1, at - open - 1);
        if (const std::size_t entry = number.find(']');
            number.rfind('[', 0) == 0 && entry != std::string::npos)
            number.erase(0, entry + 1); // the entry's number
        try
        {
            return std::stod(number);
        }
        catch (...)
        {
            return std::nullopt;
        }
    }

    // One unattended run per iteration, whose time is what `figure` reads from it (nothing: the
    // benchmark ends with `missing`); the goal goes beside the figures.
    void TimeEachRun(benchmark::State& state, const char* video, double goal,
                     const std::function<std::optional<double>(const ProcessRun&)>& figure,
                     const char* missing) const
    {
        for (auto _ : state)
        {
            const ProcessRun run = RunUnattended(video);
            const std::optional<double> seconds = run.ended ? figure(run) : std::nullopt;
            if (!seconds)
            {
                state.SkipWithError(run.ended ? missing : run.failure.c_str());
                return;
            }
            state.SetIterationTime(*seconds);
        }
        state.counters["goal_s"] = goal;
    }

    // Registers a benchmark as whole runs: one run per repetition, the median the figure.
    template <int Repetitions> static void AsWholeRuns(benchmark::internal::Benchmark* b)
    {
        b->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(Repetitions)
            ->ReportAggregatesOnly(true);
    }

private:
    std::filesystem::path staged_;
    std::filesystem::path root_;
    std::filesystem::path folder_;
};

} // namespace bench
