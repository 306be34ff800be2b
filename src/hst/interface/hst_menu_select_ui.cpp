/*
 * Lets the player pick one of two props for a slot, from a scroll list of menus or from a panel
 * with a single one. Both screens fill an entry through HSTMenuSelectUI::SetupPropMenuItem, which
 * checks the stage range and binds the clicks. A click passes through a free function to the
 * screen's virtual ChooseFirst or ChooseSecond, and both end in HSTPropMenuUI::Choose. Each Show
 * calls HSTPopup::Show first and goes on only when a root is held.
 */
#include "hst/interface/hst_menu_select_ui.h"

#include <vector>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/interface/hst_upgrade_ui.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"
#include "text/text_variables.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

// The first index is the choice, 0 for menu1 and 1 for menu2. The second is 0 for the selected
// picture and 1 for the unselected one, so code that picks a picture turns "selected" into 0.
constexpr const char* kMenuChoiceImages[2][2] = {
    {"ui_menu_choice1_slot_selected", "ui_menu_choice1_slot_unselected"},
    {"ui_menu_choice2_slot_selected", "ui_menu_choice2_slot_unselected"},
};
constexpr const char* kMenuChoiceSound = "product_upgrade";

// The callback gets a bare void*, so the object bound with it must be an HSTPropMenuUI. The call
// is virtual: bound by HSTMenuSelectUI, it reaches that class's own override.
void MenuOnFirst(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTPropMenuUI*>(object)->ChooseFirst(event, widget);
}

void MenuOnSecond(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTPropMenuUI*>(object)->ChooseSecond(event, widget);
}

void MenuOnClose(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTPropMenuUI*>(object)->Close(event, widget);
}

// Null comes back for a missing entry as for a missing child, and callers test for it. A panel may
// therefore lack a named widget without stopping the rest of the fill.
ui::UIWidget* MenuChild(ui::UIWidget* entry, const std::string& name)
{
    return entry ? entry->FindChild(name) : nullptr;
}

void MenuSetText(ui::UIWidget* entry, const std::string& name, const std::string& text)
{
    if (ui::UIWidget* widget = MenuChild(entry, name)) widget->SetText(text);
}

// Sets both pictures together so that one choice looks selected and the other doesn't: with
// firstSelected true, menu1 takes [0][0] and menu2 takes [1][1].
void MenuMarkChoice(ui::UIWidget* entry, bool firstSelected)
{
    if (ui::UIWidget* one = MenuChild(entry, "menu1")) one->SetImage(ui::UIWidget::kStateOff, kMenuChoiceImages[0][firstSelected ? 0 : 1]);
    if (ui::UIWidget* two = MenuChild(entry, "menu2")) two->SetImage(ui::UIWidget::kStateOff, kMenuChoiceImages[1][firstSelected ? 1 : 0]);
}

// The choice's item, name and the first customer group that likes what it grants.
void MenuFillChoice(ui::UIWidget* entry, const std::string& prefix, const HSTPropInfo& prop, HSTController* controller)
{
    if (const HSTItemInfo* item = HSTItemData::Instance().Find(prop.GrantItem)) {
        // Widgets draw their picture at the widget's own size, so the panel file sizes the icon.
        if (ui::UIWidget* icon = MenuChild(entry, prefix + "_itemicon")) icon->SetImage(ui::UIWidget::kStateOff, item->Sprite);
    }
    MenuSetText(entry, prefix + "_itemname", prop.Name.GetName());
    const HSTCustomerGroupInfo* group = HSTController::FindCustomerGroupDataLikingItem(prop.GrantItem.GetName());
    ui::UIWidget* desc = MenuChild(entry, prefix + "_customerdesc");
    ui::UIWidget* icon = MenuChild(entry, prefix + "_customericon");
    if (group) {
        MenuSetText(entry, prefix + "_customername", group->Name.GetName());
        if (icon) icon->SetImage(ui::UIWidget::kStateOff, group->Icon);
        if (desc && controller) {
            std::u16string text;
            controller->GetCustomerDescription(text, *group);
            desc->SetTextW(text);
        }
        return;
    }
    MenuSetText(entry, prefix + "_customername", "(no customer");
    if (desc) desc->SetTextW(u"FIX! NO CUSTOMER LIKES THIS ITEM!!!");
    if (icon) icon->SetImage(ui::UIWidget::kStateOff, std::string());
}

bool MenuCompareFrom(ui::UIScrollList::ItemData a, ui::UIScrollList::ItemData b, void*)
{
    return static_cast<const HSTPropMenuInfo*>(a)->AvailableFromIndex >=
           static_cast<const HSTPropMenuInfo*>(b)->AvailableFromIndex;
}

// The user pointer is the screen given to SetItemCallback, and data is a record given to AddItem.
// Rows thus go through the same fill code as the single panel.
void MenuFillListItem(ui::UIScrollList*, ui::UIWidget* widget, ui::UIScrollList::ItemData data, void* user)
{
    auto* screen = static_cast<HSTPropMenuUI*>(user);
    HSTMenuSelectUI::SetupPropMenuItem(widget, static_cast<const HSTPropMenuInfo*>(data), screen->GetLevel(),
                                       {screen, &MenuOnFirst}, {screen, &MenuOnSecond});
}

} // namespace

bool HSTMenuSelectUI::SetupPropMenuItem(ui::UIWidget* entry, const HSTPropMenuInfo* menu, HSTLevel* level,
                                        const ui::UIWidget::EventDelegate& onFirst,
                                        const ui::UIWidget::EventDelegate& onSecond)
{
    if (!entry || !menu) return false;
    const HSTPropList pair = HSTPropData::Instance().GetSlotProps(menu->Slot);
    if (!pair.first || !pair.second) {
        LOG_MSG(MSG_BADDATA) << "Only one, or zero props are set for slot: " << menu->Slot;
        return false;
    }
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    // Without a level or stage the index counts as 0, so only a menu whose range includes 0 is
    // offered.
    const int32_t index = stage ? stage->Index : 0;
    ui::UIWidget* choices[2] = {MenuChild(entry, "menu1"), MenuChild(entry, "menu2")};
    // Both bounds belong to the range: with 3 to 5, stages 3 and 5 offer the choice, while stage 2
    // gets the locked view with a text built from the key "stage_3".
    if (index < menu->AvailableFromIndex || index > menu->AvailableUntilIndex) {
        for (ui::UIWidget* choice : choices) {
            if (choice) choice->SetVisible(false);
        }
        if (ui::UIWidget* locked = MenuChild(entry, "menu_locked")) locked->SetVisible(true);
        if (ui::UIWidget* desc = MenuChild(entry, "menu_locked_desc")) {
            lang::StrMan& texts = lang::StrMan::GetInstance();
            std::u16string text = texts.Lookup("txt_unlock_at_level", u"txt_unlock_at_level");
            const std::string stageKey = "stage_" + std::to_string(menu->AvailableFromIndex);
            lang::TextVariables::ReplaceAll(text, u"%level%", texts.Lookup(stageKey, num::ToWString(stageKey)));
            desc->SetTextW(text);
        }
        return true;
    }

    std::vector<HSTProp*> placed;
    if (level) level->FindPropsBySlot(menu->Slot, placed);
    // A slot that no placed prop fills has nothing chosen yet: both show unselected.
    const std::string placedName = placed.empty() ? std::string() : placed.front()->GetData();
    HSTController* controller = level ? level->GetController() : nullptr;
    // The controller can turn a prop's name into another one, so the resolved name is compared
    // with the first placed prop, ignoring case. Without a controller the prop's own name is used.
    auto isChosen = [&](const HSTPropInfo* prop) {
        const std::string name = prop->Name.GetName();
        const std::string resolved = controller ? controller->ResolvePropChoice(name) : name;
        return !placedName.empty() && num::EqualsNoCase(resolved, placedName);
    };
    const bool selected[2] = {isChosen(pair.first), isChosen(pair.second)};
    if (ui::UIWidget* locked = MenuChild(entry, "menu_locked")) locked->SetVisible(false);
    const ui::UIWidget::EventDelegate* delegates[2] = {&onFirst, &onSecond};
    for (int i = 0; i < 2; ++i) {
        if (!choices[i]) continue;
        choices[i]->SetVisible(true);
        choices[i]->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, *delegates[i]);
        // The record belongs to the table: the widget must not free it.
        choices[i]->SetUserDataOwned(false);
        // The list screen's ChooseFirst and ChooseSecond read the record back from here to learn
        // which slot was clicked. The cast only satisfies the parameter type; they take it back as
        // const.
        choices[i]->SetUserData(const_cast<HSTPropMenuInfo*>(menu), nullptr);
        choices[i]->SetImage(ui::UIWidget::kStateOff, kMenuChoiceImages[i][selected[i] ? 0 : 1]);
    }
    MenuFillChoice(entry, "menu1", *pair.first, controller);
    MenuFillChoice(entry, "menu2", *pair.second, controller);
    return true;
}

void HSTPropMenuUI::Show()
{
    HSTPopup::Show();
    if (!HeldRoot()) return;
    SetWidgetEvent("btn_close", {this, &MenuOnClose});
    const HSTLevel* level = GetLevel();
    const HSTStageInfo* stage = level ? level->GetStage() : nullptr;
    std::vector<const HSTPropMenuInfo*> menus;
    if (stage) HSTController::CollectRegionPropMenus(stage->Index, menus);
    auto* list = dynamic_cast<ui::UIScrollList*>(FindWidget("menu_scrolllist"));
    if (!list) return;
    // A second Show would otherwise add the region's menus on top of those from the first. Without
    // a stage the list stays empty.
    list->RemoveAllItems();
    list->SetItemCompare(&MenuCompareFrom, nullptr);
    for (const HSTPropMenuInfo* menu : menus) list->AddItem(const_cast<HSTPropMenuInfo*>(menu));
    list->SetItemCallback(ui::UIScrollList::ITEM_FILL, &MenuFillListItem, this);
}

// The entry is repainted even when there is no record or controller to store the choice. Storing
// comes before RefreshCounters, so the shop refreshes after the change and not ahead of it.
void HSTPropMenuUI::Choose(ui::UIWidget* entry, const HSTPropMenuInfo* menu, bool first, bool forceSound)
{
    MenuMarkChoice(entry, first);
    HSTLevel* level = GetLevel();
    HSTController* controller = level ? level->GetController() : nullptr;
    if (menu && controller) controller->SelectPropMenuChoice(menu->Slot, first);
    audio::AudioManager::GetInstance().PlaySound(kMenuChoiceSound, forceSound);
    HSTGameUI* hud = level ? level->GetGameUI() : nullptr;
    if (HSTUpgradeUI* shop = hud ? hud->GetUpgradeUI() : nullptr) shop->RefreshCounters();
}

void HSTPropMenuUI::ChooseFirst(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    // The widget is the clicked choice, so its parent is the entry in which MenuMarkChoice looks
    // up both choices.
    Choose(widget->GetParent(), static_cast<const HSTPropMenuInfo*>(widget->GetUserData()), true, false);
}

void HSTPropMenuUI::ChooseSecond(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    Choose(widget->GetParent(), static_cast<const HSTPropMenuInfo*>(widget->GetUserData()), false, false);
}

void HSTPropMenuUI::Close(int32_t, ui::UIWidget*)
{
    Hide();
}

void HSTMenuSelectUI::Show()
{
    HSTPopup::Show();
    // SetMenu must come first: without a menu the popup opens, but nothing in it is filled or
    // bound.
    if (!HeldRoot() || !menu_) return;
    SetWidgetEvent("btn_close", {this, &MenuOnClose});
    SetupPropMenuItem(FindWidget("item_group"), menu_, GetLevel(), {this, &MenuOnFirst}, {this, &MenuOnSecond});
}

void HSTMenuSelectUI::ChooseFirst(int32_t, ui::UIWidget*)
{
    // With a single entry, the root and menu_ replace the clicked widget's parent and user data,
    // so the widget is not needed. The choice goes to the slot of menu_ at the time of the click,
    // which must still be the menu that Show filled in.
    Choose(HeldRoot(), menu_, true, true);
}

void HSTMenuSelectUI::ChooseSecond(int32_t, ui::UIWidget*)
{
    Choose(HeldRoot(), menu_, false, true);
}

} // namespace hst
