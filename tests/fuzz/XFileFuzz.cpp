// X files: the reader refuses what it cannot trust, and what it accepts is a whole hierarchy:
// every face names vertices of its mesh, materials cover the attributes, skins fit their meshes,
// and the tree goes back to the allocator entirely.
#include "FuzzSupport.h"

#include "Platform/Mesh/MeshHierarchy.h"
#include "Platform/Mesh/MeshTestSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace
{

// The callbacks return kOk so that loading carries on. They check only that the loader hands over
// the object the data belongs to.
class UserData : public plat::LoadUserData
{
public:
    plat::Result LoadTopLevelData(const plat::XFileData&) override { return plat::kOk; }
    plat::Result LoadFrameChildData(plat::Frame* frame, const plat::XFileData&) override
    {
        FUZZ_REQUIRE(frame != nullptr);
        return plat::kOk;
    }
    plat::Result LoadMeshChildData(plat::MeshContainer* container, const plat::XFileData&) override
    {
        // The mesh must already be in its container when the container's child data is reported.
        FUZZ_REQUIRE(container != nullptr && container->mesh);
        return plat::kOk;
    }
};

// Siblings are walked in the loop and children by recursion, so depth counts parent-to-child
// levels only and a long row of siblings does not add to it.
void CheckTree(const plat::Frame* frame, int depth)
{
    FUZZ_REQUIRE(depth <= 70);
    for (; frame != nullptr; frame = frame->sibling)
    {
        for (const plat::MeshContainer* c = frame->meshContainer; c != nullptr; c = c->next)
        {
            const plat::Mesh& mesh = *c->mesh;
            for (std::uint32_t i = 0; i < mesh.GetNumFaces() * 3; ++i)
                FUZZ_REQUIRE(mesh.GetIndex(i) < mesh.GetNumVertices());
            // A mesh without materials may carry any attribute. Otherwise each attribute indexes
            // the list: with two materials, only 0 and 1 pass.
            for (std::uint32_t f = 0; f < mesh.GetNumFaces(); ++f)
                FUZZ_REQUIRE(c->materials.empty() || mesh.Attributes()[f] < c->materials.size());
            // Here kNoBone serves as the mark for an edge with no neighbouring face; other entries
            // must be face numbers.
            for (std::uint32_t a : c->adjacency)
                FUZZ_REQUIRE(a == plat::kNoBone || a < mesh.GetNumFaces());
            if (c->skinInfo)
            {
                FUZZ_REQUIRE(c->skinInfo->GetNumVertices() == mesh.GetNumVertices());
                plat::BlendedMesh blended;
                // The palette holds at most 26 bones. Conversion is tried only with at least one
                // bone and under 5000 vertices; it may fail, but a success must keep the face
                // count.
                const std::uint32_t palette = std::min<std::uint32_t>(c->skinInfo->GetNumBones(), 26);
                if (mesh.GetNumVertices() < 5000 && palette > 0 &&
                    plat::Succeeded(c->skinInfo->ConvertToIndexedBlendedMesh(mesh, 0, palette, &blended)))
                {
                    FUZZ_REQUIRE(blended.mesh->GetNumFaces() == mesh.GetNumFaces());
                }
            }
            // A ray from z = -10 towards positive z must be processed without error. Whether it
            // hits is not checked.
            plat::IntersectInfo hit;
            FUZZ_REQUIRE(plat::Succeeded(plat::Intersect(mesh, {0, 0, -10}, {0, 0, 1}, &hit)));
        }
        CheckTree(frame->firstChild, depth + 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The counts of live frames and containers reveal a leak after a failed load as well as after
    // a normal destroy.
    meshtest::CountingAllocator allocator;
    UserData user;
    plat::Frame* root = nullptr;
    std::unique_ptr<plat::AnimationController> controller;
    std::string error;
    const plat::Result r = plat::LoadMeshHierarchyFromXInMemory(
        data, size, plat::kMeshManaged, nullptr, &allocator, &user, &root, &controller, &error);
    if (plat::Failed(r))
    {
        // A failed load must hand back no root or controller, free what it built on the way and
        // give a reason.
        FUZZ_REQUIRE(root == nullptr && controller == nullptr && allocator.liveFrames == 0 &&
                     allocator.liveContainers == 0 && !error.empty());
        return 0;
    }
    FUZZ_REQUIRE(root != nullptr);
    CheckTree(root, 0);
    // A file may load without a controller, but one that exists must return a set for each index
    // below its count.
    if (controller)
    {
        for (std::uint32_t s = 0; s < controller->GetNumAnimationSets(); ++s)
            FUZZ_REQUIRE(controller->GetAnimationSet(s) != nullptr);
    }
    // The tree must go back through the allocator that made it, or the counts below would not
    // return to zero.
    plat::FrameDestroy(root, &allocator);
    FUZZ_REQUIRE(allocator.liveFrames == 0 && allocator.liveContainers == 0);
    return 0;
}
