// The real program as a player starts it on an X server where no window manager runs: full
// screen (the shipped profile's default) must show the whole intro on whatever screen it gets, a
// window keeps the size its profile asks for, and a click on a main-menu button works. What the
// test sees is the X server's own screen, kept beside the test as a picture.
#include "GameRun.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace std::chrono_literals;

// Layouts are made for 800 x 600 and scaled to the picture.
struct LayoutBox
{
    const char* what;
    int x, y, width, height;
};
constexpr LayoutBox kTitle{"the title", 250, 200, 400, 80};
constexpr LayoutBox kPressAnyKey{"\"Press any key\"", 250, 500, 400, 30};
// The main menu's "Quit" button, clicked by the program's own mouse script again and again: in
// the intro a click does nothing, in the menu the first one ends the game.
constexpr const char* kQuitClicks = "GLIMRA_TEST_MOUSE";
// The game's own picture of its intro, taken by its start-up script.
constexpr const char* kOwnPicture = "Intro.png";

std::string QuitClicks()
{
    std::ostringstream script;
    script << "1:move:0.5:0.8167";
    for (int step = 40; step <= 40000; step += 40)
        script << ',' << step << ":left";
    return script.str();
}

std::string Describe(const e2e::ScreenRect& r)
{
    return std::to_string(r.width) + " x " + std::to_string(r.height) + " at " + std::to_string(r.x) + "," +
           std::to_string(r.y);
}

// Where a 4:3 picture sits in the window: as large as fits, centred.
e2e::ScreenRect PictureIn(const e2e::ScreenRect& window)
{
    e2e::ScreenRect r = window;
    if (window.width * 3 > window.height * 4)
        r.width = window.height * 4 / 3;
    else
        r.height = window.width * 3 / 4;
    r.x = window.x + (window.width - r.width) / 2;
    r.y = window.y + (window.height - r.height) / 2;
    return r;
}

e2e::ScreenRect OnScreen(const e2e::ScreenRect& picture, const LayoutBox& box)
{
    return {picture.x + box.x * picture.width / 800, picture.y + box.y * picture.height / 600,
            box.width * picture.width / 800, box.height * picture.height / 600};
}

// Writing in the box: some of its pixels stand out from its ground (its most common colour).
bool ShowsWriting(const test::Picture& screen, const e2e::ScreenRect& box)
{
    const test::Picture part = e2e::Crop(screen, box);
    if (part.argb.empty())
        return false;
    std::map<std::uint32_t, std::size_t> counts;
    for (std::uint32_t pixel : part.argb)
        ++counts[pixel];
    const std::uint32_t ground =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })
            ->first;
    std::size_t writing = 0;
    for (std::uint32_t pixel : part.argb)
        writing += test::ChannelDifference(pixel, ground) > 12 ? 1 : 0;
    return writing > part.argb.size() / 100 && writing < part.argb.size() * 2 / 3;
}

bool Inside(const e2e::ScreenRect& box, const e2e::ScreenRect& in)
{
    return box.x >= in.x && box.y >= in.y && box.x + box.width <= in.x + in.width &&
           box.y + box.height <= in.y + in.height;
}

// The share of the picture's place on the screen that shows the game's own picture (scaled to
// that place, pixel for pixel where it is not).
double ShownShare(const test::Picture& screen, const e2e::ScreenRect& place, const test::Picture& own)
{
    if (own.width == 0 || own.height == 0 || place.width <= 0 || place.height <= 0)
        return 0.0;
    std::size_t same = 0, all = 0;
    for (int y = 0; y < place.height; ++y)
        for (int x = 0; x < place.width; ++x)
        {
            const int sx = place.x + x, sy = place.y + y;
            ++all;
            if (sx < 0 || sy < 0 || sx >= static_cast<int>(screen.width) ||
                sy >= static_cast<int>(screen.height))
                continue;
            const std::uint32_t want =
                own.At(static_cast<unsigned>(x * static_cast<int>(own.width) / place.width),
                       static_cast<unsigned>(y * static_cast<int>(own.height) / place.height));
            same += test::ChannelDifference(screen.At(static_cast<unsigned>(sx), static_cast<unsigned>(sy)),
                                            want) < 48
                        ? 1
                        : 0;
        }
    return static_cast<double>(same) / static_cast<double>(all);
}

bool AllBlack(const test::Picture& screen, const e2e::ScreenRect& box)
{
    const test::Picture part = e2e::Crop(screen, box);
    for (std::uint32_t pixel : part.argb)
        if (test::ChannelDifference(pixel, 0xFF000000u) > 8)
            return false;
    return true;
}

class FullScreenRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!desktop_.IsOpen())
            GTEST_SKIP() << "no X server with XTest";
        const test::Picture root = desktop_.Screenshot();
        screen_ = {0, 0, static_cast<int>(root.width), static_cast<int>(root.height)};
    }
    void TearDown() override
    {
        if (HasFailure() && desktop_.IsOpen())
            Keep(desktop_.Screenshot(), "failed");
        if (HasFailure() && run_)
            std::cerr << run_->LastSeen();
        run_.reset();
    }

    void Keep(const test::Picture& picture, const std::string& what)
    {
        const std::string name =
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(screen_.width) + "x" + std::to_string(screen_.height) + "-" + what + ".png";
        EXPECT_TRUE(test::WritePng(name, picture)) << name;
    }

    // Starts the game with the profile (none: the shipped one) and waits for its window to be
    // placed as wanted; the window's rectangle then.
    std::optional<e2e::ScreenRect> StartGame(const std::string& profile,
                                             const std::function<bool(const e2e::ScreenRect&)>& placed,
                                             bool quitClicks = true)
    {
        run_ =
            std::make_unique<e2e::GameRun>(std::string("Wait 3\nGfx_SaveScreenShot ") + kOwnPicture + "\n");
        if (!profile.empty())
            run_->WriteFile("Config/Default.ini", profile);
        run_->SetEnv("GLIMRA_TOOLKIT", "null");
        run_->SetEnv("GLIMRA_AUDIO", "null");
        run_->SetEnv("GLIMRA_MESSAGEBOX_ANSWER", "OK");
        if (quitClicks)
            run_->SetEnv(kQuitClicks, QuitClicks());
        // The GL driver is unloaded before a sanitizer build's leak check, which then cannot tell
        // the blocks Mesa keeps from ours.
        run_->SetEnv("LSAN_OPTIONS", "detect_leaks=0");
        EXPECT_TRUE(run_->Start());
        if (!e2e::PollUntil([&] { return (game_ = desktop_.FindWindow("Glimra")).has_value(); }))
        {
            ADD_FAILURE() << "no game window came up";
            return std::nullopt;
        }
        return WaitForPlace(placed);
    }

    std::optional<e2e::ScreenRect> WaitForPlace(const std::function<bool(const e2e::ScreenRect&)>& placed)
    {
        std::optional<e2e::ScreenRect> rect;
        const bool ok =
            e2e::PollUntil([&] { return (rect = desktop_.Geometry(*game_)) && placed(*rect); });
        EXPECT_TRUE(ok) << "the game's window is " << (rect ? Describe(*rect) : "gone") << " on a screen of "
                        << Describe(screen_);
        return ok ? rect : std::nullopt;
    }

    bool CoversTheScreen(const e2e::ScreenRect& r) const
    {
        return r.x == 0 && r.y == 0 && r.width == screen_.width && r.height == screen_.height;
    }

    // Black bars where a 4:3 picture leaves room in the window, and something drawn between them.
    static std::vector<e2e::ScreenRect> BarsAround(const e2e::ScreenRect& window)
    {
        const e2e::ScreenRect picture = PictureIn(window);
        const e2e::ScreenRect bars[] = {{window.x, window.y, picture.x - window.x, window.height},
                                        {picture.x + picture.width, window.y,
                                         window.x + window.width - picture.x - picture.width, window.height},
                                        {window.x, window.y, window.width, picture.y - window.y},
                                        {window.x, picture.y + picture.height, window.width,
                                         window.y + window.height - picture.y - picture.height}};
        std::vector<e2e::ScreenRect> kept;
        for (const e2e::ScreenRect& bar : bars)
            if (bar.width > 0 && bar.height > 0)
                kept.push_back(bar);
        return kept;
    }
    static bool BarsAndPicture(const test::Picture& shown, const e2e::ScreenRect& window)
    {
        for (const e2e::ScreenRect& bar : BarsAround(window))
            if (!AllBlack(shown, bar))
                return false;
        return !AllBlack(shown, PictureIn(window));
    }
    static void ExpectBarsAround(const test::Picture& shown, const e2e::ScreenRect& window)
    {
        for (const e2e::ScreenRect& bar : BarsAround(window))
            EXPECT_TRUE(AllBlack(shown, bar)) << "the bar at " << Describe(bar) << " is not black";
        EXPECT_FALSE(AllBlack(shown, PictureIn(window)))
            << "nothing is drawn at " << Describe(PictureIn(window));
    }

    // The intro as the screen shows it: the game's own picture of it whole inside the window,
    // the title and "Press any key" with it, black bars where the picture leaves room.
    void ExpectTheWholeIntro(const e2e::ScreenRect& window)
    {
        const e2e::ScreenRect picture = PictureIn(window);
        for (const LayoutBox& box : {kTitle, kPressAnyKey})
            EXPECT_TRUE(Inside(OnScreen(picture, box), window) && Inside(OnScreen(picture, box), screen_))
                << box.what << " at " << Describe(OnScreen(picture, box)) << " is not in the window at "
                << Describe(window);
        test::Picture own;
        ASSERT_TRUE(e2e::PollUntil(
            [&]
            {
                own = test::DecodePicture((run_->Folder() / kOwnPicture).string());
                return own.ok;
            }))
            << "the game took no picture of its intro";
        test::Picture shown;
        double share = 0.0;
        const bool whole = e2e::PollUntil(
            [&]
            {
                shown = desktop_.Screenshot();
                share = ShownShare(shown, picture, own);
                return share > 0.97 && ShowsWriting(shown, OnScreen(picture, kTitle));
            });
        Keep(shown, "intro");
        EXPECT_TRUE(whole) << "the picture at " << Describe(picture) << " shows " << share * 100
                           << "% of the game's own, the title "
                           << (ShowsWriting(shown, OnScreen(picture, kTitle)) ? "written" : "missing");
        ExpectBarsAround(shown, window);
    }

    // Any key leaves the intro; the next scripted click lands on "Quit" and the game ends.
    void LeaveByTheMenusQuitButton()
    {
        desktop_.Focus(*game_);
        desktop_.PressKey("space");
        ASSERT_TRUE(run_->Wait()) << "the click on Quit did not end the game";
        EXPECT_EQ(run_->ExitCode(), 0);
        EXPECT_EQ(e2e::CheckInOrder(run_->LogEntries(), {"Set menu to: Intro", "Set menu to: Options_Play"}),
                  "");
    }

    e2e::XDesktop desktop_;
    e2e::ScreenRect screen_;
    std::optional<e2e::XWindow> game_;
    std::unique_ptr<e2e::GameRun> run_;
};

TEST_F(FullScreenRun, FullScreenShowsTheWholePictureOnTheWholeScreen)
{
    const auto window = StartGame("", [&](const e2e::ScreenRect& r) { return CoversTheScreen(r); });
    ASSERT_TRUE(window.has_value());
    ExpectTheWholeIntro(*window);
    LeaveByTheMenusQuitButton();
}

TEST_F(FullScreenRun, AWindowKeepsTheSizeItsProfileAsksFor)
{
    const auto window = StartGame("[Display]\nScreen Width=640\nScreen Height=480\nStart Windowed=TRUE\n",
                                  [](const e2e::ScreenRect& r) { return r.width == 640 && r.height == 480; });
    ASSERT_TRUE(window.has_value());
    ExpectTheWholeIntro(*window);
    LeaveByTheMenusQuitButton();
}

// Alt+Enter from a window to full screen and back, as the player presses it: each switch ends
// with the window where the picture wants it and the whole picture in it.
TEST_F(FullScreenRun, AltEnterCoversTheScreenAndGivesTheWindowBack)
{
    const auto small = [](const e2e::ScreenRect& r) { return r.width == 640 && r.height == 480; };
    ASSERT_TRUE(
        StartGame("[Display]\nScreen Width=640\nScreen Height=480\nStart Windowed=TRUE\n", small, false));
    ASSERT_TRUE(run_->WaitForLogText("Set menu to: Intro"));
    desktop_.Focus(*game_);
    desktop_.PressKey("Return", "Alt_L");
    const auto full = WaitForPlace([&](const e2e::ScreenRect& r) { return CoversTheScreen(r); });
    ASSERT_TRUE(full.has_value());
    test::Picture shown;
    e2e::PollUntil(
        [&]
        {
            shown = desktop_.Screenshot();
            return BarsAndPicture(shown, *full);
        });
    Keep(shown, "full-screen");
    ExpectBarsAround(shown, *full);

    desktop_.Focus(*game_);
    desktop_.PressKey("Return", "Alt_L");
    ASSERT_TRUE(WaitForPlace(small).has_value());
    run_->Signal(SIGINT);
    ASSERT_TRUE(run_->Wait());
    EXPECT_EQ(run_->ExitCode(), 0);
    EXPECT_NE(run_->ReadFile("Config/Default.ini").value_or("").find("Start Windowed=TRUE"),
              std::string::npos);
}

} // namespace
