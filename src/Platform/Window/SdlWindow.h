#pragma once
// Platform-internal: what the graphics and input back ends need of the SDL window back end. Game
// code never includes this.
#include "Platform/System/SdlCalls.h"

#include "Platform/Window/Messages.h"

namespace plat::sdl
{

// The SDL window behind a window (only the main window has one), nullptr otherwise.
SDL_Window* GetSdlWindow(WindowHandle window);
WindowHandle WindowFromSdlId(std::uint32_t sdlWindowId);

// Runs right before the main window's SDL window is made, after the default GL attributes
// (3.3 core, RGBA8, depth 24, stencil 8, double buffered) are set, so the graphics back end can
// change them (SDL_GL_SetAttribute). nullptr removes it.
using SurfaceConfigurator = void (*)();
void SetSurfaceConfigurator(SurfaceConfigurator configurator);

// A GL context on the window's SDL window (made current); nullptr when it has none or GL fails.
SDL_GLContext CreateGlContext(WindowHandle window);

// Every SDL event the window back end takes off SDL's queue is handed to the listeners after the
// window messages it causes. SDL events are read when the message queue is peeked or read.
using EventListener = void (*)(const SDL_Event& event, void* user);
void AddEventListener(EventListener listener, void* user);
void RemoveEventListener(EventListener listener, void* user);

// Reads SDL's pending events now (what PeekMessage does first); nothing in the headless back end.
void PumpEvents();

} // namespace plat::sdl
