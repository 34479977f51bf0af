// DDS, TGA and BMP: our own readers and writers.
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"

#include <cstring>

namespace plat
{

namespace
{

// Reads four bytes, lowest first, whatever the host's byte order. The top byte is widened to
// unsigned before its shift, since 0x80 or more shifted by 24 would not fit an int. The caller
// makes sure the bytes are there.
std::uint32_t U32(const std::uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Larger than any texture the device takes; keeps a hostile header from asking for gigabytes.
constexpr std::uint32_t kMaxSide = 16384;

// ---- DDS ----
constexpr std::uint32_t kDdsMagic = 0x20534444; // "DDS "
constexpr std::uint32_t kPfAlphaPixels = 0x1, kPfAlpha = 0x2, kPfFourCC = 0x4, kPfRgb = 0x40,
                        kPfLuminance = 0x20000;
// kCaps2AllFaces is six bits, 10 to 15, one for each cube face.
constexpr std::uint32_t kCaps2Cube = 0x200, kCaps2AllFaces = 0xFC00, kCaps2Volume = 0x200000;
constexpr std::uint32_t kFlagsCaps = 0x1, kFlagsHeight = 0x2, kFlagsWidth = 0x4, kFlagsPitch = 0x8,
                        kFlagsPixelFormat = 0x1000, kFlagsMipCount = 0x20000, kFlagsLinearSize = 0x80000,
                        kFlagsDepth = 0x800000;
constexpr std::uint32_t kCapsComplex = 0x8, kCapsTexture = 0x1000, kCapsMipMap = 0x400000;

// An uncompressed layout as a DDS header describes it: flags, bits per pixel and channel masks,
// with 0 for a channel it lacks.
struct MaskFormat
{
    Format format;
    std::uint32_t flags, bits, r, g, b, a;
};
// Used both ways: FormatFromPixelFormat takes the first row that matches a header, EncodeDds looks
// a row up by its format. Formats without a row are written by their code instead.
const MaskFormat kMaskFormats[] = {
    {Format::A8R8G8B8, kPfRgb | kPfAlphaPixels, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    {Format::X8R8G8B8, kPfRgb, 32, 0xFF0000, 0xFF00, 0xFF, 0},
    {Format::A8B8G8R8, kPfRgb | kPfAlphaPixels, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000},
    {Format::X8B8G8R8, kPfRgb, 32, 0xFF, 0xFF00, 0xFF0000, 0},
    {Format::R8G8B8, kPfRgb, 24, 0xFF0000, 0xFF00, 0xFF, 0},
    {Format::R5G6B5, kPfRgb, 16, 0xF800, 0x7E0, 0x1F, 0},
    {Format::A1R5G5B5, kPfRgb | kPfAlphaPixels, 16, 0x7C00, 0x3E0, 0x1F, 0x8000},
    {Format::X1R5G5B5, kPfRgb, 16, 0x7C00, 0x3E0, 0x1F, 0},
    {Format::A4R4G4B4, kPfRgb | kPfAlphaPixels, 16, 0xF00, 0xF0, 0xF, 0xF000},
    {Format::X4R4G4B4, kPfRgb, 16, 0xF00, 0xF0, 0xF, 0},
    {Format::L8, kPfLuminance, 8, 0xFF, 0, 0, 0},
    {Format::A8L8, kPfLuminance | kPfAlphaPixels, 16, 0xFF, 0, 0, 0xFF00},
    {Format::A8, kPfAlpha, 8, 0, 0, 0, 0xFF},
};

// Finds the format for the 32-byte pixel format block at `pf`; Unknown when nothing fits.
Format FormatFromPixelFormat(const std::uint8_t* pf)
{
    std::uint32_t flags = U32(pf + 4), fourCC = U32(pf + 8), bits = U32(pf + 12);
    if ((flags & kPfFourCC) != 0)
    {
        // The code in the file is taken as the Format value itself, just as EncodeDds writes it,
        // so IsTextureFormat has to turn away arbitrary numbers.
        auto f = static_cast<Format>(fourCC);
        return IsTextureFormat(f) ? f : Format::Unknown;
    }
    std::uint32_t r = U32(pf + 16), g = U32(pf + 20), b = U32(pf + 24), a = U32(pf + 28);
    for (const MaskFormat& m : kMaskFormats)
    {
        // Alpha needs both a flag and a mask. A 32-bit RGB header with the mask 0xFF000000 but no
        // alpha flag therefore becomes X8R8G8B8, not A8R8G8B8.
        bool hasAlpha = (flags & (kPfAlphaPixels | kPfAlpha)) != 0 && a != 0;
        // The alpha-only row would fit no RGB or luminance file, so it is tried only when neither
        // of those flags is set.
        bool kindMatches = ((m.flags & kPfRgb) != 0 && (flags & kPfRgb) != 0) ||
                           ((m.flags & kPfLuminance) != 0 && (flags & kPfLuminance) != 0) ||
                           (m.flags == kPfAlpha && (flags & (kPfRgb | kPfLuminance)) == 0);
        // For luminance only the red mask is compared; green and blue may be zero or repeat the
        // red one.
        if (kindMatches && m.bits == bits && m.r == r &&
            (m.flags & kPfLuminance ? true : m.g == g && m.b == b) && (hasAlpha ? m.a == a : m.a == 0))
            return m.format;
    }
    return Format::Unknown;
}

} // namespace

// Reads the header and then, unless `infoOnly` is set, copies every level. With `infoOnly` the
// levels stay empty and the file may end after its header. `out` is written only on success.
bool DecodeDds(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    // 128 is the 4-byte magic plus the 124-byte header, so every header field read below lies
    // inside the data.
    if (size < 128 || U32(data) != kDdsMagic || U32(data + 4) != 124)
        return false;
    const std::uint8_t* h = data + 4;
    std::uint32_t height = U32(h + 8), width = U32(h + 12), depth = U32(h + 20), mips = U32(h + 24);
    std::uint32_t caps2 = U32(h + 108), flags = U32(h + 4);
    Format format = FormatFromPixelFormat(h + 72);
    if (format == Format::Unknown || !IsTextureFormat(format) || width == 0 || height == 0 ||
        width > kMaxSide || height > kMaxSide)
        return false;
    bool cube = (caps2 & kCaps2Cube) != 0;
    // A volume has to say so in both flag words and be deeper than one slice; a volume of depth 1
    // comes back as a plain texture.
    bool volume = (caps2 & kCaps2Volume) != 0 && (flags & kFlagsDepth) != 0 && depth > 1;
    if (cube && ((caps2 & kCaps2AllFaces) != kCaps2AllFaces || width != height || volume))
        return false; // partial cube maps are not supported
    // The depth field of anything but a volume is ignored, whatever it holds.
    if (!volume)
        depth = 1;
    if (depth > kMaxSide || (volume && GetFormatInfo(format).compressed))
        return false;
    // The count means nothing without its flag: the file then has just the top level.
    if (mips == 0 || (flags & kFlagsMipCount) == 0)
        mips = 1;
    if (mips > FullMipCount(width, height, depth))
        return false;

    ImageData image;
    image.info = {width,
                  height,
                  depth,
                  mips,
                  format,
                  cube     ? ResourceType::CubeTexture
                  : volume ? ResourceType::VolumeTexture
                           : ResourceType::Texture,
                  ImageFileFormat::Dds};
    image.faces = cube ? 6 : 1;
    if (!infoOnly)
    {
        // Levels follow the header without gaps: the whole mip chain of one face, largest level
        // first, then the next face. `levels` keeps that order, so a level is found at face * mips
        // + level.
        std::size_t offset = 128;
        for (std::uint32_t face = 0; face < image.faces; ++face)
            for (std::uint32_t level = 0; level < mips; ++level)
            {
                // A volume's level halves in depth as well, so its bytes are one slice times the
                // slices left at that level.
                std::uint64_t bytes =
                    ImageSize(format, MipSize(width, level), MipSize(height, level)) * MipSize(depth, level);
                // `offset` cannot pass `size`, as each step is checked here first, so the
                // subtraction does not wrap. Adding `bytes` to `offset` instead could overflow.
                if (bytes > size - offset)
                    return false;
                image.levels.emplace_back(data + offset, data + offset + bytes);
                offset += static_cast<std::size_t>(bytes);
            }
    }
    *out = std::move(image);
    return true;
}

namespace
{

// Writes the header field by field in file order, then the levels as they are. Each level must
// already have the size its format and dimensions call for, because DecodeDds finds the next one
// by adding up those sizes. `out` is left alone when the image is refused.
bool EncodeDds(const ImageData& image, std::vector<std::uint8_t>* out)
{
    const ImageInfo& info = image.info;
    Format format = info.format;
    if (!IsTextureFormat(format) ||
        image.levels.size() != static_cast<std::size_t>(image.faces) * info.mipLevels)
        return false;
    // Stays null for formats without a row, the compressed ones among them; those go out by code.
    const MaskFormat* mask = nullptr;
    for (const MaskFormat& m : kMaskFormats)
        if (m.format == format)
            mask = &m;
    bool compressed = GetFormatInfo(format).compressed;
    std::vector<std::uint8_t>& o = *out;
    o.clear();
    Put32(o, kDdsMagic);
    Put32(o, 124);
    std::uint32_t flags = kFlagsCaps | kFlagsHeight | kFlagsWidth | kFlagsPixelFormat |
                          (compressed ? kFlagsLinearSize : kFlagsPitch) |
                          (info.mipLevels > 1 ? kFlagsMipCount : 0) |
                          (info.resourceType == ResourceType::VolumeTexture ? kFlagsDepth : 0);
    Put32(o, flags);
    Put32(o, info.height);
    Put32(o, info.width);
    // The top level's whole size for compressed formats, the bytes of one row for others.
    // DecodeDds works out sizes itself and does not read this.
    Put32(o, compressed ? static_cast<std::uint32_t>(ImageSize(format, info.width, info.height))
                        : RowPitch(format, info.width));
    Put32(o, info.resourceType == ResourceType::VolumeTexture ? info.depth : 0);
    Put32(o, info.mipLevels);
    // These eleven words bring the header to 18 words, 72 bytes, where DecodeDds looks for the
    // pixel format.
    for (int i = 0; i < 11; ++i)
        Put32(o, 0);
    // The block's own size in bytes. Both branches below must write exactly seven more words to
    // fill it, or the caps behind it would shift.
    Put32(o, 32);
    if (mask != nullptr)
    {
        Put32(o, mask->flags);
        Put32(o, 0);
        Put32(o, mask->bits);
        Put32(o, mask->r);
        Put32(o, mask->g);
        Put32(o, mask->b);
        Put32(o, mask->a);
    }
    else
    {
        Put32(o, kPfFourCC);
        Put32(o, static_cast<std::uint32_t>(format));
        for (int i = 0; i < 5; ++i)
            Put32(o, 0);
    }
    std::uint32_t caps = kCapsTexture;
    if (info.mipLevels > 1 || image.faces > 1 || info.resourceType == ResourceType::VolumeTexture)
        caps |= kCapsComplex;
    if (info.mipLevels > 1)
        caps |= kCapsMipMap;
    Put32(o, caps);
    Put32(o, image.faces > 1                                    ? kCaps2Cube | kCaps2AllFaces
             : info.resourceType == ResourceType::VolumeTexture ? kCaps2Volume
                                                                : 0);
    // Three last words complete the 124 bytes, so the first level starts at 128.
    for (int i = 0; i < 3; ++i)
        Put32(o, 0);
    for (const auto& level : image.levels)
        o.insert(o.end(), level.begin(), level.end());
    return true;
}

// ---- TGA ----
// Unpacks the run-length packets into file-order pixels.
bool UnpackTgaRle(const std::uint8_t* data, std::size_t size, std::size_t offset, std::uint32_t bytesPerPixel,
                  std::uint32_t count, std::vector<std::uint8_t>& pixels)
{
    // The largest image, 16384 by 16384 at 4 bytes, makes 2^30 bytes.
    std::size_t total = static_cast<std::size_t>(count) * bytesPerPixel, written = 0;
    // A run packet of 1 + bytesPerPixel bytes makes at most 128 pixels: a header that claims
    // more than the file can hold is refused before anything is allocated.
    if (offset > size || total > (size - offset) * 128)
        return false;
    pixels.resize(total);
    while (written < total)
    {
        if (offset >= size)
            return false;
        std::uint8_t header = data[offset++];
        // The low seven bits hold the pixel count less one. At 3 bytes per pixel, 0x82 means one
        // stored pixel repeated three times, 3 bytes in and 9 out, while 0x02 means three
        // different pixels, 9 bytes in and 9 out.
        std::size_t run = static_cast<std::size_t>((header & 0x7F) + 1) * bytesPerPixel;
        if (run > total - written)
            return false; // a packet may not run past the image
        if ((header & 0x80) != 0)
        {
            // `offset` is at most `size` after the header byte, so the subtraction does not wrap.
            if (bytesPerPixel > size - offset)
                return false;
            for (std::size_t i = 0; i < run; i += bytesPerPixel)
                std::memcpy(pixels.data() + written + i, data + offset, bytesPerPixel);
            offset += bytesPerPixel;
        }
        else
        {
            if (run > size - offset)
                return false;
            std::memcpy(pixels.data() + written, data + offset, run);
            offset += run;
        }
        written += run;
    }
    // Only the image's end bounds a packet, so one may run on from a row into the next. Bytes left
    // over in the file are ignored.
    return true;
}

// One file row into one BGRA row, turned round when the file runs right to left.
void TgaRow(const std::uint8_t* src, std::uint32_t width, std::uint32_t bytesPerPixel, bool rightToLeft,
            std::uint8_t* d)
{
    // Such pixels already lie in BGRA order, so the row is copied in one piece.
    if (bytesPerPixel == 4 && !rightToLeft)
    {
        std::memcpy(d, src, static_cast<std::size_t>(width) * 4);
        return;
    }
    for (std::uint32_t x = 0; x < width; ++x, d += 4)
    {
        // Right to left, a row of width 4 gives its pixel 3 for x = 0 and its pixel 0 for x = 3.
        const std::uint8_t* p =
            src + static_cast<std::size_t>(rightToLeft ? width - 1 - x : x) * bytesPerPixel;
        d[0] = p[0];
        d[1] = p[1];
        d[2] = p[2];
        // 24-bit pixels carry no alpha and become opaque.
        d[3] = bytesPerPixel == 4 ? p[3] : 0xFF;
    }
}

} // namespace

// Takes true-colour images of 24 or 32 bits, plain (type 2) or run-length packed (type 10), and
// turns them into top-down BGRA. `out` is written only on success.
bool DecodeTga(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    if (size < 18)
        return false;
    std::uint32_t idLength = data[0], colourMapType = data[1], type = data[2];
    std::uint32_t width = U16(data + 12), height = U16(data + 14), bpp = data[16], descriptor = data[17];
    // With no signature to go by, these checks are what turns away data of other kinds that
    // DecodeImage passes on here.
    if (colourMapType != 0 || (type != 2 && type != 10) || (bpp != 24 && bpp != 32) || width == 0 ||
        height == 0 || width > kMaxSide || height > kMaxSide)
        return false;
    ImageData image;
    // 24-bit images are widened too, so the level has 4 bytes per pixel either way, as EncodeImage
    // demands.
    image.info = {width,
                  height,
                  1,
                  1,
                  bpp == 32 ? Format::A8R8G8B8 : Format::X8R8G8B8,
                  ResourceType::Texture,
                  ImageFileFormat::Tga};
    if (!infoOnly)
    {
        // An ID field of up to 255 bytes may stand between the header and the pixels.
        std::size_t offset = 18 + idLength;
        if (offset > size)
            return false;
        std::uint32_t bytesPerPixel = bpp / 8;
        const std::size_t rowBytes = static_cast<std::size_t>(width) * bytesPerPixel;
        // Uncompressed pixels are read where they lie in the file.
        const std::uint8_t* pixels = data + offset;
        std::vector<std::uint8_t> unpacked;
        if (type == 10)
        {
            // Both sides are at most 16384, so the product is at most 2^28 and fits 32 bits.
            if (!UnpackTgaRle(data, size, offset, bytesPerPixel, width * height, unpacked))
                return false;
            pixels = unpacked.data();
        }
        else if (rowBytes * height > size - offset)
            return false;
        // Without bit 5 the file's first row is the bottom one: for height 4, row 0 of the level
        // comes from file row 3.
        bool topDown = (descriptor & 0x20) != 0, rightToLeft = (descriptor & 0x10) != 0;
        std::vector<std::uint8_t> level(static_cast<std::size_t>(width) * height * 4);
        for (std::uint32_t y = 0; y < height; ++y)
            TgaRow(pixels + (topDown ? y : height - 1 - y) * rowBytes, width, bytesPerPixel, rightToLeft,
                   level.data() + static_cast<std::size_t>(y) * width * 4);
        image.levels.push_back(std::move(level));
    }
    *out = std::move(image);
    return true;
}

// ---- BMP ----
bool DecodeBmp(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    // 54 bytes are the 14-byte file header and the 40-byte info header, which hold every field
    // read before the masks.
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    std::uint32_t pixelOffset = U32(data + 10), headerSize = U32(data + 14);
    auto width = static_cast<std::int32_t>(U32(data + 18)),
         height = static_cast<std::int32_t>(U32(data + 22));
    std::uint32_t planes = U16(data + 26), bpp = U16(data + 28), compression = U32(data + 30);
    // Compression 3 (bit fields) is accepted only for 32-bit pixels in the usual BGRA order.
    if (headerSize < 40 || planes != 1 || (bpp != 24 && bpp != 32) ||
        (compression != 0 && compression != 3) || width <= 0 || height == 0 || height == INT32_MIN)
        return false;
    // The three colour masks follow the info header at 54, 58 and 62, hence the 66 bytes.
    if (compression == 3 && (bpp != 32 || size < 66 || U32(data + 54) != 0xFF0000 ||
                             U32(data + 58) != 0xFF00 || U32(data + 62) != 0xFF))
        return false;
    // A negative height marks rows stored top first; its magnitude is the real height.
    bool topDown = height < 0;
    std::uint32_t w = static_cast<std::uint32_t>(width);
    std::uint32_t h = static_cast<std::uint32_t>(topDown ? -static_cast<std::int64_t>(height) : height);
    if (w > kMaxSide || h > kMaxSide)
        return false;
    ImageData image;
    image.info = {w, h, 1, 1, Format::X8R8G8B8, ResourceType::Texture, ImageFileFormat::Bmp};
    if (!infoOnly)
    {
        std::uint32_t bytesPerPixel = bpp / 8;
        // File rows are padded to a multiple of 4 bytes: three 24-bit pixels take 9 bytes and are
        // stored as 12.
        std::size_t stride = (static_cast<std::size_t>(w) * bytesPerPixel + 3) & ~std::size_t{3};
        // The offset is tested first, so that the subtraction cannot wrap.
        if (pixelOffset > size || stride * h > size - pixelOffset)
            return false;
        std::vector<std::uint8_t> level(static_cast<std::size_t>(w) * h * 4);
        for (std::uint32_t y = 0; y < h; ++y)
        {
            const std::uint8_t* row = data + pixelOffset + stride * (topDown ? y : h - 1 - y);
            for (std::uint32_t x = 0; x < w; ++x)
            {
                std::uint8_t* d = level.data() + (static_cast<std::size_t>(y) * w + x) * 4;
                // The file holds blue, green, red, the same order as the level.
                std::memcpy(d, row + x * bytesPerPixel, 3);
                d[3] = 0xFF; // the alpha byte of 32-bit bitmaps is unused
            }
        }
        image.levels.push_back(std::move(level));
    }
    *out = std::move(image);
    return true;
}

// Picks the decoder by the first bytes and leaves any further size check to it.
bool DecodeImage(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    // The signature tests below read up to four bytes.
    if (data == nullptr || size < 4)
        return false;
    if (U32(data) == kDdsMagic)
        return DecodeDds(data, size, out, infoOnly);
    if (data[0] == 'B' && data[1] == 'M')
        return DecodeBmp(data, size, out, infoOnly);
    if (data[0] == 0xFF && data[1] == 0xD8)
        return DecodeJpeg(data, size, out, infoOnly);
    if (data[0] == 0x89 && data[1] == 'P' && data[2] == 'N' && data[3] == 'G')
        return DecodePng(data, size, out, infoOnly);
    return DecodeTga(data, size, out, infoOnly); // TGA has no signature: it goes last
}

bool EncodeJpeg(const ImageData& image, std::vector<std::uint8_t>* out);
bool EncodePng(const ImageData& image, std::vector<std::uint8_t>* out);

// DDS takes any texture format with all faces and levels. The other formats take only the first
// level, which must be 32-bit BGRA; further levels or faces are left out without an error. `out`
// loses its old content once these checks pass.
bool EncodeImage(ImageFileFormat format, const ImageData& image, std::vector<std::uint8_t>* out)
{
    if (format == ImageFileFormat::Dds)
        return EncodeDds(image, out);
    const ImageInfo& info = image.info;
    // The exact size check keeps the pixel reads below inside the level. Sides stop at 0xFFFF
    // because the TGA header has 16 bits for each.
    if ((info.format != Format::A8R8G8B8 && info.format != Format::X8R8G8B8) || image.levels.empty() ||
        image.levels[0].size() != static_cast<std::size_t>(info.width) * info.height * 4 || info.width == 0 ||
        info.height == 0 || info.width > 0xFFFF || info.height > 0xFFFF)
        return false;
    const std::uint8_t* px = image.levels[0].data();
    std::vector<std::uint8_t>& o = *out;
    o.clear();
    if (format == ImageFileFormat::Bmp)
    {
        // Rounded up to a multiple of 4, as DecodeBmp expects.
        std::uint32_t stride = (info.width * 3 + 3) & ~3u;
        o.push_back('B');
        o.push_back('M');
        Put32(o, 54 + stride * info.height);
        Put32(o, 0);
        Put32(o, 54);
        Put32(o, 40);
        Put32(o, info.width);
        // A positive height announces bottom-up rows, which is why the loop below starts at the
        // last row.
        Put32(o, info.height);
        Put16(o, 1);
        Put16(o, 24);
        // These 24 bytes complete the 40-byte info header; the first of them, compression, has to
        // be 0 for plain pixels.
        for (int i = 0; i < 6; ++i)
            Put32(o, 0);
        // The test comes before the decrement, so the body sees height - 1 down to 0 and the
        // unsigned counter ends the loop properly.
        for (std::uint32_t y = info.height; y-- > 0;)
        {
            // Copies blue, green and red and drops the fourth byte, even for A8R8G8B8, so alpha
            // does not survive a BMP.
            for (std::uint32_t x = 0; x < info.width; ++x)
                o.insert(o.end(), px + (static_cast<std::size_t>(y) * info.width + x) * 4,
                         px + (static_cast<std::size_t>(y) * info.width + x) * 4 + 3);
            // Pads the row to its stride: 3 zero bytes for a width of 3.
            o.resize(o.size() + (stride - info.width * 3), 0);
        }
        return true;
    }
    if (format == ImageFileFormat::Tga)
    {
        bool alpha = info.format == Format::A8R8G8B8;
        // Type 2, uncompressed true colour. The ID length stays 0, so the pixels follow right
        // after these 18 bytes.
        std::uint8_t header[18] = {0, 0, 2};
        header[12] = static_cast<std::uint8_t>(info.width);
        header[13] = static_cast<std::uint8_t>(info.width >> 8);
        header[14] = static_cast<std::uint8_t>(info.height);
        header[15] = static_cast<std::uint8_t>(info.height >> 8);
        header[16] = alpha ? 32 : 24;
        header[17] = alpha ? 0x28 : 0x20; // top-down, 8 alpha bits
        o.assign(header, header + 18);
        // Rows go out in memory order, to match the top-down bit in the descriptor. Without alpha
        // the unused fourth byte is dropped.
        for (std::size_t i = 0; i < static_cast<std::size_t>(info.width) * info.height; ++i)
            o.insert(o.end(), px + i * 4, px + i * 4 + (alpha ? 4 : 3));
        return true;
    }
    if (format == ImageFileFormat::Jpg)
        return EncodeJpeg(image, out);
    if (format == ImageFileFormat::Png)
        return EncodePng(image, out);
    return false;
}

} // namespace plat
