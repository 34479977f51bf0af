// Stands in for libFuzzer where it is not linked (g++, and every preset but fuzz): runs each
// file of the folders and files it is given through the target once, so the corpus of broken
// inputs is replayed, under the sanitizers too, on every test run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace
{

namespace fs = std::filesystem;

bool ReadInput(const fs::path& path, std::vector<char>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path arg(argv[i]);
        std::error_code ec;
        if (fs::is_directory(arg, ec))
        {
            for (const fs::directory_entry& entry : fs::directory_iterator(arg, ec))
            {
                if (entry.is_regular_file(ec))
                    inputs.push_back(entry.path());
            }
        }
        else
        {
            inputs.push_back(arg);
        }
        if (ec)
        {
            std::fprintf(stderr, "%s: %s\n", argv[i], ec.message().c_str());
            return 1;
        }
    }
    // An empty corpus would pass without testing anything.
    if (inputs.empty())
    {
        std::fprintf(stderr, "usage: %s <corpus folder or input file>...  (no inputs found)\n", argv[0]);
        return 1;
    }
    std::sort(inputs.begin(), inputs.end());

    const auto start = std::chrono::steady_clock::now();
    for (const fs::path& path : inputs)
    {
        std::vector<char> bytes;
        if (!ReadInput(path, bytes))
        {
            std::fprintf(stderr, "%s: cannot read\n", path.c_str());
            return 1;
        }
        // An exact-size copy, so that the sanitizers catch a read one byte past the input.
        std::unique_ptr<std::uint8_t[]> data(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        // Named before it runs: a crash then shows which input did it.
        std::printf("%s (%zu bytes)\n", path.c_str(), bytes.size());
        std::fflush(stdout);
        LLVMFuzzerTestOneInput(data.get(), bytes.size());
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%zu inputs ran cleanly in %.3f s\n", inputs.size(), seconds);
    return 0;
}
