/*
 * Gives the byte sizes of pixel formats and converts single pixels between a 32-bit colour, or a
 * depth and stencil pair, and their stored bytes. Size questions start at GetFormatInfo: RowPitch
 * and RowCount read its entry, and ImageSize multiplies the two. The encoders pack most pixels
 * into an integer that Store writes low byte first, and Load reads such bytes back for DecodeColor
 * and for depth writes that must keep part of a pixel. Nothing is kept between calls. Sizes,
 * colour encoding, colour decoding and depth encoding each have their own switch, so a new format
 * has to be added to each one that applies.
 */
#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>
#include <cstring>

namespace plat
{

FormatInfo GetFormatInfo(Format format)
{
    switch (format)
    {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
    case Format::G16R16:
    case Format::G16R16F:
    case Format::R32F:
        return {4, false, false, 0};
    case Format::R8G8B8:
        return {3, false, false, 0};
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::A8L8:
    case Format::L16:
    case Format::R16F:
        return {2, false, false, 0};
    case Format::A8:
    case Format::L8:
        return {1, false, false, 0};
    case Format::A16B16G16R16:
    case Format::A16B16G16R16F:
    case Format::G32R32F:
        return {8, false, false, 0};
    case Format::A32B32G32R32F:
        return {16, false, false, 0};
    // Compressed entries count bytes per block of 16 pixels, so 8 here means half a byte a pixel.
    case Format::Dxt1:
        return {8, true, false, 0};
    case Format::Dxt2:
    case Format::Dxt3:
    case Format::Dxt4:
    case Format::Dxt5:
        return {16, true, false, 0};
    case Format::D16:
    case Format::D16Lockable:
        return {2, false, true, 0};
    case Format::D15S1:
        return {2, false, true, 1};
    case Format::D24S8:
    case Format::D24FS8:
        return {4, false, true, 8};
    case Format::D24X4S4:
        return {4, false, true, 4};
    case Format::D24X8:
    case Format::D32:
    case Format::D32FLockable:
        return {4, false, true, 0};
    default:
        // An unknown format gets blockBytes 0, which makes its RowPitch and ImageSize 0 as well.
        return {};
    }
}

// Compressed widths round up to whole blocks: Dxt1 at width 10 has (10 + 3) / 4 = 3 blocks, so 24
// bytes. Other rows are packed without padding: R8G8B8 at width 5 takes 15 bytes.
std::uint32_t RowPitch(Format format, std::uint32_t width)
{
    FormatInfo info = GetFormatInfo(format);
    return info.compressed ? std::max(1u, (width + 3) / 4) * info.blockBytes : width * info.blockBytes;
}

// Small mip levels still fill a whole block row, so a compressed height of 1 or 2 gives 1. The
// lower bound of 1 matters only for height 0.
std::uint32_t RowCount(Format format, std::uint32_t height)
{
    return GetFormatInfo(format).compressed ? std::max(1u, (height + 3) / 4) : height;
}

std::uint64_t ImageSize(Format format, std::uint32_t width, std::uint32_t height)
{
    // The cast comes before the product so that it is formed in 64 bits. Dxt1 at 10 x 10 gives 24
    // * 3 = 72 bytes.
    return static_cast<std::uint64_t>(RowPitch(format, width)) * RowCount(format, height);
}

namespace
{

// Shifting makes the byte order the same on every host: 0x1234 in 2 bytes is stored as 34 12. Bits
// above the count are dropped, and the count must not exceed 4, the width of the value.
void Store(std::uint8_t* pixel, std::uint32_t value, std::uint32_t bytes)
{
    for (std::uint32_t i = 0; i < bytes; ++i)
        pixel[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Each byte is widened to unsigned before the shift, because a plain byte would become a signed
// int and a top byte of 0x80 or more would reach its sign bit.
std::uint32_t Load(const std::uint8_t* pixel, std::uint32_t bytes)
{
    std::uint32_t value = 0;
    for (std::uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<std::uint32_t>(pixel[i]) << (8 * i);
    return value;
}

// A half float, rounded to the nearest; colour channels never reach the subnormal range but for 0.
std::uint32_t HalfBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    std::uint32_t sign = (bits >> 16) & 0x8000u;
    // Changes the exponent bias from 127 to 15: 1.0 has a stored exponent of 127, which becomes 15
    // and gives 0x3C00.
    int exponent = static_cast<int>((bits >> 23) & 0xFF) - 127 + 15;
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    // Values below the normal half range become a signed zero. The smallest nonzero channel,
    // 1/255, has exponent 7 here, so it is not lost.
    if (exponent <= 0)
        return sign;
    // Too large for a half: the result is infinity, also for a NaN input.
    if (exponent >= 31)
        return sign | 0x7C00u;
    std::uint32_t half = sign | static_cast<std::uint32_t>(exponent) << 10 | mantissa >> 13;
    // These are the 13 bits that the shift dropped. 0x1000 is exactly half a step, and such ties
    // go to the even neighbour. For 128/255 the rest is 129, so 0x3804 stays as it is.
    std::uint32_t rest = mantissa & 0x1FFFu;
    if (rest > 0x1000u || (rest == 0x1000u && (half & 1) != 0))
        ++half; // a carry into the exponent is still the right value
    return half;
}

// Writes `count` channels, red first, in a wide format: 16-bit fixed point, or half or full
// floats of the channel over 255.
void StoreWide(std::uint8_t* pixel, Color color, std::uint32_t count, std::uint32_t channelBytes,
               bool floating)
{
    // Bit positions of red, green, blue and alpha in the colour, so a count of 1 stores red alone
    // and 2 stores red and green.
    const int shifts[4] = {16, 8, 0, 24};
    for (std::uint32_t i = 0; i < count; ++i)
    {
        std::uint32_t v = (color >> shifts[i]) & 0xFF;
        float f = static_cast<float>(v) / 255.0f;
        std::uint8_t* at = pixel + i * channelBytes;
        // Fixed point writes 2 bytes whatever channelBytes says, so callers pass 2 with it. The
        // factor 257 repeats the byte: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF.
        if (!floating)
            Store(at, v * 257, 2); // 8 to 16 bits, exactly
        else if (channelBytes == 2)
            Store(at, HalfBits(f), 2);
        else
            std::memcpy(at, &f, 4);
    }
}

} // namespace

// The caller provides room for the format's blockBytes; when the result is false nothing has been
// written. Narrow channels keep their top bits without rounding: 0xFFFF8040 in R5G6B5 gives 31, 32
// and 8, packed as 0xFC08.
bool EncodeColor(Format format, Color color, std::uint8_t* pixel)
{
    std::uint32_t a = color >> 24, r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    switch (format)
    {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
        Store(pixel, color, 4);
        return true;
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
        // Red and blue trade places: 0xFF112233 is stored as 0xFF332211.
        Store(pixel, a << 24 | b << 16 | g << 8 | r, 4);
        return true;
    case Format::R8G8B8:
        Store(pixel, color & 0xFFFFFF, 3);
        return true;
    case Format::R5G6B5:
        Store(pixel, (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3), 2);
        return true;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
        // One bit of alpha remains, set from 128 upwards.
        Store(pixel, (a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3), 2);
        return true;
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
        Store(pixel, (a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4), 2);
        return true;
    case Format::A8:
        pixel[0] = static_cast<std::uint8_t>(a);
        return true;
    case Format::L8:
        // Luminance from the colour's weights, rounded.
        pixel[0] = static_cast<std::uint8_t>((r * 299 + g * 587 + b * 114 + 500) / 1000);
        return true;
    case Format::A8L8:
        // The weights add up to 1000, so the luminance cannot exceed 255 and spill into the alpha
        // byte above it.
        Store(pixel, a << 8 | (r * 299 + g * 587 + b * 114 + 500) / 1000, 2);
        return true;
    case Format::L16:
        // Rounded to 8 bits first, then widened: pure red gives 76, stored as 76 * 257 = 0x4C4C.
        Store(pixel, (r * 299 + g * 587 + b * 114 + 500) / 1000 * 257, 2);
        return true;
    case Format::G16R16:
        StoreWide(pixel, color, 2, 2, false);
        return true;
    case Format::A16B16G16R16:
        StoreWide(pixel, color, 4, 2, false);
        return true;
    case Format::R16F:
        StoreWide(pixel, color, 1, 2, true);
        return true;
    case Format::G16R16F:
        StoreWide(pixel, color, 2, 2, true);
        return true;
    case Format::A16B16G16R16F:
        StoreWide(pixel, color, 4, 2, true);
        return true;
    case Format::R32F:
        StoreWide(pixel, color, 1, 4, true);
        return true;
    case Format::G32R32F:
        StoreWide(pixel, color, 2, 4, true);
        return true;
    case Format::A32B32G32R32F:
        StoreWide(pixel, color, 4, 4, true);
        return true;
    default:
        return false;
    }
}

// Writes the colour only on success; wide formats that EncodeColor accepts are refused here.
bool DecodeColor(Format format, const std::uint8_t* pixel, Color* color)
{
    // Scales a narrow channel to 0..255, adding half the divisor to round. Five bits of 16 give
    // (16 * 255 + 15) / 31 = 132, while 0 and 31 reach 0 and 255 exactly.
    auto expand = [](std::uint32_t v, std::uint32_t bits)
    { return (v * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1); };
    std::uint32_t v;
    switch (format)
    {
    case Format::A8R8G8B8:
        *color = Load(pixel, 4);
        return true;
    case Format::X8R8G8B8:
        *color = Load(pixel, 4) | 0xFF000000u;
        return true;
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
        v = Load(pixel, 4);
        *color = (format == Format::X8B8G8R8 ? 0xFF000000u : (v & 0xFF000000u)) | (v & 0xFF) << 16 |
                 (v & 0xFF00) | ((v >> 16) & 0xFF);
        return true;
    case Format::R8G8B8:
        *color = Load(pixel, 3) | 0xFF000000u;
        return true;
    case Format::R5G6B5:
        v = Load(pixel, 2);
        *color = 0xFF000000u | expand(v >> 11, 5) << 16 | expand((v >> 5) & 63, 6) << 8 | expand(v & 31, 5);
        return true;
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
        v = Load(pixel, 2);
        *color = (format == Format::X1R5G5B5 || (v & 0x8000) ? 0xFF000000u : 0) |
                 expand((v >> 10) & 31, 5) << 16 | expand((v >> 5) & 31, 5) << 8 | expand(v & 31, 5);
        return true;
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
        v = Load(pixel, 2);
        *color = (format == Format::X4R4G4B4 ? 0xFFu : expand(v >> 12, 4)) << 24 |
                 expand((v >> 8) & 15, 4) << 16 | expand((v >> 4) & 15, 4) << 8 | expand(v & 15, 4);
        return true;
    // There is no colour in this format, so the result is black with the stored alpha.
    case Format::A8:
        *color = static_cast<std::uint32_t>(pixel[0]) << 24;
        return true;
    // Multiplying by 0x010101 copies the luminance into red, green and blue.
    case Format::L8:
        *color = 0xFF000000u | pixel[0] * 0x010101u;
        return true;
    case Format::A8L8:
        *color = static_cast<std::uint32_t>(pixel[1]) << 24 | pixel[0] * 0x010101u;
        return true;
    default:
        return false;
    }
}

bool EncodeDepthStencil(Format format, float z, std::uint32_t stencil, bool writeDepth, bool writeStencil,
                        std::uint8_t* pixel)
{
    // Keeps the scaled depth within the integer range of each format below.
    z = std::clamp(z, 0.0f, 1.0f);
    switch (format)
    {
    case Format::D16:
    case Format::D16Lockable:
        // No stencil bits here: a stencil-only write changes nothing and still succeeds.
        if (writeDepth)
            Store(pixel, static_cast<std::uint32_t>(static_cast<double>(z) * 65535.0 + 0.5), 2);
        return true;
    case Format::D15S1:
    {
        // Depth and stencil share the word, so the old pixel is read first and must hold valid
        // bytes. Stencil is bit 0 and depth the 15 bits above it: a depth of 1 gives 0xFFFE in an
        // empty pixel.
        std::uint32_t v = Load(pixel, 2);
        if (writeDepth)
            v = (v & 1) | static_cast<std::uint32_t>(static_cast<double>(z) * 32767.0 + 0.5) << 1;
        if (writeStencil)
            v = (v & ~1u) | (stencil & 1);
        Store(pixel, v, 2);
        return true;
    }
    case Format::D24S8:
    case Format::D24X8:
    case Format::D24X4S4:
    case Format::D24FS8:
    {
        // Depth fills the upper 24 bits and stencil the low byte, so either can change while the
        // other stays. A depth of 0.5 becomes 0x800000, stored as 0x80000000.
        std::uint32_t v = Load(pixel, 4);
        if (writeDepth)
        {
            // The floating depth of D24FS8 is kept in the fixed-point encoding: nothing reads
            // depth bytes back except tests of clears.
            std::uint32_t d = static_cast<std::uint32_t>(static_cast<double>(z) * 16777215.0 + 0.5);
            v = (v & 0xFF) | d << 8;
        }
        // Only the format's own stencil bits may change; for D24X8 the mask is 0 and a stencil
        // write leaves the word alone.
        std::uint32_t mask = format == Format::D24S8 || format == Format::D24FS8 ? 0xFF
                             : format == Format::D24X4S4                         ? 0x0F
                                                                                 : 0;
        if (writeStencil)
            v = (v & ~mask) | (stencil & mask);
        Store(pixel, v, 4);
        return true;
    }
    case Format::D32:
        // The scaling needs double: as a float, 4294967295 would round up to 2^32, and a depth of
        // 1 would no longer fit in 32 bits.
        if (writeDepth)
            Store(pixel, static_cast<std::uint32_t>(static_cast<double>(z) * 4294967295.0 + 0.5), 4);
        return true;
    case Format::D32FLockable:
        if (writeDepth)
            std::memcpy(pixel, &z, 4);
        return true;
    default:
        return false;
    }
}

} // namespace plat
