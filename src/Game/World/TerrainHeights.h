#pragma once
// The height steps of village generation, in the order the village is built: border rise, bowl,
// fractal noise with its falloff and slope limit, the lake cut at a site chosen from the name, and
// the smoothing. Every step is deterministic in single precision: the same name always gives the
// same ground, bit for bit, in every build.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One terrain vertex as the renderer takes it (44 bytes).
struct TerrainVertex
{
    float x, height, z;
    float nx, ny, nz;
    float u, v;
    float tx, ty, tz;
};
static_assert(sizeof(TerrainVertex) == 44);

constexpr int kTerrainVertsPerSide = 129;
constexpr int kTerrainVertexCount = kTerrainVertsPerSide * kTerrainVertsPerSide;
constexpr int kMaskSize = 256;

// The generation parameters the height steps read from the village manager.
struct TerrainParams
{
    float worldSize = 150.0f;
    float villageRadius = 20.0f;
    float heightScale = 12.0f;
    float bowlHeight = 1.5f;
    float noiseScale = 10.0f;
    float H = 0.5f;
    float lacunarity = 1.7f;
    float octaves = 4.0f;
    float offset = 1.0f;
    float gain = 2.0f;
};

// A 256 x 256 mask, row by row, one byte per texel: the first colour byte of the texture (0 inside
// the shape, non-zero outside).
using MaskTexels = std::array<std::uint8_t, kMaskSize * kMaskSize>;

// Vertex (i, j) is at index i * 129 + j. The array starts zeroed.
using TerrainVertices = std::vector<TerrainVertex>;
TerrainVertices MakeTerrainVertices();

// The mask texel a vertex reads: truncate(256 * index / 129) along each axis.
int MaskIndexForVertex(int vertexIndex);

// Whether the noise step can lay a finite ground with these parameters, for any village name:
// the octave weights are finite, the fractal sum stays far inside float range, and so do the
// coordinates the lacunarity carries through the octaves.
bool NoiseHeightsStayFinite(const TerrainParams& params);

void ApplyBorderHeights(TerrainVertices& vertices, const MaskTexels& borderMask, const TerrainParams& params);
void ApplyBowl(TerrainVertices& vertices, const TerrainParams& params);
// Returns the largest noise contribution, by which every height was divided (by 1 when it is
// too small to divide by).
float ApplyNoiseHeights(TerrainVertices& vertices, std::string_view villageName, const TerrainParams& params);

struct LakeSite
{
    float x;
    float z;
};
LakeSite ComputeLakeSite(std::string_view villageName, const TerrainParams& params);

struct LakeRect
{
    float minX, minZ, maxX, maxZ;
};

struct LakeSurfaceVertex
{
    float x, height, z, u, v;
};

struct LakeResult
{
    bool found = false; // the mask held at least one lake texel
    LakeRect rect{};    // from the mask's lake cells
    float centreX = 0.0f;
    float centreZ = 0.0f;
    float radius = 0.0f;
    std::array<LakeSurfaceVertex, 6> surface{}; // two triangles at height 0 over the rectangle
    bool hasBounds = false;                     // some vertex ended below 0
    LakeRect bounds{};                          // the vertices below 0 after the blend
};

// The lake field from the lake mask (drawn around ComputeLakeSite's site), its blur and the blend of
// the heights towards it. A mask without lake texels leaves the heights as they are.
LakeResult ApplyLake(TerrainVertices& vertices, const MaskTexels& lakeMask, const TerrainParams& params);

// One pass of the 3 x 3 box filter over 129 x 129 values; edges repeat their own row or column.
void BoxFilter(std::vector<float>& values);
void SmoothHeights(TerrainVertices& vertices, int passes = 6);

// grid[j + i * gridVertsPerSide] = height of vertex (i, j).
void CopyHeightsToGrid(const TerrainVertices& vertices, float* grid, int gridVertsPerSide);
