#pragma once
// The window that lists the debug windows, and the keeper of their placements in "Debug Windows
// Settings.txt": one section per window (its title, a blank and its class name) with "ON",
// "POS_X", "POS_Y", "WIDTH" and "HEIGHT". The placement is the window's outer rectangle.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Application/Window/Win32DebugWindow.h"
#include "Foundation/Singleton.h"
#include "Platform/System/Profile.h"

// One profile file and its current section, read once when made; what WriteInt changes reaches the
// file, in one atomic replace, only through Save. A bare file name gets ".\\" in front, so the file
// is looked for in the working directory rather than in some system folder.
class IniFile
{
public:
    explicit IniFile(std::string_view fileName);
    static std::string PathOf(std::string_view fileName);

    void SetSection(std::string_view section) { section_ = section; }
    const std::string& GetPath() const { return path_; }
    const std::string& GetSection() const { return section_; }

    int ReadInt(std::string_view key, int def) const;
    // Written as unsigned decimal: -8 becomes "4294967288", which reads back as -8.
    void WriteInt(std::string_view key, int value);
    // True when written or when nothing was to be written; a failure is logged with its reason.
    bool Save();

private:
    std::string path_;
    std::string section_;
    plat::Profile profile_;
};

class DebugWindowManager : public QF::Singleton<DebugWindowManager>, public Win32DebugWindow
{
public:
    static constexpr const char* kSettingsFile = "Debug Windows Settings.txt";
    static constexpr const char* kClassName = "Window Manager";
    static constexpr const char* kCheckBoxText = "On / Off";
    static constexpr std::uint32_t kBackgroundColour = 0xF0F0F0;
    static constexpr std::uint32_t kMsgPaint = 0x000F;
    // Row layout: the first row's top and the gap after the names.
    static constexpr int kRowTop = 10;
    static constexpr int kColumnGap = 10;
    static constexpr int kCheckBoxMargin = 20;
    // Text metrics of the default font where no toolkit measures for us.
    static constexpr int kCharWidth = 8;
    static constexpr int kTextHeight = 16;
    // A window opened through the list is never smaller than this.
    static constexpr int kMinOpenSize = 75;

    DebugWindowManager();
    ~DebugWindowManager() override;

    // Position first, unlike the other debug windows: (x, y, client width, client height). Rebuilds
    // the rows from the debug windows that exist now.
    bool Create(int x, int y, int clientWidth, int clientHeight) override;
    // The rows' spacing and the boxes' height: a line of the window's font, at least kTextHeight.
    int RowHeight() const;
    bool CreateAt(int x, int y, int clientWidth, int clientHeight)
    {
        return Create(x, y, clientWidth, clientHeight);
    }
    // Class name "Window Manager"; the instance is not needed.
    void SetTitle(QF::InstanceHandle instance, const char* title) override;
    // Closes the list; the manager's own placement is kept only by the shutdown save.
    void Destroy() override;

    // Every registered debug window but this one, in registry order, from one read of the file.
    void ApplyAllWindowSettings();
    // Opens or closes the window as the file says, at its saved outer rectangle.
    void ApplyWindowSettings(DebugWindowBase& window);
    // Whether the file says the window is on, as its box in the list leaves it when ticked.
    static bool IsSwitchedOn(const DebugWindowBase& window);
    // The placement of every registered debug window, this one included; "ON" stays as it is. A
    // window never opened during the run has no placement of its own and keeps what the file held.
    // The file is written once, for all windows.
    void SaveAllWindowSettings();
    // The placement, and "ON" when asked, of one window in its section; nothing for a window never
    // opened during the run.
    static void SaveWindowSettings(DebugWindowBase* window, bool writeOpenState, bool closing);

    static std::string SectionOf(const DebugWindowBase& window);

    // The rows as listed when the window was last opened.
    std::size_t GetRowCount() const { return titles_.size(); }
    const std::vector<std::string>& GetTitles() const { return titles_; }
    const std::vector<std::string>& GetClassNames() const { return classNames_; }
    const std::vector<plat::WindowHandle>& GetCheckBoxes() const { return checkBoxes_; }
    bool IsRowChecked(std::size_t row) const { return row < checked_.size() && checked_[row]; }
    // The first registered window with the row's title and class name; nullptr when it is gone.
    DebugWindowBase* FindRowWindow(std::size_t row) const;

    // What the check box does when clicked: it toggles itself, then tells the list.
    bool ClickCheckBox(std::size_t row);

    // What the last paint drew, for a view to show: texts at client positions.
    struct PaintedText
    {
        int x = 0;
        int y = 0;
        std::string text;
    };
    const std::vector<PaintedText>& GetPaintedTexts() const { return painted_; }
    int GetCheckBoxColumn() const { return checkBoxColumn_; }

    const std::string& GetSettingsFile() const { return settingsFile_; }
    std::uint32_t GetBackgroundColour() const { return backgroundColour_; }

    static int MeasureText(std::string_view text) { return static_cast<int>(text.size()) * kCharWidth; }
    // In the window's font once it has a window, else by the guess above.
    int Measure(std::string_view text) const;

private:
    void DestroyCheckBoxes();
    void BuildRows();
    void SyncCheckBoxes();
    int RowOfCheckBox(plat::WindowHandle box) const;
    static void OpenRow(DebugWindowBase& window, const std::string& section);
    static void ApplyWindowSettings(DebugWindowBase& window, IniFile& file);
    static void WritePlacement(IniFile& file, const DebugWindowBase& window, bool writeOpenState,
                               bool closing);

    static plat::LResult OnPaint(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);
    static plat::LResult OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam);

    std::string settingsFile_;
    std::uint32_t backgroundColour_ = 0;
    std::vector<std::string> classNames_;
    std::vector<std::string> titles_;
    std::vector<plat::WindowHandle> checkBoxes_;
    std::vector<bool> checked_; // each box's own state, as BM_GETCHECK would read it
    std::vector<PaintedText> painted_;
    int checkBoxColumn_ = 0;
};
