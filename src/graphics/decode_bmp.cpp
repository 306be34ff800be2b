// Windows bitmaps: 1, 4, 8 bits with a palette (plain or RLE), 16, 24 and 32 bits with or
// without bit fields; OS/2 core headers and the later Windows headers.
#include <climits>

#include "graphics/decode_common.h"

namespace gfx {

namespace {

// Values of the header's compression field; others, such as 4 and 5, are refused in DecodeBmp.
enum : uint32_t { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

struct BmpInfo {
    uint32_t headerSize = 0;
    // Signed 64-bit, so that the height can be negated even at the lowest 32-bit value.
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = BI_RGB, colours = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    bool hasAlphaMask = false;
    uint64_t paletteOffset = 0;
    uint32_t paletteEntryBytes = 4;
};

// Reads the header that follows the 14-byte file header, checking each range before touching it.
// It only collects values; whether the size, bit depth and compression make sense is decided by
// DecodeBmp.
bool ReadInfo(const uint8_t* d, size_t size, BmpInfo& info, std::string& error)
{
    if (!decode::InRange(14, 4, size)) {
        error = "file too short for a BMP header";
        return false;
    }
    info.headerSize = decode::Le32(d + 14);
    // A size of 12 is the core header; the other branch reads fields up to byte 36, so it needs at
    // least 40.
    if (info.headerSize != 12 && info.headerSize < 40) {
        error = "unsupported BMP header size " + std::to_string(info.headerSize);
        return false;
    }
    if (!decode::InRange(14, info.headerSize, size)) {
        error = "BMP header beyond the end of the file";
        return false;
    }
    const uint8_t* h = d + 14;
    // Core headers have unsigned 16-bit sizes, so their rows are bottom-up, and three-byte palette
    // entries. Compression and colour count keep their defaults: uncompressed with a full palette.
    if (info.headerSize == 12) {
        info.width = decode::Le16(h + 4);
        info.height = decode::Le16(h + 6);
        info.bits = decode::Le16(h + 10);
        info.paletteEntryBytes = 3;
        info.paletteOffset = 14 + 12;
        return true;
    }
    info.width = static_cast<int32_t>(decode::Le32(h + 4));
    info.height = static_cast<int32_t>(decode::Le32(h + 8));
    info.bits = decode::Le16(h + 14);
    info.compression = decode::Le32(h + 16);
    info.colours = decode::Le32(h + 32);
    uint64_t afterHeader = 14 + static_cast<uint64_t>(info.headerSize);
    if (info.compression == BI_BITFIELDS || info.compression == BI_ALPHABITFIELDS) {
        uint32_t maskCount = info.compression == BI_ALPHABITFIELDS ? 4 : 3;
        // From 52 bytes on, the header itself holds the colour masks at offset 40, and from 56
        // also the alpha mask. After a plain 40-byte header they follow at file offset 14 + 40 =
        // 54.
        if (info.headerSize >= 52) {
            // The masks are part of the longer headers.
            maskCount = info.headerSize >= 56 ? 4 : 3;
            for (uint32_t i = 0; i < maskCount; ++i) info.masks[i] = decode::Le32(h + 40 + 4 * i);
        } else {
            if (!decode::InRange(afterHeader, 4ull * maskCount, size)) {
                error = "bit fields beyond the end of the file";
                return false;
            }
            for (uint32_t i = 0; i < maskCount; ++i) info.masks[i] = decode::Le32(d + afterHeader + 4 * i);
            afterHeader += 4ull * maskCount;
        }
        // An alpha mask of zero counts as no alpha, so the picture is reported as X8R8G8B8.
        info.hasAlphaMask = maskCount == 4 && info.masks[3] != 0;
    }
    info.paletteOffset = afterHeader;
    return true;
}

} // namespace

// Checks the header, size, palette and data offset before the output is started, then decodes to
// RGBA with the top row first. On failure it returns false with a message in error and leaves no
// half-decoded picture in out.
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options)
{
    out.Clear();
    error.clear();
    if (!data || size < 18 || data[0] != 'B' || data[1] != 'M') {
        error = "not a BMP file";
        return false;
    }
    BmpInfo info;
    if (!ReadInfo(data, size, info, error)) return false;

    const uint32_t bits = info.bits, compression = info.compression;
    bool valid = false;
    switch (compression) {
    case BI_RGB: valid = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; break;
    case BI_RLE8: valid = bits == 8; break;
    case BI_RLE4: valid = bits == 4; break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS: valid = bits == 16 || bits == 32; break;
    default: break;
    }
    if (!valid) {
        error = "unsupported BMP: " + std::to_string(bits) + " bits, compression " + std::to_string(compression);
        return false;
    }
    const bool topDown = info.height < 0;
    // The lowest 32-bit height becomes 2147483648 here, which the check below refuses as above
    // INT32_MAX.
    const int64_t width = info.width, height = topDown ? -info.height : info.height;
    if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX ||
        (topDown && (compression == BI_RLE8 || compression == BI_RLE4))) {
        error = "invalid BMP size";
        return false;
    }
    if (!decode::CheckSize(static_cast<uint64_t>(width), static_cast<uint64_t>(height), options.limits, error)) {
        return false;
    }
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);

    // Palette: RGBA entries; indices past its end read as black.
    std::vector<uint8_t> palette;
    if (bits <= 8) {
        // A colour count of zero means the full table, for example 16 entries at 4 bits.
        uint32_t count = info.colours ? info.colours : (1u << bits);
        if (count > (1u << bits)) {
            error = "palette larger than the pixel size allows";
            return false;
        }
        if (!decode::InRange(info.paletteOffset, static_cast<uint64_t>(count) * info.paletteEntryBytes, size)) {
            error = "palette beyond the end of the file";
            return false;
        }
        // The table has 256 entries whatever the file supplies, so an index of up to 8 bits needs
        // no check later.
        palette.assign(256 * 4, 0);
        for (uint32_t i = 0; i < 256; ++i) palette[i * 4 + 3] = 255;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t* p = data + info.paletteOffset + static_cast<uint64_t>(i) * info.paletteEntryBytes;
            // File entries are stored blue, green, red; a fourth byte is ignored and alpha stays
            // 255.
            palette[i * 4 + 0] = p[2];
            palette[i * 4 + 1] = p[1];
            palette[i * 4 + 2] = p[0];
        }
    }

    const uint64_t dataOffset = decode::Le32(data + 10);
    if (dataOffset >= size) {
        error = "pixel data beyond the end of the file";
        return false;
    }
    const bool rle = compression == BI_RLE8 || compression == BI_RLE4;
    // Rows are padded to four bytes: 5 pixels at 24 bits take 120 bits, so (120 + 31) / 32 = 4
    // words, or 16 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
    // The length of run-length data is not known beforehand, so that decoder checks each read
    // instead.
    if (!rle && !decode::InRange(dataOffset, stride * h, size)) {
        error = "pixel data beyond the end of the file";
        return false;
    }
    ImageLevel& level = decode::StartRgba(out, ImageFileType::Bmp, w, h);
    out.format = info.hasAlphaMask ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;
    auto row = [&](uint32_t fileRow) {  // file rows run bottom-up unless the height is negative
        // In a bottom-up file four rows high, file row 0 goes to output row 3.
        uint32_t y = topDown ? fileRow : h - 1 - fileRow;
        return &level.bytes[static_cast<size_t>(y) * w * 4];
    };

    if (rle) {
        // Pixels that the runs skip keep palette entry 0.
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x) std::memcpy(row(y) + x * 4, &palette[0], 4);
        }
        const bool four = compression == BI_RLE4;
        uint64_t pos = dataOffset;
        uint32_t x = 0, y = 0;
        auto put = [&](uint32_t index) {
            // Pixels past the right edge are dropped while x still advances, so an overlong run
            // neither wraps into the next row nor writes outside the picture.
            if (x < w && y < h) std::memcpy(row(y) + x * 4, &palette[(index & 0xFF) * 4], 4);
            ++x;
        };
        // Ends at the end-of-bitmap code or once y passes the last row; data that runs out before
        // either is an error.
        while (y < h) {
            if (!decode::InRange(pos, 2, size)) {
                error = "run-length data ends early";
                out.Clear();
                return false;
            }
            uint8_t n = data[pos], v = data[pos + 1];
            pos += 2;
            if (n > 0) {
                // At 4 bits the run alternates two indices, high half first: a count of 5 with
                // value 0x27 gives 2, 7, 2, 7, 2.
                for (uint32_t k = 0; k < n; ++k) put(four ? ((k & 1) ? (v & 0xF) : (v >> 4)) : v);
                continue;
            }
            if (v == 0) {  // end of line
                x = 0;
                ++y;
            } else if (v == 1) {  // end of bitmap
                break;
            } else if (v == 2) {  // delta
                if (!decode::InRange(pos, 2, size)) {
                    error = "run-length data ends early";
                    out.Clear();
                    return false;
                }
                // The jump is relative to the current position. It may leave the picture: put then
                // drops the pixels, or the loop ends.
                x += data[pos];
                y += data[pos + 1];
                pos += 2;
            } else {  // literal run of v pixels, padded to a 16-bit boundary
                uint64_t bytes = four ? (v + 1u) / 2 : v;
                if (!decode::InRange(pos, bytes, size)) {
                    error = "run-length data ends early";
                    out.Clear();
                    return false;
                }
                for (uint32_t k = 0; k < v; ++k) {
                    uint8_t b = data[pos + (four ? k / 2 : k)];
                    put(four ? ((k & 1) ? (b & 0xF) : (b >> 4)) : b);
                }
                // Five 4-bit pixels take 3 bytes but advance by 4. The padding byte is not read,
                // so only the next loop pass checks the new position.
                pos += (bytes + 1) & ~1ull;
            }
        }
        return true;
    }

    uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
    if (compression == BI_RGB) {
        if (bits == 16) {
            // Uncompressed 16-bit pixels hold five bits per colour, with the top bit unused.
            masks[0] = 0x7C00; masks[1] = 0x03E0; masks[2] = 0x001F;
        } else {
            masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
        }
        // Uncompressed files declare no alpha, so the spare bits of a pixel must not be taken for
        // it.
        masks[3] = 0;
    } else if (!info.hasAlphaMask) {
        masks[3] = 0;
    }
    const decode::MaskChannel channels[4] = {decode::MaskChannel(masks[0]), decode::MaskChannel(masks[1]),
                                             decode::MaskChannel(masks[2]), decode::MaskChannel(masks[3])};
    for (uint32_t fy = 0; fy < h; ++fy) {
        const uint8_t* src = data + dataOffset + stride * fy;
        uint8_t* dst = row(fy);
        for (uint32_t x = 0; x < w; ++x, dst += 4) {
            if (bits <= 8) {
                uint32_t bitPos = x * bits;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit position
                // 12: byte 1, shift 8 - 4 - 4 = 0, so the low half.
                uint32_t index = (src[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
                std::memcpy(dst, &palette[index * 4], 4);
            } else if (bits == 24) {
                const uint8_t* p = src + x * 3;
                dst[0] = p[2]; dst[1] = p[1]; dst[2] = p[0]; dst[3] = 255;
            } else {
                uint32_t v = bits == 16 ? decode::Le16(src + x * 2) : decode::Le32(src + x * 4);
                // The channels are in red, green, blue, alpha order, matching the output bytes.
                for (int c = 0; c < 4; ++c) dst[c] = channels[c].Extract(v, 255);
            }
        }
    }
    return true;
}

} // namespace gfx
