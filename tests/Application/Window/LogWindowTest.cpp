// Debug windows and log windows over the headless window back end, with no list view: the list box
// is the model the windows keep.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Application/Window/LogWindow.h"
#include "Application/Window/LogWindowMgr.h"
#include "Application/Window/Win32DebugWindow.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"
#include "Platform/Window/SystemEvents.h"
#include "Platform/Window/Window.h"
#include "Support/TempDir.h"
#include "Support/TestLog.h"

namespace
{

namespace fs = std::filesystem;

// Drives debug windows, log windows and the log window manager through the headless back end and
// checks what they leave behind: native window state, list box lines and entries in the log core.
// The fixture resets the window system, message queue and recorded saves before a test, then
// installs a hook that collects placement saves in g_saves and starts a log. Text passed to a log
// window goes two ways, split into lines for its list and whole into the log core, so tests
// compare both. The manager fixture releases the manager first, before the log and the windows go
// down. The HTML test uses no fixture and therefore builds and releases its own log.
int g_instanceTag = 0;
// Only the address matters: it is a distinct non-null handle that the tests compare for equality
// and never read through.
QF::InstanceHandle const kInstance = &g_instanceTag;

// Stands in for the debug window manager's placement save.
struct SaveCall
{
    DebugWindowBase* window;
    bool writeOpenState;
    bool closing;
    bool wasOpen; // the native window still existed, so the placement could be read
    int x;
    int width;
};
std::vector<SaveCall> g_saves;

// Reads the window during the call, because its handle and placement are gone once the close has
// finished. A true wasOpen therefore shows that the save came before the native window was
// destroyed.
void FakeSave(DebugWindowBase* window, bool writeOpenState, bool closing)
{
    g_saves.push_back({window, writeOpenState, closing, window->GetHwnd() != plat::WindowHandle::None,
                       window->GetX(), window->GetWindowWidth()});
}

struct Entry
{
    std::uint16_t number;
    int channel;
    int level;
    std::string text;
};

// Every entry the log core holds, oldest first.
std::vector<Entry> LoggedEntries()
{
    std::vector<Entry> out;
    // The lambda captures nothing, so the vector travels through the user pointer. Each entry goes
    // in at the front, which turns the core's newest-first walk round: visits of 3, 2, 1 come out
    // as 1, 2, 3.
    LogMgr::Instance()->ForEachRecentEntry(
        [](std::uint16_t number, const QF::LogEntry& entry, void* user)
        {
            // Entries without text are left out, so the counts in the tests cover only messages
            // that have some.
            if (entry.GetText().GetLength() != 0)
                static_cast<std::vector<Entry>*>(user)->insert(
                    static_cast<std::vector<Entry>*>(user)->begin(),
                    {number, entry.GetChannel(), entry.GetLevel(), entry.GetCStr()});
            // True keeps the walk going to the next entry.
            return true;
        },
        &out);
    return out;
}

// Copies the lines into a plain vector so that a test can compare them with a literal list.
std::vector<std::string> Lines(const LogWindow& window)
{
    return {window.GetLines().begin(), window.GetLines().end()};
}

class DebugWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears windows an earlier test may have left. The queue is cleared as well, since a
        // leftover quit message would make the next PumpMessages return false.
        plat::ShutdownWindowSystem();
        plat::ClearMessageQueue();
        g_saves.clear();
        Win32DebugWindow::SetSaveSettingsHook(&FakeSave);
        // The optional lets the fixture start the log here and end it at a chosen point in
        // TearDown, instead of tying it to the fixture object's lifetime.
        log_.emplace(50);
    }
    void TearDown() override
    {
        // The log ends before the window system does. The hook and the list view are static
        // settings, so without the two resets below they would carry over into the next test.
        log_.reset();
        Win32DebugWindow::SetSaveSettingsHook(nullptr);
        LogWindow::SetListView(nullptr);
        plat::ShutdownWindowSystem();
    }

    std::optional<test::TestLog> log_;
};

// An editor-like window that wants to know about the close box first.
struct ClosingWindow : Win32DebugWindow
{
    int beforeClose = 0;
    // The number of saves at the moment BeforeClose ran; 0 proves that the callback came before
    // the save, which the final count alone could not show.
    std::size_t savesAtBeforeClose = 0;
    void BeforeClose() override
    {
        ++beforeClose;
        savesAtBeforeClose = g_saves.size();
    }
};

TEST_F(DebugWindowTest, CreateOpensAPlainDebugWindowWhereAsked)
{
    Win32DebugWindow window;
    window.SetTitle(kInstance, "Village Tweak");
    EXPECT_EQ(window.GetClassName(), "MyClassName");
    EXPECT_EQ(window.GetTitle(), "Village Tweak");
    // Setting the title opens nothing: the native handle appears only with Create, while the
    // object is in the debug window list already.
    EXPECT_EQ(window.GetHwnd(), plat::WindowHandle::None);
    EXPECT_TRUE(TAutoList<DebugWindowBase>::Contains(&window));

    ASSERT_TRUE(window.Create(300, 200, 50, 60));
    plat::WindowHandle h = window.GetHwnd();
    ASSERT_NE(h, plat::WindowHandle::None);
    EXPECT_TRUE(plat::IsWindowVisible(h));
    EXPECT_EQ(plat::GetWindowTitle(h), "Village Tweak");
    EXPECT_EQ(plat::GetWindowClassName(h), "MyClassName");
    // The visible bit is masked out because the window is shown by now; what remains must equal
    // the plain overlapped style exactly.
    EXPECT_EQ(plat::GetWindowStyle(h) & ~plat::kWsVisible, plat::kWsOverlappedWindow);
    // Create takes the client size, so 300 by 200 comes back unchanged here and the outer
    // rectangle below is larger by the frame.
    EXPECT_EQ(window.GetClientWidth(), 300);
    EXPECT_EQ(window.GetClientHeight(), 200);
    EXPECT_EQ(window.GetX(), 50);
    EXPECT_EQ(window.GetY(), 60);
    plat::Rect outer = plat::GetWindowRect(h);
    EXPECT_EQ(window.GetWindowWidth(), outer.Width());
    EXPECT_EQ(window.GetWindowHeight(), outer.Height());
    EXPECT_GT(window.GetWindowWidth(), 300) << "the frame is outside the client area";

    const QF::Win32_Window::WindowDesc& desc = window.GetDesc();
    EXPECT_FALSE(desc.sizeLimitsOn);
    // The maximum client size follows the size asked for even though the limits are switched off.
    EXPECT_EQ(desc.maxClientWidth, 300);
    EXPECT_EQ(desc.maxClientHeight, 200);
    EXPECT_FALSE(desc.quitOnDestroy);
    EXPECT_EQ(desc.classStyle, 3u);
    EXPECT_EQ(desc.showCommand, plat::kSwShow);
    EXPECT_EQ(desc.instance, kInstance);
    EXPECT_TRUE(desc.menu.Empty());

    // Plain debug windows share their class: a second one stays closed, and says it went fine.
    Win32DebugWindow second;
    second.SetTitle(kInstance, "Effects");
    EXPECT_TRUE(second.Create(300, 200, 0, 0));
    // A true result from Create does not prove that a window opened; the handle tells the two
    // cases apart.
    EXPECT_EQ(second.GetHwnd(), plat::WindowHandle::None);
    EXPECT_EQ(window.GetHwnd(), h);
}

TEST_F(DebugWindowTest, CloseBoxRecordsTheWindowAsClosedWithItsPlacement)
{
    ClosingWindow window;
    window.SetTitle(kInstance, "AI Log");
    ASSERT_TRUE(window.Create(300, 200, 50, 60));
    // Taken while the window is open, to compare later with the width the save hook saw during the
    // close.
    int width = window.GetWindowWidth();

    plat::InjectSystemEvent({plat::SystemEvent::Kind::CloseRequest, window.GetHwnd()});
    EXPECT_TRUE(QF::Win32_Window::PumpMessages()) << "a debug window never ends the program";
    EXPECT_EQ(window.GetHwnd(), plat::WindowHandle::None);
    // The class goes with its window, which frees the shared name so that the same object can be
    // opened again below.
    EXPECT_FALSE(plat::IsWindowClassRegistered("MyClassName"));
    EXPECT_EQ(window.beforeClose, 1);
    EXPECT_EQ(window.savesAtBeforeClose, 0u) << "BeforeClose runs first";
    ASSERT_EQ(g_saves.size(), 1u);
    EXPECT_EQ(g_saves[0].window, static_cast<DebugWindowBase*>(&window));
    EXPECT_TRUE(g_saves[0].writeOpenState);
    EXPECT_TRUE(g_saves[0].closing);
    EXPECT_TRUE(g_saves[0].wasOpen);
    EXPECT_EQ(g_saves[0].x, 50);
    EXPECT_EQ(g_saves[0].width, width);

    // The close message is answered by the window itself.
    ASSERT_TRUE(window.Create(300, 200, 50, 60));
    // SendMessage delivers the close directly, without PumpMessages. The result 0 means handled,
    // and the save count rises from 1 to 2 as it did for the close box.
    EXPECT_EQ(plat::SendMessage(window.GetHwnd(), plat::kMsgClose, 0, 0), 0);
    EXPECT_EQ(g_saves.size(), 2u);
}

TEST_F(DebugWindowTest, ShutdownAndTheQuitCloseDebugWindowsWithoutRecordingThem)
{
    // Keeps just the address for the list lookup after the object's lifetime has ended; it must
    // not be dereferenced then.
    const DebugWindowBase* gone = nullptr;
    {
        Win32DebugWindow window;
        window.SetTitle(kInstance, "Gone");
        ASSERT_TRUE(window.Create(300, 200, 0, 0));
        gone = &window;
    }
    // Leaving the scope destroyed the object, and its native window went with it without a call to
    // Destroy.
    EXPECT_TRUE(plat::GetTopLevelWindows().empty());
    EXPECT_FALSE(TAutoList<DebugWindowBase>::Contains(gone)) << "it left the debug window list";

    Win32DebugWindow window;
    window.SetTitle(kInstance, "Quit");
    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    // The posted quit makes PumpMessages return false and closes the window on the way out, unlike
    // a close request, after which it returns true.
    plat::PostQuitMessage(0);
    EXPECT_FALSE(QF::Win32_Window::PumpMessages());
    EXPECT_EQ(window.GetHwnd(), plat::WindowHandle::None);
    // One check covers both paths, the destructor and the quit: neither called the save hook.
    EXPECT_TRUE(g_saves.empty());
}

TEST_F(DebugWindowTest, EveryLogWindowGetsAClassOfItsOwn)
{
    LogWindow a(QF::kLogAI);
    LogWindow b(QF::kLogSound);
    a.SetTitle(kInstance, "AI Log");
    b.SetTitle(kInstance, "Sound Log");
    const std::string prefix = "Log Window";
    // Searching backwards from position 0 can match only at the start, so 0 means that the name
    // begins with the prefix.
    ASSERT_EQ(a.GetClassName().rfind(prefix, 0), 0u);
    // The number depends on how many log windows the process has made before, so only the step is
    // checked: if a is "Log Window4", b must be "Log Window5".
    int first = std::stoi(a.GetClassName().substr(prefix.size()));
    EXPECT_EQ(b.GetClassName(), prefix + std::to_string(first + 1));
    EXPECT_EQ(b.GetTitle(), "Sound Log");

    EXPECT_TRUE(a.Create(300, 200, 0, 0));
    EXPECT_TRUE(b.Create(300, 200, 0, 0));
    EXPECT_NE(a.GetHwnd(), plat::WindowHandle::None);
    EXPECT_NE(b.GetHwnd(), plat::WindowHandle::None) << "two log windows open side by side";
}

TEST_F(DebugWindowTest, TheListBoxFillsTheClientAreaAndFollowsItsSize)
{
    LogWindow window(QF::kLogAI);
    window.SetTitle(kInstance, "AI Log");
    EXPECT_EQ(window.GetListBox(), plat::WindowHandle::None);
    ASSERT_TRUE(window.Create(400, 250, 10, 10));
    plat::WindowHandle list = window.GetListBox();
    ASSERT_TRUE(plat::IsWindow(list));
    EXPECT_EQ(plat::GetParent(list), window.GetHwnd());
    EXPECT_EQ(plat::GetWindowClassName(list), "LISTBOX");
    std::uint32_t style = plat::GetWindowStyle(list);
    EXPECT_TRUE(style & plat::kWsChild);
    EXPECT_TRUE(style & plat::kWsVisible);
    EXPECT_TRUE(style & plat::kWsVScroll);
    EXPECT_TRUE(style & plat::kWsHScroll);
    EXPECT_EQ(plat::GetWindowExStyle(list), plat::kWsExClientEdge);

    // Turns the list's screen rectangle into client coordinates by subtracting the client origin.
    // The expected values then start at 0, 0 wherever the window stands and however thick its
    // frame is.
    auto listRect = [&]
    {
        plat::Point origin = plat::ClientOrigin(window.GetHwnd());
        plat::Rect r = plat::GetWindowRect(list);
        return plat::Rect{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    };
    EXPECT_EQ(listRect(), (plat::Rect{0, 0, 400, 250}));
    // The size changes in two ways, first through the window's own call and then through a system
    // event; the list has to follow both.
    window.SetClientSize(300, 200);
    EXPECT_EQ(listRect(), (plat::Rect{0, 0, 300, 200}));
    plat::InjectSystemEvent({plat::SystemEvent::Kind::Resized, window.GetHwnd(), 520, 330});
    EXPECT_EQ(listRect(), (plat::Rect{0, 0, 520, 330}));
}

TEST_F(DebugWindowTest, LogWritesOneEntryAndShowsOneLinePerTextLine)
{
    struct Case
    {
        const char* text;
        std::vector<std::string> lines;
    };
    // A newline separates lines rather than ending them, so n newlines give n + 1 lines: "x\n"
    // yields "x" and an empty line, and "\n" alone yields two empty ones.
    const Case cases[] = {
        {"a\nb", {"a", "b"}},       {"x\n", {"x", ""}},         {"\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}}, {"one line", {"one line"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Shrinking the history to 0 and growing it again drops the entries of the previous case,
        // so exactly one entry is expected each time round.
        LogMgr::Instance()->SetHistorySize(0);
        LogMgr::Instance()->SetHistorySize(50);
        LogWindow window(QF::kLogGraphics);
        window.SetTitle(kInstance, "Graphics Log");
        ASSERT_TRUE(window.Create(300, 200, 0, 0));

        LogWindow::Log(c.text, window, QF::kLogWarning);
        EXPECT_EQ(Lines(window), c.lines);
        // The top index counts from 0: the three lines of "a\n\nb" put it at 2.
        EXPECT_EQ(window.GetTopIndex(), static_cast<int>(c.lines.size()) - 1) << "the newest line shows";
        std::vector<Entry> entries = LoggedEntries();
        ASSERT_EQ(entries.size(), 1u);
        // The core receives the text unsplit, newlines included. Its channel comes from the window
        // and its level from the call.
        EXPECT_EQ(entries[0].text, c.text);
        EXPECT_EQ(entries[0].channel, QF::kLogGraphics);
        EXPECT_EQ(entries[0].level, QF::kLogWarning);
    }

    // An empty text is no message at all.
    LogMgr::Instance()->SetHistorySize(0);
    LogMgr::Instance()->SetHistorySize(50);
    LogWindow window(QF::kLogGraphics);
    window.SetTitle(kInstance, "Graphics Log");
    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    // Unlike "\n", which adds two empty lines, an empty text adds none.
    LogWindow::Log("", window, QF::kLogWarning);
    EXPECT_TRUE(Lines(window).empty());
    EXPECT_TRUE(LoggedEntries().empty());
}

TEST_F(DebugWindowTest, AClosedLogWindowStillLogsButShowsNothing)
{
    LogWindow window(QF::kLogObject);
    window.SetTitle(kInstance, "Object Log");
    LogWindow::Log("before opening", window, QF::kLogInfo);
    // AddLine feeds only the list, so with no list box this text vanishes. That is why three
    // entries are expected further down and not four.
    window.AddLine("direct");
    EXPECT_TRUE(Lines(window).empty());

    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    // The second line is 14 characters wide, which leaves a large extent behind for the reopening
    // check to tell from a fresh one.
    LogWindow::Log("shown\nlong line here", window, QF::kLogInfo);
    EXPECT_EQ(Lines(window).size(), 2u);
    window.Destroy();
    EXPECT_TRUE(Lines(window).empty()) << "the lines went with the list box";
    LogWindow::Log("while closed", window, QF::kLogInfo);

    std::vector<Entry> entries = LoggedEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].text, "before opening");
    EXPECT_EQ(entries[2].text, "while closed");

    // Opened again, the list starts empty, its extent too.
    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    EXPECT_TRUE(Lines(window).empty());
    EXPECT_EQ(window.GetHorizontalExtent(), 0);
    window.AddLine("ab");
    // Two characters plus the padding of 5. Had the extent survived from before, it would still
    // cover the 14 characters shown earlier.
    EXPECT_EQ(window.GetHorizontalExtent(), 2 * LogWindow::kNullCharWidth + 5);
}

TEST_F(DebugWindowTest, TheExtentCoversTheWidestLinePlusFiveAndNeverShrinks)
{
    struct Step
    {
        std::string line;
        int extent;
    };
    const int c = LogWindow::kNullCharWidth;
    // The extent is a running maximum of text width plus 5. The padding has to be added before
    // comparing: with a character width of 5 or less, the bare 4 * c of "abcd" does not exceed the
    // stored 3 * c + 5 and the line would be cut off.
    const Step steps[] = {
        {"abc", 3 * c + 5},         {"a", 3 * c + 5},          {"", 3 * c + 5},
        {"abcd", 4 * c + 5}, // only a few pixels wider than the last extent: still covered
        {"abcdefghij", 10 * c + 5}, {"abcdefghi", 10 * c + 5},
    };
    LogWindow window(QF::kLogPhysics);
    window.SetTitle(kInstance, "Physics Log");
    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    EXPECT_EQ(window.GetHorizontalExtent(), 0);
    int count = 0;
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.line);
        window.AddLine(s.line);
        ++count;
        EXPECT_EQ(window.GetHorizontalExtent(), s.extent);
        // The view follows the newest line even when that line is empty or leaves the extent as it
        // was.
        EXPECT_EQ(window.GetTopIndex(), count - 1);
    }

    // A list view measures in its own font.
    struct WideView : LogWindow::ListView
    {
        int changes = 0;
        // At 100 per character, "xy" measures 200, and the padding makes the 205 expected below.
        // That is also above the extent already held, so the change can be seen.
        int MeasureText(const LogWindow&, std::string_view text) override { return 100 * int(text.size()); }
        void Changed(const LogWindow&) override { ++changes; }
    } view;
    LogWindow::SetListView(&view);
    window.AddLine("xy");
    EXPECT_EQ(window.GetHorizontalExtent(), 205);
    EXPECT_EQ(view.changes, 1) << "one update per added line";
}

TEST_F(DebugWindowTest, AListKeepsTheNewestTwentyThousandLines)
{
    LogWindow window(QF::kLogMemory);
    window.SetTitle(kInstance, "Memory Log");
    ASSERT_TRUE(window.Create(300, 200, 0, 0));
    // Seven lines over the limit push out the oldest seven, "0" to "6", so "7" becomes the first
    // one kept.
    const int total = static_cast<int>(LogWindow::kMaxLines) + 7;
    for (int i = 0; i < total; ++i)
        window.AddLine(std::to_string(i));
    ASSERT_EQ(window.GetLines().size(), LogWindow::kMaxLines);
    EXPECT_EQ(window.GetLines().front(), "7");
    EXPECT_EQ(window.GetLines().back(), std::to_string(total - 1));
    // The index refers to the lines kept, not to all lines ever added, so it stops at the limit
    // minus one.
    EXPECT_EQ(window.GetTopIndex(), static_cast<int>(LogWindow::kMaxLines) - 1);
}

TEST(LogWindowHtmlTest, AMultiLineMessageIsOneRowOfTheHtmlLog)
{
    const test::TempDir folder("logwindow");
    const fs::path dir = folder.Path();
    std::string path = (dir / "VQ.html").string();
    // This test owns the log itself: it reads the HTML file, which a test::TestLog never writes.
    LogMgr::AddRef(path.c_str(), LogMgr::kDefaultColours, 11u, LogMgr::kDefaultStyles, 6u);
    LogMgr::Instance()->SetHistorySize(50);
    LogMgr::Instance()->SetFlushInterval(1);
    {
        LogWindow window(QF::kLogAI);
        window.SetTitle(kInstance, "AI Log");
        ASSERT_TRUE(window.Create(300, 200, 0, 0));
        LogWindow::Log("a\nb", window, QF::kLogInfo);
        EXPECT_EQ(Lines(window), (std::vector<std::string>{"a", "b"}));
    }
    // The log is released before the file is read, so that its output is complete. The window
    // system is shut down by hand because no fixture does it here.
    LogMgr::Release();
    plat::ShutdownWindowSystem();

    // Binary mode keeps the bytes as written, so the newline inside the message can be matched
    // literally.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string html = text.str();
    std::size_t rows = 0;
    // Starting one past the last match finds the next row. The list showed two lines for this
    // message, but the file must hold a single row.
    for (std::size_t at = html.find("<tr>"); at != std::string::npos; at = html.find("<tr>", at + 1))
        ++rows;
    EXPECT_EQ(rows, 1u);
    // The newline stays inside the pre element, which keeps both text lines in one cell.
    EXPECT_NE(html.find("<td class=\"1_3\"><pre>a\nb</pre></td></tr>\n"), std::string::npos) << html;
}

class LogWindowMgrTest : public DebugWindowTest
{
protected:
    void TearDown() override
    {
        // Releases until no instance is left, since a failed ASSERT can leave a test before its
        // own Release. The manager's windows must go before the base class ends the log and the
        // window system.
        while (zr::LogWindowMgr::Instance())
            zr::LogWindowMgr::Release();
        DebugWindowTest::TearDown();
    }
};

TEST_F(LogWindowMgrTest, EightClosedWindowsWithTheirChannelsAndTitles)
{
    struct Row
    {
        int channel;
        const char* title;
    };
    // Channels 4 and 6 have no window, so index and channel drift apart: index 4 is channel 5 and
    // index 7 is channel 9. Look windows up by channel rather than using a channel as an index.
    const Row rows[zr::LogWindowMgr::kWindowCount] = {
        {0, "Application Log"}, {1, "AI Log"},     {2, "Graphics Log"}, {3, "Input Log"},
        {5, "Memory Log"},      {7, "Object Log"}, {8, "Physics Log"},  {9, "Sound Log"},
    };
    zr::LogWindowMgr::Create(kInstance);
    zr::LogWindowMgr* mgr = zr::LogWindowMgr::Instance();
    ASSERT_NE(mgr, nullptr);
    for (int i = 0; i < zr::LogWindowMgr::kWindowCount; ++i)
    {
        SCOPED_TRACE(i);
        LogWindow& window = mgr->GetWindow(i);
        EXPECT_EQ(window.GetChannel(), rows[i].channel);
        EXPECT_EQ(window.GetTitle(), rows[i].title);
        EXPECT_EQ(window.GetInstance(), kInstance);
        EXPECT_EQ(window.GetHwnd(), plat::WindowHandle::None) << "opening is the window manager's";
        // The lookup by channel must return the very same object as the lookup by index, hence the
        // comparison of addresses.
        EXPECT_EQ(mgr->FindWindowForChannel(rows[i].channel), &window);
        EXPECT_TRUE(TAutoList<DebugWindowBase>::Contains(&window));
    }
    // 4 and 6 are the gaps in the table and 10 lies past its last channel; null is the answer for
    // a channel without a window.
    for (int channel : {4, 6, 10})
        EXPECT_EQ(mgr->FindWindowForChannel(channel), nullptr);
}

TEST_F(LogWindowMgrTest, TheFirstEightLogWindowsAreLogWindow0To7)
{
    // The class numbers run for the whole program, so count from a fresh one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 for the expected names, and prints the names to
    // stderr so that a failure shows them. The empty pattern accepts any output.
    EXPECT_EXIT(
        {
            zr::LogWindowMgr::Create(kInstance);
            std::string names;
            for (int i = 0; i < zr::LogWindowMgr::kWindowCount; ++i)
                names += zr::LogWindowMgr::Instance()->GetWindow(i).GetClassName() + ";";
            std::fprintf(stderr, "%s\n", names.c_str());
            std::exit(names == "Log Window0;Log Window1;Log Window2;Log Window3;Log Window4;Log Window5;"
                               "Log Window6;Log Window7;"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(LogWindowMgrTest, LogLinesOfWindowedChannelsGoThroughTheirWindowsWhileTheManagerExists)
{
    zr::LogWindowMgr::Create(kInstance);
    zr::LogWindowMgr* mgr = zr::LogWindowMgr::Instance();
    LogWindow& ai = mgr->GetWindow(1);
    ASSERT_TRUE(ai.Create(300, 200, 0, 0));

    // The streamed pieces are joined into one text before it is logged, so the number and the
    // newline end up in a single entry that the window shows as two lines.
    QF::LogLine(QF::kLogAI, QF::kLogInfo) << "goal " << 3 << "\nchosen";
    // Neither this channel nor the console one has a window here, so both lines reach the log core
    // without showing in a list.
    QF::LogLine(QF::kLogChannel4, QF::kLogInfo) << "no window";
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << "console";
    EXPECT_EQ(Lines(ai), (std::vector<std::string>{"goal 3", "chosen"}));
    for (int i = 0; i < zr::LogWindowMgr::kWindowCount; ++i)
    {
        if (i != 1)
        {
            EXPECT_TRUE(Lines(mgr->GetWindow(i)).empty()) << i;
        }
    }
    std::vector<Entry> entries = LoggedEntries();
    // The window writes its text to the core itself; if the line were also sent there directly,
    // there would be four entries.
    ASSERT_EQ(entries.size(), 3u) << "each line is written once";
    EXPECT_EQ(entries[0].text, "goal 3\nchosen");
    EXPECT_EQ(entries[0].channel, QF::kLogAI);
    EXPECT_EQ(entries[1].channel, QF::kLogChannel4);
    EXPECT_EQ(entries[2].channel, QF::kLogConsole);

    // Gone, the manager takes its open windows with it without recording them, and lines go
    // straight to the log core.
    zr::LogWindowMgr::Release();
    EXPECT_EQ(zr::LogWindowMgr::Instance(), nullptr);
    EXPECT_TRUE(plat::GetTopLevelWindows().empty());
    EXPECT_TRUE(g_saves.empty());
    QF::LogLine(QF::kLogAI, QF::kLogInfo) << "after";
    entries = LoggedEntries();
    // The fourth entry shows that an AI line still reaches the core once its window no longer
    // exists.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3].text, "after");
}

} // namespace
