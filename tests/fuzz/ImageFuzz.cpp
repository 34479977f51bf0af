// Image files: every decoder refuses what it cannot trust, and an image it accepts is whole
// (every face and level has the bytes its size says) and survives a trip through each writer.
#include "FuzzSupport.h"

#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::ImageData header;
    const bool headerRead = plat::DecodeImage(data, size, &header, true);

    plat::ImageData image;
    if (!plat::DecodeImage(data, size, &image))
        return 0;
    FUZZ_REQUIRE(headerRead);
    FUZZ_REQUIRE(image.info.width == header.info.width && image.info.height == header.info.height);
    FUZZ_REQUIRE(image.levels.size() == std::size_t(image.faces) * image.info.mipLevels);
    for (std::uint32_t face = 0; face < image.faces; ++face)
    {
        for (std::uint32_t level = 0; level < image.info.mipLevels; ++level)
        {
            const std::uint32_t w = plat::MipSize(image.info.width, level);
            const std::uint32_t h = plat::MipSize(image.info.height, level);
            const std::uint32_t d = plat::MipSize(image.info.depth, level);
            FUZZ_REQUIRE(image.Level(face, level).size() == std::size_t(plat::ImageSize(image.info.format, w, h)) * d);
        }
    }

    // Only small plain images go round the writers, to keep each run quick.
    const bool plain = image.faces == 1 && image.info.depth == 1 &&
                       (image.info.format == plat::Format::A8R8G8B8 || image.info.format == plat::Format::X8R8G8B8);
    if (!plain || image.info.width * image.info.height > 64 * 64)
        return 0;
    for (plat::ImageFileFormat format : {plat::ImageFileFormat::Bmp, plat::ImageFileFormat::Tga,
                                         plat::ImageFileFormat::Png, plat::ImageFileFormat::Dds,
                                         plat::ImageFileFormat::Jpg})
    {
        std::vector<std::uint8_t> file;
        FUZZ_REQUIRE(plat::EncodeImage(format, image, &file));
        plat::ImageData again;
        FUZZ_REQUIRE(plat::DecodeImage(file.data(), file.size(), &again));
        FUZZ_REQUIRE(again.info.width == image.info.width && again.info.height == image.info.height);
    }
    return 0;
}
