/*
 * Turns the bytes of an icon, cursor or animated cursor file into one picture close to a wanted
 * size. ReadCursorFile drives it: an animation is first narrowed to its first frame, then
 * ReadDirectory lists the pictures, ChooseEntry picks one and ReadPicture decodes it. Bitmaps come
 * out as top-down RGBA, while PNG data is handed on still encoded. Sizes and offsets from the file
 * are tested against the buffer before the bytes they point to are read, and a refusal returns
 * false with a short reason in the error string.
 */
#include "platform/cur_file.h"

#include <algorithm>
#include <cstring>

namespace curfile {

namespace {

constexpr uint32_t kBitmapHeaderSize = 40;
constexpr uint32_t kRiffHeaderSize = 12;
constexpr uint32_t kChunkHeaderSize = 8;
// The animation header's flag: frames are icon or cursor files (otherwise raw bitmaps).
constexpr uint32_t kAniFramesAreIcons = 0x1;

uint16_t ReadU16(const uint8_t* p)
{
    // Joining single bytes works at odd addresses and on any host byte order. The caller must
    // already have checked that the bytes exist.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t ReadU32(const uint8_t* p)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more shifted by
    // 24 would run into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

int32_t ReadI32(const uint8_t* p)
{
    return static_cast<int32_t>(ReadU32(p));
}

bool Fits(uint64_t offset, uint64_t length, uint64_t size)
{
    // Subtracting instead of adding keeps huge values from wrapping round, and the first test
    // keeps the subtraction from going below zero. With size 100 and offset 90, a length of 10
    // fits and 11 does not.
    return offset <= size && length <= size - offset;
}

bool Fail(std::string& error, const char* reason)
{
    // The constant false lets a caller set the reason and leave in one statement.
    error = reason;
    return false;
}

// Bits per pixel of 1, 4 and 8: palette index of pixel x in a row.
uint32_t PaletteIndex(const uint8_t* row, uint32_t x, uint32_t bits)
{
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is byte 1 shifted right by 5;
    // at 4 bits, x = 5 is the low half of byte 2.
    switch (bits) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 0x1;
    case 4: return (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF;
    default: return row[x];
    }
}

// Expects header, palette, colour rows and mask rows one after another. Every refusal comes before
// the first write to out, so a failed call leaves it as it was.
bool ReadBitmapPicture(const uint8_t* p, uint32_t size, Picture& out, std::string& error)
{
    // The fields below lie within these 40 bytes. A longer header is accepted, and the palette
    // then starts after its declared size.
    if (size < kBitmapHeaderSize) return Fail(error, "bitmap header cut short");
    const uint32_t headerSize = ReadU32(p);
    if (headerSize < kBitmapHeaderSize || headerSize > size) return Fail(error, "bad bitmap header size");
    const int32_t width = ReadI32(p + 4);
    const int32_t doubledHeight = ReadI32(p + 8);
    const uint32_t bits = ReadU16(p + 14);
    const uint32_t compression = ReadU32(p + 16);
    const uint32_t coloursUsed = ReadU32(p + 32);

    // The height counts the colour rows and the mask rows; a top-down picture is not a cursor.
    if (width <= 0 || static_cast<uint32_t>(width) > kMaxBitmapSide) return Fail(error, "bad picture width");
    if (doubledHeight < 2 || static_cast<uint32_t>(doubledHeight) > 2 * kMaxBitmapSide)
        return Fail(error, "bad picture height");
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return Fail(error, "unsupported colour depth");
    if (compression != 0) return Fail(error, "compressed bitmap");

    const uint32_t w = static_cast<uint32_t>(width);
    const uint32_t h = static_cast<uint32_t>(doubledHeight) / 2;

    uint32_t paletteCount = 0;
    if (bits <= 8) {
        const uint32_t full = 1u << bits;
        // Zero stands for the full palette, 16 entries at 4 bits. A smaller count moves the pixels
        // forward, so it must enter the offsets below.
        paletteCount = coloursUsed == 0 ? full : coloursUsed;
        if (paletteCount > full) return Fail(error, "palette larger than the depth allows");
    }
    const uint64_t paletteBytes = static_cast<uint64_t>(paletteCount) * 4;
    // Rows are padded to four bytes. A 24-bit row of 33 pixels holds 99 bytes and takes 100; its
    // mask row needs 33 bits and takes 8 bytes.
    const uint64_t colourStride = ((static_cast<uint64_t>(w) * bits + 31) / 32) * 4;
    const uint64_t maskStride = ((static_cast<uint64_t>(w) + 31) / 32) * 4;
    const uint64_t colourOffset = headerSize + paletteBytes;
    const uint64_t maskOffset = colourOffset + colourStride * h;
    if (!Fits(headerSize, paletteBytes, size)) return Fail(error, "palette outside the picture");
    if (!Fits(colourOffset, colourStride * h, size)) return Fail(error, "pixels outside the picture");
    // 32-bit pictures carry their own alpha; some writers leave their mask out.
    const bool hasMask = Fits(maskOffset, maskStride * h, size);
    if (!hasMask && bits != 32) return Fail(error, "mask outside the picture");

    const uint8_t* palette = p + headerSize;
    out.width = w;
    out.height = h;
    // The zero fill matters: a palette index past the table writes no colour and relies on it for
    // black.
    out.rgba.assign(static_cast<size_t>(w) * h * 4, 0);

    bool anyAlpha = false;
    for (uint32_t y = 0; y < h; ++y) {
        // Rows are stored bottom-up.
        const uint8_t* row = p + colourOffset + colourStride * (h - 1 - y);
        uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * w * 4;
        for (uint32_t x = 0; x < w; ++x, dst += 4) {
            if (bits <= 8) {
                const uint32_t index = PaletteIndex(row, x, bits);
                // An index past a short palette reads as black rather than past the table.
                if (index < paletteCount) {
                    const uint8_t* c = palette + index * 4;
                    // Colours are stored blue, green, red and leave here red first; the fourth
                    // byte of a palette entry is ignored.
                    dst[0] = c[2];
                    dst[1] = c[1];
                    dst[2] = c[0];
                }
                dst[3] = 255;
            } else if (bits == 24) {
                const uint8_t* c = row + x * 3;
                dst[0] = c[2];
                dst[1] = c[1];
                dst[2] = c[0];
                dst[3] = 255;
            } else {
                const uint8_t* c = row + x * 4;
                dst[0] = c[2];
                dst[1] = c[1];
                dst[2] = c[0];
                dst[3] = c[3];
                // One nonzero alpha in the whole picture makes the channel count. If all are zero,
                // it is taken as unused and the mask, or full opacity, replaces it.
                if (c[3] != 0) anyAlpha = true;
            }
        }
    }

    // The mask decides transparency unless the picture has an alpha channel of its own. Mask
    // pixels that would invert the screen cannot be shown by a colour cursor: they stay clear.
    if (hasMask && !(bits == 32 && anyAlpha)) {
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = p + maskOffset + maskStride * (h - 1 - y);
            uint8_t* dst = out.rgba.data() + static_cast<size_t>(y) * w * 4;
            for (uint32_t x = 0; x < w; ++x, dst += 4) {
                // The mask has one bit per pixel at every colour depth, and a set bit means
                // transparent. Only alpha is changed; the colour stays beneath.
                const bool clear = ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0;
                dst[3] = clear ? 0 : 255;
            }
        }
    } else if (!hasMask && !anyAlpha) {
        // No mask and an empty alpha channel: the writer meant an opaque picture.
        for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    }
    return true;
}

} // namespace

bool HasIconSignature(const uint8_t* data, size_t size)
{
    // Six bytes cover the reserved word, the type and the count, so ReadDirectory can read the
    // count after this test alone.
    if (!data || size < 6) return false;
    const uint16_t type = ReadU16(data + 2);
    return ReadU16(data) == 0 && (type == kTypeIcon || type == kTypeCursor);
}

bool HasAniSignature(const uint8_t* data, size_t size)
{
    // The four bytes between the tags hold the RIFF size, which is not judged here;
    // FindAniFirstFrame reads it.
    return data && size >= kRiffHeaderSize && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "ACON", 4) == 0;
}

bool HasPngSignature(const uint8_t* data, size_t size)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    return data && size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// One bad entry refuses the whole file, even if another picture in it would have been usable.
bool ReadDirectory(const uint8_t* data, size_t size, Directory& out, std::string& error)
{
    out = Directory{};
    if (!HasIconSignature(data, size)) return Fail(error, "not an icon or cursor file");
    out.type = ReadU16(data + 2);
    const uint32_t count = ReadU16(data + 4);
    if (count == 0) return Fail(error, "no pictures");
    // Covers every 16-byte entry at once, so the loop needs no test of its own for them: three
    // entries need 54 bytes.
    if (!Fits(6, static_cast<uint64_t>(count) * 16, size)) return Fail(error, "directory cut short");

    out.entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* e = data + 6 + i * 16;
        DirEntry entry;
        // A side is stored in one byte, so 256 is written as 0.
        entry.width = e[0] == 0 ? 256 : e[0];
        entry.height = e[1] == 0 ? 256 : e[1];
        entry.colorCount = e[2];
        // In an icon these two fields hold planes and bits per pixel instead, which is why
        // ChooseEntry reads hotspotY as a depth.
        entry.hotspotX = ReadU16(e + 4);
        entry.hotspotY = ReadU16(e + 6);
        entry.size = ReadU32(e + 8);
        entry.offset = ReadU32(e + 12);
        if (entry.size == 0 || !Fits(entry.offset, entry.size, size)) {
            out.entries.clear();
            return Fail(error, "picture outside the file");
        }
        out.entries.push_back(entry);
    }
    return true;
}

// Ranks by distance from the wanted side, then by larger side, then by depth. For a wanted 40,
// sides 32 and 48 are both 8 away and 48 wins. An empty directory gives -1.
int ChooseEntry(const Directory& directory, uint32_t wantedSide)
{
    int best = -1;
    uint32_t bestDistance = 0;
    uint32_t bestSide = 0;
    uint32_t bestDepth = 0;
    for (size_t i = 0; i < directory.entries.size(); ++i) {
        const DirEntry& e = directory.entries[i];
        const uint32_t side = std::max(e.width, e.height);
        // The sides are unsigned, so the smaller is always taken from the larger.
        const uint32_t distance = side > wantedSide ? side - wantedSide : wantedSide - side;
        // Icons tell their depth, cursors do not; a palette count of 0 means many colours.
        const uint32_t depth = directory.type == kTypeIcon ? e.hotspotY : (e.colorCount == 0 ? 256u : e.colorCount);
        // The comparisons are strict, so of fully equal entries the first stays chosen.
        const bool better = best < 0 || distance < bestDistance || (distance == bestDistance && side > bestSide) ||
                            (distance == bestDistance && side == bestSide && depth > bestDepth);
        if (better) {
            best = static_cast<int>(i);
            bestDistance = distance;
            bestSide = side;
            bestDepth = depth;
        }
    }
    return best;
}

bool ReadPicture(const uint8_t* data, size_t size, uint16_t type, const DirEntry& entry, Picture& out,
                 std::string& error)
{
    out = Picture{};
    // The range is tested again because the entry comes from the caller and need not stem from
    // ReadDirectory on this buffer.
    if (!data || !Fits(entry.offset, entry.size, size)) return Fail(error, "picture outside the file");
    const uint8_t* p = data + entry.offset;

    if (HasPngSignature(p, entry.size)) {
        // Here rgba stays empty, and the size is the directory's, not one read from the PNG. A
        // bitmap instead takes its size from its own header.
        out.png.assign(p, p + entry.size);
        out.width = entry.width;
        out.height = entry.height;
    } else if (!ReadBitmapPicture(p, entry.size, out, error)) {
        out = Picture{};
        return false;
    }

    if (type == kTypeCursor) {
        out.hotspotX = entry.hotspotX;
        out.hotspotY = entry.hotspotY;
    } else {
        // An icon has no hotspot, so its centre serves: (16, 16) for 32 by 32.
        out.hotspotX = static_cast<int32_t>(out.width / 2);
        out.hotspotY = static_cast<int32_t>(out.height / 2);
    }
    // The system refuses a hotspot outside the picture; the nearest inside point is meant.
    if (out.width > 0) out.hotspotX = std::clamp(out.hotspotX, 0, static_cast<int32_t>(out.width) - 1);
    // In a picture 32 high, a hotspot of 32 becomes 31. A zero height is skipped, since clamp
    // needs its lower bound not to exceed the upper.
    if (out.height > 0) out.hotspotY = std::clamp(out.hotspotY, 0, static_cast<int32_t>(out.height) - 1);
    return true;
}

// Walks the chunks up to the first frame list and gives the place of its first icon, counted from
// data. Both results stay zero on failure.
bool FindAniFirstFrame(const uint8_t* data, size_t size, size_t& offset, size_t& length, std::string& error)
{
    offset = length = 0;
    if (!HasAniSignature(data, size)) return Fail(error, "not an animated cursor");
    // The RIFF size counts from the form type; a file may be longer or (wrongly) shorter.
    const uint64_t declaredEnd = static_cast<uint64_t>(ReadU32(data + 4)) + 8;
    // A declared size of 1000 ends at 1008, but in a file of 900 bytes the walk stops at 900.
    const uint64_t end = std::min<uint64_t>(declaredEnd, size);

    // Holds when no animation header comes before the frame list.
    bool iconFrames = true;
    uint64_t pos = kRiffHeaderSize;
    while (pos + kChunkHeaderSize <= end) {
        const uint8_t* chunk = data + pos;
        const uint64_t chunkSize = ReadU32(chunk + 4);
        const uint64_t body = pos + kChunkHeaderSize;
        // The loop condition guarantees that body is not past end, so the difference cannot wrap.
        if (chunkSize > end - body) return Fail(error, "chunk outside the file");

        if (std::memcmp(chunk, "anih", 4) == 0) {
            // The flags are the last four of these 36 bytes, at offset 32.
            if (chunkSize < 36) return Fail(error, "animation header cut short");
            iconFrames = (ReadU32(data + body + 32) & kAniFramesAreIcons) != 0;
        } else if (std::memcmp(chunk, "LIST", 4) == 0 && chunkSize >= 4 && std::memcmp(data + body, "fram", 4) == 0) {
            if (!iconFrames) return Fail(error, "raw frame data");
            const uint64_t listEnd = body + chunkSize;
            // Steps over the four-byte list type to the first chunk inside.
            uint64_t sub = body + 4;
            while (sub + kChunkHeaderSize <= listEnd) {
                const uint64_t subSize = ReadU32(data + sub + 4);
                const uint64_t subBody = sub + kChunkHeaderSize;
                if (subSize > listEnd - subBody) return Fail(error, "frame outside the file");
                if (std::memcmp(data + sub, "icon", 4) == 0) {
                    offset = static_cast<size_t>(subBody);
                    length = static_cast<size_t>(subSize);
                    return true;
                }
                // The padding byte is not part of the stored size: 5 bytes of data take 6.
                // Stepping past the list's end this way just ends the loop.
                sub = subBody + subSize + (subSize & 1);
            }
            return Fail(error, "no frames");
        }
        // Chunks are padded to an even length.
        pos = body + chunkSize + (chunkSize & 1);
    }
    return Fail(error, "no frame list");
}

bool ReadCursorFile(const uint8_t* data, size_t size, uint32_t wantedSide, Picture& out, std::string& error)
{
    out = Picture{};
    if (HasAniSignature(data, size)) {
        size_t offset = 0;
        size_t length = 0;
        if (!FindAniFirstFrame(data, size, offset, length, error)) return false;
        // A frame is a whole icon or cursor file; an animation inside a frame is not followed.
        if (HasAniSignature(data + offset, length)) return Fail(error, "nested animation");
        // Picture offsets inside a frame count from the frame's own start, so it is passed as a
        // file in itself. The test above limits this call to one level.
        return ReadCursorFile(data + offset, length, wantedSide, out, error);
    }
    Directory directory;
    if (!ReadDirectory(data, size, directory, error)) return false;
    const int index = ChooseEntry(directory, wantedSide);
    // ReadDirectory already refuses an empty directory; this keeps -1 from ever becoming a huge
    // index.
    if (index < 0) return Fail(error, "no pictures");
    return ReadPicture(data, size, directory.type, directory.entries[static_cast<size_t>(index)], out, error);
}

} // namespace curfile
