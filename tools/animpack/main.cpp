// animpack: builds the animation packs at build time.
#include <cstdio>
#include <cstring>

#include "animpack_modes.h"

#ifdef ZEL_ANIMPACK_NO_BIPED
// Lets main link and keep its biped branch when ZEL_ANIMPACK_NO_BIPED is defined; the mode then
// fails with exit code 1.
int AnimpackBiped(int, char**)
{
    std::fprintf(stderr, "animpack: biped mode not built\n");
    return 1;
}
#endif

// For "animpack rig a b" argc is 4 and the mode receives 2 arguments, a and b. A missing or
// unknown mode word falls through to the usage text and exit code 2.
int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "vanim") == 0) return AnimpackVAnim(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "rig") == 0) return AnimpackRig(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "biped") == 0) return AnimpackBiped(argc - 2, argv + 2);
    std::fprintf(stderr,
                 "usage: animpack vanim <out.p2k> <in.va1>...\n       animpack rig <out.p2k> <rig.lua | in.va1>...\n"
                 "       animpack biped ...\n");
    return 2;
}
