// One frame of the fixed scene with 1,000 boxes at 800 x 600: through the render manager, the
// scene queue and the effects, against a bare GL program drawing the same triangles with the
// same shaders in the same passes. The bare program has nothing between it and GL (one buffer
// bind, two attribute pointers, one colour and one draw per mesh), so the ratio of the two is
// what our layers cost, presenting through the device's own back buffer included. The bare frame
// is held against our last one (pixels_off_pct: the share of pixels off by more than a little);
// cpu_ms is what every thread spent, llvmpipe's included. Run with GLIMRA_VIDEO=offscreen for
// llvmpipe without a display, ours first (the default order) for the image check.
//
// The village case runs the whole program in process on a generated village while the free
// camera circles it: once on the null device (our code alone) and once on GL, so the ratio of
// the two is our share of the frame and the rest is the driver's. On GL it also prints, each
// beside its goal: the fill (samples passed per frame over the screen's pixels, by an occlusion
// query around a second turn of the circle), the device's GL state calls per draw, the heap
// allocations a steady frame makes on the main thread (operator new is counted in this program
// only) and the buffer bytes it uploads.
#include "GlBenchDevice.h"

#include "Application/CommandMgr.h"
#include "Application/Frame/ApplicationFrame.h"
#include "Application/Window/ApplicationMgr.h"
#include "Display/RenderMgr.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/ComponentLinks.h"
#include "Game/Objects/ObjectMgr.h"
#include "Game/World/MovementGrid.h"

#include "Display/DisplayDevice.h"
#include "Platform/Effects/EffectParser.h"
#include "Platform/Graphics/GlSystem.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/System/Environment.h"
#include "Platform/System/File.h"
#include "Platform/Window/Window.h"

#include <benchmark/benchmark.h>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

// Heap allocations on the thread that counts (the main one), while it counts.
namespace
{
std::atomic<std::uint64_t> g_allocations{0};
thread_local bool t_countAllocations = false;

void* CountedAllocation(std::size_t size)
{
    if (t_countAllocations)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}

// Out of line, so that the compiler does not pair a free it sees with the operator new it sees.
[[gnu::noinline]] void Released(void* p) noexcept
{
    std::free(p);
}
} // namespace

void* operator new(std::size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (void* p = CountedAllocation(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return CountedAllocation(size);
}
void operator delete(void* p) noexcept
{
    Released(p);
}
void operator delete[](void* p) noexcept
{
    Released(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Released(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Released(p);
}

namespace
{

constexpr unsigned kWidth = 800;
constexpr unsigned kHeight = 600;
constexpr int kBoxes = 1000;
// The village cases run a whole turn of the camera's circle each, so both draw the same views.
constexpr int kCircleFrames = 240;
const std::string kEffects = std::string(GLIMRA_GAME_DIR) + "/Resources/FX Files/";

// What the whole process spent over the timed frames, every llvmpipe thread included, next to
// the wall time: with other work on the machine the wall time waits for cores, this does not.
class ProcessCost
{
public:
    ProcessCost() : cpu_(Cpu()), faults_(Faults()) {}
    void Report(benchmark::State& state) const
    {
        const auto frames = static_cast<double>(state.iterations());
        if (frames == 0)
            return;
        state.counters["cpu_ms"] = (Cpu() - cpu_) * 1000.0 / frames;
        state.counters["faults"] = static_cast<double>(Faults() - faults_) / frames;
    }

private:
    static double Cpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    }
    static long Faults()
    {
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        return r.ru_minflt + r.ru_majflt;
    }
    double cpu_;
    long faults_;
};

// The window's pixels after a frame, as GL reads them (RGBA). Offscreen a swap keeps them.
std::vector<std::uint8_t> WindowPixels()
{
    std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Our device's picture, laid out as WindowPixels gives the bare program's: offscreen, Present
// leaves the unseen window alone, so the picture is read from the back buffer.
std::vector<std::uint8_t> DevicePixels(plat::GraphicsDevice& device)
{
    std::vector<std::uint8_t> pixels;
    plat::Surface* back = nullptr;
    plat::Surface* copy = nullptr;
    plat::LockedRect locked;
    if (device.GetBackBuffer(0, &back) == plat::kOk &&
        device.CreateOffscreenPlainSurface(kWidth, kHeight, plat::Format::A8R8G8B8, plat::Pool::SystemMem,
                                           &copy) == plat::kOk &&
        device.GetRenderTargetData(back, copy) == plat::kOk &&
        copy->LockRect(&locked, nullptr, 0) == plat::kOk)
    {
        pixels.resize(std::size_t{kWidth} * kHeight * 4);
        for (unsigned y = 0; y < kHeight; ++y)
        {
            // BGRA rows from the top; the window's RGBA rows come from the bottom.
            const auto* from = static_cast<const std::uint8_t*>(locked.bits) + std::size_t{y} * locked.pitch;
            std::uint8_t* to = pixels.data() + std::size_t{kHeight - 1 - y} * kWidth * 4;
            for (unsigned x = 0; x < kWidth; ++x)
            {
                to[x * 4 + 0] = from[x * 4 + 2];
                to[x * 4 + 1] = from[x * 4 + 1];
                to[x * 4 + 2] = from[x * 4 + 0];
                to[x * 4 + 3] = from[x * 4 + 3];
            }
        }
        copy->UnlockRect();
    }
    if (copy != nullptr)
        copy->Release();
    if (back != nullptr)
        back->Release();
    return pixels;
}

// Our last frame, for the bare program to be held against: the same work draws the same image.
std::vector<std::uint8_t>& OurImage()
{
    static std::vector<std::uint8_t> image;
    return image;
}

// ---- Ours: the frame as the game manager drives it.

void BM_FrameOurs(benchmark::State& state)
{
    bench::GlBenchDevice gl;
    if (!gl.Open("BenchFrame", kWidth, kHeight))
    {
        state.SkipWithError("no GL device (set GLIMRA_VIDEO=offscreen)");
        return;
    }
    {
        zr::test::FixedScene scene(kBoxes);
        scene.Frame(kWidth, kHeight, {}); // the programs are built on first use
        glFinish();
        const ProcessCost cost;
        for (auto _ : state)
        {
            scene.Frame(kWidth, kHeight, {});
            glFinish(); // the rasteriser's work belongs to the frame
        }
        cost.Report(state);
        OurImage() = DevicePixels(*gl.Device());
    }
    gl.Close();
}
BENCHMARK(BM_FrameOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- Bare GL: a context of its own through SDL, the effects' own GLSL under the smallest prelude.

struct BareContext
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    bool Open()
    {
        if (plat::ChosenVideoBackend() == plat::VideoBackend::Offscreen)
            SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        window = SDL_CreateWindow("bare frame", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
        if (window == nullptr)
            return false;
        context = SDL_GL_CreateContext(window);
        return context != nullptr && SDL_GL_MakeCurrent(window, context) == 0;
    }
    void Swap() { SDL_GL_SwapWindow(window); }
    ~BareContext()
    {
        if (context != nullptr)
            SDL_GL_DeleteContext(context);
        if (window != nullptr)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

const char* GlslType(const plat::ParameterDescription& p)
{
    using plat::ParameterType;
    if (p.type == ParameterType::Float)
        return p.rows == 4      ? "mat4"
               : p.columns == 4 ? "vec4"
               : p.columns == 3 ? "vec3"
               : p.columns == 2 ? "vec2"
                                : "float";
    if (p.type == ParameterType::Sampler || p.type == ParameterType::Sampler2D)
        return "sampler2D";
    return nullptr;
}

// The first pass of the effect's first technique, its code compiled as the device would take it
// (attribute locations, row-vector products, one colour output) and nothing more.
GLuint BuildProgram(const std::string& file)
{
    std::string text, errors;
    plat::EffectDescription effect;
    if (!plat::File::ReadAll(kEffects + file, text, false) ||
        !plat::ParseEffect(text, nullptr, &effect, &errors))
        return 0;
    std::string common = R"(#version 330 core
#define GLIMRA_POSITION 0
#define GLIMRA_NORMAL 3
#define GLIMRA_TEXCOORD0 7
vec4 mul(vec4 v, mat4 m) { return m * v; }
)";
    for (const plat::ParameterDescription& p : effect.parameters)
        if (const char* type = GlslType(p))
            common += std::string("uniform ") + type + " " + p.name + ";\n";
    for (const plat::CodeBlock& block : effect.code)
        if (block.kind == plat::CodeKind::Helper)
            common += block.text + "\n";
    const plat::PassDescription& pass = effect.techniques.at(0).passes.at(0);
    const std::string sources[2] = {common +
                                        effect.code.at(static_cast<std::size_t>(pass.vertexProgram)).text,
                                    common + "layout(location = 0) out vec4 glimra_Color;\n" +
                                        effect.code.at(static_cast<std::size_t>(pass.fragmentProgram)).text};
    GLuint program = glCreateProgram();
    const GLenum stages[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    for (int i = 0; i < 2; ++i)
    {
        GLuint shader = glCreateShader(stages[i]);
        const char* source = sources[i].c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

struct BareMesh
{
    GLuint buffer = 0;
    GLsizei count = 0;
};

BareMesh Upload(const std::vector<zr::test::SceneVertex>& vertices)
{
    BareMesh mesh;
    glGenBuffers(1, &mesh.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(zr::test::SceneVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    mesh.count = static_cast<GLsizei>(vertices.size());
    return mesh;
}

class BareFrame
{
public:
    bool Build()
    {
        standard_ = BuildProgram("Standard.fxo");
        fog_ = BuildProgram("Fog.fxo");
        volume_ = BuildProgram("ShadowVolume.fxo");
        shade_ = BuildProgram("DrawShadowColor.fxo");
        blend_ = BuildProgram("BlendSceneAndReflection.fxo");
        copy_ = BuildProgram("StandardFilter.fxo");
        circle_ = BuildProgram("CircleTransition.fxo");
        if (!standard_ || !fog_ || !volume_ || !shade_ || !blend_ || !copy_ || !circle_)
            return false;

        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glEnableVertexAttribArray(0);
        std::vector<zr::test::SceneVertex> ground;
        zr::test::AddQuad(&ground, {-20, 0, -20}, {20, 0, -20}, {20, 0, 30}, {-20, 0, 30}, {0, 1, 0});
        ground_ = Upload(ground);
        // The boxes are placed as the fixed scene places them.
        const zr::test::Box fixed[3] = {{{-4.5f, 0, 1}, {-2.5f, 2.5f, 3}, {0.9f, 0.2f, 0.2f, 1}},
                                        {{-0.75f, 0, 4}, {0.75f, 4, 5.5f}, {0.2f, 0.8f, 0.3f, 1}},
                                        {{2.5f, 0, 0}, {4.5f, 1.5f, 2}, {0.25f, 0.35f, 0.95f, 1}}};
        for (int i = 0; i < kBoxes; ++i)
        {
            zr::test::Box b = fixed[i % 3];
            if (i >= 3)
            {
                const plat::Vec3 d{static_cast<float>((i / 3) % 20) * 0.4f - 4.0f, 0,
                                   static_cast<float>((i / 3) / 20) * 0.4f};
                b.min = b.min + d;
                b.max = b.max + d;
            }
            boxes_.push_back(b);
            boxMeshes_.push_back(Upload(b.Mesh()));
            volumes_.push_back(Upload(b.ShadowVolume(zr::test::FixedScene::kLight, 30.0f)));
        }
        const float quad[] = {0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 1, 1, 0, 1, 1};
        glGenBuffers(1, &quad_);
        glBindBuffer(GL_ARRAY_BUFFER, quad_);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);

        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
        for (int i = 0; i < 3; ++i)
        {
            glGenTextures(1, &textures_[i]);
            glBindTexture(GL_TEXTURE_2D, textures_[i]);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
            glGenFramebuffers(1, &targets_[i]);
            glBindFramebuffer(GL_FRAMEBUFFER, targets_[i]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures_[i], 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                return false;
        }

        camera_.SetPosition({0, 7, -11});
        camera_.SetLookAt({0, 0.5f, 3});
        camera_.Update();
        const plat::Matrix projection = camera_.projection;
        view_ = camera_.GetViewMatrix();
        viewProjection_ = view_ * projection;
        reflectedView_ = camera_.GetReflectedViewMatrix();
        reflectedViewProjection_ = reflectedView_ * projection;
        return glGetError() == GL_NO_ERROR;
    }

    void Frame()
    {
        glBindVertexArray(vao_);
        // The scene's front faces turn clockwise on the screen, and without our y flip GL sees
        // them turn so: GL's default would cull the fronts and shade the inside of every box.
        glFrontFace(GL_CW);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(0.616f, 0.706f, 0.8f, 1.0f);
        glViewport(0, 0, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[kSurface]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

        // The reflection: the boxes mirrored in the ground at half size, then under the ground.
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[kReflection]);
        glClear(GL_COLOR_BUFFER_BIT);
        glViewport(0, 0, kWidth / 2, kHeight / 2);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UseStandard(reflectedView_, reflectedViewProjection_);
        for (int i = 0; i < kBoxes; ++i)
            Draw(boxMeshes_[static_cast<std::size_t>(i)], standardDiffuse_,
                 boxes_[static_cast<std::size_t>(i)].colour);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glViewport(0, 0, kWidth, kHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[kSurface]);
        glDisable(GL_BLEND);
        FullScreen(blend_, textures_[kReflection]);

        // The surface pass: ground and boxes lit.
        glCullFace(GL_BACK);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        UseStandard(view_, viewProjection_);
        Draw(ground_, standardDiffuse_, zr::test::FixedScene::kGroundColour);
        for (int i = 0; i < kBoxes; ++i)
            Draw(boxMeshes_[static_cast<std::size_t>(i)], standardDiffuse_,
                 boxes_[static_cast<std::size_t>(i)].colour);

        // The shadow volumes into the stencil, both faces in one pass, then the shade.
        glUseProgram(volume_);
        SetMatrices(volume_, view_, viewProjection_);
        glDisable(GL_CULL_FACE);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDisable(GL_BLEND);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 0, 0xFF);
        glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_INCR);
        glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_DECR);
        for (const BareMesh& volume : volumes_)
            Draw(volume, -1, nullptr);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_NOTEQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
        glUseProgram(shade_);
        glUniform1f(glGetUniformLocation(shade_, "gs_shadowAmount"), 0.45f);
        FullScreen(shade_, 0);
        glDisable(GL_STENCIL_TEST);

        // The fog over ground and boxes.
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(fog_);
        SetMatrices(fog_, view_, viewProjection_);
        glUniform1f(glGetUniformLocation(fog_, "gs_fogStart"), 6.0f);
        glUniform1f(glGetUniformLocation(fog_, "gs_fogEnd"), 26.0f);
        glUniform1f(glGetUniformLocation(fog_, "gs_fogDensity"), 1.0f);
        glUniform4f(glGetUniformLocation(fog_, "gs_fogColor"), 0.85f, 0.88f, 0.95f, 1);
        Draw(ground_, -1, nullptr);
        for (const BareMesh& box : boxMeshes_)
            Draw(box, -1, nullptr);

        // The surface onto the filter's buffer, the filter onto the screen.
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glBindFramebuffer(GL_FRAMEBUFFER, targets_[kMain]);
        FullScreen(copy_, textures_[kSurface]);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glUseProgram(circle_);
        glUniform1f(glGetUniformLocation(circle_, "g_timePulse"), 1.0f);
        FullScreen(circle_, textures_[kMain]);
    }

private:
    enum
    {
        kReflection,
        kSurface,
        kMain
    };

    void SetMatrices(GLuint program, const plat::Matrix& view, const plat::Matrix& viewProjection)
    {
        const plat::Matrix identity;
        glUniformMatrix4fv(glGetUniformLocation(program, "world"), 1, GL_FALSE, &identity.m[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(program, "worldView"), 1, GL_FALSE, &view.m[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(program, "worldViewProjection"), 1, GL_FALSE,
                           &viewProjection.m[0][0]);
    }

    void UseStandard(const plat::Matrix& view, const plat::Matrix& viewProjection)
    {
        glUseProgram(standard_);
        SetMatrices(standard_, view, viewProjection);
        const plat::Vec3 light = plat::Normalize(zr::test::FixedScene::kLight);
        glUniform3f(glGetUniformLocation(standard_, "gs_lightDirection"), light.x, light.y, light.z);
        glUniform4f(glGetUniformLocation(standard_, "gs_lightColor"), 0.8f, 0.8f, 0.75f, 1);
        glUniform4f(glGetUniformLocation(standard_, "gs_ambientLightColor"), 0.35f, 0.35f, 0.4f, 1);
        standardDiffuse_ = glGetUniformLocation(standard_, "materialDiffuse");
    }

    void Draw(const BareMesh& mesh, GLint diffuse, const float* colour)
    {
        if (colour != nullptr)
            glUniform4fv(diffuse, 1, colour);
        glBindBuffer(GL_ARRAY_BUFFER, mesh.buffer);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(zr::test::SceneVertex), nullptr);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, sizeof(zr::test::SceneVertex),
                              reinterpret_cast<const void*>(sizeof(plat::Vec3)));
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    }

    void FullScreen(GLuint program, GLuint texture)
    {
        glDisable(GL_DEPTH_TEST);
        glUseProgram(program);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindBuffer(GL_ARRAY_BUFFER, quad_);
        glDisableVertexAttribArray(3);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glEnableVertexAttribArray(7);
        glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(7);
    }

    GLuint standard_ = 0, fog_ = 0, volume_ = 0, shade_ = 0, blend_ = 0, copy_ = 0, circle_ = 0;
    GLint standardDiffuse_ = -1;
    GLuint vao_ = 0, quad_ = 0, depth_ = 0;
    GLuint textures_[3] = {}, targets_[3] = {};
    BareMesh ground_;
    std::vector<zr::test::Box> boxes_;
    std::vector<BareMesh> boxMeshes_, volumes_;
    zr::Camera camera_;
    plat::Matrix view_, viewProjection_, reflectedView_, reflectedViewProjection_;
};

void BM_FrameBareGl(benchmark::State& state)
{
    plat::KeepRasteriserMemory(); // as our device does, whichever benchmark runs first
    BareContext context;
    if (!context.Open())
    {
        state.SkipWithError("no GL context (set GLIMRA_VIDEO=offscreen)");
        return;
    }
    {
        BareFrame frame;
        if (!frame.Build())
        {
            state.SkipWithError("the bare program did not build");
            return;
        }
        frame.Frame();
        glFinish();
        const ProcessCost cost;
        for (auto _ : state)
        {
            frame.Frame();
            context.Swap();
            glFinish();
        }
        cost.Report(state);
        if (!OurImage().empty())
        {
            // Boxes that share faces fight for depth, and the two rasterise them half a pixel
            // apart: a few stripes differ, a wrong pass would differ by far more.
            frame.Frame();
            const std::vector<std::uint8_t> bare = WindowPixels();
            std::size_t off = 0;
            for (std::size_t i = 0; i < bare.size(); i += 4)
                for (std::size_t c = 0; c < 3; ++c)
                    if (std::abs(bare[i + c] - OurImage()[i + c]) > 8)
                    {
                        ++off;
                        break;
                    }
            state.counters["pixels_off_pct"] = 100.0 * static_cast<double>(off) / (kWidth * kHeight);
        }
    }
}
BENCHMARK(BM_FrameBareGl)->Unit(benchmark::kMillisecond)->UseRealTime();

// ---- The village: the game manager's frame over a generated village, the camera circling it.

// The program in a scratch copy of the game folder, with the viewed villager outdoors so that the
// village is what is drawn.
class VillageRun
{
public:
    explicit VillageRun(const char* video)
    {
        kept_ = std::filesystem::current_path();
        const char* previous = std::getenv("GLIMRA_VIDEO");
        previousVideo_ = previous != nullptr ? previous : "";
        ::setenv("GLIMRA_VIDEO", video, 1);
        // With no sound device the sounds are never loaded and each footstep logs that it has none:
        // the null output plays them, as in the game run without sound.
        ::setenv("GLIMRA_AUDIO", "null", 0);
        folder_ = std::filesystem::temp_directory_path() / ("glimra-bench-" + std::string(video));
        std::filesystem::remove_all(folder_);
        std::filesystem::copy(GLIMRA_GAME_DIR, folder_, std::filesystem::copy_options::recursive);
        std::filesystem::current_path(folder_);
        std::filesystem::create_directories("Config");
        std::ofstream("Config/Default.ini") << "[Display]\nScreen Width=800\nScreen Height=600\n";
        app_ = ApplicationMgr::AddRef();
        if (!InitializeApplication(*app_, plat::kSwShowNormal, nullptr))
            return;
        game_ = VQ::GameMgr::Instance();
        zr::CommandMgr::Instance()->ExecuteLine(QF::String("Game_SetState NewGame"));
        ready_ = MoveViewedOutdoors();
        game_->SetDebugLock(false);
        game_->SetCameraMode(1);
        for (int i = 0; i < 3; ++i)
            game_->Update(1.0f / 30.0f);
    }
    ~VillageRun()
    {
        ShutdownApplication();
        ApplicationMgr::Release();
        plat::ShutdownWindowSystem();
        std::filesystem::current_path(kept_);
        std::filesystem::remove_all(folder_);
        ::setenv("GLIMRA_VIDEO", previousVideo_.c_str(), 1);
    }
    VillageRun(const VillageRun&) = delete;
    VillageRun& operator=(const VillageRun&) = delete;

    bool IsReady() const { return ready_; }

    // One frame from the next point of the circle: a turn every kCircleFrames frames around the player's
    // igloo, looking at it.
    void Frame()
    {
        const float angle = static_cast<float>(frame_++) * (6.2831855f / static_cast<float>(kCircleFrames));
        zr::Camera& camera = game_->GetMainCamera();
        camera.SetPosition({centre_.x + std::cos(angle) * kRadius, centre_.y + kHeight,
                            centre_.z + std::sin(angle) * kRadius});
        camera.SetLookAt(centre_);
        // A logic step every second frame, as at 60 frames a second.
        if (frame_ % 2 == 0)
            game_->Update(1.0f / 30.0f);
        // The main loop stamps every frame, so each model animates once in it.
        zr::RenderMgr::Instance()->SetFrameCounter(static_cast<std::uint32_t>(frame_));
        game_->Render(0.0f);
    }

    // Logic steps with nothing drawn: game time passes for what lives longer than a turn.
    void Advance(float seconds)
    {
        for (float t = 0.0f; t < seconds; t += 1.0f / 30.0f)
            game_->Update(1.0f / 30.0f);
    }

private:
    bool MoveViewedOutdoors()
    {
        VQ::OBJ::ObjectMgr& objects = *VQ::OBJ::ObjectMgr::Instance();
        const VQ::OBJ::ObjectHandle viewed = objects.GetViewVondri();
        const VQ::OBJ::ObjectHandle village = objects.GetVillage();
        auto* grid = VQ::OBJ::FindComponent<VQ::OBJ::MovementGrid>(village.Get(), VQ::OBJ::kDataMovementGrid);
        if (grid == nullptr || viewed.Get() == nullptr || viewed->container == nullptr)
            return false;
        auto* igloo =
            VQ::OBJ::FindComponent<VQ::OBJ::GridLink>(viewed->container, VQ::OBJ::kDataMovementGrid);
        if (igloo == nullptr)
            return false;
        const VQ::OBJ::Vector3 door = viewed->container->position;
        igloo->RemoveObject(viewed);
        grid->PlaceObject(viewed, {door.x, door.y - 4.0f, door.z}, {});
        centre_ = {door.x, door.z, door.y};
        return true;
    }

    std::filesystem::path kept_;
    std::filesystem::path folder_;
    std::string previousVideo_;
    ApplicationMgr* app_ = nullptr;
    VQ::GameMgr* game_ = nullptr;
    bool ready_ = false;
    int frame_ = 0;
    plat::Vec3 centre_; // render frame
    // Near enough for the fog of the hour to leave the village in sight.
    static constexpr float kRadius = 12.0f;
    static constexpr float kHeight = 9.0f;
};

double g_oursMilliseconds = 0.0; // the null device's frame, for the GL case's share

void BM_FrameVillageOursOnly(benchmark::State& state)
{
    VillageRun run("headless");
    if (!run.IsReady())
    {
        state.SkipWithError("no village to draw");
        return;
    }
    run.Frame();
    const ProcessCost cost;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        run.Frame();
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    cost.Report(state);
    g_oursMilliseconds = spent.count() / static_cast<double>(state.iterations());
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameVillageOursOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kCircleFrames);

void BM_FrameVillage(benchmark::State& state)
{
    if (plat::ChosenVideoBackend() == plat::VideoBackend::Headless)
    {
        state.SkipWithError("no GL device (set GLIMRA_VIDEO=offscreen)");
        return;
    }
    VillageRun run(plat::ChosenVideoBackend() == plat::VideoBackend::Offscreen ? "offscreen" : "sdl");
    if (!run.IsReady())
    {
        state.SkipWithError("no village to draw");
        return;
    }
    // A whole turn first: the programs are built on first use, and every view's draws have
    // been seen once. Then past a footprint's ten seconds, so new prints reuse faded ones as
    // they do in a steady game rather than each taking a block of its own.
    for (int i = 0; i < kCircleFrames; ++i)
        run.Frame();
    run.Advance(12.0f);
    for (int i = 0; i < kCircleFrames; ++i)
        run.Frame();
    glFinish();
    const plat::GlCallCounts before = plat::GlCalls();
    const std::uint64_t allocationsBefore = g_allocations.load();
    const ProcessCost cost;
    const auto start = std::chrono::steady_clock::now();
    t_countAllocations = true;
    for (auto _ : state)
    {
        run.Frame();
        glFinish(); // the rasteriser's work belongs to the frame
    }
    t_countAllocations = false;
    const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
    const plat::GlCallCounts after = plat::GlCalls();
    const auto frames = static_cast<double>(state.iterations());
    const double allocations = static_cast<double>(g_allocations.load() - allocationsBefore) / frames;
    cost.Report(state);
    const double frame = spent.count() / frames;
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (g_oursMilliseconds > 0.0 && frame > 0.0)
        state.counters["ours_share"] = g_oursMilliseconds / frame;
    const auto draws = static_cast<double>(after.draws - before.draws);
    const double stateCalls =
        draws > 0 ? static_cast<double>(after.stateCalls - before.stateCalls) / draws : 0;
    const double uploadBytes = static_cast<double>(after.uploadBytes - before.uploadBytes) / frames;
    const double uploads = static_cast<double>(after.uploads - before.uploads) / frames;

    // The same turn again with the samples counted (outside the timing: a query costs).
    std::uint64_t samples = 0;
    for (int i = 0; i < kCircleFrames; ++i)
    {
        plat::BeginSampleCount();
        run.Frame();
        samples += plat::EndSampleCount();
    }
    const double fill = static_cast<double>(samples) / kCircleFrames / (double{kWidth} * kHeight);

    state.counters["draws"] = draws / frames;
    state.counters["state_per_draw"] = stateCalls;
    state.counters["allocs"] = allocations;
    state.counters["upload_kb"] = uploadBytes / 1024.0;
    state.counters["fill"] = fill;
    std::printf("village frame at %u x %u on GL:\n"
                "  fps                      %8.1f   goal >= 60 at low load\n"
                "  fill (samples / pixels)  %8.2f   goal <= 2.0\n"
                "  GL state calls per draw  %8.2f   goal <= 4 (%.0f draws a frame)\n"
                "  heap allocations a frame %8.1f   goal 0\n"
                "  buffer uploads a frame   %8.1f KB in %.1f uploads   goal: only what changed\n",
                kWidth, kHeight, 1000.0 / frame, fill, stateCalls, draws / frames, allocations,
                uploadBytes / 1024.0, uploads);
}
BENCHMARK(BM_FrameVillage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(kCircleFrames);

} // namespace
