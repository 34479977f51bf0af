#pragma once
// Numbers, flags and records of the graphics device. The renderer was written against these
// values (format codes, pools, usages, lock flags, state numbers), so they keep them; the names
// are ours. Colours are packed 0xAARRGGBB; 32-bit pixels are stored blue, green, red, alpha.
#include "Platform/Window/Messages.h"

#include <cstdint>

namespace plat
{

// Results: 0 is success, negative values are failures.
using Result = std::int32_t;
inline constexpr Result kOk = 0;
inline constexpr Result kFail = static_cast<Result>(0x80004005u);
inline constexpr Result kOutOfMemory = static_cast<Result>(0x8007000Eu);
inline constexpr Result kInvalidCall = static_cast<Result>(0x8876086Cu);
inline constexpr Result kNotAvailable = static_cast<Result>(0x8876086Au);
inline constexpr Result kNotFound = static_cast<Result>(0x88760866u);
inline constexpr Result kDeviceLost = static_cast<Result>(0x88760868u);
inline constexpr Result kDeviceNotReset = static_cast<Result>(0x88760869u);
inline constexpr Result kOutOfVideoMemory = static_cast<Result>(0x8876017Cu);
inline constexpr bool Succeeded(Result r)
{
    return r >= 0;
}
inline constexpr bool Failed(Result r)
{
    return r < 0;
}

using Color = std::uint32_t; // 0xAARRGGBB

constexpr std::uint32_t FourCC(char a, char b, char c, char d)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(d)) << 24;
}

enum class Format : std::uint32_t
{
    Unknown = 0,
    R8G8B8 = 20,
    A8R8G8B8 = 21,
    X8R8G8B8 = 22,
    R5G6B5 = 23,
    X1R5G5B5 = 24,
    A1R5G5B5 = 25,
    A4R4G4B4 = 26,
    A8 = 28,
    X4R4G4B4 = 30,
    A8B8G8R8 = 32,
    X8B8G8R8 = 33,
    G16R16 = 34,
    A16B16G16R16 = 36,
    L8 = 50,
    A8L8 = 51,
    D16Lockable = 70,
    D32 = 71,
    D15S1 = 73,
    D24S8 = 75,
    D24X8 = 77,
    D24X4S4 = 79,
    D16 = 80,
    L16 = 81,
    D32FLockable = 82,
    D24FS8 = 83,
    VertexData = 100,
    Index16 = 101,
    Index32 = 102,
    R16F = 111,
    G16R16F = 112,
    A16B16G16R16F = 113,
    R32F = 114,
    G32R32F = 115,
    A32B32G32R32F = 116,
    Dxt1 = FourCC('D', 'X', 'T', '1'),
    Dxt2 = FourCC('D', 'X', 'T', '2'),
    Dxt3 = FourCC('D', 'X', 'T', '3'),
    Dxt4 = FourCC('D', 'X', 'T', '4'),
    Dxt5 = FourCC('D', 'X', 'T', '5'),
};

enum class Pool : std::uint32_t
{
    Default = 0,   // device memory: must be released before a reset and made again after it
    Managed = 1,   // kept by the device across resets
    SystemMem = 2, // processor memory
    Scratch = 3,
};

enum class ResourceType : std::uint32_t
{
    Surface = 1,
    Volume = 2,
    Texture = 3,
    VolumeTexture = 4,
    CubeTexture = 5,
    VertexBuffer = 6,
    IndexBuffer = 7,
    VertexDeclaration = 8, // not a pool resource; reported as Managed, it survives resets
};

// Usage bits.
inline constexpr std::uint32_t kUsageRenderTarget = 0x1;
inline constexpr std::uint32_t kUsageDepthStencil = 0x2;
inline constexpr std::uint32_t kUsageWriteOnly = 0x8;
inline constexpr std::uint32_t kUsageSoftwareProcessing = 0x10;
inline constexpr std::uint32_t kUsageDoNotClip = 0x20;
inline constexpr std::uint32_t kUsagePoints = 0x40;
inline constexpr std::uint32_t kUsageDynamic = 0x200;
inline constexpr std::uint32_t kUsageAutoGenMipMap = 0x400;

// Lock flags.
inline constexpr std::uint32_t kLockReadOnly = 0x10;
inline constexpr std::uint32_t kLockNoSysLock = 0x800;
inline constexpr std::uint32_t kLockNoOverwrite = 0x1000; // dynamic buffers only
inline constexpr std::uint32_t kLockDiscard = 0x2000;     // dynamic resources only
inline constexpr std::uint32_t kLockDoNotWait = 0x4000;
inline constexpr std::uint32_t kLockNoDirtyUpdate = 0x8000;

// Clear flags.
inline constexpr std::uint32_t kClearTarget = 0x1;
inline constexpr std::uint32_t kClearZBuffer = 0x2;
inline constexpr std::uint32_t kClearStencil = 0x4;

enum class DeviceType : std::uint32_t
{
    Hal = 1,
    Reference = 2,
    Software = 3,
};

// Device creation behaviour.
inline constexpr std::uint32_t kCreateFpuPreserve = 0x2;
inline constexpr std::uint32_t kCreateMultithreaded = 0x4;
inline constexpr std::uint32_t kCreatePureDevice = 0x10;
inline constexpr std::uint32_t kCreateSoftwareVertexProcessing = 0x20;
inline constexpr std::uint32_t kCreateHardwareVertexProcessing = 0x40;
inline constexpr std::uint32_t kCreateMixedVertexProcessing = 0x80;

enum class SwapEffect : std::uint32_t
{
    Discard = 1,
    Flip = 2,
    Copy = 3,
};

// Present-parameter flags and intervals.
inline constexpr std::uint32_t kPresentFlagLockableBackBuffer = 0x1;
inline constexpr std::uint32_t kPresentFlagDiscardDepthStencil = 0x2;
// Ours: a full-screen back buffer of a size the display does not list, shown in the desktop's own
// mode, centred between black bars (for displays that list no mode of the picture's shape).
inline constexpr std::uint32_t kPresentFlagDesktopMode = 0x100;
inline constexpr std::uint32_t kPresentIntervalDefault = 0x0;
inline constexpr std::uint32_t kPresentIntervalOne = 0x1;
inline constexpr std::uint32_t kPresentIntervalImmediate = 0x80000000u;

using MultiSampleType = std::uint32_t; // 0 none, 1 non-maskable, 2 to 16 samples

enum class PrimitiveType : std::uint32_t
{
    PointList = 1,
    LineList = 2,
    LineStrip = 3,
    TriangleList = 4,
    TriangleStrip = 5,
    TriangleFan = 6,
};

// Vertices needed to draw `primitives` primitives of a type.
constexpr std::uint32_t VertexCountOf(PrimitiveType type, std::uint32_t primitives)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return primitives;
    case PrimitiveType::LineList:
        return primitives * 2;
    case PrimitiveType::LineStrip:
        return primitives == 0 ? 0 : primitives + 1;
    case PrimitiveType::TriangleList:
        return primitives * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan:
        return primitives == 0 ? 0 : primitives + 2;
    }
    return 0;
}

enum class TransformState : std::uint32_t
{
    View = 2,
    Projection = 3,
    Texture0 = 16,
    Texture1 = 17,
    Texture2 = 18,
    Texture3 = 19,
    Texture4 = 20,
    Texture5 = 21,
    Texture6 = 22,
    Texture7 = 23,
    World = 256,
};

enum class CubeFace : std::uint32_t
{
    PositiveX = 0,
    NegativeX = 1,
    PositiveY = 2,
    NegativeY = 3,
    PositiveZ = 4,
    NegativeZ = 5,
};

// Shader versions as the caps report them.
constexpr std::uint32_t PixelShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    return 0xFFFF0000u | major << 8 | minor;
}
constexpr std::uint32_t VertexShaderVersion(std::uint32_t major, std::uint32_t minor)
{
    return 0xFFFE0000u | major << 8 | minor;
}

struct Caps
{
    DeviceType deviceType = DeviceType::Hal;
    std::uint32_t pixelShaderVersion = PixelShaderVersion(2, 0);
    std::uint32_t vertexShaderVersion = VertexShaderVersion(2, 0);
    std::uint32_t maxPrimitiveCount = 0xFFFFF;
    std::uint32_t maxVertexIndex = 0xFFFFFF;
    std::uint32_t maxStreams = 16;
    std::uint32_t maxStreamStride = 255;
    std::uint32_t maxTextureWidth = 4096;
    std::uint32_t maxTextureHeight = 4096;
    std::uint32_t maxVolumeExtent = 256;
    std::uint32_t maxSimultaneousTextures = 8;
    std::uint32_t maxTextureBlendStages = 8;
    std::uint32_t maxVertexShaderConst = 256;
    std::uint32_t numSimultaneousRenderTargets = 1;
    float maxPointSize = 64.0f;
};

struct DisplayMode
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t refreshRate = 0; // Hz, 0 = the adapter's default
    Format format = Format::Unknown;
    bool operator==(const DisplayMode&) const = default;
};

struct PresentParameters
{
    std::uint32_t backBufferWidth = 0; // 0 in a window: the window's client size
    std::uint32_t backBufferHeight = 0;
    Format backBufferFormat = Format::Unknown; // Unknown in a window: the desktop's format
    std::uint32_t backBufferCount = 1;
    MultiSampleType multiSampleType = 0;
    std::uint32_t multiSampleQuality = 0;
    SwapEffect swapEffect = SwapEffect::Discard;
    WindowHandle deviceWindow = WindowHandle::None;
    bool windowed = true;
    bool enableAutoDepthStencil = false;
    Format autoDepthStencilFormat = Format::Unknown;
    std::uint32_t flags = 0;
    std::uint32_t fullScreenRefreshRate = 0;
    std::uint32_t presentationInterval = kPresentIntervalDefault;
};

struct Viewport
{
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    float minZ = 0.0f;
    float maxZ = 1.0f;
    bool operator==(const Viewport&) const = default;
};

struct SurfaceDesc
{
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Surface;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    MultiSampleType multiSampleType = 0;
    std::uint32_t multiSampleQuality = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct VolumeDesc
{
    Format format = Format::Unknown;
    ResourceType type = ResourceType::Volume;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t depth = 0;
};

struct VertexBufferDesc
{
    Format format = Format::VertexData;
    ResourceType type = ResourceType::VertexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0; // bytes
    std::uint32_t fvf = 0;
};

struct IndexBufferDesc
{
    Format format = Format::Index16;
    ResourceType type = ResourceType::IndexBuffer;
    std::uint32_t usage = 0;
    Pool pool = Pool::Default;
    std::uint32_t size = 0; // bytes
};

struct LockedRect
{
    std::int32_t pitch = 0; // bytes from one row (of blocks, for compressed formats) to the next
    void* bits = nullptr;
};

struct Box
{
    std::uint32_t left = 0;
    std::uint32_t top = 0;
    std::uint32_t right = 0;
    std::uint32_t bottom = 0;
    std::uint32_t front = 0;
    std::uint32_t back = 0;
};

struct LockedBox
{
    std::int32_t rowPitch = 0;
    std::int32_t slicePitch = 0;
    void* bits = nullptr;
};

struct ColorValue
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const ColorValue&) const = default;
};

struct Material
{
    ColorValue diffuse;
    ColorValue ambient;
    ColorValue specular;
    ColorValue emissive;
    float power = 0.0f;
};

} // namespace plat
