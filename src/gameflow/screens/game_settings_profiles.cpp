/*
 * Runs the profile list and the create-profile popup of the settings: choosing, scrolling, adding
 * and deleting profiles. The store holds the profiles and the current index, while profileOffset_
 * and profileRows_ describe the part of the list on show. Changes go to the store first, and
 * SetupProfileList then redraws the rows from it. Both set-up methods bind their callbacks only
 * when called with first set, so that call has to come before the popups can react. With no
 * profiles left the player is led to the create popup, which cannot be cancelled until a profile
 * exists.
 */
#include "gameflow/screens/game_settings.h"

#include <algorithm>
#include <string>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "core/str_man.h"
#include "core/string_utils.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "platform/keyboard.h"
#include "ui/ui_manager.h"

namespace gameflow {

namespace {

// Refreshing the list always works on the registered "Profile" popup.
UIPopup* ProfilesFetchListPopup()
{
    return UIPopupManager::Instance().GetPopup(GameSettings::kProfilePopup, false, true);
}

// The caller may pass null for shown when it does not need the popup; otherwise it gets
// ShowPopup's result, which callers test for null before set-up.
void ProfilesShow(const char* name, UIPopup** shown)
{
    UIPopup* popup = UIPopupManager::Instance().ShowPopup(name, 0, 0, false, false);
    if (shown) *shown = popup;
}

void ProfilesHide(const char* name)
{
    UIPopupManager::Instance().HidePopup(name, 0, 0, false);
}

// The entry's own text, or the named child's when the game puts it there.
ui::UIWidget* ProfilesEntryPart(ui::UIWidget* row, const std::string& child)
{
    // An empty child name means the row itself carries the text or tint. A named child that is
    // absent gives null, so callers test the result.
    if (!row || child.empty()) return row;
    return row->FindChild(child);
}

} // namespace

// Opens the list when there is at least one profile and the create popup otherwise, also when
// there is no store.
void GameSettings::ShowProfiles()
{
    GameRMS* store = GetStore();
    if (store && store->GetProfileCount() > 0) {
        UIPopup* popup = nullptr;
        ProfilesShow(kProfilePopup, &popup);
        if (!popup) return;
        // The row count is known only after SetupProfileList has run once; until then the offset
        // is left alone. Afterwards it moves just far enough to show the current profile: with 6
        // rows, offset 0 and current 8 it becomes 8 - 6 + 1 = 3, so rows show 3 to 8.
        if (profileRows_ > 0) {
            const int32_t current = store->GetCurrentProfileIndex();
            if (current < profileOffset_) {
                profileOffset_ = current;
            } else if (current >= profileOffset_ + profileRows_) {
                profileOffset_ = current - profileRows_ + 1;
            }
        }
        SetupProfileList(popup, false);
        return;
    }
    UIPopup* create = nullptr;
    ProfilesShow(kCreateProfilePopup, &create);
    if (create) SetupCreateProfile(create, false);
}

// Redraws each row the panel has, starting at profileOffset_, and counts the rows on the way.
// Scrolling, selecting and deleting all end here with first false, which leaves the callbacks as
// they were bound.
void GameSettings::SetupProfileList(UIPopup* popup, bool first)
{
    if (!popup) return;
    ui::UIWidget* panel = popup->GetPanel();
    GameRMS* store = GetStore();
    if (!panel || !store) return;

    const int32_t count = store->GetProfileCount();
    // After a delete the offset can lie past the end: offset 4 with 3 profiles left becomes 2, and
    // with none left it becomes 0.
    if (profileOffset_ > 0 && profileOffset_ >= count) profileOffset_ = std::max(count - 1, 0);

    const std::string format = GetProfileEntryFormat();
    int32_t rows = 0;
    for (;;) {
        // Widget numbers start at 1 while rows starts at 0. The first missing number ends the
        // list, so the numbering in the panel must have no gaps.
        ui::UIWidget* row = panel->FindChildFormat(format.c_str(), rows + 1);
        if (!row) break;
        SetupProfileEntry(row, profileOffset_ + rows, first);
        ++rows;
    }
    profileRows_ = rows;

    if (!first) return;
    const int32_t click = ui::UIWidget::EVENT_LMB_RELEASE;
    profileArrowUp_ = panel->FindChild("arrowup");
    profileArrowDown_ = panel->FindChild("arrowdown");
    if (profileArrowUp_) profileArrowUp_->SetEvent(click, Bind<&GameSettings::ScrollProfilesUp>());
    if (profileArrowDown_) profileArrowDown_->SetEvent(click, Bind<&GameSettings::ScrollProfilesDown>());
    popup->SetEvent("OkBtn", Bind<&GameSettings::CloseProfileScreen>(), click);
    popup->SetEvent("NewProfile", Bind<&GameSettings::NewProfile>(), click);
    popup->SetEvent("DeleteProfile", Bind<&GameSettings::ConfirmDeleteProfile>(), click);
}

// Draws one row in one of three ways: selected, ordinary or blank. An index outside the store's
// profiles gives a blank row, which still gets its click callback because clicking it starts a new
// profile.
void GameSettings::SetupProfileEntry(ui::UIWidget* row, int32_t index, bool bind)
{
    GameRMS* store = GetStore();
    if (!store || !row) return;
    if (index >= 0 && index < store->GetProfileCount()) {
        if (index == store->GetCurrentProfileIndex()) {
            ShowSelectedProfileEntry(row, index);
        } else {
            ShowProfileEntry(row, index);
        }
    } else {
        // Text and colours are both reset, or a row that showed the selected profile before a
        // scroll or delete would keep its highlight.
        if (ui::UIWidget* text = ProfilesEntryPart(row, GetProfileEntryTextChild())) {
            text->SetText(std::string());
            text->SetTextColorPacked(GetEntryTextColour());
        }
        if (ui::UIWidget* tint = ProfilesEntryPart(row, GetProfileEntryTintChild())) {
            tint->SetColorPacked(GetEntryColour());
        }
    }
    if (bind) row->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, Bind<&GameSettings::OnProfileEntryClicked>());
}

// Does the same as ShowProfileEntry with the selected colours. Both set text and tint colour each
// time, because any row can change between the two looks on a redraw. The caller has already
// checked that index is in range.
void GameSettings::ShowSelectedProfileEntry(ui::UIWidget* row, int32_t index)
{
    GameRMS* store = GetStore();
    if (!store || !row) return;
    if (ui::UIWidget* text = ProfilesEntryPart(row, GetProfileEntryTextChild())) {
        text->SetText(std::string(store->GetProfile(index).name));
        text->SetTextColorPacked(GetSelectedEntryTextColour());
    }
    if (ui::UIWidget* tint = ProfilesEntryPart(row, GetProfileEntryTintChild())) {
        tint->SetColorPacked(GetSelectedEntryColour());
    }
}

void GameSettings::ShowProfileEntry(ui::UIWidget* row, int32_t index)
{
    GameRMS* store = GetStore();
    if (!store || !row) return;
    if (ui::UIWidget* text = ProfilesEntryPart(row, GetProfileEntryTextChild())) {
        text->SetText(std::string(store->GetProfile(index).name));
        text->SetTextColorPacked(GetEntryTextColour());
    }
    if (ui::UIWidget* tint = ProfilesEntryPart(row, GetProfileEntryTintChild())) {
        tint->SetColorPacked(GetEntryColour());
    }
}

// Works from the text the row shows, not from its number. An empty text means a blank row and
// leads to NewProfile; otherwise the first profile whose name matches, ignoring case, becomes the
// current one. This depends on SetupProfileEntry writing the name unchanged.
void GameSettings::OnProfileEntryClicked(int32_t, ui::UIWidget* row)
{
    if (!row) return;
    ui::UIWidget* textWidget = ProfilesEntryPart(row, GetProfileEntryTextChild());
    const std::string text = textWidget ? textWidget->GetText() : std::string();
    if (text.empty()) {
        NewProfile();
        return;
    }
    GameRMS* store = GetStore();
    if (!store) return;
    for (int32_t i = 0; i < store->GetProfileCount(); ++i) {
        if (num::EqualsNoCase(text, store->GetProfile(i).name)) {
            store->SetProfile(i);
            SetupProfileList(ProfilesFetchListPopup(), false);
            return;
        }
    }
}

void GameSettings::ScrollProfilesUp(int32_t, ui::UIWidget*)
{
    if (profileOffset_ < 1) return;
    --profileOffset_;
    SetupProfileList(ProfilesFetchListPopup(), false);
}

void GameSettings::ScrollProfilesDown(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    if (!store || profileRows_ <= 0) return;
    // Moves on only while a profile lies below the last row: with 8 profiles and 6 rows the offset
    // stops at 2, since 2 + 6 - 1 = 7.
    if (profileOffset_ + profileRows_ - 1 < store->GetProfileCount() - 1) {
        ++profileOffset_;
        SetupProfileList(ProfilesFetchListPopup(), false);
    }
}

void GameSettings::CloseProfileScreen(int32_t, ui::UIWidget* widget)
{
    GameRMS* store = GetStore();
    // The list stays open while there is no profile, so the player cannot leave without one.
    if (!store || store->GetProfileCount() < 1) return;
    ProfilesHide(kProfilePopup);
    // Window modes are supported here; only a store keeping them per profile asks for a switch.
    GameApp* application = GetApplication();
    // ToggleFullScreen flips whatever mode is active, so it may be called only when the
    // application and the chosen profile disagree.
    if (application && store->KeepsSettingsPerProfile() && application->IsFullscreen() != store->IsFullscreen()) {
        ToggleFullScreen(widget, false);
    }
}

int32_t GameSettings::GetMaxProfiles()
{
    GameRMS* store = GetStore();
    // Without a store the built-in limit applies.
    return store ? store->GetMaxProfiles() : GameRMS::kMaxProfiles;
}

// Also called directly for a click on a blank row. Below the limit it replaces the list popup with
// the create popup; at the limit, or without a store, it shows a prompt that names the limit.
void GameSettings::NewProfile(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    if (store && store->GetProfileCount() < GetMaxProfiles()) {
        UIPopup* create = nullptr;
        ProfilesShow(kCreateProfilePopup, &create);
        if (create) SetupCreateProfile(create, false);
        ProfilesHide(kProfilePopup);
        return;
    }
    const std::string maxText = std::to_string(GetMaxProfiles());
    UIPopupManager::Instance().StartPrompt(lang::StrMan::GetTextOrDefault("TOO_MANY_PROFILES"),
                                           lang::ReplaceParams("TOO_MANY_PROFILES_TXT", maxText),
                                           lang::StrMan::GetTextOrDefault("OK_TXT"), {}, false, true, true);
}

// Only asks; the deletion happens in the answer callback. With cheats enabled and Ctrl held the
// question covers all profiles, otherwise just the current one.
void GameSettings::ConfirmDeleteProfile(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    if (!store) return;
    GameApp* application = GetApplication();
    if (application && application->AreCheatsEnabled() && input::IsCtrlDown()) {
        // Every profile at once is asked about first like a single one.
        auto deleteAll = [this](int32_t, ui::UIWidget*) {
            // The store is fetched again, as the answer comes some time after the question was
            // put.
            GameRMS* current = GetStore();
            if (!current) return;
            while (current->GetProfileCount() > 0) current->DeleteProfile(0);
            // No profile is left at this point, so the create popup takes the list's place.
            UIPopup* create = nullptr;
            ProfilesShow(kCreateProfilePopup, &create);
            if (create) SetupCreateProfile(create, false);
            ProfilesHide(kProfilePopup);
        };
        UIPopupManager::Instance().StartYesNoWide(
            lang::StrMan::GetTextOrDefault("CONFIRM_DELETE_PROFILE"), UIPopupManager::AnswerCallback{this, deleteAll},
            {}, false, lang::StrMan::GetTextOrDefault("YES_TXT"), lang::StrMan::GetTextOrDefault("NO_TXT"), true, true,
            kYesNoPopup);
        return;
    }
    const int32_t current = store->GetCurrentProfileIndex();
    // With no valid current profile there is nothing to ask about, and GetProfile below needs an
    // index in range.
    if (current < 0 || current >= store->GetProfileCount()) return;
    // The profile's name goes into the text only when FormatsDeleteConfirmation says so; otherwise
    // the text is shown as it stands.
    const std::u16string text =
        FormatsDeleteConfirmation()
            ? lang::StrMan::GetTextFormattedList("CONFIRM_DELETE_PROFILE", {std::string(store->GetProfile(current).name)})
            : lang::StrMan::GetTextOrDefault("CONFIRM_DELETE_PROFILE");
    UIPopupManager::Instance().StartYesNoWide(text, {this, &GameSettings::DeleteCurrentProfile}, {}, false,
                                              lang::StrMan::GetTextOrDefault("YES_TXT"),
                                              lang::StrMan::GetTextOrDefault("NO_TXT"), true, true, kYesNoPopup);
}

void GameSettings::DeleteCurrentProfile(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    // The index is read when the answer arrives, so it is the profile current at that moment that
    // goes.
    if (store) DeleteProfileAt(store->GetCurrentProfileIndex());
}

// Deletes one profile and picks the next current one. An index out of range changes nothing.
void GameSettings::DeleteProfileAt(int32_t index)
{
    GameRMS* store = GetStore();
    if (!store || index < 0 || index >= store->GetProfileCount()) return;
    store->DeleteProfile(index);
    const int32_t remaining = store->GetProfileCount();
    int32_t next = index;
    if (remaining == 0) {
        if (OpensCreateWhenNoProfiles()) {
            UIPopup* create = nullptr;
            ProfilesShow(kCreateProfilePopup, &create);
            if (create) SetupCreateProfile(create, false);
        }
        ProfilesHide(kProfilePopup);
        return;
    }
    // The same index stays selected unless the last entry was deleted: removing index 2 of 3
    // leaves 2 profiles, so next becomes 1. Removing index 0 of 3 keeps 0.
    if (index >= remaining) next = remaining - 1;
    store->SetProfile(next);
    SetupProfileList(ProfilesFetchListPopup(), false);
}

// Resets both fields each time the popup is shown, so a name typed earlier does not come back.
void GameSettings::SetupCreateProfile(UIPopup* popup, bool first)
{
    if (!popup || !popup->GetPanel()) return;
    ui::UIWidget* name = popup->GetWidget("NAME");
    if (name) {
        name->SetCanEdit(true, false);
        name->SetText(std::string());
        // Focus is taken only when the popup is really being shown, not during the first set-up,
        // which just prepares it.
        if (!first) {
            ui::UIManager::Instance().SetFocusWidget(name);
            ui::UIManager::Instance().SetTextFocus(name);
        }
    }
    if (ui::UIWidget* loc = popup->GetWidget("LOC")) {
        loc->SetCanEdit(false, false);
        loc->SetText(std::string("DEFAULT_LOC"));
        loc->SetCanEdit(true, false);
    }
    if (!first) return;
    const int32_t click = ui::UIWidget::EVENT_LMB_RELEASE;
    popup->SetEvent("OKWidget", Bind<&GameSettings::CreateProfile>(), click);
    popup->SetEvent("CancelButton", Bind<&GameSettings::CancelCreateProfile>(), click);
    // Enter in the name field takes the same path as the OK button.
    if (name) name->SetEvent(ui::UIWidget::EVENT_TEXT_ENTER, Bind<&GameSettings::CreateProfile>());
}

void GameSettings::CreateProfile(int32_t, ui::UIWidget* widget)
{
    UIPopup* popup = UIPopupManager::Instance().GetPopup(kCreateProfilePopup, false, false);
    GameRMS* store = GetStore();
    // The limit is checked again here, because the popup can be reached without going through
    // NewProfile.
    if (!popup || !store || store->GetProfileCount() >= GetMaxProfiles()) return;

    ui::UIWidget* nameWidget = popup->GetWidget("NAME");
    ui::UIWidget* locWidget = popup->GetWidget("LOC");
    const std::string name = nameWidget ? nameWidget->GetText() : std::string();
    const std::string loc = locWidget ? locWidget->GetText() : std::string();
    // The store tells the player what is wrong with a refused name; the field keeps the
    // keyboard for the next try (the notice hands it back when it closes).
    if (!store->ValidateProfileName(name)) {
        if (nameWidget) ui::UIManager::Instance().SetTextFocus(nameWidget);
        return;
    }

    // The name is trimmed only now, after validation saw it as typed. The new profile starts with
    // the language in use. If the store refuses it, the popup stays open.
    if (!store->AddProfile(num::Trim(name), std::string(store->GetLanguage()), loc)) return;
    ProfilesHide(kCreateProfilePopup);
    GameApp* application = GetApplication();
    if (application && store->KeepsSettingsPerProfile()) {
        // A new profile starts in full screen where settings are kept per profile. The store is
        // set before the switch, since ToggleFullScreen may refuse and write the mode that really
        // applies.
        store->SetFullscreen(true);
        if (!application->IsFullscreen()) ToggleFullScreen(widget, false);
    }
}

void GameSettings::CancelCreateProfile(int32_t, ui::UIWidget*)
{
    GameRMS* store = GetStore();
    // With no profile yet the popup stays open, so a first one has to be made.
    if (store && store->GetProfileCount() >= 1) ProfilesHide(kCreateProfilePopup);
}

} // namespace gameflow
