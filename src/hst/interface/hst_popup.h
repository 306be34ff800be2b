// The base of the framework's modal screens over a level or a menu: a thin controller over one
// panel that the game flow's popup manager owns. It shows and hides the panel, binds the panel's
// widgets to its handlers, and may pause the level and dim the screen while it is open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/delegate.h"
#include "core/math_vector.h"
#include "ui/ui_widget.h"

namespace gameflow {
class UIPopup;
}

namespace hst {

class HSTLevel;

// One untextured quad of the colour over the whole screen: the dimming behind a modal screen.
void DrawScreenDim(uint32_t argb);

class HSTPopup {
public:
    // What a screen hands its owner's choice back through: the two event arguments of the click.
    using Delegate = num::Delegate<int32_t, ui::UIWidget*>;

    static constexpr float kDefaultDimAlpha = 0.6f;

    HSTPopup(HSTLevel* level, bool dimsScreen, bool pausesLevel, bool fitsBackPanel);
    virtual ~HSTPopup();
    HSTPopup(const HSTPopup&) = delete;
    HSTPopup& operator=(const HSTPopup&) = delete;

    // Nothing here; screens with animations count on it every frame.
    virtual void Update(float frameTime) {}
    // Shows the panel (again, re-binding, when it is open already).
    virtual void Show();
    // Nothing on a closed popup.
    virtual void Hide();
    // A panel is held and its root is visible.
    virtual bool IsOpen() const;
    // A black quad over the whole screen while the popup dims it; the arguments are ignored.
    virtual void RenderDim(const math::Vec2& offset, float zoom);
    // The panel file is "ui/" + name + ".ui"; every screen names its own.
    virtual std::string GetPanelName() const { return {}; }

    // The held panel while open, else the manager's popup of the panel name (loaded on demand;
    // not kept).
    gameflow::UIPopup* GetPanel() const;
    // Null when the panel or the widget is missing.
    ui::UIWidget* FindWidget(const std::string& name) const;
    // Binds the widget's event slot; nothing when the panel or the widget is missing.
    void SetWidgetEvent(const std::string& name, const ui::UIWidget::EventDelegate& delegate,
                        int32_t event = ui::UIWidget::EVENT_LMB_RELEASE);

    HSTLevel* GetLevel() const { return level_; }
    void SetLevel(HSTLevel* level) { level_ = level; }
    bool DimsScreen() const { return dimsScreen_; }
    bool PausesLevel() const { return pausesLevel_; }
    // Read by the next Show; a screen whose owner decides per run sets it first.
    void SetPausesLevel(bool on) { pausesLevel_ = on; }
    bool FitsBackPanel() const { return fitsBackPanel_; }
    float GetDimAlpha() const { return dimAlpha_; }
    void SetDimAlpha(float alpha) { dimAlpha_ = alpha; }

protected:
    // The held panel's root while it still exists; null when closed.
    ui::UIWidget* HeldRoot() const;
    // A visible widget of the panel, or nothing when it is missing.
    void SetWidgetVisible(const std::string& name, bool visible) const;
    void SetWidgetText(const std::string& name, const std::string& text) const;
    void SetWidgetImage(const std::string& name, const std::string& picture) const;

    // A screen that moves itself in asks the popup manager to show it without the shared show
    // animation, whose moves would start from the screen's own start and end there.
    bool showsWithoutAnimation_ = false;

private:
    void FitBackPanel(ui::UIWidget* root) const;

    gameflow::UIPopup* panel_ = nullptr;
    HSTLevel* level_;
    bool pausesLevel_;
    bool dimsScreen_;
    bool fitsBackPanel_;
    float dimAlpha_ = kDefaultDimAlpha;
    // The popup manager may drop its popups and the UI manager its panels behind our back.
    ui::UIWidget* root_ = nullptr;
    std::shared_ptr<const bool> rootAlive_;
};

} // namespace hst
