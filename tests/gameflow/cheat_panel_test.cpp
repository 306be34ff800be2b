// The developer cheat panel: its layout in the usable screen area, the category list and a
// category's cheats, scrolling, going back and closing, Ctrl+C, and doing nothing without cheats.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "dev_tools_env.h"
#include "gameflow/tools/cheat_panel.h"
#include "platform/keyboard.h"
#include "text/fake_font.h"
#include "text/font_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"

namespace {

using gameflow::GameCheatUI;

// Every game-flow test starts and ends without cheats or a cheat panel.
[[maybe_unused]] const bool kCheatPanelResetRegistered = gameflowenv::AddResetHook([] { GameCheatUI::Shutdown(); });

// A panel of a chosen size and row count.
class CheatPanelTestPanel : public GameCheatUI {
public:
    CheatPanelTestPanel(int32_t rows, math::Vec2 size) : rows_(rows), size_(size) {}
    int32_t GetRowCount() override { return rows_; }
    math::Vec2 GetPanelSize() override { return size_; }

private:
    int32_t rows_;
    math::Vec2 size_;
};

// A cheat that counts its calls by mode and answers "<name> <mode>:<count>".
struct CheatPanelTestCheat {
    std::string name;
    int describes = 0;
    int runs = 0;

    static void Call(std::string& text, int32_t mode, void* user)
    {
        auto* cheat = static_cast<CheatPanelTestCheat*>(user);
        int& count = mode == 1 ? cheat->runs : cheat->describes;
        ++count;
        text = cheat->name + " " + std::to_string(mode) + ":" + std::to_string(count);
    }
};

class CheatPanelTest : public devtoolsenv::DevToolsEnv {
protected:
    void SetUp() override
    {
        DevToolsEnv::SetUp();
        SDL_SetModState(KMOD_NONE);
        MakeApp();
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        DevToolsEnv::TearDown();
    }

    static GameCheatUI::CheatState& State() { return GameCheatUI::Instance(); }
    static ui::UIWidget* PanelWidget() { return ui::UIManager::Instance().FindPanel(GameCheatUI::kPanelName); }
    static ui::UIWidget* Button(const std::string& name) { return PanelWidget()->FindChild(name); }
    // The texts of the row buttons, top down.
    static std::vector<std::string> RowTexts()
    {
        std::vector<std::string> out;
        for (const auto& row : State().rows) out.push_back(row->button->GetSourceText());
        return out;
    }
    static void Build(int32_t rows, math::Vec2 size = {0.8f, 1.0f})
    {
        GameCheatUI::BuildPanel(std::make_unique<CheatPanelTestPanel>(rows, size));
    }
    // Shows the panel and runs past the first refresh wait.
    static void ShowAndRefresh()
    {
        State().visible = true;
        GameCheatUI::Update(0.125f);
    }
    static void Click(const std::string& rowOrButton) { Button(rowOrButton)->FireEvent(ui::UIWidget::EVENT_LMB_RELEASE); }
    static void PressCtrlC()
    {
        input::Keyboard::GetInstance().OnKeyDown(GameCheatUI::kToggleKey);
        SDL_SetModState(KMOD_LCTRL);
        GameCheatUI::Update(0.0f);
        input::Keyboard::GetInstance().OnKeyUp(GameCheatUI::kToggleKey);
        input::Keyboard::GetInstance().Update(0.0f);
        SDL_SetModState(KMOD_NONE);
    }
};

TEST_F(CheatPanelTest, RowsAndButtonsAreLaidOutInsideTheScreenMargins)
{
    // 1024 x 512 screen; usable area from x 0.1 to 0.9; panel 0.5 by 0.8 of it, 4 rows.
    window_->margins[0] = 0.1f;
    window_->margins[2] = 0.9f;
    Build(4, {0.5f, 0.8f});
    ASSERT_NE(PanelWidget(), nullptr);
    ASSERT_EQ(State().rows.size(), 4u);
    const float margin = 10.0f / 512.0f, buttonW = 100.0f / 1024.0f, buttonH = 40.0f / 512.0f;
    const float width = 0.4f, height = 0.8f, pitch = 0.2f;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const ui::UIWidget* row = Button("_ROW_" + std::to_string(i));
        ASSERT_EQ(row, State().rows[static_cast<size_t>(i)]->button);
        EXPECT_EQ(row->GetSourceText(), "NOTYET");
        EXPECT_NEAR(row->GetScreenPosition().x, 0.3f, 1e-6f);
        EXPECT_NEAR(row->GetScreenPosition().y, margin + static_cast<float>(i) * pitch, 1e-6f);
        EXPECT_NEAR(row->GetSize().x, width - buttonW, 1e-6f);
        EXPECT_NEAR(row->GetSize().y, pitch - 2.0f / 512.0f, 1e-6f);
    }
    struct Side {
        const char* name;
        const char* text;
        float y;
    };
    for (const Side& side : {Side{"__UP", "UP", margin}, Side{"__DOWN", "DOWN", height - (margin + buttonH)},
                             Side{"__QUIT", "QUIT", height * 0.5f - buttonH * 0.5f}}) {
        SCOPED_TRACE(side.name);
        const ui::UIWidget* button = Button(side.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->GetSourceText(), side.text);
        EXPECT_NEAR(button->GetScreenPosition().x, 0.1f + width, 1e-6f);
        EXPECT_NEAR(button->GetScreenPosition().y, side.y, 1e-6f);
        EXPECT_NEAR(button->GetSize().x, buttonW, 1e-6f);
        EXPECT_NEAR(button->GetSize().y, buttonH, 1e-6f);
    }
    // Built visible; hidden by the next update while the visible flag is clear.
    EXPECT_TRUE(PanelWidget()->IsVisible());
    GameCheatUI::Update(0.0f);
    EXPECT_FALSE(PanelWidget()->IsVisible());
}

// The default panel is as high as the usable area: its rows close up so that the last one and
// DOWN end inside the screen, one margin above its bottom edge.
TEST_F(CheatPanelTest, AFullHeightPanelKeepsItsLastRowAndDownOnTheScreen)
{
    Build(12);
    ASSERT_EQ(State().rows.size(), 12u);
    const float margin = 10.0f / 512.0f;
    const ui::UIWidget* last = Button("_ROW_11");
    ASSERT_NE(last, nullptr);
    EXPECT_NEAR(last->GetScreenPosition().y + last->GetSize().y, 1.0f - margin - 2.0f / 512.0f, 1e-5f);
    const ui::UIWidget* first = Button("_ROW_0");
    EXPECT_NEAR(first->GetScreenPosition().y, margin, 1e-6f);
    const ui::UIWidget* down = Button("__DOWN");
    ASSERT_NE(down, nullptr);
    EXPECT_LE(down->GetScreenPosition().y + down->GetSize().y, 1.0f);
}

// The side buttons keep their 100 x 40 pixels while the font grows with a big screen: each word
// is fitted into its button rather than cut at its edges.
TEST_F(CheatPanelTest, TheSideButtonsFitTheirWordsInsideThemselves)
{
    FakeFont wide;
    for (char16_t c = 32; c < 127; ++c) wide.Add(c, 40.0f);  // "DOWN" is 160 pixels at full size
    // The panel goes before the font it uses.
    struct DefaultFont {
        explicit DefaultFont(Font* font) { FontManager::GetInstance().SetDefaultFont(font); }
        ~DefaultFont()
        {
            GameCheatUI::Shutdown();
            FontManager::GetInstance().SetDefaultFont(nullptr);
        }
    } useWide(&wide);
    Build(4);
    for (const char* name : {"__UP", "__DOWN", "__QUIT"}) {
        SCOPED_TRACE(name);
        const ui::UIWidget* button = Button(name);
        ASSERT_NE(button, nullptr);
        wide.scale = button->GetFontScale();
        math::Vec2 where{0.0f, 0.0f};
        math::Vec2 size{0.0f, 0.0f};
        wide.MeasureText(button->GetTextField().GetText(), {1.0f, 1.0f}, where, size, 0x2040, nullptr);
        wide.scale = 1.0f;
        EXPECT_GT(size.x, 0.0f);
        EXPECT_LE(size.x, button->GetSize().x);
    }
}

TEST_F(CheatPanelTest, BuildingAgainReplacesThePanelAndDropsTheCheats)
{
    CheatPanelTestCheat cheat{"gold"};
    Build(3);
    GameCheatUI::AddCheat("Money", &CheatPanelTestCheat::Call, &cheat);
    Build(2);
    EXPECT_TRUE(State().categories.empty());
    ASSERT_EQ(State().rows.size(), 2u);
    EXPECT_EQ(PanelWidget()->FindChild("_ROW_2"), nullptr);
    // The new rows answer clicks: the old panel took its widgets with it.
    GameCheatUI::AddCheat("Money", &CheatPanelTestCheat::Call, &cheat);
    ShowAndRefresh();
    Click("_ROW_0");
    EXPECT_EQ(State().openCategory, "Money");
}

TEST_F(CheatPanelTest, CategoriesOpenRunCheatsAndQuitGoesBackThenHides)
{
    Build(10);
    CheatPanelTestCheat gold{"gold"}, gems{"gems"}, skip{"skip"};
    GameCheatUI::AddCheat("Money", &CheatPanelTestCheat::Call, &gold);
    GameCheatUI::AddCheat("Levels", &CheatPanelTestCheat::Call, &skip);
    GameCheatUI::AddCheat("MONEY", &CheatPanelTestCheat::Call, &gems); // joins "Money"
    GameCheatUI::AddCheat("Debug", nullptr, nullptr);
    ASSERT_EQ(State().categories.size(), 3u);
    EXPECT_EQ(GameCheatUI::FindCategory("money")->entries.size(), 2u);
    // Nothing has shown the cheats yet.
    EXPECT_EQ(GameCheatUI::FindCategory("Money")->entries[0]->text, "nothing yet");

    ShowAndRefresh();
    EXPECT_TRUE(PanelWidget()->IsVisible());
    const std::vector<std::string> list{"Money", "Levels", "Debug", "", "", "", "", "", "", ""};
    EXPECT_EQ(RowTexts(), list);
    // Three categories on ten rows: nothing to scroll.
    Click("__DOWN");
    Click("__UP");
    EXPECT_EQ(State().categoryScroll, 0);
    // A blank row does nothing.
    Click("_ROW_5");
    EXPECT_EQ(State().openCategory, "");

    Click("_ROW_0");
    EXPECT_EQ(State().openCategory, "Money");
    // The rows change at the next refresh, which shows each cheat's text (mode 0).
    GameCheatUI::Update(0.125f);
    std::vector<std::string> money{"gold 0:1", "gems 0:1", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(RowTexts(), money);
    EXPECT_EQ(State().rows[0]->entry, GameCheatUI::FindCategory("Money")->entries[0].get());
    EXPECT_EQ(State().rows[2]->entry, nullptr);

    Click("_ROW_1");
    EXPECT_EQ(gems.runs, 1);
    EXPECT_EQ(GameCheatUI::FindCategory("Money")->entries[1]->text, "gems 1:1");
    EXPECT_EQ(gold.runs, 0);

    Click("__QUIT");
    EXPECT_EQ(State().openCategory, "");
    EXPECT_TRUE(State().visible);
    GameCheatUI::Update(0.125f);
    EXPECT_EQ(RowTexts(), list);
    Click("__QUIT");
    EXPECT_FALSE(State().visible);
    GameCheatUI::Update(0.0f);
    EXPECT_FALSE(PanelWidget()->IsVisible());

    // A cheat without a callback keeps its text and a click on it changes nothing.
    ShowAndRefresh();
    Click("_ROW_2");
    GameCheatUI::Update(0.125f);
    EXPECT_EQ(RowTexts()[0], "nothing yet");
    Click("_ROW_0");
    EXPECT_EQ(GameCheatUI::FindCategory("Debug")->entries[0]->text, "nothing yet");
}

TEST_F(CheatPanelTest, ScrollingStopsAtTheLastFullPageAndRefreshesInTheNextFrame)
{
    Build(4);
    std::vector<CheatPanelTestCheat> cheats(6);
    for (size_t i = 0; i < cheats.size(); ++i) {
        cheats[i].name = "c" + std::to_string(i);
        GameCheatUI::AddCheat("All", &CheatPanelTestCheat::Call, &cheats[i]);
    }
    for (int i = 0; i < 6; ++i) GameCheatUI::AddCheat("Cat" + std::to_string(i), nullptr, nullptr);
    ShowAndRefresh();

    // Seven categories on four rows: the category list scrolls by up to three.
    for (int i = 0; i < 5; ++i) Click("__DOWN");
    EXPECT_EQ(State().categoryScroll, 3);
    GameCheatUI::Update(0.001f); // no 0.1 s wait after a scroll click
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"Cat2", "Cat3", "Cat4", "Cat5"}));
    Click("__UP");
    EXPECT_EQ(State().categoryScroll, 2);

    State().openCategory = "All";
    for (int i = 0; i < 5; ++i) Click("__DOWN");
    EXPECT_EQ(GameCheatUI::FindCategory("All")->scroll, 2);
    EXPECT_EQ(State().categoryScroll, 2);
    GameCheatUI::Update(0.001f);
    EXPECT_EQ(RowTexts(), (std::vector<std::string>{"c2 0:1", "c3 0:1", "c4 0:1", "c5 0:1"}));
    for (int i = 0; i < 3; ++i) Click("__UP");
    EXPECT_EQ(GameCheatUI::FindCategory("All")->scroll, 0);
    // Without a scroll click the rows wait for the refresh time.
    GameCheatUI::Update(0.001f);
    EXPECT_EQ(RowTexts()[0], "c0 0:1");
    GameCheatUI::Update(0.05f);
    EXPECT_EQ(RowTexts()[0], "c0 0:1");
    GameCheatUI::Update(0.0625f);
    EXPECT_EQ(RowTexts()[0], "c0 0:2");
}

TEST_F(CheatPanelTest, CtrlCTogglesThePanelUnlessATextFieldHasTheKeys)
{
    Build(3);
    GameCheatUI::Update(0.0f);
    ASSERT_FALSE(PanelWidget()->IsVisible());

    // The letter alone does nothing.
    input::Keyboard::GetInstance().OnKeyDown(GameCheatUI::kToggleKey);
    GameCheatUI::Update(0.0f);
    EXPECT_FALSE(State().visible);
    input::Keyboard::GetInstance().OnKeyUp(GameCheatUI::kToggleKey);
    input::Keyboard::GetInstance().Update(0.0f);

    PressCtrlC();
    EXPECT_TRUE(State().visible);
    GameCheatUI::Update(0.0f);
    EXPECT_TRUE(PanelWidget()->IsVisible());
    // Showing again starts at the category list.
    State().openCategory = "Anything";
    PressCtrlC();
    EXPECT_FALSE(State().visible);
    GameCheatUI::Update(0.0f);
    EXPECT_FALSE(PanelWidget()->IsVisible());
    State().visible = true;
    GameCheatUI::Update(0.0f);
    EXPECT_EQ(State().openCategory, "");

    // A text field with the keyboard focus keeps Ctrl+C.
    ui::UIWidget* field = AddScreenPanel();
    field->SetCanEdit(true, false);
    Manager().SetTextFocus(field);
    ASSERT_TRUE(Manager().HasTextFocus());
    PressCtrlC();
    EXPECT_TRUE(State().visible);
}

// A level and its screen both update the panel in one frame, and a hit stays set through the
// frames of a screen transition: one press of Ctrl+C still toggles exactly once.
TEST_F(CheatPanelTest, OnePressTogglesOnceHoweverOftenTheFrameUpdatesThePanel)
{
    Build(3);
    GameCheatUI::Update(0.0f);
    for (bool open : {true, false}) {
        SCOPED_TRACE(open);
        input::Keyboard::GetInstance().OnKeyDown(GameCheatUI::kToggleKey);
        SDL_SetModState(KMOD_LCTRL);
        for (int calls = 0; calls < 3; ++calls) GameCheatUI::Update(0.0f);
        EXPECT_EQ(State().visible, open);
        input::Keyboard::GetInstance().OnKeyUp(GameCheatUI::kToggleKey);
        input::Keyboard::GetInstance().Update(0.0f);
        SDL_SetModState(KMOD_NONE);
        GameCheatUI::Update(0.0f);
        EXPECT_EQ(PanelWidget()->IsVisible(), open);
    }
}

TEST_F(CheatPanelTest, WithoutCheatsNothingIsBuiltOrUpdatedButCheatsAreStillListed)
{
    app_->cheats = false;
    Build(3);
    EXPECT_EQ(State().panel, nullptr);
    EXPECT_EQ(PanelWidget(), nullptr);
    CheatPanelTestCheat cheat{"gold"};
    GameCheatUI::AddCheat("Money", &CheatPanelTestCheat::Call, &cheat);
    EXPECT_EQ(State().categories.size(), 1u);

    // Built while cheats were on, the panel is left alone once they are off.
    app_->cheats = true;
    Build(3);
    app_->cheats = false;
    GameCheatUI::Update(0.0f);
    EXPECT_TRUE(PanelWidget()->IsVisible());
    app_.reset();
    GameCheatUI::Update(0.0f);
    EXPECT_TRUE(PanelWidget()->IsVisible());
}

} // namespace
