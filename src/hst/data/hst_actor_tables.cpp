/*
 * Turns script table entries into heap-allocated records for actors, bone rigs, customer groups
 * and customer logic. Each parser handles one entry: it creates the info object, fills its fields
 * by string key through the shared Read helpers, and hands it to AddRecord under its own name. The
 * parsers share no state with one another, and references to other data stay plain names or text
 * here.
 */
#include "hst/data/hst_actor_tables.h"

namespace hst {

void HSTActorData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTActorInfo;
    info->Name = ReadName(entry, "Name");
    info->Groups = ReadNameList(entry, "Groups");
    info->WalkSpeed = ReadFloat(entry, "WalkSpeed", 1.0f);
    // Stored as a name and not looked up here, so parsing an actor does not need its rig to be
    // parsed first.
    info->BoneRig = ReadName(entry, "BoneRig");
    info->SkinPost = ReadText(entry, "SkinPost");
    info->HairPost = ReadText(entry, "HairPost");
    info->TopPost = ReadText(entry, "TopPost");
    info->LegsPost = ReadText(entry, "LegsPost");
    // Read as named values, unlike the customer group's field of the same key, which is read as
    // indexed names; the two script layouts are not interchangeable.
    info->Logic = ReadNamedValues(entry, "Logic");
    info->Scale = ReadFloat(entry, "Scale", 1.0f);
    info->CanSave = ReadFlag(entry, "CanSave", false);
    info->FootstepsSound = ReadName(entry, "FootstepsSound");
    info->AnimationSpeedScale = ReadFloat(entry, "AnimationSpeedScale", 1.0f);
    info->DisableShadow = ReadFlag(entry, "DisableShadow", false);
    // The key comes from the record itself, so Name must be filled before this call. The raw
    // pointer is handed over here and not deleted in this function.
    AddRecord(info->Name.GetName(), info);
}

void HSTBoneRigData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTBoneRigInfo;
    info->Name = ReadName(entry, "Name");
    info->BaseAnim = ReadText(entry, "BaseAnim");
    info->HeadAnim = ReadText(entry, "HeadAnim");
    info->SkinGroup = ReadNameList(entry, "SkinGroup");
    info->HairGroup = ReadNameList(entry, "HairGroup");
    info->TopGroup = ReadNameList(entry, "TopGroup");
    info->LegsGroup = ReadNameList(entry, "LegsGroup");
    // These three use the list-of-lists reader, while the groups above are flat name lists.
    info->FloaterNodes = ReadNameLists(entry, "FloaterNodes");
    info->DialogNodes = ReadNameLists(entry, "DialogNodes");
    info->BubbleNodes = ReadNameLists(entry, "BubbleNodes");
    AddRecord(info->Name.GetName(), info);
}

void HSTCustomerGroupData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTCustomerGroupInfo;
    info->Name = ReadName(entry, "Name");
    // Both sizes fall back to 1, so an entry giving only MaxSize = 4 ends up with 1 and 4.
    info->MinSize = ReadInt(entry, "MinSize", 1);
    info->MaxSize = ReadInt(entry, "MaxSize", 1);
    info->Likes = ReadNameList(entry, "Likes");
    info->Dislikes = ReadNameList(entry, "Dislikes");
    info->Produces = ReadNameList(entry, "Produces");
    info->WaitCycle = ReadFloat(entry, "WaitCycle", 10.0f);
    info->WorkCycle = ReadFloat(entry, "WorkCycle", 10.0f);
    info->Actors = ReadNameList(entry, "Actors");
    info->Requests = ReadNameList(entry, "Requests");
    info->RequiresProp = ReadNameList(entry, "RequiresProp");
    info->ServiceProps = ReadIndexedNames(entry, "ServiceProps");
    info->Logic = ReadIndexedNames(entry, "Logic");
    info->LowPatienceThreshold = ReadInt(entry, "LowPatienceThreshold", 2);
    info->Icon = ReadText(entry, "Icon");
    info->TipScale = ReadFloat(entry, "TipScale", 1.0f);
    AddRecord(info->Name.GetName(), info);
}

void HSTCustomerLogicData::ParseEntry(const script::LuaObject& entry)
{
    auto* info = new HSTCustomerLogicInfo;
    info->Name = ReadName(entry, "Name");
    // The handlers are stored as text; nothing is run or checked while parsing.
    info->OnStart = ReadText(entry, "OnStart");
    info->OnStartTakeout = ReadText(entry, "OnStartTakeout");
    info->OnArrive = ReadText(entry, "OnArrive");
    info->OnPresent = ReadText(entry, "OnPresent");
    info->OnFullOrderDelivered = ReadText(entry, "OnFullOrderDelivered");
    info->OnWorking = ReadText(entry, "OnWorking");
    info->OnWorkDone = ReadText(entry, "OnWorkDone");
    info->OnPay = ReadText(entry, "OnPay");
    info->OnFailure = ReadText(entry, "OnFailure");
    info->OnComplete = ReadText(entry, "OnComplete");
    info->OnServe = ReadText(entry, "OnServe");
    info->OnClean = ReadText(entry, "OnClean");
    info->OnCollect = ReadText(entry, "OnCollect");
    AddRecord(info->Name.GetName(), info);
}

} // namespace hst
