// The processor text of /proc/cpuinfo and the driver's GL_VERSION text, as the start-up survey
// reads them: whatever the bytes, a one-line processor name, a speed that is not negative, and
// version numbers that stay small.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "graphics/gl/gl_adapter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    const gfx::gl::CpuInfo cpu = gfx::gl::ParseCpuInfo(text);
    if (cpu.name.empty() || cpu.name.find('\n') != std::string::npos) std::abort();
    if (cpu.mhz < 0 || cpu.mhz >= 1000000) std::abort();

    int32_t major = -1, minor = -1;
    if (gfx::gl::ParseGLVersion(text, major, minor)) {
        if (major < 0 || minor < 0 || major > 100000 || minor > 100000) std::abort();
    }
    return 0;
}
