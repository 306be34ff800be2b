// The hint arrow: its three ways to find targets and their refusals, the five seconds it shows
// after every move, clicks on the right and the wrong object, and how the level keeps, routes
// clicks to and drops helpers and their targets.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/recording_graphics.h"
#include "hst/level/hst_level_mode.h"
#include "hst/world/hst_sequence_helper.h"
#include "hst_world_fixture.h"
#include "ui/sprite_fixture.h"

namespace hsttest {
namespace {

constexpr uint32_t kArrowWidth = 40;
constexpr uint32_t kArrowHeight = 60;

class HSTSequenceHelperTest : public HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        Graphics::Create(std::make_unique<SpriteTestGraphics>());
        graphics = static_cast<SpriteTestGraphics*>(Graphics::GetInstance());
        graphics->Add("arrow_move_down.png", kArrowWidth, kArrowHeight);
        ui::SpriteSet& sprites = ui::SpriteSet::Instance();
        sprites.Clear();
        sprites.SetLazy(false);
        sprites.CreateInstance("arrow_move_down", "arrow_move_down.png", 1, 10, false, false, 0, 0, false, -1, false,
                               false, 0, 0, false);
        table = AddProp("table", 10, 10, "window");
        seat = AddProp("seat_up", 11, 10);
        oven = AddProp("oven", 14, 10);
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        level.reset();
        ui::SpriteSet::Instance().Clear();
        Graphics::Destroy();
        HSTWorldTest::TearDown();
    }

    // Draws the helper once; whether the arrow reached the renderer.
    bool Draws(hst::HSTSequenceHelper& helper)
    {
        graphics->ClearCalls();
        helper.Render(math::Vec2(), 1.0f);
        return graphics->CountCalls("DrawVertex2D") > 0;
    }

    // The targets as their tile columns, "10 14".
    static std::string Targets(const hst::HSTSequenceHelper& helper)
    {
        std::string text;
        for (const hst::HSTObj* obj : helper.GetTargets()) text += (text.empty() ? "" : " ") + std::to_string(obj->GetTileX());
        return text;
    }

    // The arrow's bottom centre stands on the centre of the object's screen rectangle.
    static void ExpectArrowOver(const hst::HSTSequenceHelper& helper, const hst::HSTProp& prop)
    {
        math::Vec2 boundsMin;
        math::Vec2 boundsMax;
        prop.GetBubbleAnchorBounds(boundsMin, boundsMax);
        const ui::UISprite& arrow = helper.GetArrow();
        EXPECT_FLOAT_EQ(arrow.position.x + arrow.size.x * 0.5f, (boundsMin.x + boundsMax.x) * 0.5f);
        EXPECT_FLOAT_EQ(arrow.position.y + arrow.size.y, (boundsMin.y + boundsMax.y) * 0.5f);
    }

    SpriteTestGraphics* graphics = nullptr;
    hst::HSTProp* table = nullptr;  // "table" logic, grants cake, group "window"
    hst::HSTProp* seat = nullptr;   // "seat" logic, beside the table
    hst::HSTProp* oven = nullptr;   // no logic, grants bread
};

TEST_F(HSTSequenceHelperTest, EachInitFormFindsItsTargetsOrSaysWhyNot)
{
    struct Row {
        const char* form;
        std::function<bool(hst::HSTSequenceHelper&)> init;
        bool started;
        const char* targets;
        const char* logged;  // empty: nothing at ERROR or above
    };
    using Objects = std::vector<hst::HSTObj*>;
    auto names = [](const std::string& text) {
        num::HashedNameList list;
        num::SplitNames(text, list);
        return list;
    };
    const std::vector<Row> rows = {
        {"objects, nulls skipped", [this](auto& h) { return h.Init(Objects{nullptr, oven, nullptr, table}); }, true,
         "14 10", ""},
        {"no objects", [](auto& h) { return h.Init(Objects{}); }, false, "", ""},
        {"only nulls", [](auto& h) { return h.Init(Objects{nullptr}); }, false, "", ""},
        {"prop name", [](auto& h) { return h.Init(num::HashedName("OVEN")); }, true, "14", ""},
        {"prop name through an alias",
         [this](auto& h) {
             Controller().SetPropAlias("stove", "oven");
             return h.Init(num::HashedName("stove"));
         },
         true, "14", ""},
        {"group name is no prop name", [](auto& h) { return h.Init(num::HashedName("window")); }, false, "",
         "Could not find a prop window so the sequence helper was canceled."},
        {"unknown prop name", [](auto& h) { return h.Init(num::HashedName("Fridge")); }, false, "",
         "Could not find a prop Fridge so the sequence helper was canceled."},
        {"items", [names](auto& h) { return h.Init(names("bread, cake")); }, true, "14 10", ""},
        {"second item without a prop", [names](auto& h) { return h.Init(names("cake, tea")); }, false, "",
         "Could not find a prop which provides item tea so the sequence helper was canceled. (cake, tea)"},
        {"first item without a prop", [names](auto& h) { return h.Init(names("tea, cake, jam")); }, false, "",
         "Could not find a prop which provides item tea so the sequence helper was canceled. (tea, cake, jam)"},
        {"no items", [](auto& h) { return h.Init(num::HashedNameList{}); }, false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.form);
        testsupport::LogCapture::Clear();
        Controller().ClearRefValues();
        hst::HSTSequenceHelper helper(level.get());
        EXPECT_EQ(row.init(helper), row.started);
        EXPECT_EQ(Targets(helper), row.targets);
        EXPECT_EQ(helper.GetIndex(), 0);
        EXPECT_EQ(helper.IsFinished(), !row.started);
        if (std::string(row.logged).empty()) {
            EXPECT_TRUE(NoComplaints()) << Log();
        } else {
            EXPECT_TRUE(Logged(std::string("[MSG_ERROR]"))) << Log();
            EXPECT_TRUE(Logged(row.logged)) << Log();
        }
        // A started helper shows its arrow, listening for its first target; a refused one
        // neither draws nor listens.
        EXPECT_EQ(Draws(helper), row.started);
        EXPECT_EQ(level->GetClickWatches().size(), row.started ? 1u : 0u);
    }
    EXPECT_EQ(level->GetClickWatches().size(), 0u);
}

TEST_F(HSTSequenceHelperTest, ArrowShowsForFiveSecondsAfterEveryMove)
{
    hst::HSTSequenceHelper helper(level.get());
    ASSERT_TRUE(helper.Init(std::vector<hst::HSTObj*>{table, oven}));
    ExpectArrowOver(helper, *table);
    EXPECT_TRUE(Draws(helper));
    // Remaining 0 still shows; below 0 it is hidden, though the helper is not finished.
    helper.Tick(2.0f);
    helper.Tick(3.0f);
    EXPECT_FLOAT_EQ(helper.GetShowTimer().remaining, 0.0f);
    EXPECT_TRUE(Draws(helper));
    helper.Tick(0.01f);
    EXPECT_FALSE(Draws(helper));
    EXPECT_FALSE(helper.IsFinished());

    // The right click moves the arrow on and shows it again.
    helper.OnTargetClicked(table);
    EXPECT_EQ(helper.GetIndex(), 1);
    ExpectArrowOver(helper, *oven);
    EXPECT_FLOAT_EQ(helper.GetShowTimer().remaining, hst::HSTSequenceHelper::kShowSeconds);
    EXPECT_TRUE(Draws(helper));
}

TEST_F(HSTSequenceHelperTest, WrongClickKeepsTheTargetAndShowsItAgain)
{
    hst::HSTSequenceHelper helper(level.get());
    ASSERT_TRUE(helper.Init(std::vector<hst::HSTObj*>{table, oven}));
    helper.Tick(4.0f);
    helper.OnTargetClicked(oven);
    EXPECT_EQ(helper.GetIndex(), 0);
    ExpectArrowOver(helper, *table);
    EXPECT_FLOAT_EQ(helper.GetShowTimer().remaining, hst::HSTSequenceHelper::kShowSeconds);

    helper.OnTargetClicked(table);
    helper.OnTargetClicked(oven);
    EXPECT_TRUE(helper.IsFinished());
    EXPECT_FALSE(Draws(helper));
    // Past the end a click changes nothing.
    helper.OnTargetClicked(oven);
    EXPECT_EQ(helper.GetIndex(), 2);
}

TEST_F(HSTSequenceHelperTest, ArrowSizeFollowsTheZoom)
{
    hst::HSTSequenceHelper helper(level.get());
    ASSERT_TRUE(helper.Init(std::vector<hst::HSTObj*>{oven}));
    const math::Vec2 plain = helper.GetArrow().size;
    EXPECT_GT(plain.x, 0.0f);
    level->SetZoom(2.0f);
    level->SetCameraOffset(math::Vec2(0.1f, 0.05f));
    ASSERT_TRUE(helper.Init(std::vector<hst::HSTObj*>{oven}));
    EXPECT_FLOAT_EQ(helper.GetArrow().size.x, plain.x * 2.0f);
    EXPECT_FLOAT_EQ(helper.GetArrow().size.y, plain.y * 2.0f);
    ExpectArrowOver(helper, *oven);
    // Started twice, it still leaves one listener.
    EXPECT_EQ(level->GetClickWatches().size(), 1u);
}

TEST_F(HSTSequenceHelperTest, LevelRoutesClicksAndDeletesFinishedHelpers)
{
    level->ShowObjectHint(nullptr);
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    level->ShowObjectHint(oven);
    ASSERT_EQ(level->GetSequenceHelpers().size(), 1u);
    hst::HSTSequenceHelper* helper = level->GetSequenceHelpers().front().get();
    EXPECT_EQ(helper->GetCurrentTarget(), oven);
    // Already pointed at: no second helper.
    level->ShowObjectHint(oven);
    EXPECT_EQ(level->GetSequenceHelpers().size(), 1u);

    // A click elsewhere reaches no helper; a click on the oven finishes it, and the next tick
    // deletes it.
    EXPECT_FALSE(level->ConsumeClickWatch(table));
    EXPECT_TRUE(level->ConsumeClickWatch(oven));
    EXPECT_TRUE(helper->IsFinished());
    level->Tick(0.0f);
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    EXPECT_EQ(level->GetClickWatches().size(), 0u);
    EXPECT_FALSE(level->ConsumeClickWatch(oven));

    // A helper that cannot start is not kept: an object whose name no prop has.
    auto* stray = new hst::HSTObj(level.get());
    stray->Init("nowhere");
    level->AddObject(stray);
    testsupport::LogCapture::Clear();
    level->ShowObjectHint(stray);
    EXPECT_TRUE(Logged("Could not find a prop nowhere so the sequence helper was canceled.")) << Log();
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
}

TEST_F(HSTSequenceHelperTest, HintedObjectStaysClickableWhenTheModeKeepsNothing)
{
    // A point where the table's and the seat's boxes overlap.
    const math::Vec2 point = table->GetPosition() + math::Vec2(1.05f * level->GetTileWidth(), 0.0f);
    ASSERT_TRUE(table->ContainsPoint(point));
    ASSERT_TRUE(seat->ContainsPoint(point));
    hst::HSTObj* usual = level->GetObjectAt(point);
    ASSERT_TRUE(usual == table || usual == seat);
    hst::HSTProp* other = usual == table ? seat : table;

    // The base mode keeps nothing clickable; only the helper's watch brings its target back.
    hst::HSTLevelMode keepsNothing(level.get(), "cutscene_exclusive");
    level->SetCurrentMode(&keepsNothing);
    EXPECT_EQ(level->GetObjectAt(point), nullptr);
    auto* helper = new hst::HSTSequenceHelper(level.get());
    ASSERT_TRUE(helper->Init(std::vector<hst::HSTObj*>{other}));
    level->KeepSequenceHelper(helper);
    EXPECT_EQ(level->GetObjectAt(point), other);
    EXPECT_TRUE(level->ConsumeClickWatch(other));
    level->Tick(0.0f);
    EXPECT_EQ(level->GetObjectAt(point), nullptr);
    level->SetCurrentMode(nullptr);
    EXPECT_EQ(level->GetObjectAt(point), usual);
}

TEST_F(HSTSequenceHelperTest, RemovedTargetsLeaveTheSequence)
{
    auto* helper = new hst::HSTSequenceHelper(level.get());
    ASSERT_TRUE(helper->Init(std::vector<hst::HSTObj*>{table, oven, seat, oven}));
    level->KeepSequenceHelper(helper);
    helper->OnTargetClicked(table);
    ASSERT_EQ(helper->GetCurrentTarget(), oven);

    // The current target goes: the arrow moves to the next one and listens for it.
    level->RemoveObject(oven);
    level->Tick(0.0f);
    EXPECT_EQ(Targets(*helper), "10 11");
    EXPECT_EQ(helper->GetCurrentTarget(), seat);
    ExpectArrowOver(*helper, *seat);
    EXPECT_FALSE(level->ConsumeClickWatch(table));
    EXPECT_EQ(level->GetClickWatches().size(), 1u);

    // A target already passed goes without moving the arrow.
    level->RemoveObject(table);
    level->Tick(0.0f);
    EXPECT_EQ(helper->GetIndex(), 0);
    EXPECT_EQ(helper->GetCurrentTarget(), seat);

    // The last one goes: the helper is finished, deleted, and listens no more.
    level->RemoveObject(seat);
    level->Tick(0.0f);
    EXPECT_TRUE(level->GetSequenceHelpers().empty());
    EXPECT_EQ(level->GetClickWatches().size(), 0u);
}

} // namespace
} // namespace hsttest
