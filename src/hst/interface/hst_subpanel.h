// A page of the slide-out menus, filling the holder widget that owns it.
#pragma once

namespace ui {
class UIWidget;
}

namespace hst {

class HSTSubpanel {
public:
    explicit HSTSubpanel(ui::UIWidget* holder) : holder_(holder) {}
    virtual ~HSTSubpanel() = default;
    HSTSubpanel(const HSTSubpanel&) = delete;
    HSTSubpanel& operator=(const HSTSubpanel&) = delete;

    // Fills the widgets; called when the page is switched in.
    virtual void Refresh() {}
    // Every frame while it is the current page.
    virtual void Update(float) {}

    ui::UIWidget* GetHolder() const { return holder_; }
    bool IsActive() const { return active_; }
    void SetActive(bool active) { active_ = active; }

private:
    ui::UIWidget* holder_;
    bool active_ = false;
};

} // namespace hst
