// The demo data's action lists against the actors of the stages that run them: an event's
// actions and the lines of a stage's cutscenes find their actor by name and make one when it is
// missing, so a name the stage lacks puts a stranger into the salon in the middle of a day.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/scripthelper.h"
#include "core/vfs.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_stage_table.h"
#include "support/test_support.h"
#include "zel_data_root_fixture.h"

namespace {

class ZELStageActorsTest : public zeltest::DataRootTest {
protected:
    void SetUp() override
    {
        DataRootTest::SetUp();
        LoadTables();
    }

    // The tables the check reads, from the current data root.
    static void LoadTables()
    {
        hst::HSTStageData::Instance().Load();
        hst::HSTCustomerGroupData::Instance().Load();
        hst::HSTEventData::Instance().Load();
        hst::HSTEventActionData::Instance().Load();
        hst::HSTCutsceneData::Instance().Load();
        hst::HSTCutsceneTriggerData::Instance().Load();
    }

    // The stage's staff and every actor its client groups bring, upper-cased hashes.
    static std::set<int32_t> ActorsOf(const hst::HSTStageInfo& stage)
    {
        std::set<int32_t> actors;
        for (const num::IndexedName& entry : stage.Actors) actors.insert(entry.name.GetHash());
        for (const num::IndexedName& entry : stage.Customers) {
            const hst::HSTCustomerGroupInfo* group = hst::HSTCustomerGroupData::Instance().Find(entry.name);
            if (!group) continue;
            for (const num::HashedName& actor : group->Actors) actors.insert(actor.GetHash());
        }
        return actors;
    }

    // "list (actor)" for every actor named by the stage's event actions and the lines of its
    // cutscenes (followed through Next and OnSkip) that the stage does not have.
    static std::vector<std::string> Strangers(const hst::HSTStageInfo& stage)
    {
        const std::set<int32_t> actors = ActorsOf(stage);
        std::vector<std::string> strangers;
        const auto check = [&](const std::string& list, const num::HashedName& actor) {
            if (!actors.count(actor.GetHash())) strangers.push_back(list + " (" + actor.GetName() + ")");
        };
        if (const hst::HSTEventInfo* event = hst::HSTEventData::Instance().Find(stage.Event)) {
            std::vector<num::HashedName> names(event->EventActions.begin(), event->EventActions.end());
            if (!event->CompletionAction.IsEmpty()) names.push_back(event->CompletionAction);
            for (const num::HashedName& name : names) {
                const hst::HSTEventActionInfo* action = hst::HSTEventActionData::Instance().Find(name);
                if (!action) continue;
                for (const hst::HSTEventActionStep& step : action->Steps) check(name.GetName(), step.Actor);
            }
        }
        std::vector<num::HashedName> pending;
        for (const hst::HSTCutsceneTriggerInfo* trigger : hst::HSTCutsceneTriggerData::Instance().GetInTableOrder()) {
            if (trigger->Level.GetHash() == stage.Name.GetHash()) pending.emplace_back(trigger->TriggerCutscene);
        }
        std::set<int32_t> seen;
        while (!pending.empty()) {
            const num::HashedName name = pending.back();
            pending.pop_back();
            if (name.IsEmpty() || !seen.insert(name.GetHash()).second) continue;
            const hst::HSTCutsceneInfo* line = hst::HSTCutsceneData::Instance().Find(name);
            if (!line) continue;
            for (const hst::HSTCutsceneActorLine& actor : line->ActorLines) check(name.GetName(), actor.first);
            pending.push_back(line->Next);
            pending.push_back(line->OnSkip);
        }
        return strangers;
    }
};

TEST_F(ZELStageActorsTest, EveryActionListAStageRunsNamesOnlyItsOwnActors)
{
    const auto& stages = hst::HSTStageData::Instance().GetRecords();
    ASSERT_GE(stages.GetCount(), 5u);
    for (const auto& entry : stages) {
        const hst::HSTStageInfo* stage = entry.second;
        ASSERT_NE(stage, nullptr);
        SCOPED_TRACE(stage->Name.GetName());
        EXPECT_EQ(Strangers(*stage), std::vector<std::string>());
    }
}

// The check itself finds a stranger: an event's completion action that names the assistant on
// a stage whose only staff is the stylist.
TEST_F(ZELStageActorsTest, AnActionListNamingAnActorTheStageLacksIsFound)
{
    testsupport::TempDir data;
    std::filesystem::create_directories(data.File("infos"));
    testsupport::WriteText(data.File("infos/stages.lua"),
                           "Stages = { { Name = \"day\", Index = 1, Actors = \"self[0]\", Customers = \"single[1]\", "
                           "Event = \"rush\" } }");
    testsupport::WriteText(data.File("infos/customers.lua"),
                           "Customers = { { Name = \"single\", Actors = \"girl_01\" } }");
    testsupport::WriteText(data.File("infos/events.lua"),
                           "Events = { { Name = \"rush\", CompletionAction = \"done\", EventActions = \"start\" } }");
    testsupport::WriteText(data.File("infos/eventactions.lua"),
                           "EventActions = { { Name = \"start\", Trigger = \"levelstart\", Actor1 = \"self\", "
                           "Actions1 = \"\" }, { Name = \"done\", Actor1 = \"girl_01\", Actions1 = \"\", "
                           "Actor2 = \"assistant\", Actions2 = \"\" } }");
    testsupport::WriteText(data.File("infos/cutscenes.lua"), "Cutscenes = { }");
    testsupport::WriteText(data.File("infos/cutscene_triggers.lua"), "CutsceneTriggers = { }");
    vfs::VFS::GetInstance().SetDataRoot(data.Path());
    LoadTables();
    const hst::HSTStageInfo* stage = hst::HSTStageData::Instance().Find(std::string("day"));
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(Strangers(*stage), std::vector<std::string>({"done (assistant)"}));
    // The tables go back to the demo's for whoever reads them next in this process.
    vfs::VFS::GetInstance().SetDataRoot(testsupport::SourceDir() + "/data");
    LoadTables();
}

} // namespace
