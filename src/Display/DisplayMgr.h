#pragma once
// The graphics device and the display modes. Construction creates no device: Init does, for the
// main window, and writes the size of the chosen display mode back into the settings. The
// resource managers find the device through SetDisplayDevice from then on, until the
// destructor takes it away again and lets it go.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Graphics/GraphicsSystem.h"
#include "Platform/Window/Menu.h"
#include "Platform/Window/Messages.h"

#include <memory>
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
    int width = 640;
    int height = 480;
    int colourDepth = 32; // 32 or 16
    int refreshRate = 0;  // 0: the adapter's default
    bool verticalSync = false;
    int vertexProcessing = 0; // 1 software, 2 hardware, anything else mixed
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

    DisplayMgr();
    ~DisplayMgr() override; // lets the device go; reports objects still held on it
    DisplayMgr(const DisplayMgr&) = delete;
    DisplayMgr& operator=(const DisplayMgr&) = delete;

    // 0 on success (the chosen mode's size is written back into settings); negative when the
    // device could not be created.
    int Init(QF::Win32_Window* mainWindow, void* instance, plat::WindowHandle window,
             DisplaySettings& settings, const plat::Menu* menu);

    // Flips between windowed and full-screen presentation and remembers the choice in the
    // "Start Windowed" setting.
    void ToggleWindowed();
    // Reads the desktop's current display mode.
    void RefreshDesktopMode();

    bool HasDevice() const { return device_ != nullptr; }
    plat::GraphicsDevice* GetDevice() const { return device_; }
    plat::GraphicsSystem* GetGraphicsSystem() const { return system_.get(); }
    const plat::Caps& GetCaps() const { return caps_; }
    const plat::PresentParameters& GetPresentParameters() const { return present_; }
    const DisplaySettings& GetSettings() const { return settings_; }
    plat::WindowHandle GetMainWindowHandle() const { return window_; }
    void* GetInstance() const { return instance_; }
    int GetDesktopWidth() const { return desktopWidth_; }
    int GetDesktopHeight() const { return desktopHeight_; }
    bool IsFixed800x600() const { return fixed800x600_; }

private:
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
    const plat::Menu* menu_ = nullptr;
    std::unique_ptr<plat::GraphicsSystem> system_;
    plat::GraphicsDevice* device_ = nullptr;
    plat::DeviceType deviceType_ = plat::DeviceType::Hal;
    plat::Caps caps_;
    std::vector<plat::DisplayMode> modes_; // the 4:3 modes of the display format, adapter order
    DisplaySettings settings_;
    QF::Win32_Window* mainWindow_ = nullptr;
    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
};

} // namespace zr
