// The display console commands. The resolution, refresh-rate, vsync and bit-depth commands only
// edit the pending settings (and the setting saved with the profile): nothing changes on screen
// until "Gfx_ResetDevice" applies them. The wire-frame commands act on the device at once.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Display/RenderMgr.h"
#include "Foundation/Log.h"
#include "Platform/Graphics/RenderStates.h"

#include <cstdlib>
#include <string_view>

namespace zr
{
namespace
{

using ArgumentList = CommandMgr::ArgumentList;

// The view borrows the string's characters, so it must not outlive the string.
std::string_view View(const QF::String& s)
{
    return {s.CStr(), s.GetLength()};
}

// Display commands take only these two spellings as true; "True" is false here.
bool IsTrue(const QF::String& s)
{
    return View(s) == "1" || View(s) == "true";
}

// Reads leading digits and stops at the first other character: "60Hz" gives 60, and text without a
// leading number gives 0. The callers store the result without a range check.
int ToInt(const QF::String& s)
{
    return std::atoi(s.CStr());
}

DisplayMgr* Display()
{
    return DisplayMgr::Instance();
}

ConfigurationMgr* Config()
{
    return ConfigurationMgr::Instance();
}

// Does nothing while there is no device.
void SetFillMode(bool wireframe)
{
    // The reference keeps the device alive for as long as the command works on it.
    DeviceRef device;
    if (device)
        device->SetRenderState(plat::RenderState::FillMode,
                               wireframe ? plat::kFillWireframe : plat::kFillSolid);
}

void OnSetWireFrame(const ArgumentList& args)
{
    if (Display() == nullptr || args.empty())
        return;
    // Any argument other than "1" or "true" selects solid fill; further arguments are ignored.
    SetFillMode(IsTrue(args.front()));
}

void OnToggleWireFrame(const ArgumentList& /*args*/)
{
    if (Display() == nullptr)
        return;
    DeviceRef device;
    // The current mode is read from the device instead of a flag kept here, so the toggle stays
    // right when other code changes the state. Any mode but wireframe turns into wireframe.
    if (device)
        SetFillMode(device->GetRenderState(plat::RenderState::FillMode) != plat::kFillWireframe);
}

struct LevelName
{
    const char* name;
    int level;
};

// Spellings are matched exactly, with case, so each accepted form needs its own entry: "PS_2_0"
// and "ps_2_0" are listed, "Ps_2_0" is not. The level is not the number typed: "2" gives level 5,
// and no entry gives level 2.
constexpr LevelName kLevelNames[] = {
    {"NONE", 0},   {"0", 0},      {"PS_NONE", 0}, {"none", 0}, {"ps_none", 0}, {"FFP", 0},    {"ffp", 0},
    {"PS_1_1", 1}, {"ps_1_1", 1}, {"1_1", 1},     {"11", 1},   {"PS11", 1},    {"ps11", 1},   {"PS_1_3", 3},
    {"ps_1_3", 3}, {"1_3", 3},    {"13", 3},      {"PS13", 3}, {"ps13", 3},    {"PS_1_4", 4}, {"ps_1_4", 4},
    {"1_4", 4},    {"14", 4},     {"PS14", 4},    {"ps14", 4}, {"PS_2_0", 5},  {"ps_2_0", 5}, {"2_0", 5},
    {"20", 5},     {"PS20", 5},   {"ps20", 5},    {"2", 5},    {"ps2", 5},     {"PS2", 5},
};

void OnSetPSVersion(const ArgumentList& args)
{
    RenderMgr* render = RenderMgr::Instance();
    if (Display() == nullptr || render == nullptr || args.empty() || args.front().GetLength() == 0)
        return;
    // A name that is not in the table leaves the level as it was, without a message.
    for (const LevelName& entry : kLevelNames)
        if (View(args.front()) == entry.name)
        {
            render->SetPixelShaderLevel(entry.level);
            return;
        }
}

void OnResetDevice(const ArgumentList& /*args*/)
{
    if (DisplayMgr* display = Display())
    {
        // Passing a copy keeps the values steady for the whole call, even if the pending settings
        // are written during the reset.
        const DisplaySettings pending = display->GetPendingSettings();
        display->Reset(&pending);
    }
}

// Returns void so that a handler can answer and leave in one return statement.
void Reply(const char* label, int value)
{
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << label << value;
}

void OnSetResolution(const ArgumentList& args)
{
    DisplayMgr* display = Display();
    if (display == nullptr)
        return;
    // Exactly two arguments set the size; any other number only reports the current one.
    // "Gfx_SetResolution 1024 768" puts 1024 and 768 into the pending settings and, when there is
    // a configuration manager, into the saved ones.
    if (args.size() != 2)
    {
        QF::LogLine(QF::kLogConsole, QF::kLogCommand)
            << "Resolution: " << display->GetScreenWidth() << "x" << display->GetScreenHeight();
        return;
    }
    const int width = ToInt(args.front());
    const int height = ToInt(args.back());
    display->GetPendingSettings().width = width;
    display->GetPendingSettings().height = height;
    if (ConfigurationMgr* config = Config())
    {
        config->ScreenWidth().value = width;
        config->ScreenHeight().value = height;
    }
}

void OnSetRefreshRate(const ArgumentList& args)
{
    DisplayMgr* display = Display();
    if (display == nullptr)
        return;
    // The answer comes from the active settings, not the pending ones, so a rate just entered does
    // not show here until it has been applied.
    if (args.size() != 1)
        return Reply("Refresh Rate: ", display->GetSettings().refreshRate);
    display->GetPendingSettings().refreshRate = ToInt(args.front());
    if (ConfigurationMgr* config = Config())
        config->RefreshRate().value = ToInt(args.front());
}

void OnSetVsync(const ArgumentList& args)
{
    DisplayMgr* display = Display();
    if (display == nullptr)
        return;
    // Unlike the refresh-rate and bit-depth commands, this one reports only when no argument is
    // given and ignores extra ones.
    if (args.empty())
        return Reply("Vsync: ", display->GetSettings().verticalSync ? 1 : 0);
    // "on" is not a true spelling, so "Gfx_SetVsync on" switches it off.
    const bool on = IsTrue(args.front());
    display->GetPendingSettings().verticalSync = on;
    if (ConfigurationMgr* config = Config())
        config->VSync().value = on;
}

void OnSetBitDepth(const ArgumentList& args)
{
    DisplayMgr* display = Display();
    if (display == nullptr)
        return;
    if (args.size() != 1)
        return Reply("Bit Depth: ", display->GetSettings().colourDepth);
    // The pending value is written even without a configuration manager; then just the saved
    // setting is left alone.
    display->GetPendingSettings().colourDepth = ToInt(args.front());
    if (ConfigurationMgr* config = Config())
        config->ColorDepth().value = ToInt(args.front());
}

} // namespace

// A member defined here, so that the handlers can stay private to this file. Each handler looks up
// the display manager again when it runs and does nothing without one, so a command may outlive
// the manager.
void DisplayMgr::RegisterDisplayCommands()
{
    CommandMgr* commands = CommandMgr::Instance();
    // Without a command manager no command is registered, and nothing here tries again later.
    if (commands == nullptr)
        return;
    commands->RegisterCommand("Gfx_SetWireFrame", &OnSetWireFrame);
    commands->RegisterCommand("Gfx_ToggleWireFrame", &OnToggleWireFrame);
    commands->RegisterCommand("Gfx_SetPSVersion", &OnSetPSVersion);
    commands->RegisterCommand("Gfx_ResetDevice", &OnResetDevice);
    commands->RegisterCommand("Gfx_SetResolution", &OnSetResolution);
    commands->RegisterCommand("Gfx_SetRefreshRate", &OnSetRefreshRate);
    commands->RegisterCommand("Gfx_SetVsync", &OnSetVsync);
    commands->RegisterCommand("Gfx_SetBitDepth", &OnSetBitDepth);
}

} // namespace zr
