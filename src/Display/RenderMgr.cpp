/*
 * Draws a frame by composing the scene in off-screen buffers and copying it to the screen, or
 * straight onto the back buffer where that gives the same picture. A frame runs from BeginScene
 * through ComposeScene to EndFrame, with an optional reflection pass composed on its own. An
 * effect goes through SetEffect, BeginEffect, NextPass until it returns false, and EndEffect.
 * BeginEffect picks the technique, and SetRenderMode pushes the target it needs, so render mode
 * and target stack must stay in step. Matrices, material and time reach shaders through the
 * standard effect's shared parameters.
 */
#include "Display/RenderMgr.h"

#include "Application/CommandMgr.h"
#include "Application/ConfigurationMgr.h"
#include "Display/DisplayDevice.h"
#include "Display/DisplayMgr.h"
#include "Display/FXResourceMgr.h"
#include "Display/SurfaceResourceMgr.h"
#include "Display/TextureResourceMgr.h"
#include "Foundation/Log.h"

#include <algorithm>
#include <cstring>

namespace zr
{

// The position is the index: LookUpSharedParameters stores the handle of name i in shared_[i], and
// the send methods address it by that number. Reordering names without the index constants would
// send values to the wrong parameters.
const char* const kSharedParameterNames[kSharedParameterCount] = {
    "gs_eyePos",
    "world",
    "view",
    "worldView",
    "worldViewProjection",
    "viewProjection",
    "gs_lightDirection",
    "gs_lightColor",
    "gs_ambientLightColor",
    "gs_shadowAmount",
    "gs_fogDensity",
    "gs_fogStart",
    "gs_fogEnd",
    "gs_fogColor",
    "gs_snowAmount",
    "gs_snowDirection",
    "materialAmbient",
    "materialDiffuse",
    "materialSpecular",
    "materialEmissive",
    "materialPower",
    "gs_screenEdge",
    "gs_halfAPixel",
    "gs_time",
    "gs_fogShown",
};

// Asks the display manager first, then the effect manager, and reads the device's capabilities
// last. Returns 0 when none of them can answer.
int DeviceShaderLevel()
{
    // A display manager without a device has no level to give yet, so it is passed over.
    if (const DisplayMgr* display = DisplayMgr::Instance(); display != nullptr && display->HasDevice())
        return display->GetPixelShaderLevel();
    if (FXResourceMgr* effects = FXResourceMgr::Instance())
        return effects->GetPixelShaderLevel();
    DeviceRef device;
    plat::Caps caps;
    if (!device || plat::Failed(device->GetDeviceCaps(&caps)))
        return 0;
    return ShaderVersionToLevel(caps.pixelShaderVersion);
}

namespace
{

constexpr unsigned kMinBufferSide = 512;

void LogGraphics(const char* text)
{
    QF::LogLine(QF::kLogGraphics, QF::kLogError) << text;
}

// These modes draw into the same target and differ in blending and flags. SetRenderMode therefore
// neither pops nor pushes when it changes from one to another.
bool IsSurfaceFamily(RenderBufferId mode)
{
    switch (mode)
    {
    case kBufferSurface:
    case kBufferSurfaceDecal:
    case kBufferSpecular:
    case kBufferDiffuse:
    case kBufferAmbient:
    case kBufferAmbientDecal:
    case kBufferFog:
    case kBufferLerp:
        return true;
    default:
        return false;
    }
}

} // namespace

// ---- ScreenAlignedQuad ----

void ScreenAlignedQuad::Build(unsigned screenWidth, unsigned screenHeight, unsigned targetWidth,
                              unsigned targetHeight)
{
    // Makes a new buffer for six vertices each time, so it can be called again whenever the screen
    // or the targets change size.
    vertexBuffer_ = VBHandle(6, kStride, kFvf, false);
    if (vertexBuffer_.Get() != nullptr)
        FillVertices(screenWidth, screenHeight, targetWidth, targetHeight);
}

void ScreenAlignedQuad::FillVertices(unsigned screenWidth, unsigned screenHeight, unsigned targetWidth,
                                     unsigned targetHeight)
{
    // A zero target size would divide by zero in the texture coordinates below.
    VBResource* vb = vertexBuffer_.Get();
    if (vb == nullptr || targetWidth == 0 || targetHeight == 0)
        return;
    const float tw = static_cast<float>(targetWidth);
    const float th = static_cast<float>(targetHeight);
    // The half texel lines texel centres up with pixel centres, so the copy does not blur. For a
    // screen 800 wide in a target 1024 wide, u runs from 0.5/1024 to 800.5/1024, which leaves out
    // the unused right part.
    const float uLeft = 0.5f / tw;
    const float uRight = (static_cast<float>(screenWidth) + 0.5f) / tw;
    const float vTop = 0.5f / th;
    const float vBottom = (static_cast<float>(screenHeight) + 0.5f) / th;
    // Two triangles over the unit square, each vertex holding x, y, z, u, v. The row at y = 1
    // takes vTop because v grows downwards. kStride and kFvf must describe this same layout.
    const float vertices[6][5] = {
        {0, 0, 0.5f, uLeft, vBottom}, {0, 1, 0.5f, uLeft, vTop},     {1, 1, 0.5f, uRight, vTop},
        {0, 0, 0.5f, uLeft, vBottom}, {1, 0, 0.5f, uRight, vBottom}, {1, 1, 0.5f, uRight, vTop},
    };
    void* bits = vb->Lock(0, -1, 0);
    if (bits == nullptr)
        return;
    std::memcpy(bits, vertices, sizeof vertices);
    vb->Unlock();
}

void ScreenAlignedQuad::Bind(bool softwareProcessing, int)
{
    // The vertex buffer is asked for the variant that suits the vertex processing in use, which
    // BeginEffect reports to the caller.
    VBResource* vb = vertexBuffer_.Get();
    DeviceRef device;
    if (vb == nullptr || !device)
        return;
    device->SetStreamSource(0, vb->GetBuffer(softwareProcessing), 0, kStride);
    device->SetFVF(kFvf);
}

// Expects Bind to have set the stream. Two triangles use up the six vertices.
void ScreenAlignedQuad::Draw(float, int)
{
    DeviceRef device;
    if (vertexBuffer_.Get() == nullptr || !device)
        return;
    device->DrawPrimitive(plat::PrimitiveType::TriangleList, 0, 2);
}

// ---- RenderTargetStack ----

RenderTargetStack::~RenderTargetStack()
{
    ReleaseAll();
}

// Drops the references the stack holds without putting anything back on the device. The members
// are left empty, so a repeated call does nothing more.
void RenderTargetStack::ReleaseAll()
{
    for (plat::Surface* s : saved_)
        if (s != nullptr)
            s->Release();
    saved_.clear();
    if (savedDepth_ != nullptr)
        savedDepth_->Release();
    savedDepth_ = nullptr;
    pushed_ = false;
}

plat::Result RenderTargetStack::Push(const TextureRenderTargetHandle& target, const DepthStencilHandle* depth,
                                     const plat::Viewport* viewport)
{
    // Works on level 0 of the texture. Without a given viewport the target's own full one is used,
    // which reaches beyond the screen part when the buffer is larger.
    TextureRenderTargetResource* resource = target.Get();
    DeviceRef device;
    if (resource == nullptr || resource->GetTexture2D() == nullptr || !device)
    {
        LogGraphics("Render Target Handle invalid");
        return plat::kFail;
    }
    plat::GraphicsRef<plat::Surface> surface;
    const plat::Result r = resource->GetTexture2D()->GetSurfaceLevel(0, surface.Out());
    if (plat::Failed(r))
    {
        // As before: the caller pops what it pushed, failed or not.
        pushed_ = true;
        plat::Surface* current = nullptr;
        device->GetRenderTarget(0, &current);
        saved_.push_back(current);
        device->GetViewport(&savedViewport_);
        return r;
    }
    const plat::Viewport whole = resource->GetViewport();
    return Push(surface.Get(), depth, viewport != nullptr ? viewport : &whole);
}

plat::Result RenderTargetStack::Push(plat::Surface* surface, const DepthStencilHandle* depth,
                                     const plat::Viewport* viewport)
{
    DeviceRef device;
    if (surface == nullptr || !device)
    {
        LogGraphics("Render Target Handle invalid");
        return plat::kFail;
    }
    pushed_ = true;
    // GetRenderTarget hands out a counted reference. saved_ owns it until Pop or ReleaseAll lets
    // it go.
    plat::Surface* current = nullptr;
    device->GetRenderTarget(0, &current);
    saved_.push_back(current);
    // Targets are stacked, but viewport and depth surface have one slot each. A nested push
    // overwrites what the outer one saved, hence the release of the old depth reference just
    // below.
    device->GetViewport(&savedViewport_);
    if (savedDepth_ != nullptr)
        savedDepth_->Release();
    savedDepth_ = nullptr;
    device->GetDepthStencilSurface(&savedDepth_);
    plat::Result r = device->SetRenderTarget(0, surface);
    if (plat::Failed(r))
        return r;
    // A null or empty depth handle leaves the depth surface that is already bound.
    if (depth != nullptr && depth->Get() != nullptr)
        if (plat::Failed(r = device->SetDepthStencilSurface(depth->Get()->GetSurface())))
            return r;
    const plat::SurfaceDesc& desc = surface->GetDesc();
    // The viewport comes last so that it applies to the new target. Without one, the whole surface
    // is used.
    return device->SetViewport(
        viewport != nullptr ? *viewport : plat::Viewport{0, 0, desc.width, desc.height, 0.0f, 1.0f});
}

// Puts target, depth surface and viewport back in that order. With no saved target it still
// restores the viewport and any saved depth surface.
plat::Result RenderTargetStack::Pop()
{
    pushed_ = false;
    DeviceRef device;
    if (!device)
        return plat::kFail;
    plat::Result r = plat::kOk;
    if (!saved_.empty())
    {
        plat::Surface* last = saved_.back();
        saved_.pop_back();
        // The reference taken by Push is released whether or not the target could be set, so a
        // failure does not leak the surface.
        r = device->SetRenderTarget(0, last);
        if (last != nullptr)
            last->Release();
        if (plat::Failed(r))
            return r;
    }
    if (savedDepth_ != nullptr)
    {
        r = device->SetDepthStencilSurface(savedDepth_);
        savedDepth_->Release();
        // Emptying the slot makes a second Pop in a row leave the depth surface as it is.
        savedDepth_ = nullptr;
        if (plat::Failed(r))
            return r;
    }
    return device->SetViewport(savedViewport_);
}

// ---- RenderMgr: construction ----

RenderMgr::RenderMgr()
{
    // Without a configuration manager the flags keep their initial values.
    if (ConfigurationMgr* config = ConfigurationMgr::Instance())
    {
        shadows_ = config->Shadows().value;
        reflections_ = config->Reflections().value;
        fog_ = config->Fog().value;
    }
    // Must come before CreateRenderTargets, which makes no buffers at a level below 1.
    pixelShaderLevel_ = DeviceShaderLevel();
    CreateRenderTargets();
    if (FXResourceMgr* effects = FXResourceMgr::Instance())
    {
        standard_ = effects->LoadFX(kStandardFx);
        // The handles come first: SendShared drops a value whose handle is negative, so fog and
        // screen edge would be lost if sent earlier. SetScreenEdge also needs the surface buffer
        // made above.
        LookUpSharedParameters();
        SendFogShown();
        SetScreenEdge();
        standardFilter_ = effects->LoadFX(kStandardFilterFx);
        blendReflection_ = effects->LoadFX(kBlendFx);
        shadowColor_ = effects->LoadFX(kShadowColorFx);
    }
    // Gives the shaders the starting matrices, since SetWorld sends nothing while the world matrix
    // stays the same.
    SendMatrix(kSharedWorld, world_);
    SendMatrix(kSharedView, view_);
    SendMatrix(kSharedWorldView, worldView_);
    if (CommandMgr* commands = CommandMgr::Instance())
    {
        commands->RegisterCommand("Gfx_SetFilter", &RenderMgr::CmdSetFilter);
        commands->RegisterCommand("Gfx_SetShadows", &RenderMgr::CmdSetShadows);
        commands->RegisterCommand("Gfx_SetSpecular", &RenderMgr::CmdSetSpecular);
        commands->RegisterCommand("Gfx_SetReflections", &RenderMgr::CmdSetReflections);
        commands->RegisterCommand("Gfx_SaveScreenShot", &RenderMgr::CmdSaveScreenShot);
        commands->RegisterCommand("Gfx_SetFog", &RenderMgr::CmdSetFog);
    }
}

RenderMgr::~RenderMgr()
{
    effect_ = FXHandle();
    interface_ = FXHandle();
    filter_ = FXHandle();
    shadowColor_ = FXHandle();
    blendReflection_ = FXHandle();
    standardFilter_ = FXHandle();
    standard_ = FXHandle();
    // The stack and the screen target hold plain counted surface references, which no handle gives
    // back.
    stack_.ReleaseAll();
    ReleaseScreenTarget();
    depth_ = DepthStencilHandle();
    for (TextureRenderTargetHandle& b : buffers_)
        b = TextureRenderTargetHandle();
    for (TextureRenderTargetHandle& t : tempTargets_)
        t = TextureRenderTargetHandle();
    quad_.Release();
}

void RenderMgr::GetScreenSize(unsigned* width, unsigned* height)
{
    *width = 800;
    *height = 600;
    if (DisplayMgr* display = DisplayMgr::Instance(); display != nullptr && display->HasDevice())
    {
        // In this mode the 800 by 600 set above stands, whatever the back buffer measures.
        if (display->IsFixed800x600())
            return;
        *width = display->GetPresentParameters().backBufferWidth;
        *height = display->GetPresentParameters().backBufferHeight;
        return;
    }
    // Without a display manager (tools and tests) the back buffer says it.
    DeviceRef device;
    plat::GraphicsRef<plat::Surface> back;
    if (device && plat::Succeeded(device->GetBackBuffer(0, back.Out())) && back)
    {
        *width = back->GetDesc().width;
        *height = back->GetDesc().height;
    }
}

// Gives an empty handle without a texture manager. Callers test for that before they use the
// target.
TextureRenderTargetHandle RenderMgr::MakeTarget() const
{
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    TextureResourceMgr* textures = TextureResourceMgr::Instance();
    if (textures == nullptr)
        return TextureRenderTargetHandle();
    // Each side is at least kMinBufferSide: a 640 by 480 screen gets a 640 by 512 buffer, and the
    // screen fills just its upper part.
    return textures->CreateRenderTarget(std::max(w, kMinBufferSide), std::max(h, kMinBufferSide),
                                        plat::Format::A8R8G8B8, false);
}

void RenderMgr::ClearTarget(const TextureRenderTargetHandle& target, std::uint32_t color)
{
    DeviceRef device;
    if (target.Get() == nullptr || !device)
        return;
    // No viewport is passed, so the whole texture is cleared and not just the screen part that
    // viewport_ covers.
    if (plat::Succeeded(stack_.Push(target, &depth_, nullptr)))
        device->Clear(plat::kClearTarget, color, 1.0f, 0);
    stack_.Pop();
}

void RenderMgr::CreateRenderTargets()
{
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    // The screen's part of the buffers. PushTarget uses it so that drawing stays inside that part
    // of a larger buffer.
    viewport_ = {0, 0, w, h, 0.0f, 1.0f};
    if (pixelShaderLevel_ < 1)
    {
        // No buffers at this level, but the quad still draws full-screen effects (the filter)
        // straight onto the back buffer.
        quad_.Build(w, h, w, h);
        return;
    }
    // The other buffer ids stay empty, so code that walks buffers_ has to test each handle.
    for (RenderBufferId id : {kBufferMain, kBufferSurface, kBufferReflection})
        buffers_[id] = MakeTarget();
    // Temporary targets that were never used are not made here; EnsureTempTarget makes them on
    // first use.
    for (TextureRenderTargetHandle& t : tempTargets_)
        if (t.Get() != nullptr)
            t = MakeTarget();
    const TextureRenderTargetResource* surface = buffers_[kBufferSurface].Get();
    // One depth surface serves these buffers, so it takes the size of the surface buffer, which is
    // made by the same MakeTarget.
    if (SurfaceResourceMgr* surfaces = SurfaceResourceMgr::Instance();
        surfaces != nullptr && surface != nullptr)
        depth_ = surfaces->CreateDepthStencil(surface->GetWidth(), surface->GetHeight(), plat::Format::D24S8);
    // Comes after the depth surface, because ClearTarget binds depth_ along with the target. The
    // reflection starts transparent so that it adds nothing before it is first drawn; the others
    // start opaque white.
    for (RenderBufferId id = 0; id < kBufferCount; ++id)
        if (buffers_[id].Get() != nullptr)
            ClearTarget(buffers_[id], id == kBufferReflection ? 0x00000000u : 0xFFFFFFFFu);
    for (TextureRenderTargetHandle& t : tempTargets_)
        if (t.Get() != nullptr)
            ClearTarget(t, 0xFFFFFFFFu);
    // The quad's texture coordinates depend on both sizes, so it is rebuilt together with the
    // buffers.
    if (surface != nullptr)
        quad_.Build(w, h, surface->GetWidth(), surface->GetHeight());
}

// ---- the frame ----

plat::Result RenderMgr::PushTarget(const TextureRenderTargetHandle& target)
{
    return stack_.Push(target, &depth_, &viewport_);
}

// The one place that decides where the scene goes: straight to the screen when BeginScene allowed
// it, otherwise to the surface buffer.
plat::Result RenderMgr::PushSceneTarget()
{
    if (screenTarget_ != nullptr)
        return stack_.Push(screenTarget_, &depth_, &viewport_);
    return PushTarget(buffers_[kBufferSurface]);
}

bool RenderMgr::CanDrawOntoScreen(plat::Surface* target) const
{
    DeviceRef device;
    const TextureRenderTargetResource* surface = buffers_[kBufferSurface].Get();
    // The copy is texel for texel as the game ships it; rebuilt in the editor it may be anything.
    const FXResource* copy = standardFilter_.Get();
    // Without the copy effect there is nothing to match, and a replaced one may change the
    // picture.
    if (copy == nullptr || copy->IsReplaced())
        return false;
    // A filter reads the composed picture from a buffer, so the scene must not go straight to the
    // screen while one is set.
    if (target == nullptr || !device || filter_.Get() != nullptr || surface == nullptr ||
        depth_.Get() == nullptr || depth_->GetSurface() == nullptr)
        return false;
    plat::GraphicsRef<plat::Surface> back;
    // The surfaces are compared by pointer: a current target other than the back buffer does not
    // count as the screen.
    if (plat::Failed(device->GetBackBuffer(0, back.Out())) || back.Get() != target)
        return false;
    const plat::SurfaceDesc& screen = target->GetDesc();
    const plat::SurfaceDesc& depth = depth_->GetSurface()->GetDesc();
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    // The copy puts the screen's part of the buffer on the screen at the same place; a screen
    // of another size would be scaled, and a depth surface must cover its target with the
    // same samples.
    return screen.width == w && screen.height == h && depth.width >= w && depth.height >= h &&
           screen.multiSampleType == depth.multiSampleType && surface->GetWidth() >= w &&
           surface->GetHeight() >= h;
}

// Gives back the reference that BeginScene took from GetRenderTarget.
void RenderMgr::ReleaseScreenTarget()
{
    if (screenTarget_ != nullptr)
        screenTarget_->Release();
    screenTarget_ = nullptr;
}

void RenderMgr::BeginScene(bool ontoScreen)
{
    // Inside a reflection the device's scene is already open and the target chosen, so a second
    // call must change neither.
    if (reflectionPass_ || reflectionTarget_)
        return;
    DeviceRef device;
    if (!device)
        return;
    device->BeginScene();
    // Lets go of a target left over from a frame that never reached ComposeScene, before a new one
    // is chosen.
    ReleaseScreenTarget();
    if (ontoScreen && pixelShaderLevel_ >= 1)
    {
        // The reference either passes to screenTarget_ or is released at once, so it has one owner
        // on both paths.
        plat::Surface* current = nullptr;
        device->GetRenderTarget(0, &current);
        if (CanDrawOntoScreen(current))
            screenTarget_ = current;
        else if (current != nullptr)
            current->Release();
    }
    // From here to ComposeScene, BeginEffect may hold back techniques that would draw onto the
    // bare screen.
    composing_ = true;
    if (plat::Succeeded(PushSceneTarget()))
        device->Clear(plat::kClearTarget | plat::kClearZBuffer | plat::kClearStencil, clearColor, 1.0f, 0);
    // The target was pushed just for the clear. The first SetRenderMode of the scene pushes it
    // again.
    stack_.Pop();
}

void RenderMgr::BeginReflection()
{
    DeviceRef device;
    if (!device)
        return;
    // The two flags make SetCamera use the reflected view, so the camera has to be set again after
    // this call.
    reflectionTarget_ = true;
    stack_.Pop();
    reflectionPass_ = true;
    // Mirroring turns the winding of triangles round, so the other side is culled. EndReflection
    // sets the usual mode again.
    device->SetRenderState(plat::RenderState::CullMode, plat::kCullCw);
    // Every texel the blend reads is cleared, also those beside the reflection's viewport (under
    // the heads-up panel, at the filter's edge), which the pass never draws.
    if (plat::Succeeded(stack_.Push(buffers_[kBufferReflection], &depth_, nullptr)))
    {
        // The scissor is set before the clear to limit it to the texels that the blend can read.
        device->SetScissorRect(ReflectionTexels());
        device->SetRenderState(plat::RenderState::ScissorTestEnable, 1);
        device->Clear(plat::kClearTarget, clearColor, 1.0f, 0);
        // Replaces the scissor used for the clear by the one for drawing, which is off when no
        // area is set.
        KeepToReflectionArea();
    }
    stack_.Pop();
}

plat::Rect RenderMgr::ReflectionTexels() const
{
    const TextureRenderTargetResource* buffer = buffers_[kBufferReflection].Get();
    const int w = buffer != nullptr ? static_cast<int>(buffer->GetWidth()) : 0;
    const int h = buffer != nullptr ? static_cast<int>(buffer->GetHeight()) : 0;
    // Without an area, twice the buffer's size stands in, which halves to the whole buffer. The
    // const reference keeps the temporary from value_or alive.
    const plat::Rect& a = reflectionArea_.value_or(plat::Rect{0, 0, 2 * w, 2 * h});
    // The area is in scene pixels and the reflection takes half as many texels. One texel is added
    // on each side for filtered reads: left 101 and right 300 become 49 and 151.
    plat::Rect texels{a.left / 2 - 1, a.top / 2 - 1, (a.right + 1) / 2 + 1, (a.bottom + 1) / 2 + 1};
    texels.left = std::clamp(texels.left, 0, w);
    texels.top = std::clamp(texels.top, 0, h);
    // Clamped from the left edge upwards, so an area outside the buffer gives an empty rectangle
    // and never a negative width.
    texels.right = std::clamp(texels.right, texels.left, w);
    texels.bottom = std::clamp(texels.bottom, texels.top, h);
    return texels;
}

// Called after the reflection buffer is pushed, so that the scissor fits that buffer rather than
// the scene target.
void RenderMgr::KeepToReflectionArea()
{
    DeviceRef device;
    if (!device)
        return;
    if (reflectionArea_.has_value())
        device->SetScissorRect(ReflectionTexels());
    device->SetRenderState(plat::RenderState::ScissorTestEnable, reflectionArea_.has_value() ? 1 : 0);
}

void RenderMgr::EndReflection()
{
    // Cleared before the device test, so the next SetCamera uses the ordinary view even if the
    // device is gone.
    reflectionPass_ = false;
    reflectionTarget_ = false;
    DeviceRef device;
    if (!device)
        return;
    // The scissor would otherwise limit the depth clear below to the reflection's area.
    device->SetRenderState(plat::RenderState::ScissorTestEnable, 0);
    device->SetRenderState(plat::RenderState::CullMode, plat::kCullCcw);
    // The reflected scene's depths are in the surface buffer's depth surface, which the stack
    // leaves bound or not depending on earlier pushes: clear it through the surface buffer, or
    // the first frame's ground is hidden behind the reflected boxes.
    if (plat::Succeeded(PushSceneTarget()))
        device->Clear(plat::kClearZBuffer | plat::kClearStencil, 0, 1.0f, 0);
    stack_.Pop();
}

void RenderMgr::ComposeScene()
{
    DeviceRef device;
    if (!device)
        return;
    // Through the mode change, so that shadow volumes drawn last are still resolved into the
    // surface buffer before it is closed.
    SetRenderMode(kRenderBufferNone);
    // Changing to kRenderBufferNone leaves the last mode's target pushed; this takes it off.
    stack_.Pop();
    // With a filter the composed picture goes into the main buffer, which stays pushed until
    // EndFrame takes it off and draws the filter.
    if (filter_.Get() != nullptr)
        PushTarget(buffers_[kBufferMain]);
    device->SetRenderState(plat::RenderState::AlphaBlendEnable, 0);
    static const std::vector<EffectParameter> kNone;
    // In a reflection pass the result is blended into the scene target, and the frame stays open
    // for the scene that follows.
    if (reflectionPass_)
    {
        device->SetRenderState(plat::RenderState::ScissorTestEnable, 0);
        const plat::Rect* area = reflectionArea_.has_value() ? &*reflectionArea_ : nullptr;
        // An area without width or height leaves nothing to blend.
        if (area != nullptr && (area->right <= area->left || area->bottom <= area->top))
            return;
        PushSceneTarget();
        if (area != nullptr)
        {
            // Here the scissor is in scene pixels, so the area is used as it stands, without the
            // halving of ReflectionTexels.
            device->SetScissorRect(*area);
            device->SetRenderState(plat::RenderState::ScissorTestEnable, 1);
        }
        DrawFullScreen(blendReflection_, kNone);
        device->SetRenderState(plat::RenderState::ScissorTestEnable, 0);
        stack_.Pop();
        return;
    }
    // The scene is done, so BeginEffect no longer holds back techniques that draw onto the current
    // target.
    composing_ = false;
    // Drawn straight onto the screen, the scene is there already.
    if (screenTarget_ == nullptr)
        DrawFullScreen(standardFilter_, kNone);
    // Later pushes in this frame go to the surface buffer again.
    ReleaseScreenTarget();
}

// Rises from 0 to 1 over the first half of a timed filter and falls back over the second: with a
// duration of 4 seconds it is 0.5 after 1, 1 after 2 and 0.5 after 3. An untimed filter stays at
// 1.
float RenderMgr::GetTimePulse() const
{
    if (!filterTimed_ || filterDuration_ <= 0.0f)
        return 1.0f;
    const float t = filterElapsed_ / filterDuration_;
    const float pulse = t < 0.5f ? 2.0f * t : 2.0f * (1.0f - t);
    // The elapsed time may already be past the duration here, since EndFrame ends the filter after
    // drawing it, and that would make the pulse negative.
    return std::clamp(pulse, 0.0f, 1.0f);
}

void RenderMgr::EndFrame()
{
    DeviceRef device;
    if (!device)
        return;
    stack_.Pop();
    if (filter_.Get() != nullptr)
    {
        // Takes off the main buffer that ComposeScene pushed, so the filter draws onto the screen
        // and can read that buffer as a texture.
        stack_.Pop();
        // Set directly because the targets are already popped. A mode left standing would make the
        // next SetRenderMode pop once too often.
        renderMode_ = kRenderBufferNone;
        const float pulse = GetTimePulse();
        // The list points at pulse and holds no copy of it here, so pulse must outlive the
        // DrawFullScreen call.
        const std::vector<EffectParameter> list{EffectParameter("g_timePulse", &pulse, 4)};
        device->SetRenderState(plat::RenderState::AlphaBlendEnable, 0);
        DrawFullScreen(filter_, list);
    }
    device->EndScene();
    device->Present();
    // Waits until after Present because SaveScreenShot reads the front buffer, which now shows
    // this frame. The flag is cleared first, so a failed save is not tried again every frame.
    if (screenShotPending_)
    {
        screenShotPending_ = false;
        SaveScreenShot();
    }
    // Tested after drawing, so the filter's last frame is shown with a pulse of 0 before the
    // handle is dropped.
    if (filterTimed_ && filterElapsed_ >= filterDuration_)
    {
        filterElapsed_ = 0.0f;
        filterDuration_ = 0.0f;
        filterTimed_ = false;
        filter_ = FXHandle();
    }
    // Lets the next BeginScene run and the next SetCamera use the ordinary view.
    reflectionTarget_ = false;
}

// Runs an effect over the screen quad with the buffers as its textures. It leaves the render mode
// alone, which lets SetRenderMode use it for the shadow colour without calling itself again.
void RenderMgr::DrawFullScreen(const FXHandle& effect, const std::vector<EffectParameter>& parameters)
{
    SetEffect(effect);
    SetEffectParameters(parameters);
    // Looked up here as well because the buffer inputs are needed even when BeginEffect gives no
    // passes to draw.
    const FXTechnique* technique = TechniqueFor(effect.Get(), pixelShaderLevel_);
    const bool software = BeginEffect(nullptr, false);
    plat::Effect* fx = CurrentEffect();
    while (NextPass())
    {
        // A technique that names no input textures draws without them.
        if (technique != nullptr && !technique->passInputs.empty() && fx != nullptr)
            for (const auto& [parameter, id] : technique->passInputs.front())
                if (id >= 0 && id < kBufferCount && buffers_[id].Get() != nullptr)
                    fx->SetTexture(parameter, buffers_[id]->GetTexture2D());
        // The textures were set after NextPass began the pass, so they reach the device only
        // through this commit.
        if (fx != nullptr)
            fx->CommitChanges();
        quad_.Bind(software, kPassFlagQuad);
        quad_.Draw(1.0f, kPassFlagQuad);
        quad_.Unbind();
    }
    EndEffect();
}

void RenderMgr::SetFilter(const FXHandle& effect, float seconds)
{
    filter_ = effect;
    filterElapsed_ = 0.0f;
    // Zero or less becomes one second, which also keeps the division in GetTimePulse away from
    // zero.
    filterDuration_ = seconds > 0.0f ? seconds : 1.0f;
    filterTimed_ = true;
}

// The filter stays until another replaces it. An empty handle removes it.
void RenderMgr::SetUntimedFilter(const FXHandle& effect)
{
    filter_ = effect;
    filterTimed_ = false;
}

void RenderMgr::AdvanceTime(float seconds)
{
    // Counts on without a filter too; SetFilter starts it again from zero.
    filterElapsed_ += seconds;
    timeAccumulator_ += seconds;
    // Keeps the shader time at 1 or below: 0.9 plus 0.3 gives 1.2, which wraps to 0.2. The loop
    // also covers a step of several seconds.
    while (timeAccumulator_ > 1.0f)
        timeAccumulator_ -= 1.0f;
    SendShared(kSharedTime, &timeAccumulator_, sizeof timeAccumulator_);
}

void RenderMgr::RequestScreenShot(const std::string& fileName)
{
    screenShotName_ = fileName;
    screenShotPending_ = true;
}

void RenderMgr::OnLostDevice()
{
    // Render targets live in the default pool; the texture manager frees and remakes them. The
    // saved surfaces of the stack must go before the device is reset.
    stack_.ReleaseAll();
    ReleaseScreenTarget();
    // The frame under way is given up, so its scene no longer counts as being composed.
    composing_ = false;
}

void RenderMgr::OnResetDevice()
{
    // Parameter handles are looked up again before anything is sent, since the sends below go
    // through them.
    LookUpSharedParameters();
    SendFogShown();
    DeviceRef device;
    if (device)
    {
        // The device's own transforms do not survive a reset, so the kept matrices are set again.
        device->SetTransform(plat::TransformState::View, view_);
        device->SetTransform(plat::TransformState::Projection, projection_);
        device->SetTransform(plat::TransformState::World, world_);
    }
    SendTransformParameters();
    CreateRenderTargets();
    // Follows CreateRenderTargets because it divides by the size of the new surface buffer.
    SetScreenEdge();
}

// ---- effects and passes ----

plat::Effect* RenderMgr::CurrentEffect() const
{
    // Goes by interface_ and not effect_: after SetEffect with an empty handle this still gives
    // the previous effect.
    return interface_.Get() != nullptr ? interface_->GetEffect() : nullptr;
}

FXTechnique* RenderMgr::TechniqueFor(const FXResource* effect, int level) const
{
    return effect != nullptr ? effect->GetTechniqueForLevel(level) : nullptr;
}

void RenderMgr::SetEffect(FXHandle effect)
{
    effect_ = effect;
    // An empty handle leaves interface_ and the software flag alone. BeginEffect then finds no
    // effect and reports it.
    if (effect_.Get() == nullptr)
        return;
    interface_ = effect_;
    // Only ever switched on here. EndEffect switches it off, so each SetEffect needs its EndEffect
    // before the next effect starts.
    if (const FXTechnique* t = TechniqueFor(effect_.Get(), pixelShaderLevel_); t != nullptr && t->software)
        software_ = true;
}

bool RenderMgr::BeginEffect(unsigned* passCount, bool setRenderMode)
{
    // Reset before any early return, so that NextPass finds no passes left from the previous
    // effect.
    passCount_ = 0;
    passIndex_ = 0;
    passOpen_ = false;
    if (passCount != nullptr)
        *passCount = 0;
    DeviceRef device;
    if (effect_.Get() == nullptr || CurrentEffect() == nullptr || !device)
    {
        LogGraphics("Render Mgr: invalid FX");
        interface_ = FXHandle();
        technique_ = nullptr;
        return software_;
    }
    if (software_)
        device->SetSoftwareVertexProcessing(true);
    // Level 0 borrows the level 1 techniques; the test further down lets just the fixed-function
    // and surface kinds through.
    const bool levelZero = pixelShaderLevel_ == 0;
    technique_ = TechniqueFor(effect_.Get(), levelZero ? 1 : pixelShaderLevel_);
    if (technique_ == nullptr || technique_->technique < 0)
    {
        LogGraphics("Render Mgr: invalid FX Technique");
        technique_ = nullptr;
        return software_;
    }
    plat::Effect* fx = CurrentEffect();
    fx->SetTechnique(technique_->technique);
    const RenderBufferId kind = technique_->renderBuffer;
    // A switched-off shadow, reflection or fog is stopped here, so callers can draw without asking
    // for the flags.
    bool gated = (kind == kBufferShadow && !shadows_) || (kind == kBufferReflection && !reflections_) ||
                 (kind == kBufferFog && !fog_);
    if (levelZero && kind != kBufferFixedFunction && kind != kBufferSurface && kind != kBufferSurfaceDecal)
        gated = true;
    // A scene technique that chooses no buffer draws onto whatever target is current; with
    // nothing pushed that is the screen, which the surface buffer's copy then paints over. Drawn
    // straight onto the screen, the scene would keep it: it is left out as the copy left it.
    if (setRenderMode && screenTarget_ != nullptr && composing_ && stack_.GetDepth() == 0 &&
        !IsSurfaceFamily(kind) && kind != kBufferShadow && kind != kBufferReflection)
        gated = true;
    if (gated)
    {
        // The effect is begun even when nothing is to be drawn, because EndEffect ends it in any
        // case. The pass count stays 0, so the first NextPass returns false.
        fx->Begin(nullptr, 0);
        return software_;
    }
    // SetRenderMode binds the depth surface when it pushes a target. A caller that keeps the
    // current target gets the shared depth surface here.
    if (setRenderMode)
        SetRenderMode(kind);
    else if (depth_.Get() != nullptr)
        device->SetDepthStencilSurface(depth_->GetSurface());
    std::uint32_t passes = 0;
    fx->Begin(&passes, 0);
    passCount_ = passes;
    if (passCount != nullptr)
        *passCount = passes;
    return software_;
}

void RenderMgr::EnsureTempTarget(int index)
{
    if (tempTargets_[index].Get() != nullptr)
        return;
    DeviceRef device;
    // Managed resources are pushed out of video memory first, to leave room for a new screen-sized
    // target.
    if (device)
        device->EvictManagedResources();
    tempTargets_[index] = MakeTarget();
}

// Ends the previous pass and prepares the next: temporary target, input textures and clears, then
// the pass itself. Passes marked for the quad are drawn here; for the others the caller draws when
// it gets true.
bool RenderMgr::NextPass()
{
    plat::Effect* fx = CurrentEffect();
    DeviceRef device;
    if (fx == nullptr || !device || technique_ == nullptr)
        return false;
    // Shadows and further reflections are not drawn inside a reflection.
    if (reflectionPass_ && (renderMode_ == kBufferShadow || renderMode_ == kBufferReflection))
        return false;
    // The last call cleans up, so a caller that stops before it gets false leaves a temporary
    // target pushed.
    if (passIndex_ >= passCount_)
    {
        if (tempPushed_)
        {
            stack_.Pop();
            tempPushed_ = false;
        }
        if (passOpen_)
            fx->EndPass();
        passOpen_ = false;
        return false;
    }
    if (passOpen_)
        fx->EndPass();
    passOpen_ = false;
    // The previous pass's target comes off before this pass pushes its own, so at most one is on
    // the stack.
    if (tempPushed_)
    {
        stack_.Pop();
        tempPushed_ = false;
    }
    // Stands in for a pass that the effect has but the technique's list does not describe.
    static const FXPass kNoAnnotations;
    const FXPass& pass =
        passIndex_ < technique_->passes.size() ? technique_->passes[passIndex_] : kNoAnnotations;
    // There are two temporary targets, 0 and 1. A higher number means that the pass draws into the
    // current target.
    if (pass.tempTarget < 2)
    {
        EnsureTempTarget(pass.tempTarget);
        tempPushed_ = plat::Succeeded(PushTarget(tempTargets_[pass.tempTarget]));
    }
    for (const auto& [parameter, index] : pass.tempInputs)
        if (index < 2)
        {
            EnsureTempTarget(index);
            if (tempTargets_[index].Get() != nullptr)
                fx->SetTexture(parameter, tempTargets_[index]->GetTexture2D());
        }
    std::uint32_t flags = 0;
    if (pass.clear)
        flags |= plat::kClearTarget;
    if (pass.clearStencil)
        flags |= plat::kClearStencil;
    // Comes after the push so that it clears the pass's own target. The colour given for a
    // stencil-only clear has no effect.
    if (flags != 0)
        device->Clear(flags, pass.clear ? pass.clearColor : 0xFF000000u, 1.0f, 0);
    if (pass.useQuad)
    {
        quad_.Bind(software_, kPassFlagQuad);
        // Draws a run of neighbouring quad passes with the stream bound once. Each pass is begun
        // and ended here, so passOpen_ stays false.
        while (passIndex_ < passCount_ && passIndex_ < technique_->passes.size() &&
               technique_->passes[passIndex_].useQuad)
        {
            fx->BeginPass(passIndex_++);
            fx->CommitChanges();
            quad_.Draw(1.0f, kPassFlagQuad);
            fx->EndPass();
        }
        quad_.Unbind();
        return passIndex_ < passCount_;
    }
    // The index already points at the next pass while this one is open; passOpen_ records that it
    // must be ended later.
    fx->BeginPass(passIndex_++);
    passOpen_ = true;
    return true;
}

void RenderMgr::EndEffect()
{
    DeviceRef device;
    if (plat::Effect* fx = CurrentEffect())
    {
        // A pass can still be open if the caller stopped before NextPass returned false, and it
        // has to end before the effect does.
        if (passOpen_)
            fx->EndPass();
        passOpen_ = false;
        fx->End();
    }
    // Back to hardware processing, so that the next effect decides for itself in SetEffect.
    if (software_)
    {
        software_ = false;
        if (device)
            device->SetSoftwareVertexProcessing(false);
    }
}

// Swaps the projection that ProjectionInUse gives and sends the combined matrix again.
// SetRenderMode turns it on for the reflection buffer and off for shadows.
void RenderMgr::UseSecondProjection(bool on)
{
    if (secondInUse_ == on)
        return;
    secondInUse_ = on;
    viewProjection_ = view_ * ProjectionInUse();
    SendMatrix(kSharedViewProjection, viewProjection_);
}

void RenderMgr::SetRenderMode(RenderBufferId mode)
{
    // The same mode again needs no pop or push, so objects drawn one after another in one mode
    // cost nothing here.
    if (mode == renderMode_)
        return;
    DeviceRef device;
    if (!device)
        return;
    if (renderMode_ == kBufferShadow)
    {
        // The stencil the volumes left is turned into shade before anything else draws.
        const FXHandle kept = effect_;
        // BeginEffect has usually picked the caller's technique by now, and DrawFullScreen
        // overwrites these fields. They are put back below so that the caller's passes go on as if
        // nothing had been drawn between.
        FXTechnique* keptTechnique = technique_;
        const unsigned keptCount = passCount_, keptIndex = passIndex_;
        const bool keptOpen = passOpen_;
        static const std::vector<EffectParameter> kNone;
        DrawFullScreen(shadowColor_, kNone);
        effect_ = kept;
        interface_ = kept;
        technique_ = keptTechnique;
        passCount_ = keptCount;
        passIndex_ = keptIndex;
        passOpen_ = keptOpen;
    }
    // Starts from nothing on each change, so flags of the previous mode do not linger.
    passFlags_ = reflectionPass_ ? kPassFlagReflection : 0;
    using plat::RenderState;
    // Depth writing is off for the blended modes, because they add light or colour to surfaces
    // whose depth is already there.
    auto blend = [&](std::uint32_t src, std::uint32_t dst)
    {
        device->SetRenderState(RenderState::AlphaBlendEnable, 1);
        device->SetRenderState(RenderState::BlendOp, plat::kBlendOpAdd);
        device->SetRenderState(RenderState::SrcBlend, src);
        device->SetRenderState(RenderState::DestBlend, dst);
        device->SetRenderState(RenderState::ZWriteEnable, 0);
    };
    switch (mode)
    {
    case kBufferSpecular:
    case kBufferAmbient:
    case kBufferAmbientDecal:
        passFlags_ |= 0x8;
        // Plain addition: 0.3 in the target plus 0.2 drawn gives 0.5.
        blend(plat::kBlendOne, plat::kBlendOne);
        break;
    case kBufferShadow:
        passFlags_ |= static_cast<int>(0xC0000010u);
        blend(plat::kBlendSrcAlpha, plat::kBlendSrcAlpha);
        break;
    case kBufferDiffuse:
        passFlags_ |= 0x4;
        blend(plat::kBlendSrcAlpha, plat::kBlendSrcAlpha);
        break;
    case kBufferFog:
        passFlags_ |= static_cast<int>(0xC0000040u);
        // An alpha of 0.25 gives a quarter of the fog colour and three quarters of what is there.
        blend(plat::kBlendSrcAlpha, plat::kBlendInvSrcAlpha);
        break;
    case kBufferLerp:
        blend(plat::kBlendSrcAlpha, plat::kBlendInvSrcAlpha);
        break;
    case kBufferReflection:
        passFlags_ |= kPassFlagReflection;
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        break;
    // Surfaces, and modes without a case of their own, replace the target's colour and write
    // depth.
    default:
        passFlags_ |= kPassFlagQuad;
        device->SetRenderState(RenderState::AlphaBlendEnable, 0);
        device->SetRenderState(RenderState::ZWriteEnable, 1);
        break;
    }
    const RenderBufferId previous = renderMode_;
    // Takes off the target pushed for the previous mode. After kRenderBufferNone there is none,
    // and a pop would remove someone else's.
    auto close = [&]
    {
        if (previous != kRenderBufferNone)
            stack_.Pop();
    };
    if (IsSurfaceFamily(mode))
    {
        if (!IsSurfaceFamily(previous))
        {
            close();
            if (reflectionPass_)
            {
                // During a reflection pass the surface modes draw into the reflection buffer, and
                // the scissor has to follow that target.
                PushTarget(buffers_[kBufferReflection]);
                KeepToReflectionArea();
            }
            else
                PushSceneTarget();
        }
    }
    else if (mode == kBufferShadow)
    {
        // Shadow volumes go into the scene target and must use the projection the scene was drawn
        // with.
        UseSecondProjection(false);
        close();
        PushSceneTarget();
    }
    else if (mode == kBufferReflection)
    {
        // The pass has its own target and projection already, so neither is changed and the mode
        // stays as it was.
        if (reflectionPass_)
            return;
        // From now until the reflection or the frame ends, SetCamera gives the reflected view.
        reflectionTarget_ = true;
        UseSecondProjection(true);
        close();
        if (plat::Succeeded(PushTarget(buffers_[kBufferReflection])))
            device->Clear(plat::kClearTarget, 0x00000000u, 1.0f, 0);
    }
    renderMode_ = mode;
}

void RenderMgr::SetCamera(const Camera& camera)
{
    eye_ = camera.eye;
    viewDirection_ = camera.direction;
    // Either flag is enough: the reflection pass and a reflection drawn through its render mode
    // both need the mirrored view.
    view_ = (reflectionPass_ || reflectionTarget_) ? camera.GetReflectedViewMatrix() : camera.GetViewMatrix();
    projection_ = camera.projection;
    secondProjection_ = camera.secondProjection;
    DeviceRef device;
    if (device)
    {
        device->SetTransform(plat::TransformState::View, view_);
        device->SetTransform(plat::TransformState::Projection, projection_);
    }
    SendShared(kSharedEyePos, &eye_, sizeof eye_);
    SendMatrix(kSharedView, view_);
    // Vectors are multiplied from the left, so the view comes before the projection in the
    // product. ProjectionInUse may give the second projection here.
    viewProjection_ = view_ * ProjectionInUse();
    SendMatrix(kSharedViewProjection, viewProjection_);
    // The per-object matrices follow the new camera at once, so an object drawn before its
    // world matrix changes is not placed with the previous camera.
    worldView_ = world_ * view_;
    worldViewProjection_ = worldView_ * ProjectionInUse();
    SendMatrix(kSharedWorldView, worldView_);
    SendMatrix(kSharedWorldViewProjection, worldViewProjection_);
}

// A parameter changed inside an open pass takes effect only after CommitChanges. Outside a pass
// the next BeginPass applies it, so nothing is needed.
void RenderMgr::CommitIfInPass()
{
    if (passOpen_)
        if (plat::Effect* fx = CurrentEffect())
            fx->CommitChanges();
}

void RenderMgr::SetWorld(const plat::Matrix& world)
{
    // Compares bytes, so an unchanged matrix costs no sends. Different bytes for equal numbers,
    // such as 0 and -0, just lead to one needless send.
    if (std::memcmp(&world, &world_, sizeof world) == 0)
        return;
    world_ = world;
    worldView_ = world_ * view_;
    worldViewProjection_ = worldView_ * ProjectionInUse();
    if (DeviceRef device; device)
        device->SetTransform(plat::TransformState::World, world_);
    SendMatrix(kSharedWorld, world_);
    SendMatrix(kSharedWorldView, worldView_);
    SendMatrix(kSharedWorldViewProjection, worldViewProjection_);
    // Lets a caller move from object to object within one pass.
    CommitIfInPass();
}

void RenderMgr::SetMaterial(const Material& material)
{
    // Nothing is recorded either, so the same material given after the shadows is still compared
    // with what was last sent.
    if (renderMode_ == kBufferShadow)
        return;
    // Array references keep the size, so sizeof covers four floats and not a pointer.
    auto colour = [&](float(&kept)[4], const float(&now)[4], int index)
    {
        // Before the first send the kept values say nothing about what the effect holds, so
        // equality does not count until materialSent_ is set.
        if (materialSent_ && std::memcmp(kept, now, sizeof kept) == 0)
            return;
        std::memcpy(kept, now, sizeof kept);
        SendShared(index, now, sizeof now);
    };
    colour(material_.ambient, material.ambient, kSharedMaterialAmbient);
    colour(material_.diffuse, material.diffuse, kSharedMaterialDiffuse);
    colour(material_.specular, material.specular, kSharedMaterialSpecular);
    if (!materialSent_ || material_.power != material.power)
    {
        material_.power = material.power;
        SendShared(kSharedMaterialPower, &material.power, sizeof material.power);
    }
    materialSent_ = true;
    CommitIfInPass();
}

void RenderMgr::SetEffectParameters(const std::vector<EffectParameter>& parameters)
{
    plat::Effect* fx = CurrentEffect();
    if (fx == nullptr || interface_.Get() == nullptr)
        return;
    bool changed = false;
    for (const EffectParameter& p : parameters)
    {
        const EffectHandle h = interface_->GetParameter(p.name);
        // Names the effect does not have are skipped, so one list can serve several effects.
        if (h < 0 || p.value == nullptr)
            continue;
        const plat::ParameterDescription* desc = fx->GetParameterDesc(h);
        // A texture parameter's value is where its texture pointer lives (as the terrain's bump
        // maps give theirs); textures have no bytes to copy.
        if (desc != nullptr && plat::IsTextureType(desc->type))
        {
            fx->SetTexture(h, *static_cast<plat::Texture* const*>(p.value));
            changed = true;
            continue;
        }
        // A negative count means that the size comes from the effect's own description of the
        // parameter.
        const std::uint32_t bytes =
            p.byteCount < 0 && desc != nullptr ? desc->ByteSize() : static_cast<std::uint32_t>(p.byteCount);
        fx->SetValue(h, p.value, bytes);
        changed = true;
    }
    // One commit covers the whole list.
    if (changed)
        CommitIfInPass();
}

void RenderMgr::SendShared(int index, const void* value, std::uint32_t bytes)
{
    // A value for a parameter that the standard effect lacks is dropped without a message, so
    // callers need not test for it.
    if (index < 0 || index >= kSharedParameterCount || shared_[index] < 0 || standard_.Get() == nullptr)
        return;
    if (plat::Effect* fx = standard_->GetEffect())
        fx->SetValue(shared_[index], value, bytes);
}

void RenderMgr::SetFog(bool on)
{
    fog_ = on;
    SendFogShown();
}

void RenderMgr::SendFogShown()
{
    // The shader gets the flag as a number, 1 or 0. It is sent again after a reset because only
    // fog_ keeps it.
    const float shown = fog_ ? 1.0f : 0.0f;
    SendShared(kSharedFogShown, &shown, sizeof shown);
}

// Like SendShared, but takes the size from the effect when the parameter gives a negative count.
void RenderMgr::SetSharedParameter(int index, const EffectParameter& parameter)
{
    if (parameter.value == nullptr || index < 0 || index >= kSharedParameterCount || shared_[index] < 0 ||
        standard_.Get() == nullptr || standard_->GetEffect() == nullptr)
        return;
    plat::Effect* fx = standard_->GetEffect();
    const plat::ParameterDescription* desc = fx->GetParameterDesc(shared_[index]);
    const std::uint32_t bytes = parameter.byteCount < 0 && desc != nullptr
                                    ? desc->ByteSize()
                                    : static_cast<std::uint32_t>(parameter.byteCount);
    fx->SetValue(shared_[index], parameter.value, bytes);
}

void RenderMgr::LookUpSharedParameters()
{
    plat::Effect* fx = standard_.Get() != nullptr ? standard_->GetEffect() : nullptr;
    // Without the standard effect every handle becomes -1, which makes the send methods do
    // nothing.
    for (int i = 0; i < kSharedParameterCount; ++i)
        shared_[i] = fx != nullptr ? fx->GetParameterByName(kSharedParameterNames[i]) : -1;
}

void RenderMgr::SetScreenEdge()
{
    const TextureRenderTargetResource* surface = buffers_[kBufferSurface].Get();
    if (surface == nullptr || surface->GetWidth() == 0 || surface->GetHeight() == 0)
        return;
    unsigned w = 0, h = 0;
    GetScreenSize(&w, &h);
    // The part of the buffer that the screen fills: a 640 by 480 screen in a 640 by 512 buffer
    // gives 1 and 0.9375.
    const float edge[2] = {static_cast<float>(w) / static_cast<float>(surface->GetWidth()),
                           static_cast<float>(h) / static_cast<float>(surface->GetHeight())};
    SendShared(kSharedScreenEdge, edge, sizeof edge);
}

// Sends the matrices without comparing, because after a reset the effect may no longer hold what
// was last sent.
void RenderMgr::SendTransformParameters()
{
    SendMatrix(kSharedWorld, world_);
    SendMatrix(kSharedView, view_);
    worldViewProjection_ = world_ * view_ * ProjectionInUse();
    SendMatrix(kSharedWorldViewProjection, worldViewProjection_);
    SendMatrix(kSharedWorldView, worldView_);
    viewProjection_ = view_ * ProjectionInUse();
    SendMatrix(kSharedViewProjection, viewProjection_);
}

void RenderMgr::SetPixelShaderLevel(int level)
{
    // A level above the device's is ignored and the current one stays. A lower one is accepted.
    if (level > DeviceShaderLevel())
        return;
    // Only the choice among an effect's techniques changes: they are still read for the card, so
    // an effect rebuilt later (a reset, a build from the editor) keeps the techniques the level
    // falls back on.
    pixelShaderLevel_ = level;
}

} // namespace zr
