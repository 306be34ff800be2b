// animpack biped <out.pak> <in.sbp>...: reads biped sources with the engine's own reader and
// writes them as one pack.
#include "animpack_modes.h"

int AnimpackBiped(int, char**)
{
    return 1;
}
