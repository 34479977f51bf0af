#pragma once
// The font files of the Debian packages the game installs (fonts-liberation2, fonts-dejavu),
// named by path, so that the glyphs tests see do not depend on the machine's font setup.
#include "Platform/Text/FontFaces.h"

#include <string>
#include <string_view>

namespace texttest
{

inline std::string PinnedFontPath(std::string_view family, bool bold, bool italic)
{
    const std::string liberation = "/usr/share/fonts/truetype/liberation2/";
    const std::string dejavu = "/usr/share/fonts/truetype/dejavu/";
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
        return !file->path.empty();
    }
};

} // namespace texttest
