// tablecheck: loads the framework's data tables from a data folder and checks that every name
// one table gives for a record of another table is there, that every file a stage names is in
// the folder, and that every action list names only keywords of the action table (the
// framework's and the game's). Each unknown name is one line on standard error, sorted, and the
// exit code is 1; a clean folder prints nothing.
//
// usage: tablecheck <data folder>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/hashed_name.h"
#include "core/string_utils.h"
#include "core/vfs.h"
#include "hst/data/hst_actor_tables.h"
#include "hst/data/hst_cutscene_tables.h"
#include "hst/data/hst_event_tables.h"
#include "hst/data/hst_interface_tables.h"
#include "hst/data/hst_item_tables.h"
#include "hst/data/hst_prop_tables.h"
#include "hst/data/hst_scenery_tables.h"
#include "hst/data/hst_stage_table.h"
#include "hst/data/hst_upgrade_tables.h"
#include "hst/world/hst_action_factory.h"
#include "hst/world/hst_action_list.h"

namespace {

// Stops listing the stages missing from one index range, so a range like 1..2000000000 neither
// floods the output nor takes long: every index is either found (at most once per stage) or
// reported.
constexpr int kMaxMissingPerRange = 10;

const std::string& NameOf(const num::HashedName& name) { return name.GetName(); }
const std::string& NameOf(const std::string& name) { return name; }
const num::HashedName& HashedOf(const num::HashedName& name) { return name; }
const num::HashedName& HashedOf(const num::IndexedName& item) { return item.name; }
const num::HashedName& HashedOf(const num::NamedValue& item) { return item.name; }

// The keywords the game's RegisterActions hook adds to the framework's table.
constexpr std::array<std::string_view, 19> kGameActionKeywords = {
    "do_minigame", "go_cashier_cashout", "morph", "new_hair_color", "new_hair_style", "new_service",
    "next_item", "release_seats", "set_closest", "set_complete", "set_hair_color", "set_logic",
    "stop_patience_loss", "table_defer_if", "tutorial_customer_cash", "tutorial_customer_request",
    "verify_catseat", "wait_service_prop", "wait_special",
};

// The factory matches keywords in any letter case.
std::string KeywordKey(std::string_view keyword) { return num::ToUpperCopy(std::string(keyword)); }

std::set<std::string> BuildActionKeywords()
{
    std::set<std::string> keys;
    for (std::string_view keyword : hst::kFrameworkActionKeywords) keys.insert(KeywordKey(keyword));
    for (std::string_view keyword : kGameActionKeywords) keys.insert(KeywordKey(keyword));
    return keys;
}

class Checker {
public:
    // Reports a name that `entry` of `file` gives under `key` and that Target has no record
    // of; an empty name is fine.
    template <class Target>
    void Name(const char* file, const std::string& entry, const char* key, const char* what,
              const num::HashedName& name)
    {
        if (name.IsEmpty() || Target::Instance().Find(name)) return;
        Report(file, entry, key, what, name.GetName());
    }
    template <class Target>
    void Text(const char* file, const std::string& entry, const char* key, const char* what, const std::string& name)
    {
        if (name.empty() || Target::Instance().Find(name)) return;
        Report(file, entry, key, what, name);
    }
    // Every item of a name list, an indexed-name list or a named-value list.
    template <class Target, class List>
    void Names(const char* file, const std::string& entry, const char* key, const char* what, const List& list)
    {
        for (const auto& item : list) Name<Target>(file, entry, key, what, HashedOf(item));
    }

    // An upgrade's effect stem: its effects are the stem numbered from 1, so the first must exist.
    void EffectStem(const char* file, const std::string& entry, const char* key, const num::HashedName& stem)
    {
        if (stem.IsEmpty() || hst::HSTUpgradeEffectData::Instance().Find(num::HashedName(stem.GetName() + "1"))) return;
        Report(file, entry, key, "upgrade effect", stem.GetName() + "1");
    }

    // A file of the data folder; a name leaving the folder is never one.
    void File(const char* file, const std::string& entry, const char* key, const std::string& name)
    {
        if (name.empty() || (vfs::IsDataRelative(name) && vfs::VFS::GetInstance().FileExists(name))) return;
        Report(file, entry, key, "file", name);
    }

    // A stage index other than -1 (no stage) that no stage has.
    void StageIndex(const char* file, const std::string& entry, const char* key, int32_t index)
    {
        if (index == -1 || hst::HSTStageData::Instance().FindByIndex(index)) return;
        Report(file, entry, key, "stage index", std::to_string(index));
    }
    // The indexes strictly between first and last; the two ends are checked by their own keys.
    void StageRange(const char* file, const std::string& entry, const char* key, int32_t first, int32_t last)
    {
        if (first == -1 || last == -1) return;
        int missing = 0;
        for (int64_t i = int64_t{first} + 1; i < last && missing < kMaxMissingPerRange; ++i) {
            if (hst::HSTStageData::Instance().FindByIndex(static_cast<int32_t>(i))) continue;
            Report(file, entry, key, "stage index", std::to_string(i));
            ++missing;
        }
    }

    // Every keyword of an action list text; context swaps and "*halt*" are not actions. The
    // parameters are the action's own: a nested list is read when its action runs.
    void Actions(const char* file, const std::string& entry, const std::string& key, const std::string& list)
    {
        std::vector<std::string> items;
        hst::SplitParamList(list, items);
        for (const std::string& item : items) Keyword(file, entry, key, hst::ParseActionItem(item));
    }
    // The items of a named-value list that holds actions (the steps of event actions).
    void Actions(const char* file, const std::string& entry, const std::string& key, const num::NamedValueList& list)
    {
        for (const num::NamedValue& item : list) Keyword(file, entry, key, hst::ParseActionItem(item.name.GetName()));
    }

    // Writes the lines sorted (the records' own order is not the file's) and tells whether
    // there were none.
    bool Finish()
    {
        std::sort(lines_.begin(), lines_.end());
        for (const std::string& line : lines_) std::fprintf(stderr, "%s\n", line.c_str());
        return lines_.empty();
    }

private:
    void Keyword(const char* file, const std::string& entry, const std::string& key, const hst::HSTActionItem& item)
    {
        if (item.kind != hst::HSTActionItemKind::Action || actionKeywords_.count(KeywordKey(item.keyword)) != 0) return;
        Report(file, entry, key.c_str(), "action keyword", item.keyword);
    }

    void Report(const char* file, const std::string& entry, const char* key, const char* what, const std::string& name)
    {
        lines_.push_back(std::string(file) + ": " + entry + ": " + key + " names unknown " + what + " '" + name + "'");
    }

    std::vector<std::string> lines_;
    std::set<std::string> actionKeywords_ = BuildActionKeywords();
};

// Builds and loads every table (by class name, the cutscene tables last, as the start-up
// orders them), so that a table no check reads is still run once.
void LoadAll()
{
    using namespace hst;
    HSTAchievementData::Instance();
    HSTActorData::Instance();
    HSTBoneRigData::Instance();
    HSTCustomerGroupData::Instance();
    HSTCustomerLogicData::Instance();
    HSTDecoData::Instance();
    HSTDialogStyleData::Instance();
    HSTEventActionData::Instance();
    HSTEventData::Instance();
    HSTHelpData::Instance();
    HSTItemData::Instance();
    HSTLogicScriptData::Instance();
    HSTMapRegionData::Instance();
    HSTOurStoriesData::Instance();
    HSTPropData::Instance();
    HSTPropMenuData::Instance();
    HSTPropStateData::Instance();
    HSTRenderGroupData::Instance();
    HSTServicePropOrderData::Instance();
    HSTStageData::Instance();
    HSTTileData::Instance();
    HSTTutorialPopupData::Instance();
    HSTUpgradeData::Instance();
    HSTUpgradeEffectData::Instance();
    HSTWhoswhoData::Instance();
    HSTCutsceneData::Instance();
    HSTCutsceneTriggerData::Instance();
}

// Calls check(file, entry name, record) for every record of Table.
template <class Table, class Check>
void ForEach(Check check)
{
    for (const auto& [key, record] : Table::Instance().GetRecords()) check(Table::kFile, NameOf(record->Name), *record);
}

void CheckAll(Checker& c)
{
    using namespace hst;
    ForEach<HSTActorData>([&](const char* f, const std::string& e, const HSTActorInfo& r) {
        c.Name<HSTBoneRigData>(f, e, "BoneRig", "bone rig", r.BoneRig);
    });
    ForEach<HSTCustomerGroupData>([&](const char* f, const std::string& e, const HSTCustomerGroupInfo& r) {
        c.Names<HSTActorData>(f, e, "Actors", "actor", r.Actors);
        c.Names<HSTCustomerLogicData>(f, e, "Logic", "customer logic", r.Logic);
        c.Names<HSTPropData>(f, e, "ServiceProps", "prop", r.ServiceProps);
        c.Names<HSTItemData>(f, e, "Requests", "item", r.Requests);
        c.Names<HSTItemData>(f, e, "Likes", "item", r.Likes);
    });
    ForEach<HSTPropData>([&](const char* f, const std::string& e, const HSTPropInfo& r) {
        c.Names<HSTPropStateData>(f, e, "States", "prop state", r.States);
        c.Name<HSTItemData>(f, e, "GrantItem", "item", r.GrantItem);
    });
    ForEach<HSTPropStateData>([&](const char* f, const std::string& e, const HSTPropStateInfo& r) {
        c.Actions(f, e, "OnActivate", r.OnActivate);
        c.Actions(f, e, "OnUse", r.OnUse);
        c.Actions(f, e, "OnAnimationComplete", r.OnAnimationComplete);
        c.Actions(f, e, "OnActivateComplete", r.OnActivateComplete);
        c.Actions(f, e, "OnEnterState", r.OnEnterState);
        c.Actions(f, e, "OnClick", r.OnClick);
        c.Actions(f, e, "OnVacate", r.OnVacate);
    });
    ForEach<HSTCustomerLogicData>([&](const char* f, const std::string& e, const HSTCustomerLogicInfo& r) {
        const std::pair<const char*, const std::string*> lists[] = {
            {"OnStart", &r.OnStart},     {"OnStartTakeout", &r.OnStartTakeout},
            {"OnArrive", &r.OnArrive},   {"OnPresent", &r.OnPresent},
            {"OnFullOrderDelivered", &r.OnFullOrderDelivered},
            {"OnWorking", &r.OnWorking}, {"OnWorkDone", &r.OnWorkDone},
            {"OnPay", &r.OnPay},         {"OnFailure", &r.OnFailure},
            {"OnComplete", &r.OnComplete}, {"OnServe", &r.OnServe},
            {"OnClean", &r.OnClean},     {"OnCollect", &r.OnCollect},
        };
        for (const auto& [key, list] : lists) c.Actions(f, e, key, *list);
    });
    ForEach<HSTLogicScriptData>([&](const char* f, const std::string& e, const HSTLogicScriptInfo& r) {
        c.Actions(f, e, "ActionSet", r.ActionSet);
    });
    ForEach<HSTEventActionData>([&](const char* f, const std::string& e, const HSTEventActionInfo& r) {
        for (size_t i = 0; i < r.Steps.size(); ++i) c.Actions(f, e, "Actions" + std::to_string(i + 1), r.Steps[i].Actions);
    });
    ForEach<HSTItemData>([&](const char* f, const std::string& e, const HSTItemInfo& r) {
        c.Names<HSTItemData>(f, e, "AutoForm", "item", r.AutoForm);
    });
    ForEach<HSTServicePropOrderData>([&](const char* f, const std::string& e, const HSTServicePropOrderInfo& r) {
        c.Text<HSTPropData>(f, e, "Name", "prop", r.Name);
        // "s:<service>" entries name the game's services (infos/services.lua), which the
        // game's own table tests check; the rest are items.
        num::IndexedNameList items;
        for (const auto& item : r.Items) {
            if (HashedOf(item).GetName().rfind("s:", 0) != 0) items.push_back(item);
        }
        c.Names<HSTItemData>(f, e, "Items", "item", items);
    });
    ForEach<HSTStageData>([&](const char* f, const std::string& e, const HSTStageInfo& r) {
        c.Names<HSTCustomerGroupData>(f, e, "Customers", "customer group", r.Customers);
        c.Names<HSTActorData>(f, e, "Actors", "actor", r.Actors);
        c.Names<HSTPropData>(f, e, "ServiceProps", "prop", r.ServiceProps);
        c.Name<HSTEventData>(f, e, "Event", "event", r.Event);
        c.File(f, e, "LevelFile", r.LevelFile);
        c.File(f, e, "WaypointsFile", r.WaypointsFile);
    });
    ForEach<HSTMapRegionData>([&](const char* f, const std::string& e, const HSTMapRegionInfo& r) {
        c.StageIndex(f, e, "FirstLevelID", r.FirstLevelID);
        c.StageIndex(f, e, "LastLevelID", r.LastLevelID);
        c.StageRange(f, e, "FirstLevelID..LastLevelID", r.FirstLevelID, r.LastLevelID);
        c.StageIndex(f, e, "FirstBonusID", r.FirstBonusID);
        c.StageIndex(f, e, "LastBonusID", r.LastBonusID);
        c.StageRange(f, e, "FirstBonusID..LastBonusID", r.FirstBonusID, r.LastBonusID);
    });
    ForEach<HSTEventData>([&](const char* f, const std::string& e, const HSTEventInfo& r) {
        c.Names<HSTEventActionData>(f, e, "EventActions", "event action", r.EventActions);
        c.Name<HSTEventActionData>(f, e, "CompletionAction", "event action", r.CompletionAction);
    });
    ForEach<HSTTutorialPopupData>([&](const char* f, const std::string& e, const HSTTutorialPopupInfo& r) {
        c.Name<HSTDialogStyleData>(f, e, "DialogStyle", "dialog style", r.DialogStyle);
    });
    ForEach<HSTUpgradeData>([&](const char* f, const std::string& e, const HSTUpgradeInfo& r) {
        c.EffectStem(f, e, "LocalEffect", r.LocalEffect);
        for (const num::HashedName& stem : r.GlobalEffect) c.EffectStem(f, e, "GlobalEffect", stem);
    });
    ForEach<HSTCutsceneData>([&](const char* f, const std::string& e, const HSTCutsceneInfo& r) {
        c.Name<HSTCutsceneData>(f, e, "Next", "cutscene line", r.Next);
        c.Name<HSTCutsceneData>(f, e, "OnSkip", "cutscene line", r.OnSkip);
        c.Actions(f, e, "PropActions", r.PropActions);
        for (size_t i = 0; i < r.ActorLines.size(); ++i) {
            c.Actions(f, e, "Actions" + std::to_string(i + 1), r.ActorLines[i].second);
        }
    });
    ForEach<HSTCutsceneTriggerData>([&](const char* f, const std::string& e, const HSTCutsceneTriggerInfo& r) {
        c.Text<HSTCutsceneData>(f, e, "TriggerCutscene", "cutscene line", r.TriggerCutscene);
        c.Name<HSTStageData>(f, e, "Level", "stage", r.Level);
    });
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tablecheck <data folder>\n");
        return 2;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(argv[1], ec)) {
        std::fprintf(stderr, "tablecheck: %s is not a folder\n", argv[1]);
        return 2;
    }
    vfs::VFS::GetInstance().SetDataRoot(argv[1]);
    LoadAll();
    Checker checker;
    CheckAll(checker);
    return checker.Finish() ? 0 : 1;
}
