#pragma once
// Frame trees with their meshes and animations from text X files. The caller's allocator makes
// every frame and mesh container (so it can add fields of its own); its user-data callbacks see
// every data object whose template the loader does not know, by the template's identifier from
// the file's own declaration. Only text files ("xof 0302txt", "xof 0303txt") are read.
#include "Platform/Graphics/GraphicsDevice.h"
#include "Platform/Math/Matrix.h"
#include "Platform/Mesh/Keyframes.h"
#include "Platform/Mesh/Mesh.h"
#include "Platform/Mesh/SkinInfo.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace plat
{

struct Guid
{
    std::array<std::uint8_t, 16> bytes{}; // as stored: data1 to data3 little-endian, then data4
    bool operator==(const Guid&) const = default;
};
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx"; false when malformed.
bool ParseGuid(std::string_view text, Guid* out);

struct MeshContainer;

struct Frame
{
    std::string name; // empty: none
    Matrix transformation;
    MeshContainer* meshContainer = nullptr;
    Frame* sibling = nullptr;
    Frame* firstChild = nullptr;
    virtual ~Frame() = default;
};

// Material and ColorValue are the graphics layer's records.
struct ExtendedMaterial
{
    Material material;
    std::string textureFilename; // empty: none
};

struct MeshContainer
{
    std::string name;
    MeshRef mesh;
    std::vector<ExtendedMaterial> materials;
    std::vector<std::uint32_t> adjacency; // 3 per face: the face across each edge, or kNoBone
    SkinInfoRef skinInfo;
    MeshContainer* next = nullptr; // further meshes at the same frame
    virtual ~MeshContainer() = default;
};

// One data object handed to the user-data callbacks.
struct XFileData
{
    Guid type;                // the identifier of its template as the file declares it
    std::string templateName; // as written in the file
    std::string name;         // the object's own name, or empty
};

class AllocateHierarchy
{
public:
    virtual ~AllocateHierarchy() = default;
    // name: null when the file gives none.
    virtual Result CreateFrame(const char* name, Frame** frame) = 0;
    // The mesh, its materials (count may be 0), adjacency (3 per face) and skin (may be null).
    virtual Result CreateMeshContainer(const char* name, const MeshRef& mesh,
                                       const ExtendedMaterial* materials, std::uint32_t materialCount,
                                       const std::uint32_t* adjacency, const SkinInfoRef& skinInfo,
                                       MeshContainer** container) = 0;
    virtual Result DestroyFrame(Frame* frame) = 0;
    virtual Result DestroyMeshContainer(MeshContainer* container) = 0;
};

class LoadUserData
{
public:
    virtual ~LoadUserData() = default;
    virtual Result LoadTopLevelData(const XFileData& data) = 0;
    virtual Result LoadFrameChildData(Frame* frame, const XFileData& data) = 0;
    virtual Result LoadMeshChildData(MeshContainer* container, const XFileData& data) = 0;
};

// Limits of what a file may ask for: files beyond them are refused.
struct XFileLimits
{
    std::size_t maxFileBytes = std::size_t(64) << 20;
    std::uint32_t maxDepth = 64;          // nesting of data objects
    std::uint32_t maxCount = 1u << 22;    // any one array (vertices, faces, keys, weights)
    std::uint32_t maxPolygonCorners = 64; // corners of one face
    std::uint32_t maxNameLength = 1024;   // names, strings and identifiers
    std::uint32_t maxObjects = 1u << 20;  // data objects in the whole file

    bool operator==(const XFileLimits&) const = default;
};

// Loads a hierarchy. On success *root holds the top frame (the file's top-level frames are its
// siblings; meshes outside any frame get a frame of their own) and *controller the animations
// (null when the file has none). On failure nothing stays allocated, and `error` (may be null)
// receives one line saying why.
Result LoadMeshHierarchyFromX(std::string_view path, std::uint32_t options, GraphicsDevice* device,
                              AllocateHierarchy* allocator, LoadUserData* userData, Frame** root,
                              std::unique_ptr<AnimationController>* controller, std::string* error = nullptr,
                              const XFileLimits& limits = {});
Result LoadMeshHierarchyFromXInMemory(const void* data, std::size_t size, std::uint32_t options,
                                      GraphicsDevice* device, AllocateHierarchy* allocator,
                                      LoadUserData* userData, Frame** root,
                                      std::unique_ptr<AnimationController>* controller,
                                      std::string* error = nullptr, const XFileLimits& limits = {});

// Reads and parses these files on worker threads ahead of their loads, in this order: a later
// LoadMeshHierarchyFromX of the same path with the default limits takes the parsed file instead
// of reading it again (waiting for it if need be). EndXFilePrefetch drops what no load took.
void PrefetchXFiles(const std::vector<std::string>& paths);
void EndXFilePrefetch();

// Gives every frame and container of the tree back to the allocator.
Result FrameDestroy(Frame* root, AllocateHierarchy* allocator);
// The frame of that name in the tree (siblings of the root included), or null.
Frame* FrameFind(Frame* root, std::string_view name);

} // namespace plat
