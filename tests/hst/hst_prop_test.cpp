/*
 * Exercises props and the logic attached to them in a fixture world. Each test makes its props by
 * record name through AddProp, drives them or their logic with direct calls, and reads the outcome
 * back through getters. The save test goes through a Lua file instead, which it reads once as a
 * table and once as raw text.
 */
#include "core/write_lua.h"
#include "hst/hst_actor.h"
#include "hst_world_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hst::HSTProp;
using hst::HSTPropLogic;

namespace hsttest {
namespace {

using HSTPropTest = HSTWorldTest;

TEST_F(HSTPropTest, PropsComeFromTheFactoryWithTheirRecordAndFirstState)
{
    // Other tests here spell this name "table"; the record lookup has to accept either case.
    HSTProp* table = AddProp("TABLE", 4, 5);
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->IsProp());
    EXPECT_EQ(table->GetState().GetName(), "clean");
    EXPECT_FLOAT_EQ(table->GetClickPriority(), 2.0f);
    // A state the record lacks falls back to its first.
    table->SetState("dirty", 0);
    EXPECT_EQ(table->GetState().GetName(), "dirty");
    // Set while the state is "dirty", so reading "clean" afterwards shows a real fallback and not
    // a call that was ignored.
    table->SetState("broken", 0);
    EXPECT_EQ(table->GetState().GetName(), "clean");
}

TEST_F(HSTPropTest, MissingAnimationLeavesThePropWithout)
{
    HSTProp* oven = AddProp("oven", 1, 1);
    ASSERT_NE(oven, nullptr);
    EXPECT_EQ(oven->GetAnimation(), nullptr);
    // Nothing is asserted after this: the test passes if ticking and rendering cope with the null
    // animation.
    oven->Tick(0.1f);
    oven->Render({0.0f, 0.0f}, 1.0f);
}

TEST_F(HSTPropTest, SeatUseTileFollowsAccessDirUnlessItsParametersGiveAnOffset)
{
    struct Case {
        const char* record;
        int32_t useX;
        int32_t useY;
    };
    // Every seat stands at (10, 10) and y grows downwards, so "up" gives (10, 9). The offset
    // record moves the use tile by (-2, +3), to (8, 13).
    const Case cases[] = {
        {"seat_up", 10, 9},     {"seat_down", 10, 11}, {"seat_left", 9, 10},
        {"seat_right", 11, 10}, {"seat_none", 10, 10}, {"seat_offset", 8, 13},
    };
    for (const Case& c : cases) {
        HSTProp* seat = AddProp(c.record, 10, 10);
        ASSERT_NE(seat, nullptr) << c.record;
        HSTPropLogic* logic = seat->GetLogic();
        ASSERT_NE(logic, nullptr) << c.record;
        int32_t x = 0;
        int32_t y = 0;
        logic->GetUseTile(x, y);
        EXPECT_EQ(x, c.useX) << c.record;
        EXPECT_EQ(y, c.useY) << c.record;
    }
    // A negative offset packs into its byte.
    EXPECT_EQ(AddProp("seat_offset", 0, 0)->GetLogic()->GetUseTileOffset(), 0xFE03);
}

TEST_F(HSTPropTest, LogicIsMadeOnceAndKeptAndUnknownKindsAreLogged)
{
    HSTProp* seat = AddProp("seat_up", 2, 2);
    HSTPropLogic* logic = seat->GetLogic();
    ASSERT_NE(logic, nullptr);
    EXPECT_EQ(seat->GetLogic(), logic);
    EXPECT_EQ(AddProp("oven", 3, 3)->GetLogic(), nullptr);

    HSTProp* other = AddProp("oven", 4, 4);
    EXPECT_EQ(HSTPropLogic::CreateFromName("juggler", other, ""), nullptr);
    EXPECT_TRUE(Logged("Unable to create object juggler"));
    // Without a prop to belong to, no logic may be made.
    EXPECT_EQ(HSTPropLogic::CreateFromName("seat", nullptr, ""), nullptr);
}

TEST_F(HSTPropTest, SeatKeepsTheActorWhoSits)
{
    // The cast is unchecked, so the "seat_up" record must keep a logic of this class.
    auto* seat = static_cast<hst::HSTPropLogicTableGroup*>(AddProp("seat_up", 2, 2)->GetLogic());
    hst::HSTActor first(level.get());
    hst::HSTActor second(level.get());
    seat->OnActorSeated(&first);
    EXPECT_EQ(seat->GetSeatedActor(), &first);
    // Only the seated actor can free the seat; another one leaving changes nothing.
    seat->OnActorLeave(&second);
    EXPECT_EQ(seat->GetSeatedActor(), &first);
    seat->OnActorLeave(&first);
    EXPECT_EQ(seat->GetSeatedActor(), nullptr);
}

TEST_F(HSTPropTest, UseCountNeverGoesBelowZero)
{
    HSTProp* oven = AddProp("oven", 1, 1);
    // Despite the bool, each call adds one use: two calls make 2, the first completion leaves 1,
    // and the third has to stop at 0 instead of reaching -1.
    oven->SetIsQueuedForUse(true);
    oven->SetIsQueuedForUse(true);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    EXPECT_EQ(oven->GetUseCount(), 1);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    oven->OnQueuedUseDone(nullptr, nullptr, 0);
    EXPECT_EQ(oven->GetUseCount(), 0);
}

TEST_F(HSTPropTest, ResetReturnsToTheStartingState)
{
    HSTProp* table = AddProp("table", 1, 1);
    table->SetState("dirty", 0);
    table->SetIsQueuedForUse(true);
    table->PlayFX("steam", 0.0f, 0.0f);
    // Effect names ignore case, so this repeats the effect already playing and the list stays at
    // one entry.
    table->PlayFX("STEAM", 0.0f, 0.0f);
    EXPECT_EQ(table->GetPlayingFX().size(), 1u);
    table->Activate(nullptr);
    table->Reset();
    EXPECT_EQ(table->GetState().GetName(), "clean");
    EXPECT_EQ(table->GetUseCount(), 0);
    EXPECT_TRUE(table->GetPlayingFX().empty());
    EXPECT_FALSE(table->IsActivating());
}

TEST_F(HSTPropTest, SaveStateWritesGroupFirst)
{
    HSTProp* table = AddProp("table", 3, 4, "window");
    script::WriteLua writer;
    ASSERT_TRUE(writer.Open(dir.File("prop.lua")));
    writer.BeginTable("P");
    EXPECT_TRUE(table->SaveState(writer));
    writer.EndTable(false);
    // Closed before reading, so that the whole table is in the file.
    ASSERT_TRUE(writer.Close());
    script::ReadLua reader;
    ASSERT_TRUE(reader.Open("prop.lua"));
    ASSERT_TRUE(reader.PushTable("P"));
    std::string group;
    reader.GetString("Group", group, "");
    EXPECT_EQ(group, "window");
    // "Group" leads the table, ahead of the common keys.
    std::string text;
    {
        FILE* file = std::fopen(dir.File("prop.lua").c_str(), "r");
        ASSERT_NE(file, nullptr);
        char buffer[512] = {};
        text.assign(buffer, std::fread(buffer, 1, sizeof buffer - 1, file));
        std::fclose(file);
    }
    // Order shows only in the raw text, as lookups by key can't reveal it. A missing "Group" would
    // give npos, the largest value, and fail here.
    EXPECT_LT(text.find("Group"), text.find("Type"));
}

} // namespace
} // namespace hsttest
