/*
 * Turns per-bone vertex weights into the per-vertex form an indexed-palette shader reads, and
 * rebuilds the mesh around it. The weights are first inverted into one short influence list per
 * vertex. Faces, sorted by attribute, are then packed into groups whose bones fit the palette, and
 * each group gets its own copies of the vertices it uses. Vertices, indices and the attribute
 * table are written in that same group order, which is what makes the ranges in the bone
 * combinations match the buffers.
 */
#include "Platform/Mesh/SkinInfo.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace plat
{

namespace
{

// One bone's pull on a vertex. The bone is an index into the skin's bone list; it becomes a
// palette slot only when the output vertex is written.
struct Influence
{
    std::uint32_t bone;
    float weight;
};

// Each vertex's strongest influences, strongest first, weights summing to 1.
std::vector<std::vector<Influence>> VertexInfluences(const std::vector<SkinInfo::Bone>& bones,
                                                     std::uint32_t count)
{
    // A vertex that no bone names keeps an empty list, so users of the table must cope with one.
    std::vector<std::vector<Influence>> influences(count);
    for (std::uint32_t b = 0; b < bones.size(); ++b)
    {
        const SkinInfo::Bone& bone = bones[b];
        // Reads to the end of the shorter array: 5 vertices with 4 weights give 4 influences.
        for (std::size_t i = 0; i < bone.vertices.size() && i < bone.weights.size(); ++i)
        {
            // Dropping zero and negative weights keeps the sum of a non-empty list above 0, so the
            // renormalising division below has a valid divisor.
            if (bone.vertices[i] < count && bone.weights[i] > 0.0f)
                influences[bone.vertices[i]].push_back({b, bone.weights[i]});
        }
    }
    for (std::vector<Influence>& list : influences)
    {
        // Sorting has to come before the cut, so that the weakest influences are the ones lost.
        // Being stable, it leaves equal weights in bone order.
        std::stable_sort(list.begin(), list.end(),
                         [](const Influence& a, const Influence& b) { return a.weight > b.weight; });
        if (list.size() > kMaxVertexInfluences)
            list.resize(kMaxVertexInfluences);
        // Example: 0.5, 0.3, 0.1, 0.06 and 0.04 lose the last entry, the rest sum to 0.96, and the
        // first becomes 0.5 / 0.96, about 0.52.
        float sum = 0.0f;
        for (const Influence& i : list)
            sum += i.weight;
        for (Influence& i : list)
            i.weight /= sum;
    }
    return influences;
}

} // namespace

// Rebuilds the influence table on each call, so the result is counted after the cut to the
// strongest four. It is 0 when no vertex has a usable weight.
std::uint32_t SkinInfo::GetMaxVertexInfluences() const
{
    std::uint32_t most = 0;
    for (const std::vector<Influence>& list : VertexInfluences(bones_, vertexCount_))
        most = std::max<std::uint32_t>(most, static_cast<std::uint32_t>(list.size()));
    return most;
}

Result SkinInfo::ConvertToIndexedBlendedMesh(const Mesh& mesh, std::uint32_t options,
                                             std::uint32_t paletteSize, BlendedMesh* out) const
{
    // Once these checks pass, the output is reset and then filled only at the very end, so a later
    // failure leaves it empty.
    if (out == nullptr || mesh.GetNumVertices() != vertexCount_ || paletteSize == 0)
        return kInvalidCall;
    *out = BlendedMesh{};
    const std::vector<std::vector<Influence>> influences = VertexInfluences(bones_, vertexCount_);
    // Starting at 1 keeps maxInfluences - 1 below from wrapping round when the skin has no
    // influences.
    std::uint32_t maxInfluences = 1;
    for (const std::vector<Influence>& list : influences)
        maxInfluences = std::max<std::uint32_t>(maxInfluences, static_cast<std::uint32_t>(list.size()));

    // Groups of faces, per attribute in the mesh's face order.
    struct Group
    {
        std::uint32_t attribId;
        std::vector<std::uint32_t> faces;
        std::vector<std::uint32_t> bones;
    };
    std::vector<std::uint32_t> order(mesh.GetNumFaces());
    for (std::uint32_t f = 0; f < order.size(); ++f)
        order[f] = f;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b)
                     { return mesh.Attributes()[a] < mesh.Attributes()[b]; });
    std::vector<Group> groups;
    for (std::uint32_t f : order)
    {
        // The distinct bones of the face's three corners, at most 3 * 4 = 12.
        std::vector<std::uint32_t> need;
        for (int k = 0; k < 3; ++k)
        {
            const std::uint32_t v = mesh.GetIndex(f * 3 + k);
            if (v >= vertexCount_)
                return kInvalidCall;
            for (const Influence& i : influences[v])
            {
                if (std::find(need.begin(), need.end(), i.bone) == need.end())
                    need.push_back(i.bone);
            }
        }
        // Such a face would not fit even a group of its own.
        if (need.size() > paletteSize)
            return kInvalidCall;
        const std::uint32_t attribId = mesh.Attributes()[f];
        // Only the newest group is tried. With a palette of 4 and bones {0, 1, 2} in it, a face
        // needing {2, 3} adds one bone and fits; a following face needing {4} would make five and
        // opens a new group.
        bool fits = !groups.empty() && groups.back().attribId == attribId;
        if (fits)
        {
            std::size_t added = 0;
            for (std::uint32_t b : need)
                added += std::find(groups.back().bones.begin(), groups.back().bones.end(), b) ==
                         groups.back().bones.end();
            fits = groups.back().bones.size() + added <= paletteSize;
        }
        if (!fits)
            groups.push_back({attribId, {}, {}});
        Group& g = groups.back();
        g.faces.push_back(f);
        for (std::uint32_t b : need)
        {
            if (std::find(g.bones.begin(), g.bones.end(), b) == g.bones.end())
                g.bones.push_back(b);
        }
    }

    // The output layout: weights but the last (the shader makes it 1 minus the others), indices.
    const std::uint32_t weights = maxInfluences - 1;
    std::vector<VertexElement> declaration;
    std::uint16_t offset = 0;
    auto add = [&](DeclType type, DeclUsage usage, std::uint8_t index)
    {
        declaration.push_back({0, offset, type, kDeclMethodDefault, usage, index});
        offset = static_cast<std::uint16_t>(offset + DeclTypeSize(type));
    };
    add(DeclType::Float3, DeclUsage::Position, 0);
    // Steps through the float types by count, which relies on them being consecutive: 4 influences
    // store 3 weights, so Float1 + 2 is chosen. With one influence there is no weight element.
    if (weights > 0)
        add(static_cast<DeclType>(static_cast<int>(DeclType::Float1) + weights - 1), DeclUsage::BlendWeight,
            0);
    add(DeclType::UByte4, DeclUsage::BlendIndices, 0);
    for (const VertexElement& e : mesh.GetDeclaration())
    {
        if (IsDeclEnd(e))
            break;
        // These three were placed above or are replaced by the skin's own data; copying them would
        // declare them twice.
        if (e.usage == DeclUsage::Position || e.usage == DeclUsage::BlendWeight ||
            e.usage == DeclUsage::BlendIndices)
            continue;
        add(e.type, e.usage, e.usageIndex);
    }
    declaration.push_back(kDeclEnd);

    // Vertices per group, in first use order.
    std::vector<std::uint32_t> sourceOf;
    std::vector<std::uint32_t> groupOf;
    std::vector<std::uint32_t> indices;
    indices.reserve(std::size_t(mesh.GetNumFaces()) * 3);
    for (std::uint32_t g = 0; g < groups.size(); ++g)
    {
        // Starting a new map per group is what duplicates shared vertices and keeps a group's
        // vertices in one unbroken run.
        std::map<std::uint32_t, std::uint32_t> local;
        for (std::uint32_t f : groups[g].faces)
        {
            for (int k = 0; k < 3; ++k)
            {
                const std::uint32_t v = mesh.GetIndex(f * 3 + k);
                auto [at, added] = local.emplace(v, static_cast<std::uint32_t>(sourceOf.size()));
                if (added)
                {
                    sourceOf.push_back(v);
                    groupOf.push_back(g);
                }
                indices.push_back(at->second);
            }
        }
    }
    // Checked after the split, since duplication can raise the count above the source mesh's.
    if (sourceOf.size() > kMaxMeshVertices)
        return kInvalidCall;
    MeshRef blended = Mesh::Create(mesh.GetNumFaces(), static_cast<std::uint32_t>(sourceOf.size()), options,
                                   declaration.data(), mesh.GetDevice());
    if (!blended)
        return kInvalidCall;

    const std::uint32_t inStride = mesh.GetNumBytesPerVertex();
    const std::uint32_t outStride = blended->GetNumBytesPerVertex();
    std::uint8_t* outVertices = blended->Vertices();
    const VertexElement* weightElement = nullptr;
    const int weightOffset = blended->FindElement(DeclUsage::BlendWeight, 0, &weightElement);
    const int indexOffset = blended->FindElement(DeclUsage::BlendIndices, 0);
    for (std::uint32_t n = 0; n < sourceOf.size(); ++n)
    {
        const std::uint8_t* in = mesh.Vertices() + std::size_t(sourceOf[n]) * inStride;
        std::uint8_t* to = outVertices + std::size_t(n) * outStride;
        for (const VertexElement& e : blended->GetDeclaration())
        {
            if (IsDeclEnd(e))
                break;
            if (e.usage == DeclUsage::BlendWeight || e.usage == DeclUsage::BlendIndices)
                continue;
            const VertexElement* from = nullptr;
            if (mesh.FindElement(e.usage, e.usageIndex, &from) >= 0)
                ConvertElement(from->type, in + from->offset, e.type, to + e.offset);
        }
        const std::vector<Influence>& list = influences[sourceOf[n]];
        const std::vector<std::uint32_t>& palette = groups[groupOf[n]].bones;
        float w[4] = {0, 0, 0, 0};
        std::uint8_t slots[4] = {0, 0, 0, 0};
        if (list.empty())
            w[0] = 1.0f; // an unweighted vertex follows palette slot 0
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            w[i] = list[i].weight;
            // The grouping put the bones of these vertices into this palette, so the search finds
            // its entry.
            slots[i] = static_cast<std::uint8_t>(std::find(palette.begin(), palette.end(), list[i].bone) -
                                                 palette.begin());
        }
        // Leaves out the last of maxInfluences weights. A vertex with one influence in a
        // three-influence mesh stores 1 and 0, and the shader derives 0 for the third.
        if (weightOffset >= 0)
            std::memcpy(to + weightOffset, w, 4 * weights);
        std::memcpy(to + indexOffset, slots, 4);
    }
    for (std::uint32_t i = 0; i < indices.size(); ++i)
        blended->SetIndex(i, indices[i]);

    std::vector<AttributeRange> table;
    std::uint32_t face = 0;
    std::uint32_t vertex = 0;
    for (std::uint32_t g = 0; g < groups.size(); ++g)
    {
        BoneCombination c;
        c.attribId = groups[g].attribId;
        c.faceStart = face;
        c.faceCount = static_cast<std::uint32_t>(groups[g].faces.size());
        c.vertexStart = vertex;
        // Relies on the vertices of a group being consecutive; the run ends where the next group's
        // begin.
        while (vertex < groupOf.size() && groupOf[vertex] == g)
            ++vertex;
        c.vertexCount = vertex - c.vertexStart;
        c.boneIds.assign(paletteSize, kNoBone);
        std::copy(groups[g].bones.begin(), groups[g].bones.end(), c.boneIds.begin());
        // The group number replaces the source attribute, which survives in attribId, so that
        // subset g is combination g.
        for (std::uint32_t f = 0; f < c.faceCount; ++f)
            blended->Attributes()[face + f] = g;
        table.push_back({g, c.faceStart, c.faceCount, c.vertexStart, c.vertexCount});
        face += c.faceCount;
        out->combinations.push_back(std::move(c));
    }
    blended->SetAttributeTable(std::move(table));
    out->mesh = std::move(blended);
    out->maxFaceInfluences = maxInfluences;
    return kOk;
}

} // namespace plat
