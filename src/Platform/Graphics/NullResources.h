#pragma once
// Platform-internal: the headless device's state and resource classes. Every resource keeps its
// bytes in processor memory and reports its calls to the device's record.
#include "Platform/Graphics/DeviceBase.h"
#include "Platform/Graphics/NullDevice.h"
#include "Platform/Graphics/ResourceStorage.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace plat::null_detail
{

enum class Cooperation
{
    Operational,
    Lost,
    NotReset,
};

struct DeviceState : DeviceCore
{
    std::shared_ptr<NullDeviceRecord> record = std::make_shared<NullDeviceRecord>();
    bool alive = true;
    std::uint32_t clientWidth = 0, clientHeight = 0; // of the device's window, as scripted

    std::uint64_t nextSerial = 1;
    std::map<const GraphicsObject*, std::uint64_t> serials;

    Cooperation cooperation = Cooperation::Operational;
    std::uint32_t lostTestsLeft = 0;
    std::uint32_t failResets = 0;
    std::map<NullCreateKind, std::uint32_t> failCreates;

    std::vector<std::uint8_t> front; // the presented image, in the back buffer's format
    std::uint32_t frontWidth = 0, frontHeight = 0;
    Format frontFormat = Format::Unknown;

    void Log(std::string name, std::vector<std::uint64_t> args, Result result = kOk);
    void Violate(GraphicsViolationKind kind, std::string text);
    std::uint64_t Serial(const GraphicsObject* object) const; // 0 for objects of no null device
    void Register(GraphicsObject* object);
    void Unregister(GraphicsObject* object);
    // True when a fault was scripted for the next creation of the kind (and uses it up).
    bool ConsumeFault(NullCreateKind kind);
};

class NullSurface final : public Surface
{
public:
    // A surface with its own image.
    NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, bool lockable);
    // A level (or face) of a texture: the image is the texture's, which keeps the surface (KeepFor).
    NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, StoredImage* image,
                bool lockable);
    ~NullSurface() override;

    SurfaceDesc GetDesc() const override { return desc_; }
    Result LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) override;
    Result UnlockRect() override;

    StoredImage& GetImage() { return *image_; }
    const StoredImage& GetImage() const { return *image_; }

private:
    std::shared_ptr<DeviceState> state_;
    SurfaceDesc desc_;
    StoredImage own_;
    StoredImage* image_;
    bool lockable_;
};

// Vertex and index buffers; `Interface` is VertexBuffer or IndexBuffer, `Desc` its desc.
template <typename Interface, typename Desc>
class NullBuffer final : public StoredBuffer<Interface, Desc, DeviceState>
{
public:
    NullBuffer(std::shared_ptr<DeviceState> state, const Desc& desc)
        : StoredBuffer<Interface, Desc, DeviceState>(std::move(state), desc)
    {
    }

    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override;
    Result Unlock() override;

    bool IsLocked() const { return this->bytes_.IsLocked(); }
    const std::vector<std::uint8_t>& Bytes() const { return this->bytes_.Bytes(); }
};
using NullVertexBuffer = NullBuffer<VertexBuffer, VertexBufferDesc>;
using NullIndexBuffer = NullBuffer<IndexBuffer, IndexBufferDesc>;

// What the three texture kinds share: their level images, the locks of them and the surfaces
// of their levels.
class NullTextureImages
{
public:
    const StoredImage* Find(std::uint32_t level, CubeFace face) const { return images_.Find(level, face); }

protected:
    // `texture` is the texture these are the images of, which the device knows while it lives.
    NullTextureImages(std::shared_ptr<DeviceState> state, GraphicsObject* texture, std::uint32_t usage,
                      TextureImages images);
    ~NullTextureImages();

    // The locks of a level, logged as `call` with the texture and then `args`.
    using Args = std::initializer_list<std::uint64_t>;
    Result LockLevel(const char* call, Args args, StoredImage* image, const Rect* rect, std::uint32_t flags,
                     LockedRect* locked);
    Result LockLevel(const char* call, Args args, StoredImage* image, const Box* box, std::uint32_t flags,
                     LockedBox* locked);
    Result UnlockLevel(const char* call, Args args, StoredImage* image);
    Result SurfaceOf(std::uint32_t level, CubeFace face, Surface** surface);
    Result GetDesc(std::uint32_t level, SurfaceDesc* desc) const;
    Result GetDesc(std::uint32_t level, VolumeDesc* desc) const;

    std::shared_ptr<DeviceState> state_;
    GraphicsObject* texture_;
    std::uint32_t usage_;
    bool lockable_;
    TextureImages images_;
    LevelSurfaces surfaces_; // after the images they show

private:
    void NoteLock(StoredImage* image, std::uint32_t flags);
    Result Logged(const char* call, Args args, Result result);
};

class NullTexture final : public Texture, public NullTextureImages
{
public:
    NullTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                std::uint32_t levels, std::uint32_t usage, Format format, Pool pool);

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        return GetDesc(level, desc);
    }
    Result GetSurfaceLevel(std::uint32_t level, Surface** surface) override;
    Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) override;
    Result UnlockRect(std::uint32_t level) override;
    Result AddDirtyRect(const Rect* rect) override;
};

class NullCubeTexture final : public CubeTexture, public NullTextureImages
{
public:
    NullCubeTexture(std::shared_ptr<DeviceState> state, std::uint32_t edge, std::uint32_t levels,
                    std::uint32_t usage, Format format, Pool pool);

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        return GetDesc(level, desc);
    }
    Result GetCubeMapSurface(CubeFace face, std::uint32_t level, Surface** surface) override;
    Result LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                    std::uint32_t flags) override;
    Result UnlockRect(CubeFace face, std::uint32_t level) override;
    Result AddDirtyRect(CubeFace, const Rect*) override { return kOk; }
};

class NullVolumeTexture final : public VolumeTexture, public NullTextureImages
{
public:
    NullVolumeTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                      std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, Format format,
                      Pool pool);

    std::uint32_t GetLevelCount() const override { return images_.Levels(); }
    Result GetLevelDesc(std::uint32_t level, VolumeDesc* desc) const override { return GetDesc(level, desc); }
    Result LockBox(std::uint32_t level, LockedBox* locked, const Box* box, std::uint32_t flags) override;
    Result UnlockBox(std::uint32_t level) override;
    Result AddDirtyBox(const Box*) override { return kOk; }
};

using NullVertexDeclaration = StoredDeclaration<DeviceState>;

// Every pixel of the box set to one already encoded pixel of the image's format.
void FillImageBytes(StoredImage& image, const Box& box, const std::uint8_t* pixel);
// Writes a colour into a box of an image; nothing for formats without a colour encoding.
void FillImage(StoredImage& image, const Box& box, Color color);

// "texture 64x64 (format 21, usage 0x0, managed pool, 1 references)", for violation texts.
std::string Describe(const GraphicsObject* object);

} // namespace plat::null_detail
