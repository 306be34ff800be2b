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
    virtual ~UISelection() = default;
    UISelection(const UISelection&) = delete;
    UISelection& operator=(const UISelection&) = delete;

    virtual void Show(bool) {}
    virtual void Clear() {}
    virtual void Tick(float) {}
    virtual void Scroll(int32_t) {}
    virtual void Hide() {}
    // The brush that receives the picked entries (null when the brush went away).
    virtual void SetBrush(EditorBrush*) {}
    virtual bool CloseOnPick() { return true; }
    // Shows or hides the widget (V).
    virtual void ToggleSelectionVisible() {}
    // False when the widget is missing or hidden.
    virtual bool IsWidgetShown() const { return false; }
    virtual bool IsFinished() const { return false; }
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
    void Hide() override;
    void SetBrush(EditorBrush* brush) override;
    void ToggleSelectionVisible() override;
    bool IsWidgetShown() const override;
    bool IsFinished() const override;

    void SetItems(const std::vector<std::string>& items, bool sort);
    void SetItemsFromFolder(const std::string& pattern, bool stripExtensions, bool clearFirst);
    const std::vector<std::string>& GetItems() const { return items_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }
    ui::UIWidget* GetPanel() const { return panel_; }

private:
    EditorBrush* brush_ = nullptr;
    ui::UIWidget* panel_ = nullptr;
    bool shown_ = false;
    std::string title_;
    int32_t scrollOffset_ = 0;
    bool picked_ = false;
    bool finished_ = false;
    std::vector<std::string> items_;

    static void OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget);
    ui::UIWidget* LivePanel() const;
    void BindEvents(bool bind);
    void RefreshRows();
    void Pick(size_t index);
    void Exit();

    bool savedUIShown_ = true;
    std::vector<ui::UIWidget*> rows_;
    std::shared_ptr<const bool> panelAlive_;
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
    void Hide() override;
    void SetBrush(EditorBrush* brush) override;
    void ToggleSelectionVisible() override;
    bool IsWidgetShown() const override;
    bool IsFinished() const override;

    void SetItemsFromFolder(const std::string& pattern, bool clearFirst);
    // Runs a sprite list ("Sprites" = {{Name = ...}, ...}) and shows the names the sprite set knows.
    void BuildSprite(const std::string& scriptFile, bool clearFirst);
    const std::vector<std::string>& GetItems() const { return items_; }
    int32_t GetScrollOffset() const { return scrollOffset_; }
    ui::UIWidget* GetPanel() const { return panel_; }

private:
    EditorBrush* brush_ = nullptr;
    ui::UIWidget* panel_ = nullptr;
    bool shown_ = false;
    std::string title_;
    int32_t scrollOffset_ = 0;
    bool picked_ = false;
    bool finished_ = false;
    std::vector<std::string> items_;
    math::Vec2 cellSize_{0.0f, 0.0f};

    static void OnWidgetEvent(void* self, int32_t event, ui::UIWidget* widget);
    ui::UIWidget* LivePanel() const;
    void BindControls(bool bind);
    void RefreshCells();
    void Exit();

    bool savedUIShown_ = true;
    std::vector<ui::UIWidget*> cells_;
    std::vector<ui::UIWidget*> captions_;
    std::shared_ptr<const bool> panelAlive_;
};

} // namespace editor
