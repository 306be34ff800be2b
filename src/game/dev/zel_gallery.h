// The widget gallery (ui/widgets.ui): one widget of each class on live data, until the game's
// screens use them. The controller loads the panel hidden, binds its buttons and lists, and each
// frame while the panel is shown animates the progress bars, turns the dial after the slider,
// counts the number, rolls the roller, raises and drops the graph and toggles the middle child of
// the auto-arranged row; the coverflow lays out its pictures in its scroll strip. The menu's Play button and F2 open it; Back and Esc close it.
// Its Salon button leaves for the test salon; back on the main menu the gallery opens again.
// Its Cutscenes button opens the cutscene stage over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "ui/ui_number.h"

namespace console {
class Console;
}

class ZELCutsceneStage;

namespace ui {
class UICoverflow;
class UIWidget;
}

class ZELGallery {
public:
    static constexpr const char* kPanelFile = "ui/widgets.ui";
    static constexpr const char* kPanelName = "widgets";
    static constexpr const char* kNumberStyle = "ui/gallery_number.lua";
    static constexpr const char* kPicturePath = "ui_img/gallery/";
    // F2 shows the panel through the console's ShowPanel command.
    static constexpr int32_t kOpenKey = input::vk::F1 + 1;
    static constexpr const char* kOpenCommand = "ShowPanel(\"widgets\")";

    static constexpr int32_t kScrollItemCount = 200;
    static constexpr int32_t kTableRowCount = 24;
    // Seconds between two toggles of the auto-arranged row's middle child, between two rolls of
    // the roller, and how long the graph stays risen before it drops.
    static constexpr float kArrangeToggleSeconds = 1.5f;
    static constexpr float kRollSeconds = 2.0f;
    static constexpr float kGraphHoldSeconds = 1.0f;
    // The counter counts this many per second at the vertical slider's bottom, up to
    // kCountRateMin + kCountRateRange at its top.
    static constexpr float kCountRateMin = 1.0f;
    static constexpr float kCountRateRange = 199.0f;
    // Rows of the code-built option list and its options.
    static constexpr int32_t kOptionRows = 4;
    static constexpr const char* kOptionPanelName = "GalleryOptions";
    static constexpr const char* kSalonButton = "Salon";
    static constexpr const char* kSalonTransition = "fade";
    static constexpr const char* kCutscenesButton = "Cutscenes";
    static constexpr size_t kGraphNodeCount = 10;
    static const std::vector<std::string>& GetOptions();
    // The coverflow's pictures (under ui_img/gallery/), in strip order; it starts on the middle one.
    static const std::vector<std::string>& GetCoverPictures();

    ZELGallery();
    ~ZELGallery();
    ZELGallery(const ZELGallery&) = delete;
    ZELGallery& operator=(const ZELGallery&) = delete;

    // Loads the panel (hidden) and binds its widgets: the scroll list's and the table's items,
    // the buttons, the counter's drawing. False when the panel does not load.
    bool Load();
    // The menu's button that opens the gallery (its release event).
    void BindOpenButton(ui::UIWidget* button);
    // F2 runs the console's ShowPanel for the gallery.
    static void BindOpenKey(console::Console& console);

    void Open();
    void Close();
    bool IsOpen() const;
    // Drives the live data while the panel is shown; notices a panel shown by the console.
    void Update(float dt);
    // Esc closes the gallery (not while the console or a text field takes the keys); true when
    // the key was taken.
    bool OnKey(int32_t key);

    ui::UIWidget* GetPanel() const { return panel_; }
    ui::UIWidget* Find(const char* name) const;
    // The counter's value and the text of the last choice (row, option, drop-down entry).
    int64_t GetCount() const { return static_cast<int64_t>(count_); }
    const std::string& GetLastChoice() const { return lastChoice_; }
    // The code-built option list's panel, once the Options button built it.
    ui::UIWidget* GetOptionPanel() const;
    // The cutscene stage, once the Cutscenes button made it.
    ZELCutsceneStage* GetCutsceneStage() const { return stage_.get(); }

private:
    class OptionList;
    class EscKey;

    static void OnBack(void* object, int32_t event, ui::UIWidget* widget);
    static void OnOpenButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnOptionsButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnSalonButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCutscenesButton(void* object, int32_t event, ui::UIWidget* widget);
    static void OnDropDownSelected(void* object, int32_t event, ui::UIWidget* widget);
    static void OnGraphRisen(void* object, int32_t event, ui::UIWidget* widget);
    static void OnGraphDropped(void* object, int32_t event, ui::UIWidget* widget);
    static void OnCoverClicked(ui::UICoverflow* coverflow, int32_t index, void* user);

    struct Binding {
        ui::UIWidget* widget = nullptr;
        std::shared_ptr<const bool> alive;
        int32_t event = 0;
    };

    void Bind(ui::UIWidget* widget, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*));
    void OnOpened();
    void FillScrollList();
    void FillTable();
    void FillCoverflow();
    void InstallCounter();
    void UpdateProgress();
    void UpdateDial();
    void UpdateRoller(float dt);
    void UpdateGraph(float dt);
    void UpdateArrange(float dt);
    bool DrawCounter();
    void ShowChoice(const std::string& text);
    void OpenOptions();
    void GoToSalon();
    // Opens the gallery again once the main menu is back and settled.
    void ReopenAfterSalon();

    ui::UIWidget* panel_ = nullptr;
    std::shared_ptr<const bool> panelAlive_;
    bool wasOpen_ = false;
    bool reopenOnMenu_ = false;
    float time_ = 0.0f;
    double count_ = 0.0;
    float arrangeTimer_ = 0.0f;
    float rollTimer_ = 0.0f;
    float graphHold_ = -1.0f;
    uint32_t graphRound_ = 0;
    uint32_t rollCount_ = 0;
    std::vector<Binding> bindings_;
    std::string lastChoice_;
    ui::UINumber number_;
    bool numberLoaded_ = false;
    std::unique_ptr<OptionList> options_;
    std::unique_ptr<EscKey> escKey_;
    std::unique_ptr<ZELCutsceneStage> stage_;
};
