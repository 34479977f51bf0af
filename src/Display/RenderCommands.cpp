// The render console commands and the screenshot file.
#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Display/FXResourceMgr.h"
#include "Display/RenderMgr.h"
#include "Foundation/Log.h"
#include "Platform/Image/TextureLoader.h"
#include "Platform/System/Path.h"
#include "Platform/Window/Window.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace zr
{
namespace
{

// Lends the characters without copying them, so the view is good only while the string lives
// unchanged. The commands below copy it into a std::string when they keep or extend the text.
std::string_view View(const QF::String& s)
{
    return {s.CStr(), s.GetLength()};
}

// Whole text, with case: "yes" or "tRuE" change nothing.
std::optional<bool> ParseBool(const CommandMgr::ArgumentList& args)
{
    // A missing argument and an unreadable one give the same empty result. Callers that treat them
    // differently, such as BoolCommand, test for an empty list first.
    if (args.empty())
        return std::nullopt;
    return CommandMgr::ReadBool(args.front());
}

// Prints the flag as 1 or 0 after its label.
void Echo(const char* label, bool value)
{
    QF::LogLine(QF::kLogConsole, QF::kLogCommand) << label << (value ? 1 : 0);
}

// A flag of the render manager and its setting, set together; the echo without an argument.
void BoolCommand(const CommandMgr::ArgumentList& args, const char* label, bool (RenderMgr::*get)() const,
                 void (RenderMgr::*set)(bool), ConfigurationMgr::BoolSetting& (ConfigurationMgr::*setting)())
{
    // Without a render manager nothing happens at all, so the stored setting cannot drift from the
    // flag in use.
    RenderMgr* render = RenderMgr::Instance();
    if (render == nullptr)
        return;
    if (args.empty())
    {
        Echo(label, (render->*get)());
        return;
    }
    const std::optional<bool> value = ParseBool(args);
    if (!value)
        return;
    (render->*set)(*value);
    // The setting follows the manager because the RenderMgr constructor reads its flags from
    // there. Without a configuration manager the flag still changes for the running manager.
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
        (config->*setting)().value = *value;
}

// The components of a game path, either slash.
std::vector<std::string> Components(std::string_view path)
{
    // Yields one part more than there are separators: "a/b" gives "a" and "b", "a//b" has an empty
    // part between them, and an empty path gives one empty part.
    std::vector<std::string> parts;
    std::string part;
    for (char c : path)
    {
        if (c == '\\' || c == '/')
        {
            parts.push_back(part);
            part.clear();
        }
        else
        {
            part += c;
        }
    }
    // The last part has no separator after it, so the loop never stores it.
    parts.push_back(part);
    return parts;
}

// A relative path that stays below the folder it starts in.
bool StaysInside(std::string_view path)
{
    // A leading slash would start at a root, and a colon could name a drive, as in "C:x.fx".
    // Either would escape the folder that the caller puts in front.
    if (path.empty() || path.front() == '\\' || path.front() == '/' ||
        path.find(':') != std::string_view::npos)
        return false;
    // Whole components are compared, so "a..b" is accepted while "sub/../x" is refused, even where
    // the path would end up inside again.
    for (const std::string& part : Components(path))
        if (part == "..")
            return false;
    return true;
}

} // namespace

void RenderMgr::CmdSetShadows(const CommandMgr::ArgumentList& args)
{
    BoolCommand(args, "Shadows: ", &RenderMgr::GetShadows, &RenderMgr::SetShadows,
                &ConfigurationMgr::Shadows);
}

void RenderMgr::CmdSetReflections(const CommandMgr::ArgumentList& args)
{
    BoolCommand(args, "Reflections: ", &RenderMgr::GetReflections, &RenderMgr::SetReflections,
                &ConfigurationMgr::Reflections);
}

void RenderMgr::CmdSetFog(const CommandMgr::ArgumentList& args)
{
    BoolCommand(args, "Fog: ", &RenderMgr::GetFog, &RenderMgr::SetFog, &ConfigurationMgr::Fog);
}

// Specular has no flag in the render manager: the setting holds the choice, and the pixel shader
// level carries it out.
void RenderMgr::CmdSetSpecular(const CommandMgr::ArgumentList& args)
{
    RenderMgr* render = RenderMgr::Instance();
    ConfigurationMgr* config = ConfigurationMgr::Instance();
    if (render == nullptr)
        return;
    if (args.empty())
    {
        // Without a configuration manager there is no stored choice, and the echo is 0.
        Echo("Specular: ", config != nullptr && config->Specular().value);
        return;
    }
    const std::optional<bool> value = ParseBool(args);
    if (!value)
        return;
    if (config != nullptr)
        config->Specular().value = *value;
    if (!*value)
    {
        // SetPixelShaderLevel ignores a level above the device's, so a device at level 0 stays
        // there.
        render->SetPixelShaderLevel(1);
        return;
    }
    // Level 5 is taken only when the device itself reports 5 or more.
    if (DeviceShaderLevel() > 4)
        render->pixelShaderLevel_ = 5;
}

void RenderMgr::CmdSetFilter(const CommandMgr::ArgumentList& args)
{
    RenderMgr* render = RenderMgr::Instance();
    if (render == nullptr)
        return;
    // Negative means that no duration was given, which selects the untimed filter below. A
    // negative number typed by the user has the same effect.
    float seconds = -1.0f;
    // Stays empty when there is no name, when the name is refused or when there is no effect
    // manager. An empty handle then takes the current filter away.
    FXHandle effect;
    if (!args.empty())
    {
        const std::string name(View(args.front()));
        // Filters come from the effect folder and nowhere else.
        if (!StaysInside(name))
            QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Render Mgr: filter file refused: " << name;
        else if (FXResourceMgr* effects = FXResourceMgr::Instance())
            effect = effects->LoadFX(std::string(kFilterFolder) + name);
    }
    if (args.size() >= 2)
        seconds = static_cast<float>(CommandMgr::ReadNumber(*std::next(args.begin())));
    // With an effect, "2" seconds gives a timed filter and no number an untimed one. A typed 0
    // still goes to SetFilter, which turns it into one second.
    if (effect.Get() == nullptr)
        render->SetUntimedFilter(FXHandle());
    else if (seconds >= 0.0f)
        render->SetFilter(effect, seconds);
    else
        render->SetUntimedFilter(effect);
}

// Only notes the name. The picture is taken in EndFrame, once the frame has been presented, and a
// second request before then replaces the first.
void RenderMgr::CmdSaveScreenShot(const CommandMgr::ArgumentList& args)
{
    if (RenderMgr* render = RenderMgr::Instance(); render != nullptr && !args.empty())
        render->RequestScreenShot(std::string(View(args.front())));
}

// Judges by the last three characters, all lower or all upper case: "a.png" and "a.PNG" give Png,
// while "a.Png" falls through to Dds.
plat::ImageFileFormat RenderMgr::ScreenShotFormat(const std::string& name)
{
    // Keeps the substr below in range, and a bare "jpg" counts as a name without an extension.
    if (name.size() < 4)
        return plat::ImageFileFormat::Dds;
    const std::string tail = name.substr(name.size() - 3);
    if (tail == "jpg" || tail == "JPG")
        return plat::ImageFileFormat::Jpg;
    if (tail == "bmp" || tail == "BMP")
        return plat::ImageFileFormat::Bmp;
    if (tail == "tga" || tail == "TGA")
        return plat::ImageFileFormat::Tga;
    if (tail == "png" || tail == "PNG")
        return plat::ImageFileFormat::Png;
    return plat::ImageFileFormat::Dds;
}

// The counter moves on past names already taken, so a later call does not test them again.
// Starting at 0 with VQScreen0.jpg on disk, it returns VQScreen1.jpg and leaves the counter at 2.
std::string RenderMgr::NextScreenShotName(int* counter)
{
    for (;;)
    {
        std::string name = "VQScreen" + std::to_string((*counter)++) + ".jpg";
        if (!plat::FileExists(plat::ResolvePath(name)))
            return name;
    }
}

bool RenderMgr::SaveScreenShot()
{
    const std::string& name = screenShotName_;
    std::string why;
    // An empty path means refusal, with the reason left in why for the log.
    const std::string target = plat::ResolvePictureWritePath(name, &why);
    if (target.empty())
    {
        QF::LogLine(QF::kLogGraphics, QF::kLogError)
            << "Render Mgr: screenshot name refused: " << name << " (" << why << ")";
        return false;
    }
    DeviceRef device;
    plat::DisplayMode front;
    if (!device || plat::Failed(device->GetDisplayMode(&front)))
        return false;
    plat::GraphicsRef<plat::Texture> capture;
    // The front buffer is copied into system memory at the size of the display mode, not of the
    // window, so the window's part has to be cut out below.
    if (plat::Failed(device->CreateTexture(front.width, front.height, 1, 0, plat::Format::A8R8G8B8,
                                           plat::Pool::SystemMem, capture.Out())))
        return false;
    plat::GraphicsRef<plat::Surface> surface;
    if (plat::Failed(capture->GetSurfaceLevel(0, surface.Out())) ||
        plat::Failed(device->GetFrontBufferData(surface.Get())))
        return false;
    // In a window the front buffer is the desktop: the picture is the frame where the window's
    // client area shows it, whatever the window's size against the desktop's (a window as large
    // as the desktop still has its title bar above the client area).
    plat::WindowHandle window = screenShotWindow;
    // Without a display manager that has a device, a window is assumed, and screenShotWindow says
    // which one.
    bool windowed = true;
    DisplayMgr* display = DisplayMgr::Instance();
    if (display != nullptr && display->HasDevice())
    {
        window = display->GetMainWindowHandle();
        windowed = display->GetPresentParameters().windowed;
    }
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    plat::Point origin{0, 0};
    // In full screen the front buffer is the picture itself, so its own size replaces the one from
    // GetScreenSize and the origin stays at 0, 0.
    if (!windowed)
    {
        w = front.width;
        h = front.height;
    }
    else if (window != plat::WindowHandle::None)
        origin = plat::ClientOrigin(window);
    const int fw = static_cast<int>(front.width), fh = static_cast<int>(front.height);
    plat::Rect rect;
    // Clips the client area to the desktop. A client area 800 wide starting at x = -100 on a 1024
    // wide desktop gives left 0 and right 700.
    rect.left = std::max(0, origin.x);
    rect.top = std::max(0, origin.y);
    rect.right = std::min(fw, origin.x + static_cast<int>(w));
    rect.bottom = std::min(fh, origin.y + static_cast<int>(h));
    // Nothing is left when the client area lies wholly off the captured desktop, or when its size
    // is zero.
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return false;
    if (plat::Failed(plat::SaveSurfaceToFile(target, ScreenShotFormat(name), surface.Get(), &rect)))
    {
        // A name the file system cannot hold, or a full disk: the player must not look for it later.
        QF::LogLine(QF::kLogGraphics, QF::kLogError) << "Render Mgr: screenshot not written: " << name;
        return false;
    }
    return true;
}

} // namespace zr
