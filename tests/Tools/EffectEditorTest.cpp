// The effect-source editor, its observer registry and the effect manager window over a headless
// device and the fake toolkit: what a build shows and writes, effects that come and go while the
// window is open, and the list's scrolling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Display/DisplayTestFixture.h"
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Platform/System/File.h"
#include "Platform/System/MessageBox.h"
#include "Tools/DebugWindowManager.h"
#include "Tools/FXMgrWindow.h"
#include "Tools/FakeDesktop.h"
#include "Tools/HLSLEditWindow.h"
#include "Tools/Mediator.h"
#include "Tools/Observer.h"
#include "Tools/Subject.h"

namespace
{

namespace fs = std::filesystem;

// OnNotify answers with the observer's own running count, so the value Notify passes back tells
// both which observer ran last and how often it had run by then.
class Counter : public Observer
{
public:
    int OnNotify(Subject*) override { return ++calls; }
    int calls = 0;
};

TEST(MediatorTest, ObserversRunInOrderAndNeverAfterTheyAreGone)
{
    // Declared outside the blocks so that it outlives the observers attached to it; that lets the
    // test notify a subject whose observers are already destroyed.
    Subject subject;
    {
        Counter early;
        subject.Attach(&early);
        EXPECT_EQ(subject.Notify(), 0) << "no mediator: nobody is told";
        EXPECT_EQ(early.calls, 0);
    }
    Mediator::AddRef();
    {
        Counter twice;
        Counter once;
        subject.Attach(&twice);
        subject.Attach(&once);
        subject.Attach(&twice);
        // The call order is twice, once, twice, and the answers are 1, 1 and 2. If the second
        // attach of the same observer were dropped, the last answer would be 1 from once.
        EXPECT_EQ(subject.Notify(), 2) << "the last observer's answer";
        EXPECT_EQ(twice.calls, 2);
        EXPECT_EQ(once.calls, 1);
        subject.Detach(&twice);
        subject.Notify();
        EXPECT_EQ(twice.calls, 2) << "one detach removes every occurrence";
        EXPECT_EQ(once.calls, 2);
    }
    // Both observers went out of scope while attached.
    EXPECT_TRUE(Mediator::Instance()->GetObservers(&subject).empty());
    EXPECT_EQ(subject.Notify(), 0);
    {
        // Locals are destroyed in reverse order, so watcher goes first and then its subject, both
        // while the mediator still exists. The block passes if neither destructor trips over the
        // other's entry.
        Subject gone;
        Counter watcher;
        gone.Attach(&watcher);
    }
    Subject silent;
    EXPECT_EQ(silent.Notify(), 0) << "a subject without observers";
    // Balances the AddRef above. The outer subjects are destroyed only at the end of the function,
    // so their destructors run after this release.
    Mediator::Release();
}

constexpr const char* kLake = "Resources\\FX Files\\Lake.fxo";
// These paths are the keys of the effect manager's map, so tests compare them literally,
// backslashes included, although the files are staged with forward slashes.
constexpr const char* kSnow = "Resources\\FX Files\\Snow.fxo";
constexpr const char* kGood = "float4 Colour;\ntechnique { pass { } }\n";
constexpr const char* kBroken = "float4 Colour\ntechnique { pass { } }\n";

// The game folder beside the effect sources, as the build stages it; the editor switched on in the
// settings, as after its first opening through the window list.
class EffectEditorTest : public zr::test::DisplayTest
{
protected:
    // The files are staged first, then the working folder changes, then the managers start, and
    // the window comes last because it lists what the effect manager holds. A failed assertion
    // here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        desktop_.Start();
        toolkit_ = &desktop_.Toolkit();
        Put("src/Display/Source/FX Files/Lake.fx", kGood);
        Put("src/Display/Source/FX Files/Snow.fx", "float4 Flake;\ntechnique { pass { } }\n");
        Put("game/Resources/FX Files/Lake.fxo", kGood);
        Put("game/Resources/FX Files/Snow.fxo", "float4 Flake;\ntechnique { pass { } }\n");
        // The section name must equal what SectionOf gives for the editor, or the editor would
        // count as switched off. The position lets a test tell that the window was opened from
        // these settings.
        Put("game/Debug Windows Settings.txt",
            "[FXEditWindow Text Edit Window]\nON=1\nPOS_X=300\nPOS_Y=40\nWIDTH=500\nHEIGHT=400\n");
        // The tests and the code under test use relative paths such as "../src" and
        // "Lake.fx.temp", which resolve only from the game folder.
        fs::current_path(desktop_.Dir() / "game");
        // Any message box is answered with No at once, so no test waits for a user. TearDown takes
        // the responder out again because it is set globally.
        plat::SetMessageBoxResponder([](std::string_view, std::string_view, plat::MessageBoxButtons)
                                     { return static_cast<int>(plat::kIdNo); });
        DisplayTest::SetUp();
        Mediator::AddRef();
        windows_ = DebugWindowManager::AddRef();
        windows_->SetTitle(nullptr, "Debug Window Mgr");
        zr::TextureResourceMgr::AddRef();
        mgr_ = zr::FXResourceMgr::AddRef();
        window_ = std::make_unique<zr::FXMgrWindow>();
        window_->SetTitle(nullptr, "Select FX");
        // Lake is loaded before the window exists, so the first paint already makes one row and
        // tests can click row 0 straight away.
        lake_ = mgr_->LoadFX(kLake);
        ASSERT_NE(lake_.Get(), nullptr);
        window_->Create(300, 200, 10, 10);
        ASSERT_TRUE(window_->HasNativeWindow());
        Paint();
    }

    // Runs roughly backwards through SetUp: the window goes before the managers it reads, and the
    // effect handles are emptied before the effect manager that issued them is released.
    void TearDown() override
    {
        window_.reset();
        lake_ = {};
        snow_ = {};
        zr::FXResourceMgr::Release();
        zr::TextureResourceMgr::Release();
        DebugWindowManager::Release();
        Mediator::Release();
        DisplayTest::TearDown();
        plat::SetMessageBoxResponder({});
        desktop_.Stop();
    }

    // Paths are taken from the desktop's folder, not from the working folder. Binary mode keeps
    // the line ends as given, since tests compare texts and caret offsets exactly.
    void Put(const std::string& path, const std::string& text)
    {
        const fs::path file = desktop_.Dir() / path;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // The message is handled before the call returns, so the buttons and painted names can be
    // checked on the next line.
    void Paint() { plat::SendMessage(window_->GetHandle(), plat::kMsgPaint, 0, 0); }
    HLSLEditWindow& Editor() { return window_->GetEditor(); }
    // The assertion leaves only this helper: with a row out of range the failure is recorded, no
    // click happens and the calling test goes on.
    void ClickEdit(std::size_t row)
    {
        ASSERT_LT(row, window_->GetButtons().size());
        toolkit_->Click(window_->GetButtons()[row].handle);
    }
    void PressF7() { toolkit_->Key(Editor().GetEditor(), HLSLEditWindow::kBuildKey); }
    std::vector<std::string> Messages()
    {
        std::vector<std::string> lines;
        const plat::WindowHandle list = Editor().GetMessageList();
        for (int i = 0; i < toolkit_->ListCount(list); ++i)
            lines.push_back(toolkit_->ListItem(list, i));
        return lines;
    }
    std::vector<std::string> PaintedNames()
    {
        std::vector<std::string> names;
        for (const plat::PaintedText& t : toolkit_->GetPaintedTexts(window_->GetHandle()))
            names.push_back(t.text);
        return names;
    }
    // The old text is cleared directly and the new one typed as a user would, after which the
    // editor is expected to report a pending build.
    void Retype(const std::string& text)
    {
        toolkit_->SetText(Editor().GetEditor(), "");
        toolkit_->Type(Editor().GetEditor(), text);
    }

    FakeDesktop desktop_;
    plat::FakeToolkit* toolkit_ = nullptr;
    DebugWindowManager* windows_ = nullptr;
    zr::FXResourceMgr* mgr_ = nullptr;
    std::unique_ptr<zr::FXMgrWindow> window_;
    // Holding this handle keeps the effect loaded. Assigning an empty one takes its entry out of
    // the manager's map when no other handle is left, which is how tests make an effect go away.
    zr::FXHandle lake_;
    zr::FXHandle snow_;
};

// The folder prefix is nineteen characters long. A longer name loses the prefix and its last
// letter in both forms; a name of nineteen or fewer is listed whole, while its source name still
// loses the last letter, so "a.fxo" gives "a.fxo" and "a.fx".
TEST(FXMgrWindowNames, TheListedAndSourceNamesDropTheFolderAndTheLastLetter)
{
    struct Case
    {
        const char* effect;
        const char* listed;
        const char* source;
    };
    const Case cases[] = {
        {"Resources\\FX Files\\Lake.fxo", "Lake.fx", "Lake.fx"},
        {"Resources\\FX Files\\X", "", ""}, // twenty letters: nothing left
        {"Resources\\FX Files\\", "Resources\\FX Files\\", "Resources\\FX Files"}, // nineteen
        {"a.fxo", "a.fxo", "a.fx"},
        {"", "", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(zr::FXMgrWindow::ListedName(c.effect), c.listed) << c.effect;
        EXPECT_EQ(zr::FXMgrWindow::SourceNameOf(c.effect), c.source) << c.effect;
    }
}

TEST_F(EffectEditorTest, EditOpensTheSourceAndABuildShowsItsMessagesAndKeepsTheCopy)
{
    EXPECT_EQ(PaintedNames(), std::vector<std::string>{"Lake.fx"});
    EXPECT_EQ(window_->GetTitle(), "Select FX");
    EXPECT_EQ(DebugWindowManager::SectionOf(Editor()), "FXEditWindow Text Edit Window");

    // A build before any "Edit" does nothing.
    Editor().Create(400, 300, 0, 0);
    // The typed text is broken on purpose: had the key press compiled it, the list would show an
    // error instead of "No Errors."
    toolkit_->Type(Editor().GetEditor(), kBroken);
    PressF7();
    EXPECT_EQ(Messages(), std::vector<std::string>{"No Errors."});
    // The qualified call runs the base class's Destroy directly, past any override. The steps
    // below need the settings to still say ON, so that "Edit" opens the editor at its saved place.
    Editor().QF::Win32_Window::Destroy();

    ClickEdit(0);
    ASSERT_TRUE(Editor().HasNativeWindow()) << "the settings say ON";
    EXPECT_EQ(Editor().GetWindowRect().left, 300);
    EXPECT_EQ(Editor().GetText(), kGood);
    EXPECT_EQ(window_->GetSourceName(), "Lake.fx");
    // The window hands the editor a text, not a file to own: the source's name is kept by the
    // effect window and the editor's own file name stays empty.
    EXPECT_TRUE(Editor().GetFileName().empty());
    const plat::Effect* running = lake_->GetEffect();

    struct Case
    {
        const char* source;
        std::vector<std::string> messages;
        bool newCode;
    };
    const Case cases[] = {
        {kBroken, {"(2,1): error: expected ';' but found 'technique'"}, false},
        {kGood, {"No Errors."}, true},
        {kGood, {"No Errors."}, true}, // twice in a row
        {"float4 A;\nfloat4 B\n\n", {"(4,1): error: expected ';' but found the end of the file"}, false},
    };
    for (const Case& c : cases)
    {
        // Removes the copy left by an earlier round, so that its presence below can only come from
        // this build. Removing a file that isn't there is no error.
        fs::remove("Lake.fx.temp");
        Retype(c.source);
        EXPECT_TRUE(Editor().IsBuildPending());
        PressF7();
        EXPECT_FALSE(Editor().IsBuildPending());
        EXPECT_EQ(Messages(), c.messages) << c.source;
        // "No Errors." fills a line in the list but does not count as a message here, so the flag
        // is the opposite of newCode.
        EXPECT_EQ(Editor().HasMessages(), !c.newCode);
        EXPECT_EQ(fs::exists("Lake.fx.temp"), c.newCode) << c.source;
        if (c.newCode)
        {
            std::string copy;
            ASSERT_TRUE(plat::File::ReadAll("Lake.fx.temp", copy, true));
            EXPECT_EQ(copy, c.source);
            EXPECT_NE(lake_->GetEffect(), running) << "the handle draws the new code";
            running = lake_->GetEffect();
        }
        else
        {
            EXPECT_EQ(lake_->GetEffect(), running) << "the running effect stays";
        }
    }
    // F7 without a change still builds; the source itself is never written by a build.
    Retype(kBroken);
    PressF7();
    PressF7();
    // Two builds of the same broken text leave one line, which shows that a build replaces the
    // list instead of adding to it.
    EXPECT_EQ(Messages().size(), 1u);
    std::string source;
    ASSERT_TRUE(plat::File::ReadAll("../src/Display/Source/FX Files/Lake.fx", source, true));
    EXPECT_EQ(source, kGood);

    // A double click on the message puts the caret at the end of line 2.
    toolkit_->DoubleClick(Editor().GetMessageList(), 0);
    const int endOfLine2 = static_cast<int>(std::string(kBroken).find('\n', 14));
    EXPECT_EQ(toolkit_->GetSelection(Editor().GetEditor()), (plat::TextRange{endOfLine2, endOfLine2}));
}

TEST_F(EffectEditorTest, EffectsThatComeAndGoAreFollowedByKey)
{
    ClickEdit(0);
    ASSERT_EQ(window_->GetEditedKey(), kLake);

    // A further effect gets its button at the next paint, in the map's order.
    snow_ = mgr_->LoadFX(kSnow);
    // Loading alone adds no button; the list is compared with the manager's effects when the
    // window paints.
    ASSERT_EQ(window_->GetButtons().size(), 1u);
    Paint();
    ASSERT_EQ(window_->GetButtons().size(), 2u);
    EXPECT_EQ(PaintedNames(), (std::vector<std::string>{"Lake.fx", "Snow.fx"}));

    // The edited effect goes (its village destroyed): a build tells so and touches nothing.
    lake_ = {};
    ASSERT_EQ(mgr_->GetEffects().count(kLake), 0u);
    Retype(kGood);
    PressF7();
    EXPECT_EQ(Messages(), std::vector<std::string>{"Lake.fx is no longer loaded; nothing was built."});
    EXPECT_FALSE(fs::exists("Lake.fx.temp"));

    // A stale button finds no effect; after the paint the one button left is Snow's.
    ClickEdit(0);
    EXPECT_EQ(window_->GetEditedKey(), kLake);
    Paint();
    ASSERT_EQ(window_->GetButtons().size(), 1u);
    EXPECT_EQ(window_->GetButtons()[0].key, kSnow);
    ClickEdit(0);
    EXPECT_EQ(window_->GetEditedKey(), kSnow);
    EXPECT_EQ(window_->GetSourceName(), "Snow.fx");

    // The same count with another effect in place rebuilds the buttons too.
    lake_ = mgr_->LoadFX(kLake);
    // No paint happens between the load and this release, so the window goes from one effect to
    // one effect. Comparing counts alone would leave Snow's button in place; the keys have to be
    // compared.
    snow_ = {};
    Paint();
    ASSERT_EQ(window_->GetButtons().size(), 1u);
    EXPECT_EQ(window_->GetButtons()[0].key, kLake);
}

TEST_F(EffectEditorTest, EditOpensTheEditorOnlyOnceItIsSwitchedOnInTheWindowList)
{
    const std::vector<std::string> switchedOff{
        "Editing Lake.fx: the editor is switched off; tick FXEditWindow in the Debug Window Mgr to open it"};
    auto editLines = []
    {
        std::vector<std::string> lines;
        // Searching backwards from position 0 can match only at the start of the line, so this
        // keeps the lines that begin with "Editing ".
        for (const zr::test::CapturedLine& line : zr::test::CapturedLog())
            if (line.text.rfind("Editing ", 0) == 0)
                lines.push_back(line.text);
        return lines;
    };
    const char* const offSettings[] = {
        "[FXEditWindow Text Edit Window]\nON=0\nPOS_X=200\nPOS_Y=30\nWIDTH=400\nHEIGHT=300\n",
        nullptr, // a new developer's game folder has no settings file
    };
    for (const char* settings : offSettings)
    {
        // The working folder is the game folder, so this is the same file that Put writes. In the
        // second round it stays absent.
        fs::remove("Debug Windows Settings.txt");
        if (settings)
            Put("game/Debug Windows Settings.txt", settings);
        zr::test::CapturedLog().clear();
        ClickEdit(0);
        const char* what = settings ? settings : "no settings";
        EXPECT_FALSE(Editor().HasNativeWindow()) << what;
        EXPECT_TRUE(window_->GetSourceName().empty()) << what;
        EXPECT_EQ(editLines(), switchedOff) << what;
        EXPECT_FALSE(DebugWindowManager::IsSwitchedOn(Editor())) << what;
    }

    // Ticked in the list, it opens at once; "Edit" then brings the source in.
    windows_->Create(0, 0, 400, 300);
    const auto& titles = windows_->GetTitles();
    const auto row = std::find(titles.begin(), titles.end(), zr::FXMgrWindow::kEditorTitle);
    ASSERT_NE(row, titles.end());
    // Titles and check boxes share their order, so the offset of the title is also the number of
    // the box. The click starts without a settings file, so ticking must itself record the editor
    // as switched on.
    ASSERT_TRUE(windows_->ClickCheckBox(static_cast<std::size_t>(row - titles.begin())));
    ASSERT_TRUE(Editor().HasNativeWindow());
    EXPECT_TRUE(DebugWindowManager::IsSwitchedOn(Editor()));
    zr::test::CapturedLog().clear();
    ClickEdit(0);
    ASSERT_TRUE(Editor().HasNativeWindow());
    EXPECT_EQ(Editor().GetText(), kGood);
    EXPECT_EQ(window_->GetSourceName(), "Lake.fx");
    EXPECT_EQ(editLines(), std::vector<std::string>{"Editing Lake.fx"});

    // An open editor the file says is off is closed by "Edit", as the start of a run would close it.
    Put("game/Debug Windows Settings.txt", "[FXEditWindow Text Edit Window]\nON=0\n");
    zr::test::CapturedLog().clear();
    ClickEdit(0);
    EXPECT_FALSE(Editor().HasNativeWindow());
    EXPECT_EQ(editLines(), switchedOff);
}

TEST_F(EffectEditorTest, EditSaysWhichFolderItLookedInWhenNoSourceComesIn)
{
    // Opens Lake first, so there is a text and an edited key that the failed attempts on Snow
    // could wrongly replace.
    ClickEdit(0);
    ASSERT_EQ(window_->GetEditedKey(), kLake);
    snow_ = mgr_->LoadFX(kSnow);
    Paint();
    // The log names the real path, so symbolic links in the temporary folder's path are resolved
    // here before comparing.
    const std::string sources = fs::canonical(desktop_.Dir()).string() + "/src/Display/Source/FX Files/";
    struct Case
    {
        const char* what;
        std::function<void()> take;
    };
    // The cases build on each other: the first takes only Snow's source, the second the whole
    // source tree, and the same message is expected for both.
    const Case cases[] = {
        {"the file", [] { fs::remove("../src/Display/Source/FX Files/Snow.fx"); }},
        {"the folder", [] { fs::remove_all("../src"); }},
    };
    for (const Case& c : cases)
    {
        c.take();
        zr::test::CapturedLog().clear();
        ClickEdit(1);
        std::vector<std::string> lines;
        for (const zr::test::CapturedLine& line : zr::test::CapturedLog())
            lines.push_back(line.text);
        // The whole log is compared, unfiltered, so any extra line written by the click fails the
        // test as well.
        EXPECT_EQ(lines, std::vector<std::string>{"Editing Snow.fx: no such file in " + sources}) << c.what;
        // The editor's text and the effect its builds compile stay as they were.
        EXPECT_EQ(window_->GetEditedKey(), kLake) << c.what;
        EXPECT_EQ(window_->GetSourceName(), "Lake.fx") << c.what;
        EXPECT_EQ(Editor().GetText(), kGood) << c.what;
    }
}

TEST_F(EffectEditorTest, ScrollingMovesTheNamesAndButtonsTogether)
{
    snow_ = mgr_->LoadFX(kSnow);
    Paint();
    toolkit_->Place(window_->GetHandle(), 10, 10, 300, 40);
    // With a range ending at 60 and a page of 40, the last position is 60 - 40 + 1 = 21. That is
    // why a page down from 0 stops at 21 instead of 40.
    EXPECT_EQ(window_->GetScroll().max, 60);
    EXPECT_EQ(window_->GetScroll().page, 40);
    // Taken at scroll position 0; every later position is checked as an offset from this one.
    const plat::Rect before = plat::GetWindowRect(window_->GetButtons()[1].handle);
    struct Case
    {
        int request;
        int position;
    };
    const Case cases[] = {
        {zr::FXMgrWindow::kSbLineDown, 1},  {zr::FXMgrWindow::kSbLineUp, 0},  {zr::FXMgrWindow::kSbLineUp, 0},
        {zr::FXMgrWindow::kSbPageDown, 21}, {zr::FXMgrWindow::kSbBottom, 21}, // the last full page
        {zr::FXMgrWindow::kSbTop, 0},
    };
    for (const Case& c : cases)
    {
        // The request travels in the low word of the parameter, as in a native scroll message.
        // Each case starts from the position the previous one left, so their order matters.
        plat::SendMessage(window_->GetHandle(), plat::kMsgVScroll, plat::MakeWParam(c.request, 0), 0);
        EXPECT_EQ(window_->GetScrollPosition(), c.position) << c.request;
        EXPECT_EQ(toolkit_->GetScrollInfo(window_->GetHandle()), window_->GetScroll()) << "the bar follows";
        const std::vector<plat::PaintedText> texts = toolkit_->GetPaintedTexts(window_->GetHandle());
        ASSERT_EQ(texts.size(), 2u);
        const int rowHeight = texts[1].y - texts[0].y;
        const int textHeight = toolkit_->TextHeight(window_->GetHandle());
        // Scrolling down moves the content up pixel for pixel: at position 21 the button's top is
        // 21 lower in value than at the start.
        EXPECT_EQ(plat::GetWindowRect(window_->GetButtons()[1].handle).top, before.top - c.position)
            << "the button moves with its name " << rowHeight;
        // Each name level with the middle of its button, and the buttons one below the other.
        for (std::size_t row = 0; row < 2; ++row)
        {
            const plat::Rect button = plat::GetWindowRect(window_->GetButtons()[row].handle);
            // The button's rectangle is in screen coordinates and the painted text in client
            // coordinates, so the client origin is subtracted before they are compared.
            const int top = button.top - plat::ClientOrigin(window_->GetHandle()).y;
            // Both middles are doubled to avoid halves: twice the text's middle is 2 * y +
            // textHeight. A difference of 2 therefore allows the name to sit one pixel off its
            // button's middle, which covers rounding.
            EXPECT_LE(std::abs(2 * texts[row].y + textHeight - (2 * top + button.Height())), 2)
                << "row " << row << " at " << c.position;
        }
        // Equality is allowed, since a rectangle's bottom edge is exclusive and touching buttons
        // do not overlap.
        EXPECT_GE(plat::GetWindowRect(window_->GetButtons()[1].handle).top,
                  plat::GetWindowRect(window_->GetButtons()[0].handle).bottom);
    }
}

} // namespace
