/*
 * Builds one square of ground in two stages: the constructor picks and loads the noise maps, and
 * SetUp later copies the terrain patch and fills the vertex and index buffers. Bind then passes
 * the bump parameters to the render manager before the base class binds those buffers. The
 * parameters are built once and hold addresses taken from the map resources, so the handles in
 * noiseMaps_ have to be held for as long as the parameters are used.
 */
#include "Game/World/VillageSection.h"

#include "Display/RenderMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Game/World/MultiplyWithCarryRNG.h"

#include <cstring>

namespace zr
{

VillageSection::VillageSection()
{
    for (int m = 0; m < kNoiseMapCount; ++m)
    {
        // Drawn before the texture manager is looked up, so the shared generator moves on by the
        // same four steps whether or not textures can load. The mask keeps the low four bits: 0x2B
        // gives map 11.
        noiseNumbers_[std::size_t(m)] = int(SharedRNG.Next() & 15u);
        if (TextureResourceMgr* textures = TextureResourceMgr::Instance())
            noiseMaps_[std::size_t(m)] =
                textures->LoadTexture(NoiseMapFileName(noiseNumbers_[std::size_t(m)]), plat::Format::Unknown,
                                      plat::Pool::Managed, 0, -1);
    }
    // A missing map leaves its parameter without a value, which the render manager skips.
    for (int m = 0; m < kNoiseMapCount; ++m)
    {
        const TextureFileResource* map = noiseMaps_[std::size_t(m)].Get();
        bumpParameters_.emplace_back("BumpMapTexture" + std::to_string(m + 1),
                                     map != nullptr ? map->GetTextureAddress() : nullptr, -1);
    }
}

// Last first, as they were taken.
VillageSection::~VillageSection()
{
    for (int m = kNoiseMapCount - 1; m >= 0; --m)
        noiseMaps_[std::size_t(m)] = TextureFileHandle();
}

std::string VillageSection::NoiseMapFileName(int number)
{
    return "Resources\\Textures\\noiseNormalMap" + std::to_string(number) + "c.dds";
}

const std::array<std::uint16_t, VillageSection::kIndexCount>& VillageSection::PatchIndices()
{
    // Built on the first call and then shared by the sections, since the indices depend only on
    // the patch size.
    static const std::array<std::uint16_t, kIndexCount> indices = []
    {
        std::array<std::uint16_t, kIndexCount> out{};
        std::size_t k = 0;
        for (int r = 0; r < kPatchSide - 1; ++r)
            for (int c = 0; c < kPatchSide - 1; ++c)
            {
                // Row 1, column 2 gives e = 19 and the triangles (19, 36, 20) and (20, 36, 37).
                // The last cell has e = 270 and reaches vertex 288, so 16 bits are enough.
                const int e = r * kPatchSide + c;
                for (int index : {e, e + kPatchSide, e + 1, e + 1, e + kPatchSide, e + kPatchSide + 1})
                    out[k++] = std::uint16_t(index);
            }
        return out;
    }();
    return indices;
}

void VillageSection::SetUp(int column, int row, const TerrainVertices& terrain)
{
    width_ = height_ = kPatchSide;
    column_ = column;
    row_ = row;
    // Sections advance by 16 vertices, not 17, which makes the last column of one the first of the
    // next. Section (2, 1) starts at vertex 16 * 129 + 32 = 2096, and section 7 ends at 7 * 16 +
    // 16 = 128, the last of a terrain row. Column and row must be 0 to 7.
    const int step = kPatchSide - 1;
    patch_.resize(std::size_t(kPatchVertexCount));
    for (int r = 0; r < kPatchSide; ++r)
        for (int c = 0; c < kPatchSide; ++c)
            patch_[std::size_t(r * kPatchSide + c)] =
                terrain[std::size_t((row * step + r) * kTerrainVertsPerSide + column * step + c)];

    CreateVertexBuffer(kPatchVertexCount, kStride, kVertexFormat, plat::PrimitiveType::TriangleStrip);
    if (VBResource* vb = vertexBuffer_.Get())
    {
        if (void* to = vb->Lock(0, kPatchVertexCount, 0))
        {
            // The copy is sized by the vertex struct and the buffer by kStride, so the two have to
            // agree.
            std::memcpy(to, patch_.data(), patch_.size() * sizeof(TerrainVertex));
            vb->Unlock();
        }
    }
    CreateIndexBuffer(kIndexCount, 101);
    if (IBResource* ib = indexBuffer_.Get())
    {
        if (void* to = ib->Lock(0, kIndexCount, 0))
        {
            std::memcpy(to, PatchIndices().data(), sizeof(std::uint16_t) * kIndexCount);
            ib->Unlock();
        }
    }
    // PatchIndices holds three indices per separate triangle, so the section has to be drawn as a
    // list, although the vertex buffer was created with the strip type.
    primitiveType_ = plat::PrimitiveType::TriangleList;
    // No optimised mesh exists on this platform yet: the section draws from its own buffers.
}

void VillageSection::Bind(bool softwareProcessing, int passFlags)
{
    if (RenderMgr* render = RenderMgr::Instance())
        render->SetEffectParameters(bumpParameters_);
    IndexedRenderableGeometry::Bind(softwareProcessing, passFlags);
}

} // namespace zr
