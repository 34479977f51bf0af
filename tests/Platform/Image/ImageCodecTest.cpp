/*
 * Checks image decoding, encoding, texel format conversion and resampling on small images whose
 * right result is known. Round trips send a generated image through Encode and back through
 * DecodeImage, while other tests feed DecodeImage bytes written by hand, built by WriteTga or
 * damaged by Patched. Texels are compared as 32-bit ARGB values, mostly through PixelAt, whose row
 * 0 is the top of the picture, so a file's own storage order must not show. The conversion and
 * resampling tests use no file at all and compare whole-image routines with results worked out one
 * texel at a time, as in BoxTexel.
 */
#include "ImageTestSupport.h"
#include "Platform/Graphics/PixelFormat.h"
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

namespace plat
{
namespace
{

using test::Encode;
using test::MakeImage;
using test::PixelAt;

// Takes the largest absolute difference over the 8-bit channels at shifts 0, 8 and so on below
// shiftMax. The default of 24 leaves alpha out: 0x80102030 against 0xFF102530 gives 5. With
// shiftMax 8 just the lowest byte counts. Both bytes become int before the subtraction, because an
// unsigned difference would wrap round instead of going negative.
int ChannelError(std::uint32_t a, std::uint32_t b, int shiftMax = 24)
{
    int worst = 0;
    for (int s = 0; s < shiftMax; s += 8)
        worst =
            std::max(worst, std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)));
    return worst;
}

TEST(ImageCodec, EveryWriterReadsBackWhatItWrote)
{
    struct Case
    {
        ImageFileFormat format;
        bool keepsAlpha;
        int tolerance; // per colour channel
    };
    // The lossless formats must return the colours exactly, so their tolerance is 0; JPEG is lossy
    // and may be off by up to 40 in a channel. Formats marked as not keeping alpha must read back
    // as fully opaque.
    const Case cases[] = {
        {ImageFileFormat::Bmp, false, 0}, {ImageFileFormat::Tga, true, 0},   {ImageFileFormat::Png, true, 0},
        {ImageFileFormat::Dds, true, 0},  {ImageFileFormat::Jpg, false, 40},
    };
    ImageData source = MakeImage(5, 3); // odd sizes: BMP rows need padding
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.format));
        std::vector<std::uint8_t> bytes = Encode(c.format, source);
        ASSERT_FALSE(bytes.empty());
        ImageData back;
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), &back));
        EXPECT_EQ(back.info.imageFileFormat, c.format);
        ASSERT_EQ(back.info.width, 5u);
        ASSERT_EQ(back.info.height, 3u);
        ASSERT_EQ(back.levels.size(), 1u);
        for (std::uint32_t y = 0; y < 3; ++y)
            for (std::uint32_t x = 0; x < 5; ++x)
            {
                // ChannelError ignores the top byte, so alpha gets its own exact check below,
                // either against the source or against 0xFF.
                std::uint32_t want = PixelAt(source, x, y), got = PixelAt(back, x, y);
                EXPECT_LE(ChannelError(want, got), c.tolerance) << x << "," << y;
                EXPECT_EQ(got >> 24, c.keepsAlpha ? want >> 24 : 0xFFu) << x << "," << y;
            }
        // The header alone gives the same description.
        ImageData info;
        // The last argument asks for the description alone: the call succeeds and fills info, but
        // levels stays empty.
        ASSERT_TRUE(DecodeImage(bytes.data(), bytes.size(), &info, true));
        EXPECT_EQ(info.info.width, 5u);
        EXPECT_TRUE(info.levels.empty());
    }
}

TEST(ImageCodec, HandWrittenTargaAndBitmapReadInScreenOrder)
{
    // 24-bit RLE Targa, 3 x 2, bottom-up: bottom row is a run of three blue pixels, top row raw
    // red, green, white.
    const std::uint8_t tga[] = {0,  0, 10,   0,    0, 0, 0,    0, 0, 0,    0, 0,    3, 0,    2,    0,
                                24, 0, 0x82, 0xFF, 0, 0, 0x02, 0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0xFF, 0xFF};
    // In the Targa bytes above, 18 header bytes come first, then two packets. 0x82 has the top bit
    // set and means a run of 2 + 1 = 3 pixels, followed by one pixel in blue, green, red order.
    // 0x02 has it clear and means 2 + 1 = 3 literal pixels. The run is stored first yet belongs to
    // y = 1, because the file starts at the bottom row.
    ImageData image;
    ASSERT_TRUE(DecodeImage(tga, sizeof tga, &image));
    // A 24-bit file has no alpha, so the format is the X one and the missing byte reads as 0xFF in
    // the values below.
    EXPECT_EQ(image.info.format, Format::X8R8G8B8);
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(image, 2, 0), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(image, 2, 1), 0xFF0000FFu);

    // 24-bit bitmap, 1 x 2, bottom-up, rows padded to 4 bytes: bottom green, top red.
    std::vector<std::uint8_t> bmp = {'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  40,
                                     0,   0,   0,  1, 0, 0, 0, 2, 0, 0, 0,  1, 0, 24, 0};
    // The list above stops after the bit depth; the rest of the 54 header bytes are zero, and the
    // pixels start at offset 54, as the header says.
    bmp.resize(54, 0);
    // Each row is one blue, green, red triple and one byte of padding. The first row in the file
    // is the bottom one, so green must come out at y = 1 and red at y = 0.
    const std::uint8_t rows[] = {0, 0xFF, 0, 0, 0, 0, 0xFF, 0};
    bmp.insert(bmp.end(), rows, rows + sizeof rows);
    ASSERT_TRUE(DecodeImage(bmp.data(), bmp.size(), &image));
    EXPECT_EQ(PixelAt(image, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(image, 0, 1), 0xFF00FF00u);
}

// A Targa file of the image in any of the layouts other tools write: the pixel stream runs from
// the bottom or top row, from the left or right, raw or in run-length packets.
std::vector<std::uint8_t> WriteTga(const ImageData& image, std::uint32_t bpp, bool rle, bool topDown,
                                   bool rightToLeft)
{
    const std::uint32_t w = image.info.width, h = image.info.height, bytes = bpp / 8;
    // Type 10 is run-length true colour and type 2 is raw true colour. The other bytes up to
    // offset 12 stay zero: no id field, no colour map and no origin offset.
    std::vector<std::uint8_t> file = {0, 0, static_cast<std::uint8_t>(rle ? 10 : 2), 0, 0, 0, 0, 0, 0, 0,
                                      0, 0};
    // Sizes are stored low byte first. The descriptor byte holds the number of alpha bits in its
    // low bits, 0x20 for top row first and 0x10 for right column first; a 32-bit, top-down,
    // left-to-right file gets 0x28.
    file.insert(
        file.end(),
        {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8), static_cast<std::uint8_t>(h),
         static_cast<std::uint8_t>(h >> 8), static_cast<std::uint8_t>(bpp),
         static_cast<std::uint8_t>((bpp == 32 ? 8 : 0) | (topDown ? 0x20 : 0) | (rightToLeft ? 0x10 : 0))});
    // The pixels are put in file order first, so the packet loop needs to know nothing of rows or
    // directions, and a packet may run on from one row into the next.
    std::vector<std::uint32_t> stream;
    for (std::uint32_t r = 0; r < h; ++r)
        for (std::uint32_t c = 0; c < w; ++c)
            stream.push_back(PixelAt(image, rightToLeft ? w - 1 - c : c, topDown ? r : h - 1 - r));
    // Writes the low bytes of an ARGB value first, which gives blue, green, red and, at 32 bits,
    // alpha. At 24 bits the loop stops before alpha, which is then lost.
    auto put = [&](std::uint32_t px)
    {
        for (std::uint32_t b = 0; b < bytes; ++b)
            file.push_back(static_cast<std::uint8_t>(px >> (8 * b)));
    };
    for (std::size_t i = 0; i < stream.size();)
    {
        std::size_t n = 1;
        // Without run-length packets the whole stream goes out in one pass with no packet header.
        if (!rle)
            n = stream.size();
        else if (i + 1 < stream.size() && stream[i + 1] == stream[i])
        {
            // A packet holds at most 128 pixels, since the count is stored less one in seven bits:
            // 128 equal pixels give the header byte 0xFF. Longer runs go on in the next packet.
            while (n < 128 && i + n < stream.size() && stream[i + n] == stream[i])
                ++n;
            file.push_back(static_cast<std::uint8_t>(0x80 | (n - 1)));
            put(stream[i]);
            i += n;
            continue;
        }
        else
        {
            // A literal packet grows until the next pixel would start a run of two or more. For A
            // B C C it takes A and B (header 0x01) and stops at the first C, which the next pass
            // writes as a run (header 0x81). The test against the stream size keeps the look-ahead
            // in bounds and lets a last single pixel join the packet.
            while (n < 128 && i + n < stream.size() &&
                   (i + n + 1 >= stream.size() || stream[i + n + 1] != stream[i + n]))
                ++n;
            file.push_back(static_cast<std::uint8_t>(n - 1));
        }
        for (std::size_t k = 0; k < n; ++k)
            put(stream[i + k]);
        i += n;
    }
    return file;
}

TEST(ImageCodec, TargaLayoutsReadInScreenOrder)
{
    // Both sides are odd and differ from each other, so a flipped axis or swapped width and height
    // shows up in the comparison.
    ImageData source = MakeImage(7, 5);
    // Rows 1 and 2 of one colour: a run packet that crosses a row.
    for (std::size_t i = 7 * 4; i < 3 * 7 * 4; i += 4)
        std::memcpy(source.levels[0].data() + i, source.levels[0].data(), 4);
    for (std::uint32_t bpp : {24u, 32u})
        for (bool rle : {false, true})
            for (bool topDown : {false, true})
                for (bool rightToLeft : {false, true})
                {
                    SCOPED_TRACE(testing::Message()
                                 << bpp << " bits" << (rle ? ", rle" : "") << (topDown ? ", top down" : "")
                                 << (rightToLeft ? ", right to left" : ""));
                    // Each of the 16 combinations stores the same picture, so the decoder has to
                    // undo the row and column direction to meet the one expected result.
                    const std::vector<std::uint8_t> file = WriteTga(source, bpp, rle, topDown, rightToLeft);
                    ImageData image;
                    ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
                    EXPECT_EQ(image.info.format, bpp == 32 ? Format::A8R8G8B8 : Format::X8R8G8B8);
                    // A 24-bit file carries no alpha, so the expected texel is the source colour
                    // with its alpha byte forced to 0xFF.
                    for (std::uint32_t y = 0; y < 5; ++y)
                        for (std::uint32_t x = 0; x < 7; ++x)
                            EXPECT_EQ(PixelAt(image, x, y),
                                      PixelAt(source, x, y) | (bpp == 32 ? 0u : 0xFF000000u))
                                << x << "," << y;
                }
}

TEST(ImageCodec, DdsKeepsFormatsLevelsFacesAndSlices)
{
    struct Case
    {
        Format format;
        std::uint32_t faces, depth, levels;
    };
    // The cases cover plain textures, cube maps with six faces and a volume of four slices, in
    // block-compressed, 8-bit, 16-bit and 32-bit formats, with and without smaller levels.
    const Case cases[] = {
        {Format::A8R8G8B8, 1, 1, 4}, {Format::R5G6B5, 1, 1, 1}, {Format::Dxt1, 1, 1, 3},
        {Format::Dxt5, 6, 1, 2},     {Format::L8, 1, 1, 1},     {Format::X8R8G8B8, 1, 4, 3},
        {Format::A4R4G4B4, 6, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(static_cast<std::uint32_t>(c.format));
        ImageData image;
        image.info = {8,
                      8,
                      c.depth,
                      c.levels,
                      c.format,
                      c.faces == 6  ? ResourceType::CubeTexture
                      : c.depth > 1 ? ResourceType::VolumeTexture
                                    : ResourceType::Texture,
                      ImageFileFormat::Dds};
        image.faces = c.faces;
        int seed = 1;
        // Levels are stored face by face, with all levels of one face before the next face. A cube
        // with two levels therefore has 12 entries, and face 1 begins at entry 2.
        for (std::uint32_t f = 0; f < c.faces; ++f)
            for (std::uint32_t l = 0; l < c.levels; ++l)
            {
                // One entry holds all slices of a volume level, and the depth shrinks with the
                // level as the width and height do.
                std::vector<std::uint8_t> bytes(ImageSize(c.format, MipSize(8, l), MipSize(8, l)) *
                                                MipSize(c.depth, l));
                // The seed runs on through all levels and faces, and 37 is odd, so 256 bytes in a
                // row are all different. A level read from a wrong offset or for the wrong face
                // will not match.
                for (auto& b : bytes)
                    b = static_cast<std::uint8_t>(seed++ * 37);
                image.levels.push_back(bytes);
            }
        std::vector<std::uint8_t> file = Encode(ImageFileFormat::Dds, image);
        ImageData back;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &back));
        EXPECT_EQ(back.info.format, c.format);
        EXPECT_EQ(back.info.resourceType, image.info.resourceType);
        EXPECT_EQ(back.info.depth, c.depth);
        EXPECT_EQ(back.info.mipLevels, c.levels);
        EXPECT_EQ(back.faces, c.faces);
        EXPECT_EQ(back.levels, image.levels);
        // One byte short of the last level: refused.
        EXPECT_FALSE(DecodeImage(file.data(), file.size() - 1, &back));
    }
}

TEST(ImageCodec, BlockCompressionKeepsColoursClose)
{
    std::vector<std::uint32_t> argb(8 * 4);
    // Red climbs from 0 to 93 while green falls from 255 to 162, and blue stays at 0x40. The first
    // 16 texels, the upper two rows, are opaque and the lower two have alpha 0x80, so each 4 x 4
    // block holds both alpha values.
    for (std::uint32_t i = 0; i < argb.size(); ++i)
        argb[i] = (i < 16 ? 0xFF000000u : 0x80000000u) | (i * 3) << 16 | (255 - i * 3) << 8 | 0x40;
    for (Format f : {Format::Dxt1, Format::Dxt3, Format::Dxt5})
    {
        SCOPED_TRACE(static_cast<std::uint32_t>(f));
        std::vector<std::uint8_t> blocks(ImageSize(f, 8, 4));
        ASSERT_TRUE(FromArgb(f, argb.data(), 8, 4, blocks.data(), RowPitch(f, 8)));
        std::vector<std::uint32_t> back;
        ASSERT_TRUE(ToArgb(f, blocks.data(), 8, 4, RowPitch(f, 8), &back));
        for (std::size_t i = 0; i < argb.size(); ++i)
        {
            EXPECT_LE(ChannelError(argb[i], back[i]), 24) << i;
            // Dxt1 must come back opaque even for the texels that went in with alpha 0x80. For the
            // other two formats alpha is moved to the low byte and compared alone. Dxt3 has four
            // bits for it, so 0x80 can become 0x77 or 0x88, which are 9 and 8 away; hence the
            // limit of 9.
            if (f == Format::Dxt1)
                EXPECT_EQ(back[i] >> 24, 0xFFu);
            else
                EXPECT_LE(ChannelError(argb[i] >> 24, back[i] >> 24, 8), 9) << i;
        }
    }
    // A block of one colour that 5:6:5 holds exactly comes back exactly.
    std::vector<std::uint32_t> flat(16, 0xFF08FF10u);
    std::uint8_t block[8];
    ASSERT_TRUE(FromArgb(Format::Dxt1, flat.data(), 4, 4, block, 8));
    std::vector<std::uint32_t> back;
    ASSERT_TRUE(ToArgb(Format::Dxt1, block, 4, 4, 8, &back));
    EXPECT_EQ(back, flat);
}

// Rows with padding between them, in the 32-bit formats that are copied rather than converted
// texel by texel: the same texels and the same padding as the texel-by-texel path gives.
TEST(ImageCodec, ThirtyTwoBitRowsConvertLikeTheirTexels)
{
    // Three texels fill 12 bytes of a 16-byte row, which leaves 4 bytes of padding for the
    // conversion to step over.
    constexpr std::uint32_t kWidth = 3, kHeight = 2, kPitch = 16;
    const std::vector<std::uint32_t> argb = {0x80102030u, 0x00FFFFFFu, 0xFF000001u,
                                             0x7F7F7F7Fu, 0x01020304u, 0x00000000u};
    for (Format f : {Format::A8R8G8B8, Format::X8R8G8B8})
    {
        SCOPED_TRACE(static_cast<std::uint32_t>(f));
        // Both buffers start as 0xAB, so comparing them whole also shows any write into the
        // padding.
        std::vector<std::uint8_t> rows(kPitch * kHeight, 0xAB), texels(kPitch * kHeight, 0xAB);
        ASSERT_TRUE(FromArgb(f, argb.data(), kWidth, kHeight, rows.data(), kPitch));
        // Texel i goes to row i / 3 and column i % 3; texel 4, for example, lies at 1 * 16 + 1 * 4
        // = byte 20.
        for (std::uint32_t i = 0; i < argb.size(); ++i)
            ASSERT_TRUE(EncodeColor(f, argb[i], texels.data() + i / kWidth * kPitch + i % kWidth * 4));
        EXPECT_EQ(rows, texels);
        std::vector<std::uint32_t> back;
        ASSERT_TRUE(ToArgb(f, rows.data(), kWidth, kHeight, kPitch, &back));
        ASSERT_EQ(back.size(), argb.size());
        for (std::uint32_t i = 0; i < argb.size(); ++i)
        {
            Color one = 0;
            ASSERT_TRUE(DecodeColor(f, texels.data() + i / kWidth * kPitch + i % kWidth * 4, &one));
            EXPECT_EQ(back[i], one) << i;
        }
    }
}

// Overwrites width bytes at an offset, low byte first, and returns the changed copy; the argument
// is taken by value, so the caller's file stays intact and calls can be nested to change several
// fields. The size never grows, so at + width must lie inside the data.
std::vector<std::uint8_t> Patched(std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value,
                                  int width = 4)
{
    for (int i = 0; i < width; ++i)
        bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return bytes;
}

// Each target texel is the rounded mean of the source texels its footprint covers: the rows
// and columns from floor(d * source / target) up to floor((d + 1) * source / target), at least
// one; point filtering keeps the first only. Written per texel and channel, the plain way.
std::uint32_t BoxTexel(const std::vector<std::uint32_t>& src, std::uint32_t sw, std::uint32_t sh,
                       std::uint32_t dw, std::uint32_t dh, std::uint32_t dx, std::uint32_t dy, bool point)
{
    // Gives the half-open range of source positions for one target position. From 7 to 3 the
    // ranges are 0 to 2, 2 to 4 and 4 to 7, which leave no gap and do not overlap. From 3 to 7,
    // position 1 would give the empty range 0 to 0, and the maximum with first + 1 widens it to
    // one texel.
    const auto span = [point](std::uint32_t d, std::uint32_t from, std::uint32_t to)
    {
        const double first = std::floor(double(d) * from / to);
        const double end = point ? first + 1 : std::max(first + 1, std::floor(double(d + 1) * from / to));
        return std::pair<std::uint32_t, std::uint32_t>(std::uint32_t(first), std::uint32_t(end));
    };
    const auto [x0, x1] = span(dx, sw, dw);
    const auto [y0, y1] = span(dy, sh, dh);
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        double sum = 0;
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                sum += (src[y * sw + x] >> shift) & 0xFF;
        // Adding floor(n / 2) before the division rounds to nearest, with halves going up: a sum
        // of 10 over 4 texels gives floor(12 / 4) = 3. For a single texel it adds 0, so the value
        // passes through unchanged.
        const double n = double(x1 - x0) * (y1 - y0);
        out |= std::uint32_t(std::floor((sum + std::floor(n / 2)) / n)) << shift;
    }
    return out;
}

TEST(ImageCodec, ResamplingAveragesEachTargetTexelsFootprint)
{
    struct Case
    {
        std::uint32_t sw, sh, dw, dh;
        bool point;
    };
    const Case cases[] = {
        {8, 8, 8, 8, false},  // the same size: a copy
        {8, 6, 4, 3, false},  // the halving of a mip chain
        {16, 2, 8, 1, false}, // the halving down to one row
        {1, 8, 1, 4, false},  // a one-texel column halves along one direction only
        {7, 5, 3, 2, false},  // uneven footprints of 2 and 3 texels
        {9, 9, 2, 2, false},  // footprints of 4 and 5 texels a side
        {3, 2, 7, 5, false},  // enlarging repeats texels
        {8, 8, 3, 3, true},   // point filtering keeps one texel of a larger footprint
        {5, 4, 10, 3, false}, // wider and lower at once
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint32_t> src(c.sw * c.sh);
        // The fixed start value gives the same noise on each run, and the unsigned multiplication
        // wraps by definition. Noise in all four channels makes a texel taken from the wrong place
        // very unlikely to match.
        std::uint32_t seed = 12345;
        for (std::uint32_t& texel : src)
            texel = seed = seed * 1664525u + 1013904223u;
        // The filler makes a target texel that ResampleArgb leaves unwritten stand out as a
        // mismatch.
        std::vector<std::uint32_t> dst(c.dw * c.dh, 0xDEADBEEF);
        ResampleArgb(src.data(), c.sw, c.sh, dst.data(), c.dw, c.dh, c.point);
        for (std::uint32_t y = 0; y < c.dh; ++y)
            for (std::uint32_t x = 0; x < c.dw; ++x)
                ASSERT_EQ(dst[y * c.dw + x], BoxTexel(src, c.sw, c.sh, c.dw, c.dh, x, y, c.point))
                    << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh << (c.point ? " point" : "")
                    << " at " << x << "," << y;
    }
}

TEST(ImageCodec, BrokenFilesFailCleanly)
{
    ImageData small = MakeImage(4, 4);
    std::vector<std::uint8_t> dds = Encode(ImageFileFormat::Dds, small);
    std::vector<std::uint8_t> tga = Encode(ImageFileFormat::Tga, small);
    std::vector<std::uint8_t> bmp = Encode(ImageFileFormat::Bmp, small);
    std::vector<std::uint8_t> png = Encode(ImageFileFormat::Png, small);
    std::vector<std::uint8_t> jpg = Encode(ImageFileFormat::Jpg, small);
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n)
    {
        v.resize(n);
        return v;
    };
    // An RLE run packet of 128 pixels in a 2 x 2 image.
    std::vector<std::uint8_t> rleOverrun = {0, 0, 10, 0, 0, 0,  0, 0,    0, 0, 0,
                                            0, 2, 0,  2, 0, 24, 0, 0xFF, 1, 2, 3};
    // A 65535 x 65535 RLE image in a few bytes.
    std::vector<std::uint8_t> rleHuge = Patched(Patched(rleOverrun, 12, 0xFFFF, 2), 14, 0xFFFF, 2);
    std::vector<std::uint8_t> pngCorrupt = png;
    // Flipping bits in one byte leaves the length and signature as they were, so the damage has to
    // be noticed while the contents are read.
    pngCorrupt[pngCorrupt.size() / 2] ^= 0x5A;

    struct Case
    {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Offsets into the DDS file count its 4-byte magic, so 4 + 72 + 12 reaches the bit count
    // inside the pixel layout. The case with too many levels claims 9 and also sets the flag that
    // makes the count valid, although a 4 x 4 image has just three: 4, 2 and 1.
    const Case cases[] = {
        {"empty", {}},
        {"dds header only", cut(dds, 128)},
        {"dds truncated header", cut(dds, 100)},
        {"dds wrong header size", Patched(dds, 4, 100)},
        {"dds more levels than the size has", Patched(Patched(dds, 28, 9), 8, 0x20000 | 0x1007)},
        {"dds zero width", Patched(dds, 16, 0)},
        {"dds huge width", Patched(dds, 16, 0x7FFFFFFF)},
        {"dds unknown pixel layout", Patched(dds, 4 + 72 + 12, 12)},
        {"tga truncated pixels", cut(tga, tga.size() - 1)},
        {"tga 16-bit", Patched(tga, 16, 16, 1)},
        {"tga colour-mapped", Patched(tga, 1, 1, 1)},
        {"tga id past the end", Patched(tga, 0, 255, 1)},
        {"tga rle run past the image", rleOverrun},
        {"tga rle huge size", rleHuge},
        {"bmp truncated pixels", cut(bmp, bmp.size() - 1)},
        {"bmp pixel offset past the end", Patched(bmp, 10, 0xFFFFFF00u)},
        {"bmp 8-bit", Patched(bmp, 28, 8, 2)},
        {"bmp compressed", Patched(bmp, 30, 1)},
        {"bmp zero width", Patched(bmp, 18, 0)},
        {"bmp huge height", Patched(bmp, 22, 0x40000000)},
        {"png truncated", cut(png, png.size() / 2)},
        {"png corrupt", pngCorrupt},
        {"jpeg truncated header", cut(jpg, 20)},
        {"jpeg signature only", {0xFF, 0xD8, 0xFF, 0xD9}},
        {"no known signature", {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases)
    {
        ImageData out;
        // The empty case passes size 0, and its data pointer may be null, so the size has to be
        // looked at before any byte.
        EXPECT_FALSE(DecodeImage(c.bytes.data(), c.bytes.size(), &out)) << c.what;
        // A failed read must leave no levels behind, even where the fault shows up after part of
        // the pixels could have been read.
        EXPECT_TRUE(out.levels.empty()) << c.what;
    }
}

} // namespace
} // namespace plat
