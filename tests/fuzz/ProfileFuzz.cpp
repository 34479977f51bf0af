// The INI profile reader and writer over a file that holds the input: every lookup copies within
// the caller's buffer and terminates it, what is written reads back, whatever lines surround it,
// and a profile that takes all the writes and flushes once leaves the bytes the writes one by one
// leave.
#include "FuzzSupport.h"

#include "Platform/System/Profile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace
{

struct Query
{
    const char* section;
    const char* key;
};

// Short names the fuzzer finds quickly, the case-folded twins, names the game uses, empty names.
constexpr Query kQueries[] = {
    {"a", "b"},          {"A", "B"}, {"a", "n"}, {"Video", "Width"},
    {"Sound", "Volume"}, {"", ""},   {"a", ""},  {"", "b"},
};

struct Write
{
    const char* section;
    const char* key;
    const char* value;
};

// a/b twice: the second write replaces the line the first one found or made.
constexpr Write kWrites[] = {
    {"a", "b", "first"},
    {"A", "n", "-12"},
    {"fresh section", "k", "v"},
    {"a", "B", "written"},
};

// Sizes around the edge cases: room for the terminator only, one character, a little, a long line.
constexpr std::size_t kBufferSizes[] = {1, 2, 16, 700};

std::string ReadString(const char* section, const char* key, const std::string& file)
{
    char out[64];
    const std::size_t n = plat::GetProfileString(section, key, "<missing>", out, sizeof out, file);
    return std::string(out, n);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string file = fuzz::TempPath("fuzz.ini");
    static const std::string batchFile = fuzz::TempPath("batch.ini");
    fuzz::WriteFile(file, data, size);
    fuzz::WriteFile(batchFile, data, size);

    for (const Query& q : kQueries)
    {
        (void)plat::GetProfileInt(q.section, q.key, 7, file);
        for (std::size_t bufferSize : kBufferSizes)
        {
            // Heap buffers of the exact size, so a write past the end is caught.
            std::unique_ptr<char[]> out(new char[bufferSize]);
            std::memset(out.get(), 'x', bufferSize);
            const std::size_t n =
                plat::GetProfileString(q.section, q.key, "default", out.get(), bufferSize, file);
            FUZZ_REQUIRE(n < bufferSize);
            FUZZ_REQUIRE(out[n] == '\0');
        }
    }
    FUZZ_REQUIRE(plat::GetProfileString("a", "b", "", nullptr, 8, file) == 0);

    // Writes into an existing section (found without regard to case), a new key and a new
    // section; each must still read back after the later ones.
    plat::Profile batch(batchFile);
    for (const Write& w : kWrites)
    {
        FUZZ_REQUIRE(plat::WriteProfileString(w.section, w.key, w.value, file));
        FUZZ_REQUIRE(batch.WriteString(w.section, w.key, w.value));
    }
    FUZZ_REQUIRE(ReadString("a", "b", file) == "written");
    FUZZ_REQUIRE(plat::GetProfileInt("a", "n", 7, file) == -12);
    FUZZ_REQUIRE(ReadString("Fresh Section", "K", file) == "v");
    FUZZ_REQUIRE(batch.GetInt("a", "n", 7) == -12);
    FUZZ_REQUIRE(batch.Flush());
    FUZZ_REQUIRE(ReadFile(batchFile) == ReadFile(file));

    // Names that would read back as other lines are refused.
    FUZZ_REQUIRE(!plat::WriteProfileString("a", "b\nc", "v", file));
    FUZZ_REQUIRE(!plat::WriteProfileString("a]", "b", "v", file));
    return 0;
}
