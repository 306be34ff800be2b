// The more-games panel controller: registers the catalogue entries' popups, places entries into
// menu panels and lists, opens entries (their panel, or their link in the browser), cycles
// trailers, fills screenshot lists and their large view, and starts the music again once the
// last entry panel has closed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {
class UIScrollList;
class UIStreamWidget;
class UIWidget;
} // namespace ui

namespace gameflow {

struct GameLinkInfo;
class UIPopup;

class UIGameLink {
public:
    using Factory = UIGameLink* (*)();

    // Widget names the entries' panels use.
    static constexpr const char* kScrollList = "scrolllist";
    static constexpr const char* kTrailers = "trailers";
    static constexpr const char* kTrailerLeft = "trailer_left";
    static constexpr const char* kTrailerRight = "trailer_right";
    static constexpr const char* kScreenshotImage = "screenshot_image";
    static constexpr const char* kScreenshotClose = "exit_btn";
    static constexpr const char* kTrailerStream = "trailer";
    static constexpr const char* kLinkButton = "link_btn";
    static constexpr const char* kUpsellTag = "upsell";

    // Made on first use through the factory; lives for the run.
    static UIGameLink& Instance();
    // The factory of the one controller (null: the default); takes effect at the next make.
    static void SetFactory(Factory factory);
    // Deletes the controller (and stops listening to the popups) so that the next Instance
    // makes a fresh one.
    static void ResetForTests();
    // Routes every panel the UI manager loads to OnPanelLoaded (or stops it).
    static void InstallPanelHook(bool on);

    UIGameLink() = default;
    UIGameLink(const UIGameLink&) = delete;
    UIGameLink& operator=(const UIGameLink&) = delete;

    virtual void LoadPanels();
    virtual void Open(const std::string& name);
    virtual void OnEntryImageClick(int32_t event, ui::UIWidget* widget);
    virtual void OnTrailerClick(int32_t event, ui::UIWidget* widget);
    virtual void OnTrailerClipEvent(int32_t event, ui::UIWidget* widget);
    virtual void OnLinkButton(int32_t event, ui::UIWidget* widget);
    virtual void PreviousTrailer(int32_t event, ui::UIWidget* widget);
    virtual void NextTrailer(int32_t event, ui::UIWidget* widget);
    virtual void OnScreenshotClick(int32_t event, ui::UIWidget* widget);
    virtual void SetEntriesCloseOnBack(bool on) { entriesCloseOnBack_ = on; }
    virtual bool GetEntriesCloseOnBack() const { return entriesCloseOnBack_; }
    virtual void OpenEntry(GameLinkInfo* entry);
    virtual void ShowTrailerPopup(GameLinkInfo* entry);
    virtual ~UIGameLink();
    virtual void AddEntryToPanel(ui::UIWidget* panel, GameLinkInfo* entry);
    virtual void SetupEntryWidgets(ui::UIWidget* widget, GameLinkInfo* entry);
    virtual void LoadTrailers(ui::UIStreamWidget* stream, GameLinkInfo* entry, bool stopFirst);

    // Every loaded panel comes here: with no entries its "upsell" widgets hide, else the entries
    // that name it as ParentUI place themselves into it.
    void OnPanelLoaded(ui::UIWidget* panel);

    // Scroll-list item callbacks (callback 0): an entry's item, a screenshot's item.
    static void FillListItem(ui::UIScrollList* list, ui::UIWidget* item, void* key, void* controller);
    static void FillScreenshotItem(ui::UIScrollList* list, ui::UIWidget* item, void* key, void* controller);
    // Listener of the popup manager's hidden event.
    static void OnPopupHidden(UIPopup* popup, void* controller, uint32_t userData);

    // Set while loading entries when one has a trailer.
    void SetHasTrailers(bool on) { hasTrailers_ = on; }
    bool HasTrailers() const { return hasTrailers_; }
    bool IsMusicStopped() const { return musicStopped_; }
    void SetSinglePanel(bool on) { singlePanel_ = on; }
    void SetTrailerPopup(UIPopup* popup) { trailerPopup_ = popup; }
    const std::vector<GameLinkInfo*>& GetEntryStack() const { return entryStack_; }

private:
    UIPopup* trailerPopup_ = nullptr;
    GameLinkInfo* trailerEntry_ = nullptr;
    bool busy_ = false;
    std::vector<GameLinkInfo*> entryStack_;
    bool singlePanel_ = false;
    bool hasTrailers_ = false;
    bool musicStopped_ = false;
    bool entriesCloseOnBack_ = false;
    bool listening_ = false;
};

} // namespace gameflow
