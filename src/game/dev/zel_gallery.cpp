/*
 * Runs a panel of demo widgets: it fills them with sample content, animates them and reports what
 * the user picks in one label. Load must succeed first, as it finds the panel, binds the events
 * and installs the hooks; Open and Close then only show and hide it. Update, called per frame,
 * drives the progress bars, dial, roller, graph, arranged row and counter while the panel is
 * visible. Widgets are looked up by name on use, and a missing one just leaves its part out.
 * Callbacks carry the gallery's own pointer, so the destructor takes them back from widgets that
 * are still alive.
 */
#include "game/dev/zel_gallery.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/console.h"
#include "core/log.h"
#include "core/string_utils.h"
#include "game/dev/zel_cutscene_stage.h"
#include "game/dev/zel_salon_test_state.h"
#include "gameflow/game_flow_manager.h"
#include "gameflow/game_state.h"
#include "graphics/graphics.h"
#include "platform/keyboard.h"
#include "ui/ui_auto_arrange.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_code_panel.h"
#include "ui/ui_coverflow.h"
#include "ui/ui_dial.h"
#include "ui/ui_dropdown.h"
#include "ui/ui_flex.h"
#include "ui/ui_graph.h"
#include "ui/ui_list.h"
#include "ui/ui_manager.h"
#include "ui/ui_progress.h"
#include "ui/ui_roller.h"
#include "ui/ui_scroll_list.h"
#include "ui/ui_slider.h"
#include "ui/ui_widget.h"

namespace {

// The six progress bars, one per fill type, each running a little behind the one before.
const char* const kProgressBars[] = {"ProgressHorz",     "ProgressVert",      "ProgressFade",
                                     "ProgressFadeHorz", "ProgressFadeVert",  "ProgressClock"};
// In radians: neighbouring bars stand about a ninth of a cycle apart, some 0.74 seconds at the
// speed below.
constexpr float kProgressPhaseStep = 0.7f;
// One full swing of a bar takes 1 / 0.15, about 6.7 seconds.
constexpr float kProgressCyclesPerSecond = 0.15f;
constexpr float kTwoPi = 6.28318531f;

} // namespace

// The code-built option list: picking a row shows the option as the gallery's last choice.
class ZELGallery::OptionList : public ui::UICodeScrollPanel {
public:
    explicit OptionList(ZELGallery& gallery) : gallery_(gallery) {}
    std::string GetPanelName() override { return kOptionPanelName; }
    void OnSelect(const Row&) override
    {
        // The selected row counts from the top of the visible window, so the scroll offset is
        // added: offset 2 and row 1 give item 3, "Style". The range check drops rows with no item
        // behind them.
        const int32_t index = GetScrollOffset() + GetSelectedRow();
        if (index >= 0 && index < static_cast<int32_t>(GetItems().size())) {
            gallery_.ShowChoice("Option: " + GetItems()[static_cast<size_t>(index)]);
        }
    }

private:
    ZELGallery& gallery_;
};

// Made once by Load and kept while the gallery is hidden, so it hands on the key unfiltered and
// OnKey decides whether it applies.
class ZELGallery::EscKey : public input::KeyboardListener {
public:
    explicit EscKey(ZELGallery& gallery) : gallery_(gallery) {}
    void OnKeyDown(const input::KeyState& key) override { gallery_.OnKey(key.code); }

private:
    ZELGallery& gallery_;
};

const std::vector<std::string>& ZELGallery::GetOptions()
{
    static const std::vector<std::string> options = {"Wash",  "Cut",     "Colour",  "Style",
                                                     "Nails", "Massage", "Make-up", "Perfume"};
    return options;
}

// The order is shared with the coverflow strip, whose click index is looked up here. A name needs
// the form "prefix_name.ext", because OnCoverClicked cuts the shown word out of it.
const std::vector<std::string>& ZELGallery::GetCoverPictures()
{
    static const std::vector<std::string> pictures = {"cover_scissors.png", "cover_comb.png", "cover_lipstick.png",
                                                      "cover_polish.png", "cover_mirror.png"};
    return pictures;
}

ZELGallery::ZELGallery() = default;

ZELGallery::~ZELGallery()
{
    // Widgets that outlive the gallery call it no more.
    for (const Binding& binding : bindings_) {
        // The alive flag is read before the widget pointer is touched; a widget already destroyed
        // is skipped.
        if (binding.alive && *binding.alive) binding.widget->SetEvent(binding.event, ui::UIWidget::EventDelegate{});
    }
    // Find returns null once the panel is gone, so this and the lookups below then do nothing.
    if (auto* counter = dynamic_cast<ui::UIFlexEffect*>(Find("Counter"))) {
        counter->SetUpdateHook(nullptr);
        counter->SetRenderHook(nullptr);
    }
    if (auto* list = dynamic_cast<ui::UIScrollList*>(Find("ScrollList"))) {
        list->SetItemCallback(ui::UIScrollList::ITEM_FILL, nullptr, nullptr);
        list->SetItemCallback(ui::UIScrollList::ITEM_SELECT, nullptr, nullptr);
    }
    if (auto* table = dynamic_cast<ui::UIListWidget*>(Find("Table"))) table->SetSelectionHook(nullptr, nullptr);
    if (auto* cover = dynamic_cast<ui::UICoverflow*>(Find("Coverflow"))) cover->SetClickCallback(nullptr, nullptr);
}

// Sets the event with the gallery as its object and records it for the destructor. A null widget
// is ignored, so a panel that lacks a button still loads.
void ZELGallery::Bind(ui::UIWidget* widget, int32_t event, void (*function)(void*, int32_t, ui::UIWidget*))
{
    if (!widget) return;
    widget->SetEvent(event, this, function);
    bindings_.push_back({widget, widget->GetAliveFlag(), event});
}

ui::UIWidget* ZELGallery::Find(const char* name) const
{
    // panel_ is a raw pointer and may outlast its panel, so the shared flag must be tested before
    // it is used.
    if (!panel_ || !panelAlive_ || !*panelAlive_) return nullptr;
    return panel_->FindChild(name);
}

bool ZELGallery::Load()
{
    ui::UIManager& manager = ui::UIManager::Instance();
    panel_ = manager.AddPanel(kPanelFile);
    if (!panel_) {
        LOG_MSG(MSG_ERROR) << "The widget gallery " << kPanelFile << " did not load";
        // Without a flag Find, IsOpen and Open treat the gallery as having no panel.
        panelAlive_.reset();
        return false;
    }
    panelAlive_ = panel_->GetAliveFlag();
    // The panel starts hidden and counted as closed, so the first Open runs OnOpened.
    panel_->SetVisible(false);
    wasOpen_ = false;

    Bind(Find("Back"), ui::UIWidget::EVENT_LMB_RELEASE, &OnBack);
    Bind(Find("OptionsButton"), ui::UIWidget::EVENT_LMB_RELEASE, &OnOptionsButton);
    Bind(Find(kSalonButton), ui::UIWidget::EVENT_LMB_RELEASE, &OnSalonButton);
    Bind(Find(kCutscenesButton), ui::UIWidget::EVENT_LMB_RELEASE, &OnCutscenesButton);
    Bind(Find("DropDown"), ui::UIWidget::EVENT_SELECTED, &OnDropDownSelected);
    Bind(Find("Graph"), ui::UIWidget::EVENT_GRAPH_RISEN, &OnGraphRisen);
    Bind(Find("Graph"), ui::UIWidget::EVENT_GRAPH_DROPPED, &OnGraphDropped);

    // If the style does not load, DrawCounter draws nothing and the rest of the gallery works on.
    numberLoaded_ = number_.Load(kNumberStyle);
    FillScrollList();
    FillTable();
    FillCoverflow();
    InstallCounter();
    // A repeated Load keeps the listener it has; a second one would answer the same key twice.
    if (!escKey_) escKey_ = std::make_unique<EscKey>(*this);
    return true;
}

// The button may stand on another panel. It is recorded with its own alive flag, so the destructor
// handles it apart from the gallery's panel.
void ZELGallery::BindOpenButton(ui::UIWidget* button)
{
    Bind(button, ui::UIWidget::EVENT_LMB_RELEASE, &OnOpenButton);
}

void ZELGallery::BindOpenKey(console::Console& console)
{
    console.BindKey(kOpenKey, std::string(kOpenCommand));
}

bool ZELGallery::IsOpen() const
{
    return panel_ && panelAlive_ && *panelAlive_ && panel_->IsVisible();
}

// Does nothing without a live panel. Called while already open, it only raises the panel and
// leaves the animations running.
void ZELGallery::Open()
{
    if (!panel_ || !panelAlive_ || !*panelAlive_) return;
    panel_->SetVisible(true);
    ui::UIManager::Instance().MovePanelToTop(panel_);
    if (!wasOpen_) OnOpened();
    wasOpen_ = true;
}

void ZELGallery::Close()
{
    // The walk goes back to the menu; the button it stood on loses its highlight.
    ui::UIManager& manager = ui::UIManager::Instance();
    // Done before the panel is hidden, as IsOpen tests its visibility. A navigation widget on some
    // other panel is left alone.
    if (ui::UIWidget* at = manager.GetNavigationWidget(); at && panel_ && IsOpen() && at->GetRoot() == panel_) {
        at->SetMouseState(0);
        manager.SetNavigationWidget(nullptr);
    }
    // The option list is a panel of its own, so hiding the gallery would not hide it.
    if (ui::UIWidget* list = GetOptionPanel()) list->SetVisible(false);
    // The stage stands over the gallery and goes with it.
    if (stage_) stage_->Close();
    if (IsOpen()) panel_->SetVisible(false);
    wasOpen_ = false;
}

// Returns true only when Escape closed the gallery. An open console or a focused text field keeps
// the key for itself.
bool ZELGallery::OnKey(int32_t key)
{
    if (key != input::vk::Escape || !IsOpen()) return false;
    if (console::Console::GetInstance().IsOpen()) return false;
    const ui::UIManager* manager = ui::UIManager::Existing();
    if (manager && manager->HasTextFocus()) return false;
    Close();
    return true;
}

void ZELGallery::Update(float dt)
{
    // Comes before the test for being open, because the gallery is closed for the whole visit to
    // the salon.
    ReopenAfterSalon();
    const bool open = IsOpen();
    // Catches a panel made visible without Open, which would otherwise miss the start of its
    // animations.
    if (open && !wasOpen_) OnOpened();
    wasOpen_ = open;
    if (!open || dt <= 0.0f) return;
    // Pausing holds time_ and the timers still, but the dial goes on following its slider. Without
    // the checkbox nothing pauses.
    if (auto* pause = dynamic_cast<ui::UICheckBox*>(Find("PauseCheck")); pause && pause->IsChecked()) {
        UpdateDial();
        return;
    }
    time_ += dt;
    UpdateProgress();
    UpdateDial();
    UpdateRoller(dt);
    UpdateGraph(dt);
    UpdateArrange(dt);
    auto* rate = dynamic_cast<ui::UISliderBase*>(Find("SliderV"));
    const float share = rate ? rate->GetValue(false) : 0.0f;
    // The rate is kCountRateMin with the slider at 0 and kCountRateMin + kCountRateRange at 1. A
    // double keeps the fractions of a frame: near two billion a float can only step by 128.
    count_ += static_cast<double>(dt * (kCountRateMin + kCountRateRange * share));
}

void ZELGallery::UpdateProgress()
{
    auto* animate = dynamic_cast<ui::UICheckBox*>(Find("AnimateCheck"));
    auto* slider = dynamic_cast<ui::UISliderBase*>(Find("SliderH"));
    // A panel without the checkbox animates; with it unchecked the bars show the slider's value
    // instead, or 0 if there is no slider.
    const bool animating = !animate || animate->IsChecked();
    float phase = 0.0f;
    for (const char* name : kProgressBars) {
        auto* bar = dynamic_cast<ui::UIProgress*>(Find(name));
        // Advanced before the null check, so a missing bar does not shift the phase of those after
        // it.
        phase += kProgressPhaseStep;
        if (!bar) continue;
        // Maps the sine from -1..1 to 0..1. At time 0 the first bar has phase 0.7 and shows 0.5 +
        // 0.5 * 0.644, about 0.82.
        const float value = animating ? 0.5f + 0.5f * std::sin(kTwoPi * kProgressCyclesPerSecond * time_ + phase)
                                      : (slider ? slider->GetValue(false) : 0.0f);
        bar->SetProgress(value, false);
    }
}

// The shared end of the option list, drop-down, scroll list, table and coverflow picks. The text
// is kept even when the label is missing.
void ZELGallery::ShowChoice(const std::string& text)
{
    lastChoice_ = text;
    if (ui::UIWidget* label = Find("DropChoice")) label->SetText(text);
}

void ZELGallery::OnBack(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->Close();
}

void ZELGallery::OnOpenButton(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->Open();
}

void ZELGallery::OnOptionsButton(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->OpenOptions();
}

void ZELGallery::OnSalonButton(void* object, int32_t, ui::UIWidget*)
{
    static_cast<ZELGallery*>(object)->GoToSalon();
}

void ZELGallery::OnCutscenesButton(void* object, int32_t, ui::UIWidget*)
{
    auto* gallery = static_cast<ZELGallery*>(object);
    // Built on the first press and then kept, so later presses open the same stage.
    if (!gallery->stage_) gallery->stage_ = std::make_unique<ZELCutsceneStage>();
    gallery->stage_->Open();
}

void ZELGallery::GoToSalon()
{
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    // Checked before Close, so the gallery stays open when there is no salon to go to.
    if (!flow.Find(ZELSalonTestState::kStateName)) {
        LOG_MSG(MSG_ERROR) << "The test salon is not registered";
        return;
    }
    Close();
    // Leaves a note for ReopenAfterSalon, which Update calls on later frames.
    reopenOnMenu_ = true;
    flow.GoToState(kSalonTransition, ZELSalonTestState::kStateName);
}

void ZELGallery::ReopenAfterSalon()
{
    if (!reopenOnMenu_) return;
    gameflow::GameFlowManager& flow = gameflow::GameFlowManager::Instance();
    const gameflow::GameState* current = flow.GetCurrentState();
    // Waits until the return state is current and no transition runs. The second test matters on
    // the way out too, when the menu may still be the current state.
    if (!current || current->GetName() != ZELSalonTestState::kReturnState || flow.IsChangingState()) return;
    reopenOnMenu_ = false;
    Open();
}

void ZELGallery::OnDropDownSelected(void* object, int32_t, ui::UIWidget* widget)
{
    auto* drop = dynamic_cast<ui::UIDropDown*>(widget);
    // A negative index means nothing is selected, so the last choice stays.
    if (!drop || drop->GetSelected() < 0) return;
    static_cast<ZELGallery*>(object)->ShowChoice("Flower: " + num::WideToUtf8(drop->GetOptionSourceText(drop->GetSelected())));
}

// Called once per opening, by Open or by Update. The counter's value, the roller's turn and the
// graph's round are not reset and carry on from the last time.
void ZELGallery::OnOpened()
{
    // Every opening starts the animations afresh: the graph rises (again).
    time_ = 0.0f;
    arrangeTimer_ = 0.0f;
    rollTimer_ = 0.0f;
    // Negative means no hold is running; OnGraphRisen starts one.
    graphHold_ = -1.0f;
    if (auto* graph = dynamic_cast<ui::UIGraph*>(Find("Graph"))) graph->Rise(true);
    // The keys walk the gallery's buttons from its first; the menu's, under it, are out of reach.
    if (ui::UIWidget* first = panel_ ? panel_->FindNextTarget() : nullptr) {
        ui::UIManager::Instance().SetNavigationWidget(first);
    }
}

// Looks the panel up by name instead of keeping a pointer; null until OpenOptions has made the
// list.
ui::UIWidget* ZELGallery::GetOptionPanel() const
{
    if (!options_ || !ui::UIManager::Existing()) return nullptr;
    return ui::UIManager::Instance().FindPanel(kOptionPanelName);
}

void ZELGallery::OpenOptions()
{
    // The list is filled and built on the first use only; later openings just refresh its rows.
    if (!options_) {
        options_ = std::make_unique<OptionList>(*this);
        options_->GetItems() = GetOptions();
        options_->BuildOptionList(kOptionRows);
    }
    options_->RefreshRows();
    if (ui::UIWidget* list = GetOptionPanel()) {
        list->SetVisible(true);
        ui::UIManager::Instance().MovePanelToTop(list);
    }
}

void ZELGallery::FillScrollList()
{
    auto* list = dynamic_cast<ui::UIScrollList*>(Find("ScrollList"));
    if (!list) return;
    // Keeps a second fill from doubling the items.
    list->RemoveAllItems();
    // An item's data is its number, counted from 1 (the data must differ from item to item).
    for (intptr_t i = 1; i <= kScrollItemCount; ++i) list->AddItem(reinterpret_cast<void*>(i));
    // The number travels in the pointer value itself, which is never followed. Item 7 becomes
    // "Client 007".
    list->SetItemCallback(
        ui::UIScrollList::ITEM_FILL,
        [](ui::UIScrollList*, ui::UIWidget* widget, void* data, void*) {
            widget->SetTextFormat("Client %03d", static_cast<int>(reinterpret_cast<intptr_t>(data)));
        },
        this);
    list->SetItemCallback(
        ui::UIScrollList::ITEM_SELECT,
        [](ui::UIScrollList*, ui::UIWidget*, void* data, void* user) {
            // Large enough for an int of any size: 7 characters of text, at most 11 for the number
            // and the closing zero.
            char text[32];
            std::snprintf(text, sizeof(text), "Client %03d", static_cast<int>(reinterpret_cast<intptr_t>(data)));
            static_cast<ZELGallery*>(user)->ShowChoice(text);
        },
        this);
}

void ZELGallery::FillTable()
{
    auto* table = dynamic_cast<ui::UIListWidget*>(Find("Table"));
    if (!table) return;
    static const char* const kClients[] = {"Ada", "Bea", "Cleo", "Dora", "Eve", "Fay", "Gia", "Hana"};
    for (int32_t i = 0; i < kTableRowCount; ++i) {
        // The row number i + 1 is also stored as the row's user value, which the selection hook
        // shows.
        ui::UIListRow* row = table->AddRow(num::FormatWString("%d", i + 1), std::string(), i + 1);
        if (!row) continue;
        // The eight names repeat, so row 9 is "Ada" again.
        table->SetItemText(row, 1, num::ToWString(kClients[i % 8]));
        // Evaluated from left to right, giving scattered multiples of 10 from 0 to 990: rows 1, 2
        // and 3 get 110, 480 and 850. As 37 and 100 share no factor, no value repeats within 100
        // rows.
        table->SetItemText(row, 2, num::FormatWString("%d", (i * 37 + 11) % 100 * 10));
    }
    table->SetSelectionHook(
        [](ui::UIListItem* item, bool selected, ui::UIListWidget*, void* user) {
            // Ignores deselection, and the next test ignores the header row, so the label changes
            // only for a client's row.
            if (!selected || !item) return;
            ui::UIListRow* row = item->GetRow();
            if (!row || row->header) return;
            const ui::UIListItem* name = ui::UIListWidget::GetItem(row, 1);
            static_cast<ZELGallery*>(user)->ShowChoice("Row " + std::to_string(row->userValue) + ": " +
                                                       (name ? num::WideToUtf8(name->text) : std::string()));
        },
        this);
}

void ZELGallery::FillCoverflow()
{
    auto* cover = dynamic_cast<ui::UICoverflow*>(Find("Coverflow"));
    if (!cover) return;
    vfx::VFXScrollData& strip = cover->GetStrip();
    // Starts from an empty strip so that its indices match GetCoverPictures.
    strip.Clear();
    for (const std::string& picture : GetCoverPictures()) strip.AddImage(std::string(kPicturePath) + picture);
    // The drag range follows the pictures on the next update; then the middle one comes first,
    // and the update after places the pictures around it.
    cover->Update(0.0f);
    cover->SyncFromContent({0.5f, 0.0f});
    cover->SyncStrip(true);
    cover->Update(0.0f);
    cover->SetClickCallback(&OnCoverClicked, this);
}

void ZELGallery::OnCoverClicked(ui::UICoverflow*, int32_t index, void* user)
{
    const std::vector<std::string>& pictures = GetCoverPictures();
    if (index < 0 || index >= static_cast<int32_t>(pictures.size())) return;
    std::string name = pictures[static_cast<size_t>(index)];
    // "cover_scissors.png" becomes "scissors.png" here and "scissors" below. Without an underscore
    // the whole name stays, as npos + 1 is 0, but a dot is required: erase throws when given npos.
    name = name.substr(name.find('_') + 1);
    name.erase(name.find('.'));
    static_cast<ZELGallery*>(user)->ShowChoice("Picture: " + name);
}

void ZELGallery::InstallCounter()
{
    auto* counter = dynamic_cast<ui::UIFlexEffect*>(Find("Counter"));
    if (!counter) return;
    // The hook captures the gallery, which is why the destructor has to remove it.
    counter->SetRenderHook([this](bool) { return DrawCounter(); });
}

// Draws the running count with the number font in the "Counter" widget's place. Returns false when
// something it needs is missing or no vertices came out, true once it has drawn.
bool ZELGallery::DrawCounter()
{
    Graphics* graphics = Graphics::GetInstance();
    auto* counter = dynamic_cast<ui::UIFlexEffect*>(Find("Counter"));
    if (!graphics || !counter || !numberLoaded_ || !number_.GetImage()) return false;
    Vertex2D vertices[ui::UINumber::kMaxGlyphs * ui::UINumber::kVerticesPerGlyph];
    // Capped below the int32 limit of 2147483647, because converting a double beyond the range is
    // undefined. count_ itself grows on.
    const int32_t value = static_cast<int32_t>(std::min<double>(count_, 2000000000.0));
    const math::Vec2 glyph = number_.GetGlyphSize();
    // Right-aligned in the widget, centred on its height.
    const int32_t glyphs = number_.CountDigits(value, true);
    const float width = glyph.x * static_cast<float>(glyphs);
    // With glyphs 20 wide, four of them take 80, so in a widget 200 wide they start at 120. A
    // number wider than the widget starts at its left edge and runs over on the right.
    const math::Vec2 position(counter->GetScreenPosition().x + std::max(0.0f, counter->GetSize().x - width),
                              counter->GetScreenPosition().y + (counter->GetSize().y - glyph.y) * 0.5f);
    const int32_t count = number_.Render(value, position, true, vertices, static_cast<int32_t>(std::size(vertices)),
                                         0xFFFFFFFFu, glyph);
    if (count <= 0) return false;
    graphics->SetDefaultBlend();
    graphics->SetRenderMode(gfx::RM_ALPHABLEND, 1);
    graphics->SetFiltering(true, 0);
    number_.BindTexture();
    graphics->DrawVertex2D(vertices, static_cast<uint32_t>(count), gfx::PRIM_TRIANGLELIST);
    // Leaves no number texture bound for whatever is drawn next.
    graphics->SetTexture(0, nullptr);
    return true;
}

// Copies the horizontal slider's value to the dial; it needs no time step, so Update can call it
// while paused too.
void ZELGallery::UpdateDial()
{
    auto* dial = dynamic_cast<ui::UIDialWidget*>(Find("Dial"));
    auto* slider = dynamic_cast<ui::UISliderBase*>(Find("SliderH"));
    if (dial && slider) dial->SetDialPos(slider->GetValue(false), false);
}

void ZELGallery::UpdateRoller(float dt)
{
    auto* roller = dynamic_cast<ui::UIRollerWidget*>(Find("Roller"));
    if (!roller || roller->GetEntryCount() == 0) return;
    rollTimer_ += dt;
    if (rollTimer_ < kRollSeconds) return;
    // Time beyond the interval is dropped, so a long frame causes one roll and not several.
    rollTimer_ = 0.0f;
    // Alternately one entry on and two back, so both directions roll.
    const int32_t count = roller->GetEntryCount();
    // Adding count - 2 modulo count is two steps back. With five entries, starting from 0, the
    // roller visits 1, 4, 0 and 3.
    const int32_t step = (++rollCount_ % 2 == 1) ? 1 : count - 2;
    roller->RollTo((roller->GetCurrentIndex() + step) % count);
}

// Counts down the pause between rise and drop. The cycle runs through the graph's events: risen
// starts the hold, its end drops the graph, and dropped sets new values and lets it rise again.
void ZELGallery::UpdateGraph(float dt)
{
    auto* graph = dynamic_cast<ui::UIGraph*>(Find("Graph"));
    if (!graph || graphHold_ < 0.0f) return;
    graphHold_ -= dt;
    if (graphHold_ > 0.0f) return;
    // Back to idle before the drop, so that later frames do not drop the graph again.
    graphHold_ = -1.0f;
    graph->Drop(true);
}

void ZELGallery::OnGraphRisen(void* object, int32_t, ui::UIWidget*)
{
    // Stay risen a moment, then drop (UpdateGraph).
    static_cast<ZELGallery*>(object)->graphHold_ = kGraphHoldSeconds;
}

void ZELGallery::OnGraphDropped(void* object, int32_t, ui::UIWidget* widget)
{
    // New values each round, then rise again.
    auto* gallery = static_cast<ZELGallery*>(object);
    auto* graph = dynamic_cast<ui::UIGraph*>(widget);
    // A drop that ends after the gallery has closed stops the cycle here; OnOpened starts it again
    // with a rise.
    if (!graph || !gallery->IsOpen()) return;
    const uint32_t round = ++gallery->graphRound_;
    std::vector<float> values(kGraphNodeCount);
    for (size_t i = 0; i < values.size(); ++i) {
        // A fixed wobbly walk that changes with the round.
        values[i] = 50.0f + 40.0f * std::sin(0.9f * static_cast<float>(i) + 1.7f * static_cast<float>(round));
    }
    graph->SetNodes(values);
    graph->Rise(true);
}

// Hides and shows the middle child in turn, once per kArrangeToggleSeconds of unpaused time. The
// timer starts from zero at each opening, but the child keeps the visibility it last had.
void ZELGallery::UpdateArrange(float dt)
{
    ui::UIWidget* middle = Find("ArrangeMiddle");
    if (!middle) return;
    arrangeTimer_ += dt;
    if (arrangeTimer_ < kArrangeToggleSeconds) return;
    arrangeTimer_ = 0.0f;
    // The row closes the gap itself when its child's visibility changes.
    middle->SetVisible(!middle->IsVisible());
}
