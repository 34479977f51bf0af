// Loading a skinned text X file of 50,000 vertices from memory: our reader (the whole hierarchy:
// frames, the mesh with its normals, texture coordinates and materials, the skin and the
// animations) against Assimp reading the same bytes. The line after the table gives our time
// over Assimp's; the target is at most 0.5.
#include "Platform/Mesh/MeshHierarchy.h"
#include "XFile.h"

#include <assimp/Importer.hpp>
#include <assimp/scene.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>

namespace
{

constexpr int kColumns = 250;
constexpr int kRows = 200; // 50,000 vertices
constexpr int kBones = 24;

// A rippled sheet on a chain of bones along x; every vertex leans on the two bones nearest to it.
std::string SkinnedFile()
{
    contentgen::XMesh mesh;
    mesh.name = "Sheet";
    contentgen::XMaterial material;
    material.texture = "Sheet.png";
    mesh.materials.push_back(material);
    mesh.bones.resize(kBones);
    for (int b = 0; b < kBones; ++b)
    {
        // The same names are given to the frames and the animation tracks below; the X format ties
        // skin weights and tracks to frames by name.
        mesh.bones[b].name = "Bone" + std::to_string(b);
        // The offset undoes the bone's rest position: bone 3 rests at 0 + 10 + 10 + 10 = 30, so
        // its offset is -30.
        mesh.bones[b].offset = plat::TranslationMatrix(-static_cast<float>(b) * 10.0f, 0, 0);
    }
    // Vertices are added row by row, which the index formula in at() relies on.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
        {
            // Scaled so that column 0 lies on the first bone and column 249 at x = 230, on the
            // last.
            const float x = static_cast<float>(c) * (10.0f * (kBones - 1) / (kColumns - 1));
            const float z = static_cast<float>(r) * 0.5f;
            const std::uint32_t v =
                mesh.AddVertex({x, std::sin(x * 0.1f) * std::cos(z * 0.2f), z}, {0, 1, 0},
                               {static_cast<float>(c) / kColumns, static_cast<float>(r) / kRows});
            const float along = x / 10.0f;
            // Column 100 has x = 92.37 and along = 9.237, so bone 9 gets 0.763 and bone 10 gets
            // 0.237. In the last column along reaches 23; the clamp to 22 keeps first + 1 a valid
            // bone, which then takes the whole weight.
            const int first = std::min(static_cast<int>(along), kBones - 2);
            const float share = along - static_cast<float>(first);
            mesh.bones[first].vertices.push_back(v);
            mesh.bones[first].weights.push_back(1.0f - share);
            mesh.bones[first + 1].vertices.push_back(v);
            mesh.bones[first + 1].weights.push_back(share);
        }
    // 199 x 249 cells of two triangles make 99,102 faces, wound so that they face +y like the
    // normals.
    for (int r = 0; r + 1 < kRows; ++r)
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            const auto at = [](int row, int column)
            { return static_cast<std::uint32_t>(row * kColumns + column); };
            mesh.AddTriangle(at(r, c), at(r + 1, c), at(r + 1, c + 1), 0);
            mesh.AddTriangle(at(r, c), at(r + 1, c + 1), at(r, c + 1), 0);
        }
    contentgen::XFrame root{"Root", plat::Matrix(), {mesh}, {}};
    // Each frame gets one child, and parent then moves down into it. A second child added to the
    // same frame could move the first in memory and leave parent dangling.
    contentgen::XFrame* parent = &root;
    contentgen::XAnimationSet wave{"Wave", {}};
    for (int b = 0; b < kBones; ++b)
    {
        const plat::Matrix rest = plat::TranslationMatrix(b == 0 ? 0.0f : 10.0f, 0, 0);
        parent->children.push_back({"Bone" + std::to_string(b), rest, {}, {}});
        parent = &parent->children.back();
        contentgen::XTrack track{"Bone" + std::to_string(b), {}};
        // Five keys at times 0 to 4800. The angle stays within 0.05 radians and each bone runs one
        // key ahead of the one before it: bone 1's key 0 has the angle of bone 0's key 1. A key
        // holds the rest offset too, as it stands for the frame's whole local transform.
        for (std::uint32_t k = 0; k < 5; ++k)
            track.keys.push_back(
                {k * 1200, plat::RotationZMatrix(0.05f * std::sin(static_cast<float>(k + b))) * rest});
        wave.tracks.push_back(std::move(track));
    }
    return contentgen::WriteXFile({root}, {wave});
}

// Built on the first call and then kept, so both readers get the same bytes.
const std::string& File()
{
    static const std::string text = SkinnedFile();
    return text;
}

// Everything created here comes from new and goes back through the matching Destroy method when
// BM_Ours calls FrameDestroy.
class Allocator : public plat::AllocateHierarchy
{
public:
    plat::Result CreateFrame(const char* name, plat::Frame** frame) override
    {
        *frame = new plat::Frame;
        (*frame)->name = name != nullptr ? name : "";
        return plat::kOk;
    }
    plat::Result CreateMeshContainer(const char* name, const plat::MeshRef& mesh,
                                     const plat::ExtendedMaterial* materials, std::uint32_t materialCount,
                                     const std::uint32_t* adjacency, const plat::SkinInfoRef& skin,
                                     plat::MeshContainer** container) override
    {
        auto* c = new plat::MeshContainer;
        c->name = name != nullptr ? name : "";
        c->mesh = mesh;
        c->materials.assign(materials, materials + materialCount);
        // Adjacency has three entries a face and comes without a length, so the mesh supplies it;
        // the mesh must not be null. The product is taken in size_t to avoid 32-bit overflow.
        c->adjacency.assign(adjacency, adjacency + 3 * std::size_t{mesh->GetNumFaces()});
        c->skinInfo = skin;
        *container = c;
        return plat::kOk;
    }
    plat::Result DestroyFrame(plat::Frame* frame) override
    {
        delete frame;
        return plat::kOk;
    }
    plat::Result DestroyMeshContainer(plat::MeshContainer* container) override
    {
        delete container;
        return plat::kOk;
    }
};

// Accepts custom data blocks and keeps nothing of them.
class NoUserData : public plat::LoadUserData
{
public:
    plat::Result LoadTopLevelData(const plat::XFileData&) override { return plat::kOk; }
    plat::Result LoadFrameChildData(plat::Frame*, const plat::XFileData&) override { return plat::kOk; }
    plat::Result LoadMeshChildData(plat::MeshContainer*, const plat::XFileData&) override
    {
        return plat::kOk;
    }
};

void BM_Ours(benchmark::State& state)
{
    const std::string& file = File();
    Allocator allocator;
    NoUserData userData;
    for (auto _ : state)
    {
        plat::Frame* root = nullptr;
        std::unique_ptr<plat::AnimationController> animations;
        std::string error;
        if (plat::Failed(plat::LoadMeshHierarchyFromXInMemory(file.data(), file.size(), plat::kMeshManaged,
                                                              nullptr, &allocator, &userData, &root,
                                                              &animations, &error)))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(root);
        // Freeing the hierarchy is part of the timed pass, as the Importer's destructor is in
        // BM_Assimp.
        plat::FrameDestroy(root, &allocator);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);

void BM_Assimp(benchmark::State& state)
{
    const std::string& file = File();
    for (auto _ : state)
    {
        Assimp::Importer importer;
        // Flags of 0 ask for no post-processing, so only the reading is timed. The "x" hint names
        // the format, since bytes in memory have no file extension.
        const aiScene* scene = importer.ReadFileFromMemory(file.data(), file.size(), 0, "x");
        // A scene whose first mesh has fewer than 50,000 vertices counts as a failure, so a
        // partial read cannot set the time to beat.
        if (scene == nullptr || scene->mNumMeshes == 0 || scene->mMeshes[0]->mNumVertices < kColumns * kRows)
        {
            state.SkipWithError(importer.GetErrorString());
            break;
        }
        benchmark::DoNotOptimize(scene);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
}
// RatioReporter looks both benchmarks up by function name and divides their times as reported, so
// the names must match its strings and the two units must be the same.
BENCHMARK(BM_Assimp)->Unit(benchmark::kMillisecond);

// The table as usual, then the ratio of the two real times.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // Runs are kept by name and a later one replaces an earlier one of the same name; a median
        // arrives under its own name, ending in _median.
        for (const Run& run : runs)
            times_[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // With repetitions the medians are the fairer pair.
        auto time = [&](const std::string& name)
        { return times_.count(name + "_median") != 0 ? times_[name + "_median"] : times_[name]; };
        // A benchmark left out by a filter has no entry, and the lookup yields 0; the ratio is
        // then not printed and nothing is divided by zero.
        if (time("BM_Ours") > 0 && time("BM_Assimp") > 0)
            std::printf("ours/assimp: %.3f (target at most 0.5)\n", time("BM_Ours") / time("BM_Assimp"));
    }

private:
    std::map<std::string, double> times_;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Asking for the size builds the file here, before any benchmark runs, so its generation stays
    // out of the timings.
    std::printf("file: %zu bytes, %d vertices, %d bones\n", File().size(), kColumns * kRows, kBones);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
