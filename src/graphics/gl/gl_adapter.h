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
// Whether a renderer name marks a software rasteriser.
bool IsSoftwareRenderer(const std::string& description);

// The machine, in megabytes where it is memory.
struct SystemSurvey {
    int32_t cpuCount = 0;
    int32_t cpuType = 0;       // architecture code: 8664 x86-64, 586 x86, 0 other
    std::string cpuName;       // the processor's model name, when the system tells it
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
    // The high-resolution counter's frequency / 1024.
    int32_t speedFigure = 0;
};
SystemSurvey ReadSystemSurvey();

// "[<description> : ] driver [<driver> Version <low>.<high>]".
std::string FormatGraphicsInfo(const std::string& description, const std::string& driver, int32_t low, int32_t high);
// "[<os> : <service pack>][Total:<n> Free:<n> Virtual:<n>][CPU:<type> x <count> @ <speed>Mhz]".
std::string FormatSystemInfo(const SystemSurvey& survey);

} // namespace gfx::gl
