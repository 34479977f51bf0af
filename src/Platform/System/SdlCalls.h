#pragma once
// Platform-internal, in place of <SDL.h>: SDL's functions reached through the library loaded at
// the first call into it. Linked, SDL brought forty-odd libraries of its own (X11, Wayland,
// PulseAudio, D-Bus, ...) into every start, about a tenth of a headless one that never calls it.
#include <SDL.h>

namespace plat::sdl_detail
{

// SDL's function of this name, the library loaded on the first ask. Without SDL the program says
// why and stops: no window, event or GL context can be had past that point.
void* Function(const char* name);

} // namespace plat::sdl_detail

// Each call site looks its function up once.
#define GLIMRA_SDL_CALL(name)                                                                                \
    (*[]                                                                                                     \
     {                                                                                                       \
         static auto* const function =                                                                       \
             reinterpret_cast<decltype(&::name)>(::plat::sdl_detail::Function(#name));                       \
         return function;                                                                                    \
     }())

#define SDL_CreateWindow GLIMRA_SDL_CALL(SDL_CreateWindow)
#define SDL_DestroyWindow GLIMRA_SDL_CALL(SDL_DestroyWindow)
#define SDL_GL_CreateContext GLIMRA_SDL_CALL(SDL_GL_CreateContext)
#define SDL_GL_DeleteContext GLIMRA_SDL_CALL(SDL_GL_DeleteContext)
#define SDL_GL_GetCurrentContext GLIMRA_SDL_CALL(SDL_GL_GetCurrentContext)
#define SDL_GL_GetCurrentWindow GLIMRA_SDL_CALL(SDL_GL_GetCurrentWindow)
#define SDL_GL_GetDrawableSize GLIMRA_SDL_CALL(SDL_GL_GetDrawableSize)
#define SDL_GL_MakeCurrent GLIMRA_SDL_CALL(SDL_GL_MakeCurrent)
#define SDL_GL_ResetAttributes GLIMRA_SDL_CALL(SDL_GL_ResetAttributes)
#define SDL_GL_SetAttribute GLIMRA_SDL_CALL(SDL_GL_SetAttribute)
#define SDL_GL_SetSwapInterval GLIMRA_SDL_CALL(SDL_GL_SetSwapInterval)
#define SDL_GL_SwapWindow GLIMRA_SDL_CALL(SDL_GL_SwapWindow)
#define SDL_GetCurrentVideoDriver GLIMRA_SDL_CALL(SDL_GetCurrentVideoDriver)
#define SDL_GetDesktopDisplayMode GLIMRA_SDL_CALL(SDL_GetDesktopDisplayMode)
#define SDL_GetDisplayBounds GLIMRA_SDL_CALL(SDL_GetDisplayBounds)
#define SDL_GetDisplayMode GLIMRA_SDL_CALL(SDL_GetDisplayMode)
#define SDL_GetError GLIMRA_SDL_CALL(SDL_GetError)
#define SDL_GetNumDisplayModes GLIMRA_SDL_CALL(SDL_GetNumDisplayModes)
#define SDL_GetWindowData GLIMRA_SDL_CALL(SDL_GetWindowData)
#define SDL_GetWindowDisplayIndex GLIMRA_SDL_CALL(SDL_GetWindowDisplayIndex)
#define SDL_GetWindowFlags GLIMRA_SDL_CALL(SDL_GetWindowFlags)
#define SDL_GetWindowFromID GLIMRA_SDL_CALL(SDL_GetWindowFromID)
#define SDL_HideWindow GLIMRA_SDL_CALL(SDL_HideWindow)
#define SDL_InitSubSystem GLIMRA_SDL_CALL(SDL_InitSubSystem)
#define SDL_MaximizeWindow GLIMRA_SDL_CALL(SDL_MaximizeWindow)
#define SDL_MinimizeWindow GLIMRA_SDL_CALL(SDL_MinimizeWindow)
#define SDL_PollEvent GLIMRA_SDL_CALL(SDL_PollEvent)
#define SDL_QuitSubSystem GLIMRA_SDL_CALL(SDL_QuitSubSystem)
#define SDL_ResetHint GLIMRA_SDL_CALL(SDL_ResetHint)
#define SDL_RestoreWindow GLIMRA_SDL_CALL(SDL_RestoreWindow)
#define SDL_SetError GLIMRA_SDL_CALL(SDL_SetError)
#define SDL_SetHint GLIMRA_SDL_CALL(SDL_SetHint)
#define SDL_SetRelativeMouseMode GLIMRA_SDL_CALL(SDL_SetRelativeMouseMode)
#define SDL_SetWindowBordered GLIMRA_SDL_CALL(SDL_SetWindowBordered)
#define SDL_SetWindowData GLIMRA_SDL_CALL(SDL_SetWindowData)
#define SDL_SetWindowDisplayMode GLIMRA_SDL_CALL(SDL_SetWindowDisplayMode)
#define SDL_SetWindowFullscreen GLIMRA_SDL_CALL(SDL_SetWindowFullscreen)
#define SDL_SetWindowMaximumSize GLIMRA_SDL_CALL(SDL_SetWindowMaximumSize)
#define SDL_SetWindowMinimumSize GLIMRA_SDL_CALL(SDL_SetWindowMinimumSize)
#define SDL_SetWindowPosition GLIMRA_SDL_CALL(SDL_SetWindowPosition)
#define SDL_SetWindowResizable GLIMRA_SDL_CALL(SDL_SetWindowResizable)
#define SDL_SetWindowSize GLIMRA_SDL_CALL(SDL_SetWindowSize)
#define SDL_SetWindowTitle GLIMRA_SDL_CALL(SDL_SetWindowTitle)
#define SDL_ShowMessageBox GLIMRA_SDL_CALL(SDL_ShowMessageBox)
#define SDL_ShowWindow GLIMRA_SDL_CALL(SDL_ShowWindow)
#define SDL_WaitEventTimeout GLIMRA_SDL_CALL(SDL_WaitEventTimeout)
#define SDL_WasInit GLIMRA_SDL_CALL(SDL_WasInit)
