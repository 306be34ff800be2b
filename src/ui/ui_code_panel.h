// Panels built in code instead of a .ui file (cheat menus, capture tools, editor brush panels):
// a builder creates the panel through the UI manager, adds labels, text boxes, buttons, check
// boxes and sliders on a simple grid, binds their events to callbacks, fits the panel around
// them and takes it all down again. Its look comes from virtual operations with defaults that
// derived panels override. Sizes are screen units (a pixel is 1 / screen width across and
// 1 / screen height down).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace ui {

class UICodePanel {
public:
    using Callback = UIWidget::EventDelegate;

    UICodePanel();
    // Clear, then frees the widget list.
    virtual ~UICodePanel();
    UICodePanel(const UICodePanel&) = delete;
    UICodePanel& operator=(const UICodePanel&) = delete;

    // ---- Virtual operations, in slot order ----
    // Sizes the panel around its widgets (at least one cell with its spacing); centred on the
    // screen with centre; then shows it.
    virtual void FitToContent(bool centre);
    // Relative to the panel; through GetCellPositionImpl so that overriding that changes it.
    virtual math::Vec2 GetCellPosition(int32_t column, int32_t row);
    virtual math::Vec2 GetElementSize();
    virtual math::Vec2 GetSpacing();
    virtual math::Vec2 GetCellPositionImpl(int32_t column, int32_t row);
    virtual std::string GetBackgroundImage();
    virtual std::string GetLabelImage();
    virtual std::string GetTextBoxImage();
    virtual std::string GetButtonOffImage();
    virtual std::string GetButtonOverImage();
    virtual std::string GetButtonClickImage();
    virtual std::string GetAltButtonOffImage();
    virtual std::string GetAltButtonOverImage();
    virtual std::string GetCheckedImage();
    virtual std::string GetUncheckedImage();
    virtual std::string GetSliderImage();
    virtual std::string GetSliderThumbImage();
    virtual std::string GetFontName();
    virtual std::string GetEntryImage();
    virtual std::string GetHorizontalJustify();
    virtual std::string GetVerticalJustify();
    virtual std::string GetPanelName();

    // ---- Building ----
    // Re-uses a panel of that name that the UI manager holds (with a warning); else creates one
    // under parent, or as a new top panel without parent.
    UIWidget* CreatePanel(const std::string& name, const math::Vec2& position, UIWidget* parent);
    // Every add answers null without a panel and answers an existing widget of the name unchanged.
    // A size with a negative component stands for GetElementSize().
    UIWidget* AddLabel(const std::string& name, const std::string& text, const math::Vec2& position,
                       const math::Vec2& size);
    UIWidget* AddTextBox(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                         const Callback& onEnter);
    UIWidget* AddButton(const std::string& name, const std::string& text, const math::Vec2& position,
                        const math::Vec2& size, const Callback& onRelease);
    UIWidget* AddCheckBox(const std::string& name, const math::Vec2& position, const Callback& onRelease,
                          bool checked);
    UIWidget* AddSlider(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                        const Callback& onChange);
    UIWidget* AddVerSlider(const std::string& name, const math::Vec2& position, const math::Vec2& size,
                           const Callback& onChange);
    // Unbinds the events it bound and forgets the widgets; deletes the panel when asked to.
    void Clear();

    UIWidget* GetPanel() const { return panel_; }
    const std::vector<UIWidget*>& GetWidgets() const { return widgets_; }
    bool GetRemoveOnClear() const { return removeOnClear_; }
    void SetRemoveOnClear(bool on) { removeOnClear_ = on; }

protected:
    // A size with a negative component becomes GetElementSize().
    math::Vec2 ResolveSize(const math::Vec2& size);
    // Adds to the panel and the widget list; deletes the widget and answers null when the panel
    // refuses it.
    UIWidget* Adopt(UIWidget* widget);
    // The panel while it exists: someone else may delete it (a panel of the same name removed).
    UIWidget* LivePanel() const;

    UIWidget* panel_ = nullptr;
    std::vector<UIWidget*> widgets_;
    bool removeOnClear_ = false;
    // Liveness of the panel and of each listed widget, so that Clear never touches a widget
    // that was deleted meanwhile.
    std::shared_ptr<const bool> panelAlive_;
    std::vector<std::shared_ptr<const bool>> widgetsAlive_;
};

// A scrolling list of option buttons between an up and a down button; the derived list fills the
// items and reacts to the chosen row.
class UICodeScrollPanel : public UICodePanel {
public:
    struct Row {
        std::string text;
        UIWidget* button = nullptr;
    };

    UICodeScrollPanel();
    ~UICodeScrollPanel() override;

    math::Vec2 GetElementSize() override;
    std::string GetFontName() override;
    std::string GetPanelName() override;

    // ---- Further virtual operations ----
    // Rows moved by the up and down buttons.
    virtual int32_t GetScrollStep();
    virtual bool GetAltLayout();
    virtual bool CenterOnScreen();
    virtual void OnSelect(const Row& row) = 0;

    // Builds the rows once: "Up", "Option_01".."Option_<count>", "DOWN", centred and hidden.
    void BuildOptionList(int32_t count);
    // Clamps the scroll offset and shows the items from it on the rows.
    void RefreshRows();
    void ScrollUp();
    void ScrollDown();
    // The row whose button is the widget becomes selected; other widgets are ignored.
    void OnRowClicked(UIWidget* widget);

    const std::vector<Row>& GetRows() const { return rows_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }
    void SetScrollOffset(int32_t offset) { scrollOffset_ = offset; }
    int32_t GetSelectedRow() const { return selectedRow_; }
    std::vector<std::string>& GetItems() { return items_; }

protected:
    std::vector<Row> rows_;
    int32_t scrollOffset_ = 0;
    int32_t selectedRow_ = -1;
    std::vector<std::string> items_;
};

}  // namespace ui
