#pragma once
// Pictures for render tests: an image file read into 0xAARRGGBB pixels through our own image
// layer, written back as PNG, and compared channel by channel.
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace test
{

struct Picture
{
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    bool ok = false;

    std::uint32_t At(unsigned x, unsigned y) const { return argb[std::size_t{y} * width + x]; }
};

inline Picture DecodePicture(const std::string& path)
{
    Picture p;
    std::string bytes;
    if (!plat::File::ReadAll(path, bytes, false))
        return p;
    plat::ImageData image;
    if (!plat::DecodeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &image))
        return p;
    p.width = image.info.width;
    p.height = image.info.height;
    p.ok = plat::ToArgb(image.info.format, image.Level(0, 0).data(), p.width, p.height,
                        plat::RowPitch(image.info.format, p.width), &p.argb);
    return p;
}

inline bool WritePng(const std::filesystem::path& path, const Picture& p)
{
    plat::ImageData image;
    image.info.width = p.width;
    image.info.height = p.height;
    image.info.format = plat::Format::A8R8G8B8;
    image.levels.emplace_back(p.argb.size() * 4);
    std::memcpy(image.levels[0].data(), p.argb.data(), image.levels[0].size());
    std::vector<std::uint8_t> out;
    if (!plat::EncodeImage(plat::ImageFileFormat::Png, image, &out))
        return false;
    return plat::File::WriteAllAtomic(path.string(), std::string(out.begin(), out.end()));
}

// The largest difference of red, green or blue.
inline int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

// Red, green and blue added up: enough to tell brighter from darker.
inline int Luma(std::uint32_t c)
{
    return static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF));
}

// GLIMRA_UPDATE_GOLDEN set: the stored pictures are written anew from the run.
inline bool UpdatingGoldens()
{
    return std::getenv("GLIMRA_UPDATE_GOLDEN") != nullptr;
}

} // namespace test
