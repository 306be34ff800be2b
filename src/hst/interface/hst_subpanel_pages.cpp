/*
 * Fills two menu pages from data tables. The customers page is rebuilt whole by Refresh from the
 * level's stage. The character gallery keeps state between calls: Refresh finds the widgets and
 * binds their clicks, a click records a pair and their start positions, and Update moves the pair
 * until the swap's counter runs out, then shows the new biography. Further clicks are ignored
 * while a pair is moving.
 */
#include "hst/interface/hst_subpanel_pages.h"

#include <cstdint>
#include <string>

#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"

namespace hst {

namespace {

constexpr const char* kMissingBio = "MISSING BIO TEXT!!";

// The index a character widget carries, stored in its user data.
int32_t CharacterIndex(const ui::UIWidget& widget)
{
    // Index 0 is stored as a null pointer, so it cannot be told from a widget without user data.
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(widget.GetUserData()));
}

// The widget's own name is the key into the biography table, so layout and table must use the same
// names. Null when there is no such entry.
const HSTWhoswhoInfo* FindBio(const ui::UIWidget& character)
{
    return HSTWhoswhoData::Instance().Find(character.GetName());
}

} // namespace

void HSTSubpanelCustomers::Refresh()
{
    ui::UIWidget* holder = GetHolder();
    if (!holder || !level_) return;
    const HSTStageInfo* stage = level_->GetStage();
    HSTController* controller = level_->GetController();
    for (int32_t n = 1; n <= kMaxRows; ++n) {
        ui::UIWidget* row = holder->FindChildFormat("c_info_bg_%i", n);
        if (!row) break;
        row->SetVisible(false);
        // Row n shows customer n - 1. With 3 customers, rows 4 and up are only hidden; the loop
        // goes on so that rows left visible by an earlier stage disappear too.
        if (!stage || static_cast<int32_t>(stage->Customers.size()) < n) continue;
        const HSTCustomerGroupInfo* kind =
            HSTCustomerGroupData::Instance().Find(stage->Customers[static_cast<size_t>(n - 1)].name);
        // The row stays hidden and later kinds keep their own rows, which leaves a gap.
        if (!kind) continue;
        row->SetVisible(true);
        if (ui::UIWidget* image = holder->FindChildFormat("c_img_%i", n))
            image->SetImage(ui::UIWidget::kStateOff, kind->Icon);
        if (ui::UIWidget* name = holder->FindChildFormat("c_name_%i", n)) name->SetText(kind->Name.GetName());
        if (ui::UIWidget* description = holder->FindChildFormat("c_desc_%i", n)) {
            std::u16string text;
            if (controller) controller->GetCustomerDescription(text, *kind);
            description->SetTextW(text);
        }
    }
}

// Null for an index out of range and for a character the holder lacks.
ui::UIWidget* HSTSubpanelWhoswho::GetCharacter(int32_t index) const
{
    return index >= 0 && index < kCharacters ? characters_[index] : nullptr;
}

void HSTSubpanelWhoswho::Refresh()
{
    ui::UIWidget* holder = GetHolder();
    if (!holder) return;
    for (int32_t i = 1; i <= kCharacters; ++i) {
        ui::UIWidget* character = holder->FindChildFormat("ww_char%i", i);
        characters_[i - 1] = character;
        if (!character) continue;
        // The index is no allocation: the widget must not free it.
        character->SetUserDataOwned(false);
        character->SetUserData(reinterpret_cast<void*>(static_cast<intptr_t>(i - 1)), nullptr);
        character->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &HSTSubpanelWhoswho::OnCharacterClickEvent);
        character->RestoreLayout();
        for (auto& entry : *character) {
            if (entry.item) entry.item->FitTextScale(true, 0.25f, -1.0f);
        }
    }
    selected_ = 0;
    description_ = holder->FindChild("ww_desc_text");
    // With no biography for the first character the text stays as it was; the placeholder is used
    // only at the end of a swap.
    if (characters_[0] && description_) {
        if (const HSTWhoswhoInfo* bio = FindBio(*characters_[0])) description_->SetText(bio->BioText);
    }
}

void HSTSubpanelWhoswho::OnCharacterClickEvent(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<HSTSubpanelWhoswho*>(object)->OnCharacterClick(event, widget);
}

void HSTSubpanelWhoswho::OnCharacterClick(int32_t, ui::UIWidget* clicked)
{
    ui::UIWidget* selected = GetCharacter(selected_);
    if (!clicked || clicked == selected || IsSwapping() || !selected) return;
    swapSelected_ = selected;
    swapClicked_ = clicked;
    selectedStart_ = selected->GetRelativeScreenPos();
    clickedStart_ = clicked->GetRelativeScreenPos();
    swap_ = math::Counter(kSwapSeconds);
    // The selection changes at once, while the biography waits for the end of the movement in
    // Update.
    selected_ = CharacterIndex(*clicked);
}

void HSTSubpanelWhoswho::Update(float frameTime)
{
    if (!IsSwapping()) return;
    swap_.Tick(frameTime);
    const float p = swap_.GetProgress();
    // Both move in straight lines from the stored start positions, not from where they are now, so
    // no error builds up. With starts at x 0.2 and 0.6, a progress of 0.25 puts them at 0.3 and
    // 0.5.
    swapSelected_->SetPosition(selectedStart_ + (clickedStart_ - selectedStart_) * p);
    swapClicked_->SetPosition(clickedStart_ + (selectedStart_ - clickedStart_) * p);
    // A remainder of exactly 0 still counts as running and takes one more frame.
    if (!(swap_.remaining < 0.0f)) return;
    if (description_) {
        const HSTWhoswhoInfo* bio = FindBio(*swapClicked_);
        description_->SetText(bio ? bio->BioText : kMissingBio);
    }
    // Clearing swapSelected_ is what ends IsSwapping and lets the next click in; the biography
    // above had to be looked up first.
    swapSelected_ = nullptr;
    swapClicked_ = nullptr;
}

} // namespace hst
