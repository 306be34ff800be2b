// The more-games link table of the game flow, as far as the panel loader calls it. The game
// flow has none yet, so this one binds nothing and hides nothing.
#pragma once

namespace ui {

class UIWidget;

class UIGameLink {
public:
    static UIGameLink& Instance();
    virtual ~UIGameLink() = default;

    // Binds the more-games entries of a freshly loaded panel and hides the widgets reserved
    // for them.
    virtual void OnPanelLoaded(UIWidget* panel) { (void)panel; }
};

} // namespace ui
