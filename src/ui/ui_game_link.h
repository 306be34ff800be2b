// The more-games link table of the game flow, as far as the panel loader calls it. The default
// binds nothing and hides nothing; the game flow installs its controller's hook.
#pragma once

namespace ui {

class UIWidget;

class UIGameLink {
public:
    // The installed hook, else the default that does nothing.
    static UIGameLink& Instance();
    // Not owned; null puts the default back.
    static void Install(UIGameLink* link);
    virtual ~UIGameLink() = default;

    // Binds the more-games entries of a freshly loaded panel and hides the widgets reserved
    // for them.
    virtual void OnPanelLoaded(UIWidget* panel) { (void)panel; }
};

} // namespace ui
