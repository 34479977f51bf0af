/*
 * Turns environment variables, together with the presence of a display, into the choice of video,
 * audio and toolkit back ends. Nothing is cached: each query reads the environment again, so a
 * change between two calls can change the answer.
 */
#include "Platform/System/Environment.h"
#include "Platform/System/Text.h"

#include <cstdio>
#include <cstdlib>

namespace plat
{

std::string GetEnv(std::string_view name)
{
    // The temporary string supplies the terminating zero that getenv needs and a string_view may
    // lack.
    const char* v = std::getenv(std::string(name).c_str());
    return v != nullptr ? std::string(v) : std::string();
}

void WriteStandardError(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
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
    // Keep these tests in step with ChosenVideoBackend: true exactly where that function reaches
    // its last line without a display.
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
