// The level editor and its brushes on a level of the hst fixtures, and the map editor on a map:
// what the brushes place, move and delete, the debug flags they borrow, and the level's files
// written through the editor read back as they were.
#include "../hst/level/hst_editor_stub.h"
#include "../hst/world/hst_obj_fixture.h"
#include "../hst/world/hst_world_fixture.h"
#include "editor_fixture.h"

#include <SDL.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "app/game_application.h"
#include "editor/hst_editor.h"
#include "editor/hst_editor_brushes.h"
#include "editor/hst_map_editor.h"
#include "graphics/debug_draw.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_config.h"
#include "hst/data/hst_stage_table.h"
#include "hst/interface/hst_debug.h"
#include "hst/interface/hst_map.h"
#include "hst/interface/hst_map_waypoint.h"

namespace editortest {
namespace {

using hst::HSTEditor;
using hst::HSTObj;
using hst::HSTProp;
using hst::HSTWP;

constexpr int32_t kF1 = input::vk::F1;
constexpr int32_t kF7 = input::vk::F1 + 6;
constexpr int32_t kF6 = input::vk::F1 + 5;
constexpr int32_t kF8 = input::vk::F1 + 7;
constexpr int32_t kTilde = 192;

class CheatsApp : public GameApp {
public:
    explicit CheatsApp(const std::string& logPath) : GameApp(nullptr, 0, logPath) {}
    bool AreCheatsEnabled() override { return true; }
    void OnInitFonts() override {}
    void OnInitInput() override {}
    void InitConsole() override {}
    void StartGame() override {}
    std::string GetSaveFileName() override { return "hst_editor_test.rms"; }
    void MountArchives() override {}
};

// A level to edit: two tables, an oven and a rug on a 20 x 12 grid, two waypoint kinds.
constexpr const char* kLevelFile = R"(HST = {
  Config = { Width = 20, Height = 12, BG = "" },
  Tiles = { { x = 2, y = 3, Data = "Closed" }, { x = 7, y = 1, Data = "floor" } },
  Objs = {
    { Type = "PROP", Data = "table", x = 3, y = 3, XOffset = 0.0, YOffset = 0.0, Group = "GroupB" },
    { Type = "PROP", Data = "oven", x = 9, y = 2, XOffset = 0.01, YOffset = 0.0, Group = "GroupB" },
    { Type = "PROP", Data = "table", x = 12, y = 8, XOffset = 0.0, YOffset = 0.0, Group = "GroupA" },
    { Type = "DECO", Data = "rug", x = 5, y = 5, XOffset = 0.0, YOffset = 0.0 },
  },
})";
constexpr const char* kWaypointsFile = R"(HST = {
  basic = { { x = 1, y = 1, Type = "basic" }, { x = 4, y = 1, Type = "basic" } },
  exits = { { x = 19, y = 11, Type = "exits" } },
})";

class HSTEditorTest : public hsttest::HSTWorldTest {
protected:
    void SetUp() override
    {
        HSTWorldTest::SetUp();
        Graphics::Create(std::make_unique<RecordingGraphics>());
        ui::UIManager::Instance().ResetForTests();
        editor::EditorMain::ResetHistoryForTests();
        editor::EditorMain::SetSnapshotRoot(save.Path());
        editor::FileDialogs::Install(&dialogs);
        SDL_SetModState(KMOD_NONE);
        WriteData(hst::HSTDecoData::kFile, R"(Decos = { { Name = "rug" }, { Name = "lamp" } })");
        hst::HSTDecoData::Instance().Load();
        WriteData(hst::HSTTileData::kFile, R"(Tiles = { { Name = "floor" }, { Name = "Closed" } })");
        hst::HSTTileData::Instance().Load();
        WriteData("levels/edit.lua", kLevelFile);
        WriteData("levels/edit_wp.lua", kWaypointsFile);
        stage.Name = num::HashedName("edit_stage");
        stage.LevelFile = "levels/edit.lua";
        stage.WaypointsFile = "levels/edit_wp.lua";
        hst::HSTPropBrush::SetGroupIndex(0);
        flags = hst::GetDebugFlags();
        for (int32_t i = 0; i < hst::kDebugFlagCount; ++i) flags[i] = 0;
    }
    void TearDown() override
    {
        SDL_SetModState(KMOD_NONE);
        level.reset();
        hst::HSTLevelEditorCreator::Install(nullptr);
        hst::HSTMapEditorCreator::Install(nullptr);
        editor::FileDialogs::Install(nullptr);
        editor::EditorMain::ResetHistoryForTests();
        ui::UIManager::Instance().ResetForTests();
        Graphics::Destroy();
        HSTWorldTest::TearDown();
    }

    // The screen point at the middle of a tile (the level's view is at 0, zoom 1).
    math::Vec2 At(int32_t x, int32_t y) const
    {
        return level->GetTileCorner(x, y) + level->GetTileSize() * 0.5f;
    }
    // The pointer goes to the tile, then the button goes down there: as the level routes it.
    void Press(HSTEditor& editor, int32_t x, int32_t y)
    {
        level->OnMouseMove(0, At(x, y));
        editor.OnMouseMove(At(x, y), At(x, y));
        editor.OnMouseDown(0, At(x, y));
        editor.OnMouseUp(0, At(x, y));
    }
    void RightUp(HSTEditor& editor, int32_t x, int32_t y)
    {
        level->OnMouseMove(0, At(x, y));
        editor.OnMouseMove(At(x, y), At(x, y));
        editor.OnMouseUp(1, At(x, y));
    }
    // The same through the level, as the game screen passes the events.
    void LevelClick(int32_t x, int32_t y)
    {
        level->OnMouseMove(0, At(x, y));
        level->OnMousePress(0, At(x, y));
        level->OnMouseRelease(0, At(x, y));
    }
    void LevelKey(int32_t key) { level->OnKeyDown(key, level->GetPointer()); }

    // A box over its whole tile, so the pointer finds the object without a picture.
    void MakePickable(HSTObj* obj) { obj->SetBox({0.0f, 0.0f}, level->GetTileSize()); }
    void MakeAllPickable()
    {
        for (HSTObj* obj : level->GetObjects()) MakePickable(obj);
    }
    HSTProp* FindProp(const std::string& name, int32_t x, int32_t y) const
    {
        for (HSTObj* obj : level->GetObjects()) {
            if (obj->IsProp() && obj->GetData() == name && obj->GetTileX() == x && obj->GetTileY() == y)
                return static_cast<HSTProp*>(obj);
        }
        return nullptr;
    }

    // The level as its files hold it, one line per part.
    static std::string Describe(const hst::HSTLevel& l)
    {
        std::ostringstream out;
        out << "grid " << l.GetWidth() << "x" << l.GetHeight() << " bg '" << l.GetBackgroundName() << "'\n";
        for (int32_t y = 0; y < l.GetHeight(); ++y) {
            for (int32_t x = 0; x < l.GetWidth(); ++x) {
                const std::string& type = l.GetTile(x, y)->GetTypeName();
                if (!type.empty()) out << "tile " << x << "," << y << " " << type << "\n";
            }
        }
        for (const HSTObj* obj : l.GetObjects()) {
            out << obj->GetTypeName() << " " << obj->GetData() << " " << obj->GetTileX() << "," << obj->GetTileY()
                << " " << obj->GetXOffset() << " " << obj->GetYOffset();
            if (obj->IsProp()) out << " " << static_cast<const HSTProp*>(obj)->GetGroupName();
            out << "\n";
        }
        return out.str();
    }
    static std::string DescribeWaypoints(const hst::HSTLevel& l)
    {
        std::ostringstream out;
        for (int32_t kind = 0; kind < HSTWP::kKindCount; ++kind) {
            for (const HSTWP* wp : l.GetWaypointList(kind)) {
                out << kind << ":" << wp->GetIndex() << "@" << wp->GetTileX() << "," << wp->GetTileY() << "\n";
            }
        }
        return out.str();
    }

    // Opens the level editor the way a developer does: the stage is set, F1.
    void OpenThroughLevel()
    {
        hst::InstallLevelEditorCreator();
        level->SetStage(&stage);
        LevelKey(kF1);
        ASSERT_NE(level->GetEditor(), nullptr);
        MakeAllPickable();
    }

    testsupport::TempDir save;
    ScriptedDialogs dialogs;
    hst::HSTStageInfo stage;
    uint8_t* flags = nullptr;
};

// ---- Waypoints --------------------------------------------------------------------------------------

TEST_F(HSTEditorTest, WaypointBrushNumbersPlacesMovesAndDeletes)
{
    level->SetEditing(true);
    HSTEditor editor(nullptr, level.get(), "");
    for (const int32_t number : {0, 1, 3}) {
        auto* wp = new HSTWP(level.get());
        wp->Init("basic", number);
        wp->SetTile(1 + number, 1);
        level->GetWaypoints(HSTWP::kBasic).AddObject(wp);
    }
    editor.OnKeyDown(Key(Digit('2')));
    auto* brush = dynamic_cast<hst::HSTWaypointBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(flags[hst::DRAW_WAYPOINTS], 1);

    Press(editor, 6, 6);
    const hst::HSTWPList& basic = level->GetWaypoints(HSTWP::kBasic);
    ASSERT_EQ(basic.Size(), 4u);
    EXPECT_EQ(basic.At(3)->GetIndex(), 2);  // 0, 1, 3 -> 2
    EXPECT_EQ(basic.At(3)->GetTileX(), 6);
    EXPECT_EQ(basic.At(3)->GetKind(), num::HashedName("basic"));
    // Where a waypoint lies already, nothing is made.
    Press(editor, 6, 6);
    Press(editor, 1, 1);
    EXPECT_EQ(basic.Size(), 4u);

    // Up steps the kind: the next one is a queue spot numbered from 0.
    editor.OnKeyDown(Key(input::vk::Up));
    Press(editor, 8, 8);
    ASSERT_EQ(level->GetWaypoints(HSTWP::kQueueSpot).Size(), 1u);
    EXPECT_EQ(level->GetWaypoints(HSTWP::kQueueSpot).At(0)->GetIndex(), 0);

    // Ctrl-press picks one up, the release puts it down on a free tile.
    SDL_SetModState(KMOD_LCTRL);
    level->OnMouseMove(0, At(6, 6));
    editor.OnMouseDown(0, At(6, 6));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(brush->GetMoving(), basic.At(3));
    level->OnMouseMove(0, At(10, 2));
    editor.OnMouseUp(0, At(10, 2));
    EXPECT_EQ(brush->GetMoving(), nullptr);
    EXPECT_EQ(basic.At(3)->GetTileX(), 10);
    EXPECT_EQ(basic.At(3)->GetTileY(), 2);

    // Right release: over a waypoint it goes (consumed), elsewhere nothing.
    level->OnMouseMove(0, At(15, 10));
    EXPECT_FALSE(editor.OnMouseUp(1, At(15, 10)));
    level->OnMouseMove(0, At(10, 2));
    EXPECT_TRUE(editor.OnMouseUp(1, At(10, 2)));
    EXPECT_EQ(basic.Size(), 3u);
}

// ---- Debug flags --------------------------------------------------------------------------------------

TEST_F(HSTEditorTest, BrushesBorrowTheirDebugFlagAndTheEditorGivesThemBack)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    flags = hst::GetDebugFlags();
    flags[hst::DRAW_ACTOR_DEBUG] = 0;
    flags[hst::DRAW_PROP_DEBUG] = 1;
    flags[hst::DRAW_GRID] = 0;
    OpenThroughLevel();
    EXPECT_TRUE(level->IsEditing());

    struct Step {
        int32_t key;
        int32_t grid;
        int32_t prop;
        int32_t actor;
        int32_t deco;
    };
    const Step steps[] = {
        {Digit('7'), 0, 1, 1, 0},  // actor brush
        {Digit('8'), 0, 1, 0, 1},  // the deco brush replaces it: the actor flag is back
        {Digit('1'), 1, 1, 0, 0},  // tile brush
        {Digit('6'), 0, 1, 0, 0},  // the prop flag was on before and stays on
        {Digit('7'), 0, 1, 1, 0},
    };
    for (const Step& step : steps) {
        LevelKey(step.key);
        EXPECT_EQ(flags[hst::DRAW_GRID], step.grid) << step.key;
        EXPECT_EQ(flags[hst::DRAW_PROP_DEBUG], step.prop) << step.key;
        EXPECT_EQ(flags[hst::DRAW_ACTOR_DEBUG], step.actor) << step.key;
        EXPECT_EQ(flags[hst::DRAW_DECO_DEBUG], step.deco) << step.key;
    }
    // F1 again closes the editor with the actor brush in hand.
    LevelKey(kF1);
    EXPECT_EQ(level->GetEditor(), nullptr);
    EXPECT_FALSE(level->IsEditing());
    EXPECT_TRUE(level->IsRestartRequested());
    EXPECT_EQ(flags[hst::DRAW_ACTOR_DEBUG], 0);
    EXPECT_EQ(flags[hst::DRAW_PROP_DEBUG], 1);
}

TEST_F(HSTEditorTest, NoEditorWithoutCheatsOrWithoutAnInstalledCreator)
{
    level->SetStage(&stage);
    hst::InstallLevelEditorCreator();
    LevelKey(kF1);  // no application: cheats are off
    EXPECT_EQ(level->GetEditor(), nullptr);
    EXPECT_FALSE(level->IsEditing());

    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    hst::HSTLevelEditorCreator::Install(nullptr);
    LevelKey(kF1);
    EXPECT_EQ(level->GetEditor(), nullptr);
}

// ---- Object brushes ------------------------------------------------------------------------------------

TEST_F(HSTEditorTest, PropBrushPlacesMovesReturnsAndDeletes)
{
    level->SetEditing(true);
    HSTProp* table = AddProp("table", 3, 3);
    MakePickable(table);
    HSTEditor editor(nullptr, level.get(), "");
    editor.OnKeyDown(Key(Digit('6')));
    auto* brush = dynamic_cast<hst::HSTPropBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);

    // A click on the prop takes it up, a click on another tile puts it there.
    Press(editor, 3, 3);
    EXPECT_EQ(brush->GetHeld(), table);
    EXPECT_TRUE(brush->IsMoving());
    Press(editor, 8, 4);
    EXPECT_EQ(brush->GetHeld(), nullptr);
    EXPECT_EQ(table->GetTileX(), 8);
    EXPECT_EQ(table->GetTileY(), 4);
    EXPECT_EQ(level->GetObjects().Size(), 1u);

    // Esc after taking it up: back to its tile and offsets, wherever the pointer went.
    table->SetXOffset(0.005f);
    Press(editor, 8, 4);
    level->OnMouseMove(0, At(11, 9));
    editor.Render({0.0f, 0.0f}, 1.0f);
    editor.Tick(0.5f);
    editor.OnKeyHeld(Key(input::vk::Right));
    EXPECT_EQ(table->GetTileX(), 11);
    EXPECT_NE(table->GetXOffset(), 0.005f);
    editor.OnKeyDown(Key(input::vk::Escape));
    EXPECT_EQ(brush->GetHeld(), nullptr);
    EXPECT_EQ(table->GetTileX(), 8);
    EXPECT_EQ(table->GetTileY(), 4);
    EXPECT_FLOAT_EQ(table->GetXOffset(), 0.005f);

    // A picked kind is in hand at once; placing it leaves a fresh one of the same kind in hand.
    brush->OnPicked("oven");
    HSTObj* first = brush->GetHeld();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetData(), "oven");
    EXPECT_EQ(static_cast<HSTProp*>(first)->GetGroupName(), "GroupA");
    Press(editor, 5, 6);
    EXPECT_EQ(first->GetTileX(), 5);
    EXPECT_EQ(first->GetTileY(), 6);
    HSTObj* second = brush->GetHeld();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->GetData(), "oven");
    // Esc drops the fresh one: the level lets it go on its next pass.
    editor.OnKeyDown(Key(input::vk::Escape));
    EXPECT_TRUE(second->IsMarkedForRemoval());
    EXPECT_FALSE(first->IsMarkedForRemoval());

    // A right release over a prop deletes it and is not consumed by the brush.
    RightUp(editor, 8, 4);
    EXPECT_TRUE(table->IsMarkedForRemoval());
    level->GetObjects().RemoveFlaggedObjects();
    EXPECT_EQ(level->GetObjects().Size(), 1u);
}

TEST_F(HSTEditorTest, ObjectBrushesHideAndRelayerOnlyTheirOwnKind)
{
    level->SetEditing(true);
    HSTProp* a = AddProp("table", 3, 3);
    HSTProp* b = AddProp("oven", 4, 4);
    HSTProp* c = AddProp("oven", 6, 4);
    for (HSTObj* obj : {static_cast<HSTObj*>(a), static_cast<HSTObj*>(b), static_cast<HSTObj*>(c)}) {
        MakePickable(obj);
        obj->SetDepth(1.0f);
    }
    b->SetDepth(2.0f);
    HSTEditor editor(nullptr, level.get(), "");
    editor.OnKeyDown(Key(Digit('8')));  // decoration brush: props are not its kind
    level->OnMouseMove(0, At(3, 3));
    editor.OnMouseMove(At(3, 3), At(3, 3));
    editor.OnKeyDown(Key(kTilde));
    EXPECT_TRUE(a->IsVisible());

    editor.OnKeyDown(Key(Digit('6')));
    for (const auto& [x, y] : {std::pair{3, 3}, std::pair{4, 4}}) {
        level->OnMouseMove(0, At(x, y));
        editor.OnMouseMove(At(x, y), At(x, y));
        editor.OnKeyDown(Key(kTilde));
    }
    EXPECT_FALSE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());
    editor.OnKeyDown(Key(input::vk::Tab));
    EXPECT_TRUE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());

    // Q moves the held prop one place later among those of its depth; b (another depth) stays.
    Press(editor, 3, 3);
    editor.OnKeyDown(Key(Letter('Q')));
    ASSERT_EQ(level->GetObjects().Size(), 3u);
    EXPECT_EQ(level->GetObjects().At(0), c);
    EXPECT_EQ(level->GetObjects().At(1), b);
    EXPECT_EQ(level->GetObjects().At(2), a);
    editor.OnKeyDown(Key(Letter('Q')));  // already last
    EXPECT_EQ(level->GetObjects().At(2), a);
    editor.OnKeyDown(Key(Letter('A')));
    EXPECT_EQ(level->GetObjects().At(0), a);
    EXPECT_EQ(level->GetObjects().At(1), b);
    EXPECT_EQ(level->GetObjects().At(2), c);
}

TEST_F(HSTEditorTest, PropGroupWrapsAroundTheTwentyFiveGroups)
{
    level->SetEditing(true);
    HSTEditor editor(nullptr, level.get(), "");
    struct Case {
        int32_t start;
        char key;
        const char* group;
    };
    const Case cases[] = {{24, 'S', "GroupA"}, {0, 'W', "GroupY"}, {3, 'S', "GroupE"}};
    for (const Case& c : cases) {
        hst::HSTPropBrush::SetGroupIndex(c.start);
        editor.OnKeyDown(Key(Digit('6')));
        auto* brush = dynamic_cast<hst::HSTPropBrush*>(editor.GetBrush());
        ASSERT_NE(brush, nullptr);
        brush->OnPicked("oven");
        editor.OnKeyDown(Key(Letter(c.key)));
        EXPECT_EQ(brush->GetGroupName(), c.group) << c.start;
        EXPECT_EQ(static_cast<HSTProp*>(brush->GetHeld())->GetGroupName(), c.group) << c.start;
    }
}

TEST_F(HSTEditorTest, TileBrushSetsAndClearsTypes)
{
    level->SetEditing(true);
    HSTEditor editor(nullptr, level.get(), "");
    editor.OnKeyDown(Key(Digit('1')));
    auto* brush = dynamic_cast<hst::HSTTileBrush*>(editor.GetBrush());
    ASSERT_NE(brush, nullptr);
    brush->OnPicked("floor");
    Press(editor, 4, 2);
    EXPECT_EQ(level->GetTile(4, 2)->GetTypeName(), "floor");
    level->OnMouseMove(0, At(4, 2));
    // The tile under the pointer draws its own debug boxes with the brush's box.
    const size_t tileBoxes = level->GetTile(4, 2)->GetDebugBoxes({0.0f, 0.0f}, 1.0f).size();
    ASSERT_GT(tileBoxes, 0u);
    const uint32_t boxesBefore = dd::Manager::GetInstance().GetBoxCount();
    brush->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(dd::Manager::GetInstance().GetBoxCount(), boxesBefore + 1 + tileBoxes);
    EXPECT_TRUE(editor.OnMouseUp(1, At(4, 2)));
    EXPECT_EQ(level->GetTile(4, 2)->GetTypeName(), "");
    // Off the grid the release is not the brush's.
    level->OnMouseMove(0, {-0.5f, -0.5f});
    EXPECT_FALSE(brush->OnRightUp({-0.5f, -0.5f}));

    // With no tile types the brush ends at once.
    WriteData(hst::HSTTileData::kFile, "Tiles = {}");
    hst::HSTTileData::Instance().Load();
    editor.OnKeyDown(Key(Digit('1')));
    ASSERT_NE(editor.GetBrush(), nullptr);
    editor.Tick(0.016f);
    EXPECT_EQ(editor.GetBrush(), nullptr);
}

TEST_F(HSTEditorTest, GroupDisplayListsTablesOutsideTheFirstGroup)
{
    level->SetEditing(true);
    HSTProp* table = AddProp("table", 3, 3, "GroupC");
    HSTProp* seat = AddProp("seat_up", 3, 4, "GroupC");
    AddProp("table", 8, 3, "GroupA");
    AddProp("seat_down", 9, 4, "GroupB");
    HSTEditor editor(nullptr, level.get(), "");
    editor.OnKeyDown(Key(Letter('T')));
    EXPECT_TRUE(editor.IsGroupDisplayOn());
    ASSERT_EQ(editor.GetGroupRecords().size(), 1u);
    const HSTEditor::GroupRecord& record = editor.GetGroupRecords()[0];
    EXPECT_EQ(record.tableName, "table");
    EXPECT_EQ(record.groupName, "GroupC");
    EXPECT_EQ(record.members, (std::vector<HSTProp*>{table, seat}));
    // Opening the level editor's list switches it off.
    editor.OpenHSTTextSelect(nullptr, "Props");
    EXPECT_FALSE(editor.IsGroupDisplayOn());
}

TEST_F(HSTEditorTest, GroupDisplayForgetsAPropTheLevelHasLetGo)
{
    level->SetEditing(true);
    HSTProp* table = AddProp("table", 3, 3, "GroupC");
    HSTProp* seat = AddProp("seat_up", 3, 4, "GroupC");
    MakePickable(seat);
    HSTEditor editor(nullptr, level.get(), "");
    editor.OnKeyDown(Key(Letter('T')));
    ASSERT_EQ(editor.GetGroupRecords().size(), 1u);
    ASSERT_EQ(editor.GetGroupRecords()[0].members.size(), 2u);
    editor.OnKeyDown(Key(Digit('6')));
    RightUp(editor, 3, 4);
    ASSERT_TRUE(seat->IsMarkedForRemoval());
    // The level's pass deletes it; the display drawn next must not reach for it.
    level->GetObjects().RemoveFlaggedObjects();
    editor.Render({0.0f, 0.0f}, 1.0f);
    ASSERT_EQ(editor.GetGroupRecords().size(), 1u);
    EXPECT_EQ(editor.GetGroupRecords()[0].members, (std::vector<HSTProp*>{table}));
}

TEST_F(HSTEditorTest, ObjectsLetGoInTheFrameOfASaveAreNotWritten)
{
    struct Case {
        const char* what;
        int32_t key;
        const char* answer;
        size_t tables;  // the file's tables: those the level file placed, none new
    };
    const Case cases[] = {
        {"F9 writes the level", input::vk::F1 + 8, "levels/edit.lua", 2},
        {"F6 writes the prop difference", kF6, "levels/edit_diff.lua", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        level = std::make_unique<hst::HSTLevel>();
        level->SetEditing(true);
        WriteData("levels/edit.lua", kLevelFile);
        ASSERT_TRUE(level->LoadFile("levels/edit.lua"));
        MakeAllPickable();
        HSTEditor editor(nullptr, level.get(), "");
        // The prop brush deletes the oven, then holds a fresh table that was never placed.
        editor.OnKeyDown(Key(Digit('6')));
        RightUp(editor, 9, 2);
        auto* brush = dynamic_cast<hst::HSTPropBrush*>(editor.GetBrush());
        ASSERT_NE(brush, nullptr);
        brush->OnPicked("table");
        level->OnMouseMove(0, At(15, 9));
        editor.Render({0.0f, 0.0f}, 1.0f);
        ASSERT_NE(brush->GetHeld(), nullptr);
        ASSERT_EQ(brush->GetHeld()->GetTileX(), 15);

        dialogs.answer = c.answer;
        editor.OnKeyDown(Key(c.key));
        ASSERT_TRUE(std::filesystem::exists(dir.File(c.answer)));
        const std::string written = testsupport::ReadText(dir.File(c.answer));
        EXPECT_EQ(written.find("\"oven\""), std::string::npos) << written;
        size_t tables = 0;
        for (size_t at = written.find("\"table\""); at != std::string::npos; at = written.find("\"table\"", at + 1)) {
            ++tables;
        }
        EXPECT_EQ(tables, c.tables) << written;
    }
}

// ---- Through the level: the newcomer's road, files, undo -----------------------------------------

TEST_F(HSTEditorTest, JAndKHideTheLevelsOtherObjectsAndItsProps)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();
    std::vector<std::string> trace;
    for (const char* kind : {"prop", "deco"}) {
        auto obj = std::make_unique<hsttest::TraceObj>(level.get(), &trace, kind);
        obj->SetType(kind);
        level->AddObject(obj.release());
    }
    struct Step {
        int32_t key;
        std::vector<std::string> drawn;
    };
    const Step steps[] = {
        {0, {"prop:render", "deco:render"}},
        {Letter('J'), {"prop:render"}},
        {Letter('K'), {}},
        {Letter('J'), {"deco:render"}},
        {Letter('K'), {"prop:render", "deco:render"}},
    };
    for (const Step& step : steps) {
        if (step.key) LevelKey(step.key);
        trace.clear();
        level->Render({0.0f, 0.0f}, 1.0f);
        std::erase_if(trace, [](const std::string& line) { return line.find(":render") == std::string::npos; });
        EXPECT_EQ(trace, step.drawn) << step.key;
    }
    // The objects write into the trace as they go.
    level.reset();
}

TEST_F(HSTEditorTest, MovedPropIsSavedWithF9AndLoadsOnItsNewTile)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();
    ASSERT_NE(FindProp("oven", 9, 2), nullptr);
    LevelKey(Digit('6'));
    LevelClick(9, 2);
    LevelClick(14, 7);
    ASSERT_NE(FindProp("oven", 14, 7), nullptr);
    dialogs.answer = "levels/edit.lua";
    LevelKey(kF9);
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Save level File (lua)"}));

    auto reloaded = std::make_unique<hst::HSTLevel>();
    ASSERT_TRUE(reloaded->LoadFile("levels/edit.lua"));
    bool found = false;
    for (const HSTObj* obj : reloaded->GetObjects()) {
        if (obj->GetData() == "oven") {
            found = true;
            EXPECT_EQ(obj->GetTileX(), 14);
            EXPECT_EQ(obj->GetTileY(), 7);
            EXPECT_NEAR(obj->GetXOffset(), 0.01f, 1e-6f);
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(HSTEditorTest, LevelWaypointsAndPropDifferenceReadBackAsWritten)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();
    const std::string firstLoad = Describe(*level);
    const std::string firstWaypoints = DescribeWaypoints(*level);
    ASSERT_NE(firstLoad.find("PROP oven 9,2"), std::string::npos) << firstLoad;
    ASSERT_NE(firstWaypoints.find("2:0@19,11"), std::string::npos) << firstWaypoints;

    dialogs.answer = "levels/out.lua";
    LevelKey(kF9);
    dialogs.answer = "levels/out_wp.lua";
    LevelKey(kF7);

    auto copy = std::make_unique<hst::HSTLevel>();
    ASSERT_TRUE(copy->LoadFile("levels/out.lua"));
    EXPECT_EQ(Describe(*copy), firstLoad);
    ASSERT_TRUE(copy->SaveFile(dir.File("levels/out2.lua")));
    EXPECT_EQ(testsupport::ReadText(dir.File("levels/out2.lua")), testsupport::ReadText(dir.File("levels/out.lua")));
    ASSERT_TRUE(copy->LoadWaypoints("levels/out_wp.lua"));
    EXPECT_EQ(DescribeWaypoints(*copy), firstWaypoints);
    ASSERT_TRUE(copy->SaveWaypoints(dir.File("levels/out_wp2.lua")));
    EXPECT_EQ(testsupport::ReadText(dir.File("levels/out_wp2.lua")),
              testsupport::ReadText(dir.File("levels/out_wp.lua")));

    // The prop difference holds what the editing added: a new prop and a changed tile.
    level->GetTile(6, 6)->SetType("floor");
    auto* added = static_cast<HSTProp*>(HSTObj::CreateFromName("PROP", level.get(), "seat_up"));
    added->SetTile(10, 10);
    level->AddObject(added);
    dialogs.answer = "levels/diff.lua";
    LevelKey(kF6);
    auto fresh = std::make_unique<hst::HSTLevel>();
    ASSERT_TRUE(fresh->LoadPropDiff("levels/diff.lua"));
    const std::string diff = Describe(*fresh);
    EXPECT_NE(diff.find("PROP seat_up 10,10"), std::string::npos) << diff;
    EXPECT_NE(diff.find("tile 6,6 floor"), std::string::npos) << diff;
    EXPECT_EQ(diff.find("oven"), std::string::npos) << diff;
}

TEST_F(HSTEditorTest, WaypointFilesThatFailLeaveTheLevelsWaypointsAndSaySo)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();  // the level with its waypoints file read
    HSTEditor editor(nullptr, level.get(), "");
    const std::string before = DescribeWaypoints(*level);
    ASSERT_NE(before.find("2:0@19,11"), std::string::npos) << before;
    WriteData("levels/broken_wp.lua", "HST = { basic = { { x = 2,");
    WriteData("levels/other_wp.lua", R"(HST = { basic = { { x = 7, y = 7, Type = "basic" } } })");
    std::filesystem::create_directories(dir.File("levels/folder_wp.lua"));

    struct Case {
        int32_t key;
        const char* answer;
        bool keeps;
        const char* status;
    };
    const Case cases[] = {
        {kF8, "levels/gone_wp.lua", true, "(no such file; nothing changed)"},
        {kF8, "levels/broken_wp.lua", true, "(nothing changed)"},
        {kF7, "levels/folder_wp.lua", true, "Save FAILED: "},
        {kF6, "levels/folder_wp.lua", true, "Save FAILED: "},
        {kF8, "levels/other_wp.lua", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dialogs.answer = c.answer;
        editor.OnKeyDown(Key(c.key));
        if (c.keeps) {
            EXPECT_EQ(DescribeWaypoints(*level), before);
            EXPECT_NE(editor.GetStatusText().find(c.status), std::string::npos) << editor.GetStatusText();
        } else {
            EXPECT_NE(DescribeWaypoints(*level).find("0:0@7,7"), std::string::npos) << DescribeWaypoints(*level);
        }
        editor.Tick(10.0f);  // the message goes
    }
}

TEST_F(HSTEditorTest, AnUnchangedLevelSavesBackEveryObjectItRead)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    // The stage holds the oven and the rug back from play; the editor must hold them all the same.
    stage.HideProps.push_back(num::HashedName("oven"));
    stage.HideDecos.push_back(num::HashedName("rug"));
    WriteData("levels/original.lua", kLevelFile);
    auto original = std::make_unique<hst::HSTLevel>();
    ASSERT_TRUE(original->LoadFile("levels/original.lua"));
    const std::string read = Describe(*original);
    ASSERT_NE(read.find("oven"), std::string::npos);
    ASSERT_NE(read.find("rug"), std::string::npos);

    OpenThroughLevel();
    EXPECT_EQ(Describe(*level), read);
    dialogs.answer = "levels/edit.lua";
    LevelKey(kF9);
    auto saved = std::make_unique<hst::HSTLevel>();
    ASSERT_TRUE(saved->LoadFile("levels/edit.lua"));
    EXPECT_EQ(Describe(*saved), read);
}

TEST_F(HSTEditorTest, AnEmptyFileNeverEmptiesTheLevel)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();
    const std::string opened = Describe(*level);

    // F10 on an empty file: refused, the level stays.
    WriteData("levels/empty.lua", "");
    dialogs.answer = "levels/empty.lua";
    LevelKey(kF1 + 9);
    EXPECT_EQ(Describe(*level), opened);

    // Undo onto a snapshot emptied on disk: refused, the level stays as it is.
    LevelKey(Digit('6'));
    LevelClick(9, 2);
    LevelClick(14, 7);
    LevelKey(input::vk::Space);
    const std::string edited = Describe(*level);
    ASSERT_NE(edited, opened);
    int32_t emptied = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(save.Path())) {
        if (!entry.is_regular_file()) continue;
        std::filesystem::resize_file(entry.path(), 0);
        ++emptied;
    }
    ASSERT_GT(emptied, 0);
    SDL_SetModState(KMOD_LCTRL);
    LevelKey(Letter('Z'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Describe(*level), edited);
}

// An editor that writes down the keys released.
class ReleaseEditor : public hsttest::StubLevelEditor {
public:
    void OnKeyUp(int32_t key) override { released.push_back(key); }
    std::vector<int32_t> released;
};

// Makes the level's editor as an E and keeps a pointer to it for the test to watch.
template <class E>
class WatchedEditorMaker : public hst::HSTLevelEditorCreator {
public:
    std::unique_ptr<hst::HSTLevelEditor> Create(hst::HSTLevel&) override
    {
        auto editor = std::make_unique<E>();
        made = editor.get();
        return editor;
    }
    E* made = nullptr;
};

TEST_F(HSTEditorTest, KeyReleasesReachTheOpenEditor)
{
    CheatsApp application(dir.File("app.log"));
    WatchedEditorMaker<ReleaseEditor> maker;
    hst::HSTLevelEditorCreator::Install(&maker);
    level->SetStage(&stage);
    level->OnKeyUp(Letter('A'), level->GetPointer());
    LevelKey(kF1);
    ASSERT_NE(maker.made, nullptr);
    level->OnKeyUp(Letter('B'), level->GetPointer());
    EXPECT_EQ(maker.made->released, std::vector<int32_t>{Letter('B')});
}

// An editor whose selection list can be put on screen; it counts its drawings.
class ListingEditor : public hsttest::StubLevelEditor {
public:
    void Render(const math::Vec2&, float) override { ++drawn; }
    bool HasOpenSelection() const override { return listing; }
    bool listing = false;
    int drawn = 0;
};

TEST_F(HSTEditorTest, ASelectionListOnScreenIsAllTheLevelDraws)
{
    CheatsApp application(dir.File("app.log"));
    WatchedEditorMaker<ListingEditor> maker;
    hst::HSTLevelEditorCreator::Install(&maker);
    level->SetStage(&stage);
    LevelKey(kF1);
    ASSERT_NE(maker.made, nullptr);
    level->GetTile(4, 2)->SetType("floor");
    uint8_t& grid = hst::GetDebugFlags()[hst::DRAW_GRID];
    const uint8_t gridBefore = grid;
    grid = 1;
    dd::Manager& debug = dd::Manager::GetInstance();

    // Without a list the editor draws once over the level, and the grid's boxes are drawn.
    uint32_t boxes = debug.GetBoxCount();
    level->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(maker.made->drawn, 1);
    EXPECT_GT(debug.GetBoxCount(), boxes);

    // With a list on screen the editor draws it and nothing of the level is drawn.
    maker.made->listing = true;
    boxes = debug.GetBoxCount();
    level->Render({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(maker.made->drawn, 2);
    EXPECT_EQ(debug.GetBoxCount(), boxes);
    level->DebugDraw({0.0f, 0.0f}, 1.0f);
    EXPECT_EQ(debug.GetBoxCount(), boxes);
    grid = gridBefore;
}

TEST_F(HSTEditorTest, UndoReloadsTheLevelAsTheEditorOpenedIt)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    OpenThroughLevel();
    const std::string opened = Describe(*level);
    LevelKey(Digit('6'));
    LevelClick(9, 2);
    LevelClick(14, 7);
    LevelKey(input::vk::Space);
    ASSERT_NE(Describe(*level), opened);
    SDL_SetModState(KMOD_LCTRL);
    LevelKey(Letter('Z'));
    SDL_SetModState(KMOD_NONE);
    // The snapshot lies outside the data folder and is read all the same, once.
    EXPECT_EQ(Describe(*level), opened);
}

// ---- Map editor ------------------------------------------------------------------------------------------

class HSTMapEditorTest : public HSTEditorTest {
protected:
    void SetUp() override
    {
        HSTEditorTest::SetUp();
        map = std::make_unique<hst::HSTMap>();
    }
    void TearDown() override
    {
        map.reset();
        HSTEditorTest::TearDown();
    }
    void PressAt(hst::HSTMapEditor& editor, const math::Vec2& point)
    {
        editor.OnMouseMove(point, point);
        editor.OnMouseDown(0, point);
        editor.OnMouseUp(0, point);
    }
    std::string Nodes() const
    {
        std::ostringstream out;
        out.precision(2);
        for (const hst::HSTMapWaypoint* node : map->GetObjects()) {
            out << node->GetID() << "@" << node->GetPosition().x << " ";
        }
        return out.str();
    }
    std::unique_ptr<hst::HSTMap> map;
};

TEST_F(HSTMapEditorTest, WaypointBrushAppendsInsertsAndRemovesNodes)
{
    hst::HSTMapEditor editor(map.get());
    editor.OnKeyDown(Key(Digit('1')));
    ASSERT_NE(dynamic_cast<hst::HSTMapWaypointBrush*>(editor.GetBrush()), nullptr);

    PressAt(editor, {0.1f, 0.5f});
    // With one node there is no segment: Ctrl and Shift insert nothing.
    for (const SDL_Keymod mod : {KMOD_LCTRL, KMOD_LSHIFT}) {
        SDL_SetModState(mod);
        PressAt(editor, {0.2f, 0.5f});
        SDL_SetModState(KMOD_NONE);
    }
    EXPECT_EQ(Nodes(), "1@0.1 ");
    PressAt(editor, {0.5f, 0.5f});
    PressAt(editor, {0.9f, 0.5f});
    EXPECT_EQ(Nodes(), "1@0.1 2@0.5 3@0.9 ");
    // Shift inserts the same plain level node as Ctrl: between the nearest pair, numbers anew.
    SDL_SetModState(KMOD_LSHIFT);
    PressAt(editor, {0.7f, 0.55f});
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Nodes(), "1@0.1 2@0.5 3@0.7 4@0.9 ");
    SDL_SetModState(KMOD_LCTRL);
    PressAt(editor, {0.3f, 0.45f});
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(Nodes(), "1@0.1 2@0.3 3@0.5 4@0.7 5@0.9 ");

    // A right release away from every node changes nothing; on one it goes and the rest close up.
    editor.OnMouseMove({0.3f, 0.9f}, {0.3f, 0.9f});
    EXPECT_FALSE(editor.OnMouseUp(1, {0.3f, 0.9f}));
    EXPECT_EQ(map->GetObjects().Size(), 5u);
    editor.OnMouseMove({0.5f, 0.5f}, {0.5f, 0.5f});
    editor.OnMouseUp(1, {0.5f, 0.5f});
    EXPECT_EQ(Nodes(), "1@0.1 2@0.3 3@0.7 4@0.9 ");
}

TEST_F(HSTMapEditorTest, F1OnTheMapOpensTheEditorAndNumbersTheNodesWhenItCloses)
{
    EXPECT_FALSE(map->OnKeyDown(kF1));  // no application: cheats are off
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    hst::InstallMapEditorCreator();
    EXPECT_TRUE(map->OnKeyDown(kF1));
    ASSERT_NE(map->GetEditor(), nullptr);
    EXPECT_TRUE(map->OnKeyDown(Digit('1')));
    for (const float x : {0.2f, 0.6f}) {
        map->OnMouseMove({x, 0.5f}, {x, 0.5f});
        map->OnMouseDown(0, {x, 0.5f});
        map->OnMouseUp(0, {x, 0.5f});
    }
    EXPECT_EQ(Nodes(), "1@0.2 2@0.6 ");
    dialogs.answer = "levels/edited_map.lua";
    map->OnKeyDown(kF9);
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"Save level File (lua)"}));
    map->GetObjects().At(0)->SetID(7);
    map->OnKeyDown(kF1);
    EXPECT_EQ(map->GetEditor(), nullptr);
    EXPECT_EQ(Nodes(), "1@0.2 2@0.6 ");

    hst::HSTMap copy;
    ASSERT_TRUE(copy.LoadFile("levels/edited_map.lua"));
    ASSERT_EQ(copy.GetObjects().Size(), 2u);
    EXPECT_NEAR(copy.GetObjects().At(1)->GetPosition().x, 0.6f, 1e-5f);
    EXPECT_EQ(copy.GetObjects().At(1)->GetID(), 2);
}

TEST_F(HSTMapEditorTest, UndoOnTheMapReadsItsSnapshotFromTheSaveFolder)
{
    CheatsApp application(dir.File("app.log"));
    testsupport::LogCapture::Start(dir.Path());
    hst::InstallMapEditorCreator();
    map->OnMouseMove({0.2f, 0.5f}, {0.2f, 0.5f});
    map->OnKeyDown(kF1);  // snapshot 0: no nodes
    map->OnKeyDown(Digit('1'));
    map->OnMouseDown(0, {0.2f, 0.5f});
    map->OnKeyDown(input::vk::Space);
    ASSERT_EQ(map->GetObjects().Size(), 1u);
    SDL_SetModState(KMOD_LCTRL);
    map->OnKeyDown(Letter('Z'));
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(map->GetObjects().Size(), 0u);
    EXPECT_FALSE(Logged("Error loading map")) << Log();
    // Without the editor the same path is no data name and is refused.
    map->OnKeyDown(kF1);
    EXPECT_FALSE(map->LoadFile(editor::EditorMain::SnapshotPath("autosave/auto_000")));
}

} // namespace
} // namespace editortest
