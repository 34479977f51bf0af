#include "Platform/System/Environment.h"

#include <cstdlib>

namespace plat
{
namespace
{

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

std::string GetEnv(std::string_view name)
{
    const char* v = std::getenv(std::string(name).c_str());
    return v != nullptr ? std::string(v) : std::string();
}

bool HasDisplay()
{
    return !GetEnv("DISPLAY").empty() || !GetEnv("WAYLAND_DISPLAY").empty();
}

VideoBackend ChosenVideoBackend()
{
    const std::string v = GetEnv("GLIMRA_VIDEO");
    if (EqualNoCase(v, "headless"))
        return VideoBackend::Headless;
    if (EqualNoCase(v, "offscreen"))
        return VideoBackend::Offscreen;
    return HasDisplay() ? VideoBackend::Sdl : VideoBackend::Offscreen;
}

bool VideoBackendFellBack()
{
    const std::string v = GetEnv("GLIMRA_VIDEO");
    return !EqualNoCase(v, "headless") && !EqualNoCase(v, "offscreen") && !HasDisplay();
}

AudioBackend ChosenAudioBackend()
{
    return EqualNoCase(GetEnv("GLIMRA_AUDIO"), "null") ? AudioBackend::Null : AudioBackend::OpenAL;
}

ToolkitBackend ChosenToolkitBackend()
{
    if (EqualNoCase(GetEnv("GLIMRA_TOOLKIT"), "null"))
        return ToolkitBackend::Null;
    return HasDisplay() ? ToolkitBackend::Gtk : ToolkitBackend::Null;
}

} // namespace plat
