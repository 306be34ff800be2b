// Feeds arbitrary bytes to every image decoder, whatever the bytes look like, and writes what
// decodes back out. A decoder may refuse; it may not read outside the input, loop, or hand out a
// picture whose pixel count does not match its size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/image_decoders.h"
#include "graphics/image_encoders.h"

namespace {

using Decoder = bool (*)(const uint8_t*, size_t, gfx::DecodedImage&, std::string&, const gfx::DecodeOptions&);

void Check(const gfx::DecodedImage& image, bool ok)
{
    if (!ok) {
        if (!image.levels.empty()) __builtin_trap();
        return;
    }
    if (image.levels.size() != static_cast<size_t>(image.faces) * image.mipLevels) __builtin_trap();
    for (const gfx::ImageLevel& level : image.levels) {
        const uint64_t want = image.compressed ? gfx::DxtLevelSize(image.format, level.width, level.height)
                                               : uint64_t{level.width} * level.height * 4;
        if (level.bytes.size() != want) __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    gfx::DecodeOptions options;
    options.limits.maxPixels = 1u << 22;  // keeps each run small; the checks are the same
    options.allLevels = (size & 1) != 0;
    options.keepCompressed = (size & 2) != 0;

    const Decoder decoders[] = {gfx::DecodeImage, gfx::DecodePng, gfx::DecodeJpeg, gfx::DecodeTga, gfx::DecodeBmp,
                                gfx::DecodeDds};
    for (Decoder decode : decoders) {
        gfx::DecodedImage image;
        std::string error;
        const bool ok = decode(data, size, image, error, options);
        Check(image, ok);
        if (!ok) continue;
        if (!gfx::DecompressImage(image)) __builtin_trap();
        if (uint64_t{image.width} * image.height <= 4096) {
            std::vector<uint8_t> file;
            if (!gfx::EncodeImage(gfx::ImageFileFormat::Png, image, file, error)) __builtin_trap();
            gfx::DecodedImage back;
            if (!gfx::DecodePng(file.data(), file.size(), back, error) || back.width != image.width ||
                back.height != image.height || back.levels[0].bytes.size() != image.levels[0].bytes.size()) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
