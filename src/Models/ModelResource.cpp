/*
 * Loading runs in two stages. While the X file is read, the allocator callbacks build frames and
 * mesh containers, load textures and convert the meshes for drawing. Once the whole tree exists,
 * RegisterFrames walks it, binding each container to its frame and bones and recording its
 * vertices in model space, which for static meshes also rewrites the mesh itself. The frame tree
 * owns the containers; the resource's lists only point into it. A reference count decides when the
 * tree is destroyed.
 */
#include "Models/ModelResource.h"

#include "Display/DisplayDevice.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Models/ModelMgr.h"

#include <cstring>

namespace zr
{

// Read while a file loads, so it must be set before the request; a resource that is already loaded
// keeps the layout it got.
bool g_prepareMeshes = true;

namespace
{

// Texture names are resolved against this fixed folder, even when the model manager has been given
// another base path.
const char* const kTextureFolder = "Resources\\Models\\";

// The published device, as every resource manager finds it (the display manager publishes its
// own); the meshes keep it for their draws.
plat::GraphicsDevice* Device()
{
    return GetDisplayDevice();
}

TextureFileHandle LoadTexture(const std::string& name)
{
    TextureResourceMgr* textures = TextureResourceMgr::Instance();
    if (textures == nullptr)
        return TextureFileHandle();
    return textures->LoadTexture(kTextureFolder + name);
}

} // namespace

// Siblings are handled by the loop and share one parent matrix, children by recursion, so the
// depth of the recursion follows the tree's depth. A frame moved by 5 along x under a parent moved
// by 10 ends with a combined move of 15.
void UpdateFrameMatrices(plat::Frame* frame, const plat::Matrix* parent)
{
    for (; frame != nullptr; frame = frame->sibling)
    {
        auto* f = static_cast<ModelFrame*>(frame);
        f->combined = parent != nullptr ? f->transformation * *parent : f->transformation;
        UpdateFrameMatrices(f->firstChild, &f->combined);
    }
}

// Needs the complete tree and the final mesh, since later conversions could change the attribute
// table read here.
void MeshContainer::Bind(ModelFrame* treeRoot, ModelFrame* frame)
{
    root = treeRoot;
    attributeTable = mesh->GetAttributeTable();
    frameMatrix = &frame->combined;
    const plat::Matrix identity;
    // Posing from the identity puts the combined matrices in model space. The bind matrix is a
    // copy because drawing later overwrites them, whereas frameMatrix points at the live value.
    UpdateFrameMatrices(root, &identity);
    bindMatrix = frame->combined;
}

void SkinnedMeshContainer::Bind(ModelFrame* treeRoot, ModelFrame* frame)
{
    MeshContainer::Bind(treeRoot, frame);
    // One entry per bone, in the skin's own bone order, so boneMatrices and boneOffsets can be
    // read with the same index. The entries point into the frames and follow each new pose without
    // another Bind.
    boneMatrices.assign(skinInfo->GetNumBones(), nullptr);
    for (std::uint32_t i = 0; i < skinInfo->GetNumBones(); ++i)
    {
        auto* bone = static_cast<ModelFrame*>(plat::FrameFind(root, skinInfo->GetBoneName(i)));
        if (bone == nullptr)
        {
            // A file naming a bone its tree lacks: that bone stays still rather than reading nowhere.
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Bone " << skinInfo->GetBoneName(i) << " of mesh "
                                                         << name << " is not in the model's frames";
            continue;
        }
        boneMatrices[i] = &bone->combined;
    }
}

// Works from sourceMesh and replaces mesh, so sourceMesh and skinInfo must be set first. On a
// failed conversion it returns false with mesh untouched and no bone groups, and Render then draws
// nothing.
bool SkinnedMeshContainer::BuildBlendedMesh(plat::GraphicsDevice* device)
{
    // A skin of 60 bones gets a palette of 26 and is split into groups that each fit it; one of 10
    // bones gets 10.
    paletteSize = std::min<unsigned>(skinInfo->GetNumBones(), kPaletteSize);
    boneCombinations.clear();
    plat::Caps caps;
    // Having no device counts as having shaders. Without vertex shader 1.1 the mesh goes to system
    // memory, where software vertex processing can read it.
    const bool shaders = device == nullptr || (plat::Succeeded(device->GetDeviceCaps(&caps)) &&
                                               caps.vertexShaderVersion >= plat::VertexShaderVersion(1, 1));
    const std::uint32_t options =
        (shaders ? plat::kMeshManaged : plat::kMeshSystemMem) | plat::kMeshOptVertexCache;
    plat::BlendedMesh blended;
    if (paletteSize == 0 ||
        plat::Failed(skinInfo->ConvertToIndexedBlendedMesh(*sourceMesh, options, paletteSize, &blended)))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Skinned mesh " << name << " could not be converted";
        return false;
    }
    mesh = blended.mesh;
    maxInfluences = blended.maxFaceInfluences;
    boneCombinations = std::move(blended.combinations);
    // Keeps the position format with its blend weights, and settles the rest on a normal, one
    // texture coordinate set and packed bone indices. If the clone fails, the converted mesh is
    // kept in the layout it has.
    const std::uint32_t fvf = (mesh->GetFVF() & plat::kFvfPositionMask) | plat::kFvfNormal | plat::kFvfTex1 |
                              plat::kFvfLastBetaUByte4;
    if (mesh->GetFVF() != fvf)
    {
        if (plat::MeshRef clone = mesh->CloneFVF(mesh->GetOptions(), fvf, device))
            mesh = clone;
    }
    // Indices read as a colour, for hardware without UBYTE4; the effects swizzle them back.
    std::vector<plat::VertexElement> declaration = mesh->GetDeclaration();
    for (plat::VertexElement& e : declaration)
    {
        if (!plat::IsDeclEnd(e) && e.usage == plat::DeclUsage::BlendIndices && e.usageIndex == 0)
            e.type = plat::DeclType::Color;
    }
    // Only the declared type changes; both types take four bytes, so offsets and stored vertices
    // stay as they are.
    mesh->UpdateSemantics(declaration.data());
    boneCount = skinInfo->GetNumBones();
    palette.assign(boneCount, plat::Matrix());
    return true;
}

// Must run after the frames are posed, since it reads their current combined matrices. If slot 3
// of the group names bone 17, palette[3] becomes offset 17 times the combined matrix of bone 17.
// Slots without a bone keep what an earlier group left.
void SkinnedMeshContainer::ComputePalette(unsigned group)
{
    if (group >= boneCombinations.size())
        return;
    const plat::BoneCombination& c = boneCombinations[group];
    for (unsigned i = 0; i < paletteSize && i < palette.size(); ++i)
    {
        const std::uint32_t b = c.boneIds[i];
        if (b == plat::kNoBone || b >= boneOffsets.size())
            continue;
        // A bone missing from the tree has no matrix to follow, so its offset alone is used.
        palette[i] = boneMatrices[b] != nullptr ? boneOffsets[b] * *boneMatrices[b] : boneOffsets[b];
    }
}

std::string AllocateHierarchy::NameOrNumber(const char* name)
{
    static unsigned counter = 0;
    if (name != nullptr)
        return name;
    // The first unnamed object becomes NoName1. The count runs on across files, so generated names
    // don't repeat between models.
    return "NoName" + std::to_string(++counter);
}

AllocateHierarchy& AllocateHierarchy::Shared()
{
    static AllocateHierarchy allocator;
    return allocator;
}

plat::Result AllocateHierarchy::CreateFrame(const char* name, plat::Frame** frame)
{
    auto* f = new ModelFrame();
    f->name = NameOrNumber(name);
    *frame = f;
    return plat::kOk;
}

plat::Result AllocateHierarchy::CreateMeshContainer(const char* name, const plat::MeshRef& mesh,
                                                    const plat::ExtendedMaterial* materials,
                                                    std::uint32_t materialCount,
                                                    const std::uint32_t* adjacency,
                                                    const plat::SkinInfoRef& skinInfo,
                                                    plat::MeshContainer** out)
{
    plat::GraphicsDevice* device = Device();
    MeshContainer* c = skinInfo ? static_cast<MeshContainer*>(new SkinnedMeshContainer())
                                : static_cast<MeshContainer*>(new HierarchicalMeshContainer());
    *out = c;
    c->name = NameOrNumber(name);
    c->mesh = mesh;
    // A mesh without normals gets computed ones, but only if its layout can be expressed as an FVF
    // code; otherwise it stays without them and CaptureVertices records none.
    if (mesh->FindElement(plat::DeclUsage::Normal) < 0)
    {
        plat::MeshRef withNormals =
            mesh->GetFVF() != 0
                ? mesh->CloneFVF(mesh->GetOptions(), mesh->GetFVF() | plat::kFvfNormal, device)
                : nullptr;
        if (withNormals)
        {
            plat::ComputeNormals(withNormals.get());
            c->mesh = withNormals;
        }
    }
    // A mesh without materials still gets one entry in each list, matching the grey material made
    // for it below.
    const std::uint32_t count = std::max<std::uint32_t>(materialCount, 1);
    // Three neighbours per face, so 100 faces copy 300 entries.
    c->adjacency.assign(adjacency, adjacency + std::size_t(mesh->GetNumFaces()) * 3);
    c->firstTextureNames.assign(count, std::string());
    c->secondTextureNames.assign(count, std::string());
    c->firstTextures.assign(count, TextureFileHandle());
    c->secondTextures.assign(count, TextureFileHandle());
    if (materialCount > 0)
    {
        c->materials.assign(materials, materials + materialCount);
        for (std::uint32_t i = 0; i < materialCount; ++i)
        {
            const std::string& file = c->materials[i].textureFilename;
            if (file.empty())
                continue;
            // One material can name two textures: "a.dds; b.dds" gives "a.dds" for stage 0 and
            // "b.dds" for stage 1, the separators and blanks between them being skipped.
            const std::size_t semicolon = file.find(';');
            if (semicolon == std::string::npos)
            {
                c->firstTextureNames[i] = file;
            }
            else
            {
                c->firstTextureNames[i] = file.substr(0, semicolon);
                const std::size_t second = file.find_first_not_of("; \t\n", semicolon);
                c->secondTextureNames[i] = second == std::string::npos ? std::string() : file.substr(second);
                // A name ending in its semicolon still asks for a second texture: the bare folder.
                c->secondTextures[i] = LoadTexture(c->secondTextureNames[i]);
            }
            c->firstTextures[i] = LoadTexture(c->firstTextureNames[i]);
            // The name now lives in firstTextureNames and secondTextureNames, so the material no
            // longer carries it.
            c->materials[i].textureFilename.clear();
        }
    }
    else
    {
        plat::ExtendedMaterial grey;
        grey.material.diffuse = {0.5f, 0.5f, 0.5f, 0.0f};
        grey.material.specular = grey.material.diffuse;
        c->materials.assign(1, grey);
    }
    if (skinInfo)
    {
        auto* skinned = static_cast<SkinnedMeshContainer*>(c);
        skinned->skinInfo = skinInfo;
        // The source is kept before BuildBlendedMesh replaces c->mesh, because the conversion, the
        // recorded vertices and ray tests all read the unblended mesh. It also marks the container
        // as skinned for CaptureVertices.
        skinned->sourceMesh = c->mesh;
        skinned->boneOffsets.clear();
        for (std::uint32_t i = 0; i < skinInfo->GetNumBones(); ++i)
            skinned->boneOffsets.push_back(*skinInfo->GetBoneOffsetMatrix(i));
        skinned->BuildBlendedMesh(device);
    }
    else if (g_prepareMeshes)
    {
        PrepareMesh(c, device);
    }
    return plat::kOk;
}

plat::Result AllocateHierarchy::DestroyFrame(plat::Frame* frame)
{
    // CreateFrame made a ModelFrame, so it has to be deleted as one.
    delete static_cast<ModelFrame*>(frame);
    return plat::kOk;
}

plat::Result AllocateHierarchy::DestroyMeshContainer(plat::MeshContainer* container)
{
    delete static_cast<MeshContainer*>(container);
    return plat::kOk;
}

const plat::Guid& LoadUserData::MarkerGuid()
{
    static const plat::Guid marker = []
    {
        plat::Guid g;
        plat::ParseGuid("84549005-4980-1920-6786-823452789012", &g);
        return g;
    }();
    return marker;
}

LoadUserData& LoadUserData::Shared()
{
    static LoadUserData userData;
    return userData;
}

plat::Result LoadUserData::LoadMeshChildData(plat::MeshContainer* container, const plat::XFileData& data)
{
    // A mesh is converted only if the file attaches a data block of this type to it; other blocks
    // are ignored. This happens during the load, before Bind reads the mesh.
    if (data.type == MarkerGuid())
        ConvertMarkedMesh(static_cast<MeshContainer*>(container), Device());
    return plat::kOk;
}

ModelResource::ModelResource(std::string name, std::string path)
    : name_(std::move(name)), path_(std::move(path))
{
    plat::Frame* root = nullptr;
    std::string error;
    const plat::Result r =
        plat::LoadMeshHierarchyFromX(path_, plat::kMeshManaged, Device(), &AllocateHierarchy::Shared(),
                                     &LoadUserData::Shared(), &root, &controller_, &error);
    // The constructor reports failure only through the log and its empty state: with no root and
    // no containers, the model manager discards the resource.
    if (plat::Failed(r))
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Model from file " << name_ << " failed to load.";
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "HR = " << error;
        return;
    }
    root_ = static_cast<ModelFrame*>(root);
    RegisterFrames(root_);
}

ModelResource::~ModelResource()
{
    // Frames and containers are freed through the allocator that created them, which knows their
    // real types.
    plat::FrameDestroy(root_, &AllocateHierarchy::Shared());
}

void ModelResource::Release()
{
    // The count starts at 0, so the first holder must call AddRef. After the last Release the
    // object is gone and nothing here may touch it.
    if (--refCount_ > 0)
        return;
    if (ModelMgr* mgr = ModelMgr::Instance())
        mgr->Release(this);
    else
        delete this;
}

ModelFrame* ModelResource::FindFrame(const std::string& name) const
{
    auto found = framesByName_.find(name);
    return found != framesByName_.end() ? found->second : nullptr;
}

unsigned ModelResource::GetMaterialCount() const
{
    unsigned count = 0;
    for (const MeshContainer* c : containers_)
        count += static_cast<unsigned>(c->materials.size());
    return count;
}

void ModelResource::RegisterFrames(ModelFrame* frame)
{
    // A frame's own container, then its next sibling's whole subtree, then its children.
    if (!frame->name.empty())
        framesByName_.emplace(frame->name, frame);
    if (frame->meshContainer != nullptr)
    {
        auto* c = static_cast<MeshContainer*>(frame->meshContainer);
        // Bind comes before CaptureVertices because it refreshes frame->combined, the matrix
        // passed on below.
        c->Bind(root_, frame);
        containers_.push_back(c);
        // Each container adds one entry to both lists, even if it has no normals, so index i means
        // the same container in all three.
        positions_.emplace_back();
        normals_.emplace_back();
        CaptureVertices(c, frame->combined);
    }
    if (frame->sibling != nullptr)
        RegisterFrames(static_cast<ModelFrame*>(frame->sibling));
    if (frame->firstChild != nullptr)
        RegisterFrames(static_cast<ModelFrame*>(frame->firstChild));
}

void ModelResource::CaptureVertices(MeshContainer* container, const plat::Matrix& matrix)
{
    // A skinned mesh is read from its source in the bind pose and left as it is: its palette
    // already brings it into place, so moving its vertices would move it twice.
    const bool skinned = static_cast<bool>(container->sourceMesh);
    plat::Mesh& mesh = skinned ? *container->sourceMesh : *container->mesh;
    const std::uint32_t stride = mesh.GetNumBytesPerVertex();
    const std::uint32_t count = mesh.GetNumVertices();
    std::vector<plat::Vec3>& positions = positions_.back();
    std::vector<plat::Vec3>& normals = normals_.back();
    const int normalAt = mesh.FindElement(plat::DeclUsage::Normal);
    plat::Matrix inverse;
    // Normals need the inverse transpose to stay perpendicular under uneven scaling. With x
    // doubled, the direction (1, 1, 0) becomes (0.5, 1, 0) and is then normalised. A matrix that
    // can't be inverted leaves the direction unchanged.
    const bool invertible = plat::Inverse(matrix, &inverse);
    const plat::Matrix normalMatrix = plat::Transpose(inverse);
    const std::uint8_t* vertices = mesh.Vertices();
    std::vector<std::uint8_t> baked;
    std::uint8_t* out = nullptr;
    if (!skinned)
        out = mesh.Vertices();
    for (std::uint32_t v = 0; v < count; ++v)
    {
        const std::uint8_t* at = vertices + std::size_t(v) * stride;
        plat::Vec3 p;
        // The position is taken from the first 12 bytes of the vertex, three floats. A static mesh
        // is read and written in the same buffer, which works because each vertex is read before
        // it is overwritten.
        std::memcpy(&p, at, 12);
        p = plat::TransformCoord(p, matrix);
        positions.push_back(p);
        if (out != nullptr)
            std::memcpy(out + std::size_t(v) * stride, &p, 12);
        if (normalAt >= 0)
        {
            plat::Vec3 n;
            std::memcpy(&n, at + normalAt, 12);
            if (invertible)
                n = plat::TransformNormal(n, normalMatrix);
            n = plat::Normalize(n);
            normals.push_back(n);
            if (out != nullptr)
                std::memcpy(out + std::size_t(v) * stride + normalAt, &n, 12);
        }
    }
}

float ModelResource::IntersectRay(const plat::Vec3& origin, const plat::Vec3& direction) const
{
    // Static meshes were baked into model space at load and skinned ones live there, so the ray
    // is used as the caller brought it into model space: moving it by each container's frame
    // again would pick something other than what is drawn.
    float best = -1.0f;
    for (const MeshContainer* c : containers_)
    {
        const plat::Mesh& mesh = c->sourceMesh ? *c->sourceMesh : *c->mesh;
        plat::IntersectInfo hit;
        if (plat::Failed(plat::Intersect(mesh, origin, direction, &hit)) || !hit.hit)
            continue;
        // The negative start value means no hit so far, so a hit at distance 0 still counts. Hits
        // at 7 and then 4 leave 4.
        if (best < 0.0f || hit.distance < best)
            best = hit.distance;
    }
    return best;
}

} // namespace zr
