// The debug window manager over the headless window back end: its list of the debug windows, the
// check boxes that open and close them, and the placements in "Debug Windows Settings.txt".
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Application/Window/LogWindow.h"
#include "Application/Window/Win32DebugWindow.h"
#include "Foundation/Log.h"
#include "Platform/System/File.h"
#include "Platform/System/Profile.h"
#include "Platform/Window/Window.h"
#include "Support/TempDir.h"
#include "Tools/DebugWindowManager.h"

namespace
{

namespace fs = std::filesystem;

// Exercises the debug window manager and three log windows together with the settings file they
// share. Store puts a placement into the file, the manager applies it or a check box is clicked,
// Outer reads the rectangle the window really got, and Saved reads back what was recorded. The
// file name is relative, so it is looked up in the working directory. Row i of the list matches
// window i because the manager is made first and the windows follow in order. TearDown destroys
// the windows while the manager still exists.
constexpr const char* kFile = "Debug Windows Settings.txt";

// One section of the settings file. The rectangle is the window's outer one, frame included, and
// -1 in any field means that the key is absent.
struct Placement
{
    int on;
    int x;
    int y;
    int width;
    int height;
    bool operator==(const Placement&) const = default;
};

// Lets a failed comparison show both placements in readable form.
std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << "{ON " << p.on << ", " << p.x << ", " << p.y << ", " << p.width << " x " << p.height << "}";
}

// -1 marks a key the file does not hold.
Placement Saved(const std::string& section)
{
    // The default of -1 marks a missing key, so a stored value of -1 would look the same. A
    // position stored as 4294967288 comes back as -8.
    auto read = [&](const char* key) { return plat::GetProfileInt(section, key, -1, kFile); };
    return {read("ON"), read("POS_X"), read("POS_Y"), read("WIDTH"), read("HEIGHT")};
}

// A window does not know its saved state, so the caller supplies the value of `on` that the
// comparison needs; without one it is -1, as for an absent key.
Placement Outer(const DebugWindowBase& window, int on = -1)
{
    return {on, window.GetX(), window.GetY(), window.GetWindowWidth(), window.GetWindowHeight()};
}

// Writes the keys one by one and skips those that are -1. A skipped key that is already in the
// file keeps its old value, so a test that needs it absent removes the file first.
void Store(const std::string& section, const Placement& p)
{
    auto write = [&](const char* key, int value)
    {
        if (value != -1)
            plat::WriteProfileString(section, key, std::to_string(value), kFile);
    };
    write("ON", p.on);
    write("POS_X", p.x);
    write("POS_Y", p.y);
    write("WIDTH", p.width);
    write("HEIGHT", p.height);
}

// The raw bytes, for checks that Saved would hide: how a number is spelt, or that nothing at all
// was rewritten. A missing file gives an empty string.
std::string FileText()
{
    std::ifstream in(kFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// How many times the file is replaced while `run` runs.
template <typename Run> int CountReplaces(Run run)
{
    // Static because the hook's lambda captures nothing and so cannot reach a local variable. It
    // is reset on each call.
    static int count;
    count = 0;
    plat::File::SetBeforeReplaceHook([](const std::string&) { ++count; });
    run();
    // Taken out again so that later writes, such as those by Store, are not counted.
    plat::File::SetBeforeReplaceHook(nullptr);
    return count;
}

template <typename Run> std::vector<std::string> CaptureLog(Run run)
{
    // Static for the same reason as the count above: the sink captures nothing. The caller
    // receives a copy, so a later capture does not change it.
    static std::vector<std::string> lines;
    lines.clear();
    QF::SetLogWindowSink([](const QF::LogEntry& entry) { lines.emplace_back(entry.GetCStr()); });
    run();
    QF::SetLogWindowSink(nullptr);
    return lines;
}

class DebugWindowManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops messages left in the queue by an earlier test.
        plat::ClearMessageQueue();

        // Made before the log windows, which makes the manager the oldest debug window and keeps
        // the row numbers equal to the indices in windows_.
        manager_ = DebugWindowManager::AddRef();
        ASSERT_NE(manager_, nullptr);
        // The title is part of the name of the manager's section in the file, so the tests depend
        // on this text.
        manager_->SetTitle(nullptr, "Debug Window Mgr");
        for (const char* title : {"Application Log", "AI Log", "Graphics Log"})
            AddLogWindow(title);
    }

    void TearDown() override
    {
        // The windows go first, while the manager they report to still exists. The queue is
        // emptied last, to catch messages that the destruction leaves.
        windows_.clear();
        DebugWindowManager::Release();
        plat::ClearMessageQueue();
    }

    // The reference stays good when more windows are added: the vector holds pointers, so its
    // growth does not move the windows.
    LogWindow& AddLogWindow(const char* title)
    {
        windows_.push_back(std::make_unique<LogWindow>(0));
        windows_.back()->SetTitle(nullptr, title);
        return *windows_.back();
    }

    LogWindow& Window(std::size_t i) { return *windows_[i]; }
    // The window's title, a space and its class name, as the manager itself composes them.
    std::string Section(std::size_t i) { return DebugWindowManager::SectionOf(Window(i)); }

    // Row i of the manager's list is window i: the manager is the oldest debug window.
    void OpenManager() { ASSERT_TRUE(manager_->Create(100, 100, 400, 600)); }

    // Obtained with AddRef and released in TearDown, so a test that releases it early has to take
    // it again.
    DebugWindowManager* manager_ = nullptr;
    std::vector<std::unique_ptr<LogWindow>> windows_;
    // Built before SetUp runs, so the folder is ready when the manager starts. It is declared
    // before dir_, which is initialised from it.
    test::TempDir folder_{"dwm", test::TempDir::kEnter};
    fs::path dir_ = folder_.Path();
};

TEST(IniFileTest, BareNamesLieInTheWorkingDirectory)
{
    struct Case
    {
        const char* name;
        // A name without a folder gets ".\" in front; one that already has a folder, or begins
        // with ".\", stays as it is.
        const char* path;
    } cases[] = {
        {"Debug Windows Settings.txt", ".\\Debug Windows Settings.txt"},
        {"Config\\Debug.txt", "Config\\Debug.txt"},
        {".\\x.ini", ".\\x.ini"},
    };
    for (const Case& c : cases)
    {
        IniFile file(c.name);
        EXPECT_EQ(file.GetPath(), c.path) << c.name;
        EXPECT_EQ(file.GetSection(), "");
        file.SetSection("A b");
        EXPECT_EQ(file.GetSection(), "A b");
    }
}

TEST_F(DebugWindowManagerTest, ManagerWindowIsPlacedPositionFirstAndRecordsNothingWhenClosed)
{
    EXPECT_EQ(manager_->GetClassName(), "Window Manager");
    EXPECT_EQ(manager_->GetTitle(), "Debug Window Mgr");
    EXPECT_EQ(DebugWindowManager::SectionOf(*manager_), "Debug Window Mgr Window Manager");
    // "Log Window" has ten characters, so substr(10) is whatever follows it in the class name. The
    // check thus also requires the class name to begin with those words.
    EXPECT_EQ(Section(0), "Application Log Log Window" + Window(0).GetClassName().substr(10));
    EXPECT_EQ(manager_->GetBackgroundColour(), 0xF0F0F0u);
    EXPECT_EQ(manager_->GetSettingsFile(), "Debug Windows Settings.txt");

    // x and y differ here so that a mix-up of the two would show. The size is that of the client
    // area, not of the outer frame.
    ASSERT_TRUE(manager_->CreateAt(100, 120, 400, 600));
    ASSERT_TRUE(manager_->HasNativeWindow());
    EXPECT_EQ(manager_->GetClientWidth(), 400);
    EXPECT_EQ(manager_->GetClientHeight(), 600);
    EXPECT_EQ(manager_->GetX(), 100);
    EXPECT_EQ(manager_->GetY(), 120);
    EXPECT_EQ(plat::GetWindowTitle(manager_->GetHwnd()), "Debug Window Mgr");
    EXPECT_EQ(plat::GetWindowClassName(manager_->GetHwnd()), "Window Manager");

    // Its close box destroys the list and the window and writes no file.
    const std::vector<plat::WindowHandle> boxes = manager_->GetCheckBoxes();
    // The handles were copied before the close, because the manager's own list is empty afterwards
    // and each box still has to be checked.
    ASSERT_EQ(boxes.size(), 3u);
    // A sent message is handled before the call returns, so the results can be checked at once.
    plat::SendMessage(manager_->GetHwnd(), plat::kMsgClose, 0, 0);
    EXPECT_FALSE(manager_->HasNativeWindow());
    EXPECT_TRUE(manager_->GetCheckBoxes().empty());
    for (plat::WindowHandle box : boxes)
        EXPECT_FALSE(plat::IsWindow(box));
    EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(DebugWindowManagerTest, RowsListTheOtherWindowsInOrderAndAreRebuiltOnlyWhenReopened)
{
    OpenManager();
    ASSERT_EQ(manager_->GetRowCount(), 3u);
    const int textH = DebugWindowManager::kTextHeight;
    int widestTitle = 0, widestClass = 0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(manager_->GetTitles()[i], Window(i).GetTitle());
        EXPECT_EQ(manager_->GetClassNames()[i], Window(i).GetClassName());
        EXPECT_EQ(manager_->FindRowWindow(i), &Window(i));
        EXPECT_TRUE(manager_->IsRowChecked(i) == false)
            << "closed windows show cleared after the first paint";
        // The widths are gathered here because the box column depends on the widest text in both
        // columns, which need not be in the same row.
        widestTitle = std::max(widestTitle, DebugWindowManager::MeasureText(Window(i).GetTitle()));
        widestClass = std::max(widestClass, DebugWindowManager::MeasureText(Window(i).GetClassName()));
    }
    // The boxes after the class names' column, which starts after the widest title.
    const int column = widestTitle + 10 + widestClass + 20;
    // Ten units separate titles from class names and twenty separate class names from boxes. If
    // the widest were 90 and 80, the boxes would start at 90 + 10 + 80 + 20 = 200.
    EXPECT_EQ(manager_->GetCheckBoxColumn(), column);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const plat::WindowHandle box = manager_->GetCheckBoxes()[i];
        EXPECT_EQ(plat::GetParent(box), manager_->GetHwnd());
        EXPECT_EQ(plat::GetWindowTitle(box), "On / Off");
        EXPECT_EQ(plat::GetWindowClassName(box), "button");
        const plat::Rect rect = plat::GetWindowRect(box);
        // Window rectangles are in screen coordinates, so the client origin is taken off before
        // comparing with positions inside the manager.
        const plat::Point origin = plat::ClientOrigin(manager_->GetHwnd());
        EXPECT_EQ(rect.left - origin.x, column);
        EXPECT_EQ(rect.top - origin.y, 10 + static_cast<int>(i) * textH);
        EXPECT_EQ(rect.Width(), DebugWindowManager::MeasureText("On / Off") + 20);
        EXPECT_EQ(rect.Height(), textH);
    }

    // Titles at the left, class names after the widest title, one row per window.
    const auto& painted = manager_->GetPaintedTexts();
    // Three titles come first and then three class names, so the class name of row i is entry 3 +
    // i.
    ASSERT_EQ(painted.size(), 6u);
    const int widest = DebugWindowManager::MeasureText("Application Log");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(painted[i].text, Window(i).GetTitle());
        EXPECT_EQ(painted[i].x, 0);
        EXPECT_EQ(painted[i].y, 10 + i * textH);
        EXPECT_EQ(painted[3 + i].text, Window(i).GetClassName());
        EXPECT_EQ(painted[3 + i].x, widest + 10);
        EXPECT_EQ(painted[3 + i].y, 10 + i * textH);
    }

    // A window made while the list is open waits for the list to be opened again, which the menu
    // command does even while it is open: at 100, 100 with a 400 x 600 client area.
    AddLogWindow("Sound Log");
    EXPECT_EQ(manager_->GetRowCount(), 3u);
    // Moved and shrunk first, so that the checks below prove that opening the list again restores
    // its place and size.
    plat::MoveWindow(manager_->GetHwnd(), 300, 300, 200, 200);
    OpenManager();
    EXPECT_EQ(manager_->GetRowCount(), 4u);
    EXPECT_EQ(manager_->GetTitles()[3], "Sound Log");
    EXPECT_EQ(manager_->GetCheckBoxes().size(), 4u);
    EXPECT_EQ(manager_->GetX(), 100);
    EXPECT_EQ(manager_->GetClientWidth(), 400);
    EXPECT_EQ(manager_->GetClientHeight(), 600);
}

TEST_F(DebugWindowManagerTest, TickingARowOpensItsWindowAtTheClampedSavedPlacement)
{
    const int screenW = plat::GetSystemMetric(plat::SystemMetric::ScreenWidth);
    const int screenH = plat::GetSystemMetric(plat::SystemMetric::ScreenHeight);
    // The minimum of 75 is applied before the screen edges: at x = screenW - 50 a width of 300 is
    // cut to 50, below the minimum. At y = screenH - 100 a height of 95 would end 5 above the
    // bottom, so it is cut to 90 to keep the gap of 10.
    struct Case
    {
        const char* what;
        Placement stored; // -1: not in the file
        Placement opened;
    } cases[] = {
        {"no settings: defaults", {-1, -1, -1, -1, -1}, {1, 100, 100, 100, 100}},
        {"kept as stored", {0, 300, 200, 350, 250}, {1, 300, 200, 350, 250}},
        {"small sizes raised to 75", {0, 50, 60, 20, 30}, {1, 50, 60, 75, 75}},
        {"positions below 1 become 0", {0, -8, 0, 200, 200}, {1, 0, 0, 200, 200}},
        {"right edge pulled in", {0, screenW - 50, 10, 300, 100}, {1, screenW - 50, 10, 50, 100}},
        {"bottom edge kept 10 above", {0, 10, screenH - 100, 100, 95}, {1, 10, screenH - 100, 100, 90}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Without this, keys from the previous case would survive where the new case has -1.
        fs::remove(kFile);
        Store(Section(1), c.stored);
        OpenManager();
        // The click writes five values but replaces the file once. Store ran before the count
        // began, so its writes are not included.
        EXPECT_EQ(CountReplaces([&] { EXPECT_TRUE(manager_->ClickCheckBox(1)); }), 1);
        EXPECT_TRUE(manager_->IsRowChecked(1));
        ASSERT_TRUE(Window(1).HasNativeWindow());
        EXPECT_EQ(Outer(Window(1), 1), c.opened);
        EXPECT_EQ(Saved(Section(1)), c.opened);
        // Opening row 1 must not open its neighbour.
        EXPECT_FALSE(Window(0).HasNativeWindow());

        // Clearing the box closes it again, recording it closed at its last placement.
        ASSERT_TRUE(manager_->ClickCheckBox(1));
        EXPECT_FALSE(Window(1).HasNativeWindow());
        // Only the open state may change when the box is cleared; the rectangle stays as it was
        // opened.
        Placement closed = c.opened;
        closed.on = 0;
        EXPECT_EQ(Saved(Section(1)), closed);
    }
    // Holds after the last case: clicking row 1 has written nothing to the section of row 0.
    EXPECT_EQ(Saved(Section(0)), (Placement{-1, -1, -1, -1, -1}));
}

TEST_F(DebugWindowManagerTest, OnlyClicksOfItsOwnBoxesReachTheWindows)
{
    OpenManager();
    // The message carries the handle of the sending control in lParam, which is how the manager
    // tells which box was clicked.
    const auto box = static_cast<plat::LParam>(static_cast<std::uint32_t>(manager_->GetCheckBoxes()[0]));
    // Not a click notification, and a foreign control: both ignored.
    plat::SendMessage(manager_->GetHwnd(), plat::kMsgCommand, plat::MakeWParam(1, 5), box);
    // The notification code is now that of a click, so it is the sender that must be refused:
    // first the manager's own window, then no window at all.
    plat::SendMessage(manager_->GetHwnd(), plat::kMsgCommand, plat::MakeWParam(1, 0),
                      static_cast<plat::LParam>(static_cast<std::uint32_t>(manager_->GetHwnd())));
    plat::SendMessage(manager_->GetHwnd(), plat::kMsgCommand, plat::MakeWParam(1, 0), 0);
    EXPECT_FALSE(Window(0).HasNativeWindow());
    EXPECT_FALSE(fs::exists(kFile));

    // A row whose window is gone is ignored, and the rows keep their names.
    windows_.erase(windows_.begin() + 2);
    // Looking up the window of a destroyed row gives null rather than a stale pointer, while the
    // row itself remains.
    EXPECT_EQ(manager_->FindRowWindow(2), nullptr);
    // True because row 2 still exists, although there is no window to open and nothing is
    // recorded. Row 7 lies beyond the three rows and gives false.
    EXPECT_TRUE(manager_->ClickCheckBox(2));
    EXPECT_FALSE(fs::exists(kFile));
    EXPECT_FALSE(manager_->ClickCheckBox(7));
}

TEST_F(DebugWindowManagerTest, OwnCloseBoxRecordsClosedAndTheNextPaintClearsTheRow)
{
    OpenManager();
    ASSERT_TRUE(manager_->ClickCheckBox(0));
    ASSERT_TRUE(Window(0).HasNativeWindow());
    // Moved after opening, so the placement recorded on closing must come from the window's
    // present rectangle and not from the one it opened with.
    plat::MoveWindow(Window(0).GetHwnd(), 40, 50, 500, 300);
    // A repaint while the window is open leaves the box ticked, which shows that the later
    // clearing comes from the window being closed.
    plat::SendMessage(manager_->GetHwnd(), DebugWindowManager::kMsgPaint, 0, 0);
    EXPECT_TRUE(manager_->IsRowChecked(0));

    plat::SendMessage(Window(0).GetHwnd(), plat::kMsgClose, 0, 0);
    EXPECT_FALSE(Window(0).HasNativeWindow());
    EXPECT_EQ(Saved(Section(0)), (Placement{0, 40, 50, 500, 300}));
    EXPECT_TRUE(manager_->IsRowChecked(0)); // until the list repaints
    plat::SendMessage(manager_->GetHwnd(), DebugWindowManager::kMsgPaint, 0, 0);
    EXPECT_FALSE(manager_->IsRowChecked(0));
}

TEST_F(DebugWindowManagerTest, ApplyingTheFileReopensSavedWindowsAtTheirOuterRectangle)
{
    const int screenW = plat::GetSystemMetric(plat::SystemMetric::ScreenWidth);
    const int screenH = plat::GetSystemMetric(plat::SystemMetric::ScreenHeight);
    // These limits differ from those of a click: there is no minimum size, and -8 is read as a
    // huge unsigned number, so the window lands at screenW - 100 instead of 0. A window beyond the
    // right edge also starts at screenW - 100, where a width of 300 is cut to 100 and one of 50
    // fits. At y = screenH - 200 a height of 300 becomes 190, keeping 10 free below.
    struct Case
    {
        const char* what;
        Placement stored;
        Placement opened;
    } cases[] = {
        {"the same outer rectangle", {1, 300, 200, 350, 250}, {-1, 300, 200, 350, 250}},
        {"no minimum size", {1, 50, 60, 20, 100}, {-1, 50, 60, 20, 100}},
        {"no position, defaults", {1, -1, -1, -1, -1}, {-1, 100, 100, 100, 100}},
        {"beyond the right edge", {1, screenW + 5, 10, 300, 100}, {-1, screenW - 100, 10, 100, 100}},
        {"left of the screen counts as beyond it", {1, -8, 10, 50, 100}, {-1, screenW - 100, 10, 50, 100}},
        {"below the bottom", {1, 10, screenH, 100, 50}, {-1, 10, screenH - 100, 100, 50}},
        {"bottom edge kept 10 above", {1, 10, screenH - 200, 100, 300}, {-1, 10, screenH - 200, 100, 190}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(kFile);
        Store(Section(2), c.stored);
        manager_->ApplyAllWindowSettings();
        ASSERT_TRUE(Window(2).HasNativeWindow());
        EXPECT_EQ(Outer(Window(2)), c.opened);
        // Applying again to an open window only moves it.
        const plat::WindowHandle handle = Window(2).GetHwnd();
        manager_->ApplyWindowSettings(Window(2));
        // The same handle proves that the window was moved, not destroyed and created again.
        EXPECT_EQ(Window(2).GetHwnd(), handle);
        EXPECT_EQ(Outer(Window(2)), c.opened);
        // Closed so that the next case starts without a window and has to create one.
        Window(2).Destroy();
    }
    // A hand-edited negative size slips past the unsigned clamps; the window still opens, as
    // small as the desktop makes a window.
    Store(Section(2), {1, 100, 100, -5, -5});
    manager_->ApplyAllWindowSettings();
    ASSERT_TRUE(Window(2).HasNativeWindow());
    // Just a lower bound is checked, since the smallest size depends on the window system.
    EXPECT_GE(Window(2).GetWindowWidth(), 0);
    EXPECT_GE(Window(2).GetClientWidth(), 0);
    EXPECT_EQ(Window(2).GetX(), 100);
    Window(2).Destroy();

    // The manager's own section is never applied: its window opens only from the menu.
    Store("Debug Window Mgr Window Manager", {1, 10, 10, 300, 300});
    manager_->ApplyAllWindowSettings();
    EXPECT_FALSE(manager_->HasNativeWindow());
}

TEST_F(DebugWindowManagerTest, ApplyingTheFileClosesWindowsSavedClosed)
{
    // Open, it is first moved to the saved place, then closed there.
    Window(0).Create(200, 200, 10, 10);
    Store(Section(0), {0, 70, 80, 300, 200});
    // Never opened during the run, it has no placement of its own: the file keeps what it held.
    Store(Section(1), {3, 70, 80, 300, 200});
    // "ON" other than 1 counts as closed.
    Window(2).Create(200, 200, 10, 10);
    Store(Section(2), {2, 70, 80, 300, 200});

    manager_->ApplyAllWindowSettings();
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_FALSE(Window(i).HasNativeWindow()) << i;
    // The recorded rectangle is the stored one, not the one the window was opened with, which
    // shows that the move comes before the close.
    EXPECT_EQ(Saved(Section(0)), (Placement{0, 70, 80, 300, 200}));
    // ON is still 3: a window that was not opened has nothing to record, so its section is left
    // untouched.
    EXPECT_EQ(Saved(Section(1)), (Placement{3, 70, 80, 300, 200}));
    // ON went from 2 to 0 because this window was open and closing it recorded the state.
    EXPECT_EQ(Saved(Section(2)), (Placement{0, 70, 80, 300, 200}));
}

TEST_F(DebugWindowManagerTest, ShutdownSaveWritesEveryPlacementOnceAndKeepsTheOpenStates)
{
    // Values that the save must overwrite, so that stale ones would be noticed.
    Store(Section(0), {1, 1, 1, 1, 1});
    // Saved open by an earlier run and kept closed by this one (the debug lock does that).
    Store(Section(2), {1, 300, 200, 350, 250});
    Window(0).Create(200, 100, 10, 10);
    // Negative coordinates are legal for a window partly off the screen and must survive being
    // saved and read back.
    plat::MoveWindow(Window(0).GetHwnd(), -8, -30, 640, 480);
    Window(1).Create(200, 100, 10, 10);
    plat::MoveWindow(Window(1).GetHwnd(), 20, 30, 240, 180);
    Window(1).Destroy(); // closed earlier in the run: its last rectangle is kept
    OpenManager();

    const int writes = CountReplaces([&] { manager_->SaveAllWindowSettings(); });
    EXPECT_EQ(writes, 1) << "one replace of the file for all windows";
    // Window 0 is saved as open and window 1 as closed with its last rectangle. Window 2 was not
    // opened in this run, so its section keeps both its placement and its open state.
    EXPECT_EQ(Saved(Section(0)), (Placement{1, -8, -30, 640, 480}));
    EXPECT_EQ(Saved(Section(1)), (Placement{0, 20, 30, 240, 180}));
    EXPECT_EQ(Saved(Section(2)), (Placement{1, 300, 200, 350, 250}));
    // Outer leaves `on` at -1 here, so this also checks that no ON key is written for the manager
    // itself.
    EXPECT_EQ(Saved("Debug Window Mgr Window Manager"), Outer(*manager_));

    // Positions are stored unsigned; the sections are the windows' titles and class names.
    const std::string text = FileText();
    EXPECT_NE(text.find("[" + Section(0) + "]"), std::string::npos) << text;
    // 4294967288 is 2^32 - 8 and 4294967266 is 2^32 - 30, the unsigned forms of -8 and -30.
    EXPECT_NE(text.find("POS_X=4294967288"), std::string::npos) << text;
    EXPECT_NE(text.find("POS_Y=4294967266"), std::string::npos) << text;
    EXPECT_NE(text.find("[Debug Window Mgr Window Manager]"), std::string::npos) << text;

    // The next start puts the window saved open back where it was.
    Window(0).Destroy();
    // Replaces what closing the window has just recorded, so that the section says open again, at
    // a new place.
    Store(Section(0), {1, 30, 40, 640, 480});
    manager_->ApplyAllWindowSettings();
    EXPECT_EQ(Outer(Window(0)), (Placement{-1, 30, 40, 640, 480}));
    // The save recorded this window as closed, so applying the file leaves it closed.
    EXPECT_FALSE(Window(1).HasNativeWindow());
}

TEST_F(DebugWindowManagerTest, ARunThatOpensNoWindowLeavesTheFileAlone)
{
    Store(Section(0), {1, 30, 40, 640, 480});
    // Kept as raw text, so that even a rewrite with equal values but a different layout would be
    // noticed.
    const std::string before = FileText();
    // Closing a window that never opened, then the shutdown save.
    EXPECT_EQ(CountReplaces(
                  [&]
                  {
                      // A window that was not opened has no rectangle, so closing it must not
                      // record one.
                      Window(1).Destroy();
                      manager_->SaveAllWindowSettings();
                  }),
              0);
    EXPECT_EQ(FileText(), before);

    fs::remove(kFile);
    // With no file present, the save must not create an empty one either.
    manager_->SaveAllWindowSettings();
    EXPECT_FALSE(fs::exists(kFile));
}

TEST_F(DebugWindowManagerTest, StartUpRemovesWhatAnInterruptedSaveLeft)
{
    // The clean-up happens when the manager starts, so the one made by SetUp has to go before the
    // leftovers are put in place.
    DebugWindowManager::Release();
    // Both files begin with a dot and the settings file's name; the ending decides. The one ending
    // in a1B2c3 is removed and the one ending in bak is kept. Each stream is a temporary that
    // closes at the end of its statement, so the contents are on disk before the manager starts.
    std::ofstream(".Debug Windows Settings.txt.a1B2c3") << "[half";
    std::ofstream(".Debug Windows Settings.txt.bak") << "a copy of the user's own";
    manager_ = DebugWindowManager::AddRef();
    EXPECT_FALSE(fs::exists(".Debug Windows Settings.txt.a1B2c3"));
    EXPECT_TRUE(fs::exists(".Debug Windows Settings.txt.bak"));
}

TEST_F(DebugWindowManagerTest, AFailedSaveIsLogged)
{
    Store(Section(0), {1, 30, 40, 640, 480});
    // Leaves the owner just the right to read, which is the condition named in the logged message.
    fs::permissions(kFile, fs::perms::owner_read);
    // Without a window opened in this run the save would have nothing to write and could not fail.
    Window(0).Create(200, 100, 10, 10);
    const std::vector<std::string> lines = CaptureLog([&] { manager_->SaveAllWindowSettings(); });
    // One line for the whole save, not one for each window or key.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "The debug window placements could not be written to .\\Debug Windows Settings.txt "
                        "(the file is read-only)");
    // The failed save leaves the earlier contents readable and unchanged.
    EXPECT_EQ(Saved(Section(0)), (Placement{1, 30, 40, 640, 480}));
}

TEST_F(DebugWindowManagerTest, ReleasingTheManagerStopsTheRecording)
{
    Window(0).Create(200, 100, 10, 10);
    DebugWindowManager::Release();
    // The hook is static and would outlive the manager, so releasing the manager has to clear it
    // before a window closes and calls it.
    EXPECT_EQ(Win32DebugWindow::GetSaveSettingsHook(), nullptr);
    Window(0).Destroy();
    // The window was open and has a rectangle, so a missing file means that the close was not
    // recorded.
    EXPECT_FALSE(fs::exists(kFile));
    // Takes a fresh reference for TearDown to release.
    manager_ = DebugWindowManager::AddRef();
}

} // namespace
