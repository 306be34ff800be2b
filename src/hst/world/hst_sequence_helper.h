// The hint arrow that walks the player through a short sequence of objects to click: a
// down-pointing arrow stands over the current target for five seconds after every move, and a
// click on the current target moves it on to the next. The level makes, ticks, draws and
// deletes helpers; the targets belong to the level.
#pragma once

#include <cstdint>
#include <vector>

#include "core/hashed_name.h"
#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_sprite.h"

namespace hst {

class HSTLevel;
class HSTObj;
class HSTProp;

class HSTSequenceHelper {
public:
    static constexpr float kShowSeconds = 5.0f;

    explicit HSTSequenceHelper(HSTLevel* level);
    // Takes back the click listener it left with the level.
    virtual ~HSTSequenceHelper();
    HSTSequenceHelper(const HSTSequenceHelper&) = delete;
    HSTSequenceHelper& operator=(const HSTSequenceHelper&) = delete;

    // The non-null objects in order; false without any.
    virtual bool Init(const std::vector<HSTObj*>& objects);
    // The first prop of the name, mapped through the controller's name tables; false (logged)
    // without one.
    virtual bool Init(const num::HashedName& propName);
    // For each item the first prop that grants it; one item without such a prop cancels the
    // whole sequence (logged) and answers false.
    virtual bool Init(const num::HashedNameList& itemNames);
    // Both arguments are ignored: the arrow was placed in screen units when it moved.
    virtual void Render(const math::Vec2& cameraOffset, float zoom);
    virtual void Tick(float frameTime);
    // A click on an object of the current target's name; the current target itself moves the
    // arrow on, any other object only shows it again.
    virtual void OnTargetClicked(HSTObj* object);
    virtual bool IsFinished() const;

    // The level drops an object that goes away from every helper; the arrow moves on when it
    // was the current target.
    void ForgetTarget(const HSTObj* object);

    // Null once finished.
    HSTObj* GetCurrentTarget() const;
    const std::vector<HSTObj*>& GetTargets() const { return targets_; }
    int32_t GetIndex() const { return index_; }
    const ui::UISprite& GetArrow() const { return arrow_; }
    const math::Counter& GetShowTimer() const { return showTimer_; }

private:
    static void OnListenedClick(void* receiver, HSTProp* prop);
    // Places the arrow over the current target, shows it for five seconds and listens for a
    // click on the target's name.
    void UpdateArrow();

    ui::UISprite arrow_;
    int32_t index_ = 0;
    std::vector<HSTObj*> targets_;
    HSTLevel* level_;
    math::Counter showTimer_;
};

} // namespace hst
