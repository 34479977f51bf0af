#pragma once
// A test's own folder under the system's temporary folder, removed with all it holds when its
// owner goes; TempDirTest makes one the working directory of a test. The fuzz targets use TempDir
// alone, so nothing of GoogleTest is linked into them.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

namespace test
{

class TempDir
{
public:
    // kEnter makes the folder the working directory until the object goes; the one before comes
    // back first, so the folder is never removed from under the process.
    enum Mode
    {
        kStay,
        kEnter
    };

    // Named glimra-<tag>-XXXXXX. Throws when no folder can be made: every use of it would fail.
    explicit TempDir(const std::string& tag, Mode mode = kStay)
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / ("glimra-" + tag + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
        path_ = pattern;
        if (mode == kEnter)
        {
            previous_ = std::filesystem::current_path();
            std::error_code cause;
            std::filesystem::current_path(path_, cause);
            if (cause)
            {
                std::error_code ignored;
                std::filesystem::remove_all(path_, ignored);
                throw std::system_error(cause, "chdir " + pattern);
            }
        }
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!previous_.empty())
            std::filesystem::current_path(previous_, ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};

// Each test that touches the disk runs inside a fresh temporary folder of its own, which is the
// working directory for the test and is removed afterwards.
class TempDirTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder_.emplace("sys", TempDir::kEnter);
        dir_ = folder_->Path();
    }
    void TearDown() override { folder_.reset(); }

    // Writes raw bytes, bypassing the code under test.
    static void Put(const std::string& path, const std::string& bytes)
    {
        std::filesystem::path p(path);
        if (p.has_parent_path())
            std::filesystem::create_directories(p.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Get(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path dir_;

private:
    std::optional<TempDir> folder_;
};

} // namespace test
