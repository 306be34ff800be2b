// Two pages of the slide-out menus: the customer kinds of the current stage, and a gallery of
// characters whose biography shows when one is picked.
#pragma once

#include <cstdint>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "hst/interface/hst_subpanel.h"
#include "ui/ui_widget.h"

namespace hst {

class HSTLevel;

class HSTSubpanelCustomers : public HSTSubpanel {
public:
    // Rows "c_info_bg_1" .. "c_info_bg_10"; the first missing one ends the list.
    static constexpr int32_t kMaxRows = 10;

    explicit HSTSubpanelCustomers(ui::UIWidget* holder) : HSTSubpanel(holder) {}

    // One row per customer kind the stage lists; a kind the customer table lacks stays hidden.
    void Refresh() override;

    HSTLevel* GetLevel() const { return level_; }
    void SetLevel(HSTLevel* level) { level_ = level; }

private:
    HSTLevel* level_ = nullptr;
};

class HSTSubpanelWhoswho : public HSTSubpanel {
public:
    static constexpr int32_t kCharacters = 11;
    static constexpr float kSwapSeconds = 0.3f;

    explicit HSTSubpanelWhoswho(ui::UIWidget* holder) : HSTSubpanel(holder) {}

    // Finds the characters "ww_char1" .. "ww_char11", binds their clicks and shows the first
    // one's biography. A running swap goes on.
    void Refresh() override;
    // Moves a swapping pair; the new biography shows when they have changed places.
    void Update(float frameTime) override;
    // A click on a character: it changes places with the selected one.
    virtual void OnCharacterClick(int32_t event, ui::UIWidget* clicked);

    ui::UIWidget* GetCharacter(int32_t index) const;
    int32_t GetSelected() const { return selected_; }
    bool IsSwapping() const { return swapSelected_ != nullptr; }

private:
    static void OnCharacterClickEvent(void* object, int32_t event, ui::UIWidget* widget);

    ui::UIWidget* characters_[kCharacters] = {};
    ui::UIWidget* swapSelected_ = nullptr;
    ui::UIWidget* swapClicked_ = nullptr;
    ui::UIWidget* description_ = nullptr;
    math::Vec2 selectedStart_;
    math::Vec2 clickedStart_;
    math::Counter swap_{kSwapSeconds};
    int32_t selected_ = 0;
};

} // namespace hst
