// A villager's face from its three layers: where hair and eyes cover the face, the face's own
// alpha throughout, layers that do not fit, and the texture a generated villager is given.
#include "Game/World/VillagerFaces.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace
{

using Texel = std::array<std::uint8_t, 4>; // B, G, R, A

struct Image
{
    std::uint32_t width, height;
    std::vector<std::uint8_t> bytes;

    Image(std::uint32_t w, std::uint32_t h, Texel fill) : width(w), height(h), bytes(std::size_t(w) * h * 4)
    {
        for (std::size_t k = 0; k < bytes.size(); ++k)
            bytes[k] = fill[k % 4];
    }
    zr::FaceLayer Layer() const { return {bytes.data(), std::int32_t(width * 4), width, height}; }
};

Texel At(const std::vector<std::uint8_t>& out, std::uint32_t x, std::uint32_t y)
{
    const std::size_t k = (std::size_t(y) * zr::kFaceTextureSize + x) * 4;
    return {out[k], out[k + 1], out[k + 2], out[k + 3]};
}

TEST(FaceCompositionTest, HairThenEyesCoverTheFaceByTheirAlphaAndTheFaceKeepsItsOwn)
{
    struct Case
    {
        const char* name;
        Texel face, hair, eye, expected;
    };
    const Case cases[] = {
        {"opaque hair replaces", {10, 20, 30, 200}, {200, 100, 50, 255}, {0, 0, 0, 0}, {200, 100, 50, 200}},
        {"clear layers leave it", {10, 20, 30, 77}, {200, 100, 50, 0}, {255, 255, 255, 0}, {10, 20, 30, 77}},
        {"eyes go over the hair", {10, 20, 30, 255}, {200, 100, 50, 255}, {1, 2, 3, 255}, {1, 2, 3, 255}},
        // 128/255 of the hair, in floats, each channel truncated toward zero: the red of the face
        // keeps 126.99998 of its 255.
        {"half hair blends", {0, 100, 255, 255}, {255, 0, 0, 128}, {0, 0, 0, 0}, {128, 49, 126, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Image face(2, 2, c.face), hair(2, 2, c.hair), eye(2, 2, c.eye);
        std::vector<std::uint8_t> out(std::size_t(zr::kFaceTextureSize) * zr::kFaceTextureSize * 4, 0xEE);
        zr::ComposeFaceTexels(face.Layer(), hair.Layer(), eye.Layer(), out.data(), zr::kFaceTextureSize * 4);
        EXPECT_EQ(At(out, 1, 1), c.expected);
        // Beyond the face layer nothing is written.
        EXPECT_EQ(At(out, 2, 0), (Texel{0xEE, 0xEE, 0xEE, 0xEE}));
    }

    // A hair layer smaller than the face covers only what it has; one larger than the texture
    // is cut at 512.
    const Image face(4, 1, {10, 20, 30, 255}), hair(2, 1, {0, 0, 0, 255}), none(0, 0, {});
    std::vector<std::uint8_t> out(std::size_t(zr::kFaceTextureSize) * zr::kFaceTextureSize * 4, 0);
    zr::ComposeFaceTexels(face.Layer(), hair.Layer(), none.Layer(), out.data(), zr::kFaceTextureSize * 4);
    EXPECT_EQ(At(out, 1, 0), (Texel{0, 0, 0, 255}));
    EXPECT_EQ(At(out, 3, 0), (Texel{10, 20, 30, 255}));
    const Image wide(600, 1, {5, 6, 7, 8});
    zr::ComposeFaceTexels(wide.Layer(), none.Layer(), none.Layer(), out.data(), zr::kFaceTextureSize * 4);
    EXPECT_EQ(At(out, 511, 0), (Texel{5, 6, 7, 8}));
}

} // namespace
