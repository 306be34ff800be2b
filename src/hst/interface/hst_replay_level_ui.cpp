/*
 * Fills the replay screen from the current profile's record of the stage. Show reads the record
 * once and derives the star goals from the difficulty it was made at, so score, stars, bar, hint
 * and trophy agree with one another. The goals, the bar mapping and the button binding are shared
 * with the screen that starts a stage. A stage has to be set before Show, or the panel opens
 * without being filled or bound.
 */
#include "hst/interface/hst_replay_level_ui.h"

#include <cstdio>

#include "core/random.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_start_level_ui.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr int32_t kReplayUITipCount = 5;

// Easy, hard, and normal for any other difficulty.
const char* ReplayUIPick(int32_t difficulty, const char* easy, const char* normal, const char* hard)
{
    if (difficulty == 0) return easy;
    if (difficulty == 2) return hard;
    return normal;
}

} // namespace

void HSTReplayLevelUI::Show()
{
    HSTPopup::Show();
    if (!HeldRoot() || !stage_) return;

    const std::string& name = stage_->Name.GetName();
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    int32_t served = 0, lost = 0, difficulty = 0;
    const int32_t best = profile ? profile->GetLevelRecord(name, served, lost, difficulty) : 0;
    // A best score of 0 counts as no record, whatever else was read. The screen then shows the
    // easy goals, no customers and the bronze trophy.
    if (best <= 0) served = lost = difficulty = 0;

    int32_t goals[3];
    GetStageStarGoals(*stage_, difficulty, goals);
    SetWidgetText("goal_star1", lang::FormatNumber(goals[0]));
    SetWidgetText("goal_star2", lang::FormatNumber(goals[1]));
    SetWidgetText("goal_star3", lang::FormatNumber(goals[2]));
    SetWidgetText("level_name_txt", name);
    SetWidgetText("bank_account_score_txt", lang::FormatNumber(profile ? profile->GetMoney() : 0));
    SetWidgetText("score_txt2", lang::FormatNumber(best));

    ui::UIWidget* stars[3] = {FindWidget("star_1"), FindWidget("star_2"), FindWidget("star_3")};
    for (int i = 0; i < 3; ++i) {
        // Set both ways, since the panel may still show the stars of the stage it was opened for
        // before.
        if (stars[i]) stars[i]->SetVisible(best >= goals[i]);
    }
    if (auto* bar = dynamic_cast<ui::UIProgress*>(FindWidget("progress"))) {
        // The markers are measured from the panel's present layout. Clamping keeps a score far
        // past the third goal at a full bar.
        bar->SetProgress(ScoreToBarFraction(best, goals[0], stars[0], goals[1], stars[1], goals[2], stars[2], bar, true,
                                            false),
                         true);
        bar->SetStateImage(ui::UIProgress::kFullSprite, "progress_bar_horz_full_gold");
    }
    SetWidgetText("customers_lost_score_txt", lang::FormatNumber(lost));
    SetWidgetText("customers_served_score_txt", lang::FormatNumber(served));
    BindButtons("start_level_btn", "btn_close");
    SetWidgetVisible("easteregg_found", profile && profile->GetLevelValue(name, "mouse_found") > 0);

    if (ui::UIWidget* desc = FindWidget("replaylevel_desc")) {
        if (best < goals[2]) {
            // The third goal is known to be missed here, so the last case means exactly two stars.
            const char* encourage = best < goals[0]   ? "encourage_failed_txt"
                                    : best < goals[1] ? "encourage_1star_txt"
                                                      : "encourage_2star_txt";
            char tip[32];
            // The remainder is 0 to 4, so the key runs from "tip_1_txt" to "tip_5_txt".
            std::snprintf(tip, sizeof tip, "tip_%i_txt",
                          static_cast<int>(num::GetRandom().NextUInt() % kReplayUITipCount) + 1);
            // Two looked-up texts are joined, so the finished text is set here and not a key as
            // below.
            desc->SetTextW(lang::StrMan::GetTextOrDefault(encourage) + u" " + lang::StrMan::GetTextOrDefault(tip));
        } else {
            desc->SetText("try_again_later_txt");
        }
    }
    SetWidgetText("difficulty_txt", ReplayUIPick(difficulty, "diff_easy_txt", "diff_normal_txt", "diff_hard_txt"));
    SetWidgetImage("trophy_img", ReplayUIPick(difficulty, "ui_trophy_bronze", "ui_trophy_silver", "ui_trophy_gold"));
}

} // namespace hst
