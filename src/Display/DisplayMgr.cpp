#include "Display/DisplayMgr.h"

#include "Application/ConfigurationMgr.h"
#include "Platform/System/Environment.h"
#include "Platform/Window/Window.h"

namespace zr
{

DisplayMgr::DisplayMgr() = default;

DisplayMgr::~DisplayMgr() = default;

int DisplayMgr::Init(QF::Win32_Window* /*mainWindow*/, void* /*instance*/, plat::WindowHandle window,
                     DisplaySettings& settings, const plat::Menu* /*menu*/)
{
    window_ = window;
    RefreshDesktopMode();
    if (plat::GetEnv(kFailDeviceVariable) == "1")
        return -1;
    // The headless device takes any mode it is asked for, so the chosen mode is the requested one.
    settings_ = settings;
    hasDevice_ = true;
    return 0;
}

void DisplayMgr::ToggleWindowed()
{
    if (!hasDevice_)
        return;
    // Going full screen takes the desktop's mode as it is now.
    if (settings_.windowed)
        RefreshDesktopMode();
    settings_.windowed = !settings_.windowed;
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        config->StartWindowed().value = settings_.windowed;
}

void DisplayMgr::RefreshDesktopMode()
{
    desktopWidth_ = plat::GetSystemMetric(plat::SystemMetric::ScreenWidth);
    desktopHeight_ = plat::GetSystemMetric(plat::SystemMetric::ScreenHeight);
}

} // namespace zr
