/*
 * Brings up a window system, a window class, a window and a graphics device in its constructor,
 * each step resting on the ones before it, and takes them down in its destructor. Callers test
 * Get() for null before drawing.
 */
#pragma once
// The GL device of a benchmark: an 800 x 600 window of its own, presenting without waiting for
// the display. Run with GLIMRA_VIDEO=offscreen for llvmpipe without a display.
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

#include <memory>

namespace bench
{

class BenchDevice
{
public:
    static constexpr unsigned kWidth = 800;
    static constexpr unsigned kHeight = 600;

    // Null device when none can be made (headless, or no GL).
    BenchDevice()
    {
        const plat::VideoBackend backend = plat::ChosenVideoBackend();
        // The tests run left to right, so a headless run never starts the window system. An early
        // return leaves device_ null and system_ empty.
        if (backend == plat::VideoBackend::Headless || !plat::InitWindowSystem(backend) ||
            !plat::RegisterWindowClass({kClass, 0, &Proc, {}}))
            return;
        plat::CreateParams cp;
        cp.className = kClass;
        cp.title = "bench";
        cp.style = plat::kWsPopup | plat::kWsVisible;
        cp.width = kWidth;
        cp.height = kHeight;
        window_ = plat::CreateWindow(cp);
        system_ = plat::CreateGraphicsSystem(backend);
        plat::PresentParameters pp;
        pp.backBufferWidth = kWidth;
        pp.backBufferHeight = kHeight;
        pp.backBufferFormat = plat::Format::A8R8G8B8;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = plat::Format::D24S8;
        pp.deviceWindow = window_;
        pp.presentationInterval = plat::kPresentIntervalImmediate;
        // With no window, CreateDevice is not called. On a failure code device_ is set back to
        // null, whatever the call left there, so null is the one sign of failure.
        if (window_ == plat::WindowHandle::None ||
            system_->CreateDevice(plat::DeviceType::Hal, window_, plat::kCreateMixedVertexProcessing, &pp,
                                  &device_) != plat::kOk)
            device_ = nullptr;
    }
    ~BenchDevice()
    {
        // The device goes before the system that created it. After an early return both steps do
        // nothing.
        if (device_ != nullptr)
            device_->Release();
        system_.reset();
        plat::ShutdownWindowSystem();
        plat::UnregisterWindowClass(kClass);
    }
    BenchDevice(const BenchDevice&) = delete;
    BenchDevice& operator=(const BenchDevice&) = delete;

    // Borrowed: the destructor releases the device, so the pointer must not outlive this object.
    plat::GraphicsDevice* Get() const { return device_; }

private:
    static constexpr const char* kClass = "BenchDevice";
    static plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
    {
        return plat::DefWindowProc(w, m, wp, lp);
    }

    plat::GraphicsDevice* device_ = nullptr;
    std::unique_ptr<plat::GraphicsSystem> system_;
    plat::WindowHandle window_ = plat::WindowHandle::None;
};

} // namespace bench
