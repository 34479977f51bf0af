// The real program on an X server with its GTK tool windows, driven by real key presses and clicks:
// F10 pops the main window's menu up, "Open Window Mgr" shows the window manager once the debug
// lock is off, its box opens a log window at its saved place, and "Exit" ends the run as closing
// the window would. "Edit" in the list of effects opens the effect editor once its box in the
// window list is ticked (before that, the log says to tick it), on the sources the build stages
// beside the game folder; F7 there draws the edited effect. The screen is kept as a picture beside
// the test.
#include "GameRun.h"
#include "Support/Golden.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <iostream>

#include <memory>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace
{

// The debug windows' titles and the section of the application log's placement.
constexpr const char* kGameTitle = "Glimra";
constexpr const char* kManagerTitle = "Debug Window Mgr";
constexpr const char* kAppLogTitle = "Application Log";
constexpr const char* kAppLogSection = "[Application Log Log Window0]";
constexpr const char* kSelectFxTitle = "Select FX";
constexpr int kSelectFxRow = 8;
constexpr const char* kEditorTitle = "FXEditWindow";
constexpr int kEditorRow = 9;
constexpr const char* kFireSource = "FireBillboard.fx";
// The console's command that lifts the debug lock.
constexpr const char* kUnlock = "Tsk_Oprafe\nEcho unlocked\n";

void KeepPicture(const test::Picture& picture, const std::string& name)
{
    EXPECT_TRUE(test::WritePng(name, picture)) << name;
}

// The editor's answer to each "Edit": which source it opened, or that there was none.
std::vector<std::string> EditLines(const e2e::GameRun& run)
{
    std::vector<std::string> lines;
    for (const std::string& entry : run.LogEntries())
        if (entry.rfind("Editing ", 0) == 0)
            lines.push_back(entry);
    return lines;
}

class DesktopRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop_.IsOpen())
            GTEST_SKIP() << "no X server with XTest";
    }
    // A failed run keeps the screen as it was when the test gave up, the game still on it.
    void TearDown() override
    {
        if (HasFailure() && desktop_.IsOpen())
            KeepPicture(desktop_.Screenshot(),
                        std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                            "-failed.png");
        if (HasFailure() && run_)
            std::cerr << run_->LastSeen();
        run_.reset();
    }

    e2e::GameRun& NewRun(const std::string& script)
    {
        run_ = std::make_unique<e2e::GameRun>(script);
        return *run_;
    }

    // Starts the game and waits until its window is up and its first logic step (which runs the
    // start-up script) is behind it. Without a toolkit named, the game picks its own, as it does
    // started by ./run.sh.
    void StartGame(e2e::GameRun& run, const char* toolkit = nullptr)
    {
        if (toolkit != nullptr)
            run.SetEnv("GLIMRA_TOOLKIT", toolkit);
        run.SetEnv("GLIMRA_AUDIO", "null");
        // The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell
        // the blocks Mesa keeps from ours.
        run.SetEnv("LSAN_OPTIONS", "detect_leaks=0");
        ASSERT_TRUE(run.Start());
        ASSERT_TRUE(e2e::PollUntil([&] { return (game_ = desktop_.FindWindow(kGameTitle)).has_value(); }))
            << run.StandardError();
        ASSERT_TRUE(run.WaitForLogText("unlocked"));
    }

    // F10 at the game's window: the menu's bar comes up as a pop-up menu. Pressed once: a second
    // F10 would reach the menu, not the game.
    std::optional<e2e::XWindow> PopUpMainMenu()
    {
        desktop_.Focus(*game_);
        desktop_.PressKey("F10");
        if (!e2e::PollUntil([&] { return !desktop_.PopupMenus().empty(); }))
            return std::nullopt;
        return desktop_.PopupMenus().back();
    }

    // Opens the bar's entry (0 "File", 1 "&Window") and clicks the single item of its submenu.
    bool ChooseFromMainMenu(e2e::XWindow bar, int entry)
    {
        const auto rect = desktop_.Geometry(bar);
        if (!rect)
            return false;
        // Two entries of one height fill the bar.
        desktop_.Click(rect->x + rect->width / 2, rect->y + rect->height * (1 + 2 * entry) / 4);
        std::optional<e2e::ScreenRect> submenu;
        if (!e2e::PollUntil(
                [&]
                {
                    const auto menus = desktop_.PopupMenus();
                    if (menus.size() < 2)
                        return false;
                    submenu = desktop_.Geometry(menus.back() == bar ? menus.front() : menus.back());
                    return submenu.has_value();
                }))
            return false;
        desktop_.Click(submenu->x + submenu->width / 2, submenu->y + submenu->height / 2);
        return true;
    }

    // "&Window" / "&Open Window Mgr": the manager's window.
    std::optional<e2e::XWindow> OpenWindowManager()
    {
        const auto bar = PopUpMainMenu();
        if (!bar || !ChooseFromMainMenu(*bar, 1))
            return std::nullopt;
        std::optional<e2e::XWindow> manager;
        e2e::PollUntil([&] { return (manager = desktop_.FindWindow(kManagerTitle)).has_value(); });
        return manager;
    }

    // Ticks the manager's box of the row (the debug windows in the order they were made) with the
    // keyboard: the boxes are its stops from the top down, and the manager gives the focus back to
    // the box that had it, the one of row `from` (none yet: -1). The window with that title comes up.
    std::optional<e2e::XWindow> TickRow(e2e::XWindow manager, int row, const char* title, int from = -1)
    {
        desktop_.Focus(manager);
        for (int stop = from; stop < row; ++stop)
            desktop_.PressKey("Tab");
        desktop_.PressKey("space");
        std::optional<e2e::XWindow> window;
        e2e::PollUntil([&] { return (window = desktop_.FindWindow(title)).has_value(); });
        return window;
    }

    // The window list, then its "Select FX" box: the list of effects, once its names are drawn by
    // the paint that makes its buttons, so that from then on the buttons take the keys. The window
    // list is kept in manager_.
    std::optional<e2e::XWindow> OpenEffectList()
    {
        manager_ = OpenWindowManager();
        if (!manager_)
            return std::nullopt;
        const auto effects = TickRow(*manager_, kSelectFxRow, kSelectFxTitle);
        if (!effects)
            return std::nullopt;
        const auto drawn = [&]
        {
            const auto rect = desktop_.Geometry(*effects);
            return rect && e2e::ShowsText(desktop_.Screenshot(), {rect->x + 60, rect->y + 10, 30, 30});
        };
        if (!e2e::PollUntil(drawn))
            return std::nullopt;
        return effects;
    }

    struct EditPresses
    {
        std::size_t answered = 0; // "Editing" lines in the log before the first press
        bool tabFirst = true;     // false: the first row's button has the focus already
        bool everyRowHasASource = false;
    };
    // Presses each row's "Edit" in turn, each answered in the log before the next is pressed,
    // until the source is the one opened; then the editor's window and where it stands.
    void EditRowsUntil(const e2e::GameRun& run, const std::string& source, const EditPresses& presses,
                       std::optional<e2e::XWindow>* editor, std::optional<e2e::ScreenRect>* editorRect)
    {
        std::size_t answered = presses.answered;
        bool opened = false;
        for (int row = 0; row < 100 && !opened; ++row)
        {
            if (row > 0 || presses.tabFirst)
                desktop_.PressKey("Tab");
            desktop_.PressKey("space");
            std::vector<std::string> edits;
            ASSERT_TRUE(e2e::PollUntil(
                [&]
                {
                    edits = EditLines(run);
                    return edits.size() > answered;
                }))
                << "the Edit of row " << row << " got no answer";
            answered = edits.size();
            if (presses.everyRowHasASource)
            {
                ASSERT_EQ(edits.back().find(": "), std::string::npos) << edits.back();
            }
            opened = edits.back() == "Editing " + source;
        }
        ASSERT_TRUE(opened);
        *editor = desktop_.FindWindow(kEditorTitle);
        ASSERT_TRUE(editor->has_value());
        ASSERT_TRUE(e2e::PollUntil([&] { return (*editorRect = desktop_.Geometry(**editor)).has_value(); }));
    }

    // Once the editor shows its source (from then on it takes the keys): the caret to the text's
    // end or start (Control and the key), the text typed there, and F7, answered in the log.
    void TypeAndBuild(e2e::GameRun& run, e2e::XWindow editor, const e2e::ScreenRect& rect,
                      const char* caretKey, const std::string& text, const std::string& source)
    {
        ASSERT_TRUE(e2e::PollUntil(
            [&] {
                return e2e::ShowsText(desktop_.Screenshot(), {rect.x, rect.y + 30, 300, 300});
            }));
        desktop_.Focus(editor);
        desktop_.Click(rect.x + rect.width / 2, rect.y + 60);
        desktop_.PressKey(caretKey, "Control_L");
        desktop_.TypeText(text);
        desktop_.PressKey("F7");
        ASSERT_TRUE(run.WaitForLogText("Building " + source + ": "));
    }

    e2e::XDesktop desktop_;
    std::optional<e2e::XWindow> game_;
    std::optional<e2e::XWindow> manager_;
    std::unique_ptr<e2e::GameRun> run_;
};

} // namespace

TEST_F(DesktopRun, TheMenuShowsTheWindowManagerWhoseBoxOpensALogWindowAndExitEndsTheGame)
{
    // A log window shows what is logged while it is open: the game logs its pauses twice a second.
    e2e::GameRun& run = NewRun(std::string(kUnlock) + "Exec heartbeat.txt\n");
    run.WriteFile("heartbeat.txt", "Wait 0.5\nGame_Pause\nGame_Unpause\nExec heartbeat.txt\n");
    run.WriteFile("Debug Windows Settings.txt",
                  std::string(kAppLogSection) + "\nON=0\nPOS_X=560\nPOS_Y=140\nWIDTH=420\nHEIGHT=300\n");
    ASSERT_NO_FATAL_FAILURE(StartGame(run, "gtk"));

    const auto manager = OpenWindowManager();
    ASSERT_TRUE(manager.has_value()) << run.StandardError();
    EXPECT_TRUE(desktop_.PopupMenus().empty());
    const auto log = TickRow(*manager, 0, kAppLogTitle);
    ASSERT_TRUE(log.has_value());
    std::optional<e2e::ScreenRect> placed;
    ASSERT_TRUE(e2e::PollUntil(
        [&]
        {
            placed = desktop_.Geometry(*log);
            // Without a window manager nobody draws the frame: the native window is the saved
            // outer rectangle or the client area inside it.
            return placed && placed->x == 560 && placed->y == 140 && placed->width <= 420 &&
                   placed->width >= 400 && placed->height <= 300 && placed->height >= 260;
        }))
        << (placed ? std::to_string(placed->x) + "," + std::to_string(placed->y) + " " +
                         std::to_string(placed->width) + "x" + std::to_string(placed->height)
                   : "gone");

    // The channel's lines are drawn: dark text on the list's light ground.
    test::Picture shown;
    const bool drawn = e2e::PollUntil(
        [&]
        {
            shown = desktop_.Screenshot();
            // Well inside the list, away from the window's edges.
            return e2e::ShowsText(shown,
                                  {placed->x + 10, placed->y + 10, placed->width - 40, placed->height - 60});
        });
    KeepPicture(shown, "desktop-windows.png");
    ASSERT_TRUE(drawn) << "the log window shows no lines";

    const auto again = PopUpMainMenu();
    ASSERT_TRUE(again.has_value());
    ASSERT_TRUE(ChooseFromMainMenu(*again, 0));
    ASSERT_TRUE(run.Wait());
    EXPECT_EQ(run.ExitCode(), 0);
    const auto entries = run.LogEntries();
    EXPECT_EQ(e2e::CheckInOrder(entries, {"Uninitialized GameMgr", "Uninitialized Mediator"}), "");
    EXPECT_TRUE(run.ReadFile("Final_Mem_Dump.txt").has_value());
    // The log window's placement was kept with it switched on.
    const std::string settings = run.ReadFile("Debug Windows Settings.txt").value_or("");
    const auto section = settings.find(kAppLogSection);
    ASSERT_NE(section, std::string::npos);
    EXPECT_NE(settings.find("ON=1", section), std::string::npos) << settings;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Green flames: pixels far greener than they are red or blue, which nothing else in the igloo is.
std::size_t GreenPixels(const test::Picture& picture)
{
    std::size_t count = 0;
    for (std::uint32_t p : picture.argb)
    {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        count += g > r + 60 && g > b + 60;
    }
    return count;
}

TEST_F(DesktopRun, AnEffectEditedInTheEditorIsBuiltWithF7WhileTheGameDrawsOn)
{
    // A new village: its hearth's flames are drawn with the fire effect.
    e2e::GameRun run(
        std::string(kUnlock) +
        "Game_SetState Menu\nGame_SetNewVillageName Glimmersby\nWait 0.5\nGame_SetState NewGame\n"
        "Wait 1\nEcho village\n");
    // The game in a window of its own beside the editor, so that the flames are counted in the
    // game's picture and not in the editor's green comments.
    run.WriteFile("Config/Default.ini",
                  "[Display]\nScreen Width=640\nScreen Height=480\nStart Windowed=TRUE\n");
    // "Edit" opens the editor only as its settings say: it was left open last time.
    run.WriteFile("Debug Windows Settings.txt",
                  "[Select FX FXMgrWindow]\nON=0\nPOS_X=0\nPOS_Y=0\nWIDTH=300\nHEIGHT=760\n"
                  "[FXEditWindow Text Edit Window]\nON=1\nPOS_X=650\nPOS_Y=0\nWIDTH=370\nHEIGHT=760\n");
    // The sources sit beside the game folder, as in the developer's tree. Only the fire's is there,
    // with the headers it includes: every other effect's "Edit" opens the editor but no source. The
    // fire's source on disk already paints the flames green; the game runs the built one until F7.
    const std::filesystem::path sources =
        run.Folder().parent_path() / "src" / "Display" / "Source" / "FX Files";
    std::filesystem::create_directories(sources);
    for (const auto& entry : std::filesystem::directory_iterator(GLIMRA_FX_SOURCE_DIR))
        if (entry.path().extension() == ".fxh")
            std::filesystem::copy_file(entry.path(), sources / entry.path().filename());
    std::string fire = ReadText(std::filesystem::path(GLIMRA_FX_SOURCE_DIR) / kFireSource);
    const std::string flame = "glimra_Color = vec4(texel.rgb,";
    ASSERT_NE(fire.find(flame), std::string::npos);
    fire.replace(fire.find(flame), flame.size(), "glimra_Color = vec4(0.0, 1.0, 0.0,");
    run.WriteFile("../src/Display/Source/FX Files/" + std::string(kFireSource), fire);

    ASSERT_NO_FATAL_FAILURE(StartGame(run, "gtk"));
    ASSERT_TRUE(run.WaitForLogText("village"));
    const auto gameRect = desktop_.Geometry(*game_);
    ASSERT_TRUE(gameRect.has_value());

    const auto manager = OpenWindowManager();
    ASSERT_TRUE(manager.has_value());
    const auto effects = TickRow(*manager, kSelectFxRow, kSelectFxTitle);
    ASSERT_TRUE(effects.has_value());
    // The list's names are drawn by the paint that makes its buttons: from then on the buttons
    // take the keys. Then every row's "Edit" in turn, each answered in the log before the next is
    // pressed, until the fire's source is the one opened: no press is left on its way to the list
    // once the editor is used.
    ASSERT_TRUE(e2e::PollUntil(
        [&]
        {
            const auto rect = desktop_.Geometry(*effects);
            return rect && e2e::ShowsText(desktop_.Screenshot(), {rect->x + 60, rect->y + 10, 150, 100});
        }));
    desktop_.Focus(*effects);
    std::optional<e2e::XWindow> editor;
    std::optional<e2e::ScreenRect> editorRect;
    ASSERT_NO_FATAL_FAILURE(
        EditRowsUntil(run, kFireSource, {.answered = 0, .tabFirst = true}, &editor, &editorRect));

    // A word too many after the last brace: the build lists where, and the game draws on. The
    // editor takes the keys once it shows the source.
    ASSERT_NO_FATAL_FAILURE(TypeAndBuild(run, *editor, *editorRect, "End", "oops", kFireSource));
    const auto entries = run.LogEntries();
    const auto failed = std::find_if(entries.begin(), entries.end(),
                                     [](const std::string& e) { return e.rfind("Building ", 0) == 0; });
    ASSERT_NE(failed, entries.end());
    EXPECT_TRUE(std::regex_search(*failed, std::regex(R"(\(\d+,\d+\): )"))) << *failed;
    const test::Picture before = e2e::Crop(desktop_.Screenshot(), *gameRect);
    EXPECT_TRUE(e2e::PollUntil(
        [&] { return e2e::ChangedShare(before, e2e::Crop(desktop_.Screenshot(), *gameRect)) > 0; }))
        << "the game stopped drawing";
    KeepPicture(desktop_.Screenshot(), "effect-errors.png");

    EXPECT_EQ(GreenPixels(before), 0u) << "the built fire burns as it was built";

    // The word taken out again: built with "No Errors.", the game draws the flames green, and what
    // was built is kept beside the game as the editor had it.
    for (int i = 0; i < 4; ++i)
        desktop_.PressKey("BackSpace");
    desktop_.PressKey("F7");
    ASSERT_TRUE(run.WaitForLogText("Building " + std::string(kFireSource) + ": No Errors."));
    EXPECT_TRUE(e2e::PollUntil([&] { return run.ReadFile(std::string(kFireSource) + ".temp") == fire; }));
    test::Picture built;
    EXPECT_TRUE(e2e::PollUntil(
        [&]
        {
            built = desktop_.Screenshot();
            return GreenPixels(e2e::Crop(built, *gameRect)) > 50;
        }))
        << "the game does not draw the new code";
    KeepPicture(built, "effect-built.png");
    // The editor holds changed text, so an ordinary end would ask about it: the run is killed.
}

// The list of effects at a place of its own, clear of the window list: opened under it, the list
// would seem drawn (by the window list's text) before it has any buttons.
constexpr const char* kSelectFxPlace =
    "[Select FX FXMgrWindow]\nON=0\nPOS_X=0\nPOS_Y=0\nWIDTH=300\nHEIGHT=760\n";

// The staged game's effect sources, where the game looks for them from its folder.
const std::filesystem::path kStagedSources =
    std::filesystem::path(GLIMRA_GAME_DIR).parent_path() / "src" / "Display" / "Source" / "FX Files";
constexpr const char* kFilterSource = "StandardFilter.fx";
// The filter's copy of the frame, and the edit that takes the green out of every pixel of it.
constexpr const char* kFilterCopy = "glimra_Color = vec4(texture(SurfaceSampler, vUv).rgb";
constexpr const char* kFilterTint = " * vec3(1.0, 0.0, 1.0)";

// The source as the test's run has it: a copy of every file in the staged game's sources, laid out
// beside the run's game folder as the build lays them out beside the staged one.
void CopyStagedSources(const e2e::GameRun& run)
{
    const std::filesystem::path sources =
        run.Folder().parent_path() / "src" / "Display" / "Source" / "FX Files";
    std::filesystem::create_directories(sources);
    for (const auto& entry : std::filesystem::directory_iterator(kStagedSources))
        std::filesystem::copy_file(entry.path(), sources / entry.path().filename());
}

// Pixels the tint made: red or blue to see, and no green at all. Little of the village as built is
// like that; the windows over the game and the game's own 2-D layers keep their colours.
std::size_t TintedPixels(const test::Picture& picture)
{
    std::size_t count = 0;
    for (std::uint32_t p : picture.argb)
    {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        count += g <= 4 && std::max(r, b) >= 48;
    }
    return count;
}

TEST_F(DesktopRun, ANewDeveloperEditsTheStagedGamesFilterAndF7DrawsTheNewColour)
{
    // The build links the sources themselves there, so what the editor saves is what it compiles.
    ASSERT_TRUE(std::filesystem::exists(kStagedSources / kFilterSource)) << kStagedSources;
    EXPECT_TRUE(std::filesystem::equivalent(kStagedSources, GLIMRA_FX_SOURCE_DIR))
        << kStagedSources << " is a copy of the sources, not the sources";

    // A new village. The editor was never switched on: its settings have no section, so it opens
    // where the window list puts a window it knows no place of.
    e2e::GameRun& run =
        NewRun(std::string(kUnlock) + "Game_SetState Menu\nGame_SetNewVillageName Glimmersby\nWait 0.5\n"
                                      "Game_SetState NewGame\nWait 1\nEcho village\n");
    run.WriteFile("Debug Windows Settings.txt", kSelectFxPlace);
    CopyStagedSources(run);
    ASSERT_NO_FATAL_FAILURE(StartGame(run));
    ASSERT_TRUE(run.WaitForLogText("village"));
    const auto gameRect = desktop_.Geometry(*game_);
    ASSERT_TRUE(gameRect.has_value());

    const auto effects = OpenEffectList();
    ASSERT_TRUE(effects.has_value());
    // "Edit" leaves the editor closed while it is switched off, and the log says how to switch it on.
    desktop_.Focus(*effects);
    desktop_.PressKey("Tab");
    desktop_.PressKey("space");
    std::vector<std::string> edits;
    ASSERT_TRUE(e2e::PollUntil([&] { return !(edits = EditLines(run)).empty(); })) << "Edit got no answer";
    EXPECT_TRUE(edits.front().ends_with(
        ": the editor is switched off; tick FXEditWindow in the Debug Window Mgr to open it"))
        << edits.front();
    EXPECT_FALSE(desktop_.FindWindow(kEditorTitle).has_value());

    // Its box in the window list, just under the one of "Select FX", opens it.
    ASSERT_TRUE(TickRow(*manager_, kEditorRow, kEditorTitle, kSelectFxRow).has_value());

    // Every row's "Edit" in turn, from the first, whose button has the list's focus again, opens
    // its source, each answered before the next is pressed, until the filter's is open.
    desktop_.Focus(*effects);
    std::optional<e2e::XWindow> editor;
    std::optional<e2e::ScreenRect> editorRect;
    ASSERT_NO_FATAL_FAILURE(EditRowsUntil(
        run, kFilterSource, {.answered = edits.size(), .tabFirst = false, .everyRowHasASource = true},
        &editor, &editorRect));

    // The caret to the end of the filter's colour, and the tint typed there.
    const std::string source = ReadText(kStagedSources / kFilterSource);
    const std::size_t copy = source.find(kFilterCopy);
    ASSERT_NE(copy, std::string::npos);
    const std::size_t at = copy + std::string(kFilterCopy).size();
    const auto line = std::count(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(at), '\n');
    const std::size_t fromEnd = source.find('\n', at) - at;
    std::string tintedSource = source;
    tintedSource.insert(at, kFilterTint);

    // The game's window on top of the tool windows for its pictures.
    desktop_.Focus(*game_);
    const test::Picture before = e2e::Crop(desktop_.Screenshot(), *gameRect);
    const std::size_t builtTinted = TintedPixels(before);
    desktop_.Focus(*editor);
    desktop_.PressKey("Home", "Control_L");
    for (long i = 0; i < line; ++i)
        desktop_.PressKey("Down");
    desktop_.PressKey("End");
    for (std::size_t i = 0; i < fromEnd; ++i)
        desktop_.PressKey("Left");
    desktop_.TypeText(kFilterTint);
    desktop_.PressKey("F7");
    ASSERT_TRUE(run.WaitForLogText("Building " + std::string(kFilterSource) + ": No Errors."));
    EXPECT_TRUE(
        e2e::PollUntil([&] { return run.ReadFile(std::string(kFilterSource) + ".temp") == tintedSource; }))
        << "what was built is not the source with the tint in its place";

    // The next frames are drawn through the tinted filter: green is gone from the game's window.
    desktop_.Focus(*game_);
    test::Picture shown;
    std::size_t tinted = 0;
    EXPECT_TRUE(e2e::PollUntil(
        [&]
        {
            shown = e2e::Crop(desktop_.Screenshot(), *gameRect);
            tinted = TintedPixels(shown);
            return tinted > builtTinted + shown.argb.size() / 4;
        }))
        << "tinted pixels: " << tinted << " of " << shown.argb.size() << ", " << builtTinted << " before";
    KeepPicture(desktop_.Screenshot(), "effect-tinted.png");
    // A build writes only its ".temp" copy: the source in the tree is as it was.
    EXPECT_EQ(ReadText(kStagedSources / kFilterSource), source);
}

TEST_F(DesktopRun, WithoutTheSourcesEditSaysWhichFolderItLookedIn)
{
    // The editor switched on, as left by an earlier run.
    e2e::GameRun& run = NewRun(kUnlock);
    run.WriteFile("Debug Windows Settings.txt",
                  std::string(kSelectFxPlace) +
                      "[FXEditWindow Text Edit Window]\nON=1\nPOS_X=650\nPOS_Y=0\nWIDTH=370\nHEIGHT=760\n");
    ASSERT_NO_FATAL_FAILURE(StartGame(run));
    const auto effects = OpenEffectList();
    ASSERT_TRUE(effects.has_value());
    desktop_.Focus(*effects);
    desktop_.PressKey("Tab");
    desktop_.PressKey("space");
    std::vector<std::string> edits;
    ASSERT_TRUE(e2e::PollUntil([&] { return !(edits = EditLines(run)).empty(); }));
    // The folder beside the run's game folder, in full.
    const std::string folder =
        std::filesystem::canonical(run.Folder().parent_path()).string() + "/src/Display/Source/FX Files/";
    EXPECT_TRUE(std::regex_match(edits.front(), std::regex("Editing [A-Za-z_]+\\.fx: no such file in (.*)")))
        << edits.front();
    EXPECT_TRUE(edits.front().ends_with(folder)) << edits.front();
    // The editor is up all the same, empty, to take a source once there is one.
    EXPECT_TRUE(desktop_.FindWindow(kEditorTitle).has_value());
}

// The gallery's pictures of the tool windows a developer opens in the running game, each compared
// with its copy in docs/gallery/ (scripts/gallery renews them): the window list, the list of
// effects, the effect editor with a build's error listed under the source, the graphics channel's
// log window with the editor's lines, and the village tweak window. Each window is raised for its picture and taken once it has stopped changing.
class GalleryDesktopRun : public DesktopRun
{
protected:
    // The window's own pixels once they have stopped changing: raised and given the keys, it
    // draws its focus, and a look that agrees with the ten before it is taken (the editor's
    // caret blinks in a few pixels).
    test::Picture Steady(e2e::XWindow window)
    {
        desktop_.Focus(window);
        test::Picture last, now;
        int agreeing = 0;
        e2e::PollUntil(
            [&]
            {
                const auto rect = desktop_.Geometry(window);
                if (!rect)
                    return false;
                last = now;
                now = e2e::Crop(desktop_.Screenshot(), *rect);
                const bool same = last.ok && last.width == now.width && last.height == now.height &&
                                  e2e::ChangedShare(last, now) < 0.001;
                agreeing = same ? agreeing + 1 : 0;
                return agreeing >= 10;
            });
        return now;
    }

    void ExpectAsInGallery(e2e::XWindow window, const std::string& name)
    {
        const test::Picture picture = Steady(window);
        // The same server and fonts draw the same pixels; a caret or a focus ring caught half
        // drawn is the most that may differ.
        const test::GoldenTolerance tolerance{24, std::size_t{picture.width} * picture.height / 100};
        EXPECT_TRUE(test::MatchesGolden(picture, std::filesystem::path(GLIMRA_GALLERY_DIR) / (name + ".png"),
                                        tolerance))
            << name;
    }
};

constexpr int kGraphicsLogRow = 2;
// The window list's rows are a line of the desktop's font (17 pixels) apart from 10 down.
int DebugRowCentre(int row)
{
    return 10 + row * 17 + 8;
}

TEST_F(GalleryDesktopRun, TheToolWindows)
{
    e2e::GameRun& run =
        NewRun(std::string(kUnlock) + "Game_SetState Menu\nGame_SetNewVillageName Glimmersby\nWait 0.5\n"
                                      "Game_SetState NewGame\nWait 1\nEcho village\n");
    // Right of the window list, which opens at 100, 100.
    run.WriteFile("Debug Windows Settings.txt",
                  "[Select FX FXMgrWindow]\nON=0\nPOS_X=520\nPOS_Y=0\nWIDTH=340\nHEIGHT=420\n"
                  "[FXEditWindow Text Edit Window]\nON=0\nPOS_X=520\nPOS_Y=0\nWIDTH=500\nHEIGHT=560\n"
                  "[VillageTweakWindow MyClassName]\nON=0\nPOS_X=520\nPOS_Y=0\nWIDTH=300\nHEIGHT=170\n"
                  "[Graphics Log Log Window2]\nON=0\nPOS_X=520\nPOS_Y=430\nWIDTH=500\nHEIGHT=300\n");
    CopyStagedSources(run);
    ASSERT_NO_FATAL_FAILURE(StartGame(run));
    ASSERT_TRUE(run.WaitForLogText("village"));

    const auto effects = OpenEffectList();
    ASSERT_TRUE(effects.has_value());
    ExpectAsInGallery(*effects, "tool-select-fx");

    // The graphics channel's log window, to list what the editor does: its box clicked (the
    // third row's, right of the widest class name), and from it down to the editor's.
    const auto managerRect = desktop_.Geometry(*manager_);
    ASSERT_TRUE(managerRect.has_value());
    desktop_.Focus(*manager_);
    desktop_.Click(managerRect->x + 287, managerRect->y + DebugRowCentre(kGraphicsLogRow));
    std::optional<e2e::XWindow> graphicsLog;
    ASSERT_TRUE(
        e2e::PollUntil([&] { return (graphicsLog = desktop_.FindWindow("Graphics Log")).has_value(); }));

    // The editor on the filter's source, a word too many before its first line built with F7.
    ASSERT_TRUE(TickRow(*manager_, kEditorRow, kEditorTitle, kGraphicsLogRow).has_value());
    desktop_.Focus(*effects);
    std::optional<e2e::XWindow> editor;
    std::optional<e2e::ScreenRect> editorRect;
    ASSERT_NO_FATAL_FAILURE(
        EditRowsUntil(run, kFilterSource, {.answered = 0, .tabFirst = true}, &editor, &editorRect));
    ASSERT_NO_FATAL_FAILURE(TypeAndBuild(run, *editor, *editorRect, "Home", "oops ", kFilterSource));
    ExpectAsInGallery(*editor, "tool-effect-editor");

    const auto tweak = TickRow(*manager_, kEditorRow + 1, "VillageTweakWindow", kEditorRow);
    ASSERT_TRUE(tweak.has_value());
    ExpectAsInGallery(*tweak, "tool-village-tweak");

    ExpectAsInGallery(*graphicsLog, "tool-graphics-log");

    // Last, with the boxes of the windows open ticked.
    ExpectAsInGallery(*manager_, "tool-window-mgr");
    // The editor holds changed text, so an ordinary end would ask about it: the run is killed.
}
