/*
 * Maps device formats to GL storage, transfer layout and swizzle, and unpacks packed colours into
 * floats. Colour and depth formats each have their own switch, and a zero storage format means no
 * match. The swizzle makes up for GL storage holding more or fewer channels than the device
 * format. Nothing here calls GL or keeps state.
 */
#include "Platform/Graphics/GlFormats.h"

namespace plat::gl
{

namespace
{

constexpr std::array<GLint, 4> kRgb1{GL_RED, GL_GREEN, GL_BLUE, GL_ONE};
constexpr std::array<GLint, 4> kLuminance{GL_RED, GL_RED, GL_RED, GL_ONE};
constexpr std::array<GLint, 4> kLuminanceAlpha{GL_RED, GL_RED, GL_RED, GL_GREEN};
constexpr std::array<GLint, 4> kAlphaOnly{GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
constexpr std::array<GLint, 4> kRed111{GL_RED, GL_ONE, GL_ONE, GL_ONE};
constexpr std::array<GLint, 4> kRg11{GL_RED, GL_GREEN, GL_ONE, GL_ONE};
constexpr std::array<GLint, 4> kRgba{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};

GlFormat Plain(GLenum internal, GLenum format, GLenum type, std::array<GLint, 4> swizzle = kRgba)
{
    return {internal, format, type, false, swizzle};
}

GlFormat Compressed(GLenum internal)
{
    // Block-compressed uploads name only the internal format, so layout and type stay 0 and mean
    // nothing when the flag is set.
    return {internal, 0, 0, true, kRgba};
}

} // namespace

GlFormat GetGlFormat(Format format)
{
    // 32-bit device pixels are blue, green, red, alpha in memory: GL's BGRA byte order.
    switch (format)
    {
    case Format::A8R8G8B8:
        return Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE);
    case Format::X8R8G8B8:
        return Plain(GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, kRgb1);
    case Format::A8B8G8R8:
        return Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE);
    case Format::X8B8G8R8:
        return Plain(GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, kRgb1);
    case Format::R8G8B8:
        return Plain(GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, kRgb1);
    case Format::R5G6B5:
        return Plain(GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, kRgb1);
    case Format::X1R5G5B5:
        // The _REV type fills from the lowest bits: with GL_BGRA, blue takes bits 0 to 4 and alpha
        // bit 15.
        return Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, kRgb1);
    case Format::A1R5G5B5:
        return Plain(GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV);
    case Format::A4R4G4B4:
        return Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV);
    case Format::X4R4G4B4:
        return Plain(GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, kRgb1);
    case Format::A8:
        return Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kAlphaOnly);
    case Format::L8:
        return Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, kLuminance);
    case Format::A8L8:
        // The first byte, luminance, lands in red and the second, alpha, in green; the swizzle
        // moves green to alpha.
        return Plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, kLuminanceAlpha);
    case Format::L16:
        return Plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT, kLuminance);
    case Format::G16R16:
        return Plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, kRg11);
    case Format::A16B16G16R16:
        return Plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT);
    case Format::R16F:
        return Plain(GL_R16F, GL_RED, GL_HALF_FLOAT, kRed111);
    case Format::G16R16F:
        return Plain(GL_RG16F, GL_RG, GL_HALF_FLOAT, kRg11);
    case Format::A16B16G16R16F:
        return Plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT);
    case Format::R32F:
        return Plain(GL_R32F, GL_RED, GL_FLOAT, kRed111);
    case Format::G32R32F:
        return Plain(GL_RG32F, GL_RG, GL_FLOAT, kRg11);
    case Format::A32B32G32R32F:
        return Plain(GL_RGBA32F, GL_RGBA, GL_FLOAT);
    case Format::Dxt1:
        return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT);
    case Format::Dxt2:
    // Dxt2 and Dxt3 share a block layout and differ only in premultiplied colour, which storage
    // does not see; the same holds for Dxt4 and Dxt5.
    case Format::Dxt3:
        return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT);
    case Format::Dxt4:
    case Format::Dxt5:
        return Compressed(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT);
    default:
        return {};
    }
}

void ColorOf(Color c, float out[4])
{
    // Alpha sits in the top byte and blue in the lowest: 0x40FF8000 gives red 1, green 0.502, blue
    // 0 and alpha 0.251.
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

GLenum GetGlDepthFormat(Format format)
{
    // Storage may have more than the name says: D24X8 gets stencil bits too, and D15S1 gets 24
    // depth and 8 stencil bits.
    switch (format)
    {
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
    case Format::D15S1:
        return GL_DEPTH24_STENCIL8;
    case Format::D16:
    case Format::D16Lockable:
        return GL_DEPTH_COMPONENT16;
    case Format::D32:
        return GL_DEPTH_COMPONENT24;
    case Format::D24FS8:
    case Format::D32FLockable:
        return GL_DEPTH32F_STENCIL8;
    default:
        return 0;
    }
}

} // namespace plat::gl
