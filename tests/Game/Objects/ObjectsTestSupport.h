#pragma once
// Shared pieces of the object tests: a temporary folder per test binary, a capture of the log
// entries posted during a test, and whole-file reads.
#include "Foundation/Log.h"
#include "Platform/System/File.h"
#include "Support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace objtest
{

struct LoggedLine
{
    int channel;
    int level;
    std::string text;
};

// Collects every non-console entry while it lives.
class LogCapture
{
public:
    LogCapture()
    {
        Lines().clear();
        QF::SetLogWindowSink(&Sink);
    }
    ~LogCapture() { QF::SetLogWindowSink(nullptr); }

    const std::vector<LoggedLine>& lines() const { return Lines(); }

private:
    static std::vector<LoggedLine>& Lines()
    {
        static std::vector<LoggedLine> lines;
        return lines;
    }
    static void Sink(const QF::LogEntry& entry)
    {
        Lines().push_back({entry.GetChannel(), entry.GetLevel(), entry.GetCStr()});
    }
};

// Made on first use, removed when the test binary ends.
inline const std::filesystem::path& TempDir()
{
    static const test::TempDir folder("objects");
    return folder.Path();
}

// A fresh file path in the test binary's own folder.
inline std::string TempFile(const std::string& name)
{
    return (TempDir() / name).string();
}

inline std::unique_ptr<plat::File> OpenFile(const std::string& path, const char* mode)
{
    auto file = plat::File::Open(path, mode);
    EXPECT_NE(file, nullptr) << path;
    return file;
}

inline std::string ReadBytes(const std::string& path)
{
    std::string bytes;
    EXPECT_TRUE(plat::File::ReadAll(path, bytes, false)) << path;
    return bytes;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    auto file = OpenFile(path, "wb");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(file->Write(bytes.data(), bytes.size()), bytes.size());
}

inline std::string U32Bytes(std::uint32_t v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
}

} // namespace objtest
