/*
 * Turns a stage's score goals into what the intro screens show and passes the player's answer on.
 * GetStageStarGoals picks three goals for a difficulty; ScoreToBarFraction and BarFractionToScore
 * convert between a score and a place on a bar along straight pieces that meet at the star
 * markers. Both conversions go through StarBarRead, which measures the markers on each call and
 * refuses unusable input before anything is divided by a goal or a step. Show fills the panel once
 * the base class has opened it, and OnStart hides the screen before it calls the owner.
 */
#include "hst/interface/hst_start_level_ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_level.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

// Stages past this index show only the gold goal and have no mouse to find.
constexpr int32_t kStartUIMaxStarredIndex = 60;
constexpr const char* kStartUIMouseFound = "mouse_found";

// The three marker fractions along the bar, from its left edge or, upright, its bottom edge.
struct StarBarMarkers {
    float f[3] = {};
};

bool StarBarIsHorizontal(const ui::UIProgress& bar)
{
    const int32_t type = bar.GetFillType();
    return type == ui::UIProgress::FILL_HORZ || type == ui::UIProgress::FILL_FADE_HORZ;
}

StarBarMarkers StarBarMeasure(const ui::UIProgress& bar, const ui::UIWidget* const (&markers)[3])
{
    StarBarMarkers out;
    const math::Vec2& barPos = bar.GetScreenPosition();
    const math::Vec2& barSize = bar.GetSize();
    const bool horizontal = StarBarIsHorizontal(bar);
    for (int i = 0; i < 3; ++i) {
        const math::Vec2 centre = markers[i]->GetScreenPosition() + markers[i]->GetSize() / 2.0f;
        // A bar at x 0.2 and 0.5 wide with a marker centred at 0.45 gives (0.45 - 0.2) / 0.5 =
        // 0.5. Screen y grows downwards, so an upright bar is measured back from its bottom edge.
        // A bar of no size yields an infinity or a NaN here, which StarBarUsable turns down.
        out.f[i] = horizontal ? (centre.x - barPos.x) / barSize.x : (barPos.y + barSize.y - centre.y) / barSize.y;
    }
    return out;
}

// Goals and markers must rise from the origin; the mapping divides by every step. Written so
// that a NaN from a bar of no size fails too.
bool StarBarUsable(const int32_t (&s)[3], const StarBarMarkers& m, bool linear)
{
    for (float f : m.f) {
        // An infinite third marker would pass the rising test below, so finiteness is checked
        // separately.
        if (!std::isfinite(f)) return false;
    }
    // The linear mapping uses only the first goal and the third marker; the other goals may have
    // any value.
    if (linear) return s[0] > 0 && m.f[2] > 0.0f;
    return s[0] > 0 && s[0] < s[1] && s[1] < s[2] && m.f[0] > 0.0f && m.f[0] < m.f[1] && m.f[1] < m.f[2];
}

// A bar read every frame would log every frame: each function reports a bad set of goals and
// markers once, until another one comes.
void StarBarReport(const char* what, const int32_t (&s)[3], const StarBarMarkers& m, bool linear)
{
    struct Reported {
        const char* what = nullptr;
        int32_t s[3] = {};
        float f[3] = {};
        bool linear = false;
    };
    static Reported last[2];
    // The first letter of the caller's name picks the slot: ScoreToBarFraction has 0, any other
    // name 1. With one shared slot, two functions called in turn with different bad sets would
    // overwrite each other and log each time.
    Reported& slot = last[what[0] == 'S' ? 0 : 1];
    // Bytes are compared because a NaN never equals itself: with == a set holding one would look
    // new on each call. A null name marks a slot that has reported nothing yet.
    if (slot.what && std::memcmp(slot.s, s, sizeof slot.s) == 0 && std::memcmp(slot.f, m.f, sizeof slot.f) == 0 &&
        slot.linear == linear) {
        return;
    }
    slot.what = what;
    std::memcpy(slot.s, s, sizeof slot.s);
    std::memcpy(slot.f, m.f, sizeof slot.f);
    slot.linear = linear;
    LOG_MSG(MSG_BADDATA) << what << ": star goals " << s[0] << ", " << s[1] << ", " << s[2] << " and markers at "
                         << m.f[0] << ", " << m.f[1] << ", " << m.f[2]
                         << " do not increase along the bar; the bar stays at 0";
}

// The markers of a complete bar whose goals and markers rise; false (reported) otherwise.
bool StarBarRead(const char* what, const int32_t (&s)[3], const ui::UIWidget* const (&markers)[3],
                 const ui::UIProgress* bar, bool linear, StarBarMarkers& out)
{
    // An incomplete bar is refused without a report; only goals and markers that were measured and
    // found unusable are logged.
    if (!bar || !markers[0] || !markers[1] || !markers[2]) return false;
    out = StarBarMeasure(*bar, markers);
    if (StarBarUsable(s, out, linear)) return true;
    StarBarReport(what, s, out, linear);
    return false;
}

// Cuts towards zero, so 2.9 gives 2 and -2.9 gives -2. Converting a NaN or a double outside the
// int32_t range is undefined in C++, so these are settled before the cast.
int32_t StarBarTrunc(double value)
{
    if (std::isnan(value)) return 0;
    if (value <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    if (value >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

int32_t StarBarAdd(int32_t base, int32_t step)
{
    // Added in 64 bits, as the sum of two large scores can leave the 32-bit range; it then stops
    // at the nearest limit and does not wrap.
    const int64_t sum = static_cast<int64_t>(base) + step;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

void StartUIOnStart(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTStageIntroUI*>(object)->OnStart(event, widget);
}

void StartUIOnClose(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTStageIntroUI*>(object)->OnClose(event, widget);
}

} // namespace

void GetStageStarGoals(const HSTStageInfo& stage, int32_t difficulty, int32_t (&goals)[3])
{
    const int32_t scores[5] = {stage.Score1Star, stage.Score2Star, stage.Score3Star, stage.Score4Star,
                               stage.Score5Star};
    // The difficulty slides a window of three over the five scores: easy takes 1 to 3, normal 2 to
    // 4 and hard 3 to 5. Any other number counts as normal, which also keeps the index inside the
    // array.
    const int32_t first = difficulty == 0 || difficulty == 2 ? difficulty : 1;
    for (int32_t i = 0; i < 3; ++i) goals[i] = scores[first + i];
}

const char* GetStarPicture(int32_t difficulty)
{
    if (difficulty == 0) return "star_bronze_big";
    if (difficulty == 2) return "star_gold_big";
    return "star_silver_big";
}

float ScoreToBarFraction(int32_t score, int32_t s1, const ui::UIWidget* marker1, int32_t s2,
                         const ui::UIWidget* marker2, int32_t s3, const ui::UIWidget* marker3,
                         const ui::UIProgress* bar, bool clamp, bool linear)
{
    StarBarMarkers m;
    if (!StarBarRead("ScoreToBarFraction", {s1, s2, s3}, {marker1, marker2, marker3}, bar, linear, m)) return 0.0f;
    const auto a = static_cast<int64_t>(score);
    float fraction = 0.0f;
    if (linear) {
        // With a goal of 200 and the third marker at 0.8, a score of 50 gives 0.25 x 0.8 = 0.2.
        fraction = static_cast<float>(a) / static_cast<float>(s1) * m.f[2];
    } else if (a <= s1) {
        // A negative score gives a negative fraction here; the clamp below limits only the upper
        // end and is not reached from this branch.
        return static_cast<float>(a) / static_cast<float>(s1) * m.f[0];
    } else if (a <= s2) {
        return m.f[0] + static_cast<float>(a - s1) / static_cast<float>(int64_t{s2} - s1) * (m.f[1] - m.f[0]);
    } else {
        // Scores past the third goal go on at the slope of this last piece: with the goals and
        // markers above, 700 gives 0.5 + 2.5 x 0.25 = 1.125, which the clamp cuts to 1.
        fraction = m.f[1] + static_cast<float>(a - s2) / static_cast<float>(int64_t{s3} - s2) * (m.f[2] - m.f[1]);
    }
    if (clamp && fraction > 1.0f) fraction = 1.0f;
    return fraction;
}

// Without the linear mode this undoes ScoreToBarFraction up to the third marker, apart from
// rounding and the cut to a whole score. A refused bar gives 0.
int32_t BarFractionToScore(float fraction, int32_t s1, const ui::UIWidget* marker1, int32_t s2,
                           const ui::UIWidget* marker2, int32_t s3, const ui::UIWidget* marker3,
                           const ui::UIProgress* bar, bool linear)
{
    StarBarMarkers m;
    if (!StarBarRead("BarFractionToScore", {s1, s2, s3}, {marker1, marker2, marker3}, bar, linear, m)) return 0;
    const double x = fraction;
    const double f1 = m.f[0], f2 = m.f[1], f3 = m.f[2];
    // The single goal sits at the third marker and the score moves by s1 per whole bar either
    // side of it: an empty bar reads s1 x (1 - f3), not 0. Only at the marker is this the
    // inverse of the forward mapping.
    if (linear) return StarBarAdd(s1, StarBarTrunc((x - f3) * s1));
    if (x <= f1) return StarBarTrunc(x / f1 * s1);
    if (x <= f2) return StarBarAdd(s1, StarBarTrunc((x - f1) / (f2 - f1) * static_cast<double>(int64_t{s2} - s1)));
    // With goals 100, 200 and 400 at 0.25, 0.5 and 0.75, a fraction of 0.625 gives 200 + 0.5 x 200
    // = 300. The steps cannot be 0, since StarBarUsable demands rising goals and markers.
    if (x <= f3) return StarBarAdd(s2, StarBarTrunc((x - f2) / (f3 - f2) * static_cast<double>(int64_t{s3} - s2)));
    // Past the gold marker the score grows by s3 per whole bar.
    return StarBarAdd(s3, StarBarTrunc((x - f3) * s3));
}

void HSTStartLevelUI::Show()
{
    HSTPopup::Show();
    if (!HeldRoot()) return;

    if (stage_) {
        const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
        int32_t goals[3];
        // Without a profile the goals are those of normal difficulty.
        GetStageStarGoals(*stage_, profile ? profile->GetDifficulty() : 1, goals);

        if (!stage_->LevelUISprite.empty()) {
            // A sprite path from the stage data is used only when it stays inside the data folder;
            // otherwise the widget keeps the picture it had.
            if (vfs::IsDataRelative(stage_->LevelUISprite)) {
                SetWidgetImage("static", stage_->LevelUISprite);
            } else {
                LOG_MSG(MSG_BADDATA) << "Stage " << stage_->Name.GetName() << ": LevelUISprite "
                                     << stage_->LevelUISprite << " is outside the data folder; not shown";
            }
        }
        // Index 60 still shows the first two goals and 61 does not. Visibility is set both ways,
        // because the same panel serves one stage after another.
        const bool starred = stage_->Index <= kStartUIMaxStarredIndex;
        SetWidgetVisible("goal_star1", starred);
        SetWidgetVisible("goal_star2", starred);
        SetWidgetVisible("starmarker1", starred);
        SetWidgetVisible("starmarker2", starred);
        SetWidgetText("goal_star1", lang::FormatNumber(goals[0]));
        SetWidgetText("goal_star2", lang::FormatNumber(goals[1]));
        SetWidgetText("goal_star3", lang::FormatNumber(goals[2]));
        SetWidgetText("level_name_txt", stage_->Name.GetName());
        const bool mouseFound = profile && profile->GetLevelValue(stage_->Name.GetName(), kStartUIMouseFound) > 0;
        SetWidgetVisible("easteregg_found", mouseFound);
    }
    for (const char* star : {"star_1", "star_2", "star_3"}) {
        // This and the button binding also run without a stage, so such a screen hides its stars
        // and can still be closed.
        SetWidgetVisible(star, false);
        if (GetLevel()) SetWidgetImage(star, GetStarPicture(GetLevel()->GetDifficulty()));
    }
    BindButtons("start_level_btn", "close_button");
}

// Needed on each Show, as Hide clears the events of the whole panel. A name the panel lacks is
// skipped.
void HSTStageIntroUI::BindButtons(const std::string& startButton, const std::string& closeButton)
{
    SetWidgetEvent(startButton, {this, &StartUIOnStart});
    SetWidgetEvent(closeButton, {this, &StartUIOnClose});
}

void HSTStageIntroUI::OnStart(int32_t event, ui::UIWidget* widget)
{
    // The delegate may delete this screen.
    const Delegate onStart = onStart_;
    Hide();
    // Must stay the last statement: no member may be used once the owner has been called.
    onStart(event, widget);
}

// Closing only hides the screen; the start delegate is not called.
void HSTStageIntroUI::OnClose(int32_t, ui::UIWidget*)
{
    Hide();
}

} // namespace hst
