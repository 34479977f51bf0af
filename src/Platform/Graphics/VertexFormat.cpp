/*
 * Turns flexible-vertex-format codes into vertex sizes and element lists, and measures element
 * lists stream by stream. FvfVertexSize and DeclarationFromFvf walk the bits in the same order
 * (position with blend weights, normal, point size, diffuse, specular, texture coordinates), so a
 * part added to one must go at the same place in the other. Both refuse a format whose position
 * part PositionSize rates 0. No state is kept between calls.
 */
#include "Platform/Graphics/VertexFormat.h"

#include <algorithm>

namespace plat
{

std::uint32_t DeclTypeSize(DeclType type)
{
    switch (type)
    {
    case DeclType::Float1:
    case DeclType::Color:
    case DeclType::UByte4:
    case DeclType::Short2:
    case DeclType::UByte4N:
    case DeclType::Short2N:
    case DeclType::UShort2N:
    case DeclType::UDec3:
    case DeclType::Dec3N:
    case DeclType::Float16x2:
        return 4;
    case DeclType::Float2:
    case DeclType::Short4:
    case DeclType::Short4N:
    case DeclType::UShort4N:
    case DeclType::Float16x4:
        return 8;
    case DeclType::Float3:
        return 12;
    case DeclType::Float4:
        return 16;
    case DeclType::Unused:
        return 0;
    }
    // A value cast from outside the enum matches no case and ends here.
    return 0;
}

namespace
{

// Floats of texture coordinate set `index`.
std::uint32_t TexCoordFloats(std::uint32_t fvf, std::uint32_t index)
{
    // Two bits per set from bit 16 up: FvfTexCoordSize3(1) is 1 << 18, which reads back here as 1,
    // three floats. Unset bits mean two floats.
    switch ((fvf >> (index * 2 + 16)) & 3)
    {
    case 0:
        return 2;
    case 1:
        return 3;
    case 2:
        return 4;
    default:
        return 1;
    }
}

// Bytes of the position part with its blend weights; 0 when invalid.
std::uint32_t PositionSize(std::uint32_t fvf)
{
    switch (fvf & kFvfPositionMask)
    {
    case 0:
        return 0;
    case kFvfXyz:
        return 12;
    case kFvfXyzRhw:
    case kFvfXyzW:
        return 16;
    case kFvfXyzB1:
        return 16;
    case kFvfXyzB2:
        return 20;
    case kFvfXyzB3:
        return 24;
    case kFvfXyzB4:
        return 28;
    case kFvfXyzB5:
        return 32;
    default:
        return 0;
    }
}

// Relies on Float1 to Float4 having consecutive values: 3 floats give 0 + 3 - 1 = 2, Float3.
// `floats` must be 1 to 4; 5 would land on Color.
DeclType FloatType(std::uint32_t floats)
{
    return static_cast<DeclType>(static_cast<std::uint8_t>(DeclType::Float1) + floats - 1);
}

} // namespace

std::uint32_t FvfVertexSize(std::uint32_t fvf)
{
    std::uint32_t size = PositionSize(fvf);
    if (size == 0)
        return 0;
    if (fvf & kFvfNormal)
        size += 12;
    if (fvf & kFvfPointSize)
        size += 4;
    if (fvf & kFvfDiffuse)
        size += 4;
    if (fvf & kFvfSpecular)
        size += 4;
    // The field can hold up to 15, but a ninth set would shift by 32 bits in TexCoordFloats.
    std::uint32_t texCount = std::min<std::uint32_t>((fvf & kFvfTexCountMask) >> kFvfTexCountShift, 8);
    for (std::uint32_t i = 0; i < texCount; ++i)
        size += 4 * TexCoordFloats(fvf, i);
    return size;
}

bool DeclarationFromFvf(std::uint32_t fvf, std::vector<VertexElement>& elements)
{
    elements.clear();
    if (PositionSize(fvf) == 0)
        return false;
    std::uint16_t offset = 0;
    // Packs each element straight behind the last one, without padding, in stream 0.
    auto add = [&](DeclType type, DeclUsage usage, std::uint8_t index)
    {
        elements.push_back({0, offset, type, kDeclMethodDefault, usage, index});
        offset = static_cast<std::uint16_t>(offset + DeclTypeSize(type));
    };
    std::uint32_t position = fvf & kFvfPositionMask;
    if (position == kFvfXyzRhw)
        add(DeclType::Float4, DeclUsage::PositionT, 0);
    else if (position == kFvfXyzW)
        add(DeclType::Float4, DeclUsage::Position, 0);
    else
        add(DeclType::Float3, DeclUsage::Position, 0);
    // kFvfXyzW (0x4002) lies above this range, so only the blend formats enter.
    if (position >= kFvfXyzB1 && position <= kFvfXyzB5)
    {
        std::uint32_t betas = (position - kFvfXyzRhw) / 2; // B1 is 6, B5 is 14
        // The last beta's four bytes then hold indices, not a weight: B4 becomes Float3 weights
        // and four index bytes, still the 16 bytes PositionSize counts.
        bool lastIsIndices = (fvf & (kFvfLastBetaUByte4 | kFvfLastBetaColor)) != 0;
        std::uint32_t weights = lastIsIndices ? betas - 1 : betas;
        // Only B5 without an index flag gets here; the position already added is dropped again.
        if (weights > 4)
        {
            elements.clear();
            return false;
        }
        // B1 with an index flag has no weights left.
        if (weights > 0)
            add(FloatType(weights), DeclUsage::BlendWeight, 0);
        if (lastIsIndices)
            add((fvf & kFvfLastBetaUByte4) ? DeclType::UByte4 : DeclType::Color, DeclUsage::BlendIndices, 0);
    }
    if (fvf & kFvfNormal)
        add(DeclType::Float3, DeclUsage::Normal, 0);
    if (fvf & kFvfPointSize)
        add(DeclType::Float1, DeclUsage::PointSize, 0);
    if (fvf & kFvfDiffuse)
        add(DeclType::Color, DeclUsage::Color, 0);
    if (fvf & kFvfSpecular)
        add(DeclType::Color, DeclUsage::Color, 1);
    std::uint32_t texCount = std::min<std::uint32_t>((fvf & kFvfTexCountMask) >> kFvfTexCountShift, 8);
    for (std::uint32_t i = 0; i < texCount; ++i)
        add(FloatType(TexCoordFloats(fvf, i)), DeclUsage::TexCoord, static_cast<std::uint8_t>(i));
    elements.push_back(kDeclEnd);
    return true;
}

std::uint32_t DeclarationVertexSize(const VertexElement* elements, std::uint32_t stream)
{
    std::uint32_t size = 0;
    for (const VertexElement* e = elements; e != nullptr && !IsDeclEnd(*e); ++e)
    {
        // The farthest end counts, not the sum, so elements may come in any order, overlap or
        // leave gaps.
        if (e->stream == stream)
            size = std::max<std::uint32_t>(size, e->offset + DeclTypeSize(e->type));
    }
    return size;
}

} // namespace plat
