// The interface of a level's modes: the level forwards its tick, its three drawing passes, its
// clicks, hover changes and a few questions to the mode that is current. Modes of the level's
// own sequence are entered; a mode reached as another's next mode takes over without Enter.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/math_vector.h"

namespace hst {

class HSTLevel;
class HSTObj;
class HSTTipPopup;

class HSTLevelMode {
public:
    HSTLevelMode(HSTLevel* level, std::string name) : level_(level), name_(std::move(name)) {}
    virtual ~HSTLevelMode() = default;
    HSTLevelMode(const HSTLevelMode&) = delete;
    HSTLevelMode& operator=(const HSTLevelMode&) = delete;

    // True when the click was handled.
    virtual bool OnObjectClick(HSTObj* obj, const math::Vec2& position);
    // The mode may set dt to 0; the rest of the level's tick then uses 0.
    virtual void Tick(float& dt);
    virtual void Enter() {}
    virtual void Exit() {}
    // In the world pass, after the background scene.
    virtual void Render(const math::Vec2& offset, float zoom);
    // After the HUD.
    virtual void RenderUI(const math::Vec2& offset, float zoom);
    // Last in the world pass.
    virtual void RenderOverlay(const math::Vec2& offset, float zoom);
    // Leaves in the list what may be clicked; by default nothing may.
    virtual void FilterClickable(std::vector<HSTObj*>& candidates) { candidates.clear(); }
    virtual bool ForcesTips() const { return false; }
    // A tip the mode shows on its own (not the level's); null when it has none.
    virtual HSTTipPopup* GetModeTipPopup() const { return nullptr; }
    virtual bool AllowsGameMenu() const { return false; }
    virtual bool HasNextMode() const { return next_ != nullptr; }
    virtual HSTLevelMode* GetNextMode() const { return next_; }
    // Owned by the caller; null when the mode offers no help.
    virtual HSTLevelMode* CreateHelpMode() { return nullptr; }
    virtual void OnHoverBegin(HSTObj* obj);
    // Called before OnHoverBegin for the object that takes over.
    virtual void OnHoverEnd(HSTObj* obj);
    // True swallows the click before any object is looked at.
    virtual bool InterceptClick(const math::Vec2& position);

    const std::string& GetName() const { return name_; }
    HSTLevel* GetLevel() const { return level_; }
    bool IsDone() const { return done_; }
    void SetDone(bool done) { done_ = done; }
    void SetNextMode(HSTLevelMode* next) { next_ = next; }

protected:
    // A full-screen quad in the colour (0xAARRGGBB) over whatever was drawn.
    static void DrawScreenQuad(uint32_t colour);
    // Black with alpha = truncate(fraction x 255), the fraction kept within 0 .. 1.
    static uint32_t BlackWithAlpha(float fraction);

    HSTLevel* level_;
    HSTLevelMode* next_ = nullptr;

private:
    std::string name_;
    bool done_ = false;
};

} // namespace hst
