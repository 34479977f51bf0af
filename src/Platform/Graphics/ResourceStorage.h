#pragma once
// Platform-internal: what both devices keep of their resources in processor memory, and the lock
// rules over it. The headless device keeps every byte there; the GL device keeps the bytes of
// what can be locked and sends them to GL when they are unlocked.
#include "Platform/Graphics/DeviceRules.h"
#include "Platform/Graphics/GraphicsResources.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace plat
{

// Storage of an image's bytes, zero from the start: calloc hands a big block over as pages the
// kernel zeroes on their first touch, so a screen-sized target nobody draws into costs nothing,
// where filling it with zeros touched every page at creation and again when it was given back.
// Sized once: growing a vector in place would not zero what it reuses, so nothing grows one.
template <typename T> struct ZeroedAllocator
{
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U> ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::calloc(n, sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) noexcept { std::free(p); }
    // What calloc gave is zero already: a value made without a value stays as it is.
    template <typename U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <typename U> bool operator==(const ZeroedAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const ZeroedAllocator<U>&) const noexcept { return false; }
};
using ImageBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// One image: a surface, or one level (and face) of a texture; rows (of blocks, for compressed
// formats) at rowPitch, depth slices in turn.
struct StoredImage
{
    Format format = Format::Unknown;
    std::uint32_t width = 0, height = 0, depth = 1;
    std::uint32_t rowPitch = 0, slicePitch = 0;
    ImageBytes bytes; // empty for images only the device holds (GL render targets)
    int locks = 0;
    bool readOnlyLock = false;

    StoredImage() = default;
    StoredImage(Format f, std::uint32_t w, std::uint32_t h, std::uint32_t d = 1, bool stored = true);
};

// The locks of images, which do not nest: kInvalidCall when the image cannot be locked (not
// lockable, or no bytes here), is locked already, or the part asked for is empty or reaches
// outside (null: all of it). `locked` receives nothing but null and 0 on failure.
Result LockImageRect(StoredImage* image, bool lockable, const Rect* rect, std::uint32_t flags,
                     LockedRect* locked);
Result LockImageBox(StoredImage* image, bool lockable, const Box* box, std::uint32_t flags,
                    LockedBox* locked);
Result UnlockImage(StoredImage* image); // kInvalidCall when it is not locked

// Every level of every face of a texture, face by face.
class TextureImages
{
public:
    TextureImages(Format format, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                  std::uint32_t levels, std::uint32_t faces, bool stored);

    std::uint32_t Levels() const { return levels_; }
    std::uint32_t Faces() const { return faces_; }
    // Null for a level or face the texture lacks.
    StoredImage* Find(std::uint32_t level, CubeFace face = CubeFace::PositiveX);
    const StoredImage* Find(std::uint32_t level, CubeFace face = CubeFace::PositiveX) const;
    // kInvalidCall for a level the texture lacks or no desc.
    Result GetLevelDesc(std::uint32_t level, std::uint32_t usage, Pool pool, SurfaceDesc* desc) const;
    Result GetLevelDesc(std::uint32_t level, std::uint32_t usage, Pool pool, VolumeDesc* desc) const;

private:
    std::uint32_t levels_;
    std::uint32_t faces_;
    std::vector<StoredImage> images_;
};

// The desc of a texture level's surface.
SurfaceDesc LevelSurfaceDesc(const StoredImage& image, std::uint32_t usage, Pool pool);

// The surfaces of a texture's levels (and faces), each made on the first ask and kept by the
// texture (GraphicsObject::KeepFor), so that every later ask hands out the same one.
class LevelSurfaces
{
public:
    LevelSurfaces() = default;
    LevelSurfaces(const LevelSurfaces&) = delete;
    LevelSurfaces& operator=(const LevelSurfaces&) = delete;
    ~LevelSurfaces();

    // The checks of a call that hands out a level's surface; `make` makes it, kept by `texture`,
    // for an image of `images` that has none yet.
    template <typename Make>
    Result HandOut(TextureImages& images, std::uint32_t level, CubeFace face, GraphicsObject* texture,
                   Surface** surface, Make make)
    {
        if (surface == nullptr)
            return kInvalidCall;
        *surface = nullptr;
        StoredImage* image = images.Find(level, face);
        if (image == nullptr)
            return kInvalidCall;
        surfaces_.resize(static_cast<std::size_t>(images.Levels()) * images.Faces(), nullptr);
        Surface*& kept = surfaces_[static_cast<std::size_t>(face) * images.Levels() + level];
        if (kept != nullptr)
        {
            kept->HandOutAgain();
        }
        else
        {
            kept = make(*image);
            kept->KeepFor(texture);
        }
        *surface = kept;
        return kOk;
    }

private:
    std::vector<Surface*> surfaces_; // face by face, level by level
};

// A buffer's bytes with the locks of buffers, which nest: each lock wants its unlock.
class BufferBytes
{
public:
    explicit BufferBytes(std::uint32_t size) : bytes_(size, 0) {}

    // kInvalidCall for no `data` or a range that does not fit (see BufferRangeFits).
    Result Lock(std::uint32_t offset, std::uint32_t size, std::uint32_t flags, void** data);
    Result Unlock(); // kInvalidCall when it is not locked
    bool IsLocked() const { return locks_ > 0; }
    // The range written through locks since it was last taken; false when nothing was.
    bool TakeWritten(std::uint32_t* offset, std::uint32_t* size);

    std::vector<std::uint8_t>& Bytes() { return bytes_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
    int locks_ = 0;
    std::size_t writtenBegin_ = 0, writtenEnd_ = 0;
};

// A vertex or index buffer (`Interface` VertexBuffer or IndexBuffer, `Desc` its desc) with its
// bytes, known to the device state that made it while it lives.
template <typename Interface, typename Desc, typename State> class StoredBuffer : public Interface
{
public:
    Desc GetDesc() const override { return desc_; }

protected:
    StoredBuffer(std::shared_ptr<State> state, const Desc& desc)
        : Interface(desc.pool), state_(std::move(state)), desc_(desc), bytes_(desc.size)
    {
        state_->Register(this);
    }
    ~StoredBuffer() override { state_->Unregister(this); }

    std::shared_ptr<State> state_;
    Desc desc_;
    BufferBytes bytes_;
};

// A vertex declaration, known to the device state that made it while it lives.
template <typename State> class StoredDeclaration final : public VertexDeclaration
{
public:
    StoredDeclaration(std::shared_ptr<State> state, std::vector<VertexElement> elements)
        : state_(std::move(state)), elements_(std::move(elements))
    {
        state_->Register(this);
    }
    ~StoredDeclaration() override { state_->Unregister(this); }
    const std::vector<VertexElement>& GetElements() const override { return elements_; }

private:
    std::shared_ptr<State> state_;
    std::vector<VertexElement> elements_;
};

} // namespace plat
