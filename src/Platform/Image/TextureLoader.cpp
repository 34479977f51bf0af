/*
 * Turns image bytes into device textures and surface or texture contents back into image files.
 * Loading decodes into an ImageData, builds the target levels in memory, creates the texture and
 * then uploads; saving runs the other way and ends in one atomic file write. Pixels that need
 * converting, scaling or keying pass through 32-bit ARGB arrays, while data already in the wanted
 * format is copied as raw bytes. LevelsOf hides the three texture kinds behind one list of
 * lockable levels, ordered face by face, and uploading, filtering and saving rely on that order.
 */
#include "Platform/Image/TextureLoader.h"

#include "Platform/Graphics/PixelFormat.h"
#include "Platform/System/File.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <span>
#include <string>

namespace plat
{

namespace
{

bool ReadFileBytes(std::string_view path, std::string* bytes)
{
    return File::ReadAll(path, *bytes, false);
}

// One level (of one face) of a texture, as something that can be locked: rows and slices at the
// pitches the lock gives.
struct LevelAccess
{
    // Depth stays 1 for flat textures and cube faces, so the copy loops below run a single slice
    // for them.
    std::uint32_t width = 0, height = 0, depth = 1;
    Format format = Format::Unknown;
    // Each successful lock must be followed by unlock. ReadLevel and WriteLevel are where the
    // pairing is kept.
    std::function<Result(LockedBox*, std::uint32_t flags)> lock;
    std::function<Result()> unlock;
};

// Lists all levels of face 0, then all of face 1 and so on, so level l of face f sits at f * count
// + l. With 4 levels per face, face 2 level 1 is entry 9. The lambdas hold the raw texture
// pointer, so the list must not outlive the texture.
std::vector<LevelAccess> LevelsOf(BaseTexture* base, std::uint32_t* faces)
{
    std::vector<LevelAccess> out;
    *faces = 1;
    std::uint32_t count = base->GetLevelCount();
    if (base->GetType() == ResourceType::Texture)
    {
        auto* t = static_cast<Texture*>(base);
        for (std::uint32_t l = 0; l < count; ++l)
        {
            SurfaceDesc d;
            t->GetLevelDesc(l, &d);
            out.push_back({d.width, d.height, 1, d.format,
                           [t, l](LockedBox* box, std::uint32_t flags)
                           {
                               LockedRect r;
                               Result res = t->LockRect(l, &r, nullptr, flags);
                               box->bits = r.bits;
                               box->rowPitch = r.pitch;
                               // Slice pitch can be 0 here because depth is 1: z never goes past
                               // 0, so the pitch is only multiplied by 0.
                               box->slicePitch = 0;
                               return res;
                           },
                           [t, l] { return t->UnlockRect(l); }});
        }
    }
    else if (base->GetType() == ResourceType::CubeTexture)
    {
        auto* t = static_cast<CubeTexture*>(base);
        *faces = 6;
        for (std::uint32_t f = 0; f < 6; ++f)
            for (std::uint32_t l = 0; l < count; ++l)
            {
                SurfaceDesc d;
                t->GetLevelDesc(l, &d);
                auto face = static_cast<CubeFace>(f);
                out.push_back({d.width, d.height, 1, d.format,
                               [t, l, face](LockedBox* box, std::uint32_t flags)
                               {
                                   LockedRect r;
                                   Result res = t->LockRect(face, l, &r, nullptr, flags);
                                   box->bits = r.bits;
                                   box->rowPitch = r.pitch;
                                   box->slicePitch = 0;
                                   return res;
                               },
                               [t, l, face] { return t->UnlockRect(face, l); }});
            }
    }
    else if (base->GetType() == ResourceType::VolumeTexture)
    {
        auto* t = static_cast<VolumeTexture*>(base);
        for (std::uint32_t l = 0; l < count; ++l)
        {
            VolumeDesc d;
            t->GetLevelDesc(l, &d);
            out.push_back({d.width, d.height, d.depth, d.format,
                           [t, l](LockedBox* box, std::uint32_t flags)
                           { return t->LockBox(l, box, nullptr, flags); },
                           [t, l] { return t->UnlockBox(l); }});
        }
    }
    // A resource that is none of the three types gives an empty list with faces left at 1.
    return out;
}

// Packed bytes (RowPitch rows, slices in turn) in and out of a locked level.
Result ReadLevel(const LevelAccess& level, std::vector<std::uint8_t>* bytes)
{
    LockedBox box;
    Result r = level.lock(&box, kLockReadOnly);
    if (Failed(r))
        return r;
    // Pitch is the packed row length, while the lock may give longer rows. With a packed pitch of
    // 400 and a locked pitch of 512, row 2 is read from offset 1024 and stored at 800.
    std::uint32_t pitch = RowPitch(level.format, level.width), rows = RowCount(level.format, level.height);
    bytes->resize(static_cast<std::size_t>(pitch) * rows * level.depth);
    for (std::uint32_t z = 0; z < level.depth; ++z)
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(bytes->data() + (static_cast<std::size_t>(z) * rows + y) * pitch,
                        static_cast<const std::uint8_t*>(box.bits) +
                            static_cast<std::size_t>(z) * box.slicePitch +
                            static_cast<std::size_t>(y) * box.rowPitch,
                        pitch);
    level.unlock();
    return kOk;
}

// The reverse of ReadLevel: takes packed rows and spreads them out to the pitches the lock gives.
Result WriteLevel(const LevelAccess& level, std::span<const std::uint8_t> bytes)
{
    std::uint32_t pitch = RowPitch(level.format, level.width), rows = RowCount(level.format, level.height);
    // The size must match exactly, and it is tested before the lock, so a mismatch leaves the
    // level untouched with nothing to unlock.
    if (bytes.size() != static_cast<std::size_t>(pitch) * rows * level.depth)
        return kInvalidCall;
    LockedBox box;
    Result r = level.lock(&box, 0);
    if (Failed(r))
        return r;
    for (std::uint32_t z = 0; z < level.depth; ++z)
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(static_cast<std::uint8_t*>(box.bits) + static_cast<std::size_t>(z) * box.slicePitch +
                            static_cast<std::size_t>(y) * box.rowPitch,
                        bytes.data() + (static_cast<std::size_t>(z) * rows + y) * pitch, pitch);
    level.unlock();
    return kOk;
}

// Decodes d packed slices into one ARGB array, w * h pixels per slice, slices in turn. Returns
// false when the bytes are too few or ToArgb refuses the format.
bool SlicesToArgb(Format format, const std::vector<std::uint8_t>& bytes, std::uint32_t w, std::uint32_t h,
                  std::uint32_t d, std::vector<std::uint32_t>* argb)
{
    std::size_t sliceBytes = static_cast<std::size_t>(ImageSize(format, w, h));
    // Only too few bytes are refused; extra ones are ignored. SaveTextureToFile uses this to
    // decode just the first slice of a volume by passing a depth of 1.
    if (bytes.size() < sliceBytes * d)
        return false;
    argb->clear();
    // A flat image (nearly all of them) converts in place: no slice to copy over.
    if (d == 1)
        return ToArgb(format, bytes.data(), w, h, RowPitch(format, w), argb);
    std::vector<std::uint32_t> slice;
    for (std::uint32_t z = 0; z < d; ++z)
    {
        if (!ToArgb(format, bytes.data() + sliceBytes * z, w, h, RowPitch(format, w), &slice))
            return false;
        argb->insert(argb->end(), slice.begin(), slice.end());
    }
    return true;
}

// The inverse of SlicesToArgb. It has no way to report failure, so argb must hold w * h * d
// pixels; callers pass arrays that were sized for the same w, h and d.
std::vector<std::uint8_t> SlicesFromArgb(Format format, const std::vector<std::uint32_t>& argb,
                                         std::uint32_t w, std::uint32_t h, std::uint32_t d)
{
    std::size_t sliceBytes = static_cast<std::size_t>(ImageSize(format, w, h));
    std::vector<std::uint8_t> out(sliceBytes * d);
    for (std::uint32_t z = 0; z < d; ++z)
        FromArgb(format, argb.data() + static_cast<std::size_t>(w) * h * z, w, h, out.data() + sliceBytes * z,
                 RowPitch(format, w));
    return out;
}

// Scales a stack of slices in all three directions (box over each target texel's footprint).
std::vector<std::uint32_t> Resample3(const std::vector<std::uint32_t>& src, std::uint32_t sw,
                                     std::uint32_t sh, std::uint32_t sd, std::uint32_t dw, std::uint32_t dh,
                                     std::uint32_t dd, bool point)
{
    // First pass: each source slice is scaled to the target width and height while the number of
    // slices stays sd. The depth is changed afterwards, from this array.
    std::vector<std::uint32_t> flat(static_cast<std::size_t>(dw) * dh * sd);
    for (std::uint32_t z = 0; z < sd; ++z)
        ResampleArgb(src.data() + static_cast<std::size_t>(sw) * sh * z, sw, sh,
                     flat.data() + static_cast<std::size_t>(dw) * dh * z, dw, dh, point);
    if (dd == sd)
        return flat;
    std::vector<std::uint32_t> out(static_cast<std::size_t>(dw) * dh * dd);
    std::size_t plane = static_cast<std::size_t>(dw) * dh;
    for (std::uint32_t z = 0; z < dd; ++z)
    {
        // Target slice z averages source slices z0 up to but not including z1. Going from 5 slices
        // to 2, slice 0 takes 0 and 1, and slice 1 takes 2, 3 and 4.
        std::uint64_t z0 = static_cast<std::uint64_t>(z) * sd / dd;
        // The max keeps at least one slice in the range when depth grows: from 1 slice to 2, z = 1
        // gives z0 = 0 and z1 = 1. Without it the range would be empty and the division by n below
        // would be by zero. Point sampling takes slice z0 alone.
        std::uint64_t z1 = point ? z0 + 1 : std::max(z0 + 1, static_cast<std::uint64_t>(z + 1) * sd / dd);
        for (std::size_t i = 0; i < plane; ++i)
        {
            // The four 8-bit channels are summed apart, so one cannot carry into the next.
            std::uint64_t sum[4] = {};
            for (std::uint64_t s = z0; s < z1; ++s)
                for (int k = 0; k < 4; ++k)
                    sum[k] += (flat[s * plane + i] >> (8 * k)) & 0xFF;
            std::uint64_t n = z1 - z0;
            std::uint32_t c = 0;
            // Adding n / 2 rounds to nearest instead of down: channel values 10 and 13 sum to 23,
            // and (23 + 1) / 2 gives 12.
            for (int k = 0; k < 4; ++k)
                c |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
            out[z * plane + i] = c;
        }
    }
    return out;
}

// Both 0 and kImageDefault mean that no value was asked for. The second argument is the fallback,
// which for the level count is the full chain and not the file's count.
std::uint32_t Pick(std::uint32_t requested, std::uint32_t fromFile)
{
    return requested == 0 || requested == kImageDefault ? fromFile : requested;
}

// The levels of every face of the texture to make, in the target format; it reads from the image
// it was built from, which outlives it.
struct BuiltImage
{
    std::uint32_t width, height, depth, levels, faces;
    Format format;
    // [face * levels + level]: a level the file holds as it is wanted is read where it lies.
    std::vector<std::span<const std::uint8_t>> bytes;
    // The spans in bytes point into these vectors. Moving a BuiltImage, or growing this outer
    // vector, keeps the inner buffers where they are, so the spans stay valid; a copied BuiltImage
    // would still point into the one it was copied from.
    std::vector<std::vector<std::uint8_t>> made; // the levels converted or scaled here
};

// Works out the target's size, level count and format, then produces each level in one of three
// ways: the file's bytes as they are, the file's level decoded and converted, or a reduction of
// the level before. On failure *out is left untouched.
bool BuildLevels(const ImageData& image, const TextureCreation& c, bool volume, BuiltImage* out)
{
    const ImageInfo& info = image.info;
    BuiltImage b;
    b.width = Pick(c.width, info.width);
    b.height = Pick(c.height, info.height);
    b.depth = volume ? Pick(c.depth, info.depth) : 1;
    // Tested after the defaults are filled in, so it limits sizes that come from the file as well
    // as requested ones, and it comes before any pixel array is allocated.
    if (b.width > 16384 || b.height > 16384 || b.depth > 16384)
        return false;
    std::uint32_t full = FullMipCount(b.width, b.height, b.depth);
    // The request is capped at the full chain. If that is 9 levels, asking for 0 gives 9, asking
    // for 3 gives 3 and asking for 20 gives 9.
    b.levels = std::min(Pick(c.mipLevels, full), full);
    b.faces = image.faces;
    b.format = c.format == Format::Unknown ? info.format : c.format;
    // None and Point both sample single texels. Other values, kImageDefault among them, leave
    // point false.
    bool point = c.filter == kImageFilterPoint || c.filter == kImageFilterNone;
    std::uint32_t fileDepth = volume ? info.depth : 1;
    // The file's smaller levels are used only when the target has the file's exact size. Otherwise
    // level 0 is scaled from the file's level 0, and the rest are made from that.
    bool sameShape = b.width == info.width && b.height == info.height && b.depth == fileDepth;

    for (std::uint32_t face = 0; face < b.faces; ++face)
    {
        std::vector<std::uint32_t> argb; // the previous level, for the levels the file lacks
        // The size of the level held in argb; it has to be kept in step with it, since the next
        // reduction reads argb by these numbers.
        std::uint32_t pw = 0, ph = 0, pd = 0;
        for (std::uint32_t level = 0; level < b.levels; ++level)
        {
            std::uint32_t w = MipSize(b.width, level), h = MipSize(b.height, level),
                          d = MipSize(b.depth, level);
            bool fromFile = sameShape && level < info.mipLevels;
            // Same format, no key: the file's bytes as they are (keeps compressed data exact).
            if (fromFile && b.format == info.format && c.colorKey == 0)
            {
                b.bytes.push_back(image.Level(face, level));
                // The raw bytes are decoded only when the next level has to be made from them.
                // With 3 levels in the file and 5 wanted, that happens at level 2, and level 3 is
                // then reduced from the result.
                if (level + 1 < b.levels && level + 1 >= info.mipLevels &&
                    !SlicesToArgb(info.format, image.Level(face, level), w, h, d, &argb))
                    return false;
                pw = w, ph = h, pd = d;
                continue;
            }
            // Needed only from here on, so a format that cannot be converted still loads if the
            // file holds the wanted levels at the wanted size and format and no key is set.
            if (!CanConvert(b.format))
                return false;
            if (fromFile || level == 0)
            {
                // Level 0 is the source when the shape differs: a 256x256 file wanted at 128x128
                // is scaled from its 256x256 level, and the 64x64 level is later made from the
                // 128x128 one.
                std::uint32_t sw = MipSize(info.width, fromFile ? level : 0);
                std::uint32_t sh = MipSize(info.height, fromFile ? level : 0);
                std::uint32_t sd = MipSize(fileDepth, fromFile ? level : 0);
                std::vector<std::uint32_t> src;
                if (!SlicesToArgb(info.format, image.Level(face, fromFile ? level : 0), sw, sh, sd, &src))
                    return false;
                // A level of the file's own size is taken as it is, not copied texel by texel.
                argb = sw == w && sh == h && sd == d ? std::move(src)
                                                     : Resample3(src, sw, sh, sd, w, h, d, point);
                // The match is on all 32 bits, alpha included: a key of 0xFFFF00FF leaves a pixel
                // of 0x00FF00FF alone. Levels reduced from this one start from the keyed pixels.
                if (c.colorKey != 0)
                    for (std::uint32_t& px : argb)
                        if (px == c.colorKey)
                            px = 0;
            }
            else
                argb = Resample3(argb, pw, ph, pd, w, h, d, false);
            b.made.push_back(SlicesFromArgb(b.format, argb, w, h, d));
            b.bytes.push_back(b.made.back());
            pw = w, ph = h, pd = d;
        }
    }
    *out = std::move(b);
    return true;
}

// The optional info is filled as soon as decoding succeeds, so a caller may receive it even when
// the texture is then refused or cannot be created.
bool DecodeBytes(const void* data, std::size_t size, ImageData* image, ImageInfo* info)
{
    if (!DecodeImage(static_cast<const std::uint8_t*>(data), size, image, false))
        return false;
    if (info != nullptr)
        *info = image->info;
    return true;
}

// Fills a texture from built levels; device-pool textures are filled through a system-memory
// copy, as they cannot be locked.
Result Upload(GraphicsDevice* device, BaseTexture* texture, const BuiltImage& b)
{
    std::uint32_t faces = 1;
    std::vector<LevelAccess> levels = LevelsOf(texture, &faces);
    // Entries are paired by index below, so a texture whose level or face count differs from what
    // was built is refused before anything is written.
    if (levels.size() != b.bytes.size())
        return kFail;
    bool lockable = texture->GetPool() != Pool::Default;
    if (lockable)
    {
        for (std::size_t i = 0; i < levels.size(); ++i)
            if (Result r = WriteLevel(levels[i], b.bytes[i]); Failed(r))
                return r;
        return kOk;
    }
    if (texture->GetType() != ResourceType::Texture)
        return kInvalidCall; // device-pool cubes and volumes are not filled from files
    auto* target = static_cast<Texture*>(texture);
    Texture* staging = nullptr;
    // The staging copy has the target's size, level count and format, so each level can be handed
    // over whole, with null rectangles.
    Result r = device->CreateTexture(b.width, b.height, b.levels, 0, b.format, Pool::SystemMem, &staging);
    if (Failed(r))
        return r;
    GraphicsRef<Texture> hold(staging);
    std::vector<LevelAccess> stagingLevels = LevelsOf(staging, &faces);
    // The first failure ends the loop, and each step inside runs only if the one before it
    // succeeded. The plain index l is enough for b.bytes because a flat texture has one face.
    for (std::uint32_t l = 0; l < b.levels && Succeeded(r); ++l)
    {
        r = WriteLevel(stagingLevels[l], b.bytes[l]);
        Surface *src = nullptr, *dst = nullptr;
        if (Succeeded(r))
            r = staging->GetSurfaceLevel(l, &src);
        GraphicsRef<Surface> holdSrc(src);
        if (Succeeded(r))
            r = target->GetSurfaceLevel(l, &dst);
        GraphicsRef<Surface> holdDst(dst);
        if (Succeeded(r))
            r = device->UpdateSurface(src, nullptr, dst, nullptr);
    }
    return r;
}

// The steps shared by the flat, cube and volume loaders; make creates the right kind of texture
// from the computed sizes. Levels are built first, so an image that cannot be converted never
// reaches the device. *texture is written only after the upload succeeds, and a texture that could
// not be filled is released here.
template <typename T, typename Make>
Result CreateFrom(GraphicsDevice* device, const ImageData& image, const TextureCreation& c, bool volume,
                  T** texture, Make make)
{
    BuiltImage b;
    if (!BuildLevels(image, c, volume, &b))
        return kFail;
    T* made = nullptr;
    Result r = make(b, &made);
    if (Failed(r))
        return r;
    r = Upload(device, made, b);
    if (Failed(r))
    {
        made->Release();
        return r;
    }
    *texture = made;
    return kOk;
}

Result Create2D(GraphicsDevice* device, const ImageData& image, const TextureCreation& c, Texture** texture)
{
    // Cube and volume files are refused here, not loaded as their first face or slice.
    if (image.info.resourceType != ResourceType::Texture)
        return kFail;
    return CreateFrom(
        device, image, c, false, texture,
        [&](const BuiltImage& b, Texture** made)
        { return device->CreateTexture(b.width, b.height, b.levels, c.usage, b.format, c.pool, made); });
}

// The loaders call this before they set *texture to null, since that write needs a valid pointer.
bool ValidArgs(GraphicsDevice* device, const void* out)
{
    return device != nullptr && out != nullptr;
}

// A rect inside a surface of this size (null: the whole surface), by the device's rule.
bool ClipRect(const Rect* rect, const SurfaceDesc& d, Rect* out)
{
    Box box;
    if (!RectBox(rect, d.width, d.height, &box))
        return false;
    *out = {static_cast<int>(box.left), static_cast<int>(box.top), static_cast<int>(box.right),
            static_cast<int>(box.bottom)};
    return true;
}

// Decodes one rectangle of a surface to ARGB. The rectangle must already have been through
// ClipRect, because its width and height are cast to unsigned here.
Result ReadSurfaceArgb(Surface* surface, const Rect& rect, std::vector<std::uint32_t>* argb)
{
    SurfaceDesc d = surface->GetDesc();
    // Tested before locking, so this exit has no lock to undo.
    if (!CanConvert(d.format))
        return kInvalidCall;
    LockedRect locked;
    Result r = surface->LockRect(&locked, &rect, kLockReadOnly);
    if (Failed(r))
        return r;
    bool ok = ToArgb(d.format, static_cast<const std::uint8_t*>(locked.bits),
                     static_cast<std::uint32_t>(rect.Width()), static_cast<std::uint32_t>(rect.Height()),
                     static_cast<std::uint32_t>(locked.pitch), argb);
    // Unlocked before the result is looked at, so a failed conversion does not leave the surface
    // locked.
    surface->UnlockRect();
    return ok ? kOk : kInvalidCall;
}

// Describes a surface rectangle as a one-level image ready for encoding. DDS can keep the
// surface's own format and takes the packed bytes; otherwise the pixels are decoded to a 32-bit
// format.
Result SurfaceImage(Surface* surface, const Rect* rect, ImageFileFormat format, ImageData* image)
{
    if (surface == nullptr)
        return kInvalidCall;
    SurfaceDesc d = surface->GetDesc();
    Rect r;
    if (!ClipRect(rect, d, &r))
        return kInvalidCall;
    auto w = static_cast<std::uint32_t>(r.Width()), h = static_cast<std::uint32_t>(r.Height());
    image->info = {w, h, 1, 1, d.format, ResourceType::Texture, format};
    image->faces = 1;
    image->levels.clear();
    // A rectangle that covers the whole surface counts as whole too. A smaller part of a
    // compressed surface does not, and goes through the ARGB route even for DDS.
    bool whole = rect == nullptr || (w == d.width && h == d.height);
    if (format == ImageFileFormat::Dds && (whole || !GetFormatInfo(d.format).compressed) &&
        GetFormatInfo(d.format).blockBytes > 0)
    {
        LockedRect locked;
        Result res = surface->LockRect(&locked, &r, kLockReadOnly);
        if (Failed(res))
            return res;
        // RowCount gives the rows of stored data, which for a block-compressed format are rows of
        // blocks, not of pixels.
        std::uint32_t pitch = RowPitch(d.format, w), rows = RowCount(d.format, h);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(pitch) * rows);
        for (std::uint32_t y = 0; y < rows; ++y)
            std::memcpy(bytes.data() + static_cast<std::size_t>(y) * pitch,
                        static_cast<const std::uint8_t*>(locked.bits) +
                            static_cast<std::size_t>(y) * locked.pitch,
                        pitch);
        surface->UnlockRect();
        image->levels.push_back(std::move(bytes));
        return kOk;
    }
    std::vector<std::uint32_t> argb;
    if (Result res = ReadSurfaceArgb(surface, r, &argb); Failed(res))
        return res;
    Color probe = 0;
    std::uint8_t zero[16] = {};
    DecodeColor(d.format, zero, &probe);
    // Formats without alpha decode with alpha 0xFF; those are saved without an alpha channel.
    image->info.format = probe >> 24 == 0xFF ? Format::X8R8G8B8 : Format::A8R8G8B8;
    // Both 32-bit formats keep their colour channels in the same places, so the ARGB values serve
    // as the level's bytes unchanged, 4 per pixel.
    std::vector<std::uint8_t> bytes(argb.size() * 4);
    std::memcpy(bytes.data(), argb.data(), bytes.size());
    image->levels.push_back(std::move(bytes));
    return kOk;
}

// Through a temporary beside the target: a full disk or a kill leaves the old file, never a
// part of the new one.
Result WriteOut(std::string_view path, const std::vector<std::uint8_t>& bytes)
{
    // A view with an explicit length avoids a copy and keeps zero bytes inside the data from
    // ending it early.
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return File::WriteAllAtomic(path, data) ? kOk : kFail;
}

} // namespace

// Passes true as DecodeImage's last argument where DecodeBytes passes false, and reads nothing but
// the description from the result. *info is written only on success.
Result GetImageInfoFromMemory(const void* data, std::size_t size, ImageInfo* info)
{
    ImageData image;
    if (info == nullptr || !DecodeImage(static_cast<const std::uint8_t*>(data), size, &image, true))
        return kFail;
    *info = image.info;
    return kOk;
}

Result GetImageInfoFromFile(std::string_view path, ImageInfo* info)
{
    std::string bytes;
    if (!ReadFileBytes(path, &bytes))
        return kFail;
    return GetImageInfoFromMemory(bytes.data(), bytes.size(), info);
}

// Once the arguments pass, *texture is null on any failure, because CreateFrom fills it only at
// the very end.
Result CreateTextureFromMemory(GraphicsDevice* device, const void* data, std::size_t size,
                               const TextureCreation& creation, ImageInfo* info, Texture** texture)
{
    if (!ValidArgs(device, texture))
        return kInvalidCall;
    *texture = nullptr;
    ImageData image;
    if (!DecodeBytes(data, size, &image, info))
        return kFail;
    return Create2D(device, image, creation, texture);
}

Result CreateTextureFromFile(GraphicsDevice* device, std::string_view path, const TextureCreation& creation,
                             ImageInfo* info, Texture** texture)
{
    // CreateTextureFromMemory makes the same check, but doing it here avoids reading the file for
    // a call that cannot succeed.
    if (!ValidArgs(device, texture))
        return kInvalidCall;
    *texture = nullptr;
    std::string bytes;
    if (!ReadFileBytes(path, &bytes))
        return kFail;
    return CreateTextureFromMemory(device, bytes.data(), bytes.size(), creation, info, texture);
}

Result CreateCubeTextureFromFile(GraphicsDevice* device, std::string_view path,
                                 const TextureCreation& creation, ImageInfo* info, CubeTexture** texture)
{
    if (!ValidArgs(device, texture))
        return kInvalidCall;
    *texture = nullptr;
    std::string bytes;
    ImageData image;
    // The order matters: decoding needs the bytes, and the type is known only after decoding. A
    // file of another type fails here, though info has been filled by then.
    if (!ReadFileBytes(path, &bytes) || !DecodeBytes(bytes.data(), bytes.size(), &image, info) ||
        image.info.resourceType != ResourceType::CubeTexture)
        return kFail;
    // With a width of 256, both sides become 256 whatever height was passed; with the width left
    // at its default, both come from the file.
    TextureCreation c = creation;
    c.height = c.width; // a cube's faces are square
    return CreateFrom(
        device, image, c, false, texture,
        [&](const BuiltImage& b, CubeTexture** made)
        { return device->CreateCubeTexture(b.width, b.levels, c.usage, b.format, c.pool, made); });
}

Result CreateVolumeTextureFromFile(GraphicsDevice* device, std::string_view path,
                                   const TextureCreation& creation, ImageInfo* info, VolumeTexture** texture)
{
    if (!ValidArgs(device, texture))
        return kInvalidCall;
    *texture = nullptr;
    std::string bytes;
    ImageData image;
    if (!ReadFileBytes(path, &bytes) || !DecodeBytes(bytes.data(), bytes.size(), &image, info) ||
        image.info.resourceType != ResourceType::VolumeTexture)
        return kFail;
    // The true argument is what makes BuildLevels use the depth of the request or the file; the
    // other loaders pass false and get a depth of 1.
    return CreateFrom(device, image, creation, true, texture,
                      [&](const BuiltImage& b, VolumeTexture** made)
                      {
                          return device->CreateVolumeTexture(b.width, b.height, b.depth, b.levels,
                                                             creation.usage, b.format, creation.pool, made);
                      });
}

// Tries the two copies the device can make, then falls back to reading the source as ARGB,
// scaling, keying and writing into the destination. On that path the source is unlocked before the
// destination is locked, so both may be the same surface.
Result LoadSurfaceFromSurface(GraphicsDevice* device, Surface* destination, const Rect* destinationRect,
                              Surface* source, const Rect* sourceRect, std::uint32_t filter, Color colorKey)
{
    if (destination == nullptr || source == nullptr)
        return kInvalidCall;
    SurfaceDesc sd = source->GetDesc(), dd = destination->GetDesc();
    Rect sr, dr;
    if (!ClipRect(sourceRect, sd, &sr) || !ClipRect(destinationRect, dd, &dr))
        return kInvalidCall;

    // Whole same-format copies between a render target and system memory go through the device.
    bool whole = sourceRect == nullptr && destinationRect == nullptr && sd.width == dd.width &&
                 sd.height == dd.height && sd.format == dd.format && colorKey == 0;
    // Reads a render target back into system memory. The test below covers the other direction,
    // from system memory into the default pool. Both need null rectangles; one that spells out the
    // full size takes the locking path.
    if (whole && device != nullptr && (sd.usage & kUsageRenderTarget) != 0 && dd.pool == Pool::SystemMem)
        return device->GetRenderTargetData(source, destination);
    if (whole && device != nullptr && sd.pool == Pool::SystemMem && dd.pool == Pool::Default)
        return device->UpdateSurface(source, nullptr, destination, nullptr);

    std::vector<std::uint32_t> src;
    Result r = ReadSurfaceArgb(source, sr, &src);
    if (Failed(r))
        return r;
    auto dw = static_cast<std::uint32_t>(dr.Width()), dh = static_cast<std::uint32_t>(dr.Height());
    std::vector<std::uint32_t> scaled(static_cast<std::size_t>(dw) * dh);
    ResampleArgb(src.data(), static_cast<std::uint32_t>(sr.Width()), static_cast<std::uint32_t>(sr.Height()),
                 scaled.data(), dw, dh, filter == kImageFilterPoint || filter == kImageFilterNone);
    // Keying comes after scaling, so it is the scaled pixels that are compared with the key.
    if (colorKey != 0)
        for (std::uint32_t& px : scaled)
            if (px == colorKey)
                px = 0;
    if (!CanConvert(dd.format))
        return kInvalidCall;
    // Block-compressed data is stored in 4x4 pixel blocks, so writing must begin on a block
    // corner: a left edge of 8 is accepted and 6 is refused. This and the format check come before
    // the lock, so a refusal leaves the destination as it was.
    if (GetFormatInfo(dd.format).compressed && (dr.left % 4 != 0 || dr.top % 4 != 0))
        return kInvalidCall;
    LockedRect locked;
    r = destination->LockRect(&locked, &dr, 0);
    if (Failed(r))
        return r;
    FromArgb(dd.format, scaled.data(), dw, dh, static_cast<std::uint8_t*>(locked.bits),
             static_cast<std::uint32_t>(locked.pitch));
    destination->UnlockRect();
    return kOk;
}

// Rewrites the levels after sourceLevel on each face; that level and the larger ones are only read
// or left alone. With 4 levels and a sourceLevel of 1, levels 2 and 3 are remade. If a lock fails
// midway, the levels already written stay changed.
Result FilterTexture(BaseTexture* texture, std::uint32_t sourceLevel, std::uint32_t filter)
{
    if (texture == nullptr)
        return kInvalidCall;
    if (sourceLevel == kImageDefault)
        sourceLevel = 0;
    std::uint32_t faces = 1;
    std::vector<LevelAccess> levels = LevelsOf(texture, &faces);
    std::uint32_t count = texture->GetLevelCount();
    if (sourceLevel >= count)
        return kInvalidCall;
    bool point = filter == kImageFilterPoint || filter == kImageFilterNone;
    for (std::uint32_t face = 0; face < faces; ++face)
    {
        std::vector<std::uint32_t> argb;
        const LevelAccess& top = levels[face * count + sourceLevel];
        std::vector<std::uint8_t> bytes;
        if (Result r = ReadLevel(top, &bytes); Failed(r))
            return r;
        if (!SlicesToArgb(top.format, bytes, top.width, top.height, top.depth, &argb))
            return kInvalidCall;
        // Points into levels, which is not resized after this, and gives the size of the pixels
        // now in argb.
        const LevelAccess* prev = &top;
        for (std::uint32_t l = sourceLevel + 1; l < count; ++l)
        {
            const LevelAccess& cur = levels[face * count + l];
            // Each level is reduced from the pixels in memory, not read back from the level just
            // written, so losses from a compressed format do not add up down the chain.
            argb = Resample3(argb, prev->width, prev->height, prev->depth, cur.width, cur.height, cur.depth,
                             point);
            if (Result r =
                    WriteLevel(cur, SlicesFromArgb(cur.format, argb, cur.width, cur.height, cur.depth));
                Failed(r))
                return r;
            prev = &cur;
        }
    }
    return kOk;
}

// A null surface or a bad rectangle is caught by SurfaceImage, whose error is passed on unchanged;
// an encoder failure becomes kFail.
Result SaveSurfaceToMemory(std::vector<std::uint8_t>* out, ImageFileFormat format, Surface* surface,
                           const Rect* rect)
{
    if (out == nullptr)
        return kInvalidCall;
    ImageData image;
    if (Result r = SurfaceImage(surface, rect, format, &image); Failed(r))
        return r;
    return EncodeImage(format, image, out) ? kOk : kFail;
}

Result SaveSurfaceToFile(std::string_view path, ImageFileFormat format, Surface* surface, const Rect* rect)
{
    // The image is encoded completely in memory first, so a surface that cannot be read or encoded
    // never touches the file.
    std::vector<std::uint8_t> bytes;
    if (Result r = SaveSurfaceToMemory(&bytes, format, surface, rect); Failed(r))
        return r;
    return WriteOut(path, bytes);
}

Result SaveTextureToFile(std::string_view path, ImageFileFormat format, BaseTexture* texture)
{
    if (texture == nullptr)
        return kInvalidCall;
    std::uint32_t faces = 1;
    std::vector<LevelAccess> levels = LevelsOf(texture, &faces);
    // Guards the use of levels[0] below.
    if (levels.empty())
        return kInvalidCall;
    ImageData image;
    const LevelAccess& top = levels[0];
    // This description fits the DDS route, which writes the texture as it is. The other formats
    // replace it below with a flat, single-level 32-bit one.
    image.info = {top.width,
                  top.height,
                  top.depth,
                  texture->GetLevelCount(),
                  top.format,
                  texture->GetType() == ResourceType::CubeTexture     ? ResourceType::CubeTexture
                  : texture->GetType() == ResourceType::VolumeTexture ? ResourceType::VolumeTexture
                                                                      : ResourceType::Texture,
                  format};
    image.faces = faces;
    if (format != ImageFileFormat::Dds)
    {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> argb;
        if (Result r = ReadLevel(top, &bytes); Failed(r))
            return r;
        // ReadLevel returned all slices of a volume, but the depth of 1 decodes only the first.
        if (!SlicesToArgb(top.format, bytes, top.width, top.height, 1, &argb))
            return kInvalidCall;
        // The same alpha test as in SurfaceImage: an alpha of 0xFF from zeroed data means the
        // format stores none.
        Color probe = 0;
        std::uint8_t zero[16] = {};
        DecodeColor(top.format, zero, &probe);
        image.info = {top.width,
                      top.height,
                      1,
                      1,
                      probe >> 24 == 0xFF ? Format::X8R8G8B8 : Format::A8R8G8B8,
                      ResourceType::Texture,
                      format};
        image.faces = 1;
        std::vector<std::uint8_t> level(argb.size() * 4);
        std::memcpy(level.data(), argb.data(), level.size());
        image.levels.push_back(std::move(level));
    }
    else
        for (const LevelAccess& level : levels)
        {
            std::vector<std::uint8_t> bytes;
            if (Result r = ReadLevel(level, &bytes); Failed(r))
                return r;
            image.levels.push_back(std::move(bytes));
        }
    std::vector<std::uint8_t> out;
    if (!EncodeImage(format, image, &out))
        return kFail;
    return WriteOut(path, out);
}

} // namespace plat
