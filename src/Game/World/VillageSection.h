#pragma once
// One of the 64 pieces the village ground is drawn in: the 17 x 17 patch of terrain vertices of
// one square of the 8 x 8 section grid, and four noise normal maps that the surface effects blend
// for the snow's fine relief. Neighbouring sections share their border vertices. The noise maps
// come from the program-wide generator, four draws per section built, so they are the only part
// of a village that does not follow from its name.
#include "Display/FXResource.h"
#include "Display/IndexedRenderableGeometry.h"
#include "Display/TextureResource.h"
#include "Game/World/TerrainHeights.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace zr
{

class VillageSection : public IndexedRenderableGeometry
{
public:
    static constexpr int kSectionsPerSide = 8;
    static constexpr int kSectionCount = kSectionsPerSide * kSectionsPerSide;
    static constexpr int kPatchSide = kTerrainVertsPerSide / kSectionsPerSide + 1; // 17
    static constexpr int kPatchVertexCount = kPatchSide * kPatchSide;              // 289
    static constexpr int kIndexCount = (kPatchSide - 1) * (kPatchSide - 1) * 6;    // 1536
    static constexpr int kNoiseMapCount = 4;
    static constexpr std::uint32_t kVertexFormat = 0x40212; // position, normal, two sets, the second of 3
    static constexpr unsigned kStride = 44;

    // Draws the four noise-map numbers from SharedRNG and loads their textures while the texture
    // manager exists.
    VillageSection();
    ~VillageSection() override;

    // Copies the patch of section (column, row) out of the 129 x 129 terrain vertices and builds
    // its buffers; without buffer managers the patch is kept but nothing can be drawn.
    void SetUp(int column, int row, const TerrainVertices& terrain);

    // The four bump maps on the current effect, then the buffers.
    void Bind(bool softwareProcessing, int passFlags) override;

    int GetColumn() const { return column_; }
    int GetRow() const { return row_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }
    // The number behind "Resources\\Textures\\noiseNormalMap<n>c.dds", 0 to 15, per slot.
    const std::array<int, kNoiseMapCount>& GetNoiseMapNumbers() const { return noiseNumbers_; }
    const TextureFileHandle& GetNoiseMap(int slot) const { return noiseMaps_[std::size_t(slot)]; }
    // "BumpMapTexture1" to "BumpMapTexture4", each pointing where its noise map keeps its texture.
    const std::vector<EffectParameter>& GetBumpParameters() const { return bumpParameters_; }
    // The patch as set up, row by row.
    const std::vector<TerrainVertex>& GetPatch() const { return patch_; }

    static std::string NoiseMapFileName(int number);
    // Two triangles per patch cell, (e, e + 17, e + 1) and (e + 1, e + 17, e + 18), in row order.
    static const std::array<std::uint16_t, kIndexCount>& PatchIndices();

private:
    int column_ = 0;
    int row_ = 0;
    int width_ = 32;
    int height_ = 32;
    std::array<int, kNoiseMapCount> noiseNumbers_{};
    std::array<TextureFileHandle, kNoiseMapCount> noiseMaps_;
    std::vector<EffectParameter> bumpParameters_;
    std::vector<TerrainVertex> patch_;
};

} // namespace zr
