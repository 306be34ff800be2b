// During play the player clicks objects to read their help pages; the world stands still
// meanwhile and play continues where it was once the help closes.
#pragma once

#include <string>

#include "hst/level/hst_level_mode.h"

namespace ui {
class UIWidget;
}

namespace hst {

class HSTHelpUI;

class HSTHelpMode : public HSTLevelMode {
public:
    static constexpr const char* kName = "help";
    static constexpr const char* kFirstPage = "help_001";

    // Hands back to the play mode when done.
    HSTHelpMode(HSTLevel* level, HSTLevelMode* playMode) : HSTLevelMode(level, kName) { SetNextMode(playMode); }

    ~HSTHelpMode() override;

    bool OnObjectClick(HSTObj* obj, const math::Vec2& position) override;
    // The world stands still; a help screen closed by its own button ends the mode too.
    void Tick(float& dt) override;
    void Enter() override;
    void Exit() override;
    // Only objects with a help page of their own.
    void FilterClickable(std::vector<HSTObj*>& candidates) override;
    // The help screen's callbacks.
    virtual void Close();
    virtual void ShowIntro() { ShowPage(kFirstPage); }

    // The page an object opens: its data string and "_001".
    static std::string PageFor(const HSTObj& obj);

protected:
    // Shows the page on the help screen; false while there is no help screen to show it on.
    virtual bool ShowPage(const std::string& page);
    virtual bool IsPageShown() const;

private:
    // The process-wide help screen when its panel exists.
    static HSTHelpUI* Screen();
    // Takes the root's click back, so that no click reaches a mode that is gone.
    void Unbind();
    static void OnRootClick(void* object, int32_t event, ui::UIWidget* widget);

    ui::UIWidget* boundRoot_ = nullptr;
    bool opened_ = false;
};

} // namespace hst
