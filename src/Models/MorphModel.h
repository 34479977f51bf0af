#pragma once
// Faces: one shape blended from several. The morph targets are the containers of one resource in
// registration order, each a whole face of the same vertices; the blend writes the weighted sum
// of their positions and normals into a mesh of the instance's own, so that every face poses on
// its own.
#include "Models/FrameStamp.h"
#include "Models/TexturedModel.h"
#include "Platform/Mesh/Mesh.h"

#include <vector>

namespace zr
{

class MorphData
{
public:
    MorphData() = default;
    // A copy binds the source's resource again (a fresh output mesh) and takes its weights and
    // skip flag.
    MorphData(const MorphData& other);
    MorphData& operator=(const MorphData& other);
    virtual ~MorphData() = default;

    // Clones the first container's mesh as the output and sizes the weights to the containers,
    // all 0. A target whose vertex count differs from the output's is left out with a log line:
    // its vertices do not line up with the face's.
    void Initialize(ModelResource* resource);
    // Initialize with the resource, then the other's weights (when bound to the same resource)
    // and skip flag.
    void BindLike(ModelResource* resource, const MorphData& other);
    // Weights freed, output mesh released, unbound.
    void Clear();
    // position = sum of weight x target position, normal likewise (not renormalised), for the
    // targets of non-zero weight; at most once per rendered frame, never while skip is set.
    void Blend(const std::vector<std::vector<plat::Vec3>>& positions,
               const std::vector<std::vector<plat::Vec3>>& normals);

    ModelResource* GetResource() const { return resource_; }
    const plat::MeshRef& GetOutputMesh() const { return output_; }
    bool IsTarget(std::size_t container) const { return container < targets_.size() && targets_[container]; }

    std::vector<float> weights; // one per container, written by the face's owner
    bool skip = false;

private:
    ModelResource* resource_ = nullptr;
    plat::MeshRef output_;
    std::vector<bool> targets_; // per container: its vertices line up with the output's
    FrameStamp frameStamp_;
    struct BlendTerm
    {
        const std::vector<plat::Vec3>* positions;
        const std::vector<plat::Vec3>* normals;
        float weight;
    };
    std::vector<BlendTerm> terms_; // the last blend's, kept so that a face's blend takes no heap
};

class MorphModel : public TexturedModel
{
public:
    MorphModel() = default;
    explicit MorphModel(ModelResource* resource);
    MorphModel(const MorphModel& other);
    MorphModel& operator=(const MorphModel& other);
    ~MorphModel() override;

    // The textured part as TexturedModel::Assign; the morph data bound afresh to the other's
    // resource with the other's weights.
    void Assign(const MorphModel& other);
    void Draw(int passFlags) override;
    MorphData& Morph() { return morph_; }
    const MorphData& Morph() const { return morph_; }

private:
    MorphData morph_;
};

} // namespace zr
