// DirectDraw surfaces: DXT1 to DXT5 and uncompressed pixel formats described by bit masks,
// 2D or cube maps, with or without mip levels.
#include <algorithm>

#include "graphics/decode_common.h"

namespace gfx {

namespace {

// Offsets in the file (after the 4-byte magic the 124-byte header follows).
enum : uint32_t {
    // Each offset is the field's place in the header plus the 4 magic bytes, so kHeight at 12 is
    // byte 8 of the header. The pixels start at 4 + 124 = 128.
    kHeaderSize = 4, kHeight = 12, kWidth = 16, kMipCount = 28,
    kPfSize = 76, kPfFlags = 80, kFourCC = 84, kBitCount = 88, kMasks = 92, kCaps2 = 112,
    kDataStart = 128,
};
enum : uint32_t {
    DDPF_ALPHAPIXELS = 0x1, DDPF_ALPHA = 0x2, DDPF_FOURCC = 0x4, DDPF_RGB = 0x40, DDPF_LUMINANCE = 0x20000,
    DDSCAPS2_CUBEMAP = 0x200, DDSCAPS2_ALLFACES = 0xFC00, DDSCAPS2_VOLUME = 0x200000,
};

// Halves both sides, rounding down but not below 1, until both are 1. 8 x 2 goes on to 4 x 1, 2 x
// 1 and 1 x 1, which makes 4 levels. DecodeDds uses the result as the ceiling for the count in the
// file.
uint32_t MaxLevels(uint32_t w, uint32_t h)
{
    uint32_t levels = 1;
    while (w > 1 || h > 1) {
        w = std::max(1u, w / 2);
        h = std::max(1u, h / 2);
        ++levels;
    }
    return levels;
}

} // namespace

// Settles the header and the pixel format first, then walks the faces and their levels in file
// order with a running offset. Every false return sets error and leaves out empty.
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options)
{
    out.Clear();
    error.clear();
    if (!data || size < 4 || std::memcmp(data, "DDS ", 4) != 0) {
        error = "not a DDS file";
        return false;
    }
    // The size test comes first because the header reads below all lie before kDataStart.
    if (size < kDataStart || decode::Le32(data + kHeaderSize) != 124 || decode::Le32(data + kPfSize) != 32) {
        error = "broken DDS header";
        return false;
    }
    const uint32_t width = decode::Le32(data + kWidth), height = decode::Le32(data + kHeight);
    const uint32_t pfFlags = decode::Le32(data + kPfFlags);
    const uint32_t caps2 = decode::Le32(data + kCaps2);
    // Runs before anything is sized from these two values, so the level count, the offsets and the
    // allocations start from sides that passed the limits.
    if (!decode::CheckSize(width, height, options.limits, error)) return false;
    if (caps2 & DDSCAPS2_VOLUME) {
        error = "volume textures are not supported";
        return false;
    }
    const bool cube = (caps2 & DDSCAPS2_CUBEMAP) != 0;
    // Faces are found by position alone, so all six face bits must be set; a missing face would
    // shift those after it.
    if (cube && ((caps2 & DDSCAPS2_ALLFACES) != DDSCAPS2_ALLFACES || width != height)) {
        error = "cube map without six square faces";
        return false;
    }

    uint32_t format = FORMAT_UNKNOWN;
    uint32_t bitCount = 0;
    uint32_t masks[4] = {0, 0, 0, 0};
    if (pfFlags & DDPF_FOURCC) {
        format = decode::Le32(data + kFourCC);
        if (!IsDxtFormat(format)) {
            error = "unsupported DDS pixel format";
            return false;
        }
    } else if (pfFlags & (DDPF_RGB | DDPF_LUMINANCE | DDPF_ALPHA)) {
        bitCount = decode::Le32(data + kBitCount);
        // Whole bytes only, four at most, as the pixel loop steps by bitCount / 8 bytes and
        // gathers them into a 32-bit value.
        if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
            error = "unsupported DDS pixel size " + std::to_string(bitCount);
            return false;
        }
        for (int i = 0; i < 4; ++i) masks[i] = decode::Le32(data + kMasks + 4 * i);
        // A zero mask marks a channel as absent; the pixel loop then writes 255 for alpha and 0
        // for a colour.
        if (!(pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))) masks[3] = 0;
        if (pfFlags & DDPF_ALPHA) masks[0] = masks[1] = masks[2] = 0;
        // Grey is described by the first mask alone; reading it three times gives equal red, green
        // and blue.
        if (pfFlags & DDPF_LUMINANCE) masks[1] = masks[2] = masks[0];
        format = masks[3] ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;
    } else {
        error = "unsupported DDS pixel format";
        return false;
    }
    const bool compressed = IsDxtFormat(format);

    // Some writers fill the count without its flag; the data follows the count either way.
    uint32_t fileLevels = decode::Le32(data + kMipCount);
    // A count of 0 becomes 1 and an excessive one is cut to the full chain: 256 x 256 allows 9
    // levels, so 40 becomes 9.
    fileLevels = std::clamp<uint32_t>(fileLevels, 1, MaxLevels(width, height));
    const uint32_t faces = cube ? 6 : 1;
    const uint32_t keep = options.allLevels ? fileLevels : 1;

    auto levelBytes = [&](uint32_t w, uint32_t h) -> uint64_t {
        if (compressed) return DxtLevelSize(format, w, h);
        return static_cast<uint64_t>(w) * h * (bitCount / 8);
    };

    out.fileType = ImageFileType::Dds;
    out.width = width;
    out.height = height;
    out.format = format;
    out.faces = faces;
    out.mipLevels = keep;
    out.fileMipLevels = fileLevels;
    // format keeps the DXT code even when the blocks are unpacked to RGBA, so this flag tells
    // which of the two the level bytes hold.
    out.compressed = compressed && options.keepCompressed;
    out.levels.resize(static_cast<size_t>(faces) * keep);

    // Moves past every level in the file, kept or not, because the next face begins only after the
    // whole chain of this one.
    uint64_t offset = kDataStart;
    for (uint32_t face = 0; face < faces; ++face) {
        uint32_t w = width, h = height;
        for (uint32_t mip = 0; mip < fileLevels; ++mip) {
            const uint64_t bytes = levelBytes(w, h);
            // Every face but the last is followed by the next, so its whole chain must be there;
            // of the last face only the levels that are read.
            const bool needed = mip < keep || face + 1 < faces;
            if (needed && !decode::InRange(offset, bytes, size)) {
                error = "pixel data beyond the end of the file";
                out.Clear();
                return false;
            }
            if (mip < keep) {
                ImageLevel& level = out.levels[face * keep + mip];
                level.width = w;
                level.height = h;
                const uint8_t* src = data + offset;
                if (compressed && options.keepCompressed) {
                    level.bytes.assign(src, src + bytes);
                } else if (compressed) {
                    if (!DecompressDxt(format, src, bytes, w, h, level.bytes)) {
                        error = "broken DXT data";
                        out.Clear();
                        return false;
                    }
                } else {
                    const decode::MaskChannel ch[4] = {decode::MaskChannel(masks[0]), decode::MaskChannel(masks[1]),
                                                       decode::MaskChannel(masks[2]), decode::MaskChannel(masks[3])};
                    const uint32_t pb = bitCount / 8;
                    level.bytes.resize(static_cast<size_t>(w) * h * 4);
                    for (uint64_t i = 0, n = static_cast<uint64_t>(w) * h; i < n; ++i) {
                        const uint8_t* p = src + i * pb;
                        uint32_t v = 0;
                        // Little-endian: the bytes 11 22 33 (hex) of a 24-bit pixel give 0x332211,
                        // which the masks then pick apart.
                        for (uint32_t b = 0; b < pb; ++b) v |= static_cast<uint32_t>(p[b]) << (8 * b);
                        uint8_t* d = &level.bytes[i * 4];
                        // Under a 5-bit mask the value 16 becomes (16 * 255 + 15) / 31 = 132, and
                        // 31 becomes 255.
                        for (int c = 0; c < 3; ++c) d[c] = ch[c].Extract(v, 0);
                        d[3] = ch[3].Extract(v, 255);
                    }
                }
            }
            offset += bytes;
            w = std::max(1u, w / 2);
            h = std::max(1u, h / 2);
        }
    }
    return true;
}

} // namespace gfx
