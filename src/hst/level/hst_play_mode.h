// The mode in which customers are served against the level clock: it resumes the level's
// objects, ticks the controller, makes the time-up call once when the clock has run out, and is
// done once no customer group is left and the staff have finished cleaning. On a challenge
// stage with "drop_tray" the inventory empties on a period of its own.
#pragma once

#include <string>

#include "core/math_easing.h"
#include "hst/level/hst_level_mode.h"

namespace hst {

class HSTActor;
class HSTCustomerGroup;
class HSTProp;

class HSTPlayMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "play";
    // The drop-tray period in seconds is kept within these.
    static constexpr float kMinDropPeriod = 1.0f;
    static constexpr float kMaxDropPeriod = 100.0f;

    explicit HSTPlayMode(HSTLevel* level) : HSTLevelMode(level, kName) {}

    bool OnObjectClick(HSTObj* obj, const math::Vec2& position) override;
    void Tick(float& dt) override;
    void Enter() override;
    // A challenge stage without an event whose goal was reached earns its diamond once.
    void Exit() override;
    // The drop tray's countdown.
    void RenderUI(const math::Vec2& offset, float zoom) override;
    void FilterClickable(std::vector<HSTObj*>& candidates) override;
    bool AllowsGameMenu() const override { return true; }
    // A help mode that hands back to this mode when it closes.
    HSTLevelMode* CreateHelpMode() override;

    bool IsTimeUp() const { return timeUp_; }
    bool IsDropTrayOn() const { return dropTray_; }
    math::Counter& GetDropTimer() { return dropTimer_; }

    // The stage parameter's text as a period: a number below 1 (or no number) is 1, above 100
    // is 100.
    static float ParseDropPeriod(const std::string& text);

protected:
    // Whether "self", "cleaner" or "server" is busy on a prop in a "cleaning" state.
    bool IsStaffCleaning() const;
    // Groups with a member still waiting for the player.
    virtual int32_t CountWaitingGroups() const;
    // The seat test of a customer whose group has a table group.
    bool IsSeatedAtTable(const HSTCustomerGroup& group, const HSTActor& actor) const;
    // The table prop takes the customer's click; null when the customer may not be clicked.
    HSTProp* FindClickTable(const HSTCustomerGroup& group, const HSTActor& actor) const;

private:
    bool timeUp_ = false;
    math::Counter dropTimer_;
    bool dropTray_ = false;
};

} // namespace hst
