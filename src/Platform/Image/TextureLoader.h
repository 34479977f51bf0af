#pragma once
// Textures and surfaces from image files and back: what the renderer loads its textures with,
// copies surfaces with and saves screenshots with. Paths are game paths (see System/Path.h).
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Image/ImageData.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat
{

// "Take it from the file" for sizes and levels (a full mip chain for levels), the default filter.
inline constexpr std::uint32_t kImageDefault = 0xFFFFFFFFu;

// Filters; the renderer's numbers.
inline constexpr std::uint32_t kImageFilterNone = 1;
inline constexpr std::uint32_t kImageFilterPoint = 2;
inline constexpr std::uint32_t kImageFilterLinear = 3;
inline constexpr std::uint32_t kImageFilterTriangle = 4;
inline constexpr std::uint32_t kImageFilterBox = 5;

struct TextureCreation
{
    std::uint32_t width = kImageDefault; // 0 or default: the file's
    std::uint32_t height = kImageDefault;
    std::uint32_t depth = kImageDefault;     // volumes only
    std::uint32_t mipLevels = kImageDefault; // 0 or default: the full chain
    std::uint32_t usage = 0;
    Format format = Format::Unknown; // Unknown: the file's
    Pool pool = Pool::Managed;
    std::uint32_t filter = kImageDefault;    // scaling to the requested size
    std::uint32_t mipFilter = kImageDefault; // the levels the file does not hold
    Color colorKey = 0;                      // 0: none; else matching pixels become transparent black
};

Result GetImageInfoFromFile(std::string_view path, ImageInfo* info);
Result GetImageInfoFromMemory(const void* data, std::size_t size, ImageInfo* info);

// info (optional) receives the file's description.
Result CreateTextureFromFile(GraphicsDevice* device, std::string_view path, const TextureCreation& creation,
                             ImageInfo* info, Texture** texture);
Result CreateCubeTextureFromFile(GraphicsDevice* device, std::string_view path,
                                 const TextureCreation& creation, ImageInfo* info, CubeTexture** texture);
Result CreateVolumeTextureFromFile(GraphicsDevice* device, std::string_view path,
                                   const TextureCreation& creation, ImageInfo* info, VolumeTexture** texture);
Result CreateTextureFromMemory(GraphicsDevice* device, const void* data, std::size_t size,
                               const TextureCreation& creation, ImageInfo* info, Texture** texture);

// Copies (converting and scaling) between surfaces; null rects mean whole surfaces. Surfaces that
// cannot be locked (render targets, default-pool textures) are copied through the device when
// the other side is a system-memory surface of the same size and format.
Result LoadSurfaceFromSurface(GraphicsDevice* device, Surface* destination, const Rect* destinationRect,
                              Surface* source, const Rect* sourceRect, std::uint32_t filter, Color colorKey);

// Remakes every level below sourceLevel from the one above it (box filter).
Result FilterTexture(BaseTexture* texture, std::uint32_t sourceLevel, std::uint32_t filter);

Result SaveSurfaceToFile(std::string_view path, ImageFileFormat format, Surface* surface, const Rect* rect);
Result SaveSurfaceToMemory(std::vector<std::uint8_t>* out, ImageFileFormat format, Surface* surface,
                           const Rect* rect);
// DDS keeps every level and face; the other formats get level 0 (of the first face or slice).
Result SaveTextureToFile(std::string_view path, ImageFileFormat format, BaseTexture* texture);

} // namespace plat
