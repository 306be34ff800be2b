// Keeps Mesa's libraries loaded until the process ends. SDL unloads the GL driver when its last
// window goes; the driver's own long-lived allocations then belong to no loaded module, so the
// leak checker can neither name nor suppress them. Pinned, they stay attributable to Mesa.
#pragma once

#include <dlfcn.h>

namespace gltest {

inline const bool kMesaPinned = [] {
    const char* libraries[] = {"libEGL_mesa.so.0", "libGLX_mesa.so.0", "libglapi.so.0",
                               "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"};
    for (const char* library : libraries) dlopen(library, RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    return true;
}();

} // namespace gltest
