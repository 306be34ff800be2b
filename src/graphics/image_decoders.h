// Image file decoders: bytes of a PNG, JPEG, TGA, BMP or DDS file in, pixels out. Pure CPU code
// with no GL and no logging, so that tests and tools can use it anywhere; callers log the error
// text. Every size and offset is checked against the bytes given; a broken file is a false
// result, never a read outside the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gfx {

constexpr uint32_t MakeFourCC(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) |
           (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// Pixel format of a file as the loader reports it. The numbers are the ones the engine's data
// and callers compare (32-bit ARGB 21, 32-bit RGB 22, DXT formats by their four-character code).
enum SourceFormat : uint32_t {
    FORMAT_UNKNOWN = 0,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_DXT1 = MakeFourCC('D', 'X', 'T', '1'),
    FORMAT_DXT2 = MakeFourCC('D', 'X', 'T', '2'),
    FORMAT_DXT3 = MakeFourCC('D', 'X', 'T', '3'),
    FORMAT_DXT4 = MakeFourCC('D', 'X', 'T', '4'),
    FORMAT_DXT5 = MakeFourCC('D', 'X', 'T', '5'),
};

bool IsDxtFormat(uint32_t format);
// Bytes of one level of DXT blocks (4 x 4 texels per block); 0 for other formats.
uint64_t DxtLevelSize(uint32_t format, uint32_t width, uint32_t height);

enum class ImageFileType { Unknown, Png, Jpeg, Tga, Bmp, Dds };

// Refuses pictures larger than this before any pixel memory is taken.
struct DecodeLimits {
    uint32_t maxSide = 16384;
    uint64_t maxPixels = 64ull * 1024 * 1024;
};

struct DecodeOptions {
    // DDS: read the whole mip chain the file holds (otherwise level 0 only).
    bool allLevels = false;
    // DDS: keep DXT blocks as they are (for a GPU that takes them); otherwise decompress.
    bool keepCompressed = false;
    DecodeLimits limits;
};

struct ImageLevel {
    uint32_t width = 0;
    uint32_t height = 0;
    // RGBA, 8 bits each, rows top-down without padding; or DXT blocks when compressed.
    std::vector<uint8_t> bytes;
};

struct DecodedImage {
    ImageFileType fileType = ImageFileType::Unknown;
    uint32_t width = 0;   // level 0
    uint32_t height = 0;
    uint32_t format = FORMAT_UNKNOWN;  // SourceFormat of the file
    bool compressed = false;           // levels hold DXT blocks of `format`
    uint32_t faces = 1;                // 6 for a cube map: +X, -X, +Y, -Y, +Z, -Z
    uint32_t mipLevels = 0;            // levels per face held in `levels`
    uint32_t fileMipLevels = 1;        // levels per face the file declares
    std::vector<ImageLevel> levels;    // face after face, each face's levels largest first

    bool HasAlpha() const { return format != FORMAT_X8R8G8B8 && format != FORMAT_UNKNOWN; }
    const ImageLevel& Level(uint32_t face, uint32_t mip) const { return levels[face * mipLevels + mip]; }
    void Clear();
};

// By signature; a file without one is taken as TGA when its header is plausible.
ImageFileType DetectImageType(const uint8_t* data, size_t size);

// Decodes by content, whatever the file's name says. On failure out is cleared and error holds
// a short reason.
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
                 const DecodeOptions& options = {});

bool DecodePng(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options = {});
bool DecodeJpeg(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
                const DecodeOptions& options = {});
bool DecodeTga(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options = {});
bool DecodeBmp(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options = {});
bool DecodeDds(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
               const DecodeOptions& options = {});

// DXT1/2/3/4/5 blocks of a width x height level to RGBA (DXT2 and DXT4 stay premultiplied).
// False when the format is not DXT or the blocks are fewer than the level needs.
bool DecompressDxt(uint32_t format, const uint8_t* blocks, size_t size, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& rgba);
// Turns every compressed level of the image into RGBA in place.
bool DecompressImage(DecodedImage& image);

} // namespace gfx
