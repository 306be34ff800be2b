// Reads arbitrary bytes as a cursor file: the whole-file path the cursor manager takes, then
// every directory entry on its own and the animated cursor's frame search, so that pictures the
// nearest-size choice would pass over are reached too. Nothing may read outside the input, and
// whatever is accepted must hold the pixels it claims.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cur_file.h"

namespace {

void CheckPicture(const curfile::Picture& p)
{
    if (p.IsPng()) return;
    if (p.rgba.size() != static_cast<size_t>(p.width) * p.height * 4) std::abort();
    if (p.width == 0 || p.height == 0) std::abort();
    if (p.hotspotX < 0 || p.hotspotY < 0 || p.hotspotX >= static_cast<int32_t>(p.width) ||
        p.hotspotY >= static_cast<int32_t>(p.height))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    curfile::Picture picture;
    if (curfile::ReadCursorFile(data, size, curfile::kDefaultCursorSide, picture, error)) CheckPicture(picture);

    curfile::Directory directory;
    if (curfile::ReadDirectory(data, size, directory, error)) {
        for (const curfile::DirEntry& entry : directory.entries) {
            if (curfile::ReadPicture(data, size, directory.type, entry, picture, error)) CheckPicture(picture);
        }
    }

    size_t offset = 0;
    size_t length = 0;
    if (curfile::FindAniFirstFrame(data, size, offset, length, error)) {
        if (offset > size || length > size - offset) std::abort();
    }
    return 0;
}
