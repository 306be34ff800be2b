// The achievement list popup: every listed achievement with its level, progress and icon, in a
// scroll list when the panel has one, else in fixed rows moved by two buttons.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gameflow/screens/achievement_list.h"
#include "gameflow/screens/achievement_popup.h"
#include "gameflow/screens/achievements.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// Matches the signature SetEvent expects and does nothing with the click.
void AchievementListIgnoreClick(void*, int32_t, ui::UIWidget*) {}

// The listed rows in id order.
std::vector<const AchievementInfo*> AchievementListCollect(Achievements& achievements)
{
    // The pointers are borrowed from the achievement table, so the result is meant for immediate
    // use and must not outlive a reload of that table.
    std::vector<const AchievementInfo*> listed;
    const AchievementData& data = achievements.GetData();
    const int32_t count = static_cast<int32_t>(data.GetRows().size());
    for (int32_t id = 0; id < count; ++id) {
        const AchievementInfo* row = data.FindById(id);
        if (row && achievements.IsListed(row)) listed.push_back(row);
    }
    return listed;
}

} // namespace

// The popup is built on the first call and kept in listPopup_; later calls only refill and show
// it. The set-up settles which of two forms is used: with a scroll list the items are filled
// through callbacks, without one the numbered row widgets are collected into rows_ and filled by
// RefreshRows.
void Achievements::ShowAchievementList(int32_t, ui::UIWidget*)
{
    if (!listPopup_) {
        UIPopup* popup = UIPopupManager::Instance().AddPopupFile(GetListFile(), achievement_widgets::kClose);
        // listPopup_ is still null here, so the next call tries to add the popup again.
        if (!popup) return;
        listPopup_ = popup;
        ui::UIWidget* panel = popup->GetPanel();
        if (!panel) return;
        AchievementPopupApplyOptions(popup);
        ui::UIWidget* found = panel->FindScrollList(GetScrollListName());
        scrollList_ = found ? static_cast<ui::UIScrollList*>(found) : nullptr;
        if (scrollList_) {
            // The last argument comes back as the context pointer of the static callbacks, which
            // cast it to Achievements. This object therefore has to live as long as the list can
            // call it.
            scrollList_->SetItemCallback(ui::UIScrollList::ITEM_FILL, &Achievements::OnListItemShown, this);
            scrollList_->SetItemCallback(ui::UIScrollList::ITEM_SELECT, &Achievements::OnListItemClicked, this);
        } else {
            scrollUpButton_ = panel->FindChild(achievement_widgets::kScrollUp);
            scrollDownButton_ = panel->FindChild(achievement_widgets::kScrollDown);
            if (scrollUpButton_) scrollUpButton_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &Achievements::OnScrollUp);
            if (scrollDownButton_) {
                scrollDownButton_->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &Achievements::OnScrollDown);
            }
            const bool onIcon = AnchorRowsOnIcon();
            // Kept as local strings because the loop below passes their c_str() pointers on each
            // pass.
            const std::string headerFormat = GetRowHeaderFormat();
            const std::string bodyFormat = GetRowBodyFormat();
            const std::string progressFormat = GetRowProgressFormat();
            const std::string iconFormat = GetRowIconFormat();
            for (int32_t n = 1;; ++n) {
                ui::UIWidget* anchor = panel->FindChildFormat(onIcon ? iconFormat.c_str() : headerFormat.c_str(), n);
                // Rows are numbered from 1 and the first missing anchor ends the search. Anchors
                // 1, 2 and 4 give two rows, and the fourth is never reached. Only the anchor is
                // required: the other widgets of a row may be null, and FillEntry skips those.
                if (!anchor) break;
                auto record = std::make_unique<AchievementRow>();
                record->header = onIcon ? panel->FindChildFormat(headerFormat.c_str(), n) : anchor;
                record->body = panel->FindChildFormat(bodyFormat.c_str(), n);
                record->progress = panel->FindChildFormat(progressFormat.c_str(), n);
                record->icon = onIcon ? anchor : panel->FindChildFormat(iconFormat.c_str(), n);
                rows_.push_back(std::move(record));
            }
        }
    }
    ui::UIWidget* panel = listPopup_->GetPanel();
    if (!panel) return;

    if (scrollList_) {
        // Refilled from scratch so that rows achieved since the last showing appear in id order.
        scrollList_->RemoveAllItems();
        for (const AchievementInfo* row : AchievementListCollect(*this)) {
            // The item carries the row as plain untyped data, which is why const is cast away.
            // OnListItemShown and AchievementListShareRow cast it back to a const row.
            scrollList_->AddItem(const_cast<AchievementInfo*>(row), -1, nullptr);
        }
        scrollList_->MarkLayoutDirty();
    } else {
        // Each showing starts at the top, whatever position the last one was left in.
        scrollOffset_ = 0;
        RefreshRows();
    }
    if (ui::UIWidget* store = panel->FindChild(achievement_widgets::kStoreButton)) {
        store->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &AchievementListIgnoreClick);
    }
    UIPopupManager::Instance().ShowPopup(listPopup_->GetName(), 0, 0, false, IsListCurrentPopup());
    OnListShown();
}

// Level 1 is enough to reveal a hidden row. The answer can change while the game runs, so the
// listed rows are collected anew for each refill and each scroll down and are not cached.
bool Achievements::IsListed(const AchievementInfo* row)
{
    if (!row) return false;
    return !row->hidden || HasAchievement(row->name, 1);
}

// Fixed row i shows the listed row at scrollOffset_ + i, or is blanked when that lies past the
// end. With 5 rows, offset 2 and 6 listed, the first four show positions 2 to 5 and the fifth is
// empty; the down button is hidden because 5 + 2 is not below 6, and the up button is shown
// because 2 is above 0.
void Achievements::RefreshRows()
{
    const std::vector<const AchievementInfo*> listed = AchievementListCollect(*this);
    const int32_t listedCount = static_cast<int32_t>(listed.size());
    for (size_t i = 0; i < rows_.size(); ++i) {
        const int32_t position = scrollOffset_ + static_cast<int32_t>(i);
        FillEntry(*rows_[i], position >= 0 && position < listedCount ? listed[static_cast<size_t>(position)] : nullptr);
    }
    const int32_t rowCount = static_cast<int32_t>(rows_.size());
    if (scrollDownButton_) scrollDownButton_->SetVisible(rowCount + scrollOffset_ < listedCount);
    if (scrollUpButton_) scrollUpButton_->SetVisible(scrollOffset_ > 0);
}

// Serves both list forms: RefreshRows passes its permanent records, OnListItemShown a temporary
// one. Any widget may be null, and a null row clears what the widgets showed before.
void Achievements::FillEntry(AchievementRow& record, const AchievementInfo* row)
{
    record.row = row;
    std::string suffix;
    // One suffix from GetLevel goes onto the header, the body and the icon, so that they agree on
    // the level. It stays empty for an empty row.
    if (row) GetLevel(row, &suffix);
    const bool achieved = row && HasAchievement(row->name, 1);

    if (record.header) record.header->SetText(row ? row->header + suffix : std::string());
    // An empty row shows nothing: a body or bar left from an earlier fill (another profile's
    // hidden award, say) would hang under a blank header.
    if (record.body) {
        if (!row) {
            record.body->SetText(std::string());
        } else {
            // The locked text takes the place of the level suffix and is not combined with it:
            // body "win" becomes "win_locked" before the award and "win" plus the suffix after it.
            record.body->SetText(UseLockedBody() && !achieved ? row->body + "_locked" : row->body + suffix);
        }
    }

    if (record.progress) {
        std::string text;
        float ratio = 0.0f;
        if (row) GetProgressText(text, row, &ratio);
        if (record.progress->GetKind() == ui::UIWidget::KIND_PROGRESS) {
            // A negative ratio means there is no bar to draw, so the widget is hidden instead of
            // being set to zero.
            if (!row || ratio < 0.0f) {
                record.progress->SetVisible(false);
            } else {
                // Widgets are used again for other rows, so a bar hidden by an earlier fill has to
                // be made visible again.
                record.progress->SetVisible(true);
                static_cast<ui::UIProgress*>(record.progress)->SetProgress(ratio, false);
                record.progress->SetText(text);
            }
        } else {
            record.progress->SetText(text);
        }
    }

    if (record.icon) {
        if (!row) {
            record.icon->SetImage(0, std::string());
        } else {
            std::string name;
            std::vector<std::string> endings;
            // For "cup[_off|_on]" the name is "cup": an unachieved row shows "cup", the suffix and
            // "_off", an achieved one "cup", the suffix and "_on". With a single ending, as in
            // "cup[_off]", the achieved image is just the name and suffix.
            if (AchievementSplitIcon(row->icon, name, endings)) {
                std::string image = name + suffix;
                if (achieved) {
                    if (endings.size() >= 2) image += endings[1];
                } else if (!endings.empty()) {
                    image += endings[0];
                }
                record.icon->SetImage(0, image);
            } else if (UseLockedIcon() && suffix.empty()) {
                // Reached only with an empty suffix. A row that has one shows its level's image
                // below, achieved or not.
                record.icon->SetImage(0, achieved ? row->icon : row->icon + "_locked");
            } else {
                record.icon->SetImage(0, row->icon + suffix);
            }
        }
    }

    // The set-up of fixed rows assigns no share buttons, so this serves the scroll list items.
    // Sharing is offered only for an achieved row.
    for (ui::UIWidget* share : {record.tweet, record.fb}) {
        if (!share) continue;
        share->SetVisible(row && achieved);
        if (share == record.tweet) {
            share->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &Achievements::OnTweetClicked);
        } else {
            share->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &Achievements::OnFbClicked);
        }
    }
}

void Achievements::OnListItemShown(ui::UIScrollList*, ui::UIWidget* item, void* itemData, void* achievements)
{
    auto* self = static_cast<Achievements*>(achievements);
    if (!self || !item) return;
    // Lives only for this call: the widgets are looked up again for each item shown, and no record
    // is kept that could point to a widget of another item.
    AchievementRow record;
    record.header = item->FindChild(self->GetHeaderWidgetName());
    record.body = item->FindChild(self->GetBodyWidgetName());
    record.progress = item->FindChild(self->GetProgressWidgetName());
    record.icon = item->FindChild(self->GetIconWidgetName());
    record.reward = item->FindChild(self->GetRewardWidgetName());
    record.rewardIcon = item->FindChild(self->GetRewardIconWidgetName());
    record.rewardAmount = item->FindChild(self->GetRewardAmountWidgetName());
    record.rewardClaim = item->FindChild(self->GetRewardClaimWidgetName());
    record.fb = item->FindChild(self->GetFbWidgetName());
    record.tweet = item->FindChild(self->GetTweetWidgetName());
    self->FillEntry(record, static_cast<const AchievementInfo*>(itemData));
}

void Achievements::OnListItemClicked(ui::UIScrollList*, ui::UIWidget* item, void* itemData, void* achievements)
{
    if (auto* self = static_cast<Achievements*>(achievements)) self->OnItemClicked(item, itemData);
}

void Achievements::OnScrollUp(void* achievements, int32_t, ui::UIWidget*)
{
    auto* self = static_cast<Achievements*>(achievements);
    if (!self || self->scrollOffset_ < 1) return;
    // The step may overshoot the top: offset 3 with step 5 gives -2, which is raised to 0.
    self->scrollOffset_ = std::max(0, self->scrollOffset_ - self->GetScrollStep());
    self->RefreshRows();
}

void Achievements::OnScrollDown(void* achievements, int32_t, ui::UIWidget*)
{
    auto* self = static_cast<Achievements*>(achievements);
    if (!self) return;
    // Bounded by the listed rows: counting hidden ones too would scroll onto empty rows.
    const int32_t listed = static_cast<int32_t>(AchievementListCollect(*self).size());
    const int32_t rows = static_cast<int32_t>(self->rows_.size());
    if (rows + self->scrollOffset_ >= listed) return;
    // The upper bound keeps at least one row filled. With 4 rows, 6 listed and offset 0, a step of
    // 4 moves to 4 and a step of 10 stops at 5. The check above has already ensured that something
    // is listed.
    self->scrollOffset_ = std::clamp(self->scrollOffset_ + self->GetScrollStep(), 0, std::max(0, listed - 1));
    self->RefreshRows();
}

namespace {

// The data of the scroll-list item whose widget holds the clicked share button.
const AchievementInfo* AchievementListShareRow(ui::UIScrollList* list, ui::UIWidget* widget)
{
    if (!list || !widget) return nullptr;
    // Only the direct parent is compared with the item widgets, so a share button has to sit
    // straight inside its item; otherwise no row is found and the click does nothing.
    ui::UIWidget* parent = widget->GetParent();
    if (!parent) return nullptr;
    for (int32_t i = 0; i < list->GetItemCount(); ++i) {
        if (list->GetItemWidget(i) == parent) return static_cast<const AchievementInfo*>(list->GetItemData(i));
    }
    return nullptr;
}

} // namespace

void Achievements::OnFbClicked(void* achievements, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<Achievements*>(achievements);
    if (!self) return;
    // A list of fixed rows has no scrollList_, so the lookup gives null and nothing is shared.
    if (const AchievementInfo* row = AchievementListShareRow(self->scrollList_, widget)) self->OnShareFb(row);
}

void Achievements::OnTweetClicked(void* achievements, int32_t, ui::UIWidget* widget)
{
    auto* self = static_cast<Achievements*>(achievements);
    if (!self) return;
    if (const AchievementInfo* row = AchievementListShareRow(self->scrollList_, widget)) self->OnShareTweet(row);
}

} // namespace gameflow
