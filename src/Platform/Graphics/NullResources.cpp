/*
 * Stores the headless device's resources in ordinary memory and records what is done to them. A
 * resource registers with the shared DeviceState when it is built, which gives it a serial number,
 * and leaves again when it is destroyed. A lock first notes misuse as a violation, then works on
 * the stored bytes, and last logs the call with serial and result, so a misused lock can still
 * succeed. The texture classes share this path through NullTextureImages, and the surfaces of
 * their levels work on the same images. Helpers at the end fill boxes of pixels and put objects
 * into words.
 */
#include "Platform/Graphics/NullResources.h"

#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace plat::null_detail
{

void DeviceState::Log(std::string name, std::vector<std::uint64_t> args, Result result)
{
    record->AddCall({std::move(name), std::move(args), result});
}

void DeviceState::Violate(GraphicsViolationKind kind, std::string text)
{
    record->AddViolation({kind, std::move(text)});
}

std::uint64_t DeviceState::Serial(const GraphicsObject* object) const
{
    // A plain lookup, so asking about an unknown object does not add it. 0 is free to mean unknown
    // because nextSerial starts at 1.
    auto it = serials.find(object);
    return it == serials.end() ? 0 : it->second;
}

void DeviceState::Register(GraphicsObject* object)
{
    DeviceCore::Register(object);
    // Numbers only go up and are not handed out again, so a new object at the address of a
    // destroyed one is still told apart from it in the log.
    serials[object] = nextSerial++;
}

void DeviceState::Unregister(GraphicsObject* object)
{
    DeviceCore::Unregister(object);
    // The map is keyed by address, so a stale entry would make a destroyed object look known.
    serials.erase(object);
}

// A count of 2 makes the next two calls for the kind return true, leaving 1 and then 0; the third
// returns false. The used-up entry stays in the map, which is why 0 is tested as well as a missing
// entry.
bool DeviceState::ConsumeFault(NullCreateKind kind)
{
    auto it = failCreates.find(kind);
    if (it == failCreates.end() || it->second == 0)
        return false;
    --it->second;
    return true;
}

namespace
{

// The misuses of a lock that the device lets through but records.
void NoteLock(DeviceState& state, const char* what, bool locked, std::uint32_t usage, std::uint32_t flags)
{
    // This test and the next are independent, so a single lock can record both violations.
    if ((flags & (kLockDiscard | kLockNoOverwrite)) != 0 && (usage & kUsageDynamic) == 0)
        state.Violate(GraphicsViolationKind::DynamicLockOnStaticResource,
                      std::string("discard or no-overwrite lock of a ") + what + " without dynamic usage");
    // The flag tells of locks taken earlier, so callers must read it before they take the new one.
    if (locked)
        state.Violate(GraphicsViolationKind::NestedLock, std::string("second lock of a locked ") + what);
}

void NoteImageLock(DeviceState& state, const char* what, const StoredImage* image, bool lockable,
                   std::uint32_t usage, std::uint32_t flags)
{
    // A missing level or an unlockable image records nothing here; the lock call that follows gets
    // the same two values and decides the result.
    if (image != nullptr && lockable)
        NoteLock(state, what, image->locks > 0, usage, flags);
}

const char* PoolName(Pool pool)
{
    switch (pool)
    {
    case Pool::Default:
        return "default";
    case Pool::Managed:
        return "managed";
    case Pool::SystemMem:
        return "system-memory";
    case Pool::Scratch:
        return "scratch";
    }
    // Reached only by a value outside the four pools, so a damaged description still yields text.
    return "?";
}

} // namespace

// ---------------------------------------------------------------- surfaces

NullSurface::NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), own_(desc.format, desc.width, desc.height),
      image_(&own_), lockable_(lockable)
{
    // Here image_ points into this very object, at own_, so the other methods need not know which
    // constructor was used.
    state_->Register(this);
}

NullSurface::NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, StoredImage* image,
                         bool lockable)
    : Surface(desc.pool), state_(std::move(state)), desc_(desc), image_(image), lockable_(lockable)
{
    // The image belongs to the texture and own_ plays no part, so the texture's images must stay
    // in place for as long as this surface is used.
    state_->Register(this);
}

NullSurface::~NullSurface()
{
    // The surface holds a share of the state, so the state still exists here even if the device
    // let go of it earlier.
    state_->Unregister(this);
}

Result NullSurface::LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    // Must come before the lock itself. Afterwards image_->locks would include this lock, and a
    // first lock would be taken for a nested one.
    NoteImageLock(*state_, "surface", image_, lockable_, desc_.usage, flags);
    Result r = LockImageRect(image_, lockable_, rect, flags, locked);
    state_->Log("Surface::LockRect", {state_->Serial(this), flags}, r);
    return r;
}

Result NullSurface::UnlockRect()
{
    // An unlock that fails is logged with its error as well.
    Result r = UnlockImage(image_);
    state_->Log("Surface::UnlockRect", {state_->Serial(this)}, r);
    return r;
}

// ---------------------------------------------------------------- buffers

namespace
{

// Left without a body, so a NullBuffer of another interface fails to compile instead of logging a
// wrong name.
template <typename Interface> struct BufferNames;
template <> struct BufferNames<VertexBuffer>
{
    static constexpr const char* kText = "vertex buffer";
    static constexpr const char* kLock = "VertexBuffer::Lock";
    static constexpr const char* kUnlock = "VertexBuffer::Unlock";
};
template <> struct BufferNames<IndexBuffer>
{
    static constexpr const char* kText = "index buffer";
    static constexpr const char* kLock = "IndexBuffer::Lock";
    static constexpr const char* kUnlock = "IndexBuffer::Unlock";
};

} // namespace

// A discard wipes the whole buffer, not just the locked range: locking 16 bytes of an unlocked
// 1024-byte dynamic buffer sets all 1024 to 0xCD. Code that relies on the old data then reads a
// recognisable pattern.
template <typename Interface, typename Desc>
Result NullBuffer<Interface, Desc>::Lock(std::uint32_t offset, std::uint32_t size, void** data,
                                         std::uint32_t flags)
{
    DeviceState& s = *this->state_;
    BufferBytes& store = this->bytes_;
    std::uint32_t usage = this->desc_.usage;
    std::vector<std::uint8_t>& bytes = store.Bytes();
    // A lock with no place for the pointer, or with a range that does not fit, records no
    // violation and leaves the contents alone.
    if (data != nullptr && BufferRangeFits(bytes.size(), offset, size))
    {
        // IsLocked is read before store.Lock, so it speaks of earlier locks only. A second lock
        // does not wipe the data, as the first holder may be writing to it.
        NoteLock(s, BufferNames<Interface>::kText, store.IsLocked(), usage, flags);
        // A discarded buffer's old data is gone.
        if (!store.IsLocked() && (flags & kLockDiscard) != 0 && (usage & kUsageDynamic) != 0)
            std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xCD});
    }
    // Called even when the tests above did not pass, since it is the store that produces the
    // result and the pointer.
    Result r = store.Lock(offset, size, flags, data);
    s.Log(BufferNames<Interface>::kLock, {s.Serial(this), offset, size, flags}, r);
    return r;
}

template <typename Interface, typename Desc> Result NullBuffer<Interface, Desc>::Unlock()
{
    Result r = this->bytes_.Unlock();
    this->state_->Log(BufferNames<Interface>::kUnlock, {this->state_->Serial(this)}, r);
    return r;
}

// The header only declares Lock and Unlock, and their bodies are in this file. Without these two
// instantiations, other files that create buffers would not link.
template class NullBuffer<VertexBuffer, VertexBufferDesc>;
template class NullBuffer<IndexBuffer, IndexBufferDesc>;

// ---------------------------------------------------------------- textures

NullTextureImages::NullTextureImages(std::shared_ptr<DeviceState> state, GraphicsObject* texture,
                                     std::uint32_t usage, TextureImages images)
    : state_(std::move(state)), texture_(texture), usage_(usage),
      lockable_(TextureLockable(texture->GetPool(), usage)), images_(std::move(images))
{
    // The texture classes list their interface base before NullTextureImages, so that part is
    // already built when the constructor asks the texture for its pool. Swapping the bases would
    // call GetPool on an object not yet constructed.
    state_->Register(texture_);
}

NullTextureImages::~NullTextureImages()
{
    // Bases are destroyed in reverse order, so the texture's interface part still exists while it
    // is unregistered.
    state_->Unregister(texture_);
}

Result NullTextureImages::GetDesc(std::uint32_t level, SurfaceDesc* desc) const
{
    // The usage and pool are common to all levels, so they are passed in from the texture.
    return images_.GetLevelDesc(level, usage_, texture_->GetPool(), desc);
}

Result NullTextureImages::GetDesc(std::uint32_t level, VolumeDesc* desc) const
{
    return images_.GetLevelDesc(level, usage_, texture_->GetPool(), desc);
}

void NullTextureImages::NoteLock(StoredImage* image, std::uint32_t flags)
{
    // The wording is used only in the violation text and has no effect on the lock.
    const char* what = texture_->GetType() == ResourceType::CubeTexture     ? "cube texture level"
                       : texture_->GetType() == ResourceType::VolumeTexture ? "volume texture level"
                                                                            : "texture level";
    NoteImageLock(*state_, what, image, lockable_, usage_, flags);
}

Result NullTextureImages::Logged(const char* call, Args args, Result result)
{
    // The texture's serial leads and the call's arguments follow: locking level 2 with flags 0 on
    // the texture with serial 5 logs 5, 2, 0.
    std::vector<std::uint64_t> all{state_->Serial(texture_)};
    all.insert(all.end(), args);
    state_->Log(call, std::move(all), result);
    return result;
}

Result NullTextureImages::LockLevel(const char* call, Args args, StoredImage* image, const Rect* rect,
                                    std::uint32_t flags, LockedRect* locked)
{
    // Has to run before the lock below, for the same reason as in NullSurface::LockRect.
    NoteLock(image, flags);
    // The lock is an argument of Logged, so it is complete before the entry is written.
    return Logged(call, args, LockImageRect(image, lockable_, rect, flags, locked));
}

Result NullTextureImages::LockLevel(const char* call, Args args, StoredImage* image, const Box* box,
                                    std::uint32_t flags, LockedBox* locked)
{
    NoteLock(image, flags);
    // Same path as for a rectangle, but the caller gets a LockedBox, as volume levels have depth.
    return Logged(call, args, LockImageBox(image, lockable_, box, flags, locked));
}

Result NullTextureImages::UnlockLevel(const char* call, Args args, StoredImage* image)
{
    return Logged(call, args, UnlockImage(image));
}

Result NullTextureImages::SurfaceOf(std::uint32_t level, CubeFace face, Surface** surface)
{
    // HandOut receives a way to make the surface, not a finished one. The surface points at the
    // level's own image, so both share one lock count: locking a level through the texture and
    // again through its surface is recorded as a nested lock.
    return surfaces_.HandOut(images_, level, face, texture_, surface,
                             [&](StoredImage& image) {
                                 return new NullSurface(state_,
                                                        LevelSurfaceDesc(image, usage_, texture_->GetPool()),
                                                        &image, lockable_);
                             });
}

NullTexture::NullTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                         std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
    : Texture(pool), NullTextureImages(std::move(state), this, usage,
                                       TextureImages(format, width, height, 1, levels, 1, true))
{
}

Result NullTexture::GetSurfaceLevel(std::uint32_t level, Surface** surface)
{
    // A flat texture has a single face, which is addressed as PositiveX.
    return SurfaceOf(level, CubeFace::PositiveX, surface);
}

Result NullTexture::LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags)
{
    // For a level that does not exist, the null from Find passes through the noting step and is
    // left to LockImageRect.
    return LockLevel("Texture::LockRect", {level, flags}, images_.Find(level), rect, flags, locked);
}

Result NullTexture::UnlockRect(std::uint32_t level)
{
    return UnlockLevel("Texture::UnlockRect", {level}, images_.Find(level));
}

Result NullTexture::AddDirtyRect(const Rect*)
{
    // The rectangle is ignored and nothing is marked; the call only shows up in the log. The cube
    // and volume versions do not even log.
    state_->Log("Texture::AddDirtyRect", {state_->Serial(this)});
    return kOk;
}

NullCubeTexture::NullCubeTexture(std::shared_ptr<DeviceState> state, std::uint32_t edge, std::uint32_t levels,
                                 std::uint32_t usage, Format format, Pool pool)
    : CubeTexture(pool),
      NullTextureImages(std::move(state), this, usage, TextureImages(format, edge, edge, 1, levels, 6, true))
{
}

Result NullCubeTexture::GetCubeMapSurface(CubeFace face, std::uint32_t level, Surface** surface)
{
    return SurfaceOf(level, face, surface);
}

Result NullCubeTexture::LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                                 std::uint32_t flags)
{
    // The face is logged ahead of the level, in the order of the method's parameters.
    return LockLevel("CubeTexture::LockRect", {static_cast<std::uint64_t>(face), level, flags},
                     images_.Find(level, face), rect, flags, locked);
}

Result NullCubeTexture::UnlockRect(CubeFace face, std::uint32_t level)
{
    return UnlockLevel("CubeTexture::UnlockRect", {static_cast<std::uint64_t>(face), level},
                       images_.Find(level, face));
}

NullVolumeTexture::NullVolumeTexture(std::shared_ptr<DeviceState> state, std::uint32_t width,
                                     std::uint32_t height, std::uint32_t depth, std::uint32_t levels,
                                     std::uint32_t usage, Format format, Pool pool)
    : VolumeTexture(pool), NullTextureImages(std::move(state), this, usage,
                                             TextureImages(format, width, height, depth, levels, 1, true))
{
}

Result NullVolumeTexture::LockBox(std::uint32_t level, LockedBox* locked, const Box* box, std::uint32_t flags)
{
    // The Box argument picks the LockLevel overload that fills a LockedBox.
    return LockLevel("VolumeTexture::LockBox", {level, flags}, images_.Find(level), box, flags, locked);
}

Result NullVolumeTexture::UnlockBox(std::uint32_t level)
{
    return UnlockLevel("VolumeTexture::UnlockBox", {level}, images_.Find(level));
}

// The pixel must hold at least blockBytes bytes in the image's format, and the box must lie inside
// the image, as neither is tested here.
void FillImageBytes(StoredImage& image, const Box& box, const std::uint8_t* pixel)
{
    const std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
    // Comes before the width is computed, because the subtraction is unsigned: left 5 and right 3
    // would wrap to a huge length.
    if (box.top >= box.bottom || box.left >= box.right)
        return;
    // One row pixel by pixel, the rest copied from it.
    const std::size_t start = std::size_t{box.left} * bytes,
                      length = std::size_t{box.right - box.left} * bytes;
    // Points to the start of the row, not to the box's left edge, so the loops add the offset.
    // With left 2, right 5 and 4 bytes a pixel, start is 8 and length is 12.
    std::uint8_t* first = image.bytes.data() + static_cast<std::size_t>(box.top) * image.rowPitch;
    for (std::uint32_t x = box.left; x < box.right; ++x)
        std::memcpy(first + x * bytes, pixel, bytes);
    // Starts one row below the finished one, so a box one row high copies nothing.
    for (std::uint32_t y = box.top + 1; y < box.bottom; ++y)
        std::memcpy(image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch + start, first + start,
                    length);
}

void FillImage(StoredImage& image, const Box& box, Color color)
{
    // Sixteen bytes have room for a pixel of four 32-bit floats. When EncodeColor reports failure
    // the image stays as it was.
    std::uint8_t pixel[16] = {};
    if (EncodeColor(image.format, color, pixel))
        FillImageBytes(image, box, pixel);
}

// ---------------------------------------------------------------- descriptions

std::string Describe(const GraphicsObject* object)
{
    std::ostringstream s;
    // The type value decides which static_cast is used, so it must match the object's real class.
    // The object must not be null.
    switch (object->GetType())
    {
    case ResourceType::VertexBuffer:
    {
        VertexBufferDesc d = static_cast<const VertexBuffer*>(object)->GetDesc();
        // Hex output sticks to the stream, so it is switched back to decimal; otherwise the
        // reference count at the end would come out in hex.
        s << "vertex buffer of " << d.size << " bytes (usage 0x" << std::hex << d.usage << std::dec;
        break;
    }
    case ResourceType::IndexBuffer:
    {
        IndexBufferDesc d = static_cast<const IndexBuffer*>(object)->GetDesc();
        s << "index buffer of " << d.size << " bytes (usage 0x" << std::hex << d.usage << std::dec;
        break;
    }
    case ResourceType::Surface:
    {
        SurfaceDesc d = static_cast<const Surface*>(object)->GetDesc();
        s << "surface " << d.width << "x" << d.height << " (format " << static_cast<std::uint32_t>(d.format)
          << ", usage 0x" << std::hex << d.usage << std::dec;
        break;
    }
    case ResourceType::Texture:
    {
        SurfaceDesc d;
        // Level 0 is the largest level, so its size stands for the whole texture.
        static_cast<const Texture*>(object)->GetLevelDesc(0, &d);
        s << "texture " << d.width << "x" << d.height << " (format " << static_cast<std::uint32_t>(d.format)
          << ", usage 0x" << std::hex << d.usage << std::dec;
        break;
    }
    case ResourceType::CubeTexture:
    {
        SurfaceDesc d;
        static_cast<const CubeTexture*>(object)->GetLevelDesc(0, &d);
        // The faces are square, so one edge length is enough.
        s << "cube texture " << d.width << " (format " << static_cast<std::uint32_t>(d.format);
        break;
    }
    case ResourceType::VolumeTexture:
    {
        VolumeDesc d;
        static_cast<const VolumeTexture*>(object)->GetLevelDesc(0, &d);
        s << "volume texture " << d.width << "x" << d.height << "x" << d.depth << " (format "
          << static_cast<std::uint32_t>(d.format);
        break;
    }
    case ResourceType::VertexDeclaration:
        s << "vertex declaration (";
        break;
    default:
        s << "object (";
        break;
    }
    // The pool and reference count apply to every kind of object, so they are added once here,
    // along with the closing bracket.
    s << ", " << PoolName(object->GetPool()) << " pool, " << object->GetRefCount() << " references)";
    return s.str();
}

} // namespace plat::null_detail
