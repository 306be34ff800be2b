// spritecache: reads sprites files (table "Sprites") and writes their records as one binary
// sprite cache, which the game reads in one go instead of running the scripts.
//
// usage: spritecache <data folder> <out.bin> <sprites file>...
// The sprites files are data names (relative to the data folder). Pictures are not needed:
// the set is read lazily, so the records hold the declared values and are measured when the
// game first draws them.
#include <cstdio>
#include <string>

#include "core/log.h"
#include "core/vfs.h"
#include "ui/sprite_set.h"

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: spritecache <data folder> <out.bin> <sprites file>...\n");
        return 2;
    }
    vfs::VFS::GetInstance().SetDataRoot(argv[1]);
    ui::SpriteSet& set = ui::SpriteSet::Instance();
    set.SetLazy(true);
    for (int i = 3; i < argc; ++i) {
        const size_t before = set.GetLoadedFiles().size();
        set.AddSet(argv[i], true);
        if (set.GetLoadedFiles().size() == before) {
            std::fprintf(stderr, "spritecache: cannot read sprites file %s\n", argv[i]);
            return 1;
        }
    }
    if (!set.WriteCache(argv[2])) {
        std::fprintf(stderr, "spritecache: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("spritecache: %zu sprites into %s\n", set.GetCount(), argv[2]);
    set.Clear();
    return 0;
}
