// JPEG through libjpeg-turbo, read from memory.
#include <cstdio>
#include <csetjmp>
#include <new>

#include "graphics/decode_common.h"

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace gfx {

namespace {

// A progressive file may carry a great many scans that each cost a pass over the picture.
constexpr int kMaxScans = 500;

// manager must stay the first member: libjpeg hands back only a pointer to it, and the callbacks
// cast that to JpegErrors to reach the rest.
struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool truncated;
};

// libjpeg requires that this handler does not return, so the text is formatted into the struct,
// which outlives the jump, and control goes back to the setjmp in ReadJpeg.
void OnJpegError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

// libjpeg carries on after an early end by supplying an end marker itself, so ReadJpeg has to look
// at the flag set here once the rows are read.
void OnJpegMessage(j_common_ptr info, int level)
{
    // Level -1 is a warning; a file that ends early is broken, other warnings are harmless.
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) errors->truncated = true;
}

// Replaces the default, which prints to stderr; the text of an error reaches the caller through
// the error string instead.
void OnJpegOutput(j_common_ptr) {}

void OnJpegProgress(j_common_ptr info)
{
    if (!info->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(info);
    // Scan 501 stops the decoding through the same jump as a libjpeg error, with a message of its
    // own.
    if (d->input_scan_number > kMaxScans) {
        auto* errors = reinterpret_cast<JpegErrors*>(info->err);
        std::snprintf(errors->message, sizeof(errors->message), "too many scans");
        std::longjmp(errors->jump, 1);
    }
}

bool ReadJpeg(jpeg_decompress_struct& info, JpegErrors& errors, jpeg_progress_mgr& progress, const uint8_t* data,
              size_t size, DecodedImage& out, const DecodeOptions& options, std::string& error)
{
    // Must come before the first libjpeg call, since those calls may end in OnJpegError. info,
    // errors and progress belong to DecodeJpeg, so they are still valid after a jump and can be
    // released there.
    if (setjmp(errors.jump)) return false;

    jpeg_create_decompress(&info);
    info.progress = &progress;  // set after creation, which clears the struct
    info.mem->max_memory_to_use = 512L * 1024 * 1024;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (!decode::CheckSize(info.image_width, info.image_height, options.limits, error)) return false;
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // The rows go straight into a buffer of width * height * 4 bytes, which fits no other layout.
    if (info.output_components != 4 || info.output_width != info.image_width ||
        info.output_height != info.image_height) {
        error = "unexpected output layout";
        return false;
    }
    ImageLevel& level = decode::StartRgba(out, ImageFileType::Jpeg, info.output_width, info.output_height);
    out.format = FORMAT_X8R8G8B8;
    const size_t stride = static_cast<size_t>(info.output_width) * 4;
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = level.bytes.data() + static_cast<size_t>(info.output_scanline) * stride;
        // libjpeg advances output_scanline itself; without the break, a call that gives no row
        // would be repeated for ever.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
    }
    if (errors.truncated || info.output_scanline < info.output_height) {
        error = "file ends early";
        return false;
    }
    jpeg_abort_decompress(&info);
    return true;
}

} // namespace

bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
                const DecodeOptions& options)
{
    out.Clear();
    error.clear();
    if (!data || size < 3 || data[0] != 0xFF || data[1] != 0xD8) {
        error = "not a JPEG file";
        return false;
    }
    jpeg_decompress_struct info;
    // Zeroing lets jpeg_destroy_decompress run even if creation failed before it had set anything
    // up.
    std::memset(&info, 0, sizeof(info));
    JpegErrors errors;
    std::memset(&errors, 0, sizeof(errors));
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = OnJpegError;
    errors.manager.emit_message = OnJpegMessage;
    errors.manager.output_message = OnJpegOutput;
    jpeg_progress_mgr progress;
    std::memset(&progress, 0, sizeof(progress));
    progress.progress_monitor = OnJpegProgress;

    bool ok = false;
    try {
        ok = ReadJpeg(info, errors, progress, data, size, out, options, error);
    } catch (const std::bad_alloc&) {
        // Caught here so that libjpeg's own memory is still given back below.
        error = "out of memory";
    }
    jpeg_destroy_decompress(&info);
    if (!ok) {
        // A message from the checks in ReadJpeg wins; otherwise the text left by a callback is
        // used.
        if (error.empty()) error = errors.message[0] ? errors.message : "broken JPEG file";
        out.Clear();
    }
    return ok;
}

} // namespace gfx
