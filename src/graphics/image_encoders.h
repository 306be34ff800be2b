// Image file writers for saved textures and screenshots: RGBA pixels (rows top-down) in, the
// bytes of a PNG, JPEG, TGA, BMP or DDS file out. No GL, no logging: callers log the error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/image_decoders.h"

namespace gfx {

enum class ImageFileFormat { Png, Jpeg, Tga, Bmp, Dds };

// "tga", "jpg", "dds", "bmp" in any case; anything else is PNG.
ImageFileFormat FileFormatForExtension(const std::string& extension);

// alpha: keep the alpha channel (otherwise the file is opaque RGB).
bool EncodePng(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error);
// quality 1..100.
bool EncodeJpeg(const uint8_t* rgba, uint32_t width, uint32_t height, int quality, std::vector<uint8_t>& out,
                std::string& error);
bool EncodeTga(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error);
bool EncodeBmp(const uint8_t* rgba, uint32_t width, uint32_t height, bool alpha, std::vector<uint8_t>& out,
               std::string& error);
// Every face and level of an uncompressed image as 32-bit ARGB (cube maps stay cube maps).
bool EncodeDds(const DecodedImage& image, std::vector<uint8_t>& out, std::string& error);

// The first face's level 0 in the given format, or the whole image for DDS.
bool EncodeImage(ImageFileFormat format, const DecodedImage& image, std::vector<uint8_t>& out, std::string& error);

// Writes the bytes to a file on disk; false (with the reason) when it cannot be written whole.
bool WriteImageFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

} // namespace gfx
