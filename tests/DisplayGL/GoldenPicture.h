#pragma once
// Pictures the GL tests compare: read from image files, written as PNG, and the largest channel
// difference between two pixels. Stored pictures live in golden/ beside the tests;
// GLIMRA_UPDATE_GOLDEN=1 writes them anew from the run.
#include "Display/QuadSupport.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zr::test
{

inline const std::filesystem::path kGolden = std::filesystem::path(GLIMRA_TEST_SOURCE_DIR) / "golden";

struct Picture
{
    unsigned width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    bool ok = false;
};

inline Picture Decode(const std::string& path)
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
    return WritePng(path.string(), p.width, p.height, p.argb);
}

inline int ChannelDifference(std::uint32_t a, std::uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 24; shift += 8)
        most = std::max(
            most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return most;
}

inline bool UpdatingGolden()
{
    return std::getenv("GLIMRA_UPDATE_GOLDEN") != nullptr;
}

} // namespace zr::test
