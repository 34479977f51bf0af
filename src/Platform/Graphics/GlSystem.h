#pragma once
// The GL back end of the graphics device: OpenGL 3.3 core (with clip control) in the main
// window's SDL window, which SDL's offscreen driver gives an EGL surface without an X server.
//
// The device keeps the conventions of GraphicsDevice.h inside: render targets are stored top row
// first, so textures, render targets and read-backs agree without flips, and only Present turns
// the image over for the window. The back buffer is a texture of its own (RGBA8, with a depth and
// stencil buffer when asked for); Present copies it into the window and keeps it as the front
// buffer that GetFrontBufferData reads. Device loss never happens.
#include "Platform/Graphics/GraphicsSystem.h"

namespace plat
{

class GlGraphicsSystem final : public AdapterGraphicsSystem
{
public:
    GlGraphicsSystem();

    // Needs the main window of the SDL window back end (InitWindowSystem with Sdl or Offscreen).
    Result CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                        PresentParameters* params, GraphicsDevice** device) override;

protected:
    AdapterInfo Adapter() const override;
};

// llvmpipe frees the memory of each scene once it is drawn and asks for it again for the next;
// with the C library's default limits the freed pages go back to the kernel each time and fault
// in again (thousands of faults a frame). The GL device keeps them; a program drawing GL on its
// own calls this to run under the same heap.
void KeepRasteriserMemory();

// What the GL device has asked of GL since the program started, for the frame benchmark: state
// calls (binds, attribute pointers, sampler parameters, enables and disables), draws, and buffer
// uploads with their bytes.
struct GlCallCounts
{
    std::uint64_t stateCalls = 0;
    std::uint64_t draws = 0;
    std::uint64_t uploads = 0;
    std::uint64_t uploadBytes = 0;
};
GlCallCounts GlCalls();

// Counts the samples that pass the depth and stencil tests between the two calls, in every target
// drawn into (an occlusion query on the current GL context); 0 without one. Not nested.
void BeginSampleCount();
std::uint64_t EndSampleCount();

} // namespace plat
