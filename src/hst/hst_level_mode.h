// One step of a level's sequence (start, upgrades, prop menu, play, end): the current mode decides
// what the player may click, what a click does and what is drawn over the world. The base answers
// as a mode in which nothing is clickable and nothing happens.
#pragma once

#include <string>
#include <vector>

#include "core/math_vector.h"

namespace hst {

class HSTLevel;
class HSTObj;

class HSTLevelMode {
public:
    HSTLevelMode(HSTLevel* level, std::string name) : name_(std::move(name)), level_(level) {}
    virtual ~HSTLevelMode() = default;
    HSTLevelMode(const HSTLevelMode&) = delete;
    HSTLevelMode& operator=(const HSTLevelMode&) = delete;

    // A click on an object the filter kept, outside cutscenes; true when handled.
    virtual bool OnObjectClick(HSTObj* object, const math::Vec2& world) { return false; }
    // The mode may set the frame time to 0.
    virtual void Tick(float& frameTime) {}
    virtual void Enter() {}
    virtual void Exit() {}
    virtual void Render(const math::Vec2& cameraOffset, float zoom) {}
    virtual void RenderUI(const math::Vec2& cameraOffset, float zoom) {}
    virtual void RenderOverlay(const math::Vec2& cameraOffset, float zoom) {}
    // Edits the objects under the pointer in place; the base keeps none.
    virtual void FilterClickable(std::vector<HSTObj*>& candidates) { candidates.clear(); }
    // Tips show in this mode even when the player switched hints off.
    virtual bool ForcesTips() const { return false; }
    virtual bool AllowsGameMenu() const { return false; }
    virtual bool HasNextMode() const { return nextMode_ != nullptr; }
    virtual HSTLevelMode* GetNextMode() const { return nextMode_; }
    // A new help mode owned by the caller, or null.
    virtual HSTLevelMode* CreateHelpMode() { return nullptr; }
    virtual void OnHoverBegin(HSTObj* object) {}
    virtual void OnHoverEnd(HSTObj* object) {}
    // True swallows a click before any object is looked at.
    virtual bool InterceptClick(const math::Vec2& world) { return false; }

    const std::string& GetName() const { return name_; }
    HSTLevel* GetLevel() const { return level_; }
    bool IsDone() const { return done_; }
    void SetDone(bool done) { done_ = done; }
    void SetNextMode(HSTLevelMode* next) { nextMode_ = next; }

protected:
    HSTLevelMode* nextMode_ = nullptr;
    std::string name_;
    HSTLevel* level_;
    bool done_ = false;
};

} // namespace hst
