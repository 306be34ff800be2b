/*
 * Turns RGBA pixels into the bytes of a PNG, JPEG, TGA, BMP or DDS file and writes such bytes to
 * disk. EncodeImage checks the image and picks an encoder by format; DDS takes the whole image,
 * the others level 0. PNG and JPEG errors leave the library by longjmp, so the writing calls sit
 * in WritePng and WriteJpeg, while EncodePng and EncodeJpeg own the objects and clean up. TGA, BMP
 * and DDS are built field by field in little-endian order.
 */
#include "graphics/image_encoders.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/file_io.h"

extern "C" {
#include <jpeglib.h>
}

namespace gfx {

namespace {

// Low byte first whatever the host's byte order. Bits above 16 are dropped, so callers bound the
// value beforehand.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Sees just the pointer and the sides: the caller must guarantee width * height * 4 readable
// bytes.
bool CheckPixels(const uint8_t* rgba, uint32_t width, uint32_t height, uint32_t maxSide, std::string& error)
{
    if (!rgba || width == 0 || height == 0 || width > maxSide || height > maxSide) {
        error = "no picture to write";
        return false;
    }
    return true;
}

// ---- PNG ----

struct PngSink {
    std::vector<uint8_t>* out;
    char message[160];
};

void PngWrite(png_structp png, png_bytep data, size_t n)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    sink->out->insert(sink->out->end(), data, data + n);
}

// Memory needs no flushing, but with a null callback libpng would use its own stdio flush on the
// sink pointer.
void PngFlush(png_structp) {}

// libpng requires that this does not return. The text is copied before the jump, cut to 159
// characters, and control resumes at the setjmp in WritePng.
void PngError(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof(sink->message), "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

// An empty handler keeps libpng from printing warnings to stderr.
void PngWarning(png_structp, png_const_charp) {}

// row belongs to the caller because longjmp does not run destructors: a vector created here would
// be jumped over on an error.
bool WritePng(png_structp png, png_infop info, PngSink& sink, const uint8_t* rgba, uint32_t width, uint32_t height,
              bool alpha, std::vector<uint8_t>& row)
{
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, &sink, PngWrite, PngFlush);
    png_set_IHDR(png, info, width, height, 8, alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const uint32_t channels = alpha ? 4 : 3;
    row.resize(static_cast<size_t>(width) * channels);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
        for (uint32_t x = 0; x < width; ++x) std::memcpy(&row[x * channels], src + x * 4, channels);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

// ---- JPEG ----

struct JpegSinkErrors {
    // Must stay the first member: libjpeg holds just its address, and JpegError casts that back to
    // the whole struct.
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg's default handler ends the process; this one formats the message and jumps back into
// WriteJpeg.
void JpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegSinkErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void JpegSilent(j_common_ptr) {}

bool WriteJpeg(jpeg_compress_struct& info, JpegSinkErrors& errors, const uint8_t* rgba, uint32_t width,
               uint32_t height, int quality, unsigned char** buffer, unsigned long* size)
{
    // Set before jpeg_create_compress, which can itself report an error.
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 4;
    // The libjpeg-turbo layout with four bytes per pixel and the fourth ignored, so RGBA rows pass
    // without conversion. It is set before jpeg_set_defaults, which derives the file's colour
    // space from it. Quality comes after, because the defaults would overwrite it.
    info.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<uint8_t*>(rgba) + static_cast<size_t>(info.next_scanline) * width * 4;
        jpeg_write_scanlines(&info, &row, 1);
    }
    // The caller's buffer and size describe the finished file after this call, not before.
    jpeg_finish_compress(&info);
    return true;
}

} // namespace

// Expects the extension without its dot: ".tga" falls through to PNG.
ImageFileFormat FileFormatForExtension(const std::string& extension)
{
    std::string e;
    for (char c : extension) e += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (e == "tga") return ImageFileFormat::Tga;
    if (e == "jpg") return ImageFileFormat::Jpeg;
    if (e == "dds") return ImageFileFormat::Dds;
    if (e == "bmp") return ImageFileFormat::Bmp;
    return ImageFileFormat::Png;
}

bool EncodePng(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error)
{
    out.clear();
    if (!CheckPixels(rgba, width, height, PNG_USER_WIDTH_MAX, error)) return false;
    PngSink sink{&out, {0}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row;
    // A null info skips the writing and leaves the message empty, so the fallback text is used.
    bool ok = info && WritePng(png, info, sink, rgba, width, height, alpha, row);
    png_destroy_write_struct(&png, info ? &info : nullptr);
    if (!ok) {
        error = sink.message[0] ? sink.message : "PNG writing failed";
        out.clear();
    }
    return ok;
}

bool EncodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality, std::vector<uint8_t>& out,
                std::string& error)
{
    out.clear();
    if (!CheckPixels(rgba, width, height, JPEG_MAX_DIMENSION, error)) return false;
    jpeg_compress_struct info;
    // Zeroed so that jpeg_destroy_compress also works when creation failed early: it finds a null
    // memory manager and skips it.
    std::memset(&info, 0, sizeof(info));
    JpegSinkErrors errors;
    std::memset(&errors, 0, sizeof(errors));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JpegError;
    errors.manager.output_message = JpegSilent;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool ok = WriteJpeg(info, errors, rgba, width, height, quality < 1 ? 1 : (quality > 100 ? 100 : quality),
                        &buffer, &size);
    jpeg_destroy_compress(&info);
    if (ok && buffer) out.assign(buffer, buffer + size);
    std::free(buffer);  // jpeg_mem_dest's buffer is malloc'ed and left to the caller
    if (!ok) error = errors.message[0] ? errors.message : "JPEG writing failed";
    return ok;
}

bool EncodeTga(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error)
{
    out.clear();
    if (!CheckPixels(rgba, width, height, 0xFFFF, error)) return false;
    const uint32_t bytes = alpha ? 4 : 3;
    out.reserve(18 + static_cast<size_t>(width) * height * bytes);
    out.push_back(0);  // no image id
    out.push_back(0);  // no colour map
    out.push_back(2);  // uncompressed true colour
    for (int i = 0; i < 5; ++i) out.push_back(0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(static_cast<uint8_t>(bytes * 8));
    // The low four bits give the number of alpha bits per pixel, so the byte is 0x28 with alpha
    // and 0x20 without.
    out.push_back(static_cast<uint8_t>(0x20 | (alpha ? 8 : 0)));  // rows top first
    for (size_t i = 0, n = static_cast<size_t>(width) * height; i < n; ++i) {
        const uint8_t* p = rgba + i * 4;
        out.push_back(p[2]);
        out.push_back(p[1]);
        out.push_back(p[0]);
        if (alpha) out.push_back(p[3]);
    }
    return true;
}

bool EncodeBmp(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error)
{
    out.clear();
    if (!CheckPixels(rgba, width, height, 0x7FFF, error)) return false;
    // Opaque pictures as 24-bit rows, pictures with alpha as 32-bit rows with bit fields.
    const uint32_t headerSize = alpha ? 108 : 40;
    // Rows are padded to multiples of 4: width 5 gives 15 bytes and a stride of 16. 32-bit rows
    // need no padding.
    const uint32_t stride = alpha ? width * 4 : (width * 3 + 3) & ~3u;
    const uint32_t dataOffset = 14 + headerSize;
    const uint64_t fileSize = dataOffset + static_cast<uint64_t>(stride) * height;
    // Keeps the 32-bit size field and stride * height below from wrapping. The largest picture
    // CheckPixels admits, 32767 x 32767 with alpha, takes 4294705278 bytes and fits; a higher side
    // limit would depend on this test.
    if (fileSize > 0xFFFFFFFFull) {
        error = "picture too large for BMP";
        return false;
    }
    out.reserve(static_cast<size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    Put32(out, static_cast<uint32_t>(fileSize));
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, headerSize);
    Put32(out, width);
    Put32(out, height);  // bottom-up rows
    Put16(out, 1);
    Put16(out, alpha ? 32 : 24);
    Put32(out, alpha ? 3 : 0);  // bit fields : plain
    Put32(out, stride * height);
    Put32(out, 2835);  // 72 dpi
    Put32(out, 2835);
    Put32(out, 0);
    Put32(out, 0);
    if (alpha) {
        // The masks match the byte order blue, green, red, alpha of the rows below. This branch
        // adds 16 + 4 + 48 = 68 bytes to the 40 common ones, giving the declared 108.
        Put32(out, 0x00FF0000);
        Put32(out, 0x0000FF00);
        Put32(out, 0x000000FF);
        Put32(out, 0xFF000000);
        Put32(out, 0x73524742);  // "sRGB"
        for (int i = 0; i < 12; ++i) Put32(out, 0);  // end points and gamma, unused with sRGB
    }
    // A positive height means the last row is stored first. Testing before the decrement lets the
    // unsigned y reach 0 and stop.
    for (uint32_t y = height; y-- > 0;) {
        const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
        // Padding is counted from here, not from the file's start, because the 54 bytes of headers
        // are not a multiple of 4.
        size_t start = out.size();
        for (uint32_t x = 0; x < width; ++x) {
            out.push_back(src[x * 4 + 2]);
            out.push_back(src[x * 4 + 1]);
            out.push_back(src[x * 4 + 0]);
            if (alpha) out.push_back(src[x * 4 + 3]);
        }
        while (out.size() - start < stride) out.push_back(0);
    }
    return true;
}

bool EncodeDds(const DecodedImage& image, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // The header states faces and mip levels, and a reader finds a level by adding up sizes, so
    // the count must match exactly. image.width and image.height must describe level 0, as the
    // header is filled from them.
    if (image.compressed || image.levels.empty() || image.mipLevels == 0 ||
        image.levels.size() != static_cast<size_t>(image.faces) * image.mipLevels) {
        error = "no picture to write";
        return false;
    }
    for (const ImageLevel& level : image.levels) {
        if (level.bytes.size() != static_cast<size_t>(level.width) * level.height * 4) {
            error = "level size does not match its pixels";
            return false;
        }
    }
    const bool cube = image.faces == 6;
    out.insert(out.end(), {'D', 'D', 'S', ' '});
    // Header size without the 4 magic bytes: 7 fields, 11 reserved ones, a 32-byte pixel format
    // and 5 more fields, 28 + 44 + 32 + 20.
    Put32(out, 124);
    uint32_t flags = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000;  // caps, height, width, pitch, pixel format
    if (image.mipLevels > 1) flags |= 0x20000;
    Put32(out, flags);
    Put32(out, image.height);
    Put32(out, image.width);
    Put32(out, image.width * 4);
    Put32(out, 0);
    Put32(out, image.mipLevels);
    for (int i = 0; i < 11; ++i) Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x40 | 0x1);  // RGB with alpha
    Put32(out, 0);
    Put32(out, 32);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, 0xFF000000);
    uint32_t caps = 0x1000;  // texture
    if (image.mipLevels > 1) caps |= 0x400000 | 0x8;
    if (cube) caps |= 0x8;
    Put32(out, caps);
    Put32(out, cube ? 0x200 | 0xFC00 : 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    // levels is already in file order, face after face and largest first, so it is copied straight
    // through, blue first to match the masks.
    for (const ImageLevel& level : image.levels) {
        for (size_t i = 0, n = static_cast<size_t>(level.width) * level.height; i < n; ++i) {
            const uint8_t* p = &level.bytes[i * 4];
            out.push_back(p[2]);
            out.push_back(p[1]);
            out.push_back(p[0]);
            out.push_back(p[3]);
        }
    }
    return true;
}

bool EncodeImage(ImageFileFormat format, const DecodedImage& image, std::vector<uint8_t>& out, std::string& error)
{
    if (format == ImageFileFormat::Dds) return EncodeDds(image, out, error);
    if (image.compressed || image.levels.empty()) {
        error = "no picture to write";
        return false;
    }
    const ImageLevel& level = image.levels[0];
    // The encoders get a bare pointer, so the buffer length is checked here. An empty 0 x 0 level
    // passes and is then refused by CheckPixels.
    if (level.bytes.size() != static_cast<size_t>(level.width) * level.height * 4) {
        error = "level size does not match its pixels";
        return false;
    }
    // Taken from the image's format, not from its pixels: an X8R8G8B8 image is written opaque.
    const bool alpha = image.HasAlpha();
    switch (format) {
    case ImageFileFormat::Jpeg: return EncodeJpeg(level.bytes.data(), level.width, level.height, 90, out, error);
    case ImageFileFormat::Tga: return EncodeTga(level.bytes.data(), level.width, level.height, alpha, out, error);
    case ImageFileFormat::Bmp: return EncodeBmp(level.bytes.data(), level.width, level.height, alpha, out, error);
    default: return EncodePng(level.bytes.data(), level.width, level.height, alpha, out, error);
    }
}

bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error)
{
    util::FileIO file;
    if (!file.Open(path, util::FILE_WRITE | util::FILE_BINARY)) {
        error = "cannot open the file for writing";
        return false;
    }
    // An empty vector makes an empty file and counts as success. A failed close counts as a failed
    // write, and the file is closed before it is deleted.
    bool ok = bytes.empty() || file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (!file.CloseChecked()) ok = false;
    if (!ok) {
        error = "the file could not be written whole";
        util::DeleteFile(path);
    }
    return ok;
}

} // namespace gfx
