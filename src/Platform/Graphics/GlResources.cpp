/*
 * Moves pixels and vertex data between processor copies and the GL objects that draws use, for
 * surfaces, buffers and textures. Locks hand out the processor copy, and a successful unlock that
 * wrote something sends it to GL. Surfaces of a texture level own no storage: they lock the
 * texture's image and upload through the texture. Objects share one DeviceState, whose record of
 * bound names has to hear of a name that goes away and whose alive flag stops GL calls once the
 * context is gone. Surfaces and textures register with it when made and unregister first when
 * destroyed.
 */
#include "Platform/Graphics/GlResources.h"

#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Window/Window.h"

#include <algorithm>

namespace plat::gl
{

void DeviceState::MakeCurrent() const
{
    // Only the context is compared, so the call costs a query when this device's context is
    // already current.
    if (SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, context);
}

Result CompleteForWindow(const AdapterInfo& adapter, PresentParameters* params)
{
    // The lower bound is applied while the sizes are still signed, before the cast: a client area
    // of 640 x 0 is passed on as 640 x 1.
    Rect client = GetClientRect(params->deviceWindow);
    return CompletePresentParameters(adapter, static_cast<std::uint32_t>(std::max(client.Width(), 1)),
                                     static_cast<std::uint32_t>(std::max(client.Height(), 1)), params);
}

void AttachColor(GLenum framebuffer, const Attachment& color)
{
    // A renderbuffer takes precedence over a texture. With neither name set, the texture call
    // attaches name 0, which detaches colour 0; GL_TEXTURE_2D then merely stands in for the unset
    // target.
    if (color.renderbuffer != 0)
        glFramebufferRenderbuffer(framebuffer, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.renderbuffer);
    else
        glFramebufferTexture2D(framebuffer, GL_COLOR_ATTACHMENT0,
                               color.texture != 0 ? color.target : GL_TEXTURE_2D, color.texture, color.level);
}

// ---------------------------------------------------------------- surfaces

GlSurface::GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, Kind kind, bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), kind_(kind),
      own_(desc.format, desc.width, desc.height, 1, kind == Kind::Memory || lockable), image_(&own_),
      samples_(
          static_cast<GLsizei>(SamplesOf(state_->adapter, desc.multiSampleType, desc.multiSampleQuality))),
      lockable_(lockable)
{
    // Back buffers and depth surfaces get GL storage below; Memory surfaces get none and live in
    // own_ alone. As image_ points into this very object, the surface must stay where it was
    // built.
    auto w = static_cast<GLsizei>(desc.width), h = static_cast<GLsizei>(desc.height);
    if (kind == Kind::BackBuffer)
    {
        // A 16-bit back buffer is stored at 16 bits, so that what is drawn into it loses what
        // the card's would.
        GLenum storage = GL_RGBA8;
        if (desc.format == Format::R5G6B5)
            storage = GL_RGB565;
        else if (desc.format == Format::X1R5G5B5 || desc.format == Format::A1R5G5B5)
            storage = GL_RGB5_A1;
        // This bind bypasses boundTextures, so the active unit must be the spare one, or a
        // sampler's recorded texture would no longer be the one GL has.
        glGenTextures(1, &glTexture_);
        glBindTexture(GL_TEXTURE_2D, glTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, storage, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        // There is a level 0 and no other. With GL's default maximum level and its mipmapped
        // minification filter the texture would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Multisampled, the samples live in a renderbuffer of the same storage (a resolve copies
        // only between equal formats) and the texture holds what they resolve to.
        if (samples_ > 0)
        {
            glGenRenderbuffers(1, &renderbuffer_);
            glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, storage, w, h);
        }
    }
    else if (kind == Kind::DepthStencil)
    {
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        // A sample count of 0 gives ordinary single-sampled storage, so one call serves both
        // cases.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GetGlDepthFormat(desc.format), w, h);
    }
    state_->Register(this);
}

GlSurface::GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, GlTextureBase* texture,
                     GLenum target, std::uint32_t level, StoredImage* image, bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), kind_(Kind::TextureLevel), image_(image),
      texture_(texture), target_(target), level_(level), lockable_(lockable)
{
    // No GL name is made here: glTexture_ and renderbuffer_ stay 0, so the destructor deletes
    // nothing and the texture keeps its own name. The texture and image pointers are borrowed and
    // must outlive their use here.
    state_->Register(this);
}

GlSurface::~GlSurface()
{
    state_->Unregister(this);
    // Once the context is gone its names are gone too, and a delete call would have no context to
    // act on.
    if (state_->alive)
    {
        if (glTexture_ != 0)
        {
            // The record is cleared before the name is freed, since glGenTextures may hand the
            // same number to a new texture, which would then look already bound.
            state_->ForgetTexture(glTexture_);
            glDeleteTextures(1, &glTexture_);
        }
        if (renderbuffer_ != 0)
            glDeleteRenderbuffers(1, &renderbuffer_);
    }
}

Attachment GlSurface::GetAttachment() const
{
    Attachment a;
    switch (kind_)
    {
    case Kind::TextureLevel:
        a.texture = texture_->Name();
        a.target = target_;
        a.level = static_cast<GLint>(level_);
        break;
    case Kind::BackBuffer:
        // Draws into a multisampled back buffer go to the renderbuffer. Its texture is out of date
        // until Resolve copies the samples over, so readers must call that instead.
        if (renderbuffer_ != 0)
        {
            a.renderbuffer = renderbuffer_;
            a.samples = samples_;
            break;
        }
        a.texture = glTexture_;
        a.target = GL_TEXTURE_2D;
        break;
    case Kind::DepthStencil:
        a.renderbuffer = renderbuffer_;
        a.hasStencil = GetFormatInfo(desc_.format).stencilBits > 0;
        a.samples = samples_;
        break;
    case Kind::Memory:
        break;
    }
    return a;
}

Attachment GlSurface::Resolve()
{
    // Without separate samples there is nothing to resolve, and what draws go into can be read
    // directly.
    if (kind_ != Kind::BackBuffer || renderbuffer_ == 0)
        return GetAttachment();
    DeviceState& s = *state_;
    auto w = static_cast<GLint>(desc_.width), h = static_cast<GLint>(desc_.height);
    // The source and destination need a framebuffer each, as both are attached at colour 0 during
    // the blit.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scratchFbo);
    glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.resolveFbo);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture_, 0);
    // Enable is used rather than glDisable so that the recorded capabilities stay true and a later
    // draw that wants the test turns it on again.
    s.Enable(GL_SCISSOR_TEST, false); // blits keep to the scissor rectangle
    // Both rectangles are the full surface, because a blit from multisampled storage may not
    // scale.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // GL_FRAMEBUFFER sets the read and the draw binding together, which undoes both binds above.
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    Attachment a;
    a.texture = glTexture_;
    a.target = GL_TEXTURE_2D;
    return a;
}

void GlSurface::Upload()
{
    // Surfaces without processor bytes have nothing to send. Depth and memory surfaces pass this
    // test at most and then match neither branch below.
    if (!state_->alive || image_->bytes.empty())
        return;
    if (kind_ == Kind::TextureLevel)
    {
        texture_->UploadImage(target_, level_, *image_);
    }
    else if (kind_ == Kind::BackBuffer)
    {
        GlFormat f = GetGlFormat(desc_.format);
        glBindTexture(GL_TEXTURE_2D, glTexture_);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(desc_.width),
                        static_cast<GLsizei>(desc_.height), f.format, f.type, image_->bytes.data());
    }
}

Result GlSurface::LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    // The lock comes first, so a refused one leaves the bytes untouched and costs no read-back.
    Result r = LockImageRect(image_, lockable_, rect, flags, locked);
    if (Succeeded(r) && kind_ == Kind::BackBuffer && state_->alive)
    {
        // A lockable back buffer is read when locked and written back when unlocked.
        GlFormat f = GetGlFormat(desc_.format);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state_->scratchFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture_, 0);
        // The whole surface is read even when a small rectangle is locked, because Upload writes
        // the whole image back and would otherwise overwrite the rest with old pixels. The bytes
        // are filled in place, behind the pointer already stored in `locked`.
        glReadPixels(0, 0, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height), f.format,
                     f.type, image_->bytes.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state_->drawFbo);
    }
    return r;
}

Result GlSurface::UnlockRect()
{
    Result r = UnlockImage(image_);
    // A read-only lock changed nothing, so the upload is saved. The flag is read after
    // UnlockImage, which therefore has to leave it as the lock set it.
    if (Succeeded(r) && !image_->readOnlyLock)
        Upload();
    return r;
}

// ---------------------------------------------------------------- buffers

template <typename Interface, typename Desc>
GlBuffer<Interface, Desc>::GlBuffer(std::shared_ptr<DeviceState> state, const Desc& desc)
    : StoredBuffer<Interface, Desc, DeviceState>(std::move(state), desc)
{
    glGenBuffers(1, &name_);
    // GL_COPY_WRITE_BUFFER is used by no draw and belongs to no vertex array, so binding here
    // disturbs neither the index buffer nor the recorded arrayBuffer.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(desc.size), this->bytes_.Bytes().data(),
                 (desc.usage & kUsageDynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
}

template <typename Interface, typename Desc> GlBuffer<Interface, Desc>::~GlBuffer()
{
    if (this->state_->alive)
    {
        glDeleteBuffers(1, &name_);
        this->state_->ForgetBuffer(name_);
    }
}

template <typename Interface, typename Desc>
Result GlBuffer<Interface, Desc>::Lock(std::uint32_t offset, std::uint32_t size, void** data,
                                       std::uint32_t flags)
{
    // Only the processor copy is touched, so a lock never waits for GL.
    return this->bytes_.Lock(offset, size, flags, data);
}

template <typename Interface, typename Desc> Result GlBuffer<Interface, Desc>::Unlock()
{
    BufferBytes& bytes = this->bytes_;
    Result r = bytes.Unlock();
    std::uint32_t offset = 0, size = 0;
    // What the locks wrote goes to GL once the last of them is undone.
    if (Succeeded(r) && !bytes.IsLocked() && this->state_->alive && bytes.TakeWritten(&offset, &size))
    {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
        // The range has the same offset on both sides: offset 256 and size 64 send 64 bytes from
        // byte 256 of the copy to byte 256 of the GL buffer.
        glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, bytes.Bytes().data() + offset);
    }
    return r;
}

// The member templates are defined in this source file, so a further kind of buffer needs its own
// instantiation here to link.
template class GlBuffer<VertexBuffer, VertexBufferDesc>;
template class GlBuffer<IndexBuffer, IndexBufferDesc>;

// ---------------------------------------------------------------- textures

GlTextureBase::GlTextureBase(std::shared_ptr<DeviceState> state, GraphicsObject* texture, GLenum target,
                             Format format, std::uint32_t usage, std::uint32_t width, std::uint32_t height,
                             std::uint32_t depth, std::uint32_t levels)
    : state_(std::move(state)), object_(texture), target_(target), format_(format), usage_(usage),
      lockable_(TextureLockable(texture->GetPool(), usage)),
      images_(format, width, height, depth, levels, target == GL_TEXTURE_CUBE_MAP ? 6 : 1, lockable_)
{
    // The initialisers above already called GetPool on the texture, so its GraphicsObject part
    // must be constructed before this base.
    glGenTextures(1, &name_);
    // Every face and level gets storage at once, as a cube map with a missing face is incomplete:
    // 6 faces of 3 levels make 18 calls.
    for (std::uint32_t face = 0; face < images_.Faces(); ++face)
        for (std::uint32_t level = 0; level < levels; ++level)
            Allocate(FaceTarget(static_cast<CubeFace>(face)), level,
                     *images_.Find(level, static_cast<CubeFace>(face)));
    GlFormat f = GetGlFormat(format_);
    glBindTexture(target_, name_);
    // Without this a texture of fewer levels than a full chain is incomplete and samples black.
    glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
    // The swizzle acts when the texture is sampled, so the bytes can be uploaded in the layout
    // they are stored in.
    glTexParameteriv(target_, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle.data());
    state_->Register(object_);
}

GlTextureBase::~GlTextureBase()
{
    state_->Unregister(object_);
    if (state_->alive)
    {
        state_->ForgetTexture(name_);
        glDeleteTextures(1, &name_);
    }
}

GLenum GlTextureBase::FaceTarget(CubeFace face) const
{
    // GL numbers the face targets consecutively as +X, -X, +Y, -Y, +Z, -Z, and CubeFace must keep
    // that order: face 3 gives the negative Y target.
    return target_ == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face)
                                          : target_;
}

Result GlTextureBase::LockLevel(StoredImage* image, const Rect* rect, std::uint32_t flags, LockedRect* locked)
{
    // The caller sees the processor copy as it stands; unlike a back buffer's lock, this reads
    // nothing back from GL.
    return LockImageRect(image, lockable_, rect, flags, locked);
}

Result GlTextureBase::LockLevel(StoredImage* image, const Box* box, std::uint32_t flags, LockedBox* locked)
{
    return LockImageBox(image, lockable_, box, flags, locked);
}

Result GlTextureBase::UnlockLevel(std::uint32_t level, CubeFace face)
{
    StoredImage* image = images_.Find(level, face);
    Result r = UnlockImage(image);
    // The image is looked into only after UnlockImage has succeeded. The whole level is then sent,
    // however small the locked rectangle was.
    if (Succeeded(r) && !image->readOnlyLock)
        UploadImage(FaceTarget(face), level, *image);
    return r;
}

Result GlTextureBase::SurfaceOf(std::uint32_t level, CubeFace face, Surface** surface)
{
    // The surface made here gets the address of the level's own image, so locks through the
    // surface and through the texture act on the same bytes and lock state. The lambda captures
    // locals by reference and must not be kept beyond this call.
    return surfaces_.HandOut(images_, level, face, object_, surface,
                             [&](StoredImage& image)
                             {
                                 return new GlSurface(state_,
                                                      LevelSurfaceDesc(image, usage_, object_->GetPool()),
                                                      this, FaceTarget(face), level, &image, lockable_);
                             });
}

void GlTextureBase::Allocate(GLenum target, std::uint32_t level, const StoredImage& image)
{
    GlFormat f = GetGlFormat(format_);
    // Binding takes the target of the whole texture, while the image calls below take `target`,
    // which for a cube map names a single face.
    glBindTexture(target_, name_);
    auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
    auto l = static_cast<GLint>(level);
    if (f.compressed)
    {
        // Zeros stand in when the level keeps no bytes, so that its blocks start with defined
        // contents. A slice pitch of 2048 and a depth of 4 make 8192 bytes.
        std::vector<std::uint8_t> zero(static_cast<std::size_t>(image.slicePitch) * image.depth, 0);
        const void* data = image.bytes.empty() ? zero.data() : image.bytes.data();
        auto size = static_cast<GLsizei>(static_cast<std::size_t>(image.slicePitch) * image.depth);
        if (target_ == GL_TEXTURE_3D)
            glCompressedTexImage3D(target, l, f.internalFormat, w, h, static_cast<GLsizei>(image.depth), 0,
                                   size, data);
        else
            glCompressedTexImage2D(target, l, f.internalFormat, w, h, 0, size, data);
        return;
    }
    // A null pointer reserves the storage and leaves its contents undefined until something is
    // uploaded or drawn.
    const void* data = image.bytes.empty() ? nullptr : image.bytes.data();
    if (target_ == GL_TEXTURE_3D)
        glTexImage3D(target, l, static_cast<GLint>(f.internalFormat), w, h, static_cast<GLsizei>(image.depth),
                     0, f.format, f.type, data);
    else
        glTexImage2D(target, l, static_cast<GLint>(f.internalFormat), w, h, 0, f.format, f.type, data);
}

void GlTextureBase::UploadImage(GLenum target, std::uint32_t level, const StoredImage& image)
{
    // Levels of a texture that cannot be locked may hold no bytes; their contents exist in GL
    // alone.
    if (!state_->alive || image.bytes.empty())
        return;
    GlFormat f = GetGlFormat(format_);
    glBindTexture(target_, name_);
    auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
    auto l = static_cast<GLint>(level);
    if (f.compressed)
    {
        // GL rejects a compressed upload whose size differs from what the format and dimensions
        // require, so the image must hold exactly one whole level.
        auto size = static_cast<GLsizei>(image.bytes.size());
        if (target_ == GL_TEXTURE_3D)
            glCompressedTexSubImage3D(target, l, 0, 0, 0, w, h, static_cast<GLsizei>(image.depth),
                                      f.internalFormat, size, image.bytes.data());
        else
            glCompressedTexSubImage2D(target, l, 0, 0, w, h, f.internalFormat, size, image.bytes.data());
        return;
    }
    // The sub-image calls refill the storage Allocate made without replacing it, so size and
    // format must match those given there.
    if (target_ == GL_TEXTURE_3D)
        glTexSubImage3D(target, l, 0, 0, 0, w, h, static_cast<GLsizei>(image.depth), f.format, f.type,
                        image.bytes.data());
    else
        glTexSubImage2D(target, l, 0, 0, w, h, f.format, f.type, image.bytes.data());
}

} // namespace plat::gl
