// The award popup of the achievement system: one panel, shown once per awarded achievement,
// highest priority first, each after the previous one has closed.
#include <string>
#include <vector>

#include "audio/audio_manager.h"
#include "core/string_utils.h"
#include "gameflow/screens/achievement_popup.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

void AchievementPopupApplyOptions(UIPopup* popup)
{
    if (!popup) return;
    // As the manager's registration bits for "holds warnings" and "close on back" set them.
    popup->HoldsWarnings = true;
    // A popup not limited to its default widget may close on back. A limited one may do so only if
    // that widget exists: DefaultOnly with no default widget gives false.
    popup->CloseOnBack = !popup->DefaultOnly || popup->GetDefaultWidget() != nullptr;
}

bool AchievementSplitIcon(const std::string& icon, std::string& name, std::vector<std::string>& endings)
{
    std::string args;
    num::SplitNameAndArgs(icon, name, args, '[', ']');
    endings.clear();
    // An unchanged name means there was no bracket part. The name has been written even then, but
    // the endings stay empty.
    if (name == icon) return false;
    num::TokenizeSettings settings;
    settings.text = args;
    settings.separators = "|";
    // Empty parts keep their place, because callers tell the endings apart by index. Without this,
    // "cup[|_on]" would yield "_on" as the first ending and show it for the locked state.
    settings.keepEmpty = true;
    endings = num::Tokenize(settings);
    return true;
}

// Adds the award panel without showing it; ShowNextPopup returns null as long as awardPopup_ is
// missing. If the panel cannot be added, award popups are switched off.
void Achievements::ShowAchievementPopup()
{
    awardPopup_ = UIPopupManager::Instance().AddPopupFile(achievement_widgets::kAwardPopupFile, achievement_widgets::kClose);
    if (awardPopup_) {
        AchievementPopupApplyOptions(awardPopup_);
    } else {
        SetPopupEnabled(false);
    }
}

// Starts at most one popup per call, so it has to be called again to work through the queue.
AchievementInfo* Achievements::ShowNextPopup()
{
    std::vector<AchievementInfo*>& pending = pendingPopups_;
    if (pending.empty() || !awardPopup_) return nullptr;
    if (awardPopup_->GetPanel()) {
        const UIPopupManager& popups = UIPopupManager::Instance();
        const std::string& name = awardPopup_->GetName();
        // A requested show or hide counts as busy too. Otherwise the next award could overwrite
        // the panel's texts while the current one is still on its way in or out.
        if (awardPopup_->IsShown() || awardPopup_->IsBusy() || popups.IsShowPending(name) || popups.IsHidePending(name)) {
            return nullptr;
        }
    }
    // Taken from the back, so pendingPopups_ has to be ordered with the highest priority last.
    AchievementInfo* row = pending.back();
    pending.pop_back();
    if (!row) return nullptr;
    if (!row->sound.empty()) audio::AudioManager::GetInstance().PlaySound(row->sound, false);
    // Filled before it is shown, so the panel does not come up with the texts of the previous
    // award. The event fires last, once the showing has been requested.
    FillPopup(row);
    ShowPopupPanel();
    GetShownEvent().Fire(row);
    return row;
}

void Achievements::FillPopup(const AchievementInfo* row)
{
    if (!row || !awardPopup_) return;
    std::string suffix;
    GetLevel(row, &suffix);
    if (ui::UIWidget* header = awardPopup_->GetWidget(achievement_widgets::kAwardHeader)) header->SetText(row->header + suffix);
    if (ui::UIWidget* body = awardPopup_->GetWidget(achievement_widgets::kAwardBody)) body->SetText(row->body + suffix);
    ui::UIWidget* icon = awardPopup_->GetWidget(achievement_widgets::kAwardIcon);
    if (!icon) return;
    std::string name;
    std::vector<std::string> endings;
    if (AchievementSplitIcon(row->icon, name, endings)) {
        // An award is achieved by definition, so the second ending applies: "cup[_off|_on]" with
        // suffix "_2" gives "cup_2_on".
        icon->SetImage(0, name + suffix + (endings.size() >= 2 ? endings[1] : std::string()));
    } else {
        icon->SetImage(0, row->icon + suffix);
    }
}

void Achievements::ShowPopupPanel()
{
    if (!awardPopup_) return;
    UIPopupManager::Instance().ShowPopup(awardPopup_->GetName(), 0, 0, false, true);
}

} // namespace gameflow
