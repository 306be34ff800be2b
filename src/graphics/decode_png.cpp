// PNG through libpng, read from memory.
#include <png.h>

#include <csetjmp>
#include <new>
#include <cstdio>

#include "graphics/decode_common.h"

namespace gfx {

namespace {

// Deflate cannot expand one byte into more than 1032.
constexpr uint64_t kMaxDeflateRatio = 1032;

struct PngSource {
    const uint8_t* data;
    size_t size;
    size_t position;
    char message[160];
};

void ReadFromMemory(png_structp png, png_bytep out, size_t n)
{
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (n > src->size - src->position) png_error(png, "unexpected end of file");
    std::memcpy(out, src->data + src->position, n);
    src->position += n;
}

void OnError(png_structp png, png_const_charp message)
{
    auto* src = static_cast<PngSource*>(png_get_error_ptr(png));
    std::snprintf(src->message, sizeof(src->message), "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Everything between setjmp and the jump lives in memory outside this frame (out, rows), so a
// jump skips no destructor and no register-held value matters afterwards.
bool ReadPng(png_structp png, png_infop info, PngSource& src, DecodedImage& out,
             std::vector<png_bytep>& rows, const DecodeOptions& options, std::string& error)
{
    if (setjmp(png_jmpbuf(png))) return false;

    png_set_read_fn(png, &src, ReadFromMemory);
    // Our own limits apply after the header is read; libpng's own stay as they are.
    png_set_chunk_cache_max(png, 256);
    png_set_chunk_malloc_max(png, 8u * 1024 * 1024);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    if (!decode::CheckSize(width, height, options.limits, error)) return false;

    // The pixel data must fit in what is left of the file once inflated.
    uint64_t bitsPerPixel = static_cast<uint64_t>(png_get_channels(png, info)) * bitDepth;
    uint64_t raw = static_cast<uint64_t>(height) * (1 + (width * bitsPerPixel + 7) / 8);
    if (raw > (src.size - src.position) * kMaxDeflateRatio) {
        error = "pixel data larger than the file can hold";
        return false;
    }

    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS);
    png_set_expand(png);
    png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    if (!alpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        error = "unexpected row layout";
        return false;
    }

    ImageLevel& level = decode::StartRgba(out, ImageFileType::Png, width, height);
    out.format = alpha ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;
    rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = level.bytes.data() + static_cast<size_t>(y) * width * 4;
    png_read_image(png, rows.data());
    return true;
}

} // namespace

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options)
{
    out.Clear();
    error.clear();
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        error = "not a PNG file";
        return false;
    }
    PngSource src{data, size, 0, {0}};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows;
    bool ok = false;
    try {
        ok = info != nullptr && ReadPng(png, info, src, out, rows, options, error);
    } catch (const std::bad_alloc&) {
        // Caught here so that libpng's own memory is still given back below.
        error = "out of memory";
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    if (!ok) {
        if (error.empty()) error = src.message[0] ? src.message : "broken PNG file";
        out.Clear();
    }
    return ok;
}

} // namespace gfx
