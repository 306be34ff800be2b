// The drop-down list: a caption row with a drop button; a release on the button opens a list of
// text options below the caption, a release on an option selects it, shows it as the caption,
// closes the list and fires "selected" (25). While open, the UI manager holds it as its open
// drop-down and offers it the mouse first.
//
// Also the vertical slider: the horizontal slider turned upright (all of it lives in the base).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/ui_manager_input.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace ui {

class UIDropDown : public UIWidget, public UIDropDownOpenFlag {
public:
    static constexpr int32_t kDropButtonSprite = 5;
    static constexpr int32_t kDropBackgroundSprite = 6;
    // Options are indented by this share of the widget's width.
    static constexpr float kOptionIndent = 0.05f;

    UIDropDown(UIWidget* parent, const std::string& name);
    ~UIDropDown() override;

    // ---- Widget operations ----
    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RenderOverlay() override;
    bool OnMouseUp(const math::Vec2& point, int32_t button) override;
    bool OnMouseHeld(const math::Vec2& point, int32_t button) override;
    // Closed: the base test. Open: the caption row and the whole list below it.
    bool HitTest(const math::Vec2& point) override;
    bool HasDrawableImage() const override;
    // Both ignored while the options cover the caption completely.
    void SetText(const std::string& text) override;
    void SetTextW(const std::u16string& text) override;
    void RefreshText() override;
    void RefreshFont() override;
    UIWidget* Clone() override;

    // ---- Open flag (asked by the UI manager's input dispatch) ----
    bool IsOpen() const override { return open_; }
    void SetOpen(bool open) override { open_ = open; }
    void RenderOpenList() override;

    // ---- Options ----
    // Appends an option; the first one added becomes the selection and the caption.
    bool AddOption(const std::string& text);
    // Sets the drop button image (state sprite 5) and places the button at the right end of the
    // caption row; without an image the whole widget is the button.
    void SetDropButton(const std::string& name);
    // Stores the index; a valid one becomes the caption; an open list closes. Fires "selected"
    // (25) with notify.
    void Select(int32_t index, bool notify);

    int32_t GetSelected() const { return selected_; }
    int32_t GetOptionCount() const { return static_cast<int32_t>(options_.size()); }
    // Null outside 0..count-1.
    UITextField* GetOption(int32_t index) const;
    // The option's text as given; empty outside 0..count-1.
    std::u16string GetOptionSourceText(int32_t index) const;

    // Placed from the widget's current rectangle, so the button keeps to the caption row's right
    // end however the widget was moved or resized (panels are refitted to the screen).
    math::Vec2 GetDropButtonPos() const;
    math::Vec2 GetDropButtonSize() const;
    bool GetCoversCompletely() const { return coversCompletely_; }
    void SetCoversCompletely(bool on) { coversCompletely_ = on; }
    bool GetLinkedSize() const { return linkedSize_; }
    void SetLinkedSize(bool on) { linkedSize_ = on; }
    bool GetUseOrigText() const { return useOrigText_; }
    void SetUseOrigText(bool on) { useOrigText_ = on; }
    // Subtracted from the list's position so that an open list stays on the screen.
    const math::Vec2& GetListOffset() const { return listOffset_; }

protected:
    // Sets a sprite up from a name with the widget's texture rectangle (linked size) or the
    // whole texture, and loads it.
    void SetupDropSprite(int32_t index, const std::string& name);
    // Opens or closes the list from the drop button.
    void ToggleOpen();
    // One of the drop-down's own sprites through the widget's sprite drawing (rotation too).
    void DrawDropSprite(UISprite& sprite, const math::Vec2& position, const math::Vec2& size);

    std::vector<UITextField*> options_;
    int32_t selected_ = -1;
    bool open_ = false;
    bool coversCompletely_ = false;
    bool linkedSize_ = true;
    bool useOrigText_ = false;
    math::Vec2 listOffset_{0.0f, 0.0f};
};

// The vertical slider: 0 at the top end of the track, 1 at the bottom.
class UIVerSlider : public UISliderBase {
public:
    UIVerSlider(UIWidget* parent, const std::string& name);
    UIWidget* Clone() override;
    bool IsVertical() const override { return true; }
};

}  // namespace ui
