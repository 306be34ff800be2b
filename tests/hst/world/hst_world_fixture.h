// A level on a 1366 x 768 screen over a temporary data root, with a controller, the captured
// log, and prop records written as the tests need them.
#pragma once

#include "../data/hst_table_test_env.h"
#include "core/keywords.h"
#include "graphics/draw2d.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/level/hst_controller.h"
#include "hst/level/hst_level.h"
#include "hst/level/hst_prop.h"

#include <memory>
#include <string>

namespace hsttest {

// Props of every AccessDir with a "seat" logic, a table, a prop without a logic and one whose
// animation does not exist.
inline const char* kWorldProps = R"(Props = {
  { Name = "seat_up", States = "free", ActiveLogic = "seat", AccessDir = "UP" },
  { Name = "seat_down", States = "free", ActiveLogic = "seat", AccessDir = "down" },
  { Name = "seat_left", States = "free", ActiveLogic = "seat", AccessDir = "LEFT" },
  { Name = "seat_right", States = "free", ActiveLogic = "seat", AccessDir = "RIGHT" },
  { Name = "seat_none", States = "free", ActiveLogic = "seat" },
  { Name = "seat_offset", States = "free", ActiveLogic = "seat[idle, anim, -2, 3]", AccessDir = "UP" },
  { Name = "table", States = "clean,dirty", ActiveLogic = "table", GrantItem = "cake" },
  { Name = "oven", States = "idle", BaseAnim = "no_such_anim", GrantItem = "bread" },
})";

// The states of the props above and of the props the fixtures built on this one add.
inline const char* kWorldPropStates = R"(PropStates = {
  { Name = "free" }, { Name = "clean" }, { Name = "dirty", PropAnim = "dirty" }, { Name = "idle" },
  { Name = "unusable_seat" }, { Name = "on" }, { Name = "off" }, { Name = "closed" },
  { Name = "full" }, { Name = "empty" },
})";

// A prop of the record placed on (x, y) and owned by the level; null when it is refused.
inline hst::HSTProp* AddTestProp(hst::HSTLevel& level, const std::string& record, int32_t x, int32_t y,
                                 const std::string& group = {})
{
    auto* prop = static_cast<hst::HSTProp*>(hst::HSTObj::CreateFromName("PROP", &level, record));
    if (!prop) return nullptr;
    prop->SetTile(x, y);
    prop->SetGroupName(group);
    level.AddObject(prop);
    return prop;
}

class HSTWorldTest : public HSTTableTest {
protected:
    void SetUp() override
    {
        HSTTableTest::SetUp();
        gfx::SetScreenSize(1366, 768);
        WriteData(hst::HSTPropData::kFile, kWorldProps);
        hst::HSTPropData::Instance().Load();
        WriteData(hst::HSTPropStateData::kFile, kWorldPropStates);
        hst::HSTPropStateData::Instance().Load();
        // Tiles look their type up; an empty table keeps that quiet whichever test came first.
        WriteData(hst::HSTTileData::kFile, "Tiles = {}");
        hst::HSTTileData::Instance().Load();
        level = std::make_unique<hst::HSTLevel>();
        level->SetController(new hst::HSTController(level.get()));
        testsupport::LogCapture::Clear();
    }
    void TearDown() override
    {
        level.reset();
        gfx::ResetForTests();
        HSTTableTest::TearDown();
    }

    hst::HSTProp* AddProp(const std::string& record, int32_t x, int32_t y, const std::string& group = {})
    {
        return AddTestProp(*level, record, x, y, group);
    }

    hst::HSTController& Controller() { return *level->GetController(); }

    std::unique_ptr<hst::HSTLevel> level;
};

// Without a save store the profile keywords need to be told which profile is current: the first.
class FirstProfileKeywords : public ::Keywords::ProfileSource {
public:
    int32_t GetCurrentProfileIndex() const override { return 0; }
    bool KeepsKeywordsPerProfile() const override { return true; }
    bool ReadsOldKeywordLayout() const override { return false; }
};

} // namespace hsttest
