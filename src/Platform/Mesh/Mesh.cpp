/*
 * Keeps triangle meshes as byte arrays in processor memory, converts vertex elements between
 * formats and draws subsets through device buffers made on demand. Creation checks the declaration
 * and sizes the arrays; SortByAttribute then groups the faces and builds the table that DrawSubset
 * looks up. Writes to vertices or indices set a dirty flag, and the next draw of a listed subset
 * copies both arrays to the device first. Cloning into another element type and writing normals
 * both go through four floats. Normals and ray hits are computed from the processor copy, so they
 * need no device.
 */
#include "Platform/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace plat
{

namespace
{

// Copies the elements into `out`, puts the end marker back and sets the vertex size. On failure
// `out` may hold a partial list and `size` may be unset, so callers must use neither.
bool AcceptableDeclaration(const VertexElement* declaration, std::vector<VertexElement>& out,
                           std::uint32_t& size)
{
    out.clear();
    if (declaration == nullptr)
        return false;
    for (const VertexElement* e = declaration; !IsDeclEnd(*e); ++e)
    {
        // At most 64 elements are taken, which also bounds the walk over a list that lacks its end
        // marker.
        if (e->stream != 0 || DeclTypeSize(e->type) == 0 || out.size() >= 64)
            return false;
        out.push_back(*e);
    }
    size = DeclarationVertexSize(declaration, 0);
    out.push_back(kDeclEnd);
    return size > 0;
}

// The flexible format that gives exactly this declaration, or 0.
std::uint32_t SearchFvfOfDeclaration(const std::vector<VertexElement>& declaration)
{
    // The formats meshes use: a position with up to four weights and indices, normal, two
    // colours, up to eight 2-float coordinate sets.
    static const std::uint32_t positions[] = {kFvfXyz,   kFvfXyzB1, kFvfXyzB2, kFvfXyzB3,
                                              kFvfXyzB4, kFvfXyzB5, kFvfXyzRhw};
    for (std::uint32_t position : positions)
    {
        for (std::uint32_t beta : {0u, kFvfLastBetaUByte4, kFvfLastBetaColor})
        {
            // The beta flags say how the last blend value is stored, so they only go with
            // positions that carry blend values.
            if (beta != 0 && (position == kFvfXyz || position == kFvfXyzRhw))
                continue;
            // A bit set: 1 is the normal, 2 diffuse, 4 specular, so 5 tries a normal with a
            // specular colour.
            for (std::uint32_t extra = 0; extra < 8; ++extra)
            {
                for (std::uint32_t tex = 0; tex <= 8; ++tex)
                {
                    std::uint32_t fvf = position | beta | (tex << kFvfTexCountShift);
                    if (extra & 1)
                        fvf |= kFvfNormal;
                    if (extra & 2)
                        fvf |= kFvfDiffuse;
                    if (extra & 4)
                        fvf |= kFvfSpecular;
                    std::vector<VertexElement> candidate;
                    // A candidate must equal the whole list, element by element and in order;
                    // having the same usages is not enough.
                    if (DeclarationFromFvf(fvf, candidate) && candidate == declaration)
                        return fvf;
                }
            }
        }
    }
    return 0;
}

std::uint32_t FvfOfDeclaration(const std::vector<VertexElement>& declaration)
{
    // The search below tries some 1,500 formats; a program's meshes share a handful of
    // declarations, so each thread remembers the answers it found.
    thread_local std::vector<std::pair<std::vector<VertexElement>, std::uint32_t>> known;
    for (const auto& [elements, fvf] : known)
        if (elements == declaration)
            return fvf;
    const std::uint32_t fvf = SearchFvfOfDeclaration(declaration);
    // An answer of 0 is remembered too. Once 64 declarations are held, further ones are searched
    // again on each call instead of growing the list.
    if (known.size() < 64)
        known.emplace_back(declaration, fvf);
    return fvf;
}

// Splits the half into 1 sign, 5 exponent and 10 mantissa bits. Exponent 0 holds zero and the
// subnormals in steps of 2^-24, and 31 holds infinity and NaN. Otherwise the hidden bit 0x400 is
// put back: 0x3C00 has exponent 15 and mantissa 0, giving 1024 * 2^-10 = 1.
float HalfToFloat(std::uint16_t h)
{
    const std::uint32_t sign = (h >> 15) & 1;
    const std::uint32_t exponent = (h >> 10) & 0x1F;
    const std::uint32_t mantissa = h & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(static_cast<float>(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
    else
        value = std::ldexp(static_cast<float>(mantissa | 0x400), static_cast<int>(exponent) - 25);
    return sign ? -value : value;
}

std::uint16_t FloatToHalf(float f)
{
    if (std::isnan(f))
        return 0x7E00;
    const std::uint16_t sign = f < 0 ? 0x8000 : 0;
    f = std::fabs(f);
    if (f >= 65504.0f)
        return sign | 0x7C00;
    // 2^-24 is the smallest step a half can hold; anything below it becomes zero with the sign
    // kept.
    if (f < std::ldexp(1.0f, -24))
        return sign;
    int exponent;
    const float m = std::frexp(f, &exponent); // f = m * 2^exponent, m in [0.5, 1)
    // Below 2^-14 the result is subnormal: the number of 2^-24 steps is itself the bit pattern.
    // Rounding up to 1024 steps gives 0x400, which is the smallest normal half.
    if (exponent < -13)
        return static_cast<std::uint16_t>(sign | static_cast<std::uint16_t>(std::lround(std::ldexp(f, 24))));
    const auto mantissa = static_cast<std::uint32_t>(std::lround((m * 2.0f - 1.0f) * 1024.0f));
    // The mantissa is added, not or-ed, so that rounding up to 1024 carries into the exponent.
    // 1.9999 gives exponent 1 and mantissa 1024, so (15 << 10) + 1024 = 0x4000, which is 2.
    return static_cast<std::uint16_t>(sign | ((static_cast<std::uint32_t>(exponent + 14) << 10) + mantissa));
}

float Clamp01(float v)
{
    return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

float ClampSigned(float v)
{
    return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v);
}

} // namespace

// Wider types fall through to the narrower case of their family, so each case fills only its extra
// components. Components that a type lacks keep the defaults set first.
void ReadElement(DeclType type, const void* from, float out[4])
{
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    const auto* b = static_cast<const std::uint8_t*>(from);
    // These readers use memcpy because an element's address need not be aligned for its type.
    auto f = [&](int i)
    {
        float v;
        std::memcpy(&v, b + 4 * i, 4);
        return v;
    };
    auto s16 = [&](int i)
    {
        std::int16_t v;
        std::memcpy(&v, b + 2 * i, 2);
        return v;
    };
    auto u16 = [&](int i)
    {
        std::uint16_t v;
        std::memcpy(&v, b + 2 * i, 2);
        return v;
    };
    std::uint32_t packed;
    switch (type)
    {
    case DeclType::Float4:
        out[3] = f(3);
        [[fallthrough]];
    case DeclType::Float3:
        out[2] = f(2);
        [[fallthrough]];
    case DeclType::Float2:
        out[1] = f(1);
        [[fallthrough]];
    case DeclType::Float1:
        out[0] = f(0);
        break;
    case DeclType::Color:
        // The bytes lie blue, green, red, alpha in memory: 0x00 0x80 0xFF 0xFF reads as about (1,
        // 0.502, 0, 1).
        out[0] = b[2] / 255.0f;
        out[1] = b[1] / 255.0f;
        out[2] = b[0] / 255.0f;
        out[3] = b[3] / 255.0f;
        break;
    case DeclType::UByte4:
        for (int i = 0; i < 4; ++i)
            out[i] = b[i];
        break;
    case DeclType::UByte4N:
        for (int i = 0; i < 4; ++i)
            out[i] = b[i] / 255.0f;
        break;
    case DeclType::Short4:
        out[2] = s16(2);
        out[3] = s16(3);
        [[fallthrough]];
    case DeclType::Short2:
        out[0] = s16(0);
        out[1] = s16(1);
        break;
    case DeclType::Short4N:
        // -32768 / 32767 falls just below -1, so the clamp brings it back into range.
        out[2] = ClampSigned(s16(2) / 32767.0f);
        out[3] = ClampSigned(s16(3) / 32767.0f);
        [[fallthrough]];
    case DeclType::Short2N:
        out[0] = ClampSigned(s16(0) / 32767.0f);
        out[1] = ClampSigned(s16(1) / 32767.0f);
        break;
    case DeclType::UShort4N:
        out[2] = u16(2) / 65535.0f;
        out[3] = u16(3) / 65535.0f;
        [[fallthrough]];
    case DeclType::UShort2N:
        out[0] = u16(0) / 65535.0f;
        out[1] = u16(1) / 65535.0f;
        break;
    case DeclType::UDec3:
        std::memcpy(&packed, b, 4);
        // Three ten-bit fields from the lowest bit up, kept as whole numbers 0 to 1023; the top
        // two bits are ignored.
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>((packed >> (10 * i)) & 0x3FF);
        break;
    case DeclType::Dec3N:
        std::memcpy(&packed, b, 4);
        for (int i = 0; i < 3; ++i)
        {
            int v = static_cast<int>((packed >> (10 * i)) & 0x3FF);
            // Bit 9 is the sign of a ten-bit field: 0x3FF becomes 1023 - 1024 = -1. The lowest
            // value, -512, is past -511 and gets clamped to -1.
            if (v & 0x200)
                v -= 0x400;
            out[i] = ClampSigned(v / 511.0f);
        }
        break;
    case DeclType::Float16x4:
        out[2] = HalfToFloat(u16(2));
        out[3] = HalfToFloat(u16(3));
        [[fallthrough]];
    case DeclType::Float16x2:
        out[0] = HalfToFloat(u16(0));
        out[1] = HalfToFloat(u16(1));
        break;
    case DeclType::Unused:
        break;
    }
}

// The counterpart of ReadElement: values are limited to what the type can hold and rounded to
// nearest, and components the type lacks are dropped.
void WriteElement(DeclType type, const float in[4], void* to)
{
    auto* b = static_cast<std::uint8_t*>(to);
    // Saturates instead of wrapping: 300 at scale 1 stores 255, and 0.5 at scale 255 gives 127.5,
    // stored as 128.
    auto byte = [](float v, float scale)
    {
        const float c = v * scale;
        return static_cast<std::uint8_t>(c <= 0.0f ? 0 : (c >= 255.0f ? 255 : std::lround(c)));
    };
    auto s16 = [&](int i, float v)
    {
        // Limiting before the cast keeps large values from wrapping: 40000 is stored as 32767.
        const float c = std::fmax(-32768.0f, std::fmin(32767.0f, v));
        const auto s = static_cast<std::int16_t>(std::lround(c));
        std::memcpy(b + 2 * i, &s, 2);
    };
    auto u16 = [&](int i, std::uint16_t v) { std::memcpy(b + 2 * i, &v, 2); };
    // Relies on Float1 to Float4 having the values 0 to 3, so Float3 copies 3 floats, 12 bytes.
    const std::uint32_t floats = type <= DeclType::Float4 ? static_cast<std::uint32_t>(type) + 1 : 0;
    std::uint32_t packed = 0;
    switch (type)
    {
    case DeclType::Float1:
    case DeclType::Float2:
    case DeclType::Float3:
    case DeclType::Float4:
        std::memcpy(b, in, 4 * floats);
        break;
    case DeclType::Color:
        // Red goes to byte 2 and blue to byte 0, the same swap as in ReadElement.
        b[2] = byte(Clamp01(in[0]), 255.0f);
        b[1] = byte(Clamp01(in[1]), 255.0f);
        b[0] = byte(Clamp01(in[2]), 255.0f);
        b[3] = byte(Clamp01(in[3]), 255.0f);
        break;
    case DeclType::UByte4:
        for (int i = 0; i < 4; ++i)
            b[i] = byte(in[i], 1.0f);
        break;
    case DeclType::UByte4N:
        for (int i = 0; i < 4; ++i)
            b[i] = byte(Clamp01(in[i]), 255.0f);
        break;
    case DeclType::Short2:
    case DeclType::Short4:
        for (int i = 0; i < (type == DeclType::Short2 ? 2 : 4); ++i)
            s16(i, in[i]);
        break;
    case DeclType::Short2N:
    case DeclType::Short4N:
        for (int i = 0; i < (type == DeclType::Short2N ? 2 : 4); ++i)
            s16(i, ClampSigned(in[i]) * 32767.0f);
        break;
    case DeclType::UShort2N:
    case DeclType::UShort4N:
        for (int i = 0; i < (type == DeclType::UShort2N ? 2 : 4); ++i)
            u16(i, static_cast<std::uint16_t>(std::lround(Clamp01(in[i]) * 65535.0f)));
        break;
    case DeclType::UDec3:
        for (int i = 0; i < 3; ++i)
            packed |= static_cast<std::uint32_t>(std::lround(std::fmax(0.0f, std::fmin(1023.0f, in[i]))))
                      << (10 * i);
        std::memcpy(b, &packed, 4);
        break;
    case DeclType::Dec3N:
        for (int i = 0; i < 3; ++i)
            packed |= (static_cast<std::uint32_t>(std::lround(ClampSigned(in[i]) * 511.0f)) & 0x3FF)
                      << (10 * i);
        std::memcpy(b, &packed, 4);
        break;
    case DeclType::Float16x2:
    case DeclType::Float16x4:
        for (int i = 0; i < (type == DeclType::Float16x2 ? 2 : 4); ++i)
            u16(i, FloatToHalf(in[i]));
        break;
    case DeclType::Unused:
        break;
    }
}

void ConvertElement(DeclType fromType, const void* from, DeclType toType, void* to)
{
    // Equal types are copied byte for byte, so the value escapes the rounding and clamping of a
    // trip through floats.
    if (fromType == toType)
    {
        std::memcpy(to, from, DeclTypeSize(fromType));
        return;
    }
    float value[4];
    ReadElement(fromType, from, value);
    WriteElement(toType, value, to);
}

MeshRef Mesh::Create(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options,
                     const VertexElement* declaration, GraphicsDevice* device)
{
    // Empty meshes are refused along with oversized ones, so later code can count on at least one
    // face and one vertex.
    if (faces == 0 || vertices == 0 || faces > kMaxMeshFaces || vertices > kMaxMeshVertices)
        return nullptr;
    std::vector<VertexElement> elements;
    std::uint32_t size = 0;
    if (!AcceptableDeclaration(declaration, elements, size))
        return nullptr;
    MeshRef mesh(new Mesh());
    // Wrapping indices would draw garbage: a mesh this large is 32-bit whatever was asked.
    if (vertices > kMax16BitVertices)
        options |= kMesh32Bit;
    mesh->options_ = options;
    mesh->declaration_ = std::move(elements);
    mesh->fvf_ = FvfOfDeclaration(mesh->declaration_);
    mesh->faceCount_ = faces;
    mesh->vertexCount_ = vertices;
    mesh->vertexSize_ = size;
    // Widened before multiplying because the product can pass 32 bits: 1 << 22 vertices of 1024
    // bytes make 2^32. Clone depends on the zero fill for elements that its source lacks.
    mesh->vertices_.assign(std::size_t(vertices) * size, 0);
    mesh->indices_.assign(std::size_t(faces) * 3 * ((options & kMesh32Bit) ? 4 : 2), 0);
    mesh->attributes_.assign(faces, 0);
    mesh->device_ = device;
    // The attribute table is still empty here, so DrawSubset draws nothing until SortByAttribute
    // or SetAttributeTable has filled it.
    return mesh;
}

MeshRef Mesh::CreateFVF(std::uint32_t faces, std::uint32_t vertices, std::uint32_t options, std::uint32_t fvf,
                        GraphicsDevice* device)
{
    std::vector<VertexElement> declaration;
    if (!DeclarationFromFvf(fvf, declaration))
        return nullptr;
    return Create(faces, vertices, options, declaration.data(), device);
}

Mesh::~Mesh() = default;

// `i` counts indices, not faces: corner k of face f is at f * 3 + k. It is not checked, so it must
// stay below three times the face count.
std::uint32_t Mesh::GetIndex(std::uint32_t i) const
{
    if (Is32Bit())
    {
        std::uint32_t v;
        std::memcpy(&v, indices_.data() + 4 * std::size_t(i), 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, indices_.data() + 2 * std::size_t(i), 2);
    return v;
}

void Mesh::SetIndex(std::uint32_t i, std::uint32_t value)
{
    MarkDirty();
    if (Is32Bit())
    {
        std::memcpy(indices_.data() + 4 * std::size_t(i), &value, 4);
        return;
    }
    // A 16-bit mesh keeps only the low 16 bits, so the caller must pass a value that fits.
    const auto v = static_cast<std::uint16_t>(value);
    std::memcpy(indices_.data() + 2 * std::size_t(i), &v, 2);
}

// Sorts a list of face numbers first, then moves indices and attributes by it. Attributes {2, 0,
// 2, 0} give the order {1, 3, 0, 2} and two ranges: attribute 0 from face 0 and attribute 2 from
// face 2, with two faces each.
void Mesh::SortByAttribute(std::vector<std::uint32_t>* faceRemap)
{
    std::vector<std::uint32_t> order(faceCount_);
    for (std::uint32_t f = 0; f < faceCount_; ++f)
        order[f] = f;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return attributes_[a] < attributes_[b]; });
    const std::size_t indexSize = Is32Bit() ? 4 : 2;
    std::vector<std::uint8_t> indices(indices_.size());
    std::vector<std::uint32_t> attributes(faceCount_);
    for (std::uint32_t f = 0; f < faceCount_; ++f)
    {
        // Whole faces move, so the corner order and with it the winding stay. Vertices do not
        // move, so the index values remain right.
        std::memcpy(indices.data() + f * 3 * indexSize, indices_.data() + order[f] * 3 * indexSize,
                    3 * indexSize);
        attributes[f] = attributes_[order[f]];
    }
    indices_ = std::move(indices);
    attributes_ = std::move(attributes);
    MarkDirty();

    attributeTable_.clear();
    for (std::uint32_t f = 0; f < faceCount_; ++f)
    {
        // After the sort equal attributes are neighbours, so a change of value starts a new range
        // and each attribute gets exactly one.
        if (attributeTable_.empty() || attributeTable_.back().attribId != attributes_[f])
            attributeTable_.push_back({attributes_[f], f, 0, 0, 0});
        ++attributeTable_.back().faceCount;
    }
    // The vertex span runs from the lowest to the highest index used, including vertices in
    // between that the range does not use. Indices 4, 9, 6 give start 4 and count 6. Each range
    // has at least one face, so `hi` is never below `lo`.
    for (AttributeRange& range : attributeTable_)
    {
        std::uint32_t lo = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t hi = 0;
        for (std::uint32_t i = range.faceStart * 3; i < (range.faceStart + range.faceCount) * 3; ++i)
        {
            lo = std::min(lo, GetIndex(i));
            hi = std::max(hi, GetIndex(i));
        }
        range.vertexStart = lo;
        range.vertexCount = hi - lo + 1;
    }
    // Moved out last, because the loops above still read `order`.
    if (faceRemap != nullptr)
        *faceRemap = std::move(order);
}

// Offset 0 is a valid answer, so callers must test for a negative result. `element` is written
// only on success and points into this mesh's declaration, so it must not be used after
// UpdateSemantics replaces that.
int Mesh::FindElement(DeclUsage usage, int usageIndex, const VertexElement** element) const
{
    for (const VertexElement& e : declaration_)
    {
        if (IsDeclEnd(e))
            break;
        if (e.usage == usage && (usageIndex < 0 || e.usageIndex == usageIndex))
        {
            if (element != nullptr)
                *element = &e;
            return e.offset;
        }
    }
    return -1;
}

MeshRef Mesh::Clone(std::uint32_t options, const VertexElement* declaration, GraphicsDevice* device) const
{
    if (vertexCount_ > kMax16BitVertices)
        options |= kMesh32Bit;
    MeshRef copy = Create(faceCount_, vertexCount_, options, declaration, device);
    if (!copy)
        return nullptr;
    // Driven by the new layout: an element is looked up in the old one, and source elements
    // without a counterpart are dropped.
    for (const VertexElement& to : copy->declaration_)
    {
        if (IsDeclEnd(to))
            break;
        const VertexElement* from = nullptr;
        if (FindElement(to.usage, to.usageIndex, &from) < 0)
            continue;
        for (std::uint32_t v = 0; v < vertexCount_; ++v)
            ConvertElement(from->type, vertices_.data() + std::size_t(v) * vertexSize_ + from->offset,
                           to.type, copy->vertices_.data() + std::size_t(v) * copy->vertexSize_ + to.offset);
    }
    // Indices are copied one at a time through the accessors because the two meshes may use
    // different index widths.
    for (std::uint32_t i = 0; i < faceCount_ * 3; ++i)
        copy->SetIndex(i, GetIndex(i));
    copy->attributes_ = attributes_;
    // Faces keep their order and index values, so the table still fits the copy.
    copy->attributeTable_ = attributeTable_;
    return copy;
}

MeshRef Mesh::CloneFVF(std::uint32_t options, std::uint32_t fvf, GraphicsDevice* device) const
{
    std::vector<VertexElement> declaration;
    if (!DeclarationFromFvf(fvf, declaration))
        return nullptr;
    return Clone(options, declaration.data(), device);
}

// Changes only how the bytes are read; the bytes and the stride stay. A declaration smaller than
// the vertex is accepted too, a larger one is not. On failure the mesh is untouched.
Result Mesh::UpdateSemantics(const VertexElement* declaration)
{
    std::vector<VertexElement> elements;
    std::uint32_t size = 0;
    if (!AcceptableDeclaration(declaration, elements, size) || size > vertexSize_)
        return kInvalidCall;
    declaration_ = std::move(elements);
    fvf_ = FvfOfDeclaration(declaration_);
    // Dropping the device declaration makes the next Upload create one from the new elements.
    deviceDecl_.Reset();
    return kOk;
}

// Creates whichever device objects do not exist yet, then copies both arrays. Objects made before
// a failure are kept, so a later call continues from there. The device must not be null;
// DrawSubset checks that first.
Result Mesh::Upload()
{
    if (!deviceDirty_ && vb_ && ib_ && deviceDecl_)
        return kOk;
    if (!deviceDecl_)
    {
        Result r = device_->CreateVertexDeclaration(declaration_.data(), deviceDecl_.Out());
        if (Failed(r))
            return r;
    }
    // kMeshSystemMem consists of two bits and both must be set; one alone still selects the
    // managed pool.
    const Pool pool = (options_ & kMeshSystemMem) == kMeshSystemMem ? Pool::SystemMem : Pool::Managed;
    // An existing buffer can be reused because the array sizes never change after Create; sorting
    // replaces the indices with an equal number of bytes.
    if (!vb_)
    {
        Result r =
            device_->CreateVertexBuffer(static_cast<std::uint32_t>(vertices_.size()), 0, 0, pool, vb_.Out());
        if (Failed(r))
            return r;
    }
    if (!ib_)
    {
        Result r = device_->CreateIndexBuffer(static_cast<std::uint32_t>(indices_.size()), 0,
                                              Is32Bit() ? Format::Index32 : Format::Index16, pool, ib_.Out());
        if (Failed(r))
            return r;
    }
    void* data = nullptr;
    if (Failed(vb_->Lock(0, 0, &data, 0)))
        return kFail;
    std::memcpy(data, vertices_.data(), vertices_.size());
    vb_->Unlock();
    if (Failed(ib_->Lock(0, 0, &data, 0)))
        return kFail;
    std::memcpy(data, indices_.data(), indices_.size());
    ib_->Unlock();
    // Cleared only after both copies succeed, so a failed lock leads to another full copy on the
    // next draw.
    deviceDirty_ = false;
    return kOk;
}

// Looks the subset up before uploading, so a mesh whose subsets are never drawn costs no device
// memory. The declaration, stream and indices set here stay bound on the device afterwards.
Result Mesh::DrawSubset(std::uint32_t attribId)
{
    if (device_ == nullptr)
        return kInvalidCall;
    const AttributeRange* range = nullptr;
    for (const AttributeRange& r : attributeTable_)
    {
        if (r.attribId == attribId)
        {
            range = &r;
            break;
        }
    }
    if (range == nullptr || range->faceCount == 0)
        return kOk;
    Result r = Upload();
    if (Failed(r))
        return r;
    device_->SetVertexDeclaration(deviceDecl_.Get());
    // The stride is the mesh's own vertex size, which stays right when UpdateSemantics has set a
    // smaller declaration.
    device_->SetStreamSource(0, vb_.Get(), 0, vertexSize_);
    device_->SetIndices(ib_.Get());
    // The table counts faces and the device counts indices, so a range starting at face 2 starts
    // at index 6. Index values are absolute, hence the base vertex of 0.
    return device_->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, range->vertexStart,
                                         range->vertexCount, range->faceStart * 3, range->faceCount);
}

namespace
{

// Copies all of Vec3 at once, which relies on it being three packed floats.
Vec3 ReadVec3(const std::uint8_t* at)
{
    Vec3 v;
    std::memcpy(&v, at, sizeof v);
    return v;
}

} // namespace

// Adds each face's normal to its three corners, then normalises the sums and writes them into the
// vertices.
Result ComputeNormals(Mesh* mesh)
{
    if (mesh == nullptr)
        return kInvalidCall;
    const VertexElement* position = nullptr;
    const VertexElement* normal = nullptr;
    // Positions are read as raw floats and must be Float3; the normal may have another type, since
    // WriteElement converts it.
    if (mesh->FindElement(DeclUsage::Position, 0, &position) < 0 || position->type != DeclType::Float3 ||
        mesh->FindElement(DeclUsage::Normal, 0, &normal) < 0)
        return kInvalidCall;
    const std::uint32_t stride = mesh->GetNumBytesPerVertex();
    const std::uint32_t count = mesh->GetNumVertices();
    // The non-const accessor also marks the mesh dirty, so the new normals reach the device on the
    // next draw.
    std::uint8_t* vertices = mesh->Vertices();
    std::vector<Vec3> sums(count);
    for (std::uint32_t f = 0; f < mesh->GetNumFaces(); ++f)
    {
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = mesh->GetIndex(f * 3 + k);
        // A face that names a vertex outside the mesh is left out rather than failing the whole
        // call.
        if (corner[0] >= count || corner[1] >= count || corner[2] >= count)
            continue;
        const Vec3 a = ReadVec3(vertices + std::size_t(corner[0]) * stride + position->offset);
        const Vec3 b = ReadVec3(vertices + std::size_t(corner[1]) * stride + position->offset);
        const Vec3 c = ReadVec3(vertices + std::size_t(corner[2]) * stride + position->offset);
        // Left unnormalised on purpose of weighting: its length is twice the face's area, so a
        // right triangle with legs 3 and 4 adds a vector of length 12. The direction follows the
        // winding a, b, c.
        const Vec3 n = Cross(b - a, c - a);
        for (std::uint32_t k : corner)
            sums[k] = sums[k] + n;
    }
    for (std::uint32_t v = 0; v < count; ++v)
    {
        // A vertex that no counted face uses has a zero sum and gets a zero normal.
        const Vec3 n = Normalize(sums[v]);
        const float value[4] = {n.x, n.y, n.z, 0.0f};
        WriteElement(normal->type, value, vertices + std::size_t(v) * stride + normal->offset);
    }
    return kOk;
}

// Tests every face in turn, so the cost grows with the face count. `info` is reset before the
// position check, so a mesh without Float3 positions leaves it saying no hit. A miss still returns
// kOk; callers must read `info->hit`.
Result Intersect(const Mesh& mesh, const Vec3& origin, const Vec3& direction, IntersectInfo* info)
{
    if (info == nullptr)
        return kInvalidCall;
    *info = IntersectInfo{};
    const VertexElement* position = nullptr;
    if (mesh.FindElement(DeclUsage::Position, 0, &position) < 0 || position->type != DeclType::Float3)
        return kInvalidCall;
    const std::uint32_t stride = mesh.GetNumBytesPerVertex();
    const std::uint32_t count = mesh.GetNumVertices();
    const std::uint8_t* vertices = mesh.Vertices();
    for (std::uint32_t f = 0; f < mesh.GetNumFaces(); ++f)
    {
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
            corner[k] = mesh.GetIndex(f * 3 + k);
        if (corner[0] >= count || corner[1] >= count || corner[2] >= count)
            continue;
        const Vec3 a = ReadVec3(vertices + std::size_t(corner[0]) * stride + position->offset);
        const Vec3 b = ReadVec3(vertices + std::size_t(corner[1]) * stride + position->offset);
        const Vec3 c = ReadVec3(vertices + std::size_t(corner[2]) * stride + position->offset);
        // Moller and Trumbore: solve origin + t * direction = a + u (b - a) + v (c - a).
        const Vec3 e1 = b - a;
        const Vec3 e2 = c - a;
        const Vec3 p = Cross(direction, e2);
        const float det = Dot(e1, p);
        // A determinant near zero means the ray runs parallel to the face or the face has no area,
        // and dividing would blow up. Taking the absolute value is what lets both sides count.
        if (std::fabs(det) < 1e-12f)
            continue;
        const float inv = 1.0f / det;
        const Vec3 s = origin - a;
        const float u = Dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f)
            continue;
        const Vec3 q = Cross(s, e1);
        const float v = Dot(direction, q) * inv;
        // Corner a has the weight 1 - u - v, so a sum above 1 lies beyond the edge from b to c.
        // With u = 0.25 and v = 0.25 corner a weighs 0.5.
        if (v < 0.0f || u + v > 1.0f)
            continue;
        const float t = Dot(e2, q) * inv;
        // Negative t lies behind the origin. With direction (0, 0, 2), a face 4 units ahead gives
        // t = 2.
        if (t < 0.0f)
            continue;
        ++info->hitCount;
        // The count covers all hits while the other fields keep the nearest. The strict comparison
        // leaves the lower face number in place when two distances are equal.
        if (!info->hit || t < info->distance)
        {
            info->hit = true;
            info->faceIndex = f;
            info->u = u;
            info->v = v;
            info->distance = t;
        }
    }
    return kOk;
}

} // namespace plat
