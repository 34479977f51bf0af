/*
 * Rasterises noise-jittered ellipses into byte masks and turns such a mask into a texture. The
 * name is hashed to an offset, fixed multiples of that offset feed the gradient noise, and the
 * samples shift and widen a set of base circles. Draw then fills their pixel boxes into a bitmap
 * and reduces it to one byte per texel. The texture is a separate step that only reads the
 * finished mask.
 */
#include "Game/World/VillageBorderMask.h"

#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Game/World/Noise.h"
#include "Game/World/VillageNameHash.h"
#include "Platform/Raster/Bitmap.h"

#include <cmath>
#include <cstring>

namespace
{

constexpr plat::RasterColor kWhite = 0xFFFFFFu;
constexpr plat::RasterColor kBlack = 0x000000u;

// Truncates toward zero; a degenerate site (NaN, infinite) must not reach an int conversion.
int ToPixel(float v)
{
    // The limit is 2^27, well inside the range of int, so the casts below are defined for
    // infinities too.
    constexpr float kLimit = 134217728.0f; // the drawing space clamps there anyway
    if (std::isnan(v))
        return 0;
    if (v >= kLimit)
        return static_cast<int>(kLimit);
    if (v <= -kLimit)
        return -static_cast<int>(kLimit);
    return static_cast<int>(v);
}

float N(float t)
{
    return GradientNoise(t);
}

template <std::size_t Count> void Draw(const std::array<MaskCircle, Count>& circles, MaskTexels& mask)
{
    plat::RasterBitmap bitmap(kMaskSize, kMaskSize);
    // White goes down first, so overlapping circles simply merge in black and a texel no circle
    // reaches ends as 255.
    bitmap.FillRect(0, 0, kMaskSize, kMaskSize, kWhite);
    for (const MaskCircle& c : circles)
    {
        const MaskBox box = CircleBox(c);
        bitmap.Ellipse(box.left, box.top, box.right, box.bottom, kBlack);
    }
    for (int y = 0; y < kMaskSize; ++y)
        for (int x = 0; x < kMaskSize; ++x)
            mask[static_cast<std::size_t>(y * kMaskSize + x)] = bitmap.GetPixel(x, y) == kWhite ? 255 : 0;
}

} // namespace

MaskBox CircleBox(const MaskCircle& c)
{
    // Truncated, not rounded: the middle border circle spans (0.5 - 0.425) * 256 = 19.2 to 236.8
    // and gets the box 19 to 236.
    return {ToPixel((c.x - c.rx) * 256.0f), ToPixel((c.y - c.ry) * 256.0f), ToPixel((c.x + c.rx) * 256.0f),
            ToPixel((c.y + c.ry) * 256.0f)};
}

std::array<MaskCircle, 5> BorderCircles(std::string_view villageName)
{
    // The border takes only the x part of the offset; the lake uses both parts.
    const float o = VillageNameOffset(villageName, 5.0f).x;
    struct Circle
    {
        float x, y, r;
    };
    Circle c0{0.5f, 0.5f, 0.425f};
    Circle c1{0.3f, 0.3f, 0.12f};
    Circle c2{0.7f, 0.3f, 0.12f};
    Circle c3{0.3f, 0.7f, 0.12f};
    Circle c4{0.7f, 0.7f, 0.12f};

    // Corner circles only ever move outward and grow.
    c1.x -= std::fabs(N(1.17f * o) * 0.15f);
    c2.x += std::fabs(N(2.17f * o) * 0.15f);
    c3.x -= std::fabs(N(4.17f * o) * 0.15f);
    c4.x += std::fabs(N(5.17f * o) * 0.15f);
    c1.y -= std::fabs(N(6.17f * o) * 0.15f);
    c2.y -= std::fabs(N(7.17f * o) * 0.15f);
    c3.y += std::fabs(N(8.17f * o) * 0.15f);
    c4.y += std::fabs(N(9.17f * o) * 0.15f);
    // Each radius reuses the sample of its circle's x shift, so a circle pushed further out is
    // also larger. With a sample of 0.5 the first circle moves from x = 0.3 to 0.225 and its
    // radius grows from 0.12 to 0.15.
    c1.r += std::fabs(N(1.17f * o) * 0.06f);
    c2.r += std::fabs(N(2.17f * o) * 0.12f);
    c3.r += std::fabs(N(4.17f * o) * 0.12f);
    c4.r += std::fabs(N(5.17f * o) * 0.06f);

    // Only the first and last corner circles can be taller than wide. With the same sample of 0.5
    // the first gets rx = 0.15 and ry = 0.18.
    return {{{c0.x, c0.y, c0.r, c0.r},
             {c1.x, c1.y, c1.r, c1.r + std::fabs(N(1.17f * o) * 0.06f)},
             {c2.x, c2.y, c2.r, c2.r},
             {c3.x, c3.y, c3.r, c3.r},
             {c4.x, c4.y, c4.r, c4.r + std::fabs(N(22.17f * o) * 0.06f)}}};
}

std::array<MaskCircle, 3> LakeCircles(std::string_view villageName, float siteX, float siteZ, int size)
{
    const float fsize = static_cast<float>(size);
    // For a size of 150, a site at x = 75, z = 30 lands at (0.5, 0.8).
    MaskCircle l0{siteX / fsize, 1.0f - siteZ / fsize, 0.05f, 0.05f};
    // Copied before any jitter: the first circle stays centred on the site whatever the noise
    // gives.
    MaskCircle l1 = l0;
    MaskCircle l2 = l0;
    const VillageOffset o = VillageNameOffset(villageName, 5.0f);
    // The shifts keep the sign of the noise, so the side circles may go either way; the radii
    // below take its absolute value and never shrink under 0.05.
    l1.x += N(1.17f * o.x) * 0.07f;
    l2.x += N(2.17f * o.x) * 0.07f;
    l1.y += N(6.17f * o.y) * 0.07f;
    l2.y += N(7.17f * o.y) * 0.07f;
    l1.rx += std::fabs(N(1.17f * o.y) * 0.025f);
    l2.rx += std::fabs(N(2.17f * o.y) * 0.025f);
    l1.ry = l1.rx;
    l2.ry = l2.rx;
    return {{l0, l1, l2}};
}

void DrawBorderMask(std::string_view villageName, MaskTexels& mask)
{
    Draw(BorderCircles(villageName), mask);
}

void DrawLakeMask(std::string_view villageName, float siteX, float siteZ, int size, MaskTexels& mask)
{
    Draw(LakeCircles(villageName, siteX, siteZ, size), mask);
}

std::vector<std::uint32_t> MaskToX8R8G8B8(const MaskTexels& mask)
{
    std::vector<std::uint32_t> texels(mask.size());
    for (std::size_t k = 0; k < mask.size(); ++k)
        texels[k] = mask[k] != 0 ? 0x00FFFFFFu : 0u;
    return texels;
}

zr::TextureFileHandle MakeMaskTexture(const MaskTexels& mask)
{
    zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance();
    zr::DeviceRef device;
    if (textures == nullptr || !device)
        return {};
    // Owned here, and released below whether or not the lock succeeds.
    plat::Surface* surface = nullptr;
    if (plat::Failed(device->CreateOffscreenPlainSurface(kMaskSize, kMaskSize, plat::Format::X8R8G8B8,
                                                         plat::Pool::SystemMem, &surface)))
        return {};
    zr::TextureFileHandle texture;
    plat::LockedRect locked;
    if (plat::Succeeded(surface->LockRect(&locked, nullptr, 0)))
    {
        const std::vector<std::uint32_t> texels = MaskToX8R8G8B8(mask);
        // Copied row by row, because the pitch of the surface may be larger than the 1024 bytes of
        // a mask row.
        for (int y = 0; y < kMaskSize; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + std::ptrdiff_t(y) * locked.pitch,
                        texels.data() + std::size_t(y) * kMaskSize, kMaskSize * sizeof(std::uint32_t));
        // The lock has to end before the surface is handed on for cloning.
        surface->UnlockRect();
        texture = textures->CloneTexture(surface);
    }
    surface->Release();
    return texture;
}
