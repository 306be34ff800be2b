// The language screen: one row per installed language (a text button and a flag), the current
// one in white; a click on either switches the language at once, while the screen stays open.
#include "gameflow/screens/game_settings.h"

#include <string>
#include <utility>
#include <vector>

#include "app/game_application.h"
#include "app/game_rms.h"
#include "app/game_script.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "text/lang_manager.h"

namespace gameflow {

namespace {

// The installed languages in the language manager's order. Only these names reach the language
// set-up (and through it file names and the save file).
std::vector<std::string> LanguageScreenNames()
{
    // Null entries are skipped, so a position in this list can differ from the position in the
    // manager's own list. Offsets and row numbers on this screen refer to this list only.
    std::vector<std::string> names;
    for (const lang::LangManager::LangInfo* info : lang::LangManager::GetInstance().GetLanguages()) {
        if (info) names.push_back(info->name);
    }
    return names;
}

// Compares without regard to case, as the row loop does when it marks the current language.
// Returns the first match, or -1 when the language is not in the list; callers must test for -1
// before using the result as a position.
int32_t LanguageScreenIndexOf(const std::vector<std::string>& names, const std::string& language)
{
    for (size_t i = 0; i < names.size(); ++i) {
        if (num::EqualsNoCase(names[i], language)) return static_cast<int32_t>(i);
    }
    return -1;
}

} // namespace

// Fills the numbered rows from languageOffset_ onward and rebuilds the widget map behind the
// clicks. The flag first also binds the callbacks and saves the first button's source text, so a
// call with it set has to come before the screen can react. With scrollToCurrent the offset may
// move, and the rows are then filled a second time.
void GameSettings::SetupLanguageUI(UIPopup* popup, bool first, bool scrollToCurrent)
{
    if (!popup) return;
    ui::UIWidget* panel = popup->GetPanel();
    GameRMS* store = GetStore();
    if (!panel || !store) return;

    const std::string current(store->GetLanguage());
    const std::vector<std::string> names = LanguageScreenNames();
    const int32_t count = static_cast<int32_t>(names.size());
    const lang::LangManager& languages = lang::LangManager::GetInstance();
    // Rebuilt on each call, because after a scroll the same widget stands for another language.
    languageMap_.clear();

    // Keeps the offset inside a list that may have become shorter: offset 5 with 3 languages
    // becomes 2, and with none it becomes 0.
    if (languageOffset_ > 0 && languageOffset_ >= count) languageOffset_ = count > 0 ? count - 1 : 0;

    bool keyTaken = false;
    int32_t rows = 0;
    // The panel decides how many rows there are: the loop ends at the first number that has
    // neither a button nor a flag. Rows past the end of the list are still visited, so that text
    // and images left from an earlier fill are blanked.
    for (int32_t i = 0;; ++i) {
        const int32_t row = i + 1;
        const int32_t index = languageOffset_ + i;
        const std::string name = index < count ? names[static_cast<size_t>(index)] : std::string();
        ui::UIWidget* button = panel->FindChildFormat("language_%i", row);
        ui::UIWidget* flag = panel->FindChildFormat("flag_%i", row);
        // A panel may name its flags after the languages; the row's own language picks it.
        if (!flag && !name.empty()) {
            flag = panel->FindChildFormat("flag_%s", name.c_str());
            LOG_MSG(MSG_COMMENT) << "Lang: " << name;
        }
        if (!button && !flag) break;
        ++rows;

        const bool isCurrent = !name.empty() && num::EqualsNoCase(name, current);
        if (button) {
            // Must be read before SetText below replaces the text. Only the first button found
            // gives the key.
            if (first && !keyTaken) languageTextKey_ = button->GetSourceText();
            keyTaken = true;
            if (name.empty()) {
                button->SetText(std::string());
            } else {
                button->SetText(languages.GetBaseLanguage(name));
                button->SetTextColorPacked(isCurrent ? GetCurrentLanguageColour() : GetOtherLanguageColour());
                languageMap_.emplace_back(name, button);
            }
            if (first) button->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, Bind<&GameSettings::OnLanguageChosen>());
        }
        if (flag) {
            if (name.empty()) {
                flag->SetImage(ui::UIWidget::kStateOff, std::string());
            } else {
                flag->SetImage(ui::UIWidget::kStateOff, "flag_" + name);
                flag->LoadImages(false);
                const std::string base = languages.GetBaseLanguage(name);
                // A language without a flag image of its own falls back to its base language's
                // flag. The test needs LoadImages to have run, and it is skipped when base and
                // name are equal, since the same image would be tried again.
                if (!flag->HasStateImage(ui::UIWidget::kStateOff) && !num::EqualsNoCase(base, name)) {
                    flag->SetImage(ui::UIWidget::kStateOff, "flag_" + base);
                    flag->LoadImages(false);
                }
                languageMap_.emplace_back(name, flag);
            }
            if (first) flag->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, Bind<&GameSettings::OnLanguageChosen>());
        }
    }
    // Counts the rows the panel has, blank ones included. ScrollLanguagesDown relies on it.
    languageRows_ = rows;

    // The current language's place in the whole list decides the scroll, so a current language
    // below the shown rows comes into view as well as one above them.
    if (scrollToCurrent && rows > 0) {
        // Moves the offset as little as possible. With 5 rows, offset 0 and the current language
        // at 7, the offset becomes 7 - 5 + 1 = 3 and rows show 3 to 7. A language that is not in
        // the list (-1) leaves the offset alone.
        const int32_t selected = LanguageScreenIndexOf(names, current);
        int32_t offset = languageOffset_;
        if (selected >= 0 && selected < offset) {
            offset = selected;
        } else if (selected >= offset + rows) {
            offset = selected - rows + 1;
        }
        if (offset != languageOffset_) {
            languageOffset_ = offset;
            // Passing false for scrollToCurrent limits this to one nested call.
            SetupLanguageUI(popup, false, false);
        }
    }

    if (first) {
        const int32_t click = ui::UIWidget::EVENT_LMB_RELEASE;
        const std::pair<const char*, ui::UIWidget::EventDelegate> controls[] = {
            {"OkBtn", Bind<&GameSettings::CloseLanguageScreen>()},
            {"arrowup", Bind<&GameSettings::ScrollLanguagesUp>()},
            {"arrowdown", Bind<&GameSettings::ScrollLanguagesDown>()},
        };
        for (const auto& [name, callback] : controls) {
            // The three controls are optional; a name the panel lacks is left unbound.
            if (panel->FindChild(name)) popup->SetEvent(name, callback, click);
        }
    }
}

void GameSettings::OnLanguageChosen(int32_t, ui::UIWidget* widget)
{
    // The clicked widget is turned back into a language through the map, where a row's button and
    // flag are separate entries. A blank row has no entry, so name stays empty and the click does
    // nothing.
    std::string name;
    for (const auto& [language, bound] : languageMap_) {
        if (bound == widget) {
            name = language;
            break;
        }
    }
    GameRMS* store = GetStore();
    if (!store || name.empty() || num::EqualsNoCase(name, std::string(store->GetLanguage()))) return;

    GameScript::SetupLanguage(name, "");
    // The screens follow: the UI's language, each state's texts, the voices.
    GameFlowManager::Instance().ApplyLanguage();
    if (GameApp* application = GetApplication()) application->UpdateWindowTitle(GetWindowTitleArgument());
    // Refills the rows so the white text moves to the new language. The offset is kept, so the
    // list does not jump after the click.
    SetupLanguageUI(UIPopupManager::Instance().GetPopup(kLanguagePopup, false, true), false, false);
}

void GameSettings::ShowLanguageScreen(int32_t, ui::UIWidget*)
{
    if (UIPopup* popup = UIPopupManager::Instance().ShowPopup(kLanguagePopup, 0, 0, false, false)) {
        // Binds nothing, as first is false, but scrolls the current language into view.
        SetupLanguageUI(popup, false, true);
    }
}

void GameSettings::CloseLanguageScreen(int32_t, ui::UIWidget*)
{
    UIPopupManager::Instance().HidePopup(kLanguagePopup, 0, 0, false);
}

void GameSettings::ScrollLanguagesUp(int32_t, ui::UIWidget*)
{
    if (languageOffset_ < 1) return;
    --languageOffset_;
    SetupLanguageUI(UIPopupManager::Instance().GetPopup(kLanguagePopup, false, true), false, false);
}

void GameSettings::ScrollLanguagesDown(int32_t, ui::UIWidget*)
{
    const int32_t count = static_cast<int32_t>(LanguageScreenNames().size());
    // Stops when the last row already shows the last language: with 8 languages, 5 rows and offset
    // 3, 3 + 5 - 1 = 7 equals 8 - 1. It also stops while no rows have been counted.
    if (languageRows_ <= 0 || languageOffset_ + languageRows_ - 1 >= count - 1) return;
    ++languageOffset_;
    SetupLanguageUI(UIPopupManager::Instance().GetPopup(kLanguagePopup, false, true), false, false);
}

} // namespace gameflow
