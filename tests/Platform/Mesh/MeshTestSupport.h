/*
 * Turns a piece of X text into a loaded frame tree that a test can inspect and then give back. A
 * test joins kHeader with QuadMesh or text of its own and passes it to Load, which fills a Loaded
 * with the result, root frame, controller and error. The loader creates its frames and mesh
 * containers through the CountingAllocator it is given, so the same allocator must be passed to
 * FrameDestroy afterwards, and its live counts then show whether anything was kept. A
 * RecordingUserData handed to Load notes the callbacks in the order they came.
 */
#pragma once
// Small X files for the mesh tests, and an allocator that counts what it hands out so that a
// failed load can be seen to give everything back.
#include "Platform/Mesh/MeshHierarchy.h"

#include <string>
#include <vector>

namespace meshtest
{

class CountingAllocator : public plat::AllocateHierarchy
{
public:
    int liveFrames = 0;
    int liveContainers = 0;
    int refuseFrameAfter = -1; // refuse the n-th frame (0-based), -1: never
    int framesMade = 0;

    plat::Result CreateFrame(const char* name, plat::Frame** frame) override
    {
        // With refuseFrameAfter at 2, frames 0 and 1 are made and each later request fails.
        // framesMade counts successes and is not lowered by DestroyFrame, so freeing a frame does
        // not let another one through.
        if (refuseFrameAfter >= 0 && framesMade >= refuseFrameAfter)
            return plat::kOutOfMemory;
        ++framesMade;
        *frame = new plat::Frame();
        (*frame)->name = name != nullptr ? name : "";
        ++liveFrames;
        return plat::kOk;
    }
    plat::Result CreateMeshContainer(const char* name, const plat::MeshRef& mesh,
                                     const plat::ExtendedMaterial* materials, std::uint32_t materialCount,
                                     const std::uint32_t* adjacency, const plat::SkinInfoRef& skin,
                                     plat::MeshContainer** container) override
    {
        auto* c = new plat::MeshContainer();
        c->name = name != nullptr ? name : "";
        c->mesh = mesh;
        c->materials.assign(materials, materials + materialCount);
        // Three neighbours per triangle: a mesh of 2 faces copies 6 entries. The cast widens the
        // face count before the multiplication, so that the product cannot wrap at 32 bits.
        c->adjacency.assign(adjacency, adjacency + std::size_t(mesh->GetNumFaces()) * 3);
        c->skinInfo = skin;
        *container = c;
        ++liveContainers;
        return plat::kOk;
    }
    plat::Result DestroyFrame(plat::Frame* frame) override
    {
        delete frame;
        --liveFrames;
        return plat::kOk;
    }
    plat::Result DestroyMeshContainer(plat::MeshContainer* container) override
    {
        delete container;
        --liveContainers;
        return plat::kOk;
    }
};

struct SeenData
{
    std::string where; // "top", "frame" or "mesh"
    // Held by value and not by reference, since tests read it after Load has returned.
    plat::XFileData data;
};

class RecordingUserData : public plat::LoadUserData
{
public:
    // One list for the three callbacks, so that a test can also check their order among each
    // other.
    std::vector<SeenData> seen;
    plat::Result LoadTopLevelData(const plat::XFileData& data) override
    {
        seen.push_back({"top", data});
        return plat::kOk;
    }
    plat::Result LoadFrameChildData(plat::Frame*, const plat::XFileData& data) override
    {
        seen.push_back({"frame", data});
        return plat::kOk;
    }
    plat::Result LoadMeshChildData(plat::MeshContainer*, const plat::XFileData& data) override
    {
        seen.push_back({"mesh", data});
        return plat::kOk;
    }
};

struct Loaded
{
    plat::Result result = plat::kFail;
    // Not released by Loaded: the test passes it to FrameDestroy, while the controller frees
    // itself.
    plat::Frame* root = nullptr;
    std::unique_ptr<plat::AnimationController> controller;
    std::string error;
};

inline Loaded Load(const std::string& text, CountingAllocator& allocator,
                   plat::LoadUserData* userData = nullptr, const plat::XFileLimits& limits = {})
{
    Loaded out;
    out.result = plat::LoadMeshHierarchyFromXInMemory(text.data(), text.size(), plat::kMeshManaged, nullptr,
                                                      &allocator, userData, &out.root, &out.controller,
                                                      &out.error, limits);
    return out;
}

inline const char* const kHeader = "xof 0303txt 0032\n";

// A unit quad in the x-y plane made of one four-cornered face, with normals, coordinates and
// one red material with a texture.
inline std::string QuadMesh(const std::string& name = "Quad")
{
    // The four corners share normal 0, so no corner has to be split and the mesh keeps its four
    // vertices.
    return "Mesh " + name +
           " {\n"
           " 4; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;;\n"
           " 1; 4;0,1,2,3;;\n"
           " MeshNormals { 1; 0;0;-1;; 1; 4;0,0,0,0;; }\n"
           " MeshTextureCoords { 4; 0;1;, 1;1;, 1;0;, 0;0;; }\n"
           " MeshMaterialList { 1; 1; 0;;\n"
           "  Material Red { 1;0;0;1;; 8; 0.5;0.5;0.5;; 0;0;0;; TextureFilename { \"red.dds\"; } }\n"
           " }\n"
           "}\n";
}

} // namespace meshtest
