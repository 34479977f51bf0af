// The GL device's resources: the texture kinds, their creation, colour fills and the copies
// between processor memory and GL.
#include "Platform/Graphics/GlDevice.h"

#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Window/Window.h"

#include <cstring>

namespace plat
{

using namespace gl;

namespace
{

// Joins the Texture interface to GlTextureBase, which does the work; the methods here only
// translate arguments. Texture comes first among the bases, so it is already constructed when
// `this` is handed to GlTextureBase. The 1 is the depth of a flat image.
class GlTexture final : public Texture, public GlTextureBase
{
public:
    GlTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
              std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
        : Texture(pool),
          GlTextureBase(std::move(state), this, GL_TEXTURE_2D, format, usage, width, height, 1, levels)
    {
    }

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        return GetDesc(level, desc);
    }
    Result GetSurfaceLevel(std::uint32_t level, Surface** surface) override
    {
        // A flat texture has a single image per level, filed under the first cube face.
        return SurfaceOf(level, CubeFace::PositiveX, surface);
    }
    Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) override
    {
        return LockLevel(images_.Find(level), rect, flags, locked);
    }
    Result UnlockRect(std::uint32_t level) override { return UnlockLevel(level); }
    // Succeeds without recording the rectangle; the cube and volume kinds do the same.
    Result AddDirtyRect(const Rect*) override { return kOk; }
};

// The edge serves as both width and height, so the faces are square. Each image is found by level
// and face together. The interface names the face first and the base the level first, so the order
// turns round in each call below.
class GlCubeTexture final : public CubeTexture, public GlTextureBase
{
public:
    GlCubeTexture(std::shared_ptr<DeviceState> state, std::uint32_t edge, std::uint32_t levels,
                  std::uint32_t usage, Format format, Pool pool)
        : CubeTexture(pool),
          GlTextureBase(std::move(state), this, GL_TEXTURE_CUBE_MAP, format, usage, edge, edge, 1, levels)
    {
    }

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        return GetDesc(level, desc);
    }
    Result GetCubeMapSurface(CubeFace face, std::uint32_t level, Surface** surface) override
    {
        return SurfaceOf(level, face, surface);
    }
    Result LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                    std::uint32_t flags) override
    {
        return LockLevel(images_.Find(level, face), rect, flags, locked);
    }
    Result UnlockRect(CubeFace face, std::uint32_t level) override { return UnlockLevel(level, face); }
    Result AddDirtyRect(CubeFace, const Rect*) override { return kOk; }
};

// The one kind here that passes a real depth to the base. It is locked by boxes and offers no
// surfaces of its levels.
class GlVolumeTexture final : public VolumeTexture, public GlTextureBase
{
public:
    GlVolumeTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                    std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
        : VolumeTexture(pool),
          GlTextureBase(std::move(state), this, GL_TEXTURE_3D, format, usage, width, height, depth, levels)
    {
    }

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, VolumeDesc* desc) const override { return GetDesc(level, desc); }
    Result LockBox(std::uint32_t level, LockedBox* locked, const Box* box, std::uint32_t flags) override
    {
        return LockLevel(images_.Find(level), box, flags, locked);
    }
    Result UnlockBox(std::uint32_t level) override { return UnlockLevel(level); }
    Result AddDirtyBox(const Box*) override { return kOk; }
};

using GlVertexDeclaration = StoredDeclaration<DeviceState>;

// Hands out an object the checks let through; the caller makes the context current first.
template <typename T, typename Maker> Result HandOut(T** out, Result check, Maker make)
{
    // A missing `out` is refused before anything is written. After that `*out` is null until the
    // object exists, so a failed check never leaves an old pointer behind.
    if (out == nullptr)
        return kInvalidCall;
    *out = nullptr;
    // `check` was worked out before the call, but `make` has not run yet: nothing is built for
    // refused parameters, and the caller sees the check's own code.
    if (Failed(check))
        return check;
    *out = make();
    return kOk;
}

} // namespace

// The check gets the address of `levels` and can change it. The lambda captures by reference and
// runs after the check, so the texture is built with the count the check left there. The cube and
// volume calls rely on the same order.
Result GlDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                               std::uint32_t usage, Format format, Pool pool, Texture** texture)
{
    state_->MakeCurrent();
    Result check = CheckTextureCreation(ResourceType::Texture, width, height, 1, &levels, usage, format, pool,
                                        state_->adapter.caps);
    return HandOut(texture, check,
                   [&] { return new GlTexture(state_, width, height, levels, usage, format, pool); });
}

// One edge goes to the check as width and height, with depth 1.
Result GlDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                   Format format, Pool pool, CubeTexture** texture)
{
    state_->MakeCurrent();
    Result check = CheckTextureCreation(ResourceType::CubeTexture, edge, edge, 1, &levels, usage, format,
                                        pool, state_->adapter.caps);
    return HandOut(texture, check,
                   [&] { return new GlCubeTexture(state_, edge, levels, usage, format, pool); });
}

// Here the depth is the caller's and is checked along with the other two extents.
Result GlDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                     std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                     VolumeTexture** texture)
{
    state_->MakeCurrent();
    Result check = CheckTextureCreation(ResourceType::VolumeTexture, width, height, depth, &levels, usage,
                                        format, pool, state_->adapter.caps);
    return HandOut(
        texture, check,
        [&] { return new GlVolumeTexture(state_, width, height, depth, levels, usage, format, pool); });
}

// The length is in bytes. Vertices have no pixel format, so the description carries the fixed
// VertexData format plus the caller's fvf.
Result GlDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                    VertexBuffer** buffer)
{
    state_->MakeCurrent();
    return HandOut(buffer, CheckVertexBufferCreation(length, usage, fvf, pool),
                   [&]
                   {
                       return new GlVertexBuffer(state_, {Format::VertexData, ResourceType::VertexBuffer,
                                                          usage, pool, length, fvf});
                   });
}

// The format kept in the description decides the index size later: DrawIndexedPrimitive reads it
// to choose between 16 and 32 bits.
Result GlDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                   IndexBuffer** buffer)
{
    state_->MakeCurrent();
    return HandOut(
        buffer, CheckIndexBufferCreation(length, usage, format, pool),
        [&] {
            return new GlIndexBuffer(state_, {format, ResourceType::IndexBuffer, usage, pool, length});
        });
}

// The unnamed bool is ignored. The surface goes into the default pool and is made exactly like the
// automatic depth surface in BuildSwapChain.
Result GlDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                           MultiSampleType multiSample, std::uint32_t quality, bool,
                                           Surface** surface)
{
    state_->MakeCurrent();
    return HandOut(
        surface, CheckDepthStencilCreation(state_->adapter, width, height, format, multiSample, quality),
        [&]
        {
            SurfaceDesc desc{
                format, ResourceType::Surface, kUsageDepthStencil, Pool::Default, multiSample, quality, width,
                height};
            return new GlSurface(state_, desc, GlSurface::Kind::DepthStencil, false);
        });
}

// Surfaces of this kind keep their pixels in a StoredImage that ColorFill and UpdateSurface write
// without GL, so no context is made current here, unlike in the calls above.
Result GlDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             Pool pool, Surface** surface)
{
    return HandOut(surface, CheckOffscreenSurfaceCreation(width, height, format, pool),
                   [&]
                   {
                       SurfaceDesc desc{format, ResourceType::Surface, 0, pool, 0, 0, width, height};
                       return new GlSurface(state_, desc, GlSurface::Kind::Memory, true);
                   });
}

// The array comes without a length, so CheckDeclaration has to find its end; it fills `list`,
// which then moves into the new object. The caller's array is not kept.
Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    std::vector<VertexElement> list;
    Result check = CheckDeclaration(elements, state_->adapter.caps.maxStreams, &list);
    return HandOut(declaration, check, [&] { return new GlVertexDeclaration(state_, std::move(list)); });
}

// Fills a rectangle in one of two ways: a Memory surface is written pixel by pixel on the
// processor, anything else with a colour attachment is cleared by GL. The check turns `rect` into
// the box both ways use.
Result GlDevice::ColorFill(Surface* surface, const Rect* rect, Color color)
{
    DeviceState& s = *state_;
    GlSurface* target = AsSurface(surface);
    Box box;
    if (target == nullptr || Failed(CheckColorFill(target->GetDesc(), rect, &box)))
        return kInvalidCall;
    if (target->GetKind() == GlSurface::Kind::Memory)
    {
        StoredImage& image = target->GetImage();
        // The colour is encoded once and the same bytes are copied to each pixel. With 4-byte
        // pixels and a row pitch of 256, pixel (3, 2) starts at byte 2 * 256 + 3 * 4 = 524.
        std::uint8_t pixel[16] = {};
        EncodeColor(image.format, color, pixel);
        std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
        for (std::uint32_t y = box.top; y < box.bottom; ++y)
            for (std::uint32_t x = box.left; x < box.right; ++x)
                std::memcpy(image.bytes.data() + std::size_t{y} * image.rowPitch + x * bytes, pixel, bytes);
        return kOk;
    }
    // GL needs something to attach, and a depth surface cannot take a colour.
    Attachment a = target->GetAttachment();
    if ((a.texture == 0 && a.renderbuffer == 0) || target->GetKind() == GlSurface::Kind::DepthStencil)
        return kInvalidCall;
    s.MakeCurrent();
    // The scratch framebuffer takes the surface, so the attachments of the draw framebuffer stay
    // as they are.
    glBindFramebuffer(GL_FRAMEBUFFER, s.scratchFbo);
    AttachColor(GL_FRAMEBUFFER, a);
    s.Enable(GL_SCISSOR_TEST, true);
    // A clear covers the whole attachment; the scissor rectangle limits it to the box.
    glScissor(static_cast<GLint>(box.left), static_cast<GLint>(box.top),
              static_cast<GLsizei>(box.right - box.left), static_cast<GLsizei>(box.bottom - box.top));
    // The render states' rectangle has been overwritten in GL, so it must be set again before it
    // is relied on.
    s.glScissorKnown = false;
    float c[4];
    ColorOf(color, c);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    s.Enable(GL_SCISSOR_TEST, false);
    // The scratch framebuffer was bound for reading and drawing; both go back to the one draws
    // use.
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    RestoreWriteMasks();
    return kOk;
}

// Reads a whole surface, top row first as it is stored, so nothing is turned over. The caller
// makes the context current, sees to it that the surface has a texture and supplies `out` with
// room for every pixel; rows are written without padding because of the pack alignment set in the
// constructor.
void GlDevice::ReadColor(GlSurface& surface, void* out, GLenum format, GLenum type)
{
    DeviceState& s = *state_;
    Attachment a = surface.GetAttachment();
    SurfaceDesc d = surface.GetDesc();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, a.target, a.texture, a.level);
    glReadPixels(0, 0, static_cast<GLsizei>(d.width), static_cast<GLsizei>(d.height), format, type, out);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.drawFbo);
}

Result GlDevice::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    GlSurface* from = AsSurface(renderTarget);
    GlSurface* to = AsSurface(destination);
    // The destination needs a processor copy to receive the pixels, and the source a texture,
    // since ReadColor attaches nothing else.
    if (from == nullptr || to == nullptr || Failed(CheckRenderTargetData(from->GetDesc(), to->GetDesc())) ||
        to->GetImage().bytes.empty() || from->GetAttachment().texture == 0)
        return kInvalidCall;
    GlFormat f = GetGlFormat(from->GetDesc().format);
    if (f.format == 0)
        return kInvalidCall;
    state_->MakeCurrent();
    // The pixels arrive in the source's format and at the source's size, straight into the
    // destination's bytes with no conversion. That is why the check is given both descriptions.
    ReadColor(*from, to->GetImage().bytes.data(), f.format, f.type);
    // Only the processor copy has changed so far; this passes it on to GL.
    to->Upload();
    return kOk;
}

// Builds a picture of the desktop: black, with the last presented image laid over it at the
// window's place. It reads the copy Present keeps, not the screen, so other windows do not appear
// in it.
Result GlDevice::GetFrontBufferData(Surface* destination)
{
    DeviceState& s = *state_;
    GlSurface* to = AsSurface(destination);
    if (to == nullptr || to->GetImage().bytes.empty() ||
        Failed(CheckFrontBufferData(to->GetDesc(), s.params, s.adapter.desktop)))
        return kInvalidCall;
    s.MakeCurrent();
    // Four bytes per pixel, so 800 by 600 takes 1,920,000 bytes. It starts zeroed, and before the
    // first Present it stays so and the result is black.
    std::vector<std::uint8_t> front(std::size_t{s.frontWidth} * s.frontHeight * 4, 0);
    if (s.presented)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scratchFbo);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.frontTexture, 0);
        glReadPixels(0, 0, static_cast<GLsizei>(s.frontWidth), static_cast<GLsizei>(s.frontHeight), GL_BGRA,
                     GL_UNSIGNED_BYTE, front.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.drawFbo);
    }
    // In a window the presented image sits where the window's client area is on the desktop; the
    // rest of the desktop is black.
    Point origin{0, 0};
    // In full screen the origin stays at 0, 0 and the image starts in the desktop's corner.
    if (s.params.windowed)
        origin = ClientOrigin(s.params.deviceWindow);
    StoredImage& image = to->GetImage();
    for (std::uint32_t y = 0; y < image.height; ++y)
    {
        std::uint8_t* row = image.bytes.data() + std::size_t{y} * image.rowPitch;
        std::memset(row, 0, std::size_t{image.width} * 4);
        // Signed, so that places above or left of the window come out negative instead of
        // wrapping. With the origin at (100, 50), desktop pixel (110, 52) maps to (10, 2) in the
        // image, which is byte (2 * 800 + 10) * 4 = 6440 at a width of 800.
        long sy = static_cast<long>(y) - origin.y;
        for (std::uint32_t x = 0; x < image.width; ++x)
        {
            long sx = static_cast<long>(x) - origin.x;
            // Outside the image the zeros from the memset stay. Inside, only the three colour
            // bytes are taken.
            if (sy >= 0 && sx >= 0 && sy < static_cast<long>(s.frontHeight) &&
                sx < static_cast<long>(s.frontWidth))
                std::memcpy(row + x * 4,
                            front.data() + (std::size_t(sy) * s.frontWidth + std::size_t(sx)) * 4, 3);
            // Every pixel ends up opaque, whatever alpha the back buffer held.
            row[x * 4 + 3] = 0xFF;
        }
    }
    to->Upload();
    return kOk;
}

// Copies a rectangle from the source's processor copy. If the destination has such a copy too, the
// bytes go there and are then uploaded; if not, they go directly into its GL texture. Nothing is
// scaled or converted.
Result GlDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                               const Point* destinationPoint)
{
    GlSurface* from = AsSurface(source);
    GlSurface* to = AsSurface(destination);
    Box box;
    Point at;
    if (from == nullptr || to == nullptr || from->GetImage().bytes.empty() ||
        Failed(CheckUpdateSurface(from->GetDesc(), sourceRect, to->GetDesc(), destinationPoint, &box, &at)))
        return kInvalidCall;
    StoredImage& src = from->GetImage();
    std::uint32_t w = box.right - box.left, h = box.bottom - box.top;
    // The source's pixel size is used for both sides, so the two formats have to agree.
    std::uint32_t bytes = GetFormatInfo(src.format).blockBytes;
    StoredImage& dst = to->GetImage();
    if (!dst.bytes.empty())
    {
        // Copied row by row because the two images can differ in row pitch and the rectangle may
        // be narrower than either.
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(dst.bytes.data() + std::size_t(at.y + y) * dst.rowPitch + std::size_t(at.x) * bytes,
                        src.bytes.data() + std::size_t{box.top + y} * src.rowPitch + box.left * bytes,
                        w * bytes);
        // A Memory surface is complete once its bytes are written; the other kinds have to pass
        // them on to GL.
        if (to->GetKind() != GlSurface::Kind::Memory)
        {
            state_->MakeCurrent();
            to->Upload();
        }
        return kOk;
    }
    // A render-target level has no processor copy: send the rectangle straight to GL.
    Attachment a = to->GetAttachment();
    GlFormat f = GetGlFormat(src.format);
    // A slice of a volume cannot be written through the 2D upload below, and a format GL has no
    // equivalent for cannot be sent.
    if (a.texture == 0 || a.target == GL_TEXTURE_3D || f.format == 0)
        return kInvalidCall;
    state_->MakeCurrent();
    // A cube texture is bound as a whole, while the upload below names the single face through
    // a.target.
    glBindTexture(a.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, a.texture);
    // Counted in pixels, not bytes: a pitch of 1024 with 4-byte pixels gives 256. It makes GL step
    // over full source rows while taking only `w` pixels from each.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(src.rowPitch / bytes));
    glTexSubImage2D(a.target, a.level, at.x, at.y, static_cast<GLsizei>(w), static_cast<GLsizei>(h), f.format,
                    f.type, src.bytes.data() + std::size_t{box.top} * src.rowPitch + box.left * bytes);
    // The row length belongs to the context and would skew later uploads; 0 means rows as wide as
    // the upload itself.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return kOk;
}

} // namespace plat
