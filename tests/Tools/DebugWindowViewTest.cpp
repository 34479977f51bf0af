// The debug windows on screen, through the fake toolkit: the manager's list, its boxes, the log
// windows they open at their saved places, the lines those show, and what the user's moves and
// close boxes leave in the settings file.
#include <gtest/gtest.h>
#include <optional>

#include "Application/Window/LogWindowMgr.h"
#include "Foundation/Log.h"
#include "Support/TestLog.h"
#include "Platform/System/Profile.h"
#include "Platform/Toolkit/FakeToolkit.h"
#include "Tools/DebugWindowManager.h"
#include "Tools/DebugWindowView.h"
#include "Tools/FakeDesktop.h"

namespace
{

struct Placement
{
    int on, x, y, width, height;
    bool operator==(const Placement&) const = default;
};

Placement Saved(const std::string& section)
{
    auto read = [&](const char* key)
    { return plat::GetProfileInt(section, key, -1, DebugWindowManager::kSettingsFile); };
    return {read("ON"), read("POS_X"), read("POS_Y"), read("WIDTH"), read("HEIGHT")};
}

class DebugWindowViewTest : public ::testing::Test
{
protected:
    std::optional<test::TestLog> log_;
    void SetUp() override
    {
        desktop_.Start();
        toolkit_ = &desktop_.Toolkit();

        log_.emplace();
        manager_ = DebugWindowManager::AddRef();
        manager_->SetTitle(nullptr, "Debug Window Mgr");
        InstallDebugWindowView(*manager_);
        zr::LogWindowMgr::Create(nullptr);
    }

    void TearDown() override
    {
        zr::LogWindowMgr::Release();
        DebugWindowManager::Release();
        log_.reset();
        desktop_.Stop();
    }

    // Row of the log window with this index: the manager lists every debug window but itself.
    plat::WindowHandle Box(int logIndex)
    {
        return manager_->GetCheckBoxes()[static_cast<std::size_t>(logIndex)];
    }
    LogWindow& Log(int index) { return zr::LogWindowMgr::Instance()->GetWindow(index); }

    plat::FakeToolkit* toolkit_ = nullptr;
    DebugWindowManager* manager_ = nullptr;
    FakeDesktop desktop_;
};

} // namespace

TEST_F(DebugWindowViewTest, TickingABoxOpensTheLogWindowAtItsSavedPlaceShowingItsLines)
{
    LogWindow& ai = Log(1);
    const std::string section = DebugWindowManager::SectionOf(ai);
    plat::WriteProfileString(section, "POS_X", "220", DebugWindowManager::kSettingsFile);
    plat::WriteProfileString(section, "POS_Y", "140", DebugWindowManager::kSettingsFile);
    plat::WriteProfileString(section, "WIDTH", "300", DebugWindowManager::kSettingsFile);
    plat::WriteProfileString(section, "HEIGHT", "200", DebugWindowManager::kSettingsFile);

    ASSERT_TRUE(manager_->CreateAt(100, 100, 400, 600));
    plat::Toolkit& tk = plat::GetToolkit();
    // The native window shows what the list painted, and every box as the list holds it.
    const auto& painted = manager_->GetPaintedTexts();
    const std::vector<plat::PaintedText> shown = tk.GetPaintedTexts(manager_->GetHandle());
    ASSERT_EQ(shown.size(), painted.size());
    ASSERT_EQ(manager_->GetRowCount(), 8u);
    EXPECT_EQ(shown[1].text, "AI Log");
    for (int row = 0; row < 8; ++row)
        EXPECT_FALSE(tk.IsChecked(Box(row))) << "row " << row;

    toolkit_->Click(Box(1));
    ASSERT_NE(ai.GetHwnd(), plat::WindowHandle::None);
    EXPECT_NE(std::find(toolkit_->opened.begin(), toolkit_->opened.end(), ai.GetHwnd()),
              toolkit_->opened.end());
    EXPECT_EQ(Saved(section), (Placement{1, 220, 140, 300, 200}));
    EXPECT_TRUE(tk.IsChecked(Box(1)));

    QF::LogLine(QF::kLogAI, QF::kLogInfo) << "first\nsecond";
    QF::LogLine(QF::kLogGraphics, QF::kLogInfo) << "elsewhere";
    const plat::WindowHandle list = ai.GetListBox();
    ASSERT_EQ(tk.ListCount(list), 2);
    EXPECT_EQ(tk.ListItem(list, 0), "first");
    EXPECT_EQ(tk.ListItem(list, 1), "second");

    // The user moves it, then closes it with its close box: the file keeps where it was.
    const plat::Rect client = plat::GetClientRect(ai.GetHwnd());
    toolkit_->Place(ai.GetHwnd(), 250, 160, client.Width(), client.Height() + 30);
    toolkit_->Close(ai.GetHwnd());
    QF::Win32_Window::PumpMessages();
    EXPECT_EQ(ai.GetHwnd(), plat::WindowHandle::None);
    EXPECT_EQ(Saved(section), (Placement{0, 250, 160, 300, 230}));
    EXPECT_TRUE(tk.IsChecked(Box(1))) << "not yet repainted";
    plat::SendMessage(manager_->GetHandle(), plat::kMsgPaint, 0, 0);
    EXPECT_FALSE(tk.IsChecked(Box(1)));

    // Opened again through its box, it comes back where the user left it.
    toolkit_->Click(Box(1));
    EXPECT_EQ(ai.GetX(), 250);
    EXPECT_EQ(ai.GetWindowHeight(), 230);
    EXPECT_EQ(tk.ListCount(ai.GetListBox()), 0) << "a fresh list for a fresh window";
}

TEST_F(DebugWindowViewTest, AListFollowsItsModelWhenTheOldestLinesGo)
{
    LogWindow& memory = Log(4);
    ASSERT_TRUE(memory.Create(300, 200, 0, 0));
    const int total = static_cast<int>(LogWindow::kMaxLines) + 3;
    for (int i = 0; i < total; ++i)
        memory.AddLine(std::to_string(i));
    plat::Toolkit& tk = plat::GetToolkit();
    const plat::WindowHandle list = memory.GetListBox();
    ASSERT_EQ(tk.ListCount(list), static_cast<int>(LogWindow::kMaxLines));
    EXPECT_EQ(tk.ListItem(list, 0), "3");
    EXPECT_EQ(tk.ListItem(list, static_cast<int>(LogWindow::kMaxLines) - 1), std::to_string(total - 1));
}
