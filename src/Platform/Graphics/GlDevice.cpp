#include "Platform/Graphics/GlDevice.h"

#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Window/Window.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace plat
{

using namespace gl;

namespace
{

// ---------------------------------------------------------------- resources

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

Box BoxOf(const Image& image, const Rect* rect)
{
    if (rect == nullptr)
        return {0, 0, image.width, image.height, 0, 1};
    if (rect->left < 0 || rect->top < 0 || rect->right < 0 || rect->bottom < 0)
        return {1, 1, 0, 0, 0, 1};
    return {static_cast<std::uint32_t>(rect->left),
            static_cast<std::uint32_t>(rect->top),
            static_cast<std::uint32_t>(rect->right),
            static_cast<std::uint32_t>(rect->bottom),
            0,
            1};
}

class GlBuffer
{
public:
    GlBuffer(std::shared_ptr<DeviceState> state, std::uint32_t size, std::uint32_t usage)
        : state_(std::move(state)), bytes_(size, 0)
    {
        glGenBuffers(1, &name_);
        glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(size), bytes_.data(),
                     (usage & kUsageDynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }
    ~GlBuffer()
    {
        if (state_->alive)
            glDeleteBuffers(1, &name_);
    }

    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags)
    {
        if (data == nullptr)
            return kInvalidCall;
        *data = nullptr;
        std::size_t length = bytes_.size();
        if (offset >= length || (size != 0 && size > length - offset) || locked_)
            return kInvalidCall;
        locked_ = true;
        lockOffset_ = offset;
        lockSize_ = size == 0 ? static_cast<std::uint32_t>(length - offset) : size;
        readOnly_ = (flags & kLockReadOnly) != 0;
        *data = bytes_.data() + offset;
        return kOk;
    }
    Result Unlock()
    {
        if (!locked_)
            return kInvalidCall;
        locked_ = false;
        if (!readOnly_ && state_->alive)
        {
            glBindBuffer(GL_COPY_WRITE_BUFFER, name_);
            glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
        }
        return kOk;
    }
    GLuint Name() const { return name_; }
    bool IsLocked() const { return locked_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    std::shared_ptr<DeviceState> state_;
    std::vector<std::uint8_t> bytes_;
    GLuint name_ = 0;
    bool locked_ = false;
    bool readOnly_ = false;
    std::uint32_t lockOffset_ = 0, lockSize_ = 0;
};

class GlVertexBuffer final : public VertexBuffer
{
public:
    GlVertexBuffer(std::shared_ptr<DeviceState> state, const VertexBufferDesc& desc)
        : VertexBuffer(desc.pool), state_(state), desc_(desc), buffer_(state, desc.size, desc.usage)
    {
        state_->Register(this);
    }
    ~GlVertexBuffer() override { state_->Unregister(this); }
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override
    {
        return buffer_.Lock(offset, size, data, flags);
    }
    Result Unlock() override { return buffer_.Unlock(); }
    VertexBufferDesc GetDesc() const override { return desc_; }
    GLuint Name() const { return buffer_.Name(); }

private:
    std::shared_ptr<DeviceState> state_;
    VertexBufferDesc desc_;
    GlBuffer buffer_;
};

class GlIndexBuffer final : public IndexBuffer
{
public:
    GlIndexBuffer(std::shared_ptr<DeviceState> state, const IndexBufferDesc& desc)
        : IndexBuffer(desc.pool), state_(state), desc_(desc), buffer_(state, desc.size, desc.usage)
    {
        state_->Register(this);
    }
    ~GlIndexBuffer() override { state_->Unregister(this); }
    Result Lock(std::uint32_t offset, std::uint32_t size, void** data, std::uint32_t flags) override
    {
        return buffer_.Lock(offset, size, data, flags);
    }
    Result Unlock() override { return buffer_.Unlock(); }
    IndexBufferDesc GetDesc() const override { return desc_; }
    GLuint Name() const { return buffer_.Name(); }

private:
    std::shared_ptr<DeviceState> state_;
    IndexBufferDesc desc_;
    GlBuffer buffer_;
};

class GlTexture final : public Texture, public GlTextureBase
{
public:
    GlTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
              std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
        : Texture(pool), GlTextureBase(state, GL_TEXTURE_2D, format, usage, pool), state_(state)
    {
        bool shadowed = Lockable();
        for (std::uint32_t i = 0; i < levels; ++i)
        {
            levels_.emplace_back(format, LevelSize(width, i), LevelSize(height, i), 1, shadowed);
            Allocate(GL_TEXTURE_2D, i, levels_.back());
        }
        Finish(levels);
        state_->Register(this);
    }
    ~GlTexture() override { state_->Unregister(this); }
    GraphicsObject* Object() override { return this; }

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
            new GlSurface(state_, DescOf(level), this, GL_TEXTURE_2D, level, &levels_[level], Lockable());
        return kOk;
    }
    Result LockRect(std::uint32_t level, LockedRect* locked, const Rect* rect, std::uint32_t flags) override
    {
        if (level >= levels_.size() || locked == nullptr)
            return kInvalidCall;
        void* bits = nullptr;
        Result r = LockImage(levels_[level], BoxOf(levels_[level], rect), flags, &bits);
        locked->bits = bits;
        locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(levels_[level].rowPitch) : 0;
        return r;
    }
    Result UnlockRect(std::uint32_t level) override
    {
        if (level >= levels_.size() || levels_[level].locks == 0)
            return kInvalidCall;
        Image& image = levels_[level];
        --image.locks;
        if (!image.readOnlyLock)
            UploadImage(GL_TEXTURE_2D, level, image);
        return kOk;
    }
    Result AddDirtyRect(const Rect*) override { return kOk; }

private:
    SurfaceDesc DescOf(std::uint32_t level) const
    {
        const Image& image = levels_[level];
        return {image.format, ResourceType::Surface, usage_, GetPool(), 0, 0, image.width, image.height};
    }

    std::shared_ptr<DeviceState> state_;
    std::vector<Image> levels_;
};

class GlCubeTexture final : public CubeTexture, public GlTextureBase
{
public:
    GlCubeTexture(std::shared_ptr<DeviceState> state, std::uint32_t edge, std::uint32_t levels,
                  std::uint32_t usage, Format format, Pool pool)
        : CubeTexture(pool), GlTextureBase(state, GL_TEXTURE_CUBE_MAP, format, usage, pool), state_(state),
          levelCount_(levels)
    {
        bool shadowed = Lockable();
        for (std::uint32_t face = 0; face < 6; ++face)
            for (std::uint32_t i = 0; i < levels; ++i)
            {
                images_.emplace_back(format, LevelSize(edge, i), LevelSize(edge, i), 1, shadowed);
                Allocate(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, i, images_.back());
            }
        Finish(levels);
        state_->Register(this);
    }
    ~GlCubeTexture() override { state_->Unregister(this); }
    GraphicsObject* Object() override { return this; }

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
        *surface = new GlSurface(state_, DescOf(level), this, FaceTarget(face), level, image, Lockable());
        return kOk;
    }
    Result LockRect(CubeFace face, std::uint32_t level, LockedRect* locked, const Rect* rect,
                    std::uint32_t flags) override
    {
        Image* image = GetImage(face, level);
        if (image == nullptr || locked == nullptr)
            return kInvalidCall;
        void* bits = nullptr;
        Result r = LockImage(*image, BoxOf(*image, rect), flags, &bits);
        locked->bits = bits;
        locked->pitch = Succeeded(r) ? static_cast<std::int32_t>(image->rowPitch) : 0;
        return r;
    }
    Result UnlockRect(CubeFace face, std::uint32_t level) override
    {
        Image* image = GetImage(face, level);
        if (image == nullptr || image->locks == 0)
            return kInvalidCall;
        --image->locks;
        if (!image->readOnlyLock)
            UploadImage(FaceTarget(face), level, *image);
        return kOk;
    }
    Result AddDirtyRect(CubeFace, const Rect*) override { return kOk; }

private:
    static GLenum FaceTarget(CubeFace face)
    {
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face);
    }
    Image* GetImage(CubeFace face, std::uint32_t level)
    {
        auto f = static_cast<std::uint32_t>(face);
        if (f >= 6 || level >= levelCount_)
            return nullptr;
        return &images_[f * levelCount_ + level];
    }
    SurfaceDesc DescOf(std::uint32_t level) const
    {
        const Image& image = images_[level];
        return {image.format, ResourceType::Surface, usage_, GetPool(), 0, 0, image.width, image.height};
    }

    std::shared_ptr<DeviceState> state_;
    std::uint32_t levelCount_;
    std::vector<Image> images_;
};

class GlVolumeTexture final : public VolumeTexture, public GlTextureBase
{
public:
    GlVolumeTexture(std::shared_ptr<DeviceState> state, std::uint32_t width, std::uint32_t height,
                    std::uint32_t depth, std::uint32_t levels, std::uint32_t usage, Format format, Pool pool)
        : VolumeTexture(pool), GlTextureBase(state, GL_TEXTURE_3D, format, usage, pool), state_(state)
    {
        bool shadowed = Lockable();
        for (std::uint32_t i = 0; i < levels; ++i)
        {
            levels_.emplace_back(format, LevelSize(width, i), LevelSize(height, i), LevelSize(depth, i),
                                 shadowed);
            Allocate(GL_TEXTURE_3D, i, levels_.back());
        }
        Finish(levels);
        state_->Register(this);
    }
    ~GlVolumeTexture() override { state_->Unregister(this); }
    GraphicsObject* Object() override { return this; }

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
        Result r = LockImage(image, box != nullptr ? *box : whole, flags, &bits);
        locked->bits = bits;
        locked->rowPitch = Succeeded(r) ? static_cast<std::int32_t>(image.rowPitch) : 0;
        locked->slicePitch = Succeeded(r) ? static_cast<std::int32_t>(image.slicePitch) : 0;
        return r;
    }
    Result UnlockBox(std::uint32_t level) override
    {
        if (level >= levels_.size() || levels_[level].locks == 0)
            return kInvalidCall;
        Image& image = levels_[level];
        --image.locks;
        if (!image.readOnlyLock)
            UploadImage(GL_TEXTURE_3D, level, image);
        return kOk;
    }
    Result AddDirtyBox(const Box*) override { return kOk; }

private:
    std::shared_ptr<DeviceState> state_;
    std::vector<Image> levels_;
};

class GlVertexDeclaration final : public VertexDeclaration
{
public:
    GlVertexDeclaration(std::shared_ptr<DeviceState> state, std::vector<VertexElement> elements)
        : state_(std::move(state)), elements_(std::move(elements))
    {
        state_->Register(this);
    }
    ~GlVertexDeclaration() override { state_->Unregister(this); }
    const std::vector<VertexElement>& GetElements() const override { return elements_; }

private:
    std::shared_ptr<DeviceState> state_;
    std::vector<VertexElement> elements_;
};

GlTextureBase* TextureBaseOf(BaseTexture* texture)
{
    return dynamic_cast<GlTextureBase*>(texture);
}

GlSurface* AsSurface(Surface* surface)
{
    return dynamic_cast<GlSurface*>(surface);
}

template <typename T> void Bind(T*& slot, T* object)
{
    if (object != nullptr)
        object->AddDeviceRef();
    T* old = slot;
    slot = object;
    if (old != nullptr)
        old->ReleaseDeviceRef();
}

// ---------------------------------------------------------------- state mapping

GLenum CompareFunc(std::uint32_t value)
{
    switch (value)
    {
    case kCmpNever:
        return GL_NEVER;
    case kCmpLess:
        return GL_LESS;
    case kCmpEqual:
        return GL_EQUAL;
    case kCmpLessEqual:
        return GL_LEQUAL;
    case kCmpGreater:
        return GL_GREATER;
    case kCmpNotEqual:
        return GL_NOTEQUAL;
    case kCmpGreaterEqual:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum BlendFactorOf(std::uint32_t value)
{
    switch (value)
    {
    case kBlendZero:
        return GL_ZERO;
    case kBlendSrcColor:
        return GL_SRC_COLOR;
    case kBlendInvSrcColor:
        return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case kBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDestAlpha:
        return GL_DST_ALPHA;
    case kBlendInvDestAlpha:
        return GL_ONE_MINUS_DST_ALPHA;
    case kBlendDestColor:
        return GL_DST_COLOR;
    case kBlendInvDestColor:
        return GL_ONE_MINUS_DST_COLOR;
    case kBlendSrcAlphaSat:
        return GL_SRC_ALPHA_SATURATE;
    case kBlendBlendFactor:
        return GL_CONSTANT_COLOR;
    case kBlendInvBlendFactor:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// The two old factors that set both sides at once.
constexpr std::uint32_t kBlendBothSrcAlpha = 12;
constexpr std::uint32_t kBlendBothInvSrcAlpha = 13;

void BlendPair(std::uint32_t src, std::uint32_t dst, GLenum* glSrc, GLenum* glDst)
{
    if (src == kBlendBothSrcAlpha)
    {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
        return;
    }
    if (src == kBlendBothInvSrcAlpha)
    {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
        return;
    }
    *glSrc = BlendFactorOf(src);
    *glDst = BlendFactorOf(dst);
}

GLenum BlendOpOf(std::uint32_t value)
{
    switch (value)
    {
    case kBlendOpSubtract:
        return GL_FUNC_SUBTRACT;
    case kBlendOpRevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case kBlendOpMin:
        return GL_MIN;
    case kBlendOpMax:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

GLenum StencilOpOf(std::uint32_t value)
{
    switch (value)
    {
    case kStencilOpZero:
        return GL_ZERO;
    case kStencilOpReplace:
        return GL_REPLACE;
    case kStencilOpIncrSat:
        return GL_INCR;
    case kStencilOpDecrSat:
        return GL_DECR;
    case kStencilOpInvert:
        return GL_INVERT;
    case kStencilOpIncr:
        return GL_INCR_WRAP;
    case kStencilOpDecr:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

GLenum AddressOf(std::uint32_t value)
{
    switch (value)
    {
    case kAddressMirror:
        return GL_MIRRORED_REPEAT;
    case kAddressClamp:
        return GL_CLAMP_TO_EDGE;
    case kAddressBorder:
        return GL_CLAMP_TO_BORDER;
    case kAddressMirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

GLenum PrimitiveMode(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return GL_POINTS;
    case PrimitiveType::LineList:
        return GL_LINES;
    case PrimitiveType::LineStrip:
        return GL_LINE_STRIP;
    case PrimitiveType::TriangleList:
        return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The attribute location of a vertex element; -1 for usages programs cannot read.
int AttributeLocation(const VertexElement& e)
{
    switch (e.usage)
    {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
        return e.usageIndex == 0 ? 0 : -1;
    case DeclUsage::BlendWeight:
        return e.usageIndex == 0 ? 1 : -1;
    case DeclUsage::BlendIndices:
        return e.usageIndex == 0 ? 2 : -1;
    case DeclUsage::Normal:
        return e.usageIndex == 0 ? 3 : -1;
    case DeclUsage::PointSize:
        return e.usageIndex == 0 ? 4 : -1;
    case DeclUsage::Color:
        return e.usageIndex < 2 ? 5 + e.usageIndex : -1;
    case DeclUsage::TexCoord:
        return e.usageIndex < 7 ? 7 + e.usageIndex : -1;
    case DeclUsage::Tangent:
        return e.usageIndex == 0 ? 14 : -1;
    case DeclUsage::Binormal:
        return e.usageIndex == 0 ? 15 : -1;
    default:
        return -1;
    }
}

struct AttributeFormat
{
    GLint size = 0; // GL_BGRA for colours
    GLenum type = 0;
    GLboolean normalized = GL_FALSE;
};

AttributeFormat AttributeFormatOf(DeclType type)
{
    switch (type)
    {
    case DeclType::Float1:
        return {1, GL_FLOAT, GL_FALSE};
    case DeclType::Float2:
        return {2, GL_FLOAT, GL_FALSE};
    case DeclType::Float3:
        return {3, GL_FLOAT, GL_FALSE};
    case DeclType::Float4:
        return {4, GL_FLOAT, GL_FALSE};
    case DeclType::Color:
        // Blue, green, red, alpha bytes: GL reorders them to red, green, blue, alpha.
        return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
    case DeclType::UByte4:
        return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case DeclType::Short2:
        return {2, GL_SHORT, GL_FALSE};
    case DeclType::Short4:
        return {4, GL_SHORT, GL_FALSE};
    case DeclType::UByte4N:
        return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case DeclType::Short2N:
        return {2, GL_SHORT, GL_TRUE};
    case DeclType::Short4N:
        return {4, GL_SHORT, GL_TRUE};
    case DeclType::UShort2N:
        return {2, GL_UNSIGNED_SHORT, GL_TRUE};
    case DeclType::UShort4N:
        return {4, GL_UNSIGNED_SHORT, GL_TRUE};
    case DeclType::UDec3:
        return {4, GL_UNSIGNED_INT_2_10_10_10_REV, GL_FALSE};
    case DeclType::Dec3N:
        return {4, GL_INT_2_10_10_10_REV, GL_TRUE};
    case DeclType::Float16x2:
        return {2, GL_HALF_FLOAT, GL_FALSE};
    case DeclType::Float16x4:
        return {4, GL_HALF_FLOAT, GL_FALSE};
    case DeclType::Unused:
        break;
    }
    return {};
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

bool ValidTextureFormat(Format format, std::uint32_t usage)
{
    GlFormat f = GetGlFormat(format);
    if (f.internalFormat == 0)
        return false;
    return !((usage & kUsageRenderTarget) != 0 && !f.renderable);
}

bool ValidPoolUsage(Pool pool, std::uint32_t usage)
{
    if (pool == Pool::Managed && (usage & kUsageDynamic) != 0)
        return false;
    if ((usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 && pool != Pool::Default)
        return false;
    return true;
}

void ColorOf(Color c, float out[4])
{
    out[0] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
    out[1] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
    out[2] = static_cast<float>(c & 0xFF) / 255.0f;
    out[3] = static_cast<float>(c >> 24) / 255.0f;
}

bool HasElement(const std::vector<VertexElement>& elements, DeclUsage usage, std::uint8_t index)
{
    return std::any_of(elements.begin(), elements.end(),
                       [&](const VertexElement& e) { return e.usage == usage && e.usageIndex == index; });
}

} // namespace

// ---------------------------------------------------------------- device

GlDevice* GlDevice::Create(std::shared_ptr<DeviceState> state, std::string* error)
{
    state->MakeCurrent();
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    bool clipControl = major > 4 || (major == 4 && minor >= 5);
    GLint extensions = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensions);
    for (GLint i = 0; i < extensions; ++i)
    {
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name == nullptr)
            continue;
        if (std::strcmp(name, "GL_ARB_clip_control") == 0)
            clipControl = true;
        if (std::strcmp(name, "GL_EXT_texture_filter_anisotropic") == 0 ||
            std::strcmp(name, "GL_ARB_texture_filter_anisotropic") == 0)
            state->anisotropy = true;
    }
    if (major < 3 || (major == 3 && minor < 3) || !clipControl)
    {
        if (error != nullptr)
            *error = "GL 3.3 with clip control is needed, the driver offers " + std::to_string(major) + "." +
                     std::to_string(minor);
        return nullptr;
    }
    std::string log;
    state->fixedFunction = FixedFunction::Create(state, &log);
    if (!state->fixedFunction)
    {
        if (error != nullptr)
            *error = "the fixed-function program does not build: " + log;
        return nullptr;
    }
    return new GlDevice(std::move(state));
}

GlDevice::GlDevice(std::shared_ptr<DeviceState> state) : state_(std::move(state))
{
    DeviceState& s = *state_;
    // Depth runs 0 to 1. Render targets keep their top row first, as the device's memory does: the
    // programs turn y over themselves (GlProgram) instead of asking for an upper-left origin,
    // because under that origin llvmpipe takes pixel centres on bottom edges where the device
    // takes them on top edges, and content made for the device puts edges on pixel centres.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_PROGRAM_POINT_SIZE);
    // With the top row first, GL's lower-left sprite origin is the sprite's top.
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    glGenVertexArrays(1, &s.vao);
    glBindVertexArray(s.vao);
    glGenFramebuffers(1, &s.drawFbo);
    glGenFramebuffers(1, &s.scratchFbo);
    glGenBuffers(1, &s.upVertices);
    glGenBuffers(1, &s.upIndices);
    glGenTextures(1, &s.frontTexture);
    glGenSamplers(static_cast<GLsizei>(s.samplers.size()), s.samplers.data());
    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
        glBindSampler(i, s.samplers[i]);
    GLint size = 4096;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    s.caps.maxTextureWidth = s.caps.maxTextureHeight = static_cast<std::uint32_t>(size);
    glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &size);
    s.caps.maxVolumeExtent = static_cast<std::uint32_t>(size);
    GLfloat points[2] = {1.0f, 64.0f};
    glGetFloatv(GL_POINT_SIZE_RANGE, points);
    s.caps.maxPointSize = points[1];
    BuildSwapChain();
}

GlDevice::~GlDevice() = default;

std::uint32_t GlDevice::AddRef()
{
    return ++state_->userRefs;
}

std::uint32_t GlDevice::Release()
{
    DeviceState& s = *state_;
    if (s.userRefs == 0)
        return 0;
    if (--s.userRefs > 0)
        return s.userRefs;
    s.MakeCurrent();
    DropBindings();
    DropSwapChain();
    std::uint32_t leaks = 0;
    for (GraphicsObject* object : s.live)
        if (object->GetRefCount() > 0)
            ++leaks;
    s.fixedFunction.reset();
    glDeleteVertexArrays(1, &s.vao);
    glDeleteFramebuffers(1, &s.drawFbo);
    glDeleteFramebuffers(1, &s.scratchFbo);
    glDeleteBuffers(1, &s.upVertices);
    glDeleteBuffers(1, &s.upIndices);
    glDeleteTextures(1, &s.frontTexture);
    glDeleteSamplers(static_cast<GLsizei>(s.samplers.size()), s.samplers.data());
    if (s.window != nullptr && !s.params.windowed)
        SDL_SetWindowFullscreen(s.window, 0);
    SDL_GL_MakeCurrent(s.window, nullptr);
    SDL_GL_DeleteContext(s.context);
    s.context = nullptr;
    s.alive = false; // objects users still hold stop calling GL
    s.set = nullptr;
    delete this;
    return leaks;
}

void GlDevice::BuildSwapChain()
{
    DeviceState& s = *state_;
    const PresentParameters& p = s.params;
    SurfaceDesc back{p.backBufferFormat, ResourceType::Surface, kUsageRenderTarget, Pool::Default,
                     p.multiSampleType,  p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
    s.backBuffer = new GlSurface(state_, back, GlSurface::Kind::BackBuffer,
                                 (p.flags & kPresentFlagLockableBackBuffer) != 0);
    s.backBuffer->AddDeviceRef();
    s.backBuffer->Release(); // the device's reference is the only one
    if (p.enableAutoDepthStencil)
    {
        SurfaceDesc depth{
            p.autoDepthStencilFormat, ResourceType::Surface, kUsageDepthStencil, Pool::Default,
            p.multiSampleType,        p.multiSampleQuality,  p.backBufferWidth,  p.backBufferHeight};
        s.autoDepth = new GlSurface(state_, depth, GlSurface::Kind::DepthStencil, false);
        s.autoDepth->AddDeviceRef();
        s.autoDepth->Release();
    }
    Bind(s.renderTarget, s.backBuffer);
    Bind(s.depth, s.autoDepth);
    for (std::uint32_t i = 0; i < kRenderStateLimit; ++i)
        s.renderStates[i] = DefaultRenderState(static_cast<RenderState>(i), p.enableAutoDepthStencil);
    for (auto& sampler : s.samplerStates)
        for (std::uint32_t i = 0; i < kSamplerStateLimit; ++i)
            sampler[i] = DefaultSamplerState(static_cast<SamplerState>(i));
    s.transforms.clear();
    s.viewport = {0, 0, p.backBufferWidth, p.backBufferHeight, 0.0f, 1.0f};
    s.fvf = 0;
    s.elements.clear();
    s.softwareVertexProcessing = (s.behaviour & kCreateSoftwareVertexProcessing) != 0;
    s.framebufferDirty = true;
    s.statesDirty = true;
    s.samplersDirty = 0xFFFF;
    s.frontWidth = p.backBufferWidth;
    s.frontHeight = p.backBufferHeight;
    s.presented = false;
    glBindTexture(GL_TEXTURE_2D, s.frontTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, static_cast<GLsizei>(s.frontWidth),
                 static_cast<GLsizei>(s.frontHeight), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (s.window != nullptr)
    {
        if (!p.windowed)
        {
            SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, static_cast<int>(p.backBufferWidth),
                                 static_cast<int>(p.backBufferHeight),
                                 static_cast<int>(p.fullScreenRefreshRate), nullptr};
            SDL_SetWindowDisplayMode(s.window, &mode);
            SDL_SetWindowFullscreen(s.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        }
        else
        {
            SDL_SetWindowFullscreen(s.window, 0);
        }
        bool immediate = p.presentationInterval == kPresentIntervalImmediate;
        SDL_GL_SetSwapInterval(immediate ? 0 : 1);
    }
}

void GlDevice::DropBindings()
{
    DeviceState& s = *state_;
    Bind<Surface>(s.renderTarget, nullptr);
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
    s.framebufferDirty = true;
}

void GlDevice::DropSwapChain()
{
    DeviceState& s = *state_;
    Surface* back = std::exchange(s.backBuffer, nullptr);
    Surface* depth = std::exchange(s.autoDepth, nullptr);
    if (back != nullptr)
        back->ReleaseDeviceRef();
    if (depth != nullptr)
        depth->ReleaseDeviceRef();
}

Result GlDevice::TestCooperativeLevel()
{
    return kOk;
}

Result GlDevice::Reset(PresentParameters* params)
{
    DeviceState& s = *state_;
    if (params == nullptr)
        return kInvalidCall;
    s.MakeCurrent();
    for (GraphicsObject* object : s.live)
        if (object->GetPool() == Pool::Default && object->GetRefCount() > 0)
            return kInvalidCall; // their owners were not told to let them go
    PresentParameters p = *params;
    if (p.deviceWindow == WindowHandle::None)
        p.deviceWindow = s.params.deviceWindow;
    if (p.windowed)
    {
        Rect client = GetClientRect(p.deviceWindow);
        if (p.backBufferWidth == 0)
            p.backBufferWidth = static_cast<std::uint32_t>(std::max(client.Width(), 1));
        if (p.backBufferHeight == 0)
            p.backBufferHeight = static_cast<std::uint32_t>(std::max(client.Height(), 1));
        if (p.backBufferFormat == Format::Unknown)
            p.backBufferFormat = Format::X8R8G8B8;
    }
    if (!IsBackBufferFormat(p.backBufferFormat) || p.backBufferWidth == 0 || p.backBufferHeight == 0 ||
        p.backBufferWidth > s.caps.maxTextureWidth || p.backBufferHeight > s.caps.maxTextureHeight ||
        p.multiSampleType != 0 ||
        (p.enableAutoDepthStencil && GetGlDepthFormat(p.autoDepthStencilFormat) == 0))
        return kInvalidCall;
    if (p.backBufferCount == 0)
        p.backBufferCount = 1;
    DropBindings();
    DropSwapChain();
    s.params = p;
    *params = p;
    s.inScene = false;
    BuildSwapChain();
    return kOk;
}

Result GlDevice::GetDeviceCaps(Caps* caps) const
{
    if (caps == nullptr)
        return kInvalidCall;
    *caps = state_->caps;
    return kOk;
}

Result GlDevice::GetDisplayMode(DisplayMode* mode) const
{
    if (mode == nullptr)
        return kInvalidCall;
    const PresentParameters& p = state_->params;
    if (p.windowed)
        *mode = state_->desktop;
    else
        *mode = {p.backBufferWidth, p.backBufferHeight, p.fullScreenRefreshRate, p.backBufferFormat};
    return kOk;
}

Result GlDevice::BeginScene()
{
    if (state_->inScene)
        return kInvalidCall;
    state_->inScene = true;
    return kOk;
}

Result GlDevice::EndScene()
{
    if (!state_->inScene)
        return kInvalidCall;
    state_->inScene = false;
    return kOk;
}

Result GlDevice::Present()
{
    DeviceState& s = *state_;
    if (s.inScene)
        return kInvalidCall;
    auto* back = AsSurface(s.backBuffer);
    if (back == nullptr)
        return kInvalidCall;
    s.MakeCurrent();
    Attachment a = back->GetAttachment();
    auto w = static_cast<GLint>(s.params.backBufferWidth), h = static_cast<GLint>(s.params.backBufferHeight);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    s.statesDirty = true;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.scratchFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, a.texture, 0);
    // The front buffer keeps the presented image for read-backs.
    glBindTexture(GL_TEXTURE_2D, s.frontTexture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    s.presented = true;
    if (s.window != nullptr)
    {
        // The window shows its bottom row first: the image goes in upside down, stretched to the window.
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(s.window, &dw, &dh);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, w, h, 0, dh, dw, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(s.window);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    return kOk;
}

void GlDevice::ApplyFramebuffer()
{
    DeviceState& s = *state_;
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    if (!s.framebufferDirty)
        return;
    s.framebufferDirty = false;
    Attachment color = s.renderTarget != nullptr ? AsSurface(s.renderTarget)->GetAttachment() : Attachment{};
    Attachment depth = s.depth != nullptr ? AsSurface(s.depth)->GetAttachment() : Attachment{};
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                           color.texture != 0 ? color.target : GL_TEXTURE_2D, color.texture, color.level);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                              depth.hasStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                              GL_RENDERBUFFER, depth.renderbuffer);
    s.statesDirty = true; // the depth test depends on whether a depth buffer is bound
}

void GlDevice::ApplyViewport()
{
    const Viewport& v = state_->viewport;
    glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

void GlDevice::ApplyStates()
{
    DeviceState& s = *state_;
    if (!s.statesDirty)
        return;
    s.statesDirty = false;
    auto rs = [&](RenderState state) { return s.renderStates[static_cast<std::uint32_t>(state)]; };
    glDisable(GL_SCISSOR_TEST);

    bool depthOn = rs(RenderState::ZEnable) != kZBufferFalse && s.depth != nullptr;
    if (depthOn)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareFunc(rs(RenderState::ZFunc)));
    glDepthMask(rs(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);

    // Front faces run clockwise on the screen, as the device's do; with y turned over GL sees them
    // counter-clockwise. Clockwise culling removes front faces.
    glFrontFace(GL_CCW);
    switch (rs(RenderState::CullMode))
    {
    case kCullCw:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
        break;
    case kCullCcw:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }
    switch (rs(RenderState::FillMode))
    {
    case kFillPoint:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case kFillWireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }

    if (rs(RenderState::AlphaBlendEnable) != 0)
    {
        glEnable(GL_BLEND);
        GLenum src = GL_ONE, dst = GL_ZERO, srcA = GL_ONE, dstA = GL_ZERO;
        BlendPair(rs(RenderState::SrcBlend), rs(RenderState::DestBlend), &src, &dst);
        GLenum op = BlendOpOf(rs(RenderState::BlendOp)), opA = op;
        if (rs(RenderState::SeparateAlphaBlendEnable) != 0)
        {
            BlendPair(rs(RenderState::SrcBlendAlpha), rs(RenderState::DestBlendAlpha), &srcA, &dstA);
            opA = BlendOpOf(rs(RenderState::BlendOpAlpha));
        }
        else
        {
            srcA = src;
            dstA = dst;
        }
        glBlendFuncSeparate(src, dst, srcA, dstA);
        glBlendEquationSeparate(op, opA);
        float factor[4];
        ColorOf(rs(RenderState::BlendFactor), factor);
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    else
    {
        glDisable(GL_BLEND);
    }

    if (rs(RenderState::StencilEnable) != 0)
    {
        glEnable(GL_STENCIL_TEST);
        auto ref = static_cast<GLint>(rs(RenderState::StencilRef));
        GLuint mask = rs(RenderState::StencilMask);
        bool twoSided = rs(RenderState::TwoSidedStencilMode) != 0;
        // Clockwise triangles (front faces) take the plain stencil states; counter-clockwise ones
        // the counter-clockwise set when two-sided stencil is on.
        glStencilFuncSeparate(GL_FRONT, CompareFunc(rs(RenderState::StencilFunc)), ref, mask);
        glStencilOpSeparate(GL_FRONT, StencilOpOf(rs(RenderState::StencilFail)),
                            StencilOpOf(rs(RenderState::StencilZFail)),
                            StencilOpOf(rs(RenderState::StencilPass)));
        RenderState func = twoSided ? RenderState::CcwStencilFunc : RenderState::StencilFunc;
        RenderState fail = twoSided ? RenderState::CcwStencilFail : RenderState::StencilFail;
        RenderState zFail = twoSided ? RenderState::CcwStencilZFail : RenderState::StencilZFail;
        RenderState pass = twoSided ? RenderState::CcwStencilPass : RenderState::StencilPass;
        glStencilFuncSeparate(GL_BACK, CompareFunc(rs(func)), ref, mask);
        glStencilOpSeparate(GL_BACK, StencilOpOf(rs(fail)), StencilOpOf(rs(zFail)), StencilOpOf(rs(pass)));
        glStencilMask(rs(RenderState::StencilWriteMask));
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
    }

    std::uint32_t write = rs(RenderState::ColorWriteEnable);
    glColorMask((write & 1) != 0, (write & 2) != 0, (write & 4) != 0, (write & 8) != 0);

    float bias = BitsFloat(rs(RenderState::DepthBias));
    float slope = BitsFloat(rs(RenderState::SlopeScaleDepthBias));
    if (bias != 0.0f || slope != 0.0f)
    {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_POLYGON_OFFSET_LINE);
        glEnable(GL_POLYGON_OFFSET_POINT);
        // The device's bias is in depth units; GL's in steps of a 24-bit buffer.
        glPolygonOffset(slope, bias * 16777215.0f);
    }
    else
    {
        glDisable(GL_POLYGON_OFFSET_FILL);
        glDisable(GL_POLYGON_OFFSET_LINE);
        glDisable(GL_POLYGON_OFFSET_POINT);
    }
}

void GlDevice::ApplySamplers()
{
    DeviceState& s = *state_;
    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
    {
        if ((s.samplersDirty & (1u << i)) == 0)
            continue;
        const auto& ss = s.samplerStates[i];
        auto get = [&](SamplerState state) { return ss[static_cast<std::uint32_t>(state)]; };
        GLuint sampler = s.samplers[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                            static_cast<GLint>(AddressOf(get(SamplerState::AddressU))));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
                            static_cast<GLint>(AddressOf(get(SamplerState::AddressV))));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R,
                            static_cast<GLint>(AddressOf(get(SamplerState::AddressW))));
        std::uint32_t mag = get(SamplerState::MagFilter), min = get(SamplerState::MinFilter);
        std::uint32_t mip = get(SamplerState::MipFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, mag >= kFilterLinear ? GL_LINEAR : GL_NEAREST);
        bool linear = min >= kFilterLinear;
        GLenum minFilter = linear ? GL_LINEAR : GL_NEAREST;
        if (mip == kFilterPoint)
            minFilter = linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        else if (mip >= kFilterLinear)
            minFilter = linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
        float border[4];
        ColorOf(get(SamplerState::BorderColor), border);
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
        glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, BitsFloat(get(SamplerState::MipMapLodBias)));
        glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, static_cast<float>(get(SamplerState::MaxMipLevel)));
        if (s.anisotropy)
        {
            float anisotropy = min == kFilterAnisotropic || mag == kFilterAnisotropic
                                   ? static_cast<float>(std::max(1u, get(SamplerState::MaxAnisotropy)))
                                   : 1.0f;
            glSamplerParameterf(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        }
    }
    s.samplersDirty = 0;
}

Result GlDevice::CheckDraw(PrimitiveType type, std::uint32_t primitiveCount) const
{
    const DeviceState& s = *state_;
    if (!s.inScene || primitiveCount == 0 || primitiveCount > s.caps.maxPrimitiveCount ||
        VertexCountOf(type, primitiveCount) == 0 || s.elements.empty() || s.renderTarget == nullptr)
        return kInvalidCall;
    return kOk;
}

bool GlDevice::PrepareDraw(PrimitiveType type, GLuint upBuffer, std::uint32_t upStride)
{
    DeviceState& s = *state_;
    s.MakeCurrent();
    ApplyFramebuffer();
    ApplyViewport();
    ApplyStates();
    ApplySamplers();
    auto rs = [&](RenderState state) { return s.renderStates[static_cast<std::uint32_t>(state)]; };

    for (std::uint32_t i = 0; i < kSamplerCount; ++i)
    {
        glActiveTexture(GL_TEXTURE0 + i);
        GlTextureBase* texture = TextureBaseOf(s.textures[i]);
        if (texture != nullptr)
        {
            glBindTexture(texture->Target(), texture->Name());
        }
        else
        {
            glBindTexture(GL_TEXTURE_2D, 0);
            glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            glBindTexture(GL_TEXTURE_3D, 0);
        }
    }
    glActiveTexture(GL_TEXTURE0);

    bool pretransformed = HasElement(s.elements, DeclUsage::PositionT, 0);
    const Viewport& v = s.viewport;
    DrawUniforms u;
    // Half a pixel right and down, in clip space after y is turned over.
    u.pixelShift[0] = 1.0f / static_cast<float>(std::max(1u, v.width));
    u.pixelShift[1] = 1.0f / static_cast<float>(std::max(1u, v.height));
    u.pointSize = BitsFloat(rs(RenderState::PointSize));
    u.alphaFunc = rs(RenderState::AlphaTestEnable) != 0 ? rs(RenderState::AlphaFunc) : kCmpAlways;
    u.alphaRef = static_cast<float>(rs(RenderState::AlphaRef) & 0xFF);
    u.pointSprite = type == PrimitiveType::PointList && rs(RenderState::PointSpriteEnable) != 0;

    if (s.set != nullptr)
    {
        static_cast<GlProgram*>(s.set)->Use(u);
    }
    else
    {
        FixedFunctionInputs in;
        auto transform = [&](TransformState t)
        {
            auto it = s.transforms.find(static_cast<std::uint32_t>(t));
            return it == s.transforms.end() ? Matrix{} : it->second;
        };
        in.worldView = transform(TransformState::World) * transform(TransformState::View);
        in.projection = transform(TransformState::Projection);
        in.pretransformed = pretransformed;
        in.viewport[0] = static_cast<float>(v.x);
        in.viewport[1] = static_cast<float>(v.y);
        in.viewport[2] = static_cast<float>(std::max(1u, v.width));
        in.viewport[3] = static_cast<float>(std::max(1u, v.height));
        in.depthRange[0] = v.minZ;
        in.depthRange[1] = v.maxZ;
        in.lighting = rs(RenderState::Lighting) != 0;
        ColorOf(rs(RenderState::Ambient), in.ambient);
        bool colorVertex = rs(RenderState::ColorVertex) != 0;
        auto source = [&](RenderState st) { return colorVertex ? static_cast<int>(rs(st)) : 0; };
        in.diffuseSource = source(RenderState::DiffuseMaterialSource);
        in.ambientSource = source(RenderState::AmbientMaterialSource);
        in.emissiveSource = source(RenderState::EmissiveMaterialSource);
        in.hasColor[0] = HasElement(s.elements, DeclUsage::Color, 0);
        in.hasColor[1] = HasElement(s.elements, DeclUsage::Color, 1);
        in.specular = rs(RenderState::SpecularEnable) != 0;
        GlTextureBase* stage0 = TextureBaseOf(s.textures[0]);
        in.textured = stage0 != nullptr && stage0->Target() == GL_TEXTURE_2D;
        in.vertexPointSize = HasElement(s.elements, DeclUsage::PointSize, 0);
        in.pointScale = rs(RenderState::PointScaleEnable) != 0;
        in.pointScaleAbc[0] = BitsFloat(rs(RenderState::PointScaleA));
        in.pointScaleAbc[1] = BitsFloat(rs(RenderState::PointScaleB));
        in.pointScaleAbc[2] = BitsFloat(rs(RenderState::PointScaleC));
        in.pointSizeRange[0] = BitsFloat(rs(RenderState::PointSizeMin));
        in.pointSizeRange[1] = std::min(BitsFloat(rs(RenderState::PointSizeMax)), s.caps.maxPointSize);
        in.pointSize = u.pointSize;
        s.fixedFunction->Program().Use(u);
        s.fixedFunction->Send(in);
    }

    glBindVertexArray(s.vao);
    for (GLuint i = 0; i < 16; ++i)
        glDisableVertexAttribArray(i);
    // Attributes the vertices lack: white diffuse, black specular, the rest zero.
    glVertexAttrib4f(5, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib4f(6, 0.0f, 0.0f, 0.0f, 0.0f);
    for (const VertexElement& e : s.elements)
    {
        int location = AttributeLocation(e);
        AttributeFormat f = AttributeFormatOf(e.type);
        if (location < 0 || f.size == 0 || e.stream >= s.streams.size())
            continue;
        GLuint buffer = upBuffer;
        std::uint32_t stride = upStride, offset = e.offset;
        if (upBuffer == 0)
        {
            const DeviceState::Stream& stream = s.streams[e.stream];
            auto* vb = dynamic_cast<GlVertexBuffer*>(stream.buffer);
            if (vb == nullptr)
                return false;
            buffer = vb->Name();
            stride = stream.stride;
            offset += stream.offset;
        }
        else if (e.stream != 0)
        {
            return false;
        }
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), f.size, f.type, f.normalized,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(std::uintptr_t{offset}));
    }
    return true;
}

Result GlDevice::DrawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    Result r = CheckDraw(type, primitiveCount);
    if (Failed(r))
        return r;
    if (!PrepareDraw(type, 0, 0))
        return kInvalidCall;
    glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex),
                 static_cast<GLsizei>(VertexCountOf(type, primitiveCount)));
    return kOk;
}

Result GlDevice::DrawIndexedPrimitive(PrimitiveType type, std::int32_t baseVertexIndex, std::uint32_t,
                                      std::uint32_t, std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    Result r = CheckDraw(type, primitiveCount);
    auto* ib = dynamic_cast<GlIndexBuffer*>(state_->indices);
    if (Failed(r) || ib == nullptr)
        return kInvalidCall;
    std::uint32_t indexSize = ib->GetDesc().format == Format::Index32 ? 4 : 2;
    std::uint64_t end =
        (static_cast<std::uint64_t>(startIndex) + VertexCountOf(type, primitiveCount)) * indexSize;
    if (end > ib->GetDesc().size || !PrepareDraw(type, 0, 0))
        return kInvalidCall;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->Name());
    glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(VertexCountOf(type, primitiveCount)),
                             indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void*>(std::uintptr_t{startIndex} * indexSize),
                             baseVertexIndex);
    return kOk;
}

Result GlDevice::DrawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* vertices,
                                 std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r) && (vertices == nullptr || stride == 0))
        r = kInvalidCall;
    if (Succeeded(r))
    {
        s.MakeCurrent();
        std::uint32_t count = VertexCountOf(type, primitiveCount);
        glBindBuffer(GL_ARRAY_BUFFER, s.upVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{count} * stride), vertices,
                     GL_STREAM_DRAW);
        if (PrepareDraw(type, s.upVertices, stride))
            glDrawArrays(PrimitiveMode(type), 0, static_cast<GLsizei>(count));
        else
            r = kInvalidCall;
    }
    Bind<VertexBuffer>(s.streams[0].buffer, nullptr);
    s.streams[0] = {};
    return r;
}

Result GlDevice::DrawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                        std::uint32_t primitiveCount, const void* indices, Format indexFormat,
                                        const void* vertices, std::uint32_t stride)
{
    DeviceState& s = *state_;
    Result r = CheckDraw(type, primitiveCount);
    if (Succeeded(r) && (vertices == nullptr || indices == nullptr || stride == 0 ||
                         (indexFormat != Format::Index16 && indexFormat != Format::Index32)))
        r = kInvalidCall;
    if (Succeeded(r))
    {
        s.MakeCurrent();
        std::uint32_t indexSize = indexFormat == Format::Index32 ? 4 : 2;
        std::uint32_t count = VertexCountOf(type, primitiveCount);
        glBindBuffer(GL_ARRAY_BUFFER, s.upVertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>((std::size_t{minIndex} + vertexCount) * stride),
                     vertices, GL_STREAM_DRAW);
        if (PrepareDraw(type, s.upVertices, stride))
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.upIndices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(std::size_t{count} * indexSize),
                         indices, GL_STREAM_DRAW);
            glDrawElements(PrimitiveMode(type), static_cast<GLsizei>(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
        }
        else
        {
            r = kInvalidCall;
        }
    }
    Bind<VertexBuffer>(s.streams[0].buffer, nullptr);
    s.streams[0] = {};
    Bind<IndexBuffer>(s.indices, nullptr);
    return r;
}

Result GlDevice::Clear(std::uint32_t flags, Color color, float z, std::uint32_t stencil)
{
    DeviceState& s = *state_;
    if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0 || !(z >= 0.0f && z <= 1.0f))
        return kInvalidCall;
    if ((flags & (kClearZBuffer | kClearStencil)) != 0 && s.depth == nullptr)
        return kInvalidCall;
    if ((flags & kClearStencil) != 0 && GetFormatInfo(s.depth->GetDesc().format).stencilBits == 0)
        return kInvalidCall;
    s.MakeCurrent();
    ApplyFramebuffer();
    const Viewport& v = s.viewport;
    // Clears reach the viewport only, whatever the masks say.
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
              static_cast<GLsizei>(v.height));
    GLbitfield bits = 0;
    if ((flags & kClearTarget) != 0)
    {
        float c[4];
        ColorOf(color, c);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(c[0], c[1], c[2], c[3]);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & kClearZBuffer) != 0)
    {
        glDepthMask(GL_TRUE);
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & kClearStencil) != 0)
    {
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    s.statesDirty = true;
    return kOk;
}

Result GlDevice::ColorFill(Surface* surface, const Rect* rect, Color color)
{
    DeviceState& s = *state_;
    GlSurface* target = AsSurface(surface);
    if (target == nullptr || surface->GetPool() != Pool::Default)
        return kInvalidCall;
    SurfaceDesc d = target->GetDesc();
    Box box{0, 0, d.width, d.height, 0, 1};
    if (rect != nullptr)
    {
        if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top ||
            static_cast<std::uint32_t>(rect->right) > d.width ||
            static_cast<std::uint32_t>(rect->bottom) > d.height)
            return kInvalidCall;
        box = {static_cast<std::uint32_t>(rect->left),
               static_cast<std::uint32_t>(rect->top),
               static_cast<std::uint32_t>(rect->right),
               static_cast<std::uint32_t>(rect->bottom),
               0,
               1};
    }
    if (target->GetKind() == GlSurface::Kind::Memory)
    {
        Image& image = target->GetImage();
        std::uint8_t pixel[16] = {};
        if (!EncodeColor(image.format, color, pixel))
            return kInvalidCall;
        std::uint32_t bytes = GetFormatInfo(image.format).blockBytes;
        for (std::uint32_t y = box.top; y < box.bottom; ++y)
            for (std::uint32_t x = box.left; x < box.right; ++x)
                std::memcpy(image.bytes.data() + std::size_t{y} * image.rowPitch + x * bytes, pixel, bytes);
        return kOk;
    }
    Attachment a = target->GetAttachment();
    if (a.texture == 0)
        return kInvalidCall;
    s.MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, s.scratchFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, a.target, a.texture, a.level);
    glEnable(GL_SCISSOR_TEST);
    glScissor(static_cast<GLint>(box.left), static_cast<GLint>(box.top),
              static_cast<GLsizei>(box.right - box.left), static_cast<GLsizei>(box.bottom - box.top));
    float c[4];
    ColorOf(color, c);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c[0], c[1], c[2], c[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, s.drawFbo);
    s.statesDirty = true;
    return kOk;
}

Result GlDevice::CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels,
                               std::uint32_t usage, Format format, Pool pool, Texture** texture)
{
    DeviceState& s = *state_;
    if (texture == nullptr)
        return kInvalidCall;
    *texture = nullptr;
    std::uint32_t chain = FullChain(width, height);
    if (width == 0 || height == 0 || width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight ||
        levels > chain || !ValidTextureFormat(format, usage) || !ValidPoolUsage(pool, usage) ||
        (usage & kUsageDepthStencil) != 0)
        return kInvalidCall;
    s.MakeCurrent();
    *texture = new GlTexture(state_, width, height, levels == 0 ? chain : levels, usage, format, pool);
    return kOk;
}

Result GlDevice::CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage,
                                   Format format, Pool pool, CubeTexture** texture)
{
    DeviceState& s = *state_;
    if (texture == nullptr)
        return kInvalidCall;
    *texture = nullptr;
    std::uint32_t chain = FullChain(edge, edge);
    if (edge == 0 || edge > s.caps.maxTextureWidth || levels > chain || !ValidTextureFormat(format, usage) ||
        !ValidPoolUsage(pool, usage) || (usage & kUsageDepthStencil) != 0)
        return kInvalidCall;
    s.MakeCurrent();
    *texture = new GlCubeTexture(state_, edge, levels == 0 ? chain : levels, usage, format, pool);
    return kOk;
}

Result GlDevice::CreateVolumeTexture(std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                                     std::uint32_t levels, std::uint32_t usage, Format format, Pool pool,
                                     VolumeTexture** texture)
{
    DeviceState& s = *state_;
    if (texture == nullptr)
        return kInvalidCall;
    *texture = nullptr;
    std::uint32_t chain = FullChain(width, height, depth);
    std::uint32_t limit = s.caps.maxVolumeExtent;
    if (width == 0 || height == 0 || depth == 0 || width > limit || height > limit || depth > limit ||
        levels > chain || !ValidTextureFormat(format, usage) || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0)
        return kInvalidCall;
    s.MakeCurrent();
    *texture =
        new GlVolumeTexture(state_, width, height, depth, levels == 0 ? chain : levels, usage, format, pool);
    return kOk;
}

Result GlDevice::CreateVertexBuffer(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool,
                                    VertexBuffer** buffer)
{
    if (buffer == nullptr)
        return kInvalidCall;
    *buffer = nullptr;
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 || (fvf != 0 && FvfVertexSize(fvf) == 0))
        return kInvalidCall;
    state_->MakeCurrent();
    *buffer = new GlVertexBuffer(state_,
                                 {Format::VertexData, ResourceType::VertexBuffer, usage, pool, length, fvf});
    return kOk;
}

Result GlDevice::CreateIndexBuffer(std::uint32_t length, std::uint32_t usage, Format format, Pool pool,
                                   IndexBuffer** buffer)
{
    if (buffer == nullptr)
        return kInvalidCall;
    *buffer = nullptr;
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 ||
        (format != Format::Index16 && format != Format::Index32))
        return kInvalidCall;
    state_->MakeCurrent();
    *buffer = new GlIndexBuffer(state_, {format, ResourceType::IndexBuffer, usage, pool, length});
    return kOk;
}

Result GlDevice::CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, Format format,
                                           MultiSampleType multiSample, std::uint32_t quality, bool,
                                           Surface** surface)
{
    DeviceState& s = *state_;
    if (surface == nullptr)
        return kInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight ||
        GetGlDepthFormat(format) == 0 || multiSample != 0 || quality != 0)
        return kInvalidCall;
    s.MakeCurrent();
    SurfaceDesc desc{format, ResourceType::Surface, kUsageDepthStencil, Pool::Default, 0, 0, width, height};
    *surface = new GlSurface(state_, desc, GlSurface::Kind::DepthStencil, false);
    return kOk;
}

Result GlDevice::CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, Format format,
                                             Pool pool, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = nullptr;
    if (width == 0 || height == 0 || pool == Pool::Managed || GetFormatInfo(format).blockBytes == 0 ||
        IsDepthFormat(format))
        return kInvalidCall;
    SurfaceDesc desc{format, ResourceType::Surface, 0, pool, 0, 0, width, height};
    *surface = new GlSurface(state_, desc, GlSurface::Kind::Memory, true);
    return kOk;
}

Result GlDevice::CreateVertexDeclaration(const VertexElement* elements, VertexDeclaration** declaration)
{
    if (declaration == nullptr || elements == nullptr)
        return kInvalidCall;
    *declaration = nullptr;
    std::vector<VertexElement> list;
    for (const VertexElement* e = elements;; ++e)
    {
        if (list.size() > 64)
            return kInvalidCall;
        if (IsDeclEnd(*e))
            break;
        if (e->type >= DeclType::Unused || e->stream >= 16)
            return kInvalidCall;
        for (const VertexElement& seen : list)
            if (seen.usage == e->usage && seen.usageIndex == e->usageIndex)
                return kInvalidCall;
        list.push_back(*e);
    }
    list.push_back(kDeclEnd);
    *declaration = new GlVertexDeclaration(state_, std::move(list));
    return kOk;
}

Result GlDevice::SetVertexDeclaration(VertexDeclaration* declaration)
{
    DeviceState& s = *state_;
    Bind(s.declaration, declaration);
    s.fvf = 0;
    s.elements.clear();
    if (declaration != nullptr)
        for (const VertexElement& e : declaration->GetElements())
            if (!IsDeclEnd(e))
                s.elements.push_back(e);
    return kOk;
}

Result GlDevice::SetFVF(std::uint32_t fvf)
{
    DeviceState& s = *state_;
    std::vector<VertexElement> elements;
    if (fvf != 0 && (FvfVertexSize(fvf) == 0 || !DeclarationFromFvf(fvf, elements)))
        return kInvalidCall;
    Bind<VertexDeclaration>(s.declaration, nullptr);
    s.fvf = fvf;
    s.elements.clear();
    for (const VertexElement& e : elements)
        if (!IsDeclEnd(e))
            s.elements.push_back(e);
    return kOk;
}

std::uint32_t GlDevice::GetFVF() const
{
    return state_->fvf;
}

Result GlDevice::SetStreamSource(std::uint32_t stream, VertexBuffer* buffer, std::uint32_t offset,
                                 std::uint32_t stride)
{
    DeviceState& s = *state_;
    if (stream >= s.streams.size())
        return kInvalidCall;
    Bind(s.streams[stream].buffer, buffer);
    s.streams[stream].offset = offset;
    s.streams[stream].stride = stride;
    return kOk;
}

Result GlDevice::SetIndices(IndexBuffer* buffer)
{
    Bind(state_->indices, buffer);
    return kOk;
}

Result GlDevice::SetRenderState(RenderState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    if (index >= kRenderStateLimit)
        return kInvalidCall;
    state_->renderStates[index] = value;
    state_->statesDirty = true;
    return kOk;
}

std::uint32_t GlDevice::GetRenderState(RenderState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return index < kRenderStateLimit ? state_->renderStates[index] : 0;
}

Result GlDevice::SetSamplerState(std::uint32_t sampler, SamplerState state, std::uint32_t value)
{
    auto index = static_cast<std::uint32_t>(state);
    if (sampler >= kSamplerCount || index >= kSamplerStateLimit)
        return kInvalidCall;
    state_->samplerStates[sampler][index] = value;
    state_->samplersDirty |= 1u << sampler;
    return kOk;
}

std::uint32_t GlDevice::GetSamplerState(std::uint32_t sampler, SamplerState state) const
{
    auto index = static_cast<std::uint32_t>(state);
    return sampler < kSamplerCount && index < kSamplerStateLimit ? state_->samplerStates[sampler][index] : 0;
}

Result GlDevice::SetTexture(std::uint32_t stage, BaseTexture* texture)
{
    if (stage >= kSamplerCount || (texture != nullptr && TextureBaseOf(texture) == nullptr))
        return kInvalidCall;
    Bind(state_->textures[stage], texture);
    return kOk;
}

Result GlDevice::SetTransform(TransformState state, const Matrix& matrix)
{
    state_->transforms[static_cast<std::uint32_t>(state)] = matrix;
    return kOk;
}

Result GlDevice::GetTransform(TransformState state, Matrix* matrix) const
{
    if (matrix == nullptr)
        return kInvalidCall;
    auto it = state_->transforms.find(static_cast<std::uint32_t>(state));
    *matrix = it == state_->transforms.end() ? Matrix{} : it->second;
    return kOk;
}

Result GlDevice::SetViewport(const Viewport& v)
{
    DeviceState& s = *state_;
    SurfaceDesc target = s.renderTarget != nullptr ? s.renderTarget->GetDesc() : SurfaceDesc{};
    if (static_cast<std::uint64_t>(v.x) + v.width > target.width ||
        static_cast<std::uint64_t>(v.y) + v.height > target.height || !(v.minZ >= 0.0f && v.minZ <= 1.0f) ||
        !(v.maxZ >= 0.0f && v.maxZ <= 1.0f))
        return kInvalidCall;
    s.viewport = v;
    return kOk;
}

Result GlDevice::GetViewport(Viewport* viewport) const
{
    if (viewport == nullptr)
        return kInvalidCall;
    *viewport = state_->viewport;
    return kOk;
}

Result GlDevice::SetSoftwareVertexProcessing(bool on)
{
    DeviceState& s = *state_;
    if ((s.behaviour & kCreateMixedVertexProcessing) != 0)
        s.softwareVertexProcessing = on;
    else if (((s.behaviour & kCreateSoftwareVertexProcessing) != 0) != on)
        return kInvalidCall;
    return kOk;
}

bool GlDevice::GetSoftwareVertexProcessing() const
{
    return state_->softwareVertexProcessing;
}

Result GlDevice::SetRenderTarget(std::uint32_t index, Surface* surface)
{
    DeviceState& s = *state_;
    GlSurface* target = AsSurface(surface);
    if (index != 0 || target == nullptr || (surface->GetDesc().usage & kUsageRenderTarget) == 0 ||
        target->GetAttachment().texture == 0)
        return kInvalidCall;
    Bind(s.renderTarget, surface);
    SurfaceDesc d = surface->GetDesc();
    s.viewport = {0, 0, d.width, d.height, 0.0f, 1.0f};
    s.framebufferDirty = true;
    return kOk;
}

Result GlDevice::GetRenderTarget(std::uint32_t index, Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = index == 0 ? state_->renderTarget : nullptr;
    if (*surface == nullptr)
        return index == 0 ? kNotFound : kInvalidCall;
    (*surface)->AddRef();
    return kOk;
}

Result GlDevice::SetDepthStencilSurface(Surface* surface)
{
    DeviceState& s = *state_;
    if (surface != nullptr &&
        (AsSurface(surface) == nullptr || (surface->GetDesc().usage & kUsageDepthStencil) == 0))
        return kInvalidCall;
    Bind(s.depth, surface);
    s.framebufferDirty = true;
    return kOk;
}

Result GlDevice::GetDepthStencilSurface(Surface** surface)
{
    if (surface == nullptr)
        return kInvalidCall;
    *surface = state_->depth;
    if (*surface == nullptr)
        return kNotFound;
    (*surface)->AddRef();
    return kOk;
}

Result GlDevice::GetBackBuffer(std::uint32_t index, Surface** surface)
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
    if (from == nullptr || to == nullptr || (from->GetDesc().usage & kUsageRenderTarget) == 0 ||
        destination->GetPool() != Pool::SystemMem || to->GetImage().bytes.empty() ||
        from->GetDesc().format != to->GetDesc().format || from->GetDesc().width != to->GetDesc().width ||
        from->GetDesc().height != to->GetDesc().height || from->GetAttachment().texture == 0)
        return kInvalidCall;
    GlFormat f = GetGlFormat(from->GetDesc().format);
    if (f.format == 0)
        return kInvalidCall;
    state_->MakeCurrent();
    ReadColor(*from, to->GetImage().bytes.data(), f.format, f.type);
    to->Upload();
    return kOk;
}

Result GlDevice::GetFrontBufferData(Surface* destination)
{
    DeviceState& s = *state_;
    GlSurface* to = AsSurface(destination);
    std::uint32_t width = s.params.windowed ? s.desktop.width : s.params.backBufferWidth;
    std::uint32_t height = s.params.windowed ? s.desktop.height : s.params.backBufferHeight;
    if (to == nullptr || to->GetImage().bytes.empty() || to->GetDesc().format != Format::A8R8G8B8 ||
        (destination->GetPool() != Pool::SystemMem && destination->GetPool() != Pool::Scratch) ||
        to->GetDesc().width != width || to->GetDesc().height != height)
        return kInvalidCall;
    s.MakeCurrent();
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
    if (s.params.windowed)
        origin = ClientOrigin(s.params.deviceWindow);
    Image& image = to->GetImage();
    for (std::uint32_t y = 0; y < height; ++y)
    {
        std::uint8_t* row = image.bytes.data() + std::size_t{y} * image.rowPitch;
        std::memset(row, 0, std::size_t{width} * 4);
        long sy = static_cast<long>(y) - origin.y;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            long sx = static_cast<long>(x) - origin.x;
            if (sy >= 0 && sx >= 0 && sy < static_cast<long>(s.frontHeight) &&
                sx < static_cast<long>(s.frontWidth))
                std::memcpy(row + x * 4,
                            front.data() + (std::size_t(sy) * s.frontWidth + std::size_t(sx)) * 4, 3);
            row[x * 4 + 3] = 0xFF;
        }
    }
    to->Upload();
    return kOk;
}

Result GlDevice::UpdateSurface(Surface* source, const Rect* sourceRect, Surface* destination,
                               const Point* destinationPoint)
{
    GlSurface* from = AsSurface(source);
    GlSurface* to = AsSurface(destination);
    if (from == nullptr || to == nullptr || source->GetPool() != Pool::SystemMem ||
        destination->GetPool() != Pool::Default || from->GetDesc().format != to->GetDesc().format ||
        IsDepthFormat(from->GetDesc().format) || GetFormatInfo(from->GetDesc().format).compressed ||
        from->GetImage().bytes.empty())
        return kInvalidCall;
    Image& src = from->GetImage();
    Box box = BoxOf(src, sourceRect);
    if (box.left >= box.right || box.top >= box.bottom || box.right > src.width || box.bottom > src.height)
        return kInvalidCall;
    std::uint32_t dx =
        destinationPoint != nullptr ? static_cast<std::uint32_t>(std::max(0, destinationPoint->x)) : box.left;
    std::uint32_t dy =
        destinationPoint != nullptr ? static_cast<std::uint32_t>(std::max(0, destinationPoint->y)) : box.top;
    std::uint32_t w = box.right - box.left, h = box.bottom - box.top;
    SurfaceDesc dd = to->GetDesc();
    if (dx + w > dd.width || dy + h > dd.height)
        return kInvalidCall;
    std::uint32_t bytes = GetFormatInfo(src.format).blockBytes;
    Image& dst = to->GetImage();
    if (!dst.bytes.empty())
    {
        for (std::uint32_t y = 0; y < h; ++y)
            std::memcpy(dst.bytes.data() + std::size_t{dy + y} * dst.rowPitch + dx * bytes,
                        src.bytes.data() + std::size_t{box.top + y} * src.rowPitch + box.left * bytes,
                        w * bytes);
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
    if (a.texture == 0 || a.target == GL_TEXTURE_3D || f.format == 0)
        return kInvalidCall;
    state_->MakeCurrent();
    glBindTexture(a.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP, a.texture);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(src.rowPitch / bytes));
    glTexSubImage2D(a.target, a.level, static_cast<GLint>(dx), static_cast<GLint>(dy),
                    static_cast<GLsizei>(w), static_cast<GLsizei>(h), f.format, f.type,
                    src.bytes.data() + std::size_t{box.top} * src.rowPitch + box.left * bytes);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    return kOk;
}

Result GlDevice::EvictManagedResources()
{
    return kOk;
}

Result GlDevice::CreateProgram(std::string_view vertexSource, std::string_view fragmentSource,
                               std::unique_ptr<ShaderProgram>* program, std::string* log)
{
    if (program == nullptr)
        return kInvalidCall;
    program->reset();
    state_->MakeCurrent();
    std::unique_ptr<GlProgram> made = GlProgram::Create(state_, vertexSource, fragmentSource, log);
    if (!made)
        return kFail;
    *program = std::move(made);
    return kOk;
}

Result GlDevice::SetProgram(ShaderProgram* program)
{
    if (program != nullptr && dynamic_cast<GlProgram*>(program) == nullptr)
        return kInvalidCall;
    state_->set = program;
    return kOk;
}

ShaderProgram* GlDevice::GetProgram() const
{
    return state_->set;
}

} // namespace plat
