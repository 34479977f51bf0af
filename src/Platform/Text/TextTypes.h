#pragma once
// Numbers the game's text drawing was written against: the DrawText format flags, the sprite's
// Begin flags, and the description a font is made from.
#include <cstdint>
#include <string>

namespace plat
{

// DrawText format flags. Top and left are the zero defaults.
inline constexpr std::uint32_t kDtTop = 0x0;
inline constexpr std::uint32_t kDtLeft = 0x0;
inline constexpr std::uint32_t kDtCenter = 0x1;
inline constexpr std::uint32_t kDtRight = 0x2;
inline constexpr std::uint32_t kDtVCenter = 0x4;
inline constexpr std::uint32_t kDtBottom = 0x8;
inline constexpr std::uint32_t kDtWordBreak = 0x10;
inline constexpr std::uint32_t kDtSingleLine = 0x20;
inline constexpr std::uint32_t kDtExpandTabs = 0x40;
inline constexpr std::uint32_t kDtNoClip = 0x100;
inline constexpr std::uint32_t kDtCalcRect = 0x400;

// Sprite Begin flags.
inline constexpr std::uint32_t kSpriteDoNotSaveState = 0x1;
inline constexpr std::uint32_t kSpriteDoNotModifyRenderState = 0x2;
inline constexpr std::uint32_t kSpriteObjectSpace = 0x4;
inline constexpr std::uint32_t kSpriteAlphaBlend = 0x10;
inline constexpr std::uint32_t kSpriteSortTexture = 0x20;

inline constexpr std::uint32_t kFontWeightNormal = 400;
inline constexpr std::uint32_t kFontWeightBold = 700;

struct FontDesc
{
    // > 0: the cell height (ascent plus descent) in pixels; < 0: the em height; 0: 12 pixels.
    std::int32_t height = 0;
    std::uint32_t width = 0;  // average character width in pixels, 0 for the face's own
    std::uint32_t weight = 0; // 100 to 900; 600 and above picks the bold face
    std::uint32_t mipLevels = 0;
    bool italic = false;
    std::uint8_t charSet = 0;
    std::uint8_t outputPrecision = 0;
    std::uint8_t quality = 0;
    std::uint8_t pitchAndFamily = 0;
    std::string faceName;
};

inline bool IsBoldWeight(std::uint32_t weight)
{
    return weight >= 600;
}

} // namespace plat
