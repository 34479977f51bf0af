/*
 * Builds small pictures with predictable pixels and reads them back, so a test can work out the
 * expected colour of any texel. MakeImage fills one tightly packed level, PixelAt reads a pixel of
 * that level, and Encode turns the picture into the bytes of a file format.
 */
#pragma once
// Small images made in code, for the codec and loader tests.
#include "Platform/Image/ImageData.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::test
{

// A width x height A8R8G8B8 image whose every pixel differs (alpha too).
inline ImageData MakeImage(std::uint32_t width, std::uint32_t height, bool alpha = true)
{
    ImageData image;
    image.info = {width,
                  height,
                  1,
                  1,
                  alpha ? Format::A8R8G8B8 : Format::X8R8G8B8,
                  ResourceType::Texture,
                  ImageFileFormat::Dds};
    std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * height * 4);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            // Bytes go in blue, green, red, alpha order, which a little-endian 32-bit read turns
            // into 0xAARRGGBB. Pixel (1, 0) gets 60, 30, 190, 225 and reads as 0xE1BE1E3C.
            std::uint8_t* p = level.data() + (y * width + x) * 4;
            p[0] = static_cast<std::uint8_t>(20 + 40 * x); // blue
            p[1] = static_cast<std::uint8_t>(30 + 50 * y); // green
            p[2] = static_cast<std::uint8_t>(200 - 10 * (x + y));
            p[3] = alpha ? static_cast<std::uint8_t>(255 - 30 * x - 7 * y) : 0xFF;
        }
    image.levels.push_back(std::move(level));
    return image;
}

inline std::uint32_t PixelAt(const ImageData& image, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t c;
    // Assumes four bytes a pixel and no row padding. Nothing checks x and y against the size.
    std::memcpy(&c, image.levels[0].data() + (y * image.info.width + x) * 4, 4);
    return c;
}

inline std::vector<std::uint8_t> Encode(ImageFileFormat format, const ImageData& image)
{
    std::vector<std::uint8_t> out;
    EncodeImage(format, image, &out);
    return out;
}

} // namespace plat::test
