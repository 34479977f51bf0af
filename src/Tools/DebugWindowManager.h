#pragma once
// The window that lists the debug windows, and the keeper of their placements in "Debug Windows
// Settings.txt": one section per window (its title, a blank and its class name) with "ON",
// "POS_X", "POS_Y", "WIDTH" and "HEIGHT".
#include "Application/Win32DebugWindow.h"
#include "Foundation/Singleton.h"

#include <string>

class DebugWindowManager : public QF::Singleton<DebugWindowManager>, public Win32DebugWindow
{
public:
    static constexpr const char* kSettingsFile = "Debug Windows Settings.txt";

    DebugWindowManager();
    ~DebugWindowManager() override;

    // Position first, unlike the other debug windows.
    bool CreateAt(int x, int y, int clientWidth, int clientHeight);

    // Every registered debug window but this one: reopened at its saved place when it was saved
    // open, closed otherwise.
    void ApplyAllWindowSettings();
    // The placement of every registered debug window.
    void SaveAllWindowSettings();
    static void SaveWindowSettings(DebugWindowBase* window, bool writeOpenState, bool closing);

    static std::string SectionOf(const DebugWindowBase& window);
};
