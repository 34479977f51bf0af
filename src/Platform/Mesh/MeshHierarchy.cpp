#include "Platform/Mesh/MeshHierarchy.h"

#include "Platform/Mesh/XFileParser.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>

namespace plat
{

bool ParseGuid(std::string_view text, Guid* out)
{
    // 8-4-4-4-12 hexadecimal digits.
    static constexpr int kGroups[] = {8, 4, 4, 4, 12};
    if (text.size() != 36)
        return false;
    std::uint8_t digits[16];
    std::size_t at = 0;
    int n = 0;
    for (int group = 0; group < 5; ++group)
    {
        if (group > 0 && text[at++] != '-')
            return false;
        for (int i = 0; i < kGroups[group]; i += 2)
        {
            auto hex = [](char c) -> int
            {
                if (c >= '0' && c <= '9')
                    return c - '0';
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                if (c >= 'A' && c <= 'F')
                    return c - 'A' + 10;
                return -1;
            };
            const int hi = hex(text[at]);
            const int lo = hex(text[at + 1]);
            if (hi < 0 || lo < 0)
                return false;
            digits[n++] = static_cast<std::uint8_t>(hi << 4 | lo);
            at += 2;
        }
    }
    // The first three groups are numbers stored little-endian; the last two are bytes in order.
    const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        out->bytes[i] = digits[order[i]];
    return true;
}

namespace
{

using xfile::XDocument;
using xfile::XFrame;
using xfile::XMesh;

// Open addressing over 64-bit keys (never all ones: both halves stay below the mesh limits).
// The two maps of a mesh build are asked once per corner and per edge; node maps spent most of a
// large model's load allocating.
template <typename Value> class FlatMap
{
public:
    explicit FlatMap(std::size_t expected)
    {
        std::size_t capacity = 16;
        while (capacity < expected * 2)
            capacity <<= 1;
        keys_.assign(capacity, kEmpty);
        values_.resize(capacity);
        mask_ = capacity - 1;
    }
    // The value of a key, made (and *added set) when the key is new.
    Value& At(std::uint64_t key, bool* added)
    {
        std::size_t i = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & mask_;
        while (keys_[i] != kEmpty && keys_[i] != key)
            i = (i + 1) & mask_;
        *added = keys_[i] == kEmpty;
        keys_[i] = key;
        return values_[i];
    }

private:
    static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
    std::vector<std::uint64_t> keys_;
    std::vector<Value> values_;
    std::size_t mask_ = 0;
};

// Faces across each edge, by the positions the corners came from, so that split vertices
// (another normal at the same point) still join their faces. Across an edge lies the first face
// that has it, or for that face itself the next one that does.
std::vector<std::uint32_t> Adjacency(const Mesh& mesh, const std::vector<std::uint32_t>& pointOf)
{
    const std::uint32_t faces = mesh.GetNumFaces();
    std::vector<std::uint32_t> adjacency(std::size_t(faces) * 3, kNoBone);
    FlatMap<std::array<std::uint32_t, 2>> edges(std::size_t(faces) * 3);
    auto key = [&](std::uint32_t f, int e)
    {
        std::uint32_t a = pointOf[mesh.GetIndex(f * 3 + e)];
        std::uint32_t b = pointOf[mesh.GetIndex(f * 3 + (e + 1) % 3)];
        if (a > b)
            std::swap(a, b);
        return std::uint64_t(a) << 32 | b;
    };
    bool added = false;
    for (std::uint32_t f = 0; f < faces; ++f)
        for (int e = 0; e < 3; ++e)
        {
            std::array<std::uint32_t, 2>& first = edges.At(key(f, e), &added);
            if (added)
                first = {f, kNoBone};
            else if (first[1] == kNoBone && first[0] != f)
                first[1] = f;
        }
    for (std::uint32_t f = 0; f < faces; ++f)
        for (int e = 0; e < 3; ++e)
        {
            const std::array<std::uint32_t, 2>& first = edges.At(key(f, e), &added);
            adjacency[f * 3 + e] = first[0] != f ? first[0] : first[1];
        }
    return adjacency;
}

struct BuiltMesh
{
    MeshRef mesh;
    std::vector<std::uint32_t> adjacency;
    SkinInfoRef skin;
};

bool BuildMesh(const XMesh& x, std::uint32_t options, GraphicsDevice* device, BuiltMesh* out,
               std::string* error)
{
    // Vertices are split where one position has two normals.
    const bool normals = !x.normals.empty();
    std::size_t corners = 0;
    for (const std::vector<std::uint32_t>& polygon : x.polygons)
        corners += polygon.size();
    FlatMap<std::uint32_t> vertexOf(corners);
    std::vector<std::uint32_t> pointOf;
    std::vector<std::uint32_t> normalOf;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> triangleMaterial;
    std::vector<std::uint32_t> cornerVertex;
    pointOf.reserve(x.positions.size());
    normalOf.reserve(x.positions.size());
    triangles.reserve(corners * 3);
    triangleMaterial.reserve(corners);
    for (std::size_t p = 0; p < x.polygons.size(); ++p)
    {
        const std::vector<std::uint32_t>& polygon = x.polygons[p];
        cornerVertex.resize(polygon.size());
        for (std::size_t c = 0; c < polygon.size(); ++c)
        {
            const std::uint32_t normal = normals ? x.polygonNormals[p][c] : 0;
            const std::uint64_t key = std::uint64_t(polygon[c]) << 32 | normal;
            bool added = false;
            std::uint32_t& vertex = vertexOf.At(key, &added);
            if (added)
            {
                vertex = static_cast<std::uint32_t>(pointOf.size());
                pointOf.push_back(polygon[c]);
                normalOf.push_back(normal);
            }
            cornerVertex[c] = vertex;
        }
        for (std::size_t c = 1; c + 1 < cornerVertex.size(); ++c)
        {
            triangles.insert(triangles.end(), {cornerVertex[0], cornerVertex[c], cornerVertex[c + 1]});
            triangleMaterial.push_back(x.polygonMaterials.empty() ? 0 : x.polygonMaterials[p]);
        }
    }
    if (triangles.empty() || pointOf.size() > kMaxMeshVertices || triangleMaterial.size() > kMaxMeshFaces)
    {
        *error = "mesh " + (x.name.empty() ? std::string("without a name") : x.name) +
                 (triangles.empty() ? " has no faces" : " is too large");
        return false;
    }
    std::uint32_t fvf = kFvfXyz;
    if (normals)
        fvf |= kFvfNormal;
    if (x.hasColors)
        fvf |= kFvfDiffuse;
    if (!x.texCoords.empty())
        fvf |= kFvfTex1;
    MeshRef mesh = Mesh::CreateFVF(static_cast<std::uint32_t>(triangleMaterial.size()),
                                   static_cast<std::uint32_t>(pointOf.size()), options, fvf, device);
    if (!mesh)
    {
        *error = "mesh " + x.name + " cannot be made";
        return false;
    }
    const std::uint32_t stride = mesh->GetNumBytesPerVertex();
    const int normalAt = mesh->FindElement(DeclUsage::Normal, 0);
    const int colorAt = mesh->FindElement(DeclUsage::Color, 0);
    const int texAt = mesh->FindElement(DeclUsage::TexCoord, 0);
    std::uint8_t* vertices = mesh->Vertices();
    for (std::size_t v = 0; v < pointOf.size(); ++v)
    {
        std::uint8_t* at = vertices + v * stride;
        std::memcpy(at, &x.positions[pointOf[v]], 12);
        if (normalAt >= 0)
            std::memcpy(at + normalAt, &x.normals[normalOf[v]], 12);
        if (colorAt >= 0)
            std::memcpy(at + colorAt, &x.colors[pointOf[v]], 4);
        if (texAt >= 0)
            std::memcpy(at + texAt, &x.texCoords[pointOf[v]], 8);
    }
    for (std::size_t i = 0; i < triangles.size(); ++i)
        mesh->SetIndex(static_cast<std::uint32_t>(i), triangles[i]);
    std::copy(triangleMaterial.begin(), triangleMaterial.end(), mesh->Attributes());
    mesh->SortByAttribute();
    out->adjacency = Adjacency(*mesh, pointOf);

    if (!x.bones.empty())
    {
        // The file's vertex numbers are positions; every vertex made from a position follows it.
        std::vector<std::vector<std::uint32_t>> madeFrom(x.positions.size());
        for (std::uint32_t v = 0; v < pointOf.size(); ++v)
            madeFrom[pointOf[v]].push_back(v);
        std::vector<SkinInfo::Bone> bones;
        for (const SkinInfo::Bone& b : x.bones)
        {
            SkinInfo::Bone bone;
            bone.name = b.name;
            bone.offset = b.offset;
            for (std::size_t i = 0; i < b.vertices.size(); ++i)
            {
                for (std::uint32_t v : madeFrom[b.vertices[i]])
                {
                    bone.vertices.push_back(v);
                    bone.weights.push_back(b.weights[i]);
                }
            }
            bones.push_back(std::move(bone));
        }
        out->skin = std::make_shared<SkinInfo>(mesh->GetNumVertices(), std::move(bones));
    }
    out->mesh = std::move(mesh);
    return true;
}

class Builder
{
public:
    Builder(std::uint32_t options, GraphicsDevice* device, AllocateHierarchy* allocator,
            LoadUserData* userData, std::string* error)
        : options_(options), device_(device), allocator_(allocator), userData_(userData), error_(error)
    {
    }

    // The frame with its meshes and subtree, or null (with everything made so far given back).
    Frame* BuildFrame(const XFrame& x)
    {
        Frame* frame = nullptr;
        if (Failed(allocator_->CreateFrame(x.name.empty() ? nullptr : x.name.c_str(), &frame)) ||
            frame == nullptr)
        {
            *error_ = "the allocator refused frame " + x.name;
            return nullptr;
        }
        frame->transformation = x.transformation;
        MeshContainer** link = &frame->meshContainer;
        for (const XMesh& mesh : x.meshes)
        {
            BuiltMesh built;
            MeshContainer* container = nullptr;
            if (!BuildMesh(mesh, options_, device_, &built, error_))
            {
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            const Result r = allocator_->CreateMeshContainer(
                mesh.name.empty() ? nullptr : mesh.name.c_str(), built.mesh, mesh.materials.data(),
                static_cast<std::uint32_t>(mesh.materials.size()), built.adjacency.data(), built.skin,
                &container);
            if (Failed(r) || container == nullptr)
            {
                *error_ = "the allocator refused mesh " + mesh.name;
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            *link = container;
            link = &container->next;
            if (userData_ != nullptr)
            {
                for (const XFileData& data : mesh.userData)
                {
                    if (Failed(userData_->LoadMeshChildData(container, data)))
                    {
                        *error_ = "the mesh data object " + data.templateName + " was refused";
                        FrameDestroy(frame, allocator_);
                        return nullptr;
                    }
                }
            }
        }
        if (userData_ != nullptr)
        {
            for (const XFileData& data : x.userData)
            {
                if (Failed(userData_->LoadFrameChildData(frame, data)))
                {
                    *error_ = "the frame data object " + data.templateName + " was refused";
                    FrameDestroy(frame, allocator_);
                    return nullptr;
                }
            }
        }
        Frame** child = &frame->firstChild;
        for (const XFrame& c : x.children)
        {
            Frame* built = BuildFrame(c);
            if (built == nullptr)
            {
                FrameDestroy(frame, allocator_);
                return nullptr;
            }
            *child = built;
            child = &built->sibling;
        }
        return frame;
    }

private:
    std::uint32_t options_;
    GraphicsDevice* device_;
    AllocateHierarchy* allocator_;
    LoadUserData* userData_;
    std::string* error_;
};

void DestroyTree(Frame* frame, AllocateHierarchy* allocator)
{
    while (frame != nullptr)
    {
        Frame* sibling = frame->sibling;
        DestroyTree(frame->firstChild, allocator);
        for (MeshContainer* c = frame->meshContainer; c != nullptr;)
        {
            MeshContainer* next = c->next;
            allocator->DestroyMeshContainer(c);
            c = next;
        }
        allocator->DestroyFrame(frame);
        frame = sibling;
    }
}

} // namespace

Result LoadMeshHierarchyFromXInMemory(const void* data, std::size_t size, std::uint32_t options,
                                      GraphicsDevice* device, AllocateHierarchy* allocator,
                                      LoadUserData* userData, Frame** root,
                                      std::unique_ptr<AnimationController>* controller, std::string* error,
                                      const XFileLimits& limits)
{
    std::string ignored;
    std::string& why = error != nullptr ? *error : ignored;
    why.clear();
    if (root != nullptr)
        *root = nullptr;
    if (controller != nullptr)
        controller->reset();
    if (allocator == nullptr || root == nullptr || (data == nullptr && size > 0))
    {
        why = "no allocator or no place for the root";
        return kInvalidCall;
    }
    XDocument doc;
    if (!xfile::ParseXFile(static_cast<const char*>(data), size, limits, &doc, &why))
        return kFail;
    if (doc.frames.empty())
    {
        why = "the file holds no frame and no mesh";
        return kFail;
    }
    if (userData != nullptr)
    {
        for (const XFileData& top : doc.userData)
        {
            if (Failed(userData->LoadTopLevelData(top)))
            {
                why = "the data object " + top.templateName + " was refused";
                return kFail;
            }
        }
    }
    Builder builder(options, device, allocator, userData, &why);
    Frame* first = nullptr;
    Frame** link = &first;
    for (const XFrame& frame : doc.frames)
    {
        Frame* built = builder.BuildFrame(frame);
        if (built == nullptr)
        {
            FrameDestroy(first, allocator);
            return kFail;
        }
        *link = built;
        link = &built->sibling;
    }
    *root = first;
    if (controller != nullptr && !doc.animationSets.empty())
        *controller = std::make_unique<AnimationController>(std::move(doc.animationSets));
    return kOk;
}

Result LoadMeshHierarchyFromX(std::string_view path, std::uint32_t options, GraphicsDevice* device,
                              AllocateHierarchy* allocator, LoadUserData* userData, Frame** root,
                              std::unique_ptr<AnimationController>* controller, std::string* error,
                              const XFileLimits& limits)
{
    std::string bytes;
    if (!File::ReadAll(path, bytes, false))
    {
        if (error != nullptr)
            *error = "cannot read " + std::string(path);
        if (root != nullptr)
            *root = nullptr;
        return kNotFound;
    }
    return LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), options, device, allocator, userData,
                                          root, controller, error, limits);
}

Result FrameDestroy(Frame* root, AllocateHierarchy* allocator)
{
    if (allocator == nullptr)
        return kInvalidCall;
    DestroyTree(root, allocator);
    return kOk;
}

Frame* FrameFind(Frame* root, std::string_view name)
{
    for (Frame* frame = root; frame != nullptr; frame = frame->sibling)
    {
        if (frame->name == name)
            return frame;
        if (Frame* found = FrameFind(frame->firstChild, name))
            return found;
    }
    return nullptr;
}

} // namespace plat
