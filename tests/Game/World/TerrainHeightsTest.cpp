/*
 * Checks the ground heights of a village, both against reference numbers and through properties of
 * single steps. The steps share one vertex array and change it in place: border heights from a
 * mask, the bowl, noise chosen by the village name, then the lake and smoothing, and the reference
 * test needs them in that order. Masks are built in code, so each test knows which texels are
 * black. Many comparisons are exact float equality, so even a reordered multiplication can fail
 * them. The last tests cover which noise parameters are usable and how large the fractal sum can
 * grow.
 */
#include "Game/World/TerrainHeights.h"

#include "Game/World/Noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{

// 129 vertices a side: the last index is 128, a row of the flat array is 129 entries long, and the
// 128 gaps between vertices are 1.171875 each, which makes 150 in all.
constexpr int kN = kTerrainVertsPerSide;

// Stand-in masks with outlines simple enough to draw again outside the game: open land is a disc of
// 100 texels round the centre, the lake a disc of 10 texels round the mirrored site.
std::unique_ptr<MaskTexels> DiscMask(int cx, int cy, int radius, bool blackInside)
{
    auto mask = std::make_unique<MaskTexels>();
    for (int y = 0; y < kMaskSize; ++y)
        for (int x = 0; x < kMaskSize; ++x)
        {
            // Comparing squares keeps the test in integers, and the rim counts as inside: a radius
            // of 10 covers 21 texels on the middle row. With blackInside the disc is 0 and the
            // rest 255; without it the two swap.
            const bool inside = (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius;
            (*mask)[static_cast<std::size_t>(y * kMaskSize + x)] = (inside == blackInside) ? 0 : 255;
        }
    return mask;
}

std::unique_ptr<MaskTexels> BorderMask()
{
    // ApplyBorderHeights lifts the ground under white texels only, so a black disc gives a raised
    // rim round open land.
    return DiscMask(128, 128, 100, true);
}

std::unique_ptr<MaskTexels> LakeMaskAround(LakeSite site, const TerrainParams& params)
{
    // The column follows x directly, but the row is mirrored, since the site's z is taken from the
    // far edge. For Snowfield, 36.517 / 150 * 256 gives column 62, and (1 - 70.456 / 150) * 256
    // gives row 135, both cut down to whole texels.
    const int cx = static_cast<int>(site.x / params.worldSize * 256.0f);
    const int cy = static_cast<int>((1.0f - site.z / params.worldSize) * 256.0f);
    return DiscMask(cx, cy, 10, true);
}

const TerrainVertex& At(const TerrainVertices& v, int i, int j)
{
    // Rows follow z and columns follow x, so i is the z index and comes first. Swapping the two
    // still reads valid memory but the wrong vertex.
    return v[static_cast<std::size_t>(i * kN + j)];
}

// One vertex checked at two stages: afterNoise is read before ApplyLake touches the ground, final
// after the lake and the smoothing.
struct Cell
{
    int i, j;
    float afterNoise, final;
};

// What one village name must produce. rect is the lake's outline from the mask and bounds the box
// of the vertices that ended below 0, so bounds can be smaller: for Igloo Hollow its maxZ is
// 116.28 against 117.44. radius is the longer side of rect, not half of it.
struct VillageCase
{
    const char* name;
    float maxValue;
    LakeSite site;
    LakeRect rect;
    float centreX, centreZ, radius;
    LakeRect bounds;
    Cell cells[6];
};

// Computed outside the game from the height steps' definition (single precision throughout).
const VillageCase kVillages[] = {
    {"Snowfield",
     4.002010822296143f,
     {36.51730728149414f, 70.45634460449219f},
     {31.395347595214844f, 74.4186019897461f, 41.86046600341797f, 84.88372039794922f},
     36.627906799316406f,
     79.65116119384766f,
     10.465118408203125f,
     {31.395347595214844f, 74.4186019897461f, 41.86046600341797f, 84.88372039794922f},
     {{0, 0, 13.584734916687012f, 13.926630973815918f},
      {64, 64, 0.299849271774292f, 0.30772385001182556f},
      {10, 100, 13.683357238769531f, 13.818339347839355f},
      {100, 37, 4.191911220550537f, 5.116256237030029f},
      {128, 128, 13.593894958496094f, 13.984768867492676f},
      {70, 20, 6.5483622550964355f, 5.077710151672363f}}},
    {"Igloo Hollow",
     4.156128406524658f,
     {66.10379791259766f, 37.28501510620117f},
     {60.465118408203125f, 108.13953399658203f, 70.93022918701172f, 117.44186401367188f},
     65.69767761230469f,
     112.79069519042969f,
     10.465110778808594f,
     {60.465118408203125f, 108.13953399658203f, 70.93022918701172f, 116.27906799316406f},
     {{0, 0, 13.175273895263672f, 13.642729759216309f},
      {64, 64, 0.288730263710022f, 0.29661649465560913f},
      {10, 100, 12.761075973510742f, 12.970457077026367f},
      {100, 37, 3.8428523540496826f, 4.188478946685791f},
      {128, 128, 13.593690872192383f, 13.340625762939453f},
      {70, 20, 6.919500350952148f, 6.9549455642700195f}}},
};

void ExpectRect(const LakeRect& actual, const LakeRect& expected)
{
    EXPECT_EQ(actual.minX, expected.minX);
    EXPECT_EQ(actual.minZ, expected.minZ);
    EXPECT_EQ(actual.maxX, expected.maxX);
    EXPECT_EQ(actual.maxZ, expected.maxZ);
}

TEST(TerrainHeightsTest, VillagesMatchTheReferenceBitForBit)
{
    // Default parameters throughout: the reference numbers hold for these alone.
    const TerrainParams params;
    for (const VillageCase& village : kVillages)
    {
        SCOPED_TRACE(village.name);
        TerrainVertices vertices = MakeTerrainVertices();
        ApplyBorderHeights(vertices, *BorderMask(), params);
        ApplyBowl(vertices, params);
        // The returned value is the largest noise contribution, which the heights are then divided
        // by, so an error here would shift every cell as well. Checking it first shows which of
        // the two went wrong.
        EXPECT_EQ(ApplyNoiseHeights(vertices, village.name, params), village.maxValue);
        for (const Cell& c : village.cells)
            EXPECT_EQ(At(vertices, c.i, c.j).height, c.afterNoise) << c.i << "," << c.j;

        const LakeSite site = ComputeLakeSite(village.name, params);
        EXPECT_EQ(site.x, village.site.x);
        EXPECT_EQ(site.z, village.site.z);

        // The mask is drawn round the site just computed, so the lake's rectangle also depends on
        // ComputeLakeSite being right.
        const LakeResult lake = ApplyLake(vertices, *LakeMaskAround(site, params), params);
        ASSERT_TRUE(lake.found);
        ExpectRect(lake.rect, village.rect);
        EXPECT_EQ(lake.centreX, village.centreX);
        EXPECT_EQ(lake.centreZ, village.centreZ);
        EXPECT_EQ(lake.radius, village.radius);
        ASSERT_TRUE(lake.hasBounds);
        ExpectRect(lake.bounds, village.bounds);

        // The bounds cover exactly the vertices below 0 before smoothing.
        for (int i = 0; i < kN; ++i)
            for (int j = 0; j < kN; ++j)
                if (At(vertices, i, j).height < 0.0f)
                {
                    // The lake's coordinates are index / 129 * 150, not the vertex's own x and z.
                    // Column 27 gives 31.395, which is Snowfield's minX, while the vertex itself
                    // stands at 27 * 1.171875 = 31.64; comparing that with the bounds would mix
                    // two scales.
                    const float x = static_cast<float>(j) / 129.0f * 150.0f;
                    const float z = static_cast<float>(i) / 129.0f * 150.0f;
                    EXPECT_TRUE(x >= lake.bounds.minX && x <= lake.bounds.maxX && z >= lake.bounds.minZ &&
                                z <= lake.bounds.maxZ);
                }

        // Smoothing mixes each height with its neighbours and so moves the shore, which is why the
        // check of heights below 0 has to come before it.
        SmoothHeights(vertices);
        for (const Cell& c : village.cells)
            EXPECT_EQ(At(vertices, c.i, c.j).height, c.final) << c.i << "," << c.j;
    }
}

TEST(TerrainHeightsTest, VerticesLieOnTheGridAndTheCentreGetsNoNoise)
{
    const TerrainParams params;
    TerrainVertices vertices = MakeTerrainVertices();
    ApplyBowl(vertices, params);
    EXPECT_EQ(At(vertices, 64, 64).x, 75.0f);
    EXPECT_EQ(At(vertices, 64, 64).z, 75.0f);
    // Unequal indices tell the axes apart: x must come from column 5 (5.859) and z from row 3
    // (3.516).
    EXPECT_EQ(At(vertices, 3, 5).x, 5.0f * 1.171875f);
    EXPECT_EQ(At(vertices, 3, 5).z, 3.0f * 1.171875f);
    EXPECT_EQ(At(vertices, 128, 128).x, 150.0f);
    EXPECT_EQ(At(vertices, 64, 64).height, 0.2f);              // inside the flat of the bowl
    EXPECT_EQ(At(vertices, 0, 0).height, 1.5f * 0.25f + 0.2f); // the rim, far beyond 45

    const float maxValue = ApplyNoiseHeights(vertices, "Snowfield", params);
    // Only the scaling reaches the centre: 0.2 / 4.00201 * 6 is 0.29985, the same value the
    // reference holds for Snowfield's cell 64,64.
    EXPECT_EQ(At(vertices, 64, 64).height, 0.2f / maxValue * 12.0f * 0.5f);
}

TEST(TerrainHeightsTest, NoiseScalesEverythingAndItsPeakRisesBySix)
{
    const TerrainParams params;
    TerrainVertices base = MakeTerrainVertices();
    ApplyBorderHeights(base, *BorderMask(), params);
    ApplyBowl(base, params);
    // The copy keeps the ground as it was before the noise, so each vertex's rise can be measured
    // against its own base.
    TerrainVertices noisy = base;
    const float maxValue = ApplyNoiseHeights(noisy, "Igloo Hollow", params);

    // The vertex with the largest noise rise ends exactly 6 above its scaled base (the slope limit
    // may lift others further, so look for that one rise rather than the largest).
    bool peakFound = false;
    for (std::size_t k = 0; k < base.size(); ++k)
    {
        const float scaledBase = base[k].height / maxValue * 12.0f * 0.5f;
        // The largest contribution equals maxValue, so dividing by it and multiplying by 12 * 0.5
        // leaves exactly 6. The small tolerance takes up float rounding in the subtraction.
        if (std::fabs(noisy[k].height - scaledBase - 6.0f) < 1e-4f)
            peakFound = true;
    }
    EXPECT_TRUE(peakFound);

    // Neighbours along x and z rise by at most 0.7 of their spacing (before the final scaling).
    const float limit = 0.7f * 1.171875f * 12.0f * 0.5f / maxValue;
    for (int i = 0; i < kN; ++i)
        for (int j = 0; j < kN; ++j)
        {
            if (i > 0)
            {
                // The limit is 0.82 a vertex before scaling and about 1.18 after it, for a
                // maxValue of 4.156. The factor 1.0001 allows for rounding only.
                EXPECT_LE(std::fabs(At(noisy, i, j).height - At(noisy, i - 1, j).height), limit * 1.0001f);
            }
            if (j > 0)
            {
                EXPECT_LE(std::fabs(At(noisy, i, j).height - At(noisy, i, j - 1).height), limit * 1.0001f);
            }
        }
}

TEST(TerrainHeightsTest, BorderRisesOnlyWhereTheMaskIsWhite)
{
    const TerrainParams params;
    // Texel columns 0..127 white, the rest black: vertex column j reads texel 256 * j / 129.
    auto mask = std::make_unique<MaskTexels>();
    for (int y = 0; y < kMaskSize; ++y)
        for (int x = 0; x < kMaskSize; ++x)
            (*mask)[static_cast<std::size_t>(y * kMaskSize + x)] = x < 128 ? 255 : 0;
    TerrainVertices vertices = MakeTerrainVertices();
    ApplyBorderHeights(vertices, *mask, params);
    // The integer division decides the edge: 256 * 64 / 129 is 127, the last white column, and 256
    // * 65 / 129 is 128, the first black one. Vertex 128 reads texel 254, so the final texel
    // column is not sampled.
    EXPECT_EQ(MaskIndexForVertex(64), 127);
    EXPECT_EQ(MaskIndexForVertex(65), 128);
    EXPECT_EQ(MaskIndexForVertex(128), 254);
    for (int i : {0, 50, 128})
    {
        EXPECT_EQ(At(vertices, i, 64).height, 6.0f);
        EXPECT_EQ(At(vertices, i, 65).height, 0.0f);
    }
}

TEST(TerrainHeightsTest, BoxFilterAveragesAndRepeatsEdges)
{
    std::vector<float> values(static_cast<std::size_t>(kTerrainVertexCount), 0.0f);
    values[0] = 9.0f;            // corner: counted four times at itself
    values[64 * kN + 64] = 9.0f; // interior spike spreads over its 3 x 3
    BoxFilter(values);
    // Edges repeat, so the corner's 3 x 3 window holds the corner itself 2 x 2 times: 4 * 9 = 36.
    // One step along the edge it is seen twice, and one step diagonally once.
    EXPECT_EQ(values[0], 36.0f * 0.11111111f);
    EXPECT_EQ(values[1], 18.0f * 0.11111111f);
    EXPECT_EQ(values[kN + 1], 9.0f * 0.11111111f);
    // The filter must read unfiltered values. A pass that read its own results would carry the 9
    // on from values[1] into this entry.
    EXPECT_EQ(values[2], 0.0f);
    for (int di = -1; di <= 1; ++di)
        for (int dj = -1; dj <= 1; ++dj)
            EXPECT_EQ(values[static_cast<std::size_t>((64 + di) * kN + 64 + dj)], 9.0f * 0.11111111f);
    EXPECT_EQ(values[62 * kN + 64], 0.0f);

    std::vector<float> flat(static_cast<std::size_t>(kTerrainVertexCount), 1.0f);
    BoxFilter(flat);
    // The expected value is the product rather than 1, because the sum is scaled by a rounded
    // ninth.
    EXPECT_EQ(flat[0], 9.0f * 0.11111111f);
}

TEST(TerrainHeightsTest, LakeSurfaceSpansTheRectangleAtHeightZero)
{
    const TerrainParams params;
    TerrainVertices vertices = MakeTerrainVertices();
    ApplyBowl(vertices, params);
    const LakeResult lake = ApplyLake(vertices, *DiscMask(60, 200, 12, true), params);
    ASSERT_TRUE(lake.found);
    const LakeRect& r = lake.rect;
    // Two triangles that share the diagonal from minX, maxZ to maxX, minZ. u grows with x, while v
    // runs against z: 1 at minZ and 0 at maxZ.
    const LakeSurfaceVertex expected[6] = {{r.minX, 0, r.minZ, 0, 1}, {r.minX, 0, r.maxZ, 0, 0},
                                           {r.maxX, 0, r.minZ, 1, 1}, {r.minX, 0, r.maxZ, 0, 0},
                                           {r.maxX, 0, r.maxZ, 1, 0}, {r.maxX, 0, r.minZ, 1, 1}};
    for (int k = 0; k < 6; ++k)
    {
        EXPECT_EQ(lake.surface[k].x, expected[k].x);
        EXPECT_EQ(lake.surface[k].height, 0.0f);
        EXPECT_EQ(lake.surface[k].z, expected[k].z);
        EXPECT_EQ(lake.surface[k].u, expected[k].u);
        EXPECT_EQ(lake.surface[k].v, expected[k].v);
    }
    // The mask's row follows z as read: texel row 200 is vertex row ~101, so the lake is at large z.
    EXPECT_GT(lake.centreZ, 100.0f);
    EXPECT_LT(lake.centreX, 50.0f);
    EXPECT_EQ(lake.radius, std::max(r.maxX - r.minX, r.maxZ - r.minZ));
    ASSERT_TRUE(lake.hasBounds);
    // Turns the centre back into indices with the same 129 and 150 the lake uses, to show that the
    // ground under the middle of the surface was really dug below it.
    EXPECT_LT(At(vertices, static_cast<int>(lake.centreZ / 150.0f * 129.0f),
                 static_cast<int>(lake.centreX / 150.0f * 129.0f))
                  .height,
              0.0f);
}

TEST(TerrainHeightsTest, MaskWithoutLakeLeavesTheGroundAlone)
{
    const TerrainParams params;
    TerrainVertices vertices = MakeTerrainVertices();
    ApplyBowl(vertices, params);
    // A full copy, because ApplyLake works in place and every height has to be compared, not a
    // sample.
    const TerrainVertices before = vertices;
    auto white = std::make_unique<MaskTexels>();
    white->fill(255);
    const LakeResult lake = ApplyLake(vertices, *white, params);
    EXPECT_FALSE(lake.found);
    EXPECT_FALSE(lake.hasBounds);
    for (std::size_t k = 0; k < vertices.size(); ++k)
        ASSERT_EQ(vertices[k].height, before[k].height);
}

TEST(TerrainHeightsTest, HeightsReachTheMovementGridRowByRow)
{
    TerrainVertices vertices = MakeTerrainVertices();
    // Each height is its own index, so a value in the grid names the vertex it came from. The
    // largest, 16640, is still exact in a float.
    for (std::size_t k = 0; k < vertices.size(); ++k)
        vertices[k].height = static_cast<float>(k);
    constexpr int kGridSide = 130; // a wider grid keeps its own row stride
    std::vector<float> grid(static_cast<std::size_t>(kGridSide * kN), -1.0f);
    CopyHeightsToGrid(vertices, grid.data(), kGridSide);
    EXPECT_EQ(grid[5 + 3 * kGridSide], static_cast<float>(3 * kN + 5));
    EXPECT_EQ(grid[128 + 128 * kGridSide], static_cast<float>(128 * kN + 128));
    // The 130th column of the first row has no vertex and must keep its -1; a copy that ignored
    // the stride would have put row 1 there.
    EXPECT_EQ(grid[129], -1.0f);
}

} // namespace

namespace
{

TEST(TerrainHeightsTest, NoiseParametersThatWouldOverflowTheGroundAreTold)
{
    struct Case
    {
        const char* what;
        float H, lacunarity, octaves, offset, scale;
        bool usable;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The cases come in pairs round a limit: H at -1000 is usable with a lacunarity of 1 but not
    // with 1.7, and a lacunarity of 1e-10 passes where 1e-30 fails. The NaN count needs its own
    // case because every ordered comparison with NaN is false.
    const Case cases[] = {
        {"the village's own", 0.5f, 1.7f, 4.0f, 1.0f, 10.0f, true},
        {"weights that vanish", 1000.0f, 1.7f, 4.0f, 1.0f, 10.0f, true},
        {"a lacunarity of one", -1000.0f, 1.0f, 4.0f, 1.0f, 10.0f, true},
        {"steep but in range", 0.5f, 1.0e-10f, 4.0f, 1.0f, 10.0f, true},
        {"weights beyond any double", -1000.0f, 1.7f, 4.0f, 1.0f, 10.0f, false},
        {"weights beyond float", 0.5f, 1.0e-30f, 4.0f, 1.0f, 10.0f, false},
        {"an offset beyond float", 0.5f, 1.7f, 4.0f, 1.0e31f, 10.0f, false},
        {"coordinates carried out of range", 0.5f, 1.0e9f, 4.0f, 1.0f, 10.0f, false},
        {"a scale carried out of range", 0.5f, 1.7f, 4.0f, 1.0f, 1.0e30f, false},
        {"a count that is no number", 0.5f, 1.7f, nan, 1.0f, 10.0f, false},
    };
    for (const Case& c : cases)
    {
        TerrainParams params;
        params.H = c.H;
        params.lacunarity = c.lacunarity;
        params.octaves = c.octaves;
        params.offset = c.offset;
        params.noiseScale = c.scale;
        EXPECT_EQ(NoiseHeightsStayFinite(params), c.usable) << c.what;
    }
}

TEST(TerrainHeightsTest, NoiseThatLiftsNothingLeavesTheGroundAsLaid)
{
    // A scale this large puts every coordinate on a lattice point, and without an offset the
    // noise is zero everywhere: the ground keeps its own slope-limited heights, scaled by six,
    // rather than being divided by the tiny largest contribution.
    TerrainParams params;
    params.offset = 0.0f;
    params.noiseScale = 1.0e20f;
    // The parameters count as usable, so this ground must be handled by ApplyNoiseHeights itself
    // and not be refused beforehand.
    ASSERT_TRUE(NoiseHeightsStayFinite(params));
    TerrainVertices base = MakeTerrainVertices();
    ApplyBorderHeights(base, *BorderMask(), params);
    ApplyBowl(base, params);
    TerrainVertices noisy = base;
    EXPECT_LT(ApplyNoiseHeights(noisy, "Igloo Hollow", params), 1.0e-6f);
    // The ground's own rise of 6.575 at most, plus the slope limit's 0.82 a vertex across the
    // 64 vertices to the middle.
    const float highest = (6.575f + 64.0f * 0.7f * 1.171875f) * 6.0f;
    // The ceiling is (6.575 + 52.5) * 6, about 354. Dividing by a contribution under 1e-6 would
    // put even the 0.2 of the centre above a million. A NaN fails too, as both comparisons are
    // then false.
    for (std::size_t k = 0; k < base.size(); ++k)
        ASSERT_TRUE(noisy[k].height >= 0.0f && noisy[k].height <= highest) << k << ": " << noisy[k].height;
}

TEST(TerrainHeightsTest, TheFractalSumStaysWithinItsBound)
{
    // Every octave at full weight counts, and a fractional count adds the octave after the whole
    // ones; no count reads past the table.
    std::array<double, kFractalExponentCount> ones{};
    ones.fill(1.0);
    // The largest size of one octave before its weight: the noise bound plus the offset's
    // magnitude, so the offset of -1 passed below adds 1 and does not subtract it.
    const double signal = kGradientNoiseBound + 1.0;
    // 4.5 is charged as six: the five octaves with an index below 4.5 and one more for the
    // fraction. 7.5 would reach nine that way and is held at eight. The first octave counts even
    // for -3.
    const std::pair<double, double> counts[] = {{4.0, 4.0},  {4.5, 6.0}, {0.5, 2.0},    {1.0, 1.0},
                                                {-3.0, 1.0}, {7.5, 8.0}, {1.0e300, 8.0}};
    for (const auto& [octaves, summed] : counts)
        EXPECT_DOUBLE_EQ(FractalNoiseBound(ones, octaves, -1.0), summed * signal) << octaves;
    EXPECT_TRUE(std::isnan(FractalNoiseBound(ones, std::nan(""), 1.0)));

    // The village's sums, wherever they are taken, stay inside the bound of its weights.
    const TerrainParams params;
    // The bound has to be built from the same H, lacunarity, octaves and offset as the samples
    // below, or the comparison means nothing.
    const double bound =
        FractalNoiseBound(MakeFractalExponents(params.H, params.lacunarity), params.octaves, params.offset);
    for (int k = 0; k < 4000; ++k)
    {
        // The samples run from x = -300 to about 315 and from y = 71 down to about -301, so both
        // signs of each coordinate occur.
        const float x = -300.0f + 0.1537f * float(k);
        const float y = 71.0f - 0.0931f * float(k);
        const double n =
            FractalNoise(x, y, 0.0f, params.H, params.lacunarity, params.octaves, params.offset, params.gain);
        ASSERT_LE(std::fabs(n), bound) << x << ", " << y;
    }
}

} // namespace
