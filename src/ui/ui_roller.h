// The roller: a reel of images showing one entry over the whole widget. Given a target entry it
// rolls there entry by entry, each step sliding the old image out and the next in vertically,
// clipped to the widget; the further the target, the faster the steps. It draws only its reel.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "ui/ui_widget.h"

namespace ui {

class UIRollerWidget : public UIWidget {
public:
    struct RollerEntry {
        std::string name;
        UISprite sprite;  // the whole image of that name
    };

    UIRollerWidget(UIWidget* parent, const std::string& name);
    ~UIRollerWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    UIWidget* Clone() override;

    // Steps from one entry to another around the reel. With keep and a direction, along that
    // direction; otherwise the shorter way, which is stored in direction (ties go forward).
    int32_t Distance(int32_t from, int32_t to, int32_t& direction, bool keep) const;
    // Chooses the roll direction of a step when none is set.
    void StartRoll();

    // Appends an entry showing the named image.
    void AddEntry(const std::string& imageName);
    // Starts a roll towards an entry; false (nothing changed) for an index outside the reel.
    bool RollTo(int32_t index);
    // Shows an entry at once, ending any roll; false for an index outside the reel.
    bool SetCurrent(int32_t index);

    int32_t GetEntryCount() const { return static_cast<int32_t>(entries_.size()); }
    const RollerEntry* GetEntry(int32_t index) const;
    int32_t GetCurrentIndex() const { return current_; }
    int32_t GetTargetIndex() const { return target_; }
    int32_t GetDirectionSetting() const { return dirSetting_; }
    void SetDirectionSetting(int32_t direction) { dirSetting_ = direction; }
    int32_t GetRollDirection() const { return rollDir_; }
    const math::Counter& GetStepTimer() const { return stepTimer_; }
    // Taken only when above 0.
    void SetStepDuration(float seconds);

private:
    std::vector<std::unique_ptr<RollerEntry>> entries_;
    int32_t current_ = -1;
    int32_t target_ = -1;
    int32_t dirSetting_ = 1;
    int32_t rollDir_ = 0;
    math::Counter stepTimer_{1.0f};
};

}  // namespace ui
