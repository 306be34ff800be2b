// Shared pieces of the image decoders: bounds-checked little-endian reads and the size checks.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "graphics/image_decoders.h"

namespace gfx::decode {

inline uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// True when [offset, offset + length) lies inside a buffer of `size` bytes.
inline bool InRange(uint64_t offset, uint64_t length, uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// Checks a picture size against the limits; fills error when it is refused.
inline bool CheckSize(uint64_t width, uint64_t height, const DecodeLimits& limits, std::string& error)
{
    if (width == 0 || height == 0) {
        error = "empty picture";
        return false;
    }
    if (width > limits.maxSide || height > limits.maxSide || width * height > limits.maxPixels) {
        error = "picture too large (" + std::to_string(width) + " x " + std::to_string(height) + ")";
        return false;
    }
    return true;
}

// Prepares out for a single RGBA level of width x height.
inline ImageLevel& StartRgba(DecodedImage& out, ImageFileType type, uint32_t width, uint32_t height)
{
    out.Clear();
    out.fileType = type;
    out.width = width;
    out.height = height;
    out.faces = 1;
    out.mipLevels = 1;
    out.fileMipLevels = 1;
    out.levels.resize(1);
    ImageLevel& level = out.levels[0];
    level.width = width;
    level.height = height;
    level.bytes.assign(static_cast<size_t>(width) * height * 4, 0);
    return level;
}

// A channel described by a bit mask (BMP bit fields, DDS pixel formats), scaled to 8 bits.
struct MaskChannel {
    uint32_t mask = 0;
    uint32_t shift = 0;
    uint32_t max = 0;

    explicit MaskChannel(uint32_t m) : mask(m)
    {
        if (!m) return;
        while (!(m & 1u)) {
            m >>= 1;
            ++shift;
        }
        max = m;  // any gaps in the mask are kept as they are
    }
    bool Present() const { return mask != 0; }
    uint8_t Extract(uint32_t value, uint8_t absent) const
    {
        if (!mask) return absent;
        uint64_t v = (value & mask) >> shift;
        return static_cast<uint8_t>((v * 255 + max / 2) / max);
    }
};

} // namespace gfx::decode
