/*
 * Shows one picture out of a reel and slides to another, one entry at a time. RollTo only records
 * target_; Update then runs the step timer and moves current_ along rollDir_ until it reaches the
 * target, while Render uses the timer's progress to draw the current entry and its neighbour
 * sliding through the widget's rectangle. At rest target_ is -1 and rollDir_ is 0, and SetCurrent
 * returns to that state at once. Load leaves current_ at -1 for an empty reel, which Update and
 * Render both check for.
 */
#include "ui/ui_roller.h"

#include <algorithm>

#include "core/scripthelper.h"
#include "core/write_lua.h"
#include "graphics/draw2d.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget_walk.h"

namespace ui {

namespace {

using SH = script::ScriptHelper;
using Alive = std::shared_ptr<const bool>;

std::unique_ptr<UIRollerWidget::RollerEntry> RollerMakeEntry(const std::string& name)
{
    auto entry = std::make_unique<UIRollerWidget::RollerEntry>();
    entry->name = name;
    if (!name.empty()) entry->sprite.Setup(name, {0.0f, 0.0f}, {1.0f, 1.0f}, false);
    return entry;
}

// Index one entry on in a direction around a reel of n entries.
int32_t RollerWrap(int32_t index, int32_t direction, int32_t n)
{
    // Adding n keeps the result from going negative, since % takes the sign of its left side: one
    // back from 0 among 5 entries gives -1, then 4. n must not be 0.
    return ((index + direction) % n + n) % n;
}

}  // namespace

UIRollerWidget::UIRollerWidget(UIWidget* parent, const std::string& name) : UIWidget(parent, name)
{
    kind_ = KIND_ROLLER;
}

UIRollerWidget::~UIRollerWidget() = default;

bool UIRollerWidget::Load(const script::LuaObject& table)
{
    // The base call can destroy this widget, so the flag is taken first and no member is touched
    // once it reads false.
    const Alive alive = GetAliveFlag();
    UIWidget::Load(table);
    if (!*alive) return false;
    current_ = SH::GetTableInt(table, "Current", 0);
    dirSetting_ = SH::GetTableInt(table, "Dir", 1);
    SetStepDuration(SH::GetTableFloat(table, "Duration", 1.0f));
    entries_.clear();
    const script::LuaObject list = table.GetByName("Entries");
    if (list.IsTable()) {
        const int count = list.GetCount();
        for (int i = 1; i <= count; ++i) {
            const script::LuaObject item = list.GetByIndex(i);
            // Items that are not strings are passed over, so later ones move up and Current counts
            // only the kept entries.
            if (item.IsString()) entries_.push_back(RollerMakeEntry(item.GetString()));
        }
    }
    // Clamped only now that the number of entries is known: Current 7 with 3 entries becomes 2.
    current_ = entries_.empty() ? -1 : std::clamp(current_, 0, GetEntryCount() - 1);
    target_ = -1;
    rollDir_ = 0;
    return true;
}

bool UIRollerWidget::SaveProperties(script::WriteLua& writer)
{
    UIWidget::SaveProperties(writer);
    writer.WriteInt("Current", current_);
    writer.WriteInt("Dir", dirSetting_);
    writer.WriteFloat("Duration", stepTimer_.duration);
    writer.BeginTable("Entries");
    for (const auto& entry : entries_) {
        writer.PrintfIndented("%s,", script::WriteLua::QuoteString(entry->name).c_str());
    }
    writer.EndTable();
    return true;
}

void UIRollerWidget::SetStepDuration(float seconds)
{
    // Zero, negative and NaN durations leave the timer as it was; an accepted one also restarts
    // the current step.
    if (!(seconds > 0.0f)) return;
    stepTimer_.duration = seconds;
    stepTimer_.remaining = seconds;
}

int32_t UIRollerWidget::Distance(int32_t from, int32_t to, int32_t& direction, bool keep) const
{
    if (from == to) return 0;
    const int32_t n = GetEntryCount();
    // With a direction under way the count follows it round the reel: from 3 to 1 among 5 going
    // forward is 1 - 3 + 5 = 3 steps, though 2 back would be shorter.
    if (keep && direction != 0) {
        if (direction > 0) return from < to ? to - from : to - from + n;
        return to < from ? from - to : from - to + n;
    }
    int32_t forward = to - from;
    int32_t backward = from - to;
    if (forward < 0) forward += n;
    if (backward < 0) backward += n;
    // Without a kept direction the shorter way wins and is handed back through the reference; a
    // tie, such as 0 to 2 among 4, goes forward.
    direction = backward < forward ? -1 : 1;
    return std::min(forward, backward);
}

void UIRollerWidget::StartRoll()
{
    if (rollDir_ != 0) return;
    if (dirSetting_ != 0) {
        rollDir_ = dirSetting_ > 0 ? 1 : -1;
        return;
    }
    if (current_ == target_) return;
    int32_t direction = 0;
    Distance(current_, target_, direction, false);
    rollDir_ = direction;
}

void UIRollerWidget::AddEntry(const std::string& imageName)
{
    entries_.push_back(RollerMakeEntry(imageName));
    if (current_ < 0) current_ = 0;
}

bool UIRollerWidget::RollTo(int32_t index)
{
    if (index < 0 || index >= GetEntryCount()) return false;
    target_ = index;
    return true;
}

bool UIRollerWidget::SetCurrent(int32_t index)
{
    if (index < 0 || index >= GetEntryCount()) return false;
    current_ = index;
    target_ = -1;
    rollDir_ = 0;
    return true;
}

const UIRollerWidget::RollerEntry* UIRollerWidget::GetEntry(int32_t index) const
{
    if (index < 0 || index >= GetEntryCount()) return nullptr;
    return entries_[static_cast<size_t>(index)].get();
}

bool UIRollerWidget::Update(float dt)
{
    for (auto& entry : entries_) entry->sprite.Load(dt);

    const int32_t n = GetEntryCount();
    // Indices may only point into the reel; a stale target ends the roll.
    if (target_ >= n) target_ = -1;
    if (current_ >= 0 && current_ < n && target_ >= 0) {
        // The count scales the time: four entries away it runs fourfold, so a duration of 1 gives
        // steps of about 1/4, 1/3, 1/2 and then 1 second.
        const int32_t steps = Distance(current_, target_, rollDir_, true);
        // A far target rolls fast; the steps slow down as it comes nearer.
        stepTimer_.Tick(dt * static_cast<float>(steps));
        // One update moves at most one entry, however long dt is, and any overrun is dropped when
        // the timer is refilled.
        if (stepTimer_.remaining < 0.0f) {
            StartRoll();
            if (rollDir_ != 0) current_ = RollerWrap(current_, rollDir_, n);
            if (current_ == target_) {
                // The timer stays run out: the next roll steps at its first update.
                rollDir_ = 0;
                target_ = -1;
            } else {
                stepTimer_.remaining = stepTimer_.duration;
            }
        }
    }
    return UIWidget::Update(dt);
}

bool UIRollerWidget::Render(bool force)
{
    if (!force) {
        if (!visible_) return false;
        UIManager* manager = walk::ManagerOf(*this);
        if (manager && manager->GetDragWidget() == this) return false;
    }
    const int32_t n = GetEntryCount();
    if (current_ < 0 || current_ >= n) return false;
    UISprite& shown = entries_[static_cast<size_t>(current_)]->sprite;

    if (rollDir_ == 0 || stepTimer_.IsExpired()) {
        DrawSprite(shown, screenPos_, size_, rotation_, 1.0f, colour_);
        shown.Render();
        return true;
    }

    const float t = stepTimer_.GetProgress();
    const float height = size_.y;
    const math::Vec2 clipMin = (screenPos_ - renderOffset_) * renderZoom_;
    const math::Vec2 clipMax = (screenPos_ + size_ - renderOffset_) * renderZoom_;
    UISprite& next = entries_[static_cast<size_t>(RollerWrap(current_, rollDir_, n))]->sprite;
    const float sign = rollDir_ < 0 ? -1.0f : 1.0f;
    // The two pictures stay exactly one height apart: rolling forward with height 100 and t 0.25,
    // the current one is 25 down and the next 75 up, so their edges touch.
    const math::Vec2 shownPos(screenPos_.x, screenPos_.y + sign * height * t);
    const math::Vec2 nextPos(screenPos_.x, screenPos_.y - sign * height * (1.0f - t));

    // Whole-pixel rounding would make the two halves overlap or gap while sliding.
    const bool snapped = gfx::GetSnapToPixels();
    gfx::SetSnapToPixels(false);
    DrawSprite(shown, shownPos, size_, rotation_, 1.0f, colour_);
    shown.RenderClipped(clipMin, clipMax);
    DrawSprite(next, nextPos, size_, rotation_, 1.0f, colour_);
    next.RenderClipped(clipMin, clipMax);
    gfx::SetSnapToPixels(snapped);
    return true;
}

UIWidget* UIRollerWidget::Clone()
{
    auto* clone = new UIRollerWidget(parent_, name_);
    CopyBaseTo(clone);
    // Each entry is copied into a new object, so the clone owns its reel and outlives this
    // widget's entries.
    for (const auto& entry : entries_) clone->entries_.push_back(std::make_unique<RollerEntry>(*entry));
    clone->current_ = current_;
    clone->target_ = target_;
    clone->dirSetting_ = dirSetting_;
    clone->rollDir_ = rollDir_;
    // Set directly, because SetStepDuration would refill the timer and lose the step under way.
    clone->stepTimer_.duration = stepTimer_.duration;
    clone->stepTimer_.remaining = stepTimer_.remaining;
    return clone;
}

}  // namespace ui
