// What the device's start-up survey reads of the adapter and the machine, and the two texts it
// builds from them (Graphics::GetGraphicsInfo and Graphics::GetSystemInfo).
#pragma once

#include <cstdint>
#include <string>

namespace gfx::gl {

// The adapter as the GL context describes it.
struct AdapterInfo {
    std::string vendor;      // GL_VENDOR
    std::string description; // GL_RENDERER
    std::string driver;      // GL_VERSION
    int32_t versionMajor = 0;
    int32_t versionMinor = 0;
    int32_t maxTextureSize = 0;
    bool software = false;   // a software rasteriser (no hardware transform)
};
// Reads the current context; false without one.
bool ReadAdapterInfo(AdapterInfo& info);
// The major and minor version at the start of a GL_VERSION text ("4.5 (Core Profile) Mesa ...",
// "OpenGL ES 3.2 ..."); false when it holds none.
bool ParseGLVersion(const std::string& text, int32_t& major, int32_t& minor);
// Whether a renderer name marks a software rasteriser.
bool IsSoftwareRenderer(const std::string& description);

// The processor as /proc/cpuinfo tells it.
struct CpuInfo {
    std::string name = "unknown"; // "model name", else the board or part line, else "unknown"
    int32_t mhz = 0;              // "cpu MHz" rounded; 0 when not told
};
CpuInfo ParseCpuInfo(const std::string& text);

// The machine, in megabytes where it is memory.
struct SystemSurvey {
    int32_t cpuCount = 0;
    int32_t cpuType = 0;       // architecture code: 8664 x86-64, 586 x86, 0 other
    std::string cpuName = "unknown";
    int32_t cpuMhz = 0;        // 0: not known
    std::string osName;
    std::string servicePack;   // always empty here
    bool network = true;
    uint64_t totalPhysical = 0;
    uint64_t freePhysical = 0;
    uint64_t totalPageFile = 0;
    uint64_t availablePageFile = 0;
    uint64_t totalVirtual = 0;
    uint64_t availableVirtual = 0;
    bool memoryKnown = false;
    // The processor's speed figure checked against the application's minimum: its MHz (the
    // high-resolution counter's frequency says nothing about the processor here).
    int32_t speedFigure = 0;
};
// "<MHz> MHz" or "unknown".
std::string CpuSpeedText(int32_t mhz);
SystemSurvey ReadSystemSurvey();

// "[<description> : ] driver [<driver> Version <major>.<minor>]".
std::string FormatGraphicsInfo(const std::string& description, const std::string& driver, int32_t major,
                               int32_t minor);
// "[<os> : <service pack>][Total:<n> Free:<n> Virtual:<n>][CPU:<name> x <count> @ <speed>Mhz]",
// the speed "unknown" when not told.
std::string FormatSystemInfo(const SystemSurvey& survey);

} // namespace gfx::gl
