// Dialog, tip and interface actions run from Bob's script on the script fixture's level.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/str_man.h"
#include "hst/world/hst_action_dialog.h"
#include "hst/interface/hst_bubble.h"
#include "hst/world/hst_cutscene_manager.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst_action_params.h"
#include "hst_script_fixture.h"
#include "ui/ui_manager.h"
#include "../interface/hst_text_fixture.h"

namespace hsttest {
namespace {

// Records the calls the interface actions make on the level's cutscene manager.
class DialogTestCutsceneManager : public hst::HSTCutsceneManager {
public:
    void AdvanceDialogs() override { calls.push_back("advance"); }
    void ShowContinue(bool show) override { calls.push_back(show ? "show" : "hide"); }
    std::vector<std::string> calls;
};

// "t_cutscene": the level gets a recording cutscene manager.
class DialogTestCutsceneAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        GetLevel()->SetCutsceneManager(new DialogTestCutsceneManager);
        finished_ = true;
        return true;
    }
};

// "t_hud": the level gets a HUD whose game screen is hidden.
class DialogTestHudAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        auto* ui = new hst::HSTGameUI(GetLevel());
        // Whether a HUD panel is loaded depends on the suites run before; what the HUD says of
        // its panel is not the script's to answer for.
        testsupport::LogCapture::Clear();
        ui->SetVisible(false);
        GetLevel()->SetGameUI(ui);
        finished_ = true;
        return true;
    }
};

// "t_line[key]": the actor shows a line held open, as code outside the script does.
class DialogTestLineAction : public hst::HSTAction {
public:
    using HSTAction::HSTAction;
    bool OnStart() override
    {
        actor_->ShowDialog(params_, -1.0f, 0, {}, {}, true);
        finished_ = true;
        return true;
    }
};

class HSTActionDialogTest : public HSTScriptTest {
protected:
    void SetUp() override
    {
        // A test before may have looked for ui/gamescreen.ui where there was none, and the
        // manager remembers a panel that failed: it starts anew.
        ui::UIManager::Instance().ResetForTests();
        HSTScriptTest::SetUp();
        WriteData("ui/gamescreen.ui", "Panel = { Name = \"gamescreen\" }");
        // The UI manager reads its own tables on first use, complaining of the ones this data
        // root lacks; that happens here rather than inside a script row.
        ui::UIManager& manager = ui::UIManager::Instance();
        ui::UIWidget* panel = manager.AddPanel("ui/gamescreen.ui");
        manager.MovePanelToTop(panel);
        manager.RemovePanel(panel, true);
        lang::StrMan::ResetForTests();
        lang::StrMan& texts = lang::StrMan::GetInstance();
        texts.AddText("hello_key", u"Hello there");
        texts.AddText("question_key", u"Stay a while?");
        texts.AddText("yes_txt", u"Yes");
        texts.AddText("no_txt", u"No");
        WriteData(hst::HSTTutorialPopupData::kFile, "TutorialTips = { { Name = \"first_tip\" } }");
        hst::HSTTutorialPopupData::Instance().Load();
        // The lines' windows and answers need their styles and fonts.
        WriteData(hst::HSTDialogStyleData::kFile,
                  R"(DialogStyles = { { Name = "dialog" }, { Name = "fancy" }, { Name = "tipbubble" } })");
        hst::HSTDialogStyleData::Instance().Load();
        HSTTextUseFakeFonts();
        for (const char* font : {"mediumfont4", "floatingnumber"}) {
            FontManager::GetInstance().AddFreetypeFont(font, "fake", 10, 20, false, false, 400, 0, 0);
        }
        hst::HSTAction::Register("t_cutscene",
                                 [](hst::HSTActor* a) -> hst::HSTAction* { return new DialogTestCutsceneAction(a); });
        hst::HSTAction::Register("t_hud", [](hst::HSTActor* a) -> hst::HSTAction* { return new DialogTestHudAction(a); });
        hst::HSTAction::Register("t_line", [](hst::HSTActor* a) -> hst::HSTAction* { return new DialogTestLineAction(a); });
    }
    void TearDown() override
    {
        lang::StrMan::ResetForTests();
        FontManager::GetInstance().ResetForTests();
        HSTScriptTest::TearDown();
    }
};

std::string DialogCurrentName(const hst::HSTActor& actor)
{
    return actor.GetCurrentAction() ? actor.GetCurrentAction()->GetName().GetName() : std::string("(none)");
}

// Bob's current action and bubble: name, side, text and style; "(none)" without a bubble.
ScriptRow DialogRowSpeaks(const std::string& list, float seconds, const std::string& current, int32_t side,
                    const std::string& text, const std::string& style = "dialog")
{
    return {list, seconds, "", [=](HSTScriptTest& t) {
                EXPECT_EQ(DialogCurrentName(*t.bob), current);
                const hst::HSTDialogBubble* bubble = t.bob->GetDialogBubble();
                ASSERT_NE(bubble, nullptr);
                EXPECT_EQ(bubble->GetSide(), side);
                EXPECT_EQ(bubble->GetText(), text);
                EXPECT_EQ(bubble->GetStyle(), num::HashedName(style));
                EXPECT_FALSE(t.level->HasFlag(num::HashedName("after")));
            }};
}

// The action before set_flag[after] has ended by then.
ScriptRow DialogRowEnds(const std::string& list, float seconds, const std::string& logged = {})
{
    return {list, seconds, logged, [](HSTScriptTest& t) {
                EXPECT_TRUE(t.level->HasFlag(num::HashedName("after")));
                EXPECT_EQ(t.bob->GetCurrentAction(), nullptr);
            }};
}

// Still waiting: the flag of the next action is not set yet.
ScriptRow DialogRowWaits(const std::string& list, float seconds, const std::string& current)
{
    return {list, seconds, "", [=](HSTScriptTest& t) {
                EXPECT_FALSE(t.level->HasFlag(num::HashedName("after")));
                EXPECT_EQ(DialogCurrentName(*t.bob), current);
            }};
}

TEST_F(HSTActionDialogTest, ScriptRows)
{
    const int32_t left = hst::HSTDialogBubble::kSideLeft;
    const int32_t right = hst::HSTDialogBubble::kSideRight;
    RunScriptRows({
        // Untimed lines wait until they are ended from outside.
        DialogRowSpeaks("dialog[hello_key], set_flag[after]", 10.0f, "dialog", 0, "Hello there"),
        DialogRowSpeaks("dialog[hello_key, dialog, 0], set_flag[after]", 10.0f, "dialog", 0, "Hello there"),
        DialogRowWaits("dialog, set_flag[after]", 10.0f, "dialog"),
        // Timed lines end after their whole seconds.
        DialogRowSpeaks("dialogl[hello_key, dialog, 3], set_flag[after]", 2.95f, "dialogl", left, "Hello there"),
        DialogRowEnds("dialogl[hello_key, dialog, 3], set_flag[after]", 3.05f),
        DialogRowEnds("dialog[hello_key, dialog, 1.9], set_flag[after]", 1.05f),
        // The position given wins over the keyword's; the keywords' own corners.
        DialogRowSpeaks("dialogl[hello_key, dialog, 3, R]", 1.0f, "dialogl", right, "Hello there"),
        DialogRowSpeaks("dialogr[hello_key]", 0.1f, "dialogr", right, "Hello there"),
        DialogRowSpeaks("dialogrt[hello_key]", 0.1f, "dialogrt", hst::HSTDialogBubble::kSideTopRight, "Hello there"),
        DialogRowSpeaks("dialoglt[hello_key]", 0.1f, "dialoglt", hst::HSTDialogBubble::kSideTopLeft, "Hello there"),
        DialogRowSpeaks("dialog[hello_key, dialog, -1, tl]", 0.1f, "dialog", hst::HSTDialogBubble::kSideTopLeft,
                  "Hello there"),
        // A key without a text shows itself; the style is kept.
        DialogRowSpeaks("dialog[no_such_key, fancy]", 0.1f, "dialog", 0, "no_such_key", "fancy"),
        // A line with a picture, timed and untimed.
        {"dialog_img[portrait_bob, hello_key, fancy, 2, L], set_flag[after]", 1.9f, "",
         [](HSTScriptTest& t) {
             EXPECT_EQ(DialogCurrentName(*t.bob), "dialog_img");
             const hst::HSTDialogBubble* bubble = t.bob->GetDialogBubble();
             ASSERT_NE(bubble, nullptr);
             EXPECT_EQ(bubble->GetImage(), "portrait_bob");
             EXPECT_EQ(bubble->GetText(), "Hello there");
             EXPECT_EQ(bubble->GetStyle(), num::HashedName("fancy"));
             EXPECT_EQ(bubble->GetSide(), hst::HSTDialogBubble::kSideLeft);
             EXPECT_TRUE(bubble->GetOptions().empty());
         }},
        DialogRowEnds("dialog_img[portrait_bob, hello_key, dialog, 2], set_flag[after]", 2.05f),
        DialogRowWaits("dialog_img[portrait_bob, hello_key], set_flag[after]", 10.0f, "dialog_img"),
        // A question without a text is refused at once.
        DialogRowEnds("branch_dialog, set_flag[after]", kScriptFrame, "branch_dialog requires at least 1 parameter"),
        // end_dialog closes a line held open, after its 0.4 s fade.
        {"t_line[hello_key], end_dialog", 0.45f, "",
         [](HSTScriptTest& t) { EXPECT_EQ(t.bob->GetDialogBubble(), nullptr); }},
        {"t_line[hello_key]", 3.0f * kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_NE(t.bob->GetDialogBubble(), nullptr); }},
        // Without a cutscene manager, a HUD or a tip the interface actions only finish.
        DialogRowEnds("continue, show_continue, hide_continue, force_show_gamescreen_ui, end_tip, set_flag[after]",
               kScriptFrame),
        {"t_cutscene, continue, hide_continue, show_continue", kScriptFrame, "",
         [](HSTScriptTest& t) {
             auto* manager = dynamic_cast<DialogTestCutsceneManager*>(t.level->GetCutsceneManager());
             ASSERT_NE(manager, nullptr);
             EXPECT_EQ(manager->calls, (std::vector<std::string>{"advance", "hide", "show"}));
         }},
        {"t_hud, force_show_gamescreen_ui", kScriptFrame, "",
         [](HSTScriptTest& t) { EXPECT_TRUE(t.level->GetGameUI()->IsVisible()); }},
        {"trigger_tip[first_tip]", kScriptFrame, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(t.level->GetTipPopup(), nullptr);
             EXPECT_TRUE(t.level->GetTipPopup()->IsOpen());
         }},
        {"trigger_tip[first_tip], end_tip", kScriptFrame, "",
         [](HSTScriptTest& t) {
             ASSERT_NE(t.level->GetTipPopup(), nullptr);
             EXPECT_FALSE(t.level->GetTipPopup()->IsOpen());
         }},
    });
}

// A timed line ended from outside (a click through the cutscene) holds the script for as long
// as its bubble shows, and no longer; a queue clear takes the bubble with it, so the line ends at
// once.
TEST_F(HSTActionDialogTest, TimedLineEndedFromOutsideWaitsForItsBubble)
{
    bob->AddActions("dialog[hello_key, dialog, 3], set_flag[after]", nullptr, false, "test");
    Step(1.0f);
    ASSERT_EQ(DialogCurrentName(*bob), "dialog");
    bob->GetCurrentAction()->MarkInterrupted();
    Step(1.9f);
    EXPECT_EQ(DialogCurrentName(*bob), "dialog");
    float waited = 0.0f;
    while (bob->GetDialogBubble() && waited < 20.0f) {
        EXPECT_EQ(DialogCurrentName(*bob), "dialog");
        Step(kScriptFrame);
        waited += kScriptFrame;
    }
    EXPECT_EQ(bob->GetDialogBubble(), nullptr);
    Step(kScriptFrame);
    EXPECT_TRUE(level->HasFlag(num::HashedName("after")));

    ResetWorld();
    bob->AddActions("dialog[hello_key, dialog, 3], set_flag[after]", nullptr, false, "test");
    Step(1.0f);
    bob->ClearActionQueue();
    Step(kScriptFrame);
    EXPECT_EQ(bob->GetCurrentAction(), nullptr);
    EXPECT_EQ(bob->GetDialogBubble(), nullptr);
    EXPECT_FALSE(level->HasFlag(num::HashedName("after")));
}

TEST_F(HSTActionDialogTest, UntimedLineEndedFromOutsideClosesItsBubble)
{
    for (const char* list : {"dialog[hello_key], set_flag[after]", "dialog_img[pic, hello_key], set_flag[after]"}) {
        SCOPED_TRACE(list);
        ResetWorld();
        bob->AddActions(list, nullptr, false, "test");
        Step(1.0f);
        ASSERT_NE(bob->GetCurrentAction(), nullptr);
        bob->GetCurrentAction()->MarkInterrupted();
        // The line ends at once; its bubble fades out for 0.4 s.
        Step(2.0f * kScriptFrame);
        EXPECT_TRUE(level->HasFlag(num::HashedName("after")));
        Step(0.45f);
        EXPECT_EQ(bob->GetDialogBubble(), nullptr);
        EXPECT_TRUE(level->HasFlag(num::HashedName("after")));
    }
}

// The cutscene player reads the answer from the bubble under the click and ends the action.
TEST_F(HSTActionDialogTest, BranchDialogAsksAndWaitsForTheAnswer)
{
    bob->AddActions("branch_dialog[question_key, fancy], set_flag[after]", nullptr, false, "test");
    Step(10.0f);
    ASSERT_EQ(DialogCurrentName(*bob), "branch_dialog");
    const hst::HSTDialogBubble* bubble = bob->GetDialogBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->GetText(), "Stay a while?");
    EXPECT_EQ(bubble->GetStyle(), num::HashedName("fancy"));
    EXPECT_EQ(bubble->GetSide(), 0);
    EXPECT_EQ(bubble->GetOptions(), (std::vector<std::string>{"Yes", "No"}));

    // Across the row of answers under the text each answers once, in order, and nothing else does.
    ASSERT_EQ(bubble->GetOptionRects().size(), 2u);
    std::vector<int32_t> answers;
    const hst::HSTDialogBubble::OptionRect& row = bubble->GetOptionRects()[0];
    const float y = bubble->GetOptionsCorner().y + (row.top + row.bottom) / 2.0f;
    for (float x = 0.0f; x <= 1.0f; x += 0.001f) {
        const int32_t hit = bubble->HitOption(math::Vec2(x, y));
        if (hit != 0 && (answers.empty() || answers.back() != hit)) answers.push_back(hit);
    }
    EXPECT_EQ(answers, (std::vector<int32_t>{1, 2}));

    // Ended, the bubble fades out for 0.4 s.
    bob->GetCurrentAction()->MarkInterrupted();
    Step(0.45f);
    EXPECT_EQ(bob->GetDialogBubble(), nullptr);
    EXPECT_TRUE(level->HasFlag(num::HashedName("after")));
}

// Every keyword makes its class; the tools' descriptors of the parameters.
TEST_F(HSTActionDialogTest, KeywordsAndDescriptors)
{
    const std::vector<std::string> dialogLabels = {"Dialog text", "Dialog style", "Timeout (-1 to wait for click)",
                                                   "Position (R,L,TL,TR,T)"};
    ExpectParamLabels(bob, {
        {"dialog", dialogLabels},
        {"dialogl", dialogLabels},
        {"dialoglt", dialogLabels},
        {"dialogrt", dialogLabels},
        {"dialogr", dialogLabels},
        {"dialog_img", {"Image to show", "Dialog text", "Dialog style", "Timeout (-1 to wait for click)"}},
        {"branch_dialog", {"Dialog text", "Dialog style"}},
        {"trigger_tip", {"Tip name"}},
        {"end_tip", {}},
        {"end_dialog", {}},
        {"continue", {}},
        {"show_continue", {}},
        {"hide_continue", {}},
        {"force_show_gamescreen_ui", {}},
    });

    hst::HSTAction* dialog = hst::HSTAction::CreateFromName("dialogrt", bob, "", nullptr);
    ASSERT_NE(dynamic_cast<HSTDialog*>(dialog), nullptr);
    EXPECT_EQ(static_cast<HSTDialog*>(dialog)->GetDefaultPosition(), "RT");
    dialog->DescribeParams();
    const std::vector<hst::HSTAction::ParamInfo>& info = dialog->GetParamInfo();
    EXPECT_STREQ(info[0].type, "loc_string");
    EXPECT_EQ(info[0].optional, 0);
    EXPECT_STREQ(info[1].defaultValue.text, "dialog");
    EXPECT_STREQ(info[2].type, "time");
    EXPECT_FLOAT_EQ(info[2].defaultValue.number, -1.0f);
    EXPECT_STREQ(info[3].defaultValue.text, "T");
    EXPECT_EQ(info[3].optional, 1);
    delete dialog;
}

} // namespace
} // namespace hsttest
