#pragma once
// Platform-internal: the GL back end's device state and resource classes.
#include "Platform/Graphics/GlFixedFunction.h"
#include "Platform/Graphics/GlFormats.h"
#include "Platform/Graphics/GlProgram.h"
#include "Platform/Graphics/GraphicsResources.h"
#include "Platform/Graphics/RenderStates.h"

#include <SDL.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace plat::gl
{

// Processor copy of one image (a level, face or slice set), top row first.
struct Image
{
    Format format = Format::Unknown;
    std::uint32_t width = 0, height = 0, depth = 1;
    std::uint32_t rowPitch = 0, slicePitch = 0;
    std::vector<std::uint8_t> bytes; // empty for images that only GL holds (render targets)
    int locks = 0;
    bool readOnlyLock = false;

    Image() = default;
    Image(Format f, std::uint32_t w, std::uint32_t h, std::uint32_t d, bool shadowed);
};

struct DeviceState : ProgramContext
{
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    WindowHandle windowHandle = WindowHandle::None;
    std::uint32_t userRefs = 1;
    std::uint32_t behaviour = 0;
    PresentParameters params;
    Caps caps;
    DisplayMode desktop;
    std::vector<GraphicsObject*> live;
    bool inScene = false;
    bool anisotropy = false;

    GLuint vao = 0, drawFbo = 0, scratchFbo = 0, upVertices = 0, upIndices = 0, frontTexture = 0;
    std::uint32_t frontWidth = 0, frontHeight = 0;
    bool presented = false;
    std::array<GLuint, kSamplerCount> samplers{};
    std::unique_ptr<FixedFunction> fixedFunction;

    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    Surface* renderTarget = nullptr;
    Surface* depth = nullptr;
    std::array<BaseTexture*, kSamplerCount> textures{};
    struct Stream
    {
        VertexBuffer* buffer = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
    };
    std::array<Stream, 16> streams{};
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::uint32_t fvf = 0;
    std::vector<VertexElement> elements; // of the declaration or the FVF, without the terminator
    std::array<std::uint32_t, kRenderStateLimit> renderStates{};
    std::array<std::array<std::uint32_t, kSamplerStateLimit>, kSamplerCount> samplerStates{};
    std::map<std::uint32_t, Matrix> transforms;
    Viewport viewport;
    bool softwareVertexProcessing = false;

    bool framebufferDirty = true;
    bool statesDirty = true;
    std::uint32_t samplersDirty = 0xFFFF;

    void Register(GraphicsObject* object) { live.push_back(object); }
    void Unregister(GraphicsObject* object);
    void MakeCurrent() const;
};

// Something GL can draw into or read from: a texture level or face, the back buffer, or a
// depth-stencil renderbuffer.
struct Attachment
{
    GLuint texture = 0;
    GLenum target = 0; // texture target of the level (a cube face for cube maps)
    GLint level = 0;
    GLuint renderbuffer = 0;
    bool hasStencil = false;
};

class GlTextureBase;

class GlSurface final : public Surface
{
public:
    enum class Kind
    {
        TextureLevel, // a level (or face) of a texture, which the surface keeps alive
        BackBuffer,   // a GL texture of its own
        DepthStencil, // a renderbuffer
        Memory,       // processor memory only (plain off-screen surfaces)
    };

    GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, Kind kind, bool lockable);
    GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, GlTextureBase* texture,
              GLenum target, std::uint32_t level, Image* image, bool lockable);
    ~GlSurface() override;

    SurfaceDesc GetDesc() const override { return desc_; }
    Result LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) override;
    Result UnlockRect() override;

    Kind GetKind() const { return kind_; }
    Attachment GetAttachment() const;
    Image& GetImage() { return *image_; }
    // Writes the image's bytes (all of them) to GL after a processor-side change.
    void Upload();

private:
    std::shared_ptr<DeviceState> state_;
    SurfaceDesc desc_;
    Kind kind_;
    Image own_;
    Image* image_;
    GlTextureBase* texture_ = nullptr;
    GLenum target_ = 0;
    std::uint32_t level_ = 0;
    GLuint glTexture_ = 0;
    GLuint renderbuffer_ = 0;
    bool lockable_;
};

// Shared by the three texture kinds: one GL texture and the images of its levels (and faces).
class GlTextureBase
{
public:
    GlTextureBase(std::shared_ptr<DeviceState> state, GLenum target, Format format, std::uint32_t usage,
                  Pool pool);
    virtual ~GlTextureBase();
    GLuint Name() const { return name_; }
    GLenum Target() const { return target_; }
    Format GetFormat() const { return format_; }
    std::uint32_t Usage() const { return usage_; }
    bool Lockable() const;
    // Sends one image to GL (face target for cube maps).
    void UploadImage(GLenum target, std::uint32_t level, const Image& image);
    virtual GraphicsObject* Object() = 0;

protected:
    void Allocate(GLenum target, std::uint32_t level, const Image& image);
    void Finish(std::uint32_t levels);
    Result LockImage(Image& image, const Box& box, std::uint32_t flags, void** bits);

    std::shared_ptr<DeviceState> state_;
    GLenum target_;
    Format format_;
    std::uint32_t usage_;
    Pool pool_;
    GLuint name_ = 0;
};

} // namespace plat::gl
