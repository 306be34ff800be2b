// Writers of small cursor files for the tests: bitmap pictures of any depth the container
// allows, icon and cursor containers, and animated cursors.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace curtest {

// Patches two bytes in place, low byte first. Both must already exist, since operator[] neither
// grows the vector nor checks the range; bits of v above the low 16 are dropped.
inline void PutU16(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    f[at] = static_cast<uint8_t>(v);
    f[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(std::vector<uint8_t>& f, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

inline uint32_t GetU32(const std::vector<uint8_t>& f, size_t at)
{
    // The cast comes before the last shift because a byte promotes to int, where 0x80 or more
    // moved up 24 places would reach the sign bit.
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | static_cast<uint32_t>(f[at + 3]) << 24;
}

inline void AppendU16(std::vector<uint8_t>& f, uint32_t v)
{
    f.push_back(static_cast<uint8_t>(v));
    f.push_back(static_cast<uint8_t>(v >> 8));
}

inline void AppendU32(std::vector<uint8_t>& f, uint32_t v)
{
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void AppendTag(std::vector<uint8_t>& f, const char* tag)
{
    // Into an empty vector g++ 12 sees the move of the (no) elements after the insertion
    // point as writing past the new 4-byte block (-Wstringop-overflow); nothing moves there.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overflow"
    f.insert(f.end(), tag, tag + 4);
#pragma GCC diagnostic pop
}

// Searches byte by byte, not chunk by chunk, so the first match wins even inside some chunk's
// data. Writing the bound as i + 4 keeps the unsigned size from wrapping for vectors under four
// bytes; those give npos.
inline size_t FindTag(const std::vector<uint8_t>& f, const char* tag)
{
    for (size_t i = 0; i + 4 <= f.size(); ++i) {
        if (std::memcmp(&f[i], tag, 4) == 0) return i;
    }
    return std::string::npos;
}

// A picture as icon and cursor files store it: a bitmap header, a palette for depths up to 8,
// colour rows and mask rows, both bottom-up and padded to 4 bytes.
class Picture {
public:
    Picture(uint32_t width, uint32_t height, uint16_t bits)
        : w_(width), h_(height), bits_(bits), values_(width * height, 0), clear_(width * height, false)
    {
    }

    // A palette entry for every index: distinct colours.
    static uint32_t PaletteColour(uint32_t index)
    {
        // Index 0 gives 0xFF0528FF and index 1 gives 0xFF4C35FE. Blue falls by one per index,
        // which alone keeps 256 entries apart.
        return 0xFF000000u | ((index * 71u + 5u) & 0xFF) << 16 | ((index * 13u + 40u) & 0xFF) << 8 |
               ((255u - index) & 0xFF);
    }

    void SetIndex(uint32_t x, uint32_t y, uint32_t index, bool clear)
    {
        // The same array holds a palette index here and a colour in SetColour. Bytes and
        // ExpectedRGBA tell them apart by the depth alone, so the setter used must match it. Row 0
        // is the top.
        values_[y * w_ + x] = index;
        clear_[y * w_ + x] = clear;
    }
    // Depths up to 8: store only this many palette entries and say so in the header.
    void SetPaletteCount(uint32_t count) { paletteCount_ = count; }
    // 0xAARRGGBB.
    void SetColour(uint32_t x, uint32_t y, uint32_t argb, bool clear)
    {
        values_[y * w_ + x] = argb;
        clear_[y * w_ + x] = clear;
    }

    std::vector<uint8_t> Bytes(bool withMask) const
    {
        std::vector<uint8_t> f;
        AppendU32(f, 40);
        AppendU32(f, w_);
        // The container counts colour and mask rows together, hence the doubling. It stays when
        // withMask is false, so a picture without its mask still has the usual header.
        AppendU32(f, h_ * 2);
        AppendU16(f, 1);
        AppendU16(f, bits_);
        for (int i = 0; i < 4; ++i) AppendU32(f, 0);
        AppendU32(f, paletteCount_);
        AppendU32(f, 0);
        if (bits_ <= 8) {
            for (uint32_t i = 0; i < Colours(); ++i) {
                const uint32_t c = PaletteColour(i);
                f.push_back(static_cast<uint8_t>(c));
                f.push_back(static_cast<uint8_t>(c >> 8));
                f.push_back(static_cast<uint8_t>(c >> 16));
                f.push_back(0);
            }
        }
        // Rounds up to whole 32-bit units: 13 pixels of 24 bits are 312 bits, (312 + 31) / 32 = 10
        // units, so 40 bytes for 39 used. The rest stays zero.
        const size_t stride = ((w_ * bits_ + 31) / 32) * 4;
        for (uint32_t row = 0; row < h_; ++row) {
            const uint32_t y = h_ - 1 - row;
            std::vector<uint8_t> line(stride, 0);
            for (uint32_t x = 0; x < w_; ++x) {
                const uint32_t v = values_[y * w_ + x];
                switch (bits_) {
                // The leftmost pixel takes the highest bit; at 4 bits the even pixel likewise
                // takes the high half of its byte.
                case 1: line[x / 8] |= static_cast<uint8_t>((v & 1) << (7 - x % 8)); break;
                case 4: line[x / 2] |= static_cast<uint8_t>((v & 0xF) << (x % 2 ? 0 : 4)); break;
                case 8: line[x] = static_cast<uint8_t>(v); break;
                case 24:
                    line[x * 3] = static_cast<uint8_t>(v);
                    line[x * 3 + 1] = static_cast<uint8_t>(v >> 8);
                    line[x * 3 + 2] = static_cast<uint8_t>(v >> 16);
                    break;
                default:
                    for (int i = 0; i < 4; ++i) line[x * 4 + i] = static_cast<uint8_t>(v >> (8 * i));
                }
            }
            f.insert(f.end(), line.begin(), line.end());
        }
        if (withMask) {
            const size_t maskStride = ((w_ + 31) / 32) * 4;
            for (uint32_t row = 0; row < h_; ++row) {
                const uint32_t y = h_ - 1 - row;
                std::vector<uint8_t> line(maskStride, 0);
                for (uint32_t x = 0; x < w_; ++x) {
                    // A set mask bit means transparent. The mask has one bit per pixel at every
                    // depth, so its stride does not depend on bits_.
                    if (clear_[y * w_ + x]) line[x / 8] |= static_cast<uint8_t>(1 << (7 - x % 8));
                }
                f.insert(f.end(), line.begin(), line.end());
            }
        }
        return f;
    }

    // What a reader should make of pixel (x, y): 0xRRGGBBAA.
    uint32_t ExpectedRGBA(uint32_t x, uint32_t y, bool maskWritten) const
    {
        const uint32_t v = values_[y * w_ + x];
        // An index past the stored palette reads as black.
        const uint32_t argb = bits_ > 8 ? v : v < Colours() ? PaletteColour(v) : 0xFF000000u;
        uint32_t alpha = 255;
        bool anyAlpha = false;
        if (bits_ == 32) {
            // One nonzero alpha byte anywhere makes the alpha channel count for the whole picture,
            // and the mask is then ignored. If all are zero the mask decides, and without a mask
            // the pixel stays at 255.
            for (uint32_t c : values_) anyAlpha = anyAlpha || (c >> 24) != 0;
        }
        if (anyAlpha) alpha = argb >> 24;
        else if (maskWritten) alpha = clear_[y * w_ + x] ? 0 : 255;
        return (argb & 0x00FFFFFFu) << 8 | alpha;
    }

private:
    // Both callers ask only for depths up to 8; at 32 bits the shift would be undefined.
    uint32_t Colours() const { return paletteCount_ != 0 ? paletteCount_ : 1u << bits_; }

    uint32_t w_, h_;
    uint16_t bits_;
    uint32_t paletteCount_ = 0;  // 0: the full palette of the depth
    std::vector<uint32_t> values_;
    std::vector<bool> clear_;
};

struct Entry {
    std::vector<uint8_t> bytes;
    // Width and height go into the directory only and need not agree with the bitmap header inside
    // bytes.
    uint32_t width;
    uint32_t height;
    uint16_t hotspotX;
    uint16_t hotspotY;
};

inline std::vector<uint8_t> IconFile(uint16_t type, const std::vector<Entry>& entries)
{
    std::vector<uint8_t> f;
    AppendU16(f, 0);
    AppendU16(f, type);
    AppendU16(f, static_cast<uint32_t>(entries.size()));
    // Picture data starts after the 6-byte header and 16 bytes per entry, so at 22 for a single
    // picture. The loop advances the offset by each picture's size, which holds only because the
    // pictures are appended in directory order.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * entries.size());
    for (const Entry& e : entries) {
        // One byte cannot hold 256, so the format writes it as 0.
        f.push_back(static_cast<uint8_t>(e.width >= 256 ? 0 : e.width));
        f.push_back(static_cast<uint8_t>(e.height >= 256 ? 0 : e.height));
        f.push_back(0);
        f.push_back(0);
        AppendU16(f, e.hotspotX);
        AppendU16(f, e.hotspotY);
        AppendU32(f, static_cast<uint32_t>(e.bytes.size()));
        AppendU32(f, offset);
        offset += static_cast<uint32_t>(e.bytes.size());
    }
    for (const Entry& e : entries) f.insert(f.end(), e.bytes.begin(), e.bytes.end());
    return f;
}

// An animated cursor with the frames in its frame list (no list when there are none).
inline std::vector<uint8_t> AniFile(const std::vector<std::vector<uint8_t>>& frames, bool iconFrames,
                                    bool oddChunkBefore)
{
    std::vector<uint8_t> body;
    AppendTag(body, "ACON");
    AppendTag(body, "anih");
    // The first 36 is the chunk's size, the second the header's own size field, which is counted
    // in it: nine 32-bit values, the flags last.
    AppendU32(body, 36);
    AppendU32(body, 36);
    AppendU32(body, static_cast<uint32_t>(frames.size()));
    AppendU32(body, static_cast<uint32_t>(frames.size()));
    for (int i = 0; i < 4; ++i) AppendU32(body, 0);
    AppendU32(body, 10);
    AppendU32(body, iconFrames ? 1 : 0);
    if (oddChunkBefore) {
        AppendTag(body, "INAM");
        // The size says 3 although four bytes follow: the pad byte that keeps chunks on even
        // offsets is not counted. Frames of odd length below get the same treatment.
        AppendU32(body, 3);
        body.insert(body.end(), {'a', 'b', 'c', 0});
    }
    if (!frames.empty()) {
        std::vector<uint8_t> list;
        AppendTag(list, "fram");
        for (const std::vector<uint8_t>& frame : frames) {
            AppendTag(list, "icon");
            AppendU32(list, static_cast<uint32_t>(frame.size()));
            list.insert(list.end(), frame.begin(), frame.end());
            if (frame.size() & 1) list.push_back(0);
        }
        AppendTag(body, "LIST");
        // The size includes the "fram" tag at the front of the list, just as the RIFF size below
        // includes "ACON". Building the inner parts first makes both sizes known before they are
        // written.
        AppendU32(body, static_cast<uint32_t>(list.size()));
        body.insert(body.end(), list.begin(), list.end());
    }
    std::vector<uint8_t> f;
    AppendTag(f, "RIFF");
    AppendU32(f, static_cast<uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

} // namespace curtest
