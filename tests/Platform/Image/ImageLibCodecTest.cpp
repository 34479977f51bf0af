// JPEG and PNG files in the layouts other tools write, made here with libjpeg and libpng.
#include "Platform/Image/ImageData.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace plat
{
namespace
{

// Adds a jump target to libjpeg's error manager. mgr must stay the first member: libjpeg hands
// back a pointer to mgr, and JpegJump casts it to the whole struct.
struct JpegFailure
{
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg does not expect its error_exit handler to return, and the default one ends the process.
// Jumping back to the setjmp in the reader turns a fatal error into a plain false.
void JpegJump(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->jump, 1);
}
// Drops warnings and trace messages, which come up for the files that are cut short on purpose.
void JpegSilent(j_common_ptr, int) {}

// One way to store a JPEG: input is the layout of the samples handed to libjpeg and stored is the
// colour space inside the file. restartRows is the number of block rows between restart markers,
// with 0 for none.
struct JpegLayout
{
    const char* what;
    std::uint32_t width, height;
    J_COLOR_SPACE input; // JCS_RGB, JCS_GRAYSCALE or JCS_CMYK
    J_COLOR_SPACE stored;
    int lumaH, lumaV; // sampling of the first component against the others
    bool progressive;
    unsigned restartRows;
};

// Samples vary in every component so that a swapped or shifted channel shows.
std::vector<std::uint8_t> WriteJpeg(const JpegLayout& layout)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    // libjpeg allocates and enlarges the output itself and sets buffer and length when compression
    // finishes, so both must outlive the compressor.
    jpeg_mem_dest(&cinfo, &buffer, &length);
    const int components = layout.input == JCS_GRAYSCALE ? 1 : layout.input == JCS_CMYK ? 4 : 3;
    cinfo.image_width = layout.width;
    cinfo.image_height = layout.height;
    cinfo.input_components = components;
    cinfo.in_color_space = layout.input;
    // The order matters here. The defaults depend on in_color_space, and jpeg_set_colorspace
    // resets the sampling factors, so the layout's own factors have to be set after both calls.
    jpeg_set_defaults(&cinfo);
    jpeg_set_colorspace(&cinfo, layout.stored);
    jpeg_set_quality(&cinfo, 85, TRUE);
    cinfo.comp_info[0].h_samp_factor = layout.lumaH;
    cinfo.comp_info[0].v_samp_factor = layout.lumaV;
    cinfo.restart_in_rows = static_cast<int>(layout.restartRows);
    // The progressive scan script is built from the components of the stored colour space, so this
    // call has to follow jpeg_set_colorspace.
    if (layout.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(layout.width * components);
    while (cinfo.next_scanline < layout.height)
    {
        const std::uint32_t y = cinfo.next_scanline;
        // Each component has its own slope and offset, and the cast wraps at 256. At x = 2, y = 3
        // the components are 21, 62 and 103.
        for (std::uint32_t x = 0; x < layout.width; ++x)
            for (int c = 0; c < components; ++c)
                row[x * components + c] = static_cast<std::uint8_t>(x * (3 + 2 * c) + y * (5 - c) + 40 * c);
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // Destroying the compressor does not release the memory destination's buffer, which came from
    // malloc. It is copied into the vector and then freed here.
    std::vector<std::uint8_t> file(buffer, buffer + length);
    std::free(buffer);
    return file;
}

// How JPEG files were read before libjpeg wrote BGRA itself: RGB, one scan line at a time, turned
// into BGRA here. The game's textures must keep exactly these bytes.
bool ReadJpegAsRgbThenSwizzle(const std::vector<std::uint8_t>& file, std::vector<std::uint8_t>* bgra)
{
    jpeg_decompress_struct cinfo;
    JpegFailure err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegJump;
    err.mgr.emit_message = JpegSilent;
    jpeg_create_decompress(&cinfo);
    // setjmp returns 0 the first time and 1 when JpegJump comes back after an error in one of the
    // calls below. It stands after the decompressor is created, so there is always something valid
    // to destroy.
    if (setjmp(err.jump) != 0)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Grayscale files are widened to three equal channels by this setting. libjpeg has no
    // conversion from CMYK or YCCK to RGB, so such files end in the error path when decompression
    // starts.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::uint32_t w = cinfo.output_width;
    bgra->assign(static_cast<std::size_t>(w) * cinfo.output_height * 4, 0);
    std::vector<std::uint8_t> row(w * 3);
    while (cinfo.output_scanline < cinfo.output_height)
    {
        // The target row is worked out before the read, because jpeg_read_scanlines moves
        // output_scanline on.
        std::uint8_t* d = bgra->data() + static_cast<std::size_t>(cinfo.output_scanline) * w * 4;
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&cinfo, rows, 1);
        for (std::uint32_t x = 0; x < w; ++x)
        {
            // Blue and red change places and alpha is filled in as opaque: an RGB triple 10, 20,
            // 30 is stored as 30, 20, 10, 255.
            d[x * 4 + 0] = row[x * 3 + 2];
            d[x * 4 + 1] = row[x * 3 + 1];
            d[x * 4 + 2] = row[x * 3 + 0];
            d[x * 4 + 3] = 0xFF;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

TEST(ImageLibCodec, JpegGivesTheBytesOfRgbThenSwizzle)
{
    const JpegLayout layouts[] = {
        {"4:2:0, sizes off the block grid", 37, 70, JCS_RGB, JCS_YCbCr, 2, 2, false, 0},
        {"4:2:2", 64, 33, JCS_RGB, JCS_YCbCr, 2, 1, false, 0},
        {"4:4:4 with restart markers", 48, 40, JCS_RGB, JCS_YCbCr, 1, 1, false, 1},
        {"4:4:0, tall chroma blocks", 40, 49, JCS_RGB, JCS_YCbCr, 1, 2, false, 0},
        {"progressive 4:2:0", 91, 53, JCS_RGB, JCS_YCbCr, 2, 2, true, 0},
        {"RGB stored without a colour transform", 30, 20, JCS_RGB, JCS_RGB, 1, 1, false, 0},
        {"grayscale", 45, 38, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, false, 0},
        {"grayscale progressive", 19, 100, JCS_GRAYSCALE, JCS_GRAYSCALE, 1, 1, true, 0},
        {"one pixel", 1, 1, JCS_RGB, JCS_YCbCr, 2, 2, false, 0},
    };
    // Each layout is decoded by the reference reader and by DecodeImage, and the bytes must be
    // identical. No tolerance is allowed, although JPEG itself is lossy, because both start from
    // the same file.
    for (const JpegLayout& layout : layouts)
    {
        SCOPED_TRACE(layout.what);
        const std::vector<std::uint8_t> file = WriteJpeg(layout);
        std::vector<std::uint8_t> before;
        ASSERT_TRUE(ReadJpegAsRgbThenSwizzle(file, &before));
        ImageData image;
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
        EXPECT_EQ(image.info.imageFileFormat, ImageFileFormat::Jpg);
        EXPECT_EQ(image.info.format, Format::X8R8G8B8);
        EXPECT_EQ(image.info.width, layout.width);
        EXPECT_EQ(image.info.height, layout.height);
        ASSERT_EQ(image.levels.size(), 1u);
        EXPECT_TRUE(image.levels[0] == before);

        // A file cut short reads as libjpeg pads it (or fails), the same both ways.
        const std::vector<std::uint8_t> cut(file.begin(), file.begin() + file.size() * 2 / 3);
        // The reference reader decides what is expected here: DecodeImage must succeed or fail
        // just as it does. When both succeed, the rows that libjpeg had to fill in must match too.
        const bool readBefore = ReadJpegAsRgbThenSwizzle(cut, &before);
        ImageData padded;
        EXPECT_EQ(DecodeImage(cut.data(), cut.size(), &padded), readBefore);
        if (readBefore && !padded.levels.empty())
        {
            EXPECT_TRUE(padded.levels[0] == before);
        }
    }
}

TEST(ImageLibCodec, CmykJpegGivesItsSizeButNoPixels)
{
    // CMYK is stored as it is, while YCCK is CMYK with its first three components transformed;
    // neither can be turned into RGB by libjpeg.
    for (J_COLOR_SPACE stored : {JCS_CMYK, JCS_YCCK})
    {
        SCOPED_TRACE(stored);
        const std::vector<std::uint8_t> file = WriteJpeg({"cmyk", 24, 16, JCS_CMYK, stored, 1, 1, false, 0});
        ImageData image;
        // Reading the header needs no colour conversion, so the size is available even though the
        // pixel read further down has to fail.
        ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image, true));
        EXPECT_EQ(image.info.width, 24u);
        EXPECT_EQ(image.info.height, 16u);
        std::vector<std::uint8_t> before;
        EXPECT_FALSE(ReadJpegAsRgbThenSwizzle(file, &before));
        ImageData pixels;
        EXPECT_FALSE(DecodeImage(file.data(), file.size(), &pixels));
        EXPECT_TRUE(pixels.levels.empty());
    }
}

struct PngLayout
{
    const char* what;
    int colourType;
    int bitDepth;
    bool transparentEntry; // palette: a tRNS chunk
};

struct Rgba
{
    std::uint8_t r, g, b, a;
};

// The formulas differ by channel, so swapped channels or axes show. Inside the 13 x 9 image
// nothing wraps: at x = 12, y = 8 the pixel is 236, 144, 101 with alpha 99.
Rgba PngSource(std::uint32_t x, std::uint32_t y)
{
    return {static_cast<std::uint8_t>(x * 19 + y), static_cast<std::uint8_t>(200 - y * 7),
            static_cast<std::uint8_t>(x * y + 5), static_cast<std::uint8_t>(255 - x * 11 - y * 3)};
}

// libpng passes the encoded bytes in pieces of its own choosing. The vector given to
// png_set_write_fn comes back as the io pointer, and each piece is appended to it.
void PngCollect(png_structp png, png_bytep in, png_size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + count);
}
void PngNoFlush(png_structp) {}

// What a pixel of the source becomes in each layout (before it reaches the decoder).
Rgba PngStored(const PngLayout& layout, std::uint32_t x, std::uint32_t y)
{
    Rgba s = PngSource(x, y);
    // Gray layouts store the green value alone, so it stands for all three channels. Palette
    // images carry the colour bit in their type and do not come this way.
    if ((layout.colourType & PNG_COLOR_MASK_COLOR) == 0)
        s.r = s.b = s.g;
    // Mirrors the palette that WritePng builds; the two must be changed together. The index is (x
    // + y) % 16, so index 3 gives 48, 27, 77, with alpha 0 when the layout has a transparent
    // entry.
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
        s = {static_cast<std::uint8_t>((x + y) % 16 * 16), static_cast<std::uint8_t>((x + y) % 16 * 9), 77,
             static_cast<std::uint8_t>(layout.transparentEntry && (x + y) % 16 == 3 ? 0 : 255)};
    else if ((layout.colourType & PNG_COLOR_MASK_ALPHA) == 0)
        s.a = 255;
    return s;
}

std::vector<std::uint8_t> WritePng(const PngLayout& layout, bool interlaced, std::uint32_t w, std::uint32_t h)
{
    std::vector<std::uint8_t> file;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &file, PngCollect, PngNoFlush);
    png_set_IHDR(png, info, w, h, layout.bitDepth, layout.colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
    {
        png_color palette[16];
        for (int i = 0; i < 16; ++i)
            palette[i] = {static_cast<png_byte>(i * 16), static_cast<png_byte>(i * 9), 77};
        png_set_PLTE(png, info, palette, 16);
        // The chunk covers the first four entries and makes entry 3 transparent; by the PNG rules,
        // entries beyond its end are opaque.
        png_byte alpha[4] = {255, 255, 255, 0};
        if (layout.transparentEntry)
            png_set_tRNS(png, info, alpha, 4, nullptr);
    }
    png_write_info(png, info);
    // libpng derives the channel count from the colour type: 1 for gray and palette, 2 for gray
    // with alpha, 3 for RGB and 4 for RGBA.
    const int channels = png_get_channels(png, info), bytes = layout.bitDepth / 8;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * channels * bytes);
    std::vector<png_bytep> rows(h);
    for (std::uint32_t y = 0; y < h; ++y)
    {
        rows[y] = pixels.data() + static_cast<std::size_t>(y) * w * channels * bytes;
        for (std::uint32_t x = 0; x < w; ++x)
        {
            const Rgba s = PngStored(layout, x, y);
            std::uint8_t values[4] = {s.r, s.g, s.b, s.a};
            // A palette image stores the index, not the colour. Gray with alpha has its alpha as
            // the second channel, so it moves forward over the green value.
            if (layout.colourType == PNG_COLOR_TYPE_PALETTE)
                values[0] = static_cast<std::uint8_t>((x + y) % 16);
            else if ((layout.colourType & PNG_COLOR_MASK_COLOR) == 0)
                values[1] = s.a; // gray, alpha
            // Using the same byte twice makes the 16-bit order irrelevant: 200 becomes 0xC8C8, and
            // either scaling down or dropping the low byte gives 200 again.
            for (int c = 0; c < channels; ++c)
                for (int b = 0; b < bytes; ++b)
                    rows[y][(x * channels + c) * bytes + b] = values[c]; // 16-bit: v * 257
        }
    }
    // png_write_image makes all the interlace passes itself, which is why it takes the whole image
    // as row pointers and not one row at a time.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return file;
}

TEST(ImageLibCodec, PngLayoutsReadAsBgraInScreenOrder)
{
    const PngLayout layouts[] = {
        {"rgba", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},
        {"rgb", PNG_COLOR_TYPE_RGB, 8, false},
        {"gray", PNG_COLOR_TYPE_GRAY, 8, false},
        {"gray alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette, transparent entry", PNG_COLOR_TYPE_PALETTE, 8, true},
        {"rgba 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
    };
    struct Size
    {
        std::uint32_t w, h;
    };
    // 13 x 9 leaves some interlace passes with short rows, 1 x 1 leaves most of them empty.
    const Size sizes[] = {{13, 9}, {1, 1}};
    for (const PngLayout& layout : layouts)
        for (bool interlaced : {false, true})
            for (const Size& size : sizes)
            {
                SCOPED_TRACE(testing::Message() << layout.what << (interlaced ? ", interlaced " : " ")
                                                << size.w << "x" << size.h);
                const std::vector<std::uint8_t> file = WritePng(layout, interlaced, size.w, size.h);
                ImageData image;
                ASSERT_TRUE(DecodeImage(file.data(), file.size(), &image));
                // The expected format depends on what the file declares and not on its pixels. The
                // 1 x 1 palette image with a transparent entry uses the opaque index 0, yet it
                // must still read as a format with alpha.
                const bool alpha = (layout.colourType & PNG_COLOR_MASK_ALPHA) != 0 || layout.transparentEntry;
                EXPECT_EQ(image.info.format, alpha ? Format::A8R8G8B8 : Format::X8R8G8B8);
                ASSERT_EQ(image.levels.size(), 1u);
                // The expected bytes come from PngStored and not from PngSource, since gray,
                // palette and alpha-free layouts have already changed the pixel before the decoder
                // sees it.
                std::vector<std::uint8_t> want;
                for (std::uint32_t y = 0; y < size.h; ++y)
                    for (std::uint32_t x = 0; x < size.w; ++x)
                    {
                        const Rgba s = PngStored(layout, x, y);
                        want.insert(want.end(), {s.b, s.g, s.r, s.a});
                    }
                EXPECT_TRUE(image.levels[0] == want);
            }
}

} // namespace
} // namespace plat
