/*
 * Runs the shop in which the player buys priced upgrades for the level's objects and picks which
 * product a prop gives. Enter sorts the available upgrades into those two kinds and slides the
 * shop panel in. A click on a priced object leads through the HUD's popup to BuySelected, while a
 * click on a product prop opens a second panel whose options reach OnChangeButton. Tick moves the
 * panels and hovered props, and RenderOverlay draws marks, tags, dimming and tips from the same
 * lists. The busy flag and the single slide slot decide which input counts. Exit puts the owned
 * upgrades into effect on the level.
 */
#include "game/rules/zel_upgrade_select.h"

#include <algorithm>

#include "app/game_application.h"
#include "audio/base_audio.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "game/rules/zel_app.h"
#include "game/rules/zel_controller.h"
#include "game/rules/zel_data.h"
#include "game/rules/zel_game_rms.h"
#include "game/rules/zel_util.h"
#include "gameflow/screens/achievements.h"
#include "graphics/graphics.h"
#include "graphics/shader.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "hst/level/hst_upgrade_system.h"
#include "hst/world/hst_deco.h"
#include "platform/keyboard.h"
#include "text/font.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_widget.h"

namespace {

// An entry with this name brings in an additional object instead of replacing one: its value, not
// its name, then says which object is meant.
const num::HashedName ShopkNewEntry("new");
constexpr uint32_t ShopkControlKey = 0x11;
// In screen pixels. RenderOverlay divides it by the screen height before drawing, so 64 on a
// screen 768 high becomes a text height of about 0.083.
constexpr int32_t ShopkNewTextSize = 64;
// Screen pixels a hovered group gains at most in width and in height; OnHoverBegin turns them into
// a scale factor.
constexpr float ShopkHoverGrowPixels = 20.0f;
constexpr float ShopkSelectionRightX = 0.195f;
// The selection panel's list card, hidden while the product choice shows its own.
constexpr const char* ShopkListCard = "list_bg";
// Unaffordable price tags and locked options' icons are drawn grey through it.
constexpr const char* ShopkDesaturate = "desaturate";

// Null while no profile is current, so each caller tests the result before using it.
hst::HSTProfile* ShopProfile() { return hst::HSTSaveData::Instance().GetCurrentProfile(); }

// The shop's marks keep one size on every visit: the play area's scale. The camera's zoom is
// fitted to the window only once a day has loaded, so the first visit of a day found it unfitted
// and a day played again found it fitted, and its marks came out half again as large, over the
// objects they hang under.
float ShopMarkScale()
{
    const ZELApp* app = ZELUtil::GetApp();
    return app ? app->GetPlayScale() : 1.0f;
}

// Without a profile nothing counts as owned.
bool ShopOwns(const hst::HSTUpgradeInfo& upgrade)
{
    const hst::HSTProfile* profile = ShopProfile();
    return profile && profile->HasUpgrade(upgrade.Name.GetName());
}

// Keywords are the saved integers the product levels rest on: the level's own keyword unlocks it
// from 1 up, the group's name with "_usec" counts uses, and the level's keyword with
// "_seen_upgrade" remembers that the unlock was shown.
int32_t ShopKeyword(const std::string& name) { return hst::HSTSaveData::Instance().GetKeyword(name); }

// Builds the names of numbered widgets: stem "option_icon" and 2 give "option_icon2".
std::string ShopIndexed(const char* stem, int32_t i, const char* suffix = "") { return stem + std::to_string(i) + suffix; }

void ShopPlaySound(const char* name) { audio::Audio::Get().PlaySound(name, 1.0f, 0.0f); }

// The order item a prop record stands for; empty without a record or an item.
std::string ShopOrderItemOf(const std::string& propName)
{
    const hst::HSTPropInfo* info = hst::HSTPropData::Instance().Find(num::HashedName(propName));
    return info ? info->GrantItem.GetName() : std::string();
}

// The picture comes from the item the prop grants, not from the prop itself; a missing prop or
// item record gives an empty name.
std::string ShopItemImageOf(const std::string& propName)
{
    const hst::HSTPropInfo* info = hst::HSTPropData::Instance().Find(num::HashedName(propName));
    const hst::HSTItemInfo* item = info ? hst::HSTItemData::Instance().Find(info->GrantItem) : nullptr;
    return item ? item->Sprite : std::string();
}

void ShopRemoveOrderReplacement(hst::HSTController& controller, const std::string& propName)
{
    const std::string item = ShopOrderItemOf(propName);
    if (item.empty()) return;
    LOG_MSG(MSG_COMMENT) << "Remove order replacement: " << item;
    controller.ClearItemReplacement(item);
}

// Props and decos are tagged through different calls. A null pointer or an object of another kind
// fails both casts and is left alone.
void ShopTagObject(hst::HSTObj* obj, bool tagged)
{
    if (auto* prop = dynamic_cast<hst::HSTProp*>(obj)) {
        prop->SetTagged(tagged);
    } else if (auto* deco = dynamic_cast<hst::HSTDeco*>(obj)) {
        deco->SetTagged(tagged, 0.0f);
    }
}

// The "select" upgrade of a product level: its "has_keyword" names the level's keyword.
const hst::HSTUpgradeInfo* ShopFindSelectUpgrade(const num::HashedName& keyword)
{
    // An upgrade must carry both logic entries to match, and the first such record wins. Null
    // means that the product level has no upgrade that could put it into the level.
    for (const auto& record : hst::HSTUpgradeData::Instance().GetRecords()) {
        const hst::HSTUpgradeInfo* upgrade = record.second;
        if (!upgrade || !ZELUpgradeSelectMode::FindLogic(*upgrade, "select")) continue;
        const num::NamedValue* has = ZELUpgradeSelectMode::FindLogic(*upgrade, "has_keyword");
        if (has && num::HashedName(has->value) == keyword) return upgrade;
    }
    return nullptr;
}

const ZELUpgradeProgressInfo* ShopFindBaseRecord(const std::string& propName)
{
    // Matches base products only: the name of a replacement product finds nothing here, which is
    // why SetupSelection goes back to the base name first.
    const num::HashedName name(propName);
    for (const ZELUpgradeProgressInfo* info : ZELUpgradeProgressData::Get().GetList()) {
        if (info->baseProps.Find(name)) return info;
    }
    return nullptr;
}

// These callbacks get the mode back as an untyped pointer, so the owner given when registering
// them must be a ZELUpgradeSelectMode.
void ShopTipCallback(void* owner, int32_t, int32_t) { static_cast<ZELUpgradeSelectMode*>(owner)->OnTipClosed(); }

void ShopOnPlayWidget(void* owner, int32_t, ui::UIWidget*) { static_cast<ZELUpgradeSelectMode*>(owner)->OnPlayButton(); }

void ShopOnCloseWidget(void* owner, int32_t, ui::UIWidget*)
{
    static_cast<ZELUpgradeSelectMode*>(owner)->OnCloseSelection();
}

void ShopOnOptionWidget(void* owner, int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    const std::string& name = widget->GetName();
    // "option_container%i"
    const int32_t option = name.empty() ? 0 : name.back() - '0';
    // Only the last character is read, so "option_container3" gives 3 and the numbering must stay
    // within one digit. An empty name gives 0, which OnChangeButton turns down.
    static_cast<ZELUpgradeSelectMode*>(owner)->OnChangeButton(option);
}

} // namespace

ZELUpgradeSelectMode::ZELUpgradeSelectMode(hst::HSTLevel* level) : HSTLevelMode(level, kName) {}

ZELUpgradeSelectMode::~ZELUpgradeSelectMode()
{
    // Matters when the mode goes away without Exit. Exit resets the handle after stopping the
    // effect, so it is not stopped a second time here.
    if (newItemEffect_ != vfx::SFXHandle{}) vfx::VFXSystem::Instance().Stop(newItemEffect_);
}

const num::NamedValue* ZELUpgradeSelectMode::FindLogic(const hst::HSTUpgradeInfo& upgrade, const char* name)
{
    return upgrade.Logic.Find(num::HashedName(name));
}

std::vector<std::string> ZELUpgradeSelectMode::SplitWaitSpriteNames(const std::string& parameter)
{
    // The two names may be parted by a space or a comma: "a b" becomes "a,b" before the split.
    // ApplyUpgrades accepts the result only when it holds exactly two names.
    std::string text = parameter;
    std::replace(text.begin(), text.end(), ' ', ',');
    return num::SplitNamesToVector(text);
}

int32_t ZELUpgradeSelectMode::StageIndex() const
{
    // Stage 0 stands in when there is no level or no stage.
    return level_ && level_->GetStage() ? level_->GetStage()->Index : 0;
}

bool ZELUpgradeSelectMode::CheatsEnabled() const { return ZELUtil::CheatsOn(); }

bool ZELUpgradeSelectMode::IsCtrlDown() const { return input::Keyboard::GetInstance().IsKeyDown(ShopkControlKey); }

bool ZELUpgradeSelectMode::HudPopupOpen() const
{
    const hst::HSTGameUI* hud = level_->GetGameUI();
    return hud && hud->IsPopupOpen();
}

ui::UIWidget* ZELUpgradeSelectMode::FindOrLoadPanel(const char* name, const char* file)
{
    ui::UIManager& manager = ui::UIManager::Instance();
    // A panel loaded earlier is reused with the position, visibility and child states it was left
    // in. That is why the slides put panels back in place and the fill code sets both the on and
    // the off case of each widget.
    ui::UIWidget* panel = manager.FindPanel(name);
    if (!panel) panel = manager.AddPanel(file);
    return panel;
}

bool ZELUpgradeSelectMode::IsSelectionOpen() const
{
    // Stays true while the panel slides out, since AnimatePanels hides it only at the end. Clicks
    // on objects are therefore held back until it is gone.
    const ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kSelectionPanel);
    return panel && panel->IsVisible();
}

// ---- Enter ------------------------------------------------------------------------------------

void ZELUpgradeSelectMode::Enter()
{
    const float markScale = ShopMarkScale();
    arrow_.Setup("arrow_move_down");
    arrow_.GetSize(arrow_.size, 1.0f);
    // One running effect serves all new products: RenderOverlay moves it to each mark in turn and
    // draws it there, so its starting position does not matter.
    newItemEffect_ = vfx::VFXSystem::Instance().Play("fx_newitem_small", markScale, {0.0f, 0.0f}, -1.0f, false);
    newFont_ = FontManager::GetInstance().GetFont("newhype");
    Graphics* graphics = Graphics::GetInstance();
    desaturate_.reset(graphics ? graphics->GetShaderPackage(ShopkDesaturate) : nullptr);
    hovers_.clear();
    offers_.clear();
    switch_.Setup("ui_menu_switch");
    switch_.GetSize(switch_.size, markScale);

    // Comes before the candidates are gathered, so that objects which exist only through a "new"
    // entry are in the level by then. ApplyUpgrades takes the hidden objects out again on leaving.
    ShowNewObjects();
    // The salon is shown as it will be played: the props the day's opening scene put away (the
    // plants) stand again, as play would show them. A scene after the shop hides them anew.
    std::vector<hst::HSTProp*> putAway;
    level_->FindPropsHiddenInCutscenes(putAway);
    for (hst::HSTProp* prop : putAway) prop->SetVisible(true);

    const int32_t index = StageIndex();
    const hst::HSTProfile* profile = ShopProfile();
    std::vector<const hst::HSTUpgradeInfo*> upgrades;
    // This list can hold upgrades the player already owns, as ApplyUpgrades picks the owned ones
    // out of the same query; hence the ownership test before AddOffer.
    hst::HSTUpgradeSystem::Instance().GetAvailableUpgrades(index, upgrades, false);
    int32_t group = 0;
    for (const hst::HSTUpgradeInfo* upgrade : upgrades) {
        // A follow-up waits for its predecessor: if B names A first in ReplaceUpgrade, B is passed
        // over until the profile has A. When A is bought during the visit, BuySelected adds B's
        // offer itself.
        if (!upgrade->ReplaceUpgrade.empty() &&
            !(profile && profile->HasUpgrade(upgrade->ReplaceUpgrade.front().GetName()))) {
            continue;
        }
        // The "select" logic parts the two kinds: without it the upgrade is sold for money, with
        // it the upgrade is a product choice and needs replacement props. Each product choice gets
        // its own group number, starting from 1.
        if (!FindLogic(*upgrade, "select")) {
            if (!ShopOwns(*upgrade)) AddOffer(*upgrade);
        } else if (!upgrade->ReplaceProp.empty()) {
            AddSelectCandidates(*upgrade, ++group);
        }
    }

    // With nothing to buy and nothing to choose the mode ends at once, before the shop panel is
    // loaded.
    if (selectionCandidates_.empty() && paidCandidates_.empty()) {
        SetDone(true);
        return;
    }
    ShowShopPanel(true);
    // ShowShopPanel ends the mode when its panel cannot be loaded; no tip may start after that.
    if (IsDone()) return;

    // Like every tutorial tip, each of the two shows once per profile: a day played again opens
    // the shop without them, and a shop left while the first was up still shows the second.
    hst::HSTProfile* player = ShopProfile();
    const bool freeSeen = player && player->HasSeenTip(num::HashedName(kFreeTip));
    const bool paidSeen = player && player->HasSeenTip(num::HashedName(kPaidTip));
    // The tips belong to the stage with index 2 and point at both kinds of candidates, so both
    // must be present.
    if (index == 2 && !selectionCandidates_.empty() && !paidCandidates_.empty() && !(freeSeen && paidSeen) &&
        hst::HSTTutorialPopupData::Instance().Find(num::HashedName(kFreeTip))) {
        // Must be set before StartTip: a tip that fails to show calls OnTipClosed, which does
        // nothing unless the flag is up, and the flag would then stay set afterwards and block the
        // shop.
        busy_ = true;
        // 0 stands for the tip about the product choice, 1 for the one about paid upgrades.
        // Starting at 1 skips the first, and TipCandidates and TipMarkers follow the same number.
        tipCounter_ = freeSeen ? 1 : 0;
        StartTip(freeSeen ? kPaidTip : kFreeTip);
    }
}

void ZELUpgradeSelectMode::ShowNewObjects()
{
    hst::HSTUpgradeSystem& system = hst::HSTUpgradeSystem::Instance();
    // Effects set earlier by upgrades are dropped for the time of the shop; ApplyUpgrades sets the
    // global ones again from what is owned on leaving.
    system.ClearEffects();
    std::vector<const hst::HSTUpgradeInfo*> upgrades;
    system.GetAvailableUpgrades(StageIndex(), upgrades, true);
    hst::HSTObjList& objects = level_->GetObjects();
    for (const hst::HSTUpgradeInfo* upgrade : upgrades) {
        for (const num::NamedValueList* list : {&upgrade->ReplaceProp, &upgrade->ReplaceDeco}) {
            for (const num::NamedValue& entry : *list) {
                if (entry.name != ShopkNewEntry) continue;
                for (hst::HSTObj* hidden : level_->GetHiddenObjects()) {
                    // Several upgrades may name the same object, so the Contains test keeps it
                    // from entering the level's list twice.
                    if (hidden->GetData() == entry.value && !objects.Contains(hidden)) objects.AddObject(hidden);
                }
            }
        }
    }
}

void ZELUpgradeSelectMode::AddOffer(const hst::HSTUpgradeInfo& upgrade)
{
    const float zoom = level_->GetZoom();
    const math::Vec2& view = level_->GetViewOffset();
    const float markScale = ShopMarkScale();
    // Each object found gets its own offer and tag, so two objects of one name show two tags for
    // one purchase. BuySelected removes them together by name.
    for (const num::HashedName& name : upgrade.ShowTagObjects) {
        std::vector<hst::HSTObj*> found;
        level_->FindObjectsByName(name.GetName(), found);
        for (hst::HSTObj* obj : found) {
            ShopTagObject(obj, true);
            // An object that several upgrades tag is listed once as clickable, though each of
            // those upgrades adds its own offer.
            if (std::find(paidCandidates_.begin(), paidCandidates_.end(), obj) == paidCandidates_.end()) {
                paidCandidates_.push_back(obj);
            }
            auto tag = std::make_unique<ui::UISprite>();
            tag->Setup("tag");
            tag->GetSize(tag->size, markScale);
            // The offer owns its tag sprite but only points at the upgrade record and the object,
            // so both must outlive it.
            Offer offer{name, upgrade.Cost, &upgrade, std::move(tag), obj};
            // Needs the tag's size, set just above. Placing it now gives InterceptClick a valid
            // rectangle even before the first frame is drawn.
            PlaceTag(offer, view, zoom);
            offers_.push_back(std::move(offer));
        }
    }
}

void ZELUpgradeSelectMode::PlaceTag(Offer& offer, const math::Vec2& offset, float zoom) const
{
    if (!offer.tag || !offer.object) return;
    if (auto* prop = dynamic_cast<hst::HSTProp*>(offer.object)) {
        offer.tag->position = prop->GetWidgetAttachPosition(offer.tag->size);
    } else {
        // Turns the level position into a screen position and shifts it by half a tag. An object
        // at (0.5, 0.4), view offset (0.1, 0.1), zoom 1.5 and tag size (0.04, 0.06) give (0.62,
        // 0.48).
        offer.tag->position = (offer.object->GetPosition() - offset) * zoom + offer.tag->size * 0.5f;
    }
}

void ZELUpgradeSelectMode::AddSelectCandidates(const hst::HSTUpgradeInfo& upgrade, int32_t group)
{
    const num::NamedValue* has = FindLogic(upgrade, "has_keyword");
    // New means unlocked but not yet looked at: the keyword is at least 1 while its
    // "_seen_upgrade" partner is still 0. SetupSelection writes that partner, which ends the mark
    // for later visits.
    const bool fresh = has && ShopKeyword(has->value) >= 1 && ShopKeyword(has->value + "_seen_upgrade") < 1;
    for (const num::NamedValue& entry : upgrade.ReplaceProp) {
        std::vector<hst::HSTProp*> found;
        // Both names are looked up because, depending on the player's earlier choice, the base
        // product or its replacement may be standing in the level. Only the first prop found
        // becomes the candidate.
        level_->FindProps(entry.name, found);
        level_->FindProps(num::HashedName(entry.value), found);
        if (found.empty()) continue;
        hst::HSTProp* prop = found.front();
        // Tested apart from the candidate list below: a prop already listed through one product
        // level can still become new through another.
        if (fresh && std::find(newCandidates_.begin(), newCandidates_.end(), prop) == newCandidates_.end()) {
            newCandidates_.push_back(prop);
        }
        // The product levels of one base prop come as separate upgrades. The first one to name the
        // prop fixes its base name and group; later ones do not add it again.
        if (std::find(selectionCandidates_.begin(), selectionCandidates_.end(), prop) == selectionCandidates_.end()) {
            selectionCandidates_.push_back(prop);
            candidates_.push_back({prop, entry.name.GetName(), group});
        }
        prop->SetTagged(true);
    }
}

void ZELUpgradeSelectMode::ShowShopPanel(bool show)
{
    ui::UIWidget* panel = FindOrLoadPanel(kShopPanel, kShopPanelFile);
    if (!panel) {
        LOG_MSG(MSG_BADDATA) << "Upgrade shop panel " << kShopPanelFile << " could not be loaded";
        SetDone(true);
        return;
    }
    if (ui::UIWidget* play = panel->FindChild("btn_play")) play->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ShopOnPlayWidget);
    const hst::HSTProfile* profile = ShopProfile();
    if (ui::UIWidget* money = panel->FindChild("shopping_money_txt")) {
        money->SetText(lang::FormatNumber(profile ? profile->GetMoney() : 0));
    }
    if (ui::UIWidget* name = panel->FindChild("level_name_txt")) {
        name->SetText(ZELUtil::FormatLevelNumber(StageIndex(), false));
    }
    hst::HSTGameUI* hud = level_->GetGameUI();
    const bool wide = hud && hud->HasWideHudPanel();
    if (show) ShowSoldOutLine(paidCandidates_.empty());
    // Has to come before the resting position is read, as both slides are measured from it.
    if (show && !wide) panel->SetScreenPosition({0.0f, 0.0f});
    const math::Vec2 rest = panel->GetPosition(false, false);
    // In from the right: the top bar keeps to the top edge and Play to the bottom, where a slide
    // from below swept the bar through the middle of the salon under the first tip.
    const math::Vec2 away{rest.x + 1.0f, rest.y};
    if (show) {
        panel->SetVisible(true);
        ui::UIManager::Instance().MovePanelToTop(panel);
        // A wide HUD keeps the panel where it stands. The HUD goes once the shop stands in place.
        StartSlide(Slide::kShopIn, panel, wide ? rest : away, rest, kShopSlideSeconds);
        return;
    }
    // With nothing to slide out the mode ends right here. Otherwise SetDone waits until
    // AnimatePanels has finished the slide.
    if (wide || !panel->IsVisible()) {
        panel->SetVisible(false);
        SetDone(true);
        return;
    }
    StartSlide(Slide::kShopOut, panel, rest, away, kShopSlideSeconds);
}

// With every priced offer bought only the product choice is left: the line says so, where the
// top bar alone looked like an empty shop.
void ZELUpgradeSelectMode::ShowSoldOutLine(bool show)
{
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kShopPanel);
    if (ui::UIWidget* line = panel ? panel->FindChild(kSoldOutLine) : nullptr) line->SetVisible(show);
}

void ZELUpgradeSelectMode::StartSlide(Slide slide, ui::UIWidget* panel, const math::Vec2& from, const math::Vec2& to,
                                      float seconds)
{
    // There is room for one slide only. Starting another replaces the running one, whose end
    // actions (hiding a panel, hiding the HUD, ending the mode) then do not happen unless the
    // caller does them.
    slide_ = slide;
    slidePanel_ = panel;
    slideFrom_ = from;
    slideTo_ = to;
    slideCounter_ = math::Counter(seconds);
    panel->SetPosition(from);
}

// ---- Tips -------------------------------------------------------------------------------------

bool ZELUpgradeSelectMode::ShowTip(const hst::HSTTutorialPopupInfo& tip)
{
    // The popup is created once and reused for the second tip. The configured kind comes first,
    // the plain one stands in when the configuration gives none.
    if (!tipPopup_) {
        tipPopup_.reset(hst::HSTConfig::Instance().CreateTutorialTipPopup(level_));
        if (!tipPopup_) tipPopup_ = std::make_unique<hst::HSTTipPopup>(level_);
    }
    const lang::StrMan& strings = lang::StrMan::GetInstance();
    // The text key is passed along as the fallback wording, for the body and for the heading
    // alike.
    const std::u16string body = strings.Lookup(tip.PromptText, num::ToWString(tip.PromptText));
    const std::u16string heading = strings.Lookup(tip.PromptTitle, num::ToWString(tip.PromptTitle));
    if (!tipPopup_->Show(tip.DialogStyle, body, heading, nullptr, true, this, &ShopTipCallback, {0.5f, 0.5f}, 0.5f, true)) {
        return false;
    }
    tipPopup_->Open();
    return true;
}

void ZELUpgradeSelectMode::StartTip(const char* name)
{
    const hst::HSTTutorialPopupInfo* tip = hst::HSTTutorialPopupData::Instance().Find(num::HashedName(name));
    // A tip that cannot show would leave the shop waiting for a click that never comes.
    if (!tip || !ShowTip(*tip)) {
        LOG_MSG(MSG_BADDATA) << "Upgrade shop: tip " << name << " could not be shown";
        // Treated like a closed tip: a failed first tip leads on to the second, a failed second
        // one frees the shop. The counter is already 1 by then, so this cannot go round in
        // circles.
        OnTipClosed();
        return;
    }
    // Only a tip the player saw counts as seen.
    if (hst::HSTProfile* profile = ShopProfile()) profile->SetTipSeen(num::HashedName(name), true);
}

void ZELUpgradeSelectMode::OnTipClosed()
{
    // The first close raises the counter from 0 to 1 and starts the paid tip, the next one clears
    // the busy flag. Calls arriving when no tip is due are ignored.
    if (!busy_) return;
    if (tipCounter_ == 0) {
        tipCounter_ = 1;
        StartTip(kPaidTip);
        return;
    }
    busy_ = false;
}

bool ZELUpgradeSelectMode::InterceptClick(const math::Vec2&)
{
    if (!busy_) {
        // The tips tell the player to click a price tag: the tag opens its object's offer.
        const math::Vec2 pointer = level_ ? level_->GetPointer() : math::Vec2{};
        // The first tag under the pointer wins, its edges included. The screen pointer is compared
        // because tag positions are screen positions; when OnObjectClick refuses, the click is
        // reported as not taken.
        for (const Offer& offer : offers_) {
            const ui::UISprite* tag = offer.tag.get();
            if (!tag || !offer.object) continue;
            if (pointer.x >= tag->position.x && pointer.x <= tag->position.x + tag->size.x &&
                pointer.y >= tag->position.y && pointer.y <= tag->position.y + tag->size.y) {
                return OnObjectClick(offer.object, pointer);
            }
        }
        return false;
    }
    // While the tips run each click is swallowed, also one that misses the popup or comes when it
    // is not open, so nothing behind it reacts.
    if (!tipPopup_ || !tipPopup_->IsOpen()) return busy_;
    // The tip lies on the screen, the click comes in world space: under the shop's zoomed camera
    // the two differ and the OK never took the player's click.
    const math::Vec2 pointer = level_ ? level_->GetPointer() : math::Vec2{};
    if (tipPopup_->HitTest(pointer)) tipPopup_->OnClick(pointer);
    return true;
}

// ---- Clicks -----------------------------------------------------------------------------------

void ZELUpgradeSelectMode::FilterClickable(std::vector<hst::HSTObj*>& candidates)
{
    // An empty list makes nothing clickable during the tips, with the product choice open, or
    // under a HUD popup. At other times only the two kinds of candidates remain.
    if (busy_ || IsSelectionOpen() || HudPopupOpen()) {
        candidates.clear();
        return;
    }
    std::erase_if(candidates, [this](hst::HSTObj* obj) {
        return std::find(paidCandidates_.begin(), paidCandidates_.end(), obj) == paidCandidates_.end() &&
               std::find(selectionCandidates_.begin(), selectionCandidates_.end(), obj) == selectionCandidates_.end();
    });
}

bool ZELUpgradeSelectMode::OnObjectClick(hst::HSTObj* obj, const math::Vec2&)
{
    // Repeats the conditions of FilterClickable because InterceptClick calls this directly for
    // tags, without the filter.
    if (!obj || busy_ || IsSelectionOpen() || HudPopupOpen()) return false;
    // Paid objects are tested first, so an object that is in both lists opens its purchase, not
    // the product choice.
    if (std::find(paidCandidates_.begin(), paidCandidates_.end(), obj) != paidCandidates_.end()) {
        const hst::HSTUpgradeInfo* upgrade = hst::HSTUpgradeSystem::Instance().FindUpgradeFor(obj, StageIndex());
        // An offer tagged through ShowTagObjects alone is known by its tag.
        const num::HashedName name(obj->GetData());
        for (const Offer& offer : offers_) {
            if (!upgrade && offer.name == name) upgrade = offer.upgrade;
        }
        if (!upgrade) return false;
        // Remembered for BuySelected, which the popup calls later without saying which upgrade it
        // was showing.
        chosen_ = upgrade;
        if (hst::HSTGameUI* hud = level_->GetGameUI()) {
            hud->ShowUpgradeItemUI(upgrade, this, {this, [this](int32_t, ui::UIWidget*) { BuySelected(); }});
        }
        ShopPlaySound("item_fly");
        return true;
    }
    auto* prop = dynamic_cast<hst::HSTProp*>(obj);
    if (!prop) return false;
    // With cheats on, a click with the key held unlocks the product levels of this base prop
    // instead of opening the choice: the use counter goes to 1000 and each matching record's
    // keyword to 1.
    if (CheatsEnabled() && IsCtrlDown()) {
        const num::HashedName name(prop->GetData());
        for (const ZELUpgradeProgressInfo* info : ZELUpgradeProgressData::Get().GetList()) {
            if (!info->baseProps.Find(name)) continue;
            hst::HSTSaveData::Instance().SetKeyword(info->group.GetName() + "_usec", 1000);
            hst::HSTSaveData::Instance().SetKeyword(info->keyword.GetName(), 1);
        }
        vfx::VFXSystem::Instance().Play("fx_starburst", 1.0f, prop->GetPosition(), -1.0f, false);
        return true;
    }
    SetupSelection(prop);
    return true;
}

// ---- Paid upgrades ----------------------------------------------------------------------------

void ZELUpgradeSelectMode::BuySelected()
{
    hst::HSTProfile* profile = ShopProfile();
    if (!chosen_ || !profile) return;
    const hst::HSTUpgradeInfo& upgrade = *chosen_;
    // The popup may let the click through; money never goes into debt from here.
    if (profile->GetMoney() < upgrade.Cost) {
        LOG_MSG(MSG_WARNING) << "Upgrade " << upgrade.Name.GetName() << " costs " << upgrade.Cost
                             << ", the profile has " << profile->GetMoney() << ": not bought";
        return;
    }
    // These names decide which tags disappear. An upgrade without tag objects falls back to its
    // replacement props, where a "new" entry stands for the object in its value.
    std::vector<num::HashedName> names(upgrade.ShowTagObjects.begin(), upgrade.ShowTagObjects.end());
    if (names.empty()) {
        for (const num::NamedValue& entry : upgrade.ReplaceProp) {
            names.push_back(entry.name == ShopkNewEntry ? num::HashedName(entry.value) : entry.name);
        }
    }
    for (const num::HashedName& name : names) {
        // Untagging happens before ApplyUpgradeReplacements changes the level, while the listed
        // pointers still belong to the objects that were tagged.
        std::erase_if(paidCandidates_, [&](hst::HSTObj* obj) {
            if (num::HashedName(obj->GetData()) != name) return false;
            ShopTagObject(obj, false);
            return true;
        });
        std::erase_if(offers_, [&](const Offer& offer) { return offer.name == name; });
    }

    // The balance was checked above, so with 500 in the profile and a cost of 300 this leaves 200
    // and cannot drop below zero.
    profile->AddMoney(-upgrade.Cost);
    profile->AddUpgrade(upgrade.Name.GetName());
    if (ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kShopPanel)) {
        if (ui::UIWidget* money = panel->FindChild("shopping_money_txt")) {
            money->SetText(lang::FormatNumber(profile->GetMoney()));
        }
    }
    ShopPlaySound("upgrade_product_buy");

    std::vector<hst::HSTObj*> changed;
    // Hands back the objects it touched, so that the effect below plays where something really
    // changed.
    level_->ApplyUpgradeReplacements(upgrade, changed);
    const float zoom = level_->GetZoom();
    for (hst::HSTObj* obj : changed) {
        vfx::VFXSystem::Instance().Play("fx_upgrade", 1.0f, (obj->GetPosition() - level_->GetViewOffset()) * zoom,
                                        -1.0f, false);
    }

    // Chains unfold within one visit.
    std::vector<const hst::HSTUpgradeInfo*> upgrades;
    hst::HSTUpgradeSystem::Instance().GetAvailableUpgrades(StageIndex(), upgrades, true);
    for (const hst::HSTUpgradeInfo* next : upgrades) {
        // Only direct successors of the purchase are offered now, recognised by the first entry of
        // ReplaceUpgrade. Product choices are left out, as Enter sets those up.
        if (!next->ReplaceUpgrade.empty() && next->ReplaceUpgrade.front() == upgrade.Name && !FindLogic(*next, "select")) {
            AddOffer(*next);
        }
    }

    // Comes after the successors were added: a new offer must keep the line hidden even if the
    // purchase emptied the list for a moment.
    ShowSoldOutLine(paidCandidates_.empty());

    // A further call from the popup now returns at the top instead of charging twice.
    chosen_ = nullptr;
    if (GameApp* app = GameApp::GetInstance()) {
        if (auto* achievements = dynamic_cast<gameflow::Achievements*>(app->GetAchievements())) {
            // Sets the full number of owned upgrades instead of adding one, so the counter agrees
            // with the profile however often this runs.
            achievements->SetCounter("upgrades_purchased", hst::HSTUpgradeSystem::CountOwnedUpgrades());
        }
    }
    // Saved right after the purchase, without waiting for the player to leave the shop.
    if (ZELGameRMS* store = ZELUtil::GetGameRMS()) {
        store->SetDirty(true);
        store->Save();
    }
}

// ---- Product selection ------------------------------------------------------------------------

const ZELUpgradeSelectMode::Candidate* ZELUpgradeSelectMode::FindCandidate(const hst::HSTObj* obj) const
{
    for (const Candidate& candidate : candidates_) {
        if (candidate.prop == obj) return &candidate;
    }
    return nullptr;
}

std::vector<hst::HSTProp*> ZELUpgradeSelectMode::GroupOf(const hst::HSTObj* obj) const
{
    // An object that is no product candidate gives an empty group, which the hover code takes as
    // nothing to do.
    std::vector<hst::HSTProp*> group;
    const Candidate* found = FindCandidate(obj);
    if (!found) return group;
    for (const Candidate& candidate : candidates_) {
        if (candidate.group == found->group) group.push_back(candidate.prop);
    }
    return group;
}

void ZELUpgradeSelectMode::SetupSelection(hst::HSTProp* prop)
{
    if (!prop) return;
    ui::UIWidget* panel = FindOrLoadPanel(kSelectionPanel, kSelectionPanelFile);
    if (!panel) return;
    const Candidate* candidate = FindCandidate(prop);
    // After an earlier choice the prop carries the replacement's name. If B stands where A was,
    // the candidate still knows A, and the records and options are looked up under A.
    selectionBase_ = candidate ? candidate->baseName : prop->GetData();
    const ZELUpgradeProgressInfo* base = ShopFindBaseRecord(selectionBase_);
    const std::string group = base ? base->group.GetName() : std::string();
    const ZELUpgradeProgressInfo* level1 = base ? ZELUpgradeProgressData::Get().FindLevel(group, 1) : nullptr;
    // A group without a first level has nothing to choose from; leaving here keeps the panel
    // closed and Play usable.
    if (!level1) return;

    panel->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel);
    const float screenX = (prop->GetPosition().x - level_->GetViewOffset().x) * level_->GetZoom();
    if (ui::UIWidget* bg = panel->FindChild("bg")) {
        bg->SetVisible(true);
        // Once the prop stands right of the screen's middle, the card goes to the left part. A
        // prop at 0.9 with view offset 0.1 and zoom 1 is at 0.8 on the screen, so the card takes x
        // 0.195.
        if (screenX > 0.5f) bg->SetPosition({ShopkSelectionRightX, bg->GetPosition(false, false).y});
        // The choice's card is "bg": the list's own card would stand beside it as a second frame.
        if (ui::UIWidget* listCard = panel->FindChild(ShopkListCard)) listCard->SetVisible(false);
    }
    if (ui::UIWidget* close = panel->FindChild("btn_close")) {
        close->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ShopOnCloseWidget);
    }
    if (ui::UIWidget* category = panel->FindChild("category_desc")) {
        category->SetTextW(lang::StrMan::GetTextOrDefault(group, group));
    }

    selectionProp_ = prop;
    // A click while the shop still slides in: the shop takes its place at once, so the selection
    // slides in and dims instead of staying open below the screen with Play disabled.
    if (slide_ == Slide::kShopIn && slidePanel_) {
        slidePanel_->SetPosition(slideTo_);
        slide_ = Slide::kNone;
        slidePanel_ = nullptr;
        // Does what the end of the interrupted slide would have done.
        OnShopShown();
    }
    if (slide_ == Slide::kNone) {
        const ui::UIWidget* bg = panel->FindChild("bg");
        const math::Vec2 rest = panel->GetPosition(false, false);
        // The panel starts lower by the height of its card, or by a whole screen height when it
        // has none, and rises to its resting place.
        const float drop = bg ? bg->GetSize().y : 1.0f;
        StartSlide(Slide::kSelectionIn, panel, {rest.x, rest.y + drop}, rest, kSelectionSlideSeconds);
        ShopPlaySound("item_fly");
    }
    if (ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(kShopPanel)) {
        // Play stays off until OnCloseSelection turns it on again.
        if (ui::UIWidget* play = shop->FindChild("btn_play")) play->SetActive(false);
    }
    // The group shares its choice, so opening it for one prop takes the new mark from all its
    // members.
    for (hst::HSTProp* member : GroupOf(prop)) std::erase(newCandidates_, member);
    if (!candidate) std::erase(newCandidates_, prop);

    // Index 0 is the base product and has no record, index 1 the first product level, index 2 the
    // second, which may be missing.
    const std::array<const ZELUpgradeProgressInfo*, kOptionCount> records{
        nullptr, level1, ZELUpgradeProgressData::Get().FindLevel(group, 2)};
    // Null means that the base product is in use. The loop replaces it when the prop standing in
    // the level bears an option's product name.
    equipped_ = nullptr;
    for (int32_t i = 0; i < kOptionCount; ++i) {
        Option& option = options_[static_cast<size_t>(i)];
        option = Option{};
        option.record = records[static_cast<size_t>(i)];
        if (i == 0) {
            option.product = selectionBase_;
            option.unlocked = true;
            continue;
        }
        if (!option.record) continue;
        option.unlocked = ShopKeyword(option.record->keyword.GetName()) >= 1;
        option.upgrade = ShopFindSelectUpgrade(option.record->keyword);
        // The upgrade lists several props; the entry under this base name tells what this one
        // becomes. Without it the option keeps an empty product.
        const num::NamedValue* entry =
            option.upgrade ? option.upgrade->ReplaceProp.Find(num::HashedName(selectionBase_)) : nullptr;
        if (!entry) {
            LOG_MSG(MSG_BADDATA) << "Upgrade: " << group
                                 << " BaseProp is invalid? Wrong Baseprrop name for the upgrade group - "
                                 << (option.upgrade ? option.upgrade->ReplaceProp.ToString() : std::string());
            continue;
        }
        option.product = entry->value;
        if (option.unlocked) {
            hst::HSTSaveData::Instance().SetKeyword(option.record->keyword.GetName() + "_seen_upgrade", 1);
        }
        if (num::HashedName(option.product) == num::HashedName(prop->GetData())) equipped_ = option.upgrade;
    }
    FillOptionWidgets(*panel);
    // Presses on options are ignored until this runs out, so one that comes right after opening
    // changes nothing.
    inputDelay_ = math::Counter(kInputDelaySeconds);
}

void ZELUpgradeSelectMode::FillOptionWidgets(ui::UIWidget& panel)
{
    int32_t equippedOption = 0;
    for (int32_t i = 1; i <= kOptionCount; ++i) {
        const Option& option = options_[static_cast<size_t>(i - 1)];
        // Missing options have no upgrade either, so with the base product in use a plain
        // comparison would match them too. The second condition lets a null upgrade count for
        // option 1 alone.
        if (option.upgrade == equipped_ && (option.upgrade || i == 1)) equippedOption = i;
        ui::UIWidget* container = panel.FindChild(ShopIndexed("option_container", i));
        if (container) {
            container->SetVisible(i == 1 || option.record);
            container->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &ShopOnOptionWidget);
        }
        const bool locked = !option.unlocked;
        if (ui::UIWidget* disabled = panel.FindChild(ShopIndexed("option_disabled", i))) disabled->SetVisible(locked);
        if (ui::UIWidget* bar = panel.FindChild(ShopIndexed("option_progressbar", i))) {
            // Only the next level to be earned shows a bar: for i = 3 this reads index 1, which is
            // option 2, and the bar stays hidden until that option is unlocked.
            const bool previousUnlocked = i <= 2 || options_[static_cast<size_t>(i - 2)].unlocked;
            bar->SetVisible(locked && option.record && previousUnlocked);
            if (locked && option.record && option.record->usesRequired > 0) {
                const int32_t uses = ShopKeyword(option.record->group.GetName() + "_usec");
                // Counts the uses within this level only. With 30 required, 50 in total and 35
                // made, 35 + 30 - 50 gives 15, shown as 15/30. Fewer than 20 uses would go
                // negative and are held at 0.
                const int32_t within = std::max(0, uses + option.record->usesRequired - option.record->totalUsesRequired);
                if (auto* progress = dynamic_cast<ui::UIProgress*>(bar)) {
                    progress->SetProgress(static_cast<float>(within) / static_cast<float>(option.record->usesRequired), true);
                }
                if (ui::UIWidget* value = panel.FindChild(ShopIndexed("option_progress_value", i))) {
                    value->SetText(num::FormatString("%i/%i", within, option.record->usesRequired));
                }
            }
        }
        if (ui::UIWidget* icon = panel.FindChild(ShopIndexed("option_icon", i))) {
            icon->SetImage(ui::UIWidget::kStateOff, ShopItemImageOf(option.product));
            icon->SetColorPacked(0xFFFFFFFFu);
            Graphics* graphics = locked ? Graphics::GetInstance() : nullptr;
            // A null shader for an unlocked option takes off the grey that the same widget may
            // have kept from an earlier opening.
            icon->SetShader(graphics ? graphics->GetShaderPackage(ShopkDesaturate) : nullptr, true);
        }
        if (ui::UIWidget* name = panel.FindChild(ShopIndexed("option_name", i))) {
            if (locked) {
                name->SetTextW(lang::StrMan::GetTextOrDefault("txt_locked", "locked"));
            } else {
                name->SetTextW(lang::StrMan::GetTextOrDefault(option.product, option.product));
            }
        }
        if (ui::UIWidget* bonus = panel.FindChild(ShopIndexed("option_bonus1_", i))) bonus->SetVisible(!locked);
        if (ui::UIWidget* bonus = panel.FindChild(ShopIndexed("option_bonus2_", i))) bonus->SetVisible(!locked && i == 3);
    }
    MarkOptionWidgets(equippedOption);
}

void ZELUpgradeSelectMode::MarkOptionWidgets(int32_t equippedOption)
{
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kSelectionPanel);
    if (!panel) return;
    for (int32_t i = 1; i <= kOptionCount; ++i) {
        ui::UIWidget* container = panel->FindChild(ShopIndexed("option_container", i));
        // Containers of missing options were hidden by FillOptionWidgets and need no frame.
        if (!container || !container->IsVisible()) continue;
        const bool equipped = i == equippedOption;
        container->SetImage(ui::UIWidget::kStateOff, equipped ? "itemupgrade_equipped" : "itemupgrade_unlocked");
        container->SetImage(ui::UIWidget::kStateOver,
                            equipped ? "itemupgrade_equipped_hover" : "itemupgrade_selected");
    }
}

void ZELUpgradeSelectMode::OnChangeButton(int32_t option)
{
    // Option numbers run from 1 here, while the array starts at 0. The 0 from an unnamed widget
    // stops at this line.
    if (option < 1 || option > kOptionCount || !inputDelay_.IsExpired()) return;
    const Option& chosen = options_[static_cast<size_t>(option - 1)];
    if (!chosen.unlocked || chosen.upgrade == equipped_) return;
    // Without this, an option lacking its upgrade would fall into the branch below that returns to
    // the base product.
    if (option > 1 && !chosen.upgrade) return;
    hst::HSTController* controller = level_->GetController();
    if (!controller) return;

    if (chosen.upgrade && !chosen.upgrade->ReplaceProp.empty()) {
        // All props named by the upgrade change together, not just the one that was clicked.
        for (const num::NamedValue& entry : chosen.upgrade->ReplaceProp) {
            const std::string source = entry.name.GetName();
            // The reference value names the product now standing for the base. When A was already
            // replaced by B and C is chosen, it is B that must be swapped for C.
            const std::string current = controller->GetRefValue(source);
            level_->ReplaceObject(num::HashedName(current), num::HashedName(entry.value));
            // After the swap: the level's swap maps the old product's item on to the new one.
            if (equipped_) {
                if (const num::NamedValue* old = equipped_->ReplaceProp.Find(entry.name)) {
                    ShopRemoveOrderReplacement(*controller, old->value);
                }
            }
            controller->SetRefValue(source, entry.value);
            const std::string from = ShopOrderItemOf(source);
            const std::string to = ShopOrderItemOf(entry.value);
            if (!from.empty() && !to.empty()) {
                LOG_MSG(MSG_COMMENT) << "Set order replacement: " << from << " -> " << to;
                // The mapping starts from the base product's item whatever stood there before, so
                // orders for the base item ask for the new one.
                controller->SetItemReplacement(from, to);
            }
        }
    } else if (equipped_) {
        // The way back to the base product: each entry of the equipped upgrade is undone, value to
        // name, and the base's reference points to itself again.
        for (const num::NamedValue& entry : equipped_->ReplaceProp) {
            const std::string source = entry.name.GetName();
            ShopRemoveOrderReplacement(*controller, source);
            level_->ReplaceObject(num::HashedName(entry.value), entry.name);
            // The framework's swap maps the replaced item back; the base product needs no mapping.
            const std::string product = ShopOrderItemOf(entry.value);
            if (!product.empty()) controller->ClearItemReplacement(product);
            controller->SetRefValue(source, source);
        }
    }

    if (hst::HSTProfile* profile = ShopProfile()) {
        // The old choice leaves the profile before the new one enters, so that only one product
        // level of the group is owned. The base product is stored as neither.
        if (equipped_) profile->RemoveUpgrade(equipped_->Name.GetName());
        if (chosen.upgrade) profile->AddUpgrade(chosen.upgrade->Name.GetName());
    }
    MarkOptionWidgets(option);
    ShopPlaySound("upgrade_product_select");
    // Set last, because the swaps and the profile change above still need the previous choice.
    equipped_ = chosen.upgrade;
}

void ZELUpgradeSelectMode::OnCloseSelection()
{
    ui::UIWidget* panel = ui::UIManager::Instance().FindPanel(kSelectionPanel);
    if (panel && panel->IsVisible()) {
        const ui::UIWidget* bg = panel->FindChild("bg");
        const math::Vec2 rest = panel->GetPosition(false, false);
        const float drop = bg ? bg->GetSize().y : 1.0f;
        // The resting place becomes the slide's start, which is where AnimatePanels puts the panel
        // back once it is hidden.
        StartSlide(Slide::kSelectionOut, panel, rest, {rest.x, rest.y + drop}, kSelectionSlideSeconds);
        slideFrom_ = rest;
    }
    if (ui::UIWidget* shop = ui::UIManager::Instance().FindPanel(kShopPanel)) {
        if (ui::UIWidget* play = shop->FindChild("btn_play")) play->SetActive(true);
    }
    selectionProp_ = nullptr;
}

void ZELUpgradeSelectMode::OnPlayButton()
{
    // Play does nothing while the tips are running.
    if (busy_) return;
    // Without the stage's flag the shop does not slide away: the fade that follows carries it
    // out, or hides it when no cutscene comes.
    if (level_->IsChallenge()) {
        ShowShopPanel(false);
        return;
    }
    SetDone(true);
}

void ZELUpgradeSelectMode::OnShopShown()
{
    hst::HSTGameUI* hud = level_->GetGameUI();
    // A wide HUD remains visible beside the shop; any other gives way once the shop stands in
    // place.
    if (hud && !hud->HasWideHudPanel()) hud->SetVisible(false);
}

// ---- Frame ------------------------------------------------------------------------------------

void ZELUpgradeSelectMode::AnimatePanels(float dt)
{
    if (slide_ == Slide::kNone || !slidePanel_) return;
    slideCounter_.Tick(dt);
    const float p = std::clamp(slideCounter_.GetProgress(), 0.0f, 1.0f);
    const bool selection = slide_ == Slide::kSelectionIn || slide_ == Slide::kSelectionOut;
    const bool showing = slide_ == Slide::kShopIn || slide_ == Slide::kSelectionIn;
    slidePanel_->SetPosition(slideFrom_ + (slideTo_ - slideFrom_) * p);
    // The dimming follows the selection panel: halfway in it is half of kMaxDim, and it fades by
    // the same measure on the way out. The shop's own slides leave it alone.
    if (selection) dim_ = kMaxDim * (showing ? p : 1.0f - p);
    if (!slideCounter_.IsExpired()) return;

    const Slide ended = slide_;
    ui::UIWidget* panel = slidePanel_;
    // The slot is emptied before the end actions, so OnShopShown and SetDone run with no slide
    // pending.
    slide_ = Slide::kNone;
    slidePanel_ = nullptr;
    if (showing) {
        panel->SetPosition(slideTo_);
        if (selection) dim_ = kMaxDim;
        if (ended == Slide::kShopIn) OnShopShown();
        return;
    }
    panel->SetVisible(false);
    // Back to where it stood before leaving, now unseen. The next opening reads this position as
    // its resting place and would otherwise start ever further away.
    panel->SetPosition(slideFrom_);
    if (ended == Slide::kSelectionOut) {
        // The panel also serves the prop list, whose card is its own.
        if (ui::UIWidget* listCard = panel->FindChild(ShopkListCard)) listCard->SetVisible(true);
        if (ui::UIWidget* bg = panel->FindChild("bg")) bg->SetVisible(false);
    }
    if (ended == Slide::kShopOut) {
        // Only now, with the shop out of sight, does the mode end.
        SetDone(true);
    } else {
        dim_ = 0.0f;
    }
}

void ZELUpgradeSelectMode::Tick(float& dt)
{
    inputDelay_.Tick(dt);
    AnimatePanels(dt);
    if (tipPopup_) tipPopup_->Tick(dt);
    for (HoverTween& tween : hovers_) {
        tween.counter.Tick(dt);
        const float p = std::clamp(tween.counter.GetProgress(), 0.0f, 1.0f);
        // A finished tween sets the exact end value, and is removed only afterwards, so the prop
        // does not stop slightly short of its size.
        SetPropScale(*tween.prop, tween.counter.IsExpired() ? tween.end : tween.start + (tween.end - tween.start) * p);
    }
    std::erase_if(hovers_, [](const HoverTween& tween) { return tween.counter.IsExpired(); });
}

float ZELUpgradeSelectMode::PropScale(const hst::HSTProp& prop)
{
    // The scale being drawn comes from the animation; the record's scale, or 1, answers for a prop
    // without one.
    const bones::VAnimInstance* anim = prop.GetAnimation();
    if (anim) return anim->scale.x;
    return prop.GetInfo() ? prop.GetInfo()->Scale : 1.0f;
}

void ZELUpgradeSelectMode::SetPropScale(hst::HSTProp& prop, float scale)
{
    // A prop without an animation keeps its size, so hovering does not show on it.
    if (bones::VAnimInstance* anim = prop.GetAnimation()) anim->scale = math::Vec2(scale, scale);
}

void ZELUpgradeSelectMode::OnHoverBegin(hst::HSTObj* obj)
{
    if (IsSelectionOpen() || HudPopupOpen()) return;
    const std::vector<hst::HSTProp*> group = GroupOf(obj);
    if (group.empty()) return;
    // The widest and tallest members grow by the same number of pixels, as drawn on the screen.
    float width = 0.0f;
    float height = 0.0f;
    for (const hst::HSTProp* prop : group) {
        width = std::max(width, prop->GetRenderMax().x - prop->GetRenderMin().x);
        height = std::max(height, prop->GetRenderMax().y - prop->GetRenderMin().y);
    }
    const float zoom = level_->GetZoom();
    width *= zoom;
    height *= zoom;
    Graphics* graphics = Graphics::GetInstance();
    const float screenW = graphics ? static_cast<float>(std::max(1u, graphics->GetScreenWidth())) : 1366.0f;
    const float screenH = graphics ? static_cast<float>(std::max(1u, graphics->GetScreenHeight())) : 768.0f;
    float grow = 1.0f;
    if (width > 0.0f && height > 0.0f) {
        // The smaller factor wins, so neither side gains more than the 20 pixels. Width 0.1 on
        // 1366 pixels allows about 1.146, height 0.2 on 768 about 1.130, and the group grows by
        // 1.130. An empty size skips the division and leaves 1.
        grow = std::min((width + ShopkHoverGrowPixels / screenW) / width, (height + ShopkHoverGrowPixels / screenH) / height);
    }
    for (hst::HSTProp* prop : group) {
        // Any tween still running on the prop is dropped, so that two do not pull at its scale.
        // The new one starts from the present scale, which avoids a jump.
        std::erase_if(hovers_, [prop](const HoverTween& tween) { return tween.prop == prop; });
        const float base = prop->GetInfo() ? prop->GetInfo()->Scale : 1.0f;
        HoverTween tween;
        tween.start = PropScale(*prop);
        // Measured from the record's scale and not the present one, so hovering again and again
        // does not add up.
        tween.end = base * grow;
        tween.prop = prop;
        hovers_.push_back(tween);
    }
}

void ZELUpgradeSelectMode::OnHoverEnd(hst::HSTObj* obj)
{
    // Unlike the start of a hover this is not held back by an open panel, so a prop that grew
    // before the panel opened still shrinks back.
    for (hst::HSTProp* prop : GroupOf(obj)) {
        std::erase_if(hovers_, [prop](const HoverTween& tween) { return tween.prop == prop; });
        HoverTween tween;
        tween.start = PropScale(*prop);
        tween.end = prop->GetInfo() ? prop->GetInfo()->Scale : 1.0f;
        tween.prop = prop;
        hovers_.push_back(tween);
    }
}

std::vector<hst::HSTObj*> ZELUpgradeSelectMode::SelectionObjects() const
{
    return {selectionCandidates_.begin(), selectionCandidates_.end()};
}

std::vector<hst::HSTObj*> ZELUpgradeSelectMode::TipCandidates() const
{
    return tipCounter_ == 0 ? SelectionObjects() : paidCandidates_;
}

std::vector<std::pair<math::Vec2, math::Vec2>> ZELUpgradeSelectMode::TipMarkers() const
{
    std::vector<std::pair<math::Vec2, math::Vec2>> markers;
    if (tipCounter_ == 0) {
        // Worked out from the props, not from the drawn sprite, because the one switch sprite is
        // moved from prop to prop while drawing.
        for (hst::HSTProp* prop : selectionCandidates_) {
            markers.emplace_back(prop->GetWidgetAttachPosition(switch_.size), switch_.size);
        }
        return markers;
    }
    for (const Offer& offer : offers_) {
        if (offer.tag) markers.emplace_back(offer.tag->position, offer.tag->size);
    }
    return markers;
}

// Centres the arrow over the marker with its lower edge on the marker's top. A marker at (0.5,
// 0.5) of size (0.06, 0.06) and an arrow of (0.04, 0.08) give (0.51, 0.42).
math::Vec2 ZELUpgradeSelectMode::ArrowOver(const math::Vec2& markerPos, const math::Vec2& markerSize,
                                           const math::Vec2& arrowSize)
{
    // The tips say to click the marker: the arrow's tip rests on it, not on the prop's corner.
    return {markerPos.x + (markerSize.x - arrowSize.x) * 0.5f, markerPos.y - arrowSize.y};
}

void ZELUpgradeSelectMode::DrawCandidates(const std::vector<hst::HSTObj*>& objects, const math::Vec2& offset, float zoom)
{
    for (hst::HSTObj* obj : objects) {
        if (auto* prop = dynamic_cast<hst::HSTProp*>(obj)) prop->Render(offset, zoom);
    }
}

void ZELUpgradeSelectMode::RenderOverlay(const math::Vec2& offset, float zoom)
{
    // As long as the product choice dims the salon, the marks, tags and tips are not drawn at all.
    if (dim_ > 0.0f) {
        DrawScreenQuad(BlackWithAlpha(dim_));
        return;
    }
    if (busy_) {
        DrawScreenQuad(0x66000000u);
        // The props the current tip speaks of are drawn a second time over the dark layer, so they
        // stand out from the rest of the salon.
        DrawCandidates(TipCandidates(), offset, zoom);
    }
    vfx::VFXSystem& effects = vfx::VFXSystem::Instance();
    for (hst::HSTProp* prop : selectionCandidates_) {
        switch_.position = prop->GetWidgetAttachPosition(switch_.size);
        switch_.Render();
        if (std::find(newCandidates_.begin(), newCandidates_.end(), prop) == newCandidates_.end()) continue;
        if (vfx::SFXType* effect = effects.Find(newItemEffect_)) {
            const math::Vec2 at = switch_.position + switch_.size * 0.5f;
            effect->SetPositions(at, at);
            effect->Render(offset, zoom);
        }
        if (newFont_) {
            Graphics* graphics = Graphics::GetInstance();
            const float screenH = graphics ? static_cast<float>(std::max(1u, graphics->GetScreenHeight())) : 768.0f;
            // Brings the pixel size to screen units; the text is then centred half its height
            // below the mark.
            const float height = static_cast<float>(ShopkNewTextSize) / screenH;
            newFont_->DrawTextCentered(lang::StrMan::GetTextOrDefault("txt_new_upgrade", "new!"),
                                       {switch_.position.x + switch_.size.x * 0.5f,
                                        switch_.position.y + switch_.size.y + height * 0.5f},
                                       {0.2f, height}, 0, 0xFFFFFFFFu);
        }
    }
    const hst::HSTProfile* profile = ShopProfile();
    const int32_t money = profile ? profile->GetMoney() : 0;
    for (Offer& offer : offers_) {
        // Placed afresh each frame with the view being drawn, so the tag and its clickable area
        // stay on the object.
        PlaceTag(offer, offset, zoom);
        // Exactly enough money leaves the tag in colour, in line with BuySelected, which refuses
        // only when the money is less than the cost.
        Shader* grey = offer.cost > money && desaturate_ && desaturate_->IsValid() ? desaturate_.get() : nullptr;
        if (grey) grey->Begin();
        offer.tag->Render();
        if (grey) grey->End();
    }
    if (!busy_) return;
    // Arrows and popup come last, so they lie over the marks and tags.
    for (const auto& [position, size] : TipMarkers()) {
        arrow_.position = ArrowOver(position, size, arrow_.size);
        arrow_.Render();
    }
    if (tipPopup_ && tipPopup_->IsOpen()) tipPopup_->Render(offset, zoom);
}

// ---- Exit -------------------------------------------------------------------------------------

void ZELUpgradeSelectMode::ApplyUpgrades()
{
    hst::HSTUpgradeSystem& system = hst::HSTUpgradeSystem::Instance();
    std::vector<const hst::HSTUpgradeInfo*> upgrades;
    system.GetAvailableUpgrades(StageIndex(), upgrades, false);
    for (const hst::HSTUpgradeInfo* upgrade : upgrades) {
        const bool owned = ShopOwns(*upgrade);
        if (!owned) continue;
        for (const num::NamedValue& entry : upgrade->ReplaceProp) {
            std::vector<hst::HSTProp*> props;
            // A "new" entry is looked up by its value, any other by its name.
            level_->FindProps(entry.name == ShopkNewEntry ? num::HashedName(entry.value) : entry.name, props);
            for (hst::HSTProp* prop : props) prop->SetLocalEffectName(upgrade->LocalEffect.GetName());
        }
        // An owned upgrade that another owned one replaces gives no global effects or wait sprite.
        // If B replaces A and both are owned, only B's count; the local effects above are still
        // set for both.
        const bool replaced = std::any_of(upgrades.begin(), upgrades.end(), [&](const hst::HSTUpgradeInfo* other) {
            return other != upgrade && ShopOwns(*other) &&
                   std::find(other->ReplaceUpgrade.begin(), other->ReplaceUpgrade.end(), upgrade->Name) !=
                       other->ReplaceUpgrade.end();
        });
        if (replaced) continue;
        for (const num::HashedName& effect : upgrade->GlobalEffect) system.SetGlobalEffect(effect.GetName(), true);
        const num::NamedValue* wait = FindLogic(*upgrade, "change_wait_sprite");
        if (!wait) continue;
        const std::vector<std::string> names = SplitWaitSpriteNames(wait->value);
        auto* controller = dynamic_cast<ZELController*>(level_->GetController());
        // The value must name two sprites, the one to change from and the one to change to;
        // anything else is logged and left out.
        if (names.size() != 2) {
            LOG_MSG(MSG_BADDATA) << "Upgrade " << upgrade->Name.GetName()
                                 << " has logic change_wait_sprite[from to] with invalid parameters.";
        } else if (controller) {
            controller->SetWaitSprite(names[0], names[1]);
        }
    }
    hst::HSTObjList& objects = level_->GetObjects();
    // Takes out the objects that ShowNewObjects put into the level just to be seen in the shop.
    for (hst::HSTObj* hidden : level_->GetHiddenObjects()) objects.RemoveObject(hidden, false);
}

void ZELUpgradeSelectMode::Exit()
{
    tipPopup_.reset();
    busy_ = false;
    if (newItemEffect_ != vfx::SFXHandle{}) vfx::VFXSystem::Instance().Stop(newItemEffect_);
    // Tells the destructor that the effect has already been stopped.
    newItemEffect_ = vfx::SFXHandle{};
    ApplyUpgrades();
    // The framework's shop form shares the panel.
    ShowSoldOutLine(false);
    // Clears the marks of whatever was not bought, so play starts without shop tags; bought
    // objects lost theirs in BuySelected.
    for (hst::HSTObj* obj : paidCandidates_) ShopTagObject(obj, false);
    for (hst::HSTProp* prop : selectionCandidates_) prop->SetTagged(false);
    offers_.clear();
    desaturate_.reset();
}
