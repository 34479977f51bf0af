/*
 * Holds the bytes behind textures, volumes and buffers and hands out pointers into them through
 * locks. A lock checks its arguments, raises a count and returns an address; the matching unlock
 * only lowers the count. An image takes one lock at a time, while buffer locks may overlap. Buffer
 * locks that can write also widen a single byte range, which TakeWritten hands over and clears.
 */
#include "Platform/Graphics/ResourceStorage.h"

#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>

namespace plat
{

StoredImage::StoredImage(Format f, std::uint32_t w, std::uint32_t h, std::uint32_t d, bool stored)
    : format(f), width(w), height(h), depth(d), rowPitch(RowPitch(f, w)),
      slicePitch(RowPitch(f, w) * RowCount(f, h))
{
    // An image that is not stored keeps its sizes but no bytes, and LockImage then refuses it. An
    // A8R8G8B8 volume of 8 x 8 x 4 has pitches 32 and 256 and takes 1024 bytes.
    if (stored)
        bytes.resize(static_cast<std::size_t>(slicePitch) * d);
}

namespace
{

Result LockImage(StoredImage& image, bool lockable, const Box& box, std::uint32_t flags, void** bits)
{
    *bits = nullptr;
    // All checks come before any change, so a refused lock leaves the image's state untouched and
    // the pointer null.
    if (!lockable || image.bytes.empty() || image.locks > 0 ||
        !BoxInside(box, image.width, image.height, image.depth))
        return kInvalidCall;
    ++image.locks;
    // UnlockImage does not clear this, so it describes the latest lock even after that has ended.
    image.readOnlyLock = (flags & kLockReadOnly) != 0;
    *bits = image.bytes.data() + BoxOffset(image.format, image.rowPitch, image.slicePitch, box);
    return kOk;
}

} // namespace

Result LockImageRect(StoredImage* image, bool lockable, const Rect* rect, std::uint32_t flags,
                     LockedRect* locked)
{
    if (image == nullptr || locked == nullptr)
        return kInvalidCall;
    Box box;
    void* bits = nullptr;
    // A rectangle that RectBox rejects never reaches LockImage; the result then holds a null
    // pointer and pitch 0.
    Result r = RectBox(rect, image->width, image->height, &box)
                   ? LockImage(*image, lockable, box, flags, &bits)
                   : kInvalidCall;
    locked->bits = bits;
    locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(image->rowPitch) : 0;
    return r;
}

Result LockImageBox(StoredImage* image, bool lockable, const Box* box, std::uint32_t flags, LockedBox* locked)
{
    if (image == nullptr || locked == nullptr)
        return kInvalidCall;
    // A null box locks the full width, height and depth.
    Box whole{0, 0, image->width, image->height, 0, image->depth};
    void* bits = nullptr;
    Result r = LockImage(*image, lockable, box != nullptr ? *box : whole, flags, &bits);
    locked->bits = bits;
    locked->rowPitch = Succeeded(r) ? static_cast<std::int32_t>(image->rowPitch) : 0;
    locked->slicePitch = Succeeded(r) ? static_cast<std::int32_t>(image->slicePitch) : 0;
    return r;
}

Result UnlockImage(StoredImage* image)
{
    // Also keeps the unsigned count from wrapping below 0.
    if (image == nullptr || image->locks == 0)
        return kInvalidCall;
    --image->locks;
    return kOk;
}

TextureImages::TextureImages(Format format, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                             std::uint32_t levels, std::uint32_t faces, bool stored)
    : levels_(levels), faces_(faces)
{
    // Reserving the full count keeps the images from being moved while the list grows.
    images_.reserve(static_cast<std::size_t>(levels) * faces);
    // All levels of one face lie together, which the index in Find depends on.
    for (std::uint32_t face = 0; face < faces; ++face)
        for (std::uint32_t level = 0; level < levels; ++level)
            images_.emplace_back(format, MipSize(width, level), MipSize(height, level), MipSize(depth, level),
                                 stored);
}

StoredImage* TextureImages::Find(std::uint32_t level, CubeFace face)
{
    // Casting const away is valid because this overload is called on an object that is not const.
    return const_cast<StoredImage*>(static_cast<const TextureImages*>(this)->Find(level, face));
}

const StoredImage* TextureImages::Find(std::uint32_t level, CubeFace face) const
{
    auto f = static_cast<std::uint32_t>(face);
    if (f >= faces_ || level >= levels_)
        return nullptr;
    // With 3 levels, face 2 at level 1 is image 2 * 3 + 1 = 7.
    return &images_[static_cast<std::size_t>(f) * levels_ + level];
}

LevelSurfaces::~LevelSurfaces()
{
    // Slots may be null and are skipped; the others are deleted here.
    for (Surface* surface : surfaces_)
        if (surface != nullptr)
            GraphicsObject::DeleteKept(surface);
}

SurfaceDesc LevelSurfaceDesc(const StoredImage& image, std::uint32_t usage, Pool pool)
{
    return {image.format, ResourceType::Surface, usage, pool, 0, 0, image.width, image.height};
}

namespace
{

void Describe(const StoredImage& image, std::uint32_t usage, Pool pool, SurfaceDesc* desc)
{
    *desc = LevelSurfaceDesc(image, usage, pool);
}

void Describe(const StoredImage& image, std::uint32_t usage, Pool pool, VolumeDesc* desc)
{
    *desc = {image.format, ResourceType::Volume, usage, pool, image.width, image.height, image.depth};
}

// The type of desc selects the surface or volume overload of Describe. A null image is how a level
// outside the texture arrives from Find.
template <typename Desc>
Result DescribeLevel(const StoredImage* image, std::uint32_t usage, Pool pool, Desc* desc)
{
    if (image == nullptr || desc == nullptr)
        return kInvalidCall;
    Describe(*image, usage, pool, desc);
    return kOk;
}

} // namespace

Result TextureImages::GetLevelDesc(std::uint32_t level, std::uint32_t usage, Pool pool,
                                   SurfaceDesc* desc) const
{
    return DescribeLevel(Find(level), usage, pool, desc);
}

Result TextureImages::GetLevelDesc(std::uint32_t level, std::uint32_t usage, Pool pool,
                                   VolumeDesc* desc) const
{
    return DescribeLevel(Find(level), usage, pool, desc);
}

Result BufferBytes::Lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags, void** data)
{
    if (data == nullptr)
        return kInvalidCall;
    *data = nullptr;
    if (!BufferRangeFits(bytes_.size(), offset, size))
        return kInvalidCall;
    // Read-only locks leave the written range alone. Others merge into one span: locks of 16..32
    // and 64..80 give 16..80, gap included.
    if ((flags & kLockReadOnly) == 0)
    {
        // Size 0 means up to the end of the buffer.
        std::size_t end = size == 0 ? bytes_.size() : std::size_t{offset} + size;
        // Equal ends mean an empty range, whose begin of 0 must not enter the minimum.
        bool none = writtenBegin_ == writtenEnd_;
        writtenBegin_ = none ? offset : std::min<std::size_t>(writtenBegin_, offset);
        writtenEnd_ = none ? end : std::max(writtenEnd_, end);
    }
    ++locks_;
    *data = bytes_.data() + offset;
    return kOk;
}

Result BufferBytes::Unlock()
{
    if (locks_ == 0)
        return kInvalidCall;
    --locks_;
    return kOk;
}

// The range is noted when Lock is called, so bytes written later through a lock still held are not
// noted again after this clears it.
bool BufferBytes::TakeWritten(std::uint32_t* offset, std::uint32_t* size)
{
    // With nothing written, the outputs are left unset.
    if (writtenBegin_ == writtenEnd_)
        return false;
    *offset = static_cast<std::uint32_t>(writtenBegin_);
    *size = static_cast<std::uint32_t>(writtenEnd_ - writtenBegin_);
    writtenBegin_ = writtenEnd_ = 0;
    return true;
}

} // namespace plat
