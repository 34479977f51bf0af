#pragma once
// The Direct3D rules every graphics device keeps: mip chains, what each format may serve as,
// pools and usages, present parameters, rectangles and boxes, and the checks of creations, locks,
// copies, clears and draws. They are written once so that the headless device and the GL device
// answer every call alike; the image layer sizes its levels by the same chains.
//
// The checks answer kOk or kInvalidCall, as the device does for a call that breaks a rule.
#include "Platform/Graphics/GraphicsTypes.h"
#include "Platform/Graphics/VertexFormat.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace plat
{

// ---------------------------------------------------------------- mip chains

// A side of mip level `level`: halved for each level, never below 1.
inline std::uint32_t MipSize(std::uint32_t size, std::uint32_t level)
{
    std::uint32_t s = level >= 32 ? 0 : size >> level;
    return s == 0 ? 1 : s;
}
// The levels of a full chain, down to 1 x 1 (x 1).
std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth = 1);

// ---------------------------------------------------------------- formats

bool IsBackBufferFormat(Format format);
// The colour formats a device renders to; the others (24-bit, luminance, alpha-only,
// compressed) are for sampling only.
bool IsRenderTargetFormat(Format format);
// A format a texture or a plain surface can hold (not depth, not buffer data); with
// render-target usage, one the device renders to.
bool IsTextureFormat(Format format, std::uint32_t usage = 0);
bool IsIndexFormat(Format format);
std::uint32_t IndexSize(Format format); // bytes of one index; 0 for other formats

// The depth formats an adapter offers unless it says otherwise (the GL device can hold all six).
std::vector<Format> CommonDepthFormats();

// ---------------------------------------------------------------- pools and usages

// Managed resources cannot be dynamic; render targets and depth-stencil surfaces live in
// device memory.
bool ValidPoolUsage(Pool pool, std::uint32_t usage);
// Device-memory textures lock only when dynamic; render targets and depth-stencil textures never.
bool TextureLockable(Pool pool, std::uint32_t usage);

// ---------------------------------------------------------------- the adapter

// What an adapter offers, as the requests are checked against it.
struct AdapterInfo
{
    Caps caps;
    std::vector<DisplayMode> modes; // adapter order, all formats
    DisplayMode desktop;
    std::vector<Format> depthFormats = CommonDepthFormats();
    std::map<MultiSampleType, std::uint32_t> multiSampleQualities{{0, 1}}; // type -> quality levels
};

// The multisample types of a device that renders with `sampleCounts` samples (each 2 to 16; other
// counts are dropped): each count as the type of that number, one quality level each, and the
// non-maskable type with one quality level per count, the lowest count first. None with one level.
std::map<MultiSampleType, std::uint32_t> MultiSampleQualities(const std::vector<std::uint32_t>& sampleCounts);
// The samples a pixel gets for a multisample type and quality the adapter offers: 0 (none) for
// type 0, the type's number for 2 to 16, the quality's count for the non-maskable type.
std::uint32_t SamplesOf(const AdapterInfo& adapter, MultiSampleType type, std::uint32_t quality);

// The adapter of the runs nobody watches (headless and offscreen): one fixed set of modes, so
// that a run chooses the same mode on every machine. 640 x 480 to 1600 x 1200 in 4:3 with
// 1280 x 1024 (5:4) beside them, each at 60 and 75 Hz, in X8R8G8B8 and R5G6B5; the desktop is
// 1024 x 768 at 60 Hz in X8R8G8B8.
std::vector<DisplayMode> FixedDisplayModes();
DisplayMode FixedDesktopMode();
// Their multisampling: 4 samples, which every GL 3 driver renders (llvmpipe no other count).
std::map<MultiSampleType, std::uint32_t> FixedMultiSampleQualities();

std::uint32_t CountModes(const std::vector<DisplayMode>& modes, Format format);
Result FindMode(const std::vector<DisplayMode>& modes, Format format, std::uint32_t index, DisplayMode* mode);
// True when `behaviour` names exactly one kind of vertex processing.
bool HasOneVertexProcessing(std::uint32_t behaviour);

// kOk or kNotAvailable, as the adapter queries answer.
Result CheckDepthStencilMatch(const AdapterInfo& adapter, Format renderTargetFormat,
                              Format depthStencilFormat);
Result CheckMultiSample(const AdapterInfo& adapter, MultiSampleType type, std::uint32_t* qualityLevels);

// Completes a device's present parameters, as creation and Reset take them: a windowed back
// buffer of size 0 gets the client size and an unknown format the desktop's; a full-screen one
// needs a listed mode (an alpha format matches its mode without alpha); no back buffers means
// one; a multisampled back buffer cannot be lockable. The rest is checked against the adapter.
// With kPresentFlagDesktopMode a full-screen size no larger than the desktop needs no listed mode.
// When a rule is broken, `broken` (if given) names it.
Result CompletePresentParameters(const AdapterInfo& adapter, std::uint32_t clientWidth,
                                 std::uint32_t clientHeight, PresentParameters* params,
                                 const char** broken = nullptr);
// The mode a device's display runs in: the desktop's in a window, else the device's own.
DisplayMode DeviceDisplayMode(const PresentParameters& params, const DisplayMode& desktop);
// Where a presented picture of width x height goes in a window's drawable of the given size: as
// large as fits with the picture's shape, centred, the rest left to black bars (the window's own
// size gives the whole window). Empty for an empty picture or window.
Rect PictureRect(std::uint32_t width, std::uint32_t height, int windowWidth, int windowHeight);

// ---------------------------------------------------------------- creations

// `levels` 0 asks for the full chain and receives the count the texture gets.
Result CheckTextureCreation(ResourceType type, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                            std::uint32_t* levels, std::uint32_t usage, Format format, Pool pool,
                            const Caps& caps);
Result CheckVertexBufferCreation(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool);
Result CheckIndexBufferCreation(std::uint32_t length, std::uint32_t usage, Format format, Pool pool);
Result CheckDepthStencilCreation(const AdapterInfo& adapter, std::uint32_t width, std::uint32_t height,
                                 Format format, MultiSampleType multiSample, std::uint32_t quality);
Result CheckOffscreenSurfaceCreation(std::uint32_t width, std::uint32_t height, Format format, Pool pool);
// Copies `elements` up to kDeclEnd into `list` (terminator included): valid types, streams below
// `maxStreams`, no usage given twice, the terminator within 64 elements.
Result CheckDeclaration(const VertexElement* elements, std::uint32_t maxStreams,
                        std::vector<VertexElement>* list);
// The elements a flexible vertex format stands for (without the terminator); false for a format
// no element list expresses, which cannot be drawn with.
bool FvfElements(std::uint32_t fvf, std::vector<VertexElement>* elements);

// ---------------------------------------------------------------- rectangles, boxes and locks

// The box a rectangle covers on an image of this size (null: all of it); false when the
// rectangle is empty or reaches outside.
bool RectBox(const Rect* rect, std::uint32_t width, std::uint32_t height, Box* box);
// False for an empty box or one reaching outside the image.
bool BoxInside(const Box& box, std::uint32_t width, std::uint32_t height, std::uint32_t depth);
// Bytes from an image's start to the box's first pixel (or block).
std::size_t BoxOffset(Format format, std::uint32_t rowPitch, std::uint32_t slicePitch, const Box& box);
// A buffer lock's range: size 0 runs to the end; a range that starts or runs past the end locks
// nothing.
bool BufferRangeFits(std::size_t length, std::uint32_t offset, std::uint32_t size);

// ---------------------------------------------------------------- states

// Inside the render target, with depths from 0 to 1.
bool ViewportFits(const Viewport& viewport, std::uint32_t targetWidth, std::uint32_t targetHeight);
// Only devices made for mixed vertex processing switch; the others accept their own kind.
Result SwitchSoftwareProcessing(std::uint32_t behaviour, bool on, bool* software);

// ---------------------------------------------------------------- clears and copies

// `depth` is the bound depth-stencil surface's format, Unknown when none is bound.
Result CheckClear(std::uint32_t flags, float z, Format depth);
// A device-memory surface in a format a colour can be written in; `box` receives the part to fill.
Result CheckColorFill(const SurfaceDesc& surface, const Rect* rect, Box* box);
// From a render target without multisampling to a system-memory surface of its size and format.
Result CheckRenderTargetData(const SurfaceDesc& renderTarget, const SurfaceDesc& destination);
// An A8R8G8B8 system-memory (or scratch) surface of the front buffer's size: the desktop's in a
// window, the back buffer's in full screen.
Result CheckFrontBufferData(const SurfaceDesc& destination, const PresentParameters& params,
                            const DisplayMode& desktop);
// A rectangle of a system-memory surface into a device-memory surface of the same format (not
// depth, not compressed, not multisampled). `box` and `at` receive the source part and where it lands; a
// negative destination point counts as 0.
Result CheckUpdateSurface(const SurfaceDesc& source, const Rect* sourceRect, const SurfaceDesc& destination,
                          const Point* destinationPoint, Box* box, Point* at);

// ---------------------------------------------------------------- draws

Result CheckPrimitives(PrimitiveType type, std::uint32_t primitiveCount, const Caps& caps);
// Whether `count` vertices from vertex `first` of a stream lie inside its buffer.
bool VerticesFit(std::uint32_t bufferSize, std::uint32_t offset, std::uint32_t stride, std::int64_t first,
                 std::uint64_t count);
bool IndicesFit(const IndexBufferDesc& indices, std::uint32_t startIndex, std::uint64_t count);
// Draws from caller memory: vertices and a stride, and indices of an index format.
Result CheckUserDraw(const void* vertices, std::uint32_t stride);
Result CheckUserIndexedDraw(const void* vertices, std::uint32_t stride, const void* indices,
                            Format indexFormat);

} // namespace plat
