// The list or picture picker an editor opens for its current brush. The host only shows it,
// ticks it, scrolls it and hands it the brush; a click on an entry reaches the brush's OnPicked.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_vector.h"

namespace ui {
class UIWidget;
}

namespace editor {

class EditorBrush;

class UISelection {
public:
    UISelection() = default;
    // Restores the UI's shown flag and hides the panel (which stays loaded for the next picker).
    virtual ~UISelection();
    UISelection(const UISelection&) = delete;
    UISelection& operator=(const UISelection&) = delete;

    virtual void Show(bool) {}
    virtual void Clear() {}
    virtual void Tick(float) {}
    virtual void Scroll(int32_t) {}
    virtual void Hide();
    // The brush that receives the picked entries (null when the brush went away).
    virtual void SetBrush(EditorBrush* brush) { brush_ = brush; }
    virtual bool CloseOnPick() { return true; }
    // Shows or hides the widget (V).
    virtual void ToggleSelectionVisible();
    // False when the widget is missing or hidden.
    virtual bool IsWidgetShown() const;
    virtual bool IsFinished() const { return finished_; }

    int32_t GetScrollOffset() const { return scrollOffset_; }
    ui::UIWidget* GetPanel() const { return panel_; }

protected:
    // Finds the panel by its name among the loaded ones, else loads its file, and titles it.
    UISelection(EditorBrush* brush, const std::string& title, const char* panelName, const char* panelFile);
    // The panel while it exists.
    ui::UIWidget* LivePanel() const;
    // Hides the panel and ends the brush.
    void Exit();
    // Hands the entry to the brush; the next tick hides the panel.
    void Pick(const std::string& entry);
    // A text list's widget event: the slider, the arrows, Exit, or a row over the items shown.
    void OnTextListEvent(int32_t event, ui::UIWidget* widget, const std::vector<ui::UIWidget*>& rows,
                         const std::vector<std::string>& items);
    virtual void RefreshRows() {}

    EditorBrush* brush_ = nullptr;
    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    bool shown_ = false;
    std::string title_;
    int32_t scrollOffset_ = 0;
    bool picked_ = false;
    bool finished_ = false;
    bool savedUIShown_ = true;

private:
    // Only a picker that looked its panel up gives the UI's flag back.
    bool ownsUIFlag_ = false;
};

// 19 text rows with arrows and a slider: panel "editor_selection".
class TextSelect : public UISelection {
public:
    TextSelect(EditorBrush* brush, const std::string& title);
    ~TextSelect() override;

    void Show(bool shown) override;
    void Clear() override;
    void Tick(float dt) override;
    void Scroll(int32_t direction) override;

    void SetItems(const std::vector<std::string>& items, bool sort);
    void SetItemsFromFolder(const std::string& pattern, bool stripExtensions, bool clearFirst);
    const std::vector<std::string>& GetItems() const { return items_; }

private:
    std::vector<std::string> items_;

    static void OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget);
    void BindEvents(bool bind);
    void RefreshRows() override;

    std::vector<ui::UIWidget*> rows_;
};

// 36 picture cells with captions: panel "editor_panel".
class UISpriteSet : public UISelection {
public:
    UISpriteSet(EditorBrush* brush, const std::string& title);
    ~UISpriteSet() override;

    void Show(bool shown) override;
    void Clear() override;
    void Tick(float dt) override;
    void Scroll(int32_t direction) override;

    void SetItemsFromFolder(const std::string& pattern, bool clearFirst);
    // Runs a sprite list ("Sprites" = {{Name = ...}, ...}) and shows the names the sprite set knows.
    void BuildSprite(const std::string& scriptFile, bool clearFirst);
    const std::vector<std::string>& GetItems() const { return items_; }

private:
    std::vector<std::string> items_;
    math::Vec2 cellSize_{0.0f, 0.0f};

    static void OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget);
    void BindControls(bool bind);
    void RefreshCells();

    std::vector<ui::UIWidget*> cells_;
    std::vector<ui::UIWidget*> captions_;
};

} // namespace editor
