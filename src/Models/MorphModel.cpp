/*
 * Blends several vertex sets of one resource into a mesh owned by the instance. Initialize clones
 * the first container's mesh and notes which containers line up with it; Blend then overwrites
 * positions and normals in that clone from the weights. MorphData keeps a plain pointer to the
 * resource, while the TexturedModel base holds the reference, so MorphModel clears the morph data
 * before the base can let go and binds it again afterwards.
 */
#include "Models/MorphModel.h"

#include "Foundation/Log.h"

#include <cstring>

namespace zr
{

MorphData::MorphData(const MorphData& other)
{
    BindLike(other.resource_, other);
}

MorphData& MorphData::operator=(const MorphData& other)
{
    if (this != &other)
        BindLike(other.resource_, other);
    return *this;
}

void MorphData::BindLike(ModelResource* resource, const MorphData& other)
{
    // Copied up front because Initialize clears the weights, which would lose them when both are
    // the same object.
    const std::vector<float> otherWeights = other.weights; // the other may be this
    const bool sameResource = other.resource_ == resource;
    const bool otherSkip = other.skip;
    Initialize(resource);
    // Weights go by container index, so they mean nothing for another resource or another number
    // of containers.
    if (resource_ != nullptr && sameResource && otherWeights.size() == weights.size())
        weights = otherWeights;
    skip = otherSkip;
}

void MorphData::Initialize(ModelResource* resource)
{
    Clear();
    resource_ = resource;
    if (resource == nullptr || resource->GetContainers().empty())
        return;
    const plat::Mesh& base = *resource->GetContainers()[0]->mesh;
    output_ = base.Clone(base.GetOptions(), base.GetDeclaration().data(), base.GetDevice());
    const std::vector<MeshContainer*>& containers = resource->GetContainers();
    // Sized before the check on the clone, so owners can set weights even without an output mesh;
    // no container counts as a target then.
    weights.assign(containers.size(), 0.0f);
    targets_.assign(containers.size(), false);
    if (!output_)
        return;
    const std::size_t count = output_->GetNumVertices();
    for (std::size_t i = 0; i < containers.size(); ++i)
    {
        const std::size_t positions = resource->GetPositions()[i].size();
        const std::size_t normals = resource->GetNormals()[i].size();
        // Missing normals are accepted, but a partial set is not: against 500 vertices, 500
        // positions with 0 or 500 normals pass, and 500 with 300 fail.
        targets_[i] = positions == count && (normals == 0 || normals == count);
        if (!targets_[i])
            QF::LogLine(QF::kLogGraphics, QF::kLogError)
                << "Morph target " << containers[i]->name << " of " << resource->GetName() << " has "
                << positions << " vertices where the face has " << count << "; it is left out";
    }
}

void MorphData::Clear()
{
    resource_ = nullptr;
    output_.reset();
    weights.clear();
    targets_.clear();
    // Lets a newly bound face blend even if the old one already did so this frame.
    frameStamp_.Reset();
}

void MorphData::Blend(const std::vector<std::vector<plat::Vec3>>& positions,
                      const std::vector<std::vector<plat::Vec3>>& normals)
{
    // Take comes last so that a call turned away by skip or a missing mesh does not use up this
    // frame's turn.
    if (skip || !output_ || !frameStamp_.Take())
        return;
    const std::size_t count = output_->GetNumVertices();
    std::vector<BlendTerm>& terms = terms_;
    terms.clear();
    for (std::size_t i = 0; i < weights.size() && i < positions.size(); ++i)
    {
        // The sizes are checked again: the lists are the caller's, not necessarily the bound ones.
        if (weights[i] == 0.0f || !IsTarget(i) || positions[i].size() != count)
            continue;
        // A target without matching normals still adds its positions.
        const bool hasNormals = i < normals.size() && normals[i].size() == count;
        terms.push_back({&positions[i], hasNormals ? &normals[i] : nullptr, weights[i]});
    }
    const std::uint32_t stride = output_->GetNumBytesPerVertex();
    const int normalAt = output_->FindElement(plat::DeclUsage::Normal);
    std::uint8_t* vertices = output_->Vertices();
    // The sum is absolute, not an offset from the first shape: x values 0 and 4 weighted 0.25 and
    // 0.75 give 3. With no terms, every vertex goes to the origin.
    for (std::size_t v = 0; v < count; ++v)
    {
        plat::Vec3 p{0, 0, 0};
        plat::Vec3 n{0, 0, 0};
        for (const BlendTerm& t : terms)
        {
            p = p + (*t.positions)[v] * t.weight;
            if (t.normals != nullptr)
                n = n + (*t.normals)[v] * t.weight;
        }
        std::uint8_t* at = vertices + v * stride;
        // Twelve bytes are three floats. The position is written at the very start of the vertex,
        // while other elements keep the cloned values.
        std::memcpy(at, &p, 12);
        if (normalAt >= 0)
            std::memcpy(at + normalAt, &n, 12);
    }
}

MorphModel::MorphModel(ModelResource* resource) : TexturedModel(resource)
{
    morph_.Initialize(resource_);
}

MorphModel::MorphModel(const MorphModel& other) : TexturedModel(other)
{
    // Bound to the resource this instance holds a reference on, never to one it may outlive.
    morph_.BindLike(resource_, other.morph_);
}

MorphModel& MorphModel::operator=(const MorphModel& other)
{
    if (this != &other)
    {
        // The morph data lets go of the old resource before the textured part may release it.
        morph_.Clear();
        TexturedModel::operator=(other);
        morph_.BindLike(resource_, other.morph_);
    }
    return *this;
}

MorphModel::~MorphModel()
{
    // Runs before the base destructor, which releases the resource.
    morph_.Clear();
}

void MorphModel::Assign(const MorphModel& other)
{
    // The base call below may drop the last reference to the old resource, so the morph data is
    // unbound first.
    morph_.Clear();
    TexturedModel::Assign(other);
    morph_.BindLike(resource_, other.morph_);
}

void MorphModel::Draw(int passFlags)
{
    DrawPosed(passFlags, nullptr, &morph_);
}

} // namespace zr
