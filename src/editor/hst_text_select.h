// The level editor's list: text rows with a filter box, panel "editor_selection_hst".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "editor/ui_selection.h"

namespace hst {

class HSTTextSelect : public editor::UISelection {
public:
    HSTTextSelect(editor::EditorBrush* brush, const std::string& title);
    ~HSTTextSelect() override;

    void Show(bool shown) override;
    void Clear() override;
    void Tick(float dt) override;
    void Scroll(int32_t direction) override;

    void SetItems(const std::vector<std::string>& items, bool sort);
    // Shows the items containing the text (all of them when it is empty).
    void ApplyFilter(const std::string& filter);
    const std::vector<std::string>& GetShownItems() const { return shownItems_; }

private:
    std::vector<std::string> shownItems_;
    std::vector<std::string> allItems_;
    std::string filter_;

    static void OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget);
    void BindEvents(bool bind);
    void RefreshRows() override;

    std::vector<ui::UIWidget*> rows_;
};

} // namespace hst
