// The configuration's load and save over a profile padded with blank lines (a hand-edited file,
// or one a tool has mangled): both must stay linear in the size of the file, in time and in memory.
// peak_rss_MB is the process's high-water mark, the 50 MB of the file's text included.
#include "Application/ConfigurationMgr.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>

namespace
{

namespace fs = std::filesystem;

// A folder of its own as the working directory, removed afterwards.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "glimra-bench-profile-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        dir_ = pattern;
        previous_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~ScratchFolder()
    {
        fs::current_path(previous_);
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

private:
    fs::path dir_;
    fs::path previous_;
};

void BM_ConfigurationLoadSave(benchmark::State& state)
{
    ScratchFolder folder;
    fs::create_directory("Config");
    {
        std::ofstream out("Config/Default.ini", std::ios::binary);
        const std::string blanks(std::size_t{1} << 20, '\n');
        for (int64_t mb = 0; mb < state.range(0); ++mb)
            out << blanks;
    }
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::AddRef();
    for (auto _ : state)
    {
        config->Load("Default");
        benchmark::DoNotOptimize(config->Save("Default"));
    }
    zr::ConfigurationMgr::Release();

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetBytesProcessed(state.iterations() * state.range(0) * (int64_t{1} << 20));
}
BENCHMARK(BM_ConfigurationLoadSave)->Arg(0)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond);

} // namespace
