#pragma once
// Deterministic noise for village generation: gradient noise in one, two and three dimensions,
// the fractal sum that shapes the terrain and the lattice hash that placement draws from.
// Every value here is part of a village (saved games rebuild their village from its name), so
// results must stay bit-identical across builds and compilers.
#include <array>

// The gradient tables are filled on the first call of any gradient noise. Filling them reseeds the
// program's CRT-compatible generator with 716 and draws 255 numbers from it; calling this again
// refills them the same way.
void InitNoiseTables();

float GradientNoise(float x);
float GradientNoise2(float x, float y);
float GradientNoise3(float x, float y, float z);

constexpr int kFractalExponentCount = 8;

// The first call of the run fixes the octave weights from its H and lacunarity; later calls keep
// them whatever they pass. Octaves beyond the weight table are not summed.
double FractalNoise(float x, float y, float z, double H, float lacunarity, double octaves, double offset,
                    double gain);

// The octave weights FractalNoise fixes on its first call with this H and lacunarity.
std::array<double, kFractalExponentCount> MakeFractalExponents(double H, float lacunarity);

// Bounds |FractalNoise| for every coordinate whose octaves stay finite: no gradient noise value
// exceeds kGradientNoiseBound, and the weight of each octave is capped at 1. Infinite (or NaN)
// when some weight it sums is.
constexpr double kGradientNoiseBound = 2.5;
double FractalNoiseBound(const std::array<double, kFractalExponentCount>& exponents, double octaves,
                         double offset);

struct LatticeHashPair
{
    float first;
    float second;
};

LatticeHashPair LatticeHash(float a, float b);

// Read-only views of the tables, for tests and tools.
constexpr int kGradientPermutationSize = 514;
constexpr int kLatticeSize = 2048;
const std::array<int, kGradientPermutationSize>& GradientPermutation(); // fills it when needed
const std::array<double, kFractalExponentCount>& FractalExponents();    // zero until the first call
const std::array<int, 2 * kLatticeSize>& LatticePermutation();
const std::array<float, kLatticeSize>& LatticeValues();
