#include "Tools/FXMgrWindow.h"
#include "Display/FXResourceMgr.h"
#include "Foundation/Log.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Tools/DebugWindowManager.h"

#include <algorithm>

namespace zr
{
namespace
{

// "Resources\\FX Files\\": what every loaded effect's name starts with.
constexpr std::size_t kLoadFolderLength = 19;

FXMgrWindow* Self(QF::Win32_Window* window)
{
    return static_cast<FXMgrWindow*>(window);
}

} // namespace

FXMgrWindow::FXMgrWindow()
{
    SetMessageHandler(plat::kMsgCreate, &FXMgrWindow::OnCreate);
    SetMessageHandler(plat::kMsgPaint, &FXMgrWindow::OnPaint);
    SetMessageHandler(plat::kMsgCommand, &FXMgrWindow::OnCommand);
    SetMessageHandler(plat::kMsgSize, &FXMgrWindow::OnSize);
    SetMessageHandler(plat::kMsgVScroll, &FXMgrWindow::OnVScroll);
    editor_.Attach(this);
}

FXMgrWindow::~FXMgrWindow()
{
    // Closed while our handlers still belong to a whole object.
    DestroyButtons();
    QF::Win32_Window::Destroy();
}

void FXMgrWindow::SetTitle(QF::InstanceHandle instance, const char* title)
{
    instance_ = instance;
    className_ = kClassName;
    title_ = title ? title : "";
    editor_.SetTitle(instance, kEditorTitle);
}

std::string FXMgrWindow::ListedName(const std::string& effectName)
{
    if (effectName.size() <= kLoadFolderLength)
        return effectName;
    return effectName.substr(kLoadFolderLength, effectName.size() - kLoadFolderLength - 1);
}

std::string FXMgrWindow::SourceNameOf(const std::string& effectName)
{
    if (effectName.size() > kLoadFolderLength)
        return ListedName(effectName);
    return effectName.empty() ? effectName : effectName.substr(0, effectName.size() - 1);
}

// A row holds its name and its button, whichever is taller: with a row of the text's height
// alone, the buttons overlapped and a click could land on the next effect's.
int FXMgrWindow::RowHeight() const
{
    return std::max(plat::GetToolkit().TextHeight(GetHandle()), kButtonHeight) + kRowGap;
}

// The name stands level with the middle of its button.
int FXMgrWindow::NameOffset() const
{
    return std::max(0, (kButtonHeight - plat::GetToolkit().TextHeight(GetHandle())) / 2);
}

// ---- Buttons and scrolling ---------------------------------------------------------------------

void FXMgrWindow::DestroyButtons()
{
    for (const EditButton& button : buttons_)
        if (plat::IsWindow(button.handle))
            plat::DestroyWindow(button.handle);
    buttons_.clear();
}

void FXMgrWindow::CreateButtons()
{
    DestroyButtons();
    const FXResourceMgr* mgr = FXResourceMgr::Instance();
    if (mgr == nullptr || !HasNativeWindow())
        return;
    if (!plat::IsWindowClassRegistered(plat::kButtonClass))
        plat::RegisterWindowClass({plat::kButtonClass, 0, &plat::DefWindowProc, {}});
    const int rowHeight = RowHeight();
    int row = 0;
    for (const auto& [key, effect] : mgr->GetEffects())
    {
        plat::CreateParams params;
        params.className = plat::kButtonClass;
        params.title = kButtonText;
        params.style = plat::kWsChild | plat::kWsVisible;
        params.x = 0;
        params.y = kRowTop - scrollPosition_ + row * rowHeight;
        params.width = kButtonWidth;
        params.height = kButtonHeight;
        params.parent = GetHandle();
        buttons_.push_back({plat::CreateWindow(params), key});
        ++row;
    }
}

void FXMgrWindow::SetScroll(int position)
{
    // The bar takes it and clamps it: the page's top stays between the minimum and the last page.
    scroll_.position = plat::ClampScrollPosition(scroll_, position);
    if (HasNativeWindow())
        plat::GetToolkit().SetScrollInfo(GetHandle(), scroll_);
}

plat::LResult FXMgrWindow::OnCreate(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    FXMgrWindow* self = Self(window);
    const plat::WindowHandle handle = self->GetHandle();
    plat::SetWindowStyle(handle, plat::GetWindowStyle(handle) | plat::kWsVScroll);
    self->scrollPosition_ = 0;
    self->scroll_ = {};
    return 0;
}

plat::LResult FXMgrWindow::OnSize(QF::Win32_Window* window, plat::WParam, plat::LParam lParam)
{
    FXMgrWindow* self = Self(window);
    self->scroll_.min = 0;
    self->scroll_.max = static_cast<int>(self->buttons_.size()) * kScrollPerButton;
    self->scroll_.page = plat::HiWord(static_cast<std::uintptr_t>(lParam));
    self->SetScroll(self->scroll_.position);
    return 0;
}

plat::LResult FXMgrWindow::OnVScroll(QF::Win32_Window* window, plat::WParam wParam, plat::LParam)
{
    FXMgrWindow* self = Self(window);
    const int old = self->scroll_.position;
    int position = old;
    switch (plat::LoWord(wParam))
    {
    case kSbLineUp:
        position -= 1;
        break;
    case kSbLineDown:
        position += 1;
        break;
    case kSbPageUp:
        position -= self->scroll_.page;
        break;
    case kSbPageDown:
        position += self->scroll_.page;
        break;
    case kSbThumbTrack:
        position = plat::HiWord(wParam);
        break;
    case kSbTop:
        position = self->scroll_.min;
        break;
    case kSbBottom:
        position = self->scroll_.max;
        break;
    default:
        break;
    }
    self->SetScroll(position);
    self->scrollPosition_ = self->scroll_.position;
    // The names and the buttons move together: both are laid out from the scroll position.
    if (!self->buttons_.empty() && self->scrollPosition_ != old)
        self->CreateButtons();
    plat::SendMessage(self->GetHandle(), plat::kMsgPaint, 0, 0);
    return 0;
}

plat::LResult FXMgrWindow::OnPaint(QF::Win32_Window* window, plat::WParam, plat::LParam)
{
    FXMgrWindow* self = Self(window);
    const FXResourceMgr* mgr = FXResourceMgr::Instance();
    const std::size_t count = mgr ? mgr->GetEffects().size() : 0;
    bool same = self->buttons_.size() == count;
    // The same number but other effects (one released, another loaded) needs new buttons too.
    if (same && mgr)
    {
        std::size_t row = 0;
        for (const auto& entry : mgr->GetEffects())
            same = same && self->buttons_[row++].key == entry.first;
    }
    if (!same)
    {
        self->CreateButtons();
        plat::LParam size = plat::MakeLParam(self->GetClientWidth(), self->GetClientHeight());
        OnSize(window, 0, size);
    }
    std::vector<plat::PaintedText> texts;
    if (mgr)
    {
        const int rowHeight = self->RowHeight();
        const int offset = self->NameOffset();
        int row = 0;
        for (const auto& [key, effect] : mgr->GetEffects())
        {
            texts.push_back({kNameX, kRowTop + offset - self->scrollPosition_ + row * rowHeight,
                             ListedName(effect ? effect->GetName() : key)});
            ++row;
        }
    }
    plat::GetToolkit().SetPaintedTexts(self->GetHandle(), kBackgroundColour, std::move(texts));
    return 0;
}

// ---- Editing and building ----------------------------------------------------------------------

plat::LResult FXMgrWindow::OnCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    FXMgrWindow* self = Self(window);
    if (plat::HiWord(wParam) != plat::kBnClicked)
        return 0;
    const auto from = static_cast<plat::WindowHandle>(static_cast<std::uint32_t>(lParam));
    for (const EditButton& button : self->buttons_)
        if (button.handle == from && from != plat::WindowHandle::None)
        {
            const std::string key = button.key;
            self->Edit(key);
            break;
        }
    return 0;
}

void FXMgrWindow::Edit(const std::string& key)
{
    const FXResourceMgr* mgr = FXResourceMgr::Instance();
    if (mgr == nullptr)
        return;
    auto it = mgr->GetEffects().find(key);
    if (it == mgr->GetEffects().end() || it->second == nullptr || it->second->GetEffect() == nullptr)
        return;
    const std::string sourceName = SourceNameOf(it->second->GetName());
    const std::string path = std::string(FXResourceMgr::kSourceFolder) + sourceName;
    // The editor follows its settings, as at every start: on, it opens or moves back to its saved
    // place; off, it is closed and stays so until its box in the window list is ticked.
    DebugWindowManager* windows = DebugWindowManager::Instance();
    if (windows != nullptr)
        windows->ApplyWindowSettings(editor_);
    // Only a source that came in is the one a build compiles: a kept or missing file leaves the
    // editor, and what it builds, as they were. Either way the log says why, with the folder in
    // full, as nothing on the screen does.
    auto failed = [&](const std::string& why)
    { QF::LogLine(QF::kLogGraphics, QF::kLogInfo) << "Editing " << sourceName << ": " << why; };
    if (!plat::IsWindow(editor_.GetEditor()))
    {
        if (windows != nullptr && !DebugWindowManager::IsSwitchedOn(editor_))
            failed("the editor is switched off; tick " + editor_.GetTitle() + " in the " +
                   windows->GetTitle() + " to open it");
        else
            failed("the editor window did not open");
        return;
    }
    if (!plat::FileExists(path))
    {
        failed("no such file in " + plat::AbsolutePath(FXResourceMgr::kSourceFolder));
        return;
    }
    if (!editor_.LoadFile(path))
    {
        failed("not opened from " + plat::AbsolutePath(FXResourceMgr::kSourceFolder));
        return;
    }
    sourceName_ = sourceName;
    editedKey_ = key;
    QF::LogLine(QF::kLogGraphics, QF::kLogInfo) << "Editing " << sourceName;
}

int FXMgrWindow::OnNotify(Subject*)
{
    if (sourceName_.empty())
        return 0;
    const std::string text = editor_.GetText();
    if (text.empty())
        return 0;
    FXResourceMgr* mgr = FXResourceMgr::Instance();
    FXResource* effect = nullptr;
    if (mgr != nullptr)
        if (auto it = mgr->GetEffects().find(editedKey_); it != mgr->GetEffects().end())
            effect = it->second;
    if (effect == nullptr)
    {
        editor_.SetMessages(sourceName_ + " is no longer loaded; nothing was built.\n");
        return 0;
    }
    std::string errors;
    // The graphics log keeps every build's outcome after the editor has moved on.
    if (!mgr->Recompile(effect, text, &errors))
    {
        const std::string messages =
            errors.empty() ? std::string("The effect could not be built.\n") : errors;
        editor_.SetMessages(messages);
        QF::LogLine(QF::kLogGraphics, QF::kLogWarning) << "Building " << sourceName_ << ": " << messages;
        return 0;
    }
    editor_.SetMessages(std::nullopt);
    QF::LogLine(QF::kLogGraphics, QF::kLogInfo)
        << "Building " << sourceName_ << ": " << TextEditWindow::kNoErrors;
    std::string why;
    if (!plat::File::WriteAllAtomic(sourceName_ + kTempSuffix, text, &why))
        QF::LogLine(QF::kLogGraphics, QF::kLogError)
            << "Could not write " << sourceName_ << kTempSuffix << ": " << why;
    return 0;
}

} // namespace zr
