#pragma once
// A GL device on a window of its own for the benchmarks that time whole frames, with the render
// managers on it and the game folder as the working directory (the effects are found there).
// Run with GLIMRA_VIDEO=offscreen for llvmpipe without a display.
#include "Display/FixedScene.h"

#include "Display/DisplayDevice.h"
#include "Platform/Graphics/GraphicsFactory.h"
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

#include <filesystem>
#include <memory>
#include <string>

namespace bench
{

class GlBenchDevice
{
public:
    // False (with nothing to close) when there is no GL back end or no device.
    bool Open(const char* className, unsigned width, unsigned height)
    {
        kept_ = std::filesystem::current_path();
        std::filesystem::current_path(GLIMRA_GAME_DIR);
        className_ = className;
        const plat::VideoBackend backend = plat::ChosenVideoBackend();
        if (backend == plat::VideoBackend::Headless || !plat::InitWindowSystem(backend) ||
            !plat::RegisterWindowClass({className_, 0, &Proc, {}}))
            return Fail();
        plat::CreateParams cp;
        cp.className = className_;
        cp.title = "bench";
        cp.style = plat::kWsPopup | plat::kWsVisible;
        cp.width = static_cast<int>(width);
        cp.height = static_cast<int>(height);
        window_ = plat::CreateWindow(cp);
        system_ = plat::CreateGraphicsSystem(backend);
        plat::PresentParameters pp;
        pp.backBufferWidth = width;
        pp.backBufferHeight = height;
        pp.backBufferFormat = plat::Format::A8R8G8B8;
        pp.enableAutoDepthStencil = true;
        pp.autoDepthStencilFormat = plat::Format::D24S8;
        pp.deviceWindow = window_;
        pp.presentationInterval = plat::kPresentIntervalImmediate;
        if (window_ == plat::WindowHandle::None ||
            system_->CreateDevice(plat::DeviceType::Hal, window_, plat::kCreateMixedVertexProcessing, &pp,
                                  &device_) != plat::kOk)
        {
            device_ = nullptr;
            return Fail();
        }
        zr::SetDisplayDevice(device_);
        zr::test::StartRenderManagers();
        return true;
    }

    void Close()
    {
        if (device_ != nullptr)
        {
            zr::test::StopRenderManagers();
            zr::SetDisplayDevice(nullptr);
            device_->Release();
            device_ = nullptr;
        }
        Fail();
    }

    plat::GraphicsDevice* Device() const { return device_; }

private:
    static plat::LResult Proc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
    {
        return plat::DefWindowProc(w, m, wp, lp);
    }
    bool Fail()
    {
        system_.reset();
        plat::ShutdownWindowSystem();
        if (!className_.empty())
            plat::UnregisterWindowClass(className_);
        className_.clear();
        if (!kept_.empty())
            std::filesystem::current_path(kept_);
        kept_.clear();
        return false;
    }

    std::filesystem::path kept_;
    std::string className_;
    plat::WindowHandle window_ = plat::WindowHandle::None;
    std::unique_ptr<plat::GraphicsSystem> system_;
    plat::GraphicsDevice* device_ = nullptr;
};

} // namespace bench
