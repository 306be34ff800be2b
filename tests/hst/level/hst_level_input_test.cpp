/*
 * Feeds pointer and key events straight into a level and checks who receives them: the current
 * mode, a watch on an object, a dragged prop's logic, an open tip or the background editor. The
 * fixture loads small data tables and puts a recording mode in charge, whose log the tests compare
 * as one comma-joined string. Objects are placed on tiles, and presses are aimed at screen points
 * computed from those tiles with the camera and zoom of the moment. Prompts, drag counts and
 * editor events have recorders of their own. The recording mode stays owned by the fixture, so a
 * test that swaps modes has to keep track of who deletes which.
 */
#include "app/app_services.h"
#include "app/game_application.h"
#include "hst/data/hst_game_rms.h"
#include "hst/interface/hst_game_ui.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/level/hst_level_mode.h"
#include "hst/level/hst_prop_logic.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_save_data.h"
#include "hst/world/hst_sequence_helper.h"
#include "scene/background/bg_scene.h"
#include "../world/hst_obj_fixture.h"
#include "../interface/hst_text_fixture.h"
#include "../world/hst_world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace hsttest {
namespace {

// A mode that keeps what it is told to keep and writes down what the level tells it.
class RecordingMode : public hst::HSTLevelMode {
public:
    // The mode is named "play", so its Enter shows up in the log as "enter play". The log is
    // borrowed and has to outlive the mode.
    explicit RecordingMode(hst::HSTLevel* level, std::vector<std::string>* log)
        : HSTLevelMode(level, "play"), log_(log)
    {
    }
    // Returns true to report the click as handled. The log entry carries the object's Data, which
    // is the name the tests gave it.
    bool OnObjectClick(hst::HSTObj* object, const math::Vec2&) override
    {
        log_->push_back("click " + object->GetData());
        return true;
    }
    // The list is edited in place: what is left in it may be clicked or hovered. Clearing it plays
    // a mode that offers nothing, which leaves just the watched objects.
    void FilterClickable(std::vector<hst::HSTObj*>& candidates) override
    {
        if (!keeps) candidates.clear();
    }
    void OnHoverBegin(hst::HSTObj* object) override { log_->push_back("begin " + object->GetData()); }
    void OnHoverEnd(hst::HSTObj* object) override { log_->push_back("end " + object->GetData()); }
    bool InterceptClick(const math::Vec2&) override { return intercepts; }
    bool AllowsGameMenu() const override { return allowsMenu; }
    // Makes a new mode on each call and passes it to the caller. With no makeHelp set it returns
    // null, which the level takes as "no help here".
    HSTLevelMode* CreateHelpMode() override { return makeHelp ? makeHelp() : nullptr; }
    void Enter() override { log_->push_back("enter " + GetName()); }

    bool keeps = true;
    bool intercepts = false;
    bool allowsMenu = true;
    std::function<HSTLevelMode*()> makeHelp;

private:
    std::vector<std::string>* log_;
};

// Follows the pointer from a press on its prop until the release.
class DragLogic : public hst::HSTPropLogic {
public:
    using HSTPropLogic::HSTPropLogic;
    // Returning true claims the press: the level then treats the prop as dragged and the mode
    // hears no click.
    bool OnPointerPress(const math::Vec2&) override
    {
        ++presses;
        return true;
    }
    void OnPointerMove(const math::Vec2&) override { ++moves; }
    void OnPointerRelease(const math::Vec2&) override { ++releases; }
    // The counters are static because the logic is built by a registered factory, out of the
    // test's hands. They carry over between tests in one run, so SetUp zeroes them.
    static inline int presses = 0;
    static inline int moves = 0;
    static inline int releases = 0;
};

// Stands in for the game flow and keeps the title, text and button keys joined by bars. An empty
// title leaves a leading bar, as in "|txt_no_help_available_atm|OK_TXT". The fourth argument is
// dropped.
class PromptRecorder : public app::GameFlowService {
public:
    void StartPrompt(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey,
                     const std::string&) override
    {
        prompts.push_back(titleKey + "|" + textKey + "|" + buttonKey);
    }
    std::vector<std::string> prompts;
};

// Enough of an application to answer whether developer cheats are on.
class CheatsApp : public GameApp {
public:
    // No test hands this object to the level; constructing it is what makes the level see cheats
    // as enabled. Tests that compare both cases press the key once before building it and once
    // after.
    explicit CheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    bool AreCheatsEnabled() override { return true; }
    // The startup steps are empty so that the object can exist in a test without fonts, input, a
    // console or archives.
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "level_input_test.rms"; }
    void MountArchives() override {}
};

class HSTLevelInputTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        // The base fixture goes first: the level and the data root that WriteData fills both come
        // from it.
        HSTWorldTest::SetUp();
        // The crate's ActiveLogic below is looked up under this name, so the factory has to be
        // known before a crate is asked for its logic.
        hst::HSTPropLogic::Register(
            "t_drag", [](hst::HSTProp* p) -> hst::HSTPropLogic* { return new DragLogic(p); });
        DragLogic::presses = DragLogic::moves = DragLogic::releases = 0;
        // The extra props are inserted before the last closing brace of the shared table, so they
        // join its entries and "oven" and "table" stay available. The shared text has to end its
        // last entry with a comma, or the result is no valid Lua. The basket refills "shelf";
        // nothing refills "lone_shelf".
        WriteData(hst::HSTPropData::kFile, std::string(kWorldProps).insert(std::string(kWorldProps).rfind('}'),
                                                                           R"(  { Name = "crate", States = "idle", ActiveLogic = "t_drag" },
  { Name = "shelf", States = "idle", ActiveLogic = "refillable_pickup[5]" },
  { Name = "lone_shelf", States = "idle", ActiveLogic = "refillable_pickup[5]" },
  { Name = "basket", States = "idle", ActiveLogic = "refiller[shelf]" },
)"));
        hst::HSTPropData::Instance().Load();
        // The first tip names a prop to point at. The second holds the word "refiller", which is
        // no prop here but is worked out from the object the tip is about.
        WriteData(hst::HSTTutorialPopupData::kFile, R"(TutorialTips = { { Name = "oven_tip", AttentionObj = "oven" },
                                                                     { Name = "refill_tip", AttentionObj = "refiller" } })");
        hst::HSTTutorialPopupData::Instance().Load();
        // A tip's window needs its style and fonts.
        WriteData(hst::HSTDialogStyleData::kFile, R"(DialogStyles = { { Name = "tipbubble" } })");
        hst::HSTDialogStyleData::Instance().Load();
        HSTTextUseFakeFonts();
        // The level gets a plain pointer while the fixture keeps ownership, so tests can change
        // the mode's switches at any time.
        mode = std::make_unique<RecordingMode>(level.get(), &log);
        level->SetCurrentMode(mode.get());
        app::SetGameFlow(&prompts);
    }
    void TearDown() override
    {
        // Undoes the fake fonts from SetUp, so that the next test does not start with them.
        FontManager::GetInstance().ResetForTests();
        // The recorder is a member of the fixture; the global pointer to it has to be cleared
        // before the fixture is gone.
        app::SetGameFlow(nullptr);
        // A current mode from outside the sequence would be the level's to delete.
        level->SetCurrentMode(nullptr);
        level.reset();
        mode.reset();
        HSTWorldTest::TearDown();
    }

    // "kind:groups@priority" on tile (10, 10), named by its Data.
    TraceObj* AddTrace(const std::string& name, const std::string& form, float priority, int32_t x = 10, int32_t y = 10)
    {
        // release() gives up ownership, and the level holds the object from AddObject on. The
        // returned pointer is therefore good until the object is removed or the object list is
        // emptied. Without coordinates every object lands on the same tile, which is how tests
        // make several compete for one press.
        TraceObj* obj = MakeKind(level.get(), form).release();
        obj->Init(name);
        obj->SetClickPriority(priority);
        obj->SetTile(x, y);
        level->AddObject(obj);
        return obj;
    }
    // The screen point at the middle of a tile, camera and zoom as they stand.
    math::Vec2 TileCentre(int32_t x, int32_t y) const
    {
        // Goes from world to screen: half a tile is added to the corner, then the camera offset is
        // taken away and the rest is scaled. On one axis, a corner at 100, a tile of 10, a camera
        // at 20 and a zoom of 2 give (105 - 20) * 2 = 170. The value goes stale once the camera or
        // the zoom changes.
        const math::Vec2 world = level->GetTileCorner(x, y) + level->GetTileSize() * 0.5f;
        return (world - level->GetCameraOffset()) * level->GetZoom();
    }
    // A whole click at one point. The release is needed even where a test looks at the press
    // alone: a prop that claimed the press would stay dragged and swallow the presses after it.
    void Press(const math::Vec2& point)
    {
        level->OnMousePress(0, point);
        level->OnMouseRelease(0, point);
    }
    // An empty log gives an empty string, so comparing with "" checks that the mode was told
    // nothing.
    std::string Log() const
    {
        std::string text;
        for (const std::string& line : log) text += (text.empty() ? "" : ", ") + line;
        return text;
    }

    // Declared before the mode, which holds a pointer to it, so that it is destroyed after the
    // mode.
    std::vector<std::string> log;
    std::unique_ptr<RecordingMode> mode;
    PromptRecorder prompts;
};

// Both objects of a case lie on one tile, so the order of preference alone decides who is clicked.
// The names are "o0" and "o1" in the order of adding.
TEST_F(HSTLevelInputTest, PressGoesToTheModeInClickOrder)
{
    struct Case {
        std::vector<std::pair<std::string, float>> objects;  // form and priority, drawn in order
        const char* clicked;
    };
    // In the second case the customer wins with 1 against 3, since customers go first. In the
    // fourth the prop's 2798 counts as exclusive and beats that rule. In the fifth both are
    // exclusive and plain priority decides, 2799 over 2798. In the last the priorities are equal
    // and the object added later wins.
    const Case cases[] = {
        {{{"prop", 2.0f}, {"actor", 1.0f}}, "o0"},
        // A customer comes before a prop of higher priority ...
        {{{"prop", 3.0f}, {"actor:customer", 1.0f}}, "o1"},
        {{{"actor:customer", 1.0f}, {"prop", 3.0f}}, "o0"},
        // ... unless either of them has the exclusive priority.
        {{{"prop", 2798.0f}, {"actor:customer", 1.0f}}, "o0"},
        {{{"actor:customer", 2798.0f}, {"prop", 2799.0f}}, "o1"},
        {{{"prop", 2.0f}, {"prop", 2.0f}}, "o1"},
    };
    for (const Case& c : cases) {
        // Objects of the case before would still lie on the tile and take part in the choice.
        level->GetObjects().DeleteObjects();
        for (size_t i = 0; i < c.objects.size(); ++i)
            AddTrace("o" + std::to_string(i), c.objects[i].first, c.objects[i].second);
        log.clear();
        Press(TileCentre(10, 10));
        EXPECT_EQ(Log(), std::string("click ") + c.clicked) << c.objects.back().first;
        // The click target is still set after the release, so it can be read here. A missing
        // target turns into an empty name and fails the comparison instead of crashing.
        EXPECT_EQ(level->GetClickTarget() ? level->GetClickTarget()->GetData() : "", c.clicked);
    }
    // Nothing under the pointer, or a mode that takes the click first: nothing is clicked.
    log.clear();
    Press(TileCentre(30, 30));
    // The objects of the last case are still on tile (10, 10), so this press has something to hit
    // and the empty log is due to the mode taking the click first.
    mode->intercepts = true;
    Press(TileCentre(10, 10));
    EXPECT_EQ(Log(), "");
}

TEST_F(HSTLevelInputTest, WatchedObjectIsClickableWhenTheModeKeepsNothing)
{
    AddTrace("front", "prop", 5.0f);
    AddTrace("back", "prop", 1.0f);
    mode->keeps = false;
    // Sets the pointer position that the later questions about the object under the mouse are
    // answered from.
    level->OnMouseMove(0, TileCentre(10, 10));
    EXPECT_EQ(level->GetObjectUnderMouse(), nullptr);
    // The watch is added in capitals and still finds "back", since hashed names ignore case. The
    // answer changes without another mouse move, so a new watch counts at once. "front" has the
    // higher priority but no watch, and the mode has dropped it.
    level->AddClickWatch(nullptr, num::HashedName("BACK"));
    ASSERT_NE(level->GetObjectUnderMouse(), nullptr);
    EXPECT_EQ(level->GetObjectUnderMouse()->GetData(), "back");
    // The press takes the watch; the object is handed to the mode as any click.
    Press(TileCentre(10, 10));
    EXPECT_TRUE(level->GetClickWatches().empty());
    EXPECT_EQ(Log(), "click back");
    // With the watch used up, the object is back under the mode's filter, which keeps nothing.
    EXPECT_EQ(level->GetObjectUnderMouse(), nullptr);
}

TEST_F(HSTLevelInputTest, ClickCallbackHearsItsPropOnceAndOnlyOneWatchGoesPerClick)
{
    hst::HSTProp* oven = AddProp("oven", 10, 10);
    ASSERT_NE(oven, nullptr);
    std::vector<hst::HSTProp*> heard;
    // A lambda without captures can be passed as a plain function pointer; the list to fill
    // travels through the owner argument.
    const auto hear = [](void* owner, hst::HSTProp* prop) { static_cast<std::vector<hst::HSTProp*>*>(owner)->push_back(prop); };
    // Two callbacks for the oven and one for a name that is not clicked yet. The first press uses
    // one oven callback and leaves 2 watches, the second uses the other and leaves 1. The third
    // finds none for the oven, yet the mode still gets its click.
    level->AddClickCallback(&heard, hear, num::HashedName("Oven"));
    level->AddClickCallback(&heard, hear, num::HashedName("oven"));
    level->AddClickCallback(&heard, hear, num::HashedName("table"));
    Press(TileCentre(10, 10));
    EXPECT_EQ(heard, std::vector<hst::HSTProp*>{oven});
    EXPECT_EQ(level->GetClickWatches().size(), 2u);
    Press(TileCentre(10, 10));
    Press(TileCentre(10, 10));
    EXPECT_EQ(heard.size(), 2u);
    EXPECT_EQ(level->GetClickWatches().size(), 1u);
    EXPECT_EQ(Log(), "click oven, click oven, click oven");
    // A watch on an object that is no prop is taken without a call.
    AddTrace("table", "actor", 9.0f, 12, 12);
    // A callback takes a prop, and this "table" is an actor, so there is nothing to pass to it.
    Press(TileCentre(12, 12));
    EXPECT_TRUE(level->GetClickWatches().empty());
    EXPECT_EQ(heard.size(), 2u);
}

TEST_F(HSTLevelInputTest, HoverEndsOnTheOldObjectBeforeItBeginsOnTheNew)
{
    TraceObj* a = AddTrace("a", "prop", 2.0f, 10, 10);
    TraceObj* b = AddTrace("b", "prop", 2.0f, 14, 10);
    level->OnMouseMove(0, TileCentre(10, 10));
    EXPECT_TRUE(a->IsHighlighted());
    // A second move over the same object must not report a new begin; the log below has "begin a"
    // once.
    level->OnMouseMove(0, TileCentre(10, 10));
    level->OnMouseMove(0, TileCentre(14, 10));
    EXPECT_FALSE(a->IsHighlighted());
    EXPECT_TRUE(b->IsHighlighted());
    // Leaving for an empty tile ends the hover without starting another one.
    level->OnMouseMove(0, TileCentre(30, 30));
    EXPECT_FALSE(b->IsHighlighted());
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    EXPECT_EQ(Log(), "begin a, end a, begin b, end b");
}

TEST_F(HSTLevelInputTest, DraggedPropFollowsThePointerUntilTheRelease)
{
    hst::HSTProp* crate = AddProp("crate", 10, 10);
    ASSERT_NE(crate, nullptr);
    // Pressed without a release, to keep the drag open for the steps below.
    level->OnMousePress(0, TileCentre(10, 10));
    EXPECT_EQ(level->GetDraggedProp(), crate);
    // While dragged, moves go to the logic and presses do nothing.
    level->OnMouseMove(0, TileCentre(12, 10));
    level->OnMousePress(0, TileCentre(10, 10));
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    level->OnMouseRelease(0, TileCentre(12, 10));
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_EQ(DragLogic::presses, 1);
    EXPECT_EQ(DragLogic::moves, 1);
    EXPECT_EQ(DragLogic::releases, 1);
    // The logic claimed the press, so the drag as a whole passes the mode by.
    EXPECT_EQ(Log(), "");
}

TEST_F(HSTLevelInputTest, RemovedObjectLeavesNoPointerBehind)
{
    hst::HSTProp* crate = AddProp("crate", 10, 10);
    hst::HSTProp* oven = AddProp("oven", 14, 10);
    TraceObj* hovered = AddTrace("hovered", "base", 1.0f, 16, 16);
    ASSERT_TRUE(crate && oven);
    // The hover has to be set before the press: once the crate is dragged, moves go to its logic
    // and would no longer change the hovered object.
    level->OnMouseMove(0, TileCentre(16, 16));
    level->OnMousePress(0, TileCentre(10, 10));
    level->SetTipArrowTarget("oven");
    // The object that will be removed is also the owner passed to the callback, so a watch left
    // behind would hand out a dangling pointer.
    level->AddClickCallback(hovered, [](void*, hst::HSTProp*) {}, num::HashedName("oven"));
    ASSERT_EQ(level->GetHoveredObject(), hovered);
    ASSERT_EQ(level->GetDraggedProp(), crate);
    ASSERT_EQ(level->GetClickTarget(), crate);
    ASSERT_EQ(level->GetTipArrowTarget(), oven);
    ASSERT_TRUE(level->IsTipArrowShown());
    // Between them the three objects fill every pointer checked above: the crate is dragged and
    // clicked, the oven has the arrow, and the third is hovered and owns the watch.
    for (hst::HSTObj* obj : std::vector<hst::HSTObj*>{crate, oven, hovered}) level->RemoveObject(obj);
    // A tick of 0 runs a frame's work without letting time pass.
    level->Tick(0.0f);
    EXPECT_EQ(level->GetHoveredObject(), nullptr);
    EXPECT_EQ(level->GetDraggedProp(), nullptr);
    EXPECT_EQ(level->GetClickTarget(), nullptr);
    EXPECT_EQ(level->GetTipArrowTarget(), nullptr);
    EXPECT_FALSE(level->IsTipArrowShown());
    EXPECT_TRUE(level->GetClickWatches().empty());
    // The release after the drag's prop went tells no logic.
    level->OnMouseRelease(0, TileCentre(10, 10));
    EXPECT_EQ(DragLogic::releases, 0);
}

TEST_F(HSTLevelInputTest, OpenTipLetsOnlyItsObjectBeClicked)
{
    AddProp("table", 10, 10);
    hst::HSTProp* oven = AddProp("oven", 14, 10);
    std::vector<std::string> closed;
    // Writes event and argument as one string, so a single comparison covers both and the number
    // of calls.
    const auto onClose = [](void* owner, int32_t event, int32_t argument) {
        static_cast<std::vector<std::string>*>(owner)->push_back(std::to_string(event) + "/" + std::to_string(argument));
    };
    // The level takes over the new HUD. Without one the player could not interact, and the check
    // below would fail before any tip is shown.
    level->SetGameUI(new hst::HSTGameUI(level.get()));
    EXPECT_TRUE(level->CanPlayerInteract());
    // An unknown tip leaves a log line and makes no popup. Its close callback is not run either,
    // as the single entry in "closed" shows at the end.
    level->TriggerTipPopup(num::HashedName("missing_tip"), false, nullptr, &closed, onClose, nullptr);
    EXPECT_TRUE(Logged("Tip popup missing_tip does not exist!"));
    EXPECT_EQ(level->GetTipPopup(), nullptr);
    level->TriggerTipPopup(num::HashedName("OVEN_TIP"), false, nullptr, &closed, onClose, nullptr);
    ASSERT_NE(level->GetTipPopup(), nullptr);
    EXPECT_TRUE(level->GetTipPopup()->IsOpen());
    EXPECT_EQ(level->GetTipPopup()->GetTarget(), oven);
    // General interaction is off while the tip is open, yet a press on the tip's target is still
    // let through.
    EXPECT_FALSE(level->CanPlayerInteract());
    // The table is no target of the tip: the press is swallowed, the mode hears nothing and the
    // tip stays open.
    Press(TileCentre(10, 10));
    EXPECT_EQ(Log(), "");
    EXPECT_TRUE(level->GetTipPopup()->IsOpen());
    Press(TileCentre(14, 10));
    // Closing leaves the popup object in the level, so it can still be asked for its state.
    EXPECT_FALSE(level->GetTipPopup()->IsOpen());
    EXPECT_EQ(closed, std::vector<std::string>{"14/0"});
    EXPECT_EQ(Log(), "click oven");
}

// A "refiller" tip about a supply points at the prop that refills it; about anything else, at
// the object itself.
TEST_F(HSTLevelInputTest, ARefillerTipPointsAtWhatRefillsTheSupply)
{
    level->SetGameUI(new hst::HSTGameUI(level.get()));
    hst::HSTProp* oven = AddProp("oven", 14, 10);
    hst::HSTProp* shelf = AddProp("shelf", 10, 10);
    hst::HSTProp* lone = AddProp("lone_shelf", 12, 12);
    hst::HSTProp* basket = AddProp("basket", 16, 10);
    // Logics are made on first use; the basket's links its supply.
    ASSERT_NE(basket->GetLogic(), nullptr);
    ASSERT_NE(lone->GetLogic(), nullptr);
    // Reached from the shelf's side: making the basket's logic has filled in the link on the
    // shelf.
    ASSERT_EQ(shelf->GetLogic()->GetLinkedProp(), basket);
    struct Case {
        const char* what;
        hst::HSTObj* about;
        hst::HSTObj* target;
    };
    // The basket is declared as refiller[shelf], so a tip about the shelf points at the basket.
    // The oven holds no supply and is its own target. For the lone shelf there is no target, and
    // the tip opens all the same.
    const Case cases[] = {
        {"a supply with its refiller", shelf, basket},
        {"a prop without a supply", oven, oven},
        {"a supply nothing refills", lone, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level->TriggerTipPopup(num::HashedName("refill_tip"), false, nullptr, nullptr, nullptr, c.about);
        ASSERT_NE(level->GetTipPopup(), nullptr);
        EXPECT_TRUE(level->GetTipPopup()->IsOpen());
        EXPECT_EQ(level->GetTipPopup()->GetTarget(), c.target);
        // Closes the tip so that the next case starts with none open. No callback was given, so
        // nobody is told.
        level->GetTipPopup()->Close();
    }
}

TEST_F(HSTLevelInputTest, HowToPlayEntersAnInterimHelpModeOrExplainsThereIsNone)
{
    // makeHelp is still empty, so the mode offers no help and the player gets a prompt instead.
    level->OnHowToPlay();
    EXPECT_EQ(prompts.prompts, std::vector<std::string>{"|txt_no_help_available_atm|OK_TXT"});

    // A help mode that does not lead back is refused.
    mode->makeHelp = [this] { return new RecordingMode(level.get(), &log); };
    level->OnHowToPlay();
    EXPECT_TRUE(Logged("Developer didn't set up help mode properly - must be an interim mode."));
    EXPECT_EQ(level->GetCurrentMode(), mode.get());

    mode->makeHelp = [this] {
        auto* help = new RecordingMode(level.get(), &log);
        // The way back to the current mode is what makes the help mode an interim one and gets it
        // accepted.
        help->SetNextMode(mode.get());
        return help;
    };
    level->OnHowToPlay();
    // The help mode is not part of a sequence, so the test takes it over here and destroys it at
    // the end of its scope.
    std::unique_ptr<hst::HSTLevelMode> help(level->GetCurrentMode());
    ASSERT_NE(help.get(), mode.get());
    EXPECT_EQ(help->GetNextMode(), mode.get());
    // Recording modes share the name "play", so this entry is the accepted help mode's. A single
    // entry means that the refused one was never entered.
    EXPECT_EQ(Log(), "enter play");
    EXPECT_EQ(prompts.prompts.size(), 1u);
    // The level has to let go of the help mode before the local pointer deletes it.
    level->SetCurrentMode(mode.get());
}

TEST_F(HSTLevelInputTest, SequenceHintRunsOncePerRecordOverTheNamedProps)
{
    // The seen marks are keywords of a profile, so they need a profile source. It is a local
    // object and is unset again at the end.
    FirstProfileKeywords profileSource;
    ::Keywords::SetProfileSource(&profileSource);
    hst::HSTSaveData::Instance().Clear();
    hst::HSTProp* table = AddProp("table", 10, 10);
    hst::HSTProp* oven = AddProp("oven", 14, 10);
    num::HashedNameList names;
    // The third name belongs to no prop and is skipped without spoiling the others.
    num::SplitNames("oven, table, nothing", names);
    // "table" names the object given, whatever props are called so.
    const num::HashedNameList none;
    // "oven" finds the oven, "table" stands for the object given, here the oven again, and
    // "nothing" drops out. That gives the oven twice, although a prop called table exists.
    level->StartSequenceHint("serve_cake", names, none, oven);
    ASSERT_EQ(level->GetSequenceHelpers().size(), 1u);
    EXPECT_EQ(level->GetSequenceHelpers()[0]->GetTargets(), (std::vector<hst::HSTObj*>{oven, oven}));
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword("serve_cake_seqhint_seen"), 1);
    // The mark from the first call blocks this one, even with another object given.
    level->StartSequenceHint("serve_cake", names, none, table);
    EXPECT_EQ(level->GetSequenceHelpers().size(), 1u);
    // No names: nothing, and the record is not marked.
    level->StartSequenceHint("other", none, none, table);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword("other_seqhint_seen"), 0);
    // Steps win over names: the props granting the items, in order; "table" means nothing there.
    num::HashedNameList steps;
    num::SplitNames("bread, cake", steps);
    // The targets come out in the order of the steps: the oven grants bread and the table grants
    // cake. No object is needed, as steps do not look at it.
    level->StartSequenceHint("combo", names, steps, nullptr);
    ASSERT_EQ(level->GetSequenceHelpers().size(), 2u);
    EXPECT_EQ(level->GetSequenceHelpers()[1]->GetTargets(), (std::vector<hst::HSTObj*>{oven, table}));
    // An item no prop grants cancels the helper, and the hint still counts as seen.
    num::SplitNames("bread, pie", steps);
    level->StartSequenceHint("broken", none, steps, table);
    EXPECT_EQ(level->GetSequenceHelpers().size(), 2u);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword("broken_seqhint_seen"), 1);
    // With hints switched off nothing starts and nothing is marked.
    {
        testsupport::TempDir saves;
        // The store is not handed to the level; constructing it makes it the one consulted. The
        // inner scope ends it, and its temporary directory, before the checks that follow.
        hst::HSTGameRMS store(saves.Path(), "test.rms");
        store.SetHints(false);
        level->StartSequenceHint("quiet", names, none, table);
    }
    EXPECT_EQ(level->GetSequenceHelpers().size(), 2u);
    EXPECT_EQ(hst::HSTSaveData::Instance().GetKeyword("quiet_seqhint_seen"), 0);
    hst::HSTSaveData::Instance().Clear();
    ::Keywords::SetProfileSource(nullptr);
}

TEST_F(HSTLevelInputTest, PlayerMayInteractOnlyWhenNothingHoldsTheLevel)
{
    struct Case {
        const char* what;
        bool hud;
        bool paused;
        bool editing;
        bool withMode;
        bool modeAllowsMenu;
        bool interact;
    };
    // The first row is the normal state and the others each change what holds the level. Having no
    // mode does not stop the player, while a current mode that refuses the game menu does.
    const Case cases[] = {
        {"playing", true, false, false, true, true, true},
        {"no mode", true, false, false, false, false, true},
        {"mode without the game menu", true, false, false, true, false, false},
        {"paused", true, true, false, true, true, false},
        {"no HUD", false, false, false, true, true, false},
        {"editing", true, false, true, true, true, false},
    };
    for (const Case& c : cases) {
        // All the settings are written anew for each case, so none leaks from the case before. A
        // null HUD takes the old one away.
        level->SetGameUI(c.hud ? new hst::HSTGameUI(level.get()) : nullptr);
        level->SetPaused(c.paused);
        level->SetEditing(c.editing);
        mode->allowsMenu = c.modeAllowsMenu;
        // The mode is the fixture's, so it can be taken out and put back from case to case.
        level->SetCurrentMode(c.withMode ? mode.get() : nullptr);
        EXPECT_EQ(level->CanPlayerInteract(), c.interact) << c.what;
    }
}

TEST_F(HSTLevelInputTest, DeveloperKeysNeedCheatsEnabled)
{
    // The test has no application, so cheats are off.
    const struct {
        int32_t key;
    } keys[] = {{80}, {13}, {107}, {83}, {35}};
    // A scale other than 1 is needed here: Enter sets it to 1, which would go unnoticed if it
    // already were.
    level->SetTimeScale(2.0f);
    for (const auto& k : keys) level->OnKeyDown(k.key, {0.5f, 0.5f});
    EXPECT_FALSE(level->IsPaused());
    EXPECT_FLOAT_EQ(level->GetTimeScale(), 2.0f);
    EXPECT_EQ(Controller().GetScore(), 0);
}

TEST_F(HSTLevelInputTest, DeveloperKeysWithCheatsEnabled)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    struct Case {
        int32_t key;
        float scaleBefore;
        float scaleAfter;
        bool paused;
        int32_t score;
    };
    // The scale stays within 0 and 100: a step down from 0.1 ends at 0 and a step up from 99.9
    // ends at 100. S adds 500 points.
    const Case cases[] = {
        {13, 3.0f, 1.0f, false, 0},    // Enter
        {107, 1.0f, 1.2f, false, 0},   // keypad plus
        {109, 0.1f, 0.0f, false, 0},   // keypad minus stops at 0
        {107, 99.9f, 100.0f, false, 0},
        {80, 1.0f, 1.0f, true, 0},     // P only toggles the flag
        {83, 1.0f, 1.0f, false, 500},  // S
        {79, 1.0f, 1.0f, false, 0},    // O does nothing
    };
    for (const Case& c : cases) {
        level->SetPaused(false);
        level->SetTimeScale(c.scaleBefore);
        // Takes away whatever score there is, so that the 500 from the S case are gone before the
        // next one.
        Controller().AddScore(-Controller().GetScore());
        level->OnKeyDown(c.key, {0.5f, 0.5f});
        // The steps are decimal fractions that a float cannot hold exactly, hence the tolerance.
        EXPECT_NEAR(level->GetTimeScale(), c.scaleAfter, 1e-4f) << c.key;
        EXPECT_EQ(level->IsPaused(), c.paused) << c.key;
        EXPECT_EQ(Controller().GetScore(), c.score) << c.key;
        // Points given by the developer key do not show as a gain.
        EXPECT_EQ(Controller().GetLastGain(), 0) << c.key;
    }
    // End finishes the level clock at once.
    Controller().GetLevelTimer().duration = Controller().GetLevelTimer().remaining = 60.0f;
    // The time left goes below zero, not just to it.
    level->OnKeyDown(35, {0.5f, 0.5f});
    EXPECT_LT(Controller().GetLevelTimer().remaining, 0.0f);
}

// F2, a developer key, empties the level and leaves it without a mode.
TEST_F(HSTLevelInputTest, F2ClearsTheLevelAndDropsTheMode)
{
    constexpr int32_t kF2 = 113;
    AddTrace("o0", "prop", 1.0f);
    level->OnKeyDown(kF2, {0.5f, 0.5f});
    EXPECT_EQ(level->GetObjects().Size(), 1u) << "not without cheats";
    CheatsApp application(dir.File("app.log"));
    // A mode of its own: the level deletes it as it drops it.
    level->SetCurrentMode(new RecordingMode(level.get(), &log));
    level->OnKeyDown(kF2, {0.5f, 0.5f});
    EXPECT_EQ(level->GetCurrentMode(), nullptr);
    EXPECT_EQ(level->GetObjects().Size(), 0u);
}

// A scene editor that only records what reaches it.
class RecordingSceneEditor : public background::BGSceneEditor {
public:
    // The log belongs to the creator that makes the editor, so it is still there after the level
    // closes the editor.
    explicit RecordingSceneEditor(std::vector<std::string>* log) : log_(log) {}
    void Tick(float) override {}
    void Render(const math::Vec2&, float) override {}
    // The prefix tells the kinds of event apart, so one list can hold keys, buttons and moves in
    // the order they came.
    void OnKeyDown(const input::KeyState& key) override { log_->push_back("key:" + std::to_string(key.code)); }
    void OnKeyHeld(const input::KeyState& key) override { log_->push_back("held:" + std::to_string(key.code)); }
    void OnMouseMove(const math::Vec2&, const math::Vec2&) override { log_->push_back("move"); }
    void OnMouseButton(int32_t button, const math::Vec2&) override { log_->push_back("button:" + std::to_string(button)); }
    void OnMouseDown(int32_t button, const math::Vec2&) override { log_->push_back("down:" + std::to_string(button)); }
    bool OnMouseUp(int32_t button, const math::Vec2&) override
    {
        log_->push_back("up:" + std::to_string(button));
        return true;
    }
    void OnMouseWheel(int32_t delta) override { log_->push_back("wheel:" + std::to_string(delta)); }
    bool CanEdit() override { return true; }

private:
    std::vector<std::string>* log_;
};

// Installed globally in place of the real creator. The scene gets ownership of the editor, while
// the log stays here where the test can read it.
class RecordingSceneEditors : public background::BGEditorCreator {
public:
    std::unique_ptr<background::BGSceneEditor> Create(background::BGScene&) override
    {
        return std::make_unique<RecordingSceneEditor>(&log);
    }
    std::vector<std::string> log;
};

TEST_F(HSTLevelInputTest, F3OpensTheBackgroundEditorWhichThenTakesThePointerAndTheKeys)
{
    RecordingSceneEditors editors;
    // The creator is a local object behind a global pointer, so it has to be uninstalled before
    // the test returns.
    background::BGEditorCreator::Install(&editors);
    constexpr int32_t kF3 = 114;
    level->OnKeyDown(kF3, {0.5f, 0.5f});
    EXPECT_FALSE(level->GetBGScene()->HasEditor()) << "not without cheats";

    CheatsApp application(dir.File("app.log"));
    level->OnKeyDown(kF3, {0.5f, 0.5f});
    ASSERT_TRUE(level->GetBGScene()->HasEditor());
    // Enter would put the scale back to 1 if it reached the level, so a 3 that stays shows where
    // the key went.
    level->SetTimeScale(3.0f);
    level->OnKeyDown(13, {0.5f, 0.5f});
    EXPECT_FLOAT_EQ(level->GetTimeScale(), 3.0f) << "Enter went to the editor, not the level";
    level->OnMousePress(0, {0.5f, 0.5f});
    level->OnMouseRelease(0, {0.5f, 0.5f});
    level->OnMouseAltPress(1, {0.5f, 0.5f});
    level->OnMouseRelease(1, {0.5f, 0.5f});
    level->OnMouseMove(0, {0.6f, 0.5f});
    level->OnMouseWheel(-1, {0.6f, 0.5f});
    level->OnKeyHeld(38);
    // One entry for each of the eight calls after the editor opened. A normal press arrives as
    // "down", an alternative press as "button", and releases of both as "up". The F3 that opened
    // the editor is not among them.
    EXPECT_EQ(editors.log,
              (std::vector<std::string>{"key:13", "down:0", "up:0", "button:1", "up:1", "move", "wheel:-1", "held:38"}));
    // F3 is kept by the level even with the editor open, or there would be no way to close it with
    // the same key.
    level->OnKeyDown(kF3, {0.5f, 0.5f});
    EXPECT_FALSE(level->GetBGScene()->HasEditor());
    background::BGEditorCreator::Install(nullptr);
}

} // namespace
} // namespace hsttest
