// maskpack: writes "precache/mask_<id>.bin", the hit masks of every picture in one folder, so the
// game need not read textures back to hit-test them.
//   maskpack <picture folder> <id> [<data folder>]
// Each picture (png, jpg, jpeg, tga, bmp, dds; not recursive) becomes one entry named by its
// lower-case base name, holding one bit per texel of the texture the engine makes from it (padded
// to powers of two), set where alpha is above 1. Pictures without alpha get no entry: the engine
// gives them no mask either. The archive is found at run time under the folder id <id>, which
// must name the folder the pictures are loaded from (ui for "ui/button.png").
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "core/archive.h"
#include "core/file_io.h"
#include "core/file_list.h"
#include "core/log.h"
#include "core/named_set.h"
#include "graphics/alpha_mask.h"
#include "graphics/image_decoders.h"

namespace {

int Usage()
{
    std::fputs("usage: maskpack <picture folder> <id> [<data folder>]\n"
               "       writes <data folder>/precache/mask_<id>.bin (data folder: the current one)\n",
               stderr);
    return 2;
}

// Errors and warnings straight to stderr, without source prefixes; the rest stays quiet.
void QuietLog()
{
    util::Logger& log = util::Logger::GetInstance();
    for (int level = 0; level < util::Logger::kLevelCount; ++level) log.SetLevelFlags(level, util::Logger::kOff);
    for (int level : {util::Logger::MSG_BADDATA, util::Logger::MSG_FATAL, util::Logger::MSG_ERROR,
                      util::Logger::MSG_WARNING}) {
        log.SetLevelFlags(level, util::Logger::kToDebugger);
    }
    log.decorate = false;
    log.Init("/dev/null", true);
}

bool IsPicture(const std::string& path)
{
    const std::string ext = util::GetExtensionLower(path);
    return ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "tga" || ext == "bmp" || ext == "dds";
}

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) return Usage();
    QuietLog();
    std::string folder = argv[1];
    const std::string id = Lower(argv[2]);
    std::string dataFolder = argc == 4 ? argv[3] : ".";

    // The engine reads an id with a separator or a point as a file path, and never finds it.
    if (id.empty() || id.find_first_of("/\\.") != std::string::npos) {
        std::fprintf(stderr, "maskpack: the id \"%s\" must be a plain name (no \"/\", \"\\\" or \".\")\n", argv[2]);
        return 2;
    }
    if (!util::IsDirectory(folder)) {
        std::fprintf(stderr, "maskpack: %s is not a folder\n", folder.c_str());
        return 1;
    }
    util::EnsureTrailingSlash(folder);

    num::FileList files;
    files.Scan(folder + "*.*");
    vfs::ArchiveWriter writer;
    std::unordered_set<uint32_t> seen, added;
    int failures = 0, skipped = 0;
    for (int32_t i = 0; i < files.GetCount(); ++i) {
        const std::string path = files.GetPath(i);
        if (files.HasAttribute(i, num::FileList::ATTR_DIRECTORY) || !IsPicture(path)) continue;

        // The engine looks masks up by base name alone: ui/button.png and ui/button.tga share one.
        const std::string name = Lower(util::GetBaseName(path));
        const uint32_t key = num::HashName(name, true);
        if (!seen.insert(key).second) {
            std::fprintf(stderr, "maskpack: %s: another picture is also named %s; they share one mask\n",
                         path.c_str(), name.c_str());
        }
        if (added.count(key)) {
            ++skipped;
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!util::ReadWholeFile(path, bytes)) {
            std::fprintf(stderr, "maskpack: cannot read %s\n", path.c_str());
            ++failures;
            continue;
        }
        gfx::DecodedImage image;
        std::string error;
        if (!gfx::DecodeImage(bytes.data(), bytes.size(), image, error)) {
            std::fprintf(stderr, "maskpack: %s: %s\n", path.c_str(), error.c_str());
            ++failures;
            continue;
        }
        std::vector<uint8_t> bits;
        uint32_t width = 0, height = 0;
        if (!gfx::AlphaBitsFromImage(image, bits, width, height)) {
            std::fprintf(stderr, "maskpack: %s has no alpha; no mask\n", path.c_str());
            ++skipped;
            continue;
        }
        if (!writer.AddEntry(name, bits.data(), static_cast<uint32_t>(bits.size()))) {
            ++failures;
            continue;
        }
        added.insert(key);
    }
    if (failures > 0) {
        std::fprintf(stderr, "maskpack: %d picture(s) failed; nothing written\n", failures);
        return 1;
    }
    if (writer.GetCount() == 0) {
        std::fprintf(stderr, "maskpack: no picture with alpha in %s; nothing written\n", folder.c_str());
        return 1;
    }

    util::EnsureTrailingSlash(dataFolder);
    const std::string precache = dataFolder + "precache";
    std::error_code ec;
    std::filesystem::create_directories(precache, ec);
    if (!util::IsDirectory(precache)) {
        std::fprintf(stderr, "maskpack: cannot make the folder %s\n", precache.c_str());
        return 1;
    }
    const std::string out = precache + "/mask_" + id + ".bin";
    if (!writer.WriteToFile(out)) {
        std::fprintf(stderr, "maskpack: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("maskpack: %s: %u mask(s), %d picture(s) skipped\n", out.c_str(), writer.GetCount(), skipped);
    return 0;
}
