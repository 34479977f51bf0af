// The debug windows as a developer sees them: GTK windows on a virtual X server. F10 pops the main
// window's menu up, "Open Window Mgr" shows the manager, its box opens a log window at the saved
// place with the channel's lines, the desktop's moves reach the settings, and "Exit" ends it all.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <unistd.h>

#include "Application/Window/LogWindowMgr.h"
#include "Application/Window/Win32_Window.h"
#include "Display/DisplayDevice.h"
#include "Display/FXResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"
#include "Game/World/VillageWindow.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/System/MessageBox.h"
#include "Platform/System/Profile.h"
#include "Platform/Toolkit/GtkToolkit.h"
#include "Support/TestLog.h"
#include "Tools/DebugWindowManager.h"
#include "Tools/DebugWindowView.h"
#include "Tools/FXMgrWindow.h"
#include "Tools/HLSLEditWindow.h"
#include "Tools/Mediator.h"
#include "Tools/TextEditWindow.h"

namespace
{

// The menu items carry these ids; MainProc finds them in the low word of a command's WParam, and
// the test picks an item by the same number.
constexpr std::uint32_t kExit = 40001;
constexpr std::uint32_t kOpenWindowMgr = 40002;

// Waits with the message pump running, as the game's loop would. The default bound is for a window
// system that hangs: on a machine with every core busy the server answers late, and each pump
// itself takes long in a sanitizer build.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 60000)
{
    // The steady clock is used so that a change of the machine's time neither shortens nor
    // stretches the wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // The condition is asked at least once, however small the bound. The bound is looked at only
    // between rounds, so one slow pump can run past it.
    do
    {
        // A false return means the loop has been told to quit. Nothing more will be pumped, so the
        // condition's present state is the final answer.
        if (!QF::Win32_Window::PumpMessages())
            return done();
        if (done())
            return true;
        usleep(10 * 1000);
    } while (std::chrono::steady_clock::now() < deadline);
    // Callers that only want time to pass hand in a condition that is never true and ignore this
    // result.
    return false;
}

// The main window's procedure in the menu test. "Exit" is turned into a close message, and the
// destruction of the window posts the quit that makes PumpMessages return false. F10 has no branch
// here, so opening the menu is left to the default procedure.
plat::LResult MainProc(plat::WindowHandle w, std::uint32_t m, plat::WParam wp, plat::LParam lp)
{
    if (m == plat::kMsgCommand && plat::LoWord(wp) == kExit)
        plat::SendMessage(w, plat::kMsgClose, 0, 0);
    else if (m == plat::kMsgCommand && plat::LoWord(wp) == kOpenWindowMgr)
        DebugWindowManager::Instance()->CreateAt(100, 100, 400, 600);
    else if (m == plat::kMsgDestroy)
        plat::PostQuitMessage(0);
    // Handled messages go on to the default procedure too: the close sent above comes back through
    // here and needs it to take the window down.
    return plat::DefWindowProc(w, m, wp, lp);
}

// The game's window, left to SDL, on a window system of its own.
void CreateGameWindow()
{
    // A test that fails an ASSERT returns before its own shutdown at the end, so what it left is
    // cleared here first.
    plat::ShutdownWindowSystem();
    plat::RegisterWindowClass({"Glimra", 3, &plat::DefWindowProc, {}});
    plat::CreateParams params;
    params.className = params.title = "Glimra";
    // Without kWsVisible, unlike the main window of the menu test. The handle isn't kept either,
    // as these tests never speak to this window.
    params.style = plat::kWsCaption;
    params.width = 320;
    params.height = 200;
    plat::CreateWindow(params);
}

// A language editor in miniature: a few words of the effect language in its lists.
class EffectWordsEditor : public TextEditWindow
{
public:
    // Appends, so words already in the list stay. The colour test counts on "sampler" and "float4"
    // being here and on "tex2D" being among the intrinsics.
    void FillKeywords() override { keywords_.insert(keywords_.end(), {"float4", "return", "sampler"}); }
    void FillIntrinsics() override { intrinsics_.insert(intrinsics_.end(), {"tex2D", "mul", "saturate"}); }
    using TextEditWindow::SetMessageLines;
};

// One toolkit serves the whole suite, while windows, managers and the message box responder belong
// to a single test. Each test must therefore put those back before it ends.
class GtkToolWindows : public ::testing::Test
{
protected:
    // Tries every 100 milliseconds for up to a minute. Giving up reports nothing here; the failure
    // shows in SetUp, once for each test.
    static void SetUpTestSuite()
    {
        // The server was started for us; its first answer may still be on the way.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        do
        {
            // The return value is the backend that really started, so anything but Gtk counts as
            // "not yet" and is tried again.
            if (plat::StartToolkit(plat::ToolkitBackend::Gtk) == plat::ToolkitBackend::Gtk)
                return;
            usleep(100 * 1000);
        } while (std::chrono::steady_clock::now() < deadline);
    }
    static void TearDownTestSuite() { plat::StopToolkit(); }

    // A fatal failure in SetUp keeps the test's body from running, so no plat::gtk call is made on
    // another backend.
    void SetUp() override { ASSERT_EQ(plat::GetToolkit().Backend(), plat::ToolkitBackend::Gtk); }
};

} // namespace

TEST_F(GtkToolWindows, NumbersStayInTheCLocale)
{
    // With a null locale setlocale only reports the current setting. GTK's start normally adopts
    // the user's locale, and one with a decimal comma would print 1.5 as "1,5" and upset number
    // text written or read with the C functions.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    EXPECT_STREQ(text, "1.5");
}

TEST_F(GtkToolWindows, TheMenuOpensTheManagerWhoseBoxOpensALogWindowAndExitEndsIt)
{
    // Settings left by an earlier run would otherwise decide which windows are on and where.
    // Removing a file that isn't there is no error.
    std::filesystem::remove(DebugWindowManager::kSettingsFile);
    plat::ShutdownWindowSystem();
    // The class gets MainProc here, in place of the default procedure CreateGameWindow gives it,
    // so that menu commands have an effect.
    plat::RegisterWindowClass({"Glimra", 3, &MainProc, {}});
    plat::CreateParams params;
    params.className = params.title = "Glimra";
    params.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsVisible;
    params.width = 640;
    params.height = 480;
    const plat::WindowHandle main = plat::CreateWindow(params);
    plat::Menu menu;
    menu.popups.push_back({0, "File", {{kExit, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{kOpenWindowMgr, "&Open Window Mgr", {}}}});
    plat::SetMenu(main, menu);

    // Held in an optional so that the log can be ended at a chosen point below, after the managers
    // are released but before the window system goes.
    std::optional<test::TestLog> log;
    log.emplace();
    // Balanced by the Release near the end. The manager is up before the log windows and the
    // editor, which it is to list.
    DebugWindowManager* manager = DebugWindowManager::AddRef();
    manager->SetTitle(nullptr, "Debug Window Mgr");
    InstallDebugWindowView(*manager);
    zr::LogWindowMgr::Create(nullptr);
    // A window of the longest class name the game has, listed with the logs.
    EffectWordsEditor editor;
    editor.SetTitle(nullptr, "FXEditWindow");
    LogWindow& app = zr::LogWindowMgr::Instance()->GetWindow(0);
    // The saved place is written before the log window is first opened, because it is on opening
    // that the window takes it up.
    const std::string section = DebugWindowManager::SectionOf(app);
    for (auto [key, value] :
         {std::pair{"POS_X", "520"}, {"POS_Y", "120"}, {"WIDTH", "420"}, {"HEIGHT", "300"}})
        plat::WriteProfileString(section, key, value, DebugWindowManager::kSettingsFile);

    // SendMessage runs the window procedure at once, but the popup appears only as GTK works
    // through its events, hence the wait that follows.
    plat::SendMessage(main, plat::kMsgSysKeyDown, plat::kVkF10, 0);
    ASSERT_TRUE(PumpUntil([] { return plat::gtk::PopupMenuOpen(); }));
    // The choice comes back as a command with kOpenWindowMgr, on which MainProc creates the
    // manager's window.
    ASSERT_TRUE(plat::gtk::ChoosePopupMenuItem(kOpenWindowMgr));
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(manager->GetHandle()); }));
    EXPECT_FALSE(plat::gtk::PopupMenuOpen());
    // Every class name, "Text Edit Window" among them, ends before the boxes begin.
    {
        const auto& classNames = manager->GetClassNames();
        // Makes sure the long name is really listed; without it the comparison of widths below
        // could pass on short names alone.
        ASSERT_NE(std::find(classNames.begin(), classNames.end(), std::string("Text Edit Window")),
                  classNames.end());
        const plat::WindowHandle box = manager->GetCheckBoxes()[0];
        // GTK reports a size of one pixel until it has laid a widget out, so a width above 1 means
        // the bounds can be used. Bounds that don't exist yet count as an empty rectangle and keep
        // the wait going.
        ASSERT_TRUE(
            PumpUntil([&] { return plat::gtk::GetNativeBounds(box).value_or(plat::Rect{}).Width() > 1; }));
        // The left edge of the first box stands for the whole column; a text's right end is its x
        // plus its measured width.
        const int boxes = plat::gtk::GetNativeBounds(box)->left;
        for (const auto& text : manager->GetPaintedTexts())
            EXPECT_LE(text.x + plat::GetToolkit().MeasureText(manager->GetHandle(), text.text), boxes)
                << text.text;
        // Each box on its own row, as high as the row: the theme's boxes were taller and each
        // covered the top of the next.
        const auto& boxesOfRows = manager->GetCheckBoxes();
        for (std::size_t row = 0; row < boxesOfRows.size(); ++row)
        {
            ASSERT_TRUE(PumpUntil(
                [&] {
                    return plat::gtk::GetNativeBounds(boxesOfRows[row]).value_or(plat::Rect{}).Height() > 1;
                }));
            // The wait above ended with bounds present, so the optional can be dereferenced.
            const plat::Rect bounds = *plat::gtk::GetNativeBounds(boxesOfRows[row]);
            const int rowHeight = manager->RowHeight();
            EXPECT_GE(rowHeight, plat::GetToolkit().TextHeight(manager->GetHandle()));
            // Rows follow each other without gaps: row 0 starts at kRowTop, row 2 at kRowTop plus
            // two row heights.
            EXPECT_EQ(bounds.top, DebugWindowManager::kRowTop + static_cast<int>(row) * rowHeight) << row;
            EXPECT_EQ(bounds.Height(), rowHeight) << row;
            // Relies on the names being painted first and in row order, so that the text at an
            // index belongs to the box at the same index.
            EXPECT_EQ(manager->GetPaintedTexts()[row].y, bounds.top) << row;
        }
    }

    // The first box belongs to log window 0, the one whose section was filled above. Its handle is
    // checked straight after the click, without pumping; only the native display needs a wait.
    ASSERT_TRUE(plat::gtk::ClickNatively(manager->GetCheckBoxes()[0]));
    ASSERT_NE(app.GetHwnd(), plat::WindowHandle::None);
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(app.GetListBox()); }));
    EXPECT_EQ(app.GetX(), 520);
    EXPECT_EQ(app.GetY(), 120);
    for (const char* line : {"Initialized CommandMgr", "Initialized InputMgr", "Initialized DisplayMgr"})
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << line;
    // Exactly three: the list holds what was logged just now and nothing else. The last line at
    // index 2 shows that they are kept in order.
    EXPECT_EQ(plat::GetToolkit().ListCount(app.GetListBox()), 3);
    EXPECT_EQ(plat::GetToolkit().ListItem(app.GetListBox(), 2), "Initialized DisplayMgr");

    // The desktop moves it; the window layer, and with it the settings, follow.
    ASSERT_TRUE(plat::gtk::MoveNatively(app.GetHwnd(), 540, 140));
    // The move is made on the native side, so the window layer learns of it only when the notice
    // is pumped.
    ASSERT_TRUE(PumpUntil([&] { return app.GetX() == 540 && app.GetY() == 140; }));
    PumpUntil([] { return false; }, 300); // let both windows draw
    EXPECT_TRUE(plat::gtk::SaveScreenshot("debug-windows.png"));

    manager->SaveAllWindowSettings();
    // The file held 520 before, and -1 would mean a missing key, so 540 can only come from the
    // save after the move.
    EXPECT_EQ(plat::GetProfileInt(section, "POS_X", -1, DebugWindowManager::kSettingsFile), 540);

    plat::SendMessage(main, plat::kMsgSysKeyDown, plat::kVkF10, 0);
    ASSERT_TRUE(PumpUntil([] { return plat::gtk::PopupMenuOpen(); }));
    ASSERT_TRUE(plat::gtk::ChoosePopupMenuItem(kExit));
    bool running = true;
    // The quit needs a few rounds to arrive. The count bounds the loop, so a quit that never comes
    // fails the check below and doesn't hang the test.
    for (int i = 0; i < 500 && running; ++i)
        running = QF::Win32_Window::PumpMessages();
    EXPECT_FALSE(running) << "Exit ends the loop";

    // Taken down in the reverse order of their making: the log windows go before the manager that
    // lists them, and the window system goes last.
    zr::LogWindowMgr::Release();
    DebugWindowManager::Release();
    log.reset();
    plat::ShutdownWindowSystem();
}

TEST_F(GtkToolWindows, TheTextEditorColoursItsSourceAndListsMessagesBelow)
{
    CreateGameWindow();

    std::FILE* source = std::fopen("Lake.fx", "w");
    ASSERT_NE(source, nullptr);
    std::fputs("// The lake: the sky mirrored, darker with depth\n"
               "sampler skySampler;\n"
               "float4 LakePS(float2 uv : TEXCOORD0) : COLOR\n"
               "{\n"
               "    /* the sky, then the water's own tint */\n"
               "    float4 sky = tex2D(skySampler, uv);\n"
               "    return saturate(mul(sky, \"tint // not a comment\"));\n"
               "}\n",
               source);
    // Closing writes the buffered text out; the editor opens the file by name and would otherwise
    // find it empty or cut short.
    std::fclose(source);

    EffectWordsEditor editor;
    editor.SetTitle(nullptr, "FXEditWindow");
    editor.Create(560, 400, 60, 60);
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(editor.GetEditor()); }));
    ASSERT_TRUE(editor.LoadFile("Lake.fx"));
    editor.SetMessageLines({"(6,18): error X3004: undeclared identifier 'tex2d'", "(7,12): warning X3206"});

    plat::Toolkit& toolkit = plat::GetToolkit();
    const std::string text = toolkit.GetText(editor.GetEditor());
    // Gives the colour of one character, the first of the word's first occurrence. The word must
    // be in the text: a failed search would become the offset -1.
    auto colourAt = [&](const std::string& word)
    { return toolkit.GetTextColour(editor.GetEditor(), static_cast<int>(text.find(word))); };
    EXPECT_EQ(colourAt("// The lake"), TextEditWindow::kCommentColour);
    EXPECT_EQ(colourAt("sampler"), TextEditWindow::kKeywordColour);
    EXPECT_EQ(colourAt("tex2D"), TextEditWindow::kIntrinsicColour);
    EXPECT_EQ(colourAt("/* the sky"), TextEditWindow::kCommentColour);
    EXPECT_EQ(colourAt("// not a comment"), 0u) << "inside a string";

    // Typing after the keyword keeps the colours in the native view too.
    toolkit.SetSelection(editor.GetEditor(), static_cast<int>(text.size()), static_cast<int>(text.size()));
    // One character at a time, as from a keyboard: the word passes through "f", "fl" and so on,
    // and must turn into a keyword only when complete. The source ends with a newline, so it
    // stands alone on its line.
    for (char c : std::string("float4"))
        toolkit.ReplaceSelection(editor.GetEditor(), std::string(1, c));
    // The copy in text was taken before the typing, so its size is the offset of the first typed
    // letter.
    EXPECT_EQ(toolkit.GetTextColour(editor.GetEditor(), static_cast<int>(text.size())),
              TextEditWindow::kKeywordColour);
    EXPECT_TRUE(editor.IsModified());

    // A message names its line: the caret goes to its end.
    ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(editor.GetMessageList()); }));
    // The selection tells the editor which message is meant. The double click is then sent by
    // hand, with the list's id and the notification packed into the WParam as a real list would do
    // it.
    toolkit.ListSetSelection(editor.GetMessageList(), 0);
    plat::SendMessage(editor.GetHandle(), plat::kMsgCommand,
                      plat::MakeWParam(TextEditWindow::kMessageListId, plat::kLbnDblClk),
                      static_cast<plat::LParam>(editor.GetMessageList()));
    const int lineEnd = static_cast<int>(text.find("uv);") + 4);
    EXPECT_EQ(toolkit.GetSelection(editor.GetEditor()), (plat::TextRange{lineEnd, lineEnd}));

    PumpUntil([] { return false; }, 400); // let it draw
    EXPECT_TRUE(plat::gtk::SaveScreenshot("text-editor.png"));

    // Closing the modified text asks; "No" lets it go.
    int asked = 0;
    // Answers in place of a dialog, which would wait for a user. The question comes up because the
    // typing left the text modified.
    plat::SetMessageBoxResponder(
        [&](std::string_view, std::string_view question, plat::MessageBoxButtons)
        {
            ++asked;
            EXPECT_EQ(question, "Save Changes to Untitled?");
            return static_cast<int>(plat::kIdNo);
        });
    // SendMessage returns only when the close has been dealt with, question included, so the
    // results can be checked without pumping.
    plat::SendMessage(editor.GetHandle(), plat::kMsgClose, 0, 0);
    EXPECT_FALSE(editor.HasNativeWindow());
    EXPECT_EQ(asked, 1);
    // The responder refers to the local counter, so it must be gone before this function returns.
    plat::SetMessageBoxResponder({});
    plat::ShutdownWindowSystem();
}

namespace
{

// A game folder beside the sources, as the build stages them, with effects in it and the
// managers the effect window needs on a null device; the working folder is the game's meanwhile.
class EffectFolder
{
public:
    // Tests count lines and columns in this text and search it for "true;", so a change of layout
    // here changes the numbers they expect.
    static constexpr const char* kQuad = "// The screen quads, blended by their alpha.\n"
                                         "technique Quad\n"
                                         "{\n"
                                         "    pass P0\n"
                                         "    {\n"
                                         "        ZEnable = false;\n"
                                         "        AlphaBlendEnable = true;\n"
                                         "        SrcBlend = SrcAlpha;\n"
                                         "        DestBlend = InvSrcAlpha;\n"
                                         "    }\n"
                                         "}\n";

    // `files` under the folder, each holding kQuad; `settings` is the windows' settings file.
    EffectFolder(const char* name, const std::vector<std::string>& files, const std::string& settings)
        : previous_(std::filesystem::current_path()), root_(previous_ / name)
    {
        // Clears what a run that was cut short may have left; a folder that doesn't exist is no
        // error.
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "game/Resources/FX Files");
        std::filesystem::create_directories(root_ / "src/Display/Source/FX Files");
        for (const std::string& path : files)
            Write(root_ / path, kQuad);
        // From here on relative names mean the game folder: the settings file below, the effects
        // and the screenshots. root_ is absolute, so the clean-up still finds it.
        std::filesystem::current_path(root_ / "game");
        Write(DebugWindowManager::kSettingsFile, settings);
        plat::PresentParameters present;
        // EXPECT and not ASSERT, because ASSERT returns from the function in a way a constructor
        // doesn't allow.
        EXPECT_EQ(system_.CreateDevice(plat::DeviceType::Hal, plat::WindowHandle::None,
                                       plat::kCreateMixedVertexProcessing, &present, &device_),
                  plat::kOk);
        // The device is in place before the resource managers are created, and the destructor
        // undoes these steps in reverse.
        zr::SetDisplayDevice(device_);
        Mediator::AddRef();
        DebugWindowManager::AddRef();
        zr::TextureResourceMgr::AddRef();
        effects_ = zr::FXResourceMgr::AddRef();
    }
    ~EffectFolder()
    {
        zr::FXResourceMgr::Release();
        zr::TextureResourceMgr::Release();
        DebugWindowManager::Release();
        Mediator::Release();
        // The shared pointer is cleared before the device is released, so that nobody can fetch a
        // device that is gone.
        zr::SetDisplayDevice(nullptr);
        if (device_)
            device_->Release();
        // The working folder lies inside root_, so it is left before the tree is deleted.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(root_);
    }
    zr::FXResourceMgr* Effects() const { return effects_; }
    // Keeps a copy of a file of the game folder where the test was started (a test artefact).
    void Keep(const std::string& file) const
    {
        // The source name is taken from the game folder, the working folder at this time. An
        // artefact of an earlier run is overwritten.
        std::filesystem::copy_file(file, previous_ / file, std::filesystem::copy_options::overwrite_existing);
    }

private:
    // A function returning void, as ASSERT needs.
    static void Write(const std::filesystem::path& path, const std::string& text)
    {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr) << path;
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }

    // The order matters: members are initialised as declared, and root_ is built from previous_.
    std::filesystem::path previous_, root_;
    // Outlives the device made from it: the destructor's body releases the device before any
    // member is destroyed.
    plat::NullGraphicsSystem system_;
    plat::GraphicsDevice* device_ = nullptr;
    zr::FXResourceMgr* effects_ = nullptr;
};

} // namespace

TEST_F(GtkToolWindows, TheEffectWindowEditsASourceAndABrokenBuildListsItsPlaces)
{
    CreateGameWindow();
    {
        // The settings section is the window's title followed by its class name, which gives the
        // editor its saved place. The enclosing block makes the folder restore the working
        // directory before the window system is shut down.
        EffectFolder folder(
            "effect-window",
            {"game/Resources/FX Files/Quad.fxo", "game/Resources/FX Files/Lake.fxo",
             "src/Display/Source/FX Files/Quad.fx"},
            "[FXEditWindow Text Edit Window]\nON=1\nPOS_X=380\nPOS_Y=60\nWIDTH=560\nHEIGHT=420\n");
        zr::FXResourceMgr* effects = folder.Effects();
        const std::string quad = EffectFolder::kQuad;
        {
            // An inner block, so that the window and the effect handles are gone before the folder
            // releases the managers they depend on.
            zr::FXMgrWindow window;
            window.SetTitle(nullptr, "Select FX");
            zr::FXHandle lake = effects->LoadFX("Resources\\FX Files\\Lake.fxo");
            zr::FXHandle quadEffect = effects->LoadFX("Resources\\FX Files\\Quad.fxo");
            ASSERT_TRUE(lake.Get() && quadEffect.Get());
            window.Create(300, 120, 40, 60);
            // The buttons aren't there when Create returns; they appear while messages are pumped.
            ASSERT_TRUE(PumpUntil([&] { return window.GetButtons().size() == 2; }));
            ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(window.GetButtons()[1].handle); }));

            // "Edit" on Quad, then a semicolon lost: F7 lists the place and the game keeps its effect.
            plat::SendMessage(window.GetButtons()[1].handle, plat::kMsgButtonClick, 0, 0);
            HLSLEditWindow& editor = window.GetEditor();
            ASSERT_TRUE(PumpUntil([&] { return plat::gtk::IsNativelyShown(editor.GetEditor()); }));
            EXPECT_EQ(editor.GetText(), quad);
            // Kept only to be compared: the same pointer later means the game still draws with the
            // old effect, another one that it was replaced.
            const plat::Effect* running = quadEffect->GetEffect();
            plat::Toolkit& toolkit = plat::GetToolkit();
            // Four characters past the start of "true;" is the semicolon itself, so replacing one
            // character there by nothing deletes it.
            const int lost = static_cast<int>(quad.find("true;") + 4);
            toolkit.SetSelection(editor.GetEditor(), lost, lost + 1);
            toolkit.ReplaceSelection(editor.GetEditor(), "");
            plat::SendMessage(editor.GetHandle(), plat::kMsgCommand,
                              plat::MakeWParam(TextEditWindow::kCmdBuild, 0), 0);
            ASSERT_EQ(toolkit.ListCount(editor.GetMessageList()), 1);
            EXPECT_EQ(toolkit.ListItem(editor.GetMessageList(), 0).rfind("(8,9): ", 0), 0u)
                << toolkit.ListItem(editor.GetMessageList(), 0);
            EXPECT_EQ(quadEffect->GetEffect(), running);
            EXPECT_FALSE(std::filesystem::exists("Quad.fx.temp"));

            PumpUntil([] { return false; }, 400); // let it draw
            EXPECT_TRUE(plat::gtk::SaveScreenshot("effect-editor.png"));
            // The screenshot lands in the game folder, which is deleted with the rest, so a copy
            // is put where the test was started.
            folder.Keep("effect-editor.png");

            // Mended, it builds: "No Errors.", the copy beside the game, the new code drawn.
            toolkit.SetSelection(editor.GetEditor(), lost, lost);
            // With an empty selection at the same offset the replacement inserts, which restores
            // the source exactly.
            toolkit.ReplaceSelection(editor.GetEditor(), ";");
            plat::SendMessage(editor.GetHandle(), plat::kMsgCommand,
                              plat::MakeWParam(TextEditWindow::kCmdBuild, 0), 0);
            EXPECT_EQ(toolkit.ListItem(editor.GetMessageList(), 0), "No Errors.");
            EXPECT_TRUE(std::filesystem::exists("Quad.fx.temp"));
            EXPECT_NE(quadEffect->GetEffect(), running);

            plat::SetMessageBoxResponder([](std::string_view, std::string_view, plat::MessageBoxButtons)
                                         { return static_cast<int>(plat::kIdNo); });
            // The qualified name calls Win32_Window's own Destroy, past any override. The editor
            // goes first, since it is reached through the effect window.
            editor.QF::Win32_Window::Destroy();
            window.QF::Win32_Window::Destroy();
            plat::SetMessageBoxResponder({});
        }
    }
    plat::ShutdownWindowSystem();
}

// A list longer than the window gets a bar that works: each request moves the names, the buttons
// and the bar together, and a list that fits leaves the bar unusable.
TEST_F(GtkToolWindows, TheEffectListScrollsWithItsBar)
{
    CreateGameWindow();
    {
        std::vector<std::string> files;
        // Numbering from 10 gives every name two digits, Fx10 to Fx21, so that sorting by name and
        // by number agree.
        for (int i = 0; i < 12; ++i)
            files.push_back("game/Resources/FX Files/Fx" + std::to_string(10 + i) + ".fxo");
        EffectFolder folder("effect-list", files, "");
        zr::FXMgrWindow window;
        window.SetTitle(nullptr, "Select FX");
        std::vector<zr::FXHandle> loaded;
        for (int i = 0; i < 2; ++i)
            loaded.push_back(
                folder.Effects()->LoadFX("Resources\\FX Files\\Fx" + std::to_string(10 + i) + ".fxo"));
        window.Create(420, 80, 260, 150);
        const plat::WindowHandle handle = window.GetHandle();
        ASSERT_TRUE(PumpUntil([&] { return window.GetButtons().size() == 2; }));
        ASSERT_TRUE(PumpUntil(
            [&]
            { return plat::gtk::GetNativeScrollBar(handle).value_or(plat::gtk::NativeScrollBar{}).shown; }));
        EXPECT_FALSE(plat::gtk::GetNativeScrollBar(handle)->usable) << "two rows fit";
        EXPECT_FALSE(plat::gtk::ScrollNatively(handle, plat::kSbLineDown));

        // Ten more make twelve, too many for the window's height.
        for (int i = 2; i < 12; ++i)
            loaded.push_back(
                folder.Effects()->LoadFX("Resources\\FX Files\\Fx" + std::to_string(10 + i) + ".fxo"));
        plat::GetToolkit().InvalidateAll();
        ASSERT_TRUE(PumpUntil([&] { return window.GetButtons().size() == 12; }));
        ASSERT_TRUE(PumpUntil([&] { return plat::gtk::GetNativeScrollBar(handle)->usable; }));
        const int page = window.GetClientHeight();
        // The range is counted in the same units as the page, which is the client height, with
        // kScrollPerButton for each effect.
        EXPECT_EQ(window.GetScroll(), (plat::ScrollInfo{0, 12 * zr::FXMgrWindow::kScrollPerButton, page, 0}));
        const plat::gtk::NativeScrollBar bar = *plat::gtk::GetNativeScrollBar(handle);
        // The window's maximum is the last value inside the range, while the native bar's end lies
        // just past it, hence the 1 added.
        EXPECT_EQ(bar.end, 12 * zr::FXMgrWindow::kScrollPerButton + 1);
        EXPECT_EQ(bar.page, page);
        EXPECT_GT(bar.width, 0);
        // The furthest position still shows a full page. With a maximum of 300 and a page of 100
        // it would be 201, showing 201 to 300.
        const int last = 12 * zr::FXMgrWindow::kScrollPerButton - page + 1;
        struct Case
        {
            int request;
            int track;
            int position;
        };
        // Each case starts where the one before ended, so their order matters. The second
        // line-down at the bottom and the line-up at the top check that the position stops at the
        // ends. The track value counts only for the thumb request.
        const Case cases[] = {
            {plat::kSbLineDown, 0, 1},        {plat::kSbLineDown, 0, 2},         {plat::kSbLineUp, 0, 1},
            {plat::kSbPageDown, 0, 1 + page}, {plat::kSbThumbTrack, 100, 100},   {plat::kSbBottom, 0, last},
            {plat::kSbLineDown, 0, last},     {plat::kSbPageUp, 0, last - page}, {plat::kSbTop, 0, 0},
            {plat::kSbLineUp, 0, 0},
        };
        // Taken while the position is still 0; after each request the first row must lie exactly
        // the position's number of pixels above these.
        const int firstButton = plat::GetWindowRect(window.GetButtons()[0].handle).top;
        const int firstName = plat::GetToolkit().GetPaintedTexts(handle).at(0).y;
        // As GTK made them: each button as high as asked, below the one before it, its caption
        // level with its effect's name.
        {
            const std::vector<plat::PaintedText> texts = plat::GetToolkit().GetPaintedTexts(handle);
            const int textHeight = plat::GetToolkit().TextHeight(handle);
            std::optional<plat::Rect> above;
            for (std::size_t row = 0; row < 3; ++row)
            {
                const plat::WindowHandle button = window.GetButtons()[row].handle;
                // Mapped first, laid out by GTK a little later.
                ASSERT_TRUE(PumpUntil(
                    [&] { return plat::gtk::GetNativeBounds(button).value_or(plat::Rect{}).Height() > 1; }));
                const plat::Rect bounds = *plat::gtk::GetNativeBounds(button);
                EXPECT_EQ(bounds.Height(), zr::FXMgrWindow::kButtonHeight) << row;
                EXPECT_EQ(bounds.Width(), zr::FXMgrWindow::kButtonWidth) << row;
                if (above)
                {
                    EXPECT_GE(bounds.top, above->bottom) << row;
                }
                // Compares the centres of text and button, both doubled to avoid halves, so 2
                // allows one pixel. A text at 10 of height 15 gives 35, a button from 7 to 27
                // gives 34, and the difference of 1 passes.
                EXPECT_LE(std::abs(2 * texts[row].y + textHeight - (bounds.top + bounds.bottom)), 2) << row;
                above = bounds;
            }
        }
        for (const Case& c : cases)
        {
            // A request at either end counts as delivered although the position stays put; false
            // is for a bar that can't be used, as with two rows above.
            ASSERT_TRUE(plat::gtk::ScrollNatively(handle, c.request, c.track)) << c.request;
            EXPECT_EQ(window.GetScrollPosition(), c.position) << c.request;
            EXPECT_EQ(plat::gtk::GetNativeScrollBar(handle)->value, c.position) << c.request;
            const std::vector<plat::PaintedText> texts = plat::GetToolkit().GetPaintedTexts(handle);
            ASSERT_EQ(texts.size(), 12u);
            EXPECT_EQ(texts[0].y, firstName - c.position) << c.request;
            EXPECT_EQ(plat::GetWindowRect(window.GetButtons()[0].handle).top, firstButton - c.position)
                << c.request;
        }

        ASSERT_TRUE(plat::gtk::ScrollNatively(handle, plat::kSbThumbTrack, 45));
        PumpUntil([] { return false; }, 400); // let it draw
        EXPECT_TRUE(plat::gtk::SaveScreenshot("effect-list.png"));
        folder.Keep("effect-list.png");
        window.QF::Win32_Window::Destroy();
    }
    plat::ShutdownWindowSystem();
}

TEST_F(GtkToolWindows, TheVillageTweakWindowsLabelsStandOnLightBoxes)
{
    CreateGameWindow();
    {
        zr::VillageWindow window;
        window.SetTitle(nullptr, "VillageTweakWindow");
        window.Create(320, 170, 420, 80); // width, height, x, y
        const plat::WindowHandle handle = window.GetHandle();
        // A pixel can be read only once the window has been drawn, so its presence serves as the
        // sign for that.
        ASSERT_TRUE(PumpUntil([&] { return plat::gtk::GetNativePixel(handle, 95, 2).has_value(); }));
        PumpUntil([] { return false; }, 300); // let it draw
        const std::vector<plat::PaintedText> labels = plat::GetToolkit().GetPaintedTexts(handle);
        ASSERT_EQ(labels.size(), 5u);
        // Right of every label the window's near-black; under each label's corner its light box,
        // which the black letters stand out from.
        EXPECT_EQ(plat::gtk::GetNativePixel(handle, 95, 2), 0x141414u);
        EXPECT_TRUE(plat::gtk::SaveScreenshot("village-tweak.png"));
        for (const plat::PaintedText& label : labels)
        {
            EXPECT_EQ(label.background, zr::VillageWindow::kLabelBackground) << label.text;
            // The label's top left pixel is background, since the letters don't reach into the
            // corner.
            EXPECT_EQ(plat::gtk::GetNativePixel(handle, label.x, label.y), 0xE6E6E6u) << label.text;
            int dark = 0;
            const int width = plat::GetToolkit().MeasureText(handle, label.text);
            for (int x = label.x; x < label.x + width; ++x)
                for (int y = label.y; y < label.y + plat::GetToolkit().TextHeight(handle); ++y)
                    dark += plat::gtk::GetNativePixel(handle, x, y).value_or(0xFFFFFF) < 0x303030u;
            EXPECT_GT(dark, 5) << label.text << ": its letters";
        }
        // Each row's field and button as wide and high as the window lays them out, the field
        // ending before its button: the theme's entries asked for 150 pixels whatever they were
        // given, and ran under the "Set Value" beside them.
        for (int row = 0; row < zr::VillageWindow::kRows; ++row)
        {
            const auto k = static_cast<std::size_t>(row);
            ASSERT_TRUE(PumpUntil(
                [&] {
                    return plat::gtk::GetNativeBounds(window.GetButtons()[k])
                               .value_or(plat::Rect{})
                               .Height() > 1;
                }));
            // The wait was for the button only, so the field's bounds may still be absent; they
            // then read as an empty rectangle and fail the checks below.
            const plat::Rect edit = plat::gtk::GetNativeBounds(window.GetEdits()[k]).value_or(plat::Rect{});
            const plat::Rect button = *plat::gtk::GetNativeBounds(window.GetButtons()[k]);
            EXPECT_EQ(edit.left, zr::VillageWindow::kEditX) << row;
            EXPECT_EQ(edit.Width(), zr::VillageWindow::kEditWidth) << row;
            EXPECT_EQ(edit.Height(), zr::VillageWindow::kControlHeight) << row;
            EXPECT_EQ(button.Width(), zr::VillageWindow::kButtonWidth) << row;
            EXPECT_LE(edit.right, button.left) << row;
            EXPECT_EQ(edit.top, button.top) << row;
            const int textHeight = plat::GetToolkit().TextHeight(handle);
            // Centres compared in doubled numbers again, so 1 allows half a pixel, which rounding
            // costs when the text's and the field's heights differ by an odd number.
            EXPECT_LE(std::abs(2 * labels[k].y + textHeight - (edit.top + edit.bottom)), 1)
                << labels[k].text << " is off its row";
        }

        window.QF::Win32_Window::Destroy();
    }
    plat::ShutdownWindowSystem();
}
