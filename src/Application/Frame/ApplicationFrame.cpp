#include "Application/Frame/ApplicationFrame.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Application/Frame/GameWiring.h"
#include "Application/Window/InputMgr.h"
#include "Application/Window/LogWindowMgr.h"
#include "Audio/AudioMgr.h"
#include "Audio/MusicMgr.h"
#include "Audio/SoundFXMgr.h"
#include "Display/DisplayMgr.h"
#include "Display/FXResourceMgr.h"
#include "Display/IBResourceMgr.h"
#include "Display/QuadMgr.h"
#include "Display/RenderMgr.h"
#include "Display/SceneMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Display/TwoDimensionalMgr.h"
#include "Display/VBResourceMgr.h"
#include "Foundation/Log.h"
#include "Foundation/LogMgr.h"
#include "Foundation/MemoryMgr.h"
#include "Foundation/TimeFactory.h"
#include "Game/Flow/GameMgr.h"
#include "Game/Objects/GameLinks.h"
#include "Models/ModelMgr.h"
#include "Particles/ParticleMgr.h"
#include "Platform/Input/Keyboard.h"
#include "Platform/Input/Mouse.h"
#include "Platform/System/Clock.h"
#include "Platform/System/Environment.h"
#include "Platform/System/File.h"
#include "Platform/System/Path.h"
#include "Platform/System/Random.h"
#include "Platform/Toolkit/Toolkit.h"
#include "Platform/Window/Window.h"
#include "Tools/DebugMgr.h"
#include "Tools/DebugWindowManager.h"
#include "Tools/DebugWindowView.h"
#include "Tools/FXMgrWindow.h"
#include "Tools/Mediator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// The frame's own lines go to the application log window when it exists, else to the log core.
void LogApplication(const char* prefix, const char* name)
{
    QF::LogLine(QF::kLogApplication, QF::kLogInfo) << prefix << name;
}

template <typename T, typename... Args> T* Acquire(const char* name, Args&&... args)
{
    T* instance = T::AddRef(std::forward<Args>(args)...);
    LogApplication("Initialized ", name);
    return instance;
}

// The line is written whether or not the manager was ever made (after a failed start-up too);
// a release with no users does nothing.
template <typename T> void Release(const char* name)
{
    T::Release();
    LogApplication("Uninitialized ", name);
}

// The effect manager's window lives as long as the effect manager. The tools sit above the display,
// so the frame, which knows both, keeps it beside the manager rather than inside it.
std::unique_ptr<zr::FXMgrWindow> g_fxWindow;

// Unattended runs press keys by script: GLIMRA_TEST_KEYS lists "step:scan code" or
// "step:scan code:steps held" entries, comma separated; the key goes down just before that logic
// step and up after the last step it is held for (one by default). Anything unreadable in the
// list is ignored.
class ScriptedKeys
{
public:
    ScriptedKeys()
    {
        std::istringstream list(plat::GetEnv(kVariable));
        std::string entry;
        while (std::getline(list, entry, ','))
            Add(entry, 0);
    }
    // One "step:scan code[:steps held]" entry, its step counted from base; false when unreadable.
    bool Add(const std::string& entry, std::uint32_t base)
    {
        unsigned step = 0, code = 0, held = 1;
        char colon = 0;
        std::istringstream fields(entry);
        if (!(fields >> step >> colon >> code) || colon != ':' || code > 255)
            return false;
        if (fields >> colon && (colon != ':' || !(fields >> held) || held == 0))
            return false;
        presses_.push_back({base + step, base + step + held - 1, static_cast<std::uint8_t>(code)});
        return true;
    }
    void BeforeStep(std::uint32_t step)
    {
        bool pressed = false;
        for (const Press& press : presses_)
            if (press.first == step)
            {
                plat::InjectKey(press.code, true);
                pressed = true;
            }
        if (zr::InputMgr* input = zr::InputMgr::Instance(); pressed && input != nullptr)
            input->Update();
    }
    // Read at once, so that a window that does not read its keys (headless) lets go as well.
    void AfterStep(std::uint32_t step)
    {
        bool released = false;
        for (const Press& press : presses_)
            if (press.last == step)
            {
                plat::InjectKey(press.code, false);
                released = true;
            }
        if (zr::InputMgr* input = zr::InputMgr::Instance(); released && input != nullptr)
            input->Update();
    }

    static constexpr const char* kVariable = "GLIMRA_TEST_KEYS";

private:
    struct Press
    {
        std::uint32_t first;
        std::uint32_t last;
        std::uint8_t code;
    };
    std::vector<Press> presses_;
};

// The mouse by script, beside the keys: GLIMRA_TEST_MOUSE lists "step:move:x:y" (the pointer goes
// to x, y in screen units, 0 to 1 from the top-left corner), "step:wheel:notches" (positive away
// from the user) and "step:left", "step:right" or "step:middle" with an optional ":steps held"
// (one by default), comma separated. Moves and
// presses happen just before their step, releases after the last step held. Anything unreadable
// is ignored.
class ScriptedMouse
{
public:
    ScriptedMouse()
    {
        std::istringstream list(plat::GetEnv(kVariable));
        std::string entry;
        while (std::getline(list, entry, ','))
            Add(entry, 0);
    }
    // One entry as the variable lists them, its step counted from base; false when unreadable.
    bool Add(const std::string& entry, std::uint32_t base)
    {
        std::istringstream fields(entry);
        std::string step, what;
        if (!std::getline(fields, step, ':') || !std::getline(fields, what, ':'))
            return false;
        Event event;
        if (!Read(step, &event.first))
            return false;
        event.first += base;
        std::string a, b;
        std::getline(fields, a, ':');
        std::getline(fields, b, ':');
        if (what == "wheel")
        {
            event.button = kWheel;
            if (!Read(a, &event.notches))
                return false;
            event.last = event.first;
        }
        else if (what == "move")
        {
            event.button = -1;
            if (!Read(a, &event.x) || !Read(b, &event.y))
                return false;
            event.last = event.first;
        }
        else
        {
            event.button = what == "left"     ? plat::kMouseLeft
                           : what == "right"  ? plat::kMouseRight
                           : what == "middle" ? plat::kMouseMiddle
                                              : -2;
            unsigned held = 1;
            if (event.button == -2 || (!a.empty() && (!Read(a, &held) || held == 0)))
                return false;
            event.last = event.first + held - 1;
        }
        events_.push_back(event);
        return true;
    }
    void BeforeStep(std::uint32_t step)
    {
        zr::InputMgr* input = zr::InputMgr::Instance();
        bool changed = false;
        for (const Event& event : events_)
        {
            if (event.first != step)
                continue;
            if (event.button == kWheel)
                plat::InjectMouseWheel(event.notches * plat::kWheelDelta);
            else if (event.button >= 0)
                plat::InjectMouseButton(event.button, true);
            else if (input != nullptr)
            {
                // The pointer moves by relative counts: as many as bring it from where it is now.
                const float unit = input->GetSensitivity();
                plat::InjectMouseMotion(
                    static_cast<int>(std::lround((event.x - input->GetCursorX()) / unit)),
                    static_cast<int>(std::lround((event.y - input->GetCursorY()) / unit)));
            }
            changed = true;
        }
        if (changed && input != nullptr)
            input->Update();
    }
    void AfterStep(std::uint32_t step)
    {
        bool released = false;
        for (const Event& event : events_)
            if (event.button >= 0 && event.last == step)
            {
                plat::InjectMouseButton(event.button, false);
                released = true;
            }
        if (zr::InputMgr* input = zr::InputMgr::Instance(); released && input != nullptr)
            input->Update();
    }

    static constexpr const char* kVariable = "GLIMRA_TEST_MOUSE";

private:
    struct Event
    {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        int button = -1; // -1: a move
        float x = 0.0f;
        float y = 0.0f;
        int notches = 0;
    };
    static constexpr int kWheel = -3;
    template <typename T> static bool Read(const std::string& text, T* value)
    {
        std::istringstream in(text);
        return static_cast<bool>(in >> *value) && in.peek() == std::char_traits<char>::eof();
    }
    std::vector<Event> events_;
};

// A test that plays the game reacts to what it sees, which no schedule fixed at the start can:
// GLIMRA_TEST_INPUT names a file (a game path) the test appends lines to while the game runs.
// Before each logic step the lines added since the last step are read: "console <line>" runs the
// console line at once; any other line lists key and mouse entries, comma separated, their steps
// counted from this one: "steps:key:scan code[:steps held]" and the mouse entries of
// GLIMRA_TEST_MOUSE. Each line read is logged, so the test knows when it took effect. The reads
// are bounded, and a line too long or unreadable is logged and skipped.
class ScriptedFeed
{
public:
    ScriptedFeed() : path_(plat::GetEnv(kVariable)) {}

    void BeforeStep(std::uint32_t step, ScriptedKeys& keys, ScriptedMouse& mouse)
    {
        if (path_.empty())
            return;
        std::unique_ptr<plat::File> file = plat::File::Open(path_, "rb");
        if (!file || !file->Seek(offset_, SEEK_SET))
            return;
        char buffer[kMaxRead];
        const std::size_t got = file->Read(buffer, sizeof buffer);
        pending_.append(buffer, got);
        offset_ += static_cast<std::int64_t>(got);
        std::size_t start = 0;
        for (std::size_t end; (end = pending_.find('\n', start)) != std::string::npos; start = end + 1)
            Take(pending_.substr(start, end - start), step, keys, mouse);
        pending_.erase(0, start);
        if (pending_.size() > kMaxLine)
        {
            Complain("a test input line is too long; skipped");
            pending_.clear();
            skipping_ = true;
        }
    }

    static constexpr const char* kVariable = "GLIMRA_TEST_INPUT";

private:
    static constexpr std::size_t kMaxRead = 64 * 1024;
    static constexpr std::size_t kMaxLine = 4096;

    static void Complain(const std::string& why)
    {
        QF::LogLine(QF::kLogApplication, QF::kLogWarning) << "Test input: " << why.c_str();
    }

    void Take(std::string line, std::uint32_t step, ScriptedKeys& keys, ScriptedMouse& mouse)
    {
        if (skipping_)
        {
            skipping_ = false; // the rest of the line that was too long
            return;
        }
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            return;
        QF::LogLine(QF::kLogApplication, QF::kLogInfo)
            << "Test input at step " << step << ": " << line.c_str();
        static constexpr std::string_view kConsole = "console ";
        if (line.compare(0, kConsole.size(), kConsole) == 0)
        {
            if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
                commands->ExecuteLine(QF::String(line.substr(kConsole.size()).c_str()));
            return;
        }
        std::istringstream list(line);
        std::string entry;
        while (std::getline(list, entry, ','))
        {
            static constexpr std::string_view kKey = ":key:";
            const std::size_t key = entry.find(kKey);
            const bool read =
                key != std::string::npos
                    ? keys.Add(entry.substr(0, key) + ":" + entry.substr(key + kKey.size()), step)
                    : mouse.Add(entry, step);
            if (!read)
                Complain("unreadable entry " + entry);
        }
    }

    std::string path_;
    std::int64_t offset_ = 0;
    std::string pending_;
    bool skipping_ = false;
};

class DefaultLoopHost final : public MainLoopHost
{
public:
    explicit DefaultLoopHost(ApplicationMgr& app) : app_(app) {}

    bool PumpMessages() override
    {
        // An interrupt closes the main window, as the user closing it would.
        if (ApplicationMgr::TakeQuitRequest())
        {
            const plat::WindowHandle window = app_.GetMainWindow().GetHandle();
            if (window != plat::WindowHandle::None)
                plat::PostMessage(window, plat::kMsgClose, 0, 0);
            else
                plat::PostQuitMessage(0);
        }
        return QF::Win32_Window::PumpMessages();
    }
    // Offscreen nobody can give the window the activation, yet screenshots must see every
    // frame a window would show: there the main window always counts as active.
    bool IsWindowActive() override
    {
        return app_.GetMainWindow().IsActive() ||
               plat::CurrentWindowBackend() == plat::VideoBackend::Offscreen;
    }
    void WaitForStep(float seconds) override
    {
        // Pumps stay frequent enough for the window to answer at once.
        const auto ms = static_cast<std::uint32_t>(seconds * 1000.0f);
        plat::Sleep(std::min<std::uint32_t>(ms, 10));
    }
    bool StartsWithAStep() override { return true; }
    void Update(float step) override
    {
        const std::uint32_t number = app_.GetLogicFrames() + 1;
        feed_.BeforeStep(number, keys_, mouse_);
        keys_.BeforeStep(number);
        mouse_.BeforeStep(number);
        if (VQ::GameMgr* game = VQ::GameMgr::Instance())
            game->Update(step);
        keys_.AfterStep(number);
        mouse_.AfterStep(number);
    }
    void Render(float interpolation) override
    {
        if (VQ::GameMgr* game = VQ::GameMgr::Instance())
            game->Render(interpolation);
    }

private:
    ApplicationMgr& app_;
    ScriptedKeys keys_;
    ScriptedMouse mouse_;
    ScriptedFeed feed_;
};

// A run can be replayed: GLIMRA_SEED fixes the random numbers' seed (a decimal number below
// 2^32) and GLIMRA_DATE today's date ("YYYY-MM-DD", optionally " HH:MM[:SS]"), which the log and a
// new village's calendar read. Both are read once, at start-up; unset, the wall clock gives them.
struct ReplaySettings
{
    std::optional<std::uint32_t> seed;
    std::optional<plat::LocalTime> date;
    std::string badSeed, badDate; // what could not be read, for the log once it is there
};

constexpr const char* kSeedVariable = "GLIMRA_SEED";
constexpr const char* kFixedStepsVariable = "GLIMRA_FIXED_STEPS";
constexpr const char* kDateVariable = "GLIMRA_DATE";

plat::LocalTime g_fixedDate;

ReplaySettings ReadReplaySettings()
{
    ReplaySettings settings;
    if (const std::string seed = plat::GetEnv(kSeedVariable); !seed.empty())
    {
        std::uint32_t value = 0;
        const auto [end, error] = std::from_chars(seed.data(), seed.data() + seed.size(), value);
        if (error == std::errc() && end == seed.data() + seed.size())
            settings.seed = value;
        else
            settings.badSeed = seed;
    }
    if (const std::string date = plat::GetEnv(kDateVariable); !date.empty())
    {
        plat::LocalTime value;
        if (plat::ParseLocalTime(date, &value))
            settings.date = value;
        else
            settings.badDate = date;
    }
    return settings;
}

void LogReplaySettings(const ReplaySettings& settings)
{
    if (settings.seed)
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Random seed fixed at " << *settings.seed;
    if (settings.date)
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Date fixed by " << kDateVariable;
    if (!settings.badSeed.empty())
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << kSeedVariable << " \"" << settings.badSeed.c_str()
            << "\" is no number from 0 to 4294967295: the clock seeds the random numbers";
    if (!settings.badDate.empty())
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << kDateVariable << " \"" << settings.badDate.c_str()
            << "\" is no date (YYYY-MM-DD, optionally HH:MM or HH:MM:SS): the clock gives the date";
}

void StampFrame(const ApplicationMgr& app)
{
    if (zr::RenderMgr* render = zr::RenderMgr::Instance())
        render->SetFrameCounter(app.GetRenderedFrames());
}

// The window back end follows the environment; without a display it falls back, and says so.
void StartWindowSystem()
{
    const plat::VideoBackend backend = plat::ChosenVideoBackend();
    if (plat::VideoBackendFellBack())
        QF::LogLine(QF::kLogApplication, QF::kLogWarning) << "No display found: running without a window";
    if (backend == plat::VideoBackend::Headless || plat::CurrentWindowBackend() == backend)
        return;
    if (!plat::InitWindowSystem(backend))
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "The window system could not start: running without a window";
}

// The debug and tool windows' toolkit; GTK where there is a display, else they are kept unseen.
void StartToolkit()
{
    const plat::ToolkitBackend wanted = plat::ChosenToolkitBackend();
    if (plat::StartToolkit(wanted) != wanted)
        QF::LogLine(QF::kLogApplication, QF::kLogWarning)
            << "The tool-window toolkit could not start (" << plat::ToolkitStartProblem()
            << "): debug windows are not shown";
}

} // namespace

std::string FormatLocalTime()
{
    static const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const plat::LocalTime now = plat::Now();
    const char* day = now.dayOfWeek >= 0 && now.dayOfWeek < 7 ? kDays[now.dayOfWeek] : "???";
    const char* month = now.month >= 1 && now.month <= 12 ? kMonths[now.month - 1] : "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", day, month, now.day, now.hour,
                  now.minute, now.second, now.year);
    return text;
}

void SetWorkingDirectoryToExecutable()
{
    // An unreachable folder leaves the directory as the launcher set it.
    const std::string folder = plat::ExecutableDirectory();
    if (!folder.empty())
        plat::SetWorkingDirectory(folder);
}

plat::Menu MakeMainMenu()
{
    plat::Menu menu;
    menu.popups.push_back({0, "File", {{kCmdFileExit, "Exit", {}}}});
    menu.popups.push_back({0, "&Window", {{kCmdOpenWindowMgr, "&Open Window Mgr", {}}}});
    return menu;
}

bool CreateMainWindow(int showCommand, void* instance, QF::Win32_Window& window)
{
    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    const int width = config != nullptr ? config->ScreenWidth().value : 640;
    const int height = config != nullptr ? config->ScreenHeight().value : 480;

    QF::Win32_Window::WindowDesc desc;
    desc.x = 0;
    desc.y = 0;
    desc.clientWidth = width;
    desc.clientHeight = height;
    desc.sizeLimitsOn = true;
    desc.minClientWidth = desc.maxClientWidth = width;
    desc.minClientHeight = desc.maxClientHeight = height;
    desc.quitOnDestroy = true;
    desc.className = "Glimra";
    desc.title = "Glimra";
    desc.classStyle = 3;
    desc.instance = instance;
    desc.icon = QF::kAppIconResource;
    desc.smallIcon = QF::kAppIconResource;
    desc.cursor = QF::kArrowCursor;
    desc.background = QF::kWhiteBrush;
    desc.menu = MakeMainMenu();
    desc.style = plat::kWsCaption | plat::kWsSysMenu | plat::kWsMinimizeBox | plat::kWsMaximizeBox;
    desc.exStyle = 0;
    desc.showCommand = showCommand;
    const bool created = window.Create(desc);

    window.SetMessageHandler(plat::kMsgSysKeyDown, &OnMainWindowSysKeyDown);
    window.SetMessageHandler(plat::kMsgDisplayChange, &OnMainWindowDisplayChange);
    window.SetMessageHandler(plat::kMsgCommand, &OnMainWindowCommand);
    window.SetMessageHandler(plat::kMsgSize, &OnMainWindowSize);
    return created;
}

plat::LResult OnMainWindowSysKeyDown(QF::Win32_Window* window, plat::WParam wParam, plat::LParam lParam)
{
    if (wParam == plat::kVkReturn)
    {
        if (zr::DisplayMgr* display = zr::DisplayMgr::Instance())
            display->ToggleWindowed();
        return 0;
    }
    return plat::DefWindowProc(window->GetHandle(), plat::kMsgSysKeyDown, wParam, lParam);
}

plat::LResult OnMainWindowDisplayChange(QF::Win32_Window* /*window*/, plat::WParam /*wParam*/,
                                        plat::LParam /*lParam*/)
{
    if (zr::DisplayMgr* display = zr::DisplayMgr::Instance())
        display->ReadDesktopMode();
    return 0;
}

plat::LResult OnMainWindowCommand(QF::Win32_Window* window, plat::WParam wParam, plat::LParam /*lParam*/)
{
    const unsigned command = plat::LoWord(wParam);
    if (command == kCmdFileExit)
    {
        plat::SendMessage(window->GetHandle(), plat::kMsgClose, 0, 0);
    }
    else if (command == kCmdOpenWindowMgr)
    {
        VQ::GameMgr* game = VQ::GameMgr::Instance();
        DebugWindowManager* windows = DebugWindowManager::Instance();
        if (game != nullptr && !game->IsDebugLocked() && windows != nullptr)
            windows->CreateAt(100, 100, 400, 600);
    }
    return 0;
}

plat::LResult OnMainWindowSize(QF::Win32_Window* window, plat::WParam wParam, plat::LParam /*lParam*/)
{
    // The desktop may answer our own switch to full screen with a maximise: that is no request.
    if (wParam == plat::kSizeMaximized && !window->IsDisplaySwitching())
        if (zr::DisplayMgr* display = zr::DisplayMgr::Instance())
            display->ToggleWindowed();
    return 0;
}

bool InitializeApplication(ApplicationMgr& app, int showCommand, void* instance)
{
    app.SetInstance(instance);
    const ReplaySettings replay = ReadReplaySettings();
    plat::SRand(replay.seed ? *replay.seed
                            : static_cast<std::uint32_t>(std::time(nullptr)) +
                                  static_cast<std::uint32_t>(std::clock()));
    if (replay.date)
    {
        g_fixedDate = *replay.date;
        plat::SetCalendar([] { return g_fixedDate; });
    }

    LogMgr* log = LogMgr::AddRef("VQ.html", LogMgr::kDefaultColours, 11, LogMgr::kDefaultStyles, 6);
    if (log != nullptr)
    {
        log->SetHistorySize(50);
        log->SetFlushInterval(1);
    }
    TimeFactory::AddRef();
    zr::ConfigurationMgr::AddRef();
    Mediator::AddRef();
    DebugWindowManager* windowMgr = DebugWindowManager::AddRef();
    zr::LogWindowMgr::Create(instance);
    if (windowMgr != nullptr)
    {
        windowMgr->SetTitle(instance, "Debug Window Mgr");
        InstallDebugWindowView(*windowMgr);
    }
    QF::LogLine(QF::kLogApplication, QF::kLogDetail) << FormatLocalTime();
    LogReplaySettings(replay);

    StartWindowSystem();
    StartToolkit();
    QF::Win32_Window& window = app.GetMainWindow();
    CreateMainWindow(showCommand, instance, window);

    Acquire<zr::CommandMgr>("CommandMgr");
    zr::InputMgr::Create(window.GetHandle(), instance);
    LogApplication("Initialized ", "InputMgr");
    zr::DisplayMgr* display = Acquire<zr::DisplayMgr>("DisplayMgr");

    zr::ConfigurationMgr* config = zr::ConfigurationMgr::Instance();
    zr::DisplaySettings settings;
    if (config != nullptr)
    {
        settings.windowed = config->StartWindowed().value;
        settings.width = config->ScreenWidth().value;
        settings.height = config->ScreenHeight().value;
        settings.refreshRate = config->RefreshRate().value;
        settings.verticalSync = config->VSync().value;
    }
    settings.referenceDevice = false;
    settings.colourDepth = 32;
    settings.vertexProcessing = 0;
    settings.multithreaded = false;
    settings.multisampleType = 0;
    settings.multisampleQuality = 2;
    const plat::Menu* menu =
        window.GetHandle() != plat::WindowHandle::None ? plat::GetMenu(window.GetHandle()) : nullptr;
    if (display == nullptr || display->Init(&window, instance, window.GetHandle(), settings, menu) != 0)
        return false;

    const int size[2] = {settings.width, settings.height};
    window.SetSizeLimits(size, size);

    zr::AudioMgr::Create();
    LogApplication("Initialized ", "AudioMgr");
    Acquire<zr::IBResourceMgr>("IBResourceMgr");
    Acquire<zr::VBResourceMgr>("VBResourceMgr");
    Acquire<zr::TextureResourceMgr>("TextureResourceMgr");
    Acquire<zr::FXResourceMgr>("FXResourceMgr");
    g_fxWindow = std::make_unique<zr::FXMgrWindow>();
    g_fxWindow->SetTitle(instance, "Select FX");
    Acquire<zr::SurfaceResourceMgr>("SurfaceResourceMgr");
    Acquire<zr::RenderMgr>("RenderMgr");
    Acquire<zr::TwoDimensionalMgr>("TwoDimensionalMgr");
    Acquire<zr::QuadMgr>("QuadMgr");
    Acquire<zr::TextMgr>("TextMgr");
    Acquire<zr::ParticleMgr>("ParticleMgr");
    Acquire<zr::ModelMgr>("ModelMgr");
    Acquire<zr::SceneMgr>("SceneMgr");
    Acquire<zr::SoundFXMgr>("SoundFXMgr");
    Acquire<zr::MusicMgr>("MusicMgr");
    Acquire<VQ::DebugMgr>("DebugMgr");
    // The game manager's own managers exist once it is made; the links go in before it starts.
    VQ::GameMgr* game = VQ::GameMgr::AddRef();
    if (game != nullptr)
    {
        WireGame(*game);
        game->Start();
    }
    LogApplication("Initialized ", "GameMgr");

    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
    {
        commands->RegisterCommand("App_Quit", &ApplicationMgr::CmdQuit);
        commands->RegisterCommand("Quit", &ApplicationMgr::CmdQuit);
        commands->RegisterCommand("App_GetStats", &ApplicationMgr::CmdGetStats);
    }

    if (game != nullptr && !game->IsDebugLocked())
        if (DebugWindowManager* windows = DebugWindowManager::Instance())
            windows->ApplyAllWindowSettings();

    // Headless there is no desktop to hand the focus out: the window stays inactive, so an
    // unattended run renders once per logic step and its frame counts repeat from run to run.
    if (window.GetHandle() != plat::WindowHandle::None &&
        plat::CurrentWindowBackend() != plat::VideoBackend::Headless)
        plat::SetFocus(window.GetHandle());
    if (zr::ParticleMgr* particles = zr::ParticleMgr::Instance())
        particles->SetParticlesEnabled(true);
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
    {
        const bool specular = config != nullptr && config->Specular().value;
        commands->QueueCommand(QF::String(specular ? "Gfx_SetSpecular 1" : "Gfx_SetSpecular 0"));
    }
    return true;
}

void RunMainLoop(ApplicationMgr& app, MainLoopHost* host)
{
    DefaultLoopHost defaultHost(app);
    if (host == nullptr)
        host = &defaultHost;

    TimerHandle timer =
        TimeFactory::Instance() != nullptr ? TimeFactory::Instance()->CreateTimer() : CreateMultimediaTimer();
    float remainder = 0.0f;
    bool stepDue = host->StartsWithAStep();
    // GLIMRA_FIXED_STEPS=1 takes the wall clock out of the loop, for runs that must repeat: every
    // pass runs one logic step at once and draws it once, so a day takes what the machine needs
    // for it, and the same steps give the same pictures however busy the machine is.
    const bool fixedSteps = plat::GetEnv(kFixedStepsVariable) == "1";
    if (fixedSteps)
        QF::LogLine(QF::kLogApplication, QF::kLogInfo) << "Logic steps follow one another without waiting";
    if (zr::CommandMgr* commands = zr::CommandMgr::Instance())
        commands->RegisterCommand("App_SetLogicFPS", &ApplicationMgr::CmdSetLogicFPS);

    while (host->PumpMessages())
    {
        const float step = 1.0f / app.GetLogicRate();
        zr::InputMgr* input = zr::InputMgr::Instance();
        if (input != nullptr && host->IsWindowActive())
            input->Update();

        const float t = static_cast<float>(timer->GetElapsedMilliseconds()) * 0.001f + remainder;
        if (t >= step || stepDue || fixedSteps)
        {
            timer->Restart();
            // A step due at the start carries no time over: none of it has passed.
            remainder = stepDue || fixedSteps ? 0.0f : t - step;
            stepDue = false;
            // A slow frame slows the game down instead of piling up steps.
            if (remainder > step)
                remainder = 0.0f;
            // Objects stamp their updates with the number of the step that runs them, so the first
            // step is 1 and a freshly made object (stamp 0) is never skipped.
            VQ::OBJ::SetLogicFrame(app.GetLogicFrames() + 1);
            host->Update(step);
            app.CountLogicFrame();
            app.CountRenderedFrame();
            StampFrame(app);
            host->Render(remainder);
            if (zr::InputMgr* afterStep = zr::InputMgr::Instance())
                afterStep->ClearMovement();
        }
        else if (host->IsWindowActive())
        {
            app.CountRenderedFrame();
            StampFrame(app);
            host->Render(t);
        }
        else
        {
            // Nothing to draw until the next step: waiting keeps an unwatched run off the core.
            host->WaitForStep(step - t);
        }
    }

    QF::LogLine(QF::kLogApplication, QF::kLogInfo)
        << "Executed " << app.GetLogicFrames() << " Logic Frames and " << app.GetRenderedFrames()
        << " Rendering Frames.";
}

void ShutdownApplication()
{
    if (DebugWindowManager* windows = DebugWindowManager::Instance())
        windows->SaveAllWindowSettings();
    Release<VQ::GameMgr>("GameMgr");
    UnwireGame();
    Release<VQ::DebugMgr>("DebugMgr");
    Release<zr::SceneMgr>("SceneMgr");
    Release<zr::MusicMgr>("MusicMgr");
    Release<zr::SoundFXMgr>("SoundFXMgr");
    Release<zr::ModelMgr>("ModelMgr");
    Release<zr::ParticleMgr>("ParticleMgr");
    Release<zr::QuadMgr>("QuadMgr");
    Release<zr::TextMgr>("TextMgr");
    Release<zr::TwoDimensionalMgr>("TwoDimensionalMgr");
    Release<zr::RenderMgr>("RenderMgr");
    Release<zr::SurfaceResourceMgr>("SurfaceResourceMgr");
    g_fxWindow.reset();
    Release<zr::FXResourceMgr>("FXResourceMgr");
    Release<zr::TextureResourceMgr>("TextureResourceMgr");
    Release<zr::VBResourceMgr>("VBResourceMgr");
    Release<zr::IBResourceMgr>("IBResourceMgr");
    Release<zr::AudioMgr>("AudioMgr");
    Release<zr::DisplayMgr>("DisplayMgr");
    Release<zr::InputMgr>("InputMgr");
    Release<zr::CommandMgr>("CommandMgr");
    Release<zr::LogWindowMgr>("LogWindowMgr");
    Release<DebugWindowManager>("DebugWindowManager");
    Release<Mediator>("Mediator");
    Release<zr::ConfigurationMgr>("ConfigurationMgr");
    Release<TimeFactory>("TimeFactory");
    LogMgr::Release();
}

void WriteFinalMemoryDump()
{
    MemoryMgr* memory = MemoryMgr::Instance();
    if (memory != nullptr)
    {
        memory->Lock();
        memory->AddBusy();
        memory->Unlock();
    }
    if (std::unique_ptr<plat::File> file = plat::File::Open("Final_Mem_Dump.txt", "w"))
    {
        std::ostringstream text;
        text << FormatLocalTime();
        if (memory != nullptr)
            memory->Dump(text);
        file->WriteText(text.str());
        file->Flush();
    }
    if (memory != nullptr)
    {
        memory->Lock();
        memory->RemoveBusy();
        memory->Unlock();
    }
}
