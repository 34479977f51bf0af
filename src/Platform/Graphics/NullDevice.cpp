#include "Platform/Graphics/NullDevice.h"

#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <utility>

namespace plat
{

std::vector<DisplayMode> DefaultNullDisplayModes()
{
    std::vector<DisplayMode> modes;
    const std::uint32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                      {1280, 960}, {1280, 1024}, {1600, 1200}};
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
        for (const auto& size : sizes)
            for (std::uint32_t rate : {60u, 75u})
                modes.push_back({size[0], size[1], rate, format});
    return modes;
}

std::size_t NullDeviceRecord::CountCalls(std::string_view name) const
{
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(), [&](const NullDeviceCall& c) { return c.name == name; }));
}

std::size_t NullDeviceRecord::CountViolations(GraphicsViolationKind kind) const
{
    return static_cast<std::size_t>(std::count_if(
        violations.begin(), violations.end(), [&](const GraphicsViolation& v) { return v.kind == kind; }));
}

std::string NullDeviceRecord::DescribeViolations() const
{
    std::string text;
    for (const GraphicsViolation& v : violations)
        text += v.text + "\n";
    return text;
}

namespace null_detail
{

enum class Cooperation
{
    Operational,
    Lost,
    NotReset,
};

struct DeviceState
{
    NullGraphicsScript script;
    std::shared_ptr<NullDeviceRecord> record = std::make_shared<NullDeviceRecord>();
    bool alive = true;
    std::uint32_t userRefs = 1;
    std::uint32_t behaviour = 0;
    DeviceType type = DeviceType::Hal;
    PresentParameters params;

    std::vector<GraphicsObject*> live; // every object of the device, in order of creation
    std::uint64_t nextSerial = 1;
    std::map<const GraphicsObject*, std::uint64_t> serials;

    Cooperation cooperation = Cooperation::Operational;
    std::uint32_t lostTestsLeft = 0;
    std::uint32_t failResets = 0;
    std::map<NullCreateKind, std::uint32_t> failCreates;
    bool inScene = false;

    // Owned with a device reference; bound objects carry a second one.
    Surface* backBuffer = nullptr;
    Surface* autoDepth = nullptr;
    std::vector<std::uint8_t> front; // the presented image, in the back buffer's format
    std::uint32_t frontWidth = 0, frontHeight = 0;
    Format frontFormat = Format::Unknown;

    std::vector<Surface*> renderTargets;
    Surface* depth = nullptr;
    std::array<BaseTexture*, kSamplerCount> textures{};
    struct Stream
    {
        VertexBuffer* buffer = nullptr;
        std::uint32_t offset = 0;
        std::uint32_t stride = 0;
    };
    std::vector<Stream> streams;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::uint32_t fvf = 0;
    std::array<std::uint32_t, kRenderStateLimit> renderStates{};
    std::array<std::array<std::uint32_t, kSamplerStateLimit>, kSamplerCount> samplerStates{};
    std::map<std::uint32_t, Matrix> transforms;
    Viewport viewport;
    bool softwareVertexProcessing = false;

    void Log(std::string name, std::vector<std::uint64_t> args, Result result = kOk)
    {
        record->calls.push_back({std::move(name), std::move(args), result});
    }
    void Violate(GraphicsViolationKind kind, std::string text)
    {
        record->violations.push_back({kind, std::move(text)});
    }
    std::uint64_t Serial(const GraphicsObject* object) const
    {
        auto it = serials.find(object);
        return it == serials.end() ? 0 : it->second;
    }
    void Register(GraphicsObject* object)
    {
        live.push_back(object);
        serials[object] = nextSerial++;
    }
    void Unregister(GraphicsObject* object)
    {
        live.erase(std::remove(live.begin(), live.end(), object), live.end());
        serials.erase(object);
    }
    bool ConsumeFault(NullCreateKind kind)
    {
        auto it = failCreates.find(kind);
        if (it == failCreates.end() || it->second == 0)
            return false;
        --it->second;
        return true;
    }
};

template <typename T> void Bind(T*& slot, T* object)
{
    if (object != nullptr)
        object->AddDeviceRef();
    T* old = slot;
    slot = object;
    if (old != nullptr)
        old->ReleaseDeviceRef();
}

// Bytes of one image (a surface, a texture level or face, a volume level).
struct Image
{
    Format format = Format::Unknown;
    std::uint32_t width = 0, height = 0, depth = 1;
    std::uint32_t rowPitch = 0, slicePitch = 0;
    std::vector<std::uint8_t> bytes;
    int locks = 0;

    Image() = default;
    Image(Format f, std::uint32_t w, std::uint32_t h, std::uint32_t d = 1)
        : format(f), width(w), height(h), depth(d), rowPitch(RowPitch(f, w)),
          slicePitch(RowPitch(f, w) * RowCount(f, h)), bytes(static_cast<std::size_t>(slicePitch) * d, 0)
    {
    }
};

// Fills `count` of the pixels of a row, `pixel` bytes each, from one encoded pixel.
void FillPixels(std::uint8_t* row, const std::uint8_t* pixel, std::uint32_t bytes, std::uint32_t count)
{
    for (std::uint32_t i = 0; i < count; ++i)
        std::memcpy(row + i * bytes, pixel, bytes);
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
    return "?";
}

Result LockImageRegion(DeviceState& state, const char* what, Image& image, std::uint32_t usage, bool lockable,
                       const Box& box, std::uint32_t flags, void** bits)
{
    *bits = nullptr;
    if (!lockable)
        return kInvalidCall;
    if ((flags & (kLockDiscard | kLockNoOverwrite)) != 0 && (usage & kUsageDynamic) == 0)
        state.Violate(GraphicsViolationKind::DynamicLockOnStaticResource,
                      std::string("discard or no-overwrite lock of a ") + what + " without dynamic usage");
    if (image.locks > 0)
    {
        state.Violate(GraphicsViolationKind::NestedLock, std::string("second lock of a locked ") + what);
        return kInvalidCall;
    }
    if (box.left >= box.right || box.top >= box.bottom || box.front >= box.back || box.right > image.width ||
        box.bottom > image.height || box.back > image.depth)
        return kInvalidCall;
    FormatInfo info = GetFormatInfo(image.format);
    std::uint32_t blockSide = info.compressed ? 4 : 1;
    std::size_t offset = static_cast<std::size_t>(box.front) * image.slicePitch +
                         static_cast<std::size_t>(box.top / blockSide) * image.rowPitch +
                         static_cast<std::size_t>(box.left / blockSide) * info.blockBytes;
    ++image.locks;
    *bits = image.bytes.data() + offset;
    return kOk;
}

Box BoxOf(const Image& image, const Rect* rect)
{
    if (rect == nullptr)
        return {0, 0, image.width, image.height, 0, 1};
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
        return {1, 1, 0, 0, 0, 1}; // empty: refused
    return {static_cast<std::uint32_t>(rect->left),
            static_cast<std::uint32_t>(rect->top),
            static_cast<std::uint32_t>(rect->right),
            static_cast<std::uint32_t>(rect->bottom),
            0,
            1};
}

Result UnlockImage(Image& image)
{
    if (image.locks == 0)
        return kInvalidCall;
    --image.locks;
    return kOk;
}

Result LockBufferBytes(DeviceState& state, const char* what, std::vector<std::uint8_t>& bytes,
                       std::uint32_t usage, int& locks, std::uint32_t offset, std::uint32_t size, void** data,
                       std::uint32_t flags)
{
    if (data == nullptr)
        return kInvalidCall;
    *data = nullptr;
    std::size_t length = bytes.size();
    // Size 0 means "to the end"; a range that starts or runs past the end locks nothing.
    if (offset >= length || (size != 0 && size > length - offset))
        return kInvalidCall;
    if ((flags & (kLockDiscard | kLockNoOverwrite)) != 0 && (usage & kUsageDynamic) == 0)
        state.Violate(GraphicsViolationKind::DynamicLockOnStaticResource,
                      std::string("discard or no-overwrite lock of a ") + what + " without dynamic usage");
    if (locks > 0)
        state.Violate(GraphicsViolationKind::NestedLock, std::string("second lock of a locked ") + what);
    else if ((flags & kLockDiscard) != 0 && (usage & kUsageDynamic) != 0)
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xCD}); // a discarded buffer's old data is gone
    ++locks;
    *data = bytes.data() + offset;
    return kOk;
}

class NullVertexBuffer final : public VertexBuffer
{
public:
    NullVertexBuffer(std::shared_ptr<DeviceState> state, const VertexBufferDesc& desc)
        : VertexBuffer(desc.pool), state_(std::move(state)), desc_(desc), bytes_(desc.size, 0)
    {
        state_->Register(this);
    }
    ~NullVertexBuffer() override { state_->Unregister(this); }

    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override
    {
        Result r =
            LockBufferBytes(*state_, "vertex buffer", bytes_, desc_.usage, locks_, offset, size, data, flags);
        state_->Log("VertexBuffer::Lock", {state_->Serial(this), offset, size, flags}, r);
        return r;
    }
    Result Unlock() override
    {
        Result r = locks_ > 0 ? kOk : kInvalidCall;
        if (locks_ > 0)
            --locks_;
        state_->Log("VertexBuffer::Unlock", {state_->Serial(this)}, r);
        return r;
    }
    VertexBufferDesc GetDesc() const override { return desc_; }

    bool IsLocked() const { return locks_ > 0; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::shared_ptr<DeviceState> state_;
    VertexBufferDesc desc_;
    std::vector<std::uint8_t> bytes_;
    int locks_ = 0;
};

class NullIndexBuffer final : public IndexBuffer
{
public:
    NullIndexBuffer(std::shared_ptr<DeviceState> state, const IndexBufferDesc& desc)
        : IndexBuffer(desc.pool), state_(std::move(state)), desc_(desc), bytes_(desc.size, 0)
    {
        state_->Register(this);
    }
    ~NullIndexBuffer() override { state_->Unregister(this); }

    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override
    {
        Result r =
            LockBufferBytes(*state_, "index buffer", bytes_, desc_.usage, locks_, offset, size, data, flags);
        state_->Log("IndexBuffer::Lock", {state_->Serial(this), offset, size, flags}, r);
        return r;
    }
    Result Unlock() override
    {
        Result r = locks_ > 0 ? kOk : kInvalidCall;
        if (locks_ > 0)
            --locks_;
        state_->Log("IndexBuffer::Unlock", {state_->Serial(this)}, r);
        return r;
    }
    IndexBufferDesc GetDesc() const override { return desc_; }

    bool IsLocked() const { return locks_ > 0; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::shared_ptr<DeviceState> state_;
    IndexBufferDesc desc_;
    std::vector<std::uint8_t> bytes_;
    int locks_ = 0;
};

class NullSurface final : public Surface
{
public:
    // A surface with its own image.
    NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, bool lockable)
        : Surface(desc.pool), state_(std::move(state)), desc_(desc),
          own_(desc.format, desc.width, desc.height), image_(&own_), lockable_(lockable)
    {
        state_->Register(this);
    }
    // A level (or face) of a texture: the image is the texture's, which this surface keeps alive.
    NullSurface(std::shared_ptr<DeviceState> state, const SurfaceDesc& desc, Image* image,
                GraphicsObject* container, bool lockable)
        : Surface(desc.pool), state_(std::move(state)), desc_(desc), image_(image), container_(container),
          lockable_(lockable)
    {
        container_->AddRef();
        state_->Register(this);
    }
    ~NullSurface() override
    {
        state_->Unregister(this);
        if (container_ != nullptr)
            container_->Release();
    }

    SurfaceDesc GetDesc() const override { return desc_; }
    Result LockRect(LockedRect* locked, const Rect* rect, std::uint32_t flags) override
    {
        if (locked == nullptr)
            return kInvalidCall;
        void* bits = nullptr;
        Result r = LockImageRegion(*state_, "surface", *image_, desc_.usage, lockable_, BoxOf(*image_, rect),
                                   flags, &bits);
        locked->bits = bits;
        locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(image_->rowPitch) : 0;
        state_->Log("Surface::LockRect", {state_->Serial(this), flags}, r);
        return r;
    }
    Result UnlockRect() override
    {
        Result r = UnlockImage(*image_);
        state_->Log("Surface::UnlockRect", {state_->Serial(this)}, r);
        return r;
    }

    Image& GetImage() { return *image_; }
    const Image& GetImage() const { return *image_; }

private:
    std::shared_ptr<DeviceState> state_;
    SurfaceDesc desc_;
    Image own_;
    Image* image_;
    GraphicsObject* container_ = nullptr;
    bool lockable_;
};

std::uint32_t LevelSize(std::uint32_t size, std::uint32_t level)
{
    return std::max(1u, size >> level);
}

std::uint32_t FullChain(std::uint32_t a, std::uint32_t b, std::uint32_t c = 1)
{
    std::uint32_t largest = std::max({a, b, c});
    std::uint32_t levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

bool TextureLockable(Pool pool, std::uint32_t usage)
{
    return (pool != Pool::Default || (usage & kUsageDynamic) != 0) && (usage & kUsageRenderTarget) == 0 &&
           (usage & kUsageDepthStencil) == 0;
}

class NullTexture final : public Texture
{
public:
    NullTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
        : Texture(pool), state_(std::move(state)), usage_(usage)
    {
        for (std::uint32_t i = 0; i < levels; ++i)
            levels_.emplace_back(format, LevelSize(width, i), LevelSize(height, i));
        state_->Register(this);
    }
    ~NullTexture() override { state_->Unregister(this); }

    std::uint32_t GetLevelCount() const override { return static_cast<std::uint32_t>(levels_.size()); }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        if (level >= levels_.size() || desc == nullptr)
            return kInvalidCall;
        *desc = DescOf(level);
        return kOk;
    }
    Result GetSurfaceLevel(std::uint32_t level, Surface** surface) override
    {
        if (surface == nullptr)
            return kInvalidCall;
        *surface = nullptr;
        if (level >= levels_.size())
            return kInvalidCall;
        *surface =
            new NullSurface(state_, DescOf(level), &levels_[level], this, TextureLockable(GetPool(), usage_));
        return kOk;
    }
    Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) override
    {
        if (level >= levels_.size() || locked == nullptr)
            return kInvalidCall;
        void* bits = nullptr;
        Result r =
            LockImageRegion(*state_, "texture level", levels_[level], usage_,
                            TextureLockable(GetPool(), usage_), BoxOf(levels_[level], rect), flags, &bits);
        locked->bits = bits;
        locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(levels_[level].rowPitch) : 0;
        state_->Log("Texture::LockRect", {state_->Serial(this), level, flags}, r);
        return r;
    }
    Result UnlockRect(std::uint32_t level) override
    {
        Result r = level < levels_.size() ? UnlockImage(levels_[level]) : kInvalidCall;
        state_->Log("Texture::UnlockRect", {state_->Serial(this), level}, r);
        return r;
    }
    Result AddDirtyRect(const Rect*) override
    {
        state_->Log("Texture::AddDirtyRect", {state_->Serial(this)});
        return kOk;
    }

    Image* GetLevel(std::uint32_t level) { return level < levels_.size() ? &levels_[level] : nullptr; }

private:
    SurfaceDesc DescOf(std::uint32_t level) const
    {
        const Image& image = levels_[level];
        return {image.format, ResourceType::Surface, usage_, GetPool(), 0, 0, image.width, image.height};
    }

    std::shared_ptr<DeviceState> state_;
    std::uint32_t usage_;
    std::vector<Image> levels_;
};

class NullCubeTexture final : public CubeTexture
{
public:
    NullCubeTexture(std::shared_ptr<DeviceState> state, std::uint32_t edge, std::uint32_t levels,
                    std::uint32_t usage, Format format, Pool pool)
        : CubeTexture(pool), state_(std::move(state)), usage_(usage), levelCount_(levels)
    {
        for (int face = 0; face < 6; ++face)
            for (std::uint32_t i = 0; i < levels; ++i)
                images_.emplace_back(format, LevelSize(edge, i), LevelSize(edge, i));
        state_->Register(this);
    }
    ~NullCubeTexture() override { state_->Unregister(this); }

    std::uint32_t GetLevelCount() const override { return levelCount_; }
    Result GetLevelDesc(std::uint32_t level, SurfaceDesc* desc) const override
    {
        if (level >= levelCount_ || desc == nullptr)
            return kInvalidCall;
        *desc = DescOf(level);
        return kOk;
    }
    Result GetCubeMapSurface(CubeFace face, std::uint32_t level, Surface** surface) override
    {
        if (surface == nullptr)
            return kInvalidCall;
        *surface = nullptr;
        Image* image = GetImage(face, level);
        if (image == nullptr)
            return kInvalidCall;
        *surface = new NullSurface(state_, DescOf(level), image, this, TextureLockable(GetPool(), usage_));
        return kOk;
    }
    Result LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                    std::uint32_t flags) override
    {
        Image* image = GetImage(face, level);
        if (image == nullptr || locked == nullptr)
            return kInvalidCall;
        void* bits = nullptr;
        Result r = LockImageRegion(*state_, "cube texture level", *image, usage_,
                                   TextureLockable(GetPool(), usage_), BoxOf(*image, rect), flags, &bits);
        locked->bits = bits;
        locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(image->rowPitch) : 0;
        state_->Log("CubeTexture::LockRect",
                    {state_->Serial(this), static_cast<std::uint64_t>(face), level, flags}, r);
        return r;
    }
    Result UnlockRect(CubeFace face, std::uint32_t level) override
    {
        Image* image = GetImage(face, level);
        Result r = image != nullptr ? UnlockImage(*image) : kInvalidCall;
        state_->Log("CubeTexture::UnlockRect",
                    {state_->Serial(this), static_cast<std::uint64_t>(face), level}, r);
        return r;
    }
    Result AddDirtyRect(CubeFace, const Rect*) override { return kOk; }

    Image* GetImage(CubeFace face, std::uint32_t level)
    {
        auto f = static_cast<std::uint32_t>(face);
        if (f >= 6 || level >= levelCount_)
            return nullptr;
        return &images_[f * levelCount_ + level];
    }

private:
    SurfaceDesc DescOf(std::uint32_t level) const
    {
        const Image& image = images_[level];
        return {image.format, ResourceType::Surface, usage_, GetPool(), 0, 0, image.width, image.height};
    }

    std::shared_ptr<DeviceState> state_;
    std::uint32_t usage_;
    std::uint32_t levelCount_;
    std::vector<Image> images_;
};

class NullVolumeTexture final : public VolumeTexture
{
public:
    NullVolumeTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                      std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, Format format,
                      Pool pool)
        : VolumeTexture(pool), state_(std::move(state)), usage_(usage)
    {
        for (std::uint32_t i = 0; i < levels; ++i)
            levels_.emplace_back(format, LevelSize(width, i), LevelSize(height, i), LevelSize(depth, i));
        state_->Register(this);
    }
    ~NullVolumeTexture() override { state_->Unregister(this); }

    std::uint32_t GetLevelCount() const override { return static_cast<std::uint32_t>(levels_.size()); }
    Result GetLevelDesc(std::uint32_t level, VolumeDesc* desc) const override
    {
        if (level >= levels_.size() || desc == nullptr)
            return kInvalidCall;
        const Image& image = levels_[level];
        *desc = {image.format, ResourceType::Volume, usage_,     GetPool(),
                 image.width,  image.height,         image.depth};
        return kOk;
    }
    Result LockBox(std::uint32_t level, LockedBox* locked, const Box* box, std::uint32_t flags) override
    {
        if (level >= levels_.size() || locked == nullptr)
            return kInvalidCall;
        Image& image = levels_[level];
        Box whole{0, 0, image.width, image.height, 0, image.depth};
        void* bits = nullptr;
        Result r =
            LockImageRegion(*state_, "volume texture level", image, usage_,
                            TextureLockable(GetPool(), usage_), box != nullptr ? *box : whole, flags, &bits);
        locked->bits = bits;
        locked->rowPitch = Succeeded(r) ? static_cast<std::int32_t>(image.rowPitch) : 0;
        locked->slicePitch = Succeeded(r) ? static_cast<std::int32_t>(image.slicePitch) : 0;
        state_->Log("VolumeTexture::LockBox", {state_->Serial(this), level, flags}, r);
        return r;
    }
    Result UnlockBox(std::uint32_t level) override
    {
        Result r = level < levels_.size() ? UnlockImage(levels_[level]) : kInvalidCall;
        state_->Log("VolumeTexture::UnlockBox", {state_->Serial(this), level}, r);
        return r;
    }
    Result AddDirtyBox(const Box*) override { return kOk; }

    Image* GetLevel(std::uint32_t level) { return level < levels_.size() ? &levels_[level] : nullptr; }

private:
    std::shared_ptr<DeviceState> state_;
    std::uint32_t usage_;
    std::vector<Image> levels_;
};

class NullVertexDeclaration final : public VertexDeclaration
{
public:
    NullVertexDeclaration(std::shared_ptr<DeviceState> state, std::vector<VertexElement> elements)
        : state_(std::move(state)), elements_(std::move(elements))
    {
        state_->Register(this);
    }
    ~NullVertexDeclaration() override { state_->Unregister(this); }
    const std::vector<VertexElement>& GetElements() const override { return elements_; }

private:
    std::shared_ptr<DeviceState> state_;
    std::vector<VertexElement> elements_;
};

std::string Describe(const GraphicsObject* object)
{
    std::ostringstream s;
    switch (object->GetType())
    {
    case ResourceType::VertexBuffer:
    {
        VertexBufferDesc d = static_cast<const VertexBuffer*>(object)->GetDesc();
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
        static_cast<const Texture*>(object)->GetLevelDesc(0, &d);
        s << "texture " << d.width << "x" << d.height << " (format " << static_cast<std::uint32_t>(d.format)
          << ", usage 0x" << std::hex << d.usage << std::dec;
        break;
    }
    case ResourceType::CubeTexture:
    {
        SurfaceDesc d;
        static_cast<const CubeTexture*>(object)->GetLevelDesc(0, &d);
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
    s << ", " << PoolName(object->GetPool()) << " pool, " << object->GetRefCount() << " references)";
    return s.str();
}

bool IsBackBufferFormat(Format format)
{
    switch (format)
    {
    case Format::X8R8G8B8:
    case Format::A8R8G8B8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
        return true;
    default:
        return false;
    }
}

// Completes and checks present parameters against the script.
Result CheckPresentParameters(const NullGraphicsScript& script, PresentParameters& p)
{
    if (p.windowed)
    {
        if (p.backBufferWidth == 0)
            p.backBufferWidth = script.windowWidth;
        if (p.backBufferHeight == 0)
            p.backBufferHeight = script.windowHeight;
        if (p.backBufferFormat == Format::Unknown)
            p.backBufferFormat = script.desktop.format;
        if (p.fullScreenRefreshRate != 0)
            return kInvalidCall;
    }
    else
    {
        bool listed = std::any_of(
            script.modes.begin(), script.modes.end(),
            [&](const DisplayMode& m)
            {
                bool sameFormat = m.format == p.backBufferFormat ||
                                  (m.format == Format::X8R8G8B8 && p.backBufferFormat == Format::A8R8G8B8) ||
                                  (m.format == Format::X1R5G5B5 && p.backBufferFormat == Format::A1R5G5B5);
                return sameFormat && m.width == p.backBufferWidth && m.height == p.backBufferHeight &&
                       (p.fullScreenRefreshRate == 0 || m.refreshRate == p.fullScreenRefreshRate);
            });
        if (!listed)
            return kInvalidCall;
    }
    if (!IsBackBufferFormat(p.backBufferFormat) || p.backBufferWidth == 0 || p.backBufferHeight == 0)
        return kInvalidCall;
    if (p.backBufferCount == 0)
        p.backBufferCount = 1;
    if (p.enableAutoDepthStencil && std::find(script.depthFormats.begin(), script.depthFormats.end(),
                                              p.autoDepthStencilFormat) == script.depthFormats.end())
        return kInvalidCall;
    auto ms = script.multiSampleQualities.find(p.multiSampleType);
    if (ms == script.multiSampleQualities.end() || p.multiSampleQuality >= std::max(1u, ms->second))
        return kInvalidCall;
    return kOk;
}

} // namespace null_detail

using namespace null_detail;

// ---------------------------------------------------------------- system

NullGraphicsSystem::NullGraphicsSystem(NullGraphicsScript script) : script_(std::move(script)) {}

std::uint32_t NullGraphicsSystem::GetAdapterModeCount(Format format) const
{
    return CountModes(script_.modes, format);
}

Result NullGraphicsSystem::EnumAdapterModes(Format format, std::uint32_t index, DisplayMode* mode) const
{
    return FindMode(script_.modes, format, index, mode);
}

Result NullGraphicsSystem::GetAdapterDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    *mode = script_.desktop;
    return kOk;
}

Result NullGraphicsSystem::GetDeviceCaps(DeviceType type, Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = script_.caps;
    caps->deviceType = type;
    return kOk;
}

Result NullGraphicsSystem::CheckDepthStencilMatch(DeviceType, Format, Format renderTargetFormat,
                                                  Format depthStencilFormat) const
{
    if (!IsBackBufferFormat(renderTargetFormat) && renderTargetFormat != Format::A8R8G8B8)
        return kNotAvailable;
    bool listed = std::find(script_.depthFormats.begin(), script_.depthFormats.end(), depthStencilFormat) !=
                  script_.depthFormats.end();
    return listed ? kOk : kNotAvailable;
}

Result NullGraphicsSystem::CheckDeviceMultiSampleType(DeviceType, Format, bool, MultiSampleType multiSample,
                                                      std::uint32_t* qualityLevels) const
{
    auto it = script_.multiSampleQualities.find(multiSample);
    std::uint32_t levels = it == script_.multiSampleQualities.end() ? 0 : it->second;
    if (qualityLevels != nullptr)
        *qualityLevels = levels;
    return levels > 0 ? kOk : kNotAvailable;
}

Result NullGraphicsSystem::CreateDevice(DeviceType type, WindowHandle window, std::uint32_t behaviour,
                                        PresentParameters* params, GraphicsDevice** device)
{
    if (device == nullptr || params == nullptr)
        return kInvalidCall;
    *device = nullptr;
    if (failNextCreation_ != kOk)
    {
        Result r = failNextCreation_;
        failNextCreation_ = kOk;
        return r;
    }
    if (!HasOneVertexProcessing(behaviour))
        return kInvalidCall;
    PresentParameters p = *params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = window;
    if (Failed(CheckPresentParameters(script_, p)))
        return kInvalidCall;

    auto state = std::make_shared<DeviceState>();
    state->script = script_;
    state->script.caps.deviceType = type;
    state->type = type;
    state->behaviour = behaviour;
    state->params = p;
    state->streams.resize(std::max(1u, script_.caps.maxStreams));
    state->renderTargets.resize(std::max(1u, script_.caps.numSimultaneousRenderTargets), nullptr);
    lastRecord_ = state->record;
    auto* made = new NullDevice(state);
    *params = p;
    *device = made;
    state->Log("CreateDevice",
               {static_cast<std::uint64_t>(type), behaviour, p.backBufferWidth, p.backBufferHeight});
    return kOk;
}

// ---------------------------------------------------------------- device

namespace
{

// Makes the back buffer and the automatic depth surface and puts every state to its default.
void BuildSwapChain(const std::shared_ptr<DeviceState>& s)
{
    const PresentParameters& p = s->params;
    SurfaceDesc back{p.backBufferFormat, ResourceType::Surface, kUsageRenderTarget, Pool::Default,
                     p.multiSampleType,  p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
    s->backBuffer = new NullSurface(s, back, (p.flags & kPresentFlagLockableBackBuffer) != 0);
    s->backBuffer->AddDeviceRef();
    s->backBuffer->Release(); // the device's reference is the only one
    if (p.enableAutoDepthStencil)
    {
        SurfaceDesc depth{
            p.autoDepthStencilFormat, ResourceType::Surface, kUsageDepthStencil, Pool::Default,
            p.multiSampleType,        p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
        s->autoDepth = new NullSurface(s, depth, false);
        s->autoDepth->AddDeviceRef();
        s->autoDepth->Release();
    }
    Bind(s->renderTargets[0], s->backBuffer);
    Bind(s->depth, s->autoDepth);
    for (std::uint32_t i = 0; i < kRenderStateLimit; ++i)
        s->renderStates[i] = DefaultRenderState(static_cast<RenderState>(i), p.enableAutoDepthStencil);
    for (auto& sampler : s->samplerStates)
        for (std::uint32_t i = 0; i < kSamplerStateLimit; ++i)
            sampler[i] = DefaultSamplerState(static_cast<SamplerState>(i));
    s->transforms.clear();
    s->viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    s->fvf = 0;
    s->softwareVertexProcessing = (s->behaviour & kCreateSoftwareVertexProcessing) != 0;
}

void DropBindings(DeviceState& s)
{
    for (Surface*& target : s.renderTargets)
        Bind<Surface>(target, nullptr);
    Bind<Surface>(s.depth, nullptr);
    for (BaseTexture*& texture : s.textures)
        Bind<BaseTexture>(texture, nullptr);
    for (DeviceState::Stream& stream : s.streams)
    {
        Bind<VertexBuffer>(stream.buffer, nullptr);
        stream = {};
    }
    Bind<IndexBuffer>(s.indices, nullptr);
    Bind<VertexDeclaration>(s.declaration, nullptr);
}

void DropSwapChain(DeviceState& s)
{
    Surface* back = std::exchange(s.backBuffer, nullptr);
    Surface* depth = std::exchange(s.autoDepth, nullptr);
    if (back != nullptr)
        back->ReleaseDeviceRef();
    if (depth != nullptr)
        depth->ReleaseDeviceRef();
}

NullSurface* AsSurface(Surface* surface)
{
    return dynamic_cast<NullSurface*>(surface);
}

std::uint64_t Bits(float f)
{
    return FloatBits(f);
}

} // namespace

NullDevice::NullDevice(std::shared_ptr<DeviceState> state) : state_(std::move(state))
{
    BuildSwapChain(state_);
}

NullDevice::~NullDevice() = default;

std::uint32_t NullDevice::AddRef()
{
    return ++state_->userRefs;
}

std::uint32_t NullDevice::Release()
{
    DeviceState& s = *state_;
    if (s.userRefs == 0)
        return 0;
    if (--s.userRefs > 0)
        return s.userRefs;
    s.Log("Release", {});
    if (s.inScene)
        s.Violate(GraphicsViolationKind::UnbalancedScene, "device released inside a scene");
    DropBindings(s);
    DropSwapChain(s);
    std::uint32_t leaks = 0;
    for (GraphicsObject* object : s.live)
    {
        if (object->GetRefCount() == 0)
            continue;
        ++leaks;
        s.Violate(GraphicsViolationKind::LeakedObject,
                  "still held when the device went: " + Describe(object));
    }
    s.alive = false;
    delete this;
    return leaks;
}

Result NullDevice::TestCooperativeLevel()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (s.cooperation == Cooperation::Lost)
    {
        if (s.lostTestsLeft > 0)
        {
            --s.lostTestsLeft;
            r = kDeviceLost;
        }
        else
        {
            s.cooperation = Cooperation::NotReset;
        }
    }
    if (s.cooperation == Cooperation::NotReset)
        r = kDeviceNotReset;
    s.Log("TestCooperativeLevel", {}, r);
    return r;
}

Result NullDevice::Reset(PresentParameters* params)
{
    DeviceState& s = *state_;
    auto fail = [&](Result r, Cooperation next)
    {
        s.cooperation = next;
        s.Log("Reset", {}, r);
        return r;
    };
    if (params == nullptr)
        return fail(kInvalidCall,
                    s.cooperation == Cooperation::Operational ? Cooperation::NotReset : s.cooperation);
    if (s.cooperation == Cooperation::Lost && s.lostTestsLeft > 0)
        return fail(kDeviceLost, Cooperation::Lost);
    if (s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "Reset inside a scene");
        s.inScene = false;
    }
    DropBindings(s);
    bool held = false;
    for (GraphicsObject* object : s.live)
    {
        if (object->GetPool() != Pool::Default || object->GetRefCount() == 0)
            continue;
        held = true;
        s.Violate(GraphicsViolationKind::ResetWithLiveDefaultPool,
                  "reset while still held: " + Describe(object));
    }
    if (held)
    {
        // Until the reset succeeds the device has no usable back buffer bound.
        Bind(s.renderTargets[0], s.backBuffer);
        Bind(s.depth, s.autoDepth);
        return fail(kInvalidCall, Cooperation::NotReset);
    }
    if (s.failResets > 0)
    {
        --s.failResets;
        Bind(s.renderTargets[0], s.backBuffer);
        Bind(s.depth, s.autoDepth);
        return fail(kFail, Cooperation::NotReset);
    }
    PresentParameters p = *params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = s.params.deviceWindow;
    if (Failed(CheckPresentParameters(s.script, p)))
    {
        Bind(s.renderTargets[0], s.backBuffer);
        Bind(s.depth, s.autoDepth);
        return fail(kInvalidCall, Cooperation::NotReset);
    }
    DropSwapChain(s);
    s.params = p;
    *params = p;
    BuildSwapChain(state_);
    s.cooperation = Cooperation::Operational;
    s.lostTestsLeft = 0;
    ++s.record->resets;
    s.Log("Reset", {p.backBufferWidth, p.backBufferHeight, static_cast<std::uint64_t>(p.backBufferFormat)});
    return kOk;
}

Result NullDevice::GetDeviceCaps(Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = state_->script.caps;
    return kOk;
}

Result NullDevice::GetDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    const PresentParameters& p = state_->params;
    if (p.windowed)
        *mode = state_->script.desktop;
    else
        *mode = {p.backBufferWidth, p.backBufferHeight, p.fullScreenRefreshRate, p.backBufferFormat};
    return kOk;
}

Result NullDevice::BeginScene()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "BeginScene inside a scene");
        r = kInvalidCall;
    }
    s.inScene = true;
    s.Log("BeginScene", {}, r);
    return r;
}

Result NullDevice::EndScene()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (!s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "EndScene outside a scene");
        r = kInvalidCall;
    }
    s.inScene = false;
    s.Log("EndScene", {}, r);
    return r;
}

Result NullDevice::Present()
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (s.inScene)
    {
        s.Violate(GraphicsViolationKind::UnbalancedScene, "Present inside a scene");
        r = kInvalidCall;
    }
    else if (s.cooperation != Cooperation::Operational)
    {
        r = kDeviceLost;
    }
    else if (NullSurface* back = AsSurface(s.backBuffer))
    {
        const Image& image = back->GetImage();
        s.front = image.bytes;
        s.frontWidth = image.width;
        s.frontHeight = image.height;
        s.frontFormat = image.format;
        ++s.record->presents;
    }
    s.Log("Present", {}, r);
    return r;
}

Result NullDevice::Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("Clear", {flags, color, Bits(z), stencil}, r);
        return r;
    };
    NullSurface* target = AsSurface(s.renderTargets[0]);
    NullSurface* depth = AsSurface(s.depth);
    if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0 || !(z >= 0.0f && z <= 1.0f))
        return done(kInvalidCall);
    if ((flags & (kClearZBuffer | kClearStencil)) != 0 && depth == nullptr)
        return done(kInvalidCall);
    if ((flags & kClearStencil) != 0 && GetFormatInfo(depth->GetImage().format).stencilBits == 0)
        return done(kInvalidCall);
    const Viewport& v = s.viewport;
    if ((flags & kClearTarget) != 0 && target != nullptr)
    {
        Image& image = target->GetImage();
        std::uint8_t pixel[16] = {};
        std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
        if (EncodeColor(image.format, color, pixel))
        {
            std::uint32_t right = std::min(image.width, v.x + v.width);
            std::uint32_t bottom = std::min(image.height, v.y + v.height);
            for (std::uint32_t y = v.y; y < bottom; ++y)
                if (v.x < right)
                    FillPixels(image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch +
                                   v.x * bytes,
                               pixel, bytes, right - v.x);
        }
    }
    if ((flags & (kClearZBuffer | kClearStencil)) != 0)
    {
        Image& image = depth->GetImage();
        std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
        std::uint32_t right = std::min(image.width, v.x + v.width);
        std::uint32_t bottom = std::min(image.height, v.y + v.height);
        for (std::uint32_t y = v.y; y < bottom; ++y)
            for (std::uint32_t x = v.x; x < right; ++x)
                EncodeDepthStencil(
                    image.format, z, stencil, (flags & kClearZBuffer) != 0, (flags & kClearStencil) != 0,
                    image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch + x * bytes);
    }
    return done(kOk);
}

Result NullDevice::ColorFill(Surface* surface, const Rect* rect, Color color)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("ColorFill", {s.Serial(surface), color}, r);
        return r;
    };
    NullSurface* target = AsSurface(surface);
    if (target == nullptr || surface->GetPool() != Pool::Default)
        return done(kInvalidCall);
    Image& image = target->GetImage();
    Box box = BoxOf(image, rect);
    if (box.left >= box.right || box.top >= box.bottom || box.right > image.width ||
        box.bottom > image.height)
        return done(kInvalidCall);
    std::uint8_t pixel[16] = {};
    if (!EncodeColor(image.format, color, pixel))
        return done(kInvalidCall);
    std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
    for (std::uint32_t y = box.top; y < box.bottom; ++y)
        FillPixels(image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch + box.left * bytes,
                   pixel, bytes, box.right - box.left);
    return done(kOk);
}

namespace
{

bool ValidTextureFormat(Format format, std::uint32_t usage)
{
    FormatInfo info = GetFormatInfo(format);
    if (info.blockBytes == 0 || info.depth)
        return false;
    return !((usage & kUsageRenderTarget) != 0 && info.compressed);
}

bool ValidPoolUsage(Pool pool, std::uint32_t usage)
{
    if (pool == Pool::Managed && (usage & kUsageDynamic) != 0)
        return false;
    if ((usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 && pool != Pool::Default)
        return false;
    return true;
}

} // namespace

Result NullDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                                 std::uint32_t usage, Format format, Pool pool, Texture** texture)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateTexture",
              {width, height, levels, usage, static_cast<std::uint64_t>(format),
               static_cast<std::uint64_t>(pool)},
              r);
        return r;
    };
    if (texture == nullptr)
        return done(kInvalidCall);
    *texture = nullptr;
    std::uint32_t chain = FullChain(width, height);
    if (width == 0 || height == 0 || width > s.script.caps.maxTextureWidth ||
        height > s.script.caps.maxTextureHeight || levels > chain || !ValidTextureFormat(format, usage) ||
        !ValidPoolUsage(pool, usage) || (usage & kUsageDepthStencil) != 0)
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::Texture))
        return done(kOutOfVideoMemory);
    *texture = new NullTexture(state_, width, height, levels == 0 ? chain : levels, usage, format, pool);
    return done(kOk);
}

Result NullDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                     Format format, Pool pool, CubeTexture** texture)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateCubeTexture",
              {edge, levels, usage, static_cast<std::uint64_t>(format), static_cast<std::uint64_t>(pool)}, r);
        return r;
    };
    if (texture == nullptr)
        return done(kInvalidCall);
    *texture = nullptr;
    std::uint32_t chain = FullChain(edge, edge);
    if (edge == 0 || edge > s.script.caps.maxTextureWidth || levels > chain ||
        !ValidTextureFormat(format, usage) || !ValidPoolUsage(pool, usage) ||
        (usage & kUsageDepthStencil) != 0)
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::CubeTexture))
        return done(kOutOfVideoMemory);
    *texture = new NullCubeTexture(state_, edge, levels == 0 ? chain : levels, usage, format, pool);
    return done(kOk);
}

Result NullDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                       std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                       VolumeTexture** texture)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateVolumeTexture",
              {width, height, depth, levels, usage, static_cast<std::uint64_t>(format),
               static_cast<std::uint64_t>(pool)},
              r);
        return r;
    };
    if (texture == nullptr)
        return done(kInvalidCall);
    *texture = nullptr;
    std::uint32_t chain = FullChain(width, height, depth);
    std::uint32_t limit = s.script.caps.maxVolumeExtent;
    if (width == 0 || height == 0 || depth == 0 || width > limit || height > limit || depth > limit ||
        levels > chain || !ValidTextureFormat(format, usage) || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0)
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::VolumeTexture))
        return done(kOutOfVideoMemory);
    *texture = new NullVolumeTexture(state_, width, height, depth, levels == 0 ? chain : levels, usage,
                                     format, pool);
    return done(kOk);
}

Result NullDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                      VertexBuffer** buffer)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateVertexBuffer", {length, usage, fvf, static_cast<std::uint64_t>(pool)}, r);
        return r;
    };
    if (buffer == nullptr)
        return done(kInvalidCall);
    *buffer = nullptr;
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 || (fvf != 0 && FvfVertexSize(fvf) == 0))
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::VertexBuffer))
        return done(kOutOfVideoMemory);
    VertexBufferDesc desc{Format::VertexData, ResourceType::VertexBuffer, usage, pool, length, fvf};
    *buffer = new NullVertexBuffer(state_, desc);
    return done(kOk);
}

Result NullDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                     IndexBuffer** buffer)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateIndexBuffer",
              {length, usage, static_cast<std::uint64_t>(format), static_cast<std::uint64_t>(pool)}, r);
        return r;
    };
    if (buffer == nullptr)
        return done(kInvalidCall);
    *buffer = nullptr;
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 ||
        (format != Format::Index16 && format != Format::Index32))
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::IndexBuffer))
        return done(kOutOfVideoMemory);
    IndexBufferDesc desc{format, ResourceType::IndexBuffer, usage, pool, length};
    *buffer = new NullIndexBuffer(state_, desc);
    return done(kOk);
}

Result NullDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             MultiSampleType multiSample, std::uint32_t quality, bool discard,
                                             Surface** surface)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateDepthStencilSurface",
              {width, height, static_cast<std::uint64_t>(format), multiSample, quality, discard ? 1u : 0u},
              r);
        return r;
    };
    if (surface == nullptr)
        return done(kInvalidCall);
    *surface = nullptr;
    auto ms = s.script.multiSampleQualities.find(multiSample);
    bool listed = std::find(s.script.depthFormats.begin(), s.script.depthFormats.end(), format) !=
                  s.script.depthFormats.end();
    if (width == 0 || height == 0 || width > s.script.caps.maxTextureWidth ||
        height > s.script.caps.maxTextureHeight || !listed || ms == s.script.multiSampleQualities.end() ||
        quality >= std::max(1u, ms->second))
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::DepthStencilSurface))
        return done(kOutOfVideoMemory);
    SurfaceDesc desc{
        format, ResourceType::Surface, kUsageDepthStencil, Pool::Default, multiSample, quality, width,
        height};
    bool lockable = format == Format::D16Lockable || format == Format::D32FLockable;
    *surface = new NullSurface(state_, desc, lockable);
    return done(kOk);
}

Result NullDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                               Pool pool, Surface** surface)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateOffscreenPlainSurface",
              {width, height, static_cast<std::uint64_t>(format), static_cast<std::uint64_t>(pool)}, r);
        return r;
    };
    if (surface == nullptr)
        return done(kInvalidCall);
    *surface = nullptr;
    if (width == 0 || height == 0 || pool == Pool::Managed || !ValidTextureFormat(format, 0))
        return done(kInvalidCall);
    if (s.ConsumeFault(NullCreateKind::OffscreenSurface))
        return done(kOutOfVideoMemory);
    SurfaceDesc desc{format, ResourceType::Surface, 0, pool, 0, 0, width, height};
    *surface = new NullSurface(state_, desc, true);
    return done(kOk);
}

Result NullDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    DeviceState& s = *state_;
    auto done = [&](Result r)
    {
        s.Log("CreateVertexDeclaration", {}, r);
        return r;
    };
    if (declaration == nullptr || elements == nullptr)
        return done(kInvalidCall);
    *declaration = nullptr;
    std::vector<VertexElement> list;
    for (const VertexElement* e = elements;; ++e)
    {
        if (list.size() > 64)
            return done(kInvalidCall); // no terminator in reach
        if (IsDeclEnd(*e))
            break;
        if (e->type >= DeclType::Unused || e->stream >= s.script.caps.maxStreams)
            return done(kInvalidCall);
        for (const VertexElement& seen : list)
            if (seen.usage == e->usage && seen.usageIndex == e->usageIndex)
                return done(kInvalidCall);
        list.push_back(*e);
    }
    list.push_back(kDeclEnd);
    if (s.ConsumeFault(NullCreateKind::VertexDeclaration))
        return done(kOutOfVideoMemory);
    *declaration = new NullVertexDeclaration(state_, std::move(list));
    return done(kOk);
}

Result NullDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    Bind(state_->declaration, declaration);
    state_->fvf = 0;
    state_->Log("SetVertexDeclaration", {state_->Serial(declaration)});
    return kOk;
}

Result NullDevice::SetFVF(std::uint32_t fvf)
{
    DeviceState& s = *state_;
    if (fvf != 0 && FvfVertexSize(fvf) == 0)
    {
        s.Log("SetFVF", {fvf}, kInvalidCall);
        return kInvalidCall;
    }
    Bind<VertexDeclaration>(s.declaration, nullptr);
    s.fvf = fvf;
    s.Log("SetFVF", {fvf});
    return kOk;
}

std::uint32_t NullDevice::GetFVF() const
{
    return state_->fvf;
}

Result NullDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                   std::uint32_t stride)
{
    DeviceState& s = *state_;
    if (stream >= s.streams.size())
    {
        s.Log("SetStreamSource", {stream, s.Serial(buffer), offset, stride}, kInvalidCall);
        return kInvalidCall;
    }
    Bind(s.streams[stream].buffer, buffer);
    s.streams[stream].offset = offset;
    s.streams[stream].stride = stride;
    s.Log("SetStreamSource", {stream, s.Serial(buffer), offset, stride});
    return kOk;
}

Result NullDevice::SetIndices(IndexBuffer* buffer)
{
    Bind(state_->indices, buffer);
    state_->Log("SetIndices", {state_->Serial(buffer)});
    return kOk;
}

Result NullDevice::SetRenderState(RenderState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    Result r = index < kRenderStateLimit ? kOk : kInvalidCall;
    if (Succeeded(r))
        state_->renderStates[index] = value;
    state_->Log("SetRenderState", {index, value}, r);
    return r;
}

std::uint32_t NullDevice::GetRenderState(RenderState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return index < kRenderStateLimit ? state_->renderStates[index] : 0;
}

Result NullDevice::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    Result r = sampler < kSamplerCount && index < kSamplerStateLimit ? kOk : kInvalidCall;
    if (Succeeded(r))
        state_->samplerStates[sampler][index] = value;
    state_->Log("SetSamplerState", {sampler, index, value}, r);
    return r;
}

std::uint32_t NullDevice::GetSamplerState(std::uint32_t sampler, SamplerState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return sampler < kSamplerCount && index < kSamplerStateLimit ? state_->samplerStates[sampler][index] : 0;
}

Result NullDevice::SetTexture(std::uint32_t stage, BaseTexture* texture)
{
    DeviceState& s = *state_;
    Result r = stage < kSamplerCount ? kOk : kInvalidCall;
    if (Succeeded(r))
        Bind(s.textures[stage], texture);
    s.Log("SetTexture", {stage, s.Serial(texture)}, r);
    return r;
}

Result NullDevice::SetTransform(TransformState state, const Matrix& matrix)
{
    state_->transforms[static_cast<std::uint32_t>(state)] = matrix;
    state_->Log("SetTransform", {static_cast<std::uint64_t>(state)});
    return kOk;
}

Result NullDevice::GetTransform(TransformState state, Matrix* matrix) const
{
    if (matrix == nullptr)
        return kInvalidCall;
    auto it = state_->transforms.find(static_cast<std::uint32_t>(state));
    *matrix = it == state_->transforms.end() ? Matrix{} : it->second;
    return kOk;
}

Result NullDevice::SetViewport(const Viewport& v)
{
    DeviceState& s = *state_;
    Result r = kOk;
    SurfaceDesc target = s.renderTargets[0] != nullptr ? s.renderTargets[0]->GetDesc() : SurfaceDesc{};
    if (static_cast<std::uint64_t>(v.x) + v.width > target.width ||
        static_cast<std::uint64_t>(v.y) + v.height > target.height || !(v.minZ >= 0.0f && v.minZ <= 1.0f) ||
        !(v.maxZ >= 0.0f && v.maxZ <= 1.0f))
        r = kInvalidCall;
    else
        s.viewport = v;
    s.Log("SetViewport", {v.x, v.y, v.width, v.height, Bits(v.minZ), Bits(v.maxZ)}, r);
    return r;
}

Result NullDevice::GetViewport(Viewport* viewport) const
{
    if (viewport == nullptr)
        return kInvalidCall;
    *viewport = state_->viewport;
    return kOk;
}

Result NullDevice::SetSoftwareVertexProcessing(bool on)
{
    DeviceState& s = *state_;
    Result r = kOk;
    if ((s.behaviour & kCreateMixedVertexProcessing) != 0)
        s.softwareVertexProcessing = on;
    else if (((s.behaviour & kCreateSoftwareVertexProcessing) != 0) != on)
        r = kInvalidCall;
    s.Log("SetSoftwareVertexProcessing", {on ? 1u : 0u}, r);
    return r;
}

bool NullDevice::GetSoftwareVertexProcessing() const
{
    return state_->softwareVertexProcessing;
}

Result NullDevice::SetRenderTarget(std::uint32_t index, Surface* surface)
{
    DeviceState& s = *state_;
    Result r = kOk;
    if (index >= s.renderTargets.size() || (index == 0 && surface == nullptr) ||
        (surface != nullptr && (surface->GetDesc().usage & kUsageRenderTarget) == 0))
        r = kInvalidCall;
    if (Succeeded(r))
    {
        Bind(s.renderTargets[index], surface);
        if (index == 0)
        {
            SurfaceDesc d = surface->GetDesc();
            s.viewport = {0, 0, d.width, d.height, 0.0f, 1.0f};
        }
    }
    s.Log("SetRenderTarget", {index, s.Serial(surface)}, r);
    return r;
}

Result NullDevice::GetRenderTarget(std::uint32_t index, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = index < state_->renderTargets.size() ? state_->renderTargets[index] : nullptr;
    if (*surface == nullptr)
        return index < state_->renderTargets.size() ? kNotFound : kInvalidCall;
    (*surface)->AddRef();
    return kOk;
}

Result NullDevice::SetDepthStencilSurface(Surface* surface)
{
    DeviceState& s = *state_;
    Result r =
        surface != nullptr && (surface->GetDesc().usage & kUsageDepthStencil) == 0 ? kInvalidCall : kOk;
    if (Succeeded(r))
        Bind(s.depth, surface);
    s.Log("SetDepthStencilSurface", {s.Serial(surface)}, r);
    return r;
}

Result NullDevice::GetDepthStencilSurface(Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = state_->depth;
    if (*surface == nullptr)
        return kNotFound;
    (*surface)->AddRef();
    return kOk;
}

Result NullDevice::GetBackBuffer(std::uint32_t index, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = nullptr;
    if (index != 0 || state_->backBuffer == nullptr)
        return kInvalidCall;
    *surface = state_->backBuffer;
    (*surface)->AddRef();
    return kOk;
}

namespace
{

bool StreamLocked(const DeviceState::Stream& stream)
{
    auto* buffer = dynamic_cast<const NullVertexBuffer*>(stream.buffer);
    return buffer != nullptr && buffer->IsLocked();
}

// The checks every draw shares; kOk means "go on".
Result CheckDraw(DeviceState& s, const char* name, PrimitiveType type, std::uint32_t primitiveCount,
                 bool fromStreams, bool indexed)
{
    if (!s.inScene)
    {
        s.Violate(GraphicsViolationKind::DrawOutsideScene, std::string(name) + " outside a scene");
        return kInvalidCall;
    }
    if (fromStreams)
    {
        for (std::size_t i = 0; i < s.streams.size(); ++i)
            if (StreamLocked(s.streams[i]))
                s.Violate(GraphicsViolationKind::DrawFromLockedBuffer,
                          std::string(name) + " from the locked vertex buffer of stream " +
                              std::to_string(i));
        auto* indices = dynamic_cast<const NullIndexBuffer*>(s.indices);
        if (indexed && indices != nullptr && indices->IsLocked())
            s.Violate(GraphicsViolationKind::DrawFromLockedBuffer,
                      std::string(name) + " from a locked index buffer");
    }
    if (primitiveCount == 0 || primitiveCount > s.script.caps.maxPrimitiveCount ||
        VertexCountOf(type, primitiveCount) == 0)
        return kInvalidCall;
    if (s.fvf == 0 && s.declaration == nullptr)
        return kInvalidCall;
    return kOk;
}

} // namespace

Result NullDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(s, "DrawPrimitive", type, primitiveCount, true, false);
    if (Succeeded(r))
    {
        const DeviceState::Stream& stream = s.streams[0];
        std::uint64_t end =
            (static_cast<std::uint64_t>(startVertex) + VertexCountOf(type, primitiveCount)) * stream.stride +
            stream.offset;
        if (stream.buffer == nullptr || stream.stride == 0 || end > stream.buffer->GetDesc().size)
            r = kInvalidCall;
    }
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    s.Log("DrawPrimitive", {static_cast<std::uint64_t>(type), startVertex, primitiveCount}, r);
    return r;
}

Result NullDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex,
                                        std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(s, "DrawIndexedPrimitive", type, primitiveCount, true, true);
    if (Succeeded(r))
    {
        const DeviceState::Stream& stream = s.streams[0];
        if (s.indices == nullptr || stream.buffer == nullptr || stream.stride == 0 || baseVertexIndex < 0)
        {
            r = kInvalidCall;
        }
        else
        {
            IndexBufferDesc ib = s.indices->GetDesc();
            std::uint64_t indexSize = ib.format == Format::Index32 ? 4 : 2;
            std::uint64_t indexEnd =
                (static_cast<std::uint64_t>(startIndex) + VertexCountOf(type, primitiveCount)) * indexSize;
            std::uint64_t vertexEnd =
                (static_cast<std::uint64_t>(baseVertexIndex) + minIndex + vertexCount) * stream.stride +
                stream.offset;
            if (indexEnd > ib.size || vertexEnd > stream.buffer->GetDesc().size)
                r = kInvalidCall;
        }
    }
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    s.Log("DrawIndexedPrimitive",
          {static_cast<std::uint64_t>(type),
           static_cast<std::uint64_t>(static_cast<std::int64_t>(baseVertexIndex)), minIndex, vertexCount,
           startIndex, primitiveCount},
          r);
    return r;
}

Result NullDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                   std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(s, "DrawPrimitiveUP", type, primitiveCount, false, false);
    if (Succeeded(r) && (vertices == nullptr || stride == 0))
        r = kInvalidCall;
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    Bind<VertexBuffer>(s.streams[0].buffer, nullptr);
    s.streams[0] = {};
    s.Log("DrawPrimitiveUP", {static_cast<std::uint64_t>(type), primitiveCount, stride}, r);
    return r;
}

Result NullDevice::DrawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex,
                                          std::uint32_t vertexCount, std::uint32_t primitiveCount,
                                          const void* indices, Format indexFormat, const void* vertices,
                                          std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(s, "DrawIndexedPrimitiveUP", type, primitiveCount, false, false);
    if (Succeeded(r) && (vertices == nullptr || indices == nullptr || stride == 0 ||
                         (indexFormat != Format::Index16 && indexFormat != Format::Index32)))
        r = kInvalidCall;
    if (Succeeded(r))
        s.record->primitivesDrawn += primitiveCount;
    Bind<VertexBuffer>(s.streams[0].buffer, nullptr);
    s.streams[0] = {};
    Bind<IndexBuffer>(s.indices, nullptr);
    s.Log("DrawIndexedPrimitiveUP",
          {static_cast<std::uint64_t>(type), minIndex, vertexCount, primitiveCount, stride}, r);
    return r;
}

Result NullDevice::GetRenderTargetData(Surface* renderTarget, Surface* destination)
{
    DeviceState& s = *state_;
    NullSurface* from = AsSurface(renderTarget);
    NullSurface* to = AsSurface(destination);
    Result r = kOk;
    if (from == nullptr || to == nullptr || (from->GetDesc().usage & kUsageRenderTarget) == 0 ||
        destination->GetPool() != Pool::SystemMem || from->GetImage().format != to->GetImage().format ||
        from->GetImage().width != to->GetImage().width || from->GetImage().height != to->GetImage().height ||
        from->GetDesc().multiSampleType != 0)
        r = kInvalidCall;
    else
        to->GetImage().bytes = from->GetImage().bytes;
    s.Log("GetRenderTargetData", {s.Serial(renderTarget), s.Serial(destination)}, r);
    return r;
}

Result NullDevice::GetFrontBufferData(Surface* destination)
{
    DeviceState& s = *state_;
    NullSurface* to = AsSurface(destination);
    auto done = [&](Result r)
    {
        s.Log("GetFrontBufferData", {s.Serial(destination)}, r);
        return r;
    };
    std::uint32_t width = s.params.windowed ? s.script.desktop.width : s.params.backBufferWidth;
    std::uint32_t height = s.params.windowed ? s.script.desktop.height : s.params.backBufferHeight;
    if (to == nullptr || to->GetImage().format != Format::A8R8G8B8 ||
        (destination->GetPool() != Pool::SystemMem && destination->GetPool() != Pool::Scratch) ||
        to->GetImage().width != width || to->GetImage().height != height)
        return done(kInvalidCall);
    if (s.cooperation != Cooperation::Operational)
        return done(kDeviceLost);
    // In a window the presented image sits at the desktop's top-left corner; the rest is black.
    Image& image = to->GetImage();
    std::fill(image.bytes.begin(), image.bytes.end(), std::uint8_t{0});
    std::uint32_t bytes = GetFormatInfo(s.frontFormat).blockBytes;
    for (std::uint32_t y = 0; y < std::min(height, s.frontHeight); ++y)
        for (std::uint32_t x = 0; x < std::min(width, s.frontWidth); ++x)
        {
            Color c = 0;
            DecodeColor(s.frontFormat,
                        s.front.data() + static_cast<std::size_t>(y) * s.frontWidth * bytes + x * bytes, &c);
            EncodeColor(Format::A8R8G8B8, c | 0xFF000000u,
                        image.bytes.data() + static_cast<std::size_t>(y) * image.rowPitch + x * 4);
        }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            image.bytes[static_cast<std::size_t>(y) * image.rowPitch + x * 4 + 3] = 0xFF;
    return done(kOk);
}

Result NullDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                                 const Point* destinationPoint)
{
    DeviceState& s = *state_;
    NullSurface* from = AsSurface(source);
    NullSurface* to = AsSurface(destination);
    auto done = [&](Result r)
    {
        s.Log("UpdateSurface", {s.Serial(source), s.Serial(destination)}, r);
        return r;
    };
    if (from == nullptr || to == nullptr || source->GetPool() != Pool::SystemMem ||
        destination->GetPool() != Pool::Default || from->GetImage().format != to->GetImage().format ||
        IsDepthFormat(from->GetImage().format) || GetFormatInfo(from->GetImage().format).compressed)
        return done(kInvalidCall);
    Image& src = from->GetImage();
    Image& dst = to->GetImage();
    Box box = BoxOf(src, sourceRect);
    if (box.left >= box.right || box.top >= box.bottom || box.right > src.width || box.bottom > src.height)
        return done(kInvalidCall);
    std::uint32_t dx =
        destinationPoint != nullptr ? static_cast<std::uint32_t>(std::max(0, destinationPoint->x)) : box.left;
    std::uint32_t dy =
        destinationPoint != nullptr ? static_cast<std::uint32_t>(std::max(0, destinationPoint->y)) : box.top;
    std::uint32_t w = box.right - box.left, h = box.bottom - box.top;
    if (dx + w > dst.width || dy + h > dst.height)
        return done(kInvalidCall);
    std::uint32_t bytes = GetFormatInfo(src.format).blockBytes;
    for (std::uint32_t y = 0; y < h; ++y)
        std::memcpy(dst.bytes.data() + static_cast<std::size_t>(dy + y) * dst.rowPitch + dx * bytes,
                    src.bytes.data() + static_cast<std::size_t>(box.top + y) * src.rowPitch +
                        box.left * bytes,
                    w * bytes);
    return done(kOk);
}

Result NullDevice::EvictManagedResources()
{
    state_->Log("EvictManagedResources", {});
    return kOk;
}

std::shared_ptr<NullDeviceRecord> NullDevice::GetRecord() const
{
    return state_->record;
}

void NullDevice::FailNextCreate(NullCreateKind kind, std::uint32_t count)
{
    state_->failCreates[kind] = count;
}

void NullDevice::FailNextReset(std::uint32_t count)
{
    state_->failResets = count;
}

void NullDevice::LoseDevice(std::uint32_t lostTests)
{
    state_->cooperation = Cooperation::Lost;
    state_->lostTestsLeft = lostTests;
    state_->Log("LoseDevice", {lostTests});
}

bool NullDevice::IsLost() const
{
    return state_->cooperation != Cooperation::Operational;
}

const PresentParameters& NullDevice::GetPresentParameters() const
{
    return state_->params;
}

std::uint32_t NullDevice::GetBehaviour() const
{
    return state_->behaviour;
}

bool NullDevice::InScene() const
{
    return state_->inScene;
}

std::size_t NullDevice::CountHeldObjects() const
{
    return static_cast<std::size_t>(std::count_if(state_->live.begin(), state_->live.end(),
                                                  [](const GraphicsObject* o)
                                                  { return o->GetRefCount() > 0; }));
}

Surface* NullDevice::GetBoundRenderTarget(std::uint32_t index) const
{
    return index < state_->renderTargets.size() ? state_->renderTargets[index] : nullptr;
}

Surface* NullDevice::GetBoundDepthStencil() const
{
    return state_->depth;
}

BaseTexture* NullDevice::GetBoundTexture(std::uint32_t stage) const
{
    return stage < kSamplerCount ? state_->textures[stage] : nullptr;
}

VertexBuffer* NullDevice::GetBoundStream(std::uint32_t stream) const
{
    return stream < state_->streams.size() ? state_->streams[stream].buffer : nullptr;
}

IndexBuffer* NullDevice::GetBoundIndices() const
{
    return state_->indices;
}

VertexDeclaration* NullDevice::GetBoundDeclaration() const
{
    return state_->declaration;
}

std::vector<std::uint8_t> NullDevice::ReadBytes(const GraphicsObject* object, std::uint32_t level,
                                                CubeFace face)
{
    auto* mutableObject = const_cast<GraphicsObject*>(object);
    if (auto* vb = dynamic_cast<NullVertexBuffer*>(mutableObject))
        return vb->Bytes();
    if (auto* ib = dynamic_cast<NullIndexBuffer*>(mutableObject))
        return ib->Bytes();
    if (auto* surface = dynamic_cast<NullSurface*>(mutableObject))
        return surface->GetImage().bytes;
    if (auto* texture = dynamic_cast<NullTexture*>(mutableObject))
        return texture->GetLevel(level) != nullptr ? texture->GetLevel(level)->bytes
                                                   : std::vector<std::uint8_t>{};
    if (auto* cube = dynamic_cast<NullCubeTexture*>(mutableObject))
        return cube->GetImage(face, level) != nullptr ? cube->GetImage(face, level)->bytes
                                                      : std::vector<std::uint8_t>{};
    if (auto* volume = dynamic_cast<NullVolumeTexture*>(mutableObject))
        return volume->GetLevel(level) != nullptr ? volume->GetLevel(level)->bytes
                                                  : std::vector<std::uint8_t>{};
    return {};
}

} // namespace plat
