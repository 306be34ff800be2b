/*
 * Recognises an image file by its content, hands it to the decoder for that format, and unpacks
 * DXT blocks into plain RGBA. DecodeImage clears the result, then dispatches on what
 * DetectImageType finds. DecompressDxt goes block by block: DecodeColourBlock fills sixteen
 * texels, an alpha decoder may replace their fourth byte, and the texels inside the picture are
 * copied out. DecompressImage does this for the levels of a DecodedImage.
 */
#include "graphics/image_decoders.h"

#include <algorithm>

#include "graphics/decode_common.h"

namespace gfx {

void DecodedImage::Clear()
{
    fileType = ImageFileType::Unknown;
    width = height = 0;
    format = FORMAT_UNKNOWN;
    compressed = false;
    faces = 1;
    mipLevels = 0;
    fileMipLevels = 1;
    levels.clear();
}

bool IsDxtFormat(uint32_t format)
{
    return format == FORMAT_DXT1 || format == FORMAT_DXT2 || format == FORMAT_DXT3 ||
           format == FORMAT_DXT4 || format == FORMAT_DXT5;
}

// Partial blocks count whole: 5 x 5 gives 2 x 2 blocks, 32 bytes in DXT1 and 64 in the others. A
// zero side still counts as one block, so DecompressDxt tests for zero sides itself.
uint64_t DxtLevelSize(uint32_t format, uint32_t width, uint32_t height)
{
    if (!IsDxtFormat(format)) return 0;
    uint64_t blocks = static_cast<uint64_t>(std::max<uint32_t>(1, (width + 3) / 4)) *
                      std::max<uint32_t>(1, (height + 3) / 4);
    return blocks * (format == FORMAT_DXT1 ? 8 : 16);
}

namespace {

// TGA has no signature at its start, so the header's fields must agree with each other instead.
// Types 9 to 11 are the run-length coded forms of 1 to 3.
bool PlausibleTga(const uint8_t* d, size_t size)
{
    if (size < 18) return false;
    uint8_t mapType = d[1], type = d[2], bpp = d[16];
    if (mapType > 1) return false;
    switch (type) {
    case 1: case 9: return mapType == 1 && (bpp == 8 || bpp == 16);
    case 2: case 10: return bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
    case 3: case 11: return bpp == 8 || bpp == 16;
    default: return false;
    }
}

} // namespace

// The signatures tested here have a second byte above 1, which PlausibleTga refuses as a colour
// map type, so the weaker TGA test cannot claim such a file.
ImageFileType DetectImageType(const uint8_t* d, size_t size)
{
    if (!d) return ImageFileType::Unknown;
    static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (size >= 8 && std::memcmp(d, kPng, 8) == 0) return ImageFileType::Png;
    if (size >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return ImageFileType::Jpeg;
    if (size >= 4 && std::memcmp(d, "DDS ", 4) == 0) return ImageFileType::Dds;
    if (size >= 2 && d[0] == 'B' && d[1] == 'M') return ImageFileType::Bmp;
    if (PlausibleTga(d, size)) return ImageFileType::Tga;
    return ImageFileType::Unknown;
}

bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& out, std::string& error,
                 const DecodeOptions& options)
{
    out.Clear();
    if (!data || size == 0) {
        error = "empty file";
        return false;
    }
    switch (DetectImageType(data, size)) {
    case ImageFileType::Png: return DecodePng(data, size, out, error, options);
    case ImageFileType::Jpeg: return DecodeJpeg(data, size, out, error, options);
    case ImageFileType::Dds: return DecodeDds(data, size, out, error, options);
    case ImageFileType::Bmp: return DecodeBmp(data, size, out, error, options);
    case ImageFileType::Tga: return DecodeTga(data, size, out, error, options);
    case ImageFileType::Unknown: break;
    }
    error = "unknown image format";
    return false;
}

// ---- DXT ------------------------------------------------------------------------------------

namespace {

// Repeats the top bits in the low ones to reach the full range: 31 becomes 248 | 7 = 255, not 248.
void Expand565(uint16_t c, uint8_t out[3])
{
    uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    out[0] = static_cast<uint8_t>((r << 3) | (r >> 2));
    out[1] = static_cast<uint8_t>((g << 2) | (g >> 4));
    out[2] = static_cast<uint8_t>((b << 3) | (b >> 2));
}

// The colour half of a block into 16 RGBA texels; alpha is set to 255 (or 0 for DXT1's
// transparent entry).
void DecodeColourBlock(const uint8_t* block, bool dxt1, uint8_t texels[16][4])
{
    uint16_t c0 = decode::Le16(block), c1 = decode::Le16(block + 2);
    uint8_t palette[4][4];
    Expand565(c0, palette[0]);
    Expand565(c1, palette[1]);
    palette[0][3] = palette[1][3] = 255;
    // In DXT1 the order of the endpoints selects the mode: c0 > c1 gives four opaque colours,
    // otherwise three and a transparent black. The other formats use four colours whatever the
    // order. Endpoint channels 255 and 0 give 170 and 85, or 127 in three-colour mode.
    if (!dxt1 || c0 > c1) {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = static_cast<uint8_t>((2 * palette[0][i] + palette[1][i]) / 3);
            palette[3][i] = static_cast<uint8_t>((palette[0][i] + 2 * palette[1][i]) / 3);
        }
        palette[2][3] = palette[3][3] = 255;
    } else {
        for (int i = 0; i < 3; ++i) {
            palette[2][i] = static_cast<uint8_t>((palette[0][i] + palette[1][i]) / 2);
            palette[3][i] = 0;
        }
        palette[2][3] = 255;
        palette[3][3] = 0;
    }
    uint32_t indices = decode::Le32(block + 4);
    for (int t = 0; t < 16; ++t) {
        std::memcpy(texels[t], palette[(indices >> (2 * t)) & 3], 4);
    }
}

// Four bits per texel, low nibble first. Multiplying by 17 spreads 0..15 exactly over 0..255: 8
// gives 136, 15 gives 255.
void DecodeExplicitAlpha(const uint8_t* block, uint8_t texels[16][4])
{
    for (int t = 0; t < 16; ++t) {
        uint8_t nibble = (block[t / 2] >> ((t & 1) * 4)) & 0xF;
        texels[t][3] = static_cast<uint8_t>(nibble * 17);
    }
}

void DecodeInterpolatedAlpha(const uint8_t* block, uint8_t texels[16][4])
{
    uint8_t a[8];
    a[0] = block[0];
    a[1] = block[1];
    // a[0] > a[1] means six values between the endpoints, otherwise four plus fixed 0 and 255.
    // Endpoints 255 and 0 make a[2] 1530 / 7 = 218; 0 and 255 make it 255 / 5 = 51.
    if (a[0] > a[1]) {
        for (int i = 1; i < 7; ++i) a[i + 1] = static_cast<uint8_t>(((7 - i) * a[0] + i * a[1]) / 7);
    } else {
        for (int i = 1; i < 5; ++i) a[i + 1] = static_cast<uint8_t>(((5 - i) * a[0] + i * a[1]) / 5);
        a[6] = 0;
        a[7] = 255;
    }
    // The 3-bit indices cross byte borders (texel 2 uses bits 6 to 8), so the six bytes are joined
    // into one number first.
    uint64_t bits = 0;
    for (int i = 0; i < 6; ++i) bits |= static_cast<uint64_t>(block[2 + i]) << (8 * i);
    for (int t = 0; t < 16; ++t) texels[t][3] = a[(bits >> (3 * t)) & 7];
}

} // namespace

bool DecompressDxt(uint32_t format, const uint8_t* blocks, size_t size, uint32_t width, uint32_t height,
                   std::vector<uint8_t>& rgba)
{
    uint64_t need = DxtLevelSize(format, width, height);
    if (need == 0 || width == 0 || height == 0 || !blocks || size < need) return false;
    const size_t blockBytes = format == FORMAT_DXT1 ? 8 : 16;
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    // blocks must not point into rgba, since this assignment may free or overwrite its storage.
    rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    const uint8_t* block = blocks;
    uint8_t texels[16][4];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx, block += blockBytes) {
            if (format == FORMAT_DXT1) {
                DecodeColourBlock(block, true, texels);
            } else {
                // Colour sits in the last 8 bytes but is decoded first, because it sets the alpha
                // bytes to 255 and the alpha decoder must replace them.
                DecodeColourBlock(block + 8, false, texels);
                if (format == FORMAT_DXT2 || format == FORMAT_DXT3) {
                    DecodeExplicitAlpha(block, texels);
                } else {
                    DecodeInterpolatedAlpha(block, texels);
                }
            }
            for (uint32_t y = 0; y < 4; ++y) {
                uint32_t py = by * 4 + y;
                // Texels past the right or bottom edge are padding: a 6 x 6 picture keeps two
                // columns or rows of its outer blocks.
                if (py >= height) break;
                for (uint32_t x = 0; x < 4; ++x) {
                    uint32_t px = bx * 4 + x;
                    if (px >= width) break;
                    std::memcpy(&rgba[(static_cast<size_t>(py) * width + px) * 4], texels[y * 4 + x], 4);
                }
            }
        }
    }
    return true;
}

// format keeps its DXT code, so HasAlpha stays true afterwards, for DXT1 as well. The separate
// vector is needed because DecompressDxt still reads the blocks while it writes pixels.
bool DecompressImage(DecodedImage& image)
{
    if (!image.compressed) return true;
    for (ImageLevel& level : image.levels) {
        std::vector<uint8_t> rgba;
        if (!DecompressDxt(image.format, level.bytes.data(), level.bytes.size(), level.width, level.height, rgba)) {
            return false;
        }
        level.bytes.swap(rgba);
    }
    image.compressed = false;
    return true;
}

} // namespace gfx
