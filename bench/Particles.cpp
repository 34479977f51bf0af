// 5,000, 20,000 or 80,000 live particles stepped and drawn every frame at 800 x 600, in twenty
// systems spread over a 20 x 6 x 20 box in front of the camera: two fifths smoke billboards, a
// fifth each spinning variable billboards, flames cycling their frames and point sprites. BM_ParticleFrame
// runs the whole frame on the GL device (llvmpipe with GLIMRA_VIDEO=offscreen) and reports how long the
// particle step and the particles' draw took in it; BM_ParticleCpu runs the same step and draw with the
// batches' do-nothing device, which is our code alone. "ns/particle" is the time of a frame
// (BM_ParticleFrame) or of our step and draw (BM_ParticleCpu) per live particle, which should not grow with
// the count.
#include "GlBenchDevice.h"

#include "Display/IBResourceMgr.h"
#include "Particles/ParticleCallbacks.h"
#include "Particles/ParticleMgr.h"
#include "Particles/ParticlePresets.h"
#include "Particles/TestEffectSource.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>

#include <chrono>
#include <vector>

namespace
{

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr float kStep = 1.0f / 30.0f;

struct Random
{
    std::uint32_t state = 2024;
    float Next()
    {
        state = state * 214013u + 2531011u;
        return float((state >> 16) & 0x7FFF) / 32768.0f;
    }
    plat::Vec3 InBox() { return {(Next() - 0.5f) * 20.0f, Next() * 6.0f, Next() * 20.0f + 4.0f}; }
    plat::Vec3 Drift() { return {(Next() - 0.5f) * 0.2f, Next() * 0.1f, (Next() - 0.5f) * 0.2f}; }
};

// Image particles that never die: they drift, grow and fade by their integrators for as long as
// the benchmark runs.
template <typename T>
void FillImages(zr::ParticleSystem& system, int count, Random& random, const zr::TextureRect& cell)
{
    for (int i = 0; i < count; ++i)
    {
        auto* p = zr::test::EmitTestParticle<T>(system);
        p->position = random.InBox();
        p->velocity = random.Drift();
        p->width = p->height = random.Next() * 0.3f + 0.2f;
        p->colour = 0xFFB0B0B0u;
        p->texture = cell;
        p->flags = zr::kParticleMoves | zr::kParticleSizeIntegrated | zr::kParticleAlphaIntegrated |
                   zr::kParticleAlphaAtRender;
        p->alpha = 0.8f;
        p->sizeRate = 0.01f;
    }
}

class ParticleScene
{
public:
    // perSystem particles in each of the twenty systems.
    explicit ParticleScene(int perSystem)
    {
        Random random;
        for (int i = 0; i < 8; ++i)
        {
            zr::ParticleSystemHandle smoke = zr::CreateBillboardParticles();
            FillImages<zr::BillboardImageParticle>(*smoke, perSystem, random, {0.25f, 0.0f, 0.5f, 0.25f});
            systems_.push_back(smoke);
        }
        for (int i = 0; i < 4; ++i)
        {
            zr::ParticleSystemHandle spin = zr::CreateVillagerEffectParticles();
            FillImages<zr::VariableBillboardImageParticle>(*spin, perSystem, random,
                                                           {0.0f, 0.0f, 0.25f, 0.25f});
            for (zr::Particle* p = spin->particles; p != nullptr; p = p->next)
            {
                auto& v = static_cast<zr::VariableBillboardImageParticle&>(*p);
                v.startRotation = {0.0f, 0.0f, 0.0f, 1.0f};
                v.spin = {0.0f, 0.7071068f, 0.0f, 0.7071068f};
                v.spinRate = random.Next() + 0.5f;
                v.age = 0.0f;
                v.UpdateOrientation();
            }
            systems_.push_back(spin);
        }
        for (int i = 0; i < 4; ++i)
        {
            zr::ParticleSystemHandle fire = zr::CreateFireParticles();
            FillImages<zr::BillboardImageParticle>(*fire, perSystem, random, {0.0f, 0.0f, 0.25f, 1.0f});
            for (zr::Particle* p = fire->particles; p != nullptr; p = p->next)
            {
                p->updateCallback = &zr::FlameParticleUpdate;
                const float period = random.Next() * 0.02f + 0.08f;
                p->parameters.assign({period, period, 0.0f});
            }
            systems_.push_back(fire);
        }
        for (int i = 0; i < 4; ++i)
        {
            zr::ParticleSystemHandle dots = zr::CreateTerrainPointSpriteParticles();
            // Stepped particle by particle, as the terrain's step needs a viewed villager.
            dots->updateCallback = nullptr;
            dots->stateBits &= ~zr::kStateSystemUpdates;
            for (int k = 0; k < perSystem; ++k)
            {
                auto* p = zr::test::EmitTestParticle<zr::PointSpriteParticle>(*dots);
                p->position = random.InBox();
                p->velocity = random.Drift();
                p->pointScale = random.Next() * 0.1f + 0.05f;
                p->colour = 0xFFFFFFFFu;
                p->flags = zr::kParticleMoves;
            }
            systems_.push_back(dots);
        }
    }

    int Live() const
    {
        int n = 0;
        for (const zr::ParticleSystemHandle& h : systems_)
            n += h->particleCount;
        return n;
    }

    // The step as the game manager runs it: every system was drawn in the frame before.
    void Step(zr::ParticleMgr& mgr)
    {
        for (const zr::ParticleSystemHandle& h : systems_)
            h->stateBits |= zr::kStateDrawn;
        mgr.UpdateAll(kStep);
    }

private:
    std::vector<zr::ParticleSystemHandle> systems_;
};

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void BM_ParticleFrame(benchmark::State& state)
{
    bench::GlBenchDevice gl;
    if (!gl.Open("BenchParticles", kWidth, kHeight))
    {
        state.SkipWithError("no GL device (set GLIMRA_VIDEO=offscreen)");
        return;
    }
    zr::IBResourceMgr::AddRef();
    {
        zr::test::TestEffectSource effects;
        zr::SetParticleEffectSource(&effects);
        zr::ParticleMgr* mgr = zr::ParticleMgr::AddRef();
        mgr->SetSortedDrawing(true);
        zr::RenderMgr* render = zr::RenderMgr::Instance();
        zr::Camera camera;
        camera.SetPosition({0.0f, 4.0f, -6.0f});
        camera.SetLookAt({0.0f, 2.0f, 10.0f});
        camera.Update();
        render->SetUntimedFilter(zr::FXHandle());
        render->clearColor = 0xFF203040u;
        const plat::Viewport screen{0, 0, kWidth, kHeight, 0.0f, 1.0f};
        {
            ParticleScene scene(int(state.range(0)) / 20);
            auto frame = [&](double* step, double* draw)
            {
                auto t0 = std::chrono::steady_clock::now();
                scene.Step(*mgr);
                *step += Since(t0);
                render->SetViewport(screen);
                render->SetCamera(camera);
                render->BeginScene();
                render->ComposeScene();
                t0 = std::chrono::steady_clock::now();
                mgr->DrawAll(0.5f * kStep);
                *draw += Since(t0);
                render->EndFrame();
                glFinish(); // the rasteriser's work belongs to the frame
            };
            double step = 0.0, draw = 0.0;
            frame(&step, &draw); // the programs are built on first use
            step = draw = 0.0;
            double total = 0.0;
            for (auto _ : state)
            {
                const auto t0 = std::chrono::steady_clock::now();
                frame(&step, &draw);
                total += Since(t0);
            }
            const double n = double(state.iterations());
            state.counters["live"] = scene.Live();
            state.counters["step_ms"] = step / n;
            state.counters["draw_ms"] = draw / n;
            state.counters["ours_share"] = (step + draw) / total;
            state.counters["ns/particle"] = total * 1e6 / n / scene.Live();
        }
        zr::ParticleMgr::Release();
        zr::SetParticleEffectSource(nullptr);
    }
    zr::IBResourceMgr::Release();
    gl.Close();
}
BENCHMARK(BM_ParticleFrame)
    ->ArgName("particles")
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_ParticleCpu(benchmark::State& state)
{
    zr::ParticleMgr* mgr = zr::ParticleMgr::AddRef();
    mgr->SetSortedDrawing(true);
    {
        ParticleScene scene(int(state.range(0)) / 20);
        double seconds = 0.0;
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            scene.Step(*mgr);
            mgr->DrawAll(0.5f * kStep);
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["live"] = scene.Live();
        state.counters["ns/particle"] = seconds * 1e9 / double(state.iterations()) / scene.Live();
    }
    zr::ParticleMgr::Release();
}
BENCHMARK(BM_ParticleCpu)
    ->ArgName("particles")
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond);

} // namespace
