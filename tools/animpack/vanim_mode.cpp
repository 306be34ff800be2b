// animpack vanim <out.p2k> <in.va1>...: reads each source with the engine's own reader and
// writes one pack with its writer. Any source that fails stops the tool without a pack.
#include <cstdio>
#include <filesystem>
#include <string>

#include "animpack_modes.h"
#include "core/vfs.h"
#include "scene/bones/vanim_data.h"

int AnimpackVAnim(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: animpack vanim <out.p2k> <in.va1>...\n");
        return 2;
    }
    const std::string out = argv[0];
    bones::VAnimFile pack;
    vfs::VFS& files = vfs::VFS::GetInstance();
    for (int i = 1; i < argc; ++i) {
        // Each source is read as a data file of its own folder, named by its file name.
        const std::filesystem::path source = std::filesystem::absolute(argv[i]);
        files.SetDataRoot(source.parent_path().string());
        const size_t before = pack.GetBuildList().size();
        if (!pack.AddLua(source.filename().string())) {
            std::fprintf(stderr, "animpack vanim: cannot read %s\n", argv[i]);
            return 1;
        }
        if (pack.GetBuildList().size() == before) std::fprintf(stderr, "animpack vanim: %s has no objects\n", argv[i]);
    }
    if (!pack.Save(out)) {
        std::fprintf(stderr, "animpack vanim: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("animpack vanim: %zu animations into %s\n", pack.GetBuildList().size(), out.c_str());
    return 0;
}
