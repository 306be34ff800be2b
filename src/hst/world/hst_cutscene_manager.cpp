/*
 * Runs a stage's cutscenes one at a time: an event uses up a matching trigger, a player is built
 * for the named line, and Tick drives it until it reports that it has finished. LoadTriggers must
 * run before OnEvent can match anything, while StartCutscene also works by name without a trigger.
 * Starting hides the HUD and overrides the level's camera unless the HUD is the wide one;
 * FollowFocus then moves that camera. Clicks, line endings and dialog controls go to the player
 * and are dropped without one. The level is borrowed, and the destructor still calls it.
 */
#include "hst/world/hst_cutscene_manager.h"

#include <algorithm>
#include <cmath>

#include "graphics/debug_draw.h"
#include "graphics/draw2d.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/world/hst_cutscene.h"
#include "text/font_manager.h"

namespace hst {

namespace {

const num::HashedName kManagerLevelEnd("LevelEnd");
const num::HashedName kManagerEpilogue("Epilogue");
constexpr num::ColorARGB kFocusLineColour = 0xFF0000FFu;
constexpr float kDebugLineHeight = 0.025f;

// A null level or one without a game UI counts as not wide.
bool ManagerHudIsWide(const HSTLevel* level)
{
    const HSTGameUI* ui = level ? level->GetGameUI() : nullptr;
    return ui && ui->HasWideHudPanel();
}

} // namespace

// Defined here because the header only forward-declares HSTCutscene, and unique_ptr needs the
// complete type to delete it.
HSTCutsceneManager::HSTCutsceneManager() = default;

HSTCutsceneManager::~HSTCutsceneManager()
{
    if (level_) level_->SetCameraOverride(0.0f, 0.0f, 0.0f, false);
    SetPlayer(nullptr);
}

void HSTCutsceneManager::SetPlayer(std::unique_ptr<HSTCutscene> player)
{
    // The old player goes first: its Close must not undo what the new one sets up.
    player_.reset();
    player_ = std::move(player);
    // Read from the member, since the argument has been moved from and is null by now.
    inCutscene_ = player_ != nullptr;
}

// Copies the stage's records in table order, which decides which of two triggers for the same
// event fires first. A null level leaves the list empty, though the table is still read.
void HSTCutsceneManager::LoadTriggers(HSTLevel* level)
{
    level_ = level;
    HSTCutsceneTriggerData& table = HSTCutsceneTriggerData::Instance();
    table.Load();
    triggers_.clear();
    if (!level) return;
    const num::HashedName stage(level->GetStageName());
    for (const HSTCutsceneTriggerInfo* trigger : table.GetInTableOrder()) {
        if (trigger->Level == stage) triggers_.push_back(*trigger);
    }
}

bool HSTCutsceneManager::OnEvent(HSTLevel* level, const std::string& eventName)
{
    level_ = level;
    const num::HashedName event(eventName);
    // The event is compared with the first Logic entry alone; a trigger without entries can't
    // match.
    const auto it = std::find_if(triggers_.begin(), triggers_.end(), [&event](const HSTCutsceneTriggerInfo& trigger) {
        return !trigger.Logic.empty() && trigger.Logic.front().name == event;
    });
    if (it == triggers_.end()) return false;
    // Copied before the erase below, which invalidates the iterator.
    currentTrigger_ = std::make_unique<HSTCutsceneTriggerInfo>(*it);
    // A trigger fires at most once per stage, and a refused one is gone as well.
    triggers_.erase(it);
    const num::HashedName& first = currentTrigger_->Logic.front().name;
    // These two events need the level's goal met; otherwise the trigger is dropped and nothing
    // starts. The reference first points into currentTrigger_, so it must not be read after the
    // reset.
    if ((first == kManagerLevelEnd || first == kManagerEpilogue) && !(level && level->IsGoalMet())) {
        currentTrigger_.reset();
        return false;
    }
    StartCutscene(level, num::HashedName(currentTrigger_->TriggerCutscene), false);
    return true;
}

bool HSTCutsceneManager::StartCutscene(HSTLevel* level, const num::HashedName& line, bool onlyReset)
{
    level_ = level;
    lastSkipped_ = false;
    focus_ = {};
    // A mere reset clears the skip flag and the focus but leaves a running player alone.
    if (onlyReset) return true;
    if (!level) return false;
    math::Vec2 frame;
    float frameScale = 0.0f;
    if (!ManagerHudIsWide(level) && level->GetCutsceneFrame(frame, frameScale) && frameScale > 0.0f) {
        // The level's own frame: the camera stands there and follows no focus.
        if (HSTGameUI* ui = level->GetGameUI()) ui->SetVisible(false);
        cameraMinimum_ = frame.y;
        cameraPosition_ = frame.y;
        // The zero scale is what makes FollowFocus return at once.
        cameraScale_ = 0.0f;
        level->SetCameraOverride(frame.x, frame.y, frameScale, true);
    } else if (!ManagerHudIsWide(level)) {
        cameraMinimum_ = level->GetScrollY() * level->GetCameraFactor();
        if (HSTGameUI* ui = level->GetGameUI()) ui->SetVisible(false);
        cameraScale_ = static_cast<float>(gfx::GetScreenWidth()) / kCameraWidthPixels;
        // Brings the scroll into the camera's scale: a screen 1024 wide gives 0.5, so a product of
        // 0.4 becomes a minimum of 0.8.
        if (cameraScale_ > 0.0f) cameraMinimum_ /= cameraScale_;
        cameraPosition_ = cameraMinimum_;
        level->SetCameraOverride(0.0f, cameraPosition_, cameraScale_, true);
    }
    // The argument of the next call is built before SetPlayer runs, so without this line the old
    // player would still exist while the new one is constructed.
    SetPlayer(nullptr);
    SetPlayer(std::make_unique<HSTCutscene>(level));
    if (!player_->Init(line)) {
        SetPlayer(nullptr);
        // Nothing plays, so nothing would ever give the camera and the HUD back.
        level->SetCameraOverride(0.0f, 0.0f, 0.0f, false);
        if (HSTGameUI* ui = level->GetGameUI()) ui->SetVisible(true);
        return false;
    }
    return true;
}

void HSTCutsceneManager::Tick(float frameTime)
{
    if (!player_) return;
    player_->Tick(frameTime);
    if (player_->IsFinished()) {
        // Must be read before the player is deleted on the next line.
        lastSkipped_ = player_->WasSkipped();
        SetPlayer(nullptr);
        if (HSTGameUI* ui = level_ ? level_->GetGameUI() : nullptr) ui->ClosePopup();
        return;
    }
    // With the wide HUD focus_ keeps the (0, 0) set by StartCutscene, so FollowFocus isn't called.
    if (!ManagerHudIsWide(level_)) focus_ = player_->GetFocus();
    if (IsDebugFlagOn(DISPLAY_DEBUG_OUTPUT)) DrawDebugText();
    if (focus_.x != 0.0f || focus_.y != 0.0f) FollowFocus(frameTime);
}

// Moves the camera part of the way to the focus row. With 20 rows of 0.1, scale 0.5, minimum 0.8,
// scroll 0.4 and focus row 20, maximum is 1.0 + 1.6 = 2.6 and target is 2.6 - 0.4 = 2.2. A Tick of
// 0.1 s then steps (2.2 - 1.4) * 0.1 * 1.2 = 0.096, from 0.8 to 0.896.
void HSTCutsceneManager::FollowFocus(float frameTime)
{
    if (!level_ || level_->GetHeight() <= 0 || cameraScale_ <= 0.0f) return;
    const auto rows = static_cast<float>(level_->GetHeight());
    const float rowHeight = level_->GetTileHeight();
    const float maximum = rows * rowHeight * cameraScale_ + cameraMinimum_ / cameraScale_;
    const float target = (focus_.y / rows) * maximum - cameraMinimum_ * cameraScale_;
    const float step = (target - (level_->GetScrollY() + 1.0f)) * frameTime * kCameraFollowRate;
    if (std::fabs(step) <= 0.00001f) return;
    cameraPosition_ += step;
    cameraPosition_ = std::max(cameraPosition_, cameraMinimum_);
    // The upper limit is applied last, so it wins if it lies below the minimum.
    cameraPosition_ = std::min(cameraPosition_, maximum - 1.0f);
    level_->SetCameraOverride(0.0f, cameraPosition_, cameraScale_, true);
}

void HSTCutsceneManager::DrawDebugText() const
{
    if (!level_) return;
    const float rowHeight = level_->GetTileHeight();
    // Rows of 0.1 at scale 0.5 give 20 visible rows; a zero scale, as with the level's own frame,
    // gives 0 instead of a division by zero.
    const float visibleRows = rowHeight * cameraScale_ > 0.0f ? 1.0f / (rowHeight * cameraScale_) : 0.0f;
    const float maxTile = visibleRows + (rowHeight > 0.0f ? cameraPosition_ / rowHeight : 0.0f);
    FontManager& fonts = FontManager::GetInstance();
    fonts.Printf({0.0f, 0.0f * kDebugLineHeight}, "Cam target: %i", static_cast<int>(focus_.y));
    fonts.Printf({0.0f, 1.0f * kDebugLineHeight}, "Cam pos:    %f", static_cast<double>(cameraPosition_));
    fonts.Printf({0.0f, 2.0f * kDebugLineHeight}, "Cam min:    %f", static_cast<double>(cameraMinimum_));
    fonts.Printf({0.0f, 3.0f * kDebugLineHeight}, "Offset:     %f", static_cast<double>(level_->GetScrollY()));
    fonts.Printf({0.0f, 4.0f * kDebugLineHeight}, "VisTileC:   %i", static_cast<int>(visibleRows));
    fonts.Printf({0.0f, 5.0f * kDebugLineHeight}, "Cam max:    %f", static_cast<double>(level_->GetHeight() + 2));
    fonts.Printf({0.0f, 6.0f * kDebugLineHeight}, "Cam maxTile:%f", static_cast<double>(maxTile));
}

void HSTCutsceneManager::Render(const math::Vec2& cameraOffset, float scale)
{
    if (!player_) return;
    player_->Render(cameraOffset, scale);
    if (!IsDebugFlagOn(DISPLAY_DEBUG_OUTPUT) || !level_) return;
    const float worldY = level_->GetOrigin().y + focus_.y * level_->GetTileHeight();
    const float y = (worldY - cameraOffset.y) * scale;
    dd::Manager::GetInstance().AddLine2D({0.0f, y}, {1.0f, y}, kFocusLineColour);
    FontManager::GetInstance().PrintfCentered({0.5f, y}, "%s", "FOCUS LINE");
}

void HSTCutsceneManager::OnEndCSLine(HSTActor* actor)
{
    if (player_) player_->OnEndCSLine(actor);
}

void HSTCutsceneManager::OnClick(const math::Vec2& point)
{
    if (player_) player_->OnClick(point);
}

void HSTCutsceneManager::AdvanceDialogs()
{
    if (player_) player_->AdvanceDialogs();
}

void HSTCutsceneManager::ShowContinue(bool show)
{
    if (player_) player_->ShowContinue(show);
}

bool HSTCutsceneManager::GetCutsceneActors(std::vector<HSTActor*>& out)
{
    if (!player_) return false;
    // The caller gets its own copy of the list, so the player may shorten its list meanwhile; the
    // actors themselves stay borrowed.
    out = player_->GetActors();
    return true;
}

// Answers from the last trigger that fired, even after its cutscene has ended; false before the
// first one and after a refused one.
bool HSTCutsceneManager::ShouldResetActors()
{
    return currentTrigger_ && currentTrigger_->ShouldResetActors;
}

bool HSTCutsceneManager::ShouldHideProps()
{
    return currentTrigger_ && currentTrigger_->ShouldHideProps;
}

} // namespace hst
