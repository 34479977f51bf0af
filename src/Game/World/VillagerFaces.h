#pragma once
// A villager's face texture, put together once at generation from three layer images chosen by
// its look: the face, then the hair and the eyes over it where their alpha says so. The face
// layer's own alpha is kept.
#include "Display/TextureResource.h"
#include "Game/World/VillagerLooks.h"

#include <cstdint>
#include <vector>

namespace zr
{

constexpr int kFaceTextureSize = 512;

// One layer's level 0 as locked: rows of B, G, R, A bytes.
struct FaceLayer
{
    const std::uint8_t* bits = nullptr;
    std::int32_t pitch = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Writes the face layer's width x height (at most 512 x 512) into out, rows of outPitch bytes.
// A hair or eye layer smaller than the face covers only what it has; the face shows elsewhere.
void ComposeFaceTexels(const FaceLayer& face, const FaceLayer& hair, const FaceLayer& eye, std::uint8_t* out,
                       std::int32_t outPitch);

// The composed 512 x 512 texture of the look; empty when a layer cannot be loaded or is not of
// 32-bit texels (the loader has logged a missing file). Given keptLayers, the layers' handles
// go there, so the next face of a generation finds them loaded instead of loading them again.
TextureFileHandle ComposeFaceTexture(const FaceLook& look, const char* facePrefix, const char* eyePrefix,
                                     const char* hairPrefix,
                                     std::vector<TextureFileHandle>* keptLayers = nullptr);

} // namespace zr
