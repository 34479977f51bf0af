/*
 * Reads a texture file into a colour ramp by locking its top level in system memory and packing
 * the texels tightly; the ramp is cleared first and assigned last, so a failure in between leaves
 * it empty.
 */
#include "Game/World/WorldTextures.h"

#include "Display/TextureResourceMgr.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace VQ::OBJ
{

void LoadColorRamp(const char* fileName, zr::ColorRamp& ramp)
{
    ramp.Clear();
    zr::TextureResourceMgr* textures = zr::TextureResourceMgr::Instance();
    if (textures == nullptr)
        return;
    const zr::TextureFileHandle handle =
        textures->LoadTexture(fileName, plat::Format::X8R8G8B8, plat::Pool::SystemMem, 0, 1);
    plat::Texture* texture = handle.Get() != nullptr ? handle->GetTexture2D() : nullptr;
    if (texture == nullptr)
        return;
    plat::SurfaceDesc desc;
    // The copy below steps four bytes a texel, so any other format is refused.
    if (plat::Failed(texture->GetLevelDesc(0, &desc)) || desc.format != plat::Format::X8R8G8B8)
        return;
    plat::LockedRect locked;
    if (plat::Failed(texture->LockRect(0, &locked, nullptr, plat::kLockReadOnly)) || locked.bits == nullptr)
        return;
    // X8R8G8B8 keeps blue, green, red, unused in memory order.
    std::vector<std::uint8_t> bgr(std::size_t(desc.width) * desc.height * 3);
    for (std::uint32_t y = 0; y < desc.height; ++y)
    {
        // Rows lie pitch bytes apart, which can exceed width times 4, while the packed copy of a
        // 3-texel row takes 9 bytes.
        const auto* row = static_cast<const std::uint8_t*>(locked.bits) + std::ptrdiff_t(y) * locked.pitch;
        for (std::uint32_t x = 0; x < desc.width; ++x)
            std::memcpy(&bgr[(std::size_t(y) * desc.width + x) * 3], row + std::size_t(x) * 4, 3);
    }
    texture->UnlockRect(0);
    ramp.Assign(desc.width, desc.height, bgr);
}

} // namespace VQ::OBJ
