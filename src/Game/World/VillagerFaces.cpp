/*
 * Loads the three layer images of a look, blends them on the CPU into a system memory surface and
 * clones that surface into a texture. ComposeFaceTexture runs these steps and returns an empty
 * handle when one of its checks fails. LockedLayer keeps a layer's texels readable for the length
 * of a scope, and ComposeFaceTexels works on the plain bytes it exposes, without needing a device.
 */
#include "Game/World/VillagerFaces.h"

#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace zr
{
namespace
{

// About 1 / 255, which scales an alpha byte to the range 0 to 1.
constexpr float kByteToUnit = 0.003921569f;

// Null means the layer has nothing at this position, which Cover takes as nothing to draw; this is
// how a small hair or eye layer ends early. With a pitch of 2048, texel (3, 2) lies at byte 2 *
// 2048 + 3 * 4 = 4108.
const std::uint8_t* Texel(const FaceLayer& layer, std::uint32_t x, std::uint32_t y)
{
    if (layer.bits == nullptr || x >= layer.width || y >= layer.height)
        return nullptr;
    return layer.bits + std::ptrdiff_t(y) * layer.pitch + std::ptrdiff_t(x) * 4;
}

// The layer's colour over what lies below, by the layer's alpha.
void Cover(std::uint8_t* below, const std::uint8_t* layer)
{
    if (layer == nullptr)
        return;
    // Alpha 0 keeps the colour below and 255 replaces it. In between the sum is cut to a whole
    // number: alpha 128 with 200 over 100 gives 150.
    const float a = float(layer[3]) * kByteToUnit;
    for (int c = 0; c < 3; ++c)
        below[c] = std::uint8_t(a * float(layer[c]) + (1.0f - a) * float(below[c]));
}

// The blending steps through texels four bytes at a time and reads the fourth as alpha, so other
// formats are turned away before locking.
bool IsFourByteFormat(plat::Format format)
{
    return format == plat::Format::A8R8G8B8 || format == plat::Format::X8R8G8B8;
}

// Level 0 of a loaded layer, locked for reading; unlocks when it goes.
class LockedLayer
{
public:
    // texture_ stays set only if the lock succeeded. Each failure clears it, so IsLocked reports
    // false and the destructor does not unlock what was never locked.
    explicit LockedLayer(const TextureFileHandle& handle)
    {
        texture_ = handle.Get() != nullptr ? handle->GetTexture2D() : nullptr;
        plat::SurfaceDesc desc;
        if (texture_ == nullptr || plat::Failed(texture_->GetLevelDesc(0, &desc)) ||
            !IsFourByteFormat(desc.format))
        {
            texture_ = nullptr;
            return;
        }
        plat::LockedRect locked;
        if (plat::Failed(texture_->LockRect(0, &locked, nullptr, plat::kLockReadOnly)))
        {
            texture_ = nullptr;
            return;
        }
        layer_ = {static_cast<const std::uint8_t*>(locked.bits), locked.pitch, desc.width, desc.height};
    }
    ~LockedLayer()
    {
        if (texture_ != nullptr)
            texture_->UnlockRect(0);
    }
    // A copy would unlock the same level a second time.
    LockedLayer(const LockedLayer&) = delete;
    LockedLayer& operator=(const LockedLayer&) = delete;

    bool IsLocked() const { return texture_ != nullptr; }
    const FaceLayer& Get() const { return layer_; }

private:
    plat::Texture* texture_ = nullptr;
    FaceLayer layer_;
};

} // namespace

// The face decides the area written: a 256 x 256 face fills only the top left quarter of a 512 x
// 512 target, and a larger one is cropped to 512. The face must have texels for its stated size,
// because its pointer is copied from without a null test.
void ComposeFaceTexels(const FaceLayer& face, const FaceLayer& hair, const FaceLayer& eye, std::uint8_t* out,
                       std::int32_t outPitch)
{
    const std::uint32_t width = std::min<std::uint32_t>(face.width, kFaceTextureSize);
    const std::uint32_t height = std::min<std::uint32_t>(face.height, kFaceTextureSize);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
        {
            const std::uint8_t* below = Texel(face, x, y);
            std::uint8_t* texel = out + std::ptrdiff_t(y) * outPitch + std::ptrdiff_t(x) * 4;
            std::memcpy(texel, below, 4);
            Cover(texel, Texel(hair, x, y));
            // Eyes are blended after hair, so they stay visible where both cover a texel.
            Cover(texel, Texel(eye, x, y));
            texel[3] = below[3];
        }
}

TextureFileHandle ComposeFaceTexture(const FaceLook& look, const char* facePrefix, const char* eyePrefix,
                                     const char* hairPrefix, std::vector<TextureFileHandle>* keptLayers)
{
    TextureResourceMgr* textures = TextureResourceMgr::Instance();
    DeviceRef device;
    if (textures == nullptr || !device)
        return {};
    const auto name = [](const char* prefix, int number)
    { return std::string(prefix) + std::to_string(number) + ".tga"; };
    // Face, hair, eyes: the order the layers have always been loaded in. Only their top level is
    // read, so they are loaded without a mip chain.
    const auto load = [textures](const std::string& file)
    { return textures->LoadTexture(file, plat::Format::Unknown, plat::Pool::Managed, 0, 1); };
    const TextureFileHandle face = load(name(facePrefix, look.face));
    const TextureFileHandle hair = load(name(hairPrefix, look.hair));
    const TextureFileHandle eye = load(name(eyePrefix, look.eye));
    // Done before the check for missing layers, so the layers that did load are kept even when
    // this look fails.
    if (keptLayers != nullptr)
        for (const TextureFileHandle* layer : {&face, &hair, &eye})
            if (layer->Get() != nullptr)
                keptLayers->push_back(*layer);
    if (face.Get() == nullptr || hair.Get() == nullptr || eye.Get() == nullptr)
        return {};

    // Once created, the surface has to reach the Release at the end, which is why the code after
    // it has no early return.
    plat::Surface* surface = nullptr;
    if (plat::Failed(device->CreateOffscreenPlainSurface(
            kFaceTextureSize, kFaceTextureSize, plat::Format::A8R8G8B8, plat::Pool::SystemMem, &surface)))
        return {};
    TextureFileHandle composed;
    {
        // The inner block unlocks the layers before the surface is released.
        const LockedLayer faceLayer(face), hairLayer(hair), eyeLayer(eye);
        plat::LockedRect locked;
        // The surface is locked last, so it needs no unlocking when a layer is unusable.
        if (faceLayer.IsLocked() && hairLayer.IsLocked() && eyeLayer.IsLocked() &&
            plat::Succeeded(surface->LockRect(&locked, nullptr, 0)))
        {
            auto* out = static_cast<std::uint8_t*>(locked.bits);
            // Cleared row by row because the pitch may exceed the 2048 bytes of a row. A face
            // smaller than the surface leaves zeros around it.
            for (int y = 0; y < kFaceTextureSize; ++y)
                std::memset(out + std::ptrdiff_t(y) * locked.pitch, 0, kFaceTextureSize * 4);
            ComposeFaceTexels(faceLayer.Get(), hairLayer.Get(), eyeLayer.Get(), out, locked.pitch);
            surface->UnlockRect();
            // Cloned after the unlock, when the written texels belong to the surface again.
            composed = textures->CloneTexture(surface);
        }
        else if (!faceLayer.IsLocked() || !hairLayer.IsLocked() || !eyeLayer.IsLocked())
        {
            // Only an unusable layer is reported here; a failed surface lock gives an empty handle
            // without a message.
            QF::LogLine(QF::kLogGraphics, QF::kLogWarning)
                << "The face layers of look " << int(look.face) << ", " << int(look.hair) << ", "
                << int(look.eye) << " are not 32-bit images; the face has no texture.";
        }
    }
    surface->Release();
    return composed;
}

} // namespace zr
