#include "Tools/DebugWindowManager.h"

#include "Platform/System/Profile.h"

#include <string>

DebugWindowManager::DebugWindowManager()
{
    Win32DebugWindow::SetSaveSettingsHook(&DebugWindowManager::SaveWindowSettings);
}

DebugWindowManager::~DebugWindowManager()
{
    if (Win32DebugWindow::GetSaveSettingsHook() == &DebugWindowManager::SaveWindowSettings)
        Win32DebugWindow::SetSaveSettingsHook(nullptr);
}

bool DebugWindowManager::CreateAt(int x, int y, int clientWidth, int clientHeight)
{
    return Create(clientWidth, clientHeight, x, y);
}

std::string DebugWindowManager::SectionOf(const DebugWindowBase& window)
{
    return window.GetTitle() + " " + window.GetClassName();
}

void DebugWindowManager::ApplyAllWindowSettings()
{
    for (DebugWindowBase* window : DebugWindowBase::Instances())
    {
        if (window == static_cast<DebugWindowBase*>(this))
            continue;
        const std::string section = SectionOf(*window);
        if (plat::GetProfileInt(section, "ON", 0, kSettingsFile) == 1)
        {
            const int x = plat::GetProfileInt(section, "POS_X", 0, kSettingsFile);
            const int y = plat::GetProfileInt(section, "POS_Y", 0, kSettingsFile);
            const int width = plat::GetProfileInt(section, "WIDTH", 300, kSettingsFile);
            const int height = plat::GetProfileInt(section, "HEIGHT", 300, kSettingsFile);
            window->Create(width, height, x, y);
        }
        else if (window->GetHwnd() != plat::WindowHandle::None)
        {
            window->Destroy();
        }
    }
}

void DebugWindowManager::SaveAllWindowSettings()
{
    for (DebugWindowBase* window : DebugWindowBase::Instances())
        SaveWindowSettings(window, false, false);
}

void DebugWindowManager::SaveWindowSettings(DebugWindowBase* window, bool writeOpenState, bool closing)
{
    if (window == nullptr)
        return;
    const std::string section = SectionOf(*window);
    if (writeOpenState)
        plat::WriteProfileString(section, "ON", closing ? "0" : "1", kSettingsFile);
    plat::WriteProfileString(section, "POS_X", std::to_string(window->GetX()), kSettingsFile);
    plat::WriteProfileString(section, "POS_Y", std::to_string(window->GetY()), kSettingsFile);
    plat::WriteProfileString(section, "WIDTH", std::to_string(window->GetWindowWidth()), kSettingsFile);
    plat::WriteProfileString(section, "HEIGHT", std::to_string(window->GetWindowHeight()), kSettingsFile);
}
