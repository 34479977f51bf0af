#pragma once
// The village tweak window: one row per terrain noise parameter, an edit box and a "Set Value"
// button that queues the parameter's command with the typed text, then "Vil_Recreate", so the
// village is generated again with the new value.
#include <array>
#include <cstdint>

#include "Application/Window/Win32DebugWindow.h"

namespace zr
{

class VillageWindow : public Win32DebugWindow
{
public:
    static constexpr int kRows = 5;
    static constexpr const char* kButtonText = "Set Value";
    static constexpr std::uint32_t kBackgroundColour = 0x141414;
    // The labels' black letters stand on boxes of their own: on the window's near-black they
    // could not be read.
    static constexpr std::uint32_t kLabelBackground = 0xE6E6E6;
    static constexpr int kRowTop = 10;
    static constexpr int kRowGap = 6;
    static constexpr int kEditX = 100;
    static constexpr int kEditWidth = 100;
    static constexpr int kButtonX = 210;
    static constexpr int kButtonWidth = 70;
    static constexpr int kControlHeight = 20;
    static constexpr std::uint32_t kEsAutoHScroll = 0x0080;

    // Rows 0 to 4: H, Lacunarity, Offset, Gain, Scale.
    static const std::array<const char*, kRows> kLabels;
    static const std::array<const char*, kRows> kCommands;

    VillageWindow();
    ~VillageWindow() override;

    const std::array<plat::WindowHandle, kRows>& GetEdits() const { return edits_; }
    const std::array<plat::WindowHandle, kRows>& GetButtons() const { return buttons_; }

private:
    static plat::LResult OnCreate(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnPaint(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    int RowHeight() const;

    std::array<plat::WindowHandle, kRows> edits_{};
    std::array<plat::WindowHandle, kRows> buttons_{};
};

} // namespace zr
