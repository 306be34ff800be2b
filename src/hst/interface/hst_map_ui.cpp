#include "hst/interface/hst_map_ui.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/screens/achievements.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_state.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

std::string MapUINumbered(const char* format, int32_t number)
{
    char name[64];
    std::snprintf(name, sizeof(name), format, number);
    return name;
}

// The region of a tab's number. The table keeps its records in no stable order, so the tabs go
// by the regions' own numbers, as the refresh marks them.
const HSTMapRegionInfo* MapUIRegionOfTab(int32_t number)
{
    for (const auto& entry : HSTMapRegionData::Instance().GetRecords()) {
        if (entry.second && entry.second->RegionID == number) return entry.second;
    }
    return nullptr;
}

bool MapUIRegionUnlocked(const HSTMapRegionInfo* region)
{
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    return profile && region && region->FirstLevelID <= profile->GetHighestStageUnlocked();
}

// The region whose map is shown; the avatar's region while none is. The tabs mark what the
// player sees: a tab marked for another region than the map shows took no click on it.
const HSTMapRegionInfo* MapUIShownRegion(const HSTMap& map)
{
    if (const HSTMapRegionInfo* shown = map.GetRegion()) return shown;
    return HSTMap::FindRegionForStage(map.GetCurrentWaypoint());
}

// The map of the registered map state, made when needed; null without that state.
HSTMap* MapUIMap()
{
    HSTMapState* state = HSTMapState::Find();
    return state ? state->GetMap() : nullptr;
}

void MapUIShowCounter(ui::UIWidget* background, const char* child, int32_t value)
{
    if (!background) return;
    if (ui::UIWidget* counter = background->FindChild(child)) counter->SetText(num::FormatThousands(value, false));
}

} // namespace

HSTMapUI::HSTMapUI() : panel_(ui::UIManager::Instance().FindPanel(kPanelName)) {}

HSTMapUI::~HSTMapUI() { Hide(); }

ui::UIWidget* HSTMapUI::FindWidget(const std::string& name) const
{
    return panel_ ? panel_->FindChild(name) : nullptr;
}

void HSTMapUI::Show()
{
    if (!panel_) panel_ = ui::UIManager::Instance().FindPanel(kPanelName);
    if (!panel_) return;
    ui::UIManager::Instance().HideAllPanels();
    panel_->Show();
    if (!setUp_) Setup();

    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const int32_t fresh = profile ? static_cast<int32_t>(profile->GetNewAchievements().size()) : 0;
    if (ui::UIWidget* background = FindWidget(kAchievementCounterBg)) {
        background->SetVisible(fresh > 0);
        MapUIShowCounter(background, kAchievementCounter, fresh);
    }
    if (ui::UIWidget* background = FindWidget(kTrophyCounterBg)) {
        const HSTMapState* state = HSTMapState::Find();
        gameflow::Achievements* achievements = state ? state->GetAchievementSystem() : nullptr;
        const int32_t diamonds = achievements ? achievements->GetCounter(kDiamondCounter) : 0;
        // A red badge reading "0" looks like a notice with nothing in it: like the trophies'
        // badge, it shows only with something to count.
        background->SetVisible(diamonds > 0);
        MapUIShowCounter(background, kTrophyCounter, diamonds);
    }
}

void HSTMapUI::Hide()
{
    // The UI manager may have dropped the panel already (a reset, shut-down).
    if (panel_ && ui::UIManager::Instance().FindPanel(kPanelName) == panel_) panel_->Hide();
}

void HSTMapUI::Setup()
{
    if (ui::UIWidget* trophy = FindWidget(kTrophyButton)) {
        trophy->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTMapUI::OnTrophy);
    }
    if (ui::UIWidget* menu = FindWidget(kMenuButton)) menu->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTMapUI::OnMenu);

    regionTabs_.clear();
    selectedTabs_.clear();
    if (HSTMap* map = MapUIMap()) {
        const HSTMapRegionInfo* current = map->GetRegion();
        if (!current) current = HSTMap::GetRegionForStage(map->GetCurrentWaypoint());
        const int32_t count = static_cast<int32_t>(HSTMapRegionData::Instance().GetCount());
        for (int32_t i = 0; i < count; ++i) {
            const HSTMapRegionInfo* region = MapUIRegionOfTab(i + 1);
            ui::UIWidget* tab = FindWidget(MapUINumbered("tab%i", i + 1));
            ui::UIWidget* plain = FindWidget(MapUINumbered("tab_env%i", i + 1));
            ui::UIWidget* selected = FindWidget(MapUINumbered("tab_env%i_selected", i + 1));
            // The tabs end at the first region the panel has no tab for.
            if (!region || !tab || !plain || !selected) break;
            plain->SetActive(MapUIRegionUnlocked(region));
            plain->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTMapUI::OnTab);
            plain->SetVisible(region != current);
            selected->SetVisible(region == current);
            regionTabs_.push_back(plain);
            selectedTabs_.push_back(selected);
        }
    }
    setUp_ = true;
}

void HSTMapUI::Refresh()
{
    HSTMap* map = MapUIMap();
    if (!map) return;
    const HSTMapRegionInfo* current = MapUIShownRegion(*map);
    if (!current || regionTabs_.empty()) return;
    for (size_t i = 0; i < regionTabs_.size(); ++i) {
        const int32_t number = static_cast<int32_t>(i) + 1;
        regionTabs_[i]->SetActive(MapUIRegionUnlocked(MapUIRegionOfTab(number)));
        regionTabs_[i]->SetVisible(current->RegionID != number);
        if (i < selectedTabs_.size()) selectedTabs_[i]->SetVisible(current->RegionID == number);
    }
}

void HSTMapUI::OnTab(void* object, int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    const std::string& name = widget->GetName();
    if (name.size() < kTabPrefixLength) return;
    const int32_t n = std::atoi(name.c_str() + kTabPrefixLength) - 1;
    // Numbers from 1: anything below names no region.
    if (n < 0) return;
    if (n >= static_cast<int32_t>(HSTMapRegionData::Instance().GetCount())) return;
    const HSTMapRegionInfo* region = MapUIRegionOfTab(n + 1);
    if (!region) return;
    HSTMapState* state = HSTMapState::Find();
    HSTMap* map = state ? state->FindMap() : nullptr;
    if (!map) return;
    map->SetMap(region->Name.GetName());
    if (object) static_cast<HSTMapUI*>(object)->Refresh();
}

void HSTMapUI::OnTrophy(void*, int32_t, ui::UIWidget*)
{
    gameflow::GameFlowManager::Instance().GoToState(kTransition, kTrophyState);
}

void HSTMapUI::OnMenu(void* object, int32_t, ui::UIWidget*) { static_cast<HSTMapUI*>(object)->GoToMainMenu(); }

void HSTMapUI::GoToMainMenu()
{
    Hide();
    gameflow::GameFlowManager::Instance().GoToState(kTransition, HSTConfig::Instance().GetMainMenuStateName());
}

} // namespace hst
