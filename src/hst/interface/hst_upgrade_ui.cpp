/*
 * Runs the shop panel laid over the salon and the card that shows one upgrade for sale. Both read
 * the money from the current profile, so prices, markers and the Buy button judge against the same
 * sum. The form has to be chosen before the panel is shown, because showing it fills in the
 * customers only in prop-menu form; the markers wait for the first draw, which brings the offset
 * and zoom they are placed with. The card needs its upgrade before it is shown, then moves only
 * through its per-frame update. Playing and paying are left to the delegates set from outside.
 */
#include "hst/interface/hst_upgrade_ui.h"

#include <algorithm>
#include <map>

#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_level.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/level/hst_prop.h"
#include "ui/ui_sprite.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

// Widget events carry an untyped object and a plain function, so these forwarders cast the pointer
// back and call the method. The cast checks nothing: each forwarder must be registered with an
// object of the very class it names.
void ShopOnPlay(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTUpgradeUI*>(object)->OnPlay(event, widget);
}

void ShopOnCustomer(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTUpgradeUI*>(object)->OnCustomerClicked(event, widget);
}

void ShopItemOnClose(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTUpgradeItemUI*>(object)->OnClose(event, widget);
}

void ShopItemOnBuy(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTUpgradeItemUI*>(object)->OnBuy(event, widget);
}

// Without a current profile the money counts as 0, so an upgrade with a price above 0 cannot be
// paid for.
int32_t ShopMoney()
{
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    return profile ? profile->GetMoney() : 0;
}

// Plain joining, with no placeholders filled in: "customer", 3 and "_icon" give "customer3_icon".
std::string ShopIndexed(const char* format, int32_t i, const char* suffix = "")
{
    return format + std::to_string(i) + suffix;
}

// Markers are stored and removed by this same 32-bit value, so both sides have to go through here
// to match.
uint32_t MarkerHash(const std::string& name)
{
    return static_cast<uint32_t>(num::HashedName(name).GetHash());
}

// t is not clamped; the slide passes phases that run from 0 to 1 within each part.
float ShopLerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

} // namespace

int32_t HSTUpgradeUI::SharePercent(int32_t weight, int32_t total)
{
    // All weights 0 would divide by zero: nothing is expected, so nothing has a share.
    if (total <= 0) return 0;
    // The long long factor keeps 100 * weight from overflowing an int32_t. Shares are cut, not
    // rounded, so they need not add up to 100: three weights of 1 give 33 each.
    return static_cast<int32_t>(100LL * weight / total);
}

HSTUpgradeUI::HSTUpgradeUI(HSTLevel* level) : HSTPopup(level, false, false, true) {}

// Defined here because the header only declares Shader and UISprite, and the unique_ptr members
// need the full types to delete them.
HSTUpgradeUI::~HSTUpgradeUI() = default;

void HSTUpgradeUI::Show()
{
    // Makes the next RenderDim place the markers afresh, since the salon's objects may differ from
    // the last opening.
    markersBuilt_ = false;
    // The salon under the shop takes clicks: tagged objects open their upgrades, gift boxes
    // their choices. A popup that blocked the input would leave only Play.
    if (gameflow::UIPopup* popup = gameflow::UIPopupManager::Instance().GetPopup(GetPanelName(), false, true)) {
        popup->BlockInput = false;
    }
    HSTPopup::Show();
    // Without the panel's root the rest is skipped, and the HUD stays visible.
    if (!HeldRoot()) return;
    Graphics* graphics = Graphics::GetInstance();
    // With no graphics the pointer stays null, and RenderDim then draws unpaid markers in their
    // colours.
    desaturate_.reset(graphics ? graphics->GetShaderPackage(kDesaturateShader) : nullptr);
    // ShowStageCustomers only appends, so without this a second opening would list the groups
    // twice.
    shownGroups_.clear();
    HSTLevel* level = GetLevel();
    if (level && level->GetGameUI()) level->GetGameUI()->SetVisible(false);
    SetWidgetEvent("btn_play", {this, &ShopOnPlay});
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    SetWidgetText("level_name_txt", stage ? std::to_string(stage->Index) : std::string());
    SetWidgetText("shopping_money_txt", "$" + lang::FormatNumber(ShopMoney()));
    // Has to run before RefreshCounters, which counts for the groups collected here.
    if (!upgradeForm_) ShowStageCustomers();
    RefreshCounters();
}

void HSTUpgradeUI::ShowStageCustomers()
{
    // Hides what an earlier stage may have left showing. The loop ends at the first missing
    // number, so the panel's customer widgets must be numbered from 1 without a gap.
    for (int32_t i = 1; i <= kMaxCustomerWidgets; ++i) {
        ui::UIWidget* widget = FindWidget(ShopIndexed("customer", i));
        if (!widget) break;
        widget->SetVisible(false);
    }
    const HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    if (!stage) return;
    // Groups not in the table are left out of the total too.
    std::vector<std::pair<const HSTCustomerGroupInfo*, int32_t>> entries;
    // The total has to be complete before the first share is worked out, hence two passes. With
    // weights 3 and 1 plus an unknown group of weight 4, the total is 4 and the shares are 75% and
    // 25%.
    int32_t total = 0;
    for (const num::IndexedName& entry : stage->Customers) {
        const HSTCustomerGroupInfo* group = HSTCustomerGroupData::Instance().Find(entry.name);
        if (!group) continue;
        entries.emplace_back(group, entry.index);
        total += entry.index;
    }
    int32_t shown = 0;
    for (const auto& [group, weight] : entries) {
        shownGroups_.push_back(group);
        if (group->Icon.empty()) continue;
        ++shown;
        SetWidgetImage(ShopIndexed("customer", shown, "_icon"), group->Icon);
        SetWidgetVisible(ShopIndexed("customer", shown), true);
        SetWidgetEvent(ShopIndexed("customer", shown), {this, &ShopOnCustomer});
        SetWidgetEvent("customer_bg", {this, &ShopOnCustomer});
        SetWidgetText(ShopIndexed("customer", shown, "_percent_forecast"),
                      std::to_string(SharePercent(weight, total)) + "%");
    }
}

// Each chosen station is looked up by name, and counts for a group when the item it grants is
// among the group's likes. Two slots holding the same station count twice. With no stage or
// profile nothing is chosen, and the counters show 0.
void HSTUpgradeUI::RefreshCounters()
{
    if (upgradeForm_ || !HeldRoot()) return;
    const HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    const HSTProfile* profile = HSTSaveData::Instance().GetCurrentProfile();
    std::map<int32_t, std::string> chosen;
    if (stage && profile) profile->GetPropMenuChoices(stage->Index, chosen);
    int32_t i = 0;
    for (const HSTCustomerGroupInfo* group : shownGroups_) {
        ++i;
        int32_t serving = 0;
        for (const auto& [slot, name] : chosen) {
            const HSTPropInfo* prop = HSTPropData::Instance().Find(num::HashedName(name));
            if (prop && group->Likes.ContainsHash(prop->GrantItem.GetHash())) ++serving;
        }
        SetWidgetText(ShopIndexed("customer", i, "_menu_item_counter"), std::to_string(serving));
    }
}

void HSTUpgradeUI::RenderDim(const math::Vec2& offset, float zoom)
{
    if (!HeldRoot()) return;
    const int32_t money = ShopMoney();
    SetWidgetText("shopping_money_txt", lang::FormatNumber(money));
    if (!markersBuilt_) BuildMarkers(offset, zoom);
    // Money equal to the price is enough: at 500 a tag costing 500 keeps its colours and one
    // costing 501 loses them.
    for (Marker& marker : markers_) {
        // What the player cannot pay for yet is shown without its colours.
        const bool unpaid = upgradeForm_ && marker.cost > money;
        Shader* grey = unpaid && desaturate_ && desaturate_->IsValid() ? desaturate_.get() : nullptr;
        // Begin and End enclose just this one sprite, so the next marker starts without the
        // effect.
        if (grey) grey->Begin();
        marker.sprite->Render();
        if (grey) grey->End();
    }
}

void HSTUpgradeUI::BuildMarkers(const math::Vec2& offset, float zoom)
{
    ClearMarkers();
    // Set before the stage is looked up, so a level without a stage is not tried again every
    // frame.
    markersBuilt_ = true;
    HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    if (!stage) return;
    static const num::HashedName kNew("new");
    if (upgradeForm_) {
        std::vector<const HSTUpgradeInfo*> offered;
        HSTUpgradeSystem::Instance().GetAvailableUpgrades(stage->Index, offered, true);
        for (const HSTUpgradeInfo* upgrade : offered) {
            // Objects named here replace the two lists below altogether. RemoveMarkersOf follows
            // the same choice; change one and the other must follow, or tags stay behind.
            if (!upgrade->ShowTagObjects.empty()) {
                for (const num::HashedName& name : upgrade->ShowTagObjects) {
                    std::vector<HSTObj*> objects;
                    level->FindObjectsByName(name.GetName(), objects);
                    // Every object with the name gets its own tag, so one upgrade may put up
                    // several.
                    for (HSTObj* object : objects) {
                        AddMarker(*object, name.GetName(), kTagPicture, upgrade->Cost, offset, zoom);
                    }
                }
                continue;
            }
            for (const num::NamedValue& entry : upgrade->ReplaceProp) {
                // An entry "new" carries the object's name in its value; other entries carry it in
                // their own name. So "a" with value "b" looks for "a", while "new" with value "b"
                // looks for "b".
                const std::string name = entry.name == kNew ? entry.value : entry.name.GetName();
                std::vector<HSTProp*> props;
                level->FindProps(num::HashedName(name), props);
                for (HSTProp* prop : props) AddMarker(*prop, name, kTagPicture, upgrade->Cost, offset, zoom);
            }
            for (const num::NamedValue& entry : upgrade->ReplaceDeco) {
                const std::string name = entry.name == kNew ? entry.value : entry.name.GetName();
                std::vector<HSTObj*> decos;
                level->FindDecosByName(num::HashedName(name), decos);
                for (HSTObj* deco : decos) AddMarker(*deco, name, kTagPicture, upgrade->Cost, offset, zoom);
            }
        }
        return;
    }
    std::vector<const HSTPropMenuInfo*> menus;
    HSTController::CollectStagePropMenus(stage->Index, menus);
    for (const HSTPropMenuInfo* menu : menus) {
        std::vector<HSTProp*> placed;
        level->FindPropsBySlot(menu->Slot, placed);
        if (placed.empty()) continue;
        // One marker per menu, over the first prop found in its slot; a slot with no prop gets
        // none.
        HSTProp* prop = placed.front();
        AddMarker(*prop, prop->GetData(), kSwitchPicture, 0, offset, zoom);
        // A slot still open: its gift box shines.
        if (prop->GetData() == "hst_gift_box" && level->GetController()) {
            // Queued while the markers are built, not on each draw, so the effect is not asked for
            // again every frame.
            level->GetController()->QueueUnlockEffect(prop);
        }
    }
}

void HSTUpgradeUI::AddMarker(HSTObj& object, const std::string& name, const char* picture, int32_t cost,
                             const math::Vec2& offset, float zoom)
{
    auto sprite = std::make_unique<ui::UISprite>();
    sprite->Setup(picture);
    // The size has to be known first, as both ways of placing the sprite below use it.
    sprite->GetSize(sprite->size, zoom);
    if (object.IsProp()) {
        sprite->position = static_cast<HSTProp&>(object).GetWidgetAttachPosition(sprite->size);
    } else {
        // Half the picture is taken off to centre it, then the view's offset. At zoom 1 an object
        // at (400, 300) with a 40 by 40 picture and offset (100, 0) gives (280, 280).
        sprite->position = (object.GetPosition() - sprite->size * 0.5f - offset) * zoom;
    }
    sprite->rotation = 0.0f;
    // The values follow the order of Marker's fields. The sprite is moved into the list, so the
    // local pointer is empty afterwards.
    markers_.push_back({MarkerHash(name), name, std::move(sprite), cost});
}

// Collects the names by the same rules BuildMarkers used to put the tags up. The built flag is
// left alone, so dropped tags stay away until the shop is shown again.
void HSTUpgradeUI::RemoveMarkersOf(const HSTUpgradeInfo& upgrade)
{
    std::vector<uint32_t> names;
    for (const num::HashedName& name : upgrade.ShowTagObjects) names.push_back(MarkerHash(name.GetName()));
    if (names.empty()) {
        static const num::HashedName kNew("new");
        for (const num::NamedValueList* list : {&upgrade.ReplaceProp, &upgrade.ReplaceDeco}) {
            for (const num::NamedValue& entry : *list) {
                names.push_back(entry.name == kNew ? MarkerHash(entry.value) : MarkerHash(entry.name.GetName()));
            }
        }
    }
    // The match is by object name alone, so a tag another upgrade put on the same name goes too.
    std::erase_if(markers_, [&](const Marker& marker) {
        return std::find(names.begin(), names.end(), marker.hash) != names.end();
    });
}

// Leaves the built flag as it is, so a draw after Hide does not bring the markers back.
void HSTUpgradeUI::ClearMarkers()
{
    markers_.clear();
}

// The customers and the chapter pictures take turns. Among the chapters only the one named like
// the stage's map region is shown, ignoring case; with no stage or region all of them are hidden.
void HSTUpgradeUI::ShowCustomerPanel(bool show)
{
    SetWidgetVisible("customer_bg", show);
    ui::UIWidget* chapters = FindWidget("chapters");
    if (!chapters) return;
    chapters->SetVisible(!show);
    if (show) return;
    const HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    const HSTMapRegionInfo* region = stage ? HSTController::FindMapRegionForStage(stage->Index) : nullptr;
    for (auto& entry : *chapters) {
        if (entry.item) entry.item->SetVisible(region && num::EqualsNoCase(entry.item->GetName(), region->Name.GetName()));
    }
}

void HSTUpgradeUI::ShowUpgradeBackground(bool show)
{
    SetWidgetVisible("upgrade_screen_bg", show);
}

void HSTUpgradeUI::OnPlay(int32_t event, ui::UIWidget* widget)
{
    if (onPlay_) onPlay_(event, widget);
}

// Which customer was clicked makes no difference: they all lead to the same prop menu.
void HSTUpgradeUI::OnCustomerClicked(int32_t, ui::UIWidget*)
{
    HSTLevel* level = GetLevel();
    if (level && level->GetGameUI()) level->GetGameUI()->ShowPropMenuUI();
}

void HSTUpgradeUI::Hide()
{
    HSTLevel* level = GetLevel();
    if (level && level->GetGameUI()) level->GetGameUI()->SetVisible(true);
    ClearMarkers();
    HSTPopup::Hide();
}

void HSTUpgradeItemUI::Show()
{
    // Cleared first, so that if the root or the upgrade is missing below, Update stays idle.
    animating_ = false;
    HSTPopup::Show();
    ui::UIWidget* root = HeldRoot();
    if (!root || !upgrade_) return;
    SetWidgetEvent("btn_close", {this, &ShopItemOnClose});
    SetWidgetEvent("buy_btn", {this, &ShopItemOnBuy});
    SetWidgetText("item_name_txt", upgrade_->Name.GetName());
    SetWidgetText("item_desc_txt", upgrade_->UpgradeDesc);
    SetWidgetText("store_amount_container_txt", lang::FormatNumber(upgrade_->Cost));
    SetWidgetImage("upgrade_img", upgrade_->UpgradeImage);
    const int32_t money = ShopMoney();
    // Buy works when the money equals the price exactly.
    if (ui::UIWidget* buy = FindWidget("buy_btn")) buy->SetActive(money >= upgrade_->Cost);
    // A greyed Buy alone says nothing: the card tells how much is missing and where cash comes from.
    if (ui::UIWidget* shortfall = FindWidget(kShortfallText)) {
        const bool isShort = money < upgrade_->Cost;
        shortfall->SetVisible(isShort);
        if (isShort) {
            std::u16string text = lang::StrMan::GetTextOrDefault(kShortfallKey, kShortfallEnglish);
            const std::u16string marker(lang::kParamMarker);
            // With a price of 500 and 350 in hand, the missing amount is 150. A text without the
            // marker is shown unchanged.
            const std::u16string amount = num::ToWString("$" + lang::FormatNumber(upgrade_->Cost - money));
            if (const size_t at = text.find(marker); at != std::u16string::npos) text.replace(at, marker.size(), amount);
            shortfall->SetTextW(text);
        }
    }

    // Read before the panel is moved, because this is where the slide has to end. It relies on the
    // last slide out having put the panel back.
    const math::Vec2 position = root->GetRelativeScreenPos();
    slideEnd_ = position;
    // A whole panel width left of zero: a panel 0.4 wide starts at -0.4.
    slideStart_ = {-root->GetSize().x, position.y};
    root->SetPosition(slideStart_);
    slide_.remaining = slide_.duration;
    SetDimAlpha(0.0f);
    slidingIn_ = true;
    animating_ = true;
}

void HSTUpgradeItemUI::OnClose(int32_t, ui::UIWidget*)
{
    SlideOut();
}

void HSTUpgradeItemUI::OnBuy(int32_t event, ui::UIWidget* widget)
{
    // The delegate does the buying; no money is taken here. The card slides out whatever the
    // outcome.
    if (onBuy_) onBuy_(event, widget);
    SlideOut();
}

// Starts from where the panel stands and keeps that place in slideStart_, from which Update
// restores it at the end.
void HSTUpgradeItemUI::SlideOut()
{
    ui::UIWidget* root = HeldRoot();
    if (!root) return;
    slideStart_ = root->GetRelativeScreenPos();
    slideEnd_ = {-root->GetSize().x, slideStart_.y};
    slide_.remaining = slide_.duration;
    SetDimAlpha(kSettledDim);
    // Tells Update to hide the popup when the time runs out, not to leave it settled.
    slidingIn_ = false;
    animating_ = true;
}

void HSTUpgradeItemUI::Update(float frameTime)
{
    ui::UIWidget* root = HeldRoot();
    if (!animating_ || !root) return;
    slide_.Tick(frameTime);
    if (slide_.IsExpired()) {
        // Set exactly, since a long frame can jump over the last part of the slide.
        root->SetPosition(slideEnd_);
        animating_ = false;
        if (slidingIn_) {
            SetDimAlpha(kSettledDim);
            return;
        }
        SetDimAlpha(0.0f);
        // Made invisible before it is moved back, so the panel does not reappear at its resting
        // place.
        root->SetVisible(false);
        // Back at its resting place for the next opening.
        root->SetPosition(slideStart_);
        Hide();
        return;
    }
    const float p = slide_.GetProgress();
    // In: a long run past the end, then back while the dim rises. Out: a short step to the
    // right, then the long run out while the dim falls.
    const float split = slidingIn_ ? 0.7f : 0.3f;
    // Both directions turn at the resting place plus the overshoot. Resting at 0.3 the turn is at
    // 0.35: sliding in runs from -0.4 to 0.35 and back to 0.3, sliding out from 0.3 to 0.35 and
    // then to -0.4.
    const float overshoot = (slidingIn_ ? slideEnd_.x : slideStart_.x) + kOvershoot;
    float x = 0.0f;
    float phase = 0.0f;
    if (p < split) {
        phase = p / split;
        x = ShopLerp(slideStart_.x, overshoot, phase);
    } else {
        // Stretches the second part to 0 to 1 again. Sliding in, p = 0.85 gives (0.85 - 0.7) / 0.3
        // = 0.5, so the dim is half of 0.3.
        phase = (p - split) / (1.0f - split);
        x = ShopLerp(overshoot, slideEnd_.x, phase);
        SetDimAlpha(kSettledDim * (slidingIn_ ? phase : 1.0f - phase));
    }
    // Both ends share the same y, so the height holds still although phase starts over at the
    // split.
    root->SetPosition({x, ShopLerp(slideStart_.y, slideEnd_.y, phase)});
}

} // namespace hst
