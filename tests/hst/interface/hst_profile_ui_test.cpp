// The new-profile screen: pictures other profiles use, the automatic name, the difficulty,
// Cancel without any profile, and a store that refuses the new profile.
#include "app/app_services.h"
#include "hst/data/hst_game_rms.h"
#include "hst/data/hst_profile.h"
#include "hst/data/hst_save_data.h"
#include "hst/interface/hst_profile_ui.h"
#include "hst_screen_fixture.h"
#include "support/test_support.h"
#include "ui/ui_checkbox.h"
#include "ui/ui_sprite.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using hsttest::HSTScreenTest;
using hsttest::ScreenAnswers;

// Five pictures in a row, 0.1 apart, with the selector framing the first one a little up-left.
std::string ProfUIPanel()
{
    std::string children;
    for (int i = 1; i <= 5; ++i) {
        // pic1 to pic5 stand at x 0.1 to 0.5. The MouseOff path is also what a profile ends up
        // storing, so choosing pic4 must save "faces/Face4.png".
        children += "{ Name = \"pic" + std::to_string(i) + "\", Pos = { " + std::to_string(0.1 * i) +
                    ", 0.3 }, Size = { 0.08, 0.1 }, MouseOff = \"faces/Face" + std::to_string(i) + ".png\" },";
    }
    for (const char* box : {"DIFFEASY_ON", "DIFFNORMAL_ON", "DIFFHARD_ON"}) {
        children += std::string("{ Name = \"") + box + "\", Type = \"CheckBox\", Pos = { 0.1, 0.5 }, Size = { 0.03, 0.04 } },";
    }
    // The selector lies 0.01 left of and above pic1, which is at 0.1, 0.3. The selection test
    // measures that same offset at other pictures.
    children += "{ Name = \"selector_widget\", Pos = { 0.09, 0.29 }, Size = { 0.1, 0.12 } },"
                "{ Name = \"OKWidget\" }, { Name = \"CancelButton\" },";
    return "Panel = { Name = \"selectprofilepic\", Pos = { 0, 0 }, Size = { 1, 1 }, Children = {" + children + "} }";
}

// Takes the place of the game flow service while a test runs and keeps each prompt as one string,
// so that a test can compare title, text and button key at once. The fourth argument is dropped.
class ProfUIPrompts : public app::GameFlowService {
public:
    void StartPrompt(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey,
                     const std::string&) override
    {
        prompts.push_back(titleKey + "|" + textKey + "|" + buttonKey);
    }
    std::vector<std::string> prompts;
};

// Adds the one delegate this screen needs to the shared recorder; its calls come out as
// "done:<widget name>".
struct ProfUIAnswers : ScreenAnswers {
    void Done(int32_t, ui::UIWidget* widget) { Note("done", widget); }
};

class HSTProfileUITest : public HSTScreenTest {
protected:
    void SetUp() override
    {
        HSTScreenTest::SetUp();
        // Picture names stay on their widgets without image files.
        ui::UISprite::SetDeferAllLoading(true);
        WritePanel("selectprofilepic", ProfUIPanel());
        // The base fixture has already put a profile "p" into the save data. It is dropped here so
        // that a test starts without any profile, which the Cancel test depends on.
        hst::HSTSaveData::Instance().Clear();
        store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "test.rms");
        store->Load();
        // Added before a screen opens, because the tests recognise a greyed picture by the shader
        // set on its widget.
        graphics->AddShaderPackage("desaturate");
        app::SetGameFlow(&prompts);
        screen.SetDoneDelegate(hst::HSTPopup::Delegate(&answers, &ProfUIAnswers::Done));
    }
    void TearDown() override
    {
        // The service is registered as a bare pointer to a member, so it is withdrawn before the
        // fixture is destroyed.
        app::SetGameFlow(nullptr);
        store.reset();
        ui::UISprite::SetDeferAllLoading(false);
        HSTScreenTest::TearDown();
    }

    // One profile per picture number, each using that picture (0: a profile without one).
    void AddProfilesUsing(const std::vector<int>& pictures)
    {
        for (int picture : pictures) {
            // The count before adding is the index the new profile gets, and it also makes the
            // names p0, p1 and so on.
            const int32_t slot = store->GetProfileCount();
            ASSERT_TRUE(store->AddProfile("p" + std::to_string(slot), "english", ""));
            hst::HSTProfile* profile = hst::HSTSaveData::Instance().GetProfile(slot);
            ASSERT_NE(profile, nullptr);
            // The path is spelled in other letter case than the panel's "faces/Face1.png", so a
            // picture only counts as taken if the comparison ignores case.
            profile->SetProfileImage(picture ? "FACES/face" + std::to_string(picture) + ".PNG" : "");
            // Easy differs both from the screen's starting choice (1) and from hard (2), so a
            // change to an old profile would show.
            profile->SetDifficulty(0);
        }
        if (!pictures.empty()) store->SetProfile(0);
    }
    // A screen without a level is opened by the popup manager's next frame.
    void Open()
    {
        screen.Show();
        Popups().ProcessRequests();
    }
    void Close()
    {
        screen.Hide();
        Popups().ProcessRequests();
    }
    static ui::UIWidget* Picture(int number) { return Widget("selectprofilepic", "pic" + std::to_string(number)); }
    static ui::UIWidget* Selector() { return Widget("selectprofilepic", "selector_widget"); }
    // A box that is missing or is no check box reads as unchecked.
    static bool Checked(const char* box)
    {
        auto* check = dynamic_cast<ui::UICheckBox*>(Widget("selectprofilepic", box));
        return check && check->IsChecked();
    }

    testsupport::TempDir saves;
    std::unique_ptr<hst::HSTGameRMS> store;
    ProfUIPrompts prompts;
    // The screen holds a delegate to this recorder. Members are destroyed in reverse order, so
    // declaring it before the screen keeps it alive longer.
    ProfUIAnswers answers;
    hst::HSTProfileUI screen;
};

TEST_F(HSTProfileUITest, PicturesOfOtherProfilesAreGreyedAndTheSelectionMovesPastThem)
{
    struct Case {
        std::vector<int> taken;
        // Counted from 0, while the taken numbers count from 1: with 1 and 2 taken, index 2 is
        // pic3.
        int32_t selected;
    };
    const Case cases[] = {
        {{}, 0},
        {{1, 2}, 2},
        {{2}, 0},
        {{1, 3}, 1},
        {{0}, 0},
        // There is no sixth picture to move on to: the taken fifth stays selected.
        {{1, 2, 3, 4, 5}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.taken));
        hst::HSTSaveData::Instance().Clear();
        store = std::make_unique<hst::HSTGameRMS>(saves.Path(), "case.rms");
        store->Load();
        AddProfilesUsing(c.taken);

        Open();
        ASSERT_TRUE(screen.IsOpen());
        EXPECT_EQ(screen.GetSelectedPicture(), c.selected);
        for (int i = 1; i <= 5; ++i) {
            const bool taken = std::find(c.taken.begin(), c.taken.end(), i) != c.taken.end();
            // A taken picture must be both inactive and shaded, a free one neither.
            EXPECT_EQ(Picture(i)->IsActive(), !taken) << "pic" << i;
            EXPECT_EQ(Picture(i)->GetShader() != nullptr, taken) << "pic" << i;
        }
        // The selector keeps the offset it had from the first picture.
        const math::Vec2 at = Selector()->GetRelativeScreenPos() - Picture(c.selected + 1)->GetRelativeScreenPos();
        // For index 2, pic3 is at x 0.3 and the selector has to be at 0.29.
        EXPECT_NEAR(at.x, -0.01f, 1e-5f);
        EXPECT_NEAR(at.y, -0.01f, 1e-5f);
        Close();
    }
}

TEST_F(HSTProfileUITest, OkAddsANumberedProfileWithThePictureAndDifficulty)
{
    // The second profile has no picture, so it takes up a place and a number without blocking a
    // picture.
    AddProfilesUsing({1, 0});
    Open();
    EXPECT_EQ(screen.GetChosenDifficulty(), 1);
    EXPECT_TRUE(Checked("DIFFNORMAL_ON"));
    Click("selectprofilepic", "pic4");
    Click("selectprofilepic", "DIFFHARD_ON");
    // The three boxes work as one group: checking hard has to clear the normal box that was set on
    // opening.
    EXPECT_TRUE(Checked("DIFFHARD_ON"));
    EXPECT_FALSE(Checked("DIFFNORMAL_ON"));
    EXPECT_FALSE(Checked("DIFFEASY_ON"));
    Click("selectprofilepic", "OKWidget");

    ASSERT_EQ(store->GetProfileCount(), 3);
    // Two profiles exist already, so the third is numbered 3 while its index is 2.
    EXPECT_EQ(std::string(store->GetProfile(2).name), "profile_3");
    EXPECT_EQ(store->GetCurrentProfileIndex(), 2);
    hst::HSTSaveData& save = hst::HSTSaveData::Instance();
    ASSERT_EQ(save.GetCurrentProfile(), save.GetProfile(2));
    EXPECT_EQ(save.GetProfile(2)->GetProfileImage(), "faces/Face4.png");
    EXPECT_EQ(save.GetProfile(2)->GetDifficulty(), 2);
    EXPECT_EQ(save.GetProfile(0)->GetDifficulty(), 0);
    EXPECT_EQ(answers.calls, std::vector<std::string>{"done:OKWidget"});
    EXPECT_FALSE(screen.IsOpen());
    // OK has to write the store to disk itself; nothing in the test asks for a save.
    EXPECT_TRUE(std::filesystem::exists(saves.File("test.rms")));
    // Lets the popup manager finish the closing before the screen is shown again.
    Popups().ProcessRequests();

    // The next showing starts at normal again, whatever the last profile chose.
    Open();
    EXPECT_EQ(screen.GetChosenDifficulty(), 1);
    EXPECT_TRUE(Checked("DIFFNORMAL_ON"));
    EXPECT_FALSE(Checked("DIFFHARD_ON"));
}

TEST_F(HSTProfileUITest, ARefusedProfileChangesNothingAndSaysSo)
{
    // Five profiles fill the store, so the sixth that OK asks for is refused.
    AddProfilesUsing({1, 2, 3, 4, 5});
    // Not the first profile, so that falling back to index 0 would be noticed.
    store->SetProfile(1);
    Open();
    Click("selectprofilepic", "DIFFHARD_ON");
    Click("selectprofilepic", "OKWidget");

    EXPECT_EQ(store->GetProfileCount(), 5);
    EXPECT_EQ(store->GetCurrentProfileIndex(), 1);
    const hst::HSTProfile* current = hst::HSTSaveData::Instance().GetCurrentProfile();
    ASSERT_EQ(current, hst::HSTSaveData::Instance().GetProfile(1));
    // The upper-case spelling comes from the helper; the screen would have stored the panel's
    // spelling.
    EXPECT_EQ(current->GetProfileImage(), "FACES/face2.PNG");
    EXPECT_EQ(current->GetDifficulty(), 0);
    EXPECT_EQ(prompts.prompts, std::vector<std::string>{"txt_profile_not_created|txt_profile_not_created_text|OK_TXT"});
    EXPECT_TRUE(answers.calls.empty());
    EXPECT_TRUE(screen.IsOpen());
}

TEST_F(HSTProfileUITest, CancelNeedsAProfileToLeave)
{
    Open();
    Click("selectprofilepic", "CancelButton");
    EXPECT_EQ(prompts.prompts, std::vector<std::string>{"txt_need_profile|txt_need_create_a_profile|OK_TXT"});
    EXPECT_TRUE(screen.IsOpen());
    EXPECT_TRUE(answers.calls.empty());

    // The profile is added while the screen is still open, so Cancel has to look at the profile
    // count at the moment of the click.
    AddProfilesUsing({1});
    Click("selectprofilepic", "CancelButton");
    EXPECT_EQ(answers.calls, std::vector<std::string>{"done:CancelButton"});
    EXPECT_FALSE(screen.IsOpen());
    EXPECT_EQ(store->GetProfileCount(), 1);
}

TEST_F(HSTProfileUITest, TheSelectorPulsesOnceEveryPeriod)
{
    Open();
    // The alpha is the top byte of the 32-bit colour.
    const auto alpha = [] { return static_cast<int>(Selector()->GetColor() >> 24); };
    screen.Update(0.375f);
    EXPECT_EQ(alpha(), 255);
    // The time now stands at 1.125, half a pulse after the peak at 0.375.
    screen.Update(0.75f);
    EXPECT_EQ(alpha(), 0);
    // Past the end the pulse starts over.
    screen.Update(0.5f);
    // The previous step took the time to 1.625, past the end. Another 0.375 gives the peak again,
    // so the pulse restarts from zero and carries no remainder over.
    screen.Update(0.375f);
    EXPECT_EQ(alpha(), 255);
}

} // namespace
