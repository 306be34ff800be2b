/*
 * Fills two pieces of interface from the current stage and the player's data: the inventory slots
 * and title of the game screen, and the popup shown before a level. The popup reads the best
 * result, picks the difficulty that goes with it, derives three goals from the stage's scores and
 * sets stars, bar and trophy from them. Widgets are looked up by name, so the names here must
 * match those in the panels.
 */
#include "game/rules/zel_game_ui.h"

#include <algorithm>

#include "core/str_man.h"
#include "core/string_utils.h"
#include "game/rules/zel_util.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

void ZELGameUI::UpdateProgress()
{
    HSTGameUI::UpdateProgress();
    UpdateItemSlots();
}

// Sets shown and hidden alike on each call, so slots come back when the capacity rises. With a
// capacity of 4, slot5 and slot6 disappear together with their backgrounds; a widget the panel
// lacks is passed over.
void ZELGameUI::UpdateItemSlots()
{
    const hst::HSTLevel* level = GetLevel();
    if (!LivePanel() || !level || !level->GetStage()) return;
    const hst::HSTController* controller = level->GetController();
    const int32_t capacity = controller ? controller->GetInventoryCapacity() : kSlotWidgets;
    for (int32_t n = 1; n <= kSlotWidgets; ++n) {
        const bool shown = n <= capacity;
        const std::string slot = "slot" + std::to_string(n);
        if (ui::UIWidget* widget = Find(slot)) widget->SetVisible(shown);
        if (ui::UIWidget* widget = Find(slot + "_bg")) widget->SetVisible(shown);
    }
}

std::string ZELGameUI::GetLevelTitle() const
{
    const hst::HSTLevel* level = GetLevel();
    const hst::HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    return stage ? ZELUtil::FormatLevelNumber(stage->Index, true) : std::string();
}

namespace {

// The key's text, or empty when the language has none.
std::string TextOrEmpty(const std::string& key)
{
    return num::ToString(lang::StrMan::GetInstance().Lookup(key));
}

// These three tables are indexed by difficulty 0 to 2, so their entries must stay in the same
// order.
const char* const kDifficultyTexts[] = {"diff_easy_txt", "diff_normal_txt", "diff_hard_txt"};
const char* const kTrophies[] = {"ui_trophy_bronze", "ui_trophy_silver", "ui_trophy_gold"};
const char* const kBigStars[] = {"star_bronze_big", "star_silver_big", "star_gold_big"};

} // namespace

int32_t ZELStartLevelUI::PickDifficulty(int32_t best, int32_t bestDifficulty, int32_t profileDifficulty)
{
    if (best < 1 || bestDifficulty < 0 || bestDifficulty > 2) return profileDifficulty;
    return bestDifficulty;
}

// The goals are a window on the five scores, shifted by the difficulty: 0 takes scores 1 to 3, 1
// takes 2 to 4, 2 takes 3 to 5. A challenge at difficulty 2 therefore has Score3Star as both its
// first and its third goal.
void ZELStartLevelUI::GetGoals(const hst::HSTStageInfo& stage, int32_t difficulty, int32_t (&goals)[3])
{
    const int32_t scores[5] = {stage.Score1Star, stage.Score2Star, stage.Score3Star, stage.Score4Star,
                               stage.Score5Star};
    // A difficulty out of range (a broken profile) reads as normal.
    const int32_t first = difficulty >= 0 && difficulty <= 2 ? difficulty : 1;
    for (int32_t i = 0; i < 3; ++i) goals[i] = scores[first + i];
    if (stage.Index > kLastRegularStage) goals[2] = goals[0];
}

void ZELStartLevelUI::Show()
{
    hst::HSTPopup::Show();
    // Without its card a node opens nothing: the map says which file is broken.
    if (!HeldRoot()) ZELUtil::ReportBrokenDayFile("ui/" + GetPanelName() + ".ui");
    // The buttons are bound on this path too, though nothing else on the card is filled in without
    // a stage.
    if (!HeldRoot() || !stage_) {
        BindButtons("start_level_btn", "btn_close");
        return;
    }
    const hst::HSTStageInfo& stage = *stage_;
    const bool challenge = stage.Index > kLastRegularStage;
    const std::string& name = stage.Name.GetName();
    if (challenge) {
        SetWidgetText("level_name", lang::StrMan::GetTextA("CHALLENGE_TXT", "Challenge"));
    } else {
        const std::string fallback =
            lang::StrMan::GetTextA("LEVEL_TXT", "Level") + num::FormatString(" %i", static_cast<int>(stage.Index));
        SetWidgetText("level_name", lang::StrMan::GetTextA(name, fallback));
    }

    const hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetCurrentProfile();
    int32_t served = 0;
    int32_t lost = 0;
    // -1 lies outside 0 to 2, so unless the record sets a difficulty, PickDifficulty falls back to
    // the profile's, or to 1 when there is no profile.
    int32_t bestDifficulty = -1;
    const int32_t best = profile ? profile->GetLevelRecord(name, served, lost, bestDifficulty) : 0;
    const int32_t difficulty = PickDifficulty(best, bestDifficulty, profile ? profile->GetDifficulty() : 1);
    int32_t goals[3];
    GetGoals(stage, difficulty, goals);
    const int32_t shownDifficulty = std::clamp(difficulty, 0, 2);

    SetWidgetText("score_txt2", lang::FormatNumber(best));
    SetWidgetText("goal_star1", lang::FormatNumber(goals[0]));
    SetWidgetText("goal_star2", lang::FormatNumber(goals[1]));
    SetWidgetText("goal_star3", lang::FormatNumber(goals[2]));
    const char* const stars[] = {"star_1", "star_2", "star_3"};
    for (int32_t i = 0; i < 3; ++i) {
        SetWidgetVisible(stars[i], best >= goals[i]);
        SetWidgetImage(stars[i], kBigStars[shownDifficulty]);
    }
    for (const char* widget : {"starmarker1", "starmarker2", "star_slot_bronze", "star_slot_silver"}) {
        SetWidgetVisible(widget, !challenge);
    }

    if (auto* bar = dynamic_cast<ui::UIProgress*>(FindWidget("progress"))) {
        float fraction = 0.0f;
        if (challenge) {
            // Leaves room above the single goal: for a goal of 1000 the bar is full at 1200, so
            // 600 gives 0.5 and the goal itself about 0.83. A goal of 0 shows a full bar instead
            // of dividing by zero.
            const float full = static_cast<float>(goals[0]) * kChallengeBarReserve;
            fraction = full > 0.0f ? std::min(static_cast<float>(best) / full, 1.0f) : 1.0f;
        } else {
            fraction = hst::ScoreToBarFraction(best, goals[0], FindWidget(stars[0]), goals[1], FindWidget(stars[1]),
                                               goals[2], FindWidget(stars[2]), bar, true, false);
        }
        bar->SetProgress(fraction, true);
    }

    // Without a profile, or with the stage still locked, the card can be read but offers no start
    // button.
    SetWidgetVisible("start_level_btn", profile && profile->IsStageUnlocked(name));
    BindButtons("start_level_btn", "btn_close");

    SetWidgetVisible("trophy_img", best > 0);
    SetWidgetImage("trophy_img", kTrophies[shownDifficulty]);
    SetWidgetVisible("difficulty_txt", best > 0);
    SetWidgetText("difficulty_txt", TextOrEmpty(kDifficultyTexts[shownDifficulty]));

    const int index = static_cast<int>(stage.Index);
    SetWidgetText("level_title", lang::StrMan::GetTextA(num::FormatString("level_title_%i", index)));
    SetWidgetText("level_desc", lang::StrMan::GetTextA(num::FormatString("level_desc_%i", index)));

    SetWidgetVisible("easteregg", best >= 1 && !challenge);
    SetWidgetVisible("easteregg_found", profile && profile->GetLevelValue(name, "mouse_found") > 0);
    const bool hasEvent = !stage.Event.IsEmpty();
    // The mark for the linked event appears once this stage has a result; the completed mark
    // depends on the event's own level instead.
    SetWidgetVisible("challenge", best >= 1 && hasEvent);
    SetWidgetVisible("challenge_complete", hasEvent && profile && profile->IsLevelComplete(stage.Event.GetName()));
}
