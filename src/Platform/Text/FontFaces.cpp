#include "Platform/Text/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cctype>

namespace plat
{

namespace
{

// The game's face names and the free family that looks closest to each: metric-compatible
// Liberation where one exists, else a face of the same cut (a narrow heavy sans for the poster
// face, a true Garamond, the URW clones of the old type-foundry faces), else the DejaVu family of
// the same kind. The fallbacks are of the packages the game always installs.
constexpr std::array<FaceFamily, 13> kFaceFamilies = {{
    {"ARIAL", "Liberation Sans", "DejaVu Sans"},
    {"TIMES", "Liberation Serif", "DejaVu Serif"},
    {"SANS SERIF", "DejaVu Sans", "DejaVu Sans"},
    {"IMPACT", "Liberation Sans Narrow", "DejaVu Sans Condensed", true},
    {"BOOKMAN OLD STYLE", "URW Bookman", "DejaVu Serif"},
    {"COURIER", "Liberation Mono", "DejaVu Sans Mono"},
    {"COURIER NEW", "Liberation Mono", "DejaVu Sans Mono"},
    {"GARAMOND", "EB Garamond", "Liberation Serif"},
    {"GEORGIA", "DejaVu Serif", "DejaVu Serif"},
    {"LETTER GOTHIC", "DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"TAHOMA", "DejaVu Sans", "DejaVu Sans"},
    {"VERDANA", "DejaVu Sans", "DejaVu Sans"},
    {"PALATINO LINOTYPE", "P052", "DejaVu Serif"},
}};

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

class FontconfigResolver final : public FontResolver
{
public:
    bool Resolve(std::string_view family, bool bold, bool italic, FontFile* file) override
    {
        if (config_ == nullptr)
            config_ = FcInitLoadConfigAndFonts();
        if (config_ == nullptr)
            return false;
        FcPattern* pattern = FcPatternCreate();
        std::string name(family);
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config_, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(config_, pattern, &result);
        FcPatternDestroy(pattern);
        bool found = false;
        FcChar8* path = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        {
            file->path = reinterpret_cast<const char*>(path);
            int index = 0;
            file->index = FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch ? index : 0;
            found = true;
            // fontconfig answers every request with some file: whether it is of the family asked
            // for shows in the match's family names.
            file->ofFamily = false;
            FcChar8* matched = nullptr;
            for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &matched) == FcResultMatch; ++i)
                if (SameIgnoringCase(reinterpret_cast<const char*>(matched), family))
                    file->ofFamily = true;
        }
        if (match != nullptr)
            FcPatternDestroy(match);
        return found;
    }
    ~FontconfigResolver() override
    {
        if (config_ != nullptr)
            FcConfigDestroy(config_);
    }

private:
    FcConfig* config_ = nullptr;
};

FontResolver* g_resolver = nullptr;

} // namespace

std::span<const FaceFamily> FaceFamilies()
{
    return kFaceFamilies;
}

const FaceFamily* FindFaceFamily(std::string_view faceName)
{
    for (const FaceFamily& entry : kFaceFamilies)
        if (SameIgnoringCase(entry.face, faceName))
            return &entry;
    return nullptr;
}

std::string_view FamilyForFace(std::string_view faceName)
{
    const FaceFamily* entry = FindFaceFamily(faceName);
    return entry != nullptr ? entry->family : faceName;
}

FontResolver& CurrentFontResolver()
{
    static FontconfigResolver fontconfig;
    return g_resolver != nullptr ? *g_resolver : fontconfig;
}

void SetFontResolver(FontResolver* resolver)
{
    g_resolver = resolver;
}

} // namespace plat
