#pragma once
// Which back ends run, chosen at start-up from the environment (GLIMRA_VIDEO, GLIMRA_AUDIO,
// GLIMRA_TOOLKIT, GLIMRA_POOL). Without a display, video falls back to offscreen or headless.
#include <string>
#include <string_view>

namespace plat
{

enum class VideoBackend
{
    Sdl,
    Offscreen,
    Headless,
};

enum class AudioBackend
{
    OpenAL,
    Null,
};

enum class ToolkitBackend
{
    Gtk,
    Null,
};

bool HasDisplay(); // DISPLAY or WAYLAND_DISPLAY is set
// GLIMRA_VIDEO: "sdl" (the default), "offscreen" or "headless", in any letter case. An SDL
// choice without a display becomes offscreen; VideoBackendFellBack tells the caller to log that.
VideoBackend ChosenVideoBackend();
bool VideoBackendFellBack();
// GLIMRA_AUDIO: "openal" (the default) or "null". GLIMRA_TOOLKIT: "gtk" (the default, needs a
// display) or "null".
AudioBackend ChosenAudioBackend();
ToolkitBackend ChosenToolkitBackend();
std::string GetEnv(std::string_view name); // "" when unset

// For what must reach the user when the log cannot: the text goes to standard error as it is.
void WriteStandardError(std::string_view text);

} // namespace plat
