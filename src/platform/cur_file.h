// Reader of the cursor and icon file formats the data ships system cursors in: the icon
// container (".cur" and ".ico": a directory of pictures, each a headerless bitmap with an
// AND mask, or a PNG stream) and the animated cursor (".ani", RIFF "ACON"), of which the first
// frame is used. Pure code over a byte buffer: every size and offset is checked against the
// bytes given, and a damaged file is a false result with a short reason, never a read outside
// the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace curfile {

// Bitmap pictures larger than this are refused (the directory cannot describe more anyway).
inline constexpr uint32_t kMaxBitmapSide = 256;
// The size the system pointer is drawn at; files with several pictures offer the nearest.
inline constexpr uint32_t kDefaultCursorSide = 32;

enum ContainerType : uint16_t {
    kTypeIcon = 1,
    kTypeCursor = 2,
};

struct DirEntry {
    uint32_t width = 0;   // the directory's byte, 0 read as 256
    uint32_t height = 0;
    uint32_t colorCount = 0;
    uint16_t hotspotX = 0; // cursors; icons keep colour planes here
    uint16_t hotspotY = 0; // cursors; icons keep bits per pixel here
    uint32_t size = 0;     // bytes of the picture
    uint32_t offset = 0;   // from the start of the file
};

struct Directory {
    uint16_t type = 0;
    std::vector<DirEntry> entries;
};

struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t hotspotX = 0;
    int32_t hotspotY = 0;
    // RGBA, 8 bits each, rows top-down without padding. Empty for a PNG picture.
    std::vector<uint8_t> rgba;
    // A PNG picture's stream, for an image decoder; its size is the decoder's to find.
    std::vector<uint8_t> png;

    bool IsPng() const { return !png.empty(); }
};

bool HasIconSignature(const uint8_t* data, size_t size);
bool HasAniSignature(const uint8_t* data, size_t size);
bool HasPngSignature(const uint8_t* data, size_t size);

// The directory of an icon or cursor file; every entry's bytes lie inside the buffer.
bool ReadDirectory(const uint8_t* data, size_t size, Directory& out, std::string& error);

// The entry whose larger side is nearest the wanted side (the larger entry on a tie, then
// the one with more colours); -1 for an empty directory.
int ChooseEntry(const Directory& directory, uint32_t wantedSide);

// One picture of the file. The hotspot is the entry's for cursors and the centre for icons,
// moved inside the picture when the file puts it outside.
bool ReadPicture(const uint8_t* data, size_t size, uint16_t type, const DirEntry& entry, Picture& out,
                 std::string& error);

// Directory, nearest entry, picture. An animated cursor gives its first frame.
bool ReadCursorFile(const uint8_t* data, size_t size, uint32_t wantedSide, Picture& out, std::string& error);

// Where the first frame of an animated cursor lies in the buffer (an icon or cursor file).
bool FindAniFirstFrame(const uint8_t* data, size_t size, size_t& offset, size_t& length, std::string& error);

} // namespace curfile
