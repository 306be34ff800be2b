/*
 * Fills a scroll list with one entry per record of the stories table and opens a clicked entry's
 * game link in the browser. Refresh hands the records to the list and names FillItem as the
 * callback that sets up an item. FillItem stores the record in the item's upsell widget, and
 * OnUpsell reads it back from there to build the link. Records travel as raw pointers throughout,
 * so they have to outlive the list's items.
 */
#include "hst/interface/hst_subpanel_ourstories.h"

#include "core/log.h"
#include "core/web_autopatcher.h"
#include "gameflow/screens/more_games_url.h"
#include "hst/data/hst_interface_tables.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_widget.h"

namespace hst {

namespace {

constexpr float kItemAlpha = 0.7f;

// The pointer must be the page that Refresh gave to the list. OnUpsell is virtual, so a derived
// page's override receives the click.
void OurstoriesOnUpsell(void* page, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTSubpanelOurstories*>(page)->OnUpsell(event, widget);
}

} // namespace

void HSTSubpanelOurstories::Refresh()
{
    ui::UIWidget* holder = GetHolder();
    if (!holder) return;
    auto* list = dynamic_cast<ui::UIScrollList*>(holder->FindScrollList(kScrollList));
    if (!list) return;
    // Without this, a second Refresh would append every record again.
    list->RemoveAllItems();
    list->MarkLayoutDirty();
    const HSTOurStoriesData& table = HSTOurStoriesData::Instance();
    for (size_t i = 0; i < table.GetCount(); ++i) {
        if (HSTOurStoriesInfo* record = table.GetByIndex(static_cast<int32_t>(i))) list->AddItem(record);
    }
    // The page goes along as the callback's user pointer, since FillItem is static; it comes back
    // as the page argument and is bound to the click.
    list->SetItemCallback(ui::UIScrollList::ITEM_FILL, &HSTSubpanelOurstories::FillItem, this);
}

void HSTSubpanelOurstories::FillItem(ui::UIScrollList*, ui::UIWidget* item, void* data, void* page)
{
    auto* record = static_cast<HSTOurStoriesInfo*>(data);
    if (!item || !record) return;
    item->SetColor(1.0f, 1.0f, 1.0f, kItemAlpha);
    if (ui::UIWidget* icon = item->FindChild("os_gameicon")) icon->SetImage(ui::UIWidget::kStateOff, record->Icon);
    if (ui::UIWidget* name = item->FindChild("os_gamename")) name->SetText(record->Name);
    if (ui::UIWidget* description = item->FindChild("os_gamedesc")) description->SetText(record->Description);
    if (ui::UIWidget* upsell = item->FindChild("os_upsell")) {
        // The record belongs to the table: the widget must not free it.
        upsell->SetUserDataOwned(false);
        upsell->SetUserData(record, nullptr);
        upsell->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, {page, &OurstoriesOnUpsell});
        upsell->SetVisible(false);
    }
}

std::string HSTSubpanelOurstories::BuildLink(const HSTOurStoriesInfo& record)
{
    // An entry without a GameID gets an empty link, which OnUpsell logs and drops.
    if (record.GameID.empty()) return {};
    // The game id lands in the query: the builder percent-encodes it.
    std::string link;
    web::BuildRedirectLink(link, record.GameID, web::kRedirectUpsell, "", "");
    return link;
}

void HSTSubpanelOurstories::OnUpsell(int32_t, ui::UIWidget* widget)
{
    const auto* record = widget ? static_cast<const HSTOurStoriesInfo*>(widget->GetUserData()) : nullptr;
    if (!record) return;
    const std::string link = BuildLink(*record);
    if (link.empty()) {
        LOG_MSG(MSG_BADDATA) << "Other games: no link for the entry " << record->Name;
        return;
    }
    // Only a web link with a host leaves for the browser.
    gameflow::OpenMoreGamesUrl(link);
}

} // namespace hst
