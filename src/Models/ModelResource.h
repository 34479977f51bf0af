#pragma once
// One X file loaded once and shared by every instance made from its name: the frame tree, the
// mesh containers in registration order, each container's vertices and normals in the root
// frame's space (the morph sources), and the file's animations for the skeletons.
#include "Display/TextureResource.h"
#include "Platform/Math/Matrix.h"
#include "Platform/Mesh/MeshHierarchy.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace zr
{

// While true, every non-skinned mesh gets the tangent-frame layout when it loads; the shadow
// models are loaded with it off.
extern bool g_prepareMeshes;

struct ModelFrame : plat::Frame
{
    plat::Matrix combined; // transformation x parent's combined
};

// combined = transformation x parent (a copy of transformation without a parent), for the frame,
// its siblings and, under its own combined matrix, its children.
void UpdateFrameMatrices(plat::Frame* frame, const plat::Matrix* parent);

struct ModelDrawArgs;

class MeshContainer : public plat::MeshContainer
{
public:
    // Remembers the root and the owning frame, reads the attribute table, poses the tree from
    // the identity and keeps the owning frame's combined matrix as the bind matrix.
    virtual void Bind(ModelFrame* root, ModelFrame* frame);
    // Draws every subset inside the current effect pass (ModelDraw.cpp).
    virtual void Render(const ModelDrawArgs& args, int passFlags) = 0;

    plat::MeshRef sourceMesh;                   // skinned containers: the mesh the blended one is made from
    std::vector<std::string> firstTextureNames; // per material, empty: none
    std::vector<std::string> secondTextureNames;
    std::vector<TextureFileHandle> firstTextures; // loaded when the texture manager exists
    std::vector<TextureFileHandle> secondTextures;
    std::vector<plat::AttributeRange> attributeTable;
    float depthBias = 1.0f;
    ModelFrame* root = nullptr;
    const plat::Matrix* frameMatrix = nullptr;
    plat::Matrix bindMatrix;
};

class HierarchicalMeshContainer : public MeshContainer
{
public:
    void Render(const ModelDrawArgs& args, int passFlags) override;
    std::vector<const plat::Matrix*> boneMatrices; // one per bone; null for a bone the tree lacks
};

class SkinnedMeshContainer : public HierarchicalMeshContainer
{
public:
    static constexpr unsigned kPaletteSize = 26;

    void Bind(ModelFrame* root, ModelFrame* frame) override;
    void Render(const ModelDrawArgs& args, int passFlags) override;
    // Converts the skin into the indexed blended mesh drawn with a palette of at most 26 bones.
    bool BuildBlendedMesh(plat::GraphicsDevice* device);

    std::vector<plat::Matrix> boneOffsets;
    unsigned paletteSize = 0;
    unsigned maxInfluences = 0;
    std::vector<plat::BoneCombination> boneCombinations;
    std::vector<plat::Matrix> palette;
    unsigned boneCount = 0;
    // Palette slot i of group g: bone offset x the bone's posed combined matrix.
    void ComputePalette(unsigned group);
};

class AllocateHierarchy : public plat::AllocateHierarchy
{
public:
    plat::Result CreateFrame(const char* name, plat::Frame** frame) override;
    plat::Result CreateMeshContainer(const char* name, const plat::MeshRef& mesh,
                                     const plat::ExtendedMaterial* materials, std::uint32_t materialCount,
                                     const std::uint32_t* adjacency, const plat::SkinInfoRef& skinInfo,
                                     plat::MeshContainer** container) override;
    plat::Result DestroyFrame(plat::Frame* frame) override;
    plat::Result DestroyMeshContainer(plat::MeshContainer* container) override;

    // "NoName" and the next value of the one counter frames and containers share.
    static std::string NameOrNumber(const char* name);
    static AllocateHierarchy& Shared();
};

class LoadUserData : public plat::LoadUserData
{
public:
    plat::Result LoadTopLevelData(const plat::XFileData&) override { return plat::kOk; }
    plat::Result LoadFrameChildData(plat::Frame*, const plat::XFileData&) override { return plat::kOk; }
    plat::Result LoadMeshChildData(plat::MeshContainer* container, const plat::XFileData& data) override;

    static const plat::Guid& MarkerGuid();
    static LoadUserData& Shared();
};

class ModelResource
{
public:
    ModelResource(std::string name, std::string path);
    ~ModelResource();
    ModelResource(const ModelResource&) = delete;
    ModelResource& operator=(const ModelResource&) = delete;

    void AddRef() { ++refCount_; }
    // The last reference gives the resource back to the model manager (or deletes it without one).
    void Release();
    int GetRefCount() const { return refCount_; }

    // The nearest hit of a ray given in model space, -1 when nothing is hit.
    float IntersectRay(const plat::Vec3& origin, const plat::Vec3& direction) const;

    const std::string& GetName() const { return name_; }
    const std::string& GetPath() const { return path_; }
    ModelFrame* GetRoot() const { return root_; }
    const std::vector<MeshContainer*>& GetContainers() const { return containers_; }
    const std::vector<std::vector<plat::Vec3>>& GetPositions() const { return positions_; }
    const std::vector<std::vector<plat::Vec3>>& GetNormals() const { return normals_; }
    const plat::AnimationController* GetAnimationController() const { return controller_.get(); }
    ModelFrame* FindFrame(const std::string& name) const;
    unsigned GetMaterialCount() const;

private:
    void RegisterFrames(ModelFrame* frame);
    void CaptureVertices(MeshContainer* container, const plat::Matrix& matrix);

    int refCount_ = 0;
    std::string name_;
    std::string path_;
    ModelFrame* root_ = nullptr;
    std::unordered_map<std::string, ModelFrame*> framesByName_;
    std::vector<MeshContainer*> containers_;
    std::vector<std::vector<plat::Vec3>> positions_;
    std::vector<std::vector<plat::Vec3>> normals_;
    std::unique_ptr<plat::AnimationController> controller_;
};

// The conversions of a mesh for the effects that draw it (MeshPreparation.cpp).
plat::Result PrepareMesh(MeshContainer* container, plat::GraphicsDevice* device);
void ConvertMarkedMesh(MeshContainer* container, plat::GraphicsDevice* device);

} // namespace zr
