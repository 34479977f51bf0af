#pragma once
// The font files of the Debian packages the game installs (fonts-liberation2, fonts-liberation,
// fonts-dejavu, fonts-ebgaramond, fonts-urw-base35), named by path, so that the glyphs tests see
// do not depend on the machine's font setup.
#include "Platform/Text/FontFaces.h"

#include <string>
#include <string_view>

namespace texttest
{

inline std::string PinnedFontPath(std::string_view family, bool bold, bool italic)
{
    const std::string liberation = "/usr/share/fonts/truetype/liberation2/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
    const std::string urw = "/usr/share/fonts/opentype/urw-base35/";
    const int cut = (bold ? 1 : 0) + (italic ? 2 : 0);
    if (family == "Liberation Sans Narrow")
    {
        static const char* const kNarrow[4] = {"Regular", "Bold", "Italic", "BoldItalic"};
        return "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-" + std::string(kNarrow[cut]) +
               ".ttf";
    }
    // The small optical size is fontconfig's first pick of the family, bold or not (made bold).
    if (family == "EB Garamond")
        return std::string("/usr/share/fonts/opentype/ebgaramond/EBGaramond08-") +
               (italic ? "Italic" : "Regular") + ".otf";
    if (family == "URW Bookman")
    {
        static const char* const kBookman[4] = {"Light", "Demi", "LightItalic", "DemiItalic"};
        return urw + "URWBookman-" + kBookman[cut] + ".otf";
    }
    if (family == "P052")
    {
        static const char* const kPalatino[4] = {"Roman", "Bold", "Italic", "BoldItalic"};
        return urw + "P052-" + kPalatino[cut] + ".otf";
    }
    std::string base;
    bool oblique = true; // DejaVu's sans faces slant as "Oblique", its serif as "Italic"
    if (family.starts_with("Liberation "))
    {
        static const char* const kStyles[4] = {"-Regular", "-Bold", "-Italic", "-BoldItalic"};
        std::string name = "Liberation" + std::string(family.substr(11));
        return liberation + name + kStyles[(bold ? 1 : 0) + (italic ? 2 : 0)] + ".ttf";
    }
    if (family == "DejaVu Sans")
        base = "DejaVuSans";
    else if (family == "DejaVu Sans Condensed")
        base = "DejaVuSansCondensed";
    else if (family == "DejaVu Sans Mono")
        base = "DejaVuSansMono";
    else if (family == "DejaVu Serif")
    {
        base = "DejaVuSerif";
        oblique = false;
    }
    else
        return {};
    std::string style = bold && italic ? (oblique ? "-BoldOblique" : "-BoldItalic")
                        : bold         ? "-Bold"
                        : italic       ? (oblique ? "-Oblique" : "-Italic")
                                       : "";
    return dejavu + base + style + ".ttf";
}

// Installs itself as the font resolver for its lifetime.
class PinnedFonts final : public plat::FontResolver
{
public:
    PinnedFonts() { plat::SetFontResolver(this); }
    ~PinnedFonts() override { plat::SetFontResolver(nullptr); }
    bool Resolve(std::string_view family, bool bold, bool italic, plat::FontFile* file) override
    {
        file->path = PinnedFontPath(family, bold, italic);
        file->index = 0;
        file->ofFamily = true;
        return !file->path.empty();
    }
};

} // namespace texttest
