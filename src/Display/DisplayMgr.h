#pragma once
// The graphics device and the display modes. Construction creates no device: Init does, for the
// main window, and writes the size of the chosen display mode back into the settings.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Window/Menu.h"
#include "Platform/Window/Messages.h"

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
    // Test runs set this variable to "1" to have device creation refused, so that the failed
    // start-up can be exercised end to end.
    static constexpr const char* kFailDeviceVariable = "GLIMRA_TEST_DEVICE_FAIL";

    DisplayMgr();
    ~DisplayMgr() override;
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

    bool HasDevice() const { return hasDevice_; }
    const DisplaySettings& GetSettings() const { return settings_; }
    plat::WindowHandle GetMainWindowHandle() const { return window_; }
    int GetDesktopWidth() const { return desktopWidth_; }
    int GetDesktopHeight() const { return desktopHeight_; }
    bool IsFixed800x600() const { return fixed800x600_; }

private:
    DisplaySettings settings_;
    plat::WindowHandle window_ = plat::WindowHandle::None;
    bool hasDevice_ = false;
    bool fixed800x600_ = false;
    int desktopWidth_ = 0;
    int desktopHeight_ = 0;
};

} // namespace zr
