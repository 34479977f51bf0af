// The headless device's resources: their creation, colour fills and the copies between them.
#include "Platform/Graphics/NullDevice.h"

#include "Platform/Graphics/NullResources.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Window/Window.h"

#include <algorithm>
#include <cstring>

namespace plat
{

using namespace null_detail;

namespace
{

// The cast gives null both for a null pointer and for a surface of another class, so callers test
// one result and answer kInvalidCall in either case.
NullSurface* AsSurface(Surface* surface)
{
    return dynamic_cast<NullSurface*>(surface);
}

std::uint64_t Number(Format format)
{
    return static_cast<std::uint64_t>(format);
}

std::uint64_t Number(Pool pool)
{
    return static_cast<std::uint64_t>(pool);
}

// Runs a creation's checks, its scripted fault and the making, and logs the call.
template <typename T, typename Make>
Result Create(DeviceState& s, const char* name, std::vector<std::uint64_t> args, NullCreateKind kind, T** out,
              Result check, Make make)
{
    // Each way out of Create passes through here once, so a refused creation is logged with its
    // result just like a successful one. It moves args out, so it must not run twice in one call.
    auto done = [&](Result r)
    {
        s.Log(name, std::move(args), r);
        return r;
    };
    // With no place for the object the call fails before a scripted fault is looked at, so the
    // fault stays pending.
    if (out == nullptr)
        return done(kInvalidCall);
    *out = nullptr;
    // The caller's pointer is already null here, so after a failed check or a scripted fault it
    // does not keep an older object.
    if (Failed(check))
        return done(check);
    // Only a creation that passed its checks uses up a fault. With one fault scripted, an invalid
    // call still returns its own error, and the next valid one gets kOutOfVideoMemory.
    if (s.ConsumeFault(kind))
        return done(kOutOfVideoMemory);
    *out = make();
    return done(kOk);
}

} // namespace

Result NullDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                 std::uint32_t usage, Format format, Pool pool, Texture** texture)
{
    // The check gets the address of this copy and can change it. The texture is built with count
    // as the check left it, while the log keeps levels as the caller passed it.
    std::uint32_t count = levels;
    Result check = CheckTextureCreation(ResourceType::Texture, width, height, 1, &count, usage, format, pool,
                                        state_->adapter.caps);
    // The lambda refers to locals of this method, which works because Create calls it before
    // returning or not at all.
    return Create(*state_, "CreateTexture", {width, height, levels, usage, Number(format), Number(pool)},
                  NullCreateKind::Texture, texture, check,
                  [&] { return new NullTexture(state_, width, height, count, usage, format, pool); });
}

Result NullDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                     Format format, Pool pool, CubeTexture** texture)
{
    std::uint32_t count = levels;
    // A cube face is square, so edge goes in as both width and height, with a depth of 1.
    Result check = CheckTextureCreation(ResourceType::CubeTexture, edge, edge, 1, &count, usage, format, pool,
                                        state_->adapter.caps);
    return Create(*state_, "CreateCubeTexture", {edge, levels, usage, Number(format), Number(pool)},
                  NullCreateKind::CubeTexture, texture, check,
                  [&] { return new NullCubeTexture(state_, edge, count, usage, format, pool); });
}

Result NullDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                       std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                       VolumeTexture** texture)
{
    std::uint32_t count = levels;
    // The one texture check that passes a real depth; the flat and cube kinds pass 1.
    Result check = CheckTextureCreation(ResourceType::VolumeTexture, width, height, depth, &count, usage,
                                        format, pool, state_->adapter.caps);
    return Create(
        *state_, "CreateVolumeTexture", {width, height, depth, levels, usage, Number(format), Number(pool)},
        NullCreateKind::VolumeTexture, texture, check,
        [&] { return new NullVolumeTexture(state_, width, height, depth, count, usage, format, pool); });
}

Result NullDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      VertexBuffer** buffer)
{
    // The check is an argument, so it has already run when Create starts, but a null buffer
    // pointer still takes precedence over its result.
    return Create(*state_, "CreateVertexBuffer", {length, usage, fvf, Number(pool)},
                  NullCreateKind::VertexBuffer, buffer, CheckVertexBufferCreation(length, usage, fvf, pool),
                  [&]
                  {
                      return new NullVertexBuffer(
                          state_, {Format::VertexData, ResourceType::VertexBuffer, usage, pool, length, fvf});
                  });
}

Result NullDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** buffer)
{
    return Create(
        *state_, "CreateIndexBuffer", {length, usage, Number(format), Number(pool)},
        NullCreateKind::IndexBuffer, buffer, CheckIndexBufferCreation(length, usage, format, pool),
        [&] {
            return new NullIndexBuffer(state_, {format, ResourceType::IndexBuffer, usage, pool, length});
        });
}

Result NullDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             MultiSampleType multiSample, std::uint32_t quality, bool discard,
                                             Surface** surface)
{
    return Create(
        *state_, "CreateDepthStencilSurface",
        {width, height, Number(format), multiSample, quality, discard ? 1u : 0u},
        NullCreateKind::DepthStencilSurface, surface,
        CheckDepthStencilCreation(state_->adapter, width, height, format, multiSample, quality),
        [&]
        {
            // The call has no parameter for usage or pool, so both are fixed here: depth-stencil
            // usage in the default pool.
            SurfaceDesc desc{
                format, ResourceType::Surface, kUsageDepthStencil, Pool::Default, multiSample, quality, width,
                height};
            // With the other formats the surface is made unlockable, and its LockRect hands that
            // on to LockImageRect and records no lock violation.
            bool lockable = format == Format::D16Lockable || format == Format::D32FLockable;
            return new NullSurface(state_, desc, lockable);
        });
}

Result NullDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                               Pool pool, Surface** surface)
{
    return Create(*state_, "CreateOffscreenPlainSurface", {width, height, Number(format), Number(pool)},
                  NullCreateKind::OffscreenSurface, surface,
                  CheckOffscreenSurfaceCreation(width, height, format, pool),
                  [&] {
                      // Plain surfaces have no usage flags and no multisampling, and they can be
                      // locked whatever their format or pool.
                      return new NullSurface(
                          state_, {format, ResourceType::Surface, 0, pool, 0, 0, width, height}, true);
                  });
}

Result NullDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    std::vector<VertexElement> list;
    // The check also fills list from the caller's elements. The list is then moved into the
    // declaration, which is fine because the making runs at most once.
    Result check = CheckDeclaration(elements, state_->adapter.caps.maxStreams, &list);
    return Create(*state_, "CreateVertexDeclaration", {}, NullCreateKind::VertexDeclaration, declaration,
                  check, [&] { return new NullVertexDeclaration(state_, std::move(list)); });
}

Result NullDevice::ColorFill(Surface* surface, const Rect* rect, Color color)
{
    DeviceState& s = *state_;
    NullSurface* target = AsSurface(surface);
    Box box;
    // The null test must come first, since the check needs the surface's description. The check
    // also turns rect into box, which is read only when it succeeded.
    Result r = target != nullptr ? CheckColorFill(target->GetDesc(), rect, &box) : kInvalidCall;
    if (Succeeded(r))
        FillImage(target->GetImage(), box, color);
    // Failed fills are logged too. A null surface, or one this device did not register, appears
    // with serial 0.
    s.Log("ColorFill", {s.Serial(surface), color}, r);
    return r;
}

Result NullDevice::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    DeviceState& s = *state_;
    NullSurface* from = AsSurface(renderTarget);
    NullSurface* to = AsSurface(destination);
    Result r = from != nullptr && to != nullptr ? CheckRenderTargetData(from->GetDesc(), to->GetDesc())
                                                : kInvalidCall;
    // The whole byte store is replaced at once, not row by row, so both surfaces must have the
    // same size and format or the destination's rowPitch would no longer fit its bytes. The check
    // on the two descriptions has to guarantee this.
    if (Succeeded(r))
        to->GetImage().bytes = from->GetImage().bytes;
    s.Log("GetRenderTargetData", {s.Serial(renderTarget), s.Serial(destination)}, r);
    return r;
}

Result NullDevice::GetFrontBufferData(Surface* destination)
{
    DeviceState& s = *state_;
    NullSurface* to = AsSurface(destination);
    Result r =
        to != nullptr ? CheckFrontBufferData(to->GetDesc(), s.params, s.adapter.desktop) : kInvalidCall;
    // The loss is looked at after the check, so a bad destination gives kInvalidCall even on a
    // lost device. Both Lost and NotReset count as lost here.
    if (Succeeded(r) && s.cooperation != Cooperation::Operational)
        r = kDeviceLost;
    if (Succeeded(r))
    {
        // In a window the presented image sits where the window's client area is on the
        // desktop, as on the GL device; the rest is black.
        Point origin{0, 0};
        // Full screen keeps the origin at 0, 0, so the presented image starts in the destination's
        // top left corner.
        if (s.params.windowed)
            origin = ClientOrigin(s.params.deviceWindow);
        StoredImage& image = to->GetImage();
        // Clearing first matters because the copy below touches only the pixels the presented
        // image covers; the others would keep old contents.
        std::fill(image.bytes.begin(), image.bytes.end(), std::uint8_t{0});
        std::uint32_t bytes = GetFormatInfo(s.frontFormat).blockBytes;
        for (std::uint32_t y = 0; y < s.frontHeight; ++y)
            for (std::uint32_t x = 0; x < s.frontWidth; ++x)
            {
                // The sums are signed because a window may hang off the left or top of the
                // desktop. With origin.x at -10, column 3 lands at -7 and is skipped, while column
                // 10 lands in column 0.
                const long tx = static_cast<long>(x) + origin.x, ty = static_cast<long>(y) + origin.y;
                if (tx < 0 || ty < 0 || tx >= static_cast<long>(image.width) ||
                    ty >= static_cast<long>(image.height))
                    continue;
                Color c = 0;
                // Rows of the front image are packed without padding. At a width of 640 and 4
                // bytes a pixel, pixel (2, 1) starts at 2560 + 8 = 2568.
                DecodeColor(s.frontFormat,
                            s.front.data() + static_cast<std::size_t>(y) * s.frontWidth * bytes + x * bytes,
                            &c);
                // Unlike the front image, the destination is stepped by its rowPitch, and its
                // pixels are written as A8R8G8B8, 4 bytes each.
                EncodeColor(Format::A8R8G8B8, c,
                            image.bytes.data() + static_cast<std::size_t>(ty) * image.rowPitch +
                                static_cast<std::size_t>(tx) * 4);
            }
        // Byte 3 of a little-endian A8R8G8B8 pixel is alpha. This pass must follow the copy,
        // because the copied pixels bring their own alpha and the cleared ones have 0; afterwards
        // the whole image is opaque.
        for (std::uint32_t y = 0; y < image.height; ++y)
            for (std::uint32_t x = 0; x < image.width; ++x)
                image.bytes[static_cast<std::size_t>(y) * image.rowPitch + x * 4 + 3] = 0xFF;
    }
    s.Log("GetFrontBufferData", {s.Serial(destination)}, r);
    return r;
}

Result NullDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                 const Point* destinationPoint)
{
    DeviceState& s = *state_;
    NullSurface* from = AsSurface(source);
    NullSurface* to = AsSurface(destination);
    Box box;
    Point at;
    // On success the check has filled box with the source area and at with the destination's
    // corner; on failure neither is used.
    Result r =
        from != nullptr && to != nullptr
            ? CheckUpdateSurface(from->GetDesc(), sourceRect, to->GetDesc(), destinationPoint, &box, &at)
            : kInvalidCall;
    if (Succeeded(r))
    {
        const StoredImage& src = from->GetImage();
        StoredImage& dst = to->GetImage();
        std::uint32_t bytes = GetFormatInfo(src.format).blockBytes;
        // Rows are copied singly because the two images may differ in rowPitch and the box may be
        // narrower than either. With box.top 2, box.bottom 5 and at.y 10, source rows 2, 3 and 4
        // go to rows 10, 11 and 12.
        for (std::uint32_t y = 0; y < box.bottom - box.top; ++y)
            std::memcpy(dst.bytes.data() + static_cast<std::size_t>(at.y + y) * dst.rowPitch + at.x * bytes,
                        src.bytes.data() + static_cast<std::size_t>(box.top + y) * src.rowPitch +
                            box.left * bytes,
                        (box.right - box.left) * bytes);
    }
    s.Log("UpdateSurface", {s.Serial(source), s.Serial(destination)}, r);
    return r;
}

// Tries the resource classes in turn and returns a copy of the stored bytes. It neither locks nor
// logs, so reading does not disturb the record. A null object fails all the casts and gives an
// empty result.
std::vector<std::uint8_t> NullDevice::ReadBytes(const GraphicsObject* object, std::uint32_t level,
                                                CubeFace face)
{
    // Buffers and plain surfaces have a single store, so level and face are ignored for them.
    if (auto* vb = dynamic_cast<const NullVertexBuffer*>(object))
        return vb->Bytes();
    if (auto* ib = dynamic_cast<const NullIndexBuffer*>(object))
        return ib->Bytes();
    if (auto* surface = dynamic_cast<const NullSurface*>(object))
    {
        const ImageBytes& bytes = surface->GetImage().bytes;
        return {bytes.begin(), bytes.end()};
    }
    // NullTextureImages is no GraphicsObject but a second base of the texture classes, so this is
    // a cast across the object, which needs dynamic_cast.
    if (auto* texture = dynamic_cast<const NullTextureImages*>(object))
    {
        // Flat and volume textures are built with one face, so the caller's face is replaced by
        // PositiveX for them. A level that is not found gives an empty result.
        const StoredImage* image =
            texture->Find(level, object->GetType() == ResourceType::CubeTexture ? face : CubeFace::PositiveX);
        return image != nullptr ? std::vector<std::uint8_t>(image->bytes.begin(), image->bytes.end())
                                : std::vector<std::uint8_t>{};
    }
    return {};
}

} // namespace plat
