/*
 * Holds one static state of cheats, row records and the built panel, and shows it as a paged list.
 * BuildPanel empties the state and creates the widgets, so cheats have to be added with AddCheat
 * after it. Update then runs once or more per frame: it handles the toggle key, shows or hides the
 * panel to match the visible flag, and calls RefreshRows on a timer. The button handlers change
 * just the state (open category, scroll, visible flag) or run a cheat; the widgets follow in a
 * later Update.
 */
#include "gameflow/tools/cheat_panel.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <utility>

#include "app/game_application.h"
#include "core/named_set.h"
#include "graphics/draw2d.h"
#include "platform/keyboard.h"
#include "platform/window_handler.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace gameflow {

namespace {

bool CheatPanelEnabled()
{
    GameApp* application = GameApp::GetInstance();
    return application && application->AreCheatsEnabled();
}

// The same conversion serves storing and looking up, so a category is found whatever the letter
// case of the name.
int32_t CheatPanelHash(const std::string& name)
{
    return static_cast<int32_t>(num::HashName(name, true));
}

void CheatPanelRowClicked(void*, int32_t, ui::UIWidget* widget) { GameCheatUI::OnRowClicked(widget); }
void CheatPanelScrollUp(void*, int32_t, ui::UIWidget*) { GameCheatUI::OnScrollUp(); }
void CheatPanelScrollDown(void*, int32_t, ui::UIWidget*) { GameCheatUI::OnScrollDown(); }
void CheatPanelQuit(void*, int32_t, ui::UIWidget*) { GameCheatUI::OnQuit(); }

// The panel widget while the panel object and its widget exist.
ui::UIWidget* CheatPanelWidget(const GameCheatUI::CheatState& state)
{
    return state.panel ? state.panel->GetLivePanel() : nullptr;
}

} // namespace

GameCheatUI::GameCheatUI() = default;
GameCheatUI::~GameCheatUI() = default;

int32_t GameCheatUI::GetRowCount() { return 12; }
math::Vec2 GameCheatUI::GetPanelSize() { return math::Vec2(0.8f, 1.0f); }

GameCheatUI::CheatState& GameCheatUI::Instance()
{
    static CheatState state;
    return state;
}

// Compares hashes, not the names themselves. The returned pointer stays good while categories are
// added, since each one is held by its own unique_ptr; BuildPanel and Shutdown end its life.
CheatCategory* GameCheatUI::FindCategory(const std::string& name)
{
    const int32_t hash = CheatPanelHash(name);
    for (const auto& category : Instance().categories) {
        if (category->hash == hash) return category.get();
    }
    return nullptr;
}

// Works without asking whether cheats are enabled or a panel exists. Entries keep the order in
// which they were added, which is the order the rows show them in.
void GameCheatUI::AddCheat(const std::string& category, CheatCallback callback, void* userData)
{
    CheatCategory* target = FindCategory(category);
    if (!target) {
        auto created = std::make_unique<CheatCategory>();
        created->hash = category.empty() ? -1 : CheatPanelHash(category);
        created->name = category;
        // The raw pointer is taken before the move; moving the unique_ptr into the vector leaves
        // the category at the same address.
        target = created.get();
        Instance().categories.push_back(std::move(created));
    }
    auto entry = std::make_unique<CheatEntry>();
    entry->callback = callback;
    entry->userData = userData;
    target->entries.push_back(std::move(entry));
}

void GameCheatUI::BuildPanel(std::unique_ptr<GameCheatUI> panel)
{
    // With cheats off the state stays as it was, and the panel passed in is destroyed together
    // with the parameter.
    if (!CheatPanelEnabled()) return;
    CheatState& state = Instance();
    state.panel.reset();
    // Rows hold plain pointers to entries and to the old panel's buttons, so they must go whenever
    // the panel or the categories do.
    state.rows.clear();
    state.categories.clear();
    state.openCategory.clear();
    state.panel = std::move(panel);
    state.categoryScroll = 0;
    // Passing null is a way to drop the old panel and cheats without building anything.
    if (!state.panel) return;
    GameCheatUI& built = *state.panel;
    // Deleting the panel takes its widgets along: a later panel of the same name must not find
    // the old buttons.
    built.SetRemoveOnClear(true);

    math::Vec2 topLeft(0.0f, 0.0f), bottomRight(1.0f, 1.0f);
    // Not null here: CheatPanelEnabled has already required an application. Without a window the
    // margins stay at the full screen, 0 to 1.
    GameApp* application = GameApp::GetInstance();
    if (WindowHandler* window = application->GetWindow()) {
        window->GetScreenMargins(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }
    const math::Vec2 area = bottomRight - topLeft;
    const math::Vec2 share = built.GetPanelSize();
    const float width = share.x * area.x;
    const float height = share.y * area.y;
    const float pixelX = gfx::GetInvScreenWidth();
    const float pixelY = gfx::GetInvScreenHeight();
    // Sizes given in pixels become screen fractions: on a screen 720 pixels high the margin is 10
    // / 720, about 0.014.
    const float margin = 10.0f * pixelY;
    const float buttonWidth = 100.0f * pixelX;
    const float buttonHeight = 40.0f * pixelY;
    const int32_t rowCount = built.GetRowCount();
    float pitch = rowCount > 0 ? height / static_cast<float>(rowCount) : 0.0f;
    // The rows start one margin down: a panel as high as the usable area would put its last
    // row past the screen's bottom edge. Such rows close up to end one margin above it.
    if (rowCount > 0 && margin + static_cast<float>(rowCount) * pitch > area.y - margin) {
        // With 12 rows, a full area and 720 pixels of height, the first pitch is 1 / 12 = 0.0833
        // and the rows would end at 1.014. The new pitch is (1 - 0.0278) / 12 = 0.0810, which ends
        // them at 0.986. The lower limit of 0 keeps an area smaller than two margins from giving a
        // negative pitch.
        pitch = std::max(0.0f, (area.y - 2.0f * margin) / static_cast<float>(rowCount));
    }

    // On failure the state keeps the panel object but has no rows, so the refresh and click loops
    // have nothing to visit.
    if (!built.CreatePanel(kPanelName, math::Vec2(0.0f, 0.0f), nullptr)) return;
    for (int32_t i = 0; i < rowCount; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "_ROW_%" PRId32, i);
        auto row = std::make_unique<CheatRow>();
        // The panel owns the button; the row only points at it. The pointer may be null, which is
        // why RefreshRows tests it before setting text.
        row->button = built.AddButton(
            name, "NOTYET",
            math::Vec2(topLeft.x + (area.x - width) * 0.5f, topLeft.y + margin + static_cast<float>(i) * pitch),
            math::Vec2(width - buttonWidth, pitch - 2.0f * pixelY), {nullptr, &CheatPanelRowClicked});
        state.rows.push_back(std::move(row));
    }
    const math::Vec2 buttonSize(buttonWidth, buttonHeight);
    const float x = topLeft.x + width;
    // The side buttons keep their pixel size while the font grows with the screen: each label
    // is fitted into its button, so that a wide word ("DOWN") is not cut at its edges.
    const auto fitted = [](ui::UIWidget* button, const char* text) {
        if (!button) return;
        button->SetAutofit(ui::UIWidget::AUTOFIT_SINGLE);
        button->SetText(text);
    };
    fitted(built.AddButton("__UP", "UP", math::Vec2(x, topLeft.y + margin), buttonSize, {nullptr, &CheatPanelScrollUp}),
           "UP");
    fitted(built.AddButton("__DOWN", "DOWN", math::Vec2(x, topLeft.y + height - (margin + buttonHeight)), buttonSize,
                           {nullptr, &CheatPanelScrollDown}),
           "DOWN");
    fitted(built.AddButton("__QUIT", "QUIT", math::Vec2(x, topLeft.y + height * 0.5f - buttonHeight * 0.5f),
                           buttonSize, {nullptr, &CheatPanelQuit}),
           "QUIT");
    built.FitToContent(false);
}

// Applies the visible flag first and reads the toggle key after that, so a toggle takes effect on
// screen in the next call. A hidden panel still reaches the key test, otherwise it could not be
// opened again.
void GameCheatUI::Update(float frameTime)
{
    if (!CheatPanelEnabled()) return;
    CheatState& state = Instance();
    ui::UIWidget* panel = CheatPanelWidget(state);
    if (!panel) return;
    ui::UIManager& manager = ui::UIManager::Instance();
    if (!state.visible) {
        if (panel->IsVisible()) {
            panel->Hide();
            return;
        }
    } else if (!panel->IsVisible()) {
        panel->Show();
        manager.MovePanelToTop(panel);
        // Each time the panel appears it starts at the category list, while the scroll positions
        // are kept.
        state.openCategory.clear();
    }
    // While a text field has the focus, keys belong to the typing and must not toggle the panel.
    if (manager.HasTextFocus()) return;
    input::Keyboard& keyboard = input::Keyboard::GetInstance();
    if (keyboard.IsKeyHit(kToggleKey) && input::IsCtrlDown()) {
        // One press toggles once: a level and its screen both update the panel in a frame, and
        // a hit outlives the frames of a screen transition. A second toggle by the same press
        // closed the panel again at once.
        if (input::KeyState* key = keyboard.GetKey(kToggleKey)) key->changed = false;
        state.visible = !state.visible;
        return;
    }
    if (!state.visible) return;
    state.refreshTimer.Tick(frameTime);
    if (!state.refreshTimer.IsExpired()) return;
    RefreshRows();
    // Starts a full interval again, so rows refresh about ten times a second however high the
    // frame rate is.
    state.refreshTimer.remaining = state.refreshTimer.duration;
}

// Shows the open category's entries, or the category list when none is open or the stored name
// finds no category.
void GameCheatUI::RefreshRows()
{
    CheatState& state = Instance();
    const auto rowCount = static_cast<int32_t>(state.rows.size());
    if (CheatCategory* category = state.openCategory.empty() ? nullptr : FindCategory(state.openCategory)) {
        const auto entryCount = static_cast<int32_t>(category->entries.size());
        for (int32_t i = 0; i < rowCount; ++i) {
            CheatRow& row = *state.rows[static_cast<size_t>(i)];
            const int32_t index = category->scroll + i;
            if (index >= 0 && index < entryCount) {
                CheatEntry* entry = category->entries[static_cast<size_t>(index)].get();
                row.entry = entry;
                // Mode 0 lets the cheat rewrite its text at every refresh, so a row can follow a
                // changing value. Only entries scrolled into view are asked.
                if (entry->callback) entry->callback(entry->text, 0, entry->userData);
                if (row.button) row.button->SetText(entry->text);
            } else {
                // Clearing the pointer keeps a click on an empty row from running the entry shown
                // there before.
                row.entry = nullptr;
                if (row.button) row.button->SetText(std::string());
            }
        }
        return;
    }
    const auto categoryCount = static_cast<int32_t>(state.categories.size());
    for (int32_t i = 0; i < rowCount; ++i) {
        CheatRow& row = *state.rows[static_cast<size_t>(i)];
        row.entry = nullptr;
        const int32_t index = state.categoryScroll + i;
        const bool shown = index >= 0 && index < categoryCount;
        if (row.button) row.button->SetText(shown ? state.categories[static_cast<size_t>(index)]->name : std::string());
    }
}

// The button's text is looked up as a category first; only when none matches is the widget
// searched among the rows and its cheat run with mode 1.
void GameCheatUI::OnRowClicked(ui::UIWidget* widget)
{
    if (!widget) return;
    CheatState& state = Instance();
    const std::string text = widget->GetSourceText();
    if (CheatCategory* category = FindCategory(text)) {
        state.openCategory = category->name;
        return;
    }
    for (const auto& row : state.rows) {
        if (row->button != widget) continue;
        if (row->entry && row->entry->callback) row->entry->callback(row->entry->text, 1, row->entry->userData);
        return;
    }
}

void GameCheatUI::OnScrollUp()
{
    CheatState& state = Instance();
    if (!state.panel) return;
    if (CheatCategory* category = state.openCategory.empty() ? nullptr : FindCategory(state.openCategory)) {
        if (category->scroll > 0) --category->scroll;
    } else if (state.categoryScroll > 0) {
        --state.categoryScroll;
    }
    // Negative remaining time makes the timer run out at once, so the scrolled rows appear without
    // waiting for the interval.
    state.refreshTimer.remaining = -1.0f;
}

void GameCheatUI::OnScrollDown()
{
    CheatState& state = Instance();
    if (!state.panel) return;
    const auto rowCount = static_cast<int32_t>(state.rows.size());
    if (CheatCategory* category = state.openCategory.empty() ? nullptr : FindCategory(state.openCategory)) {
        // Stops when the last entry reaches the last row: 20 entries on 12 rows scroll up to 8,
        // where the last row shows index 19. With 12 entries or fewer the limit is 0 or below and
        // nothing moves.
        if (category->scroll < static_cast<int32_t>(category->entries.size()) - rowCount) ++category->scroll;
    } else if (state.categoryScroll < static_cast<int32_t>(state.categories.size()) - rowCount) {
        ++state.categoryScroll;
    }
    state.refreshTimer.remaining = -1.0f;
}

// Goes back one level at a time: from an open category to the list, and from the list to a closed
// panel.
void GameCheatUI::OnQuit()
{
    CheatState& state = Instance();
    if (state.openCategory.empty()) {
        state.visible = false;
    } else {
        state.openCategory.clear();
    }
}

// Brings every member back to its starting value, so BuildPanel can be called again afterwards.
void GameCheatUI::Shutdown()
{
    CheatState& state = Instance();
    state.panel.reset();
    state.rows.clear();
    state.categories.clear();
    state.openCategory.clear();
    state.visible = false;
    state.categoryScroll = 0;
    state.refreshTimer = math::Counter(kRefreshSeconds);
}

} // namespace gameflow
