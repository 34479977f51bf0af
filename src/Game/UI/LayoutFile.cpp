/*
 * Feeds a layout's characters to the reader, from an open file or from a string in memory. All
 * reading ends in Fetch, which counts the bytes and reports the end once the cap is reached. Get
 * and Peek share one slot of look-ahead above it, and the line and skip helpers are built on those
 * two, so they can be mixed freely without losing a character.
 */
#include "Game/UI/LayoutFile.h"

#include "Foundation/Log.h"
#include "Platform/System/File.h"

namespace VQ::UI
{

std::unique_ptr<LayoutFile> LayoutFile::Open(std::string_view path)
{
    std::unique_ptr<plat::File> file = plat::File::Open(path, "r");
    if (!file)
        return nullptr;
    std::unique_ptr<LayoutFile> layout(new LayoutFile());
    layout->file_ = std::move(file);
    layout->path_ = std::string(path);
    return layout;
}

std::unique_ptr<LayoutFile> LayoutFile::FromText(std::string_view text)
{
    std::unique_ptr<LayoutFile> layout(new LayoutFile());
    layout->text_ = std::string(text);
    layout->path_ = "(text)";
    return layout;
}

LayoutFile::~LayoutFile() = default;

int LayoutFile::Fetch()
{
    // After 1048576 bytes each further call returns kEnd, whatever is left in the source; the flag
    // keeps the message to one per file.
    if (bytes_ >= kMaxBytes)
    {
        if (!byteLimitHit_)
        {
            byteLimitHit_ = true;
            QF::LogLine(QF::kLogConsole, QF::kLogCommand)
                << "Layout file " << path_ << " is larger than " << unsigned(kMaxBytes)
                << " bytes; the rest is not read";
        }
        return kEnd;
    }
    int c = kEnd;
    // Text bytes go through unsigned char so that a byte 0xFF comes out as 255 and not as -1,
    // which is kEnd.
    if (file_)
        c = file_->GetChar();
    else if (textAt_ < text_.size())
        c = static_cast<unsigned char>(text_[textAt_++]);
    if (c != kEnd)
        ++bytes_;
    return c;
}

int LayoutFile::Get()
{
    if (hasPeeked_)
    {
        hasPeeked_ = false;
        return peeked_;
    }
    return Fetch();
}

int LayoutFile::Peek()
{
    // A peeked character was already counted by Fetch, so Get hands it over without counting it
    // again.
    if (!hasPeeked_)
    {
        peeked_ = Fetch();
        hasPeeked_ = true;
    }
    return peeked_;
}

bool LayoutFile::ReadLine(std::string& out)
{
    out.clear();
    // A line of 300 characters comes out as 259 and then, at the next call, 41.
    while (out.size() + 1 < kLineBuffer)
    {
        const int c = Get();
        if (c == kEnd)
            break;
        out.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    // An empty line still holds its newline and a last line without one still holds its text, so
    // both give true.
    return !out.empty();
}

int LayoutFile::SkipWhite()
{
    for (;;)
    {
        const int c = Peek();
        if (c != ' ' && c != '\t' && c != '\n')
            return c;
        Get();
    }
}

bool LayoutFile::SkipPast(char wanted)
{
    for (;;)
    {
        const int c = Get();
        if (c == kEnd)
            return false;
        if (c == wanted)
            return true;
    }
}

bool LayoutFile::CountObject()
{
    // Tested before counting: the 4096th object is accepted, the 4097th refused.
    if (objects_ >= kMaxObjects)
    {
        if (!objectLimitHit_)
        {
            objectLimitHit_ = true;
            QF::LogLine(QF::kLogConsole, QF::kLogCommand)
                << "Layout file " << path_ << " holds more than " << unsigned(kMaxObjects)
                << " objects; the rest is not read";
        }
        return false;
    }
    ++objects_;
    return true;
}

} // namespace VQ::UI
