// Images from files chosen by extension, and images from bytes in memory. The Graphics
// implementation's LoadImageFromFile and CreateImageFromMemory hand over to these.
#pragma once

#include <cstdint>
#include <string>

class Image;

namespace gfx {

enum class ImagePathKind {
    None,   // nothing is made for the path
    Still,  // an Image over a surface
    Video,  // a video stream image
};

// What a path loads as, and from where: a ".dds" file of the same name (lower-cased) wins over
// any other extension. Logs the two warnings for an empty path and a path without a
// three-letter extension; an unknown extension is None without a log line.
ImagePathKind ClassifyImagePath(const std::string& path, std::string& loadPath);

// A new image (owned by the caller) loaded from the file, or null when the path names no image
// kind or the load fails.
Image* LoadImageFromFile(const std::string& path);

// A new image over a surface of its own made from a copy of the bytes. Returned even when the
// bytes make no texture: the image then draws nothing.
Image* CreateImageFromMemory(const uint8_t* bytes, uint32_t size);

} // namespace gfx
