/*
 * Decides whether a graphics call is allowed and fills in values the caller may leave open,
 * working from its arguments alone with no state kept between calls. Small predicates on formats,
 * pools and usages form the base, and the larger checks combine them into one result. An
 * AdapterInfo carries what the device offers; MultiSampleQualities builds the kind of multisample
 * map it holds, which CheckMultiSample, SamplesOf and the depth-stencil and present checks read.
 * RectBox turns caller rectangles into boxes for the fill and copy checks. Some out parameters are
 * already written when a later test refuses the call, so boxes and lists count only after success.
 */
#include "Platform/Graphics/DeviceRules.h"

#include "Platform/Graphics/PixelFormat.h"

#include <algorithm>

namespace plat
{

// ---------------------------------------------------------------- mip chains

std::uint32_t FullMipCount(std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    // The largest side alone sets the count, since smaller sides stay at 1 while it goes on
    // halving. 256 x 64 gives 9 levels; 640 gives 10, because odd sizes round down (5, 2, 1).
    // Sides that are all 0 still count as one level.
    std::uint32_t largest = std::max({width, height, depth, 1u});
    std::uint32_t levels = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

// ---------------------------------------------------------------- formats

bool IsBackBufferFormat(Format format)
{
    // Each format here is also in IsRenderTargetFormat. One added only here would give a back
    // buffer that CheckDepthStencilMatch pairs with no depth format.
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

bool IsRenderTargetFormat(Format format)
{
    switch (format)
    {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::A8B8G8R8:
    case Format::X8B8G8R8:
    case Format::R5G6B5:
    case Format::X1R5G5B5:
    case Format::A1R5G5B5:
    case Format::A4R4G4B4:
    case Format::X4R4G4B4:
    case Format::G16R16:
    case Format::A16B16G16R16:
    case Format::R16F:
    case Format::G16R16F:
    case Format::A16B16G16R16F:
    case Format::R32F:
    case Format::G32R32F:
    case Format::A32B32G32R32F:
        return true;
    default:
        return false;
    }
}

bool IsTextureFormat(Format format, std::uint32_t usage)
{
    FormatInfo info = GetFormatInfo(format);
    if (info.blockBytes == 0 || info.depth)
        return false;
    // The render target list matters only when the usage asks for it, so a sampling-only format
    // passes with usage 0.
    return (usage & kUsageRenderTarget) == 0 || IsRenderTargetFormat(format);
}

bool IsIndexFormat(Format format)
{
    return format == Format::Index16 || format == Format::Index32;
}

std::uint32_t IndexSize(Format format)
{
    return format == Format::Index32 ? 4 : format == Format::Index16 ? 2 : 0;
}

std::vector<Format> CommonDepthFormats()
{
    return {Format::D24S8, Format::D24X8, Format::D16, Format::D15S1, Format::D24X4S4, Format::D32};
}

// ---------------------------------------------------------------- pools and usages

bool ValidPoolUsage(Pool pool, std::uint32_t usage)
{
    // Dynamic is refused only together with Managed. The second rule looks at the pool only when
    // one of the two target flags is set; other usages pass it in any pool.
    if (pool == Pool::Managed && (usage & kUsageDynamic) != 0)
        return false;
    return (usage & (kUsageRenderTarget | kUsageDepthStencil)) == 0 || pool == Pool::Default;
}

bool TextureLockable(Pool pool, std::uint32_t usage)
{
    // Both halves must hold: a dynamic texture in Pool::Default locks, but adding render-target
    // usage takes that away again.
    return (pool != Pool::Default || (usage & kUsageDynamic) != 0) &&
           (usage & (kUsageRenderTarget | kUsageDepthStencil)) == 0;
}

// ---------------------------------------------------------------- the adapter

std::vector<DisplayMode> FixedDisplayModes()
{
    std::vector<DisplayMode> modes;
    const std::uint32_t sizes[][2] = {{640, 480},  {800, 600},   {1024, 768},
                                      {1280, 960}, {1280, 1024}, {1600, 1200}};
    // The nesting fixes the order in which FindMode counts: 24 modes, 12 for each format, 60 Hz
    // before 75 Hz at each size. Index 3 of X8R8G8B8 is therefore 800 x 600 at 75 Hz, and
    // reordering the loops would change which mode an index names.
    for (Format format : {Format::X8R8G8B8, Format::R5G6B5})
        for (const auto& size : sizes)
            for (std::uint32_t rate : {60u, 75u})
                modes.push_back({size[0], size[1], rate, format});
    return modes;
}

DisplayMode FixedDesktopMode()
{
    return {1024, 768, 60, Format::X8R8G8B8};
}

std::map<MultiSampleType, std::uint32_t> FixedMultiSampleQualities()
{
    // The map becomes types 0, 1 and 4 with one quality level each.
    return MultiSampleQualities({4});
}

std::map<MultiSampleType, std::uint32_t> MultiSampleQualities(const std::vector<std::uint32_t>& sampleCounts)
{
    // Type 0 means no multisampling and is present from the start, so plain requests pass
    // OffersMultiSample at quality 0.
    std::map<MultiSampleType, std::uint32_t> qualities{{0, 1}};
    std::uint32_t distinct = 0;
    // emplace inserts nothing for a count already in the map, so duplicates do not raise
    // `distinct`. The counts {2, 4, 4, 32} leave types 2 and 4 and a `distinct` of 2.
    for (std::uint32_t count : sampleCounts)
        if (count >= 2 && count <= 16 && qualities.emplace(count, 1).second)
            ++distinct;
    // Type 1 is the non-maskable type. Its level count must equal the number of sample counts,
    // because SamplesOf uses the quality to step through them. Without a usable count the type
    // stays out of the map.
    if (distinct > 0)
        qualities[1] = distinct;
    return qualities;
}

std::uint32_t SamplesOf(const AdapterInfo& adapter, MultiSampleType type, std::uint32_t quality)
{
    // Types other than 1 are answered from their number without a look at the adapter, so the type
    // must have been checked before. With types 2 and 4 offered, type 1 gives 2 samples at quality
    // 0 and 4 at quality 1.
    if (type != 1)
        return type >= 2 ? type : 0;
    // The counts are the types from 2 up, which the map keeps in ascending order.
    for (auto it = adapter.multiSampleQualities.upper_bound(1); it != adapter.multiSampleQualities.end();
         ++it)
        if (quality-- == 0)
            return it->first;
    // The quality lies past the last sample count, or the adapter has none.
    return 0;
}

std::uint32_t CountModes(const std::vector<DisplayMode>& modes, Format format)
{
    // This is the bound for the index that FindMode takes with the same format.
    return static_cast<std::uint32_t>(
        std::count_if(modes.begin(), modes.end(), [&](const DisplayMode& m) { return m.format == format; }));
}

Result FindMode(const std::vector<DisplayMode>& modes, Format format, std::uint32_t index, DisplayMode* mode)
{
    if (mode == nullptr)
        return kInvalidCall;
    for (const DisplayMode& m : modes)
    {
        if (m.format != format)
            continue;
        // The index counts only modes of the wanted format, since the others are skipped before
        // the decrement. If the list runs out first, `*mode` is left untouched.
        if (index-- == 0)
        {
            *mode = m;
            return kOk;
        }
    }
    return kInvalidCall;
}

bool HasOneVertexProcessing(std::uint32_t behaviour)
{
    // Masking drops unrelated flags, so equality with one flag proves that the other two are
    // absent. No flag, or two together, match none of the three.
    const std::uint32_t processing =
        behaviour &
        (kCreateSoftwareVertexProcessing | kCreateHardwareVertexProcessing | kCreateMixedVertexProcessing);
    return processing == kCreateSoftwareVertexProcessing || processing == kCreateHardwareVertexProcessing ||
           processing == kCreateMixedVertexProcessing;
}

namespace
{

bool OffersDepthFormat(const AdapterInfo& adapter, Format format)
{
    return std::find(adapter.depthFormats.begin(), adapter.depthFormats.end(), format) !=
           adapter.depthFormats.end();
}

bool OffersMultiSample(const AdapterInfo& adapter, MultiSampleType type, std::uint32_t quality)
{
    auto it = adapter.multiSampleQualities.find(type);
    // Qualities count from 0, so a type with one level takes only quality 0.
    return it != adapter.multiSampleQualities.end() && quality < std::max(1u, it->second);
}

// A full-screen back buffer in an alpha format runs in the mode of the same format without alpha.
bool ModeTakes(const DisplayMode& mode, Format backBuffer)
{
    // The match runs one way: an A8R8G8B8 back buffer takes an X8R8G8B8 mode, but an X8R8G8B8 back
    // buffer does not take an A8R8G8B8 mode.
    return mode.format == backBuffer || (mode.format == Format::X8R8G8B8 && backBuffer == Format::A8R8G8B8) ||
           (mode.format == Format::X1R5G5B5 && backBuffer == Format::A1R5G5B5);
}

} // namespace

Result CheckDepthStencilMatch(const AdapterInfo& adapter, Format renderTargetFormat,
                              Format depthStencilFormat)
{
    // The two formats are judged separately, so any renderable colour format goes with any depth
    // format the adapter offers.
    return IsRenderTargetFormat(renderTargetFormat) && OffersDepthFormat(adapter, depthStencilFormat)
               ? kOk
               : kNotAvailable;
}

Result CheckMultiSample(const AdapterInfo& adapter, MultiSampleType type, std::uint32_t* qualityLevels)
{
    auto it = adapter.multiSampleQualities.find(type);
    // A missing type reads as 0 levels, and the caller's count receives that 0 even though the
    // answer is kNotAvailable.
    std::uint32_t levels = it == adapter.multiSampleQualities.end() ? 0 : it->second;
    if (qualityLevels != nullptr)
        *qualityLevels = levels;
    return levels > 0 ? kOk : kNotAvailable;
}

Result CompletePresentParameters(const AdapterInfo& adapter, std::uint32_t clientWidth,
                                 std::uint32_t clientHeight, PresentParameters* params, const char** broken)
{
    // The rule is a string literal, so the caller may keep the pointer. When the parameters pass,
    // `broken` keeps the value it had.
    auto refuse = [&](const char* rule)
    {
        if (broken != nullptr)
            *broken = rule;
        return kInvalidCall;
    };
    // The caller's structure is edited in place, so defaults filled in before a refusal remain
    // there.
    PresentParameters& p = *params;
    // The defaults come first because the format and size tests below judge the completed values.
    // A client area of 0 therefore ends as a back buffer of no size.
    if (p.windowed)
    {
        if (p.backBufferWidth == 0)
            p.backBufferWidth = clientWidth;
        if (p.backBufferHeight == 0)
            p.backBufferHeight = clientHeight;
        if (p.backBufferFormat == Format::Unknown)
            p.backBufferFormat = adapter.desktop.format;
        if (p.fullScreenRefreshRate != 0)
            return refuse("a refresh rate in a window");
    }
    else
    {
        // Full screen fills in neither size nor format. A refresh rate of 0 accepts any listed
        // rate, while another must match exactly: with the fixed modes, 1024 x 768 passes at 75 Hz
        // and fails at 85.
        bool listed =
            std::any_of(adapter.modes.begin(), adapter.modes.end(),
                        [&](const DisplayMode& m)
                        {
                            return ModeTakes(m, p.backBufferFormat) && m.width == p.backBufferWidth &&
                                   m.height == p.backBufferHeight &&
                                   (p.fullScreenRefreshRate == 0 || m.refreshRate == p.fullScreenRefreshRate);
                        });
        // This admits unlisted sizes such as 1000 x 700 on a 1024 x 768 desktop, but only with the
        // refresh rate left at 0. It does not look at the format or at a size of 0; the two tests
        // after the branch catch those.
        const bool onDesktop = (p.flags & kPresentFlagDesktopMode) != 0 && p.fullScreenRefreshRate == 0 &&
                               p.backBufferWidth <= adapter.desktop.width &&
                               p.backBufferHeight <= adapter.desktop.height;
        if (!listed && !onDesktop)
            return refuse("a full-screen mode the display does not list");
    }
    if (!IsBackBufferFormat(p.backBufferFormat))
        return refuse("a format a back buffer cannot have");
    if (p.backBufferWidth == 0 || p.backBufferHeight == 0)
        return refuse("a back buffer of no size");
    if (p.backBufferCount == 0)
        p.backBufferCount = 1;
    if (p.multiSampleType != 0 && (p.flags & kPresentFlagLockableBackBuffer) != 0)
        return refuse("a lockable multisampled back buffer");
    if (p.enableAutoDepthStencil && !OffersDepthFormat(adapter, p.autoDepthStencilFormat))
        return refuse("a depth format the adapter lacks");
    // Type 0 goes through this test too, so with its usual single level a nonzero quality is
    // refused even without multisampling.
    if (!OffersMultiSample(adapter, p.multiSampleType, p.multiSampleQuality))
        return refuse("multisampling the adapter lacks");
    return kOk;
}

DisplayMode DeviceDisplayMode(const PresentParameters& params, const DisplayMode& desktop)
{
    if (params.windowed)
        return desktop;
    // A refresh rate of 0 is passed on as it stands, and an alpha format is reported as the back
    // buffer's own, not as that of the listed mode it matched.
    return {params.backBufferWidth, params.backBufferHeight, params.fullScreenRefreshRate,
            params.backBufferFormat};
}

Rect PictureRect(std::uint32_t width, std::uint32_t height, int windowWidth, int windowHeight)
{
    if (width == 0 || height == 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    // The products of window and picture sides below can exceed 32 bits.
    const auto ww = static_cast<std::uint64_t>(windowWidth), wh = static_cast<std::uint64_t>(windowHeight);
    // In whole pixels, rounded to the nearest: wider windows get bars at the sides, taller ones
    // above and below.
    std::uint64_t w = ww, h = wh;
    // Cross-multiplying compares the two shapes without losing a fraction, and equal shapes keep
    // the whole window. Doubling and adding the divisor rounds to nearest: 1024 x 768 in a 1920 x
    // 1080 window becomes 1440 wide at full height.
    if (ww * height > wh * width)
        w = (wh * width * 2 + height) / (std::uint64_t{height} * 2);
    else if (ww * height < wh * width)
        h = (ww * height * 2 + width) / (std::uint64_t{width} * 2);
    // The picture never exceeds the window, so the differences cannot wrap. An odd leftover pixel
    // goes to the right or bottom. The example above gives {240, 0, 1680, 1080}.
    const auto left = static_cast<int>((ww - w) / 2), top = static_cast<int>((wh - h) / 2);
    return {left, top, left + static_cast<int>(w), top + static_cast<int>(h)};
}

// ---------------------------------------------------------------- creations

Result CheckTextureCreation(ResourceType type, std::uint32_t width, std::uint32_t height, std::uint32_t depth,
                            std::uint32_t* levels, std::uint32_t usage, Format format, Pool pool,
                            const Caps& caps)
{
    bool volume = type == ResourceType::VolumeTexture;
    std::uint32_t maxWidth = volume ? caps.maxVolumeExtent : caps.maxTextureWidth;
    // Types other than Texture and VolumeTexture have their height held to the width limit.
    std::uint32_t maxHeight = volume                          ? caps.maxVolumeExtent
                              : type == ResourceType::Texture ? caps.maxTextureHeight
                                                              : caps.maxTextureWidth;
    std::uint32_t chain = FullMipCount(width, height, depth);
    // ValidPoolUsage admits depth-stencil usage in Pool::Default, so it has to be refused here,
    // for each type. Volumes also cannot be render targets.
    std::uint32_t refused = kUsageDepthStencil | (volume ? kUsageRenderTarget : 0);
    // `levels` must not be null. A 256 x 256 texture may ask for up to 9 levels; 0 passes and is
    // replaced only after success, so a refused call leaves it alone.
    if (width == 0 || height == 0 || depth == 0 || width > maxWidth || height > maxHeight ||
        (volume && depth > caps.maxVolumeExtent) || *levels > chain || !IsTextureFormat(format, usage) ||
        !ValidPoolUsage(pool, usage) || (usage & refused) != 0)
        return kInvalidCall;
    if (*levels == 0)
        *levels = chain;
    return kOk;
}

Result CheckVertexBufferCreation(std::uint32_t length, std::uint32_t usage, std::uint32_t fvf, Pool pool)
{
    // ValidPoolUsage lets target usages through in Pool::Default, hence the separate mask test. An
    // `fvf` of 0 skips the size test; another value must yield a vertex size.
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 || (fvf != 0 && FvfVertexSize(fvf) == 0))
        return kInvalidCall;
    return kOk;
}

Result CheckIndexBufferCreation(std::uint32_t length, std::uint32_t usage, Format format, Pool pool)
{
    // The rules match those for vertex buffers, with an index format required instead of a vertex
    // format. IndicesFit relies on that, as it multiplies by IndexSize.
    if (length == 0 || pool == Pool::Scratch || !ValidPoolUsage(pool, usage) ||
        (usage & (kUsageRenderTarget | kUsageDepthStencil)) != 0 || !IsIndexFormat(format))
        return kInvalidCall;
    return kOk;
}

Result CheckDepthStencilCreation(const AdapterInfo& adapter, std::uint32_t width, std::uint32_t height,
                                 Format format, MultiSampleType multiSample, std::uint32_t quality)
{
    if (width == 0 || height == 0 || width > adapter.caps.maxTextureWidth ||
        height > adapter.caps.maxTextureHeight || !OffersDepthFormat(adapter, format) ||
        !OffersMultiSample(adapter, multiSample, quality))
        return kInvalidCall;
    return kOk;
}

Result CheckOffscreenSurfaceCreation(std::uint32_t width, std::uint32_t height, Format format, Pool pool)
{
    // The usage defaults to 0, so sampling-only formats are accepted here.
    if (width == 0 || height == 0 || pool == Pool::Managed || !IsTextureFormat(format))
        return kInvalidCall;
    return kOk;
}

Result CheckDeclaration(const VertexElement* elements, std::uint32_t maxStreams,
                        std::vector<VertexElement>* list)
{
    list->clear();
    if (elements == nullptr)
        return kInvalidCall;
    for (const VertexElement* e = elements;; ++e)
    {
        // This stands before `*e` is read, so at most 65 entries are touched: 64 elements and
        // their terminator.
        if (list->size() > 64)
            return kInvalidCall; // no terminator in reach
        // The end marker must be recognised before the type test, since in Direct3D it carries the
        // unused type and would be refused there.
        if (IsDeclEnd(*e))
            break;
        if (e->type >= DeclType::Unused || e->stream >= maxStreams)
            return kInvalidCall;
        // Usage and index together form the key, across all streams: texture coordinates 0 and 1
        // may stand side by side, but coordinate 0 may not appear twice, even on different
        // streams.
        for (const VertexElement& seen : *list)
            if (seen.usage == e->usage && seen.usageIndex == e->usageIndex)
                return kInvalidCall;
        list->push_back(*e);
    }
    list->push_back(kDeclEnd);
    return kOk;
}

bool FvfElements(std::uint32_t fvf, std::vector<VertexElement>* elements)
{
    elements->clear();
    // No format counts as success with an empty list, not as a failure.
    if (fvf == 0)
        return true;
    if (FvfVertexSize(fvf) == 0 || !DeclarationFromFvf(fvf, *elements))
        return false;
    elements->pop_back(); // the terminator
    return true;
}

// ---------------------------------------------------------------- rectangles, boxes and locks

bool RectBox(const Rect* rect, std::uint32_t width, std::uint32_t height, Box* box)
{
    if (rect == nullptr)
    {
        *box = {0, 0, width, height, 0, 1};
        return width > 0 && height > 0;
    }
    // The signs are tested before the casts. With left and top at least 0 and the far sides beyond
    // them, all four values convert unchanged.
    if (rect->left < 0 || rect->top < 0 || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    *box = {static_cast<std::uint32_t>(rect->left),
            static_cast<std::uint32_t>(rect->top),
            static_cast<std::uint32_t>(rect->right),
            static_cast<std::uint32_t>(rect->bottom),
            0,
            1};
    // The box has been written by now, even if it turns out to reach outside.
    return box->right <= width && box->bottom <= height;
}

bool BoxInside(const Box& box, std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    // The far sides are exclusive, so they may equal the image's size.
    return box.left < box.right && box.top < box.bottom && box.front < box.back && box.right <= width &&
           box.bottom <= height && box.back <= depth;
}

std::size_t BoxOffset(Format format, std::uint32_t rowPitch, std::uint32_t slicePitch, const Box& box)
{
    FormatInfo info = GetFormatInfo(format);
    // Compressed formats store 4 x 4 pixel blocks, so one row pitch covers four pixel rows. A box
    // at left 8, top 4 starts one row pitch and two blocks in; a position inside a block rounds
    // down to the block's start.
    std::uint32_t blockSide = info.compressed ? 4 : 1;
    return static_cast<std::size_t>(box.front) * slicePitch +
           static_cast<std::size_t>(box.top / blockSide) * rowPitch +
           static_cast<std::size_t>(box.left / blockSide) * info.blockBytes;
}

bool BufferRangeFits(std::size_t length, std::uint32_t offset, std::uint32_t size)
{
    // Testing the offset first keeps the subtraction from wrapping, and comparing with the
    // remainder avoids a sum that could overflow. With length 100 and offset 40, size 60 fits and
    // 61 does not.
    return offset < length && (size == 0 || size <= length - offset);
}

// ---------------------------------------------------------------- states

bool ViewportFits(const Viewport& v, std::uint32_t targetWidth, std::uint32_t targetHeight)
{
    // The sums are made in 64 bits, as an x near the 32-bit limit plus a width could wrap to a
    // small number and pass. A depth that is not a number fails the comparisons. `minZ` may be
    // greater than `maxZ`.
    return static_cast<std::uint64_t>(v.x) + v.width <= targetWidth &&
           static_cast<std::uint64_t>(v.y) + v.height <= targetHeight && v.minZ >= 0.0f && v.minZ <= 1.0f &&
           v.maxZ >= 0.0f && v.maxZ <= 1.0f;
}

Result SwitchSoftwareProcessing(std::uint32_t behaviour, bool on, bool* software)
{
    // `*software` is written only for mixed devices. For the others the call succeeds only if it
    // asks for what they already do, so a hardware device accepts false and refuses true.
    if ((behaviour & kCreateMixedVertexProcessing) != 0)
    {
        *software = on;
        return kOk;
    }
    return ((behaviour & kCreateSoftwareVertexProcessing) != 0) == on ? kOk : kInvalidCall;
}

// ---------------------------------------------------------------- clears and copies

Result CheckClear(std::uint32_t flags, float z, Format depth)
{
    // The depth value is tested even when only the colour target is cleared. The negated form also
    // refuses a value that is not a number, which `z < 0 || z > 1` would let through.
    if ((flags & (kClearTarget | kClearZBuffer | kClearStencil)) == 0 || !(z >= 0.0f && z <= 1.0f))
        return kInvalidCall;
    // One unusable flag refuses the whole call, so a colour and depth clear without a depth
    // surface clears nothing.
    if ((flags & (kClearZBuffer | kClearStencil)) != 0 && depth == Format::Unknown)
        return kInvalidCall;
    if ((flags & kClearStencil) != 0 && GetFormatInfo(depth).stencilBits == 0)
        return kInvalidCall;
    return kOk;
}

Result CheckColorFill(const SurfaceDesc& surface, const Rect* rect, Box* box)
{
    std::uint8_t pixel[16] = {};
    // EncodeColor serves only as a probe for whether the format takes a colour; the pixel it
    // writes is dropped.
    if (surface.pool != Pool::Default || !RectBox(rect, surface.width, surface.height, box) ||
        !EncodeColor(surface.format, 0, pixel))
        return kInvalidCall;
    return kOk;
}

Result CheckRenderTargetData(const SurfaceDesc& renderTarget, const SurfaceDesc& destination)
{
    if ((renderTarget.usage & kUsageRenderTarget) == 0 || renderTarget.multiSampleType != 0 ||
        destination.pool != Pool::SystemMem || renderTarget.format != destination.format ||
        renderTarget.width != destination.width || renderTarget.height != destination.height)
        return kInvalidCall;
    return kOk;
}

Result CheckFrontBufferData(const SurfaceDesc& destination, const PresentParameters& params,
                            const DisplayMode& desktop)
{
    DisplayMode front = DeviceDisplayMode(params, desktop);
    // Only the front buffer's size is compared. Its format does not matter, since the destination
    // must be A8R8G8B8 in every case.
    if (destination.format != Format::A8R8G8B8 ||
        (destination.pool != Pool::SystemMem && destination.pool != Pool::Scratch) ||
        destination.width != front.width || destination.height != front.height)
        return kInvalidCall;
    return kOk;
}

Result CheckUpdateSurface(const SurfaceDesc& source, const Rect* sourceRect, const SurfaceDesc& destination,
                          const Point* destinationPoint, Box* box, Point* at)
{
    FormatInfo info = GetFormatInfo(source.format);
    if (source.pool != Pool::SystemMem || destination.pool != Pool::Default ||
        source.format != destination.format || info.depth || info.compressed || source.multiSampleType != 0 ||
        destination.multiSampleType != 0 || !RectBox(sourceRect, source.width, source.height, box))
        return kInvalidCall;
    *at = destinationPoint != nullptr
              ? Point{std::max(0, destinationPoint->x), std::max(0, destinationPoint->y)}
              : Point{static_cast<int>(box->left), static_cast<int>(box->top)};
    // `at` is not negative here, so the cast keeps its value, and 64 bits keep the sum from
    // wrapping. Clamping moves the part without trimming it: a source from x 10 to 30 sent to x -5
    // lands at 0 to 20. Without a destination point it lands at 10 to 30.
    std::uint64_t right = static_cast<std::uint64_t>(at->x) + (box->right - box->left);
    std::uint64_t bottom = static_cast<std::uint64_t>(at->y) + (box->bottom - box->top);
    return right <= destination.width && bottom <= destination.height ? kOk : kInvalidCall;
}

// ---------------------------------------------------------------- draws

Result CheckPrimitives(PrimitiveType type, std::uint32_t primitiveCount, const Caps& caps)
{
    if (primitiveCount == 0 || primitiveCount > caps.maxPrimitiveCount ||
        VertexCountOf(type, primitiveCount) == 0)
        return kInvalidCall;
    return kOk;
}

bool VerticesFit(std::uint32_t bufferSize, std::uint32_t offset, std::uint32_t stride, std::int64_t first,
                 std::uint64_t count)
{
    // A negative start has to be refused before the cast below, which would turn it into a huge
    // number.
    if (stride == 0 || first < 0)
        return false;
    // The last vertex counts with its full stride. With offset 100, stride 20 and first 5, 40
    // vertices end at byte 1000, so a buffer of 1000 bytes just holds them.
    std::uint64_t end = (static_cast<std::uint64_t>(first) + count) * stride + offset;
    return end <= bufferSize;
}

bool IndicesFit(const IndexBufferDesc& indices, std::uint32_t startIndex, std::uint64_t count)
{
    // Both sides are in bytes: 3 indices from index 6 in Index16 need 18 bytes.
    return (static_cast<std::uint64_t>(startIndex) + count) * IndexSize(indices.format) <= indices.size;
}

Result CheckUserDraw(const void* vertices, std::uint32_t stride)
{
    return vertices != nullptr && stride != 0 ? kOk : kInvalidCall;
}

Result CheckUserIndexedDraw(const void* vertices, std::uint32_t stride, const void* indices,
                            Format indexFormat)
{
    // Only the index side is tested here; the vertex side gets the same rule as a draw without
    // indices.
    return indices != nullptr && IsIndexFormat(indexFormat) ? CheckUserDraw(vertices, stride) : kInvalidCall;
}

} // namespace plat
