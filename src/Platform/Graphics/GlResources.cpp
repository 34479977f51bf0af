#include "Platform/Graphics/GlResources.h"

#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>

namespace plat::gl
{

Image::Image(Format f, std::uint32_t w, std::uint32_t h, std::uint32_t d, bool shadowed)
    : format(f), width(w), height(h), depth(d), rowPitch(RowPitch(f, w)),
      slicePitch(RowPitch(f, w) * RowCount(f, h))
{
    if (shadowed)
        bytes.assign(static_cast<std::size_t>(slicePitch) * d, 0);
}

void DeviceState::Unregister(GraphicsObject* object)
{
    live.erase(std::remove(live.begin(), live.end(), object), live.end());
}

void DeviceState::MakeCurrent() const
{
    if (SDL_GL_GetCurrentContext() != context)
        SDL_GL_MakeCurrent(window, context);
}

// ---------------------------------------------------------------- surfaces

GlSurface::GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, Kind kind, bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), kind_(kind),
      own_(desc.format, desc.width, desc.height, 1, kind == Kind::Memory || lockable), image_(&own_),
      lockable_(lockable)
{
    if (kind == Kind::BackBuffer)
    {
        glGenTextures(1, &glTexture_);
        glBindTexture(GL_TEXTURE_2D, glTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(desc.width),
                     static_cast<GLsizei>(desc.height), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    else if (kind == Kind::DepthStencil)
    {
        glGenRenderbuffers(1, &renderbuffer_);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer_);
        glRenderbufferStorage(GL_RENDERBUFFER, GetGlDepthFormat(desc.format),
                              static_cast<GLsizei>(desc.width), static_cast<GLsizei>(desc.height));
    }
    state_->Register(this);
}

GlSurface::GlSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, GlTextureBase* texture,
                     GLenum target, std::uint32_t level, Image* image, bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), kind_(Kind::TextureLevel), image_(image),
      texture_(texture), target_(target), level_(level), lockable_(lockable)
{
    texture_->Object()->AddRef();
    state_->Register(this);
}

GlSurface::~GlSurface()
{
    state_->Unregister(this);
    if (state_->alive)
    {
        if (glTexture_ != 0)
            glDeleteTextures(1, &glTexture_);
        if (renderbuffer_ != 0)
            glDeleteRenderbuffers(1, &renderbuffer_);
    }
    if (texture_ != nullptr)
        texture_->Object()->Release();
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
        a.texture = glTexture_;
        a.target = GL_TEXTURE_2D;
        break;
    case Kind::DepthStencil:
        a.renderbuffer = renderbuffer_;
        a.hasStencil = GetFormatInfo(desc_.format).stencilBits > 0;
        break;
    case Kind::Memory:
        break;
    }
    return a;
}

void GlSurface::Upload()
{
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
    if (locked == nullptr)
        return kInvalidCall;
    locked->bits = nullptr;
    locked->pitch = 0;
    if (!lockable_ || image_->bytes.empty() || image_->locks > 0)
        return kInvalidCall;
    Box box{0, 0, image_->width, image_->height, 0, 1};
    if (rect != nullptr)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<std::uint32_t>(rect->right) > image_->width ||
            static_cast<std::uint32_t>(rect->bottom) > image_->height)
            return kInvalidCall;
        box = {static_cast<std::uint32_t>(rect->left),
               static_cast<std::uint32_t>(rect->top),
               static_cast<std::uint32_t>(rect->right),
               static_cast<std::uint32_t>(rect->bottom),
               0,
               1};
    }
    if (kind_ == Kind::BackBuffer && state_->alive)
    {
        // A lockable back buffer is read when locked and written back when unlocked.
        GlFormat f = GetGlFormat(desc_.format);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state_->scratchFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, glTexture_, 0);
        glReadPixels(0, 0, static_cast<GLsizei>(desc_.width), static_cast<GLsizei>(desc_.height), f.format,
                     f.type, image_->bytes.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, state_->drawFbo);
    }
    FormatInfo info = GetFormatInfo(image_->format);
    std::uint32_t side = info.compressed ? 4 : 1;
    ++image_->locks;
    image_->readOnlyLock = (flags & kLockReadOnly) != 0;
    locked->pitch = static_cast<std::int32_t>(image_->rowPitch);
    locked->bits = image_->bytes.data() + static_cast<std::size_t>(box.top / side) * image_->rowPitch +
                   static_cast<std::size_t>(box.left / side) * info.blockBytes;
    return kOk;
}

Result GlSurface::UnlockRect()
{
    if (image_->locks == 0)
        return kInvalidCall;
    --image_->locks;
    if (!image_->readOnlyLock)
        Upload();
    return kOk;
}

// ---------------------------------------------------------------- textures

GlTextureBase::GlTextureBase(std::shared_ptr<DeviceState> state, GLenum target, Format format,
                             std::uint32_t usage, Pool pool)
    : state_(std::move(state)), target_(target), format_(format), usage_(usage), pool_(pool)
{
    glGenTextures(1, &name_);
}

GlTextureBase::~GlTextureBase()
{
    if (state_->alive)
        glDeleteTextures(1, &name_);
}

bool GlTextureBase::Lockable() const
{
    return (pool_ != Pool::Default || (usage_ & kUsageDynamic) != 0) && (usage_ & kUsageRenderTarget) == 0 &&
           (usage_ & kUsageDepthStencil) == 0;
}

void GlTextureBase::Allocate(GLenum target, std::uint32_t level, const Image& image)
{
    GlFormat f = GetGlFormat(format_);
    glBindTexture(target_, name_);
    auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
    auto l = static_cast<GLint>(level);
    if (f.compressed)
    {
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
    const void* data = image.bytes.empty() ? nullptr : image.bytes.data();
    if (target_ == GL_TEXTURE_3D)
        glTexImage3D(target, l, static_cast<GLint>(f.internalFormat), w, h, static_cast<GLsizei>(image.depth),
                     0, f.format, f.type, data);
    else
        glTexImage2D(target, l, static_cast<GLint>(f.internalFormat), w, h, 0, f.format, f.type, data);
}

void GlTextureBase::Finish(std::uint32_t levels)
{
    GlFormat f = GetGlFormat(format_);
    glBindTexture(target_, name_);
    // Without this a texture of fewer levels than a full chain is incomplete and samples black.
    glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels) - 1);
    glTexParameteriv(target_, GL_TEXTURE_SWIZZLE_RGBA, f.swizzle.data());
}

void GlTextureBase::UploadImage(GLenum target, std::uint32_t level, const Image& image)
{
    if (!state_->alive || image.bytes.empty())
        return;
    GlFormat f = GetGlFormat(format_);
    glBindTexture(target_, name_);
    auto w = static_cast<GLsizei>(image.width), h = static_cast<GLsizei>(image.height);
    auto l = static_cast<GLint>(level);
    if (f.compressed)
    {
        auto size = static_cast<GLsizei>(image.bytes.size());
        if (target_ == GL_TEXTURE_3D)
            glCompressedTexSubImage3D(target, l, 0, 0, 0, w, h, static_cast<GLsizei>(image.depth),
                                      f.internalFormat, size, image.bytes.data());
        else
            glCompressedTexSubImage2D(target, l, 0, 0, w, h, f.internalFormat, size, image.bytes.data());
        return;
    }
    if (target_ == GL_TEXTURE_3D)
        glTexSubImage3D(target, l, 0, 0, 0, w, h, static_cast<GLsizei>(image.depth), f.format, f.type,
                        image.bytes.data());
    else
        glTexSubImage2D(target, l, 0, 0, w, h, f.format, f.type, image.bytes.data());
}

Result GlTextureBase::LockImage(Image& image, const Box& box, std::uint32_t flags, void** bits)
{
    *bits = nullptr;
    if (!Lockable() || image.bytes.empty() || image.locks > 0)
        return kInvalidCall;
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > image.width ||
        box.bottom > image.height || box.back > image.depth)
        return kInvalidCall;
    FormatInfo info = GetFormatInfo(image.format);
    std::uint32_t side = info.compressed ? 4 : 1;
    ++image.locks;
    image.readOnlyLock = (flags & kLockReadOnly) != 0;
    *bits = image.bytes.data() + static_cast<std::size_t>(box.front) * image.slicePitch +
            static_cast<std::size_t>(box.top / side) * image.rowPitch +
            static_cast<std::size_t>(box.left / side) * info.blockBytes;
    return kOk;
}

} // namespace plat::gl
