#include "hst/interface/hst_end_level_ui.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "audio/audio_manager.h"
#include "core/string_utils.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_start_level_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "scene/vfx/vfx_system.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr const char* kEndUICountLoop = "score_count_loop";
constexpr const char* kEndUIBar = "progressbar";
constexpr const char* kEndUIScoreText = "score_txt";
constexpr const char* kEndUIEarnedText = "bank_account_earned_txt";
constexpr const char* kEndUIBankText = "bank_account_score_txt";
constexpr const char* kEndUIEventName = "challenge_name_txt";
constexpr const char* kEndUIStars[3] = {"star1", "star2", "star3"};
constexpr const char* kEndUIWinPictures[4] = {"endlevel_img_win00", "endlevel_img_win01", "endlevel_img_win02",
                                              "endlevel_img_win03"};
constexpr const char* kEndUIDifficultyText = "difficulty_txt";
// Stages past this index have no mouse to find.
constexpr int32_t kEndUIMaxMouseIndex = 60;

void EndUIOnExit(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTEndLevelUI*>(object)->OnExit(event, widget);
}

void EndUIOnMap(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTEndLevelUI*>(object)->OnMap(event, widget);
}

// Easy, hard, and normal for any other difficulty, as the stars' pictures go.
const char* EndUIDifficultyKey(int32_t difficulty)
{
    if (difficulty == 0) return "diff_easy_txt";
    if (difficulty == 2) return "diff_hard_txt";
    return "diff_normal_txt";
}

std::string EndUIPlus(int32_t amount)
{
    return "+" + lang::FormatNumber(amount);
}

// The day's event by the goal text its panel showed; a challenge level, or an event the table
// lacks, goes by the plain word.
std::string EndUIEventTitle(const HSTStageInfo& stage)
{
    const std::string& event = stage.Event.GetName();
    const HSTEventInfo* info = event.empty() ? nullptr : HSTEventData::Instance().Find(event);
    return info && !info->GoalText.empty() ? info->GoalText : std::string("CHALLENGE_TXT");
}

} // namespace

bool HSTEndLevelUI::GetBar(ui::UIProgress*& bar, ui::UIWidget* (&stars)[3]) const
{
    bar = dynamic_cast<ui::UIProgress*>(FindWidget(kEndUIBar));
    for (int i = 0; i < 3; ++i) stars[i] = FindWidget(kEndUIStars[i]);
    return bar != nullptr;
}

int32_t HSTEndLevelUI::BarScore(float fraction) const
{
    ui::UIProgress* bar = nullptr;
    ui::UIWidget* stars[3];
    GetBar(bar, stars);
    return BarFractionToScore(fraction, starScores_[0], stars[0], starScores_[1], stars[1], starScores_[2], stars[2],
                              bar, challenge_);
}

void HSTEndLevelUI::Show()
{
    pulse_.remaining = pulse_.duration;
    countUp_.remaining = countUp_.duration;
    lastShownScore_ = 0;
    overflowProgress_ = 0.0f;
    fullBarScore_ = 0;
    finalFraction_ = 0.0f;
    HSTPopup::Show();
    HSTLevel* level = GetLevel();
    if (!HeldRoot() || !level) return;

    won_ = level->HasReachedFirstStarGoal();
    challenge_ = level->IsChallenge();
    audio::AudioManager::GetInstance().StartLoopByName(kEndUICountLoop);
    for (int i = 0; i < 3; ++i) starScores_[i] = level->GetStarGoal(i + 1);
    const HSTController* controller = level->GetController();
    finalScore_ = controller ? controller->GetScore() : 0;
    starCash_ = controller ? controller->GetStarCashEarned() : 0;

    SetWidgetText("goal_star1", lang::FormatNumber(starScores_[0]));
    SetWidgetText("goal_star2", lang::FormatNumber(starScores_[1]));
    SetWidgetText("goal_star3", lang::FormatNumber(starScores_[2]));
    SetWidgetVisible("starslot_bronze", !challenge_);
    SetWidgetVisible("starslot_silver", !challenge_);
    SetWidgetVisible("starslot_gold", true);
    SetWidgetVisible(kEndUIEarnedText, starCash_ > 0);
    SetWidgetText(kEndUIEarnedText, EndUIPlus(starCash_));
    if (const ui::UIWidget* earned = FindWidget(kEndUIEarnedText)) earnedTextScale_ = earned->GetFontScale();
    for (const char* star : kEndUIStars) {
        SetWidgetVisible(star, false);
        SetWidgetImage(star, GetStarPicture(level->GetDifficulty()));
    }
    // The stars take the difficulty's colour, not the medal colour of the map's nodes: the card
    // says which difficulty that is, as the start card does.
    SetWidgetText(kEndUIDifficultyText, EndUIDifficultyKey(level->GetDifficulty()));
    SetWidgetEvent("exit_btn", {this, &EndUIOnExit});
    SetWidgetVisible("exit_btn", false);
    // Back to its place beside the map button. The panel outlives this screen (each level's HUD
    // makes its own), so a win's centring may still stand: the place comes from the layout.
    if (ui::UIWidget* exit = FindWidget("exit_btn")) exit->SetPosition(exit->GetLayoutPosition());
    SetWidgetEvent("map_btn", {this, &EndUIOnMap});
    SetWidgetVisible("map_btn", false);

    for (const char* name : {"continue_txt", "endlevel_img_win", "endlevel_txt_win", "endlevel_winanim"}) {
        SetWidgetVisible(name, won_);
    }
    for (const char* name : {"replay_txt", "endlevel_txt_defeat"}) SetWidgetVisible(name, !won_);
    for (int i = 0; i < 4; ++i) SetWidgetVisible(kEndUIWinPictures[i], i == 0);
    SetWidgetVisible("endlevel_img_defeat", false);

    SetWidgetText("customers_served_score_txt", lang::FormatNumber(controller ? controller->GetGroupsServed() : 0));
    SetWidgetText("customers_lost_score_txt", lang::FormatNumber(controller ? controller->GetGroupsLost() : 0));
    SetWidgetText(kEndUIScoreText, "0");
    if (const ui::UIWidget* score = FindWidget(kEndUIScoreText)) scoreTextScale_ = score->GetFontScale();
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    balanceBefore_ = (profile ? profile->GetMoney() : 0) - starCash_;
    SetWidgetText(kEndUIBankText, lang::FormatNumber(balanceBefore_));

    ui::UIProgress* bar = nullptr;
    ui::UIWidget* stars[3];
    if (GetBar(bar, stars)) {
        bar->SetStateImage(ui::UIProgress::kFullSprite, "progress_bar_horz_full_gold");
        bar->SetProgress(0.0f, true);
    }

    const HSTStageInfo* stage = level->GetStage();
    const bool mouseStage = !stage || stage->Index <= kEndUIMaxMouseIndex;
    mouseFound_ = mouseStage && level->HasFlag(num::HashedName("mouse_found"));
    // The mouse's row asks whether the player saw it and answers: found, or missed. An
    // unanswered question was read as a verdict that never came.
    SetWidgetVisible("easteregg_notfound", mouseStage);
    SetWidgetVisible("easteregg_found", mouseFound_);
    SetWidgetVisible("easteregg_missed", mouseStage && !mouseFound_);

    const bool hasEvent = stage && !stage->Event.GetName().empty();
    bool complete = false;
    if (profile && hasEvent) complete = profile->IsLevelComplete(stage->Event.GetName());
    else if (profile && stage && challenge_) complete = profile->IsLevelComplete(stage->Name.GetName() + "_challenge");
    SetWidgetVisible("challenge_failed", hasEvent && !complete);
    SetWidgetVisible("challenge_complete", complete);
    // A verdict alone was read as the mouse's: its own row names what it judges.
    const bool eventRow = hasEvent || complete;
    SetWidgetVisible(kEndUIEventName, eventRow);
    SetWidgetText(kEndUIEventName, eventRow ? EndUIEventTitle(*stage) : std::string());

    if (bar) {
        fullBarScore_ = BarScore(1.0f);
        finalFraction_ = ScoreToBarFraction(finalScore_, starScores_[0], stars[0], starScores_[1], stars[1],
                                            starScores_[2], stars[2], bar, false, challenge_);
    }
}

void HSTEndLevelUI::Update(float frameTime)
{
    if (!IsOpen()) return;
    pulse_.Tick(frameTime);
    if (pulse_.remaining < 0.0f) pulse_.remaining = pulse_.duration;
    if (countUp_.remaining < 0.0f) {
        if (ui::UIWidget* score = FindWidget(kEndUIScoreText)) score->SetFontScale(scoreTextScale_);
        return;
    }
    countUp_.Tick(frameTime);
    const float progress = countUp_.GetProgress();
    const float p = progress * finalFraction_;

    int32_t displayed = 0;
    if (FindWidget(kEndUIBar)) {
        if (p > 1.0f) {
            // The bar is full before the count-up ends: the rest of the score runs linearly.
            if (overflowProgress_ == 0.0f) overflowProgress_ = progress;
            const float r = overflowProgress_;
            displayed = r < 1.0f ? fullBarScore_ + static_cast<int32_t>((progress - r) / (1.0f - r) *
                                                                          static_cast<float>(finalScore_ - fullBarScore_))
                                 : finalScore_;
        } else {
            displayed = BarScore(p);
        }
    }
    if (countUp_.remaining < 0.0f || displayed >= finalScore_) displayed = finalScore_;

    UpdateTexts(displayed);
    UpdateStars(displayed);
    if (countUp_.remaining < 0.0f) FinishCountUp();
}

void HSTEndLevelUI::SetPulsedText(const std::string& name, const std::string& text, float baseScale,
                                  float pulse) const
{
    ui::UIWidget* widget = FindWidget(name);
    if (!widget) return;
    widget->SetFontScale(baseScale);
    widget->SetText(text);
    widget->SetFontScale(widget->GetFontScale() + kPulseScale * pulse);
}

void HSTEndLevelUI::UpdateTexts(int32_t displayed)
{
    const float pulse = std::max(0.0f, std::sin(2.0f * std::numbers::pi_v<float> * pulse_.GetProgress()));
    const float progress = countUp_.GetProgress();
    SetPulsedText(kEndUIScoreText, lang::FormatNumber(displayed), scoreTextScale_, pulse);
    // The earned figure runs down as the bank counts up: the cash moves into the bank. Both
    // come from one moved amount, so the two shown parts always add up to the final balance.
    const auto moved = std::clamp(static_cast<int32_t>(progress * static_cast<float>(starCash_)), 0, std::max(0, starCash_));
    SetPulsedText(kEndUIEarnedText, EndUIPlus(starCash_ - moved), earnedTextScale_, pulse);
    SetWidgetText(kEndUIBankText, lang::FormatNumber(balanceBefore_ + moved));
}

void HSTEndLevelUI::UpdateStars(int32_t a)
{
    const int32_t s1 = starScores_[0], s2 = starScores_[1], s3 = starScores_[2];
    SetWidgetVisible("endlevel_img_defeat", false);
    SetWidgetVisible(kEndUIWinPictures[0], a < s1);
    SetWidgetVisible(kEndUIWinPictures[1], s1 <= a && a < s2);
    SetWidgetVisible(kEndUIWinPictures[2], s2 <= a && a < s3);
    SetWidgetVisible(kEndUIWinPictures[3], a >= s3);

    ui::UIProgress* bar = nullptr;
    ui::UIWidget* stars[3];
    // Without the bar the shown score jumps to the end and no star pops.
    if (GetBar(bar, stars)) {
        if (stars[0]) stars[0]->SetVisible(a >= s1 && !challenge_);
        if (stars[1]) stars[1]->SetVisible(a >= s2 && !challenge_);
        if (stars[2]) stars[2]->SetVisible(a >= s3);
        bar->SetProgress(std::min(1.0f, countUp_.GetProgress() * finalFraction_), true);

        // One effect a frame: goals passed together pop the lower star only.
        const int32_t prev = lastShownScore_;
        if (prev < s1 && s1 <= a && stars[0] && !challenge_) OnStarReached(1, stars[0]);
        else if (prev < s2 && s2 <= a && stars[1] && !challenge_) OnStarReached(2, stars[1]);
        else if (prev < s3 && s3 <= a && stars[2]) OnStarReached(3, stars[2]);
    }
    lastShownScore_ = a;
}

void HSTEndLevelUI::OnStarReached(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    vfx::VFXSystem::Instance().PlayScale1("fx_achievestar", widget->GetScreenPosition() + widget->GetSize() / 2.0f,
                                          0.0f, false);
}

void HSTEndLevelUI::FinishCountUp()
{
    audio::AudioManager& audio = audio::AudioManager::GetInstance();
    audio.StopLoopByName(kEndUICountLoop, false);
    if (won_) {
        audio.PlaySound("score_count_end", false);
        vfx::VFXSystem::Instance().PlayScale1("confetti", {0.5f, 0.5f}, 0.0f, false);
    } else {
        audio.PlaySound("level_failed", false);
        SetWidgetVisible("endlevel_img_defeat", true);
        SetWidgetVisible(kEndUIWinPictures[0], false);
    }
    SetWidgetVisible("exit_btn", true);
    SetWidgetVisible("map_btn", !won_);
    // Without the map button beside it, Continue is centred in the card.
    ui::UIWidget* exit = FindWidget("exit_btn");
    const ui::UIWidget* card = exit ? exit->GetParent() : nullptr;
    if (won_ && card) exit->SetPosition({(card->GetSize().x - exit->GetSize().x) * 0.5f, exit->GetRelativeScreenPos().y});
}

void HSTEndLevelUI::OnExit(int32_t event, ui::UIWidget* widget)
{
    // Either delegate may delete this screen.
    const Delegate next = won_ ? onContinue_ : onReplay_;
    Hide();
    next(event, widget);
}

void HSTEndLevelUI::OnMap(int32_t event, ui::UIWidget* widget)
{
    const Delegate next = onContinue_;
    next(event, widget);
}

} // namespace hst
