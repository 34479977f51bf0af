/*
 * Shapes the village ground by passes over one square array of vertices, using only the village
 * name, the parameters and the masks, so the same input gives the same ground. Each pass changes
 * the heights the earlier ones left, so their order matters: the noise pass rescales everything
 * already there, and the lake pass blends towards its own basin. The bowl and noise passes also
 * lay out x and z, which the lake pass reads, so one of them must run before it.
 */
#include "Game/World/TerrainHeights.h"

#include "Game/World/Noise.h"
#include "Game/World/VillageNameHash.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{

constexpr int kN = kTerrainVertsPerSide;
constexpr float kSmallestNoisePeak = 1.0e-6f;

inline float Smooth(float t)
{
    // Eases from 0 to 1 with no slope at either end, so blends join without a crease: 0.25 gives
    // 0.15625. The argument must lie within 0 to 1.
    return t * t * (3.0f - 2.0f * t);
}

inline float Distance(float x, float z, float cx, float cz)
{
    const float dx = x - cx;
    const float dz = z - cz;
    return std::sqrt(dx * dx + dz * dz);
}

// Positions are accumulated one step at a time, as the ground has always been laid out (the step
// is exact in binary, so this equals j * step).
template <typename Fn> void ForEachVertex(TerrainVertices& vertices, const TerrainParams& params, Fn&& fn)
{
    // There is one gap fewer than there are vertices, so the last vertex lies on the far edge.
    const float step = params.worldSize / static_cast<float>(kN - 1);
    float z = 0.0f;
    for (int i = 0; i < kN; ++i)
    {
        float x = 0.0f;
        for (int j = 0; j < kN; ++j)
        {
            // Rows run along z and columns along x. Vertices are visited in index order, which the
            // slope limit in ApplyNoiseHeights relies on.
            TerrainVertex& v = vertices[static_cast<std::size_t>(i * kN + j)];
            v.x = x;
            v.z = z;
            v.nx = v.ny = v.nz = 0.0f;
            fn(v, i, j);
            x += step;
        }
        z += step;
    }
}

inline void LimitSlope(float& height, float own, float neighbourPos, float neighbourHeight)
{
    // Holds the slope to 0.7 by moving this vertex, never the neighbour. The two positions must
    // differ. For a vertex at 10 with height 5 and a neighbour at 9 with height 3, c is -1 and d
    // is 2, so the height drops to 3.7.
    const float c = neighbourPos - own;
    const float d = (neighbourHeight - height) / c;
    if (d > 0.7f)
        height = neighbourHeight - 0.7f * c;
    else if (d < -0.7f)
        height = neighbourHeight + 0.7f * c;
}

struct CellRange
{
    // The range starts inside out, so the first cell added sets all four limits, and an untouched
    // minRow means that no cell was added.
    unsigned minColumn = std::numeric_limits<unsigned>::max();
    unsigned maxColumn = 0;
    unsigned minRow = std::numeric_limits<unsigned>::max();
    unsigned maxRow = 0;

    void Add(unsigned row, unsigned column)
    {
        minColumn = std::min(minColumn, column);
        maxColumn = std::max(maxColumn, column);
        minRow = std::min(minRow, row);
        maxRow = std::max(maxRow, row);
    }
    bool Empty() const { return minRow == std::numeric_limits<unsigned>::max(); }
    LakeRect ToRect(float size) const
    {
        // Columns become x and rows z, each as a share of kN.
        const float n = static_cast<float>(kN);
        return {static_cast<float>(minColumn) / n * size, static_cast<float>(minRow) / n * size,
                static_cast<float>(maxColumn) / n * size, static_cast<float>(maxRow) / n * size};
    }
};

} // namespace

bool NoiseHeightsStayFinite(const TerrainParams& params)
{
    // Headroom for the ground the noise is added to, the slope limit and the scaling after it.
    constexpr double kLargest = 1.0e30;
    // Name offsets of long names reach some millions before the scale is added.
    constexpr double kLargestNameOffset = 1.0e8;
    // Worked out in double, so that values too large for a float can still be measured and
    // refused.
    const std::array<double, kFractalExponentCount> exponents =
        MakeFractalExponents(params.H, params.lacunarity);
    for (double e : exponents)
        if (!std::isfinite(e))
            return false;
    const double bound = FractalNoiseBound(exponents, params.octaves, params.offset);
    // Negated so that a bound that is no number is refused too.
    if (!(bound <= kLargest))
        return false;
    // The noise coordinates grow by the lacunarity with each octave, so the largest one must stay
    // in range as well. A lacunarity of 2 over 8 octaves multiplies them by 256; one below 1
    // counts as 1.
    const double growth =
        std::pow(std::max(1.0, double(params.lacunarity)), std::clamp(double(params.octaves), 0.0, 8.0));
    const double reach = (std::fabs(double(params.noiseScale)) + kLargestNameOffset) * growth;
    return reach <= kLargest;
}

TerrainVertices MakeTerrainVertices()
{
    return TerrainVertices(static_cast<std::size_t>(kTerrainVertexCount), TerrainVertex{});
}

int MaskIndexForVertex(int vertexIndex)
{
    // Multiplying before the integer division matters: the other way round every vertex would map
    // to texel 0. Vertices below kN stay below kMaskSize.
    return kMaskSize * vertexIndex / kN;
}

void ApplyBorderHeights(TerrainVertices& vertices, const MaskTexels& borderMask, const TerrainParams& params)
{
    const float rise = params.heightScale * 0.5f;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
        {
            const int texel = MaskIndexForVertex(i) * kMaskSize + MaskIndexForVertex(j);
            // Any texel that isn't zero counts as border and lifts the vertex by half the height
            // scale.
            if (borderMask[static_cast<std::size_t>(texel)] != 0)
                vertices[static_cast<std::size_t>(i * kN + j)].height += rise;
        }
}

void ApplyBowl(TerrainVertices& vertices, const TerrainParams& params)
{
    const float half = params.worldSize * 0.5f;
    // The floor is level out to 1.25 village radii and the rim is full from 2.25. With a radius of
    // 40, a bowl height of 8 and a distance of 70, m is 0.5 and the vertex rises by 0.5 * 8 * 0.25
    // + 0.2 = 1.2.
    const float inner = 1.25f * params.villageRadius;
    const float outer = 2.25f * params.villageRadius;
    ForEachVertex(vertices, params,
                  [&](TerrainVertex& v, int, int)
                  {
                      const float d = Distance(v.x, v.z, half, half);
                      float m;
                      if (d < inner)
                          m = 0.0f;
                      else if (d >= outer)
                          m = 1.0f;
                      else
                          m = Smooth((d - inner) / (outer - inner));
                      v.height += m * params.bowlHeight * 0.25f + 0.2f;
                  });
}

float ApplyNoiseHeights(TerrainVertices& vertices, std::string_view villageName, const TerrainParams& params)
{
    const VillageOffset offset = VillageNameOffset(villageName, params.noiseScale);
    const float half = params.worldSize * 0.5f;
    const float flat = 1.5f * params.villageRadius;
    const float falloff = 1.75f * params.villageRadius;
    const float last = static_cast<float>(kN - 1);
    // This is the smallest positive normal float, not the most negative one, so the peak stays
    // positive even if no contribution does.
    float maxValue = std::numeric_limits<float>::min();

    ForEachVertex(vertices, params,
                  [&](TerrainVertex& v, int i, int j)
                  {
                      // The village spans noiseScale units of noise from edge to edge, starting at
                      // an offset taken from its name.
                      const double n = FractalNoise(
                          offset.x + params.noiseScale * static_cast<float>(j) / last,
                          offset.y + params.noiseScale * static_cast<float>(i) / last, 0.0f, params.H,
                          params.lacunarity, params.octaves, params.offset, params.gain);
                      const float d = Distance(v.x, v.z, half, half);
                      float c;
                      // Keeps the centre nearly flat, and both branches meet at 0.15. With a
                      // radius of 40, flat is 60 and falloff 70: a distance of 30 gives 0.0375, 95
                      // gives 0.65, and the noise counts in full from 119.5.
                      if (d < flat)
                      {
                          const float q = d / flat;
                          c = 0.15f * (q * q);
                      }
                      else
                          c = (d - flat) / falloff + 0.15f;
                      c = std::clamp(c, 0.0f, 1.0f);

                      const float contribution = static_cast<float>(n * c);
                      v.height += contribution;
                      // The neighbours in the previous row and column are already finished, so
                      // limiting against them is final for them. The limit along x comes last and
                      // has the last word.
                      if (i > 0)
                      {
                          const TerrainVertex& p = vertices[static_cast<std::size_t>((i - 1) * kN + j)];
                          LimitSlope(v.height, v.z, p.z, p.height);
                      }
                      if (j > 0)
                      {
                          const TerrainVertex& p = vertices[static_cast<std::size_t>(i * kN + j - 1)];
                          LimitSlope(v.height, v.x, p.x, p.height);
                      }
                      // The peak is that of the noise alone, before the slope limit and without
                      // the ground beneath it.
                      if (contribution > maxValue)
                          maxValue = contribution;
                  });

    // Noise that lifts nothing anywhere (every coordinate on a lattice point, no offset) leaves
    // the largest contribution at its tiny start: dividing by it would throw the ground past any
    // float. The ground keeps its unscaled heights then.
    const float divisor = maxValue > kSmallestNoisePeak ? maxValue : 1.0f;
    // Scales the whole height, including what earlier passes added. With a peak of 4 and a height
    // scale of 10, a height of 2 becomes 2.5.
    for (TerrainVertex& v : vertices)
        v.height = v.height / divisor * params.heightScale * 0.5f;
    return maxValue;
}

LakeSite ComputeLakeSite(std::string_view villageName, const TerrainParams& params)
{
    const VillageOffset o = VillageNameOffset(villageName, 31.0f);
    float dx = GradientNoise(o.x * 1.3333f);
    float dz = GradientNoise(o.y * 1.3333f);
    // Noise near zero gets a fixed direction instead, so the length below can't be zero.
    if (std::fabs(dx) < 0.00001f)
        dx = -0.6f;
    if (std::fabs(dz) < 0.00001f)
        dz = 0.3f;
    const float length = std::sqrt(dx * dx + dz * dz + 0.0f * 0.0f);
    const float ux = dx / length;
    const float uz = dz / length;
    const float size = params.worldSize;
    // The lake keeps at least an eighth of the world beyond the village radius, and noise pushes
    // it further out. With a size of 800, a radius of 60 and noise of 0.5 that is 50 + 60 + 100 =
    // 210.
    const float radius =
        std::fabs(GradientNoise((o.y + o.x) * 25.0f) * size * 0.125f) + params.villageRadius + size * 0.125f;
    const float half = size * 0.5f;
    return {half + radius * ux, half + radius * uz};
}

void BoxFilter(std::vector<float>& values)
{
    // The means go to a second array because the neighbours still need the unfiltered values. Past
    // the edge the nearest row or column is repeated, so every mean has nine terms.
    std::vector<float> scratch(values.size());
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
        {
            float sum = 0.0f;
            for (int di = -1; di <= 1; ++di)
            {
                const int row = std::clamp(i + di, 0, kN - 1);
                for (int dj = -1; dj <= 1; ++dj)
                {
                    const int column = std::clamp(j + dj, 0, kN - 1);
                    sum += values[static_cast<std::size_t>(row * kN + column)];
                }
            }
            scratch[static_cast<std::size_t>(i * kN + j)] = sum * 0.11111111f;
        }
    values.swap(scratch);
}

LakeResult ApplyLake(TerrainVertices& vertices, const MaskTexels& lakeMask, const TerrainParams& params)
{
    LakeResult result;
    std::vector<float> field(static_cast<std::size_t>(kTerrainVertexCount));
    CellRange lake;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
        {
            const int texel = MaskIndexForVertex(i) * kMaskSize + MaskIndexForVertex(j);
            // A zero texel is lake. The field is -1 there and 1 elsewhere, and filtering turns the
            // jump into a shore: beside a straight edge the values are -1/3 and 1/3.
            const bool outside = lakeMask[static_cast<std::size_t>(texel)] != 0;
            field[static_cast<std::size_t>(i * kN + j)] = outside ? 1.0f : -1.0f;
            if (!outside)
                lake.Add(static_cast<unsigned>(i), static_cast<unsigned>(j));
        }
    // Without a lake cell the rectangle would span the whole unsigned range and the blend would
    // flatten the village to the field: leave the ground alone instead.
    if (lake.Empty())
        return result;
    result.found = true;

    const float size = params.worldSize;
    // Taken from the mask cells, before the filter softens the shore.
    const LakeRect rect = lake.ToRect(size);
    result.rect = rect;
    BoxFilter(field);

    const float dx = std::fabs(rect.maxX - rect.minX);
    const float dz = std::fabs(rect.maxZ - rect.minZ);
    result.centreX = rect.minX + dx / 2.0f;
    result.centreZ = rect.minZ + dz / 2.0f;
    // Near the centre the field replaces the ground, and from twice the short side on the ground
    // is untouched. For a lake of 40 by 60, inner is 10 and outer 80; at a distance of 45 a is
    // 0.5, so a field of -1 and a height of 5 give 2. A lake one cell wide has both limits at 0,
    // and the second branch then avoids dividing by zero.
    const float shortSide = std::min(dx, dz);
    const float inner = 0.25f * shortSide;
    const float outer = 2.0f * shortSide;
    result.radius = std::max(dx, dz);

    for (std::size_t k = 0; k < vertices.size(); ++k)
    {
        TerrainVertex& v = vertices[k];
        const float d = Distance(v.x, v.z, result.centreX, result.centreZ);
        float a;
        if (d < inner)
            a = 0.0f;
        else if (d >= outer)
            a = 1.0f;
        else
            a = Smooth((d - inner) / (outer - inner));
        const float low = field[k];
        v.height = low + a * (v.height - low);
    }

    // Two triangles at height 0 cover the rectangle; the second texture coordinate runs against z.
    result.surface = {{{rect.minX, 0.0f, rect.minZ, 0.0f, 1.0f},
                       {rect.minX, 0.0f, rect.maxZ, 0.0f, 0.0f},
                       {rect.maxX, 0.0f, rect.minZ, 1.0f, 1.0f},
                       {rect.minX, 0.0f, rect.maxZ, 0.0f, 0.0f},
                       {rect.maxX, 0.0f, rect.maxZ, 1.0f, 0.0f},
                       {rect.maxX, 0.0f, rect.minZ, 1.0f, 1.0f}}};

    // These bounds follow the ground that ended up below 0 after blending, which need not match
    // the mask's rectangle. If none did, hasBounds stays false.
    CellRange below;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
            if (vertices[static_cast<std::size_t>(i * kN + j)].height < 0.0f)
                below.Add(static_cast<unsigned>(i), static_cast<unsigned>(j));
    if (!below.Empty())
    {
        result.hasBounds = true;
        result.bounds = below.ToRect(size);
    }
    return result;
}

void SmoothHeights(TerrainVertices& vertices, int passes)
{
    // BoxFilter works on bare floats, so the heights are copied out and back. Zero passes change
    // nothing.
    std::vector<float> heights(vertices.size());
    for (std::size_t k = 0; k < vertices.size(); ++k)
        heights[k] = vertices[k].height;
    for (int pass = 0; pass < passes; ++pass)
        BoxFilter(heights);
    for (std::size_t k = 0; k < vertices.size(); ++k)
        vertices[k].height = heights[k];
}

void CopyHeightsToGrid(const TerrainVertices& vertices, float* grid, int gridVertsPerSide)
{
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
            grid[j + i * gridVertsPerSide] = vertices[static_cast<std::size_t>(i * kN + j)].height;
}
