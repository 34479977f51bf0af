/*
 * Rebuilds a container's mesh into fixed vertex layouts and fills in the data those layouts add.
 * PrepareMesh brings the mesh to a known intermediate layout, splits it into named channels, has
 * BuildVertexChannels compute tangents and binormals, and packs everything into new vertices.
 * ConvertMarkedMesh is a separate path: unskinned meshes get shared normals, skinned ones a face
 * average of their blend weights. The strides and offsets written as numbers in the loops must
 * change together with the layouts. The container's mesh is replaced only after a clone succeeds,
 * so a failed clone still leaves it one.
 */
#include "Models/ModelResource.h"
#include "Models/VertexChannels.h"

#include <array>
#include <cmath>
#include <cstring>
#include <map>

namespace zr
{

namespace
{

// Position, normal, colour and texture coordinate take 12 + 12 + 4 + 8 = 36 bytes, the stride
// PrepareMesh reads with.
constexpr std::uint32_t kIntermediateFvf =
    plat::kFvfXyz | plat::kFvfNormal | plat::kFvfDiffuse | plat::kFvfTex1;

// The first 36 bytes follow the intermediate layout; tangent and binormal bring the vertex to 60.
const plat::VertexElement kPreparedLayout[] = {
    {0, 0, plat::DeclType::Float3, 0, plat::DeclUsage::Position, 0},
    {0, 12, plat::DeclType::Float3, 0, plat::DeclUsage::Normal, 0},
    {0, 24, plat::DeclType::Color, 0, plat::DeclUsage::Color, 0},
    {0, 28, plat::DeclType::Float2, 0, plat::DeclUsage::TexCoord, 0},
    {0, 36, plat::DeclType::Float3, 0, plat::DeclUsage::Tangent, 0},
    {0, 48, plat::DeclType::Float3, 0, plat::DeclUsage::Binormal, 0},
    plat::kDeclEnd,
};

// 72 bytes a vertex. ConvertMarkedMesh reads the first blend weight at 24 and fills the second at
// 40.
const plat::VertexElement kMarkedSkinnedLayout[] = {
    {0, 0, plat::DeclType::Float3, 0, plat::DeclUsage::Position, 0},
    {0, 12, plat::DeclType::Float3, 0, plat::DeclUsage::Normal, 0},
    {0, 24, plat::DeclType::Float4, 0, plat::DeclUsage::BlendWeight, 0},
    {0, 40, plat::DeclType::Float4, 0, plat::DeclUsage::BlendWeight, 1},
    {0, 56, plat::DeclType::Float4, 0, plat::DeclUsage::BlendIndices, 0},
    plat::kDeclEnd,
};

// The record of that name that counts (the later of two).
const VertexChannel* Find(const std::vector<VertexChannel>& set, const std::string& name)
{
    const VertexChannel* found = nullptr;
    for (const VertexChannel& c : set)
    {
        if (c.name == name)
            found = &c;
    }
    return found;
}

} // namespace

bool BuildVertexChannels(std::vector<std::string>& messages, const std::vector<VertexChannel>& inputs,
                         std::vector<VertexChannel>& outputs, float, const plat::Matrix*, int, int, int)
{
    // These are appended even when the caller has listed them already. The map below keeps the
    // last index of a repeated name, the same record Find picks, so the tangents written at the
    // end are the ones PrepareMesh reads back.
    for (const char* name : {"tex0", "binormal", "normal", "tangent"})
        outputs.push_back({name, {}, {}});
    std::map<std::string, std::size_t> outputAt;
    for (std::size_t i = 0; i < outputs.size(); ++i)
        outputAt[outputs[i].name] = i;
    // An output with an input of its name becomes a copy of it and the others are emptied;
    // positions, indices and colours pass through this way.
    for (VertexChannel& out : outputs)
    {
        out.integerData.clear();
        out.floatData.clear();
        if (const VertexChannel* in = Find(inputs, out.name))
            out = *in;
    }
    const VertexChannel* indices = Find(inputs, "indices");
    const VertexChannel* positions = Find(inputs, "position");
    // Only the first missing channel is reported. The input positions and indices are dereferenced
    // below, so they must be present.
    const char* missing = indices == nullptr                ? "Missing indices from input"
                          : outputAt.count("indices") == 0  ? "Missing indices from output"
                          : positions == nullptr            ? "Missing position from input"
                          : outputAt.count("position") == 0 ? "Missing position from output"
                                                            : nullptr;
    if (missing != nullptr)
    {
        messages.push_back(missing);
        return false;
    }
    const VertexChannel* tex = Find(inputs, "tex0");
    const std::size_t vertexCount = positions->floatData.size() / 3;
    std::vector<plat::Vec3> tangents(vertexCount);
    std::vector<plat::Vec3> binormals(vertexCount);
    auto position = [&](std::uint32_t v)
    {
        return plat::Vec3{positions->floatData[v * 3], positions->floatData[v * 3 + 1],
                          positions->floatData[v * 3 + 2]};
    };
    auto texCoord = [&](std::uint32_t v)
    {
        // The channel holds three floats a vertex, of which two are used. Without the channel
        // every coordinate is zero, no triangle has texture area, and the tangents are summed from
        // zeros.
        if (tex == nullptr || tex->floatData.size() < (v + 1) * std::size_t(3))
            return plat::Vec2{};
        return plat::Vec2{tex->floatData[v * 3], tex->floatData[v * 3 + 1]};
    };
    const std::vector<std::uint32_t>& idx = indices->integerData;
    for (std::size_t f = 0; f + 2 < idx.size(); f += 3)
    {
        const std::uint32_t a = idx[f], b = idx[f + 1], c = idx[f + 2];
        // A triangle naming a vertex beyond the positions is skipped, as it would read and write
        // outside the arrays.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const plat::Vec3 pa = position(a), pb = position(b), pc = position(c);
        const plat::Vec2 ta = texCoord(a), tb = texCoord(b), tc = texCoord(c);
        const float pab[3] = {pb.x - pa.x, pb.y - pa.y, pb.z - pa.z};
        const float pac[3] = {pc.x - pa.x, pc.y - pa.y, pc.z - pa.z};
        float tangent[3];
        float binormal[3];
        for (int k = 0; k < 3; ++k)
        {
            // Solves how one coordinate of the position changes over the texture. n.x is twice the
            // triangle's signed area in texture space, and the two quotients are the change per
            // unit of u and of v. With texture edges (1, 0) and (0, 1) and x edges 2 and 0, n is
            // (1, -2, 0), so the tangent's x is 2 and the binormal's x is 0.
            const plat::Vec3 e1{pab[k], tb.x - ta.x, tb.y - ta.y};
            const plat::Vec3 e2{pac[k], tc.x - ta.x, tc.y - ta.y};
            const plat::Vec3 n = plat::Cross(e1, e2);
            // n.x does not depend on k, so a triangle with almost no texture area gets zeros in
            // all three coordinates instead of a division by nearly zero.
            if (std::fabs(n.x) > 1e-6f)
            {
                tangent[k] = -n.y / n.x;
                binormal[k] = -n.z / n.x;
            }
            else
            {
                tangent[k] = binormal[k] = 0.0f;
            }
        }
        // Scaled before summing, so a triangle's size or texture scale gives it no extra weight at
        // a shared vertex.
        const plat::Vec3 t = plat::Normalize(plat::Vec3{tangent[0], tangent[1], tangent[2]});
        const plat::Vec3 bn = plat::Normalize(plat::Vec3{binormal[0], binormal[1], binormal[2]});
        for (std::uint32_t v : {a, b, c})
        {
            tangents[v] = tangents[v] + t;
            binormals[v] = binormals[v] + bn;
        }
    }
    for (const char* name : {"tangent", "binormal"})
    {
        VertexChannel& out = outputs[outputAt[name]];
        out.floatData.clear();
        const std::vector<plat::Vec3>& sums = std::strcmp(name, "tangent") == 0 ? tangents : binormals;
        for (const plat::Vec3& s : sums)
        {
            const plat::Vec3 n = plat::Normalize(s);
            out.floatData.insert(out.floatData.end(), {n.x, n.y, n.z});
        }
    }
    return true;
}

plat::Result PrepareMesh(MeshContainer* container, plat::GraphicsDevice* device)
{
    if (container == nullptr || !container->mesh)
        return plat::kFail;
    // Taken before the clone, because the loop below must know whether the source had colours.
    const std::uint32_t fvf = container->mesh->GetFVF();
    if (fvf != kIntermediateFvf)
    {
        plat::MeshRef clone =
            container->mesh->CloneFVF(container->mesh->GetOptions(), kIntermediateFvf, device);
        if (!clone)
            return plat::kFail;
        container->mesh = clone;
    }
    plat::Mesh& mesh = *container->mesh;
    std::vector<VertexChannel> inputs{
        {"position", {}, {}}, {"normal", {}, {}}, {"tex0", {}, {}}, {"indices", {}, {}}, {"color", {}, {}}};
    std::uint8_t* vertices = mesh.Vertices();
    for (std::uint32_t v = 0; v < mesh.GetNumVertices(); ++v)
    {
        std::uint8_t* at = vertices + std::size_t(v) * 36;
        // A source without colours gets opaque white, written into the vertex first because the
        // colour channel is read back from it just below.
        if ((fvf & plat::kFvfDiffuse) == 0)
        {
            const std::uint32_t white = 0xFFFFFFFFu;
            std::memcpy(at + 24, &white, 4);
        }
        float f[8];
        std::memcpy(f, at, 24);
        std::memcpy(f + 6, at + 28, 8);
        std::uint32_t colour;
        std::memcpy(&colour, at + 24, 4);
        inputs[0].floatData.insert(inputs[0].floatData.end(), {f[0], f[1], f[2]});
        inputs[1].floatData.insert(inputs[1].floatData.end(), {f[3], f[4], f[5]});
        // Padded to the three floats a vertex that BuildVertexChannels steps by; the final copy
        // takes only the first two.
        inputs[2].floatData.insert(inputs[2].floatData.end(), {f[6], f[7], 0.0f});
        inputs[4].integerData.push_back(colour);
    }
    for (std::uint32_t i = 0; i < mesh.GetNumFaces() * 3; ++i)
        inputs[3].integerData.push_back(mesh.GetIndex(i));
    std::vector<VertexChannel> outputs{{"position", {}, {}}, {"indices", {}, {}}, {"normal", {}, {}},
                                       {"tex0", {}, {}},     {"tangent", {}, {}}, {"binormal", {}, {}},
                                       {"color", {}, {}}};
    std::vector<std::string> messages;
    if (!BuildVertexChannels(messages, inputs, outputs, 0.0f, nullptr, 1, 3, 4))
        return plat::kFail;
    plat::MeshRef prepared = mesh.Clone(mesh.GetOptions(), kPreparedLayout, device);
    if (!prepared)
        return plat::kFail;
    // This may release the intermediate mesh that the reference above names, so from here on only
    // the channels are read.
    container->mesh = prepared;
    const std::vector<float>& p = Find(outputs, "position")->floatData;
    const std::vector<float>& n = Find(outputs, "normal")->floatData;
    const std::vector<float>& t = Find(outputs, "tex0")->floatData;
    const std::vector<float>& tangent = Find(outputs, "tangent")->floatData;
    const std::vector<float>& binormal = Find(outputs, "binormal")->floatData;
    const std::vector<std::uint32_t>& colour = Find(outputs, "color")->integerData;
    const std::vector<std::uint32_t>& indices = Find(outputs, "indices")->integerData;
    std::uint8_t* out = prepared->Vertices();
    for (std::size_t v = 0; v < p.size() / 3 && v < prepared->GetNumVertices(); ++v)
    {
        std::uint8_t* at = out + v * 60;
        std::memcpy(at, &p[v * 3], 12);
        std::memcpy(at + 12, &n[v * 3], 12);
        std::memcpy(at + 24, &colour[v], 4);
        std::memcpy(at + 28, &t[v * 3], 8);
        std::memcpy(at + 36, &tangent[v * 3], 12);
        std::memcpy(at + 48, &binormal[v * 3], 12);
    }
    for (std::uint32_t i = 0; i < indices.size() && i < prepared->GetNumFaces() * 3; ++i)
        prepared->SetIndex(i, indices[i]);
    return plat::kOk;
}

void ConvertMarkedMesh(MeshContainer* container, plat::GraphicsDevice* device)
{
    if (container == nullptr || !container->mesh)
        return;
    if (!container->skinInfo)
    {
        // A failed clone keeps the mesh it had rather than leaving the container without one.
        plat::MeshRef clone = container->mesh->CloneFVF(container->mesh->GetOptions(),
                                                        plat::kFvfXyz | plat::kFvfNormal, device);
        if (!clone)
            return;
        container->mesh = clone;
        // The shadow effect pushes each vertex that faces away from the light along it. Copies of
        // one corner (a box's edge, a cap's rim) must move together, or the volume opens there:
        // they share the mean of their normals.
        std::uint8_t* at = clone->Vertices();
        const std::uint32_t count = clone->GetNumVertices();
        // Keyed by exact position: corners that differ even slightly are not joined.
        std::map<std::array<float, 3>, plat::Vec3> sums;
        for (std::uint32_t v = 0; v < count; ++v)
        {
            std::array<float, 3> p;
            plat::Vec3 n;
            std::memcpy(p.data(), at + std::size_t(v) * 24, 12);
            std::memcpy(&n, at + std::size_t(v) * 24 + 12, 12);
            plat::Vec3& sum = sums[p];
            sum = sum + n;
        }
        for (std::uint32_t v = 0; v < count; ++v)
        {
            std::array<float, 3> p;
            std::memcpy(p.data(), at + std::size_t(v) * 24, 12);
            const plat::Vec3& sum = sums[p];
            // Scaling the sum gives the mean's direction without a count: box normals (1, 0, 0),
            // (0, 1, 0) and (0, 0, 1) become about 0.577 in each coordinate. Normals that cancel
            // leave a sum near zero, stored as it is.
            const plat::Vec3 n = plat::Length(sum) > 1e-6f ? plat::Normalize(sum) : sum;
            std::memcpy(at + std::size_t(v) * 24 + 12, &n, 12);
        }
        return;
    }
    plat::MeshRef clone = container->mesh->Clone(container->mesh->GetOptions(), kMarkedSkinnedLayout, device);
    if (!clone)
        return;
    container->mesh = clone;
    std::uint8_t* vertices = clone->Vertices();
    for (std::uint32_t f = 0; f < clone->GetNumFaces(); ++f)
    {
        float average[4] = {0, 0, 0, 0};
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
        {
            corner[k] = clone->GetIndex(f * 3 + k);
            float w[4];
            std::memcpy(w, vertices + std::size_t(corner[k]) * 72 + 24, 16);
            for (int i = 0; i < 4; ++i)
                average[i] += w[i];
        }
        // Corners with first weights 1, 0 and 1 average to about 0.667, and all three then carry
        // that value. The first blend weight stays untouched, so a vertex shared with a later face
        // still adds its own weights there.
        for (float& a : average)
            a *= 0.33333334f;
        for (std::uint32_t v : corner)
            std::memcpy(vertices + std::size_t(v) * 72 + 40, average, 16);
    }
}

} // namespace zr
