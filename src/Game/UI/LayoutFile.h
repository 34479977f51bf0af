#pragma once
// An open menu or descriptor file as the layout reader walks it: characters one at a time with
// one character of look-ahead, and lines read the way the reader has always read parameter
// lines (at most 259 characters at a time). A file larger than the reader will take, or one
// with more objects than any menu needs, reads as ending there, so a broken or hostile file
// costs a bounded amount of time and memory.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace plat
{
class File;
}

namespace VQ::UI
{

class LayoutFile
{
public:
    // Bytes read from one file at most; real menus are a few kilobytes.
    static constexpr std::size_t kMaxBytes = 1u << 20;
    // Objects one file may create, children included.
    static constexpr std::size_t kMaxObjects = 4096;
    // A parameter line's buffer, terminator included.
    static constexpr std::size_t kLineBuffer = 260;
    static constexpr int kEnd = -1;

    // Null when the file cannot be opened.
    static std::unique_ptr<LayoutFile> Open(std::string_view path);
    // Over text already in memory (tests, fuzzing).
    static std::unique_ptr<LayoutFile> FromText(std::string_view text);
    ~LayoutFile();
    LayoutFile(const LayoutFile&) = delete;
    LayoutFile& operator=(const LayoutFile&) = delete;

    int Get();
    int Peek();
    // Like fgets with a buffer of kLineBuffer: up to and including the newline, at most 259
    // characters. False at the end of the file with nothing read.
    bool ReadLine(std::string& out);
    // Skips blanks, tabs and newlines; returns the next character without consuming it.
    int SkipWhite();
    // Skips up to and including the next c; false when the file ended first.
    bool SkipPast(char c);

    // Counts one more object; false once the file has made all it may (logged once).
    bool CountObject();
    bool HitByteLimit() const { return byteLimitHit_; }
    const std::string& GetPath() const { return path_; }

private:
    LayoutFile() = default;
    int Fetch();

    std::unique_ptr<plat::File> file_;
    std::string text_; // FromText only
    std::size_t textAt_ = 0;
    std::string path_;
    int peeked_ = kEnd;
    bool hasPeeked_ = false;
    std::size_t bytes_ = 0;
    std::size_t objects_ = 0;
    bool byteLimitHit_ = false;
    bool objectLimitHit_ = false;
};

} // namespace VQ::UI
