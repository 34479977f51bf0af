#pragma once
// Vertex layouts: element lists, and the flexible-vertex-format codes that describe the common
// layouts in one number, with their byte sizes.
#include <cstdint>
#include <vector>

namespace plat
{

// Flexible vertex format bits.
inline constexpr std::uint32_t kFvfPositionMask = 0x400E;
inline constexpr std::uint32_t kFvfXyz = 0x002;
inline constexpr std::uint32_t kFvfXyzRhw = 0x004;
inline constexpr std::uint32_t kFvfXyzB1 = 0x006;
inline constexpr std::uint32_t kFvfXyzB2 = 0x008;
inline constexpr std::uint32_t kFvfXyzB3 = 0x00A;
inline constexpr std::uint32_t kFvfXyzB4 = 0x00C;
inline constexpr std::uint32_t kFvfXyzB5 = 0x00E;
inline constexpr std::uint32_t kFvfXyzW = 0x4002;
inline constexpr std::uint32_t kFvfNormal = 0x010;
inline constexpr std::uint32_t kFvfPointSize = 0x020;
inline constexpr std::uint32_t kFvfDiffuse = 0x040;
inline constexpr std::uint32_t kFvfSpecular = 0x080;
inline constexpr std::uint32_t kFvfTexCountMask = 0xF00;
inline constexpr std::uint32_t kFvfTexCountShift = 8;
inline constexpr std::uint32_t kFvfTex0 = 0x000;
inline constexpr std::uint32_t kFvfTex1 = 0x100;
inline constexpr std::uint32_t kFvfTex2 = 0x200;
inline constexpr std::uint32_t kFvfTex3 = 0x300;
inline constexpr std::uint32_t kFvfTex4 = 0x400;
inline constexpr std::uint32_t kFvfTex5 = 0x500;
inline constexpr std::uint32_t kFvfTex6 = 0x600;
inline constexpr std::uint32_t kFvfTex7 = 0x700;
inline constexpr std::uint32_t kFvfTex8 = 0x800;
inline constexpr std::uint32_t kFvfLastBetaUByte4 = 0x1000;
inline constexpr std::uint32_t kFvfLastBetaColor = 0x8000;

// Size of texture coordinate set `index`: 2 floats unless given otherwise.
constexpr std::uint32_t FvfTexCoordSize1(std::uint32_t index)
{
    return 3u << (index * 2 + 16);
}
constexpr std::uint32_t FvfTexCoordSize2(std::uint32_t)
{
    return 0;
}
constexpr std::uint32_t FvfTexCoordSize3(std::uint32_t index)
{
    return 1u << (index * 2 + 16);
}
constexpr std::uint32_t FvfTexCoordSize4(std::uint32_t index)
{
    return 2u << (index * 2 + 16);
}

enum class DeclType : std::uint8_t
{
    Float1 = 0,
    Float2 = 1,
    Float3 = 2,
    Float4 = 3,
    Color = 4, // 4 bytes blue, green, red, alpha read as 0..1
    UByte4 = 5,
    Short2 = 6,
    Short4 = 7,
    UByte4N = 8,
    Short2N = 9,
    Short4N = 10,
    UShort2N = 11,
    UShort4N = 12,
    UDec3 = 13,
    Dec3N = 14,
    Float16x2 = 15,
    Float16x4 = 16,
    Unused = 17,
};

enum class DeclUsage : std::uint8_t
{
    Position = 0,
    BlendWeight = 1,
    BlendIndices = 2,
    Normal = 3,
    PointSize = 4,
    TexCoord = 5,
    Tangent = 6,
    Binormal = 7,
    TessFactor = 8,
    PositionT = 9,
    Color = 10,
    Fog = 11,
    Depth = 12,
    Sample = 13,
};

inline constexpr std::uint8_t kDeclMethodDefault = 0;

struct VertexElement
{
    std::uint16_t stream = 0;
    std::uint16_t offset = 0;
    DeclType type = DeclType::Float3;
    std::uint8_t method = kDeclMethodDefault;
    DeclUsage usage = DeclUsage::Position;
    std::uint8_t usageIndex = 0;
    bool operator==(const VertexElement&) const = default;
};

// The terminator of an element list.
inline constexpr VertexElement kDeclEnd{0xFF, 0, DeclType::Unused, 0, DeclUsage::Position, 0};
inline bool IsDeclEnd(const VertexElement& e)
{
    return e.stream == 0xFF;
}

std::uint32_t DeclTypeSize(DeclType type); // 0 for Unused or unknown types

// Bytes of one vertex of the format; 0 for a format without a valid position part.
std::uint32_t FvfVertexSize(std::uint32_t fvf);
// The element list (terminated by kDeclEnd) equal to a format; false for formats that no
// element list can express (five blend weights, a bad position part).
bool DeclarationFromFvf(std::uint32_t fvf, std::vector<VertexElement>& elements);
// Bytes of one vertex of `stream` in an element list (ends at kDeclEnd).
std::uint32_t DeclarationVertexSize(const VertexElement* elements, std::uint32_t stream);

} // namespace plat
