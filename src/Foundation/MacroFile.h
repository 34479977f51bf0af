#pragma once
// Macro map files (the .mcr maps of sounds and music, and 2DLayers.txt): name rows
// "ENUM_TAG(name)" and data rows DATA_TAG("file", "flag", ...) anywhere in otherwise ignored text.
// Two readers walk the rows independently, so the n-th name row pairs with the n-th data row
// however the rows are laid out.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zr
{

class MacroFile
{
public:
    // Reads the whole file; a file that cannot be read is empty text (both readers find nothing).
    explicit MacroFile(std::string_view path);
    virtual ~MacroFile();

    // The next name row: exactly one name (possibly empty) into names; false when there is none.
    bool ReadEnum(std::vector<std::string>& names);
    // The next data row: its quoted tokens in order (possibly none); false when there is none.
    bool ReadData(std::vector<std::string>& tokens);

    static constexpr std::size_t kMaxName = 511;

private:
    std::string text_;
    std::size_t enumPos_ = 0;
    std::size_t dataPos_ = 0;
};

} // namespace zr
