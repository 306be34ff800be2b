// animpack vanim <out.p2k> <in.va1>...: reads each source with the engine's own reader and
// writes one pack with its writer. Any source that fails stops the tool without a pack.
// animpack rig <out.p2k> <source>...: the same, where a ".lua" source is a rig expanded into
// every animation an actor asks for (rig_source.h).
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "animpack_modes.h"
#include "core/vfs.h"
#include "rig_source.h"
#include "scene/bones/vanim_data.h"

namespace {

// Each source is read as a data file of its own folder, named by its file name.
bool AddSource(bones::VAnimFile& pack, const char* arg, bool rigs)
{
    const std::filesystem::path source = std::filesystem::absolute(arg);
    vfs::VFS::GetInstance().SetDataRoot(source.parent_path().string());
    const std::string name = source.filename().string();
    if (rigs && source.extension() == ".lua") {
        std::vector<bones::VAnimData*> animations;
        if (!ExpandRig(name, animations)) return false;
        for (bones::VAnimData* data : animations) pack.AddAnimation(data);
        return true;
    }
    const size_t before = pack.GetBuildList().size();
    if (!pack.AddLua(name)) {
        std::fprintf(stderr, "animpack: cannot read %s\n", arg);
        return false;
    }
    if (pack.GetBuildList().size() == before) std::fprintf(stderr, "animpack: %s has no objects\n", arg);
    return true;
}

int PackSources(int argc, char** argv, bool rigs)
{
    if (argc < 1) {
        std::fprintf(stderr, "usage: animpack %s <out.p2k> <source>...\n", rigs ? "rig" : "vanim");
        return 2;
    }
    const std::string out = argv[0];
    bones::VAnimFile pack;
    for (int i = 1; i < argc; ++i) {
        if (!AddSource(pack, argv[i], rigs)) return 1;
    }
    if (!pack.Save(out)) {
        std::fprintf(stderr, "animpack: cannot write %s\n", out.c_str());
        return 1;
    }
    std::printf("animpack: %zu animations into %s\n", pack.GetBuildList().size(), out.c_str());
    return 0;
}

} // namespace

int AnimpackVAnim(int argc, char** argv) { return PackSources(argc, argv, false); }

int AnimpackRig(int argc, char** argv) { return PackSources(argc, argv, true); }
