/*
 * Turns Lua entries into cutscene lines and cutscene triggers. The base's load calls ParseEntry
 * for each entry, which fills a new record and gives it to AddRecord. The trigger table also keeps
 * its accepted records in reading order, so its Load has to reset that list first.
 */
#include "hst/data/hst_cutscene_tables.h"

namespace hst {

void HSTCutsceneData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTCutsceneInfo;
    info->Name = ReadName(entry, "Name");
    info->Next = ReadName(entry, "Next");
    info->Music = ReadText(entry, "Music");
    info->Text = ReadText(entry, "Text");
    info->TriggerLogic = ReadNamedValue(entry, "TriggerLogic");
    info->Prop = ReadName(entry, "Prop");
    info->PropActions = ReadText(entry, "PropActions");
    info->OnSkip = ReadName(entry, "OnSkip");
    // Numbering starts at 1 and a gap ends it: with Actor1 and Actor3 but no Actor2, one line is
    // kept.
    for (int32_t i = 1;; ++i) {
        const std::string number = std::to_string(i);
        num::HashedName actor = ReadName(entry, ("Actor" + number).c_str());
        if (actor.GetName().empty()) break;
        info->ActorLines.emplace_back(std::move(actor), ReadText(entry, ("Actions" + number).c_str()));
    }
    // Ownership passes to the table here; info may already be deleted when this returns, so it is
    // not used afterwards.
    AddRecord(info->Name.GetName(), info);
}

void HSTCutsceneTriggerData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTCutsceneTriggerInfo;
    info->Name = ReadName(entry, "Name");
    info->Level = ReadName(entry, "Level");
    info->Logic = ReadNamedValues(entry, "Logic");
    info->Qualifiers = ReadNameList(entry, "Qualifiers");
    info->TriggerCutscene = ReadText(entry, "TriggerCutscene");
    info->TriggerVideo = ReadText(entry, "TriggerVideo");
    info->DisableTriggers = ReadNameList(entry, "DisableTriggers");
    info->ShouldResetActors = ReadFlag(entry, "ShouldResetActors", true);
    info->ShouldHideProps = ReadFlag(entry, "ShouldHideProps", true);
    // A refused record is deleted by AddRecord.
    if (AddRecord(info->Name.GetName(), info)) order_.push_back(info);
}

void HSTCutsceneTriggerData::Load()
{
    // Must come before the base load, which deletes the records these pointers refer to and
    // refills the list through ParseEntry.
    order_.clear();
    HSTDataTable::Load();
}

} // namespace hst
