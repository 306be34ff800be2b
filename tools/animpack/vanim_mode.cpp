// animpack vanim <out.p2k> <in.va1>...
#include <cstdio>

#include "animpack_modes.h"

int AnimpackVAnim(int argc, char** argv)
{
    (void)argc;
    (void)argv;
    std::fprintf(stderr, "animpack vanim: not built yet\n");
    return 1;
}
