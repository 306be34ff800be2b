/*
 * Surveys the graphics adapter and the machine when the device starts, logs what it finds and
 * works out which screen sizes can be used. The free functions in gfx::gl read GL strings,
 * /proc/cpuinfo, uname and sysinfo into plain structs and turn those into two summary texts; the
 * parsers take strings, so they need neither a context nor the real files. InitCaps drives the
 * survey: it needs a current GL context, stores the findings in members and runs
 * EnumerateDisplayModes per pixel format. That fills the mode list, the native size and the two
 * resolution choosers, which ChooseRes reads, so InitCaps has to come first.
 */
#include "graphics/gl/gl_adapter.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/log.h"
#include "core/string_utils.h"
#include "graphics/gl/gl_graphics.h"
#include "platform/system_functions.h"
#include "platform/window_handler.h"

namespace gfx::gl {

namespace {

std::string GLText(GLenum name)
{
    // glGetString returns null on an error, and building a std::string from null is undefined, so
    // a failed query becomes an empty text.
    const GLubyte* text = glGetString(name);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string Lower(std::string text)
{
    // Only ASCII letters change, whatever the locale, which is enough for the ASCII names searched
    // for here.
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

int32_t ToInt(uint64_t value)
{
    // Clamps instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would print a
    // negative size.
    return value > static_cast<uint64_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(value);
}

} // namespace

bool IsSoftwareRenderer(const std::string& description)
{
    // Matching is by substring on the lower-cased name, so versions and other details around the
    // driver's name do not matter. The search words must therefore be lower case too.
    const std::string name = Lower(description);
    return name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
           name.find("software rasterizer") != std::string::npos || name.find("swrast") != std::string::npos;
}

bool ReadAdapterInfo(AdapterInfo& info)
{
    // The GL queries below need a current context, so this test has to stay first. On false, info
    // is left as the caller passed it.
    if (SDL_GL_GetCurrentContext() == nullptr) return false;
    info.vendor = GLText(GL_VENDOR);
    info.description = GLText(GL_RENDERER);
    info.driver = GLText(GL_VERSION);
    // The version text is tried first. If it cannot be parsed, epoxy's number is split instead: it
    // is ten times the major version plus the minor, so 45 gives 4 and 5.
    if (!ParseGLVersion(info.driver, info.versionMajor, info.versionMinor)) {
        info.versionMajor = epoxy_gl_version() / 10;
        info.versionMinor = epoxy_gl_version() % 10;
    }
    // Starts at zero because a failing glGetIntegerv leaves the variable alone. InitCaps takes
    // zero as not known and then sets no texture limit.
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    info.maxTextureSize = size;
    info.software = IsSoftwareRenderer(info.description);
    return true;
}

bool ParseGLVersion(const std::string& text, int32_t& major, int32_t& minor)
{
    // Skips any words before the first digit, so "OpenGL ES 3.2" starts at the 3. A text without
    // digits runs to its end and fails in the first round of the loop below.
    size_t at = 0;
    while (at < text.size() && !(text[at] >= '0' && text[at] <= '9')) ++at;
    int32_t values[2] = {0, 0};
    for (int32_t& value : values) {
        const size_t start = at;
        // The bound on value keeps the sum from overflowing: a number stops growing at five
        // digits, at most 99999. Digits left over after a major version that long fail the test
        // for the dot.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 10000) {
            value = value * 10 + (text[at] - '0');
            ++at;
        }
        // No digit was read, as in "4." where the minor version is missing.
        if (at == start) return false;
        // Only the first number must be followed by a dot, which is stepped over; whatever follows
        // the minor version is ignored.
        if (&value == &values[0]) {
            if (at >= text.size() || text[at] != '.') return false;
            ++at;
        }
    }
    // The outputs are written only here, after both numbers have been read, so a failed parse
    // leaves the caller's values as they were.
    major = values[0];
    minor = values[1];
    return true;
}

CpuInfo ParseCpuInfo(const std::string& text)
{
    // The first processor's lines, by key; the key ends before the tab or blank run that
    // precedes the colon.
    std::string modelName, board, part, mhz;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline ends at the end of the text; start then moves past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::string key = line.substr(0, colon);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        size_t from = colon + 1;
        while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
        std::string value = line.substr(from);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
        // An empty value is passed over, so it does not count as the first one and a later line
        // with the same key can still supply it.
        if (value.empty()) continue;
        // The empty() tests make the first value of each key win. Without them the last processor
        // listed would overwrite the earlier ones.
        if (key == "model name" && modelName.empty()) modelName = value;
        else if (key == "Hardware" && board.empty()) board = value;
        else if (key == "CPU part" && part.empty()) part = "CPU part " + value;
        else if (key == "cpu MHz" && mhz.empty()) mhz = value;
    }
    CpuInfo info;
    // The model name is preferred, then the board, then the part number. With none of them the
    // name keeps its default, "unknown".
    if (!modelName.empty()) info.name = modelName;
    else if (!board.empty()) info.name = board;
    else if (!part.empty()) info.name = part;
    if (!mhz.empty()) {
        // The file's numbers use "." whatever the user's locale says.
        const float value = num::ParseFloatC(mhz);
        // The range test comes before the cast, since converting a float that does not fit an
        // int32_t is undefined; a NaN fails it as well. Adding a half rounds to nearest: 2799.6
        // becomes 2800.
        if (value >= 1.0f && value < 1000000.0f) info.mhz = static_cast<int32_t>(value + 0.5f);
    }
    return info;
}

std::string CpuSpeedText(int32_t mhz)
{
    // Zero stands for a speed that could not be read, so it is put into words and not printed as 0
    // MHz.
    return mhz > 0 ? std::to_string(mhz) + " MHz" : std::string("unknown");
}

SystemSurvey ReadSystemSurvey()
{
    SystemSurvey survey;
    // hardware_concurrency may return 0 when the count cannot be told; the survey then reports one
    // processor.
    survey.cpuCount = static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    struct utsname names {};
    if (uname(&names) == 0) {
        const std::string machine = names.machine;
        // Machine names from "i386" to "i686" all give 586, because only the leading "i" and the
        // trailing "86" are compared. Other names, or a failing uname, leave the type at 0.
        if (machine == "x86_64") {
            survey.cpuType = 8664;
        } else if (machine.size() == 4 && machine[0] == 'i' && machine.substr(2) == "86") {
            survey.cpuType = 586;
        }
    }
    // If the file cannot be opened, nothing is copied and the parser gets an empty text, which
    // yields the name "unknown" and a speed of 0.
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::ostringstream text;
    text << cpuinfo.rdbuf();
    const CpuInfo cpu = ParseCpuInfo(text.str());
    survey.cpuName = cpu.name;
    survey.cpuMhz = cpu.mhz;
    survey.osName = SystemFunctions::GetOSVersionString();
    struct sysinfo info {};
    if (sysinfo(&info) == 0) {
        // sysinfo counts memory in blocks of mem_unit bytes, and a unit of 0 is taken as single
        // bytes. With 4194304 blocks of 4096 bytes the total is 16384 MB. The widening to 64 bits
        // has to happen before the multiplication, or large sizes could overflow where unsigned
        // long has 32 bits.
        const uint64_t unit = info.mem_unit ? info.mem_unit : 1;
        const uint64_t mb = 1024u * 1024u;
        survey.totalPhysical = static_cast<uint64_t>(info.totalram) * unit / mb;
        // Buffer memory is counted as free.
        survey.freePhysical = (static_cast<uint64_t>(info.freeram) + info.bufferram) * unit / mb;
        survey.totalPageFile = static_cast<uint64_t>(info.totalswap) * unit / mb;
        survey.availablePageFile = static_cast<uint64_t>(info.freeswap) * unit / mb;
        // What the process can commit: memory and swap together.
        survey.totalVirtual = survey.totalPhysical + survey.totalPageFile;
        survey.availableVirtual = survey.freePhysical + survey.availablePageFile;
        // Set only when sysinfo succeeded. Otherwise the memory figures stay 0 and InitCaps logs
        // the failure beside them.
        survey.memoryKnown = true;
    }
    // InitCaps compares this figure with the host's minimum; 0 carries over as unknown and raises
    // no warning.
    survey.speedFigure = survey.cpuMhz;
    return survey;
}

std::string FormatGraphicsInfo(const std::string& description, const std::string& driver, int32_t major,
                               int32_t minor)
{
    return "[" + description + " : ] driver [" + driver + " Version " + std::to_string(major) + "." +
           std::to_string(minor) + "]";
}

std::string FormatSystemInfo(const SystemSurvey& s)
{
    // Memory figures pass through ToInt, so they stay within a signed 32-bit number in the text.
    // The blank inside "unknown " makes the end read "unknown Mhz", whereas a known speed is
    // written without one, as in "2400Mhz".
    return "[" + s.osName + " : " + s.servicePack + "][Total:" + std::to_string(ToInt(s.totalPhysical)) +
           " Free:" + std::to_string(ToInt(s.freePhysical)) + " Virtual:" + std::to_string(ToInt(s.availableVirtual)) +
           "][CPU:" + s.cpuName + " x " + std::to_string(s.cpuCount) + " @ " +
           (s.cpuMhz > 0 ? std::to_string(s.cpuMhz) : std::string("unknown ")) + "Mhz]";
}

} // namespace gfx::gl

// ---- The survey of GLGraphics ---------------------------------------------------------------------

namespace {

const char* YesNo(bool value) { return value ? "Yes" : "No"; }

// Entries are compared against the lower-cased renderer name.
const char* const kRenderTargetBlacklist[] = {"82810", "82815", "82830", "82845g", "82945g",
                                              "82852", "82855", "82865g", "quadro fx 540", "mx 440"};

void DesktopSize(WindowHandler* handler, uint32_t& width, uint32_t& height, uint32_t& bits)
{
    // Cleared first, so that a caller sees zeros and not stale numbers when there is no handler
    // and SDL fails too.
    width = height = bits = 0;
    // The handler's answer counts only if both sides are non-zero; otherwise SDL's desktop mode of
    // display 0 is used.
    if (handler && handler->GetDesktopSize(width, height, bits) && width != 0 && height != 0) return;
    SDL_DisplayMode mode{};
    if (SDL_GetDesktopDisplayMode(0, &mode) == 0) {
        width = static_cast<uint32_t>(mode.w);
        height = static_cast<uint32_t>(mode.h);
        // Depth comes from the storage size, so a format of four bytes per pixel counts as 32
        // bits.
        bits = SDL_BYTESPERPIXEL(mode.format) * 8u;
    }
}

GLGraphics::DisplayMode ModeOf(const SDL_DisplayMode& mode)
{
    GLGraphics::DisplayMode m;
    m.width = static_cast<uint32_t>(mode.w);
    m.height = static_cast<uint32_t>(mode.h);
    // A negative rate is turned into 0, which EnumerateDisplayModes reads as not told. Cast
    // directly, it would become a huge unsigned rate.
    m.refreshRate = static_cast<uint32_t>(std::max(0, mode.refresh_rate));
    m.format = mode.format;
    // Depth is reduced to two classes: formats of two bytes per pixel are 16-bit, the rest count
    // as 32-bit. The choice between the two resolution choosers relies on there being no third
    // value.
    m.bits = SDL_BYTESPERPIXEL(mode.format) == 2 ? 16u : 32u;
    return m;
}

// The display's modes as the system lists them. Entries without a size are skipped; a display
// that lists none (virtual and offscreen displays) offers its desktop mode.
std::vector<GLGraphics::DisplayMode> SystemModes()
{
    std::vector<GLGraphics::DisplayMode> modes;
    // SDL returns a negative count on an error; the loop then does not run and the desktop mode
    // below is tried.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
        modes.push_back(ModeOf(mode));
    }
    SDL_DisplayMode desktop{};
    if (modes.empty() && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        modes.push_back(ModeOf(desktop));
    }
    return modes;
}

} // namespace

bool GLGraphics::IsRenderTargetBlacklisted(const std::string& description)
{
    std::string name = description;
    for (char& c : name) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // An entry matches anywhere in the name, so "MX 440" with other words around it still hits "mx
    // 440".
    for (const char* entry : kRenderTargetBlacklist) {
        if (name.find(entry) != std::string::npos) return true;
    }
    return false;
}

void GLGraphics::InitCaps()
{
    gfx::gl::AdapterInfo adapter;
    // Without a context the function returns early: neither the summary texts nor the mode list
    // are touched.
    const bool known = gfx::gl::ReadAdapterInfo(adapter);
    LOG_MSG(MSG_INIT) << "System has " << (known ? 1 : 0) << " devices";
    if (!known) {
        LOG_MSG(MSG_ERROR) << "Unable to retrieve graphics card capabilities";
        LOG_MSG(MSG_ERROR) << "GL Error: no context";
        return;
    }
    rendererName_ = adapter.description;
    // The driver version is the context's GL version, major first.
    const int32_t major = adapter.versionMajor, minor = adapter.versionMinor;
    LOG_MSG(MSG_INIT) << " Adapter : " << 0;
    LOG_MSG(MSG_INIT) << " - Device Name\t\t: " << adapter.description;
    LOG_MSG(MSG_INIT) << " - Description\t\t: " << adapter.description;
    LOG_MSG(MSG_INIT) << " - Driver\t\t\t: " << adapter.driver;
    LOG_MSG(MSG_INIT) << " - Driver Version\t: [" << major << "," << minor << "]";
    LOG_MSG(MSG_INIT) << " - Vendor Info\t\t: [" << adapter.vendor << ", " << 0 << "]";
    if (!adapter.software) LOG_MSG(MSG_INIT) << " - Device supports HAL";
    // A match only ever switches the flag on. The test after this one looks at the flag itself, so
    // a value set before the call is reported as well.
    if (IsRenderTargetBlacklisted(adapter.description)) {
        flags_.renderTargetsDisabled = true;
        host_->AddWarning(3);
        LOG_MSG(MSG_WARNING) << "Disabling render target for " << adapter.description;
    }
    if (flags_.renderTargetsDisabled) {
        LOG_MSG(MSG_INIT) << " - Device does not correctly support rendertargets. Disabing Rendertarget support";
    }
    adapter_ = 0;

    // GL 3.3 has programmable vertex and fragment stages; a software rasteriser has no hardware
    // transform.
    pixelShader3_ = true;
    hardwareTransform_ = !adapter.software;
    // The class follows from hardwareTransform_ and has to be set before the log below reads it
    // back with GetGraphicsClass.
    SetGraphicsClass(hardwareTransform_ ? kClassPixelShaders : kClassNoHardwareTransform);
    if (adapter.maxTextureSize > 0) SetMaxTextureSize(adapter.maxTextureSize, adapter.maxTextureSize);

    // The table is logged with decorate off, and the old value is put back at its end. A return
    // added in between would leave the setting off for later messages.
    util::Logger& log = util::Logger::GetInstance();
    const bool decorate = log.decorate;
    log.decorate = false;
    LOG_MSG(MSG_INIT) << "------------------------------------------";
    LOG_MSG(MSG_INIT) << "SYSTEM INFORMATION";
    LOG_MSG(MSG_INIT) << "------------------------------------------";
    LOG_MSG(MSG_INIT) << "Device info";
    LOG_MSG(MSG_INIT) << " - supports HW T&L : " << YesNo(hardwareTransform_);
    LOG_MSG(MSG_INIT) << " - supports HW Rasterizing : " << YesNo(!adapter.software);
    LOG_MSG(MSG_INIT) << " - consider graphics card " << GetGraphicsClass() << " class.";
    LOG_MSG(MSG_INIT) << "Texture info";
    LOG_MSG(MSG_INIT) << " - Max texture size : [" << adapter.maxTextureSize << "x" << adapter.maxTextureSize << "]";
    LOG_MSG(MSG_INIT) << " - Max texture aspect: " << adapter.maxTextureSize;
    LOG_MSG(MSG_INIT) << " - supports Alpha : " << YesNo(true);
    LOG_MSG(MSG_INIT) << " - supports Cubemaps : " << YesNo(true);
    LOG_MSG(MSG_INIT) << " - supports Cubemaps only Pow2 : " << YesNo(false);
    LOG_MSG(MSG_INIT) << " - supports Mipmaps : " << YesNo(true);
    LOG_MSG(MSG_INIT) << " - supports Conditional non-Pow2 : " << YesNo(false);
    LOG_MSG(MSG_INIT) << " - supports Pow2 textures ONLY : " << YesNo(false);
    LOG_MSG(MSG_INIT) << " - supports only square textures : " << YesNo(false);
    LOG_MSG(MSG_INIT) << "Texture Adress info";
    LOG_MSG(MSG_INIT) << " - supports Clamping : " << YesNo(true);
    LOG_MSG(MSG_INIT) << " - supports Wrapping : " << YesNo(true);
    LOG_MSG(MSG_INIT) << "Vertex & Pixel Shaders";
    for (const char* version : {"1.1", "2.0", "3.0"}) LOG_MSG(MSG_INIT) << " - Vertex Shader " << version << " supported";
    for (const char* version : {"1.1", "1.2", "1.3", "1.4", "2.0", "3.0"}) {
        LOG_MSG(MSG_INIT) << " - Pixel Shader " << version << " supported";
    }
    // The ramp is applied by the final pass, so it is always available.
    LOG_MSG(MSG_INIT) << " - Gamma calibration supported";
    LOG_MSG(MSG_INIT) << "Device info";
    LOG_MSG(MSG_INIT) << " - supports managed resources : " << YesNo(true);
    LOG_MSG(MSG_INIT) << " - supports dynamic textures : " << YesNo(true);

    LOG_MSG(MSG_INIT) << "Adapter info";
    LOG_MSG(MSG_INIT) << " - Device\t\t: " << adapter.description;
    LOG_MSG(MSG_INIT) << " - Driver\t\t: " << adapter.driver << " [ " << major << ", " << minor << " ]";
    LOG_MSG(MSG_INIT) << " - Vendor ID\t: " << adapter.vendor;
    LOG_MSG(MSG_INIT) << " - Device ID\t: " << 0;
    graphicsInfo_ = gfx::gl::FormatGraphicsInfo(adapter.description, adapter.driver, major, minor);

    const gfx::gl::SystemSurvey survey = gfx::gl::ReadSystemSurvey();
    LOG_MSG(MSG_INIT) << " - CPU Count  : " << survey.cpuCount;
    LOG_MSG(MSG_INIT) << " - CPU Type   : " << survey.cpuName << " @ " << gfx::gl::CpuSpeedText(survey.cpuMhz);
    LOG_MSG(MSG_INIT) << " - OS Version : " << survey.osName << " " << survey.servicePack;
    LOG_MSG(MSG_INIT) << " - Network Enabled : " << YesNo(survey.network);
    if (!survey.memoryKnown) LOG_MSG(MSG_INIT) << "Failed to get GlobalMemoryStatusEx : " << errno;
    LOG_MSG(MSG_INIT) << " - Total Physical RAM    : " << survey.totalPhysical;
    LOG_MSG(MSG_INIT) << " - Free Physical RAM     : " << survey.freePhysical;
    LOG_MSG(MSG_INIT) << " - Total Pagefile        : " << survey.totalPageFile;
    LOG_MSG(MSG_INIT) << " - Available Pagefile    : " << survey.availablePageFile;
    LOG_MSG(MSG_INIT) << " - Total Virtual RAM     : " << survey.totalVirtual;
    LOG_MSG(MSG_INIT) << " - Available Virtual RAM : " << survey.availableVirtual;
    LOG_MSG(MSG_INIT) << "Viable Display Modes";
    log.decorate = decorate;

    // A minimum of 0 means the host asks for none.
    const int32_t minimumSpeed = host_->GetMinCpuSpeed();
    // An unknown speed is no reason to warn.
    if (minimumSpeed != 0 && survey.speedFigure > 0 && survey.speedFigure < minimumSpeed) host_->AddWarning(3);
    systemInfo_ = gfx::gl::FormatSystemInfo(survey);

    // Display modes: 16-bit formats first, then the others, as the system lists them.
    seen32BitMode_ = false;
    WindowHandler* handler = Window();
    const bool portrait = handler && handler->IsPortraitNow();
    // The least size accepted is 1024 by 768, turned on its side for a portrait screen.
    const uint32_t minWidth = portrait ? 768 : 1024, minHeight = portrait ? 1024 : 768;
    std::vector<DisplayMode> modes = modeSource_ ? modeSource_() : SystemModes();
    std::vector<uint32_t> formats;
    // Collects the distinct formats in two passes over the same list. Modes with formats A
    // (32-bit), B (16-bit) and A again give the order B, A.
    for (int32_t pass = 0; pass < 2; ++pass) {
        for (const DisplayMode& mode : modes) {
            if ((mode.bits == 16) != (pass == 0)) continue;
            if (std::find(formats.begin(), formats.end(), mode.format) == formats.end()) formats.push_back(mode.format);
        }
    }
    if (formats.empty()) {
        // Format 0 matches any mode. The call is made even without formats because its restart
        // sets up the choosers from the window and desktop sizes.
        EnumerateDisplayModes(0, minWidth, minHeight, 60, true);
    } else {
        // Only the first call restarts; a restart on later ones would throw away the modes of the
        // formats before.
        for (size_t i = 0; i < formats.size(); ++i) EnumerateDisplayModes(formats[i], minWidth, minHeight, 60, i == 0);
    }

    const int32_t fixedWidth = host_->GetConfigInt("FixedWidth", 0);
    const int32_t fixedHeight = host_->GetConfigInt("FixedHeight", 0);
    // A fixed size takes effect only if both sides are given. It is set after the enumeration
    // because the restart there calls Set on the same two choosers.
    if (fixedWidth >= 1 && fixedHeight >= 1) {
        resolution32_.SetSize(static_cast<uint32_t>(fixedWidth), static_cast<uint32_t>(fixedHeight));
        resolution16_.SetSize(static_cast<uint32_t>(fixedWidth), static_cast<uint32_t>(fixedHeight));
    }
    uint32_t dw = 0, dh = 0, bits = 0;
    DesktopSize(handler, dw, dh, bits);
    // 16-bit display is chosen if no accepted mode had 32 bits, or if the desktop itself runs at
    // 16. ChooseRes picks its chooser by this flag.
    flags_.display16Bit = !seen32BitMode_ || bits == 16;
    flags_.squareTexturesOnly = false;
    LOG_MSG(MSG_INIT) << "GfxInfo : " << graphicsInfo_;
    LOG_MSG(MSG_INIT) << "SysInfo : " << systemInfo_;
    if (flags_.renderTargetsDisabled) DeleteImageCachePool();
}

void GLGraphics::EnumerateDisplayModes(uint32_t format, uint32_t minWidth, uint32_t minHeight, uint32_t minRefresh,
                                       bool restart)
{
    WindowHandler* handler = Window();
    const uint32_t wantedWidth = handler ? handler->GetWindowedWidth() : 0;
    const uint32_t wantedHeight = handler ? handler->GetWindowedHeight() : 0;
    uint32_t dw = 0, dh = 0, bits = 0;
    DesktopSize(handler, dw, dh, bits);
    // The windowed size may become the native resolution only if the two aspect answers of the
    // handler agree and the size fits on the desktop. Without a handler this is false.
    const bool nativeCandidate = handler && handler->IsAspectOutsideRange() == handler->IsWideScreen() &&
                                 wantedWidth <= dw && wantedHeight <= dh;
    if (restart) {
        displayModes_.clear();
        resolution32_.Set(wantedWidth, wantedHeight, dw, dh);
        resolution16_.Set(wantedWidth, wantedHeight, dw, dh);
    }
    // The list is fetched anew on each call, from modeSource_ if one is set and otherwise from
    // SDL.
    const std::vector<DisplayMode> modes = modeSource_ ? modeSource_() : SystemModes();
    for (const DisplayMode& mode : modes) {
        if (format != 0 && mode.format != format) continue;
        // A display that does not tell its refresh rate is taken to reach the minimum.
        const uint32_t refresh = mode.refreshRate == 0 ? minRefresh : mode.refreshRate;
        // With a minimum of 1024 x 768 at 60, a 1920 x 1080 mode with rate 0 passes, the same size
        // at 50 is dropped, and so is 1280 x 720 for its height.
        if (mode.height < minHeight || mode.width < minWidth || refresh < minRefresh) continue;
        LOG_MSG(MSG_INIT) << " - [" << mode.width << " x " << mode.height << " x " << mode.bits << "] @ "
                          << mode.refreshRate << "(" << SDL_GetPixelFormatName(mode.format) << ")";
        if (mode.bits == 32) seen32BitMode_ = true;
        if (nativeCandidate && mode.width == wantedWidth && mode.height == wantedHeight) {
            nativeWidth_ = mode.width;
            nativeHeight_ = mode.height;
            // The same size can turn up in several formats; the greatest depth is kept across the
            // calls.
            nativeBits_ = std::max(nativeBits_, mode.bits);
        }
        (mode.bits == 16 ? resolution16_ : resolution32_).TestMode(mode.width, mode.height);
        displayModes_.push_back(mode);
    }
    resolution32_.FinishModes();
    resolution16_.FinishModes();
}

void GLGraphics::ChooseRes(uint32_t& width, uint32_t& height, bool forBackBuffer, bool wide)
{
    WindowHandler* handler = Window();
    if (wide && handler) handler->SetNativeResolution(true);
    // A native size found during the enumeration goes before the choosers, for wide and 4:3
    // requests alike.
    if (nativeWidth_ != 0 && nativeHeight_ != 0) {
        width = nativeWidth_;
        height = nativeHeight_;
    } else {
        GLWindowResolution& chooser = flags_.display16Bit ? resolution16_ : resolution32_;
        uint32_t dw = 0, dh = 0, bits = 0;
        DesktopSize(handler, dw, dh, bits);
        const bool outside = chooser.IsDesktopAspectOutsideRange();
        // The chooser is asked only when the request agrees with its aspect answer: wide with
        // outside, 4:3 with not outside. In the other cases GetRes is not even called, and the
        // desktop size is used, as it is when GetRes fails.
        if ((wide && !outside) || (!wide && outside) || !chooser.GetRes(width, height)) {
            width = dw;
            height = dh;
        }
    }
    // The sizes are swapped if the screen has been turned since start-up, so 1920 x 1080 becomes
    // 1080 x 1920. This comes last and so applies to whichever branch above supplied the size.
    if (handler && handler->IsPortraitNow() != handler->IsPortraitAtStartup()) {
        LOG_MSG(MSG_COMMENT) << "Orientation changed from original startup orientation";
        std::swap(width, height);
    }
    if (wide) {
        LOG_MSG(MSG_COMMENT) << (forBackBuffer ? "Selecting widescreen res for backbuffer: "
                                               : "Selecting widescreen res for display   : ")
                             << width << " x " << height;
    } else {
        LOG_MSG(MSG_COMMENT) << (forBackBuffer ? "Selecting 4:3 res for backbuffer: " : "Selecting 4:3 res for display   : ")
                             << width << " x " << height;
    }
}

// Besides choosing a size, this switches the window handler to native resolution; the 4:3 call
// leaves that setting alone. In both, forBackBuffer affects only the wording of the log.
void GLGraphics::GetBestWideScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer)
{
    ChooseRes(width, height, forBackBuffer, true);
}

void GLGraphics::GetBest43ScreenRes(uint32_t& width, uint32_t& height, bool forBackBuffer)
{
    ChooseRes(width, height, forBackBuffer, false);
}
