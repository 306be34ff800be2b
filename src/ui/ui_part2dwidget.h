// A particle system inside a panel: sparkles over a button, confetti over a result screen. The
// system emits over the widget's rectangle every frame and is drawn in the widget's own pass
// or, with force-on-top, in the UI's overlay pass.
#pragma once

#include <memory>
#include <string>

#include "ui/ui_widget.h"

namespace part2d {
class Part2D;
}

namespace ui {

class UIPart2DWidget : public UIWidget {
public:
    UIPart2DWidget(UIWidget* parent, const std::string& name);
    ~UIPart2DWidget() override;

    bool Load(const script::LuaObject& table) override;
    bool SaveProperties(script::WriteLua& writer) override;
    bool Update(float dt) override;
    bool Render(bool force) override;
    void RenderOverlay() override;
    UIWidget* Clone() override;

    // Takes a system of the file from the particle cache (so widgets share one parsed file);
    // "" gives the system back. The file already running is refused with a warning and keeps
    // running.
    void SetPartFile(const std::string& name);
    part2d::Part2D* GetSystem() const { return system_.get(); }
    bool GetForceOnTop() const { return forceOnTop_; }
    void SetForceOnTop(bool on) { forceOnTop_ = on; }

private:
    void RenderSystem();

    // Gives a system back to the particle cache.
    struct CacheRelease {
        void operator()(part2d::Part2D* system) const;
    };

    std::unique_ptr<part2d::Part2D, CacheRelease> system_;
    // As asked for, kept for saving when the file does not load.
    std::string partFile_;
    bool forceOnTop_ = false;
};

} // namespace ui
