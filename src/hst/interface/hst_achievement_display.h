// The trophy room's picture: image layers of "level/achievement_scene.lua" placed over the
// screen, each trophy owning a layer shown once earned and one shown before. Newly earned
// trophies pulse, the trophy under the pointer glows, and a click asks the trophy room to show
// the clicked layer's trophy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"

namespace ui {
class UISprite;
}

namespace hst {

class HSTAchievementDisplay {
public:
    static constexpr const char* kSceneFile = "level/achievement_scene.lua";
    static constexpr int32_t kDefaultWidth = 1366;
    static constexpr int32_t kDefaultHeight = 768;
    static constexpr float kPulsePeriod = 2.0f;
    // The glow fades in or out in 1/6 s.
    static constexpr float kGlowSpeed = 6.0f;
    static constexpr float kGlowStrength = 0.35f;

    struct Layer {
        std::unique_ptr<ui::UISprite> sprite;
        int32_t layerID = 0;   // higher is further back
        std::string name;
        math::Counter pulse{kPulsePeriod};
        bool visible = true;
        bool highlighted = false;
        bool hovered = false;
        float glow = 0.0f;     // 0 to 1, follows hovered
    };

    HSTAchievementDisplay();
    virtual ~HSTAchievementDisplay();
    HSTAchievementDisplay(const HSTAchievementDisplay&) = delete;
    HSTAchievementDisplay& operator=(const HSTAchievementDisplay&) = delete;

    // Reads the scene file afresh; false (and no layers) when it cannot be read.
    virtual bool Init();
    virtual void Tick(float dt);
    // The layers are placed in screen units already: offset and scale are not applied.
    virtual void Render(const math::Vec2& offset, float scale);
    virtual void OnKeyDown(int32_t key) {}
    virtual void OnKeyUp(int32_t key) {}
    virtual void OnPointerMove(const math::Vec2& point);
    virtual void OnPointerPress(const math::Vec2& point) {}
    virtual void OnPointerRelease(const math::Vec2& point);

    // The first layer of that name; nothing happens for an unknown name.
    void ShowLayer(const std::string& name);
    void HideLayer(const std::string& name);
    void HighlightLayer(const std::string& name);
    void ResetPulses();

    // Back to front.
    const std::vector<Layer>& GetLayers() const { return layers_; }
    int32_t GetHovered() const { return hovered_; }

protected:
    // Shows the layer's trophy in the trophy room registered with the game flow.
    virtual void OnLayerClicked(const std::string& name);
    // The frontmost visible layer whose picture is opaque at the point; -1 for none.
    int32_t FindLayerAt(const math::Vec2& point) const;
    Layer* FindLayer(const std::string& name);

    int32_t hovered_ = -1;
    std::vector<Layer> layers_;
};

} // namespace hst
