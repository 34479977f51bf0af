#pragma once
// Images as the texture loader holds them between a file and a device texture, and the codecs
// that read and write them. Every reader checks sizes, counts and lengths against the bytes it
// was given and fails (false) on anything it cannot trust.
#include "Platform/Graphics/DeviceRules.h"
#include "Platform/Graphics/GraphicsTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat
{

// File formats; the renderer asks for them by these numbers.
enum class ImageFileFormat : std::uint32_t
{
    Bmp = 0,
    Jpg = 1,
    Tga = 2,
    Png = 3,
    Dds = 4,
};

struct ImageInfo
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 1;
    std::uint32_t mipLevels = 1;
    Format format = Format::Unknown;
    ResourceType resourceType = ResourceType::Texture; // Texture, CubeTexture or VolumeTexture
    ImageFileFormat imageFileFormat = ImageFileFormat::Dds;
};

// A decoded file: for every face (6 for a cube map, else 1) every mip level, each level's bytes
// packed (RowPitch of the format, all depth slices in turn). Levels are sized as the device sizes
// them (MipSize and FullMipCount in DeviceRules.h). Codecs other than DDS give one
// A8R8G8B8 or X8R8G8B8 level.
struct ImageData
{
    ImageInfo info;
    std::uint32_t faces = 1;
    std::vector<std::vector<std::uint8_t>> levels; // [face * info.mipLevels + level]

    const std::vector<std::uint8_t>& Level(std::uint32_t face, std::uint32_t level) const
    {
        return levels[face * info.mipLevels + level];
    }
};

// Reads any supported file (by its contents, not its name). infoOnly stops after the header.
bool DecodeImage(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly = false);

bool DecodeDds(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly);
bool DecodeTga(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly);
bool DecodeBmp(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly);
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly);
bool DecodePng(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly);

// Writers. DDS keeps the image's own format, faces and levels; the others write level 0 of face
// 0 of an A8R8G8B8 or X8R8G8B8 image (BMP and JPEG without alpha, TGA and PNG with it).
bool EncodeImage(ImageFileFormat format, const ImageData& image, std::vector<std::uint8_t>* out);

// Pixel conversion through 32-bit colours (0xAARRGGBB). Formats: those of EncodeColor and
// DecodeColor in PixelFormat.h plus DXT1 to DXT5.
bool ToArgb(Format format, const std::uint8_t* bytes, std::uint32_t width, std::uint32_t height,
            std::uint32_t pitch, std::vector<std::uint32_t>* argb);
bool FromArgb(Format format, const std::uint32_t* argb, std::uint32_t width, std::uint32_t height,
              std::uint8_t* bytes, std::uint32_t pitch);
bool CanConvert(Format format);

// Resamples with a box over each target pixel's footprint (nearest when enlarging, or always
// with point filtering).
void ResampleArgb(const std::uint32_t* src, std::uint32_t srcWidth, std::uint32_t srcHeight,
                  std::uint32_t* dst, std::uint32_t dstWidth, std::uint32_t dstHeight, bool point);

} // namespace plat
