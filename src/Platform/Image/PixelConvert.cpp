/*
 * Decodes texel memory of plain and DXT formats into packed arrays of 32-bit colours, encodes such
 * arrays back, and scales them. ToArgb and FromArgb both ask CanConvert first and then take one of
 * three routes: 4x4 DXT blocks, a row copy where memory already has the working layout, or
 * DecodeColor and EncodeColor texel by texel. The DXT encoder picks its colour indices from the
 * palette that the decoder's own function builds, so the two must change together. ResampleArgb
 * knows neither format nor pitch and works on packed colours alone. No state is kept between
 * calls.
 */
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

namespace plat
{

namespace
{

bool IsDxt(Format f)
{
    return f == Format::Dxt1 || f == Format::Dxt2 || f == Format::Dxt3 || f == Format::Dxt4 ||
           f == Format::Dxt5;
}

// Repeats each channel's top bits in its low bits, so the full range is reached: red 31 becomes
// 248 | 7 = 255, red 16 becomes 128 | 4 = 132, and 0 stays 0.
std::uint32_t Expand565(std::uint16_t c)
{
    std::uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    r = (r << 3) | (r >> 2);
    g = (g << 2) | (g >> 4);
    b = (b << 3) | (b >> 2);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

// Blends the three colour channels, rounding down, and sets alpha to 0xFF. wa + wb must equal div,
// or a channel could pass 255 and spill into the next. Mixing 255 and 0 with weights 2, 1 over 3
// gives 170.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b, int wa, int wb, int div)
{
    std::uint32_t out = 0xFF000000u;
    for (int s = 0; s < 24; s += 8)
    {
        int ca = static_cast<int>((a >> s) & 0xFF), cb = static_cast<int>((b >> s) & 0xFF);
        out |= static_cast<std::uint32_t>((ca * wa + cb * wb) / div) << s;
    }
    return out;
}

// Builds the four-entry palette from the first four bytes of a colour block. For DXT1 the order of
// the end points picks the mode: c0 > c1 gives two blends in between, otherwise one midpoint and a
// transparent entry. Other formats pass false and always get four colours.
void DecodeColorBlock(const std::uint8_t* block, bool allowThreeColour, std::uint32_t colours[4])
{
    std::uint16_t c0 = static_cast<std::uint16_t>(block[0] | block[1] << 8);
    std::uint16_t c1 = static_cast<std::uint16_t>(block[2] | block[3] << 8);
    colours[0] = Expand565(c0);
    colours[1] = Expand565(c1);
    if (c0 > c1 || !allowThreeColour)
    {
        colours[2] = Mix(colours[0], colours[1], 2, 1, 3);
        colours[3] = Mix(colours[0], colours[1], 1, 2, 3);
    }
    else
    {
        colours[2] = Mix(colours[0], colours[1], 1, 1, 2);
        colours[3] = 0; // transparent black
    }
}

void DecodeDxtBlock(Format f, const std::uint8_t* block, std::uint32_t out[16])
{
    // A DXT1 block is 8 bytes of colour; the others put 8 bytes of alpha in front of it.
    const std::uint8_t* colourBlock = f == Format::Dxt1 ? block : block + 8;
    std::uint32_t colours[4];
    DecodeColorBlock(colourBlock, f == Format::Dxt1, colours);
    // Two bits per texel, with texel 0 in the lowest. The last byte is widened to unsigned before
    // its shift, because bit 31 would not fit a signed int.
    std::uint32_t bits = colourBlock[4] | colourBlock[5] << 8 | colourBlock[6] << 16 |
                         static_cast<std::uint32_t>(colourBlock[7]) << 24;
    for (int i = 0; i < 16; ++i)
        out[i] = colours[(bits >> (2 * i)) & 3];
    if (f == Format::Dxt2 || f == Format::Dxt3)
    {
        for (int i = 0; i < 16; ++i)
        {
            // Even texels use the low half of a byte and odd ones the high half. Multiplying by 17
            // maps 0 to 15 onto 0 to 255, so a byte of 0xF0 gives alphas 0 and 255. DXT2 is
            // treated just as DXT3: colours are not divided by alpha.
            std::uint32_t a = (block[i / 2] >> (4 * (i & 1))) & 0xF;
            out[i] = (out[i] & 0x00FFFFFFu) | (a * 17) << 24;
        }
    }
    else if (f == Format::Dxt4 || f == Format::Dxt5)
    {
        std::uint32_t a[8];
        a[0] = block[0];
        a[1] = block[1];
        // The order of the end points selects the mode here too. With 255 and 0 the six blends run
        // from 218 down to 36; otherwise there are four blends plus fixed 0 and 255.
        if (a[0] > a[1])
            for (int i = 1; i < 7; ++i)
                a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
        else
        {
            for (int i = 1; i < 5; ++i)
                a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
            a[6] = 0;
            a[7] = 255;
        }
        // Sixteen 3-bit indices fill 48 bits and some cross a byte boundary, so they are gathered
        // into one integer first. Texel 15 takes bits 45 to 47.
        std::uint64_t abits = 0;
        for (int i = 0; i < 6; ++i)
            abits |= static_cast<std::uint64_t>(block[2 + i]) << (8 * i);
        for (int i = 0; i < 16; ++i)
            out[i] = (out[i] & 0x00FFFFFFu) | a[(abits >> (3 * i)) & 7] << 24;
    }
}

// Keeps the top 5, 6 and 5 bits without rounding, so 255 becomes 31 and 7 becomes 0 in red. Alpha
// is ignored.
std::uint16_t To565(std::uint32_t c)
{
    return static_cast<std::uint16_t>(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
}

// Squared distance over the three colour channels, without alpha. The largest value is 3 * 255 *
// 255 = 195075.
int Distance(std::uint32_t a, std::uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8)
    {
        int x = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
        d += x * x;
    }
    return d;
}

// Bounding-box end points, always four-colour mode; good enough for the generated textures.
void EncodeColourBlock(const std::uint32_t px[16], std::uint8_t* out)
{
    std::uint32_t lo = 0xFFFFFFu, hi = 0;
    // Index 0 is blue, 1 green and 2 red, following the shifts 0, 8 and 16.
    std::uint32_t mins[3] = {255, 255, 255}, maxs[3] = {0, 0, 0};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
        {
            std::uint32_t v = (px[i] >> (8 * c)) & 0xFF;
            mins[c] = std::min(mins[c], v);
            maxs[c] = std::max(maxs[c], v);
        }
    // The box's diagonal runs along the widest channel; a channel that falls as that one rises
    // takes its end points the other way round.
    int widest = 0;
    for (int c = 1; c < 3; ++c)
        if (maxs[c] - mins[c] > maxs[widest] - mins[widest])
            widest = c;
    double mean[3] = {};
    for (int i = 0; i < 16; ++i)
        for (int c = 0; c < 3; ++c)
            mean[c] += ((px[i] >> (8 * c)) & 0xFF) / 16.0;
    for (int c = 0; c < 3; ++c)
    {
        double cov = 0;
        for (int i = 0; i < 16; ++i)
            cov +=
                (((px[i] >> (8 * c)) & 0xFF) - mean[c]) * (((px[i] >> (8 * widest)) & 0xFF) - mean[widest]);
        // If red rises from 0 to 200 while blue falls from 200 to 0, the swap gives the end points
        // pure blue and pure red, where the plain box would run from black to purple. The widest
        // channel is never swapped, as its covariance with itself cannot be negative.
        if (cov < 0)
            std::swap(mins[c], maxs[c]);
    }
    lo = mins[0] | mins[1] << 8 | mins[2] << 16;
    hi = maxs[0] | maxs[1] << 8 | maxs[2] << 16;
    std::uint16_t c0 = To565(hi), c1 = To565(lo);
    // DXT1 decoders read c0 > c1 as four-colour mode, so the larger packed value has to come
    // first.
    if (c0 < c1)
        std::swap(c0, c1);
    std::uint32_t bits = 0;
    // Equal end points put a DXT1 block in the mode whose entry 3 is transparent. Leaving all
    // indices 0 picks c0 for the whole block and keeps it opaque.
    if (c0 != c1)
    {
        std::uint32_t colours[4];
        std::uint8_t tmp[4] = {static_cast<std::uint8_t>(c0), static_cast<std::uint8_t>(c0 >> 8),
                               static_cast<std::uint8_t>(c1), static_cast<std::uint8_t>(c1 >> 8)};
        // Matches against the palette as it will be decoded, after the loss to 565. Only the four
        // end point bytes are read, so tmp needs no indices.
        DecodeColorBlock(tmp, true, colours);
        for (int i = 0; i < 16; ++i)
        {
            int best = 0;
            for (int k = 1; k < 4; ++k)
                if (Distance(px[i], colours[k]) < Distance(px[i], colours[best]))
                    best = k;
            bits |= static_cast<std::uint32_t>(best) << (2 * i);
        }
    }
    out[0] = static_cast<std::uint8_t>(c0);
    out[1] = static_cast<std::uint8_t>(c0 >> 8);
    out[2] = static_cast<std::uint8_t>(c1);
    out[3] = static_cast<std::uint8_t>(c1 >> 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

// Writes 8 bytes for DXT1, where the source alpha is lost and texels decode as opaque, and 16 for
// the other formats.
void EncodeDxtBlock(Format f, const std::uint32_t px[16], std::uint8_t* out)
{
    if (f == Format::Dxt1)
    {
        EncodeColourBlock(px, out);
        return;
    }
    if (f == Format::Dxt2 || f == Format::Dxt3)
    {
        // The loop ORs two texels into each byte, so the bytes must start at zero.
        std::memset(out, 0, 8);
        // Rounds to the nearest of 16 steps: alpha 128 gives (1920 + 127) / 255 = 8, and 255 gives
        // 15. The division is done before the shift into the upper or lower half.
        for (int i = 0; i < 16; ++i)
            out[i / 2] |= static_cast<std::uint8_t>(((px[i] >> 24) * 15 + 127) / 255 << (4 * (i & 1)));
    }
    else
    {
        std::uint32_t amin = 255, amax = 0;
        for (int i = 0; i < 16; ++i)
        {
            amin = std::min(amin, px[i] >> 24);
            amax = std::max(amax, px[i] >> 24);
        }
        // With the maximum first, a decoder takes the eight-value mode, and the blends below use
        // the same formula as DecodeDxtBlock.
        std::uint32_t a[8] = {amax, amin};
        for (int i = 1; i < 7; ++i)
            a[i + 1] = ((7 - i) * amax + i * amin) / 7;
        std::uint64_t abits = 0;
        for (int i = 0; i < 16; ++i)
        {
            int best = 0;
            std::uint32_t alpha = px[i] >> 24;
            for (int k = 1; k < 8; ++k)
                if ((alpha > a[k] ? alpha - a[k] : a[k] - alpha) <
                    (alpha > a[best] ? alpha - a[best] : a[best] - alpha))
                    best = k;
            // Equal end points make the decoder take its other mode, but index 0 still reads amax
            // there.
            if (amax == amin)
                best = 0;
            abits |= static_cast<std::uint64_t>(best) << (3 * i);
        }
        out[0] = static_cast<std::uint8_t>(amax);
        out[1] = static_cast<std::uint8_t>(amin);
        for (int i = 0; i < 6; ++i)
            out[2 + i] = static_cast<std::uint8_t>(abits >> (8 * i));
    }
    EncodeColourBlock(px, out + 8);
}

// 32-bit ARGB texels are the working colour as they are in memory: a row is one copy.
bool IsArgbInMemory(Format f)
{
    // On a big-endian machine the byte order differs, and these two formats go texel by texel
    // through DecodeColor and EncodeColor.
    return std::endian::native == std::endian::little && (f == Format::A8R8G8B8 || f == Format::X8R8G8B8);
}

} // namespace

bool CanConvert(Format format)
{
    if (IsDxt(format))
        return true;
    // Decodes one zeroed pixel just to learn whether DecodeColor accepts the format; the colour is
    // thrown away. FromArgb relies on this same answer for encoding.
    std::uint8_t pixel[16] = {};
    Color c = 0;
    return GetFormatInfo(format).blockBytes > 0 && !GetFormatInfo(format).depth &&
           DecodeColor(format, pixel, &c);
}

bool ToArgb(Format format, const std::uint8_t* bytes, std::uint32_t width, std::uint32_t height,
            std::uint32_t pitch, std::vector<std::uint32_t>* argb)
{
    // An unsupported format returns before argb is touched.
    if (!CanConvert(format))
        return false;
    argb->assign(static_cast<std::size_t>(width) * height, 0);
    FormatInfo info = GetFormatInfo(format);
    if (IsDxt(format))
    {
        std::uint32_t block[16];
        // Counts are rounded up to whole blocks: a width of 5 has two block columns, and the test
        // below drops the texels of the second that lie past x = 4. For DXT, pitch is the distance
        // between rows of blocks.
        for (std::uint32_t by = 0; by < (height + 3) / 4; ++by)
            for (std::uint32_t bx = 0; bx < (width + 3) / 4; ++bx)
            {
                DecodeDxtBlock(format, bytes + by * pitch + bx * info.blockBytes, block);
                for (std::uint32_t i = 0; i < 16; ++i)
                {
                    std::uint32_t x = bx * 4 + i % 4, y = by * 4 + i / 4;
                    if (x < width && y < height)
                        (*argb)[static_cast<std::size_t>(y) * width + x] = block[i];
                }
            }
        return true;
    }
    if (IsArgbInMemory(format))
    {
        // The top byte of an X8R8G8B8 texel carries no alpha, so it is forced to 0xFF in the
        // working colour.
        const std::uint32_t opaque = format == Format::X8R8G8B8 ? 0xFF000000u : 0u;
        for (std::uint32_t y = 0; y < height; ++y)
        {
            std::uint32_t* row = argb->data() + static_cast<std::size_t>(y) * width;
            std::memcpy(row, bytes + static_cast<std::size_t>(y) * pitch, std::size_t(width) * 4);
            if (opaque != 0)
                for (std::uint32_t x = 0; x < width; ++x)
                    row[x] |= opaque;
        }
        return true;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            DecodeColor(format, bytes + static_cast<std::size_t>(y) * pitch + x * info.blockBytes,
                        &(*argb)[static_cast<std::size_t>(y) * width + x]);
    return true;
}

// Expects width * height packed colours; pitch applies only to the bytes written.
bool FromArgb(Format format, const std::uint32_t* argb, std::uint32_t width, std::uint32_t height,
              std::uint8_t* bytes, std::uint32_t pitch)
{
    if (!CanConvert(format))
        return false;
    FormatInfo info = GetFormatInfo(format);
    if (IsDxt(format))
    {
        std::uint32_t block[16];
        for (std::uint32_t by = 0; by < (height + 3) / 4; ++by)
            for (std::uint32_t bx = 0; bx < (width + 3) / 4; ++bx)
            {
                // Edge blocks repeat the last row and column.
                for (std::uint32_t i = 0; i < 16; ++i)
                {
                    // For a width of 5, columns 4 to 7 of the second block all read x = 4. Width -
                    // 1 cannot wrap, since a zero width never enters the loop.
                    std::uint32_t x = std::min(bx * 4 + i % 4, width - 1),
                                  y = std::min(by * 4 + i / 4, height - 1);
                    block[i] = argb[static_cast<std::size_t>(y) * width + x];
                }
                EncodeDxtBlock(format, block, bytes + by * pitch + bx * info.blockBytes);
            }
        return true;
    }
    if (IsArgbInMemory(format))
    {
        // X8R8G8B8 gets the source alpha in its unused byte. Padding between width * 4 and pitch
        // is left as it was.
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(bytes + static_cast<std::size_t>(y) * pitch,
                        argb + static_cast<std::size_t>(y) * width, std::size_t(width) * 4);
        return true;
    }
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            EncodeColor(format, argb[static_cast<std::size_t>(y) * width + x],
                        bytes + static_cast<std::size_t>(y) * pitch + x * info.blockBytes);
    return true;
}

// Both arrays are packed and must not overlap, and the source sides must not be 0. The four
// channels are averaged independently; colour is not weighted by alpha.
void ResampleArgb(const std::uint32_t* src, std::uint32_t srcWidth, std::uint32_t srcHeight,
                  std::uint32_t* dst, std::uint32_t dstWidth, std::uint32_t dstHeight, bool point)
{
    if (srcWidth == dstWidth && srcHeight == dstHeight)
    {
        // Every footprint is its own texel: loaders pass unscaled level 0s through here.
        std::memcpy(dst, src, static_cast<std::size_t>(dstWidth) * dstHeight * sizeof(std::uint32_t));
        return;
    }
    // Point filtering is kept out because it takes a single texel, not an average.
    if (!point && srcWidth == 2 * dstWidth && srcHeight == 2 * dstHeight)
    {
        // The next level of a mip chain: four texels each, two channels at a time in 16-bit lanes
        // (four bytes and the rounding fit in ten bits).
        constexpr std::uint32_t kLanes = 0x00FF00FFu;
        for (std::uint32_t dy = 0; dy < dstHeight; ++dy)
        {
            const std::uint32_t* top = src + static_cast<std::size_t>(2 * dy) * srcWidth;
            const std::uint32_t* bottom = top + srcWidth;
            std::uint32_t* out = dst + static_cast<std::size_t>(dy) * dstWidth;
            for (std::uint32_t dx = 0; dx < dstWidth; ++dx)
            {
                const std::uint32_t a = top[2 * dx], b = top[2 * dx + 1], c = bottom[2 * dx],
                                    d = bottom[2 * dx + 1];
                // This holds blue and red. The 2 added to each lane rounds to nearest: 1, 1, 2, 2
                // sum to 6, and (6 + 2) >> 2 is 2. The largest lane is 1022, so nothing carries
                // into the next one.
                const std::uint32_t even =
                    (a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + 0x00020002u;
                const std::uint32_t odd = ((a >> 8) & kLanes) + ((b >> 8) & kLanes) + ((c >> 8) & kLanes) +
                                          ((d >> 8) & kLanes) + 0x00020002u;
                // The shift moves the upper lane's two lowest bits into the gap above the lower
                // lane; the mask removes them.
                out[dx] = ((even >> 2) & kLanes) | (((odd >> 2) & kLanes) << 8);
            }
        }
        return;
    }
    // The footprints along a row are the same for every row: the divisions leave the texel loop.
    const auto footprint = [point](std::uint32_t d, std::uint32_t from, std::uint32_t to)
    {
        // Shrinking 5 to 2 gives the ranges 0 to 2 and 2 to 5, end excluded, so neighbours meet
        // and no texel is skipped or counted twice. Enlarging 2 to 5 would give empty ranges, so
        // at least one texel is kept: the columns read 0, 0, 0, 1, 1.
        std::uint32_t first = static_cast<std::uint32_t>(static_cast<std::uint64_t>(d) * from / to);
        std::uint32_t end = static_cast<std::uint32_t>(static_cast<std::uint64_t>(d + 1) * from / to);
        return std::pair<std::uint32_t, std::uint32_t>(first, point ? first + 1 : std::max(first + 1, end));
    };
    std::vector<std::pair<std::uint32_t, std::uint32_t>> columns(dstWidth);
    for (std::uint32_t dx = 0; dx < dstWidth; ++dx)
        columns[dx] = footprint(dx, srcWidth, dstWidth);
    for (std::uint32_t dy = 0; dy < dstHeight; ++dy)
    {
        const auto [y0, y1] = footprint(dy, srcHeight, dstHeight);
        std::uint32_t* out = dst + static_cast<std::size_t>(dy) * dstWidth;
        for (std::uint32_t dx = 0; dx < dstWidth; ++dx)
        {
            const auto [x0, x1] = columns[dx];
            const std::uint64_t n = static_cast<std::uint64_t>(y1 - y0) * (x1 - x0);
            // Taken for all texels under point filtering and when enlarging both ways; the colour
            // is copied without any arithmetic.
            if (n == 1)
            {
                out[dx] = src[static_cast<std::size_t>(y0) * srcWidth + x0];
                continue;
            }
            std::uint64_t sum[4] = {0, 0, 0, 0};
            for (std::uint32_t y = y0; y < y1; ++y)
            {
                const std::uint32_t* row = src + static_cast<std::size_t>(y) * srcWidth;
                for (std::uint32_t x = x0; x < x1; ++x)
                {
                    const std::uint32_t c = row[x];
                    for (int k = 0; k < 4; ++k)
                        sum[k] += (c >> (8 * k)) & 0xFF;
                }
            }
            std::uint32_t texel = 0;
            // True for powers of two; n is at least 2 here.
            if ((n & (n - 1)) == 0)
            {
                // Halving footprints (2 or 4 texels) round the same by a shift.
                const int shift = std::countr_zero(n);
                for (int k = 0; k < 4; ++k)
                    texel |= static_cast<std::uint32_t>((sum[k] + n / 2) >> shift) << (8 * k);
            }
            else
                for (int k = 0; k < 4; ++k)
                    texel |= static_cast<std::uint32_t>((sum[k] + n / 2) / n) << (8 * k);
            out[dx] = texel;
        }
    }
}

} // namespace plat
