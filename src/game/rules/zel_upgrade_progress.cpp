/*
 * Adds the uses of props in a level to saved per-group counts, unlocks the product levels that
 * become full, and shows the gains on a panel. Enter loads the panel, collects its widgets and
 * calls ComputeGains, which writes the new counts and unlocks to the save data before anything is
 * animated. Tick then reveals the items one after another and, once all are out, counts each up
 * from its old value to its new one. The animation therefore only replays results already stored.
 * The mode stays open until Continue is pressed, but ends at once if the panel is missing or
 * nothing was gained. Exit removes the panel and gives the pause button back.
 */
#include "game/rules/zel_upgrade_progress.h"

#include <algorithm>
#include <map>

#include "audio/base_audio.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_level.h"
#include "game/rules/zel_upgrade_select.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace {

// "item0%i": the tenth is "item010".
std::string ProgressSlotName(const char* stem, int32_t i, const char* suffix = "")
{
    return std::string(stem) + "0" + std::to_string(i) + suffix;
}

// Used both for use counts and for unlock flags; for a flag, 0 means not unlocked.
int32_t ProgressKeyword(const std::string& name) { return hst::HSTSaveData::Instance().GetKeyword(name); }

void ProgressPlaySound(const char* name) { audio::Audio::Get().PlaySound(name, 1.0f, 0.0f); }

// The widget hands back the pointer given to SetEvent, so the owner must be the mode itself and
// must outlive the button's use.
void ProgressOnContinueWidget(void* owner, int32_t, ui::UIWidget*)
{
    static_cast<ZELUpgradeProgressMode*>(owner)->OnContinue();
}

// The product a level unlocks: the prop that its "select" upgrade (the one whose "has_keyword"
// names the level's keyword) puts in; empty when no upgrade names the level.
std::string ProgressUnlockedProduct(const ZELUpgradeProgressInfo& record)
{
    for (const auto& entry : hst::HSTUpgradeData::Instance().GetRecords()) {
        const hst::HSTUpgradeInfo* upgrade = entry.second;
        if (!upgrade || upgrade->ReplaceProp.empty() || !ZELUpgradeSelectMode::FindLogic(*upgrade, "select")) continue;
        const num::NamedValue* has = ZELUpgradeSelectMode::FindLogic(*upgrade, "has_keyword");
        // The first matching upgrade ends the search, and only its first replacement prop is used.
        if (has && num::HashedName(has->value) == record.keyword) return upgrade->ReplaceProp.front().value;
    }
    return std::string();
}

} // namespace

ZELUpgradeProgressMode::ZELUpgradeProgressMode(hst::HSTLevel* level) : HSTLevelMode(level, kName) {}

ZELUpgradeProgressMode::~ZELUpgradeProgressMode() = default;

// Reuses a panel that is already loaded. Null means the file could not be loaded, which Enter
// treats as the end of the mode.
ui::UIWidget* ZELUpgradeProgressMode::FindOrLoadPanel()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    ui::UIWidget* panel = manager.FindPanel(kPanel);
    if (!panel) panel = manager.AddPanel(kPanelFile);
    return panel;
}

// Does nothing when the HUD, its panel or the button is absent. Enter switches the button off and
// Exit on again, also when the mode ends early.
void ZELUpgradeProgressMode::EnablePauseButton(bool enabled)
{
    hst::HSTGameUI* hud = level_->GetGameUI();
    ui::UIWidget* panel = hud ? ui::UIManager::Instance().FindPanel(hud->GetPanelName()) : nullptr;
    if (ui::UIWidget* pause = panel ? panel->FindChild("button_pause") : nullptr) pause->SetActive(enabled);
}

// Leaving before the counting is over loses nothing, because ComputeGains has already stored the
// results.
void ZELUpgradeProgressMode::OnContinue() { SetDone(true); }

void ZELUpgradeProgressMode::CentreInPlayArea()
{
    // A HUD along the top leaves the whole width to play in: the panel file's place stands.
    const hst::HSTGameUI* hud = level_->GetGameUI();
    if (hud && hud->HasWideHudPanel()) return;
    const float left = level_->GetPlayAreaLeft();
    const math::Vec2 at = panel_->GetScreenPosition();
    // Halves the space left over beside the panel. With the play area starting at 0.2 and a panel
    // 0.5 wide, x is 0.2 + 0.3 / 2 = 0.35, leaving 0.15 on either side. The height is kept.
    panel_->SetScreenPosition({left + (1.0f - left - panel_->GetSize().x) * 0.5f, at.y});
}

void ZELUpgradeProgressMode::Enter()
{
    EnablePauseButton(false);
    panel_ = FindOrLoadPanel();
    if (!panel_) {
        LOG_MSG(MSG_BADDATA) << "Upgrade progress panel " << kPanelFile << " could not be loaded";
        SetDone(true);
        return;
    }
    for (int32_t i = 1; i <= kSlotCount; ++i) {
        Slot& slot = slots_[static_cast<size_t>(i - 1)];
        slot.item = panel_->FindChild(ProgressSlotName("product_upgrade_item", i));
        slot.icon = panel_->FindChild(ProgressSlotName("item", i, "_icon"));
        slot.upgrade = panel_->FindChild(ProgressSlotName("item", i, "_upgrade"));
        slot.name = panel_->FindChild(ProgressSlotName("item", i, "_name"));
        slot.bar = panel_->FindChild(ProgressSlotName("item", i, "_progressbar"));
        slot.progress = panel_->FindChild(ProgressSlotName("item", i, "_progress"));
        slot.effect = panel_->FindChild(ProgressSlotName("item", i, "_newitem_fx"));
        slot.unlock = panel_->FindChild(ProgressSlotName("item", i, "_unlock_txt"));
        // Hidden here because a panel may be reused; ShowItem and UpdateItem bring these parts
        // back when their moment comes.
        for (ui::UIWidget* hidden : {slot.item, slot.unlock, slot.effect}) {
            if (hidden) hidden->SetVisible(false);
        }
        // The resting place and size, from which each frame of the pop is computed. Scaling the
        // current size instead would let the item drift.
        if (slot.item) {
            slot.position = slot.item->GetPosition(false, false);
            slot.size = slot.item->GetSize();
        }
    }
    ComputeGains();
    if (ui::UIWidget* button = panel_->FindChild("btn_continue")) {
        button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ProgressOnContinueWidget);
    }
    // Can only be tested after ComputeGains. With no gains the panel stays hidden and the mode
    // ends without the player seeing it.
    if (items_.empty()) {
        panel_->SetVisible(false);
        SetDone(true);
        return;
    }
    CentreInPlayArea();
    panel_->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel_);
}

// Works in two passes: the first sums the uses for each record that may gain, the second saves the
// new counts and builds the items. Unlocks are written only in the second, so a level unlocked now
// cannot let the next one gain from the same uses.
void ZELUpgradeProgressMode::ComputeGains()
{
    items_.clear();
    auto* level = dynamic_cast<ZELLevel*>(level_);
    if (!level) return;
    const ZELUpgradeProgressData& table = ZELUpgradeProgressData::Get();
    // Only the next locked level of each group gains.
    std::map<const ZELUpgradeProgressInfo*, int32_t> gains;
    std::map<const ZELUpgradeProgressInfo*, hst::HSTProp*> usedProps;
    for (const auto& [prop, uses] : level->GetPropUses()) {
        if (!prop || uses <= 0) continue;
        const num::HashedName name(prop->GetData());
        for (const ZELUpgradeProgressInfo* record : table.GetList()) {
            if (!record->baseProps.Find(name)) continue;
            const std::string group = record->group.GetName();
            // The group's count runs across all its levels and totalUsesRequired is measured on
            // that count, so a level whose total is reached is finished and gains no more.
            if (ProgressKeyword(group + "_usec") >= record->totalUsesRequired) continue;
            if (record->upgradeLevel != 1) {
                // A higher level takes part only when the level below exists and its keyword is
                // already set in the save data.
                const ZELUpgradeProgressInfo* below = table.FindLevel(group, record->upgradeLevel - 1);
                if (!below || ProgressKeyword(below->keyword.GetName()) == 0) continue;
            }
            // Uses are counts of orders; a sum past the integer range is held at its top.
            const int64_t sum = static_cast<int64_t>(gains[record]) + uses;
            gains[record] = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
            if (!usedProps[record]) usedProps[record] = prop;
        }
    }

    int32_t nextSlot = 0;
    // Goes through the table and not through the map, whose order depends on pointer values. Slots
    // and reveal order thus follow the table.
    for (const ZELUpgradeProgressInfo* record : table.GetList()) {
        const auto found = gains.find(record);
        if (found == gains.end()) continue;
        const std::string usesKey = record->group.GetName() + "_usec";
        const int32_t before = ProgressKeyword(usesKey);
        const int32_t total = record->totalUsesRequired;
        // Held at the level's total, so surplus uses are not carried on. With 18 before, 10 gained
        // and a total of 25, the new count is 25 and not 28.
        const int32_t after =
            static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(before) + found->second, total));
        hst::HSTSaveData::Instance().SetKeyword(usesKey, after);

        Item item;
        item.record = record;
        // Turns the group's running count into progress within this level. With a total of 25 of
        // which 15 belong to this level, a count of 18 shows as 18 + 15 - 25 = 8, and 25 shows as
        // 15 of 15.
        item.start = before + record->usesRequired - total;
        item.end = after + record->usesRequired - total;
        item.maximum = record->usesRequired;
        item.step = math::Counter(after - before < kFastFrom ? kSlowStep : kFastStep);
        // The first item has a delay of zero, the second one gap, the third two. Tick treats a
        // zero duration as expired.
        item.reveal = math::Counter(kRevealGap * static_cast<float>(items_.size()));
        // A gain beyond the last slot is still saved and can still unlock its level; only its
        // display is dropped.
        if (nextSlot < kSlotCount) {
            item.slot = nextSlot++;
        } else {
            LOG_MSG(MSG_COMMENT) << "Out of space to show upgrades! -> " << record->name << " will not be displayed.";
        }
        // The first base prop, in the record's order, that is found in the level supplies the icon
        // and name, even if another one was used.
        for (const num::NamedValue& base : record->baseProps) {
            std::vector<hst::HSTProp*> props;
            level->FindProps(base.name, props);
            if (!props.empty()) {
                item.prop = props.front();
                break;
            }
        }
        if (!item.prop) item.prop = usedProps[record];
        // This flag is what the check on the level below reads the next time gains are computed.
        if (after >= total) hst::HSTSaveData::Instance().SetKeyword(record->keyword.GetName(), 1);
        items_.push_back(item);
    }
}

// Gives null also when the panel lacks the slot's main widget, so callers can use slot->item
// without testing it. The other widgets may still be null.
ZELUpgradeProgressMode::Slot* ZELUpgradeProgressMode::SlotOf(const Item& item)
{
    if (item.slot < 0 || item.slot >= kSlotCount) return nullptr;
    Slot& slot = slots_[static_cast<size_t>(item.slot)];
    return slot.item ? &slot : nullptr;
}

void ZELUpgradeProgressMode::ShowItem(Item& item)
{
    // Set before the slot is looked up. An item without a slot must count as revealed too, or Tick
    // would never start counting for the others.
    item.revealed = true;
    item.pop = math::Counter(kPopSeconds);
    Slot* slot = SlotOf(item);
    if (!slot) return;
    ProgressPlaySound("item_click");
    slot->item->SetVisible(true);
    const hst::HSTPropInfo* info = item.prop ? item.prop->GetInfo() : nullptr;
    const hst::HSTItemInfo* granted = info ? hst::HSTItemData::Instance().Find(info->GrantItem) : nullptr;
    // The picture is that of the item the prop hands out; if none is found, the panel's own image
    // stays.
    if (slot->icon && granted) slot->icon->SetImage(ui::UIWidget::kStateOff, granted->Sprite);
    if (slot->name && item.prop) {
        const std::string& name = item.prop->GetData();
        slot->name->SetTextW(lang::StrMan::GetTextOrDefault(name, name));
    }
}

void ZELUpgradeProgressMode::UpdateItem(Item& item, float dt)
{
    Slot* slot = SlotOf(item);
    if (!slot) return;
    const int32_t shown = item.start + item.steps;
    if (item.maximum > 0) {
        // The running step moves the bar smoothly between whole counts: 8 shown, half a step done
        // and a maximum of 15 gives 8.5 / 15, about 0.57. A finished item adds nothing, since its
        // step counter goes on running and the bar would creep.
        const float partial = item.finished ? 0.0f : item.step.GetProgress();
        const float fraction = std::min(1.0f, (static_cast<float>(shown) + partial) / static_cast<float>(item.maximum));
        if (auto* bar = dynamic_cast<ui::UIProgress*>(slot->bar)) bar->SetProgress(fraction, true);
    }
    if (slot->progress) slot->progress->SetText(num::FormatString("%i / %i", shown, item.maximum));
    // The gain stays in view once the bar is full; it only stops being updated.
    if (slot->upgrade && shown < item.maximum) slot->upgrade->SetText(num::FormatString("+%i", item.end - item.start));

    // A squash and stretch about the item's centre.
    if (item.pop.duration > 0.0f && !item.pop.IsExpired()) {
        item.pop.Tick(dt);
        math::Vec2 scale{1.0f, 1.0f};
        // Tested again after the tick: on the frame the pop expires the scale stays 1, so the item
        // ends at exactly its resting size.
        if (!item.pop.IsExpired()) {
            const float p = item.pop.GetProgress();
            // Three phases that meet without a jump: out to 1.1 wide and 0.9 high, across to 0.9
            // wide and 1.1 high, then back to 1 by 1. At p = 0.45 the second phase is half done
            // and both factors are 1.0.
            if (p < 0.3f) {
                const float t = p / 0.3f;
                scale = {1.0f + 0.1f * t, 1.0f - 0.1f * t};
            } else if (p < 0.6f) {
                const float t = (p - 0.3f) / 0.3f;
                scale = {1.1f - 0.2f * t, 0.9f + 0.2f * t};
            } else {
                const float t = (p - 0.6f) / 0.4f;
                scale = {0.9f + 0.1f * t, 1.1f - 0.1f * t};
            }
        }
        const math::Vec2 size{slot->size.x * scale.x, slot->size.y * scale.y};
        slot->item->SetSize(size);
        // Moves the item by half the change in size so that its centre stays put: a width of 100
        // grown to 110 shifts it 5 to the left.
        slot->item->SetPosition(slot->position + (slot->size - size) * 0.5f);
    }

    // Happens once, when the displayed count reaches the maximum. That is possible only if
    // ComputeGains reached the total, so the notice agrees with the saved unlock.
    if (shown >= item.maximum && !item.unlockShown) {
        item.unlockShown = true;
        ProgressPlaySound("fx_padlock");
        if (slot->effect) {
            slot->effect->SetVisible(true);
            if (slot->icon) {
                const math::Vec2 centre = slot->icon->GetScreenPosition() + slot->icon->GetSize() * 0.5f;
                slot->effect->SetScreenPosition(centre - slot->effect->GetSize() * 0.5f);
            }
        }
        if (slot->unlock) slot->unlock->SetVisible(true);
        // Every level of a group counts on the same shelf: the notice names what this level
        // opens, or each level's unlock would read as the first one again.
        const std::string product = item.record ? ProgressUnlockedProduct(*item.record) : std::string();
        if (slot->name && !product.empty()) slot->name->SetTextW(lang::StrMan::GetTextOrDefault(product, product));
        // The picture goes with the name: the shelf standing may hand out the level before's product.
        const hst::HSTPropInfo* opened = product.empty() ? nullptr : hst::HSTPropData::Instance().Find(num::HashedName(product));
        const hst::HSTItemInfo* granted = opened ? hst::HSTItemData::Instance().Find(opened->GrantItem) : nullptr;
        if (slot->icon && granted) slot->icon->SetImage(ui::UIWidget::kStateOff, granted->Sprite);
    }
}

// Runs the reveal and the counting on the same items. An item is updated from the frame it
// appears, but no count moves until all are out.
void ZELUpgradeProgressMode::Tick(float& dt)
{
    if (IsDone()) return;
    // Counting begins on the frame after the last reveal.
    const bool counting = counting_;
    bool allRevealed = true;
    for (Item& item : items_) {
        if (!item.revealed) {
            item.reveal.Tick(dt);
            // The duration test is for the first item, whose delay is zero.
            if (item.reveal.IsExpired() || item.reveal.duration <= 0.0f) ShowItem(item);
        }
        if (item.revealed) UpdateItem(item, dt);
        allRevealed = allRevealed && item.revealed;
    }
    counting_ = allRevealed;
    if (!counting) return;
    // A finished item keeps ticking, slowly: its count sound comes back every few seconds.
    for (Item& item : items_) {
        item.step.Tick(dt);
        if (!item.step.IsExpired()) continue;
        ProgressPlaySound("score_count_loop");
        // Taken before the step is added. A gain of 7 is counted up by seven expiries; the eighth
        // finds 0 remaining and marks the item finished. Each item moves by at most one per frame,
        // however long the frame was.
        const int32_t remaining = item.end - item.start - item.steps;
        item.step = math::Counter(StepTime(remaining));
        if (remaining > 0) {
            ++item.steps;
        } else {
            item.finished = true;
            item.step = math::Counter(kFinishedStep);
        }
    }
}

void ZELUpgradeProgressMode::RenderOverlay(const math::Vec2&, float)
{
    // The dark layer disappears as soon as the mode is done, without waiting for Exit.
    if (!IsDone()) DrawScreenQuad(0x99000000u);
}

void ZELUpgradeProgressMode::Exit()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    // Removed only if the manager still knows this very panel; it may have been taken away or
    // replaced in the meantime.
    if (panel_ && manager.FindPanel(kPanel) == panel_) manager.RemovePanel(panel_, true);
    panel_ = nullptr;
    // The slots point to children of the panel, so they must not outlive it.
    slots_ = {};
    EnablePauseButton(true);
}
