// Screen text at 800 x 600 on the GL device: one frame of the fixed scene with its 2D overlay,
// bare and with 2,000 short texts (a villager's name and a number, as name tags and debug lines
// are), each submitted anew every frame as the game does. "glyphs/s" counts the letters drawn.
// Run with GLIMRA_VIDEO=offscreen for llvmpipe without a display.
#include "GlBenchDevice.h"
#include "Display/QuadSupport.h"

#include "Display/DisplayDevice.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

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
        for (auto _ : state)
        {
            scene.Frame(kWidth, kHeight, noFilter, overlay);
            glFinish(); // the rasteriser's work belongs to the frame
        }
        state.counters["glyphs/s"] =
            benchmark::Counter(static_cast<double>(glyphs * state.iterations()), benchmark::Counter::kIsRate);
    }
    zr::test::StopOverlayLayers();
    gl.Close();
}
BENCHMARK(BM_TextFrame)->ArgName("texts")->Arg(0)->Arg(2000)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
