// The overlay over the world map: the buttons to the trophy room and to the main menu, one tab
// per map region (a plain and a highlighted picture) and the two counters.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class UIWidget;
}

namespace hst {

class HSTMapUI {
public:
    static constexpr const char* kPanelName = "map";
    static constexpr const char* kTrophyButton = "btn_trophy";
    static constexpr const char* kMenuButton = "btn_menu";
    static constexpr const char* kTrophyState = "achievements";
    static constexpr const char* kTransition = "fade";
    static constexpr const char* kAchievementCounterBg = "achievement_counter_bg";
    static constexpr const char* kAchievementCounter = "achievement_counter";
    static constexpr const char* kTrophyCounterBg = "trophy_counter_bg";
    static constexpr const char* kTrophyCounter = "trophy_counter";
    static constexpr const char* kDiamondCounter = "metagame_diamonds";
    // "tab_env" is this long; the region's number follows it.
    static constexpr size_t kTabPrefixLength = 7;

    HSTMapUI();
    // Hides the panel.
    virtual ~HSTMapUI();
    HSTMapUI(const HSTMapUI&) = delete;
    HSTMapUI& operator=(const HSTMapUI&) = delete;

    // Marks the current region's tab and greys out the tabs of locked regions.
    virtual void Refresh();
    // Wires the buttons and the region tabs; once.
    virtual void Setup();
    // Shows the map panel alone and fills the counters.
    void Show();
    void Hide();
    // What the menu button does: the map goes away and the main menu comes.
    void GoToMainMenu();

    ui::UIWidget* GetPanel() const { return panel_; }
    const std::vector<ui::UIWidget*>& GetRegionTabs() const { return regionTabs_; }
    const std::vector<ui::UIWidget*>& GetSelectedTabs() const { return selectedTabs_; }
    bool IsSetUp() const { return setUp_; }

    // A click on a region tab: the map shows that region.
    static void OnTab(void* object, int32_t event, ui::UIWidget* widget);

protected:
    ui::UIWidget* FindWidget(const std::string& name) const;

private:
    static void OnTrophy(void* object, int32_t event, ui::UIWidget* widget);
    static void OnMenu(void* object, int32_t event, ui::UIWidget* widget);

    ui::UIWidget* panel_ = nullptr;
    std::vector<ui::UIWidget*> regionTabs_;
    std::vector<ui::UIWidget*> selectedTabs_;
    bool setUp_ = false;
};

} // namespace hst
