// The animation pack tool's modes. Each gets the arguments after the mode word (argv[0] is the
// first of them) and returns the process exit code.
#pragma once

// animpack vanim <out.p2k> <in.va1>...
int AnimpackVAnim(int argc, char** argv);
// animpack rig <out.p2k> <rig.lua | in.va1>...
int AnimpackRig(int argc, char** argv);
// animpack biped ...
int AnimpackBiped(int argc, char** argv);
