// The prop choice screens: "menu_screen" lists every prop menu of the current map region in a
// scroll list, "menu_item" shows one prop menu alone. Each entry offers the two props of a slot;
// a click records the choice in the controller at once and refreshes the shop's counters.
#pragma once

#include <cstdint>
#include <string>

#include "hst/interface/hst_popup.h"

namespace hst {

struct HSTPropMenuInfo;

class HSTPropMenuUI : public HSTPopup {
public:
    explicit HSTPropMenuUI(HSTLevel* level) : HSTPopup(level, true, true, true) {}

    void Show() override;
    std::string GetPanelName() const override { return "menu_screen"; }
    // The clicked choice widget's user data is its prop menu; its siblings show the choice.
    virtual void ChooseFirst(int32_t event, ui::UIWidget* widget);
    virtual void ChooseSecond(int32_t event, ui::UIWidget* widget);
    virtual void Close(int32_t event, ui::UIWidget* widget);

protected:
    HSTPropMenuUI(HSTLevel* level, bool dims, bool pauses) : HSTPopup(level, dims, pauses, true) {}
    // Marks the choice on the two entry buttons, records it and tells the shop.
    void Choose(ui::UIWidget* entry, const HSTPropMenuInfo* menu, bool first, bool forceSound);
};

class HSTMenuSelectUI : public HSTPropMenuUI {
public:
    explicit HSTMenuSelectUI(HSTLevel* level) : HSTPropMenuUI(level, true, false) {}

    void Show() override;
    std::string GetPanelName() const override { return "menu_item"; }
    void ChooseFirst(int32_t event, ui::UIWidget* widget) override;
    void ChooseSecond(int32_t event, ui::UIWidget* widget) override;

    // Set before Show.
    void SetMenu(const HSTPropMenuInfo* menu) { menu_ = menu; }
    const HSTPropMenuInfo* GetMenu() const { return menu_; }

    // Fills one entry with the slot's two props, or with its unlock stage while the stage is
    // outside the menu's range. False without an entry or when the slot has fewer than two props.
    static bool SetupPropMenuItem(ui::UIWidget* entry, const HSTPropMenuInfo* menu, HSTLevel* level,
                                  const ui::UIWidget::EventDelegate& onFirst,
                                  const ui::UIWidget::EventDelegate& onSecond);

protected:
    const HSTPropMenuInfo* menu_ = nullptr;
};

} // namespace hst
