#pragma once
// What the back ends need to know of a format to store, clear and fill it.
#include "Platform/Graphics/GraphicsTypes.h"

#include <cstdint>

namespace plat
{

struct FormatInfo
{
    std::uint32_t blockBytes = 0; // bytes per pixel, or per 4 x 4 block when compressed; 0 unknown
    bool compressed = false;
    bool depth = false;
    std::uint32_t stencilBits = 0;
};

FormatInfo GetFormatInfo(Format format);
inline bool IsDepthFormat(Format format)
{
    return GetFormatInfo(format).depth;
}

// Bytes from one row (of blocks) to the next, the number of such rows, and the bytes of one
// image of that size.
std::uint32_t RowPitch(Format format, std::uint32_t width);
std::uint32_t RowCount(Format format, std::uint32_t height);
std::uint64_t ImageSize(Format format, std::uint32_t width, std::uint32_t height);

// Writes a colour as one pixel of a colour format (little-endian; 16-bit and float channels take
// each 8-bit channel over 255). False for formats without a colour encoding (depth, compressed,
// unknown).
bool EncodeColor(Format format, Color color, std::uint8_t* pixel);
// Reads one pixel of the formats of 8 bits a channel or fewer back as a colour (alpha 0xFF
// where the format has none). False for the others.
bool DecodeColor(Format format, const std::uint8_t* pixel, Color* color);
// Writes a depth (0 to 1) and stencil value as one pixel of a depth format, keeping the parts the
// masks leave out. False for formats that are no depth formats.
bool EncodeDepthStencil(Format format, float z, std::uint32_t stencil, bool writeDepth, bool writeStencil,
                        std::uint8_t* pixel);

} // namespace plat
