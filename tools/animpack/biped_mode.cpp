// animpack biped <out.pak> <in.sbp>...: reads each biped source with the engine's own reader
// and writes one pack with its writer. A source that cannot be read stops the tool without a
// pack, so a broken source never ships as a missing animation.
#include <cstdio>
#include <filesystem>
#include <string>

#include "animpack_modes.h"
#include "core/file_io.h"
#include "core/vfs.h"
#include "scene/bones/biped_animation_set.h"

int AnimpackBiped(int argc, char** argv)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: animpack biped <out.pak> <in.sbp>...\n");
        return 2;
    }
    const std::string out = argv[0];
    bones::BipedAnimationSet set{bones::BipedAnimationSet::EmptyTag{}};
    vfs::VFS& files = vfs::VFS::GetInstance();
    for (int i = 1; i < argc; ++i) {
        // Each source is read as a data file of its own folder, named by its file name.
        const std::filesystem::path source = std::filesystem::absolute(argv[i]);
        files.SetDataRoot(source.parent_path().string());
        const std::string name = source.filename().string();
        const size_t before = set.GetCount();
        set.AddAnimationLua(name);
        if (set.GetCount() == before) {
            std::fprintf(stderr, "animpack biped: cannot read %s (or it repeats a name)\n", argv[i]);
            return 1;
        }
    }
    if (!set.SavePAK(out)) {
        std::fprintf(stderr, "animpack biped: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("animpack biped: %zu animations into %s\n", set.GetCount(), out.c_str());
    return 0;
}
