/*
 * Decides from a path whether a picture is a still image or a video, creates the matching object
 * and loads it. LoadImageFromFile relies on ClassifyImagePath, which may redirect to a .dds twin;
 * CreateImageFromMemory has no path to classify and builds the image from bytes. Both hand
 * ownership to the caller.
 */
#include "graphics/image_loader.h"

#include <memory>

#include "core/file_io.h"
#include "core/log.h"
#include "core/vfs.h"
#include "graphics/gl/gl_surface.h"
#include "graphics/gl/gl_video_texture.h"
#include "graphics/image.h"

namespace gfx {

// loadPath is empty whenever None is returned. It is cleared first, so it must not be the same
// string as path.
ImagePathKind ClassifyImagePath(const std::string& path, std::string& loadPath)
{
    loadPath.clear();
    if (path.empty()) {
        LOG_MSG(MSG_WARNING) << "Trying to load texture, but no file-name given";
        return ImagePathKind::None;
    }
    // Extensions have exactly three characters here: "a.jpeg" has 'j' in fourth place from the end
    // and is refused.
    if (path.size() <= 3 || path[path.size() - 4] != '.') {
        LOG_MSG(MSG_WARNING) << "Unable to find the file-type of image file " << path;
        return ImagePathKind::None;
    }
    std::string extension = path.substr(path.size() - 3);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    loadPath = path;
    // This runs before the extension is judged, so an existing twin turns a video path or an
    // unknown extension into a still image as well.
    if (extension != "dds") {
        // A compressed twin of the picture is preferred where one was shipped.
        std::string twin = util::StripExtensionLower(path) + ".dds";
        if (vfs::VFS::GetInstance().FileExists(twin)) {
            loadPath = twin;
            extension = "dds";
        }
    }
    if (extension == "dds" || extension == "tga" || extension == "bmp" || extension == "jpg" ||
        extension == "png" || extension == "ddc" || extension == "tex") {
        return ImagePathKind::Still;
    }
    if (extension == "ogg" || extension == "ogv") return ImagePathKind::Video;
    loadPath.clear();
    return ImagePathKind::None;
}

Image* LoadImageFromFile(const std::string& path)
{
    std::string loadPath;
    std::unique_ptr<Image> image;
    switch (ClassifyImagePath(path, loadPath)) {
    case ImagePathKind::Still: image = std::make_unique<Image>(); break;
    case ImagePathKind::Video: image = std::make_unique<GLTheora>(); break;
    case ImagePathKind::None: return nullptr;
    }
    if (!image->Load(loadPath)) return nullptr;
    return image.release();
}

Image* CreateImageFromMemory(const uint8_t* bytes, uint32_t size)
{
    auto image = std::make_unique<Image>();
    auto surface = std::make_unique<GLSurface>();
    // The surface is filled and given its texture before the image takes ownership of it.
    surface->InitFromMemory(bytes, size);
    surface->InitTexture();
    image->AdoptSurface(std::move(surface));
    return image.release();
}

} // namespace gfx
