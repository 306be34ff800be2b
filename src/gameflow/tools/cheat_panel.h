// The developer cheat panel: named cheats registered by category, shown one per row button, with
// buttons to scroll, go back and close. One static state holds the cheat list and the panel for
// every user. It does anything only while the application's cheats are on, which the shipped
// game never answers, so the panel is reachable only in a developer build.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math_easing.h"
#include "core/math_vector.h"
#include "ui/ui_code_panel.h"

namespace gameflow {

// Runs a cheat (mode 1) or only describes it (mode 0); writes the text its row shows.
using CheatCallback = void (*)(std::string& outText, int32_t mode, void* userData);

struct CheatEntry {
    std::string text = "nothing yet";
    CheatCallback callback = nullptr;
    void* userData = nullptr;
};

struct CheatCategory {
    int32_t hash = -1; // case-insensitive hash of the name; -1 for an empty name
    std::string name;
    std::vector<std::unique_ptr<CheatEntry>> entries;
    int32_t scroll = 0; // first entry shown
};

struct CheatRow {
    CheatEntry* entry = nullptr; // the entry shown, or null
    ui::UIWidget* button = nullptr;
};

class GameCheatUI : public ui::UICodePanel {
public:
    static constexpr float kRefreshSeconds = 0.1f;
    static constexpr const char* kPanelName = "__CHEAT_PANEL";
    // 'c' with a Ctrl key toggles the panel.
    static constexpr uint32_t kToggleKey = 67;

    // Everything the panel shows, shared by every panel object.
    struct CheatState {
        std::string openCategory; // empty: the category list
        std::vector<std::unique_ptr<CheatCategory>> categories;
        std::vector<std::unique_ptr<CheatRow>> rows;
        std::unique_ptr<GameCheatUI> panel;
        bool visible = false;
        int32_t categoryScroll = 0;
        math::Counter refreshTimer{kRefreshSeconds};
    };

    GameCheatUI();
    ~GameCheatUI() override;

    // ---- Further virtual operations ----
    // Row buttons of the panel (12 by default).
    virtual int32_t GetRowCount();
    // Share of the usable screen area the rows take (0.8 by 1.0 by default).
    virtual math::Vec2 GetPanelSize();

    static CheatState& Instance();
    // Joins a category of that name (case-insensitive) or appends a new one.
    static void AddCheat(const std::string& category, CheatCallback callback, void* userData);
    // Takes over the panel and builds its rows; drops every cheat, row and the panel before.
    static void BuildPanel(std::unique_ptr<GameCheatUI> panel);
    static void Update(float frameTime);
    static CheatCategory* FindCategory(const std::string& name);

    static void OnRowClicked(ui::UIWidget* widget);
    static void OnScrollUp();
    static void OnScrollDown();
    static void OnQuit();

    // Frees the panel, the rows and the cheats (program exit, tests).
    static void Shutdown();

    // The panel widget while it exists.
    ui::UIWidget* GetLivePanel() const { return LivePanel(); }

private:
    static void RefreshRows();
};

} // namespace gameflow
