/*
 * Collects memory and cache figures from several subsystems, formats them as lines of text and
 * draws them, with a key listener to switch the display. Update decides when Refresh takes a new
 * snapshot into figures_, and Render formats that snapshot anew each time it draws. Render also
 * leaves a vertical offset for its next call, so that a text running past the bottom moves up. The
 * overlay object exists only while shown: Toggle creates or deletes it, while the listener stays
 * for the whole process.
 */
#include "editor/resource_overlay.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>

#include "app/game_application.h"
#include "core/resman.h"
#include "core/vfs.h"
#include "cutscene/vfx_entry_cache.h"
#include "graphics/alpha_mask.h"
#include "graphics/graphics.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"

namespace editor {

namespace {

// Clamps instead of wrapping: 3,000,000,000 becomes 2,147,483,647, where a plain cast would
// typically show a negative figure.
int32_t ToInt(uint64_t value)
{
    return static_cast<int32_t>(std::min<uint64_t>(value, static_cast<uint64_t>(std::numeric_limits<int32_t>::max())));
}

std::string Line(const char* format, int32_t a)
{
    char text[128];
    // snprintf cuts the text at 127 characters plus the terminator, so an overlong value loses its
    // tail and never overruns the buffer. The same holds for the other overloads.
    std::snprintf(text, sizeof text, format, a);
    return text;
}

std::string Line(const char* format, int32_t a, int32_t b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

std::string Line(const char* format, const std::string& a)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a.c_str());
    return text;
}

std::string Line(const char* format, const std::string& a, const std::string& b)
{
    char text[128];
    std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
    return text;
}

// Hears the toggle key for the whole process; registered before any state exists.
class ToggleKeyListener : public input::KeyboardListener {
public:
    void OnKeyDown(const input::KeyState& key) override
    {
        GameApp* application = GameApp::GetInstance();
        // Without an application object, cheats count as off and the key does nothing.
        ResourceOverlay::HandleKey(key, application && application->AreCheatsEnabled());
    }
};

} // namespace

ResourceOverlay::ResourceOverlay() : math::Counter(kRefreshSeconds) { Refresh(); }

void ResourceOverlay::Update(float dt)
{
    Tick(dt);
    // Refreshes only once the counter is below zero, then restarts the full interval. Time
    // overshot is not carried over, so one long frame causes one refresh, not several.
    if (remaining >= 0.0f) return;
    Refresh();
    remaining = duration;
}

void ResourceOverlay::Refresh()
{
    ++refreshes_;
    // Built afresh and stored at the end, so a source that cannot be asked this time shows zeros
    // rather than figures from an earlier refresh.
    Figures f;
    if (Graphics* graphics = Graphics::GetInstance()) {
        uint64_t available = 0;
        if (graphics->GetTextureMemory(available, false)) f.availableEstimate = ToInt(available);
        if (ImageCachePoolBase* pool = graphics->GetImageCachePool()) {
            pool->GetStats(f.targetsUsed, f.targetsFree, f.targetMemoryUsed, f.targetMemoryFree);
        }
    }
    uint32_t surfaces = 0, total = 0, compressedKb = 0, fullColourKb = 0, paletteKb = 0;
    res::ResMan::GetInstance().GetTexMemory(surfaces, total, compressedKb, fullColourKb, paletteKb, false);
    f.textureCount = ToInt(surfaces);
    f.textureMemory = ToInt(total);
    // Widened before multiplying: 4,194,304 KB times 1024 is 2^32, which would wrap to 0 in 32
    // bits. In 64 bits it stays whole and ToInt clamps it.
    f.compressedMemory = ToInt(uint64_t{compressedKb} * 1024);
    f.fullColourMemory = ToInt(uint64_t{fullColourKb} * 1024);
    f.paletteMemory = ToInt(uint64_t{paletteKb} * 1024);
    // Asking must not make the cache: a program without masks has none.
    if (AlphaMaskCache::Exists()) {
        uint32_t usedBytes = 0, usedCount = 0, freeBytes = 0, freeCount = 0;
        AlphaMaskCache::GetInstance().GetStats(usedBytes, usedCount, freeBytes, freeCount);
        f.masksUsed = ToInt(usedCount);
        f.masksFree = ToInt(freeCount);
        f.maskMemoryUsed = ToInt(usedBytes);
        f.maskMemoryFree = ToInt(freeBytes);
    }
    uint32_t entries = 0, bytes = 0;
    vfs::VFS::GetInstance().GetCacheUsage(entries, bytes);
    f.archiveEntries = ToInt(entries);
    f.archiveBytes = ToInt(bytes);
    // The free count comes first in this call, although the overlay prints used before free.
    cutscene::VFXEntryCache::CountEntries(f.effectsFree, f.effectsUsed);
    figures_ = f;
}

std::string ResourceOverlay::FormatBytes(int64_t bytes)
{
    const bool negative = bytes < 0;
    // Through unsigned, so the smallest value has a magnitude too.
    uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(bytes) : static_cast<uint64_t>(bytes);
    std::string digits = std::to_string(magnitude);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits left are a multiple of three. For the seven digits
        // of 1234567 that is at i = 1 (six left) and i = 4 (three left), giving "1,234,567"; the
        // test on i keeps "123456" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

std::vector<std::string> ResourceOverlay::FormatLines(const Figures& f)
{
    const auto bytes = [](int32_t value) { return FormatBytes(value); };
    // Summed in 64 bits, since two figures clamped to 2,147,483,647 add up to more than an int32_t
    // holds.
    const int64_t targetTotal = int64_t{f.targetMemoryUsed} + f.targetMemoryFree;
    const int64_t maskTotal = int64_t{f.maskMemoryUsed} + f.maskMemoryFree;
    return {
        "TEXTURE MEMORY USAGE :",
        Line("    * Available Est. : %s", bytes(f.availableEstimate)),
        Line("    * TexC           : %d", f.textureCount),
        Line("    * TexMem         : %s", bytes(f.textureMemory)),
        Line("    * TexMemComp     : %s", bytes(f.compressedMemory)),
        Line("    * TexMemFullC    : %s", bytes(f.fullColourMemory)),
        Line("    * TexMemPal      : %s", bytes(f.paletteMemory)),
        "RENDER TARGET USAGE  :",
        Line("    * Used / Free    : %d / %d", f.targetsUsed, f.targetsFree),
        Line("    * Total          : %d", f.targetsUsed + f.targetsFree),
        Line("    * Used/Free MemC : %s / %s", bytes(f.targetMemoryUsed), bytes(f.targetMemoryFree)),
        Line("    * Total Mem      : %s", FormatBytes(targetTotal)),
        "ALPHA MASKUSAGE  :",
        Line("    * Used / Free    : %d / %d", f.masksUsed, f.masksFree),
        Line("    * Total          : %d", f.masksUsed + f.masksFree),
        Line("    * Used/Free MemC : %s", bytes(f.maskMemoryUsed)),
        Line("    * Total Mem      : %s", FormatBytes(maskTotal)),
        "ARCHIVE CACHE USAGE  :",
        Line("    * EntryC         : %d", f.archiveEntries),
        Line("    * Total size     : %d", f.archiveBytes),
        "VFX CACHE USAGE  :",
        Line("    * Used / Free    : %d / %d", f.effectsUsed, f.effectsFree),
    };
}

void ResourceOverlay::Render(const math::Vec2& position, float lineHeight)
{
    FontManager& fonts = FontManager::GetInstance();
    const std::vector<std::string> lines = FormatLines(figures_);
    // The offset was worked out by the previous call, so the first frame of a text that is too
    // long is drawn unshifted.
    math::Vec2 at = position + drawOffset_;
    // The top wins over the bottom: text taller than the screen starts at 0 and its last lines run
    // off.
    at.y = std::max(at.y, 0.0f);
    for (const std::string& line : lines) {
        // The line is passed as an argument, so a percent sign in it would not be read as a
        // format.
        fonts.Printf(at, "%s", line.c_str());
        at.y += lineHeight;
    }
    // Where the text ends unshifted decides: judging the shifted text would put the offset back
    // the next frame, and the text would jump up and down every frame.
    const float naturalEnd = std::max(position.y, 0.0f) + lineHeight * static_cast<float>(lines.size());
    // With position.y 0.5 and 22 lines of 0.03, the natural end is 1.16, so the offset becomes
    // -0.16 and the next frame runs from 0.34 to 1.0. Text that fits resets it to 0.
    drawOffset_.y = naturalEnd > 1.0f ? 1.0f - naturalEnd : 0.0f;
}

bool ResourceOverlay::IsToggleKey(const input::KeyState& key)
{
    // The key code comes from the event, but Ctrl and Alt are read from the keyboard state at the
    // time of the call.
    return key.code == kToggleKey && input::IsCtrlDown() && input::IsAltDown();
}

bool ResourceOverlay::HandleKey(const input::KeyState& key, bool cheatsOn)
{
    if (!cheatsOn || !IsToggleKey(key)) return false;
    Toggle();
    return true;
}

void ResourceOverlay::Toggle()
{
    if (IsShown()) gameflow::ResourceUsageOverlay::Delete();
    else gameflow::ResourceUsageOverlay::Set(std::make_unique<ResourceOverlay>());
}

void ResourceOverlay::InstallToggleKey()
{
    // A function-local static is constructed on the first call only, so calling this again adds no
    // second listener, which would toggle the overlay straight back.
    static ToggleKeyListener listener;
    (void)listener;
}

} // namespace editor
