#pragma once
// The graphics device and the display modes. Construction creates no device: Init does, for the
// main window, on the video back end the environment chose (GL in the SDL window, GL offscreen,
// or the headless device), and writes the size of the chosen display mode back into the
// settings. The resource managers find the device through SetDisplayDevice from then on, until
// the destructor takes it away again and lets it go. Reset tells every resource manager when
// its device resources must go and when they may come back.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/Window/Menu.h"
#include "Platform/Window/Messages.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace QF
{
class Win32_Window;
}

namespace zr
{

struct DisplaySettings
{
    bool windowed = false;
    bool referenceDevice = false;
    int width = 800;
    int height = 600;
    int colourDepth = 32; // 32; anything else is 16-bit colour
    int refreshRate = 0;  // 0: the adapter's default
    bool verticalSync = false;
    int vertexProcessing = 1; // 1 software, 2 hardware, anything else mixed
    bool multithreaded = false;
    int multisampleType = 0;    // 0: none
    int multisampleQuality = 2; // 0 quality 0, 1 half the highest, 2 the highest
};

class DisplayMgr : public QF::Singleton<DisplayMgr>, public QF::PoolObject
{
public:
    // Test runs set this variable to "1" to have the graphics system refuse the device, so that
    // the failed start-up can be exercised end to end.
    static constexpr const char* kFailDeviceVariable = "GLIMRA_TEST_DEVICE_FAIL";
    // Test runs set this to "1" to have the headless adapter report no shader support, so that
    // the minimum-requirements question can be exercised end to end.
    static constexpr const char* kNoShadersVariable = "GLIMRA_TEST_NO_SHADERS";

    DisplayMgr();           // registers the display commands
    ~DisplayMgr() override; // lets the device go; reports objects still held on it
    DisplayMgr(const DisplayMgr&) = delete;
    DisplayMgr& operator=(const DisplayMgr&) = delete;

    // Tests hand in the graphics system the next Init uses instead of the environment's.
    void UseGraphicsSystem(std::unique_ptr<plat::GraphicsSystem> system);

    // 0 on success (the chosen mode's size is written back into settings); negative when the
    // device could not be created.
    int Init(QF::Win32_Window* mainWindow, void* instance, plat::WindowHandle window,
             DisplaySettings& settings, const plat::Menu* menu);

    // Null keeps the present settings (recovery after a loss); a record applies those settings.
    // On failure every resource manager stays in the lost state, and the next successful reset
    // rebuilds them all.
    plat::Result Reset(const DisplaySettings* settings);
    // One look at the device: true when it can be drawn on now, having been reset just now if it
    // was waiting for that. A lost device costs a sleep of kLostDeviceSleep first.
    bool TestDevice();
    static constexpr std::uint32_t kLostDeviceSleep = 100; // milliseconds

    // Flips between windowed and full-screen presentation and remembers the choice in the
    // "Start Windowed" setting.
    void ToggleWindowed();
    // Reads the desktop's current display mode.
    void ReadDesktopMode();

    bool HasDevice() const { return device_ != nullptr; }
    plat::GraphicsDevice* GetDevice() const { return device_; }
    plat::GraphicsSystem* GetGraphicsSystem() const { return system_.get(); }
    const plat::Caps& GetCaps() const { return caps_; }
    const plat::PresentParameters& GetPresentParameters() const { return present_; }
    const DisplaySettings& GetSettings() const { return settings_; }
    // In a window, its client area; the back buffer is the largest 4:3 picture inside it.
    std::pair<int, int> GetWindowSize() const { return windowSize_; }
    // What the display commands edit; the next Gfx_ResetDevice applies it.
    DisplaySettings& GetPendingSettings() { return pending_; }
    // The distinct 4:3 sizes of at least 640 x 480 the display offers, in the adapter's order.
    const std::vector<std::pair<int, int>>& GetResolutions() const { return resolutions_; }
    const std::vector<plat::DisplayMode>& GetDisplayModes() const { return modes_; }
    int GetPixelShaderLevel() const { return pixelShaderLevel_; }
    // 800 x 600 while the screen size is fixed (the portrait renderer draws at that size), else
    // the back buffer's.
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    plat::WindowHandle GetMainWindowHandle() const { return window_; }
    void* GetInstance() const { return instance_; }
    int GetDesktopWidth() const { return static_cast<int>(desktop_.width); }
    int GetDesktopHeight() const { return static_cast<int>(desktop_.height); }
    const plat::DisplayMode& GetDesktopMode() const { return desktop_; }
    bool IsFixed800x600() const { return fixed800x600_; }
    // Set by the portrait renderer while it draws, and cleared again when it is done.
    void SetFixed800x600(bool fixed) { fixed800x600_ = fixed; }

private:
    plat::Result BroadcastLostDevice();
    plat::Result BroadcastResetDevice();
    void ApplyWindowStyle();
    void PlaceWindow(); // the window's client area to the size asked for
    void RegisterDisplayCommands();
    plat::Result BuildPresentParameters(const DisplaySettings& settings);
    plat::Result ChooseDisplayMode(const DisplaySettings& settings);
    void EnumerateDisplayModes(plat::Format format);
    plat::DisplayMode FindClosestMode(int width, int height, int refreshRate) const;
    plat::Result ChooseDepthStencilFormat(plat::Format adapterFormat, plat::Format renderTargetFormat);
    void ChooseMultiSample(const DisplaySettings& settings);
    void ReleaseDevice();

    bool fixed800x600_ = false;
    bool reportLeaks_ = true;
    plat::PresentParameters present_;
    plat::WindowHandle window_ = plat::WindowHandle::None;
    void* instance_ = nullptr;
    // A copy: the window's own goes with it when full screen takes the menu away.
    std::optional<plat::Menu> menu_;
    std::unique_ptr<plat::GraphicsSystem> system_;
    std::unique_ptr<plat::GraphicsSystem> injected_;
    plat::GraphicsDevice* device_ = nullptr;
    plat::DeviceType deviceType_ = plat::DeviceType::Hal;
    plat::Caps caps_;
    std::vector<plat::DisplayMode> modes_; // the 4:3 modes of the display format, adapter order
    std::vector<std::pair<int, int>> resolutions_;
    plat::DisplayMode desktop_;
    int pixelShaderLevel_ = 0;
    DisplaySettings settings_; // current
    // The client area of a window, as asked within the desktop; its picture may be smaller.
    std::pair<int, int> windowSize_{0, 0};
    DisplaySettings pending_;
    QF::Win32_Window* mainWindow_ = nullptr;
};

} // namespace zr
