/*
 * Adds the game's own behaviour around the framework's achievement handling. Update, Award,
 * GetProgressText and ShowAchievementPopup run the base version first and then adjust its result,
 * while FillPopup and ShowPopupPanel do their work without it. ShowPopupPanel sets the timer that
 * Update runs down while the popup is shown.
 */
#include "game/rules/zel_achievements.h"

#include "core/hashed_name.h"
#include "core/named_set.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievement_popup.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "ui/ui_widget.h"

namespace {

bool IsNamed(const gameflow::AchievementInfo& row, const char* name)
{
    return num::HashName(row.name, true) == num::HashName(name, true);
}

} // namespace

void ZELAchievements::Update(float frameSeconds)
{
    gameflow::Achievements::Update(frameSeconds);
    gameflow::UIPopup* popup = GetAwardPopup();
    // The timer stands still while the popup is not shown.
    if (!popup || !popup->IsShown()) return;
    popupTimer_.Tick(frameSeconds);
    if (popupTimer_.remaining >= 0.0f) return;
    // Asked again every period while the popup stays up.
    popupTimer_.remaining = popupTimer_.duration;
    gameflow::UIPopupManager::Instance().HidePopup(popup->GetName(), 0, 0, false);
}

void ZELAchievements::Award(gameflow::AchievementInfo* row, int32_t level)
{
    gameflow::Achievements::Award(row, level);
    if (!row) return;
    if (hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile()) {
        // Each call appends the name without looking for an earlier entry; without a current
        // profile nothing is noted.
        profile->GetNewAchievements().emplace_back(row->name);
    }
}

void ZELAchievements::GetProgressText(std::string& out, const gameflow::AchievementInfo* row, float* ratio)
{
    if (!row) {
        out.clear();
        return;
    }
    // The base call gets the ratio pointer; the cases below replace only the text.
    gameflow::Achievements::GetProgressText(out, row, ratio);
    const bool has = HasAchievement(row->name, 1);
    if (IsNamed(*row, "achieve_earn1000")) {
        // Until the achievement is earned, the text from the base call stays.
        if (has) out = lang::FormatNumber(1000) + "/" + lang::FormatNumber(1000);
    } else if (IsNamed(*row, "achieve_earn10000")) {
        if (has) out = lang::FormatNumber(10000) + "/" + lang::FormatNumber(10000);
    } else if (IsNamed(*row, "achieve_first3star")) {
        out = has ? "1/1" : "0/1";
    }
}

void ZELAchievements::ShowAchievementPopup()
{
    gameflow::Achievements::ShowAchievementPopup();
    // A notice of the application waits for no award.
    if (gameflow::UIPopup* popup = GetAwardPopup()) popup->HoldsWarnings = false;
}

void ZELAchievements::FillPopup(const gameflow::AchievementInfo* row)
{
    gameflow::UIPopup* popup = GetAwardPopup();
    if (!row || !popup) return;
    std::string suffix;
    // The same level suffix goes behind the header, the body and the icon name.
    GetLevel(row, &suffix);
    if (ui::UIWidget* header = popup->GetWidget(gameflow::achievement_widgets::kAwardHeader)) {
        header->SetText(row->header + suffix);
    }
    if (ui::UIWidget* body = popup->GetWidget(gameflow::achievement_widgets::kAwardBody)) {
        body->SetText(row->body + suffix);
    }
    ui::UIWidget* icon = popup->GetWidget(gameflow::achievement_widgets::kAwardIcon);
    // A row without an icon name leaves the picture already in the widget.
    if (icon && !row->icon.empty()) icon->SetImage(0, row->icon + suffix);
}

void ZELAchievements::ShowPopupPanel()
{
    gameflow::UIPopup* popup = GetAwardPopup();
    if (!popup) return;
    gameflow::UIPopupManager::Instance().ShowPopup(popup->GetName(), 0, 0, false, true);
    // The duration is set as well because Update reloads the remaining time from it.
    popupTimer_.duration = kPopupSeconds;
    popupTimer_.remaining = kPopupSeconds;
}
