// The resource-usage overlay: texture memory, render targets, alpha masks, the archive cache and
// the cutscene entry caches, refreshed twice a second and drawn over every screen. Ctrl+Alt+M
// switches it on and off while cheats are on; the key is taken before any editor sees it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "gameflow/resource_usage_overlay.h"
#include "platform/keyboard.h"

namespace editor {

class ResourceOverlay : public gameflow::ResourceUsageOverlay, public math::Counter {
public:
    static constexpr float kRefreshSeconds = 0.5f;
    static constexpr int32_t kToggleKey = 'M';

    // Byte figures are bytes; the rest are counts.
    struct Figures {
        int32_t availableEstimate = 0;
        int32_t textureCount = 0;
        int32_t textureMemory = 0;
        int32_t compressedMemory = 0;
        int32_t fullColourMemory = 0;
        int32_t paletteMemory = 0;
        int32_t targetsUsed = 0;
        int32_t targetsFree = 0;
        int32_t targetMemoryUsed = 0;
        int32_t targetMemoryFree = 0;
        int32_t masksUsed = 0;
        int32_t masksFree = 0;
        int32_t maskMemoryUsed = 0;
        int32_t maskMemoryFree = 0;
        int32_t archiveEntries = 0;
        int32_t archiveBytes = 0;
        int32_t effectsUsed = 0;
        int32_t effectsFree = 0;
    };

    // Fills the figures at once, so the first frame already shows them.
    ResourceOverlay();

    void Update(float dt) override;
    void Render(const math::Vec2& position, float lineHeight) override;

    // Asks the graphics device, the resource manager, the render-target pool, the alpha-mask
    // cache, the file system's packs and the cutscene entry caches.
    void Refresh();
    const Figures& GetFigures() const { return figures_; }
    const math::Vec2& GetDrawOffset() const { return drawOffset_; }
    int32_t GetRefreshCount() const { return refreshes_; }

    // The lines the overlay shows for the figures, top to bottom.
    static std::vector<std::string> FormatLines(const Figures& figures);
    // A byte figure with a comma every three digits: 1234567 -> "1,234,567".
    static std::string FormatBytes(int64_t bytes);

    // Ctrl+Alt+M with cheats on: switches the overlay. True when the key was taken.
    static bool HandleKey(const input::KeyState& key, bool cheatsOn);
    static bool IsToggleKey(const input::KeyState& key);
    static void Toggle();
    static bool IsShown() { return gameflow::ResourceUsageOverlay::Get() != nullptr; }
    // Registers the key's listener once; done at start-up, so it hears keys before any state
    // or editor made later.
    static void InstallToggleKey();

private:
    Figures figures_;
    math::Vec2 drawOffset_{0.0f, 0.0f};
    int32_t refreshes_ = 0;
};

} // namespace editor
