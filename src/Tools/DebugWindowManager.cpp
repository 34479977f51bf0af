#include "Tools/DebugWindowManager.h"

#include "Platform/Toolkit/Toolkit.h"

#include <algorithm>

#include "Foundation/Log.h"
#include "Platform/System/File.h"

namespace
{

constexpr const char* kButtonClass = "button";
constexpr std::uint32_t kBsAutoCheckBox = 0x0003;
constexpr int kBnClicked = 0;

// The check boxes are child windows like any other; their class exists once for the whole program,
// shared with the other tool windows' buttons, so a click only tells the parent (kMsgCommand) and
// the parent keeps what the click means.
void EnsureButtonClass()
{
    if (!plat::IsWindowClassRegistered(kButtonClass))
        plat::RegisterWindowClass({kButtonClass, 0, &plat::DefWindowProc, {}});
}

int ScreenWidth()
{
    return plat::GetSystemMetric(plat::SystemMetric::ScreenWidth);
}

int ScreenHeight()
{
    return plat::GetSystemMetric(plat::SystemMetric::ScreenHeight);
}

} // namespace

IniFile::IniFile(std::string_view fileName) : path_(PathOf(fileName)), profile_(path_) {}

std::string IniFile::PathOf(std::string_view fileName)
{
    std::string path(fileName);
    if (path.find('\\') == std::string::npos)
        path = ".\\" + path;
    return path;
}

int IniFile::ReadInt(std::string_view key, int def) const
{
    return profile_.GetInt(section_, key, def);
}

void IniFile::WriteInt(std::string_view key, int value)
{
    profile_.WriteString(section_, key, std::to_string(static_cast<std::uint32_t>(value)));
}

bool IniFile::Save()
{
    if (profile_.Flush())
        return true;
    QF::LogLine(QF::kLogApplication, QF::kLogWarning)
        << "The debug window placements could not be written to " << path_ << " (" << profile_.GetError()
        << ")";
    return false;
}

DebugWindowManager::DebugWindowManager() : settingsFile_(kSettingsFile), backgroundColour_(kBackgroundColour)
{
    // What a save cut short by a kill left beside the settings file would otherwise stay for good.
    plat::File::RemoveStaleTemporaries(IniFile::PathOf(kSettingsFile));
    SetMessageHandler(kMsgPaint, &DebugWindowManager::OnPaint);
    SetMessageHandler(plat::kMsgCommand, &DebugWindowManager::OnCommand);
    Win32DebugWindow::SetSaveSettingsHook(&DebugWindowManager::SaveWindowSettings);
}

DebugWindowManager::~DebugWindowManager()
{
    // Closed here, while our handlers still belong to a whole object.
    Destroy();
    if (Win32DebugWindow::GetSaveSettingsHook() == &DebugWindowManager::SaveWindowSettings)
        Win32DebugWindow::SetSaveSettingsHook(nullptr);
}

void DebugWindowManager::SetTitle(QF::InstanceHandle, const char* title)
{
    className_ = kClassName;
    title_ = title ? title : "";
}

bool DebugWindowManager::Create(int x, int y, int clientWidth, int clientHeight)
{
    QF::Win32_Window::WindowDesc desc;
    FillWindowDesc(desc, clientWidth, clientHeight, x, y);
    QF::Win32_Window::Create(desc, nullptr);
    DestroyCheckBoxes();
    if (HasNativeWindow())
    {
        BuildRows();
        plat::SendMessage(GetHandle(), kMsgPaint, 0, 0);
    }
    return true;
}

void DebugWindowManager::Destroy()
{
    DestroyCheckBoxes();
    QF::Win32_Window::Destroy();
}

std::string DebugWindowManager::SectionOf(const DebugWindowBase& window)
{
    return window.GetTitle() + " " + window.GetClassName();
}

void DebugWindowManager::DestroyCheckBoxes()
{
    for (plat::WindowHandle box : checkBoxes_)
        if (plat::IsWindow(box))
            plat::DestroyWindow(box);
    checkBoxes_.clear();
    checked_.clear();
}

int DebugWindowManager::Measure(std::string_view text) const
{
    return HasNativeWindow() ? plat::GetToolkit().MeasureText(GetHandle(), text) : MeasureText(text);
}

int DebugWindowManager::RowHeight() const
{
    // The desktop's font may be taller than the rows were laid out for: its lines and boxes
    // would cover each other.
    return HasNativeWindow() ? std::max(kTextHeight, plat::GetToolkit().TextHeight(GetHandle()))
                             : kTextHeight;
}

void DebugWindowManager::BuildRows()
{
    DestroyCheckBoxes();
    classNames_.clear();
    titles_.clear();
    checkBoxColumn_ = 0;
    int widestTitle = 0, widestClass = 0;
    for (DebugWindowBase* window : DebugWindowBase::Instances())
    {
        if (window->GetHwnd() == GetHandle())
            continue;
        classNames_.push_back(window->GetClassName());
        titles_.push_back(window->GetTitle());
        widestTitle = std::max(widestTitle, Measure(titles_.back()));
        widestClass = std::max(widestClass, Measure(classNames_.back()));
    }
    // The class names start after the widest title (see OnPaint): the boxes go after the widest
    // class name from there, in the window's own font. Measured row by row with a guess of the
    // letters' width, a long class name under a long title ran under the boxes.
    if (!classNames_.empty())
        checkBoxColumn_ = widestTitle + kColumnGap + widestClass + kCheckBoxMargin;

    EnsureButtonClass();
    for (std::size_t i = 0; i < titles_.size(); ++i)
    {
        plat::CreateParams params;
        params.className = kButtonClass;
        params.title = kCheckBoxText;
        params.style = plat::kWsChild | plat::kWsVisible | kBsAutoCheckBox;
        params.x = checkBoxColumn_;
        params.y = kRowTop + static_cast<int>(i) * RowHeight();
        params.width = MeasureText(kCheckBoxText) + kCheckBoxMargin;
        params.height = RowHeight();
        params.parent = GetHandle();
        params.childId = static_cast<std::intptr_t>(i + 1);
        checkBoxes_.push_back(plat::CreateWindow(params));
        checked_.push_back(true);
    }
}

DebugWindowBase* DebugWindowManager::FindRowWindow(std::size_t row) const
{
    if (row >= titles_.size())
        return nullptr;
    for (DebugWindowBase* window : DebugWindowBase::Instances())
        if (window->GetClassName() == classNames_[row] && window->GetTitle() == titles_[row])
            return window;
    return nullptr;
}

void DebugWindowManager::SyncCheckBoxes()
{
    // Rows are matched by walking the registry again: windows made since the rows were built are
    // only listed once the window is opened anew.
    std::size_t row = 0;
    for (DebugWindowBase* window : DebugWindowBase::Instances())
    {
        if (window->GetTitle() == title_ && window->GetClassName() == className_)
            continue;
        if (row >= checked_.size())
            break;
        if (FindRowWindow(row) != nullptr)
            checked_[row] = window->GetHwnd() != plat::WindowHandle::None;
        ++row;
    }
}

plat::LResult DebugWindowManager::OnPaint(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    auto* self = static_cast<DebugWindowManager*>(window);
    self->painted_.clear();
    int widestTitle = 0;
    for (std::size_t i = 0; i < self->titles_.size(); ++i)
    {
        const std::string& title = self->titles_[i];
        if (title.empty())
            continue;
        self->painted_.push_back({0, kRowTop + static_cast<int>(i) * self->RowHeight(), title});
        widestTitle = std::max(widestTitle, self->Measure(title));
    }
    for (std::size_t i = 0; i < self->classNames_.size(); ++i)
        self->painted_.push_back({widestTitle + kColumnGap, kRowTop + static_cast<int>(i) * self->RowHeight(),
                                  self->classNames_[i]});
    self->SyncCheckBoxes();
    return 0;
}

int DebugWindowManager::RowOfCheckBox(plat::WindowHandle box) const
{
    if (box == plat::WindowHandle::None)
        return -1;
    auto it = std::find(checkBoxes_.begin(), checkBoxes_.end(), box);
    return it == checkBoxes_.end() ? -1 : static_cast<int>(it - checkBoxes_.begin());
}

bool DebugWindowManager::ClickCheckBox(std::size_t row)
{
    if (row >= checkBoxes_.size() || !plat::IsWindow(checkBoxes_[row]))
        return false;
    const plat::WindowHandle box = checkBoxes_[row];
    plat::SendMessage(GetHandle(), plat::kMsgCommand, plat::MakeWParam(static_cast<int>(row + 1), kBnClicked),
                      static_cast<plat::LParam>(static_cast<std::uint32_t>(box)));
    return true;
}

void DebugWindowManager::OpenRow(DebugWindowBase& window, const std::string& section)
{
    IniFile file(kSettingsFile);
    file.SetSection(section);
    int x = file.ReadInt("POS_X", 100);
    int y = file.ReadInt("POS_Y", 100);
    int width = file.ReadInt("WIDTH", 100);
    int height = file.ReadInt("HEIGHT", 100);
    width = std::max(width, kMinOpenSize);
    height = std::max(height, kMinOpenSize);
    if (x < 1)
        x = 0;
    if (y < 1)
        y = 0;
    const int screenWidth = ScreenWidth();
    const int screenHeight = ScreenHeight();
    if (x + width >= screenWidth)
        width = screenWidth - x;
    if (y + height >= screenHeight - 10)
        height = screenHeight - y - 10;
    // The file holds the outer rectangle: the move after opening gives exactly that back.
    window.Create(width, height, x, y);
    if (window.GetHwnd() != plat::WindowHandle::None)
        plat::MoveWindow(window.GetHwnd(), x, y, width, height);
    WritePlacement(file, window, true, false);
    file.Save();
}

plat::LResult DebugWindowManager::OnCommand(QF::Win32_Window* window, plat::WParam wParam,
                                            plat::LParam lParam)
{
    auto* self = static_cast<DebugWindowManager*>(window);
    if (plat::HiWord(wParam) != kBnClicked)
        return 0;
    const int row = self->RowOfCheckBox(static_cast<plat::WindowHandle>(static_cast<std::uint32_t>(lParam)));
    if (row < 0)
        return 0;
    // An auto check box turns itself over before it tells us.
    self->checked_[static_cast<std::size_t>(row)] = !self->checked_[static_cast<std::size_t>(row)];
    DebugWindowBase* target = self->FindRowWindow(static_cast<std::size_t>(row));
    if (target == nullptr)
        return 0;
    if (!self->checked_[static_cast<std::size_t>(row)])
        target->Destroy();
    else
        OpenRow(*target, SectionOf(*target));
    return 0;
}

void DebugWindowManager::ApplyAllWindowSettings()
{
    // A window closed on the way writes the file itself; only its own section changes, and that
    // section is not read again here.
    IniFile file(kSettingsFile);
    for (DebugWindowBase* window : DebugWindowBase::Instances())
    {
        if (window == static_cast<DebugWindowBase*>(this) || !DebugWindowBase::Contains(window))
            continue;
        ApplyWindowSettings(*window, file);
    }
}

void DebugWindowManager::ApplyWindowSettings(DebugWindowBase& window)
{
    IniFile file(kSettingsFile);
    ApplyWindowSettings(window, file);
}

bool DebugWindowManager::IsSwitchedOn(const DebugWindowBase& window)
{
    IniFile file(kSettingsFile);
    file.SetSection(SectionOf(window));
    return file.ReadInt("ON", 0) == 1;
}

void DebugWindowManager::ApplyWindowSettings(DebugWindowBase& window, IniFile& file)
{
    file.SetSection(SectionOf(window));
    const int on = file.ReadInt("ON", 0);
    // Unsigned, as the file stores them: a position left of the screen counts as far right of it.
    auto x = static_cast<std::uint32_t>(file.ReadInt("POS_X", 100));
    auto y = static_cast<std::uint32_t>(file.ReadInt("POS_Y", 100));
    auto width = static_cast<std::uint32_t>(file.ReadInt("WIDTH", 100));
    auto height = static_cast<std::uint32_t>(file.ReadInt("HEIGHT", 100));
    const auto screenWidth = static_cast<std::uint32_t>(ScreenWidth());
    const auto screenHeight = static_cast<std::uint32_t>(ScreenHeight());
    if (x >= screenWidth)
        x = screenWidth - 100;
    if (y >= screenHeight)
        y = screenHeight - 100;
    if (x + width >= screenWidth)
        width = screenWidth - x;
    if (y + height >= screenHeight - 10)
        height = screenHeight - y - 10;
    const int left = static_cast<int>(x);
    const int top = static_cast<int>(y);
    const int outerWidth = static_cast<int>(width);
    const int outerHeight = static_cast<int>(height);

    const bool open = window.GetHwnd() != plat::WindowHandle::None;
    if (on == 1)
    {
        // Created with the outer size as its client size, then moved to the saved outer rectangle,
        // so a reopened window does not grow by its frame.
        if (!open)
            window.Create(outerWidth, outerHeight, left, top);
        if (window.GetHwnd() != plat::WindowHandle::None)
            plat::MoveWindow(window.GetHwnd(), left, top, outerWidth, outerHeight);
        return;
    }
    if (open)
        plat::MoveWindow(window.GetHwnd(), left, top, outerWidth, outerHeight);
    window.Destroy();
}

void DebugWindowManager::SaveAllWindowSettings()
{
    IniFile file(kSettingsFile);
    for (DebugWindowBase* window : DebugWindowBase::Instances())
        WritePlacement(file, *window, false, false);
    file.Save();
}

void DebugWindowManager::SaveWindowSettings(DebugWindowBase* window, bool writeOpenState, bool closing)
{
    if (window == nullptr || !window->WasOpened())
        return;
    IniFile file(kSettingsFile);
    WritePlacement(file, *window, writeOpenState, closing);
    file.Save();
}

void DebugWindowManager::WritePlacement(IniFile& file, const DebugWindowBase& window, bool writeOpenState,
                                        bool closing)
{
    // Never open, the window reports zeros of no window: writing them would erase its saved place.
    if (!window.WasOpened())
        return;
    file.SetSection(SectionOf(window));
    if (writeOpenState)
        file.WriteInt("ON", closing ? 0 : 1);
    file.WriteInt("POS_X", window.GetX());
    file.WriteInt("POS_Y", window.GetY());
    file.WriteInt("WIDTH", window.GetWindowWidth());
    file.WriteInt("HEIGHT", window.GetWindowHeight());
}
