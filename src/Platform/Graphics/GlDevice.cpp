// The GL device: its life (creation, reset, release), scenes, presenting, clears and draws.
// Resources are in GlDeviceResources.cpp, states in GlDeviceState.cpp.
#include "Platform/Graphics/GlDevice.h"

#include "Platform/Window/Window.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat
{

using namespace gl;

namespace
{

// Pure mapping with no state. Of the shown calls, the four draw calls use it to turn the device's
// primitive type into the mode GL draws with.
GLenum PrimitiveMode(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the cases above, which a cast can produce; it then draws as
    // a triangle list.
    return GL_TRIANGLES;
}

// Full screen is a request to the window manager, and where none runs nobody answers it: the
// window would keep its place and size while SDL takes it for the desktop's. So the window is
// first moved over the whole display itself, which the X server does at once with no manager
// and which a manager that does answer replaces with its own full screen.
void CoverDisplay(SDL_Window* window)
{
    // SDL answers a negative index when it cannot tell the display, and display 0 stands in. When
    // the bounds cannot be read or are empty, the window stays as it is.
    int display = SDL_GetWindowDisplayIndex(window);
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0 || bounds.w <= 0 || bounds.h <= 0)
        return;
    // The window's own limits keep it at the windowed size: they go first.
    SDL_SetWindowMaximumSize(window, bounds.w, bounds.h);
    // A minimum larger than the display would otherwise stop the window from shrinking to it.
    SDL_SetWindowMinimumSize(window, 1, 1);
    // The origin matters with several displays: one to the right of a 1920 pixel wide display
    // starts at x = 1920, not 0.
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
}

} // namespace

// Reads the context's version and extensions into `state`, builds the fixed-function program and
// only then constructs the device. Every refusal returns null before the constructor has made its
// GL objects, with the reason in `error` if the caller gave one. The caller gets a plain pointer,
// which it gives up through Release and not with delete.
GlDevice* GlDevice::Create(std::shared_ptr<DeviceState> state, std::string* error)
{
    // The queries below ask whichever context is current, so this comes first.
    state->MakeCurrent();
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Clip control became core in GL 4.5 and separate attribute bindings in 4.3. A 4.3 context
    // therefore starts with bindings true and clip control false, and the extension loop can still
    // turn the latter on.
    bool clipControl = major > 4 || (major == 4 && minor >= 5);
    state->attributeBindings = major > 4 || (major == 4 && minor >= 3);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
    {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name == nullptr)
            continue;
        if (std::strcmp(name, "GL_ARB_clip_control") == 0)
            clipControl = true;
        if (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
            std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)
            state->anisotropy = true;
        if (std::strcmp(name, "GL_ARB_vertex_attrib_binding") == 0)
            state->attributeBindings = true;
    }
    // Both conditions must hold: 3.3 with the clip control extension passes, 4.4 without it is
    // refused, and so is 3.2 with it.
    if (major < 3 || (major == 3 && minor < 3) || !clipControl)
    {
        if (error != nullptr)
            *error = "GL 3.3 with clip control is needed, the driver offers " + std::to_string(major) + "." +
                     std::to_string(minor);
        return nullptr;
    }
    // Built here and not in the constructor, because a failure can still be answered with null and
    // the build log.
    std::string log;
    state->fixedFunction = FixedFunction::Create(state, &log);
    if (!state->fixedFunction)
    {
        if (error != nullptr)
            *error = "the fixed-function program does not build: " + log;
        return nullptr;
    }
    return new GlDevice(std::move(state));
}

// The base is initialised before state_, so `*state` is read while the pointer still holds the
// object; the move afterwards leaves the object where it is. What follows sets the context-wide GL
// state once, then makes the objects that live as long as the device.
GlDevice::GlDevice(std::shared_ptr<DeviceState> state) : DeviceBase(*state), state_(std::move(state))
{
    DeviceState& s = *state_;
    // Depth runs 0 to 1. Render targets keep their top row first, as the device's memory does: the
    // programs turn y over themselves (GlProgram) instead of asking for an upper-left origin,
    // because under that origin llvmpipe takes pixel centres on bottom edges where the device
    // takes them on top edges, and content made for the device puts edges on pixel centres.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // Rows are packed without padding. With GL's default of 4, a row of three 2-byte pixels would
    // count as 8 bytes instead of 6 and the rows after it would shift.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Point sizes come from the vertex program's gl_PointSize; with this off GL would use the
    // fixed glPointSize value.
    glEnable(GL_PROGRAM_POINT_SIZE);
    // With the top row first, GL's lower-left sprite origin is the sprite's top.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    // Lets filtering at a cube face's border take texels from the neighbouring face, which avoids
    // visible seams.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    // A core context refuses draws without a vertex array. This one also carries the index buffer
    // binding that BindIndices keeps track of.
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    for (GLuint i = 0; i < s.attributeStreams.size(); ++i)
        s.attributeStreams[i] = i; // GL's first binding of each attribute
    // Attributes the vertices lack: white diffuse, black specular, the rest zero.
    glVertexAttrib4f(5, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(6, 0.0f, 0.0f, 0.0f, 0.0f);
    // BuildSwapChain, called below, binds the front texture without choosing a unit, so the unit
    // left active here is the one that takes it.
    glActiveTexture(kSpareTextureUnit);
    glGenFramebuffers(1, &s.drawFbo);
    glGenFramebuffers(1, &s.scratchFbo);
    glGenFramebuffers(1, &s.resolveFbo);
    glGenBuffers(1, &s.upVertices);
    glGenBuffers(1, &s.upIndices);
    glGenTextures(1, &s.frontTexture);
    glGenSamplers(static_cast<GLsizei>(s.samplers.size()), s.samplers.data());
    // A sampler object overrides the filter and wrap settings of whatever texture is bound to its
    // unit, so those settings belong to the unit and not to the texture.
    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
        glBindSampler(i, s.samplers[i]);
    // The starting value stands if the query fails, since GL then leaves the variable alone. The
    // same variable serves the volume query further down.
    GLint size = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    Caps& caps = s.adapter.caps;
    caps.maxTextureWidth = caps.maxTextureHeight = static_cast<std::uint32_t>(size);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    caps.maxVolumeExtent = static_cast<std::uint32_t>(size);
    // GL writes the smallest and the largest size; only the largest becomes a cap.
    GLfloat points[2] = {1.0f, 64.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    caps.maxPointSize = points[1];
    // Comes last because it fills the front texture named above and makes surfaces that share this
    // state.
    BuildSwapChain();
}

GlDevice::~GlDevice() = default;

// Gives up one user reference. While others remain, the result is the count DropUserReference
// reports; the last call tears the device down and answers with the number of objects still held,
// so zero then means that none were left over.
std::uint32_t GlDevice::Release()
{
    DeviceState& s = *state_;
    std::uint32_t left = 0;
    if (!DropUserReference(&left))
        return left;
    // The device lets go of its bindings and its swap chain before the count is taken, so that its
    // own hold on them does not show up as leaks.
    s.MakeCurrent();
    DropBindings();
    DropSwapChain();
    auto leaks = static_cast<std::uint32_t>(HeldObjects(false).size());
    // From here to the samplers everything is deleted while the context is current, because the
    // glDelete calls act on the current context and have none once it is destroyed.
    s.fixedFunction.reset();
    glDeleteVertexArrays(1, &s.vao);
    glDeleteFramebuffers(1, &s.drawFbo);
    glDeleteFramebuffers(1, &s.scratchFbo);
    glDeleteFramebuffers(1, &s.resolveFbo);
    glDeleteBuffers(1, &s.upVertices);
    glDeleteBuffers(1, &s.upIndices);
    glDeleteTextures(1, &s.frontTexture);
    glDeleteSamplers(static_cast<GLsizei>(s.samplers.size()), s.samplers.data());
    if (s.window != nullptr && !s.params.windowed)
        SDL_SetWindowFullscreen(s.window, 0);
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_DeleteContext(s.context);
    // Resources share this state and may outlive the device, so it is marked dead and not freed.
    s.context = nullptr;
    s.alive = false; // objects users still hold stop calling GL
    s.set = nullptr;
    // Drops only the device's share of the state. Nothing may touch a member afterwards; `leaks`
    // is a local for that reason.
    delete this;
    return leaks;
}

// Makes the back buffer and, if asked for, a depth surface of the same size and sample count,
// hands both to AdoptSwapChain, then sizes the front texture and sets the window's mode. It reads
// s.params, so these must be complete, and Reset drops the previous chain before calling it.
void GlDevice::BuildSwapChain()
{
    DeviceState& s = *state_;
    const PresentParameters& p = s.params;
    SurfaceDesc back{p.backBufferFormat, ResourceType::Surface, kUsageRenderTarget, Pool::Default,
                     p.multiSampleType,  p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
    Surface* backBuffer = new GlSurface(state_, back, GlSurface::Kind::BackBuffer,
                                        (p.flags & kPresentFlagLockableBackBuffer) != 0);
    Surface* autoDepth = nullptr;
    if (p.enableAutoDepthStencil)
    {
        SurfaceDesc depth{
            p.autoDepthStencilFormat, ResourceType::Surface, kUsageDepthStencil, Pool::Default,
            p.multiSampleType,        p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
        autoDepth = new GlSurface(state_, depth, GlSurface::Kind::DepthStencil, false);
    }
    AdoptSwapChain(backBuffer, autoDepth);
    // GetFrontBufferData sizes its read-back by these. The new texture has no defined content, so
    // `presented` stays false until Present has copied an image into it.
    s.frontWidth = p.backBufferWidth;
    s.frontHeight = p.backBufferHeight;
    s.presented = false;
    glBindTexture(GL_TEXTURE_2D, s.frontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(s.frontWidth),
                 static_cast<GLsizei>(s.frontHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // Only level 0 exists. GL's default level range would leave the texture incomplete under a
    // mipmapped filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (s.window != nullptr)
    {
        if (!p.windowed)
        {
            CoverDisplay(s.window);
            SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, static_cast<int>(p.backBufferWidth),
                                 static_cast<int>(p.backBufferHeight),
                                 static_cast<int>(p.fullScreenRefreshRate), nullptr};
            SDL_SetWindowDisplayMode(s.window, &mode);
            // This kind of full screen keeps the desktop's resolution, so the window can be larger
            // than the back buffer. Present fits the picture to it.
            SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        else
        {
            SDL_SetWindowFullscreen(s.window, 0);
        }
        bool immediate = p.presentationInterval == kPresentIntervalImmediate;
        // Only the immediate interval swaps without waiting; every other value waits for one
        // vertical retrace.
        SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    }
}

Result GlDevice::TestCooperativeLevel()
{
    return kOk;
}

// All refusals come before DropBindings and DropSwapChain, so a rejected reset leaves the old swap
// chain in place.
Result GlDevice::Reset(PresentParameters* params)
{
    DeviceState& s = *state_;
    if (Failed(CheckResetGiven(params)) || Failed(CheckResetHeld()))
        return kInvalidCall;
    s.MakeCurrent();
    // A reset that names no window keeps the one the device already has.
    const WindowHandle window =
        params->deviceWindow != WindowHandle::None ? params->deviceWindow : s.params.deviceWindow;
    // The client size is passed on as at least 1 by 1, so a window with an empty client area does
    // not yield a zero-sized buffer.
    const Rect client = GetClientRect(window);
    PresentParameters p;
    if (Failed(CompleteReset(*params, static_cast<std::uint32_t>(std::max(client.Width(), 1)),
                             static_cast<std::uint32_t>(std::max(client.Height(), 1)), &p)))
        return kInvalidCall;
    DropBindings();
    DropSwapChain();
    // Stored before BuildSwapChain, which takes its sizes and formats from here. The caller gets
    // the completed values back as well.
    s.params = p;
    *params = p;
    // A scene left open does not carry over into the new swap chain.
    s.inScene = false;
    BuildSwapChain();
    return kOk;
}

// Copies the back buffer into the front texture and, if the window has been seen, blits it to the
// window and swaps. Without a seen window the copy still happens, so GetFrontBufferData works
// either way.
Result GlDevice::Present()
{
    DeviceState& s = *state_;
    if (Failed(CheckPresent()))
        return kInvalidCall;
    auto* back = AsSurface(s.backBuffer);
    s.MakeCurrent();
    // GL refuses to copy from a multisampled read framebuffer into a texture, so the copy and the
    // blit below read the texture Resolve returns.
    Attachment a = back->Resolve();
    auto w = static_cast<GLint>(s.params.backBufferWidth), h = static_cast<GLint>(s.params.backBufferHeight);
    // The scissor test would cut both the blit and the clear of the bars, and a narrowed colour
    // mask would keep channels of the old content in the bars.
    s.Enable(GL_SCISSOR_TEST, false);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, a.texture, 0);
    // The front buffer keeps the presented image for read-backs.
    glBindTexture(GL_TEXTURE_2D, s.frontTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    s.presented = true;
    if (s.windowSeen)
    {
        // The picture goes to the size the window has now, which after a switch need not be the
        // size that was asked for: whole, in its own shape, with black bars around it. The window
        // shows its bottom row first: the image goes in upside down.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        const Rect to = PictureRect(s.params.backBufferWidth, s.params.backBufferHeight, dw, dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The window's buffer has no dependable content after a swap, so bars must be painted each
        // time. A picture that covers the window needs no clear.
        if (to.left > 0 || to.top > 0 || to.right < dw || to.bottom < dh)
        {
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // At equal size each pixel maps to one pixel and needs no filter; any other size is
        // smoothed.
        const bool same = to.Width() == w && to.Height() == h;
        // Swapped y coordinates turn the image over. With dh = 1080, to.top = 60 and to.bottom =
        // 1020 the target runs from 1020 down to 60, so image row 0 lands 60 pixels below the
        // window's top edge.
        glBlitFramebuffer(0, 0, w, h, to.left, dh - to.top, to.right, dh - to.bottom, GL_COLOR_BUFFER_BIT,
                          same ? GL_NEAREST : GL_LINEAR);
        SDL_GL_SwapWindow(s.window);
    }
    // GL_FRAMEBUFFER rebinds both the read and the draw side, undoing the two separate bindings
    // above.
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    RestoreWriteMasks();
    return kOk;
}

// The checks run in turn and PrepareDraw is evaluated last, so a draw refused by them binds
// nothing. The zero buffer and stride tell PrepareDraw that no user memory is involved.
Result GlDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r))
        r = CheckStreams(type, startVertex, primitiveCount);
    if (Failed(r) || !PrepareDraw(type, 0, 0))
        return kInvalidCall;
    // The device counts primitives, GL counts vertices: four triangles are 12 vertices as a list
    // but 6 as a strip or fan.
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
                 static_cast<GLsizei>(VertexCountOf(type, primitiveCount)));
    return kOk;
}

// GL adds baseVertexIndex to each index it fetches; being signed, it can also shift downwards.
// minIndex and vertexCount only feed the check and never reach GL.
Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex,
                                      std::uint32_t minIndex, std::uint32_t vertexCount,
                                      std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r))
        r = CheckIndexedStreams(type, baseVertexIndex, minIndex, vertexCount, startIndex, primitiveCount);
    // With no index buffer set the cast yields null, and the draw is refused below.
    auto* ib = dynamic_cast<GlIndexBuffer*>(state_->indices);
    if (Failed(r) || ib == nullptr || !PrepareDraw(type, 0, 0))
        return kInvalidCall;
    std::uint32_t indexSize = IndexSize(ib->GetDesc().format);
    BindIndices(ib->Name());
    // GL takes the start as a byte offset dressed as a pointer: startIndex 100 is offset 200 with
    // 16-bit indices and 400 with 32-bit ones. Widening before the multiplication keeps a large
    // start from wrapping.
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(VertexCountOf(type, primitiveCount)),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(std::uintptr_t{startIndex} * indexSize),
                             baseVertexIndex);
    return kOk;
}

// Draws straight from the caller's memory by way of the upVertices buffer. glBufferData copies the
// data, so the caller may reuse its memory once the call returns.
Result GlDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r))
        r = CheckUserDraw(vertices, stride);
    if (Succeeded(r))
    {
        s.MakeCurrent();
        std::uint32_t count = VertexCountOf(type, primitiveCount);
        glBindBuffer(GL_ARRAY_BUFFER, s.upVertices);
        // The bind above goes straight to GL, so the record of the bound array buffer is updated
        // by hand to match.
        s.arrayBuffer = s.upVertices;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{count} * stride), vertices,
                     GL_STREAM_DRAW);
        // The buffer and stride passed here take the place of the bound vertex streams for this
        // draw.
        if (PrepareDraw(type, s.upVertices, stride))
            glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
        else
            r = kInvalidCall;
    }
    // Runs after a refused draw too. The indexed variant passes true, as it replaces the indices
    // as well.
    UnbindUserStreams(false);
    return r;
}

Result GlDevice::DrawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                        const void* vertices, std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r))
        r = CheckUserIndexedDraw(vertices, stride, indices, indexFormat);
    if (Succeeded(r))
    {
        s.MakeCurrent();
        std::uint32_t indexSize = IndexSize(indexFormat);
        std::uint32_t count = VertexCountOf(type, primitiveCount);
        glBindBuffer(GL_ARRAY_BUFFER, s.upVertices);
        s.arrayBuffer = s.upVertices;
        // The indices count from the start of `vertices`, not from minIndex. With minIndex 10 and
        // 20 vertices, 30 strides are uploaded and indices 10 to 29 work unshifted.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((std::size_t{minIndex} + vertexCount) * stride),
                     vertices, GL_STREAM_DRAW);
        if (PrepareDraw(type, s.upVertices, stride))
        {
            // glBufferData writes to whatever buffer is bound as index buffer. Without this bind
            // first it would replace the contents of the one the last indexed draw used.
            BindIndices(s.upIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{count} * indexSize),
                         indices, GL_STREAM_DRAW);
            glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        }
        else
        {
            r = kInvalidCall;
        }
    }
    UnbindUserStreams(true);
    return r;
}

// Clears only the parts named in `flags`, within the area ClearArea gives, and puts the write
// masks back afterwards.
Result GlDevice::Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    DeviceState& s = *state_;
    if (Failed(CheckClear(flags, z)))
        return kInvalidCall;
    s.MakeCurrent();
    // glClear acts on the bound framebuffer, so the current targets have to be in place first.
    ApplyFramebuffer();
    // Clears reach the viewport only (and the scissor rectangle while it is on).
    const Rect area = ClearArea();
    // glClear ignores the viewport; the scissor test is what confines it.
    s.Enable(GL_SCISSOR_TEST, true);
    glScissor(area.left, area.top, area.Width(), area.bottom - area.top);
    // GL now holds the clear's rectangle and not the one of the render states, so the record of it
    // no longer counts.
    s.glScissorKnown = false;
    // glClear obeys the write masks, so each part below opens its own mask before adding its bit.
    GLbitfield bits = 0;
    if ((flags & kClearTarget) != 0)
    {
        float c[4];
        ColorOf(color, c);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c[0], c[1], c[2], c[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearZBuffer) != 0)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) != 0)
    {
        glStencilMask(0xFF);
        // Only the low eight bits count: 0x1FF clears to 0xFF.
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    s.Enable(GL_SCISSOR_TEST, false);
    RestoreWriteMasks();
    return kOk;
}

// Works only while elementBuffer matches the vertex array's real binding, so index binds should go
// through here.
void GlDevice::BindIndices(GLuint buffer)
{
    if (Changes(state_->elementBuffer, buffer))
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
}

// GL drivers move resources in and out of video memory themselves, so there is nothing to evict.
Result GlDevice::EvictManagedResources()
{
    return kOk;
}

Result GlDevice::CreateProgram(std::string_view vertexSource, std::string_view fragmentSource,
                               std::unique_ptr<ShaderProgram>* program, std::string* log)
{
    if (program == nullptr)
        return kInvalidCall;
    // The old program goes first, so a failed build leaves the caller with null and not with the
    // previous program.
    program->reset();
    state_->MakeCurrent();
    std::unique_ptr<GlProgram> made = GlProgram::Create(state_, vertexSource, fragmentSource, log);
    if (!made)
        return kFail;
    *program = std::move(made);
    return kOk;
}

// Keeps a plain pointer; ownership stays with the caller. Null is accepted and clears the setting,
// while a program of another implementation is refused and leaves the current one set.
Result GlDevice::SetProgram(ShaderProgram* program)
{
    if (program != nullptr && dynamic_cast<GlProgram*>(program) == nullptr)
        return kInvalidCall;
    state_->set = program;
    return kOk;
}

ShaderProgram* GlDevice::GetProgram() const
{
    return state_->set;
}

} // namespace plat
