#pragma once
// Shared by the fuzz targets: a temp folder of the process's own for the files built from the
// input, and a check that fails loudly enough for libFuzzer and the corpus driver to see it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "Support/TempDir.h"

namespace fuzz
{

// A fresh folder per process, removed when the process ends normally; a crash leaves it behind
// with the file that was being parsed.
inline const std::string& TempDir()
{
    static const test::TempDir folder("fuzz");
    static const std::string dir = folder.Path().string();
    return dir;
}

inline std::string TempPath(const char* name)
{
    return TempDir() + "/" + name;
}

inline void WriteFile(const std::string& path, const void* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out)
    {
        std::fprintf(stderr, "glimra fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

// What a target wrote back, whole; a file that cannot be read is the target's fault.
inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof())
    {
        std::fprintf(stderr, "glimra fuzz: cannot read %s\n", path.c_str());
        std::abort();
    }
    return bytes;
}

// A broken promise of the parser under test, not of the input: abort so that the input is kept.
#define FUZZ_REQUIRE(condition)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        if (!(condition))                                                                                    \
        {                                                                                                    \
            std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", __FILE__, __LINE__, #condition);          \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

} // namespace fuzz
