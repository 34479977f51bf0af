#pragma once
#include "Support/GlDriver.h"
// A GL device on a small main window, with helpers to draw screen-space quads and read pixels.
#include <gtest/gtest.h>

#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Graphics/ShaderProgram.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace gltest
{

using namespace plat;
using test::KeepGlDriverLoaded;

constexpr std::uint32_t kSize = 32; // back buffer side

// Pre-transformed vertex with a colour and one texture coordinate.
struct ScreenVertex
{
    float x, y, z, rhw;
    std::uint32_t color; // 0xAARRGGBB
    float u, v;
};
constexpr std::uint32_t kScreenFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

struct ColorVertex
{
    float x, y, z;
    std::uint32_t color;
};
constexpr std::uint32_t kColorFvf = kFvfXyz | kFvfDiffuse;

// Untransformed vertex with a colour and one texture coordinate, declared for GLSL programs.
struct ProgramVertex
{
    float x, y, z;
    std::uint32_t color;
    float u, v;
};
inline const VertexElement kProgramElements[] = {{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                                 {0, 12, DeclType::Color, 0, DeclUsage::Color, 0},
                                                 {0, 16, DeclType::Float2, 0, DeclUsage::TexCoord, 0},
                                                 kDeclEnd};

inline LResult Proc(WindowHandle w, std::uint32_t m, WParam wp, LParam lp)
{
    return DefWindowProc(w, m, wp, lp);
}

// The window system of the chosen GL back end with one window for the device (kSize x kSize unless
// told otherwise).
inline void OpenGlWindow(WindowHandle* window, unsigned width = kSize, unsigned height = kSize)
{
    VideoBackend backend = ChosenVideoBackend();
    ASSERT_NE(backend, VideoBackend::Headless) << "GLIMRA_VIDEO must choose a GL back end";
    ASSERT_TRUE(InitWindowSystem(backend));
    ASSERT_TRUE(RegisterWindowClass({"GlTest", 0, &Proc, {}}));
    CreateParams params;
    params.className = "GlTest";
    params.title = "GL test";
    params.style = kWsPopup | kWsVisible;
    params.x = 40;
    params.y = 30;
    params.width = static_cast<int>(width);
    params.height = static_cast<int>(height);
    *window = CreateWindow(params);
    ASSERT_NE(*window, WindowHandle::None);
}

inline void CloseGlWindow()
{
    ShutdownWindowSystem();
    UnregisterWindowClass("GlTest");
}

// What the tests' devices are made with: a kSize x kSize A8R8G8B8 back buffer with a D24S8 depth
// buffer, presenting at once.
inline PresentParameters TestPresentParameters(WindowHandle window)
{
    PresentParameters pp;
    pp.backBufferWidth = kSize;
    pp.backBufferHeight = kSize;
    pp.backBufferFormat = Format::A8R8G8B8;
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = Format::D24S8;
    pp.deviceWindow = window;
    pp.presentationInterval = kPresentIntervalImmediate;
    return pp;
}

// A GL window of width x height and a device on it with a back buffer of that size.
inline void OpenGlDevice(unsigned width, unsigned height, WindowHandle* window,
                         std::unique_ptr<GraphicsSystem>* system, GraphicsDevice** device)
{
    ASSERT_NO_FATAL_FAILURE(OpenGlWindow(window, width, height));
    *system = CreateGraphicsSystem(ChosenVideoBackend());
    PresentParameters pp = TestPresentParameters(*window);
    pp.backBufferWidth = width;
    pp.backBufferHeight = height;
    ASSERT_EQ((*system)->CreateDevice(DeviceType::Hal, *window, kCreateMixedVertexProcessing, &pp, device),
              kOk);
    KeepGlDriverLoaded();
}

// The counterpart of OpenGlDevice: the device goes (with nothing left holding it), then its
// system and the window.
inline void CloseGlDevice(GraphicsDevice** device, std::unique_ptr<GraphicsSystem>* system)
{
    if (*device != nullptr)
    {
        EXPECT_EQ((*device)->Release(), 0u) << "objects still held when the device went";
    }
    *device = nullptr;
    system->reset();
    CloseGlWindow();
}

// The bytes of a render target, packed row after row, read back through system memory.
inline std::vector<std::uint8_t> ReadTargetBytes(GraphicsDevice* device, Surface* target)
{
    SurfaceDesc d = target->GetDesc();
    GraphicsRef<Surface> copy;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(d.width, d.height, d.format, Pool::SystemMem, copy.Out()),
              kOk);
    EXPECT_EQ(device->GetRenderTargetData(target, copy.Get()), kOk);
    LockedRect locked;
    std::uint32_t pitch = RowPitch(d.format, d.width);
    std::vector<std::uint8_t> bytes(std::size_t{pitch} * d.height);
    if (Failed(copy->LockRect(&locked, nullptr, kLockReadOnly)))
        return bytes;
    for (std::uint32_t y = 0; y < d.height; ++y)
        std::memcpy(&bytes[std::size_t{y} * pitch],
                    static_cast<const std::uint8_t*>(locked.bits) + std::size_t{y} * locked.pitch, pitch);
    copy->UnlockRect();
    return bytes;
}

// The presented image as the desktop shows it, in a desktop-size A8R8G8B8 surface.
inline GraphicsRef<Surface> FrontBuffer(GraphicsDevice* device)
{
    DisplayMode desktop;
    EXPECT_EQ(device->GetDisplayMode(&desktop), kOk);
    GraphicsRef<Surface> front;
    EXPECT_EQ(device->CreateOffscreenPlainSurface(desktop.width, desktop.height, Format::A8R8G8B8,
                                                  Pool::SystemMem, front.Out()),
              kOk);
    if (front)
    {
        EXPECT_EQ(device->GetFrontBufferData(front.Get()), kOk);
    }
    return front;
}

// Where a window's client area of this size lies on the desktop.
inline Rect ClientRect(WindowHandle window, std::uint32_t width, std::uint32_t height)
{
    Point origin = ClientOrigin(window);
    return {origin.x, origin.y, origin.x + static_cast<int>(width), origin.y + static_cast<int>(height)};
}

// The pixels of a desktop-size surface under the window's client area, row by row, as 0xAARRGGBB.
inline std::vector<Color> ClientPixels(Surface* front, WindowHandle window, std::uint32_t width,
                                       std::uint32_t height)
{
    std::vector<Color> pixels(std::size_t{width} * height);
    Rect client = ClientRect(window, width, height);
    LockedRect locked;
    if (front == nullptr || Failed(front->LockRect(&locked, &client, kLockReadOnly)))
        return pixels;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(&pixels[std::size_t{y} * width],
                    static_cast<const std::uint8_t*>(locked.bits) + std::size_t{y} * locked.pitch, width * 4);
    front->UnlockRect();
    return pixels;
}

class GlDeviceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenGlWindow(&window_));
        system_ = CreateGraphicsSystem(ChosenVideoBackend());
        PresentParameters pp = TestPresentParameters(window_);
        ASSERT_EQ(
            system_->CreateDevice(DeviceType::Hal, window_, kCreateMixedVertexProcessing, &pp, &device_),
            kOk);
        ASSERT_NE(device_, nullptr);
        KeepGlDriverLoaded();
        ASSERT_EQ(device_->GetBackBuffer(0, back_.Out()), kOk);
        ASSERT_EQ(device_->BeginScene(), kOk);
    }
    void TearDown() override
    {
        back_.Reset();
        if (device_ != nullptr)
        {
            device_->EndScene();
            EXPECT_EQ(device_->Release(), 0u) << "objects still held when the device went";
        }
        system_.reset();
        CloseGlWindow();
    }

    // Every pixel of a render target (A8R8G8B8) as 0xAARRGGBB, row by row.
    std::vector<Color> Read(Surface* target)
    {
        std::vector<std::uint8_t> bytes = ReadTargetBytes(device_, target);
        std::vector<Color> pixels(bytes.size() / 4);
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * 4);
        return pixels;
    }
    std::vector<Color> ReadBack() { return Read(back_.Get()); }

    // A quad from (x0, y0) to (x1, y1) in screen pixels, texture coordinates 0 to 1.
    void DrawScreenQuad(float x0, float y0, float x1, float y1, Color color, float z = 0.5f)
    {
        ScreenVertex v[4] = {{x0, y0, z, 1, color, 0, 0},
                             {x1, y0, z, 1, color, 1, 0},
                             {x0, y1, z, 1, color, 0, 1},
                             {x1, y1, z, 1, color, 1, 1}};
        ASSERT_EQ(device_->SetFVF(kScreenFvf), kOk);
        ASSERT_EQ(device_->DrawPrimitiveUP(PrimitiveType::TriangleStrip, 2, v, sizeof(ScreenVertex)), kOk);
    }

    GraphicsRef<Texture> MakeTexture(std::uint32_t w, std::uint32_t h, const std::vector<Color>& texels)
    {
        GraphicsRef<Texture> texture;
        EXPECT_EQ(device_->CreateTexture(w, h, 1, 0, Format::A8R8G8B8, Pool::Managed, texture.Out()), kOk);
        LockedRect locked;
        EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), kOk);
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<std::uint8_t*>(locked.bits) + std::size_t{y} * locked.pitch,
                        &texels[y * w], w * 4);
        EXPECT_EQ(texture->UnlockRect(0), kOk);
        return texture;
    }

    WindowHandle window_ = WindowHandle::None;
    std::unique_ptr<GraphicsSystem> system_;
    GraphicsDevice* device_ = nullptr;
    GraphicsRef<Surface> back_;
};

inline Color At(const std::vector<Color>& pixels, std::uint32_t x, std::uint32_t y,
                std::uint32_t width = kSize)
{
    return pixels[std::size_t{y} * width + x];
}

// Channel by channel within `tolerance`.
inline bool Near(Color a, Color b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
        if (ca - cb > tolerance || cb - ca > tolerance)
            return false;
    }
    return true;
}

} // namespace gltest
