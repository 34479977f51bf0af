#include "Platform/Text/FontFaces.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <cctype>

namespace plat
{

namespace
{

// The game's face names and the free family that looks closest to each: metric-compatible
// Liberation where one exists, else the DejaVu family of the same kind.
constexpr std::array<FaceFamily, 13> kFaceFamilies = {{
    {"ARIAL", "Liberation Sans"},
    {"TIMES", "Liberation Serif"},
    {"SANS SERIF", "DejaVu Sans"},
    {"IMPACT", "DejaVu Sans Condensed"},
    {"BOOKMAN OLD STYLE", "DejaVu Serif"},
    {"COURIER", "Liberation Mono"},
    {"COURIER NEW", "Liberation Mono"},
    {"GARAMOND", "Liberation Serif"},
    {"GEORGIA", "DejaVu Serif"},
    {"LETTER GOTHIC", "DejaVu Sans Mono"},
    {"TAHOMA", "DejaVu Sans"},
    {"VERDANA", "DejaVu Sans"},
    {"PALATINO LINOTYPE", "DejaVu Serif"},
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

std::string_view FamilyForFace(std::string_view faceName)
{
    for (const auto& [face, family] : kFaceFamilies)
        if (SameIgnoringCase(face, faceName))
            return family;
    return faceName;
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
