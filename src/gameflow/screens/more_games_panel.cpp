/*
 * Builds the more-games screens from the catalogue: registers popup files, fills panels with
 * entries, trailers and screenshots, and opens an entry as a panel, a trailer popup or a link. One
 * controller, made on demand by Instance, does the work; widgets, lists and the popup manager hold
 * it as a plain pointer and call back through small static functions. LoadPanels registers the
 * popups that OpenEntry later shows by name, and OnPanelLoaded places entries into other panels.
 * OpenEntry pushes each shown panel's entry on entryStack_, and OnPopupHidden takes it off and
 * restarts the music once the stack is empty. Entries belong to GameLinkData, so widgets carry
 * them only as unowned user data.
 */
#include "gameflow/screens/more_games_panel.h"

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <iterator>
#include <memory>

#include "audio/audio_manager.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "gameflow/screens/more_games_data.h"
#include "gameflow/screens/more_games_url.h"
#include "gameflow/ui_popup.h"
#include "gameflow/ui_popup_manager.h"
#include "ui/ui_game_link.h"
#include "ui/ui_manager.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_stream.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

// Trailer lists hold a few videos; data cannot make the stream widget hold more.
constexpr size_t kUIGameLinkMaxTrailers = 64;

UIGameLink* UIGameLinkDefaultFactory()
{
    return new UIGameLink;
}

// Null means that no factory was set, and Instance then falls back to the default one.
UIGameLink::Factory& UIGameLinkFactory()
{
    static UIGameLink::Factory factory = nullptr;
    return factory;
}

// Holds the one controller; empty before the first Instance and again after ResetForTests.
std::unique_ptr<UIGameLink>& UIGameLinkHolder()
{
    // The controller stops listening to the popup manager when it goes: the manager is made
    // first so that, at exit, it is destroyed after the controller.
    UIPopupManager::Instance();
    static std::unique_ptr<UIGameLink> controller;
    return controller;
}

// Forwards the UI manager's panel loads to the controller.
class UIGameLinkPanelHook : public ui::UIGameLink {
public:
    // The gameflow qualifier is needed: inside this class a bare UIGameLink names the base class
    // ui::UIGameLink, which is a different type from the controller.
    void OnPanelLoaded(ui::UIWidget* panel) override { gameflow::UIGameLink::Instance().OnPanelLoaded(panel); }
};

UIGameLinkPanelHook& UIGameLinkHookObject()
{
    // Static because Install is given its address, which has to outlive the call to
    // InstallPanelHook.
    static UIGameLinkPanelHook hook;
    return hook;
}

// Widget event trampolines: the object is the controller.
void UIGameLinkEntryImageClick(void* object, int32_t event, ui::UIWidget* widget)
{
    // The object must be a UIGameLink pointer converted to void. The SetEvent calls pass "this"
    // from UIGameLink's own methods, so the cast also holds when the factory made a derived
    // controller.
    static_cast<UIGameLink*>(object)->OnEntryImageClick(event, widget);
}
void UIGameLinkTrailerClick(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->OnTrailerClick(event, widget);
}
void UIGameLinkTrailerClip(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->OnTrailerClipEvent(event, widget);
}
void UIGameLinkPrevious(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->PreviousTrailer(event, widget);
}
void UIGameLinkNext(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->NextTrailer(event, widget);
}
void UIGameLinkScreenshotClick(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->OnScreenshotClick(event, widget);
}
void UIGameLinkLinkButton(void* object, int32_t event, ui::UIWidget* widget)
{
    static_cast<UIGameLink*>(object)->OnLinkButton(event, widget);
}

// Returns null for a null panel, an empty name or a widget of another type, so callers can pass
// optional table fields such as ScreenshotList unchecked.
ui::UIScrollList* UIGameLinkFindList(ui::UIWidget* panel, const std::string& name)
{
    return panel && !name.empty() ? dynamic_cast<ui::UIScrollList*>(panel->FindScrollList(name)) : nullptr;
}

ui::UIStreamWidget* UIGameLinkFindStream(ui::UIWidget* panel, const std::string& name)
{
    return panel ? dynamic_cast<ui::UIStreamWidget*>(panel->FindStreamWidget(name)) : nullptr;
}

// The top panel above a widget (the widget itself when it has no parent).
ui::UIWidget* UIGameLinkTopPanel(ui::UIWidget* widget)
{
    while (widget && widget->GetParent()) widget = widget->GetParent();
    return widget;
}

// Finds the entry whose trailer is current, through the entry pointer that LoadTrailers hands over
// with each file. Null when there is no stream or the index is outside the list.
GameLinkInfo* UIGameLinkCurrentStreamEntry(const ui::UIStreamWidget* stream)
{
    if (!stream) return nullptr;
    const int32_t index = stream->GetCurrentIndex();
    const auto& streams = stream->GetStreams();
    if (index < 0 || index >= static_cast<int32_t>(streams.size())) return nullptr;
    return static_cast<GameLinkInfo*>(streams[static_cast<size_t>(index)].userValue);
}

// Moves the stream by one trailer and wraps at both ends. The arrow buttons only know themselves,
// so the stream is looked up from the top panel above them.
void UIGameLinkStepTrailer(ui::UIWidget* widget, int32_t step)
{
    ui::UIStreamWidget* stream = UIGameLinkFindStream(UIGameLinkTopPanel(widget), UIGameLink::kTrailers);
    if (!stream) return;
    const auto count = static_cast<int32_t>(stream->GetStreams().size());
    // With one trailer there is nowhere to step, and with none the modulo below would divide by
    // zero.
    if (count < 2) return;
    // A negative index, meaning no current trailer, counts as the first.
    const int32_t current = std::max(stream->GetCurrentIndex(), 0);
    // Adding count keeps the left operand from going negative. With 3 trailers, stepping back from
    // 0 gives (0 - 1 + 3) % 3 = 2, and stepping on from 2 gives (2 + 1 + 3) % 3 = 0.
    stream->SetNextStream((current + step + count) % count);
}

// Registers one popup file unless it is missing; the close-on-back rule of the entries.
bool UIGameLinkRegisterPopup(const std::string& path, const std::string& closeButton, bool closeOnBack)
{
    // False covers a missing file, a popup that could not be added and one without a panel; the
    // caller writes the log line for all three.
    if (!vfs::VFS::GetInstance().FileExists(path)) return false;
    UIPopup* popup = UIPopupManager::Instance().AddPopupFile(path, closeButton);
    if (!popup || !popup->GetPanel()) return false;
    // A popup marked DefaultOnly closes on back only if it has a default widget; other popups
    // simply follow the closeOnBack argument.
    popup->CloseOnBack = closeOnBack && (!popup->DefaultOnly || popup->GetDefaultWidget() != nullptr);
    return true;
}

} // namespace

// ---- Lifetime -------------------------------------------------------------------------------

UIGameLink& UIGameLink::Instance()
{
    // A reference to the holder itself, so the resets below store the new controller for later
    // calls.
    std::unique_ptr<UIGameLink>& controller = UIGameLinkHolder();
    if (!controller) {
        Factory factory = UIGameLinkFactory() ? UIGameLinkFactory() : &UIGameLinkDefaultFactory;
        controller.reset(factory());
        // A factory may return null; the default then steps in, so the dereference below has an
        // object.
        if (!controller) controller.reset(UIGameLinkDefaultFactory());
    }
    return *controller;
}

// Takes effect when a controller is next built. One that already exists stays, so the factory has
// to be set before the first Instance call or after ResetForTests.
void UIGameLink::SetFactory(Factory factory)
{
    UIGameLinkFactory() = factory;
}

void UIGameLink::ResetForTests()
{
    // Destroying the controller runs its destructor, which takes it off the popup manager's hidden
    // event.
    UIGameLinkHolder().reset();
    UIGameLinkFactory() = nullptr;
}

void UIGameLink::InstallPanelHook(bool on)
{
    // Null takes the hook out again.
    ui::UIGameLink::Install(on ? &UIGameLinkHookObject() : nullptr);
}

UIGameLink::~UIGameLink()
{
    // Only LoadPanels sets this flag, so a controller that never loaded panels leaves the popup
    // manager alone. Without the removal the event would keep a pointer to a destroyed object.
    if (listening_) {
        if (auto* hidden = UIPopupManager::Instance().GetEvent(UIPopupManager::EVENT_HIDDEN)) {
            hidden->RemoveListener(this);
        }
    }
}

// ---- Set-up ---------------------------------------------------------------------------------

void UIGameLink::LoadPanels()
{
    // A failed registration is logged and the loop goes on, so one bad entry does not cost the
    // others their panels. A UIFile of "foo" is looked for as "ui/foo.ui".
    for (GameLinkInfo* entry : GameLinkData::Instance().GetEntries()) {
        if (!entry->UIFile.empty()) {
            const std::string path = "ui/" + entry->UIFile + ".ui";
            if (!UIGameLinkRegisterPopup(path, entry->CloseBtn, entriesCloseOnBack_)) {
                LOG_MSG(MSG_ERROR) << path << " file for " << entry->Name << " entry doesn't exist and will be ignored!";
            }
        }
        // Several entries may name the same screenshot popup; the lookup keeps it from being
        // registered again for each of them.
        if (!entry->ScreenshotPopup.empty() && !UIPopupManager::Instance().GetPopup(entry->ScreenshotPopup, false, false)) {
            const std::string path = "ui/" + entry->ScreenshotPopup + ".ui";
            if (!UIGameLinkRegisterPopup(path, kScreenshotClose, entriesCloseOnBack_)) {
                LOG_MSG(MSG_ERROR) << path << " screenshot popup for " << entry->Name << " entry doesn't exist!";
            }
        }
    }
    if (auto* hidden = UIPopupManager::Instance().GetEvent(UIPopupManager::EVENT_HIDDEN)) {
        hidden->AddListener(this, &UIGameLink::OnPopupHidden);
        listening_ = true;
    }
}

void UIGameLink::OnPanelLoaded(ui::UIWidget* panel)
{
    if (!panel) return;
    const GameLinkData& data = GameLinkData::Instance();
    // With an empty catalogue there is nothing to offer, so the widgets tagged as upsell are
    // hidden instead.
    if (data.GetEntries().empty()) {
        std::vector<ui::UIWidget*> upsell;
        panel->CollectByTag(upsell, kUpsellTag, "", true);
        for (ui::UIWidget* widget : upsell) widget->SetVisible(false);
        return;
    }
    for (GameLinkInfo* entry : data.GetEntries()) {
        // An entry places itself only into the panel its ParentUI names, ignoring case; entries
        // without a ParentUI appear only as children of an opened entry.
        if (entry->ParentUI.empty() || !num::EqualsNoCase(entry->ParentUI, panel->GetName())) continue;
        if (ui::UIWidget* target = ui::UIManager::Instance().FindPanel(entry->ParentUI)) AddEntryToPanel(target, entry);
    }
}

// Places an entry in one of two ways: as an item when the panel has the catalogue's scroll list,
// otherwise into the image and text widgets that the entry names.
void UIGameLink::AddEntryToPanel(ui::UIWidget* panel, GameLinkInfo* entry)
{
    if (!panel || !entry) return;
    if (ui::UIScrollList* list = UIGameLinkFindList(panel, kScrollList)) {
        // The entry pointer is the item's key. FillListItem gets it back when the list asks for
        // the item's widgets.
        list->AddItem(entry);
        return;
    }
    ui::UIWidget* image = entry->ImageWidgetName.empty() ? nullptr : panel->FindChild(entry->ImageWidgetName);
    ui::UIWidget* text = entry->TextWidgetName.empty() ? nullptr : panel->FindChild(entry->TextWidgetName);
    // An image that is already hidden keeps the entry out altogether: its text, click handler and
    // trailers are not touched either.
    if (image && !image->IsVisible()) return;
    if (entry->valid) {
        if (image) image->SetVisible(true);
        SetupEntryWidgets(panel, entry);
    } else {
        if (image) image->SetVisible(false);
        if (text) text->SetVisible(false);
    }
}

// Dresses either a whole panel or a single list item, since AddEntryToPanel and FillListItem both
// end here. Widgets that are not found are skipped one by one.
void UIGameLink::SetupEntryWidgets(ui::UIWidget* widget, GameLinkInfo* entry)
{
    if (!widget || !entry) return;
    if (ui::UIWidget* image = entry->ImageWidgetName.empty() ? nullptr : widget->FindChild(entry->ImageWidgetName)) {
        if (!entry->ImageOff.empty()) image->SetImage(0, entry->ImageOff);
        if (!entry->ImageOver.empty()) image->SetImage(1, entry->ImageOver);
        image->SetUserData(entry, nullptr);
        // GameLinkData owns the entry, so the widget must not free it.
        image->SetUserDataOwned(false);
        image->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkEntryImageClick);
    }
    if (ui::UIWidget* text = entry->TextWidgetName.empty() ? nullptr : widget->FindChild(entry->TextWidgetName)) {
        text->SetVisible(true);
        text->SetText(entry->Text);
    }
    if (!entry->Trailer.empty()) {
        if (ui::UIStreamWidget* stream = UIGameLinkFindStream(widget, kTrailers)) {
            // When there is a trailer popup the videos play there, so the stream inside the panel
            // is stopped rather than filled.
            if (trailerPopup_) {
                stream->Stop();
            } else {
                // Not stopped first, because several children can add their trailers to the same
                // stream; OpenEntry stops it once before it places them.
                LoadTrailers(stream, entry, false);
            }
        }
    }
}

// Splits the entry's Trailer text and adds each file to the stream together with the entry, which
// lets clip events and clicks find their way back to it.
void UIGameLink::LoadTrailers(ui::UIStreamWidget* stream, GameLinkInfo* entry, bool stopFirst)
{
    if (!stream || !entry) return;
    if (stopFirst) stream->Stop();
    size_t start = 0;
    const std::string& list = entry->Trailer;
    // For "a.ogv;b.ogv", 11 characters long, the first pass takes 0 to 5 and sets start to 6, the
    // second takes 6 to 11 and sets start to 12, which ends the loop. An empty list or a trailing
    // separator yields an empty piece, skipped below.
    while (start <= list.size()) {
        size_t end = list.find_first_of(",;|", start);
        if (end == std::string::npos) end = list.size();
        const std::string file = list.substr(start, end - start);
        start = end + 1;
        if (file.empty()) continue;
        if (!vfs::IsDataRelative(file)) {
            LOG_MSG(MSG_ERROR) << "[game links debug] " << entry->Name << " trailer \"" << file
                               << "\" refused: it leaves the data folder";
            continue;
        }
        // The limit counts the whole stream, including files that other entries added before this
        // one.
        if (stream->GetStreams().size() >= kUIGameLinkMaxTrailers) {
            LOG_MSG(MSG_WARNING) << "[game links debug] " << entry->Name << " has too many trailers; the rest are left out";
            break;
        }
        stream->AddStream(file, entry);
    }
}

// ---- Opening --------------------------------------------------------------------------------

void UIGameLink::Open(const std::string& name)
{
    if (name.empty()) return;
    OpenEntry(GameLinkData::Instance().Find(name));
    // The flag keeps further calls from stopping the music again until OnPopupHidden has restarted
    // it and cleared the flag.
    if (hasTrailers_ && !musicStopped_) {
        audio::AudioManager::GetInstance().StopMusic();
        musicStopped_ = true;
    }
}

// Shows an entry by what it has: a panel file opens as a popup, otherwise a trailer goes to the
// trailer popup, otherwise the link is opened. The early returns leave entryStack_ unchanged,
// since no panel of the entry's own was shown.
void UIGameLink::OpenEntry(GameLinkInfo* entry)
{
    if (!entry) return;
    if (!entry->valid) {
        LOG_MSG(MSG_ERROR) << "Attempt to show an invalid entry!";
        return;
    }
    if (entry->UIFile.empty()) {
        // The busy_ test matters when OnLinkButton calls back in: the entry still has a trailer,
        // and without the test its popup would show again instead of the link.
        if (trailerPopup_ && !busy_ && !entry->Trailer.empty()) {
            ShowTrailerPopup(entry);
        } else {
            OpenMoreGamesUrl(entry->GetUrl());
        }
        return;
    }

    UIPopup* popup = UIPopupManager::Instance().ShowPopup(entry->UIFile, 0, 0, false, false);
    if (!popup) {
        LOG_MSG(MSG_ERROR) << "Cannot start " << entry->UIFile << " popup!";
        return;
    }
    ui::UIWidget* panel = popup->GetPanel();
    if (!panel) {
        LOG_MSG(MSG_ERROR) << "Cannot find " << entry->UIFile << " panel!";
        return;
    }

    // The callback is set before the children are added further down, so that the list can fill
    // their items.
    if (ui::UIScrollList* list = UIGameLinkFindList(panel, kScrollList)) {
        list->MarkLayoutDirty();
        list->SetItemCallback(ui::UIScrollList::ITEM_FILL, &UIGameLink::FillListItem, this);
    }
    ui::UIStreamWidget* trailers = UIGameLinkFindStream(panel, kTrailers);
    if (trailers) {
        // The stream is cleared of playback and wired up before the children load their trailers
        // into it.
        trailers->Stop();
        trailers->SetRandom(true);
        trailers->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkTrailerClick);
        trailers->SetEvent(ui::UIWidget::EVENT_CLIP_STARTED, this, &UIGameLinkTrailerClip);
        trailers->SetEvent(ui::UIWidget::EVENT_CLIP_ENDED, this, &UIGameLinkTrailerClip);
        if (ui::UIWidget* left = panel->FindChild(kTrailerLeft)) {
            left->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkPrevious);
        }
        if (ui::UIWidget* right = panel->FindChild(kTrailerRight)) {
            right->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkNext);
        }
    }
    for (GameLinkInfo* child : entry->children) AddEntryToPanel(panel, child);
    if (trailers) {
        // Counted only now because the children add the trailers. None hides the stream, one shows
        // it without arrows, two or more show the arrows as well.
        const size_t count = trailers->GetStreams().size();
        trailers->SetVisible(count >= 1);
        if (ui::UIWidget* left = panel->FindChild(kTrailerLeft)) left->SetVisible(count >= 2);
        if (ui::UIWidget* right = panel->FindChild(kTrailerRight)) right->SetVisible(count >= 2);
    }
    if (ui::UIScrollList* shots = UIGameLinkFindList(panel, entry->ScreenshotList)) {
        // The list carries the entry because its item keys hold only an index; FillScreenshotItem
        // and OnScreenshotClick both read it from here.
        shots->SetUserData(entry, nullptr);
        shots->SetUserDataOwned(false);
        shots->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkScreenshotClick);
        shots->SetItemCallback(ui::UIScrollList::ITEM_FILL, &UIGameLink::FillScreenshotItem, this);
        for (int32_t i = 0; i < entry->ScreenshotCount; ++i) {
            // The key is the 0-based index itself stored in a pointer, not an address, so it must
            // not be dereferenced.
            shots->AddItem(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
        }
    }

    // Pushed only after the panel is up and filled, so the stack holds entries whose panels were
    // really shown.
    entryStack_.push_back(entry);
    // In single-panel mode the panel below gives way to the new one: with two entries on the
    // stack, index 0 is hidden. The push comes first, so the entry being hidden is no longer the
    // top one, which OnPopupHidden checks before it reopens a parent.
    if (singlePanel_ && entryStack_.size() >= 2) {
        UIPopupManager::Instance().HidePopup(entryStack_[entryStack_.size() - 2]->UIFile, 0, 0, false);
    }
}

// ---- List items -----------------------------------------------------------------------------

void UIGameLink::FillListItem(ui::UIScrollList*, ui::UIWidget* item, void* key, void* controller)
{
    if (!controller || !key || !item) return;
    static_cast<UIGameLink*>(controller)->SetupEntryWidgets(item, static_cast<GameLinkInfo*>(key));
}

// The key is deliberately not tested for null: index 0, the first screenshot, is stored as a null
// pointer.
void UIGameLink::FillScreenshotItem(ui::UIScrollList* list, ui::UIWidget* item, void* key, void*)
{
    if (!list || !item) return;
    const auto* entry = static_cast<const GameLinkInfo*>(list->GetUserData());
    ui::UIWidget* image = item->FindChild(kScreenshotImage);
    if (!entry || !image) return;
    const auto index = static_cast<int32_t>(reinterpret_cast<intptr_t>(key));
    char name[1100];
    // Names count from 1 with at least two digits: base "shot_" gives "shot_01" for index 0 and
    // "shot_10" for index 9. A longer result is cut to the buffer.
    std::snprintf(name, sizeof name, "%s%02d", entry->ScreenshotBaseName.c_str(), index + 1);
    // The same picture goes to all three image states, so a screenshot does not change under the
    // mouse.
    for (int32_t state = 0; state < 3; ++state) image->SetImage(state, name);
}

// ---- Widget events --------------------------------------------------------------------------

void UIGameLink::OnEntryImageClick(int32_t, ui::UIWidget* widget)
{
    if (widget) OpenEntry(static_cast<GameLinkInfo*>(widget->GetUserData()));
}

// Opens the large view, whose panel must contain a scroll list of the same name as the small one.
// That list is filled with the same index keys and the same callback.
void UIGameLink::OnScreenshotClick(int32_t, ui::UIWidget* widget)
{
    if (!widget) return;
    auto* entry = static_cast<GameLinkInfo*>(widget->GetUserData());
    if (!entry || entry->ScreenshotPopup.empty()) return;
    if (entry->ScreenshotBaseName.empty()) {
        LOG_MSG(MSG_ERROR) << "No screenshot base name provided for " << entry->Name;
        return;
    }
    if (entry->ScreenshotCount < 1) {
        LOG_MSG(MSG_ERROR) << "Screenshot count is not set for " << entry->Name;
        return;
    }
    UIPopup* popup = UIPopupManager::Instance().ShowPopup(entry->ScreenshotPopup, 0, 0, false, false);
    // A popup that failed to show is passed on as a null panel, so one test of the list covers
    // both failures.
    ui::UIScrollList* list = UIGameLinkFindList(popup ? popup->GetPanel() : nullptr, entry->ScreenshotList);
    if (!list) return;
    list->SetUserData(entry, nullptr);
    list->SetUserDataOwned(false);
    list->SetItemCallback(ui::UIScrollList::ITEM_FILL, &UIGameLink::FillScreenshotItem, this);
    list->MarkLayoutDirty();
    for (int32_t i = 0; i < entry->ScreenshotCount; ++i) list->AddItem(reinterpret_cast<void*>(static_cast<intptr_t>(i)));
}

void UIGameLink::PreviousTrailer(int32_t, ui::UIWidget* widget)
{
    UIGameLinkStepTrailer(widget, -1);
}

void UIGameLink::NextTrailer(int32_t, ui::UIWidget* widget)
{
    UIGameLinkStepTrailer(widget, 1);
}

void UIGameLink::OnTrailerClick(int32_t, ui::UIWidget* widget)
{
    // Opens the entry whose trailer is current. A null or foreign widget yields no entry, which
    // OpenEntry ignores.
    OpenEntry(UIGameLinkCurrentStreamEntry(dynamic_cast<ui::UIStreamWidget*>(widget)));
}

// Keeps the entry's image widget in its held state while its trailer plays: the start of a clip
// sets it and the end releases it, so the viewer can see which entry the video belongs to.
void UIGameLink::OnTrailerClipEvent(int32_t event, ui::UIWidget* widget)
{
    auto* stream = dynamic_cast<ui::UIStreamWidget*>(widget);
    const GameLinkInfo* entry = UIGameLinkCurrentStreamEntry(stream);
    if (!entry) return;
    UIPopup* popup = UIPopupManager::Instance().FindByPanel(UIGameLinkTopPanel(stream));
    // Clip events that arrive when the popup is not shown are ignored.
    if (!popup || !popup->IsShown()) return;
    if (event == ui::UIWidget::EVENT_CLIP_STARTED) popup->SetHeld(entry->ImageWidgetName, true, true);
    if (event == ui::UIWidget::EVENT_CLIP_ENDED) popup->SetHeld(entry->ImageWidgetName, false, true);
}

// ---- Trailer popup --------------------------------------------------------------------------

void UIGameLink::ShowTrailerPopup(GameLinkInfo* entry)
{
    // Only a valid entry with a trailer and no panel of its own may come here; an entry with a
    // UIFile opens its panel instead.
    if (!trailerPopup_ || !entry || !entry->valid || entry->Trailer.empty() || !entry->UIFile.empty()) return;
    // Remembered for OnLinkButton, since the link button itself carries no entry.
    trailerEntry_ = entry;
    UIPopup* popup = UIPopupManager::Instance().ShowPopup(trailerPopup_->GetName(), 0, 0, false, false);
    ui::UIWidget* panel = popup ? popup->GetPanel() : nullptr;
    if (!panel) return;
    // Stops the stream first because the one popup serves different entries in turn.
    if (ui::UIStreamWidget* stream = UIGameLinkFindStream(panel, kTrailerStream)) LoadTrailers(stream, entry, true);
    if (ui::UIWidget* link = panel->FindChild(kLinkButton)) {
        link->SetEvent(ui::UIWidget::EVENT_LMB_RELEASE, this, &UIGameLinkLinkButton);
    }
}

// Leaves the trailer popup and opens the entry's link. This works through OpenEntry with busy_
// set, which also makes a second click during the call return at once.
void UIGameLink::OnLinkButton(int32_t, ui::UIWidget*)
{
    if (!trailerEntry_ || busy_) return;
    busy_ = true;
    GameLinkInfo* entry = trailerEntry_;
    // Cleared before the popup is hidden, so the button has no entry left to open until
    // ShowTrailerPopup sets one.
    trailerEntry_ = nullptr;
    if (trailerPopup_) UIPopupManager::Instance().HidePopup(trailerPopup_->GetName(), 0, 0, false);
    OpenEntry(entry);
    busy_ = false;
}

// ---- Closing --------------------------------------------------------------------------------

void UIGameLink::OnPopupHidden(UIPopup* popup, void* controller, uint32_t)
{
    auto* self = static_cast<UIGameLink*>(controller);
    if (!self || !popup || self->entryStack_.empty()) return;
    auto& stack = self->entryStack_;
    // The closed panel's entry leaves the stack wherever it is: panels can close in any order,
    // and an entry left behind would keep the music off for good.
    auto it = std::find_if(stack.rbegin(), stack.rend(), [popup](const GameLinkInfo* entry) {
        return num::EqualsNoCase(entry->UIFile, popup->GetName());
    });
    // Popups whose names match no entry on the stack stop here, without touching the music.
    if (it == stack.rend()) return;
    // Worked out before the erase, which invalidates the iterator.
    const bool wasTop = it == stack.rbegin();
    // A reverse iterator's base is one element further on, hence the step first. In A, B, C with B
    // closed, it.base() points to C and next(it).base() points to B.
    stack.erase(std::next(it).base());
    if (wasTop && self->singlePanel_ && !stack.empty()) {
        GameLinkInfo* parent = stack.back();
        // OpenEntry pushes the parent again, so leaving it here would put it on the stack twice.
        // Closing B on A, B goes to A, then to empty, then back to A.
        stack.pop_back();
        self->OpenEntry(parent);
    }
    // Tested after the reopening above: a parent that is shown again keeps the music off, and one
    // that fails to open with nothing below it lets the music return.
    if (stack.empty()) {
        audio::AudioManager::GetInstance().StartMusic(false);
        self->musicStopped_ = false;
    }
}

} // namespace gameflow
