#pragma once
// Where a face name the game asks for finds its glyphs. The game names the fonts of the system
// it was made on; here each resolves to one of the free families installed with the game, and
// fontconfig finds that family's file for the asked style. Tests replace the resolver to pin
// files, so that glyphs do not change with the machine's font setup.
#include <span>
#include <string>
#include <string_view>

namespace plat
{

struct FaceFamily
{
    std::string_view face;     // as the game names it
    std::string_view family;   // the installed family that stands in for it
    std::string_view fallback; // where that family is missing: one of the families always installed
    bool heavy = false;        // a face with one weight, its heaviest: always the bold style
};

// The thirteen faces the game knows, with their families.
std::span<const FaceFamily> FaceFamilies();
// The table's entry of a face name (compared without regard to case); null for other names.
const FaceFamily* FindFaceFamily(std::string_view faceName);

// The installed family that stands in for a face name (compared without regard to case); a
// name not in the table is handed to fontconfig as it is.
std::string_view FamilyForFace(std::string_view faceName);

struct FontFile
{
    std::string path;
    int index = 0;         // face within the file
    bool ofFamily = false; // the file is of the family asked for, not a stand-in fontconfig chose
};

class FontResolver
{
public:
    virtual ~FontResolver() = default;
    // False when nothing matches.
    virtual bool Resolve(std::string_view family, bool bold, bool italic, FontFile* file) = 0;
};

// The one process-wide resolver fonts are made through: fontconfig unless a test set another.
FontResolver& CurrentFontResolver();
// null goes back to fontconfig. The resolver must outlive its use.
void SetFontResolver(FontResolver* resolver);

} // namespace plat
