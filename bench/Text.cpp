// Screen text at 800 x 600 on the GL device: one frame of the fixed scene with its 2D overlay,
// bare and with 500, 2,000 and 8,000 short texts (a villager's name and a number, as name tags
// and debug lines are), each submitted anew every frame as the game does. "glyphs/s" counts the
// letters drawn; "us/text" is what a text adds to the bare frame of the same run, which should
// not grow with the count.
// Run with GLIMRA_VIDEO=offscreen for llvmpipe without a display.
#include "Display/QuadSupport.h"
#include "GlBenchDevice.h"

#include "Display/DisplayDevice.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;

void BM_TextFrame(benchmark::State& state)
{
    bench::GlBenchDevice gl; // in the game folder: effects and the layer file
    if (!gl.Open("BenchText", kWidth, kHeight))
    {
        state.SkipWithError("no GL device (set GLIMRA_VIDEO=offscreen)");
        return;
    }
    zr::test::StartOverlayLayers(std::string(zr::TwoDimensionalMgr::kLayerFile));
    {
        const int count = static_cast<int>(state.range(0));
        std::vector<zr::Text> texts;
        std::size_t glyphs = 0;
        static const char* const kNames[] = {"Aput",  "Siku", "Nuka", "Tulok",
                                             "Anori", "Pana", "Ivik", "Qannik"};
        for (int i = 0; i < count; ++i)
        {
            zr::Text text(zr::ARIAL, std::string(kNames[i % 8]) + " " + std::to_string(i));
            text.x = static_cast<float>(i % 20) / 20.0f;
            text.y = static_cast<float>((i / 20) % 40) / 40.0f;
            text.colour = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8);
            glyphs += text.text.size() - 1; // the blank draws nothing
            texts.push_back(text);
        }
        auto overlay = [&texts]
        {
            for (const zr::Text& text : texts)
                text.Submit();
            zr::QuadMgr::Instance()->Rebuild();
            zr::TwoDimensionalMgr::Instance()->Draw();
        };
        zr::test::FixedScene scene;
        const zr::test::SceneFeatures noFilter{true, true, true, false}; // the everyday frame
        scene.Frame(kWidth, kHeight, noFilter, overlay); // programs, fonts and atlases on first use
        glFinish();
        double seconds = 0.0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            scene.Frame(kWidth, kHeight, noFilter, overlay);
            glFinish(); // the rasteriser's work belongs to the frame
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        const double frameUs = seconds * 1e6 / double(state.iterations());
        static double bareUs = -1.0; // the count 0 runs first
        if (count == 0)
            bareUs = frameUs;
        else if (bareUs >= 0.0)
            state.counters["us/text"] = (frameUs - bareUs) / count;
        state.counters["glyphs/s"] =
            benchmark::Counter(static_cast<double>(glyphs * state.iterations()), benchmark::Counter::kIsRate);
    }
    zr::test::StopOverlayLayers();
    gl.Close();
}
BENCHMARK(BM_TextFrame)
    ->ArgName("texts")
    ->Arg(0)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
