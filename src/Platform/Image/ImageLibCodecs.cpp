// JPEG through libjpeg and PNG through libpng. Both libraries report errors by long jumps out of
// their callbacks; nothing with a destructor lives in the frames they jump over.
#include "Platform/Image/ImageData.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace plat
{

namespace
{

// The device takes no larger texture; it also bounds what a small hostile file can make us allocate.
constexpr std::uint32_t kMaxSide = 4096;

// Pairs libjpeg's error manager with the jump target of the call that uses it, so that the error
// callback can find its way back to that call.
struct JpegError
{
    // Must stay the first member: libjpeg keeps a pointer to mgr in info->err, and JpegFail casts
    // that pointer back to the whole JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// libjpeg requires that error_exit does not return. The default one ends the process; this one
// resumes at the setjmp of JpegRead or JpegWrite with the value 1.
void JpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void JpegQuiet(j_common_ptr, int) {}
void JpegNoOutput(j_common_ptr) {}

// libjpeg converts to BGRA itself (the bytes are those of RGB then a swizzle, alpha 0xFF) and
// writes straight into the level, an iMCU row of scan lines per call.
bool JpegRead(const std::uint8_t* data, std::size_t size, ImageInfo* info, std::vector<std::uint8_t>* pixels)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    // jpeg_std_error fills in the whole table with defaults, so the three callbacks have to be
    // replaced after it.
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    err.mgr.output_message = JpegNoOutput;
    jpeg_create_decompress(&cinfo);
    // A libjpeg failure from here on comes back to this branch, which releases the decoder's
    // memory. The pixel vector belongs to the caller, so the jump skips no destructor of it.
    if (setjmp(err.jump) != 0)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    // Runs before anything is sized from the header. A side of 4096 passes and 4097 fails, so the
    // level below is at most 4096 * 4096 * 4 bytes, or 64 MiB.
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > kMaxSide ||
        cinfo.image_height > kMaxSide)
    {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    info->width = cinfo.image_width;
    info->height = cinfo.image_height;
    if (pixels != nullptr)
    {
        // Has to be set between jpeg_read_header, which picks a default, and
        // jpeg_start_decompress, which fixes the output layout.
        cinfo.out_color_space = JCS_EXT_BGRA;
        jpeg_start_decompress(&cinfo);
        if (cinfo.output_components != 4 || cinfo.output_width != info->width ||
            cinfo.output_height != info->height)
        {
            jpeg_destroy_decompress(&cinfo);
            return false;
        }
        const std::size_t pitch = static_cast<std::size_t>(info->width) * 4;
        pixels->resize(pitch * info->height);
        constexpr JDIMENSION kRowsPerCall = 16; // the tallest iMCU row
        JSAMPROW rows[kRowsPerCall];
        // output_scanline advances by the number of lines delivered, which may be fewer than asked
        // for, so each turn starts again from it. With 20 rows, the first call asks for 16 and, if
        // it gets them, the second asks for 4.
        while (cinfo.output_scanline < cinfo.output_height)
        {
            const JDIMENSION y = cinfo.output_scanline;
            const JDIMENSION count = std::min(kRowsPerCall, cinfo.output_height - y);
            for (JDIMENSION i = 0; i < count; ++i)
                rows[i] = pixels->data() + (y + i) * pitch;
            // No progress would otherwise loop forever. Leaving early makes jpeg_finish_decompress
            // raise an error for the lines not read, so the result is false and not a half-filled
            // picture.
            if (jpeg_read_scanlines(&cinfo, rows, count) == 0)
                break;
        }
        jpeg_finish_decompress(&cinfo);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Takes packed rows of width * 4 bytes. After success *buffer is memory that libjpeg allocated
// with malloc, and the caller has to free it.
bool JpegWrite(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height, unsigned char** buffer,
               unsigned long* length)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = JpegFail;
    err.mgr.emit_message = JpegQuiet;
    err.mgr.output_message = JpegNoOutput;
    jpeg_create_compress(&cinfo);
    if (setjmp(err.jump) != 0)
    {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_mem_dest(&cinfo, buffer, length);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; the quality adjusts the tables
    // made here and so comes after.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // Holds one RGB row of at most kMaxSide pixels; EncodeJpeg turns wider images away before they
    // get here. Being thread_local, it keeps 12288 bytes off the stack without sharing them
    // between threads.
    static thread_local unsigned char row[kMaxSide * 3];
    while (cinfo.next_scanline < height)
    {
        const std::uint8_t* s = pixels + static_cast<std::size_t>(cinfo.next_scanline) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x)
        {
            // Memory order is B, G, R, A and JPEG wants R, G, B, so bytes 2, 1, 0 are taken and
            // alpha is dropped.
            row[x * 3 + 0] = s[x * 4 + 2];
            row[x * 3 + 1] = s[x * 4 + 1];
            row[x * 3 + 2] = s[x * 4 + 0];
        }
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

// The read position in the caller's bytes. PngReadBytes keeps offset at or below size.
struct PngSource
{
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset;
};

void PngReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    // Comparing with what is left avoids a sum that could wrap. With size 100 and offset 96, a
    // request for 8 bytes exceeds the 4 left and fails; png_error does not return.
    if (count > src->size - src->offset)
        png_error(png, "truncated");
    std::memcpy(out, src->data + src->offset, count);
    src->offset += count;
}
void PngWarning(png_structp, png_const_charp) {}
// libpng requires that its error handler does not return. The jump ends in the setjmp branch of
// PngRead or EncodePng, which frees the structs.
void PngError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

bool PngRead(const std::uint8_t* data, std::size_t size, ImageInfo* info, std::vector<std::uint8_t>* pixels)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop pinfo = png_create_info_struct(png);
    PngSource src{data, size, 0};
    // The null test comes first, so a failed pinfo allocation shares the clean-up with later
    // errors. The png_error calls below also end up here.
    if (pinfo == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_read_struct(&png, &pinfo, nullptr);
        return false;
    }
    png_set_read_fn(png, &src, PngReadBytes);
    png_read_info(png, pinfo);
    png_uint_32 w = png_get_image_width(png, pinfo), h = png_get_image_height(png, pinfo);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide)
        png_error(png, "size");
    int colourType = png_get_color_type(png, pinfo);
    // Asked before the transforms are set, while the file's own layout is still described. A
    // palette image with a tRNS chunk has no alpha bit in its colour type but still counts as
    // having alpha.
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, pinfo, PNG_INFO_tRNS) != 0;
    info->width = w;
    info->height = h;
    info->format = alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
    if (pixels != nullptr)
    {
        // Together these bring every colour type to 8-bit B, G, R, A: palettes, low-depth greys
        // and tRNS are expanded, 16-bit samples cut to 8, grey tripled, and 0xFF added where there
        // is no alpha. They must all be set before png_read_update_info, which works out the new
        // row size.
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        const int passes = png_set_interlace_handling(png);
        png_read_update_info(png, pinfo);
        const std::size_t pitch = static_cast<std::size_t>(w) * 4;
        // The rows are written straight into the vector at this pitch, so any other row size would
        // run over its rows.
        if (png_get_rowbytes(png, pinfo) != pitch)
            png_error(png, "layout");
        // Rows go straight into the level; an interlaced file fills each row in over its passes.
        pixels->resize(pitch * h);
        for (int pass = 0; pass < passes; ++pass)
            for (png_uint_32 y = 0; y < h; ++y)
                png_read_row(png, pixels->data() + y * pitch, nullptr);
        // Reads on to the end chunk, so a file cut off after its pixels still fails.
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &pinfo, nullptr);
    return true;
}

void PngWriteBytes(png_structp png, png_bytep in, png_size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), in, in + count);
}
void PngFlush(png_structp) {}

// JPEG and PNG give one 32-bit level; read fills the level, or with none reads the header only.
using LevelReader = bool (*)(const std::uint8_t* data, std::size_t size, ImageInfo* info,
                             std::vector<std::uint8_t>* pixels);
// Builds the result in a local image and moves it to *out only after success, so a failed read
// leaves *out as it was. The format set here stands for JPEG; PngRead replaces it. With infoOnly,
// levels stays empty.
bool DecodeOneLevel(LevelReader read, ImageFileFormat fileFormat, const std::uint8_t* data, std::size_t size,
                    ImageData* out, bool infoOnly)
{
    ImageData image;
    image.info.imageFileFormat = fileFormat;
    image.info.format = Format::X8R8G8B8;
    std::vector<std::uint8_t> level;
    if (!read(data, size, &image.info, infoOnly ? nullptr : &level))
        return false;
    if (!infoOnly)
        image.levels.push_back(std::move(level));
    *out = std::move(image);
    return true;
}

} // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    return DecodeOneLevel(JpegRead, ImageFileFormat::Jpg, data, size, out, infoOnly);
}

bool DecodePng(const std::uint8_t* data, std::size_t size, ImageData* out, bool infoOnly)
{
    return DecodeOneLevel(PngRead, ImageFileFormat::Png, data, size, out, infoOnly);
}

bool EncodeJpeg(const ImageData& image, std::vector<std::uint8_t>* out)
{
    // Guards the fixed row buffer in JpegWrite.
    if (image.info.width > kMaxSide)
        return false;
    unsigned char* buffer = nullptr;
    unsigned long length = 0;
    bool ok = JpegWrite(image.levels[0].data(), image.info.width, image.info.height, &buffer, &length);
    if (ok)
        out->assign(buffer, buffer + length);
    std::free(buffer);
    return ok;
}

bool EncodePng(const ImageData& image, std::vector<std::uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, PngWarning);
    if (png == nullptr)
        return false;
    png_infop pinfo = png_create_info_struct(png);
    // Built before setjmp, so an error jump passes over no construction and the vector is
    // destroyed normally on return.
    std::vector<png_bytep> rows(image.info.height);
    if (pinfo == nullptr || setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &pinfo);
        return false;
    }
    // PngWriteBytes appends as libpng produces data, so after a failure out may hold part of a
    // file; only the return value tells.
    out->clear();
    png_set_write_fn(png, out, PngWriteBytes, PngFlush);
    png_set_IHDR(png, pinfo, image.info.width, image.info.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, pinfo);
    // Tells libpng that the rows are B, G, R, A in memory; the file itself is declared and stored
    // as RGBA.
    png_set_bgr(png);
    for (std::uint32_t y = 0; y < image.info.height; ++y)
        rows[y] = const_cast<png_bytep>(image.levels[0].data()) +
                  static_cast<std::size_t>(y) * image.info.width * 4;
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &pinfo);
    return true;
}

} // namespace plat
