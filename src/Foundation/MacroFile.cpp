#include "Foundation/MacroFile.h"

#include "Platform/System/File.h"

namespace zr
{

namespace
{

const std::string_view kEnumTag = "ENUM_TAG(";
const std::string_view kDataTag = "DATA_TAG(";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

MacroFile::MacroFile(std::string_view path)
{
    if (!plat::File::ReadAll(path, text_, true))
        text_.clear();
    // The text ends at its first zero character, as it always has.
    const std::size_t zero = text_.find('\0');
    if (zero != std::string::npos)
        text_.resize(zero);
}

MacroFile::~MacroFile() = default;

bool MacroFile::ReadEnum(std::vector<std::string>& names)
{
    names.clear();
    const std::size_t tag = text_.find(kEnumTag, enumPos_);
    if (tag == std::string::npos)
    {
        enumPos_ = text_.size();
        return false;
    }
    // The position stays just after the tag: a tag inside this row is found by the next call.
    enumPos_ = tag + kEnumTag.size();
    std::size_t p = enumPos_;
    while (p < text_.size() && IsBlank(text_[p]))
        ++p;
    std::size_t end = p;
    while (end < text_.size() && !IsBlank(text_[end]) && end - p < kMaxName)
        ++end;
    std::string_view run(text_.data() + p, end - p);
    names.emplace_back(run.substr(0, run.find(')')));
    return true;
}

bool MacroFile::ReadData(std::vector<std::string>& tokens)
{
    tokens.clear();
    const std::size_t tag = text_.find(kDataTag, dataPos_);
    if (tag == std::string::npos)
    {
        dataPos_ = text_.size();
        return false;
    }
    std::size_t p = tag + kDataTag.size();
    while (p < text_.size() && text_[p] != ')')
    {
        if (text_[p] != '"')
        {
            ++p;
            continue;
        }
        // A token runs to the next quote; one left open takes the rest of the text.
        const std::size_t close = text_.find('"', p + 1);
        const std::size_t stop = close == std::string::npos ? text_.size() : close;
        tokens.emplace_back(text_, p + 1, stop - p - 1);
        p = close == std::string::npos ? text_.size() : close + 1;
    }
    dataPos_ = p;
    return true;
}

} // namespace zr
