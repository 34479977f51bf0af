// Texture file loading against stb_image on one 1024 x 1024 photo-like picture, written once to
// each format by our own writers. stb gives RGBA where we give BGRA; both are what a caller of
// each gets for a four-channel load. stb reads no DDS: that one is ours alone.
#include "Platform/Image/ImageData.h"

#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

using plat::ImageData;
using plat::ImageFileFormat;

constexpr std::uint32_t kSide = 1024;

// What is loaded: one file format, and for TGA with or without alpha (they read differently).
struct Sample
{
    ImageFileFormat format;
    bool alpha;
};

// Smooth light over a sky, a ridge and a few soft blobs, with sensor-like noise on top: it
// compresses as a photo does, neither flat nor random. The alpha, where there is one, fades
// towards the edges.
ImageData Photo(bool alpha)
{
    ImageData image;
    image.info = {kSide,
                  kSide,
                  1,
                  1,
                  alpha ? plat::Format::A8R8G8B8 : plat::Format::X8R8G8B8,
                  plat::ResourceType::Texture,
                  ImageFileFormat::Dds};
    std::vector<std::uint8_t> px(std::size_t{kSide} * kSide * 4);
    std::mt19937 rng(11);
    std::normal_distribution<float> noise(0.0f, 6.0f);
    for (std::uint32_t y = 0; y < kSide; ++y)
        for (std::uint32_t x = 0; x < kSide; ++x)
        {
            const float u = static_cast<float>(x) / kSide, v = static_cast<float>(y) / kSide;
            const float ridge = 0.55f + 0.08f * std::sin(u * 9.0f) + 0.04f * std::sin(u * 23.0f + 1.0f);
            float r, g, b;
            if (v < ridge)
            {
                r = 90 + 100 * v;
                g = 140 + 80 * v;
                b = 230 - 20 * v;
            }
            else
            {
                const float shade = 0.6f + 0.4f * std::sin(u * 31.0f) * std::sin(v * 17.0f);
                r = 200 * shade + 30 * u;
                g = 205 * shade + 25 * v;
                b = 220 * shade;
            }
            const float blob = std::exp(-((u - 0.3f) * (u - 0.3f) + (v - 0.7f) * (v - 0.7f)) * 40.0f);
            r += 50 * blob;
            g -= 30 * blob;
            const auto channel = [&](float c)
            { return static_cast<std::uint8_t>(std::clamp(c + noise(rng), 0.0f, 255.0f)); };
            std::uint8_t* p = px.data() + (std::size_t{y} * kSide + x) * 4;
            p[0] = channel(b);
            p[1] = channel(g);
            p[2] = channel(r);
            p[3] = alpha ? static_cast<std::uint8_t>(255 * std::min(1.0f, 4 * std::min({u, v, 1 - u, 1 - v})))
                         : 0xFF;
        }
    image.levels.push_back(std::move(px));
    return image;
}

const std::vector<std::uint8_t>& File(Sample sample)
{
    static const ImageData photos[2] = {Photo(false), Photo(true)};
    static std::vector<std::uint8_t> files[2][5];
    std::vector<std::uint8_t>& file = files[sample.alpha][static_cast<std::size_t>(sample.format)];
    if (file.empty() && !plat::EncodeImage(sample.format, photos[sample.alpha], &file))
        file.clear();
    return file;
}

bool LoadOurs(const std::vector<std::uint8_t>& file)
{
    ImageData image;
    const bool ok = plat::DecodeImage(file.data(), file.size(), &image);
    benchmark::DoNotOptimize(image.levels.data());
    return ok && image.info.width == kSide;
}

bool LoadStb(const std::vector<std::uint8_t>& file)
{
    int w = 0, h = 0, n = 0;
    stbi_uc* px = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &w, &h, &n, 4);
    benchmark::DoNotOptimize(px);
    stbi_image_free(px);
    return px != nullptr && w == static_cast<int>(kSide);
}

void Measure(benchmark::State& state, Sample sample, bool (*load)(const std::vector<std::uint8_t>&))
{
    const std::vector<std::uint8_t>& file = File(sample);
    for (auto _ : state)
        if (!load(file))
        {
            state.SkipWithError("the file did not load");
            break;
        }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * kSide * kSide * 4);
    state.counters["file KB"] = static_cast<double>(file.size()) / 1024;
}
void BM_Ours(benchmark::State& state, Sample sample)
{
    Measure(state, sample, LoadOurs);
}
void BM_Stb(benchmark::State& state, Sample sample)
{
    Measure(state, sample, LoadStb);
}

// Both loaders in one run; "ours/stb" is the ratio of their times (below 1: ours is faster).
void BM_OursVersusStb(benchmark::State& state, Sample sample)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<std::uint8_t>& file = File(sample);
    double ours = 0, stb = 0;
    for (auto _ : state)
    {
        const auto t0 = Clock::now();
        const bool a = LoadOurs(file);
        const auto t1 = Clock::now();
        const bool b = LoadStb(file);
        const auto t2 = Clock::now();
        if (!a || !b)
        {
            state.SkipWithError("the file did not load");
            break;
        }
        ours += std::chrono::duration<double>(t1 - t0).count();
        stb += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["ours/stb"] = stb > 0 ? ours / stb : 0;
}

constexpr Sample kJpeg{ImageFileFormat::Jpg, false}, kPng{ImageFileFormat::Png, false},
    kTga24{ImageFileFormat::Tga, false}, kTga32{ImageFileFormat::Tga, true},
    kDds{ImageFileFormat::Dds, false};
BENCHMARK_CAPTURE(BM_Ours, Jpeg, kJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stb, Jpeg, kJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursVersusStb, Jpeg, kJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, Png, kPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stb, Png, kPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursVersusStb, Png, kPng)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, Tga24, kTga24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stb, Tga24, kTga24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursVersusStb, Tga24, kTga24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, Tga32, kTga32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Stb, Tga32, kTga32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OursVersusStb, Tga32, kTga32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ours, Dds, kDds)->Unit(benchmark::kMillisecond); // stb reads no DDS

} // namespace
