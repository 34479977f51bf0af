#pragma once
// Platform-internal: the GL back end's device state and resource classes.
#include "Platform/Graphics/DeviceBase.h"
#include "Platform/Graphics/GlFixedFunction.h"
#include "Platform/Graphics/GlFormats.h"
#include "Platform/Graphics/GlProgram.h"
#include "Platform/Graphics/ResourceStorage.h"

#include "Platform/System/SdlCalls.h"

#include <array>
#include <memory>

namespace plat::gl
{

struct DeviceState : DeviceCore, ProgramContext
{
    SDL_Window* window = nullptr;
    bool windowSeen = false; // Present shows the picture in the window (not so offscreen)
    SDL_GLContext context = nullptr;
    WindowHandle windowHandle = WindowHandle::None;
    bool anisotropy = false;
    // Attribute formats apart from their buffers (GL 4.3): a draw from another buffer of the same
    // layout binds the buffer once instead of pointing every attribute again.
    bool attributeBindings = false;

    GLuint vao = 0, drawFbo = 0, scratchFbo = 0, resolveFbo = 0, upVertices = 0, upIndices = 0,
           frontTexture = 0;
    std::uint32_t frontWidth = 0, frontHeight = 0;
    bool presented = false;
    std::array<GLuint, kSamplerCount> samplers{};
    std::unique_ptr<FixedFunction> fixedFunction;

    // What must go to GL again before the next draw.
    bool framebufferDirty = true;
    bool depthBound = false; // the depth surface is attached (its samples match the target's)
    bool statesDirty = true;
    std::uint32_t samplersDirty = 0xFFFF;

    // What the draws left bound, so that the next one only tells GL what differs: every change
    // makes llvmpipe revalidate and store its texture and vertex state with the scene again.
    // Other binds go to the spare unit `kSpareTextureUnit`, never to a sampler's.
    struct BoundTexture
    {
        GLenum target = 0; // 0: nothing on any target
        GLuint name = 0;
        const BaseTexture* object = nullptr; // whose name it is
        bool known = false;
    };
    std::array<BoundTexture, kSamplerCount> boundTextures{};
    std::uint32_t enabledAttributes = 0; // bit per attribute location
    // Each attribute's source as last pointed at (the vertex array keeps them between draws).
    struct AttributeSource
    {
        GLuint buffer = 0;
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        GLsizei stride = 0;
        std::uintptr_t offset = 0;
        bool operator==(const AttributeSource&) const = default;
    };
    std::array<AttributeSource, 16> attributes{};
    // With attribute bindings: each stream's buffer as last bound (attributes read stream n
    // through binding n, their formats and offsets in `attributes` with `buffer` 0).
    struct StreamSource
    {
        GLuint buffer = 0;
        std::uintptr_t offset = 0;
        GLsizei stride = 0;
        bool operator==(const StreamSource&) const = default;
    };
    std::array<StreamSource, 16> streamSources{};
    std::array<GLuint, 16> attributeStreams{}; // the binding each attribute reads
    GLuint arrayBuffer = 0;                    // GL_ARRAY_BUFFER as last bound
    GLuint elementBuffer = 0;                  // the vertex array's index buffer as last bound
    // The GL parameters of each sampler as last sent.
    struct SamplerParameters
    {
        GLint wrap[3] = {};
        GLint mag = 0, min = 0;
        std::array<float, 4> border{};
        float lodBias = 0.0f, minLod = 0.0f, anisotropy = 0.0f;
        bool known = false;
    };
    std::array<SamplerParameters, kSamplerCount> samplerParameters{};
    // The capabilities (glEnable) as last sent, bit per CapabilityBit.
    std::uint32_t capabilitiesOn = 0, capabilitiesKnown = 0;
    Viewport glViewport; // as last sent
    bool glViewportKnown = false;
    Rect glScissor; // as last sent for draws
    bool glScissorKnown = false;

    // A texture name is going away: GL unbinds it, and the name may come back for another.
    void ForgetTexture(GLuint name);
    // The same for a buffer name: the vertex array's attributes and index buffer let it go.
    void ForgetBuffer(GLuint name);
    // glEnable or glDisable, unless GL has it so already.
    void Enable(GLenum capability, bool on);
    void MakeCurrent() const;
};

inline constexpr GLenum kSpareTextureUnit = GL_TEXTURE0 + kSamplerCount;

// Puts `value` into `kept`, a state as GL was last told it, and says whether GL must be told now:
// not when it was known (`known`) to have it already.
template <typename T> bool Changes(T& kept, const T& value, bool known = true)
{
    if (known && kept == value)
        return false;
    kept = value;
    return true;
}

// Something GL can draw into or read from: a texture level or face, the back buffer, or a
// renderbuffer (depth-stencil, or the colour of a multisampled back buffer).
struct Attachment
{
    GLuint texture = 0;
    GLenum target = 0; // texture target of the level (a cube face for cube maps)
    GLint level = 0;
    GLuint renderbuffer = 0;
    bool hasStencil = false;
    GLsizei samples = 0; // 0 without multisampling
};

class GlTextureBase;

class GlSurface final : public Surface
{
public:
    enum class Kind
    {
        TextureLevel, // a level (or face) of a texture, which keeps the surface (KeepFor)
        BackBuffer,   // a GL texture of its own; multisampled, a renderbuffer drawn into as well
        DepthStencil, // a renderbuffer, multisampled or not
        Memory,       // processor memory only (plain off-screen surfaces)
    };

    GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, Kind kind, bool lockable);
    GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, GlTextureBase* texture,
              GLenum target, std::uint32_t level, StoredImage* image, bool lockable);
    ~GlSurface() override;

    SurfaceDesc GetDesc() const override { return desc_; }
    Result LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) override;
    Result UnlockRect() override;

    Kind GetKind() const { return kind_; }
    // What draws go into.
    Attachment GetAttachment() const;
    // A colour surface's pixels as a texture to read: a multisampled back buffer's samples are
    // resolved into its texture first. Leaves the draw framebuffer bound.
    Attachment Resolve();
    StoredImage& GetImage() { return *image_; }
    // Writes the image's bytes (all of them) to GL after a processor-side change.
    void Upload();

private:
    std::shared_ptr<DeviceState> state_;
    SurfaceDesc desc_;
    Kind kind_;
    StoredImage own_;
    StoredImage* image_;
    GlTextureBase* texture_ = nullptr;
    GLenum target_ = 0;
    std::uint32_t level_ = 0;
    GLuint glTexture_ = 0;
    GLuint renderbuffer_ = 0;
    GLsizei samples_ = 0;
    bool lockable_;
};

// Vertex and index buffers: a GL buffer and its processor copy, which unlocks send to GL.
template <typename Interface, typename Desc>
class GlBuffer final : public StoredBuffer<Interface, Desc, DeviceState>
{
public:
    GlBuffer(std::shared_ptr<DeviceState> state, const Desc& desc);
    ~GlBuffer() override;

    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override;
    Result Unlock() override;
    GLuint Name() const { return name_; }

private:
    GLuint name_ = 0;
};
using GlVertexBuffer = GlBuffer<VertexBuffer, VertexBufferDesc>;
using GlIndexBuffer = GlBuffer<IndexBuffer, IndexBufferDesc>;

// Shared by the three texture kinds: one GL texture and the images of its levels (and faces),
// which hold bytes when the texture can be locked.
class GlTextureBase
{
public:
    // `texture` is the texture this is the storage of, which the device knows while it lives.
    GlTextureBase(std::shared_ptr<DeviceState> state, GraphicsObject* texture, GLenum target, Format format,
                  std::uint32_t usage, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                  std::uint32_t levels);
    virtual ~GlTextureBase();
    GLuint Name() const { return name_; }
    GLenum Target() const { return target_; }
    GraphicsObject* Object() const { return object_; }

protected:
    // The GL target of a face's images.
    GLenum FaceTarget(CubeFace face) const;
    Result LockLevel(StoredImage* image, const Rect* rect, std::uint32_t flags, LockedRect* locked);
    Result LockLevel(StoredImage* image, const Box* box, std::uint32_t flags, LockedBox* locked);
    // Unlocks a level and sends what was written to GL.
    Result UnlockLevel(std::uint32_t level, CubeFace face = CubeFace::PositiveX);
    Result SurfaceOf(std::uint32_t level, CubeFace face, Surface** surface);
    template <typename Desc> Result GetDesc(std::uint32_t level, Desc* desc) const
    {
        return images_.GetLevelDesc(level, usage_, object_->GetPool(), desc);
    }

    std::shared_ptr<DeviceState> state_;
    GraphicsObject* object_;
    GLenum target_;
    Format format_;
    std::uint32_t usage_;
    bool lockable_;
    TextureImages images_;
    LevelSurfaces surfaces_; // after the images they show
    GLuint name_ = 0;

private:
    void Allocate(GLenum target, std::uint32_t level, const StoredImage& image);
    void UploadImage(GLenum target, std::uint32_t level, const StoredImage& image);
    friend class GlSurface;
};

// CompletePresentParameters with the device window's client size (at least 1 x 1) for a windowed
// back buffer of size 0.
Result CompleteForWindow(const AdapterInfo& adapter, PresentParameters* params);

// Binds a colour attachment (texture level or renderbuffer) to colour 0 of the bound framebuffer.
void AttachColor(GLenum framebuffer, const Attachment& color);

inline GlSurface* AsSurface(Surface* surface)
{
    return dynamic_cast<GlSurface*>(surface);
}

} // namespace plat::gl
