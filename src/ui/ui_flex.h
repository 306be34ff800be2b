// An empty widget whose per-frame update and drawing come from code through two hooks.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/ui_widget.h"

namespace ui {

class UIFlexEffect : public UIWidget {
public:
    // Frame time in seconds -> the update's result.
    using UpdateHook = std::function<bool(float dt)>;
    // Forced flag -> the render's result.
    using RenderHook = std::function<bool(bool force)>;

    UIFlexEffect(UIWidget* parent, const std::string& name);
    ~UIFlexEffect() override;

    bool Update(float dt) override;
    bool Render(bool force) override;

    // An empty function removes the hook.
    void SetUpdateHook(UpdateHook hook) { updateHook_ = std::move(hook); }
    void SetRenderHook(RenderHook hook) { renderHook_ = std::move(hook); }
    bool HasUpdateHook() const { return static_cast<bool>(updateHook_); }
    bool HasRenderHook() const { return static_cast<bool>(renderHook_); }

private:
    UpdateHook updateHook_;
    RenderHook renderHook_;
};

} // namespace ui
