// Targa: colour-mapped, true-colour and grey pictures, plain or run-length encoded.
#include "graphics/decode_common.h"

namespace gfx {

namespace {

// Filled field by field from the bytes, as the file's layout is packed and little-endian. mapFirst
// is the index value that the first stored palette entry answers to.
struct TgaHeader {
    uint8_t idLength, mapType, type;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t bits, descriptor;
};

// One stored value (a pixel or a palette entry) of `bits` bits to RGBA.
void ToRgba(const uint8_t* p, uint32_t bits, bool grey, bool alpha16, uint8_t rgba[4])
{
    if (grey) {
        rgba[0] = rgba[1] = rgba[2] = p[0];
        // A 16-bit grey value is one byte of grey followed by one of alpha.
        rgba[3] = bits == 16 ? p[1] : 255;
        return;
    }
    switch (bits) {
    case 15:
    case 16: {
        uint16_t v = decode::Le16(p);
        uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Repeating the top three bits in the low ones stretches 5 bits over the whole range: 31
        // gives 248 | 7 = 255 and 16 gives 128 | 4 = 132.
        rgba[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
        rgba[1] = static_cast<uint8_t>((g << 3) | (g >> 2));
        rgba[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
        rgba[3] = (bits == 16 && alpha16) ? ((v & 0x8000) ? 255 : 0) : 255;
        break;
    }
    case 24:
        // Colours are stored blue first.
        rgba[0] = p[2]; rgba[1] = p[1]; rgba[2] = p[0]; rgba[3] = 255;
        break;
    default:  // 32
        rgba[0] = p[2]; rgba[1] = p[1]; rgba[2] = p[0]; rgba[3] = p[3];
        break;
    }
}

} // namespace

// A TGA header starts with no signature, so the combination of type, map and bit depth decides
// whether the data is accepted. Every false return sets error and leaves out empty.
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options)
{
    out.Clear();
    error.clear();
    if (!data || size < 18) {
        error = "file too short for a TGA header";
        return false;
    }
    TgaHeader h{data[0], data[1], data[2], decode::Le16(data + 3), decode::Le16(data + 5), data[7],
                decode::Le16(data + 12), decode::Le16(data + 14), data[16], data[17]};
    // Bit 3 of the type marks run-length encoding: type 10 is base type 2 with runs.
    const uint8_t baseType = h.type & ~8u;
    const bool rle = (h.type & 8) != 0;
    const bool mapped = baseType == 1, grey = baseType == 3;
    bool valid = h.mapType <= 1 && (baseType == 1 || baseType == 2 || baseType == 3) && h.type <= 11;
    if (mapped) valid = valid && h.mapType == 1 && (h.bits == 8 || h.bits == 16) &&
                        (h.mapEntryBits == 15 || h.mapEntryBits == 16 || h.mapEntryBits == 24 || h.mapEntryBits == 32);
    else if (grey) valid = valid && (h.bits == 8 || h.bits == 16);
    else valid = valid && (h.bits == 15 || h.bits == 16 || h.bits == 24 || h.bits == 32);
    if (!valid) {
        error = "unsupported TGA type " + std::to_string(h.type) + " with " + std::to_string(h.bits) + " bits";
        return false;
    }
    if (!decode::CheckSize(h.width, h.height, options.limits, error)) return false;

    // 16-bit values carry an alpha bit only when the descriptor says there is one.
    const bool alpha16 = (h.descriptor & 0x0F) != 0;
    uint64_t offset = 18 + static_cast<uint64_t>(h.idLength);
    std::vector<uint8_t> palette;  // RGBA entries
    // A true-colour or grey file may carry a map as well; it is not decoded, but its bytes are
    // still skipped to reach the pixels.
    if (h.mapType == 1) {
        // Rounds up to whole bytes, so 15-bit entries take 2.
        uint64_t entryBytes = (h.mapEntryBits + 7) / 8;
        uint64_t mapBytes = entryBytes * h.mapLength;
        if (!decode::InRange(offset, mapBytes, size)) {
            error = "colour map beyond the end of the file";
            return false;
        }
        if (mapped) {
            palette.resize(static_cast<size_t>(h.mapLength) * 4);
            for (uint32_t i = 0; i < h.mapLength; ++i) {
                ToRgba(data + offset + i * entryBytes, h.mapEntryBits, false, alpha16, &palette[i * 4]);
            }
        }
        offset += mapBytes;
    }

    const uint32_t pixelBytes = (h.bits + 7) / 8;
    const uint64_t count = static_cast<uint64_t>(h.width) * h.height;
    // Checked once for the whole picture, so the plain loop below needs no test per pixel.
    if (!rle && !decode::InRange(offset, count * pixelBytes, size)) {
        error = "pixel data beyond the end of the file";
        return false;
    }
    // One packet of 1 + pixelBytes bytes gives at most 128 pixels.
    if (rle && (offset > size || count > (size - offset) / (1 + pixelBytes) * 128 + 128)) {
        // Refused before the picture is allocated, so a tiny file cannot ask for a huge buffer.
        // With 10 bytes left and 3-byte pixels the bound is 10 / 4 * 128 + 128 = 384 pixels.
        error = "run-length data too short for the picture";
        return false;
    }

    bool alpha = false;
    if (mapped) alpha = h.mapEntryBits == 32 || (h.mapEntryBits == 16 && alpha16);
    else if (grey) alpha = h.bits == 16;
    else alpha = h.bits == 32 || (h.bits == 16 && alpha16);

    ImageLevel& level = decode::StartRgba(out, ImageFileType::Tga, h.width, h.height);
    out.format = alpha ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;

    const bool topDown = (h.descriptor & 0x20) != 0, rightToLeft = (h.descriptor & 0x10) != 0;
    // Turns a position in file order into one counted from the top left. In a 4 x 3 picture stored
    // bottom up, index 1 is x 1, y 0 and lands in row 2; with rightToLeft its x becomes 2.
    auto store = [&](uint64_t index, const uint8_t* p) {
        uint32_t x = static_cast<uint32_t>(index % h.width), y = static_cast<uint32_t>(index / h.width);
        if (!topDown) y = h.height - 1 - y;
        if (rightToLeft) x = h.width - 1 - x;
        uint8_t* dst = &level.bytes[(static_cast<size_t>(y) * h.width + x) * 4];
        if (mapped) {
            uint32_t i = h.bits == 8 ? p[0] : decode::Le16(p);
            // The first test keeps the subtraction from wrapping below zero. With mapFirst 16 and
            // mapLength 4, the indices 16 to 19 are found.
            if (i >= h.mapFirst && i - h.mapFirst < h.mapLength) {
                std::memcpy(dst, &palette[(i - h.mapFirst) * 4], 4);
            } else {
                dst[0] = dst[1] = dst[2] = 0;  // outside the map: black
                dst[3] = 255;
            }
        } else {
            ToRgba(p, h.bits, grey, alpha16, dst);
        }
    };

    if (!rle) {
        for (uint64_t i = 0; i < count; ++i) store(i, data + offset + i * pixelBytes);
        return true;
    }
    uint64_t i = 0;
    while (i < count) {
        if (offset >= size) {
            error = "run-length data ends early";
            out.Clear();
            return false;
        }
        uint8_t packet = data[offset++];
        // The low seven bits hold the count less one: 0x83 repeats one value 4 times, 0x03 is
        // followed by 4 separate values.
        uint64_t n = (packet & 0x7F) + 1u;
        if (n > count - i) n = count - i;  // a run may not spill past the picture
        if (packet & 0x80) {
            // Leaving the loop here keeps i below count, which the test after it reports as an
            // error.
            if (!decode::InRange(offset, pixelBytes, size)) break;
            for (uint64_t k = 0; k < n; ++k) store(i + k, data + offset);
            offset += pixelBytes;
        } else {
            if (!decode::InRange(offset, n * pixelBytes, size)) break;
            for (uint64_t k = 0; k < n; ++k) store(i + k, data + offset + k * pixelBytes);
            offset += n * pixelBytes;
        }
        i += n;
    }
    if (i < count) {
        error = "run-length data ends early";
        out.Clear();
        return false;
    }
    return true;
}

} // namespace gfx
