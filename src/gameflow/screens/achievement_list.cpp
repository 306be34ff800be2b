// The achievement list popup. Placeholder until the list is built.
#include "gameflow/screens/achievements.h"

namespace gameflow {

void Achievements::ShowAchievementList(int32_t, ui::UIWidget*) {}

void Achievements::RefreshRows() {}

bool Achievements::IsListed(const AchievementInfo* row)
{
    if (!row) return false;
    return !row->hidden || HasAchievement(row->name, 1);
}

void Achievements::FillEntry(AchievementRow& record, const AchievementInfo* row)
{
    record.row = row;
}

void Achievements::OnListItemShown(ui::UIScrollList*, ui::UIWidget*, void*, void*) {}
void Achievements::OnListItemClicked(ui::UIScrollList*, ui::UIWidget*, void*, void*) {}
void Achievements::OnScrollUp(void*, int32_t, ui::UIWidget*) {}
void Achievements::OnScrollDown(void*, int32_t, ui::UIWidget*) {}
void Achievements::OnFbClicked(void*, int32_t, ui::UIWidget*) {}
void Achievements::OnTweetClicked(void*, int32_t, ui::UIWidget*) {}

} // namespace gameflow
