// Macro map files: both row readers walk any text to its end, one row at a time, and hand out
// nothing longer than the text they read it from.
#include "FuzzSupport.h"

#include "Foundation/MacroFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzz::TempPath("map.mcr");
    fuzz::WriteFile(path, data, size);

    // Every row starts at a tag of its own, so no text holds more rows than characters.
    std::vector<std::string> names;
    std::vector<std::string> tokens;
    {
        zr::MacroFile file(path);
        std::size_t rows = 0;
        while (file.ReadEnum(names))
        {
            FUZZ_REQUIRE(names.size() == 1);
            FUZZ_REQUIRE(names[0].size() <= zr::MacroFile::kMaxName && names[0].size() < size);
            FUZZ_REQUIRE(++rows <= size);
        }
        FUZZ_REQUIRE(names.empty());
        FUZZ_REQUIRE(!file.ReadEnum(names));

        rows = 0;
        while (file.ReadData(tokens))
        {
            for (const std::string& token : tokens)
                FUZZ_REQUIRE(token.size() < size);
            FUZZ_REQUIRE(++rows <= size);
        }
        FUZZ_REQUIRE(tokens.empty());
        FUZZ_REQUIRE(!file.ReadData(tokens));
    }

    // The sound maps read a name row and a data row in turn until both readers are done.
    zr::MacroFile paired(path);
    for (std::size_t rows = 0;; ++rows)
    {
        const bool name = paired.ReadEnum(names);
        const bool row = paired.ReadData(tokens);
        if (!name && !row)
            break;
        FUZZ_REQUIRE(rows <= size);
    }
    return 0;
}
