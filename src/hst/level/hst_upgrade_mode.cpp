/*
 * Runs the level's upgrade shop: it marks the props and decos that upgrades would change, lets the
 * player click one, and sells the upgrade behind it. Enter tags the targets and puts hidden
 * objects into the level as previews; FilterClickable then limits clicks on props and decos to
 * tagged ones. OnObjectClick remembers the chosen upgrade for Buy, which the item screen calls
 * back. Exit removes tags and previews and switches on the effects of owned upgrades.
 */
#include "hst/level/hst_upgrade_mode.h"

#include <algorithm>

#include "audio/base_audio.h"
#include "core/log.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/world/hst_deco.h"

namespace hst {

namespace {

// A level without a stage counts as stage 0.
int32_t UpgradeStageIndex(const HSTLevel& level) { return level.GetStage() ? level.GetStage()->Index : 0; }

// The search key of a replacement entry: a "new" entry names the object it adds.
num::HashedName UpgradeEntryKey(const num::NamedValue& entry, bool& isNew)
{
    // Example: an entry named "new" with value "lamp" gives the key "lamp" and sets isNew; an
    // entry named "chair" gives "chair", whatever its value.
    static const num::HashedName newName("new");
    isNew = entry.name == newName;
    return isNew ? num::HashedName(entry.value) : entry.name;
}

} // namespace

// A paused level leaves its props unmarked.
void HSTProp::SetTagged(bool tagged)
{
    // Only tagging is refused; removing a tag works in a paused level too.
    if (tagged && level_ && level_->IsPaused()) return;
    tagged_ = tagged;
}

// Covers a mode destroyed without Exit, which would otherwise leave previews among the level's
// objects.
HSTUpgradeMode::~HSTUpgradeMode()
{
    if (level_) TakeOutPreviews();
}

// The objects stay in the level's hidden list, so a later Enter can show them again.
void HSTUpgradeMode::TakeOutPreviews()
{
    HSTObjList& objects = level_->GetObjects();
    for (HSTObj* hidden : level_->GetHiddenObjects()) objects.RemoveObject(hidden, false);
}

// Appends the objects an upgrade's replacement entries name. With reveal, hidden objects of "new"
// entries join the level first, so that the searches below can find them. Exit passes false and
// gets only what is already there.
void HSTUpgradeMode::CollectTargets(const HSTUpgradeInfo& upgrade, bool reveal, std::vector<HSTObj*>& props,
                                    std::vector<HSTObj*>& decos)
{
    HSTObjList& objects = level_->GetObjects();
    for (const num::NamedValue& entry : upgrade.ReplaceProp) {
        bool isNew = false;
        const num::HashedName key = UpgradeEntryKey(entry, isNew);
        if (isNew && reveal) {
            for (HSTObj* hidden : level_->GetHiddenObjects()) {
                // Several entries or upgrades may name the same object, and the Contains test
                // keeps it from being added twice.
                if (num::HashedName(hidden->GetData()) == key && !objects.Contains(hidden)) objects.AddObject(hidden);
            }
        }
        std::vector<HSTProp*> found;
        level_->FindProps(key, found, true, false);
        // Only results of FindProps go into props, which is what makes the callers' static_cast to
        // HSTProp valid.
        props.insert(props.end(), found.begin(), found.end());
    }
    for (const num::NamedValue& entry : upgrade.ReplaceDeco) {
        bool isNew = false;
        const num::HashedName key = UpgradeEntryKey(entry, isNew);
        if (isNew && reveal) {
            for (HSTObj* hidden : level_->GetHiddenObjects()) {
                if (num::HashedName(hidden->GetData()) == key && !objects.Contains(hidden)) objects.AddObject(hidden);
            }
        }
        level_->FindDecosByName(key, decos);
    }
}

void HSTUpgradeMode::Enter()
{
    level_->SetPickupPropsVisible(false);
    if (HSTGameUI* hud = level_->GetGameUI()) hud->ShowUpgradeUI(this, {this, [this](int32_t, ui::UIWidget*) { Close(); }});
    HSTUpgradeSystem& system = HSTUpgradeSystem::Instance();
    // Starts the shop with the effects cleared; Exit sets the global ones again from what the
    // profile owns by then.
    system.ClearEffects();
    std::vector<const HSTUpgradeInfo*> offered;
    system.GetAvailableUpgrades(UpgradeStageIndex(*level_), offered, true);
    // With nothing on offer the mode ends itself before anything is tagged or revealed.
    if (offered.empty()) {
        SetDone(true);
        return;
    }
    for (const HSTUpgradeInfo* upgrade : offered) {
        std::vector<HSTObj*> props;
        std::vector<HSTObj*> decos;
        CollectTargets(*upgrade, true, props, decos);
        for (HSTObj* obj : props) static_cast<HSTProp*>(obj)->SetTagged(true);
        for (HSTObj* obj : decos) {
            if (auto* deco = dynamic_cast<HSTDeco*>(obj)) deco->SetTagged(true, 0.0f);
        }
    }
}

// Undoes Enter and brings effects in line with the profile. Without a profile nothing counts as
// owned, so tags are still removed but no effect is set.
void HSTUpgradeMode::Exit()
{
    level_->SetPickupPropsVisible(true);
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    const auto owns = [profile](const HSTUpgradeInfo& upgrade) {
        return profile && profile->HasUpgrade(upgrade.Name.GetName());
    };
    HSTUpgradeSystem& system = HSTUpgradeSystem::Instance();
    std::vector<const HSTUpgradeInfo*> all;
    system.GetAvailableUpgrades(UpgradeStageIndex(*level_), all, false);
    for (const HSTUpgradeInfo* upgrade : all) {
        std::vector<HSTObj*> props;
        std::vector<HSTObj*> decos;
        CollectTargets(*upgrade, false, props, decos);
        const bool owned = owns(*upgrade);
        for (HSTObj* obj : props) {
            auto* prop = static_cast<HSTProp*>(obj);
            if (owned) prop->SetLocalEffectName(upgrade->LocalEffect.GetName());
            prop->SetTagged(false);
        }
        for (HSTObj* obj : decos) {
            if (auto* deco = dynamic_cast<HSTDeco*>(obj)) deco->SetTagged(false, 0.0f);
        }
        if (!owned) continue;
        // An owned upgrade that supersedes this one brings its own global effects instead.
        const bool superseded = std::any_of(all.begin(), all.end(), [&](const HSTUpgradeInfo* other) {
            // Example: if B lists A in ReplaceUpgrade and both are owned, A is skipped and B's
            // global effects are set. If an owned C also replaces B, only C's remain.
            return other != upgrade && owns(*other) &&
                   std::find(other->ReplaceUpgrade.begin(), other->ReplaceUpgrade.end(), upgrade->Name) !=
                       other->ReplaceUpgrade.end();
        });
        if (superseded) continue;
        for (const num::HashedName& effect : upgrade->GlobalEffect) system.SetGlobalEffect(effect.GetName(), true);
    }
    // Must follow the loop: previews have to be in the level while CollectTargets looks for them,
    // or they would keep their tags.
    TakeOutPreviews();
}

// Drops null entries and untagged props or decos. Objects of other kinds stay clickable.
void HSTUpgradeMode::FilterClickable(std::vector<HSTObj*>& candidates)
{
    std::erase_if(candidates, [](HSTObj* obj) {
        if (!obj) return true;
        if (obj->IsProp()) {
            const auto* prop = dynamic_cast<const HSTProp*>(obj);
            return !prop || !prop->IsTagged();
        }
        if (obj->IsDeco()) {
            const auto* deco = dynamic_cast<const HSTDeco*>(obj);
            return !deco || !deco->IsTagged();
        }
        return false;
    });
}

bool HSTUpgradeMode::OnObjectClick(HSTObj* obj, const math::Vec2&)
{
    const HSTUpgradeInfo* upgrade = HSTUpgradeSystem::Instance().FindUpgradeFor(obj, UpgradeStageIndex(*level_));
    if (!upgrade) return true;
    // The purchase callback carries no upgrade, so the choice is stored here before the item
    // screen opens. A later click on another target replaces it.
    upgrade_ = upgrade;
    if (HSTGameUI* hud = level_->GetGameUI()) hud->ShowUpgradeItemUI(upgrade, this, {this, [this](int32_t, ui::UIWidget*) { Buy(); }});
    return true;
}

// Does nothing until an upgrade was clicked and a profile exists. Money equal to the cost is
// enough: 100 buys at a cost of 100 and leaves 0, while 99 is refused.
void HSTUpgradeMode::Buy()
{
    HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    if (!upgrade_ || !profile) return;
    // The screen checks the price too; money is never spent into debt from here.
    if (profile->GetMoney() < upgrade_->Cost) {
        LOG_MSG(MSG_WARNING) << "Upgrade " << upgrade_->Name.GetName() << " costs " << upgrade_->Cost << ", the profile has "
                             << profile->GetMoney() << ": not bought";
        return;
    }
    // Payment and ownership change together, with no return between them, before the level's
    // objects are replaced.
    profile->AddMoney(-upgrade_->Cost);
    profile->AddUpgrade(upgrade_->Name.GetName());
    audio::Audio::Get().PlaySound("product_upgrade", 1.0f, 0.0f);
    // The shop keeps its price tags until it closes: a bought upgrade's must go now.
    HSTGameUI* hud = level_->GetGameUI();
    if (HSTUpgradeUI* shop = hud ? hud->GetUpgradeUI() : nullptr) shop->RemoveMarkersOf(*upgrade_);
    std::vector<HSTObj*> came;
    level_->ApplyUpgradeReplacements(*upgrade_, came);
}

} // namespace hst
